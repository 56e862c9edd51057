#pragma once
// TPetManager: the pets of one player (m_Pets), in one ordered list. A pet's
// position is its index in the list; its run-time identity is its
// m_sUserID; its persistent identity is its GUID. The manager creates pets
// (from a monster definition, a stored record or a pet item), summons and
// withdraws them, releases them or turns them back into their item, runs
// the summoned ones and saves them. It has no lock: it belongs to the world
// thread of its owner's map.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/records/PetData.h"
#include "player/PlayPets.h"

namespace quarn {

class TBaseObject;
class TMonsterTable;
struct TGameConfig;
class TPetObject;
class TPlayObject;
class TUserItem;
struct TMonInfo;

class TPetManager final : public IPlayerPets {
 public:
  // The custom monster race, the only one a pet can be made of.
  static constexpr std::int32_t kPetRace = 999;
  // The item class of pet items.
  static constexpr std::int32_t kPetItemStdMode = 999;
  // The item values that carry a pet (GUID groups, rebirth level, level,
  // experience high and low) and the added value that marks it.
  static constexpr std::int32_t kValGuid0 = 33, kValReLevel = 37, kValLevel = 38, kValExpHi = 17, kValExpLo = 18;
  static constexpr std::int32_t kAddValHasPet = 18;

  explicit TPetManager(TPlayObject& Player);
  ~TPetManager() override;
  TPetManager(const TPetManager&) = delete;
  TPetManager& operator=(const TPetManager&) = delete;

  void Clear();
  bool CreatePet(const TMonInfo* Monster, std::int32_t nLevel, const std::string& sUserID, std::int32_t nReLevel,
                 std::int64_t nExp);
  bool CreatePet(const TMonInfo* Monster, const TPetData* PetRcd);
  bool CreatePetByItem(TUserItem* UserItem) override;
  void InitPlayerPet(const TPetData& PetRcd, bool boClear);
  void LoadPets() override;
  void CallPet(std::int32_t nPetIdx);
  void ReCallPet(std::int32_t nPetIdx) override;
  void uReCallPet(std::int32_t nPetIdx);
  void DeletePet(std::int32_t nPetIdx, bool boToItem);
  void UnRecallPets(const std::string& sMasterUserID);
  void RetractAll() override;
  void PetsRun() override;
  Tick RunDue(Tick now) override;
  void SavePets(bool boForce);
  TPetObject* GetPet(std::int32_t nIndex) const;
  std::int32_t GetPetCount() override;
  std::int32_t GetAlivePetCount() const;
  std::int32_t GetRecallPetCount() const;
  static std::string ForceHexStr(const std::string& avSrc);
  void SetPetShowMode(std::int32_t) {}

  // The position of a pet in the list, or -1.
  std::int32_t IndexOf(const TPetObject* pet) const;
  std::size_t ListSize() const { return m_PetList.size(); }
  TPlayObject& Owner() const { return m_Owner; }

 private:
  std::int32_t CountLive(bool (*pred)(const TPetObject&)) const;
  // The pet kind of a pet item definition, with the refusal texts; nullptr
  // when refused (silently at the pet limit).
  const TMonInfo* PetItemMonster(std::int32_t nItemIdx, std::shared_ptr<const TMonsterTable>& keep);
  void SetupFromMonster(TPetObject& pet, const TMonInfo& Monster);
  // Steps after a pet is set up: the recalculation, the texts, the label and
  // the client's pet list entry.
  void AnnounceNewPet(TPetObject& pet);
  void SendOwner(const std::string& sText);
  // Leaves the list and is freed 30 s later.
  void FreePet(std::size_t index);
  bool IsPetMonster(const TMonInfo& Monster);
  void FillPetItem(const TPetObject& pet, TUserItem& item) const;

  TPlayObject& m_Owner;
  std::vector<std::unique_ptr<TPetObject>> m_PetList;
};

// The owner's pet manager, or nullptr.
TPetManager* PetManagerOf(TPlayObject& owner);
// Replaces %pet, %pos and %count of a pet text (ASCII case ignored); a
// negative count leaves %count.
std::string PetText(std::string sText, const std::string& sPet, std::int64_t nPos, std::int64_t nCount = -1);
// Replaces every occurrence of a placeholder, ASCII case ignored.
std::string PetTextReplace(const std::string& s, std::string_view key, const std::string& value);
// The settings in use (their defaults before any are published).
const TGameConfig& PetCfg();
// A monster definition by index; `keep` holds the table it lives in.
const TMonInfo* PetMonInfo(std::int32_t nMonIdx, std::shared_ptr<const TMonsterTable>& keep);

}  // namespace quarn
