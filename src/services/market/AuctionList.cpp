/*
 * Holds the auction's listings in memory and carries each of them from listing through bids or a
 * buy-out to its ending, collection, withdrawal or re-listing. A request changes a listing under
 * m_Lock and gathers what follows from it in a TEffects; once the lock is released, TEffects::Run
 * hands the database changes to the commit hook and then runs the broadcasts, red points and logs.
 * m_dataList keeps the listings by rising slot and m_keys maps an item's text make index to its
 * slot, so the two must change together. btFlag steers the course: 0 takes bids, 1 is sold and
 * waits for the winner, 2 ended unsold and waits for the seller. Any pointer from Find needs the
 * lock held and may dangle after Remove.
 */
#include "services/market/AuctionList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/defs/Item.h"
#include "social/market/PaimaiMoves.h"

namespace quarn {

namespace {

using TAuctionJson = nlohmann::ordered_json;

// The answer of a request the list settles without a listing to name.
constexpr std::int32_t kAuctionNoAnswer = 0;

// Gives the text form of a listing's bidders for sJoin: u1 and u2 become "u1,u2", and an empty
// list an empty string.
std::string AuctionJoin(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) {
    if (!out.empty()) out += ',';
    out += s;
  }
  return out;
}

// Reads a whole number that a client may send as a number or as text. A missing key, a fraction or
// another type gives def, so callers pass a default that their own range check refuses.
std::int64_t AuctionBodyInt(const TAuctionJson& j, const char* key, std::int64_t def) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) {
    const std::string& s = it->get_ref<const std::string&>();
    try {
      std::size_t used = 0;
      const std::int64_t v = std::stoll(s, &used);
      // The whole text must be the number: "12" gives 12, while "12x" uses 2 of its 3 characters
      // and gives def. Text without a number, or one too large for 64 bits, throws and ends in def
      // as well.
      return used == s.size() ? v : def;
    } catch (const std::exception&) {
      return def;
    }
  }
  return def;
}

}  // namespace

// Fee and proceeds add up to the price. The fee rounds down but is at least 1 when there is a
// rate: at 5 percent, 99 gives a fee of 4 and proceeds of 95, 10 gives 1 and 9, and 1 gives 1 and
// 0. Callers must therefore expect proceeds of 0.
TPaimaiFee PaimaiFee(std::int64_t price, std::int32_t ratePercent) {
  // A rate outside 0-100 (the settings file is read as it stands) neither
  // pays the seller more than the price nor takes more than all of it.
  ratePercent = std::clamp(ratePercent, 0, kPaimaiRateMax);
  TPaimaiFee f;
  f.fee = price * ratePercent / 100;
  if (ratePercent > 0 && f.fee <= 0) f.fee = 1;
  f.proceeds = price - f.fee;
  return f;
}

// The result has count entries, in the order of the beneficiaries, and their sum is the proceeds:
// 10 among 3 gives 4, 3, 3, and 2 among 3 gives 1, 1, 0. Proceeds of 0 or less give zeros, and a
// count of 0 an empty list, which also keeps the division below from dividing by zero.
std::vector<std::int64_t> PaimaiShares(std::int64_t proceeds, std::size_t count) {
  std::vector<std::int64_t> out;
  if (count == 0 || proceeds <= 0) return std::vector<std::int64_t>(count, 0);
  const auto n = static_cast<std::int64_t>(count);
  const std::int64_t each = proceeds / n, extra = proceeds % n;
  for (std::int64_t i = 0; i < n; ++i) out.push_back(each + (i < extra ? 1 : 0));
  return out;
}

// A bidder of the listing's own guild pays MeGuildRate percent, cut to a whole number: 999 at a
// rate of 80 is 799.2 and becomes 799. A rate of 0 means no guild price, not a free item. A result
// of 0 means that the listing has no buy-out, which Join relies on.
std::int64_t PaimaiBuyOutPrice(const TPaimai& p, const std::string& bidderGuildId) {
  if (!bidderGuildId.empty() && bidderGuildId == p.sGuildID && p.MeGuildRate != 0)
    return static_cast<std::int64_t>(std::trunc(p.nLastPrice / 100.0 * p.MeGuildRate));
  return p.nLastPrice;
}

