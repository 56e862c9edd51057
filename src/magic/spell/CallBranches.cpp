// The cast branches of the cure, the warrior enhancer, the heart call, the
// revival and the spells whose branch only calls their effect routine and
// turns its answer into training or failure.
#include <cstdlib>

#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/BranchSteps.h"
#include "magic/spell/BuiltinBranches.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn::spell {

namespace callbr {

constexpr std::int32_t kSoulAmuletKind = 6;
constexpr std::int32_t kRequestAmulet = 1;
constexpr std::uint32_t kReliveDelayMs = 800;
// Slots 0 and 1, the ones AMYOUNSUL addresses as powder kind - 1.
constexpr std::int32_t kCurePoisonSlots = 2;

TBaseObject* C_(TSpellCast& c) { return c.PlayObject; }

// 499: the cure of poisons and petrification.
void Cure(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  TBaseObject* T = Live(c.TargeTBaseObject) ? c.TargeTBaseObject : C;
  // Written back so that whatever reads the cast afterwards sees the creature really treated,
  // which is the caster when no live target was aimed at.
  c.TargeTBaseObject = T;
  // The roll gives 0 to 6 and passes when it is not above the level: 1 chance in 7 at level 0, 4
  // in 7 at level 3, certain from level 6. A refusal here sets neither boTrain nor boSpellFail.
  if (!C->IsProperFriend(T) || GameRandom(7) > CastLevel(c)) return;
  // Only a slot that holds time is cleared and counts as training, so curing a healthy target
  // teaches nothing.
  for (std::int32_t slot = 0; slot < kCurePoisonSlots; ++slot)
    if (T->GetNewPosionTime(slot) != 0) {
      T->DelNewPosionTime(slot);
      c.boTrain = true;
    }
  for (std::int32_t st : {POISON_STONE, STATE_STONE})
    if (T->m_wStatusTimeArr[static_cast<std::size_t>(st)] != 0) {
      // The time is cut to 1 instead of 0, so the entry still reads as running when this branch
      // returns.
      T->m_wStatusTimeArr[static_cast<std::size_t>(st)] = 1;
      c.boTrain = true;
    }
}

// 1050: the warrior enhancer on a friend.
void UEnhancer(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  TBaseObject* T = Live(c.TargeTBaseObject) ? c.TargeTBaseObject : C;
  if (!C->IsProperFriend(T)) {
    // Unlike the cure, a target that is no friend fails the cast outright.
    c.boSpellFail = true;
    return;
  }
  const TGameConfig& cfg = combat::Cfg();
  const std::int32_t L = CastLevel(c);
  // SC2 200 at a rate of 50 gives 100. The level bonus below is taken from this rounded value:
  // with an add power of 10 at level 3 it is 100 / 100 × 10 × 3 = 30, so 130 in all. Level 0 adds
  // nothing.
  std::int64_t power = combat::Round(static_cast<double>(C->Abil().GetSc2()) / 100.0 * cfg.wMagWjPowerRate);
  power += combat::Round(static_cast<double>(power) / 100.0 * cfg.wMagWjAddPower * L);
  const std::int32_t time = cfg.wMagWjBaseTime + cfg.wMagWjAddTime * L;
  // Stored before the call, so the cast carries the power even when AttPowerUp refuses it; a
  // refusal only withholds the training.
  c.nPower = power;
  if (T->AttPowerUp(power, time)) c.boTrain = true;
}

void HeartCall(TSpellCast& c) {
  c.PlayObject->RecallAllSlave();
  // Trains whether or not there was a slave to recall.
  c.boTrain = true;
}

// 77: the revival. Only player-class targets (players, heroes) revive; a
// player's consent is its m_AllowSkillRelieve.
void Relieve(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  TMagicManager* m = Mgr(c);
  if (!m) return;
  std::int32_t idx = 0;
  std::uint8_t shape = 0;
  // The amulet is looked for before the target is examined, so a caster without one gets this
  // message whatever is aimed at.
  if (!m->CheckAmulet(C, 1, kRequestAmulet, idx, shape, nullptr, kSoulAmuletKind)) {
    TellCaster(C, "没有找到可使用的灵魂护身符");
    return;
  }
  TBaseObject* T = c.TargeTBaseObject;
  // With nUseAmuletType 2 an amulet of any shape will do; otherwise the shape reported by
  // CheckAmulet must be 6.
  if (!(combat::Cfg().nUseAmuletType == 2 || shape == kSoulAmuletKind)) return;
  // Live does not mean "not dead" here: the same line demands m_boDeath. A corpse that has already
  // become a ghost is refused.
  if (!Live(T) || T->m_boGhost || !T->m_boDeath) return;
  IPlayerCore* tp = T->PlayerCore();
  if (tp == nullptr || !combat::PlayerOrHero(T)) return;
  if (!tp->AllowsSkillRelieve()) {
    TellCaster(C, "对方拒绝被复活", c_Green);
    return;
  }
  const std::int32_t L = CastLevel(c);
  const bool custom = S(SKILL_RELIEVE, 4, 0) == 1;
  // The built-in chance is 6 % at level 0 and 27 % at level 3.
  const std::int32_t chance = custom ? S(SKILL_RELIEVE, 1, L) : L * 7 + 6;
  // The roll is 1 to 100, so a chance of 100 always succeeds and a chance of 0 never does. A
  // missed roll ends the branch without a message.
  if (GameRandom(100) + 1 > chance) return;
  const MyAbil& a = T->Abil();
  std::int64_t hp = 0, mp = 0;
  if (custom) {
    hp = combat::Round(a.m_nLvMaxHP / 100.0 * S(SKILL_RELIEVE, 2, L));
    mp = combat::Round(a.m_nLvMaxMP / 100.0 * S(SKILL_RELIEVE, 3, L));
  } else {
    // The built-in revival gives 10 % of the level's maximum HP per level plus one: at level 3 a
    // maximum of 5000 gives 2000. MP stays 0 in the message; only the configured mode fills it.
    hp = combat::Round(a.m_nLvMaxHP / 100.0 * (L + 1) * 10);
  }
  // The HP and MP are worked out now and travel in the message, which is due 800 ms later. The
  // script call and the training below do not wait for it.
  T->Msg().SendDelayMsg(T, RM_CMD_REALIVE, 0, hp, 1, mp, "", kReliveDelayMs, 0);
  tp->FuncNpcCall("@PlayMagReLive");
  c.boTrain = true;
}

// ---- the plain calls ----
void SpaceMove(TSpellCast& c) {
  // In the plain calls of this form a true answer trains, while a false one leaves both flags as
  // they were. The calls that go through FailOrTrain also mark the cast as failed.
  if (Mgr(c)->MagSaceMove(C_(c), c.UserMagic)) c.boTrain = true;
}
void HbFireBall(TSpellCast& c) {
  if (Mgr(c)->MagHbFireBall(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.TargeTBaseObject, c.leup)) c.boTrain = true;
}
void PushArround(TSpellCast& c) {
  // The answer is a count, so training needs at least one creature to have been pushed.
  if (Mgr(c)->MagPushArround(C_(c), c.UserMagic, 1) > 0) c.boTrain = true;
}
void GroupAmyounsul(TSpellCast& c) {
  if (Mgr(c)->MagGroupAmyounsul(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.TargeTBaseObject)) c.boTrain = true;
}
void NetherSwap(TSpellCast& c) {
  FailOrTrain(c, Mgr(c)->MagNetherSwap(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.leup));
}
void SkyMove(TSpellCast& c) {
  const bool ok = Mgr(c)->MagMakeSkyMove(C_(c), c.TargeTBaseObject, c.UserMagic);
  // The caster is told only on failure, in addition to the failed mark that FailOrTrain sets.
  if (!ok) TellSpellFailed(C_(c));
  FailOrTrain(c, ok);
}
void Dzxy(TSpellCast& c) {
  const bool ok = Mgr(c)->MagicDzxy(C_(c), c.TargeTBaseObject, c.UserMagic, c.nTargetX, c.nTargetY, c.leup);
  if (!ok) TellSpellFailed(C_(c));
  FailOrTrain(c, ok);
}
void Annihilation(TSpellCast& c) {
  FailOrTrain(c, Mgr(c)->TotalAnnihilation(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.sTargetlst, c.leup));
}
void RandomLight(TSpellCast& c) {
  FailOrTrain(c, Mgr(c)->RandomLightening(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.sTargetlst));
}
void GroupPoison(TSpellCast& c) {
  // lvParam1 is handed on here; none of the other plain calls passes it.
  FailOrTrain(c, Mgr(c)->GroupPoison(C_(c), c.TargeTBaseObject, c.UserMagic, c.nTargetX, c.nTargetY, c.sTargetlst,
                                    c.lvParam1));
}
void GroupLight(TSpellCast& c) {
  if (Mgr(c)->MagGroupLightening(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.TargeTBaseObject, c.boSpellFire,
                                c.leup))
    c.boTrain = true;
}
void GroupDeDing(TSpellCast& c) {
  if (Mgr(c)->MagGroupDeDing(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.TargeTBaseObject, c.leup))
    c.boTrain = true;
}
void Meteor(TSpellCast& c) {
  if (Mgr(c)->MagMeteorShower(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.leup)) c.boTrain = true;
}
void GroupMb(TSpellCast& c) {
  if (Mgr(c)->MagGroupMb(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.TargeTBaseObject)) c.boTrain = true;
}

// 126, 130, 131 share one branch that looks at the learned skill's index.
void FlowerOverwhelmSlash(TSpellCast& c) {
  bool ok = false;
  // Chosen by the learned skill's wMagIdx, not by the id the branch was installed under. An index
  // without a case leaves ok false, and the cast then neither trains nor fails.
  switch (c.UserMagic->wMagIdx) {
    case SKILL_FLOWERTRANWOOD: ok = Mgr(c)->FlowerTranWood(C_(c), c.UserMagic); break;
    case SKILL_OVERWHELM: ok = Mgr(c)->Overwhelm(C_(c), c.UserMagic); break;
    case SKILL_FASTSWORDSLASH: ok = Mgr(c)->FastSwordSlash(C_(c), c.nTargetX, c.nTargetY, c.UserMagic); break;
    default: break;
  }
  if (ok) c.boTrain = true;
}
void DemonFlame(TSpellCast& c) {
  FailOrTrain(c, Mgr(c)->DemonFlame(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.sTargetlst));
}

void GodFire(TSpellCast& c) {
  if (Mgr(c)->MagGodFireAnger(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.TargeTBaseObject, c.boSpellFire, c.leup, 0))
    c.boTrain = true;
}
void IceSickle(TSpellCast& c) {
  FailOrTrain(c, Mgr(c)->MagIceSickle(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.leup));
}
void FrostRain(TSpellCast& c) {
  FailOrTrain(c, Mgr(c)->MagFrostRain(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.leup));
}

void SoulSeparation(TSpellCast& c) { FailOrTrain(c, Mgr(c)->MagSoulSeparation(C_(c), c.UserMagic)); }
void SeizeDragon(TSpellCast& c) {
  if (Mgr(c)->MagSeizeDragon(C_(c), c.TargeTBaseObject, c.UserMagic, c.nTargetX, c.nTargetY, c.leup)) {
    c.boTrain = true;
    return;
  }
  // A failed seizure tells the caster and switches bTargetShow off, but does not set boSpellFail,
  // so it is not the same outcome as a failed SkyMove or Dzxy.
  TellSpellFailed(C_(c));
  c.bTargetShow = false;
}
void TenStep(TSpellCast& c) {
  FailOrTrain(c, Mgr(c)->MagKillInTenStep(C_(c), c.UserMagic, c.nTargetX, c.nTargetY, c.leup));
}
void SplitAmulet(TSpellCast& c) {
  FailOrTrain(c, Mgr(c)->MagSplitAmulet(C_(c), c.TargeTBaseObject, c.UserMagic, c.leup));
}
void DeathEye(TSpellCast& c) {
  FailOrTrain(c, Mgr(c)->MagDeathEye(C_(c), c.TargeTBaseObject, c.UserMagic, c.nTargetX, c.nTargetY, c.leup));
}

void FireWind(TSpellCast& c) {
  if (Mgr(c)->MagFireWind(C_(c), c.UserMagic, 0) > 0) c.boTrain = true;
}

}  // namespace callbr

