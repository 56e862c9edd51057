// The hero uses items of its own bag on its master's order and drops them
// to the ground.
//
// Rules beyond the plain order of steps: a use count below 1 counts as 1
// and above the stack as the stack; a worn-down consumable below 1
// durability has no effect; a pack is checked whole (rule, item name,
// room) before anything changes and is consumed last.
#include <algorithm>
#include <memory>
#include <string>

#include "companions/hero/HeroItemsUtil.h"
#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/items/PlayItemUtil.h"
#include "player/move/PlaySpellHooks.h"
#include "player/use/PlayUseItemsRules.h"
#include "player/use/PlayUseTexts.h"
#include "player/use/PlayUseUtil.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// A template carrying this property cannot be used by a hero at all.
constexpr std::int32_t kHeroUsePropNoHero = 8;
constexpr std::int32_t kHeroBookJobBase = 3, kHeroBookAnyShape = 99, kHeroBookAniFirst = 60, kHeroBookAniLast = 65;
constexpr std::int32_t kHeroThrustingSkill = 12, kHeroHalfMoonSkill = 25;
// A drop is refused until more than this many milliseconds have passed since the last deal.
constexpr Tick kHeroDropAfterDealMs = 3000;
// The first property forbids dropping; the second lets the item leave the bag without ever lying
// on the ground.
constexpr std::int32_t kHeroPropNoDrop = 1, kHeroPropVanish = 18;
constexpr const char kHeroDropSafeZoneMsg[] = "安全区不允许扔东西在地上";

// Items that do not stack may hold a count of 0, so the result is at least 1 and can serve as an
// upper bound.
std::int32_t HeroPieces(const TUserItem& it) { return std::max(1, it.GetnOverLap()); }

// Takes n pieces off a hero bag entry: the stack falls, or the entry goes.
void HeroSpendPieces(THeroObject& h, TUserItem* it, std::int32_t n) {
  // Taking 2 from a stack of 5 leaves 3 and sends an update. Taking 5 or more removes the entry,
  // after which the caller must not touch the pointer again.
  if (it->GetnOverLap() > n) {
    it->DecOverLap(n);
    h.SendHeroUpdateItem(it);
    return;
  }
  // The client's delete message needs the item's data, so a copy is made before the bag entry
  // goes.
  TUserItem shown;
  shown.CloneFrom(it);
  h.Bagt().DelItem1(it->MakeIndexEx(), 1, false, std::string(), 0, true, 0, kUseDelLog, nullptr);
  h.SendHeroDelItems(shown);
}

// Durability spent by `step`: updated, or deleted at 0.
void HeroSpendDura(THeroObject& h, TUserItem* it, std::int32_t step) {
  // Durability stops at 0: 500 left with a step of 1000 gives 0, and the whole entry goes, with
  // all its pieces.
  it->SetDura(std::max(0, it->GetDura() - step));
  if (it->GetDura() > 0) {
    h.SendHeroUpdateItem(it);
    return;
  }
  HeroSpendPieces(h, it, HeroPieces(*it));
}

// Passing the full piece count makes the "more than n" test fail, so the entry is removed rather
// than reduced.
void HeroDelete(THeroObject& h, TUserItem* it) { HeroSpendPieces(h, it, HeroPieces(*it)); }

