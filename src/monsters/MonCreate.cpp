// Creation of monsters by race and by name, the definition copy, and the
// kill request of a map's monsters.
#include <typeinfo>

#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GameCodes.h"
#include "monsters/CustomMon.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/Monster.h"
#include "monsters/RaceTable.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CharDescRcd.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/Event.h"

namespace quarn {

namespace {

// Tries of the placement search of a monster whose cell is taken.
constexpr int kPlaceTries = 15;
// The configurable monster's race, and the walk type a drill-out definition gives it.
constexpr std::int32_t kCustomMonRace = 999;
constexpr std::int32_t kHiddenStatueWalk = 8;
// The race image whose monsters rise out of the ground with an event.
constexpr std::uint16_t kDrillOutRaceImg = 36;

void SetAnimal(TBaseObject& o, std::int32_t meat, std::int32_t leather) {
  o.m_boAnimal = true;
  o.m_nMeatQuality = meat;
  o.m_nBodyLeathery = leather;
}

}  // namespace

// Looks for a walkable cell, starting at the object's own, and puts the object on the map there.
// False means the object is on no cell, though its coordinates may have changed.
bool TMonManage::PlaceTries(TBaseObject* obj) {
  TEnvirnoment* env = m_pEnvir;
  const std::int32_t w = env->Width(), h = env->Height();
  // Step and margin follow the map's size: 200 by 200 cells gives a step of 3 and a margin of 20.
  // The margin is chosen by height alone and used on both axes.
  const std::int32_t step = w < 50 ? 2 : 3;
  const std::int32_t margin = h < 30 ? 2 : (h < 250 ? 20 : 50);
  std::int32_t x = obj->m_nCurrX, y = obj->m_nCurrY;
  for (int n = 0; n < kPlaceTries; ++n) {
    if (env->CanWalk(x, y, true)) {
      obj->m_nCurrX = x;
      obj->m_nCurrY = y;
      if (env->AddToMap(x, y, OS_MOVINGOBJECT, obj) != nullptr) {
        // Despite its name, a set flag is what AddBaseObject reads as still needing a cell, so it
        // is cleared once the object is placed.
        obj->m_boAddtoMapSuccess = false;
        return true;
      }
      // The search ends when AddToMap refuses a walkable cell; the remaining tries are not used.
      return false;
    }
    // Probes to the right until the margin is reached, then restarts at a random column, one step
    // further down. On a map 200 wide that column lies between 20 and 119.
    if (x < w - margin - 1) {
      x += step;
    } else {
      x = GameRandom(w / 2) + margin;
      if (y < h - margin - 1)
        y += step;
      else
        y = GameRandom(h / 2) + margin;
    }
  }
  return false;
}

// Builds a monster in a fixed order: class by race, meat and leather for some animals, map and
// cell, definition, Initialize, then placement. Returns nullptr without a map, a class for the
// race or a free cell. The unique_ptr frees the object on each of these exits; on success the
// caller receives the bare pointer and must see that something keeps it.
TBaseObject* TMonManage::AddBaseObject(std::int32_t nX, std::int32_t nY, std::int32_t nRace, const std::string& sName) {
  if (!m_pEnvir) return nullptr;
  std::unique_ptr<TBaseObject> obj = MakeMonsterOfRace(nRace);
  if (!obj) return nullptr;
  switch (nRace) {
    case 51:
      SetAnimal(*obj, 3000 + GameRandom(3500), 50);
      break;
    case 52: {
      // One in thirty is the chicken deer's class (MakeMonsterOfRace).
      const TBaseObject& made = *obj;
      // Compares the exact class, since a derived one would also pass as a TMonster: here anything
      // but a plain TMonster gets the higher meat quality.
      if (typeid(made) != typeid(TMonster))
        SetAnimal(*obj, 10000 + GameRandom(20000), 150);
      else
        SetAnimal(*obj, 8000 + GameRandom(8000), 150);
      break;
    }
    case 53:
      SetAnimal(*obj, 8000 + GameRandom(8000), 150);
      break;
    default:
      break;
  }
  obj->m_PEnvir = m_pEnvir;
  obj->m_sMapName = m_pEnvir->sMapName;
  obj->m_nCurrX = nX;
  obj->m_nCurrY = nY;
  // Comes before Initialize, so that Initialize already works with the definition's values instead
  // of the constructor's.
  MonInitialize(obj.get(), sName);
  obj->m_sCharName = sName;
  obj->Initialize();
  obj->m_btDirection = static_cast<std::uint8_t>(GameRandom(8));
  // Rolled once at creation: an m_btCoolEye of 30 succeeds for the draws 0 to 29 out of 100.
  obj->m_boCoolEye = GameRandom(100) < obj->m_btCoolEye;
  if (obj->m_nType == CRET_PLAYMON) obj->MonGetAbility();
  // Needed only when Initialize leaves the flag set; otherwise the search is skipped.
  if (obj->m_boAddtoMapSuccess && !PlaceTries(obj.get())) return nullptr;  // freed: never placed nor seen
  return obj.release();
}

// Covers the resistances, rates and percentages; level, health, attack and defence ranges are set
// by MonInitialize, which calls this.
void CopyMonRates(const TMonInfo& d, TBaseObject& o) {
  MyAbil& a = o.Abil();
  for (int i = 0; i < 7; ++i) a.m_MacDefAbil[i] = d.MacDefAbil[i];
  a.m_btAntiPoison = d.wAntiPoison;
  a.m_nAntiMagic = d.wAntiMagic;
  a.m_nPoisonRecover = d.wPoisonRecover;
  a.m_nBjPowerRate = d.wBjPowerRate;
  a.m_nBjPowerPoint = d.wBjPowerPoint;
  a.m_nIgnoreDefDec = d.wIgnoreDefDec;
  a.m_nDecHitRate = d.wDecHitRate;
  a.m_nDecMagRate = d.wDecMagRate;
  a.m_nIgnoreDef = d.wIgnoreDef;
  a.m_nReboundHurt = d.wReboundHurt;
  a.m_SuckHpRate = d.wSuckHpRate;
  a.m_nGeDangRate = d.wGeDangRate;
  a.m_nGeDangPower = d.wGeDangPower;
  a.m_PerSecRecoveryHP = d.wPerSecRecoveryHP;
  a.m_nMonDamage = d.wMonDamage;
  a.m_nMonDamagePercent = d.wMonDamagePercent;
  a.m_nMobSuckHpRate = d.wMobSuckHpRate;
  a.m_nDecMonDamage = d.wDecMonDamage;
  a.m_SuckHpDecRate = d.wSuckHpDecRate;
  a.m_nBjDecRate = d.wBjDecRate;
  a.m_nBjDecPoint = d.wBjDecPoint;
  a.m_nAttAddRate = d.wAttAddRate;
  a.m_nPlayerDmg = d.wPlayerDmg;
  a.m_nDeathHitPercent = d.wDeathHitPercent;
  a.m_nDeathHitValue = d.wDeathHitValue;
  a.m_nDeathHitDecPercent = d.wDeathHitDecPercent;
}

void CopyMonIcons(const TMonInfo& d, TBaseObject& o) {
  // The head and body icons of the definition (its head-effect cell and
  // icon file), slot for slot.
  for (std::size_t i = 0; i < o.m_Icons.size() && i < d.Icons.size(); ++i) {
    const TMonIconEntry& e = d.Icons[i];
    TIcon& t = o.m_Icons[i];
    // Keeps the low byte: an icon number of 300 becomes 44.
    t.nID = static_cast<std::uint8_t>(e.nIconID & 0xFF);
    t.iEffType = e.iEffType;
    t.iX = e.iX;
    t.iY = e.iY;
    t.sEffSrc.Set(e.sEffSrc);
    t.iDrop = e.iDrop;
    t.iSelfSee = 0;
    t.iFrontOrBack = 0;
  }
}

// Copies the named definition into a fresh monster. With no registries or no such name it returns
// silently, and the object keeps its constructor's values. Values that a constructor sets, such as
// race, action type or view range, are defaults that this may replace.
void TMonManage::MonInitialize(TBaseObject* o, const std::string& sName) {
  TEngineRegistries* r = MonsterRegistries();
  if (!o || !r) return;
  const auto table = r->MonsterList();  // keeps the definition alive while copied
  const TMonInfo* d = table ? table->Find(sName) : nullptr;
  if (!d) return;
  MyAbil& a = o->Abil();
  o->m_nIdx = d->Idx;
  o->m_boIsBoss = d->boIsBoss;
  o->m_sShowName = d->sShowName;
  o->m_btType = d->btType;
  o->m_wRaceServer = static_cast<std::uint16_t>(d->wRace);
  o->m_wRaceImg = static_cast<std::uint16_t>(d->wRaceImg);
  o->m_wAppr = d->wAppr;
  a.SetLevel(static_cast<std::uint16_t>(d->wLevel));
  o->m_btLifeAttrib = d->btLifeAttrib;
  o->m_btCoolEye = d->wCoolEye;
  o->m_dwFightExp = d->dwExp;
  // Current and maximum health both come from nHP, so the monster starts at full health.
  a.m_Abil.HP = d->nHP;
  a.m_Abil.MaxHP = d->nHP;
  a.m_Abil.MP = 0;
  a.m_Abil.MaxMP = d->nMP;
  o->m_nMonMP = static_cast<std::int32_t>(d->nMP);
  a.m_Abil.AC1 = d->wAC1;
  a.m_Abil.AC2 = d->wAC2;
  a.m_Abil.MAC1 = d->wMAC1;
  a.m_Abil.MAC2 = d->wMAC2;
  a.m_Abil.DC1 = d->wDC1;
  a.m_Abil.DC2 = d->wDC2;
  a.m_Abil.MC1 = d->wMC1;
  a.m_Abil.MC2 = d->wMC2;
  a.m_Abil.SC1 = d->wSC1;
  a.m_Abil.SC2 = d->wSC2;
  CopyMonRates(*d, *o);
  o->m_nMcType = d->nMcType;
  a.m_btSpeedPoint = d->wSpeed;
  a.m_btHitPoint = d->wHitPoint;
  o->SetNextWalkTime(d->wWalkSpeed);
  o->m_nWalkStep = d->wWalkStep;
  o->m_dwWalkWait = d->wWalkWait;
  o->SetNextHitTime(d->wAttackSpeed);
  o->m_nNameColor = d->nColor;
  o->m_nNamelevel = d->HighLevel;
  o->m_nNameHighlevelColor = d->HighLevelColor;
  o->m_btTimes = d->btTimes;
  o->m_btActime = d->btActime;
  // Each bit switches one trait on, and clear bits switch theirs off. A value of 37 is 32 + 4 + 1
  // and sets m_boUnTAMMING, m_boUnBaoJi and m_boUnParalysis.
  const std::uint32_t attr = d->iAttribute;
  o->m_boUnParalysis = (attr & 1u) != 0;
  o->m_boUnPosion = (attr & 2u) != 0;
  o->m_boUnBaoJi = (attr & 4u) != 0;
  o->m_boUnSuckHp = (attr & 8u) != 0;
  o->m_boForceHitDamage = (attr & 16u) != 0;
  o->m_boUnTAMMING = (attr & 32u) != 0;
  o->m_boUnSilence = (attr & 64u) != 0;
  o->m_nRehealthTime = d->nRehealthCd;
  o->m_nRehealthHP = d->nRehealthHP;
  o->m_nDropType = d->iDropType;
  o->m_btThrough = d->iThrough;
  o->m_dwActionType = d->wActionType;
  o->m_HitType = d->wHitType;
  // A range of 0 or less keeps the constructor's value, such as the 8 of TMagicMonster. The archer
  // guard is the exception and takes even a 0.
  if (d->iViewRange > 0 || d->wRace == RC_ARCHERGUARD) o->m_nViewRange = d->iViewRange;
  o->m_boGoMonHome = d->boGoMonHome;
  o->m_btHomeRate = d->nHomeRate;
  o->m_nDropSet = d->nDropSet;
  o->m_nActiveAttack = d->nActiveAttack;
  o->m_nDrillOut = d->nDrillOut;
  o->m_nDrillOutEffID = d->nDrillOutEffID;
  o->m_nDrillOutDir = d->nDrillOutDir;
  o->m_nDrillOutDelay = d->nDrillOutDelay;
  o->m_nDrillOutType = d->nDrillOuttype;
  o->m_nDrillOutRange = d->nDrillOutRange;
  o->m_nHeadEffectId = d->nHeadEffectId;
  o->m_nDieEffID = d->nDieEffID;
  o->m_nDieEffTime = d->nDieEffTime;
  o->m_nDieEffNum = d->nDieEffNum;
  o->m_sMonParam1 = d->m_sMonParam1;
  CopyMonIcons(*d, *o);
  // Has to follow the copy above, as 0 there means not given; the definition's view range steps
  // in, or 8 if that is not positive.
  if (o->m_nDrillOutRange == 0) o->m_nDrillOutRange = d->iViewRange > 0 ? d->iViewRange : 8;
  if (auto* cm = dynamic_cast<TCustomMon*>(o); cm && !o->m_boDeath && o->m_wRaceServer == kCustomMonRace) {
    cm->SetCustomData(d->sAttackList);
    // Checked after SetCustomData, so a walk type already set by then is kept; only a 0 is
    // replaced.
    if (cm->m_nDrillOutType != 0 && cm->m_nWalkType == 0) {
      cm->m_nWalkType = kHiddenStatueWalk;
      cm->SetWalkType(kHiddenStatueWalk);
    }
  }
}

// Creates a monster and decides who keeps it, by the owner argument. A null owner puts it into the
// first spawn entry. A reference to a valid creature makes it that creature's, with no spawn
// entry. A reference to nothing valid makes it a free monster.
TBaseObject* TMonManage::RegenMonsterByName(std::int32_t nX, std::int32_t nY, const std::string& sName,
                                            bool boMission, std::int8_t btDirection, TBaseObject* const* owner) {
  if (!m_pEnvir) return nullptr;
  // Creation changes the map, so it is allowed only on the map's own thread; a map without a
  // thread object passes.
  if (m_pEnvir->m_ehr && !m_pEnvir->m_ehr->IsCurrentThread()) {
    // The caller needs the monster at once: refused here; callers that do
    // not need it post TM_MONGEN to the map's thread.
    TThreadPool* pool = m_pEnvir->m_ehr->WorkerPool();
    TThreadPool* cur = TThreadPool::CurrentPool();
    OutErrorLogF(">>>>>RegenMonsterByName ThreadError :[%s]-%d[%s-%u] 当前Thread:%u", sName.c_str(),
                 m_pEnvir->m_ehr->Tid(), m_pEnvir->sMapName.c_str(), pool ? pool->ThreadId() : 0u,
                 cur ? cur->ThreadId() : 0u);
    return nullptr;
  }
  TEngineRegistries* r = MonsterRegistries();
  const std::int32_t race = r ? r->GetMonRace(sName) : -1;
  TBaseObject* obj = AddBaseObject(nX, nY, race, sName);
  if (!obj) return nullptr;
  TBaseObject* ownerObj = owner && ValidCret(*owner) ? *owner : nullptr;
  if (!owner) {
    std::lock_guard<TMyLock> g(m_MonGenLock);
    // Relies on the list having an entry at index 0, which here collects monsters made without an
    // owner argument.
    TMonGenInfo* e0 = m_MonGenList[0].get();
    if (auto* gate = dynamic_cast<IGateMonster*>(obj)) {
      gate->SetGateMonUseQF(e0->bGateMonUseQF);
      // Queued to run at once, since a gate opens only in its first Run.
      AddRunMon(obj);
    }
    e0->CertList.push_back(obj);
    obj->m_MonGen = e0;
  } else if (ownerObj) {
    // Keeps the chain flat: if A owns B and B makes C, the root owner of C is A and not B. An
    // owner without a valid root becomes the root itself.
    obj->m_rootOwner = ValidCret(ownerObj->m_rootOwner) ? ownerObj->m_rootOwner : ownerObj;
    obj->m_MonGen = nullptr;
  } else {
    // An owner reference that holds nothing makes a free monster: no spawn
    // entry holds it (the counts and clears of the spawn groups never see
    // it), the manager keeps it so that it goes with the map.
    std::lock_guard<TMyLock> g(m_MonGenLock);
    obj->m_MonGen = nullptr;
    m_FreeMonList.emplace_back(obj, obj->m_sUserID);
  }
  obj->m_boAddToMaped = true;
  if (m_pEnvir->m_boMirror) AddRunMon(obj);
  if (boMission) {
    obj->m_boMission = true;
    const TMissionTarget mission = GetMission();
    obj->m_nMissionX = mission.nMissionX;
    obj->m_nMissionY = mission.nMissionY;
    AddRunMon(obj);
  }
  // 0 counts as not given, so the random facing from AddBaseObject stays; a caller cannot force
  // direction 0 this way.
  if (btDirection > 0) obj->m_btDirection = static_cast<std::uint8_t>(btDirection);
  // The event is placed after AddBaseObject has settled the monster's cell, so it appears where
  // the monster really stands, even if the placement search moved it.
  if (obj->m_wRaceImg == kDrillOutRaceImg && obj->m_nDrillOut != 0 && obj->m_nDrillOutType > 0 &&
      m_pEnvir->EventManage) {
    auto ev = std::make_unique<TEvent>(m_pEnvir, obj->m_nCurrX, obj->m_nCurrY, ET_Effect,
                                       static_cast<std::uint32_t>(std::max(0, obj->m_nDrillOut)), true, 0, 0, 0,
                                       obj->m_nDrillOutDir == 1 ? 1 : -1);
    ev->m_nEffectId = obj->m_nDrillOutEffID;
    ev->m_nEffectNum = 1;  // shown once
    m_pEnvir->EventManage->AddEvent(std::move(ev));
  }
  return obj;
}

// Kills by setting health to 0 and queueing a run instead of deleting, so the objects remain in
// their spawn entries. Monsters made for an owner are in no CertList and are not reached.
void TMonManage::clearMon(const std::string& sName, std::int32_t nCount, bool boNoItem) {
  std::lock_guard<TMyLock> g(m_MonGenLock);
  std::int32_t killed = 0;
  for (auto& e : m_MonGenList) {
    for (TBaseObject* o : e->CertList) {
      // Dead and ghost monsters must not use up nCount, and one with a valid master is spared as a
      // pet.
      if (!ValidCret(o) || o->m_boDeath || o->m_boGhost || ValidCret(o->m_Master)) continue;
      if (!(sName.empty() || sName == "*" || sName == o->m_sCharName)) continue;
      o->m_boNoItem = boNoItem;
      o->Abil().SetHp(0);
      // Queued with the manager of the map the monster is on now, which need not be this one.
      if (TMonManage* mm = MonManageOf(o->m_PEnvir)) mm->AddRunMon(o);
      ++killed;
      // A count of 0 or less means no limit. With 3, the third kill ends the whole search, across
      // all spawn entries.
      if (nCount > 0 && killed >= nCount) return;
    }
  }
}

}  // namespace quarn
