// The shoulder charge (skill 27) and the frenzied charge (skill 109): the
// charger runs up to setting (skill, 3, level) cells in one direction and
// pushes a creature in its way one cell ahead of it on each step.
//
// Rules of a step:
// - the cell ahead must lie on the map;
// - a creature standing there must be live, not dead, no ghost, no boss,
//   not in stick mode, without the steel body and a proper target; the
//   level rule is HighLevelForMagic with the charge's switches (equal level
//   refused by DisableMotaeboSameLv, rebirth levels left out by
//   DisableMotaeboSameZs; the EX switches for 109), and the scripts have
//   the last word through MagPushFuncCall (step number = the step);
//   the creature must then move one cell;
// - the charger moves into the cell when it can stand there.
// The charge ends at the first step that fails. Each step the charger
// makes is shown with RM_RUSH; a charge that did not move shows
// RM_RUSHKUNG. With bMotaeboStone the frenzied charge makes the first
// creature it pushed dizzy for nMotaeboStoneTime seconds (SetVertigo).
#include <algorithm>
#include <exception>

#include "foundation/Log.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayObject.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The longest charge, whatever the settings say.
constexpr std::int32_t kMaxChargeCells = 8;
constexpr std::int32_t kChargeCellsSetting = 3;
constexpr std::int32_t kChargeDirCount = 8;

bool ChargeCanPush(TPlayObject& charger, TBaseObject* b) {
  return combat::Live(b) && !b->m_boDeath && !b->m_boGhost && !b->CheckBoss() && !b->m_boStickMode &&
         !b->m_MagicState.boSteelBody && charger.IsProperTarget(b);
}

}  // namespace

bool TPlayObject::DoMotaebo(std::uint8_t nDir, std::int32_t nMagicLevel, std::int32_t nMagicId) {
  if (m_boDeath || m_boGhost || m_PEnvir == nullptr || nDir >= kChargeDirCount) return false;
  try {
    const bool frenzied = nMagicId == SKILL_SUPERMOOTEBO;
    const std::int32_t skill = frenzied ? SKILL_SUPERMOOTEBO : SKILL_MOOTEBO;
    const TGameConfig& cfg = combat::Cfg();
    const bool noSameLv = frenzied ? cfg.bDisableMotaeboSameLvEX : cfg.bDisableMotaeboSameLv;
    const bool noSameZs = frenzied ? cfg.bDisableMotaeboSameZsEX : cfg.bDisableMotaeboSameZs;
    const std::int32_t cells =
        std::clamp(CreatureWorld().SkillCfgValue(skill, kChargeCellsSetting, nMagicLevel), 1, kMaxChargeCells);
    m_btDirection = nDir;
    std::int32_t moved = 0;
    TBaseObject* dazed = nullptr;
    for (std::int32_t step = 1; step <= cells; ++step) {
      std::int32_t nx = m_nCurrX, ny = m_nCurrY;
      if (!m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, nDir, 1, nx, ny)) break;
      if (TBaseObject* b = GetPoseCreate(false)) {
        if (!ChargeCanPush(*this, b)) break;
        const bool rule = HighLevelForMagic(b, !noSameLv, !noSameZs);
        if (!CreatureWorld().MagPushFuncCall(b, this, skill, rule, step)) break;
        if (b->CharPushed(nDir, 1, 0) != 1) break;
        if (frenzied && cfg.bMotaeboStone && dazed == nullptr) {
          b->SetVertigo(cfg.nMotaeboStoneTime);
          dazed = b;
        }
      }
      if (!m_PEnvir->CanWalk(nx, ny, false, this)) break;
      if (m_PEnvir->MoveToMovingObject(m_nCurrX, m_nCurrY, this, nx, ny, false, true) <= 0) break;
      m_nCurrX = nx;
      m_nCurrY = ny;
      OnPosChange(0, nDir);
      uMsg->SendRefMsg(RM_RUSH, nDir, m_nCurrX, m_nCurrY, 0, "");
      ++moved;
    }
    m_btDirection = nDir;
    if (moved == 0) uMsg->SendRefMsg(RM_RUSHKUNG, nDir, m_nCurrX, m_nCurrY, 0, "");
    return moved > 0;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject.DoMotaebo " + m_sCharName, e);
  }
  return false;
}

}  // namespace quarn
