// The hero's decisions: stepping off a crowded cell, the nearest enemy,
// positions and crowd counts, its pace, its own two-cell run, amulets and
// poison powders, the warrior finishing blows and the Taoist's healing.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <vector>

#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "player/use/PlayUseSpeed.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Helpers and decisions the hero draws on from turn to turn: leaving a crowded cell, picking a
// target, counting bodies nearby, setting its pace, and spending amulets, mana and time on skills.
// The checks work from shared state, chiefly the current target, the facing, the worn items and a
// set of tick fields that start waits. Several have side effects beyond their answer, such as
// turning the hero or starting a cooldown, so the order in which a caller asks matters. Map
// queries are guarded against a hero without a map, and most config reads have a fallback.
inline constexpr std::int32_t kHeroThinkRaceAnimal = 50;       // RC_ANIMAL
inline constexpr std::int32_t kHeroThinkRaceArcherGuard = 112;  // RC_ARCHERGUARD
inline constexpr std::int32_t kHeroThinkWalkFloor = 200, kHeroThinkHitFloor = 150;

// The cast is unchecked, so it relies on the cell creatures handed in here being TBaseObject. A
// null pointer stays null, which lets callers test the result.
TBaseObject* HeroThinkCret(TCellCreature* c) { return static_cast<TBaseObject*>(c); }

std::int64_t HeroThinkPercent(const TAbility& a) {
  // A zero or negative maximum gives 0 and avoids the division. Otherwise 30 of 120 health gives
  // 25.
  if (a.MaxHP <= 0) return 0;
  return HeroNearest(static_cast<double>(a.HP) / static_cast<double>(a.MaxHP) * 100.0);
}

// The range is a square, not a circle: with n = 8 an offset of (8, 8) is inside and (9, 0) is
// outside.
bool HeroThinkWithin(const TBaseObject* a, const TBaseObject* b, std::int32_t n) {
  return std::abs(a->m_nCurrX - b->m_nCurrX) <= n && std::abs(a->m_nCurrY - b->m_nCurrY) <= n;
}

// Direction 0 is up (y falls by one) and the numbers run clockwise. The mask wraps the index, so 8
// reads entry 0 and the tables are never overrun.
void HeroThinkStep(std::int32_t d, std::int32_t& x, std::int32_t& y) {
  static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  x += dx[d & 7];
  y += dy[d & 7];
}

}  // namespace

bool THeroObject::IThink(std::uint8_t nTag) {
  const Tick now = GetTickCount64();
  // The crowd count and the target check run only once per kHeroThinkMs; between them the method
  // acts on the m_boDupMode left by an earlier pass.
  if (now - m_dwThinkTick > kHeroThinkMs) {
    m_dwThinkTick = now;
    if (!InSafeZone() && m_PEnvir && m_PEnvir->GetXYObjCount(m_nCurrX, m_nCurrY, 0) >= nTag) m_boDupMode = true;
    TBaseObject* t = Getm_TargetCret();
    // A target that has become invalid or improper is dropped here, so later steps do not keep
    // chasing it.
    if (!t || !ValidCret(t) || !IsProperTarget(t)) setm_TargetCret(nullptr);
  }
  if (!m_boDupMode) return false;
  const std::int32_t ox = m_nCurrX, oy = m_nCurrY;
  // One random direction is tried per call. Comparing the position before and after, rather than
  // trusting the walk's result, keeps m_boDupMode set until the hero has really moved, so a
  // blocked step is tried again on the next call.
  WalkTo(static_cast<std::uint8_t>(GameRandom(8)), false);
  if (ox != m_nCurrX || oy != m_nCurrY) {
    m_boDupMode = false;
    return true;
  }
  return false;
}

void THeroObject::SearchTargetHero() {
  TBaseObject* best = nullptr;
  std::int32_t bestDist = kHeroSearchNone;
  for (int i = m_VisibleActors.Count() - 1; i >= 0; --i) {
    // The bound is tested again on each round, so a list that shrank during the checks is not read
    // past its end.
    if (i >= m_VisibleActors.Count()) continue;
    TBaseObject* c = m_VisibleActors.GetV(i);
    if (!c || !ValidCret(c) || c->m_boDeath || c->m_boGhost || !IsProperTarget(c)) continue;
    // Distance is the sum of both axes, so an offset of (3, 4) counts as 7. The strict comparison
    // below keeps the first one found on a tie, which is the later list entry.
    const std::int32_t d = std::abs(c->m_nCurrX - m_nCurrX) + std::abs(c->m_nCurrY - m_nCurrY);
    if (d < bestDist) {
      bestDist = d;
      best = c;
    }
  }
  // With no candidate the current target is left as it was.
  if (best) SetTargetCreat(best);
}

