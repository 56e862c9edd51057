// The bag: granting items by definition index (treasure boxes opened on the
// spot) and the place of items that find no room.
#include <atomic>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/mail/MailSender.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/bag/BoxWalk.h"
#include "items/defs/ItemManager.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {
// Creates new item instances from a definition index and finds a place for them. AddIndexItem
// checks the request, builds the instances, rolling treasure boxes through WalkBoxRoll, and passes
// them to GrantOne, which logs them and offers them to the owner. What the owner does not take
// goes to PlaceOverflow, which tries mail, then the ground, then the bag beyond its size. The mail
// sender comes from a process-wide source guarded by its own mutex, apart from the bag's lock.
std::mutex g_BagMailMu;
std::function<TMailSender*()> g_BagMail;

// The source runs while g_BagMailMu is held, and that mutex is not recursive, so a source must not
// call back into these mail functions.
TMailSender* BagMail() {
  std::lock_guard g(g_BagMailMu);
  return g_BagMail ? g_BagMail() : nullptr;
}

}  // namespace

void SetBagMailSource(std::function<TMailSender*()> source) {
  std::lock_guard g(g_BagMailMu);
  g_BagMail = std::move(source);
}

TMailSender* BagMailSender() { return BagMail(); }

// Null clears the source. Otherwise the raw pointer is captured without ownership, so the sender
// has to outlive its registration.
void SetBagMailSender(TMailSender* sender) {
  SetBagMailSource(sender ? std::function<TMailSender*()>([sender] { return sender; }) : nullptr);
}

