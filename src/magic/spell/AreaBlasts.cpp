// Blasts that strike every proper target of an area: the explosion around
// the aimed cell, the storm around the caster and the random lightning,
// which strikes a limited number of times at random targets and cells.
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellArea.h"

namespace quarn {

using namespace spell;

namespace {

constexpr std::int32_t kBlastDelayMs = 400;
constexpr std::int32_t kRandomLightDelayMs = 700;
constexpr std::int32_t kMinBlastSize = 2;
constexpr std::int32_t kRandomLightSize = 2;
constexpr std::int32_t kRandomLightRange = 2;

// Draws cells of a (2r + 1)² square, each at most once, without building
// the square: a Fisher-Yates shuffle over the cell numbers that keeps
// only the swapped entries. The centre cell is not among them.
class TCellDraw {
 public:
  // For r = 2 the side is 5, the centre 12 and 24 cells are left. For r = 0 only the centre
  // exists, so the draw starts out empty. m_side must stay the first member, as the other two are
  // computed from it.
  TCellDraw(std::int32_t r) : m_side(2 * r + 1), m_centre(static_cast<std::int64_t>(m_side) * m_side / 2),
                              m_left(static_cast<std::int64_t>(m_side) * m_side - 1) {}
  bool Empty() const { return m_left <= 0; }
  // A cell number 0 .. side² - 1 not drawn before (never the centre).
  std::int64_t Next() {
    const std::int64_t j = RandomBelow(m_left);
    const std::int64_t v = At(j);
    m_swap[j] = At(m_left - 1);
    m_swap.erase(m_left - 1);
    --m_left;
    // Numbers from the centre on shift up by one, so for side 5 a 12 becomes cell 13 and the
    // centre is never returned.
    return v < m_centre ? v : v + 1;
  }
  std::int32_t Side() const { return m_side; }

 private:
  static std::int64_t RandomBelow(std::int64_t n) {
    // GameRandom takes a 32-bit bound. Beyond it position 0 is used, and the swaps still keep the
    // cells distinct.
    return n <= 0x7FFFFFFF ? GameRandom(static_cast<std::int32_t>(n)) : 0;
  }
  std::int64_t At(std::int64_t i) const {
    auto it = m_swap.find(i);
    return it == m_swap.end() ? i : it->second;
  }
  std::int32_t m_side;
  std::int64_t m_centre;
  std::int64_t m_left;
  std::unordered_map<std::int64_t, std::int64_t> m_swap;
};

}  // namespace

bool TMagicManager::MagBigExplosion(TBaseObject* C, std::int64_t nPower, std::int32_t nX, std::int32_t nY,
                                    std::int32_t nRage, TUserMagic* um) {
  if (!CastReady(C, um)) return false;
  return Guard("MagBigExplosion", false, [&] {
    const TMagic* def = um->MagicInfo;
    const std::int32_t L = um->btLevel;
    // The hit messages carry a size of at least 2, while the targets are listed with nRage as
    // given.
    std::int64_t size = std::max(kMinBlastSize, nRage);
    std::vector<TBaseObject*> list = ListAround(C, nX, nY, nRage);
    TRingPool pool(*this, C, um);
    const bool tornado = um->wMagIdx == SKILL_TORNADO;
    bool result = false;
    for (TBaseObject* o : list) {
      if (!Live(o) || !C->IsProperTarget(o)) continue;
      const std::int32_t delay = HitDelayOf(C, o, def, kBlastDelayMs);
      std::int64_t p = nPower;
      // Starts from nPower for each target, so the bonus does not build up along the list. Players
      // and the tornado get no percentage.
      if (!IsPlayerRace(o) && !tornado) p = AddPercent(nPower, S(def->wMagicID, 9, o->IsUndead() ? 2 : 1));
      C->SetTargetCreat(o);
      // For the tornado entry 0 of setting 9 swaps the size for the one of the spell level.
      if (tornado && S(def->wMagicID, 9, 0) > 0) size = S(def->wMagicID, 2, L);
      // Queued on the caster with the target as an argument, each with its own delay.
      C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, p, Cell(nX, nY), size, CretArg(o), "",
                            static_cast<std::uint32_t>(delay), um->wMagIdx);
      pool.Add(o, p);
      result = true;
    }
    pool.Finish();
    return result;
  });
}

bool TMagicManager::MagElecBlizzard(TBaseObject* C, std::int64_t nPower, TUserMagic* um, std::int32_t nRage) {
  if (!CastReady(C, um)) return false;
  return Guard("MagElecBlizzard", false, [&] {
    TRingPool pool(*this, C, um);
    std::vector<TBaseObject*> list = ListAround(C, C->m_nCurrX, C->m_nCurrY, nRage);
    bool result = false;
    for (TBaseObject* o : list) {
      if (!Live(o)) continue;
      // Undead take the full power and others a tenth, cut to a whole number: 250 gives 25, and 9
      // gives 0.
      const std::int64_t p = o->IsUndead() ? nPower : nPower / 10;
      if (!C->IsProperTarget(o)) continue;
      // Unlike the explosion, this goes straight into the target's own queue without a delay.
      o->Msg().SendMsg(C, RM_MAGSTRUCK, 0, p, 0, 0, "", 0, C->m_btCurrSkillId);
      pool.Add(o, p);
      result = true;
    }
    pool.Finish();
    return result;
  });
}

