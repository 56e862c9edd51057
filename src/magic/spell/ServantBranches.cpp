// The cast branches of the summons, clones, the drain, the soul doll and
// the two cloaks. The skeletons and the cloaks burn one amulet first: without
// it the cast fails; with it the spell's step runs and the cast succeeds
// whatever the step achieved.
#include "magic/spell/ServantBranches.h"

#include "foundation/Clock.h"
#include "foundation/records/MagicRecords.h"
#include "magic/spell/SpellArea.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

constexpr std::int32_t kCloakSkill = 18;
constexpr std::int32_t kMirrorClone = 1174;
constexpr std::int32_t kSinSuAmulets = 5;
constexpr std::int32_t kAngelSkill = 1055;
constexpr std::int32_t kAngelAmulets = 5;
constexpr std::uint64_t kAngelMsPerSecond = 1000;

TMagicManager* SvMgr() { return MagicManager.load(); }

// One use of an ordinary amulet; false fails the cast.
bool SvAmulet(TSpellCast& c, std::int32_t uses) {
  TMagicManager* m = SvMgr();
  std::int32_t idx = 0;
  if (m == nullptr || !m->CheckAmulet(c.PlayObject, uses, 1, idx, c.iShape, nullptr, 0)) {
    c.boSpellFail = true;
    return false;
  }
  return true;
}

void SvTrainOrFail(TSpellCast& c, bool ok) {
  if (ok)
    c.boTrain = true;
  else
    c.boSpellFail = true;
}

// The cloak's time when not configured (both cloaks): the formula power,
// else the spirit roll.
std::int64_t SvCloakRoll(TSpellCast& c) {
  std::int64_t t = 0;
  if (GetFMPower(c.PlayObject, c.UserMagic, t, c.leup)) return t;
  const MyAbil& a = c.PlayObject->Abil();
  const std::int64_t base =
      GetPower13(20, c.UserMagic) + combat::Round(static_cast<double>(a.GetSc1()) / 8.0 * 3.0);
  const std::int64_t spread = combat::Round(static_cast<double>(a.GetSc2() - a.GetSc1() + 1) * 3.0 / 5.0);
  return c.PlayObject->GetAttackPower(base, spread, c.leup, spell::McType(c.UserMagic));
}

// The time of 18: configured (setting (18, 9, 0) above 0) from its settings.
std::int64_t SvCloakTime(TSpellCast& c) {
  if (spell::S(kCloakSkill, 9, 0) <= 0) return SvCloakRoll(c);
  std::int64_t t = spell::S(kCloakSkill, 1, c.UserMagic->btLevel);
  if (const std::int32_t b = spell::S(kCloakSkill, 9, 2), d = spell::S(kCloakSkill, 9, 1); b > 0 && d > 0)
    t += c.PlayObject->Abil().GetSc2() / d * b;
  t += combat::SatMul(t, GameRandom(spell::S(kCloakSkill, 9, 3))) / 100;
  return t;
}

void BrSkeleton(TSpellCast& c) {
  if (!SvAmulet(c, 1)) return;
  if (SvMgr()->MagMakeSlave(c.PlayObject, c.UserMagic, -1)) c.boTrain = true;
}
void BrSuperSkeleton(TSpellCast& c) {
  if (!SvAmulet(c, 1)) return;
  if (SvMgr()->MagMakeSlaveEX(c.PlayObject, c.UserMagic, -1)) c.boTrain = true;
}
void BrCloak(TSpellCast& c) {
  if (!SvAmulet(c, 1)) return;
  if (SvMgr()->MagMakePrivateTransparent(c.PlayObject, SvCloakTime(c))) c.boTrain = true;
}
void BrBigCloak(TSpellCast& c) {
  if (!SvAmulet(c, 1)) return;
  if (SvMgr()->MagMakeGroupTransparent(c.PlayObject, c.nTargetX, c.nTargetY, SvCloakRoll(c))) c.boTrain = true;
}
void BrSinSu(TSpellCast& c) {
  if (!SvAmulet(c, kSinSuAmulets)) return;
  if (SvMgr()->MagMakeSinSuSlave(c.PlayObject, c.UserMagic, -1)) c.boTrain = true;
}
// 1055: the angel, at most once in its interval (the skill's own cool-down,
// else the angel setting in seconds). Within it the cast succeeds without
// effect and the caster reads the seconds left of that same interval. A
// caster who never summoned it is not held, whatever the clock's origin.
void BrAngel(TSpellCast& c) {
  IPlayerCore* p = c.PlayObject->PlayerCore();
  const TGameConfig& g = combat::Cfg();
  const std::uint64_t now = GetTickCount64();
  const std::uint64_t last = p ? p->AngleTick() : 0;
  const std::uint64_t cd = c.UserMagic->MagicInfo->GetSkillCD(
      static_cast<std::uint32_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(g.nAngleUseTime) * 1000)));
  const std::uint64_t elapsed = now >= last ? now - last : 0;
  if (last == 0 || elapsed > cd) {
    if (p) p->SetAngleTick(now);
    if (!SvAmulet(c, kAngelAmulets)) return;
    if (SvMgr()->MagMakeAngelSlave(c.PlayObject, c.UserMagic)) c.boTrain = true;
    return;
  }
  if (g.boDisableAngleHint || p == nullptr) return;
  const std::int64_t left = combat::Round(static_cast<double>(cd - elapsed) / kAngelMsPerSecond);
  p->SysMsg("请在" + std::to_string(left) + "秒后使用该技能", c_Red, t_Hint);
}
void BrFlameDemon(TSpellCast& c) {
  if (TMagicManager* m = SvMgr()) SvTrainOrFail(c, m->MagMakeFlameDemon(c.PlayObject, c.UserMagic));
}
void BrClone(TSpellCast& c) {
  TMagicManager* m = SvMgr();
  if (m && m->MagMakeClone(c.PlayObject, c.UserMagic, c.nTargetX, c.nTargetY,
                           c.UserMagic->MagicInfo->wMagicID == kMirrorClone))
    c.boTrain = true;
}
void BrDrain(TSpellCast& c) {
  if (TMagicManager* m = SvMgr())
    SvTrainOrFail(c, m->StarSucking(c.PlayObject, c.TargeTBaseObject, c.UserMagic, c.nTargetX, c.nTargetY));
}
void BrDoll(TSpellCast& c) {
  if (TMagicManager* m = SvMgr()) SvTrainOrFail(c, m->CurseDoll(c.PlayObject, c.TargeTBaseObject, c.UserMagic));
}

}  // namespace

void InstallServantBranches(TMagicManager& mm) {
  mm.SetBranch(17, &BrSkeleton);
  mm.SetBranch(18, &BrCloak);
  mm.SetBranch(19, &BrBigCloak);
  mm.SetBranch(30, &BrSinSu);
  mm.SetBranch(105, &BrSuperSkeleton);
  mm.SetBranch(127, &BrClone);
  mm.SetBranch(136, &BrDrain);
  mm.SetBranch(140, &BrFlameDemon);
  mm.SetBranch(160, &BrDoll);
  mm.SetBranch(kMirrorClone, &BrClone);
  mm.SetBranch(kAngelSkill, &BrAngel);
}

}  // namespace quarn