// Takes ownership and tries each place in turn; a failure leaves the instance intact for the next
// one. An empty item is ignored.
void TBagt::PlaceOverflow(std::unique_ptr<TUserItem> item, const char* why) {
  if (!item) return;
  TBaseObject* self = m_baseObj ? m_baseObj->OwnerObject() : nullptr;
  const std::string who = self ? self->m_sCharName : std::string();
  const std::string mi = item->GetsMakeIndex();
  TMailSender* mail = BagMail();
  if (mail && self && g_DataConfig->boBagAddSendMail) {
    // The mail carries a description of the item, not the instance. Once the mail is sent, the
    // instance is destroyed on return, so just one of the two remains.
    nlohmann::json entry = {{"Count", StackPieces(item->GetnOverLap())},
                            {"Index", item->GetwIndex()},
                            {"Bind", item->GetAddValue(1)},
                            {"sMakeIndex", mi},
                            {"ItemDetail", UserItemAsString(item.get(), true)}};
    auto m = std::make_unique<TMailInfo>();
    m->sUserID = self->m_sUserID;
    m->sSendName = "系统";
    m->sLable = "背包已满";
    m->sMemo = "背包已满，物品以邮件发送";
    // With the replace handler, bytes that are not valid UTF-8 are substituted; the default
    // handler would throw and the item would be lost with the unwinding.
    m->sItem = nlohmann::json::array({entry}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    bool sent = false;
    // True means the owner dealt with the mail and sent holds the outcome, so Deliver must not run
    // as well. If neither way succeeds, the ground is tried next.
    if (!m_baseObj->MailFromOwner(m, *item, sent)) {
      const TMailResult r = mail->Deliver(std::move(m));
      sent = r == TMailResult::Stored || r == TMailResult::Forwarded;
    }
    if (sent) {
      OutDebugLog("[Bag] " + who + ": " + why + " " + mi + " found no room and was mailed");
      return;
    }
  }
  if (m_baseObj && m_baseObj->DropItemDown(*item, 1, false, nullptr)) {
    OutDebugLog("[Bag] " + who + ": " + why + " " + mi + " found no room and was put at the owner's feet");
    return;
  }
  // Neither mail nor ground: it stays in the bag beyond its size.
  OutErrorLog("[Bag] " + who + ": " + why + " " + mi + " found no room, mail or ground; kept in the full bag");
  ForceAppend(std::move(item));
}

// The log is written before the hand-over because AddItemToBag may take the instance out of item.
// On false the instance is still here and goes to PlaceOverflow.
void TBagt::GrantOne(std::unique_ptr<TUserItem> item, const TItem& std, std::int64_t nLogCount) {
  m_baseObj->BeforeAdditemtoBag(*item, false);
  if (std.btRecordLog == 1)
    LogItem(LOG_SysGive, *item, std.nIdx, nLogCount, "AddIndexItem", item->GetsMakeIndex(), nullptr);
  if (!m_baseObj->AddItemToBag(item, false, 0, false) && item) PlaceOverflow(std::move(item), "granted item");
}

// Gives nCount of a definition in one of three ways: one roll per count for a box opened on the
// spot, full stacks for stackable items, or one instance per count. An unknown index or a count
// out of range gives nothing.
void TBagt::AddIndexItem(std::int32_t nIdx, std::int32_t nCount, std::int32_t nBindState, TDropItemType bItemForm) {
  if (!OwnerValid()) return;
  TItemMagange* mgr = ItemManager();
  const TItem* std = mgr ? mgr->GetItem(nIdx) : nullptr;
  TBaseObject* self = m_baseObj->OwnerObject();
  if (!std) {
    OutErrorLog(StrFormat("TBagt.AddIndexItem: %s: no item definition %d; nothing given", self->m_sCharName.c_str(), nIdx));
    return;
  }
  // A definition with an overlap of 0 counts as one piece per cell, so its limit is kMaxBagSize;
  // an overlap of 100 allows a hundred times that. The 64-bit product cannot wrap.
  const std::int64_t limit = static_cast<std::int64_t>(kMaxBagSize) * std::max(1, std->nOverLap);
  if (nCount < 1 || nCount > limit) {
    OutErrorLog(StrFormat("TBagt.AddIndexItem: %s: count %d of item %d refused (1 to %lld)", self->m_sCharName.c_str(),
                          nCount, nIdx, static_cast<long long>(limit)));
    return;
  }
  auto cfg = g_DataConfig.Pin();
  const std::string mapDesc = self->m_PEnvir ? self->m_PEnvir->sMapDesc : std::string();
  // Box contents are marked ditBox whatever bItemForm says, and dixRecl is stored as ditNpc with
  // its own text. Nothing is written when the setting is off.
  auto origin = [&](TUserItem& it, bool boxContent) {
    if (!cfg->boItemDropSource) return;
    const std::int32_t now = static_cast<std::int32_t>(GetUnixTime());
    if (boxContent)
      AddSrcToItem(it, mapDesc, "系统给与", self->m_sCharName, now, ditBox);
    else if (bItemForm == ditNpc)
      AddSrcToItem(it, mapDesc, "NPC制造", self->m_sCharName, now, ditNpc);
    else if (bItemForm == ditBox)
      AddSrcToItem(it, "", "宝箱", self->m_sCharName, now, ditBox);
    else if (bItemForm == dixRecl)
      AddSrcToItem(it, mapDesc, "回收奖励", self->m_sCharName, now, ditNpc);
    else
      AddSrcToItem(it, mapDesc, "系统给与", self->m_sCharName, now, ditSys);
  };
  // Each instance gets its own make index and full durability. Piece count and bind value are left
  // to the caller.
  auto make = [&](const TItem& s) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(s.nIdx);
    it->SetMakeIndex(GetItemNumberEx(self->m_sUserID));
    it->SetsMakeIndex(MakeIndexText(cfg->nServerId, it->GetMakeIndex()));
    it->SetDura(static_cast<std::int32_t>(s.DuraMax));
    it->DuraMax = static_cast<std::int32_t>(s.DuraMax);
    return it;
  };
  // Held for the whole grant. PlaceOverflow can reach ForceAppend, which locks m_Lock again on
  // this thread, so the lock has to allow re-entry.
  std::lock_guard g(m_Lock);
  for (std::int32_t rep = 0; rep < nCount; ++rep) {
    if (std->StdMode == 200 && std->Shape == 1) {
      // One opening of the box.
      WalkBoxRoll(*mgr, nIdx, self->m_btGender, self->m_btJob, "TBagt.AddIndexItem", [&](const TBoxItemInfo& e) {
        const std::int32_t id = static_cast<std::int32_t>(e.nItemID);
        std::int32_t n = e.nCount;
        while (n > 0) {
          const TItem* es = mgr->GetItem(id);
          if (!es) {
            OutErrorLog(StrFormat("空道具：%d, BoxID:%d", id, nIdx));
            break;
          }
          // Ids below 100 are credited as money, the full e.nCount in one call. The break matters:
          // n is not reduced here, so the loop would pay again.
          if (id < 100) {
            m_baseObj->ChangeMoney(id, '+', e.nCount, id, "解包", true);
            break;
          }
          // Splits the count into stacks: 250 with an overlap of 100 gives 100, 100 and 50. Items
          // that do not stack come out one by one.
          const std::int32_t pieces = es->nOverLap > 1 ? std::min(n, es->nOverLap) : 1;
          n -= pieces;
          auto it = make(*es);
          it->SetnOverLap(pieces);
          // A positive nBindState from the caller overrides the value rolled with the box entry.
          it->SetAddValue(1, nBindState > 0 ? nBindState : e.nArticle);
          origin(*it, true);
          es->RandomUpgradeItemEx(it.get(), 0);
          GrantOne(std::move(it), *es, pieces);
        }
      });
      continue;
    }
    // This pass works on nCount itself, not on one repetition, so it must leave the method
    // afterwards or the outer loop would grant the count again.
    if (std->nOverLap > 0) {
      std::int32_t left = nCount;
      while (left > 0) {
        const std::int32_t pieces = std::min(std->nOverLap, left);
        left -= pieces;
        auto it = make(*std);
        it->SetnOverLap(pieces);
        if (nBindState > 0) it->SetAddValue(1, nBindState);
        origin(*it, false);
        // Such an item starts at durability 1 with its maximum scaled up: a DuraMax of 5 in the
        // definition becomes 50000.
        if (std->StdMode == 49) {
          it->SetDura(1);
          it->DuraMax = static_cast<std::int32_t>(std->DuraMax * 10000);
        }
        GrantOne(std::move(it), *std, StackPieces(pieces));
      }
      return;  // the whole count is consumed here
    }
    auto it = make(*std);
    if (nBindState > 0) it->SetAddValue(1, nBindState);
    origin(*it, false);
    if (std->StdMode == 49) {
      it->SetDura(1);
      it->DuraMax = static_cast<std::int32_t>(std->DuraMax * 10000);
    }
    GrantOne(std::move(it), *std, 1);
  }
}

}  // namespace quarn

