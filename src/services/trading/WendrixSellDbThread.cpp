#include "services/trading/WendrixSellDbThread.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

#include "database/GameSchema.h"
#include "foundation/Log.h"
#include "foundation/ThreadMonitor.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/WebPostRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/trading/WendrixSellList.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {

namespace {

constexpr std::size_t kWendrixMoneyBytes = 800;  // FLD_MONEY: 100 little-endian unsigned 64-bit balances
constexpr std::int32_t kWendrixMoneyKinds = 100;

// The requests a platform request id guards.
bool WendrixDedupIdent(std::uint32_t ident) {
  switch (static_cast<std::int32_t>(ident)) {
    case TM_WENDRIX_LOCKHUM:
    case TM_WENDRIX_CHANGEHUM:
    case TM_WENDRIX_LOCKMONEY:
    case TM_WENDRIX_UNLOCKMONEY:
    case TM_WENDRIX_GiveMONEY:
    case TM_WENDRIX_CHECKSELLSATE:
    case TM_WENDRIX_SELLWENDRIXITEMS:
      return true;
    default:
      return false;
  }
}

// The requests that carry a TThreadWendrixMsg / a player's TThreadMsg.
bool WendrixRecordIdent(std::uint32_t ident) {
  switch (static_cast<std::int32_t>(ident)) {
    case TM_WENDRIX_LOCKHUM:
    case TM_WENDRIX_CHANGEHUM:
    case TM_WENDRIX_LOCKMONEY:
    case TM_WENDRIX_UNLOCKMONEY:
    case TM_WENDRIX_GiveMONEY:
    case TM_WENDRIX_UpDateInfo:
    case TM_WENDRIX_CHECKSELLSATE:
    case TM_WENDRIX_SELLWENDRIXITEMS:
    case TM_WENDRIX_GETUSERPASSWORD:
    case TM_WENDRIX_CHECKWENDRIXITEMS:
      return true;
    default:
      return false;
  }
}
bool WendrixPlayerIdent(std::uint32_t ident) {
  switch (static_cast<std::int32_t>(ident)) {
    case TM_QUERYUSERAllInfo:
    case TM_CHECKCANVISIT:
    case TM_WENDRIX_QUERYWENDRIXITEMS:
      return true;
    default:
      return false;
  }
}

const char* WendrixOpName(std::uint32_t ident) {
  switch (static_cast<std::int32_t>(ident)) {
    case TM_WENDRIX_LOCKHUM: return "LockHum";
    case TM_WENDRIX_CHANGEHUM: return "ChangHum";
    case TM_WENDRIX_LOCKMONEY: return "LockMoney";
    case TM_WENDRIX_UNLOCKMONEY: return "UnLockMoney";
    case TM_WENDRIX_GiveMONEY: return "UserBuyMoney";
    case TM_WENDRIX_UpDateInfo: return "UpDateWendrixSellState";
    case TM_WENDRIX_CHECKSELLSATE: return "CheckOrderForHT";
    case TM_WENDRIX_SELLWENDRIXITEMS: return "SellWendrixItems";
    case TM_WENDRIX_GETUSERPASSWORD: return "GetUserPassWordForHT";
    case TM_WENDRIX_CHECKWENDRIXITEMS: return "CheckWendrixItems";
    default: return "request";
  }
}

// The order a request names, for the log.
const std::string& WendrixOrderOf(std::uint32_t ident, const TThreadWendrixMsg& m) {
  switch (static_cast<std::int32_t>(ident)) {
    case TM_WENDRIX_LOCKHUM:
    case TM_WENDRIX_CHANGEHUM:
      return m.sParam3;
    case TM_WENDRIX_UpDateInfo:
      return m.sParam2;
    case TM_WENDRIX_CHECKSELLSATE:
      return m.sParam1;
    default:
      return m.sParam;
  }
}

bool WendrixHttps(const std::string& url) {
  if (url.size() < 8) return false;
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head == "https://";
}

}  // namespace

// The current local time as an ISO 8601 date-time text (bound where T-SQL
// would call getdate(), so tests see the injected clock).
std::string WendrixNow() {
  std::string s = SqlDateTime(GetUnixTime());
  if (s.size() > 10 && s[10] == ' ') s[10] = 'T';
  return s;
}

std::unique_ptr<TPostMsg> MakeWendrixSellReport(const std::string& sUserId, const std::string& sOrderId,
                                                const std::string& sType, const std::string& sState,
                                                const std::string& sHttpurl, const std::string& sPayOrder,
                                                const std::string& sPassWord, std::int64_t nQuestID) {
  // A request that carries an id is answered through its TBL_QUESTINFO row.
  if (nQuestID > 0 || sHttpurl.empty()) return nullptr;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["UserId"] = sUserId;
  j["commodity_id"] = sOrderId;
  j["type"] = sType;
  j["state"] = sState;
  j["sPayOrder"] = sPayOrder;
  std::string url = sHttpurl;
  std::erase(url, '\\');
  bool withPassword = sState == "1" && !sPassWord.empty();
  if (withPassword && !WendrixHttps(url)) {
    // The password never travels in clear: the report goes without it.
    OutErrorLog("TWendrixSellDbThread.PostStateForWendrixSell: the address of order " + sOrderId +
                " is not https; the report is sent without its password");
    withPassword = false;
  }
  if (withPassword) j["password"] = sPassWord;
  auto m = std::make_unique<TPostMsg>();
  m->boJson = false;
  m->sUrl = url;
  m->sParam1 = j.dump();
  if (withPassword) j["password"] = "***";
  OutDebugLog("TWendrixSellDbThread.PostStateForWendrixSell sUrl :" + url);
  OutDebugLog("TWendrixSellDbThread.PostStateForWendrixSell Json :" + j.dump());
  return m;
}

TWendrixSellDbThread::TWendrixSellDbThread(TOptions options) : TThreadPool(1, 1), m_opt(std::move(options)) {
  SetThreadName("WendrixSell");
}

TWendrixSellDbThread::~TWendrixSellDbThread() { Stop(); }

