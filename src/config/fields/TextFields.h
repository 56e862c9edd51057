#pragma once
// Texts shown to players ([String] of String.ini, read once at start) and
// the message prefixes. The texts are templates: fill them with
// FormatTemplate / FillNamed (foundation/TextTemplate.h), never with a
// printf-style function, since an administrator may put any '%' in them.
// Names are those the showing code has always used.
#include <string>

namespace quarn {

struct TCfgTextFields {
  std::string g_sYouCanSendCyCyLaterMsg = "%d秒后才能再次发文字！！";
  std::string sAttackModeOfAll = "[所有人攻击模式]";
  std::string sAttackModeOfPeaceful = "[和平攻击模式]";
  std::string sAttackModeOfGroup = "[组队攻击模式]";
  std::string sAttackModeOfGuild = "[行会攻击模式]";
  std::string g_sDropItemHint = "{『%Name』|254:0:1}在地图{%Map|251:0:1}中掉落{[%Item]|250:0:1}，{坐标(%X,%Y)|229:0:1}";
  std::string g_sThrowItemHint = "{『%Name』|254:0:1}在地图{%Map|251:0:1}中掉落{[%Item]|250:0:1}，{坐标(%X,%Y)|229:0:1}";
  std::string sYouFoundNothing = "未获取任何物品...";
  std::string sAttackModeOfRedWhite = "[善恶攻击模式]";
  std::string sAttackModeOfCountry = "[国家攻击模式]";
  std::string sAttackModeOfSlaughter = "[杀戮攻击模式]";
  std::string sAttackModeOfDear = "[夫妻攻击模式]";
  std::string sAttackModeOfMaster = "[师徒攻击模式]";
  std::string sAttackModeOfGuildEX = "[宣战攻击模式]";
  std::string sAttackModeOfCAMPPK = "[阵营攻击模式]";
  std::string sAttackModeOfSERVERPK = "[区服攻击模式]";
  std::string g_sStartMarryManMsg = "[%n]:『%s』与『%d』的婚礼现在开始...";
  std::string g_sStartMarryWoManMsg = "[%n]:『%d』与『%s』的婚礼现在开始...";
  std::string g_sStartMarryManAskQuestionMsg = "[%n]:『%s』您愿意娶『%d』小姐为妻，并照顾她一生一世吗？";
  std::string g_sStartMarryWoManAskQuestionMsg = "[%n]:『%d』您愿意娶『%s』小姐为妻，并照顾她一生一世吗？";
  std::string g_sMarryManAnswerQuestionMsg = "[%s]: 我愿意！！！,『%d』 小姐我会尽我一生的时间来照顾您，让您过上快乐美满的日子的。";
  std::string g_sMarryManAskQuestionMsg = "[%n]:『%d』您愿意嫁给『%s』先生为妻，并照顾他一生一世吗？";
  std::string g_sMarryWoManAnswerQuestionMsg = "[%s]: 我愿意！！！,『%d』先生我愿意让您来照顾我，保护我。";
  std::string g_sMarryWoManGetMarryMsg = "[%n]: 我宣布『%d』先生与『%s』小姐正式成为合法夫妻。";
  std::string g_sMarryWoManDenyMsg = "[%s]:『%d』您这个好色之徒，谁会愿意嫁给您呀！！！，癞蛤蟆想吃天鹅肉。";
  std::string g_sMarryWoManCancelMsg = "[%n]: 真是可惜，二个人这个时候才翻脸，您们培养好感情后再来找我吧！！！";
  std::string g_sfUnMarryManLoginMsg = "您的老婆『%d』已经强行与您脱离了夫妻关系了！！！";
  std::string g_sfUnMarryWoManLoginMsg = "您的老公『%d』已经强行与您脱离了夫妻关系了！！！";
  std::string g_sManLoginDearOnlineSelfMsg = "您的老婆『%d』当前位于%m(%x:%y).";
  std::string g_sManLoginDearOnlineDearMsg = "您的老公『%s』在:%m(%x:%y)上线了.";
  std::string g_sWoManLoginDearOnlineSelfMsg = "您的老公『%d』当前位于%m(%x:%y).";
  std::string g_sWoManLoginDearOnlineDearMsg = "您的老婆『%s』在:%m(%x:%y) 上线了.";
  std::string g_sManLoginDearNotOnlineMsg = "您的老婆当前不在线.";
  std::string g_sWoManLoginDearNotOnlineMsg = "您的老公当前不在线.";
  std::string g_sManLongOutDearOnlineMsg = "您的老公在:%m(%x:%y)下线了.";
  std::string g_sWoManLongOutDearOnlineMsg = "您的老婆在:%m(%x:%y)下线了.";
  std::string g_sYouAreNotMarryedMsg = "您都没结婚查什么？";
  std::string g_sYourWifeNotOnlineMsg = "您的老婆还没有上线！！！";
  std::string g_sYourHusbandNotOnlineMsg = "您的老公还没有上线！！！";
  std::string g_sYourWifeNowLocateMsg = "您的老婆现在位于:";
  std::string g_sYourHusbandSearchLocateMsg = "您的老公正在找您，他现在位于:";
  std::string g_sYourHusbandNowLocateMsg = "您的老公现在位于:";
  std::string g_sYourWifeSearchLocateMsg = "您的老婆正在找您，他现在位于:";
  std::string sLineNoticePreFix = "〖公告〗";
  std::string sStartHeroAttackModeHelp = "(英雄) 英雄行动: %s";
  std::string sStartHeroModeHelp = "(英雄) 状态更改：CTRL-E 指定攻击目标：CTRL-W 守护位置：CTRL-Q 使用合击技: CTRL-S";
  std::string g_sNoMasterHeroName = "%s 的英雄";
  std::string sHeroSearchTag = "(英雄) 守护位置：%d:%d";
  std::string g_sRecallHeroLaterMsg = "您的英雄还比较虚弱，请在%d秒后再次召唤英雄。";
  std::string g_sHeroDisConnectMsg = "神奇的力量散去，您的英雄开始沉睡。";
  std::string g_sPet_NoPet = "你在位置[%pos]没有携带宠物！";
  std::string g_sPet_NewPet = "你有了新的宠物%pet[%pos]！目前你有%count个宠物";
  std::string g_sPet_LostPet = "你失去了宠物%pet[%pos]！目前你有%count个宠物";
  std::string g_sPet_PetIsCall = "你的宠物%pet[%pos]不需要重复召唤！";
  std::string g_sPet_PetIsAlive = "你的宠物%pet[%pos]还活着！";
  std::string g_sPet_PetIsDead = "你的宠物%pet[%pos]已经死亡！";
  std::string g_sPet_PetIsUnCall = "你的宠物%pet[%pos]不需要重复收回！";
  std::string g_sPet_PetReAlive = "你的宠物%pet[%pos]复活成功！";
  std::string g_sPet_PetIsSleep = "你的宠物%pet[%pos]还在沉睡中，请%second秒后召唤！";
  std::string g_sPet_ItemDesc = "[%lvl级%pet，转生%relvl级]";
  // Prefixes the message senders put before a message of their kind
  // (sLineNoticePreFix above is the line notice's); no file sets them.
  std::string sSysMsgPreFix = "〖系统〗";
  std::string sGuildMsgPreFix = "〖行会〗";
  std::string sGroupMsgPreFix = "〖组队〗";
  std::string sHintMsgPreFix = "〖提示〗";
  std::string sGMRedMsgpreFix = "〖ＧＭ〗";
  std::string sMonSayMsgpreFix = "〖怪物〗";
  std::string sCustMsgpreFix = "〖祝福〗";
  std::string sCastleMsgpreFix = "〖城主〗";
  std::string sWorldMsgpreFix = "〖世界〗";
  // Weapon repair, luck and strength.
  std::string g_sWeaponRepairSuccess = "您的武器品质提高了。";
  std::string g_sWeaptonMakeLuck = "您的武器具有幸运之气。";
  std::string g_sWeaptonNotMakeLuck = "没有任何效果。";
  std::string g_sTheWeaponIsCursed = "您的武器被诅咒了.";
  std::string g_sWeaptonMakeQD = "您的武器强度增加了";
  std::string g_sTheWeaponDecQD = "您的武器强度下降了";
};

}  // namespace quarn
