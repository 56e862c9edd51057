// Label calls for other players, walks, delayed and timed calls, GM
// commands, the global-message filter and the outside reports.
#include <cctype>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/MerchantThreads.h"
#include "script/npc/ScriptVars.h"
#include "world/maps/Envir.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/TimesTask.h"
#include "world/thread/AssistChat.h"

namespace quarn {

namespace label_calls {

// Runs the script lines that act beyond the current label, such as calls for groups, guilds and
// maps, walks, timed tasks, GM commands and reports. RegisterLabelCallActions ties the handlers to
// their command codes, and each handler resolves the script's player through DispatchPlayOf and
// gives up without one. Services of other modules are reached through the function slots of
// DispatchWorld or DispatchActLog, which are tested first and reported with DispatchMissing when
// empty. Much of the work is only handed over here: delayed calls and timed tasks are stored with
// the player, GM commands are queued, and the merchant guide is sent as a message.
constexpr std::uint8_t kScriptGmLevel = 10;  // GMEXECUTE runs at this level, for the call only
constexpr const char* kTimedTaskMark = "DINGSHICF_";
constexpr std::size_t kDiyMsgMaxBytes = 5120;
constexpr std::int64_t kDiyMsgLogBit = 8;
constexpr Tick kWendrixMinGapMs = 600;
constexpr std::uint32_t kMissActDelayMs = 300;

// Compares without regard to case by walking both strings in step. They match only if both end
// together: "Sel" against "Self" leaves the loop at 3 with 'f' still unread, so the result is
// false.
bool IEquals(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

// The mode picks the receivers: 0 and 4 the group, 1 and 5 the guild, 2, 3, 6 and 7 the map. Modes
// 4 and 5 reach their call as a true flag, and any other mode does nothing without a report. Code
// 374 differs from 103 only in the ex flag and the name used in the parameter error.
void DoGotoLabel(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  const bool ex = a.nCMDCode == 374;
  if (a.sParam1.empty() || a.sParam2.empty()) {
    ScriptActionError(ctx.npc, ctx.target, "", a, ex ? "GOTOLABELEX" : "GOTOLABEL");
    return;
  }
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  const std::int64_t mode = a.nParam1;
  const std::string& label = a.sParam2;
  const std::int64_t range = a.nParam3;
  TDispatchWorld w = DispatchWorld();
  switch (mode) {
    case 0:
    case 4:
      if (!w.GroupGotoLabel) {
        DispatchMissing("groups", "GOTOLABEL");
        return;
      }
      w.GroupGotoLabel(*p, label, mode == 4, static_cast<std::int32_t>(range), ex);
      return;
    case 1:
    case 5:
      if (!w.GuildGotoLabel) {
        DispatchMissing("guilds", "GOTOLABEL");
        return;
      }
      // The guild and map calls take just the low byte of the range, so 300 arrives as 44; the
      // group call gets it as a 32-bit number.
      w.GuildGotoLabel(*p, label, mode == 5, static_cast<std::uint8_t>(range & 0xFF), ex);
      return;
    case 2:
    case 3:
    case 6:
    case 7:
      if (!w.MapGotoLabel) {
        DispatchMissing("user engine", "GOTOLABEL");
        return;
      }
      // Modes 6 and 7 mark the acting player, but the script's map call
      // keeps it among the receivers: only Lua's gotolabel leaves it out.
      w.MapGotoLabel(label, p->m_sMapName, p, 0, static_cast<int>(range & 0xFF), ex);
      return;
    default: return;
  }
}

// Needs a map and a positive x. An offline player only has its aim point set, since there is no
// client to steer; otherwise the target is stored and the client is told to find the path itself.
void DoGotoNow(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p || !p->m_PEnvir || a.nParam1 <= 0) return;
  const auto x = static_cast<std::int32_t>(a.nParam1), y = static_cast<std::int32_t>(a.nParam2);
  if (p->OffLine()) {
    p->m_naimX = x;
    p->m_naimY = y;
    return;
  }
  p->m_nToPointX = x;
  p->m_nToPointY = y;
  p->SendDefMessage(SM_SETAUTOFINDPATH, 1, x, y, 0, {});
}

void DoDelayGoto(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p || a.sParam2.empty()) return;
  TDelayTime d;
  d.boTimeGoto = true;
  // The delay is in milliseconds: 3000 falls due three seconds from now. Negative values are
  // raised to 0, which also keeps the cast to an unsigned tick from turning them into a huge
  // delay.
  d.dwTimeGotoTick = GetTickCount64() + static_cast<Tick>(std::max<std::int64_t>(a.nParam1, 0));
  d.sTimeGotoLable = a.sParam2;
  d.btChangeMapClear = a.nParam3 == 1;
  d.TimeGotoNPC = &ctx.npc;
  // The map is noted as it is now, at the time of the call, next to the flag that nParam3 == 1
  // sets.
  d.Envir = p->m_PEnvir;
  p->AddDelayGoto(std::move(d));
}

// The timed tasks (on the player's thread).
void ActionOfDsFunCall(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  // The label doubles as the task's key and must contain the mark somewhere; an interval of zero
  // or less adds no task.
  if (!p || a.nParam2 <= 0 || a.sParam1.find(kTimedTaskMark) == std::string::npos) return;
  p->TimesTask().AddTask(a.sParam1, static_cast<std::uint32_t>(a.nParam2), 0, std::string(), a.nParam3 == 1,
                         a.nParam4 == 1);
}

// Unlike adding or switching a task, deleting asks only for a non-empty name and does not look for
// the mark.
void ActionOfDelDsFunCall(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (p && !a.sParam1.empty()) p->TimesTask().DelTask(a.sParam1);
}

// State 1 activates the named task and 2 stops it; other values leave it as it is. The task stays
// registered either way as far as this handler goes, deletion being a separate command.
void ActionOfCngDsFunCallState(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p || a.sParam1.find(kTimedTaskMark) == std::string::npos) return;
  if (a.nParam2 == 1) p->TimesTask().ActiveTask(a.sParam1);
  if (a.nParam2 == 2) p->TimesTask().StopTask(a.sParam1);
}

