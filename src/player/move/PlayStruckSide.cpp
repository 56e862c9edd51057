// The player's side of being hit and of hitting: what the struck display,
// the damage steps and the area harm ask of the player (the weapon look of
// the hit records, the aggressor and last hitter of a shown hit, the
// damage absorption pool, the progress bar broken by damage, the life steal
// merged over an area harm, the HP/MP announcement after a shield payment).
#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/Clock.h"
#include "items/body/Body.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

// Bit 0 of the progress bar's keep flags: damage does not break it.
constexpr std::uint8_t kBarKeptThroughDamage = 1;

}  // namespace

void TPlayObject::GetWeaponLook(std::int64_t& nId, std::int32_t& nType, std::int32_t& nValue) {
  TBody& b = Bodyt();
  nId = b.GetWeaponID();
  std::int32_t element = 0;
  std::int64_t value = 0;
  b.GetWeaponMag(element, value);
  nType = element;
  nValue = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void TPlayObject::RefreshStruck(TBaseObject* attacker) {
  // An attacker gone to another world thread is not touched from here.
  if (ValidCret(attacker) && attacker != this && attacker->IsOnOwnerThread()) {
    if (attacker->m_wRaceServer == 0) SetPKFlag(attacker);
    SetLastHiter(attacker);
  }
  // The regeneration progress starts again (a negative health tick is the
  // slow health loss, which a hit leaves running).
  m_nHealthTick = std::min<std::int64_t>(m_nHealthTick, 0);
  m_nSpellTick = std::min<std::int64_t>(m_nSpellTick, 0);
  m_dwStruckTick = GetTickCount64();
}

void TPlayObject::BreakJumpOnDamage() {
  if (m_boJump && m_btDisJump >= 1 && (m_btNoDisJump & kBarKeptThroughDamage) == 0) m_pBarMap = nullptr;
}

bool TPlayObject::MergeShowAddHP(std::int64_t nAmount) {
  if (m_btMergeShowAddHP == 0) return false;
  const std::int64_t v = static_cast<std::int64_t>(m_nMergeAddHP) + nAmount;
  m_nMergeAddHP = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                     std::numeric_limits<std::int32_t>::max()));
  return true;
}

void TPlayObject::BeginMergeShowAddHP() {
  m_btMergeShowAddHP = 1;
  m_nMergeAddHP = 0;
}

std::int64_t TPlayObject::EndMergeShowAddHP() {
  const bool merging = m_btMergeShowAddHP == 1;
  m_btMergeShowAddHP = 0;
  return merging ? m_nMergeAddHP : 0;
}

void TPlayObject::HpMpChange() { HealthSpellChanged(0, 0, 0); }

}  // namespace quarn
