// The two game-option pages. TestServer, TestLevel, TestGold,
// TestServerUserLimit and UserFull are also written by the server page
// (nGameSet, after ServerName and ServerNumber); the critical-hit powers
// also by the special-item form (nAddValueControl).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
using R = TCfgRule;
constexpr TConfigType k1 = nGameOption_1;
constexpr TConfigType k2 = nGameOption_2;

constexpr TCfgKey kGameOptionKeys[] = {
    Key<&G::nTestLevel>(kSecServer, "TestLevel").Save(k1, 20).Save(nGameSet, 40),
    Key<&G::nTestGold>(kSecServer, "TestGold").Save(k1, 30).Save(nGameSet, 50),
    Key<&G::nTestUserLimit>(kSecServer, "TestServerUserLimit").Save(k1, 40).Save(nGameSet, 60),
    Key<&G::boServiceMode>(kSecServer, "ServiceMode").Rule(R::BoolText).Save(k1, 50),
    Key<&G::boNonPKServer>(kSecServer, "NonPKServer").Rule(R::BoolText).Save(k1, 60),
    Key<&G::nUserFull>(kSecServer, "UserFull").Save(k1, 90).Save(nGameSet, 70),
    Key<&G::dwDecLightItemDrugTime>(kSecSetup, "DecLightItemDrugTime").Save(k2, 240),
    Key<&G::nGroupMembersMax>(kSecSetup, "GroupMembersMax").Save(k1, 130),
    Key<&G::nGuildMembersMax>(kSecSetup, "GuildMembersMax").Save(k1, 140),
    Key<&G::nHumanTryModeMaxGold>(kSecSetup, "HumanTryModeMaxGold").Save(k1, 100),
    Key<&G::nTryModeLevel>(kSecSetup, "TryModeLevel").Save(k1, 110),
    Key<&G::boTryModeUseStorage>(kSecSetup, "TryModeUseStorage").Save(k1, 120),
    Key<&G::nStartPermission>(kSecSetup, "StartPermission").Save(k1, 80),
    Key<&G::boDiableHumanRun>(kSecSetup, "DiableHumanRun").Save(k2, 10),
    Key<&G::boRunHuman>(kSecSetup, "RunHuman").Save(k2, 20),
    Key<&G::boRunMon>(kSecSetup, "RunMon").Save(k2, 30),
    Key<&G::boRunNpc>(kSecSetup, "RunNpc").Save(k2, 40),
    Key<&G::boRunGuard>(kSecSetup, "RunGuard").Rule(R::BoolOne).Save(k2, 50),
    Key<&G::boCortRunMon>(kSecSetup, "CortRunMon").Rule(R::BoolOne).Save(k2, 60),
    Key<&G::boCortRunHum>(kSecSetup, "CortRunHum").Rule(R::BoolOne).Save(k2, 70),
    Key<&G::boHumRunCort>(kSecSetup, "HumRunCort").Rule(R::BoolOne).Save(k2, 80),
    Key<&G::boWarDisHumRun>(kSecSetup, "WarDisableHumanRun").Save(k2, 90),
    Key<&G::boGMRunAll>(kSecSetup, "GMRunAll").Save(k2, 100),
    Key<&G::boSafeZoneRunAll>(kSecSetup, "SafeZoneRunAll").Save(k2, 200),
    Key<&G::boDisRunSafeZoneNpc>(kSecSetup, "boDisRunSafeZoneNpc").Save(k2, 210),
    Key<&G::boDisRunSafeZoneStall>(kSecSetup, "boDisRunSafeZoneStall").Save(k2, 220),
    Key<&G::boDisRunSafeZoneOffline>(kSecSetup, "boDisRunSafeZoneOffline").Save(k2, 230),
    Key<&G::nThroughValue>(kSecSetup, "ThroughValue").Save(k2, 450),
    Key<&G::nScriptGotoCountLimit>(kSecSetup, "ScriptGotoCountLimit").Save(k1, 150),
    Key<&G::boControlDropItem>(kSecSetup, "ControlDropItem").Save(k2, 160),
    Key<&G::boInSafeDisableDrop>(kSecSetup, "InSafeDisableDrop").Save(k2, 170),
    Key<&G::nCanDropGold>(kSecSetup, "CanDropGold").Save(k2, 180),
    Key<&G::nCanDropPrice>(kSecSetup, "CanDropPrice").Save(k2, 190),
    Key<&G::dwPosionDecHealthTime>(kSecSetup, "PosionDecHealthTime").Save(k2, 250),
    Key<&G::nPosionDamagarmor>(kSecSetup, "PosionDamagarmor").Save(k2, 260),
    Key<&G::nPhyBjPower>(kSecSetup, "nPhyBjPower").Save(k2, 270).Save(nAddValueControl, kAddValueOrderBjPower),
    Key<&G::nMagBjPower>(kSecSetup, "nMagBjPower").Save(k2, 280).Save(nAddValueControl, kAddValueOrderBjPower + 1),
    Key<&G::nHpPlaySpeed>(kSecSetup, "HpPlaySpeed").Save(k2, 290),
    Key<&G::nHpPlayBase>(kSecSetup, "HpPlayBase").Save(k2, 300),
    Key<&G::nHpPlayRate>(kSecSetup, "HpPlayRate").Save(k2, 310),
    Key<&G::nHpComfortDesc>(kSecSetup, "HpComfortDesc").Save(k2, 320),
    Key<&G::nMpPlaySpeed>(kSecSetup, "MpPlaySpeed").Save(k2, 330),
    Key<&G::nMpPlayBase>(kSecSetup, "MpPlayBase").Save(k2, 340),
    Key<&G::nMpPlayRate>(kSecSetup, "MpPlayRate").Save(k2, 350),
    Key<&G::nMpComfortDesc>(kSecSetup, "MpComfortDesc").Save(k2, 360),
    Key<&G::nHpMonSpeed>(kSecSetup, "HpMonSpeed").Save(k2, 370),
    Key<&G::nHpMonRate>(kSecSetup, "HpMonRate").Save(k2, 380),
    Key<&G::nMpMonSpeed>(kSecSetup, "MpMonSpeed").Save(k2, 390),
    Key<&G::nMpMonRate>(kSecSetup, "MpMonRate").Save(k2, 400),
    Key<&G::boAllowTongqu>(kSecSetup, "AllowTongqu").Rule(R::ReadOnly).Save(k1, 190),
    Key<&G::boBindPlayHum>(kSecSetup, "BindPlayHum").Save(k1, 160),
    Key<&G::boNPCSaveGoods>(kSecSetup, "NewNPCSaveGoods").Save(k1, 180),
    Key<&G::nBindPlayHumTime>(kSecSetup, "BindPlayHumTime").Save(k1, 170),
    Key<&G::boTestServer>(kSecServer, "TestServer").Rule(R::BoolText).Save(k1, 10).Save(nGameSet, 30),
    Key<&G::boVentureServer>(kSecServer, "VentureServer").Rule(R::BoolText).Save(k1, 70),
    Key<&G::dwTryDealTime>(kSecSetup, "TryDealTime").Save(k2, 110),
    Key<&G::dwDealOKTime>(kSecSetup, "DealOKTime").Save(k2, 120),
    Key<&G::boDisableDeal>(kSecSetup, "DisableDeal").Save(k2, 130),
    Key<&G::nDealGoldTypeId>(kSecSetup, "DealGoldTypeId").Save(k2, 140),
    Key<&G::nDealLv>(kSecSetup, "DealLv").Save(k2, 150),
    Key<&G::nHealthTick>(kSecSetup, "HealthTick").Save(k2, 410),
    Key<&G::nHpBase>(kSecSetup, "HpBase").Save(k2, 420),
    Key<&G::nMpBase>(kSecSetup, "MpBase").Save(k2, 430),
    Key<&G::nMonCrashTick>(kSecSetup, "MonCrashTick").Save(k2, 440),
    // The file holds hundreds of millions; the field the cap itself.
    Key<&G::nGoldNumMax>(kSecSetup, "GoldNumMax").Scale(kGoldNumMaxUnit).Save(k1, 200),
    Key<&G::nUpgradePointMaxLv>(kSecSetup, "UpgradePointMaxLv").Save(k1, 210),
    Key<&G::nLeaveGroupTime>(kSecSetup, "LeaveGroupTime").Save(k1, 220),
};
}  // namespace

TCfgKeyTable GameOptionKeys() { return MakeKeyTable("game options", kGameOptionKeys); }

}  // namespace quarn::cfgkeys
