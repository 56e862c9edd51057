// The bag: taking pieces and deleting instances.
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Takes pieces out of stacks and removes whole instances from the bag. The taking methods refuse
// bad requests, lock m_Lock, look up the definition and describe their choice in a TTakeRule,
// which TakeCount applies from the last entry to the first. The deleting methods are thin forms of
// DeleteOne, which removes at most one match and either disposes of it or hands it over. Both
// cores remove through RemoveAt, so the item list and its two key lists stay aligned. Client
// messages, script counters and item logs are produced along the way.
const TItem* TakeStdOf(const TUserItem& item) {
  TItemMagange* m = ItemManager();
  return m ? m->GetItem(item.GetwIndex()) : nullptr;
}

// Whole decimal text (an optional sign); an empty text is 0. Anything else
// raises, as the counter variables' conversion does.
std::int64_t CounterValue(const std::string& s) {
  if (s.empty()) return 0;
  std::size_t pos = 0;
  std::int64_t v = std::stoll(s, &pos);  // throws on no digits
  // For 12x the conversion stops at position 2 of 3, and the length test refuses it. A number too
  // large for the type has already raised out_of_range.
  if (pos != s.size()) throw std::invalid_argument("'" + s + "' is not a valid integer value");
  return v;
}

// 0 accepts both kinds, 1 accepts items that fail IsJpItem, and any other value accepts items that
// pass it.
bool JpFits(const TUserItem& p, std::uint8_t btJp) {
  if (btJp == 0) return true;
  return btJp == 1 ? !IsJpItem(&p) : IsJpItem(&p);
}

// A count below 1 from a script: one log line, nothing taken.
bool TakeCountRefused(const char* routine, std::int32_t n, const std::string& what) {
  if (n >= 1) return false;
  OutErrorLog(StrFormat("TBagt.%s: count %d of %s refused", routine, n, what.c_str()));
  return true;
}

// Below 1 means any color. An item's own value 2 wins over the definition when it is at least 1:
// value 2 of 3 on a definition of color 5 matches 3 and not 5.
bool ColorFits(const TUserItem& p, const TItem& s, std::int32_t nColor) {
  if (nColor < 1) return true;
  const std::int32_t c = p.GetAddValue(2) >= 1 ? p.GetAddValue(2) : s.Color;
  return c == nColor;
}
}  // namespace

// What one TakeCount call may take and how it reports it. The filters capture the calling method's
// locals by reference, so a rule must not outlive that call.
struct TBagt::TTakeRule {
  // When false, entries with btWhere of 0 or more are passed over.
  bool anyPosition = false;
  std::function<bool(const TUserItem&)> filter;
  bool counterLowByte = false;  // the counter: +1 per stack whose value 1 has a non-zero low byte
  std::string sSaveVar;
  std::string reason;
  TBaseObject* related = nullptr;
  std::int32_t* notBind = nullptr;        // NewTakeItem's bind result
  bool newTakeLogCount = false;           // log count: min(requested, stack before)
  bool catchPerEntry = false;             // TakeItem by name: log a failing entry, go on
  std::string sName, sChrName;            // for its error line
};

// An empty variable name does nothing, and an empty stored value counts as 0, so the first call
// writes 1. Text that is no number raises before anything is written.
void TBagt::AddCounter(const std::string& sSaveVar) {
  if (sSaveVar.empty() || !m_baseObj) return;
  const std::int64_t v = CounterValue(m_baseObj->GetValueOfName(sSaveVar));
  m_baseObj->SetValueOfName(sSaveVar, std::to_string(v + 1));
}

// m_ItemList, m_Keys and m_TextKeys share their indexes, so all three are erased at the same
// place. The index must be in range and m_Lock held. Ownership passes to the caller; dropping the
// result destroys the item.
std::unique_ptr<TUserItem> TBagt::RemoveAt(std::size_t i) {
  std::unique_ptr<TUserItem> p = std::move(m_ItemList[i]);
  m_ItemList.erase(m_ItemList.begin() + static_cast<std::ptrdiff_t>(i));
  m_Keys.erase(m_Keys.begin() + static_cast<std::ptrdiff_t>(i));
  m_TextKeys.erase(m_TextKeys.begin() + static_cast<std::ptrdiff_t>(i));
  if (p) p->SetTextKeyed(false);
  return p;
}