// What a step hands on once the lock is released: the game database's
// changes of each transaction (the listing's row with the mails and items
// it pays out, one transaction, so a stop between them is impossible), then
// the broadcasts, red points and logs.
struct TPaimaiList::TEffects {
  // One commit is there from the start, so Cur() has something to return, and the paying record's
  // key belongs to this first one. Commits added by Next carry an empty key.
  explicit TEffects(TPaimaiMoveKey key = {}) {
    commits.emplace_back();
    commits.back().key = std::move(key);
  }
  std::vector<TPaimaiCommit> commits;
  std::vector<std::function<void()>> steps;
  TPaimaiCommit& Cur() { return commits.back(); }
  // The next changes are a transaction of their own (the list's own step).
  void Next() {
    // An unused commit is taken again rather than followed by another, so calling Next before a
    // step that turns out to write nothing leaves no empty transaction between two others.
    if (!commits.back().Empty()) commits.emplace_back();
  }
  void Row(std::int32_t op, std::shared_ptr<TPaimai> copy) { Cur().rows.emplace_back(op, std::move(copy)); }
  void Mail(TPaimaiMail m) { Cur().mails.push_back(std::move(m)); }
  void Give(const std::string& sUserID, std::shared_ptr<TUserItem> item) { Cur().items.emplace_back(sUserID, std::move(item)); }
  void Answer(const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, std::string sBody = {}) {
    Cur().answers.push_back({sUserID, wIdent, nRecog, std::move(sBody)});
  }
  void Then(std::function<void()> f) { steps.push_back(std::move(f)); }
  // Must be called after the list's lock is released, since the hooks reach into other parts of
  // the server. All commits are handed on before the first of the steps, and each call is guarded
  // on its own, so that one failure does not hold back the rest.
  void Run(const TPaimaiHooks& hooks) {
    for (TPaimaiCommit& c : commits) {
      if (c.Empty()) {
        // A record paid for a step that changes nothing: what it paid goes back.
        PaimaiMoveDeclined(c.key);
        continue;
      }
      if (!hooks.commit) {
        OutErrorLogF("PaimaiList: %zu row changes and %zu mails not stored: no game database", c.rows.size(),
                     c.mails.size() + c.items.size());
        PaimaiMoveDeclined(c.key);
        continue;
      }
      // Copied before the commit is moved away: the handler below still needs the key to decline
      // the move, and a moved-from commit may no longer hold it.
      const TPaimaiMoveKey key = c.key;
      try {
        hooks.commit(std::move(c));
      } catch (const std::exception& e) {
        OutErrorLog("PaimaiList: a step's changes could not be handed on", e);
        PaimaiMoveDeclined(key);
      }
    }
    for (auto& f : steps) {
      try {
        f();
      } catch (const std::exception& e) {
        OutErrorLog("PaimaiList: a hand-on step failed", e);
      }
    }
  }
};

namespace {

// A handed-over item is a clone, because the listing that owns the original can be destroyed
// before the commit is written.
std::shared_ptr<TUserItem> PaimaiItemCopy(const TUserItem& item) {
  std::unique_ptr<TUserItem> copy;
  item.CloneTo(copy);
  return std::shared_ptr<TUserItem>(std::move(copy));
}

}  // namespace

// The pass clock starts at construction, so the first pass comes no earlier than kPaimaiPassMs
// after it.
TPaimaiList::TPaimaiList(TPaimaiHooks hooks) : m_hooks(std::move(hooks)), m_RunTick(GetTickCount64()) {}

// Defined here, where TPaimai is a complete type, which the unique_ptr entries of m_dataList need
// in order to delete their listings.
TPaimaiList::~TPaimaiList() = default;

// The caller holds m_Lock and keeps it as long as it uses the pointer. The pointer is the list's
// own listing, not a copy.
TPaimai* TPaimaiList::Find(const std::string& key) {
  auto it = m_keys.find(key);
  if (it == m_keys.end()) return nullptr;
  auto d = m_dataList.find(it->second);
  return d == m_dataList.end() ? nullptr : d->second.get();
}

std::size_t TPaimaiList::Count() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return m_dataList.size();
}

// The item's own name goes first, then the name of its definition. The result is empty when
// neither is there.
std::string TPaimaiList::ItemName(const TUserItem& item) {
  std::string n = GetItemName(item);
  if (!n.empty()) return n;
  const TItem* def = m_hooks.itemDef ? m_hooks.itemDef(item.GetwIndex()) : nullptr;
  return def ? def->Name : std::string();
}

// Records only items whose definition asks for it with btRecordLog 1. The item is cloned now
// because the log is written after the lock is released, when a bought or collected listing may
// already be gone.
void TPaimaiList::LogItem(const std::string& sUserID, std::int32_t ident, const TUserItem& item,
                          const std::string& text, TEffects& fx) {
  const TItem* def = m_hooks.itemDef ? m_hooks.itemDef(item.GetwIndex()) : nullptr;
  if (!def || def->btRecordLog != 1 || !m_hooks.itemLog) return;
  std::unique_ptr<TUserItem> copy;
  item.CloneTo(copy);
  std::shared_ptr<TUserItem> shared(std::move(copy));
  fx.Then([this, sUserID, ident, shared, text] { m_hooks.itemLog(sUserID, ident, *shared, text); });
}

// Call this after the last field is set: the copies are taken here, and a later change would reach
// neither the world threads nor the row. The broadcast and the row get separate copies, as they
// are used independently of each other.
void TPaimaiList::Changed(const TPaimai& p, TEffects& fx) {
  if (m_hooks.broadcast) {
    std::shared_ptr<const TPaimai> copy = PaimaiCopy(p);
    fx.Then([this, copy] { m_hooks.broadcast(3, copy); });
  }
  fx.Row(3, PaimaiCopy(p));
}

