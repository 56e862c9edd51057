/*
 * Turns bag items into currency or other items by a per-item payout table, and keeps each player's
 * bag-sell selection. A load reads the sheet into a fresh table, writes the client copy and swaps
 * the table in through an atomic pointer. A reclaim first gathers the matching bag entries under
 * the bag's list lock, then takes each stack and pays for it once that walk is over. The selection
 * calls edit lists of make indexes on the player, and TakeBagSellItem sends that selection down
 * the same reclaim path.
 */
#include "player/reclaim/ReclaimMgr.h"

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/client/ClientConfig.h"
#include "items/defs/Item.h"
#include "items/sheet/KRExcel.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"

namespace quarn {

namespace {

// Kept apart from the owner below so that readers can fetch the manager without a lock; the owner
// alone decides its lifetime.
std::atomic<TReclaimMgr*> g_ReclaimMgr{nullptr};
std::unique_ptr<TReclaimMgr> g_ReclaimOwned;
// Bounds how long a row pointer from Find may be used after a table swap, so keep one no longer
// than the request at hand.
constexpr int kReclaimReleaseSeconds = 30;
// The simple payout pays items from this id up, currencies below it; award
// lines pay items above kAwardItemAbove.
constexpr std::int32_t kSimpleItemFrom = 20;
// Id 100 itself falls between the last currency (99) and the first award item (101), which is why
// the award code tests for it separately.
constexpr std::int32_t kAwardItemAbove = 100;
constexpr std::int32_t kCurrencyLast = 99;
constexpr const char kManualLog[] = "手动回收";
constexpr const char kTakeReason[] = "NPC收回ex";
constexpr const char kBagFullAward[] = "背包已满，回收物品奖励不能发放！";

// Keeps empty pieces because fields are read by position: "a##b" gives "a", "", "b". Empty text
// gives one empty piece, so the result always has at least one element.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

// Unlike Split, drops empty pieces: "a,,b," gives "a" and "b", and empty text gives an empty list.
std::vector<std::string> Pieces(const std::string& s, char sep) {
  std::vector<std::string> out;
  for (std::string& p : Split(s, sep))
    if (!p.empty()) out.push_back(std::move(p));
  return out;
}

// An index past the end reads as empty text, so a short line falls back to the default its caller
// passes to the number parser.
std::string Field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

std::string Trimmed(const std::string& s) { return std::string(TrimCtl(s)); }

// An award or payout id that pays something: a currency 1..99 or an item definition.
bool PayableId(std::int32_t id) {
  if (id >= 1 && id <= kCurrencyLast) return true;
  return id > 0 && StdItemOf(id) != nullptr;
}

// The currency id and amount of column 2: the text before the first "#"
// and the rest (0 when it is no number).
void ParsePrice(const std::string& s, std::uint16_t& type, std::int32_t& cnt) {
  // Without a "#" the whole text is the currency id: "5" gives type 5 and amount 0, "3#500" gives
  // type 3 and amount 500. The clamp keeps a large id from wrapping in 16 bits, where 65541 would
  // turn into 5.
  const std::size_t at = s.find('#');
  type = static_cast<std::uint16_t>(std::clamp(StrToIntDef(s.substr(0, at), 0), 0, 65535));
  cnt = at == std::string::npos ? 0 : StrToIntDef(s.substr(at + 1), 0);
}

}  // namespace

TReclaimMgr::TReclaimMgr() {
  // Table() dereferences m_cur unchecked, so an empty table must be in place before the first
  // load.
  m_own = std::make_unique<TTable>();
  m_cur.store(m_own.get(), std::memory_order_release);
}

TReclaimMgr::~TReclaimMgr() {
  // Clears the published pointer only if it still names this manager; destroying another instance
  // leaves the published one alone.
  if (ReclaimMgr() == this) SetReclaimMgr(nullptr);
}

// The result points into the table current at the time of the call. Two calls can see different
// tables if a load comes between them.
const TReclaim* TReclaimMgr::Find(std::int32_t nIdx) const {
  const TTable& t = Table();
  auto it = t.m_List.find(nIdx);
  return it == t.m_List.end() ? nullptr : &it->second;
}

int TReclaimMgr::LoadConfig() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !cfg->boOpenReclaim) return -1;
  // Locks are taken in the order write mutex, shared workbook, client config values.
  // TUpgPointMgr::LoadConfig takes its own mutex and then the same two guards, so keep this order
  // to avoid a deadlock between the loads.
  std::lock_guard<std::mutex> w(m_writeMu);
  TKRExcel& x = SharedWorkbook();
  auto lock = x.Guard();
  auto cc = g_ClientConfigValue.Guard();
  std::string path;
  if (!ReadDataTable(x, kReclaimFile, path)) return -1;
  const std::string digest = FileMd5Hex(path);
  const TXlsSheet& s = x.Sheets(0);
  auto t = std::make_unique<TTable>();
  // The ordered form keeps the keys in the order they are set below, so the client text has a
  // stable layout.
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  // Holds the first fault only; once it is set, the remaining rows are passed over.
  std::string fault;
  const int rows = ScanTableRows(s, [&](int r) {
    if (!fault.empty()) return;
    const std::string key = s.GetAsString(0, r);
    const std::optional<std::int32_t> idx = ParseInt32(key);
    if (!idx || *idx <= 0) {
      fault = "row " + std::to_string(r) + ": index '" + key + "' is no positive number";
      return;
    }
    TReclaim rec;
    rec.nIdx = *idx;
    rec.sName = s.GetAsString(1, r);
    ParsePrice(s.GetAsString(2, r), rec.nMoneyType, rec.nMoneyCnt);
    rec.nType = StrToIntDef(s.GetAsString(3, r), 0);
    rec.nBind = StrToIntDef(s.GetAsString(4, r), 0);
    rec.nMode = StrToIntDef(s.GetAsString(5, r), 0);
    rec.sAward = s.GetAsString(6, r);
    // A trailing "|" leaves an empty line in the list; AwardText skips lines without an id.
    rec.SAwardList = Split(rec.sAward, '|');
    rec.SConditionList = Split(s.GetAsString(7, r), '|');
    // A payout id that pays nothing is logged but is no fault: the row still loads and its items
    // can still be reclaimed.
    if (rec.nMode == 0 && !PayableId(rec.nMoneyType))
      OutErrorLogF("[ReclaimMgr] %s row %d: pays with %d, neither a currency nor an item definition; it pays nothing",
                   kReclaimFile, r, static_cast<int>(rec.nMoneyType));
    if (rec.nMode == 1)
      for (const std::string& line : rec.SAwardList) {
        if (Trimmed(line).empty()) continue;
        const std::int32_t id = StrToIntDef(Trimmed(Field(Split(line, '#'), 0)), 0);
        // Id 100 is reported even when an item definition has it, since award lines pay items only
        // above 100.
        if (!PayableId(id) || id == kAwardItemAbove)
          OutErrorLogF("[ReclaimMgr] %s row %d: award '%s' names neither a currency nor an item; it pays nothing",
                       kReclaimFile, r, line.c_str());
      }
    // The client row carries the raw award text but not the conditions, which are judged on the
    // server alone.
    nlohmann::ordered_json j;
    j["Idx"] = rec.nIdx;
    j["Name"] = rec.sName;
    j["MoneyType"] = rec.nMoneyType;
    j["MoneyCnt"] = rec.nMoneyCnt;
    j["nType"] = rec.nType;
    j["nBind"] = rec.nBind;
    j["nMode"] = rec.nMode;
    j["SAwardstr"] = rec.sAward;
    arr.push_back(std::move(j));
    const std::string money = std::to_string(rec.nMoneyType);
    // emplace would silently keep the first row, so a repeat is caught here and rejects the whole
    // load. The JSON row already added is dropped with it.
    if (t->m_List.count(rec.nIdx)) {
      fault = "row " + std::to_string(r) + ": Key重复 " + std::to_string(rec.nIdx);
      return;
    }
    if (std::find(t->m_MoneyTypeList.begin(), t->m_MoneyTypeList.end(), money) == t->m_MoneyTypeList.end())
      t->m_MoneyTypeList.push_back(money);
    // The key is copied out first because rec is moved from in the same call.
    const std::int32_t k = rec.nIdx;
    t->m_List.emplace(k, std::move(rec));
  });
  x.Clear(1);
  // Leaves before the client copy is touched, so the table and the copy in use still belong
  // together.
  if (!fault.empty()) {
    OutErrorLog(std::string("[ReclaimMgr] ") + kReclaimFile + " " + fault + "; the table in use stays");
    return -1;
  }
  nlohmann::ordered_json copy;
  copy["LableName"] = kReclaimLabel;
  copy["Ver"] = digest;
  copy["Value"] = std::move(arr);
  g_ClientConfig.SetValue(kReclaimLabel, digest);
  // With the replace handler, bytes that are not valid UTF-8 are substituted; the default handler
  // would throw and end the load.
  g_ClientConfigValue.SetValue(kReclaimLabel, copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  // Calls the locked form because m_writeMu is already held and a std::mutex cannot be locked
  // twice by one thread.
  PublishLocked(std::move(t));
  return rows;
}