// Finds the cell two steps behind the hero's facing. Near an edge the hero's own position comes
// back with true, so true means only that there is a map, not that the cell differs or can be
// walked on.
bool THeroObject::GetBackPosition2(std::int32_t& nX, std::int32_t& nY) {
  if (!m_PEnvir) return false;
  nX = m_nCurrX;
  nY = m_nCurrY;
  // These limits keep a two-cell shift on the map. With a width of 100, x = 97 may move to 99 but
  // 98 may not; on the low side x = 2 may move to 0 but 1 may not.
  const bool incX = nX < m_PEnvir->Width() - 2, decX = nX > 1;
  const bool incY = nY < m_PEnvir->Height() - 2, decY = nY > 1;
  switch (m_btDirection & 7) {
    case DR_UP: if (incY) nY += 2; break;
    // A diagonal shifts both axes or neither, so the result stays on the line behind the hero.
    case DR_UPRIGHT: if (decX && incY) { nX -= 2; nY += 2; } break;
    case DR_RIGHT: if (decX) nX -= 2; break;
    case DR_DOWNRIGHT: if (decX && decY) { nX -= 2; nY -= 2; } break;
    case DR_DOWN: if (decY) nY -= 2; break;
    case DR_DOWNLEFT: if (incX && decY) { nX += 2; nY -= 2; } break;
    case DR_LEFT: if (incX) nX += 2; break;
    default: if (incX && incY) { nX += 2; nY += 2; } break;
  }
  return true;
}

std::int32_t THeroObject::GetSelfRangeCount(std::int32_t nRange) {
  if (!m_PEnvir) return 0;
  std::vector<TCellCreature*> list;
  m_PEnvir->GetRangeBaseObject(m_nCurrX, m_nCurrY, nRange, true, list);
  // Starts from the full list and takes one off for each object that is not a proper target, so
  // the list itself is left alone.
  std::int32_t n = static_cast<std::int32_t>(list.size());
  for (auto it = list.rbegin(); it != list.rend() && n > 0; ++it)
    if (!IsProperTarget(HeroThinkCret(*it))) --n;
  return n;
}

bool THeroObject::TargetInSwordWideAttackRange() {
  if (!m_PEnvir) return false;
  const TGameConfig* c = g_DataConfig.Get();
  // Offsets are added to the facing. With the fallback 7, 1, 2 a hero facing 0 tests directions 7,
  // 1 and 2.
  const std::int32_t offsets[3] = {c ? c->WideAttack[0] : 7, c ? c->WideAttack[1] : 1, c ? c->WideAttack[2] : 2};
  for (std::int32_t off : offsets) {
    // The double remainder also folds a negative configured offset into 0 to 7. Facing 6 with
    // offset 7 gives 13, hence direction 5.
    const std::int32_t d = ((m_btDirection + off) % 8 + 8) % 8;
    std::int32_t x = m_nCurrX, y = m_nCurrY;
    HeroThinkStep(d, x, y);
    TBaseObject* o = HeroThinkCret(m_PEnvir->GetMovingObject(x, y, true));
    if (o && o != this && !o->m_boGhost && !o->m_boDeath) return true;
  }
  return false;
}

// With a target, asks whether that very object stands two cells away on a straight line, and turns
// the hero to it if so. With null, keeps the facing and accepts a living proper target found
// there.
bool THeroObject::TargetInSwordLongAttackRange(TBaseObject* target) {
  if (!m_PEnvir) return false;
  if (target) {
    const auto d = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, target->m_nCurrX, target->m_nCurrY));
    std::int32_t x = m_nCurrX, y = m_nCurrY;
    HeroThinkStep(d, x, y);
    HeroThinkStep(d, x, y);
    // Two steps in one direction change each axis by 0 or 2, so a target at offset (2, 1) fails
    // here.
    if (HeroThinkCret(m_PEnvir->GetMovingObjectA(x, y, true)) == target) {
      m_btDirection = d;
      return true;
    }
    return false;
  }
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  HeroThinkStep(m_btDirection, x, y);
  HeroThinkStep(m_btDirection, x, y);
  TBaseObject* o = HeroThinkCret(m_PEnvir->GetMovingObjectA(x, y, true));
  return o && !o->m_boGhost && !o->m_boDeath && IsProperTarget(o);
}

