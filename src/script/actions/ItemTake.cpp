// Taking, wearing and the player's pick-up and recycling switches: TAKES,
// TAKEBAGGOOD(S), TAKEBAGITEM, TAKEMINE, TAKEDLGITEM, CLEARMAKEITEMS,
// TAKEBAGSELLITEM, SELECTBAGSELL, AUTORECYCLING, the TAKEON and TAKEOFF
// families, CLEARITEMMAP and PICKUPITEMS. The bag's takers and deleters do
// the work; the maps are reached only through their world threads.
#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "player/reclaim/ReclaimMgr.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/ItemActions.h"
#include "script/actions/WeddingRing.h"
#include "engine/startup/Placeholders.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {

namespace {

// Carries out the script commands that take items from a player, put them on or off, and set the
// pick-up and recycling switches. Handlers turn script text into counts, names, indexes or
// positions, then call the bag, body or reclaim manager; the takers return how many items went,
// and the loops here subtract that from what is still wanted. Payment and result variables follow
// from the amount really taken, so they come after the taking. Clearing a map is posted as a
// message to that map's thread pool, and the ring commands go through an interface that must first
// be set with SetScriptWeddingRing.
constexpr std::int32_t kTakeCountMax = 1 << 30;

// Narrows a 64-bit script count to what the takers accept. Negative counts become 0, and large
// ones stop at the limit instead of wrapping: a plain cast would turn 4294967297 into 1.
std::int32_t TakeClampCount(std::int64_t n) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, kTakeCountMax)); }

// Appends, in ascending order, the indexes from first to last that name a
// definition: a range wider than the item table is answered from the table
// (a range like 1-2000000000 neither fills memory nor walks every number).
void TakeDefinedIndexes(const TItemMagange& mgr, std::int64_t first, std::int64_t last,
                        std::vector<std::int32_t>& out) {
  // Clamping both ends first keeps the casts below within 32 bits. A reversed range such as 9-3
  // then appends nothing.
  first = std::max<std::int64_t>(first, 1);
  last = std::min<std::int64_t>(last, INT32_MAX);
  if (last < first) return;
  const TItemTables* t = mgr.Tables();
  if (!t) return;
  const auto& defs = t->m_ItemList.Items();
  // Narrow ranges are probed number by number, wide ones by a scan of the table. With 1000
  // definitions the limit is 4064, so 1-4000 is probed and 1-5000 scanned.
  if (static_cast<std::uint64_t>(last - first) < defs.size() * 4 + 64) {
    for (std::int64_t i = first; i <= last; ++i)
      if (mgr.GetItem(static_cast<std::int32_t>(i))) out.push_back(static_cast<std::int32_t>(i));
    return;
  }
  std::vector<std::int32_t> found;
  for (const auto& d : defs)
    if (d && d->nIdx >= first && d->nIdx <= last) found.push_back(d->nIdx);
  // The scan meets definitions in table order, so sorting is needed to give the same ascending
  // order as the probing branch.
  std::sort(found.begin(), found.end());
  out.insert(out.end(), found.begin(), found.end());
}

}  // namespace



void ActionOfTAKES(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The item list may be held in a variable, so it is resolved before use.
  const std::string list = GetValueOfName(info.sParam1, p->VarActor());
  std::int32_t type = 0;
  p->CheckItemsCanTake(list, type, true, info.nParam3 == 0, false, '&', '#', NpcMemoReason(npc));
  p->WeightChanged();
  // Runs after the take because it tests the type left by CheckItemsCanTake; the script receives
  // "1" or "0".
  if (!info.sParam2.empty()) SetValueOfName(info.sParam2, CheckIsBindItemByNUm(type) ? "1" : "0", p->VarActor());
}

