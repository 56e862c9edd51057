#pragma once
// The steps that physical and spell damage share (CreatureHitDamage.cpp
// holds them; CreatureMagDamage.cpp uses them too).
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {
class TBaseObject;
struct TGameConfig;
struct TMsgLook;
}

namespace quarn::combat {

// A spread draw: Random(n) while n fits 31 bits, a scaled real above.
std::int64_t SpreadDraw(std::int64_t n);

// The one-in-N draw of a rebound (nReboundHurtRate; below 1 read as 1,
// warned once).
std::int32_t ReboundDraw();

// A skill's shield-break rule as a hit on `defender` uses it.
struct TShieldBreak {
  bool breaks = false;
  std::int32_t acRate = 0;   // percent of the armour ignored
  std::int32_t dunRate = 0;  // percent of the shield's absorption let through
};
TShieldBreak ShieldBreakRule(TBaseObject* defender, std::int32_t nSkillID);
// The magic shield takes its share of a hit: a breaking skill removes it
// (when the settings allow) and the hit lands whole; otherwise it absorbs
// and lets the rule's share of what it absorbed through.
std::int64_t ShieldAbsorb(TBaseObject* defender, std::int64_t nDamage, const TShieldBreak& rule);

// Armour (or magic defence) from min..max as the attacker's luck rolls it,
// less penetration and the ignored share; attacker may be nullptr.
std::int64_t RollDefence(TBaseObject* defender, TBaseObject* attacker, std::int64_t nMin, std::int64_t nMax,
                         std::int32_t acRate);
// The ignore-armour chance passed: the defence is skipped.
bool IgnoresDefence(TBaseObject* defender, TBaseObject* attacker);

// Hurt that goes back to the attacker: absorbed by it, the defender's
// "@ReboundHurt" (withScript), then taken by the attacker on its own thread.
void ReboundToAttacker(TBaseObject* defender, TBaseObject* attacker, std::int64_t hurt, std::int32_t nSkillID,
                       bool withScript);

// Runs a label whose value may change `value` (the CHANGEDAMAGEVALUE
// convention of the damage hooks): the Lua result or m_nNpcdamage.
std::int64_t RunValueLabel(TBaseObject* runner, const char* label, const std::vector<std::string>& args,
                           std::int64_t value);

// Skill ids that never critical ("#"-separated setting).
bool NoCriticalSkill(std::int32_t nSkillID);

// Player-against-player add, dec and the class rate; returns the damage.
std::int64_t PlayerVsPlayer(TBaseObject* defender, TBaseObject* attacker, std::int64_t damage,
                            std::int64_t& classRate);
// The block: nGeDang (0 when none).
std::int64_t BlockShare(TBaseObject* defender, TBaseObject* attacker, std::int64_t damage);
// Spirit surge and stealth applied to the result.
std::int64_t SurgeAndStealth(TBaseObject* defender, TBaseObject* attacker, std::int64_t result);
// SM_HEALTHSPELLCHANGED about `about` as `viewer`'s client gets it.
struct THealthSpellMsg {
  std::int64_t recog = 0, param = 0, tag = 0, series = 0;
  std::string body;
};
// From the look `about` had when it announced the change (taken on its own
// thread), or from the live `about` (its own thread only).
THealthSpellMsg MakeHealthSpellMsg(const TBaseObject& viewer, const std::string& aboutUserID, const TMsgLook& about,
                                   std::int64_t refresh, std::int64_t effType, std::int64_t amount);
THealthSpellMsg MakeHealthSpellMsg(TBaseObject& viewer, TBaseObject& about, std::int64_t refresh,
                                   std::int64_t effType, std::int64_t amount);

// The class-against-class percentage of the settings; 100 outside 0..2.
std::int32_t ClassPercent(const TGameConfig& c, std::uint8_t att, std::uint8_t def);
// The critical chance of a on d, and a critical's power and trigger.
std::int32_t CriticalRate(TBaseObject* d, TBaseObject* a);
std::int64_t ApplyCritical(TBaseObject* d, TBaseObject* a, std::int64_t damage, std::int32_t bjPowerSetting,
                           std::int32_t nSkillID);
// The flat and relative bonus of a against a monster d.
std::int64_t MonsterBonus(TBaseObject* d, TBaseObject* a, std::int64_t damage);
// Element defence of the given level with table kind 0 (any), 1 (monster) or 2 (player).
std::int64_t ElementDefence(std::int64_t damage, std::int64_t level, std::int32_t kind);

// The debug lines of a player with its log on.
void DamageDebugLog(TBaseObject* defender, const char* tag, std::int64_t damage);

}  // namespace quarn::combat
