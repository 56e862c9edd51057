// The command editor's pages, rows and buttons.
#include "chat/CommandEditor.h"

#include <iterator>

namespace quarn {

namespace {

// The three pages' rows in display order: entry, the format after the
// word, the description.
const TCmdEditorRow kUserRows[] = {
    {&TGameCommand::DATA, "", "查看当前服务器日期时间"},
    {&TGameCommand::PRVMSG, "", "禁止指定人物发的私聊信息"},
    {&TGameCommand::ALLOWMSG, "", "禁止别人向自己发私聊信息"},
    {&TGameCommand::LETSHOUT, "", "禁止接收组队聊天信息"},
    {&TGameCommand::LETTRADE, "", "禁止交易交易物品"},
    {&TGameCommand::LETGUILD, "", "允许加入行会"},
    {&TGameCommand::ENDGUILD, "", "退出当前所加入的行会"},
    {&TGameCommand::BANGUILDCHAT, "", "禁止接收行会聊天信息"},
    {&TGameCommand::AUTHALLY, "", "许行会进入联盟"},
    {&TGameCommand::AUTH, "", "开始进行行会联盟"},
    {&TGameCommand::AUTHCANCEL, "", "取消行会联盟关系"},
    {&TGameCommand::DIARY, "", "未使用"},
    {&TGameCommand::USERMOVE, "", "移动地图指定座标(需要戴传送装备)"},
    {&TGameCommand::SEARCHING, "", "探测人物所在位置(需要戴传送装备)"},
    {&TGameCommand::ALLOWGROUPCALL, "", "允许记忆传送"},
    {&TGameCommand::SoundTransmission, "", "千里传音"},
    {&TGameCommand::GROUPRECALLL, "", "将组队人员传送到身边(需要戴记忆全套装备)"},
    {&TGameCommand::ALLOWGUILDRECALL, "", "允许行会传送"},
    {&TGameCommand::GUILDRECALLL, "", "将行会成员传送身边(需要戴行会传送装备)"},
    {&TGameCommand::UNLOCKSTORAGE, "", "开启仓库密码锁"},
    {&TGameCommand::UNLOCK, "", "开启登录密码锁"},
    {&TGameCommand::LOCK, "", "将仓库密码锁上"},
    {&TGameCommand::SETPASSWORD, "", "设置仓库密码"},
    {&TGameCommand::CHGPASSWORD, "", "修改仓库密码"},
    {&TGameCommand::UNPASSWORD, "", "清除密码(先开锁再清除密码)"},
    {&TGameCommand::MEMBERFUNCTION, "", "未使用"},
    {&TGameCommand::MEMBERFUNCTIONEX, "", ""},
    {&TGameCommand::DEAR, "", "查询夫妻位置"},
    {&TGameCommand::ALLOWDEARRCALL, "", "允许夫妻传送"},
    {&TGameCommand::DEARRECALL, "", "夫妻将对方传送到身边"},
    {&TGameCommand::MASTER, "", "查询师徒位置"},
    {&TGameCommand::ALLOWMASTERRECALL, "", "允许师徒传送"},
    {&TGameCommand::MASTERECALL, "", "师父将徒弟召唤到身边"},
    {&TGameCommand::ATTACKMODE, "", "更换攻击模式(此命令不要修改)"},
    {&TGameCommand::REST, "", "宝宝攻击状态(此命令不要修改)"},
    {&TGameCommand::TAKEONHORSE, "", "带马牌后骑上马"},
    {&TGameCommand::TAKEOFHORSE, "", "从马上下来"},
    {&TGameCommand::LOCKLOGON, "", "开启/关闭登录锁"},
    {&TGameCommand::KFTIME, "", "显示开服时间"},
    {&TGameCommand::SETKFTIME, "", "修改开服时间"},
    {&TGameCommand::TIME, "", "显示系统时间"},
    {&TGameCommand::SETSYSVAR, "", "修改个人变量"},
    {&TGameCommand::AllowSkillRelieve, "", "允许回生术"},
    {&TGameCommand::DenySkillRelieve, "", "拒绝回生术"},
};
// Page 1. Refresh joins the word and the format without a separator, so a format brings its own
// leading space. A row here makes an entry editable but does not make its word do anything: WHO,
// for one, is listed here and has no row in kDispatchRows.
const TCmdEditorRow kMasterRows[] = {
    {&TGameCommand::CLRPASSWORD, " 人物名称", "清除人物仓库/登录密码(支持权限分配)"},
    {&TGameCommand::WHO, "", "查看当前服务器在线人数(支持权限分配)"},
    {&TGameCommand::TOTAL, "", "查看所有服务器在线人数(支持权限分配)"},
    {&TGameCommand::GAMEMASTER, "", "进入/退出管理员模式(进入模式后不会受到任何角色攻击)(支持权限分配)"},
    {&TGameCommand::OBSERVER, "", "进入/退出隐身模式(进入模式后别人看不到自己)(支持权限分配)"},
    {&TGameCommand::SUEPRMAN, "", "进入/退出无敌模式(进入模式后人物不会死亡)(支持权限分配)"},
    {&TGameCommand::MAKE, " 物品名称 数量", "制造指定物品(支持权限分配，小于最大权限受允许、禁止制造列表限制)"},
    {&TGameCommand::MAKEBIND, " 物品名称 数量 项目1=禁止扔；项目2=禁止交易；项目3=禁止存；项目4=禁止修；项目5=禁止出售；项目6=禁止爆出的装备；项目7=丢弃消失；项目8=禁止摆摊或拍卖行", "制造绑定物品(支持权限分配，小于最大权限受允许、禁止制造列表限制)"},
    {&TGameCommand::SMAKE, " 参数详见使用说明", "调整自己身上的物品属性(支持权限分配)"},
    {&TGameCommand::CHANGEMONEY, " 参数详见使用说明", "调整自己身上的货币数量(支持权限分配)"},
    {&TGameCommand::SETMISSID, " 参数详见使用说明", "设置任务ID(支持权限分配)"},
    {&TGameCommand::MOVE, " 地图号", "移动到指定地图(支持权限分配，小于最大权限受受禁止传送地图列表限制)"},
    {&TGameCommand::POSITIONMOVE, " 地图号 X Y", "移动到指定地图(支持权限分配，小于最大权限受受禁止传送地图列表限制)"},
    {&TGameCommand::RECALL, " 人物名称", "将指定人物召唤到身边(支持权限分配)"},
    {&TGameCommand::REGOTO, " 人物名称", "跟踪指定人物(支持权限分配)"},
    {&TGameCommand::TING, " 人物名称", "将指定人物随机传送(支持权限分配)"},
    {&TGameCommand::SUPERTING, " 人物名称 范围大小", "将指定人物身边指定范围内的人物随机传送(支持权限分配)"},
    {&TGameCommand::MAPMOVE, " 源地图号 目标地图号", "将整个地图中的人物移动到其它地图中(支持权限分配)"},
    {&TGameCommand::INFO, " 人物名称", "看人物信息(支持权限分配)"},
    {&TGameCommand::HUMANLOCAL, " 地图号", "查询人物IP所在地区(需加载IP地区查询插件)(支持权限分配)"},
    {&TGameCommand::VIEWWHISPER, " 人物名称", "查看指定人物的私聊信息(支持权限分配)"},
    {&TGameCommand::MOBLEVEL, "", "查看身边角色信息(支持权限分配)"},
    {&TGameCommand::MOBCOUNT, " 地图号", "查看地图中怪物数量(支持权限分配)"},
    {&TGameCommand::HUMANCOUNT, "", "查看身边人数(支持权限分配)"},
    {&TGameCommand::MAP, "", "显示当前所在地图相关信息(支持权限分配)"},
    {&TGameCommand::LEVEL, "", "调整自己的等级(支持权限分配)"},
    {&TGameCommand::KICK, " 人物名称", "将指定人物踢下线(支持权限分配)"},
    {&TGameCommand::REALIVE, " 人物名称", "将指定人物复活(支持权限分配)"},
    {&TGameCommand::KILL, "人物名称", "将指定人物或怪物杀死(杀怪物时需面对怪物)(支持权限分配)"},
    {&TGameCommand::CHANGEJOB, " 人物名称 职业类型(Warr Wizard Taos)", "调整人物的职业(支持权限分配)"},
    {&TGameCommand::FREEPENALTY, " 人物名称", "清除指定人物的PK值(支持权限分配)"},
    {&TGameCommand::PKPOINT, " 人物名称", "查看指定人物的PK值(支持权限分配)"},
    {&TGameCommand::INCPKPOINT, " 人物名称 点数", "增加指定人物的PK值(支持权限分配)"},
    {&TGameCommand::CHANGEGENDER, " 人物名称 性别(男、女)", "调整人物的性别(支持权限分配)"},
    {&TGameCommand::HAIR, " 类型值", "更改指定人物的头发类型(支持权限分配)"},
    {&TGameCommand::BONUSPOINT, " 人物名称 属性点数", "调整人物的属性点数(支持权限分配)"},
    {&TGameCommand::DELBONUSPOINT, " 人物名称", "删除人物的属性点数(支持权限分配)"},
    {&TGameCommand::RESTBONUSPOINT, " 人物名称", "将人物的属性点数重新分配(支持权限分配)"},
    {&TGameCommand::SETPERMISSION, " 人物名称 权限等级(0 - 10)", "调整人物的权限等级，可以将普通人物升为GM权限(支持权限分配)"},
    {&TGameCommand::RENEWLEVEL, " 人物名称 点数(为空则查看)", "调整查看人物的转生等级(支持权限分配)"},
    {&TGameCommand::REFINEWEAPON, " 攻击力 魔法力 道术 准确度", "调整身上武器属性(支持权限分配)"},
    {&TGameCommand::ADJUESTLEVEL, " 人物名称 等级", "调整指定人物的等级(支持权限分配)"},
    {&TGameCommand::ADJUESTEXP, " 人物名称 经验值", "调整指定人物的经验值(支持权限分配)"},
    {&TGameCommand::CHANGEDEARNAME, " 人物名称 配偶名称(如果为 无 则清除)", "更改指定人物的配偶名称(支持权限分配)"},
    {&TGameCommand::CHANGEMASTERNAME, " 人物名称 师徒名称(如果为 无 则清除)", "更改指定人物的师徒名称(支持权限分配)"},
    {&TGameCommand::RECALLMOB, " 怪物名称 数量 召唤等级", "召唤指定怪物为宝宝(支持权限分配)"},
    {&TGameCommand::TRAINING, " 人物名称  技能名称 修炼等级(0-3)", "调整人物的技能修炼等级(支持权限分配)"},
    {&TGameCommand::TRAININGSKILL, " 人物名称  技能名称 修炼等级(0-3)", "给指定人物增加技能(支持权限分配)"},
    {&TGameCommand::DELETESKILL, " 人物名称 技能名称(All)", "删除人物的技能，All代表删除全部技能(支持权限分配)"},
    {&TGameCommand::DELETEITEM, " 人物名称 物品名称 数量", "删除人物身上指定的物品(支持权限分配)"},
    {&TGameCommand::CLEARMISSION, " 人物名称", "清除人物的任务标志(支持权限分配)"},
    {&TGameCommand::ADDGUILD, " 行会名称 掌门人", "新建一个行会(支持权限分配)"},
    {&TGameCommand::DELGUILD, " 行会名称", "删除一个行会(支持权限分配)"},
    {&TGameCommand::CHANGEKORVATHLORD, " 行会名称", "更改城堡所属行会(支持权限分配)"},
    {&TGameCommand::FORCEDWALLCONQUESTWAR, "", "强行开始/停止攻城战(支持权限分配)"},
    {&TGameCommand::CONTESTPOINT, " 行会名称", "查看行会争霸赛得分情况(支持权限分配)"},
    {&TGameCommand::STARTCONTEST, "", "开始行会争霸赛(支持权限分配)"},
    {&TGameCommand::ENDCONTEST, "", "结束行会争霸赛(支持权限分配)"},
    {&TGameCommand::ANNOUNCEMENT, "", "(支持权限分配)"},
    {&TGameCommand::MOB, " 怪物名称 数量", "在身边放置指定类型数量的怪物(支持权限分配)"},
    {&TGameCommand::MISSION, " X  Y", "设置怪物的集中点(举行怪物攻城用)(支持权限分配"},
    {&TGameCommand::MOBPLACE, " X  Y 怪物名称 怪物数量", "在当前地图指定XY放置怪物(支持权限分配(先必须设置怪物的集中点)，放置的怪物大刀守卫不会攻击这些怪物"},
    {&TGameCommand::CLEARMON, " 地图号(* 为所有) 怪物名称(* 为所有) 掉物品(0,1)", "清除地图中的怪物(支持权限分配')"},
    {&TGameCommand::DISABLESENDMSG, " 人物名称", "将指定人物加入发言过滤列表，加入列表后自己发的文字自己可以看到，其他人看不到(支持权限分配)"},
    {&TGameCommand::ENABLESENDMSG, "", "将指定人物从发言过滤列表中删除(支持权限分配)"},
    {&TGameCommand::DISABLESENDMSGLIST, "", "查看发言过滤列表中的内容(支持权限分配)"},
    {&TGameCommand::SHUTUP, " 人物名称", "将指定人物禁言(支持权限分配)"},
    {&TGameCommand::RELEASESHUTUP, " 人物名称", "将指定人物从禁言列表中删除(支持权限分配)"},
    {&TGameCommand::SHUTUPLIST, "", "查看禁言列表中的内容(支持权限分配)"},
    {&TGameCommand::KORVATHWALLGOLD, "", "查看城堡金币数(支持权限分配)"},
    {&TGameCommand::STARTQUEST, "", "开始提问功能，游戏中所有人同时跳出问题窗口(支持权限分配)"},
    {&TGameCommand::DENYIPLOGON, " IP地址 是否永久封(0,1)", "将指定IP地址加入禁止登录列表，以这些IP登录的用户将无法进入游戏(支持权限分配)"},
    {&TGameCommand::DENYACCOUNTLOGON, " 登录帐号 是否永久封(0,1)", "将指定登录帐号加入禁止登录列表，以此帐号登录的用户将无法进入游戏(支持权限分配)"},
    {&TGameCommand::DENYCHARNAMELOGON, " 人物名称 是否永久封(0,1)", "将指定人物名称加入禁止登录列表，此人物将无法进入游戏(支持权限分配)"},
    {&TGameCommand::DELDENYIPLOGON, "", "将指定IP地址从禁止登录列表中删除(支持权限分配)"},
    {&TGameCommand::DELDENYACCOUNTLOGON, "", "将指定登录帐号从禁止登录列表中删除(支持权限分配)"},
    {&TGameCommand::DELDENYCHARNAMELOGON, "", "将指定人物名称从禁止登录列表中删除(支持权限分配)"},
    {&TGameCommand::SHOWDENYIPLOGON, "", "显示禁止列表中的IP(支持权限分配)"},
    {&TGameCommand::SHOWDENYACCOUNTLOGON, "", "显示禁止列表中的登录帐号(支持权限分配)"},
    {&TGameCommand::SHOWDENYCHARNAMELOGON, "", "显示禁止列表中的人物名称(支持权限分配)"},
    {&TGameCommand::SETMAPMODE, "", "设置地图模式"},
    {&TGameCommand::SHOWMAPMODE, "", "显示地图模式"},
    {&TGameCommand::ATTACK, "", ""},
    {&TGameCommand::LUCKYPOINT, "", ""},
    {&TGameCommand::CHANGELUCK, "", ""},
    {&TGameCommand::HUNGER, "", ""},
    {&TGameCommand::NAMECOLOR, "", ""},
    {&TGameCommand::TRANSPARECY, "", ""},
    {&TGameCommand::LEVEL0, "", ""},
    {&TGameCommand::CHANGEITEMNAME, "", ""},
    {&TGameCommand::ADDTOITEMEVENT, "", ""},
    {&TGameCommand::ADDTOITEMEVENTASPIECES, "", ""},
    {&TGameCommand::ITEMEVENTLIST, "", ""},
    {&TGameCommand::STARTINGGIFTNO, "", ""},
    {&TGameCommand::DELETEALLITEMEVENT, "", ""},
    {&TGameCommand::STARTITEMEVENT, "", ""},
    {&TGameCommand::ITEMEVENTTERM, "", ""},
    {&TGameCommand::OPDELETESKILL, "", ""},
    {&TGameCommand::CHANGEWEAPONDURA, "", ""},
    {&TGameCommand::QDRDOOR, "", ""},
    {&TGameCommand::SPIRIT, "", ""},
    {&TGameCommand::SPIRITSTOP, "", ""},
    {&TGameCommand::Charge, "", ""},
};
// Page 2. The position in the array is the position in the grid, and Select counts the same rows
// from 1. PageRows takes the count from the array itself, so adding a row needs no other change
// here.
const TCmdEditorRow kDebugRows[] = {
    {&TGameCommand::RELOADADMIN, "", "重新加载管理员列表"},
    {&TGameCommand::RELOADNPC, "", "重新加载NPC脚本"},
    {&TGameCommand::RELOADMANAGE, "", "重新加载脚本(0:重载QF,1:重载QM,2:重载Npc)"},
    {&TGameCommand::RELOADROBOTMANAGE, "", "重新加载机器人配置"},
    {&TGameCommand::RELOADROBOT, "", "重新加载机器人脚本"},
    {&TGameCommand::RELOADMONITEMS, "", "重新加载怪物爆率配置"},
    {&TGameCommand::RELOADDIARY, "", "未使用"},
    {&TGameCommand::RELOADITEMDB, "", "重新加载物品数据库"},
    {&TGameCommand::RELOADMAGICDB, "", "未使用"},
    {&TGameCommand::RELOADMONSTERDB, "", "重新加载怪物数据库"},
    {&TGameCommand::RELOADMINMAP, "", "重新加载小地图配置"},
    {&TGameCommand::RELOADGUILD, "", ""},
    {&TGameCommand::RELOADGUILDALL, "", ""},
    {&TGameCommand::RELOADLINENOTICE, "", "重新加载游戏公告信息"},
    {&TGameCommand::RELOADNOTICE, "", "重新加载欢迎公告信息"},
    {&TGameCommand::RELOADABUSE, "", "重新加载脏话过滤配置"},
    {&TGameCommand::BACKSTEP, "", ""},
    {&TGameCommand::RECONNECTION, "", "将指定人物重新切换网络连接"},
    {&TGameCommand::DISABLEFILTER, "", "禁用脏话过滤功能"},
    {&TGameCommand::CHGUSERFULL, "", ""},
    {&TGameCommand::CHGZENFASTSTEP, "", ""},
    {&TGameCommand::OXQUIZROOM, "", ""},
    {&TGameCommand::BALL, "", ""},
    {&TGameCommand::FIREBURN, "", ""},
    {&TGameCommand::TESTFIRE, "", ""},
    {&TGameCommand::TESTSTATUS, "", ""},
    {&TGameCommand::TESTGOLDCHANGE, "", ""},
    {&TGameCommand::GSA, "", ""},
    {&TGameCommand::TESTGA, "", ""},
    {&TGameCommand::MAPINFO, "", "显示地图信息"},
    {&TGameCommand::CLEARBAG, "", "清除背包全部物品(可选参数 人物名称 如果为空是表示自己)"},
    {&TGameCommand::SHOWFLAG, "", ""},
    {&TGameCommand::SETFLAG, "", ""},
    {&TGameCommand::SHOWOPEN, "", ""},
    {&TGameCommand::SETOPEN, "", ""},
    {&TGameCommand::SHOWUNIT, "", ""},
    {&TGameCommand::SETUNIT, "", ""},
    {&TGameCommand::MOBNPC, "", ""},
    {&TGameCommand::DELNPC, "", ""},
    {&TGameCommand::LOTTERYTICKET, "", ""},
    {&TGameCommand::RELOADMONITEMEX, "", "重新加载怪物爆率配置（新）"},
    {&TGameCommand::DropSet, "", "掉落限制"},
};

// Cuts bytes up to and including the space from both ends, which covers tabs and line ends as
// well; spaces inside the word stay. The cast to unsigned char matters for Chinese text: where
// char is signed, its bytes would be negative and would be cut as blanks.
std::string TrimmedWord(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  // For "  go " b stops at 2 and e at 4, giving "go". For text of blanks alone b runs up to e and
  // the result is empty, which Ok refuses.
  return s.substr(b, e - b);
}

}  // namespace

// The titles stand in the order in which Refresh fills a grid row: word, levels, format,
// description.
const char* const TCommandTableEditor::kHeader[4] = {"游戏命令", "所需权限", "命令格式", "命令说明"};

// Gives the rows and their count together, so that callers can loop or check a row number without
// knowing which array is behind the page.
const TCmdEditorRow* TCommandTableEditor::PageRows(int page, int& count) {
  switch (page) {
    case 0: count = static_cast<int>(std::size(kUserRows)); return kUserRows;
    case 1: count = static_cast<int>(std::size(kMasterRows)); return kMasterRows;
    case 2: count = static_cast<int>(std::size(kDebugRows)); return kDebugRows;
    // An unknown page yields a count of 0 with the null pointer, so a loop over the count never
    // touches the pointer.
    default: count = 0; return nullptr;
  }
}

// Fills the grids at once, because Select reads its labels from them and relies on a grid row for
// each entry of the page.
TCommandTableEditor::TCommandTableEditor() { Open(); }

// Drops selections, typed text and button flags on each page and reads the table again. m_changed
// and m_published are left alone, so edits already put into the table but not yet saved are still
// reported by Unsaved after reopening.
void TCommandTableEditor::Open() {
  for (int page = 0; page < kPages; ++page) {
    m_pages[page] = TPage{};
    Refresh(page);
  }
}

// Rebuilds the page's grid from the table in force. The page number is used as an index unchecked,
// so callers pass 0 to kPages - 1. The selection, the typed word and boSave are kept.
void TCommandTableEditor::Refresh(int page) {
  TPage& pg = m_pages[page];
  // Nothing typed is waiting once the grid has been redrawn, so OK goes off until the next SetWord
  // or SetLevel.
  pg.boOk = false;
  int count = 0;
  const TCmdEditorRow* rows = PageRows(page, count);
  // One snapshot serves the whole loop: the rows all come from the same table even if another one
  // is published meanwhile, and the pointer keeps the entries referred to below alive.
  const std::shared_ptr<const TGameCommand> cmds = GameCommand();
  // Must come before the loop, which writes by index. The grid is empty after Open and is sized on
  // the first pass; later passes reuse the rows.
  if (static_cast<int>(pg.grid.size()) < count) pg.grid.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const TGameCmd& e = (*cmds).*(rows[i].field);
    TGridRow& r = pg.grid[static_cast<std::size_t>(i)];
    r.sWord = e.sCmd;
    // Minimum and maximum in one cell: 3 and 10 show as "3/10". The editor changes the minimum
    // alone.
    r.sLevels = std::to_string(e.nPerMissionMin) + "/" + std::to_string(e.nPerMissionMax);
    // With the word "Move" and the format " X Y" the cell reads "@Move X Y".
    r.sFormat = "@" + e.sCmd + rows[i].sFormat;
    r.sDesc = rows[i].sDesc;
  }
}