namespace {

// Shared body of the two bag-goods commands: parses the entries, takes up to the wanted count
// across them all, then stores the number taken and pays experience and money for it. byIndex
// decides whether entries are definition indexes and ranges or item names.
void TakeBagGoodsRun(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, bool byIndex) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const char* sCmd = byIndex ? "TAKEBAGGOODS" : "TAKEBAGGOOD";
  TItemMagange* mgr = ItemManager();
  std::vector<std::string> names;
  std::vector<std::int32_t> indexes;
  for (const std::string& e : SplitKeepingEmpty(info.sParam1, '|')) {
    if (e.empty()) continue;
    if (!byIndex) {
      names.push_back(e);
      continue;
    }
    // The search starts at character 1 so that a leading minus sign is not read as a range
    // separator: "10-20" is a range, while "-5" is one number, which TakeDefinedIndexes then
    // drops.
    const std::size_t dash = e.find('-', 1);
    const std::int64_t first = Str_ToInt64(dash == std::string::npos ? e : e.substr(0, dash), 0);
    const std::int64_t last = dash == std::string::npos ? first : Str_ToInt64(e.substr(dash + 1), 0);
    // Entries are appended without removing duplicates, so "5|1-9" can try index 5 twice; the
    // second try just takes from what is left.
    if (mgr) TakeDefinedIndexes(*mgr, first, last, indexes);
  }
  // A missing or unreadable count means one item. A negative count becomes 0 below, which takes
  // and pays nothing.
  const std::int64_t count = info.sParam2.empty() ? 1 : Str_ToInt64(info.sParam2, 1);
  std::int64_t remaining = std::max<std::int64_t>(0, count);
  const std::uint8_t jp = static_cast<std::uint8_t>(info.nParam6);
  // Changes remaining by reference, so each call asks only for what earlier entries did not
  // supply.
  auto takeEntry = [&](std::size_t i) {
    const std::int32_t want = TakeClampCount(remaining);
    const std::int32_t got =
        byIndex ? p->Bagt().TakeItem(want, indexes[i], jp, 0, '-', &npc, 0)
                : p->Bagt().TakeItem(want, names[i], "脚本回收", jp, &npc, "", 0);
    remaining -= got;
  };
  const std::size_t n = byIndex ? indexes.size() : names.size();
  if (n > 0 && remaining > 0) {
    // Entries are used in list order unless nParam5 is positive, which draws them at random.
    if (info.nParam5 <= 0) {
      for (std::size_t i = 0; i < n && remaining > 0; ++i) takeEntry(i);
    } else {
      std::vector<std::size_t> order(n);
      for (std::size_t i = 0; i < n; ++i) order[i] = i;
      while (!order.empty() && remaining > 0) {
        std::uniform_int_distribution<std::size_t> d(0, order.size() - 1);
        const std::size_t k = d(ItemActRandom());
        const std::size_t i = order[k];
        // A drawn entry is removed, so each is tried at most once and the loop ends even if the
        // bag cannot supply the count.
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(k));
        takeEntry(i);
      }
    }
  }
  // The number actually taken drives everything after this: with 10 wanted and 4 still remaining
  // it is 6. It is stored even when it is 0.
  const std::int64_t taken = std::max<std::int64_t>(0, count) - remaining;
  const int no = GetValNameNo(info.sParam7);
  if (no > 0) p->Vart().SetVar(no, taken, info.sParam7);
  const std::int64_t exp = Str_ToInt64(info.sParam4, 0);
  // Experience is per item, so 6 items at 50 give 300.
  if (taken > 0 && exp > 0) p->GetExp(taken * exp, 0, 0, true, true, sCmd, 0);
  for (const std::string& r : SplitKeepingEmpty(info.sParam3, '|')) {
    if (r.empty()) continue;
    // Rewards are "id:amount" per item taken, separated by '|'. With 6 taken, "3:100" changes
    // money 3 by 600; an entry without a colon has amount 0 and is skipped.
    const std::size_t colon = r.find(':');
    const std::int64_t id = Str_ToInt64(r.substr(0, colon), -1);
    const std::int64_t amount = colon == std::string::npos ? 0 : Str_ToInt64(r.substr(colon + 1), 0);
    // Money id 0 is accepted in the index form but not in the name form. An unreadable id becomes
    // -1 and fails both tests.
    if (byIndex ? id < 0 : id <= 0) continue;
    const std::int64_t pay = taken * amount;
    // Must precede the cast to unsigned, where a negative amount would turn into a huge payment.
    if (pay <= 0) continue;
    p->ChangeMoney(static_cast<std::int32_t>(id), '+', static_cast<std::uint64_t>(pay), 12, NpcCmdReason(npc, sCmd),
                   true);
  }
}

}  // namespace

void ActionOfTakebagGood(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TakeBagGoodsRun(npc, player, info, false);
}
void ActionOfTakebagGoods(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TakeBagGoodsRun(npc, player, info, true);
}