bool HeroUsePack(THeroObject& h, const TItem& std, TUserItem* item) {
  if (std.Shape == 0) return false;
  TUnbindInfo rule;
  if (!h.GetUnbindItemRec(static_cast<std::int32_t>(std.Shape), rule)) return true;
  const TItemMagange* mgr = ItemManager();
  const TItem* yield = mgr ? mgr->GetItem(rule.sItemName) : nullptr;
  if (!yield) {
    OutErrorLog("THeroObject.ClientHeroUseItems: " + std.Name + " unpacks into an unknown item " + rule.sItemName);
    return false;
  }
  // A negative yield in the rule counts as 0 pieces.
  const std::int32_t per = std::max(0, rule.nUnPackCount);
  const std::int32_t stack = HeroPieces(*item);
  // The bag's present stack of the yielded item, if there is one; its free room lowers the number
  // of new cells needed.
  const TUserItem* first = h.Bagt().GetItemsByIdx(yield->nIdx);
  // How many packs open at once: one, unless the pack stacks and more than one piece is held, in
  // which case UnpackBatch decides.
  std::int32_t batch = 1;
  if (std.nOverLap > 0 && stack > 1) batch = UnpackBatch(stack, yield->nOverLap, first ? HeroPieces(*first) : 0, first != nullptr, per);
  // Room against the hero's own bag size: the cells the pieces need beyond
  // the room of the stack of that name (the pack's own cell counts when
  // the whole stack opens).
  const std::int64_t pieces = static_cast<std::int64_t>(per) * batch;
  // Worked case: 5 per pack and 3 packs give 15 pieces. With stacks of 10 and 4 already held, 6
  // fit there and the other 9 need (9 + 9) / 10 = 1 cell. A yield that does not stack needs 15
  // cells.
  std::int64_t cells = pieces;
  if (yield->nOverLap > 1) {
    const std::int64_t room = first ? std::max(0, yield->nOverLap - HeroPieces(*first)) : 0;
    cells = (std::max<std::int64_t>(0, pieces - room) + yield->nOverLap - 1) / yield->nOverLap;
  }
  const std::int64_t free = h.Bagt().BagSize() - h.Bagt().Count() + (batch >= stack ? 1 : 0);
  if (cells > free) return false;
  // The pack's fields are copied while it is still in the bag, because every yielded piece
  // receives them after being made from its template.
  TUserItem proto;
  proto.copyfrom(*item);
  std::vector<std::unique_ptr<TUserItem>> made;
  for (std::int64_t i = 0; i < pieces; ++i) {
    auto it = std::make_unique<TUserItem>();
    // A failure here returns before the bag has changed; the pieces made so far are freed with the
    // vector.
    if (!mgr->CopyToUserItemFromName(rule.sItemName, *it, true)) return false;
    it->copyfrom(proto);
    it->_TempUserID = h.m_sUserID;
    made.push_back(std::move(it));
  }
  // The pack goes last, once everything it yields exists.
  if (batch >= stack)
    HeroDelete(h, item);
  else
    HeroSpendPieces(h, item, batch);
  // Room was checked above, but should the bag still refuse a piece, this call passes it on to the
  // master.
  for (auto& it : made) h.AddItemToHeroBag(it, true);
  return true;
}

bool HeroUseJar(THeroObject& h, const TItem& std, TUserItem* item, const std::string& sMakeIndex) {
  // The level is an exclusive upper limit: with NeedLevel 40 a hero of level 39 may release the
  // jar and one of level 40 may not. A value of 0 sets no limit.
  if (std.NeedLevel > 0 && h.Abil().m_Abil.Level >= std.NeedLevel) {
    h.SysMsg("您的等级已经超过" + std::to_string(std.NeedLevel) + "级，无法释放" + std.Name + "的经验值！", c_Red, t_World);
    return false;
  }
  // The jar must be full before it can be released.
  if (item->GetDura() < item->DuraMax) return false;
  const TItemMagange* mgr = ItemManager();
  // AniCount names the currency and Need the price. This is a test without a charge; the money is
  // taken after the script label has let the release go on.
  if (std.AniCount > 0 && !h.CheckMoney(std.AniCount, std.Need)) {
    const std::string money = mgr ? mgr->GetStdItemName(std.AniCount) : std::string();
    h.SysMsg(money + "不足" + std::to_string(std.Need) + "个!", c_Red, t_World);
    return false;
  }
  // The jar's script label may forbid the release.
  if (h.FuncNpcCallStop("@StdModeFunc" + std::to_string(std.AniCount),
                        {std::to_string(std.nIdx), sMakeIndex, std::to_string(h.Bagt().GetItemCount(std.nIdx, 0, 0))}))
    return true;
  if (std.AniCount > 0 && h.CheckMoney(std.AniCount, std.Need))
    h.ChangeMoney(std.AniCount, '-', std.Need, 0, "英雄 - 聚灵珠消耗", true);
  // The label ran in between and may have removed the jar, so the old pointer is replaced by a
  // fresh lookup before it is used.
  item = h.Bagt().GetItems(sMakeIndex);
  if (!item) return true;
  // The durability is the amount of experience stored, so it must be read before the next line
  // clears it.
  h.GetExp(item->GetDura(), 0, 0, true, true, "聚灵珠", 0);
  item->SetDura(0);
  HeroDelete(h, item);
  return true;
}

