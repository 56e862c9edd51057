#pragma once
// TPaimaiList (g_PaimaiList): every auction listing in memory, by the
// item's text make index, in listing order. Its owner is the main-loop
// thread: the players' requests reach it as main-loop jobs after their
// world threads took the money or the item, and its pass ends listings
// once a second. Other threads read copies (GetItem, page queries).
//
// Every change is handed on after the list's lock was released: a copy
// to the SQL worker (1021), a copy to every world thread (1120), mails,
// client messages, items for the players' own queues. Nothing on a cross
// server.
//
// Money is reckoned in 64 bits; a share of the proceeds is the proceeds
// divided by the beneficiaries, the first (proceeds mod count) of them one
// more, so that exactly the proceeds are paid out.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/mail/MailSender.h"
#include "foundation/Clock.h"
#include "social/market/PaimaiList.h"

namespace quarn {

class TItem;
class TPaimai;
class TRunDue;
class TUserItem;

// A listing ends this many seconds after its end time.
inline constexpr std::int32_t kPaimaiEndGraceSecs = 10;
// The fee is at most this percent of the price.
inline constexpr std::int32_t kPaimaiRateMax = 100;
// The pass runs at most once in this many milliseconds.
inline constexpr Tick kPaimaiPassMs = 1000;
// A page holds at most this many listings.
inline constexpr std::size_t kPaimaiPageMax = 100;
// The currency whose proceeds are not shared at the end of a listing.
inline constexpr std::uint8_t kPaimaiUnsharedCurrency = 4;
// The title of the mail that gives a refused bid back.
inline constexpr const char* kPaimaiRefundTitle = "拍卖退款";
// The seller of the system's listings.
inline constexpr const char* kPaimaiSystemSeller = "system";

// The auction's mails (templates of the mail table).
enum : std::int32_t {
  kPaimaiMailOutbid = 324,     // the previous highest bidder: the bid back
  kPaimaiMailWon = 325,        // the winner at the end
  kPaimaiMailProceeds = 327,   // the seller: the proceeds
  kPaimaiMailUnsold = 328,     // the seller of an unsold listing
  kPaimaiMailWithdrawn = 329,  // the highest bidder of a withdrawn listing: the bid back
  kPaimaiMailShare = 330,      // each beneficiary: a share
};

// The game-log idents of the auction.
enum : std::int32_t { LOG_PAIMAI_UP = 2111, LOG_PAIMAI_BUY = 2114, LOG_PAIMAI_JOIN = 2115 };

struct TPaimaiRules {
  std::int32_t nPaimaiRate = 0;          // fee in percent
  std::int32_t nPaiMaiProtectTime = 60;  // seconds after a bid without buy-out
  std::int32_t nPaiMaiExtendTime = 120;  // the final window, seconds
  std::int32_t nPaimaiEndTime = 120;     // running time, minutes
  bool boKuafu = false;                  // a cross server: the auction does nothing
};

// One mail of the auction: template, recipient, reward "%d#%d" (currency,
// amount; none when the amount is 0) and the template's arguments. A mail
// of no template (nId 0) is a plain one titled sTitle.
struct TPaimaiMail {
  std::int32_t nId = 0;
  std::string sUserID;
  std::uint8_t btCurrency = 0;
  std::int64_t nAmount = 0;
  std::vector<TMailArg> args;
  std::string sTitle;
};

// What one step of the list changes in the game database, written in one
// transaction: the listing's row, the mails (refunds, proceeds, notices),
// the items the list hands over (by mail, taken into the bag of a
// recipient who is online); keyed by the move of the record that paid for
// the step (a listing's item, a bid), so that a step asked again finds it
// and writes nothing. The answers go once the transaction is committed:
// "done" reaches the player only when both stores hold the move.
struct TPaimaiCommit {
  TPaimaiMoveKey key;  // empty: the list's own step (its pass, a collection)
  std::vector<std::pair<std::int32_t, std::shared_ptr<TPaimai>>> rows;  // 1 insert, 2 delete, 3 update; a copy
  std::vector<TPaimaiMail> mails;
  std::vector<std::pair<std::string, std::shared_ptr<TUserItem>>> items;  // recipient, the item
  struct TAnswer {
    std::string sUserID;
    std::int32_t wIdent = 0;
    std::int64_t nRecog = 0;
    std::string sBody;
  };
  std::vector<TAnswer> answers;
  bool Empty() const { return rows.empty() && mails.empty() && items.empty() && answers.empty(); }
};

// The fee and what is left of a sale price.
struct TPaimaiFee {
  std::int64_t fee = 0;
  std::int64_t proceeds = 0;
};
TPaimaiFee PaimaiFee(std::int64_t price, std::int32_t ratePercent);
// The shares of the proceeds among `count` beneficiaries (floor, the
// first (proceeds mod count) one more).
std::vector<std::int64_t> PaimaiShares(std::int64_t proceeds, std::size_t count);
// The buy-out price a bidder of that guild pays.
std::int64_t PaimaiBuyOutPrice(const TPaimai& p, const std::string& bidderGuildId);

struct TPaimaiHooks {
  std::function<TPaimaiRules()> rules;
  // The item definition of an index; nullptr when it no longer exists.
  std::function<const TItem*(std::int32_t wIndex)> itemDef;
  // True for an auction currency (a re-listing names one).
  std::function<bool(std::int32_t type)> isCurrency;
  std::function<bool(const std::string& sGuildID)> guildExists;
  // One step's changes to the game database (its rows, mails, items and
  // the answers that follow them).
  std::function<void(TPaimaiCommit commit)> commit;
  // The auction red point of an online player: `logon` lights it only
  // (the log-on's check), otherwise it is set and sent when it changes.
  std::function<void(const std::string& sUserID, bool on, bool logon)> redPoint;
  // The online player's own-listing count: set, or changed by n.
  std::function<void(const std::string& sUserID, std::int32_t n, bool set)> ownCount;
  // 1120 to every world thread (2 removed, 3 changed) with a copy.
  std::function<void(std::int32_t kind, std::shared_ptr<const TPaimai> copy)> broadcast;
  // A game-log item record for an online player.
  std::function<void(const std::string& sUserID, std::int32_t ident, const TUserItem& item, const std::string& text)>
      itemLog;
  // The item's client JSON.
  std::function<std::string(const TUserItem& item, const std::string& sUserID)> itemJson;
  // A data-log line (the proceeds nobody is paid).
  std::function<void(const std::string& line)> dataLog;
};

class TPaimaiList final : public IPaimaiList {
 public:
  explicit TPaimaiList(TPaimaiHooks hooks);
  ~TPaimaiList() override;

