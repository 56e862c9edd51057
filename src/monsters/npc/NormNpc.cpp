#include "monsters/npc/NormNpc.h"

#include <string_view>

#include "engine/MsgManage.h"
#include "engine/startup/Placeholders.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/NpcCastle.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The move kind of a guild war's dead: a merchant moves so only when it
// may (m_GuildWarDie), and then comes back to life first.
constexpr std::int32_t kGuildWarDieMove = 1101;

// The poison resistance every script NPC is made with.
constexpr std::int32_t kNpcAntiPoison = 99;

// Runs a hook on the installed script host; says once that NPC scripts are
// missing when there is none.
template <class Fn>
void NormNpcToHost(std::string_view what, Fn&& fn) {
  if (INpcScriptHost* h = NpcScriptHost())
    fn(*h);
  else
    NotPresent("NPC scripts", what);
}

}  // namespace

TNormNpc::TNormNpc(std::int32_t nRace) : TAnimalObject(nRace) {
  m_nType = CRET_NPC;
  m_wRaceServer = RC_NPC;
  m_boSuperMan = true;
  m_boStickMode = true;  // pushes, charges and winds leave a script NPC where it stands
  Abil().m_btAntiPoison = kNpcAntiPoison;
  m_nViewRange = 7;
  m_nRunTime = 250;
  m_nNameColor = 250;
}

TNormNpc::~TNormNpc() = default;

void TNormNpc::ClearScript() {
  NormNpcToHost("TNormNpc.ClearScript", [&](INpcScriptHost& h) { h.ClearScript(*this); });
}

void TNormNpc::LoadPlainNpcScript() {
  NormNpcToHost("TNormNpc.LoadNpcScript", [&](INpcScriptHost& h) { h.LoadPlainNpcScript(*this); });
}

void TNormNpc::LoadNpcScript(std::uint8_t /*mode*/) { LoadPlainNpcScript(); }

void TNormNpc::GotoLable(IWorldPlayer* player, const std::string& sLabel) {
  NormNpcToHost("TNormNpc.GotoLable", [&](INpcScriptHost& h) { h.GotoLable(*this, player, sLabel); });
}

std::string TNormNpc::GetLineVariableText(IWorldPlayer* player, const std::string& sText) {
  INpcScriptHost* h = NpcScriptHost();
  return h ? h->GetLineVariableText(*this, player, sText) : sText;
}

void TNormNpc::Initialize() {
  TBaseObject::Initialize();
  if (INpcCastle* castle = m_PEnvir ? NpcCastle() : nullptr)
    if (TUserCastle* c = castle->CastleOfArea(m_PEnvir, m_nCurrX, m_nCurrY)) m_Castle = c;
  if (m_loadData && IsMerchant()) {
    m_loadData = false;
    static_cast<TMerchant*>(this)->LoadUpgradeList();
  }
  // An NPC that found no cell is freed by its caller: nothing to look at.
  if (Placed()) SearchViewRangeNew(0);
}

void TNormNpc::MakeGhost() {
  if (m_boGhost) return;
  TBaseObject::MakeGhost();  // takes it off its cell and tells the viewers
}

TMerchant::TMerchant(std::int32_t nRace) : TNormNpc(nRace) {
  m_wRaceImg = RACE_IMG_SCRIPT_NPC;
  m_wRaceInner = RACE_INNER_MERCHANT;
}

TMerchant::~TMerchant() = default;

bool TMerchant::Operate(TProcessMessage& msg) {
  if (msg.wIdent == RM_CHANGEMAP) {
    uMsg->SendDefMessage(SM_CHANGEMAP, 0, m_nCurrX, m_nCurrY, 0, {});
    return true;
  }
  if (msg.wIdent == RM_CDM_MAPMOVE) {
    const auto x = static_cast<std::int32_t>(msg.nParam1), y = static_cast<std::int32_t>(msg.nParam2);
    const auto kind = static_cast<std::int32_t>(msg.nParam3);
    if (kind == 0) uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, msg.nParam1, 0, 0, {});
    if (x == 0 && y == 0) {
      MapRandomMove(GbkToUtf8(msg.sMsg), kind);
      return true;
    }
    if (kind == kGuildWarDieMove) {
      if (!m_GuildWarDie) return false;
      uMsg->SendMsg(this, RM_CMD_REALIVE, 0, 0, 0, 0, {});
    }
    SpaceMoveNpc(GbkToUtf8(msg.sMsg), x, y, kind);
    return true;
  }
  return TNormNpc::Operate(msg);
}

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
  NormNpcToHost("TMerchant.LoadNpcScript", [&](INpcScriptHost& h) { h.LoadMerchantScript(*this, btMapname); });
}

void TMerchant::LoadNPCData() {
  NormNpcToHost("TMerchant.LoadNPCData", [&](INpcScriptHost& h) { h.LoadNPCData(*this); });
}

void TMerchant::SaveNPCData() {
  NormNpcToHost("TMerchant.SaveNPCData", [&](INpcScriptHost& h) { h.SaveNPCData(*this); });
}

void TMerchant::LoadUpgradeList() {
  NormNpcToHost("TMerchant.LoadUpgradeList", [&](INpcScriptHost& h) { h.LoadUpgradeList(*this); });
}

void TMerchant::RefillGoods(bool boForce) {
  NormNpcToHost("TMerchant.RefillGoods", [&](INpcScriptHost& h) { h.RefillGoods(*this, boForce); });
}

TNormNpc* AsNormNpc(IWorldNpc* npc) { return dynamic_cast<TNormNpc*>(npc); }
TMerchant* AsMerchant(IWorldNpc* npc) { return dynamic_cast<TMerchant*>(npc); }

}  // namespace quarn