// The caller holds m_Lock and has checked that nCount is at least 1. Asked for 8 with a last stack
// of 5 and 10 before it, it removes the 5, cuts the 10 to 7 and returns 8. If the bag holds too
// few, it takes what fits and returns the smaller number, with nothing rolled back.
std::int32_t TBagt::TakeCount(std::int32_t nCount, const TItem& std, const TTakeRule& rule) {
  std::int32_t n = nCount, result = 0;
  if (rule.notBind) *rule.notBind = 0;
  for (std::size_t i = m_ItemList.size(); i-- > 0 && n > 0;) {
    // The owner and script calls in the body may shorten the list, so the index is tested again.
    if (i >= m_ItemList.size()) continue;
    TUserItem* p = m_ItemList[i].get();
    if (!p || p->GetwIndex() != std.nIdx) continue;
    if (!rule.anyPosition && p->btWhere >= 0) continue;
    if (rule.filter && !rule.filter(*p)) continue;
    const std::int32_t before = StackPieces(p->GetnOverLap());
    const std::int32_t bind = p->GetAddValue(1);
    std::int32_t taken;
    std::unique_ptr<TUserItem> gone;
    // Strictly less: a request equal to the stack goes to the other branch, so no stack of 0
    // pieces is left behind.
    if (n < before) {
      p->SetnOverLap(before - n);
      taken = n;
      n = 0;
      m_baseObj->SendUpdateItem(*p, 0);
    } else {
      taken = before;
      n -= before;
      gone = RemoveAt(i);
      m_baseObj->SendDelItems(*gone, 0, false, 0);
    }
    result += taken;
    const TUserItem& rec = gone ? *gone : *p;
    try {
      // A value of 256 has a low byte of 0 and does not count, while 257 does. The count goes up
      // by one per stack, however many pieces were taken.
      if (rule.counterLowByte && (bind & 0xFF) != 0) AddCounter(rule.sSaveVar);
      // With several bound stacks the last one visited wins; without any, the 0 set at the start
      // remains.
      if (rule.notBind && CheckIsBindItemByNUm(bind)) *rule.notBind = bind;
      if (std.btRecordLog != 0) {
        const std::int64_t logCount = rule.newTakeLogCount ? std::max(1, std::min(nCount, before)) : taken;
        LogItem(LOG_Npc_HuiShou, rec, rec.GetwIndex(), logCount, rule.reason, rec.GetsMakeIndex(), rule.related);
      }
    } catch (const std::exception& e) {
      // The pieces have already left the bag at this point. Without catchPerEntry the removed
      // instance is disposed of and the error ends the take; with it the error is logged and the
      // scan goes on.
      if (!rule.catchPerEntry) {
        DisPoseUserItem(gone, true);
        throw;
      }
      OutErrorLog(StrFormat("TakeItem Error:%s, %s, %s, count:%d", m_baseObj->OwnerObject()->m_sCharName.c_str(),
                            rule.sName.c_str(), rule.sChrName.c_str(), nCount) +
                  " " + e.what());
    }
    DisPoseUserItem(gone, true);
  }
  return result;
}

// Returns the pieces taken, which may be fewer than nCount. This is the form that feeds a script
// counter, and a counter error on one stack does not stop the rest.
std::int32_t TBagt::TakeItem(std::int32_t nCount, const std::string& sName, const std::string& sChrName,
                             std::uint8_t btJp, TBaseObject* OperateObj, const std::string& sSaveVar,
                             std::int32_t nColor) {
  if (IsKuaFu() || !OwnerValid() || TakeCountRefused("TakeItem", nCount, sName)) return 0;
  std::lock_guard g(m_Lock);
  TItemMagange* m = ItemManager();
  const TItem* s = m ? m->GetItem(sName) : nullptr;
  if (!s) return 0;
  TTakeRule r;
  r.filter = [&](const TUserItem& p) { return JpFits(p, btJp) && ColorFits(p, *s, nColor); };
  r.counterLowByte = true;
  r.sSaveVar = sSaveVar;
  r.reason = "NPC收回";
  r.related = OperateObj;
  r.catchPerEntry = true;
  r.sName = sName;
  r.sChrName = sChrName;
  return TakeCount(nCount, *s, r);
}

