#pragma once
// The owners the player and companion actions reach through narrow doors:
// the title manager, the pet system and the dummy players. Each owner
// installs its door at start-up; until then an action of its family logs
// once "<subsystem> not present" and does nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/records/DBRequests.h"

namespace quarn {

class TBaseObject;
class TPlayObject;
class TScriptAttList;
class TUserItem;

// ---- titles ---------------------------------------------------------------------
// The title manager of a player or hero (titles are item definitions,
// known by their item index).
class IScriptTitles {
 public:
  virtual ~IScriptTitles() = default;
  // Whether the owner holds the title with that item index.
  virtual bool Has(TPlayObject& owner, std::int32_t nIdx) = 0;
  // Adds the title by name; false when refused.
  virtual bool Add(TPlayObject& owner, const std::string& sName) = 0;
  virtual void Delete(TPlayObject& owner, std::int32_t nIdx) = 0;
  virtual void Clear(TPlayObject& owner) = 0;
  virtual void Save(TPlayObject& owner) = 0;
  virtual void Active(TPlayObject& owner, std::int32_t nIdx) = 0;
  // Recalculates what the titles add to the abilities.
  virtual void SysRecalcAbilitys(TPlayObject& owner) = 0;
  // The title message of a hero's master's client (code: what happened).
  virtual void SendHeroMsg(TPlayObject& hero, std::int32_t nCode) = 0;
  // The item index of the title worn; -1 when none is worn.
  virtual std::int32_t CurrTitleIdx(TPlayObject& /*owner*/) { return -1; }
};
void SetScriptTitles(IScriptTitles* titles);
IScriptTitles* ScriptTitles();

// ---- pets -----------------------------------------------------------------------
// One pet as the actions see it.
class IScriptPet {
 public:
  virtual ~IScriptPet() = default;
  // The pet creature: name, abilities, death flag, last attacker.
  virtual TBaseObject& Body() = 0;
  // 0 idle, 1 summoned, 2 dead.
  virtual std::int32_t State() const = 0;
  // The rebirth level (m_nReLevel).
  virtual std::int32_t& ReLevel() = 0;
  // The experience level `nLevel` needs (the pet level table's formula
  // for this pet's kind and rebirth level).
  virtual std::int64_t LevelMaxExp(std::int32_t nLevel) = 0;
  virtual void ReAlive(TPlayObject& owner, std::int32_t nHP) = 0;
  virtual void TakeOnItems(const std::string& sNames) = 0;  // names separated by "#"
  virtual void TaskOffAll() = 0;
  virtual void TaskOffItem(const std::string& sName) = 0;
  virtual std::string GetEquipNameList() = 0;  // joined with "#"
  // Recalculates, refills HP, shows the level effect, runs "@PetLevelUp".
  virtual void HasLevelUp(bool boShow) = 0;
  virtual void GetExp(std::uint32_t nExp) = 0;
  virtual void SetMon(std::int32_t nMonIdx) = 0;
  virtual TScriptAttList& ScriptAttList() = 0;
  virtual void RecalcAbilitys(bool boSend) = 0;
  virtual void DelCMAttack(std::int32_t nId) = 0;
  // The appearance of the pet's monster definition, -1 without one.
  virtual std::int32_t DefinitionAppr() { return -1; }
  // Adds a custom attack (TCustomMon.AddCMAttack); false when refused.
  virtual bool AddCMAttack(std::int32_t /*nId*/) { return false; }
};

// The pet system: each player's pet manager (m_Pets), on the player's
// thread.
class IScriptPets {
 public:
  virtual ~IScriptPets() = default;
  // Whether the player has a pet manager.
  virtual bool HasPets(TPlayObject& owner) = 0;
  // The pet at a position, or nullptr.
  virtual IScriptPet* GetPet(TPlayObject& owner, std::int32_t nPos) = 0;
  // A new pet of that monster kind (the pet limit, unsuitable monsters and
  // "@GetNewPet" are the manager's).
  virtual void CreatePet(TPlayObject& owner, const std::string& sMonName, std::int32_t nLevel) = 0;
  // Releases the pet; boToItem turns it back into its pet item.
  virtual void DeletePet(TPlayObject& owner, std::int32_t nPos, bool boToItem) = 0;
  virtual void ReCallPet(TPlayObject& owner, std::int32_t nPos) = 0;
  virtual void uReCallPet(TPlayObject& owner, std::int32_t nPos) = 0;
  // Hatches a pet from a bag item (the manager reports a refusal); true
  // when the pet was made.
  virtual bool CreatePetByItem(TPlayObject& /*owner*/, TUserItem& /*item*/) { return false; }
  // The pet level table's egg update; true when the item changed.
  virtual bool UpdatePetEggAttr(TUserItem& /*item*/, std::int32_t /*nLevel*/, std::int32_t /*nReLevel*/,
                                std::int64_t /*nExp*/) {
    return false;
  }
};
void SetScriptPets(IScriptPets* pets);
IScriptPets* ScriptPets();

// ---- dummy players --------------------------------------------------------------
// What DUMMYLOGON writes into the settings.
struct TDummyLoginSettings {
  std::int32_t nDummyLoginRand = 0;
  std::int32_t nDummyJob = 0;
  std::int32_t nDummyLoginTime = 3;
  std::int32_t nDummyLoginCount = 0;
};

struct TScriptDummies {
  // The user engine's pending log-ons.
  std::function<bool(const std::string& sCharName)> FindDummyLogon;
  std::function<void(const TDummyLogon&)> AddDummyLogon;
  // The candidate names (g_sDummyNameList).
  std::function<std::vector<std::string>()> DummyNameList;
  // The log-on settings, through the settings store to the dummy service.
  std::function<void(const TDummyLoginSettings&)> SetLoginSettings;
  // The dummy object's own steps: its walk to (x, y) on its map, and its
  // settings loaded from a file (full path).
  std::function<void(TPlayObject& dummy, std::int32_t nX, std::int32_t nY)> AutoGoToXY;
  std::function<void(TPlayObject& dummy, const std::string& sPath)> LoadConfig;
};
void SetScriptDummies(TScriptDummies dummies);
// The dummy object's own steps (AutoGoToXY, LoadConfig), installed by the
// companions apart from the rest: they are used when SetScriptDummies
// left them empty.
void SetScriptDummySteps(std::function<void(TPlayObject&, std::int32_t, std::int32_t)> autoGoToXY,
                         std::function<void(TPlayObject&, const std::string&)> loadConfig);

// The file a dummy's settings are loaded from, relative to the
// environment directory (backslash separated): the name as the script wrote it
// and the NPC's script folder (relative to the same directory). A drive
// path gives an empty name (files lie under the environment directory).
std::string DummyConfigName(const std::string& sName, const std::string& sNpcFilePath);

}  // namespace quarn