bool TMagicManager::RandomLightening(TBaseObject* C, TUserMagic* um, std::int32_t nTargetX, std::int32_t nTargetY,
                                     std::string& sTargetList) {
  // Cleared before the readiness check, so a refused cast cannot leave an earlier target list with
  // the caller.
  sTargetList.clear();
  if (!CastReady(C, um)) return false;
  return Guard("RandomLightening", false, [&] {
    const std::int32_t L = um->btLevel;
    const TMagic* def = um->MagicInfo;
    const bool custom = S(SKILL_RANDOMLIGHTENING, 5, 0) == 1;
    // The built-in count is 3 strikes at level 0 and 9 at level 3. D is a percentage added to the
    // power and stays 0 without custom settings.
    std::int64_t r = kRandomLightRange, n = 2 * L + 3, D = 0;
    if (custom) {
      r = S(SKILL_RANDOMLIGHTENING, 1, L);
      n = S(SKILL_RANDOMLIGHTENING, 2, L);
      D = S(SKILL_RANDOMLIGHTENING, 3, L);
    }
    // Read in both modes: the percent chance for a listed target to be struck in the first pass.
    const std::int32_t c = S(SKILL_RANDOMLIGHTENING, 4, L);
    const std::int32_t range = ClampRange(r);
    std::vector<TBaseObject*> list = ListAround(C, nTargetX, nTargetY, range);

    const MyAbil& a = C->Abil();
    const std::int64_t low = GetPower(C, MPow(um, 0), um) + a.GetMc1();
    const std::int64_t span = a.GetMc2() - a.GetMc1() + 1;
    const IPlayerCore* pc = C->PlayerCore();
    const double leup = pc ? const_cast<IPlayerCore*>(pc)->GetMagicLevelUpValue(um) : 1.0;
    // Rolled anew for each strike. A power supplied by GetFMPower is returned without the bonus;
    // otherwise a bonus of 20 scales the roll by 1.2.
    auto roll = [&](std::int64_t bonus) {
      std::int64_t p = 0;
      if (GetFMPower(C, um, p, leup)) return p;
      return C->GetAttackPower(low, span, static_cast<double>(bonus + 100) / 100.0, McType(um));
    };
    nlohmann::ordered_json targets = nlohmann::ordered_json::array();
    auto strike = [&](TBaseObject* o, std::int64_t bonus, std::uint32_t delay) {
      const std::int64_t power = roll(bonus);
      C->SetTargetCreat(o);
      // A delay of 0 asks for the one computed for the target; the second pass gives a fixed
      // value.
      if (delay == 0) delay = static_cast<std::uint32_t>(HitDelayOf(C, o, def, kRandomLightDelayMs));
      C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, CellOf(o), kRandomLightSize, CretArg(o), "", delay,
                            um->wMagIdx);
      targets.push_back({{"TargetId", o->m_sUserID}});
    };

    // first pass: random targets, from the last listed to the first
    for (std::size_t i = list.size(); i-- > 0;) {
      TBaseObject* o = list[i];
      if (o == C || !Live(o) || !C->IsProperTarget(o)) continue;
      if (!(GameRandom(100) < c && n > 0)) continue;
      std::int64_t bonus = D;
      if (custom && !IsPlayerRace(o)) bonus = D + S(SKILL_RANDOMLIGHTENING, 5, o->IsUndead() ? 2 : 1);
      strike(o, bonus, 0);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      --n;
    }
    // second pass: random cells of the square, each at most once
    TCellDraw draw(range);
    // Every drawn cell uses up a strike, hit or not, and the loop ends early when the square has
    // no cells left.
    while (n > 0) {
      --n;
      if (draw.Empty()) break;
      const std::int64_t k = draw.Next();
      // The quotient gives the column and the remainder the row: with range 2, cell 13 is 13 / 5 -
      // 2 = 0 across and 13 % 5 - 2 = 1 down from the aimed cell.
      const std::int32_t x = nTargetX + static_cast<std::int32_t>(k / draw.Side()) - range;
      const std::int32_t y = nTargetY + static_cast<std::int32_t>(k % draw.Side()) - range;
      // Looks only among targets the first pass left over and takes the first one standing on the
      // cell.
      auto it = std::find_if(list.begin(), list.end(), [&](TBaseObject* o) {
        return o != C && Live(o) && o->m_nCurrX == x && o->m_nCurrY == y && C->IsProperTarget(o);
      });
      if (it != list.end()) {
        strike(*it, D, kRandomLightDelayMs);
        list.erase(it);
      } else {
        // An empty cell is reported by its coordinates, so the list also covers strikes that hit
        // nobody.
        targets.push_back({{"TargetX", x}, {"TargetY", y}});
      }
    }
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["Targets"] = targets;
    // Bytes that are not valid UTF-8 are replaced; the default handler would throw on them.
    sTargetList = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // True even when nobody was struck: once the cast is ready, the result does not depend on
    // hits.
    return true;
  });
}

}  // namespace quarn
