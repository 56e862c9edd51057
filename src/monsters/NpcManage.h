#pragma once
// TNpcManage: one map's NPC registry: its merchants and its other script
// NPCs (owned), the look-ups by NPC index, id text, name and cell, script
// reloads, the goods refill of the map cycle and the dead-effect merchant
// of a spawn entry. Runs on the map's world thread; m_Lock guards both
// lists (re-entrant).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Locks.h"

namespace quarn {

class IWorldNpc;
class TBaseObject;
class TEnvirnoment;
class TMerchant;
class TNormNpc;
class TMonGenInfo;

// The reserved NPC indexes of a world thread's function and manager NPCs.
constexpr std::int32_t kFunctionNpcIdx = 999999999;
constexpr std::int32_t kManageNpcIdx = 999999996;
// Interval of the goods refill (ms).
constexpr std::uint64_t kGoodsRefillMs = 30000;

class TNpcManage {
 public:
  explicit TNpcManage(TEnvirnoment* envir);
  ~TNpcManage();
  TNpcManage(const TNpcManage&) = delete;
  TNpcManage& operator=(const TNpcManage&) = delete;

  void AddMerchant(TMerchant* merchant);  // owned from now on
  void AddNpc(TNormNpc* npc);             // owned from now on
  // Drops the last occurrence of the merchant (no longer owned here).
  void DelNpc(TMerchant* merchant);
  void MerchantInitialize();
  void NPCinitialize();
  void MerchantSave();

  IWorldNpc* FindMerchant(std::int32_t nIdx);
  IWorldNpc* FindMerchant(const std::string& sID);
  TMerchant* FindMerchantByName(const std::string& sName);
  TNormNpc* FindNpc(std::int32_t nIdx);
  TNormNpc* FindNpc(const std::string& sName);

  void RefreshNPC();
  void ReloadNpc(std::int32_t nIdx);
  void ReloadNpc();
  // Merchants within 9 cells of the player on both axes.
  void ReloadNpc(TBaseObject* player);
  void Update();
  void AddDeadEffect(const std::string& sMonName, const TMonGenInfo& entry);
  // The world thread's TM_NPCINIT for a merchant: placed (or hidden) ones
  // join this registry, appear and join the engine's merchant list; false:
  // the caller frees it.
  bool InitDeadEffect(TMerchant* merchant);
  // The work of TM_NPCINIT: InitDeadEffect with m_loadData set around the
  // merchant's Initialize (which then loads its upgrade list).
  bool InitNpcMsg(TMerchant* merchant);

  std::int32_t MerchantCount();
  std::int32_t NpcCount();
  // Whether the registry holds this creature (either list).
  bool Holds(const void* obj);

  bool m_bRefresh = false;
  std::uint64_t FUpdateTick = 0;
  TEnvirnoment* m_pEnvir;

 private:
  std::vector<TMerchant*> MerchantsCopy();
  TMyLock m_Lock{"NpcManage"};
  std::vector<TMerchant*> m_MerchantList;
  std::vector<TNormNpc*> QuestNPCList;
};

}  // namespace quarn
