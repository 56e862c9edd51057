#pragma once
// The engine's definition tables: monster definitions by name and number,
// custom monster attacks, skill definitions, the live merchants, the routes
// from custom client message ids to merchants and the user command list.
//
// The loaders build the monster, attack and skill tables aside and publish
// them whole (readers on every world thread keep the copy they took); the
// merchant list and the message routes change while the game runs and are
// guarded by their own locks.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/globals/StringLists.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/records/MonInfo.h"

namespace quarn {

struct TCustomMonAttack;  // a custom monster attack (monster subsystem), key nID

// A merchant as the engine's registry sees it (the NPC layer implements it).
class IEngineMerchant {
 public:
  virtual ~IEngineMerchant() = default;
  virtual std::int32_t MerchantIdx() const = 0;            // m_nIdx
  virtual const std::string& MerchantUserID() const = 0;   // m_sUserID
};

// Monster definitions in load order, found by exact name.
class TMonsterTable {
 public:
  // False (and "Key重复" logged) for a name already present.
  bool Add(std::shared_ptr<const TMonInfo> info);
  const TMonInfo* Find(std::string_view sName) const;
  // Walking from the last entry down: the first with that number.
  const TMonInfo* FindByIdx(std::int32_t nIdx) const;
  std::size_t Count() const { return m_Order.size(); }
  // Every definition in load order.
  const std::vector<std::shared_ptr<const TMonInfo>>& Entries() const { return m_Order; }

 private:
  std::vector<std::shared_ptr<const TMonInfo>> m_Order;
  std::unordered_map<std::string, std::size_t> m_ByName;
};

using TCustomMonAttackTable = std::unordered_map<std::int32_t, std::shared_ptr<const TCustomMonAttack>>;
using TMagicTable = std::vector<std::shared_ptr<const TMagic>>;

class TEngineRegistries {
 public:
  TEngineRegistries();
  ~TEngineRegistries();

  // --- publishing (loaders) ---
  void SetMonsterList(std::shared_ptr<const TMonsterTable> t);
  void SetCustomMonAttackList(std::shared_ptr<const TCustomMonAttackTable> t);
  // Publishes copies of the given definitions into their records (ids keep
  // their records; learned skills follow the new contents).
  void SetMagicList(std::shared_ptr<const TMagicTable> t);
  std::shared_ptr<const TMonsterTable> MonsterList() const;

  // --- monster definitions ---
  std::int32_t GetMonRace(std::string_view sMonName) const;  // -1: unknown
  std::int32_t GetMonID(std::string_view sMonName) const;    // -1: unknown
  // The definition stays valid while the caller holds the table (MonsterList()).
  const TMonInfo* GetMonInfo(std::string_view sMonName) const;
  const TMonInfo* GetMonInfo(std::int32_t nMonIdx) const;
  std::string GetMonNameFromID(std::int32_t nMonID) const;
  const TCustomMonAttack* GetCMAttack(std::int32_t nID) const;

  // --- skills ---
  const TMagic* FindMagic(std::string_view sMagicName) const;  // ASCII case ignored
  const TMagic* FindMagic(std::int32_t nMagIdx) const;
  // The magic records (the magic table loader publishes here).
  TMagicRegistry& Magics() { return m_Magics; }
  const TMagicRegistry& Magics() const { return m_Magics; }

  // --- merchants ---
  void AddMerchant(IEngineMerchant* Merchant);
  void DelMerchant(IEngineMerchant* Merchant);
  IEngineMerchant* FindMerchant(std::int32_t nIdx) const;
  IEngineMerchant* FindMerchant(std::string_view sUserID) const;  // exact
  std::size_t MerchantCount() const;
  // Runs fn on the merchant list with its lock held (the merchant reload
  // marks, matches and sweeps in one hold; AddMerchant waits meanwhile).
  void WithMerchantList(const std::function<void(std::vector<IEngineMerchant*>& list)>& fn);

  // --- custom client message routes ---
  // False when no merchant has that number (nothing added) or when the id
  // is registered already ("Key重复" logged, nothing changed).
  bool AddNPCMessage(std::int32_t nMsgId, std::int32_t nNPCIdx);
  std::int32_t GetNPCIdxByMsgID(std::int32_t nMsgId) const;  // 0: none

  // --- user command list (created on first use, kept for the engine's life) ---
  TLockedStringList& GetUserCMDlst();

 private:
  // The published tables; replaced whole, read through a copied handle.
  std::shared_ptr<const TMonsterTable> m_MonsterList;
  std::shared_ptr<const TCustomMonAttackTable> m_CustomMonAttackList;
  TMagicRegistry m_Magics;

  mutable std::mutex m_MerchantLock;
  std::vector<IEngineMerchant*> m_MerchantList;

  mutable std::mutex m_NPCMessageLock;
  std::unordered_map<std::int32_t, std::int32_t> m_NPCMessage;

  std::once_flag m_CmdOnce;
  std::unique_ptr<TLockedStringList> FUserCMDlst;
};

}  // namespace quarn
