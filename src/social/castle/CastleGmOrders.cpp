// A game master's orders to the castle: forcing or ending the siege and
// changing the treasury. Called on the castle's own thread.
#include <algorithm>
#include <limits>

#include "foundation/Log.h"
#include "social/castle/UserCastle.h"

namespace quarn {

bool TUserCastle::GmToggleWar() {
  if (!m_boUnderWar) {
    m_boGMOrder = true;
    OutDataLog(">>>攻城CmdForcedWallconquestWar, 命令开启");
    return true;
  }
  m_boUnderWar = false;
  OutDataLog(">>>攻城CmdForcedWallconquestWar, 命令结束");
  StopWallconquestWar(1);
  return false;
}

std::int32_t TUserCastle::GmChangeGold(char op, std::int64_t nAmount) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t v = m_nTotalGold;
  switch (op) {
    case '+': v += nAmount; break;
    case '-': v -= nAmount; break;
    case '=': v = nAmount; break;
    default: return m_nTotalGold;
  }
  m_nTotalGold = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kMax));
  SaveTreasury();
  return m_nTotalGold;
}

}  // namespace quarn