void TWendrixSellDbThread::Register(std::uint32_t ident, TRecordHandler handler) {
  m_records[ident] = std::move(handler);
}
void TWendrixSellDbThread::RegisterPlayer(std::uint32_t ident, TPlayerHandler handler) {
  m_players[ident] = std::move(handler);
}
void TWendrixSellDbThread::RegisterNotRun(std::uint32_t ident, TRecordHandler handler) {
  m_notRun[ident] = std::move(handler);
}

void TWendrixSellDbThread::OnBegin() {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (m_opt.connect) m_conn = m_opt.connect();
  }
  g_dwRunThreadTick.store(static_cast<std::int64_t>(GetTickCount64()));
  TThreadWatch w;
  w.kind = TWatchKind::Worker;
  w.sName = "WendrixSellDbThread";
  w.pTick = &g_dwRunThreadTick;
  w.nTid = ThreadId();
  m_watch = RegisterThreadWatch(w);
  FInit.store(true);
}

void TWendrixSellDbThread::OnEnd() {
  if (m_watch >= 0) UnregisterThreadWatch(m_watch);
  m_watch = -1;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (m_conn) m_conn->Close();
  m_connected.store(false);
}

bool TWendrixSellDbThread::WaitInit(Tick waitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!FInit.load()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool TWendrixSellDbThread::DBConnect() {
  if (m_connected.load()) return false;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (!m_conn) {
    OutErrorLog("DBConnect TWendrixSellDbThread加载Quarn数据库异常 no connection was built");
    return false;
  }
  if (!m_conn->Open() || !PrepareGameDb(*m_conn)) {
    OutErrorLog("DBConnect TWendrixSellDbThread加载Quarn数据库异常 " + m_conn->LastError());
    return false;
  }
  m_lost.store(false);
  m_connected.store(true);
  return true;
}

const TSqlDialect& TWendrixSellDbThread::Dialect() const {
  static const TSqlDialect kNone(TSqlKind::Sqlite);
  return m_conn ? m_conn->Dialect() : kNone;
}

void TWendrixSellDbThread::MarkLost() {
  if (!m_lost.exchange(true)) {
    OutErrorLog("TWendrixSellDbThread: the game database connection is lost (" +
                (m_conn ? m_conn->LastError() : std::string()) + "); trying again every 5 s");
    m_lastConnectTry.store(GetTickCount64());
  }
}

bool TWendrixSellDbThread::TryReconnect() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  m_lastConnectTry.store(GetTickCount64());
  if (!m_conn) return false;
  m_conn->Close();
  if (!m_conn->Open()) return false;
  m_lost.store(false);
  m_connected.store(true);
  OutErrorLog("TWendrixSellDbThread: the game database connection is back");
  return true;
}

void TWendrixSellDbThread::Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                                std::int64_t* changed) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // A lost line is tried again once its wait has passed (also by the tick).
  if (m_lost.load() && TickSince(GetTickCount64(), m_lastConnectTry.load()) >= kReconnectMs) TryReconnect();
  if (!m_conn || !m_connected.load() || m_lost.load())
    throw TWendrixSqlError("no connection to the game database (" + SqlStatementHead(sql) + ")");
  const TSqlStatus st = m_conn->Exec(sql, params, onRow, changed);
  if (st == TSqlStatus::Ok) return;
  const std::string why = SqlStatementHead(sql) + " " + m_conn->LastError();
  if (st == TSqlStatus::Lost) MarkLost();
  throw TWendrixSqlError(why);
}

void TWendrixSellDbThread::OnRun() {
  const Tick now = GetTickCount64();
  g_dwRunThreadTick.store(static_cast<std::int64_t>(now));
  SetThreadRunTime(static_cast<std::int64_t>(now));
  if (m_lost.load() && TickSince(now, m_lastConnectTry.load()) >= kReconnectMs) TryReconnect();
}

std::int64_t TWendrixSellDbThread::RunDueIn() {
  const Tick now = GetTickCount64();
  TRunDue due(now);
  due.Every(static_cast<std::uint64_t>(g_dwRunThreadTick.load()), kTickMs);
  if (m_lost.load()) due.At(m_lastConnectTry.load() + kReconnectMs);
  return due.In();
}

void TWendrixSellDbThread::NoteQuestStatus(std::int64_t nId, std::int32_t nQuestStatus) {
  std::lock_guard<std::mutex> g(m_questMu);
  m_questIds[nId] = nQuestStatus;
}

std::optional<std::int32_t> TWendrixSellDbThread::QuestStatus(std::int64_t nId) const {
  std::lock_guard<std::mutex> g(m_questMu);
  const auto it = m_questIds.find(nId);
  if (it == m_questIds.end()) return std::nullopt;
  return it->second;
}

std::size_t TWendrixSellDbThread::QuestCount() const {
  std::lock_guard<std::mutex> g(m_questMu);
  return m_questIds.size();
}

// ---- the dispatcher ----

bool TWendrixSellDbThread::TakeQuestId(std::int64_t nId) {
  {
    std::lock_guard<std::mutex> g(m_questMu);
    if (m_questIds.count(nId)) {
      OutDebugLog("--------g_QuestIdList 2 " + std::to_string(nId));
      return false;
    }
    m_questIds[nId] = kQuestReceived;
  }
  try {
    UpDateQuestID(nId, kQuestReceived, "", 0);
  } catch (const std::exception& e) {
    {
      std::lock_guard<std::mutex> g(m_questMu);
      m_questIds.erase(nId);
    }
    OutErrorLog("TWendrixSellDbThread: request id " + std::to_string(nId) +
                " cannot be recorded; not carried out, the id stays free for a retry: " + e.what());
    return false;
  }
  OutDebugLog("--------g_QuestIdList 1 " + std::to_string(nId));
  return true;
}