// Ties each spell id to its branch. Three ids share FlowerOverwhelmSlash; giving it a further
// spell also needs a case in its switch, or the cast would do nothing.
void InstallCallBranches(TMagicManager& mm) {
  mm.SetBranch(499, &callbr::Cure);
  mm.SetBranch(1050, &callbr::UEnhancer);
  mm.SetBranch(SKILL_HEARTCALL, &callbr::HeartCall);
  mm.SetBranch(SKILL_RELIEVE, &callbr::Relieve);
  mm.SetBranch(SKILL_SPACEMOVE, &callbr::SpaceMove);
  mm.SetBranch(44, &callbr::HbFireBall);
  mm.SetBranch(SKILL_ENERGYREPULSOR, &callbr::PushArround);
  mm.SetBranch(SKILL_GROUPAMYOUNSUL, &callbr::GroupAmyounsul);
  mm.SetBranch(SKILL_NETHERSWAP, &callbr::NetherSwap);
  mm.SetBranch(SKILL_MAKESKYMOVE, &callbr::SkyMove);
  mm.SetBranch(SKILL_DZXY, &callbr::Dzxy);
  mm.SetBranch(SKILL_TOTALANNIHILATION, &callbr::Annihilation);
  mm.SetBranch(SKILL_RANDOMLIGHTENING, &callbr::RandomLight);
  mm.SetBranch(SKILL_GROUPPOISON, &callbr::GroupPoison);
  mm.SetBranch(SKILL_GROUPLIGHTENING, &callbr::GroupLight);
  mm.SetBranch(1039, &callbr::GroupDeDing);
  mm.SetBranch(1058, &callbr::Meteor);
  mm.SetBranch(1141, &callbr::GroupMb);
  mm.SetBranch(SKILL_FLOWERTRANWOOD, &callbr::FlowerOverwhelmSlash);
  mm.SetBranch(SKILL_OVERWHELM, &callbr::FlowerOverwhelmSlash);
  mm.SetBranch(SKILL_DEMONFLAME, &callbr::DemonFlame);
  mm.SetBranch(SKILL_FASTSWORDSLASH, &callbr::FlowerOverwhelmSlash);
  mm.SetBranch(kGodFireSkill, &callbr::GodFire);
  mm.SetBranch(1083, &callbr::IceSickle);
  mm.SetBranch(1084, &callbr::FrostRain);
  mm.SetBranch(SKILL_SOULSEPARATION, &callbr::SoulSeparation);
  mm.SetBranch(SKILL_FIREWIND, &callbr::FireWind);
  mm.SetBranch(1071, &callbr::SeizeDragon);
  mm.SetBranch(1082, &callbr::TenStep);
  mm.SetBranch(1085, &callbr::SplitAmulet);
  mm.SetBranch(1086, &callbr::DeathEye);
}

}  // namespace quarn::spell
