// Monster commands: free monsters in front of the game master (posted to
// the map's thread), monsters that march to the gathering point, slaves,
// counts and descriptions, clearing a map, a timed fire on a cell and
// killing on the spot. Creation and kills run on the world thread of the
// map they touch: at once when that is the speaker's, else posted there;
// the count of a clearing comes back to the speaker's thread.
#include <algorithm>
#include <memory>

#include "chat/ChatServices.h"
#include "chat/CmdFamilyKit.h"
#include "chat/CommandDispatch.h"
#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/Monster.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

constexpr const char* kMobHelpMsg = "怪物名称 数量 等级";
constexpr const char* kMobCountHelpMsg = "地图号";
constexpr const char* kMobCountMapNotFound = "指定的地图不存在！！！";
constexpr const char* kMobCountMonsterCount = "怪物数量：%d";
constexpr const char* kRecallMobHelpMsg = "怪物名称 数量 等级";
// Takes seven texts: the command word and parameters 1 to 6 as typed, so the speaker sees their
// own input echoed. Only the first five parameters are read by CmdMobFireBurn; the sixth is merely
// echoed.
constexpr const char* kMobFireBurnHelpMsg = "命令格式: %s %s %s %s %s %s %s";
constexpr const char* kMobFireBurnMapNotFound = "地图〖%s〗不存在";
constexpr const char* kClearedCountMsg = "已清除怪物数: ";

// Caps of the counts a command may ask for.
constexpr std::int32_t kMobMaxCount = 64;
constexpr std::int32_t kMobPlaceMaxCount = 500;
// Bounds the speaker's whole slave list, not the count of one RECALLMOB.
constexpr std::int32_t kMaxSlaves = 20;
// MOB's level range and ratio cap; RECALLMOB's level cap.
constexpr std::int32_t kMobMaxLevel = 10;
constexpr std::int32_t kMobMaxExpRatio = 100;
constexpr std::int32_t kRecallMobMaxLevel = 9;
// MOBLEVEL looks this many cells around the speaker.
constexpr std::int32_t kMobLevelRange = 2;
// A slave's royalty lasts a day; its make level.
constexpr std::int64_t kSlaveRoyaltySeconds = 86400;
constexpr std::uint8_t kSlaveMakeLevel = 3;
// A monster of this race dies to CLEARMON even with a master.
constexpr std::uint16_t kClearMonOwnedRace = 135;
// CreateMon puts its monsters 1 to 3 cells beside the speaker.
constexpr std::int32_t kCreateMonSpread = 3;

// Null when there is no map manager or no map of that name; the callers test for it before going
// on.
TEnvirnoment* MonFindMap(const std::string& sName) {
  TMapManager* m = EnvirMapManager();
  return m ? m->FindMap(sName) : nullptr;
}

// Null if the map, its thread or the thread's pool is missing, so one test of the result covers
// the whole chain.
TThreadPool* MapPool(TEnvirnoment* e) {
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  return t ? t->WorkerPool() : nullptr;
}

// ---- MOB, MOBCOUNT, MOBFIREBURN, MOBLEVEL ----