void TWendrixSellDbThread::OnMsg(std::uint32_t ident, std::uint64_t lParam, void* pParam) {
  if (ident == static_cast<std::uint32_t>(TM_WENDRIX_LOADQUESTID)) {
    try {
      LoadQuestID();
      LoadSellList();
    } catch (const std::exception& e) {
      OutErrorLog("TWendrixSellDbThread.LoadQuestID: " + std::string(e.what()));
    }
    if (auto it = m_records.find(ident); it != m_records.end()) {
      try {
        it->second(*this, TThreadWendrixMsg{});
      } catch (const std::exception& e) {
        OutErrorLog("TWendrixSellDbThread: the start's load of request " + std::to_string(ident) + ": " + e.what());
      }
    }
    return;
  }
  if (WendrixPlayerIdent(ident)) {
    std::unique_ptr<TThreadMsg> m(static_cast<TThreadMsg*>(pParam));
    if (!m) return;
    const auto it = m_players.find(ident);
    if (it == m_players.end()) {
      if (m_unknownSaid.insert(ident).second)
        OutErrorLog("TWendrixSellDbThread: request " + std::to_string(ident) + " has no handler; dropped");
      return;
    }
    try {
      it->second(*this, lParam, *m);
    } catch (const std::exception& e) {
      OutErrorLog("TWendrixSellDbThread: player request " + std::to_string(ident) + " failed: " + e.what());
    }
    return;
  }
  if (!WendrixRecordIdent(ident)) {
    // Unknown: ignored (no record can be known to belong to it).
    if (m_unknownSaid.insert(ident).second)
      OutErrorLog("TWendrixSellDbThread: unknown request " + std::to_string(ident) + " ignored");
    return;
  }
  std::unique_ptr<TThreadWendrixMsg> m(static_cast<TThreadWendrixMsg*>(pParam));
  if (!m) return;
  // The console held an online seller's lock aside until it is handled.
  struct TRelease {
    TWendrix_SellList* list;
    const std::string& order;
    ~TRelease() {
      if (list) list->Unreserve(order);
    }
  } release{ident == static_cast<std::uint32_t>(TM_WENDRIX_LOCKMONEY) && m->bSellerOnline ? m_opt.sellList : nullptr,
            m->sParam};
  if (WendrixDedupIdent(ident) && m->nParam4 > 0 && !TakeQuestId(m->nParam4)) {
    if (const auto it = m_notRun.find(ident); it != m_notRun.end()) {
      try {
        it->second(*this, *m);
      } catch (const std::exception& e) {
        OutErrorLog("TWendrixSellDbThread: request " + std::to_string(ident) + " not carried out: " + e.what());
      }
    }
    return;
  }
  RunRecord(ident, *m);
}

void TWendrixSellDbThread::RunRecord(std::uint32_t ident, const TThreadWendrixMsg& m) {
  try {
    switch (static_cast<std::int32_t>(ident)) {
      case TM_WENDRIX_LOCKMONEY:
        LockMoney(m.sParam2, m.sParam, m.nParam1, m.nParam, m.nParam2, m.sParam6, m.nParam4, m.bSellerOnline);
        return;
      case TM_WENDRIX_UNLOCKMONEY:
        UnLockMoney(m.sParam2, m.sParam, m.nParam == 0, m.sParam6, m.nParam4);
        return;
      case TM_WENDRIX_GiveMONEY:
        UserBuyMoney(m.sParam2, m.sParam3, m.sParam, m.sParam4, m.nParam1, m.nParam, m.nParam2 == 0, m.sParam6,
                     m.nParam4);
        return;
      case TM_WENDRIX_UpDateInfo:
        if (m.nParam3 == kWendrixEndUnpaidOffer) {
          EndUnpaidOffer(m.sParam, m.sParam2);
          return;
        }
        // A settled sale leaves the list once its row is finished (a
        // settlement's move wrote the row already: the list and the report).
        UpDateWendrixSellState(m.sParam, m.sParam2, m.sParam3, m.nParam, m.nParam1, m.nParam2, "", "", m.nParam == 4,
                               true, "", 0, m.nParam3 == kWendrixRowWritten);
        return;
      default:
        break;
    }
    const auto it = m_records.find(ident);
    if (it == m_records.end()) {
      if (m_unknownSaid.insert(ident).second)
        OutErrorLog("TWendrixSellDbThread: request " + std::to_string(ident) + " has no handler; dropped");
      return;
    }
    it->second(*this, m);
  } catch (const std::exception& e) {
    Failed(ident, m, e.what());
  }
}

void TWendrixSellDbThread::Failed(std::uint32_t ident, const TThreadWendrixMsg& m, const std::string& why) {
  OutErrorLog(StrFormat("TWendrixSellDbThread.%s of order %s failed: %s", WendrixOpName(ident),
                        WendrixOrderOf(ident, m).c_str(), why.c_str()));
  if (m.nParam4 > 0 && WendrixDedupIdent(ident)) {
    try {
      UpDateQuestID(m.nParam4, kQuestFailed, kQuestUpdateFailedMsg, 1);
    } catch (const std::exception& e) {
      OutErrorLog("TWendrixSellDbThread: the failed status of request id " + std::to_string(m.nParam4) +
                  " cannot be written: " + e.what());
    }
  }
  switch (static_cast<std::int32_t>(ident)) {
    case TM_WENDRIX_LOCKMONEY:
      PostStateForWendrixSell(m.sParam2, m.sParam, "1", "-1", m.sParam6, "", "", m.nParam4);
      break;
    case TM_WENDRIX_UNLOCKMONEY:
      PostStateForWendrixSell(m.sParam2, m.sParam, "2", "-1", m.sParam6, "", "", m.nParam4);
      break;
    case TM_WENDRIX_GiveMONEY:
      PostStateForWendrixSell(m.sParam2, m.sParam, "3", "-1", m.sParam6, m.sParam4, "", m.nParam4);
      break;
    case TM_WENDRIX_LOCKHUM:
      PostStateForWendrixSell(m.sParam2, m.sParam3, m.nParam == 1 ? "1" : "2", "-1", m.sParam6, "", "", m.nParam4);
      break;
    case TM_WENDRIX_CHANGEHUM:
      // As the transfer reports: type 0 as "3", type 2 as "4", type 1 not.
      if (m.nParam == 0 || m.nParam == 2)
        PostStateForWendrixSell(m.sParam2, m.sParam3, m.nParam == 0 ? "3" : "4", "-1", m.sParam6, m.sParam4, "",
                                m.nParam4);
      break;
    default:
      break;
  }
}

// ---- the frame's statements ----

