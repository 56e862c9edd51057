// Consumables: potions, food, scrolls and oils (EatItems) and the special
// items dispatched by shape (EatUseItems).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/directory/PlayerDirectory.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/kuafu/KuafuManager.h"
#include "player/use/PlayUseBag.h"
#include "player/use/PlayUseEat.h"
#include "player/use/PlayUseTexts.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr std::int32_t kHungerMax = 5000;
// The message hint of a weapon that a repair oil could not mend.
constexpr std::int32_t kNoSuperRepairHint = 86;
// The buff number is this base plus the status type, so types 1 to 20 use 2051 to 2070.
constexpr std::int32_t kStatusBuffBase = 2050;
constexpr const char* kTryLater = "请稍后使用！！！";
constexpr const char* kMoveLater = "请稍后再使用此功能";
constexpr const char* kConfined = "禁锢期间不允许使用此功能";

// Accepts only digits with an optional leading minus; "12a", "+5" and a lone "-" all give 0. The
// limit of 18 characters keeps stoll within 64 bits, so it cannot throw.
std::int64_t NumOr0(const std::string& s) {
  if (s.empty() || s.size() > 18) return 0;
  std::size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return 0;
  for (std::size_t j = i; j < s.size(); ++j)
    if (s[j] < '0' || s[j] > '9') return 0;
  return std::stoll(s);
}

// Starts with one empty field, so the result is never empty and callers may read the first field
// unchecked. Empty fields are kept: "a##b" gives three, and a trailing separator adds an empty
// last one.
std::vector<std::string> PlayEatSplit(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int64_t RoundEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// True for `nRevivalMoveTime` milliseconds after the revival tick. A setting of 1000 or less, or
// no configuration, means there is no such window.
bool InRevivalWindow(TPlayObject& p, const TGameConfig* cfg) {
  return cfg && cfg->nRevivalMoveTime > 1000 && TickSince(GetTickCount64(), p.m_dwRevivalTick) < static_cast<Tick>(cfg->nRevivalMoveTime);
}

bool Confined(TPlayObject& p) { return p.m_PEnvir && p.m_PEnvir->CheckInDurancePoint(p.m_nCurrX, p.m_nCurrY); }

void Hint(TPlayObject& p, const std::string& s) { p.SysMsgEx(s, c_Red, t_Hint, 0); }

void MoveRandomHere(TPlayObject& p, std::int32_t kind) {
  // The effect goes out before the move, while the player still stands at the old position.
  p.uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, kind, 0, 0, "");
  p.TBaseObject::MapRandomMove(p.m_sMapName, kind);
}

void MoveHome(TPlayObject& p, const TGameConfig* cfg) {
  p.uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, SPACEMOVE_HOME, 0, 0, "");
  // A PK level of 2 or more leads to the configured red home. Without a configuration, such a
  // player goes to the personal home like everyone else.
  if (UsePKLevel(p) > 1 && cfg)
    p.TBaseObject::SpaceMove(cfg->sRedHomeMap, cfg->nRedHomeX, cfg->nRedHomeY, SPACEMOVE_HOME);
  else
    p.TBaseObject::SpaceMove(p.m_sHomeMap, p.m_nHomeX, p.m_nHomeY, SPACEMOVE_HOME);
}

}  // namespace

// Missing or non-numeric fields count as 0: "100#50#1" gives 100 HP, 50 MP, group 1 and time 0.
TPotionParams ParsePotionParams(const std::string& text) {
  const std::vector<std::string> f = PlayEatSplit(text, '#');
  auto at = [&](std::size_t i) { return i < f.size() ? NumOr0(f[i]) : 0; };
  return {at(0), at(1), static_cast<std::int32_t>(at(2)), static_cast<std::int32_t>(at(3))};
}

// `nQi` counts in hundredths and `nAddRecoveryHP` in ten-thousandths, on top of a full share of
// 10000. For 200 HP with 10 and 500 the factor is 11500, which gives 230.
std::int64_t PotionHpGain(std::int64_t nHP, std::int64_t nQi, std::int64_t nAddRecoveryHP) {
  return RoundEven(static_cast<double>(nQi * 100 + nAddRecoveryHP + 10000) * static_cast<double>(nHP) / 10000.0);
}