void CmdMob(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true) || !c.Play) return;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name)) {
    CmdUsage(c, kMobHelpMsg);
    return;
  }
  // A missing count reads as 0 and the clamp below lifts it to 1; -5 also gives 1, and 200 gives
  // 64.
  std::int32_t count = CmdInt(c.P(2), 0);
  std::int32_t level = CmdInt(c.P(3), 0);
  std::int32_t ratio = CmdInt(c.P(4), -1);
  count = std::clamp(count, 1, kMobMaxCount);
  // A level out of range falls back to 0 instead of to the cap: 10 stays 10, 11 becomes 0.
  if (level < 0 || level > kMobMaxLevel) level = 0;
  // -1 means no ratio was given and must reach the map's thread unchanged. Other values have only
  // an upper bound, so 250 becomes 100.
  if (ratio != -1) ratio = std::min(ratio, kMobMaxExpRatio);
  std::int32_t x = 0, y = 0;
  c.Play->GetFrontPosition(x, y);
  TEnvirnoment* e = c.Play->m_PEnvir;
  TThreadPool* pool = MapPool(e);
  if (!e || !pool) return;
  for (std::int32_t i = 0; i < count; ++i) {
    // The record is only an envelope for the message: the cell travels in btID and btJob, the name
    // in sParam, level and ratio in nParam1 and nParam2. Whoever handles TM_MONGEN has to read the
    // same fields. Each monster needs its own record, because posting gives it away.
    auto info = std::make_unique<TAddAbilInfo>();
    info->btID = x;
    info->btJob = y;
    info->nValue = 0;
    info->sParam = name;
    info->nParam1 = level;
    info->nParam2 = ratio;
    info->nParam3 = 0;
    // release() ends this function's ownership, and nothing here may touch or free the record
    // afterwards. The map pointer travels as an integer.
    pool->PostMsg(TM_MONGEN, reinterpret_cast<std::uint64_t>(e), info.release());
  }
}

void CmdMobCount(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& map = c.P(1);
  if (CmdAsksUsage(map)) {
    CmdUsage(c, kMobCountHelpMsg);
    return;
  }
  TEnvirnoment* e = MonFindMap(map);
  if (!e) {
    c.Say(kMobCountMapNotFound, c_Red);
    return;
  }
  // The spawn groups are read under their own lock.
  TMonManage* mm = MonManageOf(e);
  // A map without a monster manager is reported as holding 0 monsters, not as an error.
  c.Say(StrFormat(kMobCountMonsterCount, mm ? mm->GetMapMonster() : 0), c_Green);
}

void CmdMobFireBurn(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& map = c.P(1);
  auto help = [&] {
    c.Say(StrFormat(kMobFireBurnHelpMsg, c.Cmd->sCmd.c_str(), map.c_str(), c.P(2).c_str(), c.P(3).c_str(),
                    c.P(4).c_str(), c.P(5).c_str(), c.P(6).c_str()),
          c_Red);
  };
  if (CmdAsksUsage(map)) {
    help();
    return;
  }
  // -1 stands for a missing value, so an omitted number and a typed negative one both end in the
  // usage line below. Zero passes for all four.
  const std::int32_t x = CmdInt(c.P(2), -1), y = CmdInt(c.P(3), -1);
  const std::int32_t type = CmdInt(c.P(4), -1), seconds = CmdInt(c.P(5), -1);
  if (x < 0 || y < 0 || type < 0 || seconds < 0) {
    help();
    return;
  }
  TEnvirnoment* e = MonFindMap(map);
  TThreadPool* pool = MapPool(e);
  // A map that exists but has no worker pool gets the same answer as an unknown one, since the
  // fire could not be posted either way.
  if (!e || !pool) {
    c.Say(StrFormat(kMobFireBurnMapNotFound, map.c_str()), c_Red);
    return;
  }
  auto a = std::make_unique<TQuestActionInfo>();
  a->nParam1 = x;
  a->nParam2 = y;
  a->nParam3 = type;
  a->nParam4 = seconds;
  pool->PostMsg(TM_CREATEEVENT, reinterpret_cast<std::uint64_t>(e), a.release());
}

void CmdMobLevel(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true) || !c.Play) return;
  // The command needs no arguments, so an empty first parameter means run it; only a leading
  // question mark asks for usage.
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    CmdUsage(c, "");
    return;
  }
  TEnvirnoment* e = MonFindMap(c.Play->m_sMapName);
  if (!e) return;
  std::vector<TCellCreature*> near;
  e->GetRangeBaseObject(c.Play->m_nCurrX, c.Play->m_nCurrY, kMobLevelRange, false, near);
  for (TCellCreature* o : near) {
    // Valid comes before the cast because dynamic_cast itself reads the object. Creatures in range
    // that are not a TBaseObject are passed over.
    auto* b = Valid(o) ? dynamic_cast<TBaseObject*>(o) : nullptr;
    if (b) c.Say(b->GeTBaseObjectInfo(), c_Green);
  }
}