namespace {
// The player integer variables TAKEBAGITEM may write.
bool TakeIsPlayerIntNo(int n) {
  return (n >= 0 && n <= 99) || (n >= 200 && n <= 399) || (n >= 500 && n <= 599) || (n >= 1000 && n <= 1254) ||
         (n >= 2400 && n <= 2999) || n == 100001;
}
}  // namespace

// Takes one total count across several '|' entries in list order. For "A|B" with 5 wanted and 3 of
// A in the bag, it takes those 3 and then asks for 2 of B. The result variable receives the number
// taken even if it falls short.
void ActionOfTakeBagItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::int64_t remaining = info.nParam2;
  std::int64_t total = 0;
  const std::uint8_t jp = static_cast<std::uint8_t>(info.nParam4);
  const std::int32_t color = static_cast<std::int32_t>(info.nParam5);
  for (const std::string& e : SplitKeepingEmpty(info.sParam1, '|')) {
    if (remaining < 1) break;
    if (e.empty()) continue;
    std::int32_t got = 0;
    // nParam6 switches the entries from item names to definition indexes.
    if (info.nParam6 == 1)
      got = p->Bagt().TakeItem(TakeClampCount(remaining), Str_ToInt(e, 0), jp, 0, '-', &npc, color);
    else
      got = p->Bagt().TakeItem(TakeClampCount(remaining), e, "", jp, &npc, "", color);
    total += got;
    remaining -= got;
  }
  const int no = GetValNameNo(info.sParam3);
  // A variable outside the permitted numbers is ignored; the items have been taken by then all the
  // same.
  if (!info.sParam3.empty() && TakeIsPlayerIntNo(no)) p->Vart().SetVar(no, total, info.sParam3);
}

void ActionOfTakeMine(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  TItemMagange* mgr = ItemManager();
  if (!p || !mgr) return;
  const std::string& c = info.sParam3;
  // Packs the comparison into the single character TakeItem expects. Two-character operators need
  // codes of their own, since their first characters would make "<=" and "<>" both '<'; an
  // operator such as "<" passes as itself.
  char mode = '\0';  // at least
  if (c.empty() || c == ">=") mode = '\0';
  else if (c == "<=") mode = '*';
  else if (c == "<>") mode = '!';
  else mode = c[0];
  const std::int32_t idx = mgr->GetStdItemIdx(info.sParam1);
  // An unknown item name takes nothing.
  if (idx <= 0) return;
  p->Bagt().TakeItem(TakeClampCount(info.nParam2), idx, 1, static_cast<std::int32_t>(info.nParam4), mode, &npc, 0);
}

void ActionOfTAKEDLGITEM(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // m_OkItemIndex holds the make index of the item in the dialog box; when it is empty there is
  // nothing to take.
  if (!p || p->m_OkItemIndex.empty()) return;
  p->Bagt().TakeItemEx(p->m_OkItemIndex, TakeClampCount(info.nParam1), &npc, 0, "NPC收回ex");
  // Cleared after the take, so running the command again returns early instead of reusing the old
  // index. The client is then sent its item-box message.
  p->m_OkItemIndex.clear();
  p->SendDefMessage(SM_OPENITEMBOX, 0, 1, 0, 0, "");
}

