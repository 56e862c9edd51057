#pragma once
// TMagicManager: casts one learned spell (DoSpell). A cast checks the range,
// announces itself to onlookers, corrects the target, runs the script hooks,
// hands custom magics (ids above 1200) to the custom magic manager or runs
// the branch of the built-in spell, sends the fire message and trains the
// skill. The manager keeps nothing between casts; the branch table is
// filled by the spell families at start-up, before any world thread casts.
//
// Threads: a cast runs on the world thread of the caster's map.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/records/CharMagicSpell.h"

namespace quarn {

class TBaseObject;
class TMagicManager;
struct TUserMagic;

// The highest built-in magic id; above it the custom magic manager casts.
inline constexpr std::int32_t kMaxBuiltinMagicId = 1200;
// The god fire, whose delayed fire field arrives through RM_DELAYSKILL.
inline constexpr std::int32_t kGodFireSkill = 197;

// What one cast carries between its stages; branches read and write it.
struct TSpellCast {
  TMagicManager* Manager = nullptr;  // the manager that casts
  TBaseObject* PlayObject = nullptr;
  TUserMagic* UserMagic = nullptr;
  std::int32_t nTargetX = 0, nTargetY = 0;
  TBaseObject* TargeTBaseObject = nullptr;
  std::uint8_t btReleaseMagic = 0;

  bool boTrain = false;
  bool boSpellFail = false;
  bool boSpellFire = true;
  bool bTargetShow = true;
  bool boUseCustom = false;
  std::int64_t nPower = 0;
  std::int32_t nDelay = 400;
  std::int32_t nMode = 0;
  std::int32_t lvParam1 = 0;
  std::string sTargetlst;
  double leup = 1.0;
  std::uint8_t iShape = 0;
};

// The branch of one built-in magic id.
using TSpellBranch = void (*)(TSpellCast& cast);

// The custom magic manager (ids above 1200), installed when it exists.
class ICustomMagicCaster {
 public:
  virtual ~ICustomMagicCaster() = default;
  virtual bool DoSpellCustomMagic(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nTargetX,
                                  std::int32_t nTargetY, TBaseObject* target, std::uint8_t btReleaseMagic) = 0;
};
void SetCustomMagicCaster(ICustomMagicCaster* caster);  // nullptr: none

class TMagicManager {
 public:
  // The twelve warrior skills, which never cast through here.
  static bool IsWarrSkill(std::int32_t wMagIdx);

  bool DoSpell(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
               TBaseObject* TargeTBaseObject, std::int64_t& nRes_Power, std::uint8_t btReleaseMagic);

  // Installs the branch of a built-in magic id (0..1200); start-up only.
  void SetBranch(std::int32_t nMagicId, TSpellBranch fn);
  TSpellBranch Branch(std::int32_t nMagicId) const;

  // ---- reagents (Reagents.cpp, SpecialReagents.cpp) -------------------------------
  // Finds the amulet or powder a spell needs among the caster's worn slots
  // 6 and 9 or in his bag and spends nCount uses of it; true only when it
  // was found and spent (or the settings need none). nType 1 amulet, 2 and
  // 3 powder, 4 special amulet; Idx the worn slot spent, iDuShape the kind.
  bool CheckAmulet(TBaseObject* PlayObject, std::int32_t nCount, std::int32_t nType, std::int32_t& Idx,
                   std::uint8_t& iDuShape, TBaseObject* TargetBaseObject, std::int32_t nSpType);
  // The reagents of the death eye (powder), the split amulet and the clone
  // (magic stone); nTag 0 none needed, 1 worn, 2 in the bag.
  bool CheckDeathEyePowder(TBaseObject* PlayObject, std::int32_t nTag, std::int32_t nCount);
  bool CheckSplitAmulet(TBaseObject* PlayObject, std::int32_t nTag, std::int32_t nCount);
  bool CheckMagicStone(TBaseObject* PlayObject, std::uint8_t& aStoneType);

