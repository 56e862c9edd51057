// Moves, the timed recall, kicks, monster spawns and clears, map effects,
// poison, buffs, the server-wide script timers and the castle.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/hints/MsgHintMgr.h"
#include "magic/buff/Buff.h"
#include "monsters/npc/NormNpc.h"
#include "monsters/npc/NpcCastle.h"
#include "player/PlayObject.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/ScriptHandOff.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/NpcTimers.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace move_actions {

// Carries out script lines that move, recall or kick the player, spawn and clear monsters, and
// change map effects, poison, buffs, timers and the castle. Player moves are not made on the spot
// but queued as a message to the player, after the revival wait and the durance cell have been
// checked. Work on a map is posted to the worker pool of the thread that owns it or passed through
// SyncProcByEnvir, because a script may run on a different thread. RegisterMoveActions ties each
// handler to its command code.
constexpr std::int64_t kRevivalTestFloorMs = 1000;  // MAPMOVE waits only above this setting
constexpr std::int32_t kWalkBlockedHint = 93;
constexpr std::int32_t kWalkThroughFlag = 7;
constexpr std::uint8_t kScriptKickReason = 22;
constexpr std::int32_t kEffectViewRange = 15;
constexpr std::uint32_t kEffectForeverMs = 2147483647u;
constexpr const char* kWaitText = "请稍后再使用此功能";

// Without a loaded configuration the wait is 0, which TooSoonAfterRevival never reports as too
// soon.
std::int64_t RevivalSetting() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg ? cfg->nRevivalMoveTime : 0;
}

// With a setting of 3000, a player revived 2000 ms ago is too soon and one revived 3000 ms ago is
// not. A revival tick later than now counts as 0 ms elapsed, where plain unsigned subtraction
// would give a huge span and let the move through. The cap at INT64_MAX keeps the signed cast from
// going negative.
bool TooSoonAfterRevival(TPlayObject& p, std::int64_t setting) {
  const std::uint64_t now = GetTickCount64();
  const std::uint64_t since = now >= p.m_dwRevivalTick ? now - p.m_dwRevivalTick : 0;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(since, INT64_MAX)) < setting;
}

bool OnDuranceCell(TPlayObject& p) {
  return p.m_PEnvir && p.m_PEnvir->CheckInDurancePoint(p.m_nCurrX, p.m_nCurrY);
}

// A draw of -r .. +r around v.
std::int32_t Spread(std::int64_t v, std::int64_t r) {
  // No radius means no draw, and the value comes back as given.
  if (r <= 0) return static_cast<std::int32_t>(v);
  // For v = 100 and r = 3 the span is 7, giving 97 to 103 with both ends included. The cap keeps
  // the span within the 32-bit argument of GameRandom.
  const std::int64_t span = std::min<std::int64_t>(2 * r + 1, INT32_MAX);
  return static_cast<std::int32_t>(v - r + GameRandom(static_cast<std::int32_t>(span)));
}

// The player is both sender and receiver. Map, cell and kind travel in the message, so the player
// is still at the old place when this returns, and later lines of the script see him there.
void QueueMove(TPlayObject& p, const std::string& map, std::int32_t x, std::int32_t y, std::int32_t kind) {
  p.Msg().SendMsg(&p, RM_CDM_MAPMOVE, 0, x, y, kind, map);
}

void DoMapMove(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  const std::int64_t wait = RevivalSetting();
  // Settings up to 1000 ms are ignored here but not in DoMap: with 800, this move passes right
  // after a revival while DoMap refuses it.
  if (wait > kRevivalTestFloorMs && TooSoonAfterRevival(*p, wait)) {
    p->SysMsg(kWaitText, c_Red, t_Hint);
    return;
  }
  const std::string& map = a.sParam1;
  // x and y are drawn separately and only once, before the walk test, so the cell that is tested
  // is the cell the player is sent to.
  const std::int32_t x = Spread(a.nParam2, a.nParam4);
  const std::int32_t y = Spread(a.nParam3, a.nParam4);
  const bool walkTest = a.nParam5 >= 1 && !IsKuaFu();
  if (walkTest) {
    TMapManager* maps = EnvirMapManager();
    TEnvirnoment* e = maps ? maps->FindMap(map) : nullptr;
    // An unknown map is handled like a blocked cell: the player gets the hint and the script's
    // list stops.
    if (!e || !e->CanWalkWithFlag(x, y, false, kWalkThroughFlag)) {
      TMsgHintMgr* hints = MsgHint();
      p->SysMsg(hints ? hints->GetMsgHint(kWalkBlockedHint) : std::string(), c_Red, t_Hint);
      ctx.run.boStop = true;  // the rest of the list is not run; the result stays
      return;
    }
  }
  // Comes after the walk test, so a blocked target still shows its hint and stops the list for a
  // player on such a cell. This refusal itself is silent and lets the list go on.
  if (OnDuranceCell(*p)) return;
  OutDebugLog(std::string(walkTest ? ">>11>>" : ">>12>>") + p->m_sCharName + " " + map + " " + std::to_string(x) +
              " " + std::to_string(y));
  QueueMove(*p, map, x, y, walkTest ? SPACEMOVE_SCRIPT : SPACEMOVE_DEFAULT);
}

