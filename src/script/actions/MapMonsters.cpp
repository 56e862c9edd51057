// Monster and spawn actions of the scripts: creation near a point and on
// the mission map, burning ground, drops, counting, killing and moving
// monsters, the boss report, the global rates, taunts, the summoned slave
// and the area harm.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/defs/ItemManager.h"
#include "monsters/CarMonster.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/MapActions.h"
#include "script/actions/MapSummary.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptHandOff.h"
#include "script/npc/ScriptPlayer.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureRecords.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace map_monsters {

// Carries out the script actions that make, count, kill, move and provoke monsters. MONGENEX,
// burning ground and map kills check their parameters first and then go through SyncProcByEnvir to
// the thread that runs the map, where the map and its manager are looked up anew; MOBPLACE posts
// one message per monster instead. Counts and boss reports read the map's published summary.
// Drops, taunts, the slave and the area harm start from the player or a chosen monster and act on
// objects directly. Handlers that need the run's registers or its chosen monster take a context
// and are registered with RegisterNpcActionEx.
constexpr std::int32_t kRaceMonsterFloor = 50;
constexpr std::int32_t kNoItemMonType = 300;
constexpr std::int64_t kTenDaysSec = 864000;
// The last second a signed 32-bit Unix time can hold. RECALLMOB cuts a slave's lifetime so that
// the present plus the lifetime does not pass it: at 2147480000, ten days shrink to 3647 seconds.
constexpr std::int64_t kRoyaltyTimeMax = INT32_MAX;
constexpr std::int32_t kRecallMakeLevel = 3;
constexpr std::int32_t kRecallMaxMob = 100;
constexpr std::int32_t kCartLostRangeMobile = 8;
constexpr std::int32_t kCartLostRangeDefault = 11;
constexpr std::uint8_t kCartFollowing = 2;
constexpr std::uint8_t kMobileClient = 2;
constexpr std::uint8_t kFireSkillId = 22;
constexpr std::int32_t kMonsterObjType = 51;

TEnvirnoment* MonMap(const std::string& sName) { return ActionMap(sName); }

void SetVarText(IScriptPlayer* player, const std::string& sVar, const std::string& sValue) {
  SetActionVar(player, sVar, sValue);
}

// The order matters: ValidCret judges the pointer before any field behind it is read.
bool Live(const TBaseObject* o) { return o && ValidCret(o) && !o->m_boDeath && !o->m_boGhost; }

// ---- MONGENEX -----------------------------------------------------------------

void MonGenExOnThread(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TEnvirnoment* e = MonMap(a.sParam1);
  TMonManage* mm = MonManageOf(e);
  if (!mm) return;
  // The numbers are read from the text again, as the hand-off passes the action and not the
  // handler's results. The handler has already refused negative ones.
  const std::int32_t x = Str_ToInt(a.sParam2, -1), y = Str_ToInt(a.sParam3, -1);
  // A range wider than the map draws no better cells.
  const auto range = static_cast<std::int32_t>(std::min<std::int64_t>(a.nParam5, std::max(e->Width(), e->Height())));
  std::int64_t count = a.nParam6;
  if (count > kMaxMonGenPerLine) {
    OutScriptLogF("[脚本] MONGENEX %s x%lld on %s: at most %d are made", a.sParam4.c_str(),
                  static_cast<long long>(count), a.sParam1.c_str(), kMaxMonGenPerLine);
    count = kMaxMonGenPerLine;
  }
  // Set only when the seventh parameter is not 0. With that parameter set but no player, the
  // monsters get a blank owner.
  const std::string owner = a.nParam7 != 0 && player ? player->Account() : std::string();
  for (std::int64_t i = 0; i < count; ++i) {
    // Both start at the asked point, so that point is used if GetRandXY leaves them as they are.
    std::int32_t nx = x, ny = y;
    e->GetRandXY(x, y, range, nx, ny);
    TBaseObject* m = mm->RegenMonsterByName(nx, ny, a.sParam4, false, 0, nullptr);
    if (!m) break;  // the ones made so far stay
    if (a.nParam7 != 0) m->m_sDropItemOwner = owner;
    // Only 0 to 255 replaces the name colour; a number outside that range keeps the one the
    // monster was made with.
    if (a.nParam8 >= 0 && a.nParam8 <= 255) m->m_nNameColor = static_cast<std::int32_t>(a.nParam8);
    // Blank and "-1" both keep the monster's own shown name.
    if (!a.sParam9.empty() && a.sParam9 != "-1") m->m_sShowName = a.sParam9;
    m->m_bNoFilterShowName = a.nParam10 == 1;
  }
}

