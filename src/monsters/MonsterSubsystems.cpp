/*
 * Connects the world threads to the monster and NPC managers of a map: a call comes in with a map,
 * the map's manager is looked up and the work is passed on, and a map without that manager makes
 * the call do nothing or return 0, false or nullptr. Creatures arrive as TCellCreature and are
 * narrowed first, so one of the wrong type is ignored. The constructor also fills the shared table
 * of EnvirServices(), through which map code wakes monsters and copies NPCs; the destructor
 * empties it again.
 */
#include "monsters/MonsterSubsystems.h"

#include "monsters/npc/Trainer.h"

#include "world/creature/MonsterTables.h"

#include "engine/user/EngineRegistries.h"
#include "foundation/records/SharedRecords.h"
#include "monsters/FamilyRaces.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/EnvirThread.h"

namespace quarn {

namespace {

// The check comes before the cast because dynamic_cast reads the object itself. A pointer that
// fails it and a creature that is no TBaseObject both give nullptr, so callers test for that
// alone.
TBaseObject* AsCret(TCellCreature* c) { return Valid(c) ? dynamic_cast<TBaseObject*>(c) : nullptr; }

void WakeOnItsMap(TBaseObject* o) {
  if (TMonManage* mm = MonManageOf(o->m_PEnvir)) mm->AddRunMon(o);
}

// A copy of a map's NPC for a mirror of the map; registered there.
TCellCreature* CopyNpcTo(TEnvirnoment* mirror, TCellCreature* source) {
  auto* src = dynamic_cast<TNormNpc*>(AsCret(source));
  TNpcManage* npcs = NpcManageOf(mirror);
  if (!src || !npcs) return nullptr;
  // Decides the class of the copy and, below, its list. The later cast of the copy to TMerchant
  // succeeds exactly when this one did, so srcMerchant is not null there.
  auto* srcMerchant = dynamic_cast<TMerchant*>(src);
  TNormNpc* copy = srcMerchant ? new TMerchant(0) : new TNormNpc(0);
  copy->m_sCharName = src->m_sCharName;
  copy->m_sMapName = mirror->sMapName;
  copy->m_nCurrX = src->m_nCurrX;
  copy->m_nCurrY = src->m_nCurrY;
  copy->m_nIdx = src->m_nIdx;
  copy->m_wAppr = src->m_wAppr;
  copy->m_btDirection = src->m_btDirection;
  copy->m_nFlag = src->m_nFlag;
  copy->m_boIsHide = src->m_boIsHide;
  copy->m_boIsQuest = src->m_boIsQuest;
  copy->m_sScript = src->m_sScript;
  copy->m_sFilePath = src->m_sFilePath;
  copy->m_nViewRange = src->m_nViewRange;
  // The copy belongs to the mirror from here on, and adding it to a list hands it to the mirror's
  // registry: the caller must not delete the returned pointer.
  copy->m_PEnvir = mirror;
  if (auto* m = dynamic_cast<TMerchant*>(copy)) {
    m->FSaveGoodsRun = srcMerchant->FSaveGoodsRun;
    npcs->AddMerchant(m);
  } else {
    npcs->AddNpc(copy);
  }
  return copy;
}

}  // namespace

TMonsterSubsystems::TMonsterSubsystems(std::function<TEngineRegistries*()> registries) {
  // The lambda copies registries, as the next statement moves it away; in the other order the
  // creature source would hold an empty function and give nullptr.
  SetCreatureRegistriesSource([registries]() -> const TEngineRegistries* { return registries ? registries() : nullptr; });
  SetMonsterRegistriesSource(std::move(registries));
  RegisterFamilyRaces();
  RegisterTrainerRace();
  TEnvirServices& sv = EnvirServices();
  // The merchant reload reads what names a merchant (its map and cell)
  // under the merchant list's lock.
  sv.WriteNpcPlace = [](const std::function<void()>& write) {
    // The list itself is not used, only its lock is wanted. Without a registry there is no lock to
    // take, and the write must still happen.
    if (TEngineRegistries* r = MonsterRegistries())
      r->WithMerchantList([&](std::vector<IEngineMerchant*>&) { write(); });
    else
      write();
  };
  sv.AddRunMon = [](TEnvirnoment* e, TCellCreature* c) {
    TBaseObject* o = AsCret(c);
    // A grid wake-up mostly finds its monsters running already: on the
    // map's own thread, one of this map that is in its run table is left
    // as AddRunMon would leave it, without the manager's look-up and lock.
    if (o && e && (!e->m_ehr || e->m_ehr->IsCurrentThread()) && o->m_PEnvir == e && o->MonRun) return;
    TMonManage* mm = MonManageOf(e);
    if (o && mm) mm->AddRunMon(o);
  };
  sv.CopyNpc = &CopyNpcTo;
  // Places the registered NPCs and loads their scripts, so it has to follow the copying. An NPC
  // that finds no place and is not hidden is deleted on the way, so a pointer kept from CopyNpc
  // may be dead afterwards.
  sv.InitializeNpcs = [](TEnvirnoment* e) {
    if (TNpcManage* n = NpcManageOf(e)) {
      n->MerchantInitialize();
      n->NPCinitialize();
    }
  };
}

TMonsterSubsystems::~TMonsterSubsystems() {
  TEnvirServices& sv = EnvirServices();
  // The hooks are emptied before the registry source that WriteNpcPlace reads.
  sv.AddRunMon = nullptr;
  sv.WriteNpcPlace = nullptr;
  sv.CopyNpc = nullptr;
  sv.InitializeNpcs = nullptr;
  SetMonsterRegistriesSource(nullptr);
  SetCreatureRegistriesSource(nullptr);
}

void TMonsterSubsystems::MonAssign(TEnvirnoment* envir, TEnvirnoment* source) {
  TMonManage* mine = MonManageOf(envir);
  TMonManage* theirs = MonManageOf(source);
  if (mine && theirs) mine->Assinge(*theirs);
}

void TMonsterSubsystems::MonManageRun(TEnvirnoment* envir) {
  if (TMonManage* mm = MonManageOf(envir)) mm->Run();
}

// Has an effect only after the manager's m_bRefresh was set; then merchants that have been ghosts
// for over 1000 ms leave the list.
void TMonsterSubsystems::NpcRefresh(TEnvirnoment* envir) {
  if (TNpcManage* n = NpcManageOf(envir)) n->RefreshNPC();
}

// May be called on every cycle: the manager itself lets a refill through only once in
// kGoodsRefillMs.
void TMonsterSubsystems::NpcUpdate(TEnvirnoment* envir) {
  if (TNpcManage* n = NpcManageOf(envir)) n->Update();
}

void TMonsterSubsystems::FreeSurplusMonsters(TEnvirnoment* envir) {
  if (TMonManage* mm = MonManageOf(envir)) mm->FreeSurplusMonsters();
}

std::int32_t TMonsterSubsystems::EnvirObjectCount(TEnvirnoment* envir) {
  TMonManage* mm = MonManageOf(envir);
  return mm ? mm->HeldCount() + mm->RunCount() : 0;
}

std::int32_t TMonsterSubsystems::EnvirAwakeCount(TEnvirnoment* envir) {
  TMonManage* mm = MonManageOf(envir);
  return mm ? mm->AwakeCount() : 0;
}

std::int32_t TMonsterSubsystems::EnvirMonsterCount(TEnvirnoment* envir) {
  TMonManage* mm = MonManageOf(envir);
  return mm ? mm->GetMapMonster(nullptr) : 0;
}

void TMonsterSubsystems::MonGen(TEnvirnoment* envir, const TAddAbilInfo& info) {
  TMonManage* mm = MonManageOf(envir);
  if (!mm) return;
  // The low byte of nValue is passed as a signed number: 5 stays 5, 255 arrives as -1 and 200 as
  // -56.
  TBaseObject* o = mm->RegenMonsterByName(info.btID, info.btJob, info.sParam, info.nParam3 == 1,
                                          static_cast<std::int8_t>(info.nValue & 0xFF), nullptr);
  if (!ValidCret(o)) return;
  if (info.nParam1 > 0) {
    // Both levels are bytes and get the same value, 1 to 255. With 0 or less the monster keeps the
    // levels it was made with.
    o->m_btSlaveMakeLevel = static_cast<std::uint8_t>(info.nParam1 & 0xFF);
    o->m_btSlaveExpLevel = static_cast<std::uint8_t>(info.nParam1 & 0xFF);
  }
  // A factor, not an amount: 3 triples the experience, while 0 or less leaves it unchanged.
  if (info.nParam2 > 0) o->m_dwFightExp *= info.nParam2;
}

void TMonsterSubsystems::ClearMon(TEnvirnoment* envir, const std::string& sName, std::int32_t nCount, bool boNoItem) {
  if (TMonManage* mm = MonManageOf(envir)) mm->clearMon(sName, nCount, boNoItem);
}

IWorldNpc* TMonsterSubsystems::CreateMerchant(TEnvirnoment* envir, const TNpcSpec& spec) {
  TNpcManage* npcs = NpcManageOf(envir);
  if (!npcs) return nullptr;
  auto* m = new TMerchant(0);
  m->m_sCharName = spec.sCharName;
  m->m_PEnvir = envir;
  m->m_sMapName = envir->sMapName;
  m->m_nCurrX = spec.nX;
  m->m_nCurrY = spec.nY;
  m->m_wAppr = spec.wAppr;
  m->m_boIsSys = spec.boIsSys;
  m->m_sScript = spec.sScript;
  // Index 0 in the spec means that the merchant keeps the one it was constructed with.
  if (spec.nIdx != 0) m->m_nIdx = spec.nIdx;
  // A script's NPC starts hidden: it is kept even where it cannot stand
  // (CREATENPC without a point puts it at (-10, -10)).
  m->m_boIsHide = true;
  // Success puts the merchant into the map's registry, which then owns it, and into the engine's
  // list. Failure returns before either, which is why a plain delete is enough. The fields above
  // must be set by now, since the call initializes the merchant.
  if (!npcs->InitDeadEffect(m)) {
    delete m;  // never placed nor seen
    return nullptr;
  }
  m->LoadNpcScript(spec.btScriptMode);
  return m;
}

void TMonsterSubsystems::ReloadNpc(TEnvirnoment* envir) {
  if (TNpcManage* n = NpcManageOf(envir)) n->ReloadNpc();
}

void TMonsterSubsystems::ReloadNpcByID(TEnvirnoment* envir, std::int32_t id) {
  if (TNpcManage* n = NpcManageOf(envir)) n->ReloadNpc(id);
}

void TMonsterSubsystems::DelNpc(IWorldNpc* npc) {
  TMerchant* m = AsMerchant(npc);
  if (!m) return;
  // The map's list comes first, while m_PEnvir still names the map. Neither removal deletes the
  // merchant, and the map's registry no longer owns it afterwards.
  if (TNpcManage* n = NpcManageOf(m->m_PEnvir)) n->DelNpc(m);
  if (TEngineRegistries* r = MonsterRegistries()) r->DelMerchant(m);
  // Out of the world: nothing of the map is read when it is freed later.
  if (m->m_boGhost) m->m_PEnvir = nullptr;
}

bool TMonsterSubsystems::NpcInit(IWorldNpc* npc) {
  TMerchant* m = AsMerchant(npc);
  TNpcManage* n = m ? NpcManageOf(m->m_PEnvir) : nullptr;
  // Unlike CreateMerchant this goes through InitNpcMsg, which sets m_loadData around the
  // merchant's Initialize. On false the merchant is in no list and the caller has to free it.
  return n && n->InitNpcMsg(m);
}

void TMonsterSubsystems::AddMon(TEnvirnoment* envir, TCellCreature* mon) {
  TBaseObject* o = AsCret(mon);
  TMonManage* mm = MonManageOf(envir);
  if (o && mm) mm->AddRunMon(o);
}

void TMonsterSubsystems::DelMon(TEnvirnoment* envir, TCellCreature* mon) {
  TBaseObject* o = AsCret(mon);
  TMonManage* mm = MonManageOf(envir);
  if (o && mm) mm->delMon(o);
}

void TMonsterSubsystems::DelMonGen(TEnvirnoment* envir, TCellCreature* mon) {
  TBaseObject* o = AsCret(mon);
  TMonManage* mm = MonManageOf(envir);
  if (o && mm) mm->delMonGen(o);
}

void TMonsterSubsystems::AddMerchant(TEnvirnoment* envir, TCellCreature* npc) {
  TNpcManage* n = NpcManageOf(envir);
  if (!n) return;
  // The merchant test must come first: a TMerchant is a TNormNpc too, and in the other order it
  // would land in the list of script NPCs, where neither the goods refill nor FindMerchant looks.
  if (auto* m = dynamic_cast<TMerchant*>(AsCret(npc)))
    n->AddMerchant(m);
  else if (auto* q = dynamic_cast<TNormNpc*>(AsCret(npc)))
    n->AddNpc(q);
}

void TMonsterSubsystems::DelMerchant(TEnvirnoment* envir, TCellCreature* npc) {
  TNpcManage* n = NpcManageOf(envir);
  // Leaves the map's list only; the engine's list still has the merchant, unlike after DelNpc.
  if (auto* m = dynamic_cast<TMerchant*>(AsCret(npc)); m && n) n->DelNpc(m);
}

void TMonsterSubsystems::ClearMonByObj(TCellCreature* mon, bool boNoItem) {
  TBaseObject* o = AsCret(mon);
  if (!o) return;
  // Set before the HP drops, so that the flag is already there when the death is handled. The
  // monster is not removed here: it is woken so that its own run finds it at 0 HP.
  o->m_boNoItem = boNoItem;
  o->Abil().SetHp(0);
  WakeOnItsMap(o);
}

}  // namespace quarn
