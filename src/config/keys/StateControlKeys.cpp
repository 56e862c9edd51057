// What a paralysed player may do, the attack-mode mask, guards and pets,
// freezing and the protections against monsters' skills.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

constexpr TCfgKey kKeys[] = {
    Key<&G::boShowScriptActionMsg>(kSecSetup, "ShowScriptActionMsg"),
    Sub<&G::ClientConf, &TClientConf::btDieColor>(kSecSetup, "DeathColorEffect"),
    Sub<&G::ClientConf, &TClientConf::boParalyCanRun>(kSecSetup, "ParalyCanRun").Save(nStateControl, 10),
    Sub<&G::ClientConf, &TClientConf::boParalyCanWalk>(kSecSetup, "ParalyCanWalk").Save(nStateControl, 20),
    Sub<&G::ClientConf, &TClientConf::boParalyCanHit>(kSecSetup, "ParalyCanHit").Save(nStateControl, 30),
    Sub<&G::ClientConf, &TClientConf::boParalyCanSpell>(kSecSetup, "ParalyCanSpell").Save(nStateControl, 40),
    Sub<&G::ClientConf, &TClientConf::wParalyParam>(kSecSetup, "ParalyParam").Save(nStateControl, 90),
    Sub<&G::ClientConf, &TClientConf::nAttackMode>(kSecSetup, "CanAttackMode").Save(nStateControl, 60),
    Key<&G::boGuardCanAttackSlave>(kSecSetup, "GuardCanAttackSlave").Save(nStateControl, 50),
    Key<&G::boPlayerBDBuff>(kSecSetup, "PlayerBDBuff").Save(nStateControl, 70),
    Key<&G::bAntiMonSp>(kSecSetup, "AntiMonSp").Save(nStateControl, 80),
};
}  // namespace

TCfgKeyTable StateControlKeys() { return MakeKeyTable("state control", kKeys); }

}  // namespace quarn::cfgkeys
