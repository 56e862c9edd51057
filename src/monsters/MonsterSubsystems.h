#pragma once
// The monster subsystem as the world threads call it: the map run's monster
// and NPC stages, the world-thread messages of monsters and NPCs, the map
// membership of monsters and merchants, and the map services it registers
// (waking monsters, copying NPCs onto mirror maps). The program derives its
// IWorldSubsystems from this class.
#include <cstdint>
#include <functional>

#include "world/thread/WorldSubsystems.h"

namespace quarn {

class TEngineRegistries;

class TMonsterSubsystems : public IWorldSubsystems {
 public:
  // Registers the map services and the source of the definitions.
  explicit TMonsterSubsystems(std::function<TEngineRegistries*()> registries);
  ~TMonsterSubsystems() override;

  void MonAssign(TEnvirnoment* envir, TEnvirnoment* source) override;
  void MonManageRun(TEnvirnoment* envir) override;
  void NpcRefresh(TEnvirnoment* envir) override;
  void NpcUpdate(TEnvirnoment* envir) override;
  void FreeSurplusMonsters(TEnvirnoment* envir) override;
  std::int32_t EnvirObjectCount(TEnvirnoment* envir) override;
  std::int32_t EnvirAwakeCount(TEnvirnoment* envir) override;
  std::int32_t EnvirMonsterCount(TEnvirnoment* envir) override;

  void MonGen(TEnvirnoment* envir, const TAddAbilInfo& info) override;
  void ClearMon(TEnvirnoment* envir, const std::string& sName, std::int32_t nCount, bool boNoItem) override;
  IWorldNpc* CreateMerchant(TEnvirnoment* envir, const TNpcSpec& spec) override;
  void ReloadNpc(TEnvirnoment* envir) override;
  void ReloadNpcByID(TEnvirnoment* envir, std::int32_t id) override;
  void DelNpc(IWorldNpc* npc) override;
  bool NpcInit(IWorldNpc* npc) override;
  void AddMon(TEnvirnoment* envir, TCellCreature* mon) override;
  void DelMon(TEnvirnoment* envir, TCellCreature* mon) override;
  void DelMonGen(TEnvirnoment* envir, TCellCreature* mon) override;
  void AddMerchant(TEnvirnoment* envir, TCellCreature* npc) override;
  void DelMerchant(TEnvirnoment* envir, TCellCreature* npc) override;
  void ClearMonByObj(TCellCreature* mon, bool boNoItem) override;
};

}  // namespace quarn
