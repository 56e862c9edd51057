#pragma once
// The least of the script NPC (TNormNpc) and the trading NPC (TMerchant)
// that the per-map NPC registry and the world thread need: identity,
// placement, appearance and the hooks the NPC script subsystem fills
// (scripts, goods and the saved state come with it; until then each hook
// logs once that it is not present).
#include <cstdint>
#include <string>

#include "engine/user/EngineRegistries.h"
#include "world/creature/AnimalObject.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

class TNormNpc : public TAnimalObject, public IWorldNpc {
 public:
  explicit TNormNpc(std::int32_t nRace = 0);
  ~TNormNpc() override;

  // ---- IWorldNpc ----
  std::string CharName() const override { return m_sCharName; }
  TEnvirnoment* Envir() const override { return m_PEnvir; }
  void ClearScript() override;
  void LoadNpcScript(std::uint8_t mode) override;
  void GotoLable(IWorldPlayer* player, const std::string& sLabel) override;
  // Ghost: off its cell, seen no more.
  void MakeGhost() override;

  // Places it on its cell (the base's Initialize).
  void Initialize() override { TBaseObject::Initialize(); }
  bool Placed() const { return !m_boAddtoMapSuccess; }

  std::int32_t m_nFlag = 0;
  std::string m_sScript;
  std::string m_sFilePath;
  bool m_boIsQuest = false;
  bool m_boIsSys = false;
};

class TMerchant : public TNormNpc, public IEngineMerchant {
 public:
  explicit TMerchant(std::int32_t nRace = 0);

  // ---- IEngineMerchant ----
  std::int32_t MerchantIdx() const override { return m_nIdx; }
  const std::string& MerchantUserID() const override { return m_sUserID; }

  virtual void LoadNPCData();
  virtual void SaveNPCData();
  virtual void RefillGoods(bool boForce);

  bool FSaveGoodsRun = false;  // keeps refillable saved goods
};

// The NPC behind an IWorldNpc, when it is one of these classes.
TNormNpc* AsNormNpc(IWorldNpc* npc);
TMerchant* AsMerchant(IWorldNpc* npc);

}  // namespace quarn