// Loads one row into the edit fields. row counts from 1, so the first entry of the page is row 1
// and lies at index 0 of both the row array and the grid.
bool TCommandTableEditor::Select(int page, int row) {
  if (page < 0 || page >= kPages) return false;
  TPage& pg = m_pages[page];
  int count = 0;
  const TCmdEditorRow* rows = PageRows(page, count);
  // Cleared before the row is checked, so a failed selection also turns OK off.
  pg.boOk = false;
  if (row < 1 || row > count) {
    // 0 stands for no selection, and Ok then leaves the table alone. The typed word and level stay
    // as they were.
    pg.nSelected = 0;
    return false;
  }
  pg.nSelected = row;
  const TGameCmd& e = (*GameCommand()).*(rows[row - 1].field);
  // These assignments replace whatever was typed for the row selected before; text not confirmed
  // with Ok is lost.
  pg.sWord = e.sCmd;
  pg.nLevel = e.nPerMissionMin;
  // Both labels are copied from the grid, so they show the format and description as of the last
  // Refresh, while the word and level above come from the table.
  pg.sFormatLabel = pg.grid[static_cast<std::size_t>(row - 1)].sFormat;
  pg.sDescLabel = pg.grid[static_cast<std::size_t>(row - 1)].sDesc;
  return true;
}