// Dura is compared with the result of DuraInThousands, not with the raw durability. No counter is
// kept, and an error raised during logging reaches the caller.
std::int32_t TBagt::TakeItem(std::int32_t nCount, std::int32_t nIndex, std::uint8_t btJp, std::int32_t Dura,
                             char cMode, TBaseObject* OperateObj, std::int32_t nColor) {
  if (IsKuaFu() || !OwnerValid() || TakeCountRefused("TakeItem", nCount, std::to_string(nIndex))) return 0;
  std::lock_guard g(m_Lock);
  TItemMagange* m = ItemManager();
  const TItem* s = m ? m->GetItem(nIndex) : nullptr;
  if (!s) return 0;
  TTakeRule r;
  r.filter = [&](const TUserItem& p) {
    return JpFits(p, btJp) && ColorFits(p, *s, nColor) && CheckDura(DuraInThousands(p.GetDura()), cMode, Dura);
  };
  r.reason = "NPC收回";
  r.related = OperateObj;
  return TakeCount(nCount, *s, r);
}

std::int32_t TBagt::NewTakeItem(std::int32_t nCount, std::int32_t nIndex, const std::string& sLogMsg,
                                std::int32_t& notBind) {
  // notBind carries the wish in and the result out, so it must be copied before it is cleared.
  // Clearing it ahead of the refusals means that a refused call reports 0.
  const std::int32_t takeType = notBind;
  notBind = 0;
  if (IsKuaFu() || !OwnerValid() || TakeCountRefused("NewTakeItem", nCount, std::to_string(nIndex))) return 0;
  std::lock_guard g(m_Lock);
  TItemMagange* m = ItemManager();
  const TItem* s = m ? m->GetItem(nIndex) : nullptr;
  if (!s) return 0;
  TTakeRule r;
  r.anyPosition = true;
  // An incoming 1 takes unbound items, 2 takes bound ones, and other values take both. Since
  // anyPosition is set, items on the stall or in a trade offer are excluded here explicitly.
  r.filter = [&](const TUserItem& p) {
    if (takeType == 1 && CheckIsBindItem(&p)) return false;
    if (takeType == 2 && !CheckIsBindItem(&p)) return false;
    return !m_baseObj->IsStallItem(p) && !m_baseObj->CheckDealItem(p);
  };
  r.reason = sLogMsg.empty() ? "NPC收回" : sLogMsg;
  r.notBind = &notBind;
  r.newTakeLogCount = true;
  return TakeCount(nCount, *s, r);
}

std::int32_t TBagt::TakeStateItem(const std::string& sName, std::int32_t nState, std::int32_t TakeCount_,
                                  TBaseObject* OperateObj) {
  if (IsKuaFu() || !OwnerValid() || TakeCountRefused("TakeStateItem", TakeCount_, sName)) return 0;
  std::lock_guard g(m_Lock);
  TItemMagange* m = ItemManager();
  const TItem* s = m ? m->GetItem(sName) : nullptr;
  if (!s) return 0;
  TTakeRule r;
  // An exact comparison of value 1, not a bit test: a state of 1 does not match an item holding
  // 257.
  r.filter = [&](const TUserItem& p) { return p.GetAddValue(1) == nState; };
  r.reason = "NPC收回带绑定";
  r.related = OperateObj;
  return TakeCount(TakeCount_, *s, r);
}

std::int32_t TBagt::TakeDuraItem(const std::string& sName, std::int32_t DuraType, std::int32_t TakeCount_,
                                 TBaseObject* OperateObj) {
  if (IsKuaFu() || !OwnerValid() || TakeCountRefused("TakeDuraItem", TakeCount_, sName)) return 0;
  std::lock_guard g(m_Lock);
  TItemMagange* m = ItemManager();
  const TItem* s = m ? m->GetItem(sName) : nullptr;
  if (!s) return 0;
  TTakeRule r;
  // Type 0 takes items below their maximum, such as 300 of 500, and type 1 takes full ones. Any
  // other type matches nothing, so the method returns 0.
  r.filter = [&](const TUserItem& p) {
    if (DuraType == 0) return p.GetDura() < p.DuraMax;
    if (DuraType == 1) return p.GetDura() >= p.DuraMax;
    return false;
  };
  r.reason = "NPC收回聚灵珠";
  r.related = OperateObj;
  return TakeCount(TakeCount_, *s, r);
}