  // ---- poison (Poison.cpp) ------------------------------------------------------------
  // On-hit poison of a player's worn poison chances: -1 none, 0 green, 1 red.
  std::int32_t MakePosionVal(TBaseObject* avBase, TBaseObject* avTarg, std::int64_t avDam, std::int32_t avMagID);
  std::int64_t GetPoint_Green(std::int64_t avPower, bool avBoGreenPosPer, std::int64_t avGreenPos,
                              std::uint8_t avBtLevel, TBaseObject* avBase, TBaseObject* avHiter,
                              std::int32_t avAmyOunsulPoint, bool avIgnoreBtLevel, std::int32_t skillId);
  std::int64_t GetPoint_Red(std::int64_t avPower, bool boFlag, std::int64_t avRedPos, std::uint8_t btLevel,
                            TBaseObject* avBase);
  // The target's poison resistance lets the poison through (one draw).
  static bool PoisonGetsThrough(TBaseObject* target);
  // Skill 135: poisons the proper targets around the aimed cell.
  bool GroupPoison(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic, std::int32_t nTargetX,
                   std::int32_t nTargetY, std::string& sTargetList, std::int32_t& avParam1);

  // ---- healing and self-enhancement (HealSpells.cpp, SelfBuffs.cpp) ----------------
  // Heal over time (buff 45) on one hurt target / on the hurt friends
  // around a cell; false when no buff was put on.
  bool MagHealing(TBaseObject* PlayObject, TBaseObject* TargeTBaseObject, TUserMagic* UserMagic, double leup);
  bool MagBigHealing(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nX, std::int32_t nY);
  // Timed statuses of the caster; false when refused (running, cooling down).
  bool SteelBody(TBaseObject* PlayObject, TUserMagic* UserMagic);
  bool ThrunderThorns(TBaseObject* PlayObject, std::int32_t aLevel);
  bool MagMakePrivateTransparent(TBaseObject* BaseObject, std::int64_t nHTime);
  bool MagMakeGroupTransparent(TBaseObject* BaseObject, std::int32_t nX, std::int32_t nY, std::int64_t nHTime);
  bool MagBubbleDefenceUp(TBaseObject* PlayObject, TUserMagic* UserMagic);
  // The part of a hit that gets through the shield; the shield wears down.
  std::int64_t DamageBubbleDefence(TBaseObject* PlayObject, std::int64_t nInt);
  bool MagPXKill(TBaseObject* PlayObject, TUserMagic* UserMagic);
  // Stamps the magic's last use in the caster's cool-down list.
  void UpdateCoolTime(TBaseObject* PlayObject, std::int32_t avMagicID);

  // ---- curses (CurseSpells.cpp) -------------------------------------------------------
  // Spends a poison powder and poisons the target by its kind (avParam1);
  // true when poisoned (players and monsters) or already foreign-poisoned.
  bool AMYOUNSUL(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic, std::int32_t& avParam1);
  // Slows or holds the proper targets next to the caster; true when one stood there.
  bool Overwhelm(TBaseObject* PlayObject, TUserMagic* UserMagic);

  // ---- taming, the holy word and the soul doll (TamingSpells.cpp) -------------------
  // The lure: true when it took effect in any way (servant, held, berserk, marked).
  bool MagTamming(TBaseObject* BaseObject, TBaseObject* TargeTBaseObject, std::int32_t nTargetX,
                  std::int32_t nTargetY, TUserMagic* UserMagic);
  // The holy word: true when the undead target was killed.
  bool MagTurnUndead(TBaseObject* BaseObject, TBaseObject* TargeTBaseObject, std::int32_t nTargetX,
                     std::int32_t nTargetY, std::int32_t nLevel);
  // A hit on a soul doll passes (part of) its damage on to the bound target.
  void ClacCurseDoll(TBaseObject* avCret, TBaseObject* avHiter, std::int64_t avDam);

  // Makes the caster's soul doll bound to the target; false when none was made.
  bool CurseDoll(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic);

  // ---- the drain (StarSucking.cpp) ------------------------------------------------------
  // Strikes the target and may heal the caster's group; true when the strike went out.
  bool StarSucking(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic, std::int32_t nTargetX,
                   std::int32_t nTargetY);

  // ---- servants and clones (ServantSpells.cpp, CloneSpell.cpp) ------------------------
  // Summon a servant for the caster; nForceLevel -1 takes the skill level.
  // False when none was made (the existing ones of that name are recalled).
  bool MagMakeSlave(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nForceLevel);
  bool MagMakeSlaveEX(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nForceLevel);
  bool MagMakeSinSuSlave(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nForceLevel);
  bool MagMakeAngelSlave(TBaseObject* PlayObject, TUserMagic* UserMagic);
  bool MagMakeFlameDemon(TBaseObject* PlayObject, TUserMagic* UserMagic);
  // A fighting copy of the caster (aOld: the mirror clone); aTargetX and
  // aTargetY return its cell. False when the clone list is full or no
  // magic stone is worn.
  bool MagMakeClone(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t& aTargetX, std::int32_t& aTargetY,
                    bool aOld);

