/*
 * Answers the questions that map events ask when they strike creatures. Setting lookups go to the
 * skill configuration, ground effects to the custom magic manager, and custom damage back to the
 * owner's own handler. The object keeps no state beyond its reference to that manager, and the
 * wind push reads its rate and distance through the same setting lookup that the events use.
 */
#include "magic/spell/SpellStrikeHooks.h"

#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/custom/CustomMagic.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/StrikeEvents.h"

namespace quarn {

namespace {

constexpr std::int32_t kWindCrossSkill = 114;
constexpr std::int32_t kWindPushRateKey = 3;
constexpr std::int32_t kWindPushCellsKey = 4;
constexpr std::int32_t kWindPushCellShow = 270;

class TSpellStrikeHooks final : public IEventStrikeHooks {
 public:
  explicit TSpellStrikeHooks(TCustomMagicManager& custom) : m_custom(custom) {}

  std::int32_t SkillValue(std::int32_t nSkill, std::int32_t nKey, std::int32_t nLevel) override {
    // Skill and key are narrowed to 16 bits, so values outside 0 to 65535 would wrap to another
    // setting.
    return SkillCfg(static_cast<std::uint16_t>(nSkill), static_cast<std::uint16_t>(nKey), nLevel);
  }
  std::int32_t CasterSkillEffect(TBaseObject* caster, std::int32_t nSkill) override {
    const IPlayerCore* p = caster ? caster->PlayerCore() : nullptr;
    const TParamInfo* e = p ? p->MagicArrEffect(nSkill) : nullptr;
    // 0 stands for no effect: a null or non-player caster, no entry, or an entry that is not
    // positive.
    return e && e->nParam1 > 0 ? e->nParam1 : 0;
  }
  // A burning ground laid for a configurable attack hits through its owner's handler.
  bool CustomDamage(TBaseObject* owner, TBaseObject* target, std::int32_t attackId, std::int64_t damage,
                    std::int32_t nSkill) override {
    if (attackId <= 0 || !combat::Live(owner)) return false;
    return owner->CallCustomEvent(target, attackId, damage, nSkill);
  }
  void SetLastHiter(TBaseObject* target, TBaseObject* hitter) override {
    if (combat::Live(target)) target->SetLastHiter(hitter);
  }
  // The scripts have no hook for a custom magic's target.
  void MagTagFuncCall(TBaseObject*, TBaseObject*, std::int32_t, std::int32_t) override {}
  void MapEventEffect(TBaseObject* owner, std::int32_t nMagicId, TBaseObject* target) override {
    m_custom.MapEventEffect(owner, nMagicId, target);
  }
  // Player against player goes by the human push rule, which also weighs the target's resistance;
  // any other pairing goes by the monster rule.
  void WindPush(TBaseObject* owner, TBaseObject* t, std::int32_t nLevel) override {
    if (!combat::Live(owner) || !combat::Live(t)) return;
    const std::int32_t rate = SkillValue(kWindCrossSkill, kWindPushRateKey, nLevel);
    const bool pushed =
        owner->CheckPlayer() && t->CheckPlayer()
            ? t->GetCanPushHumByRule(kWindCrossSkill, rate, t->GetRePushRule(kWindCrossSkill, owner, t), owner, t)
            : t->GetCanPushMonByRule(kWindCrossSkill, rate, owner, t);
    if (!pushed || t->m_MagicState.boSteelBody || t->CheckStall("")) return;
    const std::int32_t cells = SkillValue(kWindCrossSkill, kWindPushCellsKey, nLevel);
    // The direction comes from the target's own facing, not from where the owner stands.
    const std::uint8_t dir = TBaseObject::GetBackDir(t->m_btDirection);
    const std::int32_t moved = t->CharPushed(dir, cells, 1);
    // Sent after the move, so it carries the new cell and the distance really covered: 2 cells
    // give 540. The 16-bit field holds up to 242 cells.
    t->Msg().SendRefMsg(RM_PUSH, dir, t->m_nCurrX, t->m_nCurrY, static_cast<std::uint16_t>(moved * kWindPushCellShow),
                        "");
  }

 private:
  // Not owned; the manager must outlive these hooks.
  TCustomMagicManager& m_custom;
};

}  // namespace

std::unique_ptr<IEventStrikeHooks> MakeSpellStrikeHooks(TCustomMagicManager& custom) {
  return std::make_unique<TSpellStrikeHooks>(custom);
}

}  // namespace quarn
