// The low health and mana warnings: every 3 s the run compares the
// player's health and mana with the thresholds of the settings; when one of
// them has fallen below its threshold since the last check, m_HumHpMp names
// it (1 health, 2 mana) and "@ChgHpMp" runs. A value that stays below does
// not run the label again until it has risen to the threshold.
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {
constexpr Tick kHumHpMpCheckMs = 3000;
}  // namespace

void TPlayObject::RunHumHpMpCheck(Tick now) {
  if (m_dwHumHpMpTick != 0 && TickSince(now, m_dwHumHpMpTick) < kHumHpMpCheckMs) return;
  m_dwHumHpMpTick = now == 0 ? 1 : now;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !uAbil) return;
  const bool hpLow = uAbil->GetHP() < cfg->nHumHP, mpLow = uAbil->GetMP() < cfg->nHumMp;
  const bool hpFell = hpLow && !m_boHumHpLow, mpFell = mpLow && !m_boHumMpLow;
  m_boHumHpLow = hpLow;
  m_boHumMpLow = mpLow;
  if (hpFell) {
    m_HumHpMp = 1;
    FuncNpcCall("@ChgHpMp");
  }
  if (mpFell) {
    m_HumHpMp = 2;
    FuncNpcCall("@ChgHpMp");
  }
}

Tick TPlayObject::HumHpMpCheckDue() const {
  return m_dwHumHpMpTick == 0 ? 0 : m_dwHumHpMpTick + kHumHpMpCheckMs;
}

}  // namespace quarn