// Takes the listing out of both maps and queues the red points of its bidders, the broadcast and,
// with bRow, the deletion of the row. It pays nobody and hands over no item: a caller that has to
// do so queues that first, while the listing can still be read. An unknown key changes nothing.
void TPaimaiList::Remove(const std::string& key, const std::string& sLog, TEffects& fx, bool bRow) {
  auto it = m_keys.find(key);
  if (it == m_keys.end()) return;
  auto d = m_dataList.find(it->second);
  std::unique_ptr<TPaimai> p;
  if (d != m_dataList.end()) {
    p = std::move(d->second);
    m_dataList.erase(d);
  }
  m_keys.erase(it);
  if (!p) return;
  for (const std::string& u : p->joinList)
    if (m_hooks.redPoint) fx.Then([this, u] { m_hooks.redPoint(u, false, false); });
  OutDebugLogF("DelPaiMaiItem %d %s (%s)", p->SellItemObj ? p->SellItemObj->GetwIndex() : 0, key.c_str(),
               sLog.c_str());
  // The listing itself lives on for the broadcast, which runs after the lock is released, and the
  // row gets a copy of its own.
  std::shared_ptr<TPaimai> gone(std::move(p));
  if (m_hooks.broadcast) fx.Then([this, gone] { m_hooks.broadcast(2, gone); });
  if (bRow) fx.Row(2, PaimaiCopy(*gone));
}

void TPaimaiList::DropUnstored(const std::string& key) {
  TEffects fx;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    const TPaimai* p = Find(key);
    if (!p) return;
    OutErrorLog("拍卖行 " + key + " of " + p->UserID + " leaves the list: the table does not hold it as listed");
    // A sold listing is not part of the seller's count (see OwnListingsLocked), so only the others
    // lower it. The seller's name is copied because Remove may destroy the listing before the step
    // runs.
    if (p->btFlag != 1 && m_hooks.ownCount) {
      const std::string seller = p->UserID;
      fx.Then([this, seller] { m_hooks.ownCount(seller, -1, false); });
    }
    // Without a row change: a row under this key belongs to something else, and deleting it would
    // destroy that record.
    Remove(key, "no row of its own", fx, false);
  }
  fx.Run(m_hooks);
}

// Takes out the listing with its row and tells the world threads. No mail is sent, neither with
// the item nor with a standing bid. The result tells whether the key was there; on a cross server
// it is false.
bool TPaimaiList::DelPaiMaiItem(const std::string& key, const std::string& sLog) {
  TEffects fx;
  bool found = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (m_hooks.rules && m_hooks.rules().boKuafu) return false;
    found = Find(key) != nullptr;
    Remove(key, sLog, fx);
  }
  fx.Run(m_hooks);
  return found;
}

std::optional<TPaimaiView> TPaimaiList::GetItem(const std::string& key) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TPaimai* p = Find(key);
  if (!p) return std::nullopt;
  return PaimaiViewOf(*p);
}

// Puts a listing that already has its row into memory, so nothing is written or broadcast. Slots
// are handed out in the order of the calls, so the loader must pass the oldest listing first to
// keep the listing order. A refused listing (no item, an empty or a taken key) is destroyed with
// the argument.
bool TPaimaiList::AdoptLoaded(std::unique_ptr<TPaimai> listing) {
  if (!listing || !listing->SellItemObj) return false;
  const std::string key = listing->SellItemObj->MakeIndexEx();
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (key.empty() || m_keys.count(key)) return false;
  const std::uint64_t slot = m_nextSlot++;
  m_keys.emplace(key, slot);
  m_dataList.emplace(slot, std::move(listing));
  return true;
}

// Takes ownership of the listing in every case. It ends in the list with an insert and the
// seller's answer, or its item goes back by mail. Both ways are keyed by the seller's move, so
// that asking again does not hand out the item twice.
void TPaimaiList::AddItem(std::unique_ptr<TPaimai> listing, const TPaimaiMoveKey& move) {
  if (!listing || !listing->SellItemObj) {
    OutErrorLog("PaimaiList.AddItem: a listing without an item of " + move.sUserID + " is not taken");
    // The seller's count was raised before the request came here, so it is lowered again. No item
    // can be given back, and declining the move settles the paying record instead.
    if (!move.sUserID.empty() && m_hooks.ownCount) m_hooks.ownCount(move.sUserID, -1, false);
    PaimaiMoveDeclined(move);
    return;
  }
  TEffects fx(move);
  const std::string seller = listing->UserID;
  const std::string key = listing->SellItemObj->MakeIndexEx();
  const TUserItem& item = *listing->SellItemObj;
  OutDebugLogF(">>>>TPaimaiList.AddItem(%s-%lld-%d,%d, smakeindex=%s)", seller.c_str(),
               static_cast<long long>(item.GetMakeIndex()), item.GetwIndex(), listing->nLastPrice, key.c_str());
  auto giveBack = [&](std::unique_ptr<TPaimai> refused) {
    // The item goes back to its seller (by mail, in the step keyed by the
    // seller's move); the count the listing raised too.
    fx.Give(seller, PaimaiItemCopy(*refused->SellItemObj));
    fx.Then([this, seller] {
      if (m_hooks.ownCount) m_hooks.ownCount(seller, -1, false);
    });
  };
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (m_hooks.rules && m_hooks.rules().boKuafu) {
      OutErrorLog("拍卖行 on a cross server: the listing " + key + " goes back to " + seller);
      giveBack(std::move(listing));
    } else if (key.empty() || m_keys.count(key)) {
      OutErrorLog("拍卖行道具sMakeIndex冲突3 TPaimaiList.AddItem; sMakeIndex: " + key);
      giveBack(std::move(listing));
    } else {
      // The row's copy is taken before the listing is moved into the map, after which the argument
      // is empty.
      fx.Row(1, PaimaiCopy(*listing));
      if (!move.sAnswer.empty()) fx.Answer(seller, SM_ADDPAIMAIITEM, kAuctionNoAnswer, move.sAnswer);
      const std::uint64_t slot = m_nextSlot++;
      m_keys.emplace(key, slot);
      m_dataList.emplace(slot, std::move(listing));
    }
  }
  fx.Run(m_hooks);
}

