/*
 * Rolls the classic drops of a dying monster. MonGetRandomItems finds the monster's list by name,
 * rolls each group, then its entries, and hands a hit to AddNewItem. That resolves the name, asks
 * the entry's script label through CallVeto and adds gold or an item from MakeDropItem to the
 * TDropMonster. RatedChance applies the killer's rates and the global divisor to a chance, and the
 * draws go through Rnd. GlobalDropRate and LiveDrop read the settings in force at the time of the
 * call.
 */
#include "engine/drops/MonDrops.h"

#include <atomic>
#include <cmath>

#include "engine/drops/MonDropPass.h"

#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/Formula.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/globals/TimeHelpers.h"

namespace quarn {

namespace {

constexpr const char* kGold = "金币";

// Rounds to the nearest integer, a half to the even neighbour.
std::int32_t RoundEven(double x) {
  double r = std::nearbyint(x);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(r);
}

std::string TrimText(const std::string& s) { return std::string(TrimCtl(s)); }

}  // namespace


namespace {
std::atomic<IDropItems*> g_dropItemsHost{nullptr};
}  // namespace

void SetDropItemsHost(IDropItems* host) { g_dropItemsHost.store(host); }
IDropItems* DropItemsHost() { return g_dropItemsHost.load(); }

TMonDrops::TMonDrops(const TEngineRegistries* registries, IDropItems* items, TDropRandom random)
    : m_Registries(registries),
      m_Items(items),
      m_Random(std::move(random)),
      m_MonItemList(std::make_shared<TMonItemExTable>()),
      m_UnixNow([] { return GetUnixTime(); }),
      m_LocalNow([] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return tm;
      }) {}

std::int32_t TMonDrops::GlobalDropRate() const {
  if (!m_Set.LiveGlobalMonDropRate) return m_Set.nGlobalMonDropRate;
  const std::int32_t live = m_Set.LiveGlobalMonDropRate();
  if (live >= 1) return live;
  // Told once for each refused value in a row.
  static std::atomic<std::int32_t> s_lastRefused{1};
  if (s_lastRefused.exchange(live) != live)
    OutErrorLogF("GlobalMonDropRate=%d refused: a drop-rate divisor must be 1 or more; %d used", live,
                 m_Set.nGlobalMonDropRate);
  return m_Set.nGlobalMonDropRate;
}

bool TMonDrops::SetSettings(const TDropSettings& s) {
  TDropSettings n = s;
  bool ok = true;
  if (n.nGlobalMonDropRate < 1) {
    OutErrorLogF("Setting GlobalMonDropRate=%d refused: a drop-rate divisor must be 1 or more; %d kept",
                 n.nGlobalMonDropRate, m_Set.nGlobalMonDropRate);
    n.nGlobalMonDropRate = m_Set.nGlobalMonDropRate;
    ok = false;
  }
  // The other settings are taken over even when the divisor was refused, so false does not mean
  // that nothing changed.
  m_Set = n;
  return ok;
}

void TMonDrops::SetMonItemList(std::shared_ptr<const TMonItemExTable> t) {
  if (!t) t = std::make_shared<TMonItemExTable>();
  if (auto old = std::atomic_exchange(&m_MonItemList, std::move(t))) AddDelayFreeObject(std::move(old));
}

void TMonDrops::SetClock(std::function<std::int64_t()> unixNow, std::function<std::tm()> localNow) {
  if (unixNow) m_UnixNow = std::move(unixNow);
  if (localNow) m_LocalNow = std::move(localNow);
}

std::int32_t TMonDrops::Rnd(std::int32_t n) const {
  if (n <= 0) return 0;
  std::int32_t r = m_Random ? m_Random(n) : GameRandom(n);
  // Whatever the injected source returns is brought into 0 to n - 1, the range the callers'
  // comparisons rely on.
  return r < 0 ? 0 : (r >= n ? n - 1 : r);
}

TMonDrops::TLiveDrop TMonDrops::LiveDrop() const {
  TDropSettings s;
  s.nMonItemMode = m_Set.nMonItemMode;
  s.nMonDropType = m_Set.nMonDropType;
  s.arrMonEquipAddValueRate = m_Set.arrMonEquipAddValueRate;
  if (m_Set.Live) m_Set.Live(s);
  return TLiveDrop{s.nMonItemMode, s.nMonDropType, s.arrMonEquipAddValueRate};
}