namespace quarn {

// Works through a queue instead of recursing: contents of an opened inner box join the back, one
// level deeper than the box. The leaf gets the entries that are not opened. Time, entry count and
// depth are all bounded, so boxes that contain each other still come to an end.
void WalkBoxRoll(const TItemMagange& mgr, std::int32_t nBoxIdx, std::uint8_t btGender, std::uint8_t btJob,
                 const char* sWho, const std::function<void(const TBoxItemInfo&)>& leaf) {
  struct TWalkEntry {
    TBoxItemInfo info;
    int depth = 0;
  };
  std::vector<TBoxItemInfo> rolled;
  const Tick began = GetTickCount64();
  mgr.GetBoxGive(nBoxIdx, 1, btGender, btJob, rolled);
  std::deque<TWalkEntry> list;
  for (auto& r : rolled) list.push_back({r, 1});
  int handled = 0;
  while (!list.empty()) {
    // Entries still queued at the timeout are discarded, while those already passed to leaf stay
    // granted.
    if (TickSince(GetTickCount64(), began) > kBoxRollTimeoutMs) {
      OutDebugLog(StrFormat(">>>>>GetBoxData OutTime BoxId:%d", nBoxIdx));
      break;
    }
    if (++handled > kMaxBoxEntries) {
      OutErrorLog(StrFormat("%s: box %d rolled more than %d entries; the rest dropped", sWho, nBoxIdx, kMaxBoxEntries));
      break;
    }
    TWalkEntry entry = list.front();
    list.pop_front();
    const std::int32_t id = static_cast<std::int32_t>(entry.info.nItemID);
    if (mgr.CheckBoxCanOpen(id)) {
      // At the depth limit an inner item of StdMode 200 is skipped, but any other openable item
      // falls through to leaf and is given as it is.
      if (entry.depth >= kMaxBoxDepth) {
        const TItem* inner = mgr.GetItem(id);
        if (inner && inner->StdMode == 200) {
          OutErrorLog(StrFormat("%s: box %d nests deeper than %d; inner box %d not opened", sWho, nBoxIdx,
                                kMaxBoxDepth, id));
          continue;
        }
      } else {
        std::vector<TBoxItemInfo> inner;
        // The entry's count goes into the roll, so three inner boxes are opened in one call. When
        // the roll returns false, the box itself goes to leaf.
        if (mgr.GetBoxGive(id, entry.info.nCount, btGender, btJob, inner)) {
          for (auto& r : inner) list.push_back({r, entry.depth + 1});
          continue;
        }
      }
    }
    leaf(entry.info);
  }
}

}  // namespace quarn