// Queues the mails that pay out a sale, less the fee: to the beneficiaries of enjoyList if there
// are any, otherwise to the seller. atEnd tells a finished auction from a buy-out. It reads the
// listing, so it has to run before Remove.
void TPaimaiList::PayProceeds(const TPaimai& p, std::int64_t price, bool atEnd, TEffects& fx) {
  const TPaimaiRules rules = m_hooks.rules ? m_hooks.rules() : TPaimaiRules{};
  const TPaimaiFee f = PaimaiFee(price, rules.nPaimaiRate);
  const std::string name = p.SellItemObj ? ItemName(*p.SellItemObj) : std::string();
  if (f.proceeds <= 0) {
    OutDebugLogF(atEnd ? "拍卖行 %s(%s) paimai.nCurrPrice = %lld, 手续费 = %lld, 扣完, 卖方收不到钱！"
                       : "拍卖行 %s(%s) nLastPrice = %lld, 手续费 = %lld, 扣完, 卖方收不到钱！",
                 p.sCurrUser.c_str(), name.c_str(), static_cast<long long>(price), static_cast<long long>(f.fee));
  }
  auto mail = [&](std::int32_t id, const std::string& to, std::int64_t amount, std::vector<TMailArg> args) {
    TPaimaiMail m;
    m.nId = id;
    m.sUserID = to;
    m.btCurrency = p.btType;
    m.nAmount = amount;
    m.args = std::move(args);
    fx.Mail(std::move(m));
  };
  if (!p.enjoyList.empty()) {
    // This holds for the end of an auction alone; a buy-out in the same currency goes on to the
    // shares below.
    if (atEnd && p.btType == kPaimaiUnsharedCurrency) {
      // Nothing of the seller's is lost: the listing is the system's or a
      // guild's; the unpaid proceeds are noted.
      const std::string line = "拍卖行 " + p.UserID + " " + name + ": " + std::to_string(f.proceeds) +
                               " of currency " + std::to_string(p.btType) + " not shared among " +
                               std::to_string(p.enjoyList.size()) + " beneficiaries at the end";
      if (m_hooks.dataLog) fx.Then([this, line] { m_hooks.dataLog(line); });
      return;
    }
    // A beneficiary whose share is 0 gets no mail: proceeds of 2 among 3 beneficiaries send two
    // mails of 1.
    const std::vector<std::int64_t> shares = PaimaiShares(f.proceeds, p.enjoyList.size());
    for (std::size_t i = 0; i < shares.size(); ++i)
      if (shares[i] > 0) mail(kPaimaiMailShare, p.enjoyList[i], shares[i], {name});
    return;
  }
  if (f.proceeds <= 0) return;
  if (atEnd)
    mail(kPaimaiMailProceeds, p.UserID, f.proceeds, {name, std::to_string(f.proceeds)});
  else
    mail(kPaimaiMailProceeds, p.UserID, f.proceeds, {name});
}

std::int32_t TPaimaiList::JoinPaimai(const TPaimaiAsker& asker, const std::string& key, std::int32_t price) {
  // A paid amount of -1 says that no money was taken beforehand: Join then skips its comparison
  // with the price, and a refusal sends no refund.
  return JoinPaimaiPaid(asker, key, price, -1, 0, {});
}

// Settles a bid or buy-out whose money was already taken. The refund below rests on the refusal
// codes being negative and the accepted ones not.
std::int32_t TPaimaiList::JoinPaimaiPaid(const TPaimaiAsker& asker, const std::string& key, std::int32_t price,
                                         std::int32_t paid, std::uint8_t paidCurrency,
                                         const TPaimaiMoveKey& move) {
  TEffects fx(move);
  std::int32_t code = kPaimaiNoListing;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    code = Join(asker, key, price, paid, fx);
  }
  // A refused bid was paid on the bidder's thread: the money goes back by
  // mail in the same step as the answer.
  if (code < 0 && paid > 0) {
    TPaimaiMail m;
    m.sUserID = asker.sUserID;
    m.btCurrency = paidCurrency;
    m.nAmount = paid;
    m.sTitle = kPaimaiRefundTitle;
    fx.Mail(std::move(m));
  }
  // With this answer the step is not empty, so a refused bid also goes through the commit hook and
  // is recorded under its move together with the refund.
  fx.Answer(asker.sUserID, SM_JOINPAIMAI, code);
  fx.Run(m_hooks);
  return code;
}