// Keeps the text exactly as typed; trimming and the test for an empty word wait until Ok. The
// table is not touched here.
void TCommandTableEditor::SetWord(int page, const std::string& sWord) {
  TPage& pg = m_pages[Page(page)];
  pg.sWord = sWord;
  // The two flags end at different times: Refresh and Select clear boOk, while boSave lasts until
  // Save or Open.
  pg.boOk = pg.boSave = true;
}

bool TCommandTableEditor::SetLevel(int page, std::int32_t nLevel) {
  // Both 0 and kMaxLevel are accepted. A level outside the range leaves the earlier level and both
  // flags unchanged.
  if (nLevel < 0 || nLevel > kMaxLevel) return false;
  TPage& pg = m_pages[Page(page)];
  pg.nLevel = nLevel;
  pg.boOk = pg.boSave = true;
  return true;
}

// Puts the typed word and level into the table in force, which the dispatcher reads at the start
// of each line; writing the file is left to Save. The checks come before any change, so a refused
// OK alters neither the table nor the grid.
TCommandTableEditor::TResult TCommandTableEditor::Ok(int page) {
  if (page < 0 || page >= kPages) return {false, "no such page"};
  TPage& pg = m_pages[page];
  const std::string word = TrimmedWord(pg.sWord);
  // Tested even when no row is selected, so an empty edit field gives this error before the
  // selection is looked at.
  if (word.empty()) return {false, kEmptyWord};
  int count = 0;
  const TCmdEditorRow* rows = PageRows(page, count);
  // Without a selection the edit is skipped, yet the page is still redrawn and the result is
  // success.
  if (pg.nSelected >= 1 && pg.nSelected <= count) {
    const auto field = rows[pg.nSelected - 1].field;
    const std::int32_t level = pg.nLevel;
    // A load of the file since the last OK put the file's table in force:
    // the pages' earlier changes are as the file holds them.
    if (m_published.lock() != GameCommand()) m_changed.fill(false);
    // Only the word and the minimum level are written; the entry's maximum keeps its value.
    EditGameCommand([&](TGameCommand& c) {
      (c.*field).sCmd = word;
      (c.*field).nPerMissionMin = level;
    });
    // Has to follow the reset above, or this page's own mark would be wiped. If pages 0 and 1 were
    // marked, the file was loaded again and OK is pressed on page 1, just page 1 stays marked.
    m_changed[static_cast<std::size_t>(page)] = true;
    // Taken after the edit, so that it names the table with the change in it. It is held weakly:
    // lock gives null once that table is gone, and the editor does not keep an old table alive.
    m_published = GameCommand();
  }
  // Shows the word as trimmed and turns OK off. boSave stays set, as the change is in memory but
  // not yet in the file.
  Refresh(page);
  return {true, ""};
}

bool TCommandTableEditor::Save(int page) {
  if (page < 0 || page >= kPages) return false;
  // Cleared before the write, so the button goes off even when SaveCommand fails. The mark in
  // m_changed is removed after success only, so Unsaved keeps reporting the page after a failed
  // write.
  m_pages[page].boSave = false;
  if (!SaveCommand(static_cast<std::uint8_t>(page))) return false;
  m_changed[static_cast<std::size_t>(page)] = false;
  return true;
}

// A page counts as unsaved while it carries a mark and the table in force is still the one its
// last OK left behind. Once another table has taken its place, the answer is false although the
// mark is still set.
bool TCommandTableEditor::Unsaved(int page) const {
  if (page < 0 || page >= kPages || !m_changed[static_cast<std::size_t>(page)]) return false;
  const std::shared_ptr<const TGameCommand> published = m_published.lock();
  // The first test handles an expired table, whose lock gives null; no OK so far gives null as
  // well.
  return published && published == GameCommand();
}

// Asks the pages in turn and stops at the first with unsaved changes, for callers that need one
// answer for the whole editor.
bool TCommandTableEditor::Unsaved() const {
  for (int page = 0; page < kPages; ++page)
    if (Unsaved(page)) return true;
  return false;
}

}  // namespace quarn