void TWendrixSellDbThread::LoadQuestID() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  std::unordered_map<std::int64_t, std::int32_t> ids;
  Exec("SELECT questid, questStatus FROM " + Dialect().ReadTable("TBL_QUESTINFO"), {}, [&](const TSqlRow& r) {
    ids.emplace(r.Int(0), static_cast<std::int32_t>(r.Int(1)));
    return true;
  });
  std::lock_guard<std::mutex> q(m_questMu);
  m_questIds = std::move(ids);
}

void TWendrixSellDbThread::UpDateQuestID(std::int64_t nId, std::int32_t nQuestStatus, const std::string& sMsg,
                                         std::int32_t nType) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TSqlDialect& d = Dialect();
  if (nType == 0) {
    Exec("INSERT INTO " + d.Table("TBL_QUESTINFO") + " (questid, questStatus, questMsg, questdate) VALUES (?, ?, ?, ?)",
         {SqlInt(nId), SqlInt(nQuestStatus), SqlText(sMsg), SqlText(WendrixNow())});
  } else {
    Exec("UPDATE " + d.Table("TBL_QUESTINFO") + " SET questStatus = ?, questMsg = ? WHERE questid = ?",
         {SqlInt(nQuestStatus), SqlText(sMsg), SqlInt(nId)});
  }
  std::lock_guard<std::mutex> q(m_questMu);
  m_questIds[nId] = nQuestStatus;
}

void TWendrixSellDbThread::RecordQuestOutcome(std::int64_t nId, std::int32_t nQuestStatus, const std::string& sMsg) {
  bool known = false;
  {
    std::lock_guard<std::mutex> g(m_questMu);
    known = m_questIds.count(nId) > 0;
  }
  UpDateQuestID(nId, nQuestStatus, sMsg, known ? 1 : 0);
}

void TWendrixSellDbThread::PostStateForWendrixSell(const std::string& sUserId, const std::string& sOrderId,
                                                   const std::string& sType, const std::string& sState,
                                                   const std::string& sHttpurl, const std::string& sPayOrder,
                                                   const std::string& sPassWord, std::int64_t nQuestID) {
  std::unique_ptr<TPostMsg> m =
      MakeWendrixSellReport(sUserId, sOrderId, sType, sState, sHttpurl, sPayOrder, sPassWord, nQuestID);
  if (!m) return;
  if (m_opt.report) {
    m_opt.report(std::move(m));
    return;
  }
  OutErrorLog("TWendrixSellDbThread: no post worker for the report of order " + sOrderId + "; dropped");
}

bool TWendrixSellDbThread::CheckOrderState(const std::string& sOrderID, std::int32_t /*AType*/) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TSqlDialect& d = Dialect();
  bool found = false;
  Exec("SELECT FLD_USERID FROM " + d.ReadTable("TBL_WENDRIX_SELL") +
           " WHERE FLD_PAYORDER = ? AND FLD_STATE IN (3, 4) UNION ALL SELECT FLD_USERID FROM " +
           d.ReadTable("tlog_wendrix_sell") + " WHERE FLD_PAYORDER = ? AND FLD_STATE IN (3, 4)",
       {SqlText(sOrderID), SqlText(sOrderID)}, [&](const TSqlRow&) {
         found = true;
         return false;
       });
  return !found;
}

// ---- gold sales ----

void TWendrixSellDbThread::LockMoney(const std::string& sUserID, const std::string& sOrder, std::int32_t nID,
                                     std::int32_t nMoney, std::int32_t nDecState, const std::string& sHttpurl,
                                     std::int64_t nQuestID, bool bSellerOnline) {
  if (sUserID.empty() || sOrder.empty() || nID < 0 || nID >= kWendrixMoneyKinds || nMoney < 0) return;
  if (nQuestID > 0) UpDateQuestID(nQuestID, kQuestRunning, "", 1);
  if (!CheckOrderState(sOrder, 1)) PostStateForWendrixSell(sUserID, sOrder, "1", "1", sHttpurl, sOrder, "", nQuestID);
  // One open sale per order: a lock of an order that has one is answered
  // with that sale's state; nothing is written and no money moves. An
  // order whose sale is finished (withdrawn or sold) is never put on sale
  // again: a lock that comes late takes no money a second time.
  const TSaleRow open = SaleRow(sOrder, false);
  const bool finished = !open.found && SaleRow(sOrder, true).found;
  if (open.found || finished) {
    if (finished) {
      Refuse("LockMoney", "1", sUserID, sOrder, sHttpurl, "", nQuestID, "its sale is finished already");
    } else if (open.seller == sUserID && (open.OnOffer() || open.Sold())) {
      OutDataLogF("TWendrixSellDbThread.LockMoney: order %s of %s is on sale already (state %d); nothing more is "
                  "locked",
                  sOrder.c_str(), sUserID.c_str(), open.state);
      PostStateForWendrixSell(sUserID, sOrder, "1", "1", sHttpurl, "", "", nQuestID);
      if (nQuestID > 0) UpDateQuestID(nQuestID, kQuestDone, kQuestOkMsg, 1);
    } else {
      Refuse("LockMoney", "1", sUserID, sOrder, sHttpurl, "", nQuestID,
             StrFormat("the order has an open sale of %s in state %d", open.seller.c_str(), open.state));
    }
    // Nothing takes money before its lock is recorded; a caller that did
    // is told in the log what is owed.
    if (nDecState == 1)
      OutErrorLogF("TWendrixSellDbThread.LockMoney: %d of money %d was taken from %s for order %s before the lock "
                   "and is not recorded; it is owed to the seller",
                   nMoney, nID, sUserID.c_str(), sOrder.c_str());
    return;
  }
  bool available = nDecState == 1 || bSellerOnline;
  if (!available) {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    const TSqlDialect& d = Dialect();
    std::uint64_t balance = 0;
    if (nID >= 1) {
      Exec("SELECT FLD_MONEY FROM " + d.ReadTable("TBL_CHARACTER") + " WHERE FLD_USERID = ?", {SqlText(sUserID)},
           [&](const TSqlRow& r) {
             const std::string* bytes = nullptr;
             if (r.Size() > 0) {
               if (auto* b = std::get_if<TSqlBytes>(&r.cols[0]))
                 bytes = &b->data;
               else if (auto* t = std::get_if<std::string>(&r.cols[0]))
                 bytes = t;
             }
             if (bytes && bytes->size() == kWendrixMoneyBytes) {
               unsigned char le[8];
               std::memcpy(le, bytes->data() + 8 * static_cast<std::size_t>(nID - 1), 8);
               for (int i = 7; i >= 0; --i) balance = (balance << 8) | le[i];
             }
             return false;
           });
    }
    std::uint64_t offered = 0;
    if (balance > 0)
      Exec("SELECT SUM(FLD_MONEY) FROM " + d.ReadTable("TBL_WENDRIX_SELL") +
               " WHERE FLD_STATE = 1 AND FLD_MONEYID = ? AND FLD_USERID = ?",
           {SqlInt(nID), SqlText(sUserID)}, [&](const TSqlRow& r) {
             const std::int64_t s = r.Int(0);
             offered = s > 0 ? static_cast<std::uint64_t>(s) : 0;
             return false;
           });
    available = balance > 0 && offered <= balance && balance - offered >= static_cast<std::uint64_t>(nMoney);
  }
  if (!available) {
    PostStateForWendrixSell(sUserID, sOrder, "1", "-1", sHttpurl, "", "", nQuestID);
    if (nQuestID > 0) UpDateQuestID(nQuestID, kQuestFailed, kQuestUpdateFailedMsg, 1);
    return;
  }
  const bool inserted = InsertWendrixSelldata(sUserID, sOrder, nID, nMoney, 1, nDecState == 1 ? 1 : 0, sHttpurl,
                                              nQuestID);
  if (!inserted) {
    if (nQuestID > 0) UpDateQuestID(nQuestID, kQuestFailed, kQuestUpdateFailedMsg, 1);
    return;
  }
  // Recorded: the online seller's own thread takes the amount now.
  if (nDecState != 1) Settle(sUserID);
  RecordedDone(nQuestID, "LockMoney", sOrder);
}