// Decides a bid under the caller's lock and puts its results in fx. The checks come before the
// first change, so a refusal leaves the listing and fx as they were.
std::int32_t TPaimaiList::Join(const TPaimaiAsker& asker, const std::string& key, std::int32_t price,
                               std::int32_t paid, TEffects& fx) {
  const TPaimaiRules rules = m_hooks.rules ? m_hooks.rules() : TPaimaiRules{};
  if (rules.boKuafu) return kPaimaiNoListing;
  TPaimai* p = Find(key);
  if (!p || p->btFlag != 0) return kPaimaiNoListing;
  if (p->UserID == asker.sUserID) return kPaimaiOwnListing;
  const std::int64_t now = GetUnixTime();
  // During the show period the listing can be seen but not bid on: added at 1000 with nReadTime
  // 300, it takes bids from 1300 on.
  if (now < static_cast<std::int64_t>(p->nAddTime) + p->nReadTime) return kPaimaiShowPeriod;
  // A listing whose item no longer has a definition takes no bids.
  const TItem* def = p->SellItemObj && m_hooks.itemDef ? m_hooks.itemDef(p->SellItemObj->GetwIndex()) : nullptr;
  if (!def) return kPaimaiNoListing;
  // Depends on the asker, so the same price can be a buy-out for a member of the listing's guild
  // and a bid for someone else.
  const std::int64_t buyOut = PaimaiBuyOutPrice(*p, asker.sGuildID);
  const std::string name = ItemName(*p->SellItemObj);
  auto mail = [&](std::int32_t id, const std::string& to, std::int64_t amount, std::vector<TMailArg> args) {
    TPaimaiMail m;
    m.nId = id;
    m.sUserID = to;
    m.btCurrency = p->btType;
    m.nAmount = amount;
    m.args = std::move(args);
    fx.Mail(std::move(m));
  };
  if (price < buyOut || buyOut <= 0) {
    // A bid.
    if (price <= 0 || price <= p->nCurrPrice) return kPaimaiBidTooLow;
    // The money was taken before this thread looked at the listing, so it has to match what is now
    // due. On a mismatch the caller mails it back.
    if (paid >= 0 && paid != price) return kPaimaiNoListing;
    if (!p->sCurrUser.empty()) {
      // The former bid goes back in full, and this must come before nCurrPrice and sCurrUser are
      // overwritten below, as they hold the amount and the recipient.
      const std::string prev = p->sCurrUser;
      mail(kPaimaiMailOutbid, prev, p->nCurrPrice, {name, static_cast<std::int64_t>(p->nCurrPrice)});
      if (m_hooks.redPoint) fx.Then([this, prev] { m_hooks.redPoint(prev, true, false); });
    }
    LogItem(asker.sUserID, LOG_PAIMAI_JOIN, *p->SellItemObj,
            "竞拍竞价|" + std::to_string(p->btType) + "|" + std::to_string(price), fx);
    p->nCurrPrice = price;
    p->sCurrUser = asker.sUserID;
    if (std::find(p->joinList.begin(), p->joinList.end(), asker.sUserID) == p->joinList.end())
      p->joinList.push_back(asker.sUserID);
    // sJoin is the text form of joinList and is rebuilt here so that the row's copy taken by
    // Changed agrees with the list.
    p->sJoin = AuctionJoin(p->joinList);
    p->nLastTime = static_cast<std::int32_t>(now);
    // A bid inside the final window moves the end so that a full window remains. With a window of
    // 120, an end at 1000 and a bid at 950, 50 are left and the end becomes 1070. The raised count
    // also matters to the buy-out below, which is refused while less than the window remains of an
    // extended listing.
    if (static_cast<std::int64_t>(p->nExtendTime) - p->nLastTime < rules.nPaiMaiExtendTime) {
      ++p->nExtendTimeCnt;
      p->nExtendTime = static_cast<std::int32_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(p->nLastTime) + rules.nPaiMaiExtendTime,
                                 std::numeric_limits<std::int32_t>::max()));
    }
    Changed(*p, fx);
    return kPaimaiBidTaken;
  }
  // A buy-out.
  if (p->nExtendTimeCnt > 0 && static_cast<std::int64_t>(p->nExtendTime) - now < rules.nPaiMaiExtendTime)
    return kPaimaiClosing;
  // For nPaiMaiProtectTime seconds after the latest bid nobody can buy the item away from its
  // bidder. A re-listing sets nLastTime to 0, so it starts without this wait.
  if (now - p->nLastTime < rules.nPaiMaiProtectTime) return kPaimaiProtected;
  // A buy-out costs the buy-out price even when more was offered: with 800 due, an offer of 900 is
  // taken if 800 was paid and refused if 900 was.
  if (paid >= 0 && paid != buyOut) return kPaimaiNoListing;
  if (!p->sCurrUser.empty()) {
    const std::string prev = p->sCurrUser;
    mail(kPaimaiMailOutbid, prev, p->nCurrPrice, {name, buyOut});
    if (m_hooks.redPoint) fx.Then([this, prev] { m_hooks.redPoint(prev, true, false); });
  }
  fx.Give(asker.sUserID, PaimaiItemCopy(*p->SellItemObj));
  LogItem(asker.sUserID, LOG_PAIMAI_BUY, *p->SellItemObj,
          "一口价|" + std::to_string(p->btType) + "|" + std::to_string(buyOut), fx);
  PayProceeds(*p, buyOut, false, fx);
  // Comes last because p may dangle afterwards; the item, the log and the proceeds above still
  // read the listing.
  Remove(key, "JoinPaimai", fx);
  return kPaimaiBoughtOut;
}

