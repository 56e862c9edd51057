// What a paralysed player may do, the attack-mode mask, guards and pets,
// freezing and the protections against monsters' skills.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

// Maps the settings for paralysis, attack modes, guards and protection to their keys. Rows made
// with Member reach a field inside the nested ClientConf, the others a direct field of
// TGameConfig. ShowScriptActionMsg and DeathColorEffect have no Save, so they are loaded but
// written by no group from here. ParalyParam is loaded before CanAttackMode yet saved last, at 90.
constexpr TCfgKey kStateControlKeys[] = {
    Key<&G::boShowScriptActionMsg>(kSecSetup, "ShowScriptActionMsg"),
    Member<&G::ClientConf, &TClientConf::btDieColor>(kSecSetup, "DeathColorEffect"),
    Member<&G::ClientConf, &TClientConf::boParalyCanRun>(kSecSetup, "ParalyCanRun").Save(nStateControl, 10),
    Member<&G::ClientConf, &TClientConf::boParalyCanWalk>(kSecSetup, "ParalyCanWalk").Save(nStateControl, 20),
    Member<&G::ClientConf, &TClientConf::boParalyCanHit>(kSecSetup, "ParalyCanHit").Save(nStateControl, 30),
    Member<&G::ClientConf, &TClientConf::boParalyCanSpell>(kSecSetup, "ParalyCanSpell").Save(nStateControl, 40),
    Member<&G::ClientConf, &TClientConf::wParalyParam>(kSecSetup, "ParalyParam").Save(nStateControl, 90),
    Member<&G::ClientConf, &TClientConf::nAttackMode>(kSecSetup, "CanAttackMode").Save(nStateControl, 60),
    Key<&G::boGuardCanAttackSlave>(kSecSetup, "GuardCanAttackSlave").Save(nStateControl, 50),
    Key<&G::boPlayerBDBuff>(kSecSetup, "PlayerBDBuff").Save(nStateControl, 70),
    Key<&G::bAntiMonSp>(kSecSetup, "AntiMonSp").Save(nStateControl, 80),
};
}  // namespace

// The two kinds of row share one array and so need no separate tables.
TCfgKeyTable StateControlKeys() { return MakeKeyTable("state control", kStateControlKeys); }

}  // namespace quarn::cfgkeys