void TReclaimMgr::Publish(std::unique_ptr<TTable> t) {
  std::lock_guard<std::mutex> w(m_writeMu);
  PublishLocked(std::move(t));
}

// The caller holds m_writeMu. The new table becomes visible before the old one gives up its owner,
// and the old one goes to the delayed release because a reader may still hold a pointer into it. A
// null table changes nothing.
void TReclaimMgr::PublishLocked(std::unique_ptr<TTable> t) {
  if (!t) return;
  m_cur.store(t.get(), std::memory_order_release);
  std::unique_ptr<TTable> old = std::move(m_own);
  m_own = std::move(t);
  if (old) AddDelayFreeObject(std::move(old), kReclaimReleaseSeconds);
}

// Lines that pass their condition either go straight into the text (weight 0) or join a weighted
// list from which one is drawn. The drawn line comes last in the result.
std::string TReclaimMgr::AwardText(TPlayObject& p, const TReclaim& r) const {
  std::string fixed;
  struct TWeighted {
    std::string id, count, bind;
    std::int64_t running;
  };
  std::vector<TWeighted> weighted;
  std::int64_t total = 0;
  // Walks from the last line to the first, so fixed awards come out in reverse sheet order. The
  // test precedes the decrement, which keeps the unsigned index valid for an empty list.
  for (std::size_t i = r.SAwardList.size(); i-- > 0;) {
    const std::vector<std::string> f = Split(r.SAwardList[i], '#');
    const std::string id = Trimmed(Field(f, 0));
    if (id.empty()) continue;
    bool allowed = true;
    // Only the first condition with the award's id counts. With "105#V#10" a saved value of 7 bars
    // award 105, 10 allows it, and an empty value allows it too.
    for (const std::string& c : r.SConditionList) {
      const std::vector<std::string> cf = Split(c, '#');
      if (Trimmed(Field(cf, 0)) != id) continue;
      const std::string v = p.GetSaveVar(Field(cf, 1));
      if (!v.empty() && StrToInt64Def(v, -1) < StrToInt64Def(Field(cf, 2), -1)) allowed = false;
      break;
    }
    if (!allowed) continue;
    std::string bind = Field(f, 2);
    const std::string var = Field(f, 3);
    if (!var.empty()) {
      const std::string v = p.GetSaveVar(var);
      // Reaching the threshold replaces the line's bind value: "105#1#1#V#50#0" with 60 saved in V
      // yields "105#1#0|". An empty saved value leaves bind as written.
      if (!v.empty() && StrToInt64Def(v, -1) >= StrToInt64Def(Field(f, 4), -1)) bind = "0";
    }
    // A missing weight reads as -1, not 0, so such a line joins the weighted list without adding
    // to the total.
    const std::int64_t weight = StrToInt64Def(Field(f, 5), -1);
    if (weight == 0) {
      fixed += id + "#" + Field(f, 1) + "#" + bind + "|";
      continue;
    }
    if (weight > 0) total += weight;
    // Each entry stores the total so far: weights 30 and 70 give running values 30 and 100.
    weighted.push_back(TWeighted{id, Field(f, 1), bind, total});
  }
  // A sole remaining candidate is paid without a roll, whatever its weight.
  if (weighted.size() == 1) {
    fixed += weighted[0].id + "#" + weighted[0].count + "#" + weighted[0].bind + "|";
  } else if (weighted.size() > 1) {
    // The first entry whose running value reaches the roll wins: with 30 and 100, a roll of 20
    // picks the first and 31 the second. The total is capped because GameRandom is given a 32-bit
    // bound.
    const std::int64_t roll = GameRandom(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));
    for (const TWeighted& w : weighted)
      if (w.running >= roll) {
        fixed += w.id + "#" + w.count + "#" + w.bind + "|";
        break;
      }
  }
  return fixed;
}