// Hands a won item to its winner. No money moves here, since Run paid the proceeds when the
// auction ended. Any other asker or state returns without an answer, and so does a second request,
// because the first one removed the listing.
void TPaimaiList::GetPaimaiItem(const TPaimaiAsker& asker, const std::string& key) {
  TEffects fx;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (m_hooks.rules && m_hooks.rules().boKuafu) return;
    TPaimai* p = Find(key);
    if (!p || p->btFlag != 1 || p->sCurrUser != asker.sUserID || !p->SellItemObj) return;
    LogItem(asker.sUserID, LOG_PAIMAI_BUY, *p->SellItemObj,
            "竞拍|" + std::to_string(p->btType) + "|" + std::to_string(p->nCurrPrice), fx);
    // The row goes and the item's mail comes in one step; the winner is
    // answered once both are written.
    fx.Give(asker.sUserID, PaimaiItemCopy(*p->SellItemObj));
    fx.Answer(asker.sUserID, SM_GETPAIMAIITEM_New, 0, TAuctionJson{{"SMakeIndex", key}}.dump());
    Remove(key, "GetPaimaiItem", fx);
  }
  fx.Run(m_hooks);
}

// The seller can withdraw a running listing or one that ended unsold, but not a sold one, whose
// item belongs to the winner. A standing bid is refunded in the same transaction that returns the
// item and deletes the row.
TPaimaiBackResult TPaimaiList::BackPaimaiItem(const TPaimaiAsker& asker, const std::string& key) {
  TEffects fx;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (m_hooks.rules && m_hooks.rules().boKuafu) return TPaimaiBackResult::Refused;
    TPaimai* p = Find(key);
    if (!p || p->UserID != asker.sUserID || p->btFlag == 1 || !p->SellItemObj) return TPaimaiBackResult::Refused;
    if (!p->sCurrUser.empty()) {
      TPaimaiMail m;
      m.nId = kPaimaiMailWithdrawn;
      m.sUserID = p->sCurrUser;
      m.btCurrency = p->btType;
      m.nAmount = p->nCurrPrice;
      m.args = {ItemName(*p->SellItemObj)};
      fx.Mail(std::move(m));
    }
    fx.Give(asker.sUserID, PaimaiItemCopy(*p->SellItemObj));
    fx.Answer(asker.sUserID, SM_BACKPAIMAIITEM_NEW, 0, TAuctionJson{{"SMakeIndex", key}}.dump());
    Remove(key, "ClientBackPaimaiItem", fx);
  }
  fx.Run(m_hooks);
  // Tells that the listing left the list and its step was handed on. The item's mail and the
  // client's answer depend on the commit.
  return TPaimaiBackResult::Returned;
}

namespace {

// An entry as the client sees it: a page's (13 keys) or a re-listing's answer.
TAuctionJson AuctionEntryJson(const TPaimai& p, bool relisting, const TPaimaiHooks& hooks) {
  TAuctionJson item = TAuctionJson::object();
  if (p.SellItemObj && hooks.itemJson) {
    // Parses without exceptions: text that is not JSON gives a discarded value, which is replaced
    // by an empty object so that the entry keeps its useritem key.
    item = TAuctionJson::parse(hooks.itemJson(*p.SellItemObj, p.UserID), nullptr, false);
    if (item.is_discarded()) item = TAuctionJson::object();
  }
  TAuctionJson j;
  j["useritem"] = std::move(item);
  // The two forms differ in keys and in order, and ordered_json writes keys as they are inserted.
  // The re-listing's answer has page and meguildrate, the page entry has showtime, the moment from
  // which bids are taken.
  if (relisting) {
    j["userid"] = p.UserID;
    j["index"] = p.nId;
    j["page"] = p.btPage;
    j["type"] = p.btType;
    j["price"] = p.nCurrPrice;
    j["lastprice"] = p.nLastPrice;
    j["time"] = p.nAddTime;
    j["lasttime"] = p.nLastTime;
    j["flag"] = p.btFlag;
    j["guildid"] = p.sGuildID;
    j["meguildrate"] = p.MeGuildRate;
    j["endtime"] = p.nExtendTime;
    j["curruserid"] = p.sCurrUser;
  } else {
    j["index"] = p.nId;
    j["userid"] = p.UserID;
    j["type"] = p.btType;
    j["price"] = p.nCurrPrice;
    j["lastprice"] = p.nLastPrice;
    j["time"] = p.nAddTime;
    j["lasttime"] = p.nLastTime;
    j["curruserid"] = p.sCurrUser;
    j["flag"] = p.btFlag;
    j["guildid"] = p.sGuildID;
    j["endtime"] = p.nExtendTime;
    j["showtime"] = static_cast<std::int64_t>(p.nAddTime) + p.nReadTime;
  }
  return j;
}

}  // namespace