// Takes a map name only and sends 0, 0 as the cell. Any positive revival setting counts here, and
// a refusal is logged with the current tick, the revival tick and the wait.
void DoMap(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  const std::int64_t wait = RevivalSetting();
  if (TooSoonAfterRevival(*p, wait)) {
    p->SysMsg(kWaitText, c_Red, t_Hint);
    MainOutMessage("QuestActionProcess.nMAP " + std::to_string(GetTickCount64()) + "," +
                   std::to_string(p->m_dwRevivalTick) + "," + std::to_string(wait));
    return;
  }
  if (OnDuranceCell(*p)) return;
  OutDebugLog(">>13>>" + p->m_sCharName + " " + a.sParam1 + " 0 0");
  QueueMove(*p, a.sParam1, 0, 0, SPACEMOVE_DEFAULT);
}

// Notes the player's present map and cell as the place to return to, then sets the deadline. The
// parameter is in minutes: 5 gives 300000 ms. A second call overwrites both the place and the
// deadline.
void DoTimeRecall(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  p->m_boTimeRecall = true;
  p->m_sMoveMap = p->m_sMapName;
  p->m_nMoveX = p->m_nCurrX;
  p->m_nMoveY = p->m_nCurrY;
  const auto ms = static_cast<std::uint32_t>(static_cast<std::uint64_t>(a.nParam1) * 60000u);
  p->m_dwTimeRecallTick = GetTickCount64() + ms;
}

// Only the flag is cleared; the saved place and tick keep their values until the next DoTimeRecall
// replaces them.
void DoBreakTimeRecall(TNpcActionCtx& ctx, TQuestActionInfo&) {
  if (TPlayObject* p = DispatchPlayOf(ctx.target)) p->m_boTimeRecall = false;
}

// Marks the player for closing and makes no close call itself. m_boSoftClose carries the reason
// code 22 here, not a plain true.
void DoKick(TNpcActionCtx& ctx, TQuestActionInfo&) {
  if (TPlayObject* p = DispatchPlayOf(ctx.target)) {
    p->m_boReconnection = true;
    p->m_boSoftClose = kScriptKickReason;
  }
}

void DoMonGen(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  std::string name = a.sParam1;
  // Code 116 names the monster by number and needs the monster table to turn it into a name; code
  // 115 gives the name directly.
  if (a.nCMDCode == 116) {
    TDispatchWorld w = DispatchWorld();
    if (!w.MonNameFromID) {
      DispatchMissing("monster table", "MONGENID");
      return;
    }
    name = w.MonNameFromID(static_cast<std::int32_t>(a.nParam1));
  }
  const std::int64_t r = a.nParam3;
  TMapManager* maps = EnvirMapManager();
  for (std::int64_t i = 0; i < a.nParam2; ++i) {
    // Map and centre come from the run's registers, so an earlier line must have set them; the
    // action supplies only monster, count and radius. Each monster gets its own draw, and a count
    // of 0 or less posts nothing.
    const std::int32_t x = Spread(ctx.run.nRegister[1], r);
    const std::int32_t y = Spread(ctx.run.nRegister[2], r);
    TEnvirnoment* e = maps ? maps->FindMap(ctx.run.sRegister[0]) : nullptr;
    TThreadPool* thread = e && e->m_ehr ? e->m_ehr->WorkerPool() : nullptr;
    if (!thread) continue;
    // TAddAbilInfo serves as a mere carrier here, with x in btID and y in btJob. Every message
    // needs its own record, since release() gives up ownership and the receiving side has to free
    // it.
    auto req = std::make_unique<TAddAbilInfo>();
    req->btID = x;
    req->btJob = y;
    req->nValue = 0;
    req->sParam = name;
    thread->PostMsg(TM_MONGEN, reinterpret_cast<std::uint64_t>(e), req.release());
  }
}