// Deletes the item with a given make index from the bag, the storage and the body in turn. Both
// name and make index must be given, although the name is compared only when sParam3 is "1".
void ActionOfClearMakeItems(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const std::string& name = info.sParam1;
  const std::string& mi = info.sParam2;
  if (name.empty() || mi.empty()) {
    ScriptActionError(npc, player, "", info, "CLEARMAKEITEMS");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const bool matchName = info.sParam3 == "1";
  if (matchName)
    p->Bagt().DelItem2(mi, name, 1, true, "", true, "唯一ID删除ActionOfClearMakeItems");
  else
    p->Bagt().DelItem1(mi, 1, true, "", 0, true, 0, "11唯一ID删除");
  p->SettleStorageCountDown(true);
  // Walks backwards so that extracting an entry does not shift those still to be visited. The test
  // before the decrement also handles an empty list, where an unsigned index would otherwise wrap.
  for (std::size_t i = p->m_StorageItemList.size(); i-- > 0;) {
    const TUserItem* it = p->m_StorageItemList[i].get();
    if (!it || it->GetsMakeIndex() != mi) continue;
    if (matchName) {
      const TItem* s = StdItemOf(it->GetwIndex());
      // With name matching on, an item whose definition cannot be found is kept, as its name
      // cannot be confirmed.
      if (!s || !SameTextAscii(s->Name, name)) continue;
    }
    p->m_StorageItemList.Extract(i);
  }
  if (matchName)
    p->Bodyt().DelItem(mi, name, true, true, "", true);
  else
    p->Bodyt().Delitem(mi, true, "21唯一ID删除");
}

void ActionOfTakeBagSellItem(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  TReclaimMgr* r = ReclaimMgr();
  // Does nothing when no reclaim manager exists; the selection command below follows the same
  // rule.
  if (p && r) r->ActionOfTakeBagSellItem(*p, info.sParam1);
}

void ActionOfSelectBagSell(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  TReclaimMgr* r = ReclaimMgr();
  if (p && r)
    r->ActionOfSelectBagSell(*p, info.sParam1, static_cast<std::int32_t>(info.nParam2),
                             static_cast<std::int32_t>(info.nParam3));
}

void ActionOfAutoRecycling(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // An empty first parameter switches recycling off and leaves the other settings as they were.
  if (info.sParam1.empty()) {
    p->m_boAutoRec = false;
    return;
  }
  constexpr std::int64_t kMinIntervalSec = 2;
  constexpr std::int64_t kMinCount = 5;
  // Missing, unreadable or smaller values are raised to the minimum: an interval of 1 becomes 2
  // seconds and a count of 3 becomes 5.
  const std::int64_t interval = std::max(Str_ToInt64(info.sParam2, 2), kMinIntervalSec);
  const std::int64_t count = std::max(Str_ToInt64(info.sParam3, 5), kMinCount);
  p->m_dwAutoTick = GetTickCount64();
  // The cap comes before the conversion to milliseconds, so the largest product, 2147483000, still
  // fits in 32 bits.
  p->m_nRecTime = static_cast<std::int32_t>(std::min<std::int64_t>(interval, INT32_MAX / 1000) * 1000);
  p->m_nRecCount = static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
  p->m_boAutoRec = true;
  p->m_boItemStep = info.sParam1;
}

void ActionOfTakeOn(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "TAKEON");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // nParam3 decides how the text is looked up: 1 uses GetItems, anything else the definition's
  // name.
  TUserItem* it = info.nParam3 == 1 ? p->Bagt().GetItems(info.sParam1) : p->Bagt().GetItemsByStdName(info.sParam1);
  if (!it) return;
  std::int32_t slot = static_cast<std::int32_t>(Str_ToInt64(info.sParam2, -1));
  // No readable position, or an explicit -1, means the position is derived from the item's
  // StdMode. The range test below covers both the given and the derived position.
  if (slot == -1) {
    const TItem* s = StdItemOf(it->GetwIndex());
    if (!s) return;
    slot = TItemMagange::GetItemWhere(s->StdMode);
  }
  if (slot < 0 || slot > U_MAXITEMCOUNT) return;
  p->ClientTakeOnItems(slot, it->GetsMakeIndex());
}