// Works on the single entry with this make index. A count at or above the stack removes it whole:
// asking for 9 of 5 logs 5 and deletes the entry.
bool TBagt::TakeItemEx(const std::string& avMakeIndex, std::int32_t nCount, TBaseObject* OperateObj,
                       std::int32_t opflag, const std::string& sLog) {
  // Refused on the cross server before anything moves: a whole removal
  // cannot be made there.
  if (IsKuaFu() || !OwnerValid() || TakeCountRefused("TakeItemEx", nCount, avMakeIndex)) return false;
  std::lock_guard g(m_Lock);
  TUserItem* p = GetItems(avMakeIndex);
  if (!p) {
    OutErrorLog("TBagt.TakeItemEx: " + avMakeIndex + " is not in " + m_baseObj->OwnerObject()->m_sCharName +
                "'s bag; nothing taken");
    return false;
  }
  const TItem* s = TakeStdOf(*p);
  const std::int32_t pieces = StackPieces(p->GetnOverLap());
  // The take's record comes first and shows the stack as it was; a whole
  // removal then writes the deletion's own record.
  if (s && s->btRecordLog != 0)
    LogItem(LOG_Npc_HuiShou, *p, p->GetwIndex(), std::max(1, std::min(nCount, pieces)), sLog, p->GetsMakeIndex(),
            OperateObj);
  if (nCount < pieces) {
    p->SetnOverLap(pieces - nCount);
    m_baseObj->SendUpdateItem(*p, 0);
    return true;
  }
  // DelItem1 takes m_Lock again on this thread, which needs a lock that allows re-entry. The empty
  // variable name means that no counter changes.
  return DelItem1(avMakeIndex, 1, true, std::string(), 0, true, opflag, kDelByMakeIndex);
}

// Here nCount is durability, not pieces. With 10 left, using 3 leaves 7, while using 10 or more
// deletes the item.
bool TBagt::UseAmulet(std::int32_t nCount, const std::string& lvMakeIndex) {
  if (IsKuaFu() || !OwnerValid()) return false;
  std::unique_lock g(m_Lock);
  TUserItem* p = GetItems(lvMakeIndex);
  if (!p) return false;
  if (nCount >= p->GetDura()) {
    // After the unlock p must not be used. DelItem1 looks the entry up again by its text, and
    // returns false if it is gone by then.
    g.unlock();
    return DelItem1(lvMakeIndex, 1, true, std::string(), 0, false, 0, kDelByMakeIndex);
  }
  p->DecDura(nCount);
  m_baseObj->SendUpdateItem(*p, 0);
  return true;
}

// ---- deleters ----