bool TReclaimMgr::SubTakeBagSellItemEx(TPlayObject& p, const std::string& sMakeIndex, const std::string& sAward,
                                       std::int32_t nPieces, std::int32_t opflag, const std::string& sLog) {
  PlayDealCancel(p);
  std::vector<std::vector<std::string>> lines;
  std::int32_t itemAwards = 0;
  for (const std::string& l : Pieces(sAward, '|')) {
    if (Trimmed(l).empty()) continue;
    lines.push_back(Split(l, '#'));
    // Counts one per item line, whatever amount that line pays.
    if (StrToIntDef(Trimmed(Field(lines.back(), 0)), 0) > kAwardItemAbove) ++itemAwards;
  }
  // Room is checked before the take, so a refusal here leaves the stack and the player's
  // currencies as they were.
  if (!p.IsEnoughBag(itemAwards)) {
    p.SysMsgEx(kBagFullAward, c_Red, t_Hint, 0);
    return false;
  }
  // The take must succeed before anything is paid; otherwise the player could keep the stack and
  // the award.
  if (!p.Bagt().TakeItemEx(sMakeIndex, nPieces, &p, opflag, kTakeReason)) return false;
  for (const std::vector<std::string>& f : lines) {
    const std::int32_t id = StrToIntDef(Trimmed(Field(f, 0)), 0);
    // Awards are per piece: a line "105#2" for a stack of 3 pays 6. The product is formed in 64
    // bits because two 32-bit factors can exceed 32 bits.
    const std::int64_t amount = static_cast<std::int64_t>(StrToIntDef(Field(f, 1), 0)) * nPieces;
    // The stack is already gone here, so an unusable line is passed over and the remaining lines
    // still pay.
    if (amount <= 0 || !PayableId(id) || id == kAwardItemAbove) continue;
    if (id > kAwardItemAbove) {
      p.Bagt().AddIndexItem(id, static_cast<std::int32_t>(std::min<std::int64_t>(amount, INT32_MAX)),
                            StrToIntDef(Field(f, 2), 0), dixRecl);
    } else {
      p.ChangeMoney(id, '+', static_cast<std::uint64_t>(amount), StrToIntDef(Field(f, 2), 0),
                    StrFormat("%s|类型=%s|数量=%lld", sLog.c_str(), Field(f, 0).c_str(), static_cast<long long>(amount)),
                    true);
    }
  }
  return true;
}

