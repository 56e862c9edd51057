// The thrown talisman that jumps from its victim to the next creature: the
// next target, the hit on it (a delayed RM_DELAYMAGIC to the caster), the
// jump's display and, while jumps and luck allow, the next jump.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {


namespace {

// Timing and shape of one jump's hit: the delayed RM_DELAYMAGIC carries this id, waits 100 ms and
// has a range of 2.
constexpr std::int32_t kSplitAmuletHitSkill = 1085;
constexpr std::uint32_t kSplitAmuletHitDelayMs = 100;
constexpr std::int64_t kSplitAmuletHitRange = 2;
// Flight time per cell of distance between two victims; it sets how long the next jump waits.
constexpr double kJumpDelayPerCellMs = 200;

std::int64_t CretValue(const TBaseObject* b) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(b)); }

}  // namespace

// One call makes one jump away from cur. wParam is the power of this hit, nParam1 the jumps made
// so far, nParam3 the creature the talisman came from (a pointer as a number) and nParam4 the
// skill id. The message sent at the end carries the values for the next jump in the same layout.
void TBaseObject::SplitAmuletRebound(TBaseObject* caster, TBaseObject* cur, std::int64_t wParam, std::int64_t nParam1,
                                     std::int64_t nParam3, std::int64_t nParam4) {
  if (!combat::Live(caster) || !combat::Live(cur)) return;
  if (!SameTextAscii(caster->m_sMapName, cur->m_sMapName)) return;
  const TGameConfig& cfg = combat::Cfg();
  auto* avoid = reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(nParam3));
  TBaseObject* next = cur->GetNearObject(caster, avoid, cfg.nSplitAmuletReboundRange, true, true);
  if (next == nullptr || next == avoid) return;
  // The loss applies from the next jump on: this hit still goes out with wParam. With a decay of
  // 20, a hit of 500 passes on 400.
  const std::int64_t power = combat::Round((1 - cfg.nSplitAmuletDecay / 100.0) * static_cast<double>(wParam));
  next->SetLastHiter(caster);
  // X goes in the low 16 bits and Y in the next 16: (300, 200) becomes 200 * 65536 + 300 =
  // 13107500.
  const std::int64_t cell = (static_cast<std::int64_t>(next->m_nCurrX) & 0xFFFF) |
                            ((static_cast<std::int64_t>(next->m_nCurrY) & 0xFFFF) << 16);
  caster->Msg().SendDelayMsg(caster, RM_DELAYMAGIC, wParam, cell, kSplitAmuletHitRange, CretValue(next), "",
                             kSplitAmuletHitDelayMs, kSplitAmuletHitSkill);
  const auto skill = static_cast<std::int32_t>(nParam4);
  TCombatMagic magic;
  // The hit is already queued here, so an unknown skill id ends the display and the chain but not
  // the damage.
  if (!CreatureWorld().FindMagic(skill, magic)) {
    if (caster->IsPlayerCharacter())
      caster->PlayerCore()->SysMsg(StrFormat("[裂神符]:无效的技能id= %d", skill), c_Red, t_Hint);
    return;
  }
  const std::int32_t shown = caster->IsPlayerCharacter() ? caster->PlayerCore()->GetMagicEffect(skill) : skill;
  TMsgMagicFireObj fire;
  fire.GetMsgMagicFire(cur->m_sUserID, false, true, cur->m_btDirection, shown, next->m_sUserID, magic.btEffect,
                       magic.btEffectType, next->m_nCurrX, next->m_nCurrY, 0, 0);
  const std::string bytes = fire.ToBytes();
  uMsg->SendRefMsg(RM_MAGICFIRE, 0, 0, 0, 0, EncodeBuffer(bytes.data(), bytes.size()));

  const std::int64_t made = nParam1 + 1;
  // Jumps below a always go on, those from a to b depend on luck, later ones stop. With a count of
  // 5, a is 3 and b is 5: after jumps 1 and 2 it goes on, after 3, 4 and 5 luck decides, after 6
  // it ends.
  const std::int64_t a = std::min(cfg.nSplitAmuletReboundCount, 3);
  const std::int64_t b = std::min(cfg.nSplitAmuletReboundCount, 9);
  bool again = made < a;
  if (!again && made <= b) {
    std::int32_t maxLuck = cfg.nMaxLuckValue;
    if (maxLuck < 1) {
      static std::atomic<bool> warned{false};
      if (!warned.exchange(true)) OutErrorLogF("[Setup] nMaxLuckValue=%d is below 1: read as 1", maxLuck);
      maxLuck = 1;
    }
    // The chance in percent grows from 45 at luck 0 to 100 at the highest luck; luck 3 of 9 gives
    // about 63. The cast keeps the division from dropping the fraction.
    again = static_cast<double>(caster->Abil().m_nLuck) / maxLuck * 55 + 45 > GameRandom(100);
  }
  if (!again) return;
  const double dx = next->m_nCurrX - cur->m_nCurrX, dy = next->m_nCurrY - cur->m_nCurrY;
  // Victims 3 and 4 cells apart on the axes are 5 cells apart, which gives 1000 ms unless the
  // configured wait is longer.
  const std::int64_t delay =
      std::max<std::int64_t>(combat::Round(std::sqrt(dx * dx + dy * dy) * kJumpDelayPerCellMs), cfg.nSplitAmuletReboundWait);
  // next becomes the creature to jump from and cur the one to avoid, so the talisman does not go
  // straight back. A negative delay is raised to 0 before the unsigned cast.
  caster->Msg().SendDelayMsg(caster, RM_SPLITAMULETREBOUND, power, made, CretValue(next), CretValue(cur), "",
                             static_cast<std::uint32_t>(std::max<std::int64_t>(0, delay)), skill);
}

}  // namespace quarn
