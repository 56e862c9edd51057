// The drain (136): a Taoist strike at one target that, by chance, heals
// the caster and its group members near it by shares of the strike's power.
// The heal does not depend on what the strike takes from the target.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/TextTemplate.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellArea.h"
#include "magic/spell/SpellPlayerSide.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureWorld.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

constexpr std::int32_t kDrainSkill = 136;
constexpr std::int32_t kDrainAmuletKind = 11;  // the special amulet that strengthens the strike
constexpr std::int32_t kDrainHealType = 23;
constexpr std::int32_t kDrainSelfHint = 88, kDrainOtherHint = 89;
constexpr std::int32_t kDrainStrikeSize = 2;
constexpr std::int32_t kDrainDelayMs = 400;

// Steps 3 and 4: the strike's power.
std::int64_t DrainPower(TBaseObject* c, TUserMagic* um) {
  const IPlayerCore* pc = c->PlayerCore();
  // Stays 1.0, which leaves the power unscaled, for a caster without a player core.
  const double leup = pc ? const_cast<IPlayerCore*>(pc)->GetMagicLevelUpValue(um) : 1.0;
  std::int64_t p = 0;
  // When this answers true, p already holds the power and the ordinary calculation is skipped.
  if (!GetFMPower(c, um, p, leup)) {
    const MyAbil& a = c->Abil();
    // Counts both ends of the range: SC 10 to 20 gives 11.
    const std::int64_t spread = a.GetSc2() - a.GetSc1() + 1;
    if (spell::S(kDrainSkill, 5, 3) == 0)
      p = c->GetAttackPower(a.GetSc1(), spread, 1.0, 0);
    else
      p = c->GetAttackPower(GetPower(c, MPow(um, a.m_nLuck), um) + a.GetSc1(), spread, leup, spell::McType(um));
  }
  // The level's setting is a percentage: 200 at 150 becomes 300. A setting of 100 changes nothing,
  // and 0 leaves no power.
  return combat::SatMul(p, spell::S(kDrainSkill, 6, um->btLevel)) / 100;
}

// The members the drain may heal: the caster's group, or the caster alone.
std::vector<TBaseObject*> DrainMembers(TBaseObject* c) {
  std::vector<TBaseObject*> out;
  ICreatureGroup* g = c->PlayerCore() ? c->PlayerCore()->Group() : nullptr;
  const std::vector<std::string> names = g ? g->GetMemberList() : std::vector<std::string>{};
  if (names.empty()) {
    out.push_back(c);
    return out;
  }
  for (const std::string& n : names) {
    // The caster is matched by id and needs no online lookup. A member who is offline yields null,
    // passes through the cast as null and is dropped.
    IWorldPlayer* wp = n == c->m_sUserID ? nullptr : WorldSubsystems().OnlinePlayer(n);
    TBaseObject* m = n == c->m_sUserID ? c : dynamic_cast<TBaseObject*>(wp);
    // A name listed twice must not be healed twice.
    if (m && std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
  }
  return out;
}

void DrainHeal(TBaseObject* c, std::int32_t L, std::int64_t power) {
  // Shares are in thousandths with a floor of 1: a power of 5000 at 100 heals 500, while 50 at 10
  // would round down to 0 and heals 1.
  const std::int64_t self = std::max<std::int64_t>(combat::SatMul(power, spell::S(kDrainSkill, 2, L)) / 1000, 1);
  const std::int64_t others = std::max<std::int64_t>(combat::SatMul(power, spell::S(kDrainSkill, 4, L)) / 1000, 1);
  const std::int32_t r = spell::S(kDrainSkill, 3, L);
  ISpellPlayerSide* side = SpellPlayerSide();
  for (TBaseObject* m : DrainMembers(c)) {
    // Only creatures of the caster's map (and so of its thread) are touched;
    // a member that another world thread owns is not even looked at.
    if (!spell::Live(m) || !m->IsOnOwnerThread() || m->m_PEnvir != c->m_PEnvir || m->m_boDeath || m->m_boGhost)
      continue;
    // Distance is the larger of the two axis offsets, so 3 across and 2 down is 3 cells. A range
    // of 0 or less switches this check off.
    if (r > 0 && spell::Chebyshev(m->m_nCurrX, m->m_nCurrY, c->m_nCurrX, c->m_nCurrY) > r) continue;
    if (!c->IsProperFriend(m)) continue;
    const std::int64_t amount = m == c ? self : others;
    // One heal is capped at the member's full HP.
    m->IncHealthSpell(std::min(amount, m->Abil().GetMaxHP()), 0, kDrainHealType);
    // The heal has been given by now; without an installed player side, or for a non-player, only
    // the hint is left out.
    if (side == nullptr || !m->CheckPlayer()) continue;
    if (m == c)
      side->SysMsgHint(m, kDrainSelfHint, FormatTemplate(CreatureWorld().MsgHint(kDrainSelfHint), amount));
    else
      side->SysMsgHint(m, kDrainOtherHint,
                       FormatTemplate(CreatureWorld().MsgHint(kDrainOtherHint), c->m_sCharName, amount));
  }
}

}  // namespace

// Checks the target and the required amulet, works out the power, queues the strike and then rolls
// for the heal. True means the strike was queued, whether or not the heal came.
bool TMagicManager::StarSucking(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic,
                                std::int32_t nTargetX, std::int32_t nTargetY) {
  return spell::Guard("StarSucking", false, [&] {
    if (!spell::CastReady(PlayObject, UserMagic) || !spell::Live(avTarg)) return false;
    TBaseObject* c = PlayObject;
    if (!c->IsProperTarget(avTarg) || avTarg->m_boGhost || avTarg->m_boDeath) return false;
    std::int32_t idx = 0;
    std::uint8_t shape = 0;
    // A setting of 0 or less means the cast needs no amulet, and the check is skipped.
    if (const std::int32_t n = spell::S(kDrainSkill, 5, 2); n > 0 && !CheckAmulet(c, n, 4, idx, shape, avTarg, 0)) {
      if (IPlayerCore* p = c->PlayerCore()) p->SysMsg("需要佩带《护身符》才能使用", c_Red, t_Hint);
      return false;
    }
    const std::int32_t L = UserMagic->btLevel;
    std::int64_t power = DrainPower(c, UserMagic);
    // This second check is optional: without the special amulet the cast goes on at plain power.
    // Undead targets have a bonus percentage of their own.
    if (CheckAmulet(c, 0, 4, idx, shape, avTarg, kDrainAmuletKind)) {
      const std::int32_t x = avTarg->IsUndead() ? spell::S(kDrainSkill, 9, 2) : spell::S(kDrainSkill, 9, 1);
      power = spell::AddPercent(power, x);
    }
    // The strike lands later through the caster's message queue, so its power is fixed here and
    // does not follow later changes to the caster.
    c->Msg().SendDelayMsg(c, RM_DELAYMAGIC, power, spell::Cell(nTargetX, nTargetY), kDrainStrikeSize,
                          spell::CretArg(avTarg), "",
                          static_cast<std::uint32_t>(spell::HitDelayOf(c, avTarg, UserMagic->MagicInfo.get(),
                                                                       kDrainDelayMs)),
                          c->m_btCurrSkillId);
    // Rolled at cast time, before the queued strike lands, and fed with the strengthened power.
    // With a setting of 30, a roll of 29 heals and a roll of 30 does not.
    if (GameRandom(100) < spell::S(kDrainSkill, 1, L)) DrainHeal(c, L, power);
    return true;
  });
}

}  // namespace quarn
