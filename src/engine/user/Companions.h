#pragma once
// Heroes and dummy players as the user engine sees them. Their behaviour
// once placed belongs to the companion subsystem, which implements these
// interfaces; the engine creates, places, registers and records them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Clock.h"

namespace quarn {

class IEnginePlayer;
class TPlayObject;
class TUserItem;
struct THumDataInfo;

// A map as placement sees it.
class IPlacementMap {
 public:
  virtual ~IPlacementMap() = default;
  virtual const std::string& MapName() const = 0;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  virtual bool CanWalk(std::int32_t x, std::int32_t y) = 0;  // CanWalk(x, y, false)
  // AddToMap(x, y, OS_MOVINGOBJECT, obj); false when refused.
  virtual bool AddMovingObject(std::int32_t x, std::int32_t y, void* obj) = 0;
};

// The fields the engine reads and sets on a hero or a dummy player.
struct TCompanionState {
  std::string sUserID;
  std::string sAccount;
  std::string sCharName;
  std::string sMapName;
  std::string sIPaddr;
  IPlacementMap* pEnvir = nullptr;  // m_PEnvir
  std::int32_t nCurrX = 0, nCurrY = 0;
  std::uint8_t btDirection = 0, btJob = 0, btGender = 0;
  std::int32_t nLevel = 0;
  std::int64_t nHP = 0, nMP = 0, nMaxHP = 0, nMaxMP = 0, nExp = 0, nMaxExp = 0;
  std::int32_t nWeight = 0, nMaxWeight = 0;
  bool boCoolEye = false;
  std::uint8_t btCoolEye = 0;  // chance in percent of a dummy's cool eye
  Tick dwWalkWait = 0;
  std::int32_t nWalkStep = 0, nNextHitTime = 0, nWalkSpeed = 0;
  bool boAddtoMapSuccess = false;  // Initialize could not place it
};

class IEngineCompanion {
 public:
  virtual ~IEngineCompanion() = default;
  virtual bool ValidObject() const = 0;
  virtual TCompanionState& State() = 0;
  virtual TPlayObject* AsPlayObject() = 0;
  virtual void CopyWorkAbil() = 0;  // m_WAbil := m_Abil
  virtual void AddItemToBag(std::unique_ptr<TUserItem> item) = 0;
  virtual void RecalcAbilitys() = 0;  // RecalcAbilitys(true)
  virtual void LoadVarList() = 0;
  virtual void Initialize() = 0;  // places it when it can; sets boAddtoMapSuccess when not
  // MakeSaveRcd with boIsHero set; false when it cannot.
  virtual bool MakeSaveRcd(THumDataInfo& rcd) = 0;
};

// A hero's master.
class IHeroMaster {
 public:
  virtual ~IHeroMaster() = default;
  virtual bool ValidObject() const = 0;
  virtual TPlayObject* AsPlayObject() = 0;
  virtual const std::string& UserID() const = 0;
  virtual const std::string& CharName() const = 0;
  virtual const std::string& HeroUID() const = 0;  // m_sHeroUID
  virtual std::int32_t SessionID() const = 0;
  virtual const std::string& MapName() const = 0;
  virtual IPlacementMap* Envir() = 0;
  virtual std::int32_t CurrX() const = 0;
  virtual std::int32_t CurrY() const = 0;
  virtual std::uint8_t Direction() const = 0;
  virtual const std::string& HomeMap() const = 0;
  virtual std::int32_t HomeX() const = 0;
  virtual std::int32_t HomeY() const = 0;
  // The cell in front of it at distance 1.
  virtual void GetFrontPosition(std::int32_t& x, std::int32_t& y) = 0;
};

// Makes the objects (the companion subsystem installs one).
class ICompanionFactory {
 public:
  virtual ~ICompanionFactory() = default;
  virtual std::unique_ptr<IEngineCompanion> CreateHero() = 0;
  // A hero for that master (filled from the master's loaded record, if any).
  virtual std::unique_ptr<IEngineCompanion> CreateHeroFor(IHeroMaster* /*master*/) { return CreateHero(); }
  virtual std::unique_ptr<IEngineCompanion> CreateDummy() = 0;
  // Fills an item from a standard item name (tagged for the hero); false when none.
  virtual bool MakeItem(const std::string& sName, const std::string& sTempUserID, TUserItem& item) = 0;
  // m_PEnvir.AddPlayer(hero, true): the map's world thread takes the object over.
  virtual void AddPlayerToMap(std::unique_ptr<IEngineCompanion> obj) = 0;
  // m_formatId and m_EnformatId of a dummy, as for players.
  virtual void SetFormatIds(IEngineCompanion& /*obj*/) {}
  // A placed dummy (CreateDummy's object) as an online player the engine
  // lists and starts; nullptr when it cannot be one.
  virtual IEnginePlayer* AdoptDummy(std::unique_ptr<IEngineCompanion> /*obj*/) { return nullptr; }
  // The map of that name as dummy placement sees it (nullptr: no such map).
  virtual IPlacementMap* FindDummyMap(std::string_view /*sMapName*/) { return nullptr; }
};

}  // namespace quarn
