// Piercing lines from the caster's cell: a main line and two side lines
// (the ice sting), the same shape with doubled first cells and one
// critical hit per cast, and the fan of up to eight such lines of the
// custom monsters. The creature core's bolt walks strike the cells.
#include "config/GameConfig.h"
#include "foundation/records/MagicRegistry.h"
#include "magic/spell/SpellArea.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace spell;

namespace {

constexpr std::int32_t kLineMacParam = 100;
constexpr std::int32_t kDirCount = 8;
// The longest line a caller may ask for (the bolt walk stops at 13 cells).
constexpr std::int32_t kMaxLineRange = 13;

// Direction d turned by the setting's side offset k, taken to 0..7.
std::int32_t SideDir(std::int32_t d, std::int32_t k) {
  const std::int32_t n = static_cast<std::int32_t>(std::size(combat::Cfg().WideAttack));
  const std::int32_t off = (k >= 0 && k < n) ? combat::Cfg().WideAttack[k] : 0;
  return (((d + off) % kDirCount) + kDirCount) % kDirCount;
}

// The cell n steps from (x, y) in direction d; false outside the map.
bool Step(TEnvirnoment* e, std::int32_t x, std::int32_t y, std::int32_t d, std::int32_t n, std::int32_t& ox,
          std::int32_t& oy) {
  return e->GetNextPosition(x, y, d, n, ox, oy);
}

}  // namespace

bool TMagicManager::InnerLineMagic(TBaseObject* C, std::int64_t nPower, std::int32_t nDir, std::int32_t nRange,
                                   TUserMagic* um, std::int64_t nPowerEx) {
  if (!Live(C) || C->m_PEnvir == nullptr || um == nullptr || nDir < 0 || nDir >= kDirCount) return false;
  return Guard("InnerLineMagic", false, [&] {
    TEnvirnoment* e = C->m_PEnvir;
    nRange = std::clamp(nRange, 0, kMaxLineRange);
    if (nPowerEx == 0) nPowerEx = combat::SatMul(nPower, 3) / 10;
    bool result = false;
    auto line = [&](std::int32_t dir, std::int64_t power) {
      std::int32_t sx = 0, sy = 0, tx = 0, ty = 0;
      if (!Step(e, C->m_nCurrX, C->m_nCurrY, dir, 1, sx, sy)) return;
      Step(e, sx, sy, nDir, nRange, tx, ty);
      if (C->MagPassThroughMagic(sx, sy, tx, ty, nDir, power, true, um->wMagIdx, kLineMacParam) > 0) result = true;
    };
    line(nDir, nPower);
    line(SideDir(nDir, 0), nPowerEx);
    line(SideDir(nDir, 1), nPowerEx);
    return result;
  });
}

bool TMagicManager::InnerLineMagicEx(bool& bCritical, TBaseObject* C, std::int64_t nPower, std::int32_t nDir,
                                     std::int32_t nRange, std::int32_t avMagicID, std::int32_t avAttackID,
                                     const TLineHitEvent& avEvent) {
  if (!Live(C) || C->m_PEnvir == nullptr || nDir < 0 || nDir >= kDirCount) return false;
  return Guard("InnerLineMagicEx", false, [&] {
    TEnvirnoment* e = C->m_PEnvir;
    nRange = std::clamp(nRange, 0, kMaxLineRange);
    const std::int32_t cx = C->m_nCurrX, cy = C->m_nCurrY;
    auto pass = [&](std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty, std::int64_t power) {
      return C->MagPassThroughMagicEx(sx, sy, tx, ty, nDir, power, true, avMagicID, avAttackID, avEvent,
                                      kLineMacParam) > 0;
    };
    const std::int64_t twice = combat::SatMul(nPower, 2);
    bool result = false;
    // the caster's own cell, only along its facing
    if (nDir == C->m_btDirection && pass(cx, cy, cx, cy, twice)) result = true;
    std::int32_t x = 0, y = 0, tx = 0, ty = 0;
    if (Step(e, cx, cy, nDir, 1, x, y) && pass(x, y, x, y, twice)) result = true;
    if (Step(e, cx, cy, nDir, 2, x, y)) {
      Step(e, x, y, nDir, nRange, tx, ty);
      if (pass(x, y, tx, ty, nPower)) result = true;
    }
    const std::int64_t side = combat::Round(static_cast<double>(nPower) * 0.3);
    for (std::int32_t k = 0; k < 2; ++k) {
      std::int32_t px = 0, py = 0, sx = 0, sy = 0;
      if (!Step(e, cx, cy, SideDir(nDir, k), 1, px, py)) continue;
      Step(e, px, py, nDir, nRange, tx, ty);
      if (!Step(e, px, py, nDir, 1, sx, sy)) continue;
      if (!pass(sx, sy, tx, ty, side)) continue;
      result = true;
      if (!bCritical && Chebyshev(sx, sy, cx, cy) == 2) {
        bCritical = true;
        pass(sx, sy, sx, sy, nPower);
      }
    }
    return result;
  });
}

void TMagicManager::MagMutiLine(TBaseObject* C, TBaseObject* /*target*/, std::int32_t avSkillID,
                                std::int32_t avMutiCnt, std::int32_t avRange, std::int32_t avAttackID,
                                const TLineHitEvent& avEvent) {
  if (!Live(C) || C->m_PEnvir == nullptr) return;
  Guard("MagMutiLine", 0, [&] {
    std::uint8_t mcType = 0;
    if (const TMagicRegistry* reg = ProcessMagicRegistry())
      if (const TMagic* m = reg->FindMagic(avSkillID)) mcType = m->btMcType;
    const MyAbil& a = C->Abil();
    const std::int64_t power = C->GetAttackPower(a.GetMc1(), a.GetMc2() - a.GetMc1() + 1, 1, mcType);
    const std::int32_t facing = C->m_btDirection;
    bool bCritical = false;
    auto fire = [&](std::int32_t dir) {
      InnerLineMagicEx(bCritical, C, power, dir, avRange, avSkillID, avAttackID, avEvent);
    };
    fire(facing);
    if (avMutiCnt == 1) return 0;
    fire(SideDir(facing, 0));
    fire(SideDir(facing, 1));
    if (avMutiCnt == 3) return 0;
    fire(SideDir(facing, 2));
    fire(SideDir(facing, 6));
    if (avMutiCnt == 5) return 0;
    fire(SideDir(facing, 3));
    fire(SideDir(facing, 5));
    fire(SideDir(facing, 4));
    return 0;
  });
}

}  // namespace quarn