// ---- MOBPLACE, CreateMon, RECALLMOB ----

// On the gathering map's thread: up to `count` marching monsters.
void MobPlaceOnMap(TEnvirnoment* e, std::int32_t x, std::int32_t y, const std::string& name, std::int32_t count,
                   std::int32_t mx, std::int32_t my) {
  TMonManage* mm = MonManageOf(e);
  if (!mm) return;
  for (std::int32_t i = 0; i < count; ++i) {
    TBaseObject* o = mm->RegenMonsterByName(x, y, name, false, 0, nullptr);
    // The first spawn that yields nothing, or something other than a TMonster, ends the loop.
    // Monsters made before it keep their march, so the map can receive fewer than count.
    if (!o || !dynamic_cast<TMonster*>(o)) break;
    o->m_boMission = true;
    o->m_nMissionX = mx;
    o->m_nMissionY = my;
  }
}

void CmdMobPlace(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::int32_t x = CmdInt(c.P(1), 0), y = CmdInt(c.P(2), 0);
  const std::string& name = c.P(3);
  // Only the upper end is cut here, 900 to 500; zero and negative counts are refused with the
  // usage line below.
  const std::int32_t count = std::min(CmdInt(c.P(4), 0), kMobPlaceMaxCount);
  // A copy of the target, captured by value below, so the check, the march and the reply all use
  // the same gathering point even if it is reset meanwhile.
  const TMissionTarget mission = GetMission();
  TEnvirnoment* e = MonFindMap(mission.sMissionMap);
  if (x <= 0 || y <= 0 || name.empty() || count <= 0) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " X  Y 怪物名称 怪物数量", c_Red);
    return;
  }
  if (!mission.boMission || !e) {
    c.Say("还没有设定怪物集中点！！！", c_Red);
    std::shared_ptr<const TGameCommand> cmds = GameCommand();
    c.Say("请先用命令" + cmds->MISSION.sCmd + "设置怪物的集中点。", c_Red);
    return;
  }
  // The work may run after this handler has returned, so the lambda holds its own copies and
  // nothing of c. x and y are where the monsters appear; the mission's coordinates are where they
  // head.
  cmdkit::RunOnMapThread(e, [e, x, y, name, count, mission] {
    MobPlaceOnMap(e, x, y, name, count, mission.nMissionX, mission.nMissionY);
  });
  // Quotes the capped count that was asked for; the result of the spawning is not waited for.
  c.Say(std::to_string(count) + " 只 " + name + " 已正在往地图 " + mission.sMissionMap + " " +
            std::to_string(mission.nMissionX) + ":" + std::to_string(mission.nMissionY) + " 集中。",
        c_Green);
}

void CmdCreateMon(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, false) || !c.Play) return;
  const std::string& name = c.P(1);
  TEnvirnoment* e = c.Play->m_PEnvir;
  TMonManage* mm = MonManageOf(e);
  if (name.empty() || !mm) return;
  // Without a number one monster is made; zero or a negative number makes none.
  const std::int32_t count = CmdInt(c.P(2), 1);
  TBaseObject* none = nullptr;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t x = c.Play->m_nCurrX + 1 + GameRandom(kCreateMonSpread);
    const std::int32_t y = c.Play->m_nCurrY + 1 + GameRandom(kCreateMonSpread);
    // Outside the spawn groups nothing would run or free the monster: the
    // manager's run list takes it.
    if (TBaseObject* o = mm->RegenMonsterByName(x, y, name, false, 0, &none)) mm->AddRunMon(o);
  }
}

