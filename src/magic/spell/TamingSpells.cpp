// Spells that take control of a monster or end it: the lure (20) and the
// holy word (32).
#include <algorithm>
#include <exception>
#include <string>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

constexpr std::int32_t kTamingSkill = 20;
constexpr std::int32_t kHolyWordSkill = 32;
constexpr std::uint64_t kLureMark = 16;  // m_nObjMask: the lure touched it
// Ten seconds of flight for a monster that the holy word strikes while it has no live target.
constexpr std::int64_t kRunAwayMs = 10000;
constexpr std::int32_t kElementHoly = 6;  // m_MacAckAbil entry of the holy word's bonus

// Casters that are not players get no message, so the spells can call this without checking who
// casts.
void TameTell(TBaseObject* c, const std::string& s, TMsgType type = t_Hint) {
  if (!c->CheckPlayer()) return;
  if (IPlayerCore* p = c->PlayerCore()) p->SysMsg(s, c_Red, type);
}

// Sets the mark and returns true so that a caller can end the cast in one statement. True means
// only that the lure touched the target, not that it was tamed.
bool TameMark(TBaseObject* t) {
  t->m_nObjMask |= kLureMark;
  return true;
}

// Hold time grows by five seconds a level: level 0 gives 10000 ms, level 3 gives 25000 ms. The
// widening comes before the multiplication, so the product is 64-bit.
std::int64_t TameHoldMs(std::int32_t L) { return (5 * static_cast<std::int64_t>(L) + 10) * 1000; }

}  // namespace

