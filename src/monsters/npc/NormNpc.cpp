#include "monsters/npc/NormNpc.h"

#include "engine/startup/Placeholders.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/maps/Envir.h"

namespace quarn {

TNormNpc::TNormNpc(std::int32_t nRace) : TAnimalObject(nRace) {
  m_nType = CRET_NPC;
  m_wRaceServer = RC_NPC;
  m_boSuperMan = true;
  m_nViewRange = 7;
  m_nRunTime = 250;
}

TNormNpc::~TNormNpc() = default;

void TNormNpc::ClearScript() { NotPresent("NPC scripts", "TNormNpc.ClearScript"); }

void TNormNpc::LoadNpcScript(std::uint8_t /*mode*/) { NotPresent("NPC scripts", "TNormNpc.LoadNpcScript"); }

void TNormNpc::GotoLable(IWorldPlayer* /*player*/, const std::string& /*sLabel*/) {
  NotPresent("NPC scripts", "TNormNpc.GotoLable");
}

void TNormNpc::MakeGhost() {
  if (m_boGhost) return;
  TBaseObject::MakeGhost();
  if (m_PEnvir && m_PEnvir->OnOwnerThread()) DisappearA();
}

TMerchant::TMerchant(std::int32_t nRace) : TNormNpc(nRace) { m_wRaceInner = RACE_INNER_MERCHANT; }

void TMerchant::LoadNPCData() { NotPresent("NPC scripts", "TMerchant.LoadNPCData"); }
void TMerchant::SaveNPCData() { NotPresent("NPC scripts", "TMerchant.SaveNPCData"); }
void TMerchant::RefillGoods(bool) { NotPresent("NPC scripts", "TMerchant.RefillGoods"); }

TNormNpc* AsNormNpc(IWorldNpc* npc) { return dynamic_cast<TNormNpc*>(npc); }
TMerchant* AsMerchant(IWorldNpc* npc) { return dynamic_cast<TMerchant*>(npc); }

}  // namespace quarn
