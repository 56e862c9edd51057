// Script actions on the world around the script: monsters of a map, kill
// rates, fire around the NPC, NPCs, map groups and mirror maps, moving the
// player or its group, and the player's own kick and kill marks.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/files/TextLines.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayEnvRows.h"
#include "player/PlayObject.h"
#include "script/actions/EnvKit.h"
#include "script/actions/EnvSocial.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/MerchantThreads.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptHandOff.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace envworld {

using Info = TQuestActionInfo;

// KICK's kick reason; KILL's highest mode; the fire's skill.
constexpr std::uint8_t kScriptKickReason = 12;
// KILL's mode is made of two bits, 1 and 2, so 3 is the highest value and means both.
constexpr std::int64_t kKillModeMax = 3;
constexpr std::int32_t kGroupMoveFire = 1000;
constexpr std::int32_t kMapMoveKind = 1000;
constexpr std::int32_t kMissActTarget = 50;

// Gives null for an empty name, an unknown map or while there is no map manager. The callers test
// for null before they touch the map.
TEnvirnoment* MapNamed(const std::string& name) {
  TMapManager* maps = EnvirMapManager();
  return maps && !name.empty() ? maps->FindMap(name) : nullptr;
}

// P as a number, -1 when it is none.
std::int64_t NumberOr(const std::string& s) { return Str_ToInt64(s, -1); }

// The value of a variable named by P, or P read as a number (-1: none).
std::int64_t ValueOr(IScriptPlayer* p, const std::string& s) {
  // A variable is tried first, and the text is read as a number only when no variable answers. A
  // variable that holds -1 looks the same to the caller as text that is no number.
  std::int64_t v = 0;
  if (ConditionOfGetValValue(p, s, v)) return v;
  return Str_ToInt64(s, -1);
}
// Falls back to the text itself, so a script may write a map name or an address directly or
// through a variable.
std::string TextValue(IScriptPlayer* p, const std::string& s) {
  std::string v;
  if (ConditionOfGetValValue(p, s, v)) return v;
  return s;
}

// True when the calling thread may touch the creatures of this map.
bool OwnsMap(const TEnvirnoment* e) { return !e || !e->m_ehr || e->m_ehr->IsCurrentThread(); }

// ---- monsters ----

// On the map's world thread (the dispatcher hands it over).
void ClearMapMon(TNormNpc&, IScriptPlayer*, const Info& info) {
  TEnvirnoment* e = MapNamed(info.sParam1);
  TMonManage* mm = e ? MonManageOf(e) : nullptr;
  if (!mm) return;
  std::vector<TBaseObject*> list;
  // The walk below goes over this local list of pointers, so what Die does to the map's own
  // monsters does not disturb the loop.
  mm->GetMapMonster(&list);
  const bool any = info.sParam2.empty() || info.sParam2 == "*";
  for (TBaseObject* m : list) {
    // Monsters already dead or gone are passed over, so that Die is not run on them a second time.
    if (!m || m->m_boDeath || m->m_boGhost) continue;
    // A monster with a master is spared, even when its name matches or the command asks for every
    // name.
    if ((!any && m->m_sCharName != info.sParam2) || m->m_Master) continue;
    // The mark and the cleared hitters must be in place before Die runs, since they describe the
    // death it is about to carry out.
    m->m_boNoItem = true;
    m->m_LastHiter = nullptr;
    m->m_ExpHitter = nullptr;
    m->Die();
    mm->AddRunMon(m);
  }
}

void RandomKillMon(TNormNpc&, IScriptPlayer* p, const Info& info) {
  // SELF stands for the map the player is on, so a line run without a player does nothing then.
  TEnvirnoment* e = SameTextAscii(info.sParam1, "SELF") ? (p ? p->Envir() : nullptr) : MapNamed(info.sParam1);
  if (!e) return;
  // The request borrows the fields of a general record: btID carries the third parameter, btJob
  // the fourth and sParam the second. The receiver of TM_CLEARMON has to read them in the same
  // way.
  auto req = std::make_unique<TAddAbilInfo>();
  req->btID = static_cast<std::int32_t>(info.nParam3);
  req->btJob = static_cast<std::int32_t>(info.nParam4);
  req->sParam = info.sParam2;
  TThreadPool* pool = e->m_ehr ? e->m_ehr->WorkerPool() : nullptr;
  if (pool) {
    // release() gives the request away with the message; nothing here frees it afterwards. On the
    // direct path below, the unique_ptr still owns it and frees it at the end of the function.
    pool->PostMsg(TM_CLEARMON, reinterpret_cast<std::uint64_t>(e), req.release());
  } else if (TMonManage* mm = MonManageOf(e)) {  // a map without a worker (start-up, tests)
    mm->clearMon(req->sParam, req->btID, req->btJob == 1);
  }
}