const char* StatusTypeName(std::int32_t type) {
  static const char* const kNames[] = {"破坏", "自然", "灵魂", "攻击速度", "生命值", "魔法值", "火元素",
                                       "冰元素", "雷元素", "风元素", "神圣元素", "暗黑元素", "幻影元素"};
  if (type >= 1 && type <= 13) return kNames[type - 1];
  // Types 14 to 20 reuse the seven element names, so 14 reads index 6, the same name as type 7.
  // UseStatusBoost puts a prefix in front to tell the two ranges apart.
  if (type >= 14 && type <= 20) return kNames[type - 8];
  return "";
}

// StdMode 0 and 1 are finished here; StdMode 3 leaves the first switch and is decided by shape.
// True means the item was used, false that it was refused.
bool TPlayObject::EatItems(const TItem& StdItem) {
  if (m_PEnvir && m_PEnvir->Flag.boNODRUG) {
    Hint(*this, sCanotUseDrugOnThisMap);
    return false;
  }
  if (!CheckUseItem(StdItem)) return false;
  const TGameConfig* cfg = g_DataConfig.Get();
  switch (StdItem.StdMode) {
    case 0: {
      if (cfg && cfg->boFightDealHp && UseDealing(*this)) {
        Hint(*this, "此物品禁止在交易状态使用！！！");
        return false;
      }
      const TPotionParams pp = ParsePotionParams(StdItem.effectParam);
      // Asked before any gain is worked out, so a potion in cool-down changes neither health nor
      // the pending amounts.
      if (IsYPInCD(pp.nGroup, pp.nTime)) {
        Hint(*this, kTryLater);
        return false;
      }
      const TPlayUseBuffs& b = PlayUseBuffs();
      // The buff hook may be absent; the potion then heals without that bonus.
      const std::int64_t qi = b.RecuperateQi ? b.RecuperateQi(*this) : 0;
      const std::int64_t hp = PotionHpGain(pp.nHP, qi, Abil().m_nAddRecoveryHP);
      // Shape 1 passes fixed amounts to IncHealthSpell. Shape 99 reads the fields as percentages
      // of the maximum, so 30 with a MaxHP of 1250 gives 375, and it starts from the raw `nHP`, so
      // the recovery bonuses do not count. Any other shape adds to the pending amounts in
      // `m_nIncHealth` and `m_nIncSpell`.
      if (StdItem.Shape == 1) {
        if (hp > 0 || pp.nMP > 0) IncHealthSpell(hp, pp.nMP, 22);
      } else if (StdItem.Shape == 99) {
        const TAbility& w = Abil().m_WAbil;
        const std::int64_t h = pp.nHP > 0 ? RoundEven(static_cast<double>(w.MaxHP) / 100.0 * pp.nHP) : 0;
        const std::int64_t m = pp.nMP > 0 ? RoundEven(static_cast<double>(w.MaxMP) / 100.0 * pp.nMP) : 0;
        if (h > 0 || m > 0) IncHealthSpell(h, m, 22);
      } else {
        if (hp > 0) m_nIncHealth += hp;
        if (pp.nMP > 0) m_nIncSpell += pp.nMP;
      }
      return true;
    }
    case 1: {
      const std::int32_t before = HungerState();
      // A tenth of `DuraMax` is added, up to the cap: 4900 with a `DuraMax` of 2000 would make
      // 5100 and stops at 5000.
      m_nHungerStatus = std::min<std::int32_t>(kHungerMax, m_nHungerStatus + static_cast<std::int32_t>(StdItem.DuraMax / 10));
      // The status is refreshed only when the hunger state changes, not on every rise of the
      // number.
      if (HungerState() != before) RefMyStatus();
      return true;
    }
    case 3: break;
    default: return false;
  }
  // StdMode 3 by shape.
  const TMapFlag* flag = m_PEnvir ? &m_PEnvir->Flag : nullptr;
  switch (StdItem.Shape) {
    case 9:
      if (!Bodyt().RepairWeaponDecDura()) return false;
      SysMsgEx("武器修复成功", c_Green, t_Hint, 0);
      return true;
    case 12: return UseStatusBoost(StdItem);
    case 19:
      // The map itself must enable this shape. Otherwise control reaches EatUseItems, which has no
      // case for 19 and returns false; shape 18 works the same way with `btUseBack`.
      if (flag && flag->btUseRandom == 1) {
        if (flag->boNORANDOMMOVE || Confined(*this) || CheckHero()) return false;
        MoveRandomHere(*this, SPACEMOVE_RANDOM);
        return true;
      }
      break;
    case 18:
      if (flag && flag->btUseBack == 1) {
        if (InRevivalWindow(*this, cfg)) {
          Hint(*this, kMoveLater);
          return false;
        }
        if (Confined(*this)) {
          Hint(*this, kConfined);
          return false;
        }
        if (CheckHero()) return false;
        MoveHome(*this, cfg);
        return true;
      }
      break;
    default: break;
  }
  return EatUseItems(static_cast<std::int32_t>(StdItem.Shape), StdItem);
}

