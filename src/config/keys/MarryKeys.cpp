// The wedding ring, an apprentice's graduation, the thresholds of the
// used-up-item and HP/MP script triggers, and the shield-break switch.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

constexpr TCfgKey kMarryKeys[] = {
    Key<&G::nMasterOKLevel>(kSecSetup, "MasterOKLevel").Save(nMentoringSystem, 10),
    Key<&G::nMasterOKCreditPoint>(kSecSetup, "MasterOKCreditPoint").Save(nMentoringSystem, 20),
    Key<&G::nMasterOKBonusPoint>(kSecSetup, "MasterOKBonusPoint").Save(nMentoringSystem, 30),
    Key<&G::nMarryRingCD>(kSecSetup, "MarryRingCD").Save(nMarrySet, 50),
    Key<&G::boBreakShield>(kSecSetup, "BreakShield"),
    Key<&G::boMRing_TranOthNoDeath>(kSecMarrySet, "MRing_TranOthNoDeath").Rule(TCfgRule::ReadOnly).Save(nMarrySet, 10),
    Key<&G::boMRing_TranNoDeath>(kSecMarrySet, "MRing_TranNoDeath").Rule(TCfgRule::ReadOnly).Save(nMarrySet, 20),
    Key<&G::boMRing_TranNoCastle>(kSecMarrySet, "MRing_TranNoCastle").Rule(TCfgRule::ReadOnly).Save(nMarrySet, 30),
    Key<&G::nMRingCD>(kSecMarrySet, "MRingCD").WriteValue(30).Save(nMarrySet, 40),
    Key<&G::nRedMedCnt>(kSecSetup, "RedMedCnt").Save(nJiaoBenTrig, 10),
    Key<&G::nBlueMedCnt>(kSecSetup, "BlueMedCnt").Save(nJiaoBenTrig, 20),
    Key<&G::nRedBlueMedCnt>(kSecSetup, "RedBlueMedCnt").Save(nJiaoBenTrig, 30),
    Key<&G::nAmuletDura>(kSecSetup, "AmuletDura").Save(nJiaoBenTrig, 40),
    Key<&G::nSoulAmuletDura>(kSecSetup, "SoulAmuletDura").Save(nJiaoBenTrig, 50),
    Key<&G::nGrayPosionDura>(kSecSetup, "GrayPosionDura").Save(nJiaoBenTrig, 60),
    Key<&G::nYellowPosionDura>(kSecSetup, "YellowPosionDura").Save(nJiaoBenTrig, 70),
    Key<&G::nHumHP>(kSecSetup, "HumHp").Save(nJiaoBenTrig, 80),
    Key<&G::nHumMp>(kSecSetup, "HumMp").Save(nJiaoBenTrig, 90),
};
}  // namespace

TCfgKeyTable MarryKeys() { return MakeKeyTable("marriage, mentoring, script triggers", kMarryKeys); }

}  // namespace quarn::cfgkeys
