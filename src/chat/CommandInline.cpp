// The commands the dispatcher carries out itself.
#include "chat/CommandInline.h"

#include <mutex>

#include "chat/ChatServices.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/GameEnums.h"
#include "player/PlayObject.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

std::mutex g_ChatGuildMu;
TChatGuildHooks g_ChatGuild;

TChatGuildHooks ChatGuild() {
  std::lock_guard<std::mutex> g(g_ChatGuildMu);
  return g_ChatGuild;
}

bool IsMaster(const TChatGuildHooks& h, TPlayObject* p) { return p && h.IsGuildMaster && h.IsGuildMaster(*p); }

// The switch words: flag, text when set, text when clear, colour.
struct TSwitchRow {
  TGameCmd TGameCommand::*field;
  bool TPlayObject::*flag;
  const char* sOn;
  const char* sOff;
  int color;
};
const TSwitchRow kSwitchRows[] = {
    {&TGameCommand::ALLOWMSG, &TPlayObject::m_boHearWhisper, "[允许私聊]", "[禁止私聊]", c_Green},
    {&TGameCommand::LETSHOUT, &TPlayObject::m_boBanShout, "[允许群聊]", "[禁止群聊]", c_Green},
    {&TGameCommand::LETTRADE, &TPlayObject::m_boAllowDeal, "[允许交易]", "[禁止交易]", c_Green},
    {&TGameCommand::BANGUILDCHAT, &TPlayObject::m_boBanGuildChat, "[允许行会聊天]", "[禁止行会聊天]", c_Green},
    {&TGameCommand::LETGUILD, &TPlayObject::m_boAllowGuild, "[允许加入行会]", "[禁止加入行会]", c_Green},
    {&TGameCommand::ALLOWGUILDRECALL, &TPlayObject::m_boAllowGuildReCall, "[允许行会合一]", "[禁止行会合一]",
     c_Green},
    {&TGameCommand::ALLOWDEARRCALL, &TPlayObject::m_boCanDearRecall, "[允许夫妻传送]", "[禁止夫妻传送]", c_Blue},
};

constexpr const char* kNowCurrDateTime = "前系统日期时间: ";
constexpr const char* kWeekDayNames[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// The reload words: what runs on the main-loop thread and the answer.
struct TReloadRow {
  TGameCmd TGameCommand::*field;
  int nKind;  // 1 items (ReloadExcle(1)), 2 monsters, 3 monster drops, 0 nothing
  const char* sDone;
};
const TReloadRow kReloadRows[] = {
    {&TGameCommand::RELOADITEMDB, 1, "物品数据库重新加载完成。"},
    {&TGameCommand::RELOADMONSTERDB, 2, "怪物数据库重新加载完成。"},
    {&TGameCommand::RELOADMONITEMEX, 3, "怪物爆率配置数据库重新加载完成。"},
    {&TGameCommand::RELOADMINMAP, 0, "小地图配置重新加载完成。"},
};

}  // namespace

void SetChatGuildHooks(TChatGuildHooks hooks) {
  std::lock_guard<std::mutex> g(g_ChatGuildMu);
  g_ChatGuild = std::move(hooks);
}

std::string CmdDateText(std::int64_t unixSec) {
  const std::tm t = LocalTime(unixSec);
  // The seconds where the old pattern printed the minutes a second time.
  return StrFormat("%s%d年%d月%d日,%s,%02d:%02d:%02d", kNowCurrDateTime, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                   kWeekDayNames[(t.tm_wday % 7 + 7) % 7], t.tm_hour, t.tm_min, t.tm_sec);
}

void InlineAuthAlly(TInlineContext& c) {
  const TChatGuildHooks h = ChatGuild();
  if (!IsMaster(h, c.call.Play) || !h.SwitchAuthAlly) return;
  const bool on = h.SwitchAuthAlly(*c.call.Play);
  c.call.Say(on ? "[允许行会结盟]" : "[禁止行会结盟]", c_Green);
}

void InlineAuth(TInlineContext& c) {
  const TChatGuildHooks h = ChatGuild();
  if (IsMaster(h, c.call.Play) && h.ClientGuildAlly) h.ClientGuildAlly(*c.call.Play);
}

void InlineAuthCancel(TInlineContext& c) {
  const TChatGuildHooks h = ChatGuild();
  if (IsMaster(h, c.call.Play) && h.ClientGuildBreakAlly) h.ClientGuildBreakAlly(*c.call.Play, c.call.P(1));
}

void InlineDate(TInlineContext& c) { c.call.Say(CmdDateText(GetUnixTime()), c_Blue); }

void InlineSwitch(TInlineContext& c) {
  TPlayObject* p = c.call.Play;
  if (!p) return;
  for (const TSwitchRow& row : kSwitchRows) {
    if (row.field != c.field) continue;
    bool& flag = p->*(row.flag);
    flag = !flag;
    c.call.Say(flag ? row.sOn : row.sOff, row.color);
    return;
  }
}

void InlineNothing(TInlineContext&) {}

void InlineReload(TInlineContext& c) {
  if (!CheckPermission(c.call, *c.call.Cmd, true)) return;
  const TReloadRow* row = nullptr;
  for (const TReloadRow& r : kReloadRows)
    if (r.field == c.field) row = &r;
  if (!row) return;
  if (row->nKind == 0) {
    c.call.Say(row->sDone, c_Green);
    return;
  }
  IDataLoader* loader = c.links.Loader ? c.links.Loader() : nullptr;
  if (!loader) {
    OutErrorLog(std::string("command reload: no data loader; ") + row->sDone + " not done");
    return;
  }
  // The tables are rebuilt on the main-loop thread, as the console's menu
  // reloads are; the answer goes to the speaker from there (a player that
  // has left meanwhile gets none).
  IChatWorld* world = c.call.World;
  IWorldPlayer* speaker = c.call.Player;
  const std::string name = speaker->CharName();
  const int kind = row->nKind;
  const std::string done = row->sDone;
  world->RunOnMainLoop([world, speaker, name, kind, done, loader] {
    try {
      switch (kind) {
        case 1: loader->ReloadExcle(1); break;
        case 2: loader->RunLoad(TLoadId::LoadMonsterDB); break;
        default: loader->RunLoad(TLoadId::LoadMonItemsDB); break;
      }
    } catch (const std::exception& e) {
      OutErrorLog("command reload of " + name + " failed: ", e);
      return;
    }
    IWorldPlayer* now = world->PlayerByName(name);
    if (now == speaker && ValidPlayer(now)) now->SysMsg(done, c_Green, t_Hint);
  });
}

}  // namespace quarn