void TWendrixSellDbThread::RecordedDone(std::int64_t nQuestID, const char* op, const std::string& sOrder) {
  if (nQuestID <= 0) return;
  // The step stands: a status that cannot be written is logged, never
  // answered as a failure of the step.
  try {
    UpDateQuestID(nQuestID, kQuestDone, kQuestOkMsg, 1);
  } catch (const std::exception& e) {
    OutErrorLogF("TWendrixSellDbThread.%s: order %s is recorded, but the status of request id %lld cannot be "
                 "written: %s",
                 op, sOrder.c_str(), static_cast<long long>(nQuestID), e.what());
  }
}

TWendrixSellDbThread::TSaleRow TWendrixSellDbThread::SaleRow(const std::string& sOrder, bool finished) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  TSaleRow row;
  // The open sale of the order (one per order; the oldest should a table
  // hold two), or its latest finished one; by the dates the operator's
  // tables have (they have no row number of a known name).
  Exec("SELECT FLD_USERID, FLD_BUYUSERID, FLD_STATE, FLD_DECSTATE, FLD_PAYORDER FROM " +
           Dialect().Table(finished ? "tlog_wendrix_sell" : "TBL_WENDRIX_SELL") + " WHERE FLD_ORDER = ? ORDER BY " +
           (finished ? "FLD_UPDATEEDATE DESC, FLD_CREATEDATE DESC" : "FLD_CREATEDATE, FLD_UPDATEEDATE"),
       {SqlText(sOrder)}, [&](const TSqlRow& r) {
         row.found = true;
         row.seller = r.Text(0);
         row.buyer = r.Text(1);
         row.state = static_cast<std::int32_t>(r.Int(2));
         row.decState = static_cast<std::int32_t>(r.Int(3));
         row.payOrder = r.Text(4);
         return false;
       });
  return row;
}

void TWendrixSellDbThread::Settle(const std::string& sUserID) {
  if (m_opt.settle) m_opt.settle(sUserID);
}

void TWendrixSellDbThread::Refuse(const char* op, const char* sType, const std::string& sUserID,
                                  const std::string& sOrder, const std::string& sHttpurl,
                                  const std::string& sPayOrder, std::int64_t nQuestID, const std::string& why) {
  OutErrorLogF("TWendrixSellDbThread.%s: order %s of %s is refused: %s", op, sOrder.c_str(), sUserID.c_str(),
               why.c_str());
  PostStateForWendrixSell(sUserID, sOrder, sType, "-1", sHttpurl, sPayOrder, "", nQuestID);
  if (nQuestID > 0) UpDateQuestID(nQuestID, kQuestFailed, kQuestUpdateFailedMsg, 1);
}

bool TWendrixSellDbThread::InsertWendrixSelldata(const std::string& sUserID, const std::string& sOrder,
                                                 std::int32_t nID, std::int32_t nMoney, std::int32_t nState,
                                                 std::int32_t decState, const std::string& sHttpurl,
                                                 std::int64_t nQuestID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const std::string now = WendrixNow();
  std::int64_t changed = 0;
  // One open sale per order, also between two servers on the operator's
  // tables, which hold no unique index the server could count on: the
  // check reads the order's rows locked until the insert is committed
  // (SQL Server's update and range locks, SQLite's write transaction), so
  // a second server's check waits for the first one's row and finds it.
  const TSqlDialect& d = Dialect();
  InTransaction([&] {
    Exec("INSERT INTO " + d.Table("TBL_WENDRIX_SELL") +
             " (FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_CREATEDATE, FLD_UPDATEEDATE, "
             "FLD_STATE, FLD_DECSTATE, FLD_GETSTATE, FLD_STATUS) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE NOT "
             "EXISTS (SELECT 1 FROM " + d.LockedTable("TBL_WENDRIX_SELL") + " WHERE FLD_ORDER = ?)",
         {SqlText(sUserID), SqlText(""), SqlInt(nID), SqlInt(nMoney), SqlText(sOrder), SqlText(now), SqlText(now),
          SqlInt(nState), SqlInt(decState), SqlInt(0), SqlInt(1), SqlText(sOrder)},
         {}, &changed);
  });
  if (changed != 1) {
    PostStateForWendrixSell(sUserID, sOrder, "1", "-1", sHttpurl, "", "", nQuestID);
    OutDebugLog(StrFormat("--------Wendrix_Sell LockMoney sUserID:%s sOrder:%s ", sUserID.c_str(), sOrder.c_str()));
    return false;
  }
  if (decState == 0 && m_opt.sellList) m_opt.sellList->InserSellInfoToList(sUserID, sOrder, nID, nMoney, nState, 0, 0);
  PostStateForWendrixSell(sUserID, sOrder, "1", "1", sHttpurl, "", "", nQuestID);
  return true;
}