bool TMonDrops::IsUseNewItemDrop() const {
  const std::int32_t mode = LiveDrop().nMonItemMode;
  return mode == 2 || (mode == 0 && g_NewMonItemExit.load());
}

std::int32_t TMonDrops::GetMapValueRate(const std::array<std::int32_t, 6>* envir, std::int32_t nLv) {
  if (!envir || nLv < 0) return 100;
  return (*envir)[static_cast<std::size_t>(nLv % 6)];
}

// The classic scaling of a chance denominator by the killer's rates. False:
// the line is skipped.
bool TMonDrops::RatedChance(std::int32_t& P, IDropKiller* hiter) const {
  // Without a player killer the chance stays as written, and the global divisor is not applied
  // either.
  if (!hiter || !hiter->IsPlayer()) return true;
  const std::int32_t kill = hiter->KillMonDropRate();
  const std::int32_t mon = hiter->MonDropRate();
  const std::int32_t global = GlobalDropRate();
  if ((kill < 1 && mon < 1) || global < 1) return false;
  // Kill counts in hundredths, mon in ten-thousandths: kill 200 and mon 5000 give 2.5, so a P of
  // 100 with divisor 2 becomes 100 / 2.5 / 2 = 20.
  const double rate = (static_cast<double>(kill) * 100.0 + mon) / 10000.0;
  if (rate <= 0) return false;
  // A small P may round to 0; Rnd(0) then returns 0, the lowest draw.
  P = RoundEven(static_cast<double>(P) / rate / global);
  return true;
}

// True means that the label approves the drop. The killer's pick name is set for the call and put
// back afterwards.
bool TMonDrops::CallVeto(TPass& pass, const std::string& sLabel, const std::string& name) {
  // Only a player killer can run the label; anyone else gets nothing.
  if (!pass.player) return false;
  const std::string saved = pass.hiter->PickDropItemName();
  pass.hiter->SetPickDropItemName(name);
  pass.hiter->SetTempBoolean(false);
  const bool ok = pass.hiter->FuncNpcCall(sLabel, name, pass.mon.pObject);
  pass.hiter->SetPickDropItemName(saved);
  return ok;
}

// Makes one dropped item (classic steps 4 and 5); nullptr when the name makes none.
std::unique_ptr<TUserItem> TMonDrops::MakeDropItem(TPass& pass, const std::string& name) {
  if (!m_Items) return nullptr;
  auto item = std::make_unique<TUserItem>();
  if (!m_Items->CopyToUserItemFromName(name, *item)) return nullptr;
  // Rnd(80) + 20 is 20 to 99, so a DuraMax of 5000 gives a durability from 1000 to 4950.
  item->SetDura(RoundEven(item->DuraMax / 100.0 * (Rnd(80) + 20)));
  bool engineUpgrade = true;
  if (pass.player)
    engineUpgrade =
        !pass.hiter->FuncNpcCall("@DIYAddSuperAtt", m_Items->GetStdItemName(item->GetwIndex()), pass.mon.pObject);
  if (engineUpgrade) {
    std::int32_t step = m_Items->CalcStepGroup(*item);
    if (step < 0 || step > 5) step = 0;
    const double chance = LiveDrop().arrMonEquipAddValueRate[static_cast<std::size_t>(step)] / 100.0 *
                          GetMapValueRate(pass.mon.pMapRate, step);
    // An add-value rate of 30 on a map rate of 200 gives 60, met by draws 1 to 60 out of 100.
    // RandomUpgradeItemEx below does not depend on this draw.
    if (chance >= Rnd(100) + 1) m_Items->RandomUpgradeItem(*item, 0);
    m_Items->RandomUpgradeItemEx(*item, 1);
  }
  return item;
}

