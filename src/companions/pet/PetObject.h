#pragma once
// TPetObject: a configurable monster that a player keeps for good. It has a
// persistent identity (m_sPetGUID), a level and experience of its own,
// equipment, script variables and script attributes, and a save record
// sent through the database-server link. It is not a spawned monster of its
// map: it lives in its owner's pet list and stands on the map only while
// summoned; its run is driven from the owner's run, so everything here
// happens on the world thread of the owner's map.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/records/AddAbility.h"
#include "foundation/records/PetData.h"
#include "monsters/CustomMon.h"
#include "player/PlayScriptAtts.h"

namespace quarn {

class TPlayObject;
struct TPetLevelRecord;


class TPetObject : public TCustomMon {
 public:
  // Pet states (m_nState).
  static constexpr std::uint8_t kIdle = 0, kSummoned = 1, kDead = 2;
  // Save flags (m_nFlag).
  static constexpr std::uint8_t kFlagNew = 1, kFlagReady = 0, kFlagSaved = 2;
  // HP a revival gives when none is asked for.
  static constexpr std::int64_t kReAliveHP = 15;
  // The people effect of a level gain.
  static constexpr const char* kLevelUpEffect = "4012";

  explicit TPetObject(std::int32_t nRace = 0);
  ~TPetObject() override;

  void Run() override;
  void Die() override;
  void RecalcAbilitys(bool boFlag = false) override;

  // The owning player while it is a live object, else nullptr.
  TPlayObject* Owner() const;
  // The pet's position in its owner's list, or -1.
  std::int32_t OwnerPosition() const;

  using TCustomMon::ReAlive;
  void ReAlive(TBaseObject* avOwner, std::int64_t nHP);
  void RecalcLevelAbilitys();
  void RecalcBodyItemAbilitys();
  void RecalcScritpAbil(int n = 0);
  bool AddAbilByItem(std::int32_t nItemIdx, bool boAddToAbil);
  void GetExp(std::int64_t dwExp);
  void HasLevelUp(bool boShowEffect);
  bool TakeOnItems(const std::string& sItems);
  void TaskOffAll();
  void TaskOffItem(const std::string& sItemName);
  std::string GetEquipList() const;
  std::string GetEquipNameList() const;
  void Recall();
  void UnRecall();
  void SetMon(std::int32_t nMonIdx);
  void SaveToDB();
  bool MakeSaveRcd(TBaseObject* Owner, TPetData& PetRcd);
  void UpdateSaveTick();
  void SendKFPetDB() {}

  // The variables as the record carries them, and back (see PetVars.h).
  std::string VarStr() const;

  std::string m_sPetGUID;
  std::int32_t m_nReLevel = 0;
  std::int32_t m_nBonusPoint = 0;
  std::string m_sFeature;
  std::int32_t m_nMonID = 0;
  std::int32_t m_nPetIdx = 0;
  std::int32_t m_nDelete = 0;
  std::vector<std::int32_t> m_EquipList;
  std::map<std::string, std::string> m_VarList;
  TAddAbility m_ItemAbil{};
  bool m_boRecal = false;
  bool m_boFullHP = false;
  std::uint8_t m_nState = kIdle;
  std::uint64_t m_nUnRecallTick = 0;
  std::uint8_t m_nFlag = kFlagNew;
  std::uint64_t m_nSaveTick = 0;
  std::uint8_t m_nRetrySaveCount = 0;
  TScriptAttList m_ScriptAttList;
  // The script actions' view of this pet, made on first use by the link
  // between scripts and pets (it lives as long as the pet).
  std::shared_ptr<void> m_ScriptView;

 private:
  TPlayObject* OwnerHere() const;
  void SearchFromOwnerThread();
  void SendFeature();
};

}  // namespace quarn