// Counts creatures around the target when nType is 0, else around the hero. Without a centre or a
// map the count is 0. btCheck adds a filter: 1 or 2 as below, other values none.
std::int32_t THeroObject::GetTagXYRangeCount(std::int32_t nType, std::int32_t nRange, std::uint8_t btCheck) {
  TBaseObject* centre = nType == 0 ? Getm_TargetCret() : this;
  if (!centre || !m_PEnvir) return 0;
  std::vector<TCellCreature*> list;
  m_PEnvir->GetRangeBaseObject(centre->m_nCurrX, centre->m_nCurrY, nRange, true, list);
  // Asked once before the loop, since the answer does not depend on the listed object. When it is
  // true under btCheck 1, every object is skipped and the count is 0.
  const bool thrustReaches = btCheck == 1 && TargetInSwordLongAttackRange(nullptr);
  const std::int32_t myLevel = uAbil->m_Abil.Level;
  std::int32_t n = 0;
  for (TCellCreature* cc : list) {
    TBaseObject* o = HeroThinkCret(cc);
    if (o->m_wRaceServer < kHeroThinkRaceAnimal || o->m_wRaceServer == kHeroThinkRaceArcherGuard) continue;
    const std::int32_t lvl = o->uAbil ? o->uAbil->m_Abil.Level : 0;
    // More than three levels above is left out: for a level 30 hero with btCheck 2, a level 33
    // creature with m_boCoolEye still counts and a level 34 one does not.
    if (btCheck == 2 && o->m_boCoolEye && lvl - myLevel > 3) continue;
    if (btCheck == 1 && (o->m_boStickMode || lvl > myLevel || thrustReaches)) continue;
    ++n;
  }
  return n;
}

// Turns the job's configured times into walk, run, hit and spell intervals, less the speed rates,
// and keeps each above a floor. Without a config the old intervals stay.
void THeroObject::CalcSpeed() {
  const TGameConfig* c = g_DataConfig.Get();
  if (!c) return;
  std::int64_t hit = c->nHeroNextHitTime_Warr, walk = c->nHeroWalkSpeed_Warr;
  if (m_btJob == 1) {
    hit = c->nHeroNextHitTime_Wizard;
    walk = c->nHeroWalkSpeed_Wizard;
  } else if (m_btJob == 2) {
    hit = c->nHeroNextHitTime_Taos;
    walk = c->nHeroWalkSpeed_Taos;
  }
  hit = std::max<std::int64_t>(kHeroThinkWalkFloor, hit);
  walk = std::max<std::int64_t>(kHeroThinkWalkFloor, walk);
  const auto rate = [&](int i) { return static_cast<double>(m_SpeedRate[static_cast<std::size_t>(i)]); };
  const auto floorAt = [](std::int64_t floor, std::int64_t v) { return std::max(floor, v); };
  TSpeedSet now;
  // With walk 600, dwWalkIntervalTime 50 and rate 2 the interval is 600 - 50 / 10 * 2 = 590.
  now.walk = floorAt(kHeroThinkWalkFloor, walk - HeroNearest(c->dwWalkIntervalTime / 10.0 * rate(0)));
  now.run = floorAt(kHeroThinkWalkFloor, walk - HeroNearest(c->dwRunIntervalTime / 10.0 * rate(0)));
  // The rate takes tenths of the hit time first, then hit speed takes a fixed amount per point.
  // With hit 900 and rate 1 this gives 810; 5 points at 20 each bring it to 710. The floor is
  // applied after both steps.
  std::int64_t h = floorAt(kHeroThinkHitFloor, hit - HeroNearest(static_cast<double>(hit) / 10.0 * rate(1)));
  now.hit = floorAt(kHeroThinkHitFloor, h - static_cast<std::int64_t>(c->iSpeedDecTime) * uAbil->m_nHitSpeed);
  now.spell = floorAt(kHeroThinkHitFloor, hit - HeroNearest(static_cast<double>(hit) / 10.0 * rate(2)));
  // A slowing curse that holds keeps its intervals; its end puts these back.
  PutIntervals(*this, now);
  const auto next = static_cast<std::int32_t>(std::min(now.hit, now.spell));
  m_nNextHitTimeOld = next;
  // The base value is recorded in m_nNextHitTimeOld in either case, but the live one is left alone
  // while POISON_LOWATTACK runs, so a recalculation does not cancel that effect.
  if (m_wStatusTimeArr[POISON_LOWATTACK] <= 0) m_nNextHitTime = next;
}