void CmdRecallMob(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true) || !c.Play) return;
  TPlayObject* p = c.Play;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name)) {
    CmdUsage(c, kRecallMobHelpMsg);
    return;
  }
  std::int32_t count = CmdInt(c.P(2), 0);
  std::int32_t level = CmdInt(c.P(3), 0);
  const std::int32_t colorMode = CmdInt(c.P(4), 0);
  const std::int32_t color = CmdInt(c.P(5), 0);
  // As with MOB, too high a level drops to 0, so 9 stays and 10 becomes 0. Negative levels are
  // caught later, where the slave's level is stored.
  if (level > kRecallMobMaxLevel) level = 0;
  if (count <= 0) count = 1;
  TMonManage* mm = MonManageOf(p->m_PEnvir);
  if (!mm) return;
  TBaseObject* self = p;
  // Stops at the count or at a full list, whichever comes first: with 18 slaves and a count of 5,
  // two are added. A failed spawn still uses up one turn, so the loop ends even if nothing can be
  // created.
  for (std::int32_t i = 0; i < count && static_cast<std::int32_t>(p->m_SlaveList.size()) < kMaxSlaves; ++i) {
    std::int32_t x = 0, y = 0;
    p->GetFrontPosition(x, y);
    TBaseObject* m = mm->RegenMonsterByName(x, y, name, false, 0, &self);
    if (!ValidCret(m)) continue;
    m->m_Master = p;
    m->m_MasterUserID = p->m_sUserID;
    // Stored as a point in time, not a duration: a slave made at second 1000 carries 87400.
    m->m_nMasterRoyaltyTime = static_cast<std::int32_t>(GetUnixTime() + kSlaveRoyaltySeconds);
    m->m_btSlaveMakeLevel = kSlaveMakeLevel;
    m->m_btSlaveExpLevel = static_cast<std::uint8_t>(std::max(level, 0));
    // Mode 1 wins over a fixed colour. The typed colour counts from 1, so 1 selects index 0, while
    // 0 leaves the colour alone.
    if (colorMode == 1) {
      m->m_boAutoChangeColor = true;
    } else if (color > 0) {
      m->m_boFixColor = true;
      m->m_nFixColorIdx = color - 1;
    }
    // Runs after the slave levels are set, and the hit points are filled only afterwards, because
    // they are taken from the maximum as it stands after this call.
    m->RecalcAbilitys();
    m->Abil().SetHp(m->Abil().GetMaxHP());
    m->RefNameColor();
    p->m_SlaveList.push_back(m);
    // One name only: after several summons it holds the last slave's.
    p->m_sSlavebbName = m->m_sCharName;
    // In no spawn group: the run table runs it from now on.
    mm->AddRunMon(m);
    // The label's one argument is the slave's id, as every summon hands it.
    p->FuncNpcCallArgs("@Slavebb", {m->m_sUserID});
  }
}

// ---- CLEARMON, MONCLEAR, KILL ----

// On the map's thread: the matching free monsters of its spawn groups die;
// their number.
std::int32_t ClearMapMonsters(TEnvirnoment* e, const std::string& sName, bool boDrop) {
  TMonManage* mm = MonManageOf(e);
  if (!mm) return 0;
  // The walk goes over this local list, so a monster dying on the way does not change what is
  // being iterated.
  std::vector<TBaseObject*> list;
  mm->GetMapMonster(&list);
  std::int32_t n = 0;
  // Decides how the monsters die: on the map's own thread Die is called directly, elsewhere only
  // the kill flag is raised.
  const bool here = cmdkit::OnMapThread(e);
  for (TBaseObject* o : list) {
    // Corpses and ghosts are neither killed again nor counted.
    if (!ValidCret(o) || o->m_boDeath || o->m_boGhost) continue;
    // Apart from the star, the name must match exactly.
    if (sName != "*" && o->m_sCharName != sName) continue;
    TBaseObject* master = ValidCret(o->m_Master) ? o->m_Master.Get() : nullptr;
    // Spares the slaves of players, except those of the one race. A monster whose master is no
    // player dies like a free one.
    if (master && o->m_wRaceServer != kClearMonOwnedRace && master->IsPlayerCharacter()) continue;
    // Set before the kill, so that it already holds when Die runs.
    o->m_boNoItem = !boDrop;
    if (here) {
      o->m_boKill = false;
      o->Die();
    } else {
      o->m_boKill = true;
    }
    ++n;
  }
  return n;
}