bool HeroUseBlessJar(THeroObject& h, const TItem& std, TUserItem* item) {
  // A jar with no charge left yields nothing and stays in the bag.
  if (item->GetDura() < 1 || item->DuraMax < 1) return false;
  const std::string name = h.GetUnbindItemName(static_cast<std::int32_t>(std.Shape));
  if (name.empty()) return false;
  const TItemMagange* mgr = ItemManager();
  auto made = std::make_unique<TUserItem>();
  if (!mgr || !mgr->CopyToUserItemFromName(name, *made, true)) return false;
  made->_TempUserID = h.m_sUserID;
  AddSrcToItem(*made, h.m_PEnvir ? h.m_PEnvir->sMapDesc : std::string(), "祝福罐释放", h.m_sCharName,
               static_cast<std::int32_t>(GetUnixTime()), ditSys);
  h.AddItemToHeroBag(made, true);
  // A use costs 1000 durability. With Source 0 the maximum shrinks as well: a jar of 3000 reaches
  // 0 on the third use and is deleted. With another Source the maximum stays, so the jar is not
  // deleted here.
  item->SetDura(item->GetDura() - 1000);
  if (std.Source == 0) item->DuraMax -= 1000;
  if (item->DuraMax < 1)
    HeroDelete(h, item);
  else
    h.SendHeroUpdateItem(item);
  return true;
}

bool HeroReadBook(THeroObject& h, const TItem& std, TUserItem* item) {
  // A book suits the hero when its shape is the job number plus 3, so job 1 reads shape 4. Shape
  // 99 suits any job, and an AniCount from 60 to 65 is accepted whatever the shape.
  const std::int32_t shape = static_cast<std::int32_t>(std.Shape);
  const bool readable = shape == h.m_btJob + kHeroBookJobBase || shape == kHeroBookAnyShape ||
                        (std.AniCount >= kHeroBookAniFirst && std.AniCount <= kHeroBookAniLast);
  // The book is consumed after the skill has been learned; a refused reading keeps it.
  if (!readable || !h.ReadBook(BookMagic(std))) return false;
  HeroDelete(h, item);
  // Thrusting and half-moon, learned and switched off, come on where the
  // map allows the skill by its name.
  auto allowed = [&h](std::int32_t id) {
    // A skill without a magic record is looked up in the map's rule under an empty name.
    const TMagic* m = PlayerMagicOf(id);
    return !h.MapForbidsSkill(m ? m->sMagicName : std::string());
  };
  if (h.FindLearnedMagic(kHeroThrustingSkill) && !h.m_boUseThrusting && allowed(kHeroThrustingSkill))
    h.ThrustingOnOff(true);
  if (h.FindLearnedMagic(kHeroHalfMoonSkill) && !h.m_boUseHalfMoon && allowed(kHeroHalfMoonSkill))
    h.HalfMoonOnOff(true);
  return true;
}

}  // namespace