bool THeroObject::CheckAmulet(std::int32_t nCount, std::int32_t nType, std::int32_t& idx, std::int32_t& nShape) {
  // Only a worn item fills idx and nShape. In the bag mode and in mode 2 the answer may be true
  // with idx 0 and nShape untouched, so idx must not be read as a slot there.
  idx = 0;
  const TGameConfig* c = g_DataConfig.Get();
  const std::int32_t kind = c ? c->nUseAmuletType : 0;
  if (kind == 0) {
    for (int slot : {kHeroSlotBujuk, kHeroSlotArmRingL}) {
      TUserItem* it = WornItem(slot);
      const TItem* std = StdOfItem(it);
      if (!std || std->StdMode != kAmuletStdMode) continue;
      const bool shapeOk = nType == 1 ? std->Shape == static_cast<std::uint32_t>(kAmuletShape)
                                      : nType == 2 && (std->Shape == 1 || std->Shape == 2);
      // Durability is counted in hundreds, rounded: 240 makes 2 uses, enough for nCount 2 but not
      // for 3.
      if (!shapeOk || HeroNearest(it->GetDura() / 100.0) < nCount) continue;
      nShape = static_cast<std::int32_t>(std->Shape);
      idx = slot;
      return true;
    }
    return false;
  }
  if (kind == 1) {
    if (nType == 1) return Bagt().GetItems(kAmuletStdMode, kAmuletShape, nCount) != nullptr;
    if (nType == 2) return Bagt().GetItems(kAmuletStdMode, m_btUseAmulet, nCount) != nullptr;
    return false;
  }
  // Mode 2 needs no item at all; an unknown mode refuses.
  return kind == 2;
}

void THeroObject::CheckAmulet() {
  std::int32_t idx = 0, shape = 0;
  if (!CheckAmulet(1, 1, idx, shape)) SysMsg(std::string("包裹或身上没有护身符！"), c_Green, t_Hint);
  if (!CheckAmulet(1, 2, idx, shape)) SysMsg(std::string("包裹或身上没有毒药！"), c_Green, t_Hint);
}

void THeroObject::UseAmulet(std::int32_t nCount, std::int32_t nPos, std::int32_t nType) {
  if (nPos < 0 || nPos > kHeroSlotMax) return;
  TUserItem* it = WornItem(nPos);
  if (!it) return;
  // A use costs 100 durability for nType 0 and 1000 otherwise.
  const std::int64_t amount = static_cast<std::int64_t>(nCount) * (nType == 0 ? 100 : 1000);
  // The item survives only with something left over. For a cost of 500, durability 501 leaves 1,
  // while exactly 500 removes the item.
  if (it->GetDura() > amount) {
    it->SetDura(static_cast<std::int32_t>(it->GetDura() - amount));
    SendHeroUpdateItem(it);
    return;
  }
  it->SetDura(0);
  // The removal message reads the item, so it must go out before the slot is reset.
  SendDelItems(*it, 0);
  Bodyt().Getpm_UseItems()[nPos].reset();
}

void THeroObject::OnCancelTarget() {
  // Clears the remembered directions only once the target is really gone; -1 stands for none.
  if (Getm_TargetCret()) return;
  m_boNextDir = false;
  m_btDirection2 = -1;
  m_btDirection3 = -1;
}

bool THeroObject::AutoTakeOnItem(std::uint8_t btWhere, std::int32_t nShape) {
  if (btWhere > kHeroSlotMax || (nShape != 1 && nShape != 2 && nShape != 5)) return false;
  TUserItem* it = Bagt().GetItems(kAmuletStdMode, static_cast<std::uint8_t>(nShape), 1);
  const TItem* std = StdOfItem(it);
  if (!it || !std || std->StdMode != kAmuletStdMode || std->Shape != static_cast<std::uint32_t>(nShape)) return false;
  // The index is copied before wearing, because the item may change places and the pointer should
  // not be used after that.
  const std::string mk = it->GetsMakeIndex();
  // Wearing goes through the hero's item handling; an item it left in the
  // bag goes now.
  if (!ClientTakeOnItems(btWhere, mk)) return false;
  if (Bagt().GetItems(mk)) Bagt().DelItem1(mk, std::string("AutoTakeOnItem"));
  return true;
}

