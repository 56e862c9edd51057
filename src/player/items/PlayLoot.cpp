// Loot that scripts make a dead monster drop again for its killer
// (MONITEMS, MONITEMSEX), and butchering corpses: strokes wear the hide
// down, then the corpse gives up its bag (or, for a player-like monster,
// a few worn items, perhaps for a fee) and becomes a skeleton.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/Item.h"
#include "player/PlayJson.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "player/items/PlayLoot.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Lets a dead monster drop its loot again for its killer, at once or in timed rounds, and turns
// butchering strokes into items. In timed rounds MonItemsEx queues a message with the substitute's
// identity, drops once, and OpDelayMonItems calls it again until the count runs out. A stroke
// comes in through OpButch; ClientGetButchItem finds the corpse and wears its hide down, and once
// the hide is gone TakeBagItems moves items to the player. Items that the bag refuses go back to
// the corpse.
constexpr std::int32_t kAnimalRaceFirst = 50, kAnimalRaceLast = 79;
// A lower bound alone: unlike the animal range it has no upper end, so race 80 still scatters
// gold.
constexpr std::int32_t kGoldScatterRace = 50;
// A substitute lives this long past its last drop on the delayed-free list.
constexpr std::int32_t kSubstituteSpareSeconds = 30;

bool LiveObj(const TBaseObject* b) { return b && ValidCret(b); }

bool AnimalRace(const TBaseObject* b) {
  // Both ends belong to the range: 50 and 79 are animals, 80 is not.
  return b->m_wRaceServer >= kAnimalRaceFirst && b->m_wRaceServer <= kAnimalRaceLast;
}

}  // namespace

void TPlayObject::MonItems(TBaseObject* BaseObj, std::int32_t nDropCount) {
  if (!LiveObj(BaseObj) || BaseObj->CheckPlayer() || BaseObj->CheckHero() || !BaseObj->m_boDeath) return;
  TBaseObject* hitter = BaseObj->m_ExpHitter;
  // A pet of another world thread is not read for its master.
  const bool mine = hitter == this || (HereOrNull(hitter) && hitter->m_Master == this && LiveObj(hitter->m_Master));
  if (!mine) return;
  const bool noDropMap = BaseObj->m_PEnvir && BaseObj->m_PEnvir->Flag.boNODROPITEM;
  const bool owned = LiveObj(BaseObj->m_Master);
  // An animal scatters no bag items here, as its bag is meant for TakeBagItems; m_boAnimal does
  // not hold back its gold.
  const bool bagOk = !owned && !BaseObj->m_boNoItem && !BaseObj->m_boAnimal && !noDropMap;
  const bool goldOk = BaseObj->m_wRaceServer >= kGoldScatterRace && !owned && !BaseObj->m_boNoItem && !noDropMap;
  // A request for 25 rounds is cut to 20, and zero or a negative count runs none.
  const std::int32_t n = std::min(nDropCount, kMonItemsMax);
  for (std::int32_t i = 0; i < n; ++i) {
    // Tested again in each round: while the preview count is above 0 the roll is left out, and the
    // scatter works with what the monster already has.
    if (BaseObj->m_nPreviewMonDropItemCount <= 0) BaseObj->RollMonDrops(this);
    if (bagOk && BaseObj->ScatterBagItems(this)) FuncNpcCallEx("@ScatterBagItems", {});
    if (goldOk) BaseObj->ScatterGolds(this);
  }
}

void TPlayObject::MonItemsExStart(std::unique_ptr<TBaseObject> substitute, std::int32_t iTimes, std::int32_t iDelay) {
  if (!substitute) return;
  TBaseObject* obj = substitute.get();
  // Room for one round more than asked, in 64 bits so the product cannot overflow. 5 rounds of
  // 2000 ms give 6 * 2000 = 12000 ms, and with the spare 30 seconds the substitute is kept 42
  // seconds.
  const std::int64_t spanMs = static_cast<std::int64_t>(std::clamp(iTimes, 0, kMonItemsMax) + 1) *
                              std::max<std::int64_t>(0, iDelay);
  const std::int32_t seconds = static_cast<std::int32_t>(std::min<std::int64_t>(spanMs / 1000, 86400)) +
                               kSubstituteSpareSeconds;
  // From now on the delayed-free list owns it; the messages carry its identity.
  AddDelayFreeObject(std::move(substitute), seconds);
  // The first round runs now, without waiting for the delay. With iTimes at 0 or less nothing
  // drops, and the list still frees the substitute.
  MonItemsEx(obj, iTimes, iDelay);
}