void ActionOfMonGenEx(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  const std::int32_t x = Str_ToInt(a.sParam2, -1), y = Str_ToInt(a.sParam3, -1);
  // Text that is no number reads as -1, so it fails the same test as a negative coordinate. Bad
  // parameters are reported, while an unknown map just below ends the action silently.
  if (a.sParam1.empty() || a.sParam4.empty() || x < 0 || y < 0 || a.nParam5 < 0 || a.nParam6 <= 0) {
    MapActionError(ctx.npc, ctx.target, a, "MONGENEX");
    return;
  }
  TEnvirnoment* e = MonMap(a.sParam1);
  if (!e) return;
  SyncProcByEnvir(ctx.npc, e, ctx.target, a, &MonGenExOnThread);
}

// ---- MOBPLACE -------------------------------------------------------------------

void ActionOfMobPlace(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // The map comes from the current mission and not from this action line, whose first parameter is
  // passed on in the record's text.
  const TMissionTarget mission = GetMission();
  TEnvirnoment* e = MonMap(mission.sMissionMap);
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  if (!t || !t->WorkerPool()) return;
  // Registers 0 to 3 of the script's run give the centre x, the centre y, the count and the range.
  // They have to be filled before this action runs.
  const std::int64_t cx = ctx.run.nRegister[0], cy = ctx.run.nRegister[1];
  // A count of 0 or less makes nothing, since the loop then does not start.
  const std::int64_t count = std::min<std::int64_t>(ctx.run.nRegister[2], kMaxMonGenPerLine);
  // Holding the range between 0 and the map's longer side keeps 2 * range + 1 positive and small
  // enough for the 32-bit draw below.
  const std::int64_t range = std::clamp<std::int64_t>(ctx.run.nRegister[3], 0, std::max(e->Width(), e->Height()));
  for (std::int64_t i = 0; i < count; ++i) {
    // 2 * range + 1 is the number of cells across. With range 3 that is 7: a draw of 0 lands on cx
    // - 3 and a draw of 6 on cx + 3.
    const std::int64_t dx = GameRandom(static_cast<std::int32_t>(2 * range + 1));
    const std::int64_t dy = GameRandom(static_cast<std::int32_t>(2 * range + 1));
    auto rec = std::make_unique<TAddAbilInfo>();
    // btID and btJob carry the x and y of the new monster. They are clamped because a register may
    // hold a 64-bit value that would otherwise wrap into a wrong cell.
    rec->btID = static_cast<std::int32_t>(std::clamp<std::int64_t>(cx + dx - range, INT32_MIN, INT32_MAX));
    rec->btJob = static_cast<std::int32_t>(std::clamp<std::int64_t>(cy + dy - range, INT32_MIN, INT32_MAX));
    rec->nValue = 0;     // direction
    rec->sParam = a.sParam1;
    rec->nParam3 = 1;    // a mission monster
    // Each monster has its own record, released to the message, so a record must not be touched
    // after this call.
    t->WorkerPool()->PostMsg(TM_MONGEN, reinterpret_cast<std::uint64_t>(e), rec.release());
  }
}

// ---- MOBFIREBURN --------------------------------------------------------------

