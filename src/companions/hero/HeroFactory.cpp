/*
 * Connects the user engine's hero service to live players, heroes and maps. Thin views show a
 * master and a map to the service, while the factory makes companions and items and puts finished
 * heroes into the world. A hero is created, filled from its master's loaded record, written to a
 * map cell through the placement view and then handed over by AddPlayerToMap. Placement has to
 * come before the hand-over, because the hand-over reads the map that placement stored in the
 * player. The master view copies nothing: its accessors read the player as it is at that moment.
 */
#include "companions/hero/HeroFactory.h"

#include <atomic>

#include "companions/dummy/DummyFactory.h"
#include "companions/hero/HeroObject.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/defs/ItemManager.h"
#include "player/PlayerParts.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

// ---- placement ------------------------------------------------------------------------------------

const std::string& THeroPlacement::MapName() const { return m_envir->sMapName; }
std::int32_t THeroPlacement::Width() const { return m_envir->Width(); }
std::int32_t THeroPlacement::Height() const { return m_envir->Height(); }
bool THeroPlacement::CanWalk(std::int32_t x, std::int32_t y) { return m_envir->CanWalk(x, y, false); }

bool THeroPlacement::AddMovingObject(std::int32_t x, std::int32_t y, void* obj) {
  // The pointer must have been turned into void* from an IEngineCompanion*, since a cast back from
  // void* adjusts nothing.
  auto* c = static_cast<IEngineCompanion*>(obj);
  TPlayObject* p = c ? c->AsPlayObject() : nullptr;
  if (!p) return false;
  // Map and cell are written before AddToMap, so the object already knows its place when the map
  // lists it.
  p->m_PEnvir = m_envir;
  p->m_sMapName = m_envir->sMapName;
  p->m_nCurrX = x;
  p->m_nCurrY = y;
  return m_envir->AddToMap(x, y, OS_MOVINGOBJECT, p) != nullptr;
}

IPlacementMap* HeroPlacementOf(TEnvirnoment* envir) {
  if (!envir) return nullptr;
  // The lock covers both the lookup and the creation, so two threads asking for the same new map
  // get one view. Entries are not erased here, so a returned pointer stays usable.
  static std::mutex mu;
  static std::map<TEnvirnoment*, std::unique_ptr<THeroPlacement>> views;
  std::lock_guard<std::mutex> g(mu);
  auto& v = views[envir];
  if (!v) v = std::make_unique<THeroPlacement>(envir);
  return v.get();
}

// ---- the master ------------------------------------------------------------------------------------

bool THeroMasterView::ValidObject() const { return ValidCret(&m_p) && !m_p.m_boGhost; }
const std::string& THeroMasterView::UserID() const { return m_p.m_sUserID; }
const std::string& THeroMasterView::CharName() const { return m_p.m_sCharName; }
const std::string& THeroMasterView::HeroUID() const { return m_p.m_sHeroUID; }
std::int32_t THeroMasterView::SessionID() const { return m_p.m_nSessionID; }
const std::string& THeroMasterView::MapName() const { return m_p.m_sMapName; }
IPlacementMap* THeroMasterView::Envir() { return HeroPlacementOf(m_p.m_PEnvir); }
std::int32_t THeroMasterView::CurrX() const { return m_p.m_nCurrX; }
std::int32_t THeroMasterView::CurrY() const { return m_p.m_nCurrY; }
std::uint8_t THeroMasterView::Direction() const { return m_p.m_btDirection; }
const std::string& THeroMasterView::HomeMap() const { return m_p.m_sHomeMap; }
std::int32_t THeroMasterView::HomeX() const { return m_p.m_nHomeX; }
std::int32_t THeroMasterView::HomeY() const { return m_p.m_nHomeY; }
void THeroMasterView::GetFrontPosition(std::int32_t& x, std::int32_t& y) {
  // The outputs start as the master's own cell, and the player's routine then works on them for a
  // distance of 1.
  x = m_p.m_nCurrX;
  y = m_p.m_nCurrY;
  m_p.GetFrontPosition(x, y, 1);
}

// ---- the factory ------------------------------------------------------------------------------------

std::unique_ptr<IEngineCompanion> THeroFactory::CreateHero() { return std::make_unique<THeroObject>(); }

std::unique_ptr<IEngineCompanion> THeroFactory::CreateHeroFor(IHeroMaster* master) {
  auto hero = std::make_unique<THeroObject>();
  TPlayObject* m = master ? master->AsPlayObject() : nullptr;
  // The loaded record is used up: once the hero has read it, it is released, so a second call for
  // this master yields a hero with nothing loaded. Without a master or a record the hero comes
  // back blank.
  if (m && m->m_HeroRcd) {
    hero->LoadFromRecord(*m->m_HeroRcd, m->m_sHeroUID);
    m->m_HeroRcd.reset();
  }
  // The engine's table is keyed by the master's user id; the hero keeps its own.
  if (m) hero->State().sUserID = m->m_sUserID;
  return hero;
}

std::unique_ptr<IEngineCompanion> THeroFactory::CreateDummy() { return MakeDummyObject(); }

// The quarn:: prefix is needed: a plain AdoptDummy would name this member, not the free function.
IEnginePlayer* THeroFactory::AdoptDummy(std::unique_ptr<IEngineCompanion> obj) { return quarn::AdoptDummy(std::move(obj)); }

IPlacementMap* THeroFactory::FindDummyMap(std::string_view sMapName) {
  TMapManager* maps = EnvirMapManager();
  // An empty name or a missing map manager ends in nullptr before any search.
  return maps && !sMapName.empty() ? DummyPlacementOf(maps->FindMap(std::string(sMapName))) : nullptr;
}

void THeroFactory::SetFormatIds(IEngineCompanion& obj) {
  TPlayObject* p = obj.AsPlayObject();
  if (!p) return;
  // The user id goes into the player before the identity texts are built from it; an empty one
  // leaves the player's own id standing.
  if (!obj.State().sUserID.empty()) p->m_sUserID = obj.State().sUserID;
  p->SetFormatIds();
}

bool THeroFactory::MakeItem(const std::string& sName, const std::string& sTempUserID, TUserItem& item) {
  TItemMagange* im = ItemManager();
  if (!im || !im->CopyToUserItemFromName(sName, item, false)) return false;
  // The owner id is set after the template copy, and not at all when the name could not be made.
  item._TempUserID = sTempUserID;
  return true;
}

void THeroFactory::AddPlayerToMap(std::unique_ptr<IEngineCompanion> obj) {
  if (!obj) return;
  TPlayObject* p = obj->AsPlayObject();
  // The cast is unchecked, so the companion must be a THeroObject; a dummy does not belong here.
  auto* hero = static_cast<THeroObject*>(p);
  hero->PullState();
  // The level's part of the abilities (attack power among them) comes
  // from the level table, as a player's at log-in: a stored record carries
  // none, and without it a hero struck for nothing.
  hero->TakeLevelAbilities();
  TEnvirnoment* envir = p->m_PEnvir;
  obj.release();  // the map's hero list runs it; the ghost path frees it
  // The hero is listed among the live players before its map's world thread can start running it.
  AddLivePlayer(p);
  if (!EnvirAddPlayer(envir, p)) OutErrorLog("hero " + p->m_sCharName + ": its map has no world thread");
}

}  // namespace quarn