  // ---- ring effects of area spells (SpRingEffects.cpp) --------------------------------
  // Whether the magic can carry a ring effect; id -1 any, 0..4 one.
  bool CanDoSpEffect(TBaseObject* Caster, const TUserMagic* UserMagic, std::int32_t id);
  // The caster's paralysis, silence, settle-down and poisoning strike a
  // random subset of the struck targets in PoolList.
  void SPRingMagic(TBaseObject* PlayObject, const std::vector<TBaseObject*>& PoolList, const TUserMagic* UserMagic,
                   bool boDelayMagic);

  // The coded spell-start record of a cast (77 bytes before coding).
  static std::string MakeSpellStart(const TSpellCast& cast);
  // The text of the fire message of a cast. The one-target list of a
  // plain id is written straight into it; any other id's list is kept in
  // the cast's sTargetlst.
  static std::string MakeFireMsg(TSpellCast& cast);

  // ==== spells that strike, push or move creatures ====================================
  // Each queues messages only (the creature core applies them when they are
  // delivered); bad input (no caster or map, dead or freed creatures) does
  // nothing and answers false; an exception is logged and answers false.

  // ---- area strikes (AreaStrikes.cpp) ----
  bool MagGroupLightening(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                          std::int32_t nTargetY, TBaseObject* TargeTBaseObject, bool& boSpellFire, double leup);
  bool MagGodLightening(TBaseObject* BaseObject, std::int64_t nPower, std::int32_t nX, std::int32_t nY,
                        std::int32_t nRage, TUserMagic* UserMagic);
  bool MagGroupDeDing(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                      TBaseObject* TargeTBaseObject, double leup);
  bool MagMeteorShower(TBaseObject* BaseObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                       double leup);
  bool MagJuFengPo(TBaseObject* BaseObject, TUserMagic* UserMagic, std::int64_t nPower, std::int32_t nX,
                   std::int32_t nY, std::int32_t nRage);
  bool MagGroupMb(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                  TBaseObject* TargeTBaseObject);
  bool MagGroupAmyounsul(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                         std::int32_t nTargetY, TBaseObject* TargeTBaseObject);

  // ---- line spells (LineSpells.cpp) ----
  // A creature a line hit, with the attack id, power and magic id.
  using TLineHitEvent = std::function<void(TBaseObject*, std::int32_t, std::int64_t, std::int32_t)>;
  bool InnerLineMagic(TBaseObject* avBase, std::int64_t nPower, std::int32_t nDir, std::int32_t nRange,
                      TUserMagic* UserMagic, std::int64_t nPowerEx);
  bool InnerLineMagicEx(bool& bCritical, TBaseObject* avBase, std::int64_t nPower, std::int32_t nDir,
                        std::int32_t nRange, std::int32_t avMagicID, std::int32_t avAttackID,
                        const TLineHitEvent& avEvent);
  void MagMutiLine(TBaseObject* avBase, TBaseObject* target, std::int32_t avSkillID, std::int32_t avMutiCnt,
                   std::int32_t avRange, std::int32_t avAttackID, const TLineHitEvent& avEvent);

  // ---- push, swap and seize (PushSwapSeize.cpp) ----
  bool TotalAnnihilation(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                         std::int32_t nTargetY, std::string& sTargetList, double leup);
  bool MagHbFireBall(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                     TBaseObject*& TargeTBaseObject, double leup);
  bool MagNetherSwap(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                     double leup);
  bool MagicDzxy(TBaseObject* PlayObject, TBaseObject* TargeTBaseObject, TUserMagic* UserMagic,
                 std::int32_t nTargetX, std::int32_t nTargetY, double leup);
  // The seize's chance against one target (the level gate included).
  bool CanDouZhuan(TBaseObject* PlayObject, TBaseObject* Target, const TUserMagic* UserMagic);

  // ---- area blasts (AreaBlasts.cpp) ----
  bool MagBigExplosion(TBaseObject* BaseObject, std::int64_t nPower, std::int32_t nX, std::int32_t nY,
                       std::int32_t nRage, TUserMagic* UserMagic);
  bool MagElecBlizzard(TBaseObject* BaseObject, std::int64_t nPower, TUserMagic* UserMagic, std::int32_t nRage);
  bool RandomLightening(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                        std::int32_t nTargetY, std::string& sTargetList);