void THeroObject::ClientHeroUseItems(const std::string& sMakeIndex, std::int32_t nCount) {
  // This test also proves that a master exists, which the uses of the master pointer below rely
  // on.
  if (!HeroAnswers(*this)) return;
  TPlayObject* master = MasterPlayer();
  const std::string body = MakeIndexJson(sMakeIndex);
  auto answer = [&](bool ok) { SendHeroDefMessage(ok ? SM_HEROEAT_OK_NEW : SM_HEROEAT_FAIL_NEW, 0, 0, 0, 0, body); };
  if (!m_boCanUseItem) {
    PlayMenuMsg(*master, g_sCanotUseItemMsg);
    return;
  }
  TUserItem* item = Bagt().GetItems(sMakeIndex);
  const TItem* std = UseStdOf(item);
  // An entry whose btWhere is not the plain bag mark is treated as not usable.
  if (!item || !std || item->btWhere != kBagWherePlain) return answer(false);
  // A mission map bars all items; other maps bar those on their own list.
  if (m_PEnvir && (m_PEnvir->Flag.boMISSION || MapForbidsItem(m_PEnvir->Flag.sNOALLOWUSEITEMS, std->Name))) {
    SysMsg("当前地图禁止使用物品 " + std->Name, c_Red, t_Hint);
    return;
  }
  if (std->IsContainProp(kHeroUsePropNoHero)) {
    SysMsg(StrFormat("“%s”禁止英雄使用！！！", std->Name.c_str()), c_Red, t_World);
    SendHeroDefMessage(SM_HEROEAT_FAIL, 0, 0, 0, 0, body);
    return;
  }
  // The clamp needs an upper bound of at least 1, which HeroPieces guarantees. A request for 0
  // uses 1, and 20 from a stack of 5 uses 5.
  const std::int32_t count = std::clamp(nCount, 1, HeroPieces(*item));
  if (std->btRecordLog == 1) ItemLog(*this, LOG_Item_Eat, *item, item->GetMakeIndex(), 1, 1, "英雄使用");
  switch (std->StdMode) {
    case 0:
    case 1:
    case 3: {
      // These four shapes are consumed by durability instead of by piece, so they need at least 1
      // left.
      const bool wears = std->Shape == 2 || std->Shape == 9 || std->Shape == 18 || std->Shape == 19;
      if (wears && item->GetDura() < 1) return answer(false);
      if (!EatItems(*std)) return answer(false);
      // Taking effect may have changed the bag, so the entry is looked up again. If it is gone
      // there is nothing left to consume, and the use still counts as done.
      item = Bagt().GetItems(sMakeIndex);
      if (!item) return answer(true);
      // One use costs 1000 durability in mode 3 and 1 in modes 0 and 1; other shapes lose one
      // piece, whatever count was asked.
      if (wears)
        HeroSpendDura(*this, item, std->StdMode == 3 ? 1000 : 1);
      else
        HeroSpendPieces(*this, item, 1);
      return answer(true);
    }
    case 2: {
      if (!EatUseItems(static_cast<std::int32_t>(std->Shape), *std)) return answer(false);
      item = Bagt().GetItems(sMakeIndex);
      if (!item) return answer(true);
      // An item without a durability range loses the requested number of pieces, the one place
      // where the count matters. The rest lose 1000 durability.
      if (item->DuraMax <= 0)
        HeroSpendPieces(*this, item, count);
      else
        HeroSpendDura(*this, item, 1000);
      return answer(true);
    }
    case 4: return answer(HeroReadBook(*this, *std, item));
    case 31: return answer(HeroUsePack(*this, *std, item));
    case 49: return answer(HeroUseJar(*this, *std, item, sMakeIndex));
    case 96: return answer(HeroUseBlessJar(*this, *std, item));
    default: return answer(false);
  }
}

