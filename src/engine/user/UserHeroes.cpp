/*
 * Queues hero record requests for the database link, and builds, places and registers live heroes.
 * Each request is a TSaveRcd whose nHeroFlag names its kind, handed over through the callback
 * given to the constructor; without a callback nothing is queued. A recall runs from RegenHero
 * through CreateHero to CreateHeroStaged, then enters the hero in the table and gives its
 * ownership to the map. The table holds plain pointers that its lookups dereference, so an entry
 * must leave through DelHeroObject before its hero is destroyed.
 */
#include "engine/user/UserHeroes.h"

#include <algorithm>
#include <exception>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/UserItem.h"

namespace quarn {

THeroService::THeroService(ICompanionFactory* factory, std::function<void(std::unique_ptr<TSaveRcd>)> addToSaveRcdList,
                           THeroSettings settings, TRandom random)
    : m_Factory(factory),
      m_AddToSaveRcdList(std::move(addToSaveRcdList)),
      m_Set(std::move(settings)),
      m_Random(std::move(random)) {}

// The result is forced into 0 .. n-1 whatever the injected source returns: with n = 5, a 7 becomes
// 4 and a -2 becomes 0. GameRandom serves when no source was given.
std::int32_t THeroService::Rnd(std::int32_t n) const {
  if (n <= 0) return 0;
  std::int32_t r = m_Random ? m_Random(n) : GameRandom(n);
  return r < 0 ? 0 : (r >= n ? n - 1 : r);
}

// ---- record requests ------------------------------------------------------------

void THeroService::CheckHeroName(std::string_view sHeroName, IHeroMaster* master) {
  if (sHeroName.empty() || !master || !master->ValidObject() || !m_AddToSaveRcdList) return;
  auto r = std::make_unique<TSaveRcd>();
  r->sAccount = master->UserID();
  // For a name check sUserID carries the hero name being asked about, not a user id.
  r->sUserID = std::string(sHeroName);
  r->PlayObject = master->AsPlayObject();
  r->nHeroFlag = kHeroRcdCheckName;
  m_AddToSaveRcdList(std::move(r));
}

void THeroService::NewHeroRcd(std::string_view sHeroName, std::int32_t nJob, std::int32_t nSex, IHeroMaster* master) {
  if (sHeroName.empty() || !master || !m_AddToSaveRcdList) return;
  auto r = std::make_unique<TSaveRcd>();
  r->sAccount = master->UserID();
  r->sUserID = std::string(sHeroName);
  r->PlayObject = master->AsPlayObject();
  r->nSessionID = master->SessionID();
  THumData& d = r->HumanRcd.Data;
  d.sUserID.Set(master->UserID());
  d.sMasterName.Set(master->CharName());
  d.sChrName.Set(sHeroName);
  // Rnd(5) gives 0 to 4, so the hair value is 1 to 5.
  d.btHair = static_cast<std::uint8_t>(1 + Rnd(5));
  d.btJob = static_cast<std::uint8_t>(nJob);
  d.btSex = static_cast<std::uint8_t>(nSex);
  d.sCurMap.Set(master->MapName());
  d.wCurX = static_cast<std::uint16_t>(master->CurrX());
  d.wCurY = static_cast<std::uint16_t>(master->CurrY());
  d.btDir = master->Direction();
  d.sHomeMap.Set(master->HomeMap());
  d.wHomeX = static_cast<std::uint16_t>(master->HomeX());
  d.wHomeY = static_cast<std::uint16_t>(master->HomeY());
  d.sDearName.Set(m_Set.sServerName);
  r->nHeroFlag = kHeroRcdNew;
  m_AddToSaveRcdList(std::move(r));
}

void THeroService::SaveHeroRcd(IEngineCompanion* hero) {
  if (!hero || !m_AddToSaveRcdList) return;
  auto r = std::make_unique<TSaveRcd>();
  r->sAccount = hero->State().sAccount;
  r->sUserID = hero->State().sUserID;
  r->PlayObject = hero->AsPlayObject();
  // A hero that cannot produce its record is logged and nothing is queued, so no half-filled
  // record goes out as a save.
  if (!hero->MakeSaveRcd(r->HumanRcd)) {
    OutErrorLogF("SaveHeroRcd: the record of hero %s could not be made", hero->State().sCharName.c_str());
    return;
  }
  // Set after MakeSaveRcd, so the mark holds whatever that call wrote into the record.
  r->HumanRcd.Data.boIsHero = true;
  r->nHeroFlag = kHeroRcdSave;
  m_AddToSaveRcdList(std::move(r));
}

namespace {

// A request about the master's stored hero (its account, hero id and
// session), of kind nFlag.
std::unique_ptr<TSaveRcd> MasterHeroRcd(IHeroMaster& master, std::int32_t nFlag) {
  auto r = std::make_unique<TSaveRcd>();
  r->sAccount = master.UserID();
  r->sUserID = master.HeroUID();
  r->PlayObject = master.AsPlayObject();
  r->nSessionID = master.SessionID();
  r->nHeroFlag = nFlag;
  return r;
}

}  // namespace

void THeroService::DelHeroRcd(IHeroMaster* master) {
  if (!master || !master->ValidObject() || !m_AddToSaveRcdList) return;
  m_AddToSaveRcdList(MasterHeroRcd(*master, kHeroRcdDelete));
}

void THeroService::LoadHeroRcd(IHeroMaster* master) {
  if (!master || !master->ValidObject() || !m_AddToSaveRcdList) return;
  m_AddToSaveRcdList(MasterHeroRcd(*master, kHeroRcdLoad));
}

// ---- hero objects -------------------------------------------------------------------

std::unique_ptr<IEngineCompanion> THeroService::CreateHeroStaged(IHeroMaster* master, int& nCode) {
  // nCode is a stage mark that CreateHero logs when an exception ends the work. The numbers name
  // places in the code and do not rise in order: an exception from GetFrontPosition is reported as
  // Code=4, one from CopyWorkAbil as Code=6.
  nCode = 1;
  if (!m_Factory || !master) return nullptr;
  std::unique_ptr<IEngineCompanion> hero = m_Factory->CreateHeroFor(master);
  if (!hero || !hero->ValidObject()) return nullptr;
  TCompanionState& s = hero->State();
  nCode = 5;
  s.sMapName = master->MapName();
  nCode = 101;
  s.pEnvir = master->Envir();
  nCode = 2;
  // Level 0 means a hero that has not been set up yet. It gets starting values and items once; the
  // level becomes 1 here, so a hero that comes with a level skips this block.
  if (s.nLevel == 0) {
    s.nLevel = 1;
    s.nHP = s.nMP = s.nMaxHP = s.nMaxMP = 15;
    s.nExp = 0;
    s.nMaxExp = 100;
    s.nWeight = 0;
    s.nMaxWeight = 30;
    const std::string& cloths = s.btGender != 0 ? m_Set.sClothsWoman : m_Set.sClothsMan;
    const std::string* names[] = {&m_Set.sCandle, &m_Set.sBasicDrug, &m_Set.sWoodenSword, &cloths};
    for (const std::string* name : names) {
      auto item = std::make_unique<TUserItem>();
      item->_TempUserID = s.sUserID;
      // The bag takes ownership of a made item. When MakeItem fails, the item is freed at the end
      // of the pass and the remaining names are still tried.
      if (m_Factory->MakeItem(*name, s.sUserID, *item)) hero->AddItemToBag(std::move(item));
    }
  }
  nCode = 3;
  // A hero whose record holds no health left comes back with 15 points.
  if (s.nHP < 1) s.nHP = 15;
  s.boCoolEye = true;
  nCode = 4;
  std::int32_t nX = 0, nY = 0;
  master->GetFrontPosition(nX, nY);
  nCode = 6;
  hero->CopyWorkAbil();
  s.dwWalkWait = 0;
  s.nWalkStep = 1;
  auto speeds = [&](std::int32_t hit, std::int32_t walk) {
    // Both intervals have a floor of 200: a setting of 150 becomes 200, while 830 stays as it is.
    s.nNextHitTime = std::max(200, hit);
    s.nWalkSpeed = std::max(200, walk);
  };
  // Live refills a local copy, so m_Set is never written here and recalls on several threads do
  // not change it under each other. Fields that Live leaves alone keep their configured values.
  THeroSettings set = m_Set;
  if (m_Set.Live) m_Set.Live(set);
  switch (s.btJob) {
    case 0: speeds(set.nHeroNextHitTime_Warr, set.nHeroWalkSpeed_Warr); break;
    case 1: speeds(set.nHeroNextHitTime_Wizard, set.nHeroWalkSpeed_Wizard); break;
    case 2: speeds(set.nHeroNextHitTime_Taos, set.nHeroWalkSpeed_Taos); break;
    // Any other job keeps the intervals the hero already has.
    default: break;
  }
  nCode = 7;
  nCode = 8;
  bool placed = false;
  // The first try is the master's front cell. Without a map the loop does not run and the hero
  // counts as not placed.
  for (int i = 0; i < kHeroPlaceTries && s.pEnvir; ++i) {
    if (s.pEnvir->CanWalk(nX, nY)) {
      s.nCurrX = nX;
      s.nCurrY = nY;
      nCode = 9;
      // A walkable cell can still refuse the object; the search then goes on from there. The
      // position is set first, so the hero already knows its cell when the map takes it in.
      if (s.pEnvir->AddMovingObject(nX, nY, hero.get())) {
        placed = true;
        break;
      }
    }
    // The steps add up from the last cell tried, so the search drifts outwards. Tries 0 to 8 move
    // by up to 1 cell on each axis, 9 to 30 by 2, 31 to 50 by 3, later ones by 4. With spread 2,
    // Rnd(5) - 2 gives -2 to 2.
    const std::int32_t spread = i < 9 ? 1 : i < 31 ? 2 : i < 51 ? 3 : 4;
    nX += Rnd(2 * spread + 1) - spread;
    nY += Rnd(2 * spread + 1) - spread;
  }
  // Returning nothing destroys the hero, which no map cell holds at this point.
  if (!placed) {
    nCode = 10;
    return nullptr;
  }
  return hero;
}

std::unique_ptr<IEngineCompanion> THeroService::CreateHero(IHeroMaster* master) {
  int nCode = 0;
  try {
    return CreateHeroStaged(master, nCode);
  } catch (const std::exception& e) {
    MainOutMessage(StrFormat("[Exception] TUserEngine::CreateHero Code=%d", nCode));
    MainOutMessage(e.what());
    return nullptr;
  }
}

IEngineCompanion* THeroService::RegenHero(IHeroMaster* master) {
  if (!master) return nullptr;
  // A second hero of the same master would be placed and then fail to
  // register, left on the map with nobody to remove it: refused up front.
  if (GetHeroObject(master->UserID())) {
    OutErrorLogF("Key重复: %s has a hero already; the recall is refused", master->UserID().c_str());
    return nullptr;
  }
  std::unique_ptr<IEngineCompanion> hero = CreateHero(master);
  if (!hero || !hero->ValidObject() || !hero->State().pEnvir) return nullptr;
  hero->RecalcAbilitys();
  // Taken before the move below empties the unique_ptr; from then on the map owns the hero and the
  // caller only borrows it.
  IEngineCompanion* raw = hero.get();
  if (!AddHeroObject(raw)) return nullptr;
  m_Factory->AddPlayerToMap(std::move(hero));
  return raw;
}

bool THeroService::AddHeroObject(IEngineCompanion* hero) {
  if (!hero) return false;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const std::string& id = hero->State().sUserID;
  // Keys are compared byte by byte, case included. This check keeps one entry per id, which lets
  // DelHeroObject stop at its first match.
  for (auto& [k, v] : m_HeroProcList)
    if (k == id) {
      OutErrorLogF("Key重复: hero of %s", id.c_str());
      return false;
    }
  m_HeroProcList.emplace_back(id, hero);
  return true;
}

// Removes the entry only and leaves the hero object alone; an unknown id does nothing.
void THeroService::DelHeroObject(std::string_view sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto it = m_HeroProcList.begin(); it != m_HeroProcList.end(); ++it)
    if (it->first == sUserID) {
      m_HeroProcList.erase(it);
      return;
    }
}

IEngineCompanion* THeroService::GetHeroObject(std::string_view sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, v] : m_HeroProcList)
    if (k == sUserID) return v;
  return nullptr;
}

IEngineCompanion* THeroService::GetHeroObjectFromName(std::string_view sHeroName) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Names are not unique in the table, so the newest valid hero wins when two share one.
  for (auto it = m_HeroProcList.rbegin(); it != m_HeroProcList.rend(); ++it)
    if (it->second->ValidObject() && SameTextAscii(it->second->State().sCharName, sHeroName)) return it->second;
  return nullptr;
}

// Appends newest first without clearing the caller's list. The lock covers the copying only, not
// later use of the pointers.
void THeroService::GetHeroList(std::vector<IEngineCompanion*>& list) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto it = m_HeroProcList.rbegin(); it != m_HeroProcList.rend(); ++it) list.push_back(it->second);
}

std::size_t THeroService::HeroCount() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return m_HeroProcList.size();
}

}  // namespace quarn
