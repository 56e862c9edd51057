#pragma once
// The auction list as the rest of the process sees it. The list itself (the
// dictionary of listings by item key, its tick that ends listings, the
// settlement of bids) lives on the main-loop thread and is installed by
// the start-up once it exists; until then every auction request is
// refused before anything is taken (said once).
//
// Other threads never hold a listing: GetItem answers a copy taken under
// the list's lock, and the SQL worker is handed copies of its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarn {

class TPaimai;
class TUserItem;

// A listing as read at one moment (all fields of the listing).
struct TPaimaiView {
  std::int32_t nId = 0;
  std::uint8_t btPage = 0;
  std::uint8_t MeGuildRate = 0;
  std::string sGuildID;
  std::string UserID;
  std::int32_t nCurrPrice = 0;
  std::uint8_t btType = 0;
  std::int32_t nLastPrice = 0;
  std::string sCurrUser;
  std::int32_t nAddTime = 0;
  std::int32_t nReadTime = 0;
  std::int32_t nLastTime = 0;
  std::uint8_t btFlag = 0;
  std::vector<std::string> joinList;
  std::int32_t nExtendTimeCnt = 0;
  std::int32_t nExtendTime = 0;
  std::shared_ptr<const TUserItem> item;  // a copy of the item on sale
};
TPaimaiView PaimaiViewOf(const TPaimai& p);
// A free-standing copy of a listing (its item cloned), for the SQL worker.
std::unique_ptr<TPaimai> PaimaiCopy(const TPaimai& p);

// Who asks: read on the asker's own thread and carried along, so the list
// never reads another thread's player.
struct TPaimaiAsker {
  std::string sUserID;
  std::string sCharName;
  std::string sGuildID;
};

// The move of the record that paid for a step (the listed item, the bid):
// the step's changes are one transaction with the record's ledger row, keyed
// by it. Empty: the list's own step. sAnswer: the listing's answer to its
// seller (SM_ADDPAIMAIITEM), sent once the listing's row is committed.
struct TPaimaiMoveKey {
  std::string sMoveId;
  std::string sUserID;
  std::string sAnswer;
  std::string sSide;               // the paying record's side (the move ledger's row)
  std::shared_ptr<void> inflight;  // the record's move is in flight until its step is answered
};

// Answer codes of a bid or buy-out (SM_JOINPAIMAI Recog).
enum TPaimaiJoinCode : std::int32_t {
  kPaimaiBidTaken = 0,
  kPaimaiBoughtOut = 1,
  kPaimaiBidTooLow = -1,
  kPaimaiNoListing = -2,
  kPaimaiOwnListing = -3,
  kPaimaiShowPeriod = -4,
  kPaimaiProtected = -5,
  kPaimaiClosing = -6,
};

// What a take-back came to (main-loop message 1117).
enum class TPaimaiBackResult {
  Refused,   // no listing, not the asker's, or sold: nothing changes
  Returned,  // the item goes back to the seller (bag or mail), the bid to the bidder
};

class IPaimaiList {
 public:
  virtual ~IPaimaiList() = default;
  // Any thread: a copy of the listing under the key.
  virtual std::optional<TPaimaiView> GetItem(const std::string& key) = 0;
  // Start-up thread, before the list is used elsewhere: a listing read
  // from the table (no row is written); false when the key is taken.
  virtual bool AdoptLoaded(std::unique_ptr<TPaimai> listing) = 0;
  // ---- main-loop thread ----
  // 1119: takes the listing; a key already present is logged and its item
  // goes back to the seller. `move`: the seller's record's move.
  virtual void AddItem(std::unique_ptr<TPaimai> listing, const TPaimaiMoveKey& move = {}) = 0;
  // 1126: re-checks and settles a bid or buy-out that was already paid;
  // a negative code means nothing was settled (the caller refunds).
  virtual std::int32_t JoinPaimai(const TPaimaiAsker& asker, const std::string& key, std::int32_t price) = 0;
  // The same with what was taken from the bidder: a bid or buy-out whose
  // price the list reckons otherwise (the listing changed meanwhile) is
  // refused (-2) and nothing is settled; a refused one that was paid is
  // refunded by mail in the same step. `move`: the bidder's record's move.
  virtual std::int32_t JoinPaimaiPaid(const TPaimaiAsker& asker, const std::string& key, std::int32_t price,
                                      std::int32_t /*paid*/, std::uint8_t /*paidCurrency*/ = 0,
                                      const TPaimaiMoveKey& /*move*/ = {}) {
    return JoinPaimai(asker, key, price);
  }
  // 1116: hands a won listing to its winner.
  virtual void GetPaimaiItem(const TPaimaiAsker& asker, const std::string& key) = 0;
  // 1117: the seller takes a listing back (re-checked here: the bidder is
  // refunded, the item goes to the seller by mail, taken into the bag when
  // there is room).
  virtual TPaimaiBackResult BackPaimaiItem(const TPaimaiAsker& asker, const std::string& key) = 0;
  // 1118: re-lists an unsold listing without bidder.
  virtual void ReAddpaimai(const TPaimaiAsker& asker, const std::string& body) = 0;
  // 1119 with kPaimaiDropUnstored: the listing under the key has no row of
  // its own (the table refused it, or its step did not commit; what it
  // held went back with that step): it leaves the list, writing no row.
  virtual void DropUnstored(const std::string& key) = 0;
  // 1115: the asker's lists as a JSON array text; `ownCount` gets the
  // asker's own listings among them.
  virtual std::string GetPageItem(std::int32_t kind, const TPaimaiAsker& asker, std::int32_t& ownCount) = 0;
  // CM_PAIMAIREDPOINT.
  virtual void CheckRedPoint(const TPaimaiAsker& asker, bool on) = 0;
  // Any thread, half a second after the log-on (RM_RedPoint): lights the
  // red point of a player outbid meanwhile and recounts the player's own
  // listings.
  virtual void PlayerOnLine(const TPaimaiAsker& /*asker*/) {}
};

// The installed list (nullptr: none yet). Set before the world threads
// start and cleared after they stopped.
IPaimaiList* PaimaiList();
void SetPaimaiList(IPaimaiList* list);
// True when a list is installed; otherwise logs once that the auction
// house is missing and answers false.
bool PaimaiListReady();

}  // namespace quarn