// Works in two passes, gathering and then taking. Exceptions derived from std::exception are
// logged here and do not reach the caller.
void TReclaimMgr::ClientReClaimItems(TPlayObject& p, const std::string& avParam1, std::int32_t ActionType) {
  try {
    if (p.m_boGhost || !p.CheckPlayer()) return;
    PlayDealCancel(p);
    std::string reply;
    std::int32_t count = 0;
    // An empty list skips the work but not the reply, so a request by hand is still answered with
    // count 0.
    if (!avParam1.empty()) {
      const std::vector<std::string> kinds = ActionType == 1 ? Split(avParam1, ',') : std::vector<std::string>{};
      // Wrapping both sides in "#" forces whole matches: in "#12#345#" the index 12 is found,
      // while 34 is not.
      const std::string wanted = "#" + avParam1 + "#";
      // Holds copies instead of item pointers, because the bag changes while earlier entries are
      // being paid.
      struct TTaken {
        std::string sMakeIndex;
        std::int32_t nIdx;
        std::string sAward;
      };
      std::vector<TTaken> taken;
      {
        // Covers the walk only. Taking and adding items alters the bag, so both wait until the
        // walk has ended.
        std::lock_guard g(p.Bagt().ListLock());
        for (const auto& e : p.Bagt().BagItemList()) {
          if (!e || e->btWhere >= 0 || e->GetwIndex() <= 0) continue;
          const TReclaim* r = Find(e->GetwIndex());
          if (!r || !StdItemOf(e->GetwIndex())) continue;
          if (ActionType == 1) {
            if (std::find(kinds.begin(), kinds.end(), std::to_string(r->nType)) == kinds.end()) continue;
          } else if (wanted.find("#" + e->MakeIndexEx() + "#") == std::string::npos) {
            continue;
          }
          // The award is drawn once, here. The blank text for other modes yields no award line, so
          // a mode other than 0 and 1 takes the stack and pays nothing.
          taken.push_back(TTaken{e->MakeIndexEx(), e->GetwIndex(), r->nMode == 1 ? AwardText(p, *r) : "  "});
        }
      }
      for (std::size_t i = 0; i < taken.size(); ++i) {
        // Row and item are looked up again, since a table swap or an earlier payout may have
        // changed either; an entry that lost one of them is skipped.
        const TReclaim* r = Find(taken[i].nIdx);
        TUserItem* item = p.Bagt().GetItems(taken[i].sMakeIndex);
        if (!r || !item) continue;
        // Only items that left the bag are reported as reclaimed: the client
        // takes the listed ones out of its bag view.
        const std::int32_t opflag = taken.size() <= kReclaimBatchFrom ? 0 : (i + 1 < taken.size() ? 1 : 2);
        const std::int32_t pieces = StackPieces(item->GetnOverLap());
        if (r->nMode == 0) {
          if (!p.Bagt().TakeItemEx(taken[i].sMakeIndex, pieces, &p, opflag, kTakeReason)) continue;
          ++count;
          reply += taken[i].sMakeIndex + "#";
          const std::int64_t amount = static_cast<std::int64_t>(r->nMoneyCnt) * pieces;
          // The stack has left the bag and is already in the reply, so only the payout is skipped.
          if (amount <= 0 || !PayableId(r->nMoneyType)) continue;
          // Type 19 is paid through ChangeMoney, type 20 through AddIndexItem, though PayableId
          // accepts both as currencies.
          if (r->nMoneyType >= kSimpleItemFrom)
            p.Bagt().AddIndexItem(r->nMoneyType, static_cast<std::int32_t>(std::min<std::int64_t>(amount, INT32_MAX)), 0,
                                  dixRecl);
          else
            p.ChangeMoney(r->nMoneyType, '+', static_cast<std::uint64_t>(amount), 0,
                          StrFormat("%s|类型=%d|数量=%lld", kManualLog, static_cast<int>(r->nMoneyType),
                                    static_cast<long long>(amount)),
                          true);
        } else if (SubTakeBagSellItemEx(p, taken[i].sMakeIndex, taken[i].sAward, pieces, opflag, kManualLog)) {
          ++count;
          reply += taken[i].sMakeIndex + "#";
        }
      }
    }
    // Only requests by make index are answered; a reclaim by kind sends no SM_RECLAIM.
    if (ActionType == 0) {
      if (!reply.empty()) reply.pop_back();
      p.SendDefMessage(SM_RECLAIM, 0, count, 0, 0, reply);
    }
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("TReclaimMgr.ClientReClaimItems avParam1 = %s, ActionType = %d ", avParam1.c_str(),
                          ActionType),
                e);
  }
}

