/*
 * Turns one console request into a checked record and an immediate JSON answer, leaving the real
 * work to other threads. WendrixConsoleRequest parses the text and picks a TWendrixRequest method
 * by message id. That method reads its fields through WendrixText and WendrixInt, refuses missing
 * or unfit values, and moves the record on to the trading worker, the player's map thread or the
 * game database worker. The record belongs to the receiver from then on, so values needed
 * afterwards are read or copied first. WendrixSettleStep is a separate entry that starts the sale
 * list's settlement for one online player.
 */
#include "services/trading/WendrixConsole.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <utility>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayObject.h"
#include "services/console/ServerConsole.h"
#include "services/trading/WendrixSellList.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {

namespace {

using TWendrixJson = nlohmann::json;

constexpr const char* kWendrixOk = "执行成功！";
constexpr const char* kWendrixEmpty = "参数为空！";
constexpr const char* kWendrixBad = "参数异常或为空！";
// Also the answer of a gold lock whose seller is not online, where there is no live balance to
// read.
constexpr const char* kWendrixNoMoney = "货币不足！";
// Highest money kind a gold lock accepts, inclusive: 0 to 99 pass, 100 is refused.
constexpr std::int32_t kWendrixMaxMoneyId = 99;

// The ordered JSON type keeps the insertion order, so "state" comes before "msg"; the plain type
// sorts its keys and would put "msg" first.
std::string WendrixAnswer(int state, const char* msg) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["state"] = state;
  o["msg"] = msg;
  return o.dump();
}