// `effectParam` holds entries split by "|", each as type#value#seconds. In "4#10#60|14#5#30" the
// first entry fills slot 3 with 10 and starts buff 2054 for 60 seconds; the second fills slot 13
// with 5 and starts buff 2064 for 30.
bool TPlayObject::UseStatusBoost(const TItem& StdItem) {
  const TPlayUseBuffs& b = PlayUseBuffs();
  bool any = false;
  for (const std::string& entry : PlayEatSplit(StdItem.effectParam, '|')) {
    const std::vector<std::string> f = PlayEatSplit(entry, '#');
    const std::int64_t type = NumOr0(f[0]);
    // A malformed entry is skipped and the others still apply. A missing time counts as 0, but a
    // missing or empty value rules the entry out.
    if (type < 1 || type > 20 || f.size() < 2 || f[1].empty()) continue;
    const std::int64_t value = NumOr0(f[1]);
    const std::int64_t seconds = f.size() > 2 ? NumOr0(f[2]) : 0;
    // Tested before the slot is written, so without the hook no status value changes and the item
    // is refused.
    if (!b.AddStatusBuff) {
      NotPresent("spells", "TBuff.AddStatusBuff");
      return false;
    }
    m_wStatusArrValue[static_cast<std::size_t>(type - 1)] = value;
    any = true;
    b.AddStatusBuff(*this, kStatusBuffBase + static_cast<std::int32_t>(type), static_cast<std::int32_t>(type - 1),
                    static_cast<std::int32_t>(seconds), value);
    std::string name = StatusTypeName(static_cast<std::int32_t>(type));
    if (type >= 14) name = "强" + name;
    SysMsgEx(StrFormat("%s增加%d %s秒", name.c_str(), static_cast<int>(value), std::to_string(seconds).c_str()),
             c_Green, t_Hint, 0);
  }
  // With no usable entry the item is refused and no effect message is sent.
  if (!any) return false;
  uMsg->SendMsg(this, RM_UseSpecWater, 0, 0, 0, 0, m_sUserID);
  return true;
}

bool TPlayObject::IsYPInCD(std::int32_t avGroup, std::int32_t avTime) {
  // An installed cool-down function takes precedence over the player directory. With neither
  // present, no potion is ever in cool-down.
  if (TPotionCoolDown cd = PotionCoolDown()) return cd(*this, avGroup, avTime);
  TSPDMgr* dir = PlayerDirectory();
  return dir && dir->IsYPInCD(FSpdIdx, avGroup, avTime, static_cast<std::int64_t>(GetTickCount64()));
}