// avParam1 picks the action: 1 adds, 2 removes, 3 clears. avParam2 set to 1 calls the script
// afterwards, and avParam3 set to 1 leaves out items that IsJpItem accepts when adding.
void TReclaimMgr::ClientSelectBagSell(TPlayObject& p, std::int32_t avParam1, std::int32_t avParam2,
                                      std::int32_t avParam3, const std::string& str) {
  if (avParam1 < 1 || avParam1 > 3 || avParam2 < 0 || avParam2 > 2 || avParam3 < 0 || avParam3 > 1) return;
  if (p.m_boGhost || !p.CheckPlayer()) return;
  PlayDealCancel(p);
  if (avParam1 != 3) {
    const std::vector<std::string> list = Pieces(str, ',');
    // An oversized request is refused whole, before the selection is touched.
    if (list.empty() || list.size() > kMaxBagSellSelect) return;
    p.m_TempSelectBagSellList = list;
    std::vector<std::string>& sel = p.m_SelectBagSellList;
    if (avParam1 == 1) {
      for (const std::string& mi : list) {
        if (std::find(sel.begin(), sel.end(), mi) != sel.end()) continue;
        const TUserItem* it = p.Bagt().GetItems(mi);
        // These checks guard adding only; removal works on the text alone, so an item that has
        // since left the bag can still be deselected.
        if (!it || it->GetwIndex() <= 0 || !Find(it->GetwIndex()) || p.IsStallItem(it) || p.CheckDealItem(mi)) continue;
        if (avParam3 == 1 && IsJpItem(it)) continue;
        sel.push_back(mi);
      }
    } else {
      for (std::size_t i = list.size(); i-- > 0;) sel.erase(std::remove(sel.begin(), sel.end(), list[i]), sel.end());
    }
    p.m_TempSelectBagSellList.clear();
  } else {
    p.m_SelectBagSellList.clear();
  }
  // Runs after every accepted action, so the two texts follow the list before the script is
  // called.
  GetSelecBagSellItem(p, p.FSelectBagSell, p.FSelectBagSellMoney);
  if (avParam1 != 3 && avParam2 == 1) p.FuncNpcCallEx("@ClickBagSell", {});
}