std::string TPaimaiList::EntryJson(const TPaimai& p, bool relisting) {
  return AuctionEntryJson(p, relisting, m_hooks).dump();
}

// Starts an unsold or a running listing afresh with new prices and currency, as long as nobody has
// bid on it. The item and the key stay, so the row is updated rather than inserted. Malformed or
// refused requests return without an answer.
void TPaimaiList::ReAddpaimai(const TPaimaiAsker& asker, const std::string& body) {
  const TAuctionJson j = TAuctionJson::parse(body, nullptr, false);
  if (!j.is_object()) return;
  auto keyIt = j.find("SMakeIndex");
  if (keyIt == j.end() || !keyIt->is_string()) return;
  const std::string key = keyIt->get<std::string>();
  // Each default lies outside its accepted range, so a missing or unreadable number refuses the
  // request. A lastprice of 0 is accepted and means no buy-out.
  const std::int64_t price = AuctionBodyInt(j, "price", 0);
  const std::int64_t last = AuctionBodyInt(j, "lastprice", -1);
  const std::int64_t type = AuctionBodyInt(j, "type", -1);
  TEffects fx;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    const TPaimaiRules rules = m_hooks.rules ? m_hooks.rules() : TPaimaiRules{};
    if (rules.boKuafu) return;
    TPaimai* p = Find(key);
    if (!p || p->btFlag == 1 || p->UserID != asker.sUserID || !p->sCurrUser.empty() || !p->SellItemObj) return;
    // Prices the listing can hold, in a currency of the auction.
    if (price < 1 || price > std::numeric_limits<std::int32_t>::max() || last < 0 ||
        last > std::numeric_limits<std::int32_t>::max())
      return;
    if (type < 0 || type > 255 || (m_hooks.isCurrency && !m_hooks.isCurrency(static_cast<std::int32_t>(type))))
      return;
    const std::int64_t now = GetUnixTime();
    // The range checks above make these narrowing casts exact, and they are finished before the
    // first assignment, so a refused request leaves the old listing whole.
    p->nCurrPrice = static_cast<std::int32_t>(price);
    p->btType = static_cast<std::uint8_t>(type);
    p->nLastPrice = static_cast<std::int32_t>(last);
    p->nAddTime = static_cast<std::int32_t>(now);
    p->nLastTime = 0;
    p->btFlag = 0;
    p->nExtendTimeCnt = 0;
    // The setting is in minutes, so 120 gives 7200 seconds. A negative one counts as 0, since it
    // would turn into a huge value as an unsigned number, and the end is capped at what the 32-bit
    // field holds.
    p->nExtendTime = static_cast<std::int32_t>(std::min<std::int64_t>(
        p->GetEndTime(static_cast<std::uint32_t>(std::max(rules.nPaimaiEndTime, 0)) * 60),
        std::numeric_limits<std::int32_t>::max()));
    Changed(*p, fx);
    LogItem(asker.sUserID, LOG_PAIMAI_UP, *p->SellItemObj,
            "重新上架|" + std::to_string(type) + "|" + std::to_string(price) + "|" + std::to_string(last), fx);
    fx.Answer(asker.sUserID, SM_ADDPAIMAIITEM, kAuctionNoAnswer, EntryJson(*p, true));
  }
  fx.Run(m_hooks);
}

// Builds a page from the newest listing to the oldest. Kind 1 holds the asker's own unsold
// listings, kind 2 those he has bid on that are unsold or won by him, and any other kind takes
// every listing. The lock is held throughout because the entries are read straight from the list.
std::string TPaimaiList::GetPageItem(std::int32_t kind, const TPaimaiAsker& asker, std::int32_t& ownCount) {
  TAuctionJson out = TAuctionJson::array();
  ownCount = 0;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto it = m_dataList.rbegin(); it != m_dataList.rend() && out.size() < kPaimaiPageMax; ++it) {
    const TPaimai& p = *it->second;
    bool chosen = true;
    if (kind == 1) {
      chosen = p.UserID == asker.sUserID && p.btFlag != 1;
    } else if (kind == 2) {
      chosen = std::find(p.joinList.begin(), p.joinList.end(), asker.sUserID) != p.joinList.end() &&
               (p.btFlag != 1 || p.sCurrUser == asker.sUserID);
    }
    if (!chosen) continue;
    out.push_back(AuctionEntryJson(p, false, m_hooks));
  }
  // The count that bounds new listings: every own listing not yet sold,
  // whatever the page shows (a page of bids holds none of them).
  ownCount = OwnListingsLocked(asker.sUserID);
  return out.dump();
}

