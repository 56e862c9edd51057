// The bag: sorting, timed items, saving and restoring, client lists, the
// script walk, clearing.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/MsgBuffer.h"
#include "foundation/wire/SixBitCoding.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Keeps the bag in order over its life: merges stacks, runs down timed items, copies the list to
// and from the save data, builds the client's lists, walks the items for scripts and empties the
// bag. The routines share the entry list and its re-entrant lock, and look up definitions through
// one helper that gives null when the manager or the definition is absent. Saving and restoring
// work on clones, so the bag and the save data never share an instance. Where a script label may
// run in the middle of a walk, an entry is looked up again by address and make index before it is
// used further.
const TItem* UpkeepStdOf(const TUserItem& item) {
  TItemMagange* m = ItemManager();
  return m ? m->GetItem(item.GetwIndex()) : nullptr;
}

}  // namespace

// Each entry, from the last to the first, is poured into matching entries before it, so pieces
// gather toward the front of the list. Client updates wait until the end, so an entry changed
// several times is sent once.
void TBagt::DoSort() {
  // Refused on the cross server: the merged piece could not be deleted there.
  if (IsKuaFu() || !OwnerValid()) return;
  std::lock_guard g(m_Lock);
  std::vector<TUserItem*> changed;
  auto mark = [&](TUserItem* p) {
    if (std::find(changed.begin(), changed.end(), p) == changed.end()) changed.push_back(p);
  };
  // Only plain bag entries with a make index and a stack limit above 1 take part; items in boxes
  // or in the trade window stay as they are. The definition found goes back through s.
  auto sortable = [](const TUserItem& p, const TItem*& s) {
    if (p.GetwIndex() <= 0 || p.GetMakeIndex() == 0 || p.btWhere != kBagWherePlain) return false;
    s = UpkeepStdOf(p);
    return s && s->nOverLap > 1;
  };
  for (std::size_t e = m_ItemList.size(); e-- > 0;) {
    if (e >= m_ItemList.size()) continue;
    TUserItem* E = m_ItemList[e].get();
    const TItem* se = nullptr;
    if (!E || !sortable(*E, se)) continue;
    for (std::size_t f = e; f-- > 0;) {
      TUserItem* F = m_ItemList[f].get();
      // Additional value 1, the bind state, must match too, or bound and unbound pieces would mix.
      const TItem* sf = nullptr;
      if (!F || !sortable(*F, sf) || F->GetwIndex() != E->GetwIndex() || F->GetAddValue(1) != E->GetAddValue(1))
        continue;
      const std::int32_t fc = StackPieces(F->GetnOverLap()), ec = StackPieces(E->GetnOverLap());
      if (fc + ec <= se->nOverLap) {
        F->SetnOverLap(fc + ec);
        mark(F);
        // DelEntry frees E, so its pointer must leave the update list first; an earlier partial
        // pour may have put it there.
        changed.erase(std::remove(changed.begin(), changed.end(), E), changed.end());
        DelEntry(E);
        break;
      }
      if (fc >= se->nOverLap) continue;
      // With a limit of 10, F at 7 and E at 5, 3 pieces move: F becomes 10, E keeps 2 and goes on
      // looking for room further forward.
      const std::int32_t moved = se->nOverLap - fc;
      F->SetnOverLap(se->nOverLap);
      E->SetnOverLap(ec - moved);
      mark(F);
      mark(E);
    }
  }
  for (TUserItem* p : changed) m_baseObj->SendUpdateItem(*p, 0);
}

// Tells whether an item's timer counts now. Needs 102 to 106 are timed, but at log-out only 104 to
// 106 run. The time left is additional value 0, and value 46 must repeat the definition's Need.
// Items in a trade or on a stall stand still.
bool TBagt::TimerRuns(const TUserItem& p, bool bLogout) const {
  if (p.GetwIndex() <= 0 || p.GetMakeIndex() == 0 || p.btWhere != kBagWherePlain || p.GetDura() <= 0) return false;
  const TItem* s = UpkeepStdOf(p);
  if (!s || s->Need < 102 || s->Need > 106) return false;
  if (bLogout && s->Need < 104) return false;
  if (p.GetAddValue(0) <= 0 || p.GetValue(46) != static_cast<std::int32_t>(s->Need)) return false;
  return !m_baseObj->CheckDealItem(p) && !m_baseObj->IsStallItem(p);
}

