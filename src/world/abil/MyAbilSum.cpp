// The main ability sum of a recalculation and its passes.
#include <map>

#include "world/abil/AbilMath.h"
#include "world/abil/MyAbil.h"

namespace quarn {
namespace {

// x + round(x / 10000 * rate), at least `floor`.
std::int64_t AddRate(std::int64_t x, std::int64_t rate, std::int64_t floor) {
  if (rate == 0) return x < floor ? floor : x;
  const std::int64_t r = SatAdd64(x, RoundEven(static_cast<double>(x) / 10000.0 * rate));
  return r < floor ? floor : r;
}

std::int64_t AtLeast(std::int64_t v, std::int64_t floor) { return v < floor ? floor : v; }

}  // namespace

void MyAbil::AddAbil() {
  RecalWendrixAbil();
  if (m_Owner) m_Owner->RecalBuffAbil(0);
  RecalSuitAbil();
  RecalItemExAbil();
  RecalScritpAbil(0);
  RecalTempAbil();
  RecalPreAbil();
  RecalTimedAbil();
  RecalRateAbil();
}

void MyAbil::RecalWendrixAbil() {
  for (const TAddExInfo& e : m_arrWendrixAbil) {
    if (e.nParam1 < 1 || e.nParam1 > 0x7fffffff) continue;
    AddAbilFromID(static_cast<std::int32_t>(e.nParam1), e.nParam2);
  }
}

void MyAbil::RecalSuitAbil() {
  if (!m_Owner) return;
  m_Owner->ForEachSuitAbil([this](std::int32_t id, std::int64_t v) { AddAbilFromID(id, v); });
  m_Owner->ApplySuitSpecials();
}

void MyAbil::RecalItemExAbil() {
  if (!m_Owner) return;
  m_Owner->ForEachItemExAbil([this](std::int32_t id, std::int64_t v) { AddAbilFromID(id, v); });
}

void MyAbil::RecalPreAbil() {
  if (!m_Owner) return;
  std::map<std::int32_t, std::int64_t> sums;  // by id, in id order
  m_Owner->ForEachPercentAbil(
      [&sums](std::int32_t id, std::int64_t v) { sums[id] = SatAdd64(sums[id], v); });
  for (const auto& [id, pct] : sums)
    if (pct != 0) AddAbilFromID(id, pct, false, m_WAbil, true);
}

void MyAbil::RecalScritpAbil(int nType) {
  if (!m_Owner) return;
  m_Owner->ForEachScriptAttr(nType, [this](std::int32_t id, std::int64_t v) {
    if (id >= 1 && v != 0) AddAbilFromID(id, v);
  });
  m_Owner->OnSpecialRings(m_btResurrection, m_btParalysis, m_btProtection, m_btSilence,
                          m_btSettleDown);
}

void MyAbil::RecalTempAbil() {
  if (m_Owner) {
    const TAbilPairSink add = [this](std::int32_t id, std::int64_t v) { AddAbilFromID(id, v); };
    m_Owner->ForEachTempAbil(add);
    m_Owner->ForEachTempAbilArr(add);
  }
  for (const TAddAbilInfo& at : m_LevelExtra) AddAbilFromID(at.btID, at.nValue);
}

void MyAbil::RecalTimedAbil() {
  std::int64_t v[TIMED_ABIL_SLOTS] = {};
  if (!m_Owner || !m_Owner->GetTimedAbil(v)) return;
  // A slot adds its value and keeps the sum at its floor; an empty slot
  // leaves the field alone (a cursed luck stays negative).
  const auto add = [&v](int slot, std::int64_t field, std::int64_t floor) {
    return v[slot] == 0 ? field : AtLeast(SatAdd64(field, v[slot]), floor);
  };
  // Slots 0..9: the ranges, 10/11: the maxima; the record is packed, so
  // its fields are read and written by value.
  TAbility& w = m_WAbil;
  w.AC1 = add(0, w.AC1, 0);
  w.AC2 = add(1, w.AC2, 0);
  w.MAC1 = add(2, w.MAC1, 0);
  w.MAC2 = add(3, w.MAC2, 0);
  w.DC1 = add(4, w.DC1, 0);
  w.DC2 = add(5, w.DC2, 0);
  w.MC1 = add(6, w.MC1, 0);
  w.MC2 = add(7, w.MC2, 0);
  w.SC1 = add(8, w.SC1, 0);
  w.SC2 = add(9, w.SC2, 0);
  w.MaxHP = add(10, w.MaxHP, 10);
  w.MaxMP = add(11, w.MaxMP, 10);  // the maxima both keep 10
  std::int32_t* const scalars[8] = {&m_nHealthRecover, &m_nSpellRecover, &m_nPoisonRecover,
                                    &m_btAntiPoison,   &m_nAntiMagic,     &m_btHitPoint,
                                    &m_btSpeedPoint,   &m_nLuck};
  for (int i = 0; i < 8; ++i) *scalars[i] = SatCast<std::int32_t>(add(12 + i, *scalars[i], 0));
  // Slots 20 and 21 (walk and attack speed) are read by the movement and
  // attack timers.
}

void MyAbil::RecalRateAbil() {
  TAbility& w = m_WAbil;
  if (m_nMCDefAddRate != 0) w.MAC2 = AddRate(w.MAC2, m_nMCDefAddRate, 0);
  if (m_nJobAttAddRate > 0) {
    switch (m_Owner ? m_Owner->GetAbilJob() : 0) {
      case 0:
        w.DC2 = AddRate(w.DC2, static_cast<std::int64_t>(m_nDCAddRate) + m_nJobAttAddRate, 0);
        break;
      case 1:
        w.MC2 = AddRate(w.MC2, m_nJobAttAddRate, 0);
        break;
      case 2:
        w.SC2 = AddRate(w.SC2, m_nJobAttAddRate, 0);
        break;
      default:
        break;
    }
  } else if (m_nDCAddRate != 0) {
    w.DC2 = AddRate(w.DC2, m_nDCAddRate, 0);
  }
  const std::int64_t hpRate = static_cast<std::int64_t>(m_nHPPercent) + m_nHPPercentEx;
  if (hpRate != 0) w.MaxHP = AddRate(w.MaxHP, hpRate, 10);
  if (m_nMPPercent != 0) w.MaxMP = AddRate(w.MaxMP, m_nMPPercent, 0);
}

}  // namespace quarn
