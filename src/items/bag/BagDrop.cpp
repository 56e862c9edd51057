// The bag: the drop on death and the drop when the owner goes off line.
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Takes items out of the bag when the owner dies or goes off line, and puts copies on the ground
// unless they are to vanish. DropItem scans from the last entry to the first under m_Lock, decides
// by roll or rule, lets scripts veto, then drops and deletes the entry. Pieces split off a stack
// wait in a side list and go back into the bag after the lock is released. DropItemOfOffLine scans
// the same way but picks entries by a single item property. In both, a failed ground drop leaves
// the entry in the bag.
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
// An item handed to a script label as an object: its identity text.
std::string ItemObjectArg(const TUserItem& item) { return item.FStru.ToAnsiString(); }
}  // namespace

// Appends without a size test, so the bag may grow past its limit. The item must not be null,
// because it is written to at once.
void TBagt::ForceAppend(std::unique_ptr<TUserItem> item) {
  std::lock_guard g(m_Lock);
  item->btWhere = kBagWherePlain;
  Append(std::move(item));
  m_BoNeedCheckBag = true;
}

// DelList gains the name and make index text of entries that were dropped or made to disappear.
// Entries hidden by property 21 are deleted without being added to it.
void TBagt::DropItem(TBaseObject* ItemOfCreat, bool boDropall,
                     std::vector<std::pair<std::string, std::string>>& DelList, bool disappear) {
  if (!OwnerValid()) return;
  // Refused on the cross server before anything moves: a dropped entry
  // could not leave the bag there and would exist twice.
  if (IsKuaFu()) return;
  TItemMagange* mgr = ItemManager();
  if (!mgr) return;
  TBaseObject* self = m_baseObj->OwnerObject();
  std::int32_t bonus = 0;
  // The difference is held at 0 or above: 50 against 20 gives a bonus of 30, 20 against 50 gives
  // 0. The owner's value can cancel the bonus but not push the chance below the configured rate.
  if (ItemOfCreat) bonus = std::max(0, ItemOfCreat->Abil().m_nBZRate - self->Abil().m_nUnBZRate);
  const bool red = self->Abil().PKLevel() >= 2;
  const bool dropAll = boDropall && red;
  OutDebugLog(StrFormat("1.%s 身上计算概率 %d", self->m_sCharName.c_str(), bonus));
  OutDebugLog(StrFormat("2.当前勾选 红名全掉 boDropall = %s, 当前红名 = %s", TrueFalse(boDropall), TrueFalse(red)));
  auto cfg = g_DataConfig.Pin();
  std::vector<std::unique_ptr<TUserItem>> rests;
  {
    std::lock_guard g(m_Lock);
    std::int32_t handled = 0;
    for (std::size_t i = m_ItemList.size(); i-- > 0;) {
      // Scripts called further down can remove several entries, so the index may lie past the end
      // by now.
      if (i >= m_ItemList.size()) continue;
      TUserItem* e = m_ItemList[i].get();
      if (!e) continue;
      const TItem* s = mgr->GetItem(e->GetwIndex());
      if (!s) {
        OutErrorLog(StrFormat("2.1 ->%d TBagt.DropItem 未知道具idx = ", e->GetwIndex()));
        continue;
      }
      const char* name = s->Name.c_str();
      if (s->IsContainProp(14) || (e->GetAddValue(1) & 0x20) != 0) {
        OutDebugLog(StrFormat("3.%s 死亡不允许掉落", name));
        continue;
      }
      const std::int32_t rate = s->GetDropRate(2, red);
      // Rate 50 with bonus 20 gives 50 * 120 = 6000, compared with a roll out of 1000000, or 0.6
      // percent. Without a bonus, a rate of 10000 is already certain. The product is 64-bit so
      // that large rates do not overflow.
      const std::int64_t chance = static_cast<std::int64_t>(rate) * (bonus + 100);
      OutDebugLog(StrFormat("4.%s, 品质%d, 配置概率 %d, 计算总概率 %lld ", name, s->nEquipStep, rate,
                            static_cast<long long>(chance)));
      const std::int32_t roll = GameRandom(1000000);
      const bool always = s->IsContainProp(7);
      if (dropAll) OutDebugLog(StrFormat("5.%s 当前勾选 红名必掉", name));
      if (roll < chance)
        OutDebugLog(StrFormat("6.%s 当前随机数 %d, 随机数小于 %lld, 可掉落", name, roll, static_cast<long long>(chance)));
      if (always) OutDebugLog(StrFormat("7.%s 物品规则包含7 必掉", name));
      m_baseObj->IniPickDropInfo(*e, *s);
      if (!(dropAll || roll < chance || always)) continue;
      const std::string mi = e->GetsMakeIndex();
      const std::int64_t emi = e->GetMakeIndex();
      // A stop answer keeps this entry. The script may also have changed the bag, so e is not
      // touched again until FindEntry confirms it; mi and emi are copied beforehand for that
      // reason.
      if (m_baseObj->FuncNpcCallByStop("@PickUpDropItemEX", {TrueFalse(boDropall), s->Name, mi})) continue;
      if (FindEntry(e, emi) == kNoEntry) continue;
      // The two front hooks get the instance itself (its identity, as
      // scripts take an item object).
      if (m_baseObj->FuncNpcCallByStop("@dropitemfrontex", {ItemObjectArg(*e), s->Name, "1"})) continue;
      if (FindEntry(e, emi) == kNoEntry) continue;
      // A stop here ends the whole scan, not just this entry. Remainders split off earlier are
      // still put back below.
      if (m_baseObj->FuncNpcCallByStop("@dropitemfront" + std::to_string(s->nIdx), {ItemObjectArg(*e), s->Name, "1"}))
        break;
      if (FindEntry(e, emi) == kNoEntry) continue;
      const std::int32_t c = StackPieces(e->GetnOverLap());
      e->SetnOverLap(c);
      std::int32_t dropCount = 1, rest = 0;
      // Part of a stack may drop: with 5 pieces and a random 2, 3 drop and 2 become the rest. The
      // entry is cut to 3 at once, so a failed ground drop leaves 3 in it while the other 2 return
      // separately.
      if (!dropAll && s->nOverLap > 1 && c > 1) {
        dropCount = GameRandom(c) + 1;
        rest = c - dropCount;
        e->SetnOverLap(dropCount);
      }
      if (dropAll) dropCount = c;
      OutDebugLog(StrFormat("8.%s 掉落数量随机为 %d，包里剩下 %d ", name, dropCount, rest));
      if (rest > 0) {
        auto r = std::make_unique<TUserItem>();
        r->SplitFrom(*e, GetItemNumberEx(self->m_sUserID), rest, cfg->nServerId);
        if (s->btRecordLog != 0) {
          // The split's record names the entry it came from and shows the new instance.
          TItemLogRec rec;
          rec.nIdent = LOG_Split;
          rec.Actor = self;
          rec.nMakeIndex = static_cast<std::int32_t>(emi);
          rec.nItemIdx = e->GetwIndex();
          rec.nCount = StackPieces(r->GetnOverLap());
          rec.sReason = "拆分出物品ID为 " + std::to_string(r->GetMakeIndex());
          rec.sMakeIndex = r->GetsMakeIndex();
          rec.sItemText = UserItemAsString(r.get(), true);
          WriteItemLog(rec);
        }
        rests.push_back(std::move(r));
      }
      bool dropped = false;
      if (s->IsContainProp(21) || (e->GetAddValue(1) & 0x20000) != 0) {
        m_baseObj->AddDieDropList(s->Name, dropCount);
        // Logged before DelEntry, which frees the instance behind e.
        LogItem(LOG_BagDrop, *e, e->GetwIndex(), dropCount, "死亡IR_DIEDROPHIDE消失", mi, ItemOfCreat);
        DelEntry(e);
      } else {
        if (disappear) {
          dropped = true;
          if (s->btRecordLog != 0) {
            m_baseObj->AddDieDropList(s->Name, dropCount);
            LogItem(LOG_BagDrop, *e, e->GetwIndex(), dropCount, "地图掉落消失", mi, ItemOfCreat);
          }
        } else {
          dropped = m_baseObj->DropItemDown(*e, 2, true, ItemOfCreat);
        }
        if (dropped) {
          DelList.emplace_back(mgr->GetStdItemName(e->GetwIndex()), mi);
          DelEntry(e);
        }
      }
      ++handled;
      // Counts entries that reached the drop step, including failed ground drops, but not those a
      // script stopped. The test uses the flag itself, so boDropall lifts the cap for an owner who
      // is not red as well.
      if (!boDropall && handled >= cfg->nHumBagMaxDropCount) break;
    }
  }
  // The split pieces are separate instances by now. They return after the scan, so the loop never
  // meets its own remainders.
  for (auto& r : rests) {
    if (!r || r->GetwIndex() <= 0) continue;
    TUserItem* raw = r.get();
    if (AddItemEx(r)) {
      m_baseObj->SendAddItem(*raw, -1, 0);
      m_baseObj->FuncNpcCall("@AddBag", {ItemObjectArg(*raw)});
      continue;
    }
    // No room (a ground drop failed and kept its entry): the pieces lie at
    // the owner's feet; never lost.
    PlaceOverflow(std::move(r), "death drop remainder");
  }
}

void TBagt::DropItemOfOffLine() {
  if (IsKuaFu() || !OwnerValid()) return;
  TItemMagange* mgr = ItemManager();
  if (!mgr) return;
  std::lock_guard g(m_Lock);
  for (std::size_t i = m_ItemList.size(); i-- > 0;) {
    if (i >= m_ItemList.size()) continue;
    TUserItem* e = m_ItemList[i].get();
    const TItem* s = e ? mgr->GetItem(e->GetwIndex()) : nullptr;
    if (!s || !s->IsContainProp(17)) continue;
    const std::int64_t emi = e->GetMakeIndex();
    // DropItemDown leaves a copy on the ground, so the bag's instance must go or the item would
    // exist twice. It is searched for again because the index may have shifted during the call.
    if (m_baseObj->DropItemDown(*e, 1, false, nullptr)) {
      const std::size_t at = FindEntry(e, emi);
      if (at != kNoEntry) RemoveAt(at).reset();
    }
  }
}

}  // namespace quarn
