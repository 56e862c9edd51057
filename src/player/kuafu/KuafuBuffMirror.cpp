/*
 * Keeps one bit per mirrored buff in m_nKuafuBuffMirrors and later undoes the marked buffs
 * together. Marking touches nothing but that mask; the player's status arrays change when the
 * marks are cleared, which StepKuafuReturn does on the player's own run after a trip.
 */
#include "player/kuafu/KuafuBuffMirror.h"

#include <utility>

#include "foundation/Clock.h"
#include "foundation/wire/idents/GameCodes.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// One bit per mirrored buff.
enum : std::uint32_t {
  kMirrorDcDown = 1u << 0,     // buff 2: status entry 2
  kMirrorDefence = 1u << 1,    // 9
  kMirrorMagDefence = 1u << 2, // 10
  kMirrorHitPower = 1u << 3,   // 12
  kMirrorMagPower = 1u << 4,   // 13
  kMirrorSteel = 1u << 5,      // 17
  kMirrorEntry4 = 1u << 6,     // 102, 106: status entry 4
  kMirrorEntry3 = 1u << 7,     // 112: status entry 3
};

// 102 and 106 share a bit because both live in status entry 4, so one clear ends either. An
// unlisted number gives 0, and marking it changes nothing.
std::uint32_t KuafuMirrorBit(std::int64_t nBuff) {
  switch (nBuff) {
    case 2: return kMirrorDcDown;
    case STATE_DEFENCEUP: return kMirrorDefence;
    case STATE_MAGDEFENCEUP: return kMirrorMagDefence;
    case STATE_HITPOWERUP: return kMirrorHitPower;
    case STATE_MAGPOWERUP: return kMirrorMagPower;
    case STATE_STEELBODY: return kMirrorSteel;
    case 102:
    case 106: return kMirrorEntry4;
    case 112: return kMirrorEntry3;
    default: return 0;
  }
}

}  // namespace

void MarkKuafuBuffMirror(TPlayObject& p, std::int64_t nBuff) { p.m_nKuafuBuffMirrors |= KuafuMirrorBit(nBuff); }

bool ClearKuafuBuffMirrors(TPlayObject& p) {
  const std::uint32_t marks = p.m_nKuafuBuffMirrors;
  if (marks == 0) return false;
  p.m_nKuafuBuffMirrors = 0;
  const auto now = static_cast<std::int64_t>(GetTickCount64());
  if (marks & kMirrorDcDown) {
    TStatusTempInfo& s = p.m_wStatusTempTimeArr[2];
    // Only a decrease that still runs is given back: with nValue 5 and nParam 8, DC1 rises by 5
    // and DC2 by 8. An entry already run out adds nothing.
    if (s.nTime > 0 && s.nTime > now) {
      p.Abil().m_WAbil.DC1 += s.nValue;
      p.Abil().m_WAbil.DC2 += s.nParam;
    }
    s.nTime = 0;
  }
  for (const auto& [bit, state] : {std::pair{kMirrorDefence, STATE_DEFENCEUP}, std::pair{kMirrorMagDefence, STATE_MAGDEFENCEUP},
                                  std::pair{kMirrorHitPower, STATE_HITPOWERUP}, std::pair{kMirrorMagPower, STATE_MAGPOWERUP}})
    if (marks & bit) p.m_wStatusTimeArr[static_cast<std::size_t>(state)] = 0;
  // Steel body is held in three places, and all of them must end together.
  if (marks & kMirrorSteel) {
    p.m_wStatusTempTimeArr[STATE_STEELBODY].nTime = 0;
    p.m_wStatusTimeArr[STATE_STEELBODY] = 0;
    p.m_MagicState.boSteelBody = false;
  }
  if (marks & kMirrorEntry4) p.m_wStatusTempTimeArr[4].nTime = 0;
  if (marks & kMirrorEntry3) p.m_wStatusTempTimeArr[3].nTime = 0;
  p.m_boRecal = true;
  return true;
}

}  // namespace quarn