// Bytes from 0x80 up pass, so multi-byte text is accepted. Reading them as unsigned char is what
// allows this: as negative chars they would count as below 0x20.
bool HasControlChar(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The command with its arguments as given, one argument per parameter;
// run at level 10 for this call without writing the player's own level.
void ActionOfGmExecute(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p || a.sParam1.empty()) return;
  std::vector<std::string> args;
  // Parameters 2 to 10 give up to nine arguments. "Self" is replaced by the player's name in the
  // first one only. Trailing empty arguments are dropped, but inner ones stay so that later
  // arguments keep their position: "Self", "", "5" gives three arguments.
  for (int n = 2; n <= 10; ++n) {
    std::string v = a.Param(n);
    if (n == 2 && IEquals(v, "Self")) v = p->m_sCharName;
    args.push_back(std::move(v));
  }
  while (!args.empty() && args.back().empty()) args.pop_back();
  // Done after "Self" is replaced, so the inserted name is tested too, and before logging, so a
  // line break cannot split the log entry.
  bool bad = HasControlChar(a.sParam1);
  for (const std::string& s : args) bad = bad || HasControlChar(s);
  if (bad) {
    ScriptActionError(npc, player, "命令含换行或控制字符", a, "GMEXECUTE");
    return;
  }
  const TNpcScriptState* st = FindNpcScripts(npc);
  // This joined line serves the log only; the queue receives the command and its arguments
  // separately, so an argument containing spaces remains one argument.
  std::string line = "@" + a.sParam1;
  for (const std::string& s : args) line += " " + s;
  OutScriptLog("[GMEXECUTE] NPC:" + npc.m_sCharName + " 标签:" + (st ? st->m_sCurLabel : std::string()) +
               " 玩家:" + p->m_sCharName + " 命令:" + line);
  IAssistChat* chat = GetAssistChat();
  if (!chat) {
    DispatchMissing("chat", "GMEXECUTE");
    return;
  }
  // Queued: it runs when the world thread next drains its chat queue, after
  // this script has finished.
  chat->QueueCommand(p, a.sParam1, args, kScriptGmLevel);
}