void TWendrixSellDbThread::UnLockMoney(const std::string& sUserID, const std::string& sOrder, bool bNeedUpList,
                                       const std::string& sHttpurl, std::int64_t nQuestID) {
  if (sUserID.empty() || sOrder.empty()) return;
  const TSaleRow row = SaleRow(sOrder, false);
  if (!row.found || row.seller != sUserID) {
    // A repeat of a withdrawal that is finished is answered as done.
    const TSaleRow done = SaleRow(sOrder, true);
    if (!row.found && done.found && done.seller == sUserID && done.buyer.empty()) {
      PostStateForWendrixSell(sUserID, sOrder, "2", "1", sHttpurl, "", "", nQuestID);
      if (nQuestID > 0) UpDateQuestID(nQuestID, kQuestDone, kQuestOkMsg, 1);
      return;
    }
    Refuse("UnLockMoney", "2", sUserID, sOrder, sHttpurl, "", nQuestID,
           row.found ? "it is " + row.seller + "'s" : done.found ? "it is sold and finished" : "it is not on sale");
    return;
  }
  if (row.state == 3) {
    // Withdrawn already: the seller's settlement gives the amount back.
    PostStateForWendrixSell(sUserID, sOrder, "2", "1", sHttpurl, "", "", nQuestID);
    if (nQuestID > 0) UpDateQuestID(nQuestID, kQuestDone, kQuestOkMsg, 1);
    Settle(sUserID);
    return;
  }
  if (!row.OnOffer()) {
    Refuse("UnLockMoney", "2", sUserID, sOrder, sHttpurl, "", nQuestID,
           StrFormat("it is sold (state %d, buyer %s)", row.state, row.buyer.c_str()));
    return;
  }
  if (bNeedUpList) {
    UpDateWendrixSellState(sUserID, sOrder, "", 3, 0, 0, sHttpurl, "", true, true, "", nQuestID);
    Settle(sUserID);
  } else {
    UpDateWendrixSellState(sUserID, sOrder, "", 4, 0, 0, sHttpurl, "", false, true, "", nQuestID);
  }
  RecordedDone(nQuestID, "UnLockMoney", sOrder);
}

void TWendrixSellDbThread::MoveOrderToLog(const std::string& sUserID, const std::string& sOrder, std::int32_t nState) {
  static constexpr const char* kCols =
      "FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_CREATEDATE, FLD_UPDATEEDATE, FLD_STATE, "
      "FLD_DECSTATE, FLD_GETSTATE, FLD_PAYORDER, FLD_STATUS";
  const TSqlDialect& d = Dialect();
  Exec("INSERT INTO " + d.Table("tlog_wendrix_sell") + " (" + kCols + ") SELECT " + kCols + " FROM " +
           d.Table("TBL_WENDRIX_SELL") + " WHERE FLD_ORDER = ?",
       {SqlText(sOrder)});
  Exec("DELETE FROM " + d.Table("TBL_WENDRIX_SELL") + " WHERE FLD_ORDER = ?", {SqlText(sOrder)});
  OutDebugLog(StrFormat("--------Wendrix_Sell UpDateWendrixSellState :%s sOrder:%s %d ", sUserID.c_str(),
                        sOrder.c_str(), nState));
}

void TWendrixSellDbThread::InTransaction(const std::function<void()>& body) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  ISqlConnection* c = m_conn.get();
  if (!c || !Connected()) throw TWendrixSqlError("no connection to the game database (a transaction)");
  TSqlTransaction tx(*c);
  if (tx.Status() != TSqlStatus::Ok) {
    if (tx.Status() == TSqlStatus::Lost) MarkLost();
    throw TWendrixSqlError("BEGIN " + c->LastError());
  }
  body();
  if (tx.Commit() != TSqlStatus::Ok) throw TWendrixSqlError("COMMIT " + c->LastError());
}

void TWendrixSellDbThread::EndUnpaidOffer(const std::string& sUserID, const std::string& sOrder) {
  if (sUserID.empty() || sOrder.empty()) return;
  // Only while it is on offer and unpaid: a sale recorded meanwhile stays
  // (owed by the seller); the update, the copy and the delete go together.
  std::int64_t changed = 0;
  InTransaction([&] {
    Exec("UPDATE " + Dialect().Table("TBL_WENDRIX_SELL") +
             " SET FLD_STATE = 4, FLD_UPDATEEDATE = ? WHERE FLD_USERID = ? AND FLD_ORDER = ? AND FLD_STATE = 1 AND "
             "FLD_DECSTATE = 0",
         {SqlText(WendrixNow()), SqlText(sUserID), SqlText(sOrder)}, {}, &changed);
    if (changed > 0) MoveOrderToLog(sUserID, sOrder, 4);
  });
  if (changed > 0) {
    OutErrorLogF("TWendrixSellDbThread: order %s of %s is off sale: the seller could not pay it", sOrder.c_str(),
                 sUserID.c_str());
    if (m_opt.sellList) m_opt.sellList->UpDateWendrix_SellInfo(sOrder, "", 4, 0, 0);
    return;
  }
  OutErrorLogF("TWendrixSellDbThread: order %s of %s was sold before it could be taken off sale; the seller owes it",
               sOrder.c_str(), sUserID.c_str());
  if (m_opt.sellList) m_opt.sellList->UnpaidWithdrawalRefused(sOrder);
}

