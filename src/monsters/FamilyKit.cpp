/*
 * Carries the view walk, target search and list cleaning that monster classes call from their
 * steps. The functions keep no state of their own: they work on the monster or list passed in, and
 * the monster's search tick is what spaces searches out and tells DangerSearch whether one has
 * just run.
 */
#include "monsters/FamilyKit.h"

#include <string>

#include "engine/MsgManage.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"

namespace quarn::monfam {

void SendStruckNotice(TBaseObject& victim, TBaseObject& attacker, std::int64_t damage, std::uint32_t delayMs) {
  victim.Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), RM_10101, damage, victim.Abil().GetHP(),
                            victim.Abil().GetMaxHP(), combat::CretArg(&attacker), "", delayMs);
}

void ForEachInView(TBaseObject& mon, const std::function<bool(TBaseObject&)>& f) {
  TViewActors& v = mon.m_VisibleActors;
  // The callback may shrink the list, so the index is cut to the new count: after entry 9 with 4
  // entries left, the walk goes on at 3.
  for (int i = v.Count() - 1; i >= 0; i = std::min(i, v.Count()) - 1) {
    TBaseObject* c = v.GetV(i);
    if (!c || !ValidCret(c)) {
      const std::string key = v.GetK(i);
      v.Remove(key);
      continue;
    }
    if (f(*c)) return;
  }
}

void SearchRule(TAnimalObject& mon, std::int64_t now) {
  const std::int64_t since = now - mon.m_dwSearchEnemyTick;
  if (since > 8000 || (since > 1000 && !mon.Getm_TargetCret())) {
    mon.m_dwSearchEnemyTick = now;
    mon.SearchTarget();
  }
}

void DropGone(std::vector<TBaseObject*>& list) {
  for (std::size_t i = list.size(); i-- > 0;) {
    TBaseObject* g = list[i];
    if (!g || !ValidCret(g) || g->m_boDeath || g->m_boGhost) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void DangerSearch(TAnimalObject& king, std::int64_t now, std::int32_t& level, std::int32_t full,
                  const std::function<void()>& callWave) {
  const std::int64_t before = king.m_dwSearchEnemyTick;
  SearchRule(king, now);
  // SearchRule changes the tick only when it searches, so an unchanged tick means there was no
  // search and the level stays as it is.
  if (king.m_dwSearchEnemyTick == before) return;
  const std::int64_t hp = king.Abil().GetHP(), maxHp = king.Abil().GetMaxHP();
  const double frac = maxHp > 0 ? static_cast<double>(hp) / static_cast<double>(maxHp) : 1.0;
  // One search costs at most one level. With full = 5 and half the HP the limit is 2.5: level 3
  // falls to 2 and calls a wave, and 2 then holds.
  if (level > frac * full && level > 0) {
    --level;
    callWave();
  }
  if (hp == maxHp) level = full;
}


}  // namespace quarn::monfam