void TPlayObject::MonItemsEx(TBaseObject* BaseObj, std::int32_t iTimes, std::int32_t iDelay) {
  if (!LiveObj(BaseObj) || iTimes <= 0) return;  // the delayed-free list releases it
  // The stand-in names the map it was made on, which outlives it only while
  // the player stands there (a mirror map is freed once its players left,
  // and another map belongs to another world thread): a round for a player
  // who left is the last, and the map is compared, never read.
  if (BaseObj->m_PEnvir != m_PEnvir) {
    OutDebugLogF("[MonItemsEx] %s left the map of %s's loot: the rounds end", m_sCharName.c_str(),
                 BaseObj->m_sCharName.c_str());
    return;
  }
  iTimes = std::min(iTimes, kMonItemsMax);
  // The next round is queued before this one drops. Starting from 3, the messages carry 2, 1 and
  // 0, and OpDelayMonItems ignores the 0, which makes three drops. The delay goes in twice: as the
  // timer of this message and as the value the next round reads. The identity text stands in for a
  // pointer, which could outlive the object.
  uMsg->SendDelayMsg(this, RM_DELAYMONITEMS, 0, 0, std::max(0, iTimes - 1), std::max(0, iDelay),
                     BaseObj->FStru.ToAnsiString(), static_cast<std::uint32_t>(std::max(0, iDelay)));
  MonItems(BaseObj, 1);
}

// True when at least one item changed hands. A plain monster gives its bag from the front until it
// is empty or the player's bag refuses; a player-like one gives worn items by chance.
bool TPlayObject::TakeBagItems(TBaseObject* BaseObject) {
  if (!LiveObj(BaseObject) || !BaseObject->CheckMon()) return false;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::string mapDesc = BaseObject->m_PEnvir ? BaseObject->m_PEnvir->sMapDesc : std::string();
  auto origin = [&](TUserItem& it) {
    // The origin is written while the item is still with the corpse, before AddItemToBag gets it.
    if (cfg && cfg->boItemDropSource)
      AddSrcToItem(it, mapDesc, BaseObject->GetShowName(true), m_sCharName, static_cast<std::int32_t>(GetUnixTime()),
                   ditButch);
  };
  bool result = false;
  if (!BaseObject->CheckPlayMon()) {
    auto& bag = BaseObject->Owned().m_ItemList;
    while (!bag.empty()) {
      // Empty entries are removed first, since the code below dereferences the front.
      if (!bag.front()) {
        bag.erase(bag.begin());
        continue;
      }
      origin(*bag.front());
      std::unique_ptr<TUserItem> it = std::move(bag.front());
      if (!AddItemToBag(it, false, 0, false)) {
        bag.front() = std::move(it);  // the bag refused it: it stays with the corpse
        break;
      }
      bag.erase(bag.begin());
      result = true;
    }
    // Items moved before a refusal stay with the player, so a partly emptied corpse still counts
    // as a success.
    return result;
  }
  auto* worn = dynamic_cast<IButchWornItems*>(BaseObject);
  if (!BaseObject->m_bButchUseItem || !worn) return false;
  std::vector<std::int32_t> slots = worn->ButchFilledSlots();
  if (BaseObject->m_nButchChargeClass > 0) {
    const std::int32_t money = BaseObject->m_nButchChargeClass;
    const std::int32_t fee = BaseObject->m_nButchChargeCount;
    // The fee is taken once, before the draws, and does not depend on what they yield. A balance
    // that is too small ends the attempt with nothing taken.
    if (fee > 0 && !ChangeMoney(money, '-', static_cast<std::uint64_t>(fee), 0, "挖肉", true)) {
      const TItem* m = StdItemOf(money);
      const std::string name = m ? m->Name : std::to_string(money);
      SysMsgEx(StrFormat("你的%s不足！挖取%s，需要%d%s！", name.c_str(), BaseObject->GetShowName(true).c_str(), fee,
                         name.c_str()),
               c_Red, t_Hint, 0);
      return false;
    }
  }
  for (std::int32_t a = 0; a < BaseObject->m_nButchItemCount; ++a) {
    if (slots.empty()) break;
    // One chance in rate + 1: rate 0 hits on every try, rate 4 on one of five. m_nButchItemCount
    // therefore counts tries, not items.
    if (GameRandom(BaseObject->m_nButchUserItemRate + 1) != 0) continue;
    const std::size_t pick = static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(slots.size())));
    const std::int32_t slot = slots[pick];
    std::unique_ptr<TUserItem> it = worn->ButchTakeSlot(slot);
    if (!it) continue;
    origin(*it);
    if (!AddItemToBag(it, false, 0, false)) {
      if (it) worn->ButchPutSlot(slot, std::move(it));
      break;
    }
    // The slot leaves the list, so a later try cannot draw it again.
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(pick));
    result = true;
  }
  return result;
}