  // ---- pushes, place swaps and teleports (PushesTeleports.cpp) ----
  std::int32_t MagPushArround(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nPushLevel);
  // Whether the scripts let Hiter's skill push Target; boReslut is the
  // level rule's answer, kept when no script decides.
  static bool MagPushFuncCall(TBaseObject* Target, TBaseObject* Hiter, std::int32_t nMagicID, bool boReslut,
                              std::uint8_t iStep);
  bool MagSaceMove(TBaseObject* BaseObject, TUserMagic* UserMagic);
  bool MagMakeSkyMove(TBaseObject* PlayObject, TBaseObject* TargeTBaseObject, TUserMagic* UserMagic);
  bool MagMakeSkyMoveEx(TBaseObject* avBase, TBaseObject* avTarg);
  void MagQKDNY(TBaseObject* avBase, TBaseObject* avTarg);

  // ---- ground fields, the holy curtain and delayed fire (GroundFields.cpp) ----
  // Fire diamond / wind square of burning-ground events; 0 when refused in a safe zone.
  std::int32_t MagMakeFireCross(TBaseObject* PlayObject, std::int64_t nDamage, std::int64_t nHTime, std::int32_t nX,
                                std::int32_t nY, bool bNoFireSafeZone);
  std::int32_t MagMakeFireCrossEx(TBaseObject* avBase, TBaseObject* avTarg, std::int64_t nDamage, std::int64_t nHTime,
                                  std::int32_t nX, std::int32_t nY, std::int32_t avRange, std::int32_t avAttackID,
                                  const TLineHitEvent& avEvent, std::int32_t avEType);
  std::int32_t MagMakeWindCross(TBaseObject* PlayObject, std::int64_t nDamage, std::int64_t nHTime, std::int32_t nX,
                                std::int32_t nY, std::int32_t nLevel);
  std::int32_t MagMakeWindCrossEx(TBaseObject* avBase, TBaseObject* avTarg, std::int64_t nDamage, std::int64_t nHTime,
                                  std::int32_t nX, std::int32_t nY, std::int32_t nLevel, std::int32_t avRange,
                                  std::int32_t avAttackID, const TLineHitEvent& avEvent);
  bool MagMakeICECrossEx(TBaseObject* avBase, TBaseObject* avTarg, std::int64_t nDamage, std::int64_t nHTime,
                         std::int32_t nX, std::int32_t nY, std::int32_t avRange, std::int32_t avAttackID,
                         const TLineHitEvent& avEvent);
  // avAtom 1 fire, 2 ice, 4 wind; anything else nothing.
  void MagMakeAtomCross(TBaseObject* avBase, TBaseObject* avTarg, std::int64_t nDamage, std::int64_t nHTime,
                        std::int32_t nX, std::int32_t nY, std::int32_t avAtom, std::int32_t avRange,
                        std::int32_t avAttackID, const TLineHitEvent& avEvent);
  bool MagCanMakeAtomCross(TBaseObject* BaseObject, std::int32_t nX, std::int32_t nY, std::int32_t avRange);
  // Seizes the weak monsters around a cell for nPower seconds; the number seized.
  std::int32_t MagMakeHolyCurtain(TBaseObject* BaseObject, std::int64_t nPower, std::int32_t nX, std::int32_t nY);
  // Detonates the caster's flame demons; true when one went off.
  bool DemonFlame(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                  std::string& sTargetList);
  // The creature handles RM_DELAYSKILL: the delayed fire of a demon or of the god fire.
  void DelaySkill(TBaseObject* avCret, const std::string& avMsg);

  // ---- rains, the god fire and the sword slash (RainSpells.cpp) ----
  bool MagFireRain(TBaseObject* BaseObject, std::int64_t nPower, std::int32_t nX, std::int32_t nY,
                   TUserMagic* UserMagic, std::string& sTargetLst);
  bool MagFrostRain(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                    double leup);
  bool MagIceSickle(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                    double leup);
  // Sends its own fire message (boSpellFire false); true when a monster was struck.
  bool MagGodFireAnger(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                       TBaseObject* TargeTBaseObject, bool& boSpellFire, double leup, std::int32_t nSPEffectMaxCount);
  // A player's strike around a cell, falling off with the distance; true
  // when a proper target stood in range.
  bool FastSwordSlash(TBaseObject* PlayObject, std::int32_t nX, std::int32_t nY, TUserMagic* UserMagic);

