#pragma once
// The companion factory the user engine's hero service uses: it makes hero
// objects (filled from the master's loaded record), places them on maps
// and hands them to their map's world thread; and the views of a master
// and a map that the service works with.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/user/Companions.h"

namespace quarn {

class TEnvirnoment;
class TPlayObject;

// A map as hero placement sees it.
class THeroPlacement final : public IPlacementMap {
 public:
  explicit THeroPlacement(TEnvirnoment* envir) : m_envir(envir) {}
  const std::string& MapName() const override;
  std::int32_t Width() const override;
  std::int32_t Height() const override;
  bool CanWalk(std::int32_t x, std::int32_t y) override;
  // obj is the companion being placed (IEngineCompanion*).
  bool AddMovingObject(std::int32_t x, std::int32_t y, void* obj) override;
  TEnvirnoment* Envir() const { return m_envir; }

 private:
  TEnvirnoment* m_envir;
};

// One placement view per map, kept for the life of the process.
IPlacementMap* HeroPlacementOf(TEnvirnoment* envir);

// A player as the hero service sees a master.
class THeroMasterView final : public IHeroMaster {
 public:
  explicit THeroMasterView(TPlayObject& p) : m_p(p) {}
  bool ValidObject() const override;
  TPlayObject* AsPlayObject() override { return &m_p; }
  const std::string& UserID() const override;
  const std::string& CharName() const override;
  const std::string& HeroUID() const override;
  std::int32_t SessionID() const override;
  const std::string& MapName() const override;
  IPlacementMap* Envir() override;
  std::int32_t CurrX() const override;
  std::int32_t CurrY() const override;
  std::uint8_t Direction() const override;
  const std::string& HomeMap() const override;
  std::int32_t HomeX() const override;
  std::int32_t HomeY() const override;
  void GetFrontPosition(std::int32_t& x, std::int32_t& y) override;

 private:
  TPlayObject& m_p;
};

class THeroFactory final : public ICompanionFactory {
 public:
  std::unique_ptr<IEngineCompanion> CreateHero() override;
  std::unique_ptr<IEngineCompanion> CreateHeroFor(IHeroMaster* master) override;
  // Dummy players (src/companions/dummy/).
  std::unique_ptr<IEngineCompanion> CreateDummy() override;
  IEnginePlayer* AdoptDummy(std::unique_ptr<IEngineCompanion> obj) override;
  IPlacementMap* FindDummyMap(std::string_view sMapName) override;
  bool MakeItem(const std::string& sName, const std::string& sTempUserID, TUserItem& item) override;
  void AddPlayerToMap(std::unique_ptr<IEngineCompanion> obj) override;
  // A placed dummy's identity texts follow the user id it logs on with.
  void SetFormatIds(IEngineCompanion& obj) override;
};

}  // namespace quarn