void MobFireBurnOnThread(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TEnvirnoment* e = MonMap(a.sParam1);
  TPlayObject* p = DispatchPlayOf(player);
  // The event is made in the player's name, so nothing burns without one, even when the map is
  // there.
  if (!e || !e->EventManage || !p) return;
  // Multiplied in 64 bits: 3000000 seconds are 3000000000 ms, too many for a signed 32-bit number
  // but still within the unsigned limit applied below. The handler has refused negative times,
  // which would turn into huge unsigned ones.
  const std::int64_t ms = static_cast<std::int64_t>(Str_ToInt(a.sParam5, -1)) * 1000;
  // Built on the target map: the player's own map stays as it is.
  auto ev = TFireBurnEvent::MakeOn(e, p, Str_ToInt(a.sParam2, -1), Str_ToInt(a.sParam3, -1), Str_ToInt(a.sParam4, -1),
                                   static_cast<std::uint32_t>(std::min<std::int64_t>(ms, UINT32_MAX)),
                                   Str_ToInt(a.sParam6, -1), kFireSkillId, 0);
  // The map's event manager takes over the event; when none was made there is nothing to add.
  if (ev) e->EventManage->AddEvent(std::move(ev));
}

void ActionOfMobFireBurn(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // The default of -1 makes a missing or unreadable number fail exactly like a negative one.
  const bool bad = a.sParam1.empty() || Str_ToInt(a.sParam2, -1) < 0 || Str_ToInt(a.sParam3, -1) < 0 ||
                   Str_ToInt(a.sParam4, -1) < 0 || Str_ToInt(a.sParam5, -1) < 0 || Str_ToInt(a.sParam6, -1) < 0;
  // The lookup is skipped for bad parameters, so they and an unknown map share one error report.
  TEnvirnoment* e = bad ? nullptr : MonMap(a.sParam1);
  if (!e) {
    MapActionError(ctx.npc, ctx.target, a, "MOBFIREBURN");
    return;
  }
  SyncProcByEnvir(ctx.npc, e, ctx.target, a, &MobFireBurnOnThread);
}

// ---- drops ----------------------------------------------------------------------

