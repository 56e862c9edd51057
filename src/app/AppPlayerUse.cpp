// Hands the player's item use what it needs of the spell subsystem's buff
// table: the items the running buffs forbid and the status buffs of boost
// consumables; and the recuperation skill's bonus to potion healing.
#include "magic/buff/Buff.h"
#include "magic/spell/MagicManager.h"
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

std::int64_t RecuperateQi(TPlayObject& p) {
  TMagicManager* m = MagicManager.load();
  return m ? m->RecuperateQi(&p) : 0;
}

}  // namespace

void InstallAppPlayerUse() {
  TPlayUseBuffs b;
  b.NoItems = &NoItems;
  b.AddStatusBuff = &AddStatusBuff;
  b.RecuperateQi = &RecuperateQi;
  SetPlayUseBuffs(b);
}

}  // namespace quarn