void DoMonClear(TNpcActionCtx&, TQuestActionInfo& a) {
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* e = maps ? maps->FindMap(a.sParam1) : nullptr;
  if (e && e->m_ehr) e->m_ehr->WorkerPool()->PostMsg(TM_CLEARMON, reinterpret_cast<std::uint64_t>(e), nullptr);
}

// On the map's own world thread: the event joins the map, the viewers
// around look again.
void MapEffectOnThread(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  // The map is looked up again by name because only the action is handed across to this thread.
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* e = maps ? maps->FindMap(a.sParam2) : nullptr;
  if (!e || !e->EventManage) return;
  // A lifetime of 0 stands for the longest span used here, 2147483647 ms; other values are
  // seconds, so 30 becomes 30000.
  const std::uint32_t life =
      a.nParam6 == 0 ? kEffectForeverMs : static_cast<std::uint32_t>(static_cast<std::uint64_t>(a.nParam6) * 1000u);
  auto ev = std::make_unique<TEffectEvent>(e, static_cast<std::int32_t>(a.nParam1), static_cast<std::int32_t>(a.nParam3),
                                           static_cast<std::int32_t>(a.nParam4), a.sParam5, life);
  TPlayObject* p = DispatchPlayOf(player);
  ev->m_Creater = p;
  ev->m_btShowType = static_cast<std::uint8_t>(a.nParam7 & 0xFF);
  // Creator and show type must be set before this line, as the move hands the event to the manager
  // and leaves ev empty.
  e->EventManage->AddEvent(std::move(ev));
  // Without a player the effect is still added; only the refresh of the views is left out.
  if (!p) return;
  static_cast<TBaseObject*>(p)->SearchViewRangeNew(4096);
  std::vector<TBaseObject*> around;
  TBaseObject::GetMapBaseObjects(p->m_PEnvir, static_cast<std::int32_t>(a.nParam3),
                                 static_cast<std::int32_t>(a.nParam4), kEffectViewRange, &around);
  // The acting player was refreshed above and is skipped here, as are dead, ghost and non-player
  // objects.
  for (TBaseObject* o : around)
    if (o && o != p && !o->m_boDeath && !o->m_boGhost && o->CheckPlayer()) o->SearchViewRangeNew(4096);
}

void DoMapEffect(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* e = maps ? maps->FindMap(a.sParam2) : nullptr;
  // Tested here to report the bad map name, since MapEffectOnThread returns silently when it finds
  // no map.
  if (!e) {
    ScriptActionError(ctx.npc, ctx.target, "地图不存在", a, "MapEffect");
    return;
  }
  // Added by the thread that owns the map (at once when that is this one).
  SyncProcByEnvir(ctx.npc, e, ctx.target, a, &MapEffectOnThread);
}

void DoDelMapEffect(TNpcActionCtx&, TQuestActionInfo& a) {
  // The action holds an event number but no map, so the owning thread is unknown and the request
  // goes to every thread in the list.
  for (IEnvirThread* t : EnvirThreadList().Threads())
    if (t) t->WorkerPool()->PostMsg(TM_DELEFFEVENT, static_cast<std::uint64_t>(a.nParam1), nullptr);
}

void DoMakePoison(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  if (TBaseObject* o = DispatchSubject(ctx))
    o->MakePoison(static_cast<std::int32_t>(a.nParam1), a.nParam2, a.nParam3, true, nullptr, 0);
}

// Splits text such as "12#5|30#100" into the pairs (12, 5) and (30, 100). Empty entries are
// skipped, so "1#2||3#4" still gives two pairs, and unreadable numbers become 0.
std::vector<TAddExInfo> BuffAbilities(const std::string& text) {
  std::vector<TAddExInfo> out;
  std::string rest = text;
  while (!rest.empty()) {
    std::string entry;
    rest = GetValidStr3(rest, entry, "|");
    if (entry.empty()) continue;
    std::string id;
    const std::string value = GetValidStr3(entry, id, "#");
    TAddExInfo x;
    x.nParam1 = Str_ToInt64(id, 0);
    x.nParam2 = Str_ToInt64(value, 0);
    out.push_back(x);
  }
  return out;
}

