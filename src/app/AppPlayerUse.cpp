// Hands the player's item use what it needs of the spell subsystem's buff
// table: the items the running buffs forbid and the status buffs of boost
// consumables.
#include "magic/buff/Buff.h"
#include "player/PlayObject.h"
#include "player/use/PlayUseTexts.h"

namespace quarn {

namespace {

TBuff* BuffOf(TPlayObject& p) { return dynamic_cast<TBuff*>(p.Buff()); }

std::string NoItems(TPlayObject& p) {
  TBuff* b = BuffOf(p);
  return b ? b->m_sNoItems : std::string();
}

bool AddStatusBuff(TPlayObject& p, std::int32_t nId, std::int32_t nStatus, std::int32_t nSeconds, std::int64_t nValue) {
  TBuff* b = BuffOf(p);
  if (!b) return false;
  TOtherParam param;
  param.nParam1 = nValue;
  return b->AddStatusBuff(nId, static_cast<std::uint32_t>(nStatus), nSeconds, param);
}

}  // namespace

void InstallAppPlayerUse() {
  TPlayUseBuffs b;
  b.NoItems = &NoItems;
  b.AddStatusBuff = &AddStatusBuff;
  SetPlayUseBuffs(b);
}

}  // namespace quarn