void ActionOfTakeOff(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const std::int64_t slot = Str_ToInt64(info.sParam1, -1);
  // -1 doubles as the mark for unreadable text, so both count as a wrong parameter and are
  // reported.
  if (slot == -1) {
    ScriptActionError(npc, player, "", info, "TAKEOFFITEM");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Room for one item is required before the position is examined, so a full bag gives this
  // message even if nothing is worn there.
  if (!p->IsEnoughBag(1)) {
    p->SysMsg("背包已满，脱装失败！", c_Red, t_Hint);
    return;
  }
  // Guards the array access below; other negative numbers than -1 get this far.
  if (slot < 0 || slot > 149) return;
  TUserItem* it = p->Bodyt().Getpm_UseItems()[static_cast<std::size_t>(slot)].get();
  if (!it || it->GetwIndex() <= 0) return;
  p->ClientTakeOffItems(static_cast<std::int32_t>(slot), it->GetsMakeIndex());
}

// Switches automatic pick-up on and stores its settings. An area of 12 is cut to 8 and a delay of
// 100 raised to 500; SendPickUpMod comes last, once all the fields are set.
void ActionOfPickUpItems(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  constexpr std::int64_t kPickAreaMax = 8;
  constexpr std::int64_t kPickDelayMin = 500;
  p->m_AutoPickItemsFlag = 1;
  p->m_AutoPickMode = static_cast<std::int32_t>(info.nParam1);
  p->m_AutoPickMapArea = static_cast<std::int32_t>(std::min(info.nParam2, kPickAreaMax));
  p->m_AutoPickRunDelay = static_cast<std::int32_t>(std::clamp<std::int64_t>(info.nParam3, kPickDelayMin, INT32_MAX));
  p->m_MonAutoPickMode = static_cast<std::int32_t>(info.nParam4);
  p->SendPickUpMod();
}

void ActionOfClearItemMap(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& info) {
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* envir = maps ? maps->FindMap(info.sParam1) : nullptr;
  IEnvirThread* thread = envir ? envir->m_ehr : nullptr;
  TThreadPool* pool = thread ? thread->WorkerPool() : nullptr;
  // The pool is missing if the map is unknown or has no thread. Testing it before building the
  // record means there is nothing to give back on this path.
  if (!pool) return;
  // Owned here until release() passes it on with the message; it must not be used after the post.
  auto rec = std::make_unique<TAddAbilInfo>();
  rec->btID = static_cast<std::int32_t>(info.nParam2);
  rec->btJob = static_cast<std::int32_t>(info.nParam3);
  rec->nValue = info.nParam4;
  rec->sParam = info.sParam5;
  // The map's world thread removes the items; the record is its own now.
  pool->PostMsg(TM_CLEARITEM, reinterpret_cast<std::uint64_t>(envir), rec.release());
}

namespace {
// A borrowed pointer, null until SetScriptWeddingRing is called. It is never deleted here, so the
// object must outlive its use by the handlers.
std::atomic<IScriptWeddingRing*> g_ScriptWeddingRing{nullptr};
IScriptWeddingRing* TakeWeddingRing() {
  // Loaded once, so the pointer tested is the one returned even if the setter runs in between.
  IScriptWeddingRing* r = g_ScriptWeddingRing.load();
  if (!r) NotPresent("marriage", "TAKEONRING / TAKEOFFRING (the wedding ring)");
  return r;
}
}  // namespace

void SetScriptWeddingRing(IScriptWeddingRing* ring) { g_ScriptWeddingRing.store(ring); }

void ActionOfTakeOnRing(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  const std::int64_t id = Str_ToInt64(info.sParam1, 0);
  // Checked before TakeWeddingRing, so a bad id or missing player ends quietly without the report
  // of an absent ring system.
  if (!p || id <= 0 || id > INT32_MAX) return;
  if (IScriptWeddingRing* r = TakeWeddingRing()) r->TakeOnRing(*p, static_cast<std::int32_t>(id));
}

void ActionOfTakeOffRing(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  if (IScriptWeddingRing* r = TakeWeddingRing()) r->TakeOffRing(*p);
}

// Binds action numbers to handlers. Several numbers may share one handler: three lead to
// ActionOfTakeOn and three to ActionOfTakeOff, so a change in either affects all of its commands.
void RegisterItemTakeActions() {
  RegisterNpcAction(806, &ActionOfTakeOnRing);
  RegisterNpcAction(804, &ActionOfTakeOffRing);
  RegisterNpcAction(192, &ActionOfClearItemMap);
  RegisterNpcAction(732, &ActionOfTAKES);
  RegisterNpcAction(312, &ActionOfTakebagGood);
  RegisterNpcAction(313, &ActionOfTakebagGoods);
  RegisterNpcAction(56, &ActionOfTakeBagItem);
  RegisterNpcAction(473, &ActionOfTakeMine);
  RegisterNpcAction(525, &ActionOfTAKEDLGITEM);
  RegisterNpcAction(281, &ActionOfClearMakeItems);
  RegisterNpcAction(816, &ActionOfTakeBagSellItem);
  RegisterNpcAction(815, &ActionOfSelectBagSell);
  RegisterNpcAction(942, &ActionOfAutoRecycling);
  for (std::int32_t code : {42, 44, 45}) RegisterNpcAction(code, &ActionOfTakeOn);
  for (std::int32_t code : {81, 101, 366}) RegisterNpcAction(code, &ActionOfTakeOff);
  RegisterNpcAction(433, &ActionOfPickUpItems);
}

}  // namespace quarn