// Builds two parallel texts, make indexes joined by "," and prices joined by "&". An entry without
// an item or a row is left out of both, which keeps positions aligned. Five pieces at type 1 and
// price 200 give "1#1000". The selection list itself is not pruned.
void TReclaimMgr::GetSelecBagSellItem(TPlayObject& p, std::string& avStr1, std::string& avStr2) {
  avStr1.clear();
  avStr2.clear();
  for (const std::string& mi : p.m_SelectBagSellList) {
    const TUserItem* it = p.Bagt().GetItems(mi);
    const TReclaim* r = it && it->GetwIndex() != 0 ? Find(it->GetwIndex()) : nullptr;
    if (!r) continue;
    avStr1 += mi + ",";
    avStr2 += std::to_string(r->nMoneyType) + "#" +
              std::to_string(static_cast<std::int64_t>(r->nMoneyCnt) * StackPieces(it->GetnOverLap())) + "&";
  }
  if (!avStr1.empty()) avStr1.pop_back();
  if (!avStr2.empty()) avStr2.pop_back();
}

void TReclaimMgr::SelectBagSell(TPlayObject& p, const std::string& avParam1, std::int32_t avJp,
                                std::int32_t avJewelry) {
  // avJewelry goes before avJp in the message, the reverse of this method's parameter order.
  p.SendDefMessage(SM_SelectBagSell, 0, 0, avJewelry, avJp, avParam1);
}

void TReclaimMgr::TakeBagSellItem(TPlayObject& p, const std::string& avParam1) {
  // A non-empty text is taken as a comma list of kinds, and the stored selection stays untouched.
  if (!avParam1.empty()) {
    ClientReClaimItems(p, avParam1, 1);
    return;
  }
  std::string list;
  for (const std::string& mi : p.m_SelectBagSellList) {
    const TUserItem* it = p.Bagt().GetItems(mi);
    if (!it || !Find(it->GetwIndex())) continue;
    if (!list.empty()) list += "#";
    list += mi;
  }
  // Called even with an empty list, so the client still gets its answer.
  ClientReClaimItems(p, list, 0);
  // The selection is dropped whatever the outcome, including entries that were not reclaimed.
  p.m_SelectBagSellList.clear();
  p.FSelectBagSell.clear();
  p.FSelectBagSellMoney.clear();
}

void TReclaimMgr::ActionOfSelectBagSell(TPlayObject& p, const std::string& avParam1, std::int32_t avJp,
                                        std::int32_t avJewelry) {
  // Action 3 clears the old selection and its texts before the client is told to select anew.
  if (avParam1.empty()) ClientSelectBagSell(p, 3, 0, 0, std::string());
  SelectBagSell(p, avParam1, avJp, avJewelry);
}

// Acquire pairs with the release store below, so a reader that sees the pointer also sees a fully
// built manager.
TReclaimMgr* ReclaimMgr() { return g_ReclaimMgr.load(std::memory_order_acquire); }
void SetReclaimMgr(TReclaimMgr* m) { g_ReclaimMgr.store(m, std::memory_order_release); }

// A repeated call keeps the existing manager. The new one starts with an empty table until
// LoadConfig or Publish fills it.
void CreateReclaimMgr() {
  if (g_ReclaimOwned) return;
  g_ReclaimOwned = std::make_unique<TReclaimMgr>();
  SetReclaimMgr(g_ReclaimOwned.get());
}

void FreeReclaimMgr() {
  // Cleared before the owner is reset, so ReclaimMgr() gives null instead of a manager being
  // destroyed.
  SetReclaimMgr(nullptr);
  g_ReclaimOwned.reset();
}

}  // namespace quarn