  std::optional<TPaimaiView> GetItem(const std::string& key) override;
  bool AdoptLoaded(std::unique_ptr<TPaimai> listing) override;
  void AddItem(std::unique_ptr<TPaimai> listing, const TPaimaiMoveKey& move = {}) override;
  std::int32_t JoinPaimai(const TPaimaiAsker& asker, const std::string& key, std::int32_t price) override;
  std::int32_t JoinPaimaiPaid(const TPaimaiAsker& asker, const std::string& key, std::int32_t price,
                              std::int32_t paid, std::uint8_t paidCurrency = 0,
                              const TPaimaiMoveKey& move = {}) override;
  void GetPaimaiItem(const TPaimaiAsker& asker, const std::string& key) override;
  TPaimaiBackResult BackPaimaiItem(const TPaimaiAsker& asker, const std::string& key) override;
  void ReAddpaimai(const TPaimaiAsker& asker, const std::string& body) override;
  void DropUnstored(const std::string& key) override;
  std::string GetPageItem(std::int32_t kind, const TPaimaiAsker& asker, std::int32_t& ownCount) override;
  void CheckRedPoint(const TPaimaiAsker& asker, bool on) override;
  void PlayerOnLine(const TPaimaiAsker& asker) override;

  // The pass: ends the listings whose time is over (at most once per
  // kPaimaiPassMs); the main loop calls it on every tick.
  void Run();
  // When the pass next has work (nothing while the list is empty).
  void MainLoopDue(TRunDue& due);
  // Removes a listing (the reason goes to the debug log); false when absent.
  bool DelPaiMaiItem(const std::string& key, const std::string& sLog);
  std::size_t Count();

 private:
  struct TEffects;
  TPaimai* Find(const std::string& key);
  // bRow: the listing's row goes with it (a listing without a row of its
  // own has none to delete).
  void Remove(const std::string& key, const std::string& sLog, TEffects& fx, bool bRow = true);
  void Changed(const TPaimai& p, TEffects& fx);
  std::string ItemName(const TUserItem& item);
  void LogItem(const std::string& sUserID, std::int32_t ident, const TUserItem& item, const std::string& text,
               TEffects& fx);
  void PayProceeds(const TPaimai& p, std::int64_t price, bool atEnd, TEffects& fx);
  std::string EntryJson(const TPaimai& p, bool relisting);
  // The user's own listings not yet sold (the count that bounds new ones).
  std::int32_t OwnListingsLocked(const std::string& sUserID) const;
  std::int32_t Join(const TPaimaiAsker& asker, const std::string& key, std::int32_t price, std::int32_t paid,
                    TEffects& fx);

  TPaimaiHooks m_hooks;
  std::recursive_mutex m_Lock;  // "paimai"
  // Listing order (oldest first) and the key's place in it.
  std::map<std::uint64_t, std::unique_ptr<TPaimai>> m_dataList;
  std::unordered_map<std::string, std::uint64_t> m_keys;
  std::uint64_t m_nextSlot = 1;
  Tick m_RunTick = 0;
};

}  // namespace quarn
