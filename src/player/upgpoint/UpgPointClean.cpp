// Taking back a player's spent upgrade points.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/wire/idents/GameEnums.h"
#include "player/PlayObject.h"
#include "player/upgpoint/UpgPointMgr.h"

namespace quarn {

void TUpgPointMgr::OnPlayerBatchCleanUpgPoint(TPlayObject& player) const {
  const std::int32_t usable = static_cast<std::int32_t>(player.m_wCanUseUpgPoint) + player.m_wUsedUpgPoint;
  // The sum is formed in 32 bits and capped: 60000 free plus 10000 used gives 65535, not a wrapped
  // 4464.
  player.m_wCanUseUpgPoint = static_cast<std::uint16_t>(std::min<std::int32_t>(usable, std::numeric_limits<std::uint16_t>::max()));
  player.m_wUsedUpgPoint = 0;
  std::fill(std::begin(player.m_wUpgrade), std::end(player.m_wUpgrade), std::uint16_t{0});
  // Recalculated only after the spent points are zeroed and before the abilities are sent, so the
  // client receives the reduced values.
  player.RecalcAbilitys(true);
  player.SendAbility();
  player.SysMsg("你受到的祝福能力已消失。", c_Green, t_Hint);
}

}  // namespace quarn
