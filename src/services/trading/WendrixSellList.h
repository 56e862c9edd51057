#pragma once
// TWendrix_SellList (g_Wendrix_SellList): the in-memory picture of the open
// gold and character sales of the companion platform. Its entries let the
// server pay what the platform decided while a player was offline: at the
// player's log-on SetPlayMoney refunds withdrawn offers, takes the amount of
// an offer whose seller's money was not taken yet, credits a buyer, and asks
// the trading worker (3505) to bring the sale's row up to date. The trading
// worker changes an entry only after the sale's row (the list follows the
// row), and asks an online player's thread to settle at once.
//
// The list is rebuilt at start from the open rows of TBL_WENDRIX_SELL (the
// trading worker's load), so a settlement survives a restart.
//
// Threads: the trading worker, the console's thread, the world threads and
// the log-on path; every operation holds the list's own re-entrant lock.
// SetPlayMoney changes money on the player and so runs on the player's own
// thread (or the console's for a player without a map).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quarn {

class TPlayObject;
struct TThreadWendrixMsg;
struct TMoveStep;
class TWendrix_SellList;

// Where a player's record notes moves (player/PlayMoves.h), each step of
// its settlement that moves money (a refund, the seller's payment, the
// buyer's credit) is one move of the game database's ledger keyed by the
// order and the step ("wgold.<order>.<R|P|C>"): its transaction writes the
// sale row's update (WendrixSellStateWrite) with the player's side; once
// it commits the trading worker updates the list and tells the platform
// (a 3505 of kWendrixRowWritten). `post` hands a step to the game
// database's worker (start-up).
using TWendrixMovePost = std::function<bool(std::unique_ptr<TMoveStep>)>;
void InstallWendrixSaleMoves(TWendrixMovePost post, TWendrix_SellList* list);

// The stored id texts keep at most this many GBK bytes.
inline constexpr std::size_t kWendrixSellIdBytes = 50;

struct TWendrix_SellInfo {
  std::string sUserID;     // the seller
  std::string sBuyUserID;  // empty until a buyer is recorded
  std::uint8_t nMoneyID = 0;
  std::int32_t nMoney = 0;
  std::string sOrder;
  std::int64_t dtCreateDate = 0;  // Unix seconds
  std::int64_t dtUpDateDate = 0;
  std::uint8_t nState = 0;     // 1 locked, 2 sold, 3 withdrawn, 4 finished
  std::uint8_t nDecState = 0;  // 1: the seller's money was taken
  std::uint8_t nGetState = 0;  // 1: the buyer received the money
  // On offer, and the seller could not pay it: taken off sale (the trading
  // worker ends it unless it was sold meanwhile); settlements pass it by.
  bool bUnpaidWithdrawal = false;
};

// nParam3 of a row update (3505): end the sale only while it is on offer
// and unpaid (the seller could not pay); a sale recorded meanwhile stays.
inline constexpr std::int32_t kWendrixEndUnpaidOffer = 1;
// nParam3 of a row update (3505): a settlement's move wrote the row in its
// own transaction with the player's money; the list follows and the
// platform is told.
inline constexpr std::int32_t kWendrixRowWritten = 2;

class TWendrix_SellList {
 public:
  // Posts a 3505 record to the trading worker (the worker owns it).
  using TPostUpdate = std::function<void(std::unique_ptr<TThreadWendrixMsg>)>;

  TWendrix_SellList() = default;
  explicit TWendrix_SellList(TPostUpdate post) : m_post(std::move(post)) {}
  TWendrix_SellList(const TWendrix_SellList&) = delete;
  TWendrix_SellList& operator=(const TWendrix_SellList&) = delete;

  void SetPostUpdate(TPostUpdate post);

  // Appends an entry (no check for one of the same order).
  void InserSellInfoToList(const std::string& sUserID, const std::string& sOrder, std::int32_t nID,
                           std::int32_t nMoney, std::int32_t nState, std::int32_t decState, std::int32_t getState);
  // An entry as the start's load found its row (buyer and dates kept).
  void AddLoaded(TWendrix_SellInfo info);
  // The last entry of the order: removed for state 4, else the states
  // above 0 and a non-empty buyer set.
  void UpDateWendrix_SellInfo(const std::string& sOrder, const std::string& sBuyID, std::int32_t nState,
                              std::int32_t nDecState, std::int32_t nGetState);
  // What the seller still has to pay for its offers of a money kind (on
  // offer or sold, the amount not yet taken).
  // Locks accepted and not yet handled by the trading worker count too.
  std::uint64_t UnpaidOffers(const std::string& sUserID, std::int32_t nID) const;
  // A lock accepted for an online seller, until the trading worker has
  // handled it (made its entry or refused it).
  void Reserve(const std::string& sOrder, const std::string& sUserID, std::int32_t nID, std::int32_t nMoney);
  void Unreserve(const std::string& sOrder);
  void DelWendrix_SellInfo(const std::string& sOrder);
  // The worker found the unpaid offer sold meanwhile: it stays, owed.
  void UnpaidWithdrawalRefused(const std::string& sOrder);
  // The player sells something on offer or sold (state 1 or 2).
  bool CheckPlayerHaveOrder(const TPlayObject* player) const;
  // The log-on settlement of the player's sales (seller and buyer side).
  void SetPlayMoney(TPlayObject* player);
  // A settlement step's move wrote the row: the trading worker updates the
  // list and tells the platform (any thread).
  void RowWritten(const std::string& sUserID, const std::string& sOrder, const std::string& sBuyID,
                  std::int32_t nState, std::int32_t nDecState, std::int32_t nGetState);
  void ClearWendrix_SellInfoList();

  std::size_t Count() const;
  std::vector<TWendrix_SellInfo> Snapshot() const;

 private:
  void PostUpdate(const TWendrix_SellInfo& e, std::int32_t nState, std::int32_t nDecState, std::int32_t nGetState,
                  std::int32_t nHow = 0);

  mutable std::recursive_mutex m_mu;
  std::vector<TWendrix_SellInfo> m_list;
  std::vector<TWendrix_SellInfo> m_reserved;  // accepted locks on their way to the worker
  TPostUpdate m_post;
};

}  // namespace quarn