void CmdClearMapMonster(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& map = c.P(1);
  const std::string& name = c.P(2);
  const std::string& drop = c.P(3);
  if (map.empty() || name.empty() || drop.empty()) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " 地图号(* 为所有) 怪物名称(* 为所有) 掉物品(0,1)", c_Red);
    return;
  }
  TEnvirnoment* e = MonFindMap(map);
  if (!e) {
    c.Say("输入的地图不存在！！！", c_Red);
    return;
  }
  // Only the exact text 1 lets items drop; anything else clears without drops.
  const bool boDrop = drop == "1";
  const cmdkit::TSpeakerRef speaker = cmdkit::SpeakerOf(c);
  cmdkit::RunOnMapThread(e, [e, name, boDrop, speaker] {
    const std::int32_t n = ClearMapMonsters(e, name, boDrop);
    cmdkit::Answer(speaker, {{kClearedCountMsg + std::to_string(n), c_Red}});
  });
}

void CmdMonClearMonster(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  std::int32_t n = 0;
  // With no player or no manager the loop is skipped and the answer reports 0.
  TEnvirnoment* e = c.Play ? c.Play->m_PEnvir : nullptr;
  if (TMonManage* mm = MonManageOf(e)) {
    std::vector<TBaseObject*> list;
    mm->GetMapMonster(&list);
    const bool here = cmdkit::OnMapThread(e);
    for (TBaseObject* o : list) {
      // Broader than ClearMapMonsters: beyond CheckMon it looks at neither name nor master, and
      // the dead are included and counted.
      if (!ValidCret(o) || !o->CheckMon()) continue;
      o->m_boNoItem = true;
      if (here) {
        o->m_boKill = false;
        // A corpse skips Die but is still turned into a ghost and handed to the run list.
        if (!o->m_boDeath) o->Die();
        o->MakeGhost();
        mm->AddRunMon(o);
      } else {
        o->m_boKill = true;
      }
      ++n;
    }
  }
  c.Say(kClearedCountMsg + std::to_string(n), c_Red);
}

void CmdKill(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true) || !c.Play) return;
  const std::string& name = c.P(1);
  // A name picks an online player anywhere in the world; without one the target is whoever stands
  // face to face with the speaker.
  if (!name.empty()) {
    IWorldPlayer* w = c.World ? c.World->PlayerByName(name) : nullptr;
    // A player who is found but no longer valid is answered as offline, the same as an unknown
    // name.
    TPlayObject* t = w && ValidPlayer(w) ? w->AsPlayObject() : nullptr;
    if (!t) {
      CmdOffline(c, name);
      return;
    }
    // The flag belongs to the target's thread.
    t->RunOnOwnerThread([](TBaseObject* o) {
      if (auto* k = dynamic_cast<TPlayObject*>(o)) k->m_boKill = true;
    });
    return;
  }
  TBaseObject* front = c.Play->GetPoseCreate(true);
  if (!front) {
    c.Say("命令使用方法不正确，必须与角色面对面站好！！！", c_Red);
    return;
  }
  front->m_boKill = true;
}

}  // namespace

// Ties each handler to a member of TGameCommand, not to a command word; the word itself is that
// member's sCmd, which the usage lines quote.
void InstallMonsterCommands() {
  using C = TGameCommand;
  RegisterCommandHandler(&C::MOB, &CmdMob);
  RegisterCommandHandler(&C::MOBCOUNT, &CmdMobCount);
  RegisterCommandHandler(&C::MOBFIREBURN, &CmdMobFireBurn);
  RegisterCommandHandler(&C::MOBLEVEL, &CmdMobLevel);
  RegisterCommandHandler(&C::MOBPLACE, &CmdMobPlace);
  RegisterCommandHandler(&C::CLEARMON, &CmdClearMapMonster);
  RegisterCommandHandler(&C::MONCLEAR, &CmdMonClearMonster);
  RegisterCommandHandler(&C::CreateMon, &CmdCreateMon);
  RegisterCommandHandler(&C::RECALLMOB, &CmdRecallMob);
  RegisterCommandHandler(&C::KILL, &CmdKill);
}

}  // namespace quarn