TSqlStatus WendrixSellStateWrite(const TSqlDialect& d, const TWendrixExec& exec, const std::string& sUserID,
                                 const std::string& sOrder, const std::string& sBuyID, std::int32_t nState,
                                 std::int32_t nDecState, std::int32_t nGetState, const std::string& spayOrder) {
  // State 0 (a settlement's partial step) changes only the paid and
  // collected marks: the row keeps its state, so a withdrawal or sale the
  // worker recorded meanwhile is never turned back.
  std::string sql = "UPDATE " + d.Table("TBL_WENDRIX_SELL") + " SET FLD_UPDATEEDATE = ?";
  std::vector<TSqlValue> params{SqlText(WendrixNow())};
  if (nState != 0) {
    sql = "UPDATE " + d.Table("TBL_WENDRIX_SELL") + " SET FLD_STATE = ?, FLD_UPDATEEDATE = ?";
    params = {SqlInt(nState), SqlText(WendrixNow())};
  }
  if (!sBuyID.empty()) {
    sql += ", FLD_BUYUSERID = ?";
    params.push_back(SqlText(sBuyID));
  }
  if (nDecState > 0) {
    sql += ", FLD_DECSTATE = ?";
    params.push_back(SqlInt(nDecState));
  }
  if (nGetState > 0) {
    sql += ", FLD_GETSTATE = ?";
    params.push_back(SqlInt(nGetState));
  }
  if (!spayOrder.empty()) {
    sql += ", FLD_PAYORDER = ?";
    params.push_back(SqlText(spayOrder));
  }
  sql += " WHERE FLD_USERID = ? AND FLD_ORDER = ? AND FLD_STATE <> 4";
  params.push_back(SqlText(sUserID));
  params.push_back(SqlText(sOrder));
  TSqlStatus st = exec(sql, params);
  if (st != TSqlStatus::Ok || nState != 4) return st;
  // Finished: the row goes to the log (the caller's transaction holds the
  // update, the copy and the delete together).
  static constexpr const char* kCols =
      "FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_CREATEDATE, FLD_UPDATEEDATE, FLD_STATE, "
      "FLD_DECSTATE, FLD_GETSTATE, FLD_PAYORDER, FLD_STATUS";
  const std::vector<TSqlValue> order{SqlText(sOrder)};
  st = exec("INSERT INTO " + d.Table("tlog_wendrix_sell") + " (" + kCols + ") SELECT " + kCols + " FROM " +
                d.Table("TBL_WENDRIX_SELL") + " WHERE FLD_ORDER = ?",
            order);
  if (st != TSqlStatus::Ok) return st;
  return exec("DELETE FROM " + d.Table("TBL_WENDRIX_SELL") + " WHERE FLD_ORDER = ?", order);
}

void TWendrixSellDbThread::UpDateWendrixSellState(const std::string& sUserID, const std::string& sOrder,
                                                  const std::string& sBuyID, std::int32_t nState,
                                                  std::int32_t nDecState, std::int32_t nGetState,
                                                  const std::string& sHttpurl, const std::string& spayOrder,
                                                  bool bNeedUpDateList, bool bPost, const std::string& sPassWord,
                                                  std::int64_t nQuestID, bool bRowWritten) {
  if (sUserID.empty() || sOrder.empty()) return;
  if (!bRowWritten) {
    const TWendrixExec exec = [this](std::string_view sql, std::span<const TSqlValue> params) {
      Exec(sql, params);
      return TSqlStatus::Ok;
    };
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (nState == 4) {
      // The update, the copy and the delete go together or not at all.
      InTransaction([&] {
        WendrixSellStateWrite(Dialect(), exec, sUserID, sOrder, sBuyID, nState, nDecState, nGetState, spayOrder);
      });
      OutDebugLog(StrFormat("--------Wendrix_Sell UpDateWendrixSellState :%s sOrder:%s %d ", sUserID.c_str(),
                            sOrder.c_str(), nState));
    } else {
      WendrixSellStateWrite(Dialect(), exec, sUserID, sOrder, sBuyID, nState, nDecState, nGetState, spayOrder);
    }
  }
  if (bNeedUpDateList && m_opt.sellList)
    m_opt.sellList->UpDateWendrix_SellInfo(sOrder, sBuyID, nState, nDecState, nGetState);
  if (!bPost) return;
  switch (nState) {
    case 1: PostStateForWendrixSell(sUserID, sOrder, "1", "1", sHttpurl, "", "", nQuestID); break;
    case 2: PostStateForWendrixSell(sUserID, sOrder, "3", "1", sHttpurl, spayOrder, "", nQuestID); break;
    case 3: PostStateForWendrixSell(sUserID, sOrder, "2", "1", sHttpurl, "", "", nQuestID); break;
    case 4: PostStateForWendrixSell(sUserID, sOrder, "3", "1", sHttpurl, spayOrder, sPassWord, nQuestID); break;
    default: break;
  }
}

