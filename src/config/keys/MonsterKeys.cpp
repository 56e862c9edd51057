// Slaves and monsters: slave levels and colours, mutiny, offline slaves,
// gold drops, drop tables and the clearing of empty maps.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
using R = TCfgRule;
constexpr TConfigType kSlave = nSlaveLevelUp;

constexpr TCfgKey kMonsterKeys[] = {
    Arr<&G::MonUpLvNeedKillCount>(kSecSetup, "MonUpLvNeedKillCount").Save(kSlave, 10),
    Arr<&G::SlaveColor>(kSecSetup, "SlaveColor").Save(kSlave, 20),
    Key<&G::nMonOneDropGoldCount>(kSecSetup, "MonOneDropGoldCount").Save(nMonSet, 10),
    Key<&G::nMonOneDropGoldRange>(kSecSetup, "MonOneDropGoldRange").Save(nMonSet, 20),
    Key<&G::boDropGoldToPlayBag>(kSecSetup, "DropGoldToPlayBag").Save(nMonSet, 30),
    Key<&G::nMonItemMode>(kSecSetup, "MonItemMode").Save(nMonSet, 40),
    Key<&G::boMasterDieMutiny>(kSecSetup, "MasterDieMutiny").Save(kSlave, 30),
    Key<&G::nMasterDieMutinyRate>(kSecSetup, "MasterDieMutinyRate").Save(kSlave, 40),
    Key<&G::nMasterDieMutinyPower>(kSecSetup, "MasterDieMutinyPower").Save(kSlave, 50),
    Key<&G::nMasterDieMutinySpeed>(kSecSetup, "MasterDieMutinySpeed").Save(kSlave, 60),
    Key<&G::boBBMonAutoChangeColor>(kSecSetup, "BBMonAutoChangeColor").Rule(R::BoolOne).Save(kSlave, 70),
    Key<&G::dwBBMonAutoChangeColorTime>(kSecSetup, "BBMonAutoChangeColorTime").Save(kSlave, 80),
    Key<&G::bPetSuodingOpt>(kSecSetup, "BBSuodingOpt").Save(kSlave, 120),
    // Read without a presence test: a missing key is not added.
    Key<&G::bBaoBaoPBDie>(kSecSetup, "BaoBaoPBDie").Rule(R::ReadOnly).Save(kSlave, 90),
    Key<&G::bBaoBaoActiveAttack>(kSecSetup, "BaoBaoActiveAttack").Rule(R::ReadOnly).Save(kSlave, 100),
    Key<&G::nBBAttackMode>(kSecSetup, "BBAttackMode").Rule(R::ReadOnly).Save(kSlave, 110),
    Key<&G::nBaoBaoMaxLevel>(kSecSetup, "BaoBaoMaxLevel").Save(kSlave, 130),
    Key<&G::nBBMutinyTime>(kSecSetup, "BBMutinyTime").Save(kSlave, 140),
    Key<&G::bPetLockTarget>(kSecSetup, "PetLockTarget").Save(kSlave, 150),
    Key<&G::bOffLineBBDie>(kSecSetup, "OffLineBBDie").Save(kSlave, 160),
    Key<&G::nOffLineBBDieTime>(kSecSetup, "OffLineBBDieTime").Save(kSlave, 170),
    Key<&G::boIntelligenceGenMon>(kSecSetup, "IntelligenceGenMon").Save(nMonOption, 10),
    Key<&G::nClearMonTime>(kSecSetup, "ClearMonTime").Save(nMonOption, 20),
};

}  // namespace

TCfgKeyTable MonsterKeys() { return MakeKeyTable("monsters", kMonsterKeys); }

}  // namespace quarn::cfgkeys
