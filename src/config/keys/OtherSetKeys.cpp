// Guild settings, custom-monster tuning, monster speech, castle-war name
// colours, the colour masks of dropped items and the damage-number values.
#include "config/ConfigRegistry.h"
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

constexpr TCfgKey kOtherSetKeys[] = {
    Key<&G::boNewVarCheck>(kSecSetup, "boNewVarCheck").Save(nOther, kSaveOrderRedVar + 10),  // after the red-point list
    Key<&G::boMonSayMsg>(kSecSetup, "MonSayMsg").Save(nOther, 640),
    Key<&G::nStoneCoolTime>(kSecSetup, "StoneCoolTime").Save(nOther, 180),
    Key<&G::boFocusGuildColor>(kSecSetup, "boFocusGuildColor").Save(nOther, 920),
    Key<&G::boAllowEditRankName>(kSecSetup, "AllowEditRankName").Save(nOther, 260),
    Key<&G::boRank4CK>(kSecSetup, "Rank4CK").Save(nOther, 290),
    Key<&G::nCMStoneBreakDis>(kSecSetup, "CMStoneBreakDis").Save(nOther, 580),
    Key<&G::nCMFlashMinDis>(kSecSetup, "CMFlashMinDis").Save(nOther, 590),
    Key<&G::nCMFlashRate>(kSecSetup, "CMFlashRate").Save(nOther, 600),
    Key<&G::nCMRecallMonSumLimit>(kSecSetup, "CMRecallMonSumLimit").Save(nOther, 610),
    Key<&G::boCMBBRecall>(kSecSetup, "CMBBRecall").Save(nOther, 620),
    Key<&G::boCombineQFQM>(kSecSetup, "CombineQFQM").Save(nOther, 630),
    Key<&G::dwGuildWarTime>(kSecSetup, "GuildWarTime").Save(nOther, 910),
    Key<&G::nPower1>(kSecSetup, "nPower1").Rule(TCfgRule::ReadOnly).Save(nOther, 820),
    Key<&G::nPower2>(kSecSetup, "nPower2").Rule(TCfgRule::ReadOnly).Save(nOther, 830),
    Key<&G::nPower3>(kSecSetup, "nPower3").Rule(TCfgRule::ReadOnly).Save(nOther, 840),
    Key<&G::btNormalColor>(kSecSetup, "btNormalColor").Rule(TCfgRule::ReadOnly).Save(nOther, 850),
    Key<&G::btDefenAllColor>(kSecSetup, "btDefenAllColor").Rule(TCfgRule::ReadOnly).Save(nOther, 860),
    Key<&G::btAttactSelfColor>(kSecSetup, "btAttactSelfColor").Rule(TCfgRule::ReadOnly).Save(nOther, 870),
    Key<&G::btAttactColor>(kSecSetup, "btAttactColor").Rule(TCfgRule::ReadOnly).Save(nOther, 880),
    Key<&G::btAttactAllyColor>(kSecSetup, "btAttactAllyColor").Rule(TCfgRule::ReadOnly).Save(nOther, 890),
    Key<&G::btDefenColor>(kSecSetup, "btDefenColor").Rule(TCfgRule::ReadOnly).Save(nOther, 900),
    Key<&G::boColorMask>(kSecSetup, "boColorMask").Rule(TCfgRule::ReadOnly).Save(nOther, 710),
    Elem<&G::m_ColorMaskArr, 0>(kSecSetup, "ColorMask0").Rule(TCfgRule::ReadOnly).Save(nOther, 720),
    Elem<&G::m_ColorMaskArr, 1>(kSecSetup, "ColorMask1").Rule(TCfgRule::ReadOnly).Save(nOther, 730),
    Elem<&G::m_ColorMaskArr, 2>(kSecSetup, "ColorMask2").Rule(TCfgRule::ReadOnly).Save(nOther, 740),
    Elem<&G::m_ColorMaskArr, 3>(kSecSetup, "ColorMask3").Rule(TCfgRule::ReadOnly).Save(nOther, 750),
    Elem<&G::m_ColorMaskArr, 4>(kSecSetup, "ColorMask4").Rule(TCfgRule::ReadOnly).Save(nOther, 760),
    Elem<&G::m_ColorMaskArr, 5>(kSecSetup, "ColorMask5").Rule(TCfgRule::ReadOnly).Save(nOther, 770),
    Elem<&G::m_ColorMaskArr, 6>(kSecSetup, "ColorMask6").Rule(TCfgRule::ReadOnly).Save(nOther, 780),
    Key<&G::nPaimaiMeGuildRate>(kSecSetup, "PaimaiMeGuildRate").FixedDefault(80),
    Key<&G::nGuildStorageBackRate>(kSecSetup, "GuildStorageBackRate").Save(nOther, 660),
    Key<&G::nGuildMasterOffTime>(kSecSetup, "nGuildMasterOffTime").ZeroTo(3).Save(nOther, 670),
    Key<&G::nGuildRevoltTime>(kSecSetup, "nGuildRevoltTime").ZeroTo(1).Save(nOther, 680),
    Key<&G::nQuitGuildCD>(kSecSetup, "QuitGuildCD").Save(nOther, 690),
    Key<&G::nKickGuildCD>(kSecSetup, "KickGuildCD").Save(nOther, 700),
    Elem<&G::arrDeclareTime, 1>(kSecSetup, "GuildWarTime1").Save(nOther, 540),
    Elem<&G::arrDeclareTime, 2>(kSecSetup, "GuildWarTime2").Save(nOther, 550),
    Elem<&G::arrDeclareTime, 3>(kSecSetup, "GuildWarTime3").Save(nOther, 560),
    Elem<&G::arrDeclareTime, 4>(kSecSetup, "GuildWarTime4").Save(nOther, 570),
    Key<&G::bDelReliveRingNoDura>(kSecSetup, "DelReliveRingNoDura").Save(nOther, 650),
    // Saved but never read by the load before: read back at start so a
    // saved edit survives a restart.
    Key<&G::nPowerID1>(kSecSetup, "nPowerID1").Rule(TCfgRule::ReadOnly).StartUpOnly().Save(nOther, 790),
    Key<&G::nPowerID2>(kSecSetup, "nPowerID2").Rule(TCfgRule::ReadOnly).StartUpOnly().Save(nOther, 800),
    Key<&G::nPowerID3>(kSecSetup, "nPowerID3").Rule(TCfgRule::ReadOnly).StartUpOnly().Save(nOther, 810),
};
}  // namespace

TCfgKeyTable OtherSetKeys() { return MakeKeyTable("other settings", kOtherSetKeys); }

}  // namespace quarn::cfgkeys