// The caller holds m_Lock. Listings that ended unsold (btFlag 2) still count until they are
// withdrawn or removed.
std::int32_t TPaimaiList::OwnListingsLocked(const std::string& sUserID) const {
  std::int32_t own = 0;
  for (const auto& [slot, p] : m_dataList)
    if (p->UserID == sUserID && p->btFlag != 1) ++own;
  return own;
}

void TPaimaiList::CheckRedPoint(const TPaimaiAsker& asker, bool on) {
  if (m_hooks.redPoint) m_hooks.redPoint(asker.sUserID, on, false);
}

// Restores a player's own-listing count and red point at log-on. The light comes on when someone
// else leads an unsold listing he has bid on. The values are gathered under the lock and the hooks
// called after it.
void TPaimaiList::PlayerOnLine(const TPaimaiAsker& asker) {
  bool lit = false;
  std::int32_t own = 0;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (m_hooks.rules && m_hooks.rules().boKuafu) return;
    own = OwnListingsLocked(asker.sUserID);
    for (auto it = m_dataList.rbegin(); it != m_dataList.rend(); ++it) {
      const TPaimai& p = *it->second;
      const bool joined = std::find(p.joinList.begin(), p.joinList.end(), asker.sUserID) != p.joinList.end();
      if (joined && (p.btFlag != 1 || p.sCurrUser == asker.sUserID) && !p.sCurrUser.empty() &&
          p.sCurrUser != asker.sUserID)
        lit = true;
    }
  }
  if (m_hooks.ownCount) m_hooks.ownCount(asker.sUserID, own, true);
  if (m_hooks.redPoint) m_hooks.redPoint(asker.sUserID, lit, true);
}

// Ends the listings that are due. One with a bidder is sold and paid out, one of a player without
// a bidder waits for its seller, and one of the system or a guild is removed. Items without a
// definition are passed over and stay as they are.
void TPaimaiList::Run() {
  const Tick tick = GetTickCount64();
  TEffects fx;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    const TPaimaiRules rules = m_hooks.rules ? m_hooks.rules() : TPaimaiRules{};
    if (rules.boKuafu) return;
    // The main loop calls this far more often than a pass is wanted, so early calls return here
    // without moving m_RunTick.
    if (TickSince(tick, m_RunTick) < kPaimaiPassMs) return;
    m_RunTick = tick;
    const std::int64_t now = GetUnixTime();
    // Unsold listings of the system and of guilds leave after the walk.
    std::vector<std::string> gone;
    for (auto it = m_dataList.rbegin(); it != m_dataList.rend(); ++it) {
      TPaimai& p = *it->second;
      if (p.btFlag != 0 || !p.SellItemObj) continue;
      if (!m_hooks.itemDef || !m_hooks.itemDef(p.SellItemObj->GetwIndex())) continue;
      // An end at 1000 is acted on from 1010 on, with a grace of 10 seconds.
      if (now < static_cast<std::int64_t>(p.nExtendTime) + kPaimaiEndGraceSecs) continue;
      // Each ending is one step: its row with its mails.
      fx.Next();
      const std::string name = ItemName(*p.SellItemObj);
      auto mail = [&](std::int32_t id, const std::string& to) {
        TPaimaiMail m;
        m.nId = id;
        m.sUserID = to;
        m.btCurrency = p.btType;
        m.args = {name};
        fx.Mail(std::move(m));
      };
      if (!p.sCurrUser.empty()) {
        // Takes the listing out of bidding and out of later passes, so the proceeds are paid once.
        // The item stays in the listing until the winner collects it with GetPaimaiItem; the mail
        // only tells him of it.
        p.btFlag = 1;
        mail(kPaimaiMailWon, p.sCurrUser);
        PayProceeds(p, p.nCurrPrice, true, fx);
      } else if (p.UserID == kPaimaiSystemSeller || (m_hooks.guildExists && m_hooks.guildExists(p.UserID))) {
        // Only the key is noted, because erasing from m_dataList here would invalidate the
        // iterator of this walk. The skipped Changed is not needed, as the row is deleted below.
        gone.push_back(p.SellItemObj->MakeIndexEx());
        continue;
      } else {
        mail(kPaimaiMailUnsold, p.UserID);
        // Keeps the listing in the list for its seller, who can take it back or list it again,
        // while bids and later passes pass it by.
        p.btFlag = 2;
      }
      Changed(p, fx);
    }
    for (const std::string& key : gone) {
      // Gives each removal a transaction of its own, so that one that fails does not take the
      // others with it.
      fx.Next();
      Remove(key, "PaimaiList.run", fx);
    }
  }
  fx.Run(m_hooks);
}

void TPaimaiList::MainLoopDue(TRunDue& due) {
  // Run writes m_RunTick under the same lock, and the next due time is reckoned from that last
  // pass.
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (!m_dataList.empty()) due.Every(m_RunTick, kPaimaiPassMs - 1);
}

}  // namespace quarn