void TWendrixSellDbThread::UserBuyMoney(const std::string& sUserID, const std::string& sBuyUserID,
                                        const std::string& sOrder, const std::string& spayOrder, std::int32_t nID,
                                        std::int32_t nMoney, bool bNeedUpList, const std::string& sHttpurl,
                                        std::int64_t nQuestID) {
  if (sUserID.empty() || sOrder.empty() || sBuyUserID.empty() || nID < 0 || nID >= kWendrixMoneyKinds || nMoney < 0)
    return;
  if (nQuestID > 0) UpDateQuestID(nQuestID, kQuestRunning, "", 1);
  const auto samePurchase = [&](const TSaleRow& r) {
    return r.found && r.seller == sUserID && r.buyer == sBuyUserID && r.payOrder == spayOrder;
  };
  const TSaleRow row = SaleRow(sOrder, false);
  if (!row.found || row.seller != sUserID || !row.OnOffer()) {
    // The same purchase again (its row open or finished) is answered as
    // done and changes nothing; any other is refused.
    const TSaleRow done = row.found ? TSaleRow{} : SaleRow(sOrder, true);
    const bool repeat = row.found ? samePurchase(row) && row.Sold() : samePurchase(done) && done.state == 4;
    if (!repeat) {
      Refuse("UserBuyMoney", "3", sUserID, sOrder, sHttpurl, spayOrder, nQuestID,
             !row.found ? (done.found ? "it is finished" : "it is not on sale")
             : row.seller != sUserID ? "it is " + row.seller + "'s"
             : row.Sold()             ? "it is sold to " + row.buyer + " (payment " + row.payOrder + ")"
                                      : StrFormat("it is withdrawn (state %d)", row.state));
      return;
    }
    OutDataLogF("TWendrixSellDbThread.UserBuyMoney: order %s is sold to %s already (payment %s); answered as done",
                sOrder.c_str(), sBuyUserID.c_str(), spayOrder.c_str());
    PostStateForWendrixSell(sUserID, sOrder, "3", "1", sHttpurl, spayOrder, "", nQuestID);
    if (row.found) Settle(sBuyUserID);
    if (nQuestID > 0) UpDateQuestID(nQuestID, kQuestDone, kQuestOkMsg, 1);
    return;
  }
  const std::int32_t nState = bNeedUpList ? 2 : 4;
  const std::int32_t getState = bNeedUpList ? 0 : 1;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    ISqlConnection* c = m_conn.get();
    if (!c || !Connected()) throw TWendrixSqlError("no connection to the game database (recording a purchase)");
    TSqlTransaction tx(*c);
    if (tx.Status() != TSqlStatus::Ok) {
      if (tx.Status() == TSqlStatus::Lost) MarkLost();
      throw TWendrixSqlError("BEGIN " + c->LastError());
    }
    // Only an offer on sale is sold (settled once).
    std::int64_t changed = 0;
    Exec("UPDATE " + Dialect().Table("TBL_WENDRIX_SELL") +
             " SET FLD_STATUS = 3, FLD_STATE = ?, FLD_GETSTATE = ?, FLD_UPDATEEDATE = ?, FLD_BUYUSERID = ?, "
             "FLD_PAYORDER = ? WHERE FLD_USERID = ? AND FLD_ORDER = ? AND (FLD_STATE = 1 OR (FLD_STATE = 0 AND "
             "COALESCE(FLD_BUYUSERID, '') = ''))",
         {SqlInt(nState), SqlInt(getState), SqlText(WendrixNow()), SqlText(sBuyUserID), SqlText(spayOrder),
          SqlText(sUserID), SqlText(sOrder)},
         {}, &changed);
    if (changed < 1) {
      tx.Commit();
      Refuse("UserBuyMoney", "3", sUserID, sOrder, sHttpurl, spayOrder, nQuestID, "it is not on sale");
      return;
    }
    if (!bNeedUpList) MoveOrderToLog(sUserID, sOrder, nState);
    if (tx.Commit() != TSqlStatus::Ok) throw TWendrixSqlError("COMMIT " + c->LastError());
  }
  if (bNeedUpList && m_opt.sellList) m_opt.sellList->UpDateWendrix_SellInfo(sOrder, sBuyUserID, nState, 0, getState);
  PostStateForWendrixSell(sUserID, sOrder, "3", "1", sHttpurl, spayOrder, "", nQuestID);
  OutDebugLog(StrFormat("--------Wendrix_Sell UserBuyMoney :%s sBuy:%s %d %d", sUserID.c_str(), sBuyUserID.c_str(), nID,
                        nMoney));
  // Recorded: the online buyer's own thread credits it now.
  if (bNeedUpList) Settle(sBuyUserID);
  RecordedDone(nQuestID, "UserBuyMoney", sOrder);
}

void TWendrixSellDbThread::SetWendrixSellUpDate(const std::string& sUserId, const std::string& sOrder, bool boLock,
                                                bool bNeedUpList, const std::string& sHttpurl,
                                                std::int64_t nQuestID) {
  if (!boLock) {
    UpDateWendrixSellState(sUserId, sOrder, "", 4, 1, 1, sHttpurl, "", true, true, "", nQuestID);
    return;
  }
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const std::string now = WendrixNow();
  std::int64_t changed = 0;
  Exec("INSERT INTO " + Dialect().Table("TBL_WENDRIX_SELL") +
           " (FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_CREATEDATE, FLD_UPDATEEDATE, "
           "FLD_STATE, FLD_DECSTATE, FLD_GETSTATE, FLD_STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
       {SqlText(sUserId), SqlText(""), SqlInt(0), SqlInt(0), SqlText(sOrder), SqlText(now), SqlText(now), SqlInt(1),
        SqlInt(1), SqlInt(1), SqlInt(1)},
       {}, &changed);
  if (changed != 1) {
    OutDebugLog(StrFormat("--------Insert Wendrix_Sell LockHum Faild %s %s", sUserId.c_str(), sOrder.c_str()));
    return;
  }
  if (bNeedUpList && m_opt.sellList) m_opt.sellList->InserSellInfoToList(sUserId, sOrder, 0, 0, 1, 1, 1);
}

void TWendrixSellDbThread::LoadSellList() {
  if (!m_opt.sellList) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  std::size_t n = 0;
  Exec("SELECT FLD_USERID, FLD_BUYUSERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_STATE, FLD_DECSTATE, FLD_GETSTATE "
       "FROM " +
           Dialect().ReadTable("TBL_WENDRIX_SELL") + " WHERE FLD_STATE IN (0, 1, 2, 3) ORDER BY FLD_CREATEDATE",
       {}, [&](const TSqlRow& r) {
         TWendrix_SellInfo e;
         e.sUserID = r.Text(0);
         e.sBuyUserID = r.Text(1);
         e.nMoneyID = static_cast<std::uint8_t>(r.Int(2) & 0xFF);
         e.nMoney = static_cast<std::int32_t>(r.Int(3));
         e.sOrder = r.Text(4);
         std::int64_t st = r.Int(5);
         // A settlement wrote state 0 without finishing: sold once it has a buyer.
         if (st == 0) st = e.sBuyUserID.empty() ? 1 : 2;
         e.nState = static_cast<std::uint8_t>(st);
         e.nDecState = static_cast<std::uint8_t>(r.Int(6) & 0xFF);
         e.nGetState = static_cast<std::uint8_t>(r.Int(7) & 0xFF);
         e.dtCreateDate = e.dtUpDateDate = GetUnixTime();
         m_opt.sellList->AddLoaded(std::move(e));
         ++n;
         return true;
       });
  if (n) OutDataLogF("TWendrixSellDbThread: %zu open sales loaded into the sale list", n);
}

}  // namespace quarn