void TMonDrops::AddNewItem(TPass& pass, const std::string& sItemNameEx, const std::string& sCallFunc,
                           std::int32_t iCount) {
  const std::string name = GetValueOfName(sItemNameEx, pass.actor);
  if (name.empty()) return;
  if (!sCallFunc.empty() && !CallVeto(pass, sCallFunc, name)) return;
  if (SameTextAscii(name, kGold)) {
    // A count of 100 gives 50 plus 0 to 99, that is 50 to 149 gold; a negative count adds 0.
    pass.mon.nGold += static_cast<std::uint64_t>(std::max(0, iCount / 2 + Rnd(iCount)));
    return;
  }
  if (auto item = MakeDropItem(pass, name)) pass.mon.Items.push_back(std::move(item));
  SetValueOfName(TrimText(sItemNameEx), "", pass.actor, false);
}

bool TMonDrops::MonGetRandomItems(TDropMonster& mon, IDropKiller* hiter) {
  mon.nGold = 0;
  auto table = m_Registries ? m_Registries->MonsterList() : nullptr;
  const TMonInfo* info = table ? table->Find(mon.sCharName) : nullptr;
  if (!info || !info->ItemList) return true;
  TPass pass{mon, hiter, hiter && hiter->IsPlayer(), hiter ? hiter->VarActor() : nullptr};
  const std::uint8_t dropType = LiveDrop().nMonDropType;
  // Held for the whole pass, script labels included. std::mutex is not recursive, so nothing
  // called from here may lock this list again on the same thread.
  std::lock_guard<std::mutex> g(info->ItemList->Lock);
  for (const TMonItem& grp : info->ItemList->Groups) {
    std::int32_t rate = grp.MaxPoint;
    if (!RatedChance(rate, hiter)) continue;
    // "3" gives 2, so draws 0 to 2 out of rate hit. Text that is no number gives -2 and "0" gives
    // -1, both below every draw, so the group is passed over.
    const std::int32_t iValue = StrToIntDef(GetValueOfName(grp.SelPoint, pass.actor), -1) - 1;
    if (Rnd(rate) > iValue) continue;
    if (grp.bClearParam) SetValueOfName(TrimText(grp.SelPoint), "", pass.actor, false);
    const bool isRandom = grp.ItemName == "RANDOM";
    if (grp.RandList.empty() || (!isRandom && !grp.ItemName.empty())) continue;
    // The condition is tested for player killers only; for others the group goes on untested.
    if (!grp.sCon.empty() && pass.player && !CalcEquaFormula(grp.sCon, pass.actor, grp.bClearParam)) continue;
    if (isRandom) {
      const std::int32_t draw = Rnd(RoundEven(static_cast<double>(grp.iSumPoint) / GlobalDropRate()));
      std::int64_t sum = 0;
      for (const TMonItemRand& e : grp.RandList) {
        // With weights 20, 30 and 50 and a divisor of 1, draws 0 to 19 take the first entry, 20 to
        // 49 the second and 50 to 99 the third. An entry of weight 0 is never taken.
        sum += e.MaxPoint;
        if (sum - 1 >= draw) {
          AddNewItem(pass, e.ItemName, e.CallFunc, e.Count);
          break;
        }
      }
    } else {
      for (const TMonItemRand& e : grp.RandList) {
        if (dropType == 0) {
          std::int32_t r = e.MaxPoint;
          if (!RatedChance(r, hiter)) continue;
          // With SelPoint 2 and r 10 the draws 0, 1 and 2 hit, a chance of 3 in 10.
          if (Rnd(r) <= e.SelPoint) AddNewItem(pass, e.ItemName, e.CallFunc, e.Count);
        } else if (dropType == 1) {
          const std::int64_t now = m_UnixNow();
          if ((e.nOpenTime > 0 && now < e.nOpenTime) || (e.nCloseTime > 0 && now > e.nCloseTime)) continue;
          if (!pass.player) continue;
          std::int32_t points = hiter->DropPoint();
          if (e.MaxPoint != 0) points = std::min(points, e.MaxPoint);
          if (points <= 0) continue;
          // Each full 10000 points gives one drop without a roll and the remainder a chance of one
          // more: 25000 points with divisor 1 give two, and a third at 5000 in 10000.
          for (std::int32_t u = 0; u < points / 10000; ++u) AddNewItem(pass, e.ItemName, e.CallFunc, 1);
          const std::int64_t rest = (static_cast<std::int64_t>(points) * GlobalDropRate()) % 10000;
          if (Rnd(10000) < rest) AddNewItem(pass, e.ItemName, e.CallFunc, 1);
        }
      }
    }
  }
  return true;
}

}  // namespace quarn