// The result is false on every path; OpButch goes by dwDelayTime, which is above 0 only for a
// stroke that came too early.
bool TPlayObject::ClientGetButchItem(const std::string& sData, std::uint32_t& dwDelayTime) {
  dwDelayTime = 0;
  const TGameConfig* cfg = g_DataConfig.Get();
  const Tick now = GetTickCount64();
  const std::uint32_t elapsed = static_cast<std::uint32_t>(now - m_dwTurnTick);
  const std::uint32_t interval = cfg ? cfg->dwTurnIntervalTime : 0;
  if (elapsed < interval) {
    // With an interval of 600 and 200 elapsed, the wait is 400. This exit and the one for a
    // malformed body leave m_dwTurnTick as it was.
    dwDelayTime = interval - elapsed;
    return false;
  }
  const nlohmann::json j = nlohmann::json::parse(sData, nullptr, false);
  if (!j.is_object()) {
    PlayBadBody(*this, "CM_BUTCH");
    return false;
  }
  const std::string id = PlayJsonText(j, "ID");
  std::int64_t dir = m_btDirection;
  PlayJsonInt(j, "Dir", dir);
  TBaseObject* corpse = nullptr;
  if (m_PEnvir && !id.empty()) {
    std::vector<TCellCreature*> near;
    // Candidates come from the cells around the player, so an id sent for a corpse farther away
    // finds nothing.
    m_PEnvir->GetRangeBaseObject(m_nCurrX, m_nCurrY, kButchRange, false, near);
    for (TCellCreature* c : near) {
      auto* b = dynamic_cast<TBaseObject*>(c);
      if (b && b != this && b->m_sUserID == id && b->CheckMon()) {
        corpse = b;
        break;
      }
    }
  }
  m_dwTurnTick = now;
  if (LiveObj(corpse) && corpse->m_boDeath && !corpse->m_boSkeleton && (corpse->m_boAnimal || corpse->CheckPlayMon())) {
    // A stroke takes 5 to 20 off the hide, so a hide of 50 lasts between 3 and 10 strokes. The
    // meat loses 100 to 300 and stops at 0.
    corpse->m_nBodyLeathery -= 5 + GameRandom(16);
    corpse->m_nMeatQuality = std::max(0, corpse->m_nMeatQuality - (100 + GameRandom(201)));
    if (corpse->m_nBodyLeathery <= 0) {
      // Set before TakeBagItems, so the corpse's quality is in place while the items enter the
      // bag.
      if (AnimalRace(corpse)) m_nMeatQuality = corpse->m_nMeatQuality;
      if (TakeBagItems(corpse)) {
        // The corpse becomes a skeleton just when something was taken. Otherwise it can be
        // butchered again, after the reset hide below has been worn down once more.
        corpse->m_boSkeleton = true;
        if (AnimalRace(corpse)) {
          if (corpse->CheckPlayMon())
            uMsg->SendMsg(corpse, RM_DEATH, corpse->m_btDirection, corpse->m_nCurrX, corpse->m_nCurrY, 0, "");
          else
            corpse->uMsg->SendRefMsg(RM_SKELETON, corpse->m_btDirection, corpse->m_nCurrX, corpse->m_nCurrY, 0, "");
        }
      } else {
        SysMsgEx(cfg ? cfg->sYouFoundNothing : std::string(), c_Red, t_Hint, 0);
      }
      corpse->m_nBodyLeathery = kButchHide;
    }
  }
  // A direction outside 0 to 7 is ignored. The gesture is sent to others even when no corpse was
  // hit.
  if (dir >= 0 && dir <= 7) m_btDirection = static_cast<std::uint8_t>(dir);
  uMsg->SendRefMsg(RM_BUTCH, m_btDirection, m_nCurrX, m_nCurrY, 0, "");
  return false;
}

namespace {

bool OpDelayMonItems(TPlayObject& p, TProcessMessage& m) {
  // If the substitute was freed in the meantime, its identity finds no object and the rounds end
  // here.
  TBaseObject* obj = G_CretIdent ? G_CretIdent->GetObj(TObjNodeInfor::FromAnsiString(m.sMsg)) : nullptr;
  if (!obj || !ValidCret(obj)) return false;
  if (m.nParam2 >= 1) p.MonItemsEx(obj, SatInt32(m.nParam2), SatInt32(m.nParam3));
  return false;  // 0: the last; the delayed-free list releases the substitute
}

bool OpButch(TPlayObject& p, TProcessMessage& m) {
  std::uint32_t wait = 0;
  p.ClientGetButchItem(ClientBodyText(m.sMsg), wait);
  if (wait > 0) p.SendMoveFail();  // too early: the speed control's answer
  return false;
}

}  // namespace

void InstallPlayerLootRows() {
  RegisterPlayOperate(RM_DELAYMONITEMS, "RM_DELAYMONITEMS", &OpDelayMonItems);
  RegisterPlayOperate(CM_BUTCH, "CM_BUTCH", &OpButch);
}

}  // namespace quarn
