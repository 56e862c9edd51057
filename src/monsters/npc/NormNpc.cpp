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
  m_nNameColor = 250;
}

TNormNpc::~TNormNpc() = default;

void TNormNpc::ClearScript() {
  if (INpcScriptHost* h = NpcScriptHost())
    h->ClearScript(*this);
  else
    NotPresent("NPC scripts", "TNormNpc.ClearScript");
}

void TNormNpc::LoadPlainNpcScript() {
  if (INpcScriptHost* h = NpcScriptHost())
    h->LoadPlainNpcScript(*this);
  else
    NotPresent("NPC scripts", "TNormNpc.LoadNpcScript");
}

void TNormNpc::LoadNpcScript(std::uint8_t /*mode*/) { LoadPlainNpcScript(); }

void TNormNpc::GotoLable(IWorldPlayer* player, const std::string& sLabel) {
  if (INpcScriptHost* h = NpcScriptHost())
    h->GotoLable(*this, player, sLabel);
  else
    NotPresent("NPC scripts", "TNormNpc.GotoLable");
}

void TNormNpc::MakeGhost() {
  if (m_boGhost) return;
  TBaseObject::MakeGhost();
  if (m_PEnvir && m_PEnvir->OnOwnerThread()) DisappearA();
}

TMerchant::TMerchant(std::int32_t nRace) : TNormNpc(nRace) { m_wRaceInner = RACE_INNER_MERCHANT; }

TMerchant::~TMerchant() = default;

void TMerchant::ClearScript() {
  TNormNpc::ClearScript();
  m_RefillGoodsList.clear();
}

void TMerchant::LoadNpcScript(std::uint8_t mode) {
  if (m_boPlainScript)
    LoadPlainNpcScript();
  else
    LoadMerchantScript(mode != 0);
}

void TMerchant::LoadMerchantScript(bool btMapname) {
  if (INpcScriptHost* h = NpcScriptHost())
    h->LoadMerchantScript(*this, btMapname);
  else
    NotPresent("NPC scripts", "TMerchant.LoadNpcScript");
}

void TMerchant::LoadNPCData() {
  if (INpcScriptHost* h = NpcScriptHost())
    h->LoadNPCData(*this);
  else
    NotPresent("NPC scripts", "TMerchant.LoadNPCData");
}

void TMerchant::SaveNPCData() {
  if (INpcScriptHost* h = NpcScriptHost())
    h->SaveNPCData(*this);
  else
    NotPresent("NPC scripts", "TMerchant.SaveNPCData");
}

void TMerchant::RefillGoods(bool boForce) {
  if (INpcScriptHost* h = NpcScriptHost())
    h->RefillGoods(*this, boForce);
  else
    NotPresent("NPC scripts", "TMerchant.RefillGoods");
}

TNormNpc* AsNormNpc(IWorldNpc* npc) { return dynamic_cast<TNormNpc*>(npc); }
TMerchant* AsMerchant(IWorldNpc* npc) { return dynamic_cast<TMerchant*>(npc); }

}  // namespace quarn