// Runs a chain of gates, each of which ends the cast with its own side effect: a hold, a frenzy,
// sudden death or nothing. Only a target that passes them all changes master. The result is true
// for most failures too, so a caller can't read it as "tamed"; m_Master tells that.
bool TMagicManager::MagTamming(TBaseObject* BaseObject, TBaseObject* TargeTBaseObject, std::int32_t /*nTargetX*/,
                               std::int32_t /*nTargetY*/, TUserMagic* UserMagic) {
  try {
    if (BaseObject == nullptr || UserMagic == nullptr || !combat::Live(TargeTBaseObject)) return false;
    TBaseObject& c = *BaseObject;
    TBaseObject& t = *TargeTBaseObject;
    const std::int32_t L = UserMagic->btLevel;
    // Chooses between configured percentages and the built-in odds for both main rolls. It also
    // moves the chance of sudden death: with the switch on it comes right after the level margin,
    // otherwise it waits for the last failed roll.
    const bool custom = SkillCfg(kTamingSkill, 9, 0) == 1;
    // The cap itself is already refused: with a cap of 50, a level 49 target can be lured and a
    // level 50 one cannot.
    if (t.Abil().GetLevel() >= SkillCfg(kTamingSkill, 9, 1)) {
      TameTell(BaseObject, "诱惑失败，『" + t.m_sCharName + "』等级限制。");
      return false;
    }
    if (t.m_btCarType > 0 || t.CheckBoss()) {
      TameTell(BaseObject, "诱惑失败，『" + t.m_sCharName + "』不能被诱惑。");
      return false;
    }
    // A pet's living master can shield it. The shield is a chance in ten thousand, and it ends the
    // cast without a mark or a message.
    if (combat::Live(t.m_Master) && t.m_Master->Abil().m_nDecYH > 0 &&
        GameRandom(10000) <= t.m_Master->Abil().m_nDecYH)
      return false;
    // From level 4 on the roll's range is empty and the roll reads 0.
    if (t.m_wRaceServer == 0 || GameRandom(4 - L) != 0) {
      // Half of the casts that fail here still leave the mark and report true.
      if (GameRandom(2) == 0) return TameMark(&t);
      return false;
    }
    // From here on the monster forgets its target whatever the later rolls bring, so even a failed
    // lure interrupts its fight.
    t.setm_TargetCret(nullptr);
    // Luring one's own pet only holds it in place. Leaving here also means that a master found
    // further down is somebody else.
    if (t.m_Master == BaseObject) {
      t.OpenHolySeizeMode(TameHoldMs(L));
      return TameMark(&t);
    }
    // The configured number is the chance to end in a hold, so a higher value makes taming rarer:
    // at 30 only rolls of 31 and above go on.
    const bool first = custom ? GameRandom(100) > SkillCfg(kTamingSkill, 1, L) : GameRandom(2) == 0;
    if (!first) {
      t.OpenHolySeizeMode(TameHoldMs(L));
      return TameMark(&t);
    }
    // With a margin of 2, a level 40 caster can go on against level 42 but not against level 43.
    if (t.Abil().GetLevel() > c.Abil().GetLevel() + SkillCfg(kTamingSkill, 9, 4)) return TameMark(&t);
    if (custom && !t.IsUndead() && GameRandom(100) < SkillCfg(kTamingSkill, 3, L)) {
      t.Abil().SetHp(0);
      return false;
    }
    // As with the first roll, a higher configured value stops more casts. Stopped here, a living
    // target goes mad instead of being held, and an undead one is only marked.
    const bool second = custom ? GameRandom(100) > SkillCfg(kTamingSkill, 4, L) : GameRandom(3) == 0;
    if (!second) {
      if (!t.IsUndead()) t.OpenCrazyMode(GameRandom(20) + 10);
      return TameMark(&t);
    }
    const std::int32_t margin = combat::Cfg().nMagTammingTargetLevel;
    // Example: caster level 40 and spell level 3 roll below 75. Against a level 30 target and a
    // margin of 10 the roll must exceed 40.
    if (!(GameRandom(c.Abil().GetLevel() + 5 * L + 20) > t.Abil().GetLevel() + margin)) {
      if (!t.IsUndead() && GameRandom(20) == 0) t.OpenCrazyMode(GameRandom(20) + 10);
      return TameMark(&t);
    }
    // The number of pets allowed depends on the spell level. The check stands after the rolls, so
    // a caster with a full list can still hold, madden or mark a target.
    if (t.m_boNoTame || t.IsUndead() || c.GetRealSlaveCount(0) >= SkillCfg(kTamingSkill, 5, L) || t.m_boUnTAMMING) {
      if (t.IsUndead() && GameRandom(20) == 0) t.Abil().SetHp(0);
      return TameMark(&t);
    }
    // At least 1, because the next line divides by it.
    const std::int32_t rate = std::max(combat::Cfg().nMagTammingHPRate, 1);
    // Tougher monsters are harder to win: 1000 maximum HP at a rate of 100 gives 10, doubled to
    // one chance in 20. The floor of 2 means that even the weakest target resists half the time.
    std::int64_t k = t.Abil().GetMaxHP() / rate;
    k = k <= 2 ? 2 : 2 * k;
    if (GameRandom(static_cast<std::int32_t>(std::min<std::int64_t>(k, INT32_MAX))) == 0) {
      t.BreakCrazyMode();
      // Only a pet taken from another living master loses HP, down to a tenth. This must run
      // before m_Master is overwritten below, as the old master is read from there.
      if (TBaseObject* old = t.m_Master; combat::Live(old)) {
        t.Abil().SetHp(t.Abil().GetHP() / 10);
        // The former master may live on another world thread: its list and
        // its script are changed there (at once when it is this one).
        const bool tell = old->CheckPlayer() && !t.CheckPet();
        TBaseObject* lost = &t;  // compared only, never read there
        old->RunOnOwnerThread([tell, lost](TBaseObject* o) {
          auto& list = o->m_SlaveList;
          list.erase(std::remove(list.begin(), list.end(), lost), list.end());
          if (tell)
            if (IPlayerCore* op = o->PlayerCore()) op->FuncNpcCall("@SelfKillSlave");
        });
      }
      t.m_Master = BaseObject;
      t.m_rootOwner = c.RootOwnerOrSelf();
      t.m_MasterUserID = c.m_sUserID;
      // Loyalty ends at a Unix time in seconds; the configured value is in minutes, hence the
      // factor 60.
      t.m_nMasterRoyaltyTime =
          static_cast<std::int32_t>(GetUnixTime() + static_cast<std::int64_t>(SkillCfg(kTamingSkill, 9, 5)) * 60);
      t.m_btSlaveMakeLevel = static_cast<std::uint8_t>(L);
      // A pet that changes hands keeps the tick of its first taming.
      if (t.m_dwMasterTick == 0) t.m_dwMasterTick = GetTickCount64();
      // An earlier cast may have left the monster held; without this the new pet could start out
      // frozen.
      t.BreakHolySeizeMode();
      // Intervals are only ever shortened: at level 3 to 900 ms for walking and 1400 ms for
      // hitting. A monster that is already quicker keeps its own pace.
      if (1500 - 200 * L < t.m_nWalkSpeed) t.SetNextWalkTime(1500 - 200 * L);
      if (2000 - 200 * L < t.m_nNextHitTime) t.SetNextHitTime(2000 - 200 * L);
      t.RefShowName();
      // Keeps the pet from being listed twice, which would distort anything that walks or counts
      // the list.
      if (std::find(c.m_SlaveList.begin(), c.m_SlaveList.end(), &t) == c.m_SlaveList.end())
        c.m_SlaveList.push_back(&t);
      WorldSubsystems().DelMonGen(t.m_PEnvir, &t);
      if (c.CheckPlayer())
        if (IPlayerCore* p = c.PlayerCore()) p->FuncNpcCallArgs("@Slavebb", {t.m_sUserID});
      return TameMark(&t);
    }
    if (!custom && GameRandom(14) == 0) t.Abil().SetHp(0);
    return TameMark(&t);
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[TMagicManager.MagTamming] ") + e.what());
    return false;
  }
}

