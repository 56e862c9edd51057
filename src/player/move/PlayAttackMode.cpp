// The player's attack-mode switch (CM_CHANGEATTACKMODE and the scripts'
// "CHANGEATTACKMODE"): the settings' mode mask, the map's ban, a running
// forced mode, the client's SM_CHANGEATTACKMODE, the map's "@AttackMode"
// label and the notice naming the new mode.
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "world/creature/CreatureRelations.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The notice text of each mode, from the text settings.
const std::string& AttackModeText(const TGameConfig& c, std::uint8_t mode) {
  switch (mode) {
    case HAM_ALL: return c.sAttackModeOfAll;
    case HAM_PEACE: return c.sAttackModeOfPeaceful;
    case HAM_DEAR: return c.sAttackModeOfDear;
    case HAM_MASTER: return c.sAttackModeOfMaster;
    case HAM_GROUP: return c.sAttackModeOfGroup;
    case HAM_GUILD: return c.sAttackModeOfGuild;
    case HAM_PKATTACK: return c.sAttackModeOfRedWhite;
    case HAM_GUILDEX: return c.sAttackModeOfGuildEX;
    case HAM_CAMPPK: return c.sAttackModeOfCAMPPK;
    case HAM_SERVERPK: return c.sAttackModeOfSERVERPK;
    case HAM_PKCountry: return c.sAttackModeOfCountry;
    default: return c.sAttackModeOfSlaughter;
  }
}

// Modes 8 to 10 pass the checks but are never taken by a switch.
bool SwitchSetsMode(std::int32_t mode) { return (mode >= HAM_ALL && mode <= HAM_GUILDEX) || mode == HAM_SLAUGHTER; }

}  // namespace

void TPlayObject::SendAttackModeNotice() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (m_btAttatckMode > HAM_SLAUGHTER) return;
  SysMsgEx(AttackModeText(*cfg, m_btAttatckMode), c_Green, t_Hint, 0);
}

void TPlayObject::ClientChangeAttackMode(std::int32_t nMode) {
  if (nMode < HAM_ALL || nMode > HAM_SLAUGHTER || nMode == m_btAttatckMode) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if ((cfg->ClientConf.nAttackMode & (1 << nMode)) == 0) return;
  if (m_PEnvir != nullptr && m_PEnvir->Flag.boChangeAttackMode) {
    SysMsgEx("当前地图禁止切换攻击模式!", c_Red, t_Hint, 0);
    return;
  }
  const Tick now = GetTickCount64();
  if (m_OldAttackModeTick > now && m_btAttatckMode != HAM_SLAUGHTER) {
    const auto secs = static_cast<long long>((m_OldAttackModeTick - now) / 1000);
    SysMsgEx(StrFormat("%lld秒内，禁止切换攻击模式!", secs), c_Red, t_Hint, 0);
    return;
  }
  if (!SwitchSetsMode(nMode)) return;
  m_btAttatckMode = static_cast<std::uint8_t>(nMode);
  SendDefMessage(SM_CHANGEATTACKMODE, m_btAttatckMode, 0, 0, 0, {});
  if (m_PEnvir != nullptr && m_PEnvir->Flag.nATTACKMODE != 0) FuncNpcCall("@AttackMode");
  SendAttackModeNotice();
}

}  // namespace quarn