void KillMobAppoint(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = DispatchPlayOf(p);
  if (!po) return;
  const std::string map = TextValue(p, info.sParam1);
  const std::int64_t x = ValueOr(p, info.sParam2), y = ValueOr(p, info.sParam3);
  // An ordered_json keeps its members in the order in which they are added here.
  nlohmann::ordered_json j;
  j["mapID"] = map;
  j["x"] = x;
  j["y"] = y;
  j["targetType"] = kMissActTarget;
  std::vector<std::string> names = SplitDelimitedText(info.sParam5, '|');
  // Empty pieces, as in "a||b", are dropped before the test below, so that a list of bare dividers
  // counts as no names at all.
  std::erase(names, std::string());
  if (!names.empty()) {
    nlohmann::json ids = nlohmann::json::array();
    TEngineRegistries* r = MonsterRegistries();
    for (const std::string& n : names) {
      const std::int32_t id = r ? r->GetMonID(n) : -1;
      // Names without an id above 0 are left out. When none has one, targetIndex is sent as an
      // empty list, whereas a line without names sends no targetIndex member.
      if (id > 0) ids.push_back(id);
    }
    j["targetIndex"] = std::move(ids);
  }
  // The player keeps the target point as well as getting it in the message. A coordinate that is
  // neither a variable nor a number is stored as -1.
  po->m_nToPointX = static_cast<std::int32_t>(x);
  po->m_nToPointY = static_cast<std::int32_t>(y);
  // The replace handler matters for map names that are not valid UTF-8: with the default handler
  // dump would throw on them and the message would not be sent.
  po->uMsg->SendMsg(po, RM_MISSACT, 0, 0, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void KillMonBurstRate(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = DispatchPlayOf(p);
  if (!po) return;
  po->m_nKillMonDropRate = static_cast<std::int32_t>(info.nParam1 & 0xFFFFFFFF);
  // What is stored is the moment at which the rate ends, not its length: at Unix time 1000 a
  // second parameter of 60 gives 1060.
  po->m_dwKillMonDropRateTime =
      static_cast<std::uint32_t>(GetUnixTime() + static_cast<std::uint32_t>(info.nParam2 & 0xFFFFFFFF));
}

void KillMonExpRate(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  const std::int64_t rate = NumberOr(info.sParam1), time = NumberOr(info.sParam2);
  // Missing or non-numeric text has become -1 by now, so this one test refuses it together with
  // negative numbers. Zero passes.
  if (rate < 0 || time < 0) {
    ScriptActionError(npc, p, "", info, "KILLMONEXPRATE");
    return;
  }
  if (TPlayObject* po = DispatchPlayOf(p)) po->SetKillMonExpRate(rate, time);
}

// On the NPC's own map's thread (PKZONE is handed there by its registration).
void PkZoneHere(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  const std::int64_t r = NumberOr(info.sParam1), type = NumberOr(info.sParam2), secs = NumberOr(info.sParam3),
                     dmg = NumberOr(info.sParam4);
  // All four values are needed: a missing one reads as -1 and ends the command before a fire is
  // lit.
  if (r < 0 || type < 0 || secs < 0 || dmg < 0) {
    ScriptActionError(npc, p, "", info, "PKZONE");
    return;
  }
  TEnvirnoment* e = npc.m_PEnvir;
  if (!e || !e->EventManage) return;
  // The player owns the fires; a line run for nobody leaves them to the NPC.
  TBaseObject* owner = DispatchPlayOf(p);
  if (!owner) owner = &npc;
  const std::int32_t x0 = npc.m_nCurrX - static_cast<std::int32_t>(r), x1 = npc.m_nCurrX + static_cast<std::int32_t>(r);
  const std::int32_t y0 = npc.m_nCurrY - static_cast<std::int32_t>(r), y1 = npc.m_nCurrY + static_cast<std::int32_t>(r);
  for (std::int32_t x = x0; x <= x1; ++x)
    for (std::int32_t y = y0; y <= y1; ++y) {
      // Skips the inside of the square, so that only its border burns. Radius 2 covers 5 by 5
      // cells, of which the inner 9 are passed over and 16 get a fire; radius 0 is the NPC's own
      // cell alone.
      if (x != x0 && x != x1 && y != y0 && y != y1) continue;
      auto fire = TFireBurnEvent::Make(owner, x, y, static_cast<std::int32_t>(type),
                                       static_cast<std::uint32_t>(secs * 1000), dmg, TFireBurnEvent::kFireSkill, 0);
      // Make can return nothing for a cell, which is then left out. Otherwise the event manager
      // receives the raw pointer and this function no longer owns the fire.
      if (fire) e->EventManage->AddEvent(fire.release());
    }
}

void PkZone(TNpcActionCtx& ctx, TQuestActionInfo& info) {
  SyncProcByEnvir(ctx.npc, ctx.npc.m_PEnvir, ctx.target, info, &PkZoneHere);
}

// ---- NPCs ----

void CreateNpc(TNormNpc&, IScriptPlayer*, const Info& info) {
  TEnvirnoment* e = MapNamed(info.sParam2);
  if (!e) return;
  // The cast gives null for a map without a thread as well as for a thread of another kind; in
  // both cases no NPC is created.
  auto* thread = dynamic_cast<TEnvirThread*>(e->m_ehr);
  TThreadPool* pool = e->m_ehr ? e->m_ehr->WorkerPool() : nullptr;
  if (!thread) return;
  // On the map's own thread, or where there is no worker to post to, the NPC is made at once.
  // Otherwise the work is queued and the NPC need not exist yet when the next script line runs.
  if (e->m_ehr->IsCurrentThread() || !pool) {
    thread->CreateNpc(e, info, false);
    return;
  }
  // The queued message may be handled after this call has returned, when info may be gone, so it
  // carries a copy of its own. release() hands that copy over with the message.
  auto copy = std::make_unique<TQuestActionInfo>(info);
  pool->PostMsg(TM_CREATENPC, reinterpret_cast<std::uint64_t>(e), copy.release());
}

// Runs on the caller: the merchants leave the list at once, each one's
// removal is done by its own map's thread.
void DelNpc(TNpcActionCtx&, TQuestActionInfo& info) { DelMerchantsNamed(info.sParam1, info.sParam2); }

void DelNpcEffect(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  const std::int64_t n = ValueOr(p, info.sParam1);
  if (n < 0) {
    ScriptActionError(npc, p, "", info, "DELNPCEFFECT");
    return;
  }
  TEngineRegistries* r = MonsterRegistries();
  // The upper bound keeps the cast below from cutting a large number down to the index of some
  // other merchant.
  if (!r || !p || n > INT32_MAX) return;
  // The merchant may leave the list (and be freed by its own thread) once
  // the lock is released: its id is copied while the lock is held.
  std::optional<std::string> id;
  // The callback does no more than find the first merchant with this index and copy its id; the
  // message to the player goes out after the list has been let go.
  r->WithMerchantList([&](std::vector<IEngineMerchant*>& list) {
    for (IEngineMerchant* m : list)
      if (m && m->MerchantIdx() == static_cast<std::int32_t>(n)) {
        id = m->MerchantUserID();
        return;
      }
  });
  if (id) p->SendDefMessage(SM_DELNPCEFFECT, n, 0, 0, 0, *id);
}

// ---- map groups and mirror maps ----

void GetMapGroup(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TEnvirnoment* e = MapNamed(info.sParam1);
  if (!e) {
    ScriptActionError(npc, p, "[" + info.sParam1 + "]地图不存在！", info, "GETMAPGROUP");
    return;
  }
  // A map without a group stores empty text, which clears the variable.
  if (!info.sParam2.empty()) EnvStore(p, info.sParam2, e->Flag.sMapGroup);
}

void DelMirrorMap(TNormNpc&, IScriptPlayer*, const Info& info) {
  TEnvirnoment* e = MapNamed(info.sParam1);
  // Only mirror maps can be removed this way, and one already marked as ending is left alone, so
  // repeating the command does not free it again.
  if (!e || !e->m_boMirror || e->m_boEnd) return;
  auto* thread = dynamic_cast<TEnvirThread*>(e->m_ehr);
  if (!thread) return;
  e->m_nEndTime = 1000;
  thread->FreeMirrorMap(e);
}

// ---- temporary map routes ----

// Takes the cell's first gate off the map and frees it: the map owns its
// gates (it frees those still standing when it goes).
void FreeGateAt(TEnvirnoment& e, std::int32_t x, std::int32_t y) {
  TMapCellinfo* c = e.GetMapCellInfo(x, y);
  if (!c || !c->ObjList) return;
  // The pointer is kept before the cell is changed, because the list entry that leads to the gate
  // is gone after DeleteFromMap.
  TCellObject* gate = nullptr;
  for (TOSObject* o : *c->ObjList)
    if (o && o->btType == OS_GATEOBJECT) {
      gate = o->CellObj;
      break;
    }
  if (!gate) return;
  // The gate leaves the map first and is deleted second; the other way round the cell would for a
  // moment list an object already freed.
  e.DeleteFromMap(x, y, OS_GATEOBJECT);
  delete gate;
}

// CmdDelMapRoute: the route's gate objects (the square of its area around
// the source point) leave the source map, then the route goes.
void DelMapGate(TNormNpc&, IScriptPlayer* p, const Info& info) {
  if (!DispatchPlayOf(p)) return;
  // An exception is logged and stops here, so it does not end the script run that called the
  // command.
  try {
    TMapTemRoteRec r;
    if (!g_TemMapRoteLst().GetTemRoteItem(info.sParam1, info.sParam2, r)) return;
    // With area 1 around the point 10, 20 this visits x 9 to 11 and y 19 to 21, nine cells; cells
    // without a gate are passed over. If the source map is not found, the gates are skipped and
    // the route is still deleted.
    if (TEnvirnoment* e = MapNamed(r.SrcMap))
      for (std::int32_t x = r.SrcMapPosx - r.SrcMapArea; x <= r.SrcMapPosx + r.SrcMapArea; ++x)
        for (std::int32_t y = r.SrcMapPosY - r.SrcMapArea; y <= r.SrcMapPosY + r.SrcMapArea; ++y)
          FreeGateAt(*e, x, y);
    // The route goes last: if freeing a gate throws, the route is still known and the command can
    // be given again.
    g_TemMapRoteLst().DelTemRoteItem(info.sParam1, info.sParam2);
  } catch (const std::exception& ex) {
    OutErrorLog("CmdDelMapRoute ", ex);
  }
}

// CmdGetMapRouteInfo: the route's source point, target map (as a number,
// -1 when it is none) and target point into five variables.
void GetMapGate(TNormNpc&, IScriptPlayer* p, const Info& info) {
  if (!DispatchPlayOf(p)) return;
  TMapTemRoteRec r;
  // An unknown route returns before the first store, so the five variables keep their values.
  if (!g_TemMapRoteLst().GetTemRoteItem(info.sParam1, info.sParam2, r)) return;
  EnvStore(p, info.sParam3, std::to_string(r.SrcMapPosx));
  EnvStore(p, info.sParam4, std::to_string(r.SrcMapPosY));
  EnvStore(p, info.sParam5, std::to_string(Str_ToInt64(r.DestMap, -1)));
  EnvStore(p, info.sParam6, std::to_string(r.DestMapPosX));
  EnvStore(p, info.sParam7, std::to_string(r.DestMapPosY));
}

// ---- moving players ----

bool MayMove(TPlayObject* m, std::int64_t level) {
  // Accepts null and answers false for it. A level equal to the limit passes: with limit 40, level
  // 40 may move and 39 may not. The place test needs a map, so a member without one is not held
  // back by it.
  return m && !m->m_boDeath && !m->m_boGhost && m->Level() >= level &&
         !(m->m_PEnvir && m->m_PEnvir->CheckInDurancePoint(m->m_nCurrX, m->m_nCurrY));
}

// Queues the label run of the member's world thread's function NPC.
void QueueGroupLabel(TNormNpc& npc, TPlayObject* m, std::int32_t code, const std::string& label) {
  // The NPC is looked up through the member's map, not the caller's, since the label has to run on
  // the thread that runs the member. Without such a thread the message goes out with a null NPC.
  auto* thread = m->m_PEnvir ? dynamic_cast<TEnvirThread*>(m->m_PEnvir->m_ehr) : nullptr;
  IWorldNpc* func = thread ? thread->FunctionNPC : nullptr;
  m->uMsg->SendMsg(&npc, RM_THR_GOTOLABLE, 0, code, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(func)),
                   0, label);
}

std::vector<TPlayObject*> GroupMembers(TPlayObject& leader) {
  std::vector<TPlayObject*> out;
  ICreatureGroup* g = EnvGroupOf(leader);
  if (!g) return out;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  // Without the lookup the result is an empty list, the same as for a player without a group, and
  // the callers then move nobody.
  if (!links->PlayerByAccount) {
    EnvSocialMissing("online players by account", "group members");
    return out;
  }
  // The group holds accounts, not players. A member whose account finds no player is left out.
  for (const std::string& a : g->GetMemberList())
    if (TPlayObject* m = links->PlayerByAccount(a)) out.push_back(m);
  return out;
}

void GroupMove(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = DispatchPlayOf(p);
  if (!po || !EnvGroupOf(*po)) return;
  const std::string map = TextValue(p, info.sParam1);
  for (TPlayObject* m : GroupMembers(*po)) {
    // The second parameter is the lowest level allowed. A member who fails the test stays behind
    // while the others still go.
    if (!MayMove(m, info.nParam2)) continue;
    m->uMsg->SendMsg(m, RM_SPACEMOVE_FIRE, 0, kGroupMoveFire, 0, 0, "");
    if (OwnsMap(m->m_PEnvir)) {
      m->m_sMapMove = map;
      m->m_boGroupMapMove = true;
    } else {
      // Another thread runs it: the same move, queued (its fields are its own).
      m->uMsg->SendMsg(&npc, RM_CDM_MAPMOVE, 1, 0, 0, kMapMoveKind, map);
    }
    QueueGroupLabel(npc, m, info.nCMDCode, info.sParam3);
  }
}

void GroupMapMove(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = DispatchPlayOf(p);
  ICreatureGroup* g = po ? EnvGroupOf(*po) : nullptr;
  if (!g) return;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  // The group's owner is the centre for the distance test, and need not be the player who ran the
  // line. If the owner cannot be found, nobody is moved.
  TPlayObject* leader = links->PlayerByAccount ? links->PlayerByAccount(g->GetGroupOwner()) : nullptr;
  if (!links->PlayerByAccount) EnvSocialMissing("online players by account", "GROUPMAPMOVE");
  if (!leader) return;
  const std::string map = TextValue(p, info.sParam1);
  const std::int64_t x = info.nParam2, y = info.nParam3;
  // Just the low byte counts, so 256 reads as 0 and switches the distance test off.
  const bool nearOnly = (info.nParam5 & 0xFF) != 0;
  const std::int32_t range = g_DataConfig->HUMVIEWRANGE;
  // The trimmed copy serves to find out whether there is a label at all; the label itself is
  // passed on as written.
  const std::string label(TrimBlanks(info.sParam6));
  for (TPlayObject* m : GroupMembers(*leader)) {
    if (!MayMove(m, info.nParam4)) continue;
    // The distance is tested on each axis by itself, which makes a square around the owner. A
    // member exactly at the range still goes: with range 12, an offset of 12 passes and 13 does
    // not.
    if (nearOnly && (std::abs(m->m_nCurrX - leader->m_nCurrX) > range || std::abs(m->m_nCurrY - leader->m_nCurrY) > range))
      continue;
    OutDebugLog(StrFormat(">>10>>%s %s %lld %lld", m->m_sCharName.c_str(), map.c_str(), static_cast<long long>(x),
                          static_cast<long long>(y)));
    // The move is queued for members of this thread as well, so nobody has moved yet when the loop
    // ends.
    m->uMsg->SendMsg(&npc, RM_CDM_MAPMOVE, 0, x, y, kMapMoveKind, map);
    if (!label.empty()) QueueGroupLabel(npc, m, info.nCMDCode, info.sParam6);
  }
}

void GoHome(TNormNpc&, IScriptPlayer* p, const Info&) {
  TPlayObject* po = DispatchPlayOf(p);
  if (!po) return;
  if (g_DataConfig->nKuafuServer == 1) po->SendKuaFuHPMP();
  PlayMoveToHome(*po);
}

void KuafuUserGoHome(TNormNpc&, IScriptPlayer*, const Info& info) {
  // Needs no player: the first parameter alone says who is meant, and the link does the rest.
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->KuafuGoHome)
    links->KuafuGoHome(info.sParam1);
  else
    EnvSocialMissing("cross-server link", "KUAFUUSERGOHOME");
}