  // ---- soul separation, seize, death eye, split amulet, ten-step (SoulSeizeSpells.cpp) ----
  bool MagSoulSeparation(TBaseObject* PlayObject, TUserMagic* UserMagic);
  bool MagSeizeDragon(TBaseObject* PlayObject, TBaseObject* TargeTBaseObject, TUserMagic* UserMagic,
                      std::int32_t nTargetX, std::int32_t nTargetY, double leup);
  bool MagSeizeDragonEx(TBaseObject* avBase, TBaseObject* avTarg);  // always false
  bool MagDZXY(TBaseObject* avBase, TBaseObject* avTarg);
  bool MagDeathEye(TBaseObject* PlayObject, TBaseObject* TargetBaseObject, TUserMagic* UserMagic,
                   std::int32_t nTargetX, std::int32_t nTargetY, double leup);
  bool MagSplitAmulet(TBaseObject* PlayObject, TBaseObject* TargeTBaseObject, TUserMagic* UserMagic, double leup);
  bool MagKillInTenStep(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                        std::int32_t nTargetY, double leup);

  // ---- the fire wind (FireWind.cpp): the count of creatures pushed ----
  std::int32_t MagFireWind(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t n);

  // ---- joint attacks of a player and his hero (JointAttacks.cpp) ----
  // Called by the hero code directly; true when a player or monster was struck.
  bool Mag61(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
             TBaseObject* TargeTBaseObject);
  bool Mag62(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
             TBaseObject* TargeTBaseObject);
  bool Mag63(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
             TBaseObject* TargeTBaseObject);
  bool Mag64(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
             TBaseObject* TargeTBaseObject);
  bool Mag65(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
             TBaseObject* TargeTBaseObject);
  // The warrior joint skill 60: a strike along nDir from 1 to 6 cells ahead
  // of the caster with the standard power over DC; true when it hit.
  bool DoMag60(TBaseObject* PlayObject, TUserMagic* UserMagic, std::uint8_t nDir);

  // ---- reactive effects of learned skills (ReactiveEffects.cpp) ----
  // The thunderbolt struck back at an attacker of the thorns' owner (0: none).
  std::int64_t ClacThrunderThornsDmg(TBaseObject* aPlayer, TBaseObject* aTarget);
  // The share of aDamage the flower transfer returns to the attacker (0: none).
  std::int64_t ClacFlowerTranWoodDmg(TBaseObject* aPlayer, TBaseObject* aTarget, std::int64_t aDamage);
  // The percentage the recuperation adds to a potion's HP; trains the skill.
  std::int32_t RecuperateQi(TBaseObject* aPlayer);

  // ---- flower transfers and spell services (SpellServices.cpp) ----
  bool FlowerTranJade(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic);
  bool FlowerTranWood(TBaseObject* PlayObject, TUserMagic* UserMagic);
  // The extra heal's percentage for a player (0 without the skill); trains it.
  std::int32_t ExtraHeal(TBaseObject* aPlayer);
  // Milliseconds of the skill's cool-down left; 0 when ready.
  std::int64_t GetCoolTime(TBaseObject* PlayObject, std::int32_t avMagicID);
  void MagAtomMutiLine(TBaseObject* avBase, TBaseObject* avTarg, std::int32_t avAtom, std::int32_t avMutiCnt,
                       std::int32_t avRange, std::int32_t avAttackID, const TLineHitEvent& avEvent);
  // Runs the summoning routine of a learned summoning skill (17, 30, 105)
  // again with nType as the forced level; any other skill does nothing.
  void ForceCallSlave(TBaseObject* avPlayerObj, TUserMagic* UserMagic, std::int32_t nType);

 private:
  std::array<TSpellBranch, kMaxBuiltinMagicId + 1> m_Branches{};
};

// The process's manager, created at the service start.
extern std::atomic<TMagicManager*> MagicManager;

// The target list of a fire message naming one creature:
// {"Targets":[{"TargetId":"<id>"}]}, the id as JSON text (bytes that are
// not UTF-8 replaced).
std::string OneTargetList(std::string_view sUserID);

}  // namespace quarn