template <class Match>
bool TBagt::DeleteOne(Match match, bool counterAnyBind, const std::string& sSaveVar, bool logIt,
                      const std::string& sLog, const std::string* logMakeIndex, bool sendToClient,
                      std::int32_t nType, std::int32_t reflash, std::uint8_t btDispose, bool avNeedMakeindex,
                      std::unique_ptr<TUserItem>* out) {
  // Scans from the end and stops at the first match. The removed instance stays alive through the
  // client message and the log, and is disposed of or handed over last. False means that nothing
  // was removed.
  if (IsKuaFu() || !OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  for (std::size_t i = m_ItemList.size(); i-- > 0;) {
    TUserItem* p = m_ItemList[i].get();
    if (!p || !match(*p)) continue;
    // The counter first: a value that is no number leaves the entry in place.
    if (counterAnyBind && p->GetAddValue(1) > 0) AddCounter(sSaveVar);
    std::unique_ptr<TUserItem> gone = RemoveAt(i);
    m_BoNeedCheckBag = true;
    if (sendToClient) m_baseObj->SendDelItems(*gone, nType, false, reflash);
    if (logIt) {
      const TItem* s = TakeStdOf(*gone);
      if (s && s->btRecordLog != 0)
        LogItem(LOG_Npc_HuiShou, *gone, gone->GetwIndex(), StackPieces(gone->GetnOverLap()), sLog,
                logMakeIndex ? *logMakeIndex : gone->GetsMakeIndex(), nullptr);
    }
    // A non-zero btDispose wins even when out is given, and out then stays as it was. To receive
    // the instance, a caller passes 0 and a target.
    if (btDispose != 0)
      DisPoseUserItem(gone, avNeedMakeindex);
    else if (out)
      *out = std::move(gone);
    else
      OutErrorLog("TBagt: " + (logMakeIndex ? *logMakeIndex : std::string()) +
                  " removed for a caller that did not take it; freed");
    return true;
  }
  return false;
}

// Matches by address, so it removes exactly this instance whatever its make index says. The entry
// is disposed of, which leaves the caller's pointer and references into it invalid.
bool TBagt::DelEntry(const TUserItem* entry) {
  return DeleteOne([entry](const TUserItem& p) { return &p == entry; }, false, std::string(), true, kDelByMakeIndex,
                   nullptr, true, 0, 0, 1, false, nullptr);
}

// Removes the whole stack, whatever its piece count. The make index given by the caller is also
// the one written to the log.
bool TBagt::DelItem1(const std::string& avMakeIndex, std::uint8_t btDispose, bool boSendToClient,
                     const std::string& sSaveVar, std::int32_t nType, bool avNeedMakeindex, std::int32_t reflash,
                     const std::string& sLog, std::unique_ptr<TUserItem>* out) {
  return DeleteOne([&](const TUserItem& p) { return p.MakeIndexEx() == avMakeIndex; }, true, sSaveVar, true, sLog,
                   &avMakeIndex, boSendToClient, nType, reflash, btDispose, avNeedMakeindex, out);
}

// Moves the instance to the caller without a client message or counter change; empty when there is
// no match.
std::unique_ptr<TUserItem> TBagt::DelItem1(const std::string& avMakeIndex, const std::string& sLog) {
  std::unique_ptr<TUserItem> out;
  DeleteOne([&](const TUserItem& p) { return p.MakeIndexEx() == avMakeIndex; }, false, std::string(), true, sLog,
            &avMakeIndex, false, 0, 0, 0, false, &out);
  return out;
}

bool TBagt::DelItem2(const std::string& avMakeIndex, const std::string& sName, std::uint8_t btDispose,
                     bool boSendToClient, const std::string& sSaveVar, bool avNeedMakeindex, const std::string& sLog,
                     std::unique_ptr<TUserItem>* out) {
  return DeleteOne(
      [&](const TUserItem& p) {
        if (p.MakeIndexEx() != avMakeIndex) return false;
        // The name is checked through the definition, so an item whose definition is not found
        // does not match and stays in the bag.
        const TItem* s = TakeStdOf(p);
        return s && s->Name == sName;
      },
      true, sSaveVar, true, sLog, &avMakeIndex, boSendToClient, 0, 0, btDispose, avNeedMakeindex, out);
}

// Takes the last entry of that name as a whole stack. No make index was asked for, so the log uses
// the item's own. The client is not told here.
std::unique_ptr<TUserItem> TBagt::DelItembyStdName(const std::string& sName, const std::string& sSaveVar) {
  std::unique_ptr<TUserItem> out;
  DeleteOne(
      [&](const TUserItem& p) {
        const TItem* s = TakeStdOf(p);
        return s && s->Name == sName;
      },
      true, sSaveVar, true, "DelItembyStdName", nullptr, false, 0, 0, 0, false, &out);
  return out;
}

// Like DelItem1, but without an item log record; the empty log text passed on is not used.
bool TBagt::DelBoxItem(const std::string& avMakeIndex, std::uint8_t btDispose, bool boSendToClient,
                       const std::string& sSaveVar, bool avNeedMakeindex, std::unique_ptr<TUserItem>* out) {
  return DeleteOne([&](const TUserItem& p) { return p.MakeIndexEx() == avMakeIndex; }, true, sSaveVar, false,
                   std::string(), &avMakeIndex, boSendToClient, 0, 0, btDispose, avNeedMakeindex, out);
}

// The trade uses the same path as DelBoxItem, so a change there, including the absent log record,
// applies here too.
bool TBagt::DealDelItem(const std::string& avMakeIndex, std::uint8_t btDispose, bool boSendToClient,
                        const std::string& sSaveVar, bool avNeedMakeindex, std::unique_ptr<TUserItem>* out) {
  return DelBoxItem(avMakeIndex, btDispose, boSendToClient, sSaveVar, avNeedMakeindex, out);
}

}  // namespace quarn