void EnterOk(TNormNpc&, IScriptPlayer* p, const Info&) {
  if (TPlayObject* po = DispatchPlayOf(p)) po->Enter_OK();
}
void EnterFail(TNormNpc&, IScriptPlayer* p, const Info&) {
  if (TPlayObject* po = DispatchPlayOf(p)) po->Enter_Fail();
}

// ---- the player itself ----

void Kick(TNormNpc&, IScriptPlayer* p, const Info&) {
  // Only sets a flag with its reason; this handler does not itself end the player's session.
  if (p) p->SetKickFlag(kScriptKickReason);
}

void Kill(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  const std::int64_t mode = NumberOr(info.sParam1);
  // A missing or non-numeric mode is -1 here and is reported as an error, so mode 0 has to be
  // written out.
  if (mode < 0 || mode > kKillModeMax) {
    ScriptActionError(npc, p, "", info, "KILL");
    return;
  }
  TPlayObject* po = DispatchPlayOf(p);
  if (!po) return;
  // Bit 1 sets the no-item mark and bit 2 records the NPC as the last hitter. Mode 3 does both,
  // and mode 0 leaves both as they are.
  if (mode & 1) po->m_boNoItem = true;
  if (mode & 2) po->SetLastHiter(&npc);
  // Set after the marks above, so that they are already there for the code that acts on this flag.
  // The death itself is not carried out here.
  po->m_boKill = true;
}