void ActionOfFilterGlobalMsg(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  p->m_boFilterGlobalMsg = a.nParam1 > 0;
  // Counted up after the flag is stored, and on every call that finds a player, even when the flag
  // keeps its value.
  ++p->m_boRefConfigToGate;
}

void ActionOfSendDiyMsg(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p || a.sParam1.empty()) return;
  // The limit applies to the GBK form, not to the UTF-8 text held here. A common Chinese character
  // takes 2 bytes in GBK and 3 in UTF-8, so 2560 of them just fit. Overlong text is reported even
  // while the log bit is off.
  if (Utf8ToGbk(a.sParam1).size() > kDiyMsgMaxBytes) {
    OutErrorLog("[Exception]SendDiyMsg  Len  Error!!!");
    return;
  }
  // Tests a single bit of the setting: 12 (8 + 4) lets the message through, 7 does not.
  if ((g_DataConfig->Runtime().nLogCustBury.load() & kDiyMsgLogBit) == 0) return;
  TScriptActLog log = DispatchActLog();
  if (!log.LogDiyMsg) {
    DispatchMissing("game log", "SENDDIYMSG");
    return;
  }
  log.LogDiyMsg(*p, a.sParam1);
}

// The companion platform's report (a one-shot request of the web
// services), at most once per 600 ms per player.
void ActionOfSendWendrixType(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p || a.sParam1.empty()) return;
  const Tick now = GetTickCount64();
  // A stamp of 0 means nothing was sent yet and passes at once. After a report at tick 10000, one
  // at 10599 is dropped and one at 10600 goes out.
  if (p->m_dwSendWendrixTypeTime != 0 && now - p->m_dwSendWendrixTypeTime < kWendrixMinGapMs) return;
  // Stamped before the service is looked up, so a call that finds no web service also uses up the
  // gap, which limits the missing-service reports as well.
  p->m_dwSendWendrixTypeTime = now;
  const TDispatchWorld w = DispatchWorld();
  if (!w.SendWendrixType) return DispatchMissing("web services", "SENDWENDRIXTYPE");
  w.SendWendrixType(a.sParam1, p->m_sAccount);
}


// A parameter read as the variable it names, else as a number (-1 for
// text that is none).
std::int64_t VarOrNumber(IScriptPlayer* player, const std::string& s) {
  std::int64_t v = 0;
  if (ConditionOfGetValValue(player, s, v)) return v;
  return Str_ToInt64(s, -1);
}

// Returns an empty list when the service is missing, so a caller can loop over the result without
// a test of its own; what names the command in the report.
std::vector<TMerchant*> MerchantList(const char* what) {
  std::vector<TMerchant*> list;
  TDispatchWorld w = DispatchWorld();
  if (!w.Merchants) {
    DispatchMissing("merchants", what);
    return list;
  }
  w.Merchants(list);
  return list;
}

// The merchant of that index on the player's own map, within range of him,
// runs its "@Main" for him (both on his thread).
void DoOpenNpcShow(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  const std::int64_t idx = VarOrNumber(ctx.target, a.sParam1);
  const std::int64_t range = VarOrNumber(ctx.target, a.sParam2);
  // An error only if both values are negative; with one of them given, both are passed on to the
  // search as they are.
  if (idx < 0 && range < 0) {
    ScriptActionError(ctx.npc, ctx.target, "", a, "OPENNPCSHOW");
    return;
  }
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p || !p->m_PEnvir) return;
  if (TMerchant* m = MerchantNearPlayer(*p, idx, range)) GotoLable(*m, ctx.target, "@Main");
}