// Refusals may show a line of their own, but the formal answer to the client is built by the
// caller from the returned value.
bool THeroObject::ClientDropHeroItem(const std::string& sItemName, const std::string& sMakeIndex, std::int32_t nCount) {
  TPlayObject* master = MasterPlayer();
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !m_PEnvir || !master || m_boDeath || m_boGhost) return false;
  if (nCount < 1) nCount = 1;
  if (cfg->boInSafeDisableDrop && InSafeZone()) {
    PlayMenuMsg(*master, kHeroDropSafeZoneMsg);
    return false;
  }
  std::string name = sItemName;
  // The name is cut at its first blank, so "Potion 5" becomes "Potion". It serves the map's
  // no-drop list and its message; the item itself is found by make index.
  if (const std::size_t blank = name.find(' '); blank != std::string::npos) name.resize(blank);
  // A tick of 0 means no deal has taken place, so there is nothing to wait for.
  if (m_DealLastTick != 0 && TickSince(GetTickCount64(), m_DealLastTick) <= kHeroDropAfterDealMs) return false;
  TUserItem* item = Bagt().GetItems(sMakeIndex);
  const TItem* std = UseStdOf(item);
  if (!item || !std || item->btWhere != kBagWherePlain) return false;
  // Besides the template's property, the lowest bit of the item's add value 1 forbids dropping
  // this single item.
  if (std->IsContainProp(kHeroPropNoDrop) || (item->GetAddValue(1) & 1) != 0) {
    SysMsg(std::string("此物品禁止丢弃！！！"), c_Red, t_World);
    return false;
  }
  if (m_PEnvir->Flag.boNODROPITEMFILENAME && MapForbidsItem(m_PEnvir->Flag.sNODROPITEMFILENAME, name)) {
    SysMsg("此地图禁止丢弃物品 " + name, c_Red, t_World);
    return false;
  }
  const std::int32_t stack = HeroPieces(*item);
  std::unique_ptr<TUserItem> split;
  // Dropping 3 from a stack of 10 makes a separate item of 3 with a make index of its own, while
  // the bag entry falls to 7. A count equal to or above the stack moves the entry itself.
  if (std->nOverLap > 1 && stack > nCount) {
    split = std::make_unique<TUserItem>();
    split->SplitFrom(*item, GetItemNumberEx(m_sUserID), nCount, cfg->nServerId);
    item->SetnOverLap(stack - nCount);
    ItemLog(*this, LOG_SplitItem, *split, split->GetMakeIndex(), nCount, stack,
            "拆分出物品ID为 " + std::to_string(split->GetMakeIndex()));
  }
  // The closing step for the bag. After a split the entry has already been reduced, so the client
  // just needs the new count; without one the whole entry is removed.
  auto finish = [&] {
    if (split) {
      if (item->GetnOverLap() > 0)
        SendHeroUpdateItem(item);
      else
        HeroDelete(*this, item);
    } else {
      HeroDelete(*this, item);
    }
    WeightChanged();
    return true;
  };
  // With drop control on, an item priced below the limit never reaches the ground: it simply
  // leaves the bag, and a split part is freed on return.
  if (cfg->boControlDropItem && static_cast<std::int64_t>(std->Price) < cfg->nCanDropPrice) return finish();
  TUserItem& unit = split ? *split : *item;
  // Bit 64 of add value 1 marks a single item as vanishing, as the property does for its whole
  // template.
  const bool vanish = std->IsContainProp(kHeroPropVanish) || (unit.GetAddValue(1) & 64) != 0;
  if (!vanish && !DropItemDown(unit, 1, false, nullptr, this, 0, -1)) {
    // The ground refused the item, so the split is undone by putting the old count back; the split
    // part is freed on return.
    if (split) item->SetnOverLap(stack);
    return false;
  }
  IniPickDropInfo(&unit, std);
  FuncNpcCallEx(StrFormat("@DropHeroItem%d", std->nIdx), {});
  // The unit is about to be freed, either with the bag entry or with the split part, so no pointer
  // to it may remain after the label.
  setm_CurPickItem(nullptr);
  setm_LinkPickItem(nullptr);
  // The label may have changed the bag: the entry is looked up again.
  item = Bagt().GetItems(sMakeIndex);
  // A label that took the entry away has left nothing to remove, and the drop still counts as
  // done.
  if (!item) return true;
  return finish();
}

}  // namespace quarn