void KilledProtect(TNormNpc&, IScriptPlayer* p, const Info& info) {
  // The field is one byte wide, so 256 wraps to 0 and 257 to 1.
  if (TPlayObject* po = DispatchPlayOf(p)) po->m_btKilledProtect = static_cast<std::uint8_t>(info.nParam1 & 0xFF);
}

void GetUserCountFromIP(TNormNpc&, IScriptPlayer* p, const Info& info) {
  const std::string ip = TextValue(p, info.sParam1);
  std::vector<TPlayObject*> players;
  const TDispatchWorld world = DispatchWorld();
  // Without a player list the count stays 0 and is still stored.
  if (world.OnlinePlayers) world.OnlinePlayers(players);
  std::int64_t n = 0;
  // The comparison gives 0 or 1 and is added as such; null entries add 0. Addresses are compared
  // as text, so the parameter has to be written just as the player record holds it.
  for (TPlayObject* o : players) n += o && o->m_sIPaddr == ip;
  EnvStore(p, info.sParam2, std::to_string(n));
}

}  // namespace envworld

// Binds the command numbers to the handlers above. The choice of the plain or the Ex form follows
// the handler's signature: the Ex handlers take the dispatch context and a line they may change.
void RegisterEnvWorldActions() {
  using namespace envworld;
  RegisterNpcAction(284, &ClearMapMon);
  RegisterNpcAction(375, &RandomKillMon);
  RegisterNpcAction(612, &KillMobAppoint);
  RegisterNpcAction(92, &KillMonBurstRate);
  RegisterNpcAction(94, &KillMonExpRate);
  // Registers the wrapper, not PkZoneHere itself: lighting the fires straight from the caller's
  // thread would touch the events of a map that another thread may be running.
  RegisterNpcActionEx(286, &PkZone);
  RegisterNpcAction(194, &CreateNpc);
  RegisterNpcActionEx(349, &DelNpc);
  RegisterNpcAction(532, &DelNpcEffect);
  RegisterNpcAction(825, &GetMapGroup);
  RegisterNpcAction(421, &DelMapGate);
  RegisterNpcAction(422, &GetMapGate);
  RegisterNpcAction(317, &DelMirrorMap);
  RegisterNpcAction(233, &GroupMove);
  RegisterNpcAction(384, &GroupMapMove);
  RegisterNpcAction(98, &GoHome);
  RegisterNpcAction(754, &KuafuUserGoHome);
  RegisterNpcAction(155, &EnterOk);
  RegisterNpcAction(156, &EnterFail);
  RegisterNpcAction(73, &Kick);
  RegisterNpcAction(72, &Kill);
  RegisterNpcAction(529, &KilledProtect);
  RegisterNpcAction(548, &GetUserCountFromIP);
}

}  // namespace quarn