void ActionOfAddMonDrop(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  TBaseObject* target = p->ParamBaseObj();
  // The chosen object comes first; the player's m_Otherbject is tried only when that one is
  // missing or no longer valid.
  if (!target || !ValidCret(target)) target = p->m_Otherbject;
  if (!Live(target) || !target->CheckMon()) return;
  // A player's slaves and pets never get items this way.
  TBaseObject* top = target;
  // Climbs from master to master, so a slave's slave is traced to its final owner as well. The
  // limit of 64 steps ends the walk even if the masters form a ring.
  for (int guard = 0; guard < 64 && top->m_Master && ValidCret(top->m_Master); ++guard) top = top->m_Master;
  if (top->CheckPlayer()) return;
  TItemMagange* mgr = ItemManager();
  if (!mgr) return;
  std::size_t from = 0;
  const std::string& s = a.sParam1;
  // Splits the names at each bar: "A||B" gives A, a blank and B, and the blank is skipped.
  // Equality with the size is allowed because a closing bar leaves from at the very end, where
  // substr still returns blank text.
  while (from <= s.size()) {
    const std::size_t cut = s.find('|', from);
    const std::string name = s.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    if (!name.empty()) {
      auto it = std::make_unique<TUserItem>();
      it->_TempUserID = p->m_sUserID;
      // The item reaches the monster's bag only if the copy by name succeeds. Otherwise it is
      // freed here and the remaining names are still tried.
      if (mgr->CopyToUserItemFromName(name, *it, true)) target->Owned().m_ItemList.push_back(std::move(it));
    }
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
}

void ActionOfMonItems(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  // A negative number is raised to 0, and a large one is cut to what 32 bits hold.
  p->MonItems(p->ParamBaseObj(), static_cast<std::int32_t>(std::clamp<std::int64_t>(a.nParam1, 0, INT32_MAX)));
}

void ActionOfMonItemsEx(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  TBaseObject* subject = p->ParamBaseObj();
  // The chosen object lends only its position; the kind of monster comes from the first parameter.
  if (!subject || !ValidCret(subject)) return;
  TMonManage* mm = MonManageOf(p->m_PEnvir);
  if (!mm) return;
  // A temporary body of the named monster, marked dead and given a place by hand. It is not added
  // to a map here, so it is no target for the cell lookups in the other actions.
  auto sub = std::make_unique<TBaseObject>();
  sub->m_boDeath = true;
  mm->MonInitialize(sub.get(), a.sParam1);
  sub->m_sCharName = a.sParam1;
  sub->m_nType = kMonsterObjType;
  // The map is taken from the player and the cell from the chosen object.
  sub->m_PEnvir = p->m_PEnvir;
  sub->m_sMapName = p->m_sMapName;
  sub->m_nCurrX = subject->m_nCurrX;
  sub->m_nCurrY = subject->m_nCurrY;
  // Naming the player as the hitter ties the temporary body to the one who started the action.
  sub->m_ExpHitter = p;
  // The body's ownership moves to the player's MonItemsExStart, and sub is empty afterwards.
  p->MonItemsExStart(std::move(sub), static_cast<std::int32_t>(std::clamp<std::int64_t>(a.nParam2, INT32_MIN, INT32_MAX)),
                     static_cast<std::int32_t>(std::clamp<std::int64_t>(a.nParam3, 0, INT32_MAX)));
}

// ---- counting, killing, the boss report --------------------------------------

void ActionOfFindMapMonster(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (a.sParam1.empty() || a.sParam3.empty()) return;
  // Stored even when the map is unknown or has no summary, so the script reads 0 and not a value
  // left from before.
  std::int32_t n = 0;
  if (TEnvirnoment* e = MonMap(a.sParam1))
    if (auto facts = MapFacts(e)) n = facts->CountMonsters(a.sParam2, static_cast<std::int32_t>(a.nParam4));
  SetVarText(player, a.sParam3, std::to_string(n));
}

void KillMapMonOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  TEnvirnoment* e = MonMap(a.sParam1);
  TMonManage* mm = MonManageOf(e);
  if (!mm) return;
  std::vector<TBaseObject*> list;
  // The monsters are gathered first and changed afterwards, so the search is finished before any
  // of them becomes a ghost or loses its health.
  mm->GetMapMonster(static_cast<std::int32_t>(a.nParam2), static_cast<std::int32_t>(a.nParam3),
                    static_cast<std::int32_t>(std::clamp<std::int64_t>(a.nParam4, -1, INT32_MAX)), a.sParam5, list);
  for (TBaseObject* m : list) {
    // Slaves of a living master are spared; a slave whose master is dead or gone is killed like
    // the others.
    if (!ValidCret(m) || (m->m_Master && Live(m->m_Master))) continue;
    // With 0 no killed monster gives items. With another number only the kNoItemMonType kind has
    // its no-item mark taken away, and other kinds keep the mark they had.
    if (a.nParam6 == 0)
      m->m_boNoItem = true;
    else if (m->m_nType == kNoItemMonType)
      m->m_boNoItem = false;
    // Both hitters are cleared so that nobody who struck the monster earlier is still recorded on
    // it when it goes.
    m->m_LastHiter = nullptr;
    m->m_ExpHitter = nullptr;
    // A 1 removes the monster at once as a ghost. Otherwise its health is set to 0 and the dying
    // is left to its own run, which is why it is handed to AddRunMon.
    if (a.nParam7 == 1)
      m->MakeGhost();
    else
      m->Abil().m_WAbil.HP = 0;
    mm->AddRunMon(m);
  }
}

void ActionOfKillMapMon(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  // Bad coordinates end the action without an error report. The upper limits make the casts on the
  // map's thread exact.
  if (a.nParam2 <= 0 || a.nParam3 <= 0 || a.nParam2 > INT32_MAX || a.nParam3 > INT32_MAX) return;
  TEnvirnoment* e = MonMap(a.sParam1);
  if (!e) return;
  // The monsters are changed by the thread that runs their map.
  SyncProcByEnvir(npc, e, player, a, &KillMapMonOnThread);
}