// Readies the blow: checks skill, cooldown and mana, then starts the cooldown and pays. It does
// not test range, so callers must do that first or the mana and the wait are spent for nothing.
bool THeroObject::UseSkill_66() {
  const TGameConfig* c = g_DataConfig.Get();
  TSaveUserMagic* s = UsableSkill(kSkillKaiTian);
  if (!c || !s) return false;
  TUserMagic um;
  if (!MakeUserMagic(kSkillKaiTian, um)) return false;
  const std::int64_t cd = static_cast<std::int64_t>(c->nHeroKaiTianTime) * 1000;
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  // The wait must be strictly exceeded: with a setting of 10, 10000 ms is still too early and
  // 10001 is enough. A negative setting switches the wait off.
  if (!(cd < 0 || now - static_cast<std::int64_t>(m_dwSKillKaiTianHitTick) > cd)) return false;
  const std::int64_t cost = GetSpellPoint(um);
  if (cost <= 0 || cost > uAbil->m_WAbil.MP) return false;
  m_dwSKillKaiTianHitTick = static_cast<Tick>(now);
  m_btKaiTianHit = 1;
  if (c->boSkillReadyTips) SysMsg(std::string("开天斩开启成功"), c_Green, t_Hint);
  DamageSpell(cost);
  HealthSpellChanged(0, 0, 0);
  return true;
}

// Follows the same steps as UseSkill_66 with its own tick, but sets no hit flag; the warrior's
// attack sets m_boZRJFHitSkill after a true result.
bool THeroObject::UseSkill_56() {
  const TGameConfig* c = g_DataConfig.Get();
  TSaveUserMagic* s = UsableSkill(kSkillZrjf);
  if (!c || !s) return false;
  TUserMagic um;
  if (!MakeUserMagic(kSkillZrjf, um)) return false;
  const std::int64_t cd = static_cast<std::int64_t>(c->nHeroZhuriTime) * 1000;
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  if (!(cd < 0 || now - static_cast<std::int64_t>(m_dwLatestPursueHitTick) > cd)) return false;
  const std::int64_t cost = GetSpellPoint(um);
  if (cost <= 0 || cost > uAbil->m_WAbil.MP) return false;
  m_dwLatestPursueHitTick = static_cast<Tick>(now);
  if (c->boSkillReadyTips) SysMsg(std::string("凝聚逐日剑法力量成功"), c_Green, t_Hint);
  DamageSpell(cost);
  HealthSpellChanged(0, 0, 0);
  return true;
}

bool THeroObject::DoHealling() {
  if (m_btJob != 2) return false;
  const Tick now = GetTickCount64();
  // Healing waits three spell intervals, so an interval of 1200 ms means more than 3600 ms between
  // tries.
  if (static_cast<std::int64_t>(now - m_dwSpellTick) <= 3 * static_cast<std::int64_t>(m_dwMagicHitIntervalTime))
    return false;
  // Stamped before a patient is sought, so a try that finds nobody also waits. The wizard's shield
  // reads the same field.
  m_dwSpellTick = now;
  if (!UsableSkill(kSkillHealling)) return false;
  TUserMagic um;
  if (!MakeUserMagic(kSkillHealling, um)) return false;
  const TGameConfig* c = g_DataConfig.Get();
  const std::int32_t range = c ? c->nMagicAttackRage : 8;
  TBaseObject* patient = nullptr;
  // The master comes first, then the hero itself, then the first slave in list order that is low
  // enough, not the weakest one.
  if (m_Master && ValidCret(m_Master) && HeroThinkWithin(this, m_Master, range) && m_Master->uAbil &&
      HeroThinkPercent(m_Master->uAbil->m_WAbil) <= kHeroHealOwnerPercent)
    patient = m_Master;
  else if (HeroThinkPercent(uAbil->m_WAbil) <= kHeroHealOwnerPercent)
    patient = this;
  else
    for (TBaseObject* s : m_SlaveList)
      if (s && ValidCret(s) && HeroThinkWithin(this, s, range) && s->uAbil &&
          HeroThinkPercent(s->uAbil->m_WAbil) <= kHeroHealSlavePercent) {
        patient = s;
        break;
      }
  if (!patient) return false;
  const bool ok = HeroDoSpell(&um, patient);
  // Healing also counts as a blow, which delays the next attack.
  m_dwHitTick = static_cast<std::int64_t>(now);
  return ok;
}

}  // namespace quarn