// Builds the guide's text on one line, with the merchant's index as a one-element array. The
// replace handler swaps invalid UTF-8 in the map name for a substitute character, where the
// default handler would throw.
std::string WalkJson(const TMerchantPlace& m) {
  nlohmann::json j;
  j["mapID"] = m.sMapName;
  j["x"] = m.nX;
  j["y"] = m.nY;
  j["targetType"] = 100;
  j["targetIndex"] = nlohmann::json::array({m.nIdx});
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The merchant may stand on a map of another world thread: its place is
// taken there and the guide is sent from the player's thread.
void DoOpenNpcShowEx(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  const std::int64_t idx = VarOrNumber(ctx.target, a.sParam1);
  const std::int64_t range = VarOrNumber(ctx.target, a.sParam2);
  std::int64_t distance = VarOrNumber(ctx.target, a.sParam3);
  if (idx < 0) {
    ScriptActionError(ctx.npc, ctx.target, "", a, "OPENNPCSHOWEX");
    return;
  }
  // Covers a missing, zero or unreadable distance, since VarOrNumber gives -1 for text that is no
  // number.
  if (distance <= 0) distance = 2;
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  TMerchant* found = nullptr;
  // ValidCret comes before the index is read, so a merchant that is gone is not touched. The first
  // match wins.
  for (TMerchant* x : MerchantList("OPENNPCSHOWEX"))
    if (x && ValidCret(x) && x->m_nIdx == idx) {
      found = x;
      break;
    }
  if (!found || !p->m_PEnvir) return;
  TNormNpc* asker = &ctx.npc;
  // Capped while still 64 bits wide, so a very large distance becomes INT32_MAX instead of
  // wrapping when narrowed.
  const auto ahead = static_cast<std::int32_t>(std::min<std::int64_t>(distance, INT32_MAX));
  // The lambda may run after this handler has returned, so it copies the NPC's address and the
  // range and does not refer to ctx or a.
  WithMerchantPlace(*found, ahead, *p, [asker, range](TPlayObject& pl, const TMerchantPlace& m) {
    if (!pl.m_PEnvir) return;
    // The message's sender: the NPC whose line asked, while it lives (its
    // liveness is asked without reading it).
    TBaseObject* from = ValidCret(asker) ? static_cast<TBaseObject*>(asker) : &pl;
    const std::string json = WalkJson(m);
    pl.m_nToPointX = m.nX;
    pl.m_nToPointY = m.nY;
    // A range of 0 or less never counts as away. Otherwise another map does, or more than range
    // cells on either axis: with range 10 and the player at x 100, a merchant at 110 is near and
    // one at 111 is away.
    const bool away = range > 0 && (m.envir != pl.m_PEnvir || std::abs(m.nX - pl.m_nCurrX) > range ||
                                    std::abs(m.nY - pl.m_nCurrY) > range);
    if (!away) {
      pl.Msg().SendMsg(from, RM_MISSACT, 0, 0, 0, 0, json);
      return;
    }
    OutDebugLog(">>24>>" + pl.m_sCharName + " " + m.sMapName + " " + std::to_string(m.nAheadX) + " " +
                std::to_string(m.nAheadY));
    pl.Msg().SendMsg(&pl, RM_CDM_MAPMOVE, 0, m.nAheadX, m.nAheadY, 1001, m.sMapName);
    // Delayed by 300 ms so that the guide follows the map move queued just above; sent together,
    // it could reach the player while he is still at the old place.
    pl.Msg().SendDelayMsg(from, RM_MISSACT, 0, 0, 0, 0, json, kMissActDelayMs);
  });
}

}  // namespace label_calls

// The handler's signature decides the call: those taking TNpcActionCtx use RegisterNpcActionEx,
// those taking NPC, player and a const action use RegisterNpcAction.
void RegisterLabelCallActions() {
  using namespace label_calls;
  RegisterNpcActionEx(103, &DoGotoLabel);
  RegisterNpcActionEx(374, &DoGotoLabel);
  RegisterNpcActionEx(102, &DoGotoNow);
  RegisterNpcActionEx(54, &DoDelayGoto);
  RegisterNpcAction(740, &ActionOfDsFunCall);
  RegisterNpcAction(741, &ActionOfDelDsFunCall);
  RegisterNpcAction(742, &ActionOfCngDsFunCallState);
  RegisterNpcAction(7, &ActionOfGmExecute);
  RegisterNpcAction(368, &ActionOfFilterGlobalMsg);
  RegisterNpcActionEx(504, &DoOpenNpcShow);
  RegisterNpcActionEx(541, &DoOpenNpcShowEx);
  RegisterNpcAction(939, &ActionOfSendDiyMsg);
  RegisterNpcAction(753, &ActionOfSendWendrixType);
}

}  // namespace quarn