void ActionOfMapBossInfo(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  try {
    const std::string mapName = UpperAscii(a.sParam1);
    // "*" and a blank parameter both become an empty filter, which takes each boss that has a
    // name. Any other text has to equal the name exactly, case included.
    const std::string filter = a.sParam2 == "*" ? std::string() : a.sParam2;
    // Reduced to 0 or 1 because it picks one of the prepared texts by index: 1 stays 1, and any
    // other number takes the first.
    const int mode = a.nParam3 == 1 ? 1 : 0;
    TEnvirnoment* e = MonMap(a.sParam1);
    // A map reached under a name other than its own gives no report; case is ignored in this
    // comparison.
    if (!e || UpperAscii(e->sMapName) != mapName) return;
    auto facts = MapFacts(e);
    if (!facts) return;
    std::string out;
    for (const TMapSummary::TBossLine& b : facts->Bosses)
      if (filter.empty() ? !b.sMonName.empty() : b.sMonName == filter) out += b.sText[mode];
    // When no boss matches, blank text is stored, which a script can tell from an unknown map,
    // where the variable stays as it was.
    SetVarText(player, a.sParam4, out);
  } catch (const std::exception& ex) {
    OutErrorLog(std::string("lua.MapBoss ") + ex.what());
  }
}

// ---- the global rates --------------------------------------------------------

TConfigRuntime* Runtime() {
  // The rates hang on the loaded configuration, so there are none before it is loaded. They are
  // read and written with load and store, without a lock here.
  const TGameConfig* c = g_DataConfig.Get();
  return c ? &c->Runtime() : nullptr;
}

void GetRate(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a, const char* sCmd, bool drop) {
  if (!LiveScriptPlayer(player)) return;
  if (a.sParam1.empty()) {
    MapActionError(npc, player, a, sCmd);
    return;
  }
  TConfigRuntime* rt = Runtime();
  if (!rt) return;
  // Both read actions end here, and drop selects the rate. With no configuration loaded the
  // variable is left unchanged.
  SetVarText(player, a.sParam1, std::to_string((drop ? rt->nGlobalMonDropRate : rt->nGlobalMonGenRate).load()));
}

void ActionOfGetGlobalMonGenRate(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  GetRate(npc, player, a, "GETGLOBALMONGENRATE", false);
}
void ActionOfGetGlobalMonDropRate(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  GetRate(npc, player, a, "GETGLOBALMONDROPRATE", true);
}
// No player is needed, unlike in the read actions. The clamp only fits the number into 32 bits; 0
// and negative numbers are stored as given.
void ActionOfSetGlobalMonGenRate(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  if (TConfigRuntime* rt = Runtime())
    rt->nGlobalMonGenRate.store(static_cast<std::int32_t>(std::clamp<std::int64_t>(a.nParam1, INT32_MIN, INT32_MAX)));
}
void ActionOfSetGlobalMonDropRate(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  // Stored as given; the drop service refuses (and logs) a divisor below 1.
  if (TConfigRuntime* rt = Runtime())
    rt->nGlobalMonDropRate.store(static_cast<std::int32_t>(std::clamp<std::int64_t>(a.nParam1, INT32_MIN, INT32_MAX)));
}

void ActionOfSetMapMonAtt(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) { (void)MonMap(a.sParam1); }

// ---- moving, taunting, the slave, the area harm -------------------------------