// Reads a field as text whether the platform sent "123" or 123. An absent field, a fraction, a
// boolean or a nested value gives an empty text, which the callers' empty checks then treat as
// missing.
std::string WendrixText(const TWendrixJson& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // Tested before the signed case because is_number_integer is also true for unsigned values; read
  // as signed, a number above the int64 maximum would come out negative.
  if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

// A whole number of the request; nullopt when present but no number.
std::optional<std::int64_t> WendrixInt(const TWendrixJson& j, const char* key) {
  const auto it = j.find(key);
  // An absent or null field counts as 0, not as an error. A request without questId therefore goes
  // on with id 0, which GoldLock does not look up as a repeat.
  if (it == j.end() || it->is_null()) return std::int64_t{0};
  if (it->is_number_unsigned()) {
    const std::uint64_t v = it->get<std::uint64_t>();
    // From 2^63 on the value has no int64 form, and a cast would give a negative number.
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    if (s.empty()) return std::int64_t{0};
    try {
      std::size_t used = 0;
      const long long v = std::stoll(s, &used);
      // stoll stops at the first character that is no digit: "12a" gives 12 with used 2 of 3 and
      // is refused, while "-5" uses both characters and passes.
      if (used != s.size()) return std::nullopt;
      return static_cast<std::int64_t>(v);
    } catch (const std::exception&) {
      // stoll throws when there are no digits at all ("abc") and when the number overflows; both
      // end here as no usable number.
      return std::nullopt;
    }
  }
  // Fractions, booleans, arrays and objects; 5.0 is refused too, since it parses as a
  // floating-point value.
  return std::nullopt;
}

// A 32-bit field's value; nullopt when it does not fit.
std::optional<std::int32_t> WendrixInt32(const TWendrixJson& j, const char* key) {
  const std::optional<std::int64_t> v = WendrixInt(j, key);
  // 2147483647 passes and 2147483648 does not, so a too large amount is refused instead of being
  // cut to its low 32 bits.
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::string WendrixTrim(std::string s) {
  // Compared as unsigned, so spaces and control characters go while the bytes of non-ASCII
  // characters (0x80 and up) stay; as signed char those would be negative and be trimmed away.
  const auto notBlank = [](unsigned char c) { return c > ' '; };
  while (!s.empty() && !notBlank(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && !notBlank(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// The short texts of a record fit their fields (GBK bytes).
bool WendrixFits(const TThreadWendrixMsg& m) {
  // A text of exactly the limit still fits. sParam6 and sParam7 are not measured, which is why the
  // URLs and the mail object travel there.
  if (GbkLength(m.sParam) > kWendrixLongField || GbkLength(m.sParam1) > kWendrixLongField) return false;
  for (const std::string* s : {&m.sParam2, &m.sParam3, &m.sParam4, &m.sParam5})
    if (GbkLength(*s) > kWendrixShortField) return false;
  return true;
}

bool WendrixPost(const TWendrixLinks& links, std::int32_t ident, std::unique_ptr<TThreadWendrixMsg> rec) {
  // The link may be an empty function, so it is tested before the call. The record is handed over
  // here, and the caller must not use it again whatever the result.
  if (links.postWorker && links.postWorker(static_cast<std::uint32_t>(ident), std::move(rec))) return true;
  OutErrorLog("platform trading: request " + std::to_string(ident) + " not queued: the trading worker is not running");
  return false;
}

}  // namespace

// ---- the settlement of an online player ----

void WendrixSettleStep(TPlayObject* player, bool ready, const TWendrixLinks& links) {
  // Not yet in the game: its log-on settles.
  if (!player || !ready || !links.sellList) return;
  links.sellList->SetPlayMoney(player);
}

// ---- the console's requests ----

namespace {

// Holds references only, so it must not outlive the call that parsed the JSON;
// WendrixConsoleRequest builds one on its stack for each request.
struct TWendrixRequest {
  const TWendrixJson& j;
  IWendrixConsoleWorld& w;
  const TWendrixLinks& links;

  std::string T(const char* key) const { return WendrixText(j, key); }

  // The platform's request id, whole (64 bits); nullopt: no usable number.
  std::optional<std::int64_t> Quest() const { return WendrixInt(j, "questId"); }

  // The mail object is passed on as JSON text, unread. Anything other than an object, a plain
  // string included, gives an empty text.
  std::string Mail() const {
    const auto it = j.find("email");
    return it != j.end() && it->is_object() ? it->dump() : std::string();
  }

  // Lock and unlock share this path and the same ident; the worker tells them apart by nParam, 1
  // for a lock and 0 for an unlock.
  std::string CharLock(bool lock) {
    const std::string url = T("sHttpUrl");
    if (lock) OutDataLog("CAM_ChrLock发来的sUrl 是：" + url);
    auto m = std::make_unique<TThreadWendrixMsg>();
    m->sParam = T("sUserAccount");
    m->sParam2 = T("sUserID");
    m->sParam3 = T("sOrder");
    if (m->sParam.empty() || m->sParam2.empty() || m->sParam3.empty()) return WendrixAnswer(0, kWendrixEmpty);
    const auto quest = Quest();
    if (!quest || !WendrixFits(*m)) return WendrixAnswer(0, kWendrixBad);
    m->nParam = lock ? 1 : 0;
    m->bAddSellList = true;
    m->nParam4 = *quest;
    m->sParam6 = url;
    // Must come before the post, which moves the record and its user id away. The kick is asked
    // for on an unlock as well.
    w.KickPlayer(m->sParam2, 3);
    WendrixPost(links, TM_WENDRIX_LOCKHUM, std::move(m));
    return WendrixAnswer(2, kWendrixOk);
  }

  std::string ChangeChr() {
    auto m = std::make_unique<TThreadWendrixMsg>();
    m->sParam = T("sSellAccount");
    m->sParam1 = T("sBuyAccount");
    m->sParam2 = T("sSellUserID");
    m->sParam3 = T("sOrder");
    if (m->sParam.empty() || m->sParam1.empty() || m->sParam2.empty() || m->sParam3.empty())
      return WendrixAnswer(0, kWendrixEmpty);
    const auto quest = Quest();
    const auto type = WendrixInt32(j, "upDateType");
    m->sParam4 = T("payOrder");
    m->sParam5 = T("serverid");
    // payOrder and serverid may be empty, but they have to be read before this test, since
    // WendrixFits measures them too.
    if (!quest || !type || !WendrixFits(*m)) return WendrixAnswer(0, kWendrixBad);
    m->nParam = *type;
    m->nParam4 = *quest;
    m->sParam6 = T("sHttpUrl");
    m->sParam7 = T("password");
    WendrixPost(links, TM_WENDRIX_CHANGEHUM, std::move(m));
    return WendrixAnswer(2, kWendrixOk);
  }

  std::string CheckSellState() {
    auto m = std::make_unique<TThreadWendrixMsg>();
    const auto check = WendrixInt32(j, "CheckType");
    const auto type = WendrixInt32(j, "upDateType");
    const auto quest = Quest();
    m->sParam = T("sSellUserID");
    m->sParam1 = T("sOrder");
    m->sParam2 = T("serverid");
    m->sParam3 = T("payOrder");
    m->sParam4 = T("password");
    m->sParam5 = T("sBuyAccount");
    // An absent CheckType reads as 0 and is refused here, whereas an absent upDateType passes as
    // 0. All failures of this request share one message.
    if (m->sParam.empty() || !check || (*check != 1 && *check != 2) || !type || !quest || !WendrixFits(*m))
      return WendrixAnswer(0, kWendrixBad);
    m->nParam = *check;
    m->nParam1 = *type;
    m->nParam4 = *quest;
    m->sParam6 = T("sSellAccount");
    m->sParam7 = T("sHttpUrl");
    WendrixPost(links, TM_WENDRIX_CHECKSELLSATE, std::move(m));
    return WendrixAnswer(2, kWendrixOk);
  }

  // The gold requests go to the trading worker first: it records the
  // sale's step (once per request id and per order), and only then does
  // the player's own thread move the money (the sale list's settlement).
  std::string GoldLock() {
    const auto count = WendrixInt32(j, "nCount");
    const auto id = WendrixInt32(j, "nID");
    const auto quest = Quest();
    auto m = std::make_unique<TThreadWendrixMsg>();
    m->sParam = T("sOrder");
    m->sParam2 = T("sUserID");
    // An absent nCount reads as 0 and fails the test for a positive amount; an absent nID also
    // reads as 0, which is a valid money kind.
    if (!count || *count <= 0 || !id || *id < 0 || *id > kWendrixMaxMoneyId || m->sParam.empty() ||
        m->sParam2.empty() || !quest || !WendrixFits(*m))
      return WendrixAnswer(0, kWendrixBad);
    m->nParam = *count;
    m->nParam1 = *id;
    m->nParam2 = 0;
    m->nParam4 = *quest;
    m->sParam6 = T("sHttpUrl");
    // A repeat of an accepted request gets the first one's answer before
    // anything is looked at; the worker carries an id out once only.
    if (*quest > 0 && links.knownQuest && links.knownQuest(*quest)) {
      OutDataLogF("TServerConsole.LockUserGold: request id %lld of order %s is a repeat; nothing more is done",
                  static_cast<long long>(*quest), m->sParam.c_str());
      // The repeat is answered before the online and balance tests, so it still succeeds when the
      // seller has logged off or the first lock has used up the balance.
      return WendrixAnswer(1, kWendrixOk);
    }
    TPlayObject* p = w.OnlinePlayer(m->sParam2);
    if (!p) {
      OutDataLog("TServerConsole.LockUserGold: 玩家不存在在" + m->sParam2 + ",订单ID：" + m->sParam);
      return WendrixAnswer(0, kWendrixNoMoney);
    }
    // The live balance less the offers whose amount is still to be taken.
    const std::uint64_t pending = links.sellList ? links.sellList->UnpaidOffers(m->sParam2, *id) : 0;
    const std::uint64_t have = *id == kWendrixExpMoneyId ? 0 : p->QueryMoney(*id);
    // The first test keeps the unsigned subtraction from wrapping below zero. With 1000 held and
    // 300 pending, a lock of 700 passes and one of 701 is refused. The experience kind counts as 0
    // held, so any amount of it is refused.
    if (have < pending || have - pending < static_cast<std::uint64_t>(*count))
      return WendrixAnswer(0, kWendrixNoMoney);
    m->bSellerOnline = true;
    // Held aside until the worker has handled it: a second lock before
    // then counts this one.
    const std::string order = m->sParam, seller = m->sParam2;
    // Reserved before the post, because the worker may handle the record before the post even
    // returns.
    if (links.sellList) links.sellList->Reserve(order, seller, *id, *count);
    // Only a lock that was not queued is released here. The order comes from the copy, as the
    // record has been moved away.
    if (!WendrixPost(links, TM_WENDRIX_LOCKMONEY, std::move(m)) && links.sellList) links.sellList->Unreserve(order);
    return WendrixAnswer(1, kWendrixOk);
  }

  std::string GoldUnLock() {
    const auto quest = Quest();
    auto m = std::make_unique<TThreadWendrixMsg>();
    m->sParam = T("sOrder");
    m->sParam2 = T("sUserID");
    if (m->sParam.empty() || m->sParam2.empty() || !quest || !WendrixFits(*m)) return WendrixAnswer(0, kWendrixBad);
    m->nParam = 0;
    m->nParam4 = *quest;
    m->sParam6 = T("sHttpUrl");
    const bool online = w.OnlinePlayer(m->sParam2) != nullptr;
    WendrixPost(links, TM_WENDRIX_UNLOCKMONEY, std::move(m));
    // State 1 means the user was online when asked, 2 that he was not; the unlock is handed on
    // either way.
    return WendrixAnswer(online ? 1 : 2, kWendrixOk);
  }

  std::string GiveGold() {
    const auto quest = Quest();
    const auto count = WendrixInt32(j, "nCount");
    const auto id = WendrixInt32(j, "nID");
    auto m = std::make_unique<TThreadWendrixMsg>();
    m->sParam = T("sOrder");
    m->sParam2 = T("sSellUserID");
    m->sParam3 = T("sBuyUserID");
    m->sParam4 = T("payOrder");
    if (m->sParam.empty() || m->sParam2.empty() || m->sParam3.empty() || !quest || !count || !id ||
        !WendrixFits(*m))
      return WendrixAnswer(0, kWendrixBad);
    m->nParam = *count;
    m->nParam1 = *id;
    m->nParam2 = 0;
    m->nParam4 = *quest;
    m->sParam6 = T("sHttpUrl");
    // The buyer's presence decides the answer here, not the seller's, since the gold goes to the
    // buyer.
    const bool online = w.OnlinePlayer(m->sParam3) != nullptr;
    WendrixPost(links, TM_WENDRIX_GiveMONEY, std::move(m));
    return WendrixAnswer(online ? 1 : 2, kWendrixOk);
  }

  // Builds the four item requests by type: 1 lists, 2 withdraws, 3 buys, 4 returns. The type
  // travels in nParam, which TWendrixSaleOps::SellItems switches on.
  std::string Items(std::int32_t type) {
    const bool twoSides = type == 3;
    auto m = std::make_unique<TThreadWendrixMsg>();
    m->sParam = T("sOrder");
    m->sParam2 = T(twoSides ? "sSellUserID" : "sUserID");
    if (type == 1) m->sParam3 = T("itemId");
    if (type == 3) {
      m->sParam3 = T("sBuyUserID");
      m->sParam4 = T("payOrder");
    }
    // Type 1 needs the item id and type 3 the buyer in sParam3; types 2 and 4 leave it empty.
    if (m->sParam.empty() || m->sParam2.empty() || ((type == 1 || type == 3) && m->sParam3.empty()))
      return WendrixAnswer(0, kWendrixBad);
    // A return never carries a request id.
    const auto quest = type == 4 ? std::optional<std::int64_t>(0) : Quest();
    // "equipLimitDay" is the resale lock in hours (nLimitTime).
    const auto limit = type >= 3 ? WendrixInt32(j, "equipLimitDay") : std::optional<std::int32_t>(0);
    if (!quest || !limit || !WendrixFits(*m)) return WendrixAnswer(0, kWendrixBad);
    m->nParam = type;
    m->nParam1 = *limit;
    m->nParam4 = *quest;
    m->sParam6 = T("sHttpUrl");
    // A listing leaves sParam7 free, because the worker expects the item's own text there; for the
    // other types it carries the mail.
    if (type != 1) m->sParam7 = Mail();
    // A listing goes first to the thread of the seller's map, where his bag can be changed.
    // PostToMap takes the record by reference and leaves it in place on failure, so it can still
    // be moved to the trading worker.
    if (type == 1) {
      TPlayObject* p = w.OnlinePlayer(m->sParam2);
      if (!p || !w.PostToMap(*p, static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXITEMS), 0, m))
        WendrixPost(links, TM_WENDRIX_CHECKWENDRIXITEMS, std::move(m));
    } else {
      WendrixPost(links, TM_WENDRIX_SELLWENDRIXITEMS, std::move(m));
    }
    return WendrixAnswer(1, kWendrixOk);
  }

  std::string ChangeAccount() {
    const std::string uid = T("sUserID");
    const std::string account = WendrixTrim(T("sAccount"));
    if (uid.empty() || account.empty()) return WendrixAnswer(0, kWendrixBad);
    int sentOff = 0;
    if (TPlayObject* p = w.OnlinePlayer(uid)) {
      // The player is sent off before the account change is queued.
      w.SendOff(*p);
      sentOff = 1;
    }
    auto r = std::make_unique<TThreadMsgEx>();
    r->sUserId = uid;
    r->sParam = account;
    if (!w.PostChangeAccount(std::move(r)))
      OutErrorLog("platform trading: the account change of " + uid + " not queued: the game database worker is not running");
    OutDataLogF(">>修改账户1：%d %s-%s", sentOff, uid.c_str(), account.c_str());
    return WendrixAnswer(2, kWendrixOk);
  }
};

}  // namespace

std::string WendrixConsoleRequest(std::int32_t msgid, const std::string& text, IWendrixConsoleWorld& world,
                                  const TWendrixLinks& links) {
  // With exceptions turned off, malformed text gives a discarded value, which is no object and so
  // falls out at the next test.
  const TWendrixJson j = TWendrixJson::parse(text, nullptr, false);
  if (!j.is_object()) return {};
  TWendrixRequest r{j, world, links};
  switch (msgid) {
    case CAM_ChrLock: return r.CharLock(true);
    case CAM_ChrUnLock: return r.CharLock(false);
    case CAM_ChangeChr: return r.ChangeChr();
    case CAM_CheckSellState: return r.CheckSellState();
    case CAM_GoldLock: return r.GoldLock();
    case CAM_GoldUnLock: return r.GoldUnLock();
    case CAM_GiveGoldUser: return r.GiveGold();
    case CAM_WENDRIXSELLITEM: return r.Items(1);
    case CAM_WENDRIXSELLBACKITEM: return r.Items(2);
    case CAM_WENDRIXBUYITEM: return r.Items(3);
    case CAM_RETURNITEM: return r.Items(4);
    case CAM_ChangeAccount: return r.ChangeAccount();
    // An unknown message id gives the same empty answer as text that is no JSON object.
    default: return {};
  }
}

}  // namespace quarn
