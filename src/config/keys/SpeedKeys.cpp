// Action pacing and speed-cheat control (the speed page), and the
// combined-action intervals (the combined-speed form).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
// Lists the settings that pace a player's actions, limit queued messages and deal with excess
// speed, followed by the intervals between combined actions. Every row lies in kSecSetup and is
// saved by one of two groups, kS for the first part and kC for the second. SpeedKeys gives both
// parts to MakeKeyTable as one table, so they are loaded together although they are saved apart.
constexpr TConfigType kS = nGameSpeed;
// The ranks of kC start again at 10, so ControlActionInterval and HitIntervalTime can both hold
// 10: the one leads the combined-speed save, the other the speed save.
constexpr TConfigType kC = nCombinationSpeedSet;

// The load begins with the message counts, but the save of kS begins with HitIntervalTime at 10
// and reaches MaxHitMsgCount only at 170. OverSpeedKickCount (240) and KickOverSpeed (250) are
// saved next to each other, although DropOverSpeed (280) is loaded between them. The kS ranks fill
// every ten from 10 to 450, so a new key goes either after 450 or on a number between two tens.
// BoolOne applies to the five Control switches of kC: a stored 1 means on, while 0 or 2 means off.
// The switches of kS, such as KickOverSpeed, have no such rule.
constexpr TCfgKey kSpeedKeys[] = {
    Key<&G::nMaxHitMsgCount>(kSecSetup, "MaxHitMsgCount").Save(kS, 170),
    Key<&G::nMaxSpellMsgCount>(kSecSetup, "MaxSpellMsgCount").Save(kS, 180),
    Key<&G::nMaxRunMsgCount>(kSecSetup, "MaxRunMsgCount").Save(kS, 190),
    Key<&G::nMaxWalkMsgCount>(kSecSetup, "MaxWalkMsgCount").Save(kS, 200),
    Key<&G::nMaxTurnMsgCount>(kSecSetup, "MaxTurnMsgCount").Save(kS, 210),
    Key<&G::nMaxSitDonwMsgCount>(kSecSetup, "MaxSitDonwMsgCount").Save(kS, 220),
    Key<&G::nMaxDigUpMsgCount>(kSecSetup, "MaxDigUpMsgCount").Save(kS, 230),
    Key<&G::boSpellSendUpdateMsg>(kSecSetup, "SpellSendUpdateMsg").Save(kS, 260),
    Key<&G::boActionSendActionMsg>(kSecSetup, "ActionSendActionMsg").Save(kS, 270),
    Key<&G::nOverSpeedKickCount>(kSecSetup, "OverSpeedKickCount").Save(kS, 240),
    Key<&G::dwDropOverSpeed>(kSecSetup, "DropOverSpeed").Save(kS, 280),
    Key<&G::boKickOverSpeed>(kSecSetup, "KickOverSpeed").Save(kS, 250),
    Key<&G::btSpeedControlMode>(kSecSetup, "SpeedControlMode").Save(kS, 330),
    Key<&G::boDisableStruck>(kSecSetup, "DisableStruck").Save(kS, 290),
    Key<&G::boMobDisableStruck>(kSecSetup, "boMobDisableStruck").Save(kS, 300),
    Key<&G::boDisableSelfStruck>(kSecSetup, "DisableSelfStruck").Save(kS, 310),
    Key<&G::dwStruckTime>(kSecSetup, "StruckTime").Save(kS, 320),
    Key<&G::nLowStruckTime>(kSecSetup, "LowStruckTime").Save(kS, 400),
    Key<&G::nRandomStruckTime>(kSecSetup, "RandomStruckTime").Save(kS, 410),
    Key<&G::nRunTime>(kSecSetup, "RunTime").Save(kS, 360),
    Key<&G::nWalkTime>(kSecSetup, "WalkTime").Save(kS, 370),
    Key<&G::nRunCount>(kSecSetup, "RunCount").Save(kS, 380),
    Key<&G::nWalkCount>(kSecSetup, "WalkCount").Save(kS, 390),
    Key<&G::nOverWeight>(kSecSetup, "OverWeight").Save(kS, 440),
    Key<&G::bNoOverWeight>(kSecSetup, "bNoOverWeight").Save(kS, 450),
    Key<&G::dwHitIntervalTime>(kSecSetup, "HitIntervalTime").Save(kS, 10),
    Key<&G::dwMagicHitIntervalTime>(kSecSetup, "MagicHitIntervalTime").Save(kS, 20),
    Key<&G::dwRunIntervalTime>(kSecSetup, "RunIntervalTime").Save(kS, 30),
    Key<&G::dwWalkIntervalTime>(kSecSetup, "WalkIntervalTime").Save(kS, 40),
    Key<&G::dwTurnIntervalTime>(kSecSetup, "TurnIntervalTime").Save(kS, 50),
    Key<&G::nEatItemSpeed>(kSecSetup, "EatItemSpeed").Save(kS, 60),
    Key<&G::nClickNpcSpeed>(kSecSetup, "ClickNpcSpeed").Save(kS, 70),
    Key<&G::nAttackglobalCD>(kSecSetup, "AttackglobalCD").Save(kS, 80),
    Key<&G::nMagicglobalCD>(kSecSetup, "MagicglobalCD").Save(kS, 90),
    Key<&G::nMagicCDLimit>(kSecSetup, "MagicCDLimit").Save(kS, 100),
    Key<&G::iSpeedDecTime>(kSecSetup, "iSpeedDecTime").Save(kS, 340),
    Key<&G::iSpeedDecTime1>(kSecSetup, "iSpeedDecTime1").Save(kS, 350),
    Key<&G::nGlobalHitDecTime>(kSecSetup, "GlobalHitDecTime").Save(kS, 110),
    Key<&G::nGlobalHitDecTime1>(kSecSetup, "GlobalHitDecTime1").Save(kS, 120),
    Key<&G::nExitDelay>(kSecSetup, "ExitDelay").Save(kS, 130),
    Key<&G::nQuitDelay>(kSecSetup, "QuitDelay").Save(kS, 140),
    Key<&G::nExitStop>(kSecSetup, "ExitStop").Save(kS, 150),
    Key<&G::nQuitStop>(kSecSetup, "QuitStop").Save(kS, 160),
    Key<&G::nMonTraceTime>(kSecSetup, "MonTraceTime").Save(kS, 420),
    Key<&G::nMonGoHome>(kSecSetup, "MonGoHome").Save(kS, 430),

    // Switches kept as integers of which only 1 turns the check on.
    Key<&G::boControlActionInterval>(kSecSetup, "ControlActionInterval").Rule(TCfgRule::BoolOne).Save(kC, 10),
    Key<&G::boControlWalkHit>(kSecSetup, "ControlWalkHit").Rule(TCfgRule::BoolOne).Save(kC, 20),
    Key<&G::boControlRunLongHit>(kSecSetup, "ControlRunLongHit").Rule(TCfgRule::BoolOne).Save(kC, 30),
    Key<&G::boControlRunHit>(kSecSetup, "ControlRunHit").Rule(TCfgRule::BoolOne).Save(kC, 40),
    Key<&G::boControlRunMagic>(kSecSetup, "ControlRunMagic").Rule(TCfgRule::BoolOne).Save(kC, 50),
    Key<&G::dwActionIntervalTime>(kSecSetup, "ActionIntervalTime").Save(kC, 60),
    Key<&G::dwRunLongHitIntervalTime>(kSecSetup, "RunLongHitIntervalTime").Save(kC, 70),
    Key<&G::dwRunHitIntervalTime>(kSecSetup, "RunHitIntervalTime").Save(kC, 80),
    Key<&G::dwWalkHitIntervalTime>(kSecSetup, "WalkHitIntervalTime").Save(kC, 90),
    Key<&G::dwRunMagicIntervalTime>(kSecSetup, "RunMagicIntervalTime").Save(kC, 100),
};
}  // namespace

// Callers get both groups in a single table, so a row's group shows only in its Save and not in
// the label.
TCfgKeyTable SpeedKeys() { return MakeKeyTable("speed", kSpeedKeys); }

}  // namespace quarn::cfgkeys