void ActionOfMoveMonToPos(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  TEnvirnoment* e = MonMap(a.sParam2);
  if (!e) return;
  std::vector<TCellCreature*> list;
  // The cell's creatures are copied to a list before the first move, because a move can change
  // what stands in the cell.
  e->GeTBaseObjects(static_cast<std::int32_t>(a.nParam3), static_cast<std::int32_t>(a.nParam4), true, list);
  for (TCellCreature* c : list) {
    auto* o = dynamic_cast<TBaseObject*>(c);
    // A creature of another type comes out of the cast as null and is dropped by Live. The name
    // has to match exactly, case included.
    if (!Live(o) || o->m_sCharName != a.sParam1) continue;
    o->SpaceMove(e->sMapName, static_cast<std::int32_t>(a.nParam5), static_cast<std::int32_t>(a.nParam6), 0, false, 0);
  }
}

void ActionOfRecallMob(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  // Without a configuration the highest level is 7.
  const std::int32_t maxLevel = cfg ? cfg->nBaoBaoMaxLevel : 7;
  // A level below 0 would wrap to a high one in the slave's byte.
  const std::int32_t level = std::clamp(Str_ToInt(a.sParam2, 0), 0, std::max(0, maxLevel));
  // The lifetime is taken from the first source that has one: the third parameter in minutes, the
  // configured time in hours, else ten days. So 30 gives 1800 seconds, and a configured 24 gives
  // 86400. The division by 60 before the multiplication keeps a huge parameter from overflowing.
  std::int64_t secs = kTenDaysSec;
  if (a.nParam3 > 0)
    secs = std::min<std::int64_t>(a.nParam3, INT64_MAX / 60) * 60;
  else if (cfg && cfg->nBBMutinyTime > 0)
    secs = static_cast<std::int64_t>(cfg->nBBMutinyTime) * 3600;
  // The slave's royalty ends at a 32-bit Unix time: a longer lifetime
  // would wrap to a moment passed and the slave would rebel at once.
  secs = std::min<std::int64_t>(secs, std::max<std::int64_t>(0, kRoyaltyTimeMax - GetUnixTime()));
  TBaseObject* slave = p->MakeSlave(a.sParam1, kRecallMakeLevel, level, kRecallMaxMob, secs, false, 0);
  // MakeSlave may yield nothing, or something already dead; then neither the player nor the client
  // hears of a slave.
  if (!Live(slave)) return;
  // A cart is set to follow and becomes the player's m_ObjCar; other slaves leave that pointer
  // alone. The lost range depends on the client type and is set only when the object really is a
  // TCarMonster.
  if (slave->m_btCarType > 0) {
    slave->m_btCarType = kCartFollowing;
    if (auto* cart = dynamic_cast<TCarMonster*>(slave)) {
      cart->m_nLostRange = p->m_btClientType == kMobileClient ? kCartLostRangeMobile : kCartLostRangeDefault;
      cart->m_boCarLiveAtMasterOffLine = false;
    }
    p->m_ObjCar = slave;
  }
  // Only the first character counts, so "10" also turns the changing colour on. It wins over a
  // fixed colour, which is numbered from 1 in the script: 5 is stored as index 4.
  if (!a.sParam4.empty() && a.sParam4[0] == '1') {
    slave->m_boAutoChangeColor = true;
  } else if (a.nParam5 > 0) {
    slave->m_boFixColor = true;
    slave->m_nFixColorIdx = static_cast<std::int32_t>(std::min<std::int64_t>(a.nParam5 - 1, INT32_MAX));
  }
  p->SendDefMessage(SM_DOGDIE, 1, a.nParam6, slave->m_MonSkillID, 0, "");
}