bool TPlayObject::EatUseItems(std::int32_t nShape, const TItem& StdItem) {
  const TGameConfig* cfg = g_DataConfig.Get();
  // These shapes share one waiting time, so using one of them also holds back the other four.
  const bool shared = nShape == 1 || nShape == 2 || nShape == 3 || nShape == 5 || nShape == 6;
  if (shared) {
    const Tick now = GetTickCount64();
    if (now < m_UseSJItemTick) {
      Hint(*this, kTryLater);
      return false;
    }
    // Stores the tick from which the next use is allowed. `effectParam` is the wait in
    // milliseconds: "5000" at tick 100000 blocks until 105000. Negative or non-numeric text means
    // no wait.
    m_UseSJItemTick = now + static_cast<Tick>(std::max<std::int64_t>(0, NumOr0(StdItem.effectParam)));
    if (CheckHero()) return false;
  }
  const TMapFlag* flag = m_PEnvir ? &m_PEnvir->Flag : nullptr;
  switch (nShape) {
    case 1:
      if (InRevivalWindow(*this, cfg)) {
        Hint(*this, kMoveLater);
        return false;
      }
      if (Confined(*this)) {
        Hint(*this, kConfined);
        return false;
      }
      uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, SPACEMOVE_NORMAL, 0, 0, "");
      // Lands at random on the player's home map, whereas shapes 2 and 6 stay on the current one.
      TBaseObject::MapRandomMove(m_sHomeMap, SPACEMOVE_NORMAL);
      return true;
    case 2:
    case 6:
      if (InRevivalWindow(*this, cfg)) {
        Hint(*this, kMoveLater);
        return false;
      }
      if (flag && flag->boNORANDOMMOVE) {
        Hint(*this, "当前地图不允许使用此功能");
        return false;
      }
      if (Confined(*this)) {
        Hint(*this, kMoveLater);
        return false;
      }
      // Needs a cross-server map, the state at 1 and a live link. If one of them is missing, the
      // move is made locally like on any other map.
      if (flag && flag->boKuafu && cfg && cfg->Runtime().nKuafuState.load() == 1 && KuafuLink() &&
          KuafuLink()->Connected()) {
        // The cross server moves the player on its own copy of the map.
        m_kuafuManager.KuafuRandomMove();
        return true;
      }
      MoveRandomHere(*this, SPACEMOVE_RANDOM);
      return true;
    case 3:
      if (InRevivalWindow(*this, cfg)) {
        Hint(*this, kMoveLater);
        return false;
      }
      if (Confined(*this)) {
        Hint(*this, kConfined);
        return false;
      }
      MoveHome(*this, cfg);
      return true;
    case 4: {
      TUserItem* weapon = Bodyt().UseItem(U_WEAPON);
      if (!weapon || weapon->GetwIndex() <= 0) return false;
      // The script sees the weapon's luck as it was before the oil and can stop the use before
      // anything is changed.
      if (FuncNpcCallStop("@beforeluckoil", {std::to_string(weapon->GetValue(kValLuck))})) return false;
      return Bodyt().WeaptonMakeLuck();
    }
    case 5: {
      if (!m_MyGuild) return false;
      if (m_boInFreePKArea) {
        Hint(*this, "此处无法使用");
        return false;
      }
      const TPlayUseSocial& s = PlayUseSocial();
      // Both hooks may be absent; the player is then treated like one whose guild holds no castle.
      if (s.GuildHoldsCastle && s.GuildHoldsCastle(*this) && s.CastleHome) {
        std::string map;
        std::int32_t x = 0, y = 0;
        if (s.CastleHome(*this, map, x, y)) {
          uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, SPACEMOVE_GUILD, 0, 0, "");
          TBaseObject::SpaceMove(map, x, y, SPACEMOVE_GUILD);
        }
      } else {
        // A guild without the castle: told so, and the scroll is used up.
        Hint(*this, "无效");
      }
      return true;
    }
    case 9:
      Bodyt().RepairAll();
      SysMsgEx("[全身装备持久已经修复完毕]", c_Green, t_Hint, 0);
      return true;
    case 10:
      if (Bodyt().SuperRepairWeapon()) return true;
      SysMsgHint(kNoSuperRepairHint);
      return false;
    case 14:
      // Without a configuration the amount is 0, yet the item still counts as used.
      UseDecPKPoint(*this, cfg ? cfg->nMedDecPkPoint : 0);
      return true;
    case 16: return Bodyt().WeaptonQD();
    // Shapes 18 and 19 also end here when EatItems passes them on because the map has not enabled
    // them.
    default: return false;
  }
}

}  // namespace quarn