// Refreshes the flag that says whether a timer is running in the bag; one such item settles it.
// The log-out rule is not applied here.
void TBagt::CheckCountDownItems() {
  if (!OwnerValid()) return;
  std::lock_guard g(m_Lock);
  m_BoBagCountDown = false;
  for (std::size_t i = m_ItemList.size(); i-- > 0;)
    if (m_ItemList[i] && TimerRuns(*m_ItemList[i], false)) {
      m_BoBagCountDown = true;
      return;
    }
}

// Takes nCnt off each running timer and removes the items that reach zero, after their script
// label has run. Returns true only when an expired item was removed here, not when time merely
// passed.
bool TBagt::CountDown(std::int32_t nCnt, bool bLogout) {
  bool result = false;
  if (IsKuaFu() || !OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  for (std::size_t i = m_ItemList.size(); i-- > 0;) {
    // A label may have shortened the list by more than one entry, so the index is pulled back
    // inside it. On an empty list the subtraction wraps, which the next line catches before the
    // index is used.
    if (i >= m_ItemList.size()) i = m_ItemList.size() - 1;
    if (m_ItemList.empty()) break;
    TUserItem* p = m_ItemList[i].get();
    if (!p || !TimerRuns(*p, bLogout)) continue;
    p->SetAddValue(0, p->GetAddValue(0) - nCnt);
    if (p->GetAddValue(0) > 0) {
      // The client gets the time left only now and then, for example at 110, 60 and 10, not on
      // each call.
      if (p->GetAddValue(0) % 50 == 10) m_baseObj->SendUpdateItem(*p, 0);
      continue;
    }
    const TItem* s = UpkeepStdOf(*p);
    // Set before the label runs, so that the script can read which item expired.
    m_baseObj->SetExpiredItemName(s ? s->Name : std::string());
    // Read now because the label may free the item; after that p serves only as an address to
    // compare.
    const std::int64_t mi = p->GetMakeIndex();
    TBaseObject* self = m_baseObj->OwnerObject();
    if (m_baseObj->IsHeroOwner()) {
      TBaseObject* master = self ? self->m_Master.Get() : nullptr;
      if (master && master->PlayerCore()) master->PlayerCore()->FuncNpcCall("@HeroItemExpired");
    } else {
      m_baseObj->FuncNpcCall("@ItemExpired", {});
    }
    // The label may have changed the bag: find the entry again.
    const std::size_t at = FindEntry(p, mi);
    if (at == kNoEntry) continue;
    std::unique_ptr<TUserItem> gone = RemoveAt(at);
    m_baseObj->SendDelItems(*gone, 0, false, 0);
    gone.reset();
    result = true;
    // The loop lowers i before using it, so the list's size is the highest value that may stand
    // here.
    i = std::min(i, m_ItemList.size());
  }
  return result;
}

// Saves entries of every position, box and trade items included. One that fails to clone is logged
// and left out, and the rest are still saved.
void TBagt::Makesave(TSDList& avData) const {
  avData.Clear();
  std::lock_guard g(m_Lock);
  const std::int32_t serverId = g_DataConfig->nServerId;
  for (std::size_t i = 0; i < m_ItemList.size(); ++i) {
    const TUserItem* p = m_ItemList[i].get();
    if (!p || p->GetwIndex() <= 0) continue;
    std::unique_ptr<TUserItem> copy;
    try {
      p->CloneTo(copy);
      // The missing text make index is filled in on the copy only; the bag's own entry keeps its
      // empty text.
      if (copy->GetsMakeIndex().empty()) copy->SetsMakeIndex(MakeIndexText(serverId, copy->GetMakeIndex()));
      avData.Add(std::move(copy));
    } catch (const std::exception& e) {
      TBaseObject* o = m_baseObj ? m_baseObj->OwnerObject() : nullptr;
      OutErrorLog(StrFormat("TBagt.Makesave Error: UserID = %s, CharName = %s, idx=%d, count=%d",
                            o ? o->m_sUserID.c_str() : "", o ? o->m_sCharName.c_str() : "", static_cast<int>(p->btWhere),
                            static_cast<int>(m_ItemList.size())) +
                  " " + e.what());
    }
  }
}

// Appends to whatever the bag already holds; it does not clear it first.
void TBagt::initBag(const TSDList& avData) {
  std::lock_guard g(m_Lock);
  TBaseObject* o = m_baseObj ? m_baseObj->OwnerObject() : nullptr;
  for (int i = 0; i < avData.Count(); ++i) {
    const TUserItem* src = avData.At<TUserItem>(i);
    if (!src) {
      OutErrorLog(StrFormat("TBagt.initBag: entry %d of %s's saved bag is no item; skipped", i,
                            o ? o->m_sCharName.c_str() : ""));
      continue;
    }
    if (src->GetwIndex() < 1) continue;
    std::unique_ptr<TUserItem> copy;
    src->CloneTo(copy);
    if (o) copy->_Ownerid = o->m_sUserID;  // the current owner; the item owner (sOwnerId) stays as stored
    // Items saved from a box or the trade window come back as plain bag items.
    copy->btWhere = kBagWherePlain;
    const TItem* s = UpkeepStdOf(*copy);
    // An item without a definition passes this test and stays in the bag.
    if (s && s->IsContainProp(6)) continue;  // such items do not survive a log-off
    Append(std::move(copy));
  }
}

std::string TBagt::ToClient() const {
  nlohmann::json arr = nlohmann::json::array();
  // The owner's user id is part of an item's key in the cross server's
  // store of visitors' extras: without it a visitor's bag shows none.
  const TBaseObject* o = m_baseObj ? m_baseObj->OwnerObject() : nullptr;
  const std::string userId = o ? o->m_sUserID : std::string();
  std::lock_guard g(m_Lock);
  for (const auto& p : m_ItemList) {
    if (!p || p->btWhere != kBagWherePlain || !UpkeepStdOf(*p)) continue;
    // With exceptions off, text that does not parse gives a discarded value, which is no object,
    // so one bad item is left out and the list survives.
    nlohmann::json j = nlohmann::json::parse(UserItemToClient(*p, userId), nullptr, false);
    if (j.is_object()) arr.push_back(std::move(j));
  }
  // Bytes that are not valid UTF-8 are replaced; the default handler would throw and lose the
  // whole list.
  return arr.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns one page of the list and moves avFrom to where the next page starts. With 45 entries and
// avCnt 20, avFrom goes 0, 20, 40, 45, and the call after that returns an empty string. Unlike the
// JSON list, it takes entries of every position.
std::string TBagt::ToClient_Buffer(std::int32_t& avTotalCnt, std::int32_t& avFrom, std::int32_t avCnt) const {
  TitemListObj page;
  {
    std::lock_guard g(m_Lock);
    avTotalCnt = static_cast<std::int32_t>(m_ItemList.size());
    if (avFrom < 0 || avFrom >= avTotalCnt) return std::string();
    std::int32_t n = 0;
    for (std::int32_t i = avFrom; i < avTotalCnt; ++i) {
      // Moved on before the null test, so empty slots are passed over and not met again on the
      // next page.
      avFrom = i + 1;
      const TUserItem* p = m_ItemList[static_cast<std::size_t>(i)].get();
      if (!p) continue;
      auto copy = std::make_unique<TUserItem>();
      copy->Assign(*p);
      page.List.Add(std::move(copy));
      // Tested after adding, so an avCnt of 0 or less still yields one item and the paging goes
      // forward.
      if (++n >= avCnt) break;
    }
  }
  // The page holds copies, so encoding needs no lock.
  const TMsgBuffer& b = page.ToBuf(false);
  return EncodeBuffer(b.Data(), b.DataLen());
}

void TBagt::LoopBagItems(const std::string& sCallFunc, const std::string& sVarNameOfId,
                         const std::string& sVarNameOfName, const std::string& sVarNameOfCount,
                         const std::string& sVarNameOfColor, const std::string& sVarNameOfFlag,
                         const std::string& sVarNameOfJp, const std::string& sVarNameOfDura, void* Npc) {
  if (!OwnerValid()) return;
  // The label may run any action (take, give, move items, even walk the bag
  // again): the entries are walked from a snapshot, each found again before
  // use, and no lock is held while the label runs. Entries the label adds
  // are not visited; each entry is visited at most once.
  struct TSnap {
    const TUserItem* p;
    std::int64_t mi;
  };
  std::vector<TSnap> snap;
  {
    std::lock_guard g(m_Lock);
    snap.reserve(m_ItemList.size());
    for (std::size_t i = m_ItemList.size(); i-- > 0;) {
      const TUserItem* p = m_ItemList[i].get();
      if (p && p->btWhere == kBagWherePlain && UpkeepStdOf(*p)) snap.push_back({p, p->GetMakeIndex()});
    }
  }
  // The values are copied out as text under the lock, because the entry may be gone once the lock
  // is released.
  struct TVisit {
    std::string id, name, count, color, flag, jp, dura;
  };
  auto set = [&](const std::string& var, const std::string& v) {
    // A caller leaves a variable name empty for a value it does not want.
    if (!var.empty()) m_baseObj->SetValueOfName(var, v);
  };
  for (const TSnap& s : snap) {
    TVisit v;
    {
      std::lock_guard g(m_Lock);
      // The make index is compared as well as the address, since a new item may stand where a
      // freed one was.
      const std::size_t at = FindEntry(s.p, s.mi);
      if (at == kNoEntry) continue;
      const TUserItem& p = *m_ItemList[at];
      if (p.btWhere != kBagWherePlain) continue;
      const TItem* std = UpkeepStdOf(p);
      if (!std) continue;
      // The entry stays linked after the walk (the last one visited).
      m_baseObj->SetLinkPickItem(&p);
      v.id = p.MakeIndexEx();
      v.name = std->Name;
      v.count = p.GetnOverLap() < 2 ? "1" : std::to_string(p.GetnOverLap());
      v.color = std::to_string(p.GetAddValue(2));
      v.flag = std::to_string(p.GetAddValue(19));
      v.jp = IsJpItem(&p) ? "1" : "0";
      v.dura = std::to_string(DuraInThousands(p.GetDura()));
    }
    set(sVarNameOfId, v.id);
    set(sVarNameOfName, v.name);
    set(sVarNameOfCount, v.count);
    set(sVarNameOfColor, v.color);
    set(sVarNameOfFlag, v.flag);
    set(sVarNameOfJp, v.jp);
    set(sVarNameOfDura, v.dura);
    m_baseObj->GotoLabel(Npc, sCallFunc);
    // The label may have cost the bag its valid owner, and the next round would use it.
    if (!OwnerValid()) return;
  }
}

// Empties every position, boxes and the trade window included. The instances move to a local list
// first, so they are freed after the lock is released.
void TBagt::Clear() {
  if (IsKuaFu() || !OwnerValid()) return;
  std::vector<std::unique_ptr<TUserItem>> gone;
  {
    std::lock_guard g(m_Lock);
    for (std::size_t i = m_ItemList.size(); i-- > 0;) {
      if (!m_ItemList[i]) continue;
      m_baseObj->SendDelItems(*m_ItemList[i], 0, false, 0);
      gone.push_back(std::move(m_ItemList[i]));
    }
    m_ItemList.clear();
    // The key arrays run in step with the list, so they must be emptied with it, or later walks
    // would test keys of entries that are gone.
    m_Keys.clear();
    m_TextKeys.clear();
    RebuildTextBits();
  }
  // The make indexes go back to the registry in one pass.
  for (auto& p : gone) DisPoseUserItem(p, true);
}

}  // namespace quarn