// Returns true only when the target dies. The target is provoked before the roll, so a failed cast
// still has consequences.
bool TMagicManager::MagTurnUndead(TBaseObject* BaseObject, TBaseObject* TargeTBaseObject, std::int32_t /*nTargetX*/,
                                  std::int32_t /*nTargetY*/, std::int32_t nLevel) {
  if (BaseObject == nullptr || !combat::Live(TargeTBaseObject)) return false;
  TBaseObject& c = *BaseObject;
  TBaseObject& t = *TargeTBaseObject;
  if (t.CheckBoss()) {
    TameTell(BaseObject, "不能对Boss级怪物使用圣言术");
    return false;
  }
  if (t.m_boSuperMan || !t.IsUndead()) {
    TameTell(BaseObject, "不能对生系怪物使用圣言术");
    return false;
  }
  // A monster with no live target after the blow flees; one that has a target keeps it. The cast
  // yields null for creatures that are not animals, and they skip this step.
  if (auto* a = dynamic_cast<TAnimalObject*>(&t)) {
    a->Struck(BaseObject);
    if (!combat::Live(t.Getm_TargetCret())) {
      a->m_boRunAwayMode = true;
      a->m_dwRunAwayStart = static_cast<std::int64_t>(GetTickCount64());
      a->m_dwRunAwayTime = kRunAwayMs;
    }
  }
  c.SetTargetCreat(TargeTBaseObject);
  const std::int64_t cl = c.Abil().GetLevel(), tl = t.Abil().GetLevel();
  const std::int32_t immune = combat::Cfg().nMagTurnUndeadLevel;
  bool pass = false;
  if (SkillCfg(kHolyWordSkill, 3, 0) == 1) {
    if (tl >= immune) return false;
    std::int64_t v = SkillCfg(kHolyWordSkill, 1, nLevel);
    // The holy bonus counts whole steps only: a value of 25 with a step of 10 adds the configured
    // bonus twice. A step of zero turns the bonus off instead of dividing by it.
    const std::int64_t e = c.Abil().m_MacAckAbil[kElementHoly];
    if (const std::int32_t d = SkillCfg(kHolyWordSkill, 2, 0); e > 0 && d > 0)
      v += SkillCfg(kHolyWordSkill, 2, 1) * (e / d);
    if (cl > tl) {
      if (const std::int32_t s4 = SkillCfg(kHolyWordSkill, 2, 4); s4 > 0)
        v += SkillCfg(kHolyWordSkill, 2, 5) * ((cl - tl) / s4);
    } else if (cl < tl) {
      // The difference is negative here, so a positive setting lowers the chance. Division
      // truncates toward zero: seven levels short with a step of 3 gives -2.
      if (const std::int32_t s2 = SkillCfg(kHolyWordSkill, 2, 2); s2 > 0)
        v += SkillCfg(kHolyWordSkill, 2, 3) * ((cl - tl) / s2);
    }
    // Only the top is capped. A negative sum needs no floor, because no roll is below it.
    v = std::min<std::int64_t>(v, SkillCfg(kHolyWordSkill, 2, 6));
    pass = GameRandom(100) < v;
  } else {
    // The target must be below the caster's level: two or more levels below always passes, one
    // level below passes half the time.
    if (tl >= GameRandom(2) + cl - 1 || tl >= immune) return false;
    // Example: caster level 40, spell level 3 and target level 30 give 40 + 21 - 30 + 15 = 46
    // chances in 150.
    pass = GameRandom(150) < cl + 7 * nLevel - tl + 15;
  }
  if (!pass) return false;
  // Recorded before HP drops to zero, so the caster is already known as the killer when the death
  // is handled.
  t.SetLastHiter(BaseObject);
  t.Abil().SetHp(0);
  t.Msg().SendRefMsg(RM_HEALTHSPELLCHANGED, 0, 0, 0, 0, "", c.m_btCurrSkillId);
  return true;
}

}  // namespace quarn