void DoAddBuff(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TBaseObject* o = DispatchSubject(ctx);
  // AddBuff1 is called on TBuff itself, hence the cast; an object with no buff store, or another
  // kind of one, is left alone. DoDelBuff needs no cast.
  auto* buff = o ? dynamic_cast<TBuff*>(o->Buff()) : nullptr;
  if (!buff) return;
  TBaseObject* owner = nullptr;
  // The owner is searched by name only if the parameter has no positive number and is neither
  // empty nor "*"; otherwise, or without the lookup service, the buff is added with a null owner.
  if (a.nParam4 < 1 && !a.sParam4.empty() && a.sParam4 != "*") {
    TDispatchWorld w = DispatchWorld();
    if (w.PlayerByName) owner = w.PlayerByName(a.sParam4);
  }
  const std::vector<TAddExInfo> list = BuffAbilities(a.sParam5);
  // The list is local to this handler, so its address is good only for the duration of the call.
  // Only the low 16 bits of nParam3 are passed.
  buff->AddBuff1(static_cast<std::int32_t>(a.nParam1), static_cast<std::uint32_t>(a.nParam2),
                 static_cast<std::uint16_t>(a.nParam3 & 0xFFFF), owner, &list, nullptr);
}

void DoDelBuff(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TBaseObject* o = DispatchSubject(ctx);
  if (o && o->Buff()) o->Buff()->DelBuff(static_cast<std::int32_t>(a.nParam1));
}

// The interval is given in seconds, so 10 becomes 10000 ms. The timer is keyed by its number alone
// and not by NPC or player, so scripts using the same number share one timer.
void DoSetOnTimerEx(TNpcActionCtx&, TQuestActionInfo& a) {
  NpcTimers().Restart(static_cast<std::int32_t>(a.nParam1), GetTickCount64(),
                      static_cast<std::uint32_t>(static_cast<std::uint64_t>(a.nParam2) * 1000u));
}

void DoSetOffTimerEx(TNpcActionCtx&, TQuestActionInfo& a) { NpcTimers().Remove(static_cast<std::int32_t>(a.nParam1)); }

void DoRepairCastle(TNpcActionCtx&, TQuestActionInfo&) {
  INpcCastle* c = NpcCastle();
  TUserCastle* castle = c ? c->MainCastle() : nullptr;
  // castle can be set only when c exists, so this one test covers the calls on c below. The main
  // door and walls 1 to 3 are then repaired.
  if (!castle) return;
  c->RepairDoor(castle, 0);
  for (std::int32_t i = 1; i <= 3; ++i) c->RepairWall(castle, i);
}

// Without a castle the line is logged and does nothing.
void DoSetCastleGuild(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  INpcCastle* c = NpcCastle();
  TUserCastle* castle = c ? c->MainCastle() : nullptr;
  if (!castle) {
    OutScriptLog("SETCASTLEGUILD " + a.sParam1 + ": no castle (NPC " + ctx.npc.m_sCharName + ")");
    return;
  }
  c->SetOwnerGuild(castle, a.sParam1, a.nParam1);
}

}  // namespace move_actions

// Codes 115 and 116 both lead to DoMonGen, which reads the code again to tell a name from a
// number, so a changed code must be changed there too.
void RegisterMoveActions() {
  using namespace move_actions;
  RegisterNpcActionEx(2, &DoMapMove);
  RegisterNpcActionEx(59, &DoMap);
  RegisterNpcActionEx(6, &DoTimeRecall);
  RegisterNpcActionEx(118, &DoBreakTimeRecall);
  RegisterNpcActionEx(69, &DoKick);
  RegisterNpcActionEx(115, &DoMonGen);
  RegisterNpcActionEx(116, &DoMonGen);
  RegisterNpcActionEx(117, &DoMonClear);
  RegisterNpcActionEx(29, &DoMapEffect);
  RegisterNpcActionEx(28, &DoDelMapEffect);
  RegisterNpcActionEx(448, &DoMakePoison);
  RegisterNpcActionEx(620, &DoAddBuff);
  RegisterNpcActionEx(621, &DoDelBuff);
  RegisterNpcActionEx(438, &DoSetOnTimerEx);
  RegisterNpcActionEx(445, &DoSetOffTimerEx);
  RegisterNpcActionEx(451, &DoRepairCastle);
  RegisterNpcActionEx(978, &DoSetCastleGuild);
}

}  // namespace quarn