void ActionOfDoTaunt(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p || !p->m_PEnvir || a.nParam1 < 0) return;
  TEnvirnoment* e = p->m_PEnvir;
  // Only the map's own cells are visited.
  const std::int64_t r = a.nParam1;
  // Computed in 64 bits so that a huge radius cannot overflow. On a map 100 wide, a player at 95
  // with radius 10 reaches cells 85 to 99.
  const std::int64_t x0 = std::max<std::int64_t>(0, p->m_nCurrX - r), x1 = std::min<std::int64_t>(e->Width() - 1, p->m_nCurrX + r);
  const std::int64_t y0 = std::max<std::int64_t>(0, p->m_nCurrY - r), y1 = std::min<std::int64_t>(e->Height() - 1, p->m_nCurrY + r);
  // Read once, so all monsters taunted by this action share the same focus time.
  const auto now = static_cast<std::int64_t>(GetTickCount64());
  for (std::int64_t x = x0; x <= x1; ++x)
    for (std::int64_t y = y0; y <= y1; ++y) {
      TMapCellinfo* c = e->GetMapCellInfo(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      // A cell that holds no objects may have no list at all.
      if (!c || !c->ObjList) continue;
      for (TOSObject* os : *c->ObjList) {
        if (!os || os->btType != OS_MOVINGOBJECT) continue;
        auto* m = dynamic_cast<TBaseObject*>(os->Creature());
        if (!m || !ValidCret(m) || !m->CheckMon() || m->m_boDeath || m->m_boGhost) continue;
        // Monsters that belong to a valid master are not drawn away from it.
        if (m->m_Master && ValidCret(m->m_Master)) continue;
        // The limit is included: with 40, a monster of level 40 is taunted and one of level 41 is
        // not.
        if (m->Abil().m_WAbil.Level > a.nParam2) continue;
        m->setm_TargetCret(p);
        // The focus time is renewed with the target, so the monster's hold on the player counts
        // from this moment.
        m->m_dwTargetFocusTick = now;
      }
    }
}

void ActionOfRangeHarm(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // A chosen monster that has died does no harm: the player does.
  TBaseObject* actor = Live(ctx.monster) ? ctx.monster : DispatchPlayOf(ctx.target);
  // With neither a living chosen monster nor a player there is nobody to do the harm.
  if (!actor) return;
  // Limits instead of wrapping: 3000000000 arrives as 2147483647 and not as a negative number.
  auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
  TRangeHarmData d;
  d.DestX = i32(a.nParam1);
  d.DestY = i32(a.nParam2);
  d.DestRange = i32(a.nParam3);
  d.Damage = i32(a.nParam4);
  d.AddType = i32(a.nParam5);
  d.TypeValue = i32(a.nParam6);
  // The only parameter reduced to yes or no; anything above 0 means yes.
  d.CheckTypeState = a.nParam7 > 0;
  d.TargetType = i32(a.nParam8);
  d.ModelEffectId = i32(a.nParam9);
  d.MonNum = i32(a.nParam10);
  actor->RangeHarmObject(d);
}

}  // namespace map_monsters

void RegisterMapMonsterActions() {
  using namespace map_monsters;
  // The Ex form takes handlers with a run context, the plain form those with npc, player and
  // action. A handler that starts to need registers or the chosen monster has to change both its
  // signature and its registration.
  RegisterNpcActionEx(13, &ActionOfMonGenEx);
  RegisterNpcActionEx(263, &ActionOfMobPlace);
  RegisterNpcActionEx(298, &ActionOfMobFireBurn);
  RegisterNpcAction(904, &ActionOfAddMonDrop);
  RegisterNpcAction(567, &ActionOfMonItems);
  RegisterNpcAction(897, &ActionOfMonItemsEx);
  RegisterNpcAction(511, &ActionOfFindMapMonster);
  RegisterNpcAction(899, &ActionOfKillMapMon);
  RegisterNpcAction(876, &ActionOfMapBossInfo);
  RegisterNpcAction(877, &ActionOfGetGlobalMonGenRate);
  RegisterNpcAction(878, &ActionOfSetGlobalMonGenRate);
  RegisterNpcAction(879, &ActionOfGetGlobalMonDropRate);
  RegisterNpcAction(880, &ActionOfSetGlobalMonDropRate);
  RegisterNpcAction(886, &ActionOfSetMapMonAtt);
  RegisterNpcAction(971, &ActionOfMoveMonToPos);
  RegisterNpcAction(68, &ActionOfRecallMob);
  RegisterNpcAction(744, &ActionOfDoTaunt);
  RegisterNpcActionEx(566, &ActionOfRangeHarm);
}

}  // namespace quarn
