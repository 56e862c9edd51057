/*
 * Keeps users' resource texts in memory by user id and slot, and writes changes to a table from
 * one worker thread. AddUserRes changes memory first and then queues an operation; Execute
 * connects, loads the table once and passes the queue on in batches through DoExecSql to NOpeDb. A
 * request that misses before the table is loaded queues a load of that user, and SendUser delivers
 * the result. m_mu guards the tables in memory, m_opeMu the queue and the stop flag, and the two
 * are not held together. The manager at the end starts and stops the thread and applies the rules
 * for client calls.
 */
#include "database/resource/ResourceStore.h"

#include <nlohmann/json.hpp>

#include "engine/user/EnginePlayer.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/ThreadName.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn {
namespace {

constexpr const char* kResTable = "userresource";

// Slot 3 with the text "ab" gives {"DataID":3,"Resource":"ab"}; the ordered type keeps DataID
// first. With the replace handler, bytes that are not valid UTF-8 become a replacement character,
// where the default would throw.
std::string ResJsonBody(std::int32_t dataId, const std::string& text) {
  nlohmann::ordered_json j;
  j["DataID"] = dataId;
  j["Resource"] = text;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// ---- the thread ----

TResourceThread::TResourceThread(TOptions o) : m_o(std::move(o)) {}

TResourceThread::~TResourceThread() { Stop(); }

std::string TResourceThread::Fold(const std::string& s) { return UpperAscii(s); }

// User "abc" with slot 7 gives "ABC_7". The number holds no underscore, so the last one always
// marks where the slot begins, even for ids that contain underscores.
std::string TResourceThread::Key(const std::string& userId, std::int32_t dataId) {
  return Fold(userId) + "_" + std::to_string(dataId);
}

// Works once: a thread that is running is left alone, and after Stop no new one can start.
void TResourceThread::Start() {
  std::lock_guard<std::mutex> g(m_opeMu);
  if (m_thread.joinable() || m_stop) return;
  m_thread = std::thread([this] {
    SetCurrentThreadName("resources");
    Execute();
  });
}

// The first call does the work; a later one returns at once, without waiting for the first to
// finish. The worker leaves without a last batch, so what is still queued gets one more try here.
// m_conn has no lock, and the join is what lets this thread use it.
void TResourceThread::Stop() {
  {
    std::lock_guard<std::mutex> g(m_opeMu);
    if (m_stop) return;
    m_stop = true;
  }
  m_cv.notify_all();
  if (m_thread.joinable()) m_thread.join();
  // Once more on the stopping thread.
  if (DBConnect()) DoExecSql();
  const std::size_t left = Pending();
  if (left) OutErrorLogF("[TResourceThread] stop: %zu resource writes could not be written", left);
}

// A null text only asks whether the slot exists. On a miss, text is left untouched.
bool TResourceThread::GetUserResObj(const std::string& userId, std::int32_t dataId, std::string* text) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_userRes.find(Key(userId, dataId));
  if (it == m_userRes.end()) return false;
  if (text) *text = it->second;
  return true;
}

std::string TResourceThread::GetUserRes(const std::string& userId, std::int32_t dataId) const {
  std::string t;
  GetUserResObj(userId, dataId, &t);
  return t;
}

// Sets ret to 1 when the slot is in memory, 2 when the user was loaded but has no such slot, and 3
// when a load was queued. Both 2 and 3 return an empty text, so the caller has to look at ret.
// Asking again before the load has run queues another one.
std::string TResourceThread::GetUserRes(const std::string& userId, std::int32_t dataId, std::int32_t& ret) {
  {
    std::lock_guard<std::mutex> g(m_mu);
    auto it = m_userRes.find(Key(userId, dataId));
    if (it != m_userRes.end()) {
      ret = 1;
      return it->second;
    }
    if (m_userLoad.count(Fold(userId))) {
      ret = 2;
      return {};
    }
  }
  ret = 3;
  TNOpeRec op;
  op.Opcode = 4;
  op.UserID = userId;
  op.DataID = dataId;
  {
    std::lock_guard<std::mutex> g(m_opeMu);
    m_ope.push_back(std::move(op));
  }
  m_cv.notify_all();
  return {};
}

bool TResourceThread::GetUserLoadObj(const std::string& userId) const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_userLoad.count(Fold(userId)) > 0;
}

// True means the text is in memory and, if it changed, queued; the table gets it later. False
// means it was refused and nothing was stored.
bool TResourceThread::AddUserRes(const std::string& userId, std::int32_t dataId, const std::string& text) {
  if (text.size() > kResourceMaxText) {
    OutErrorLogF("[TResourceThread] %s slot %d: a text of %zu bytes is refused (at most %zu)", userId.c_str(), dataId,
                 text.size(), kResourceMaxText);
    return false;
  }
  TNOpeRec op;
  bool full = false;
  {
    std::lock_guard<std::mutex> g(m_mu);
    const std::string key = Key(userId, dataId);
    auto it = m_userRes.find(key);
    if (it != m_userRes.end()) {
      // An unchanged text costs no write.
      if (it->second == text) return true;
      it->second = text;
      op.Opcode = 2;
    } else {
      // Only new slots count towards the limit, so a user who holds the maximum can still change
      // the texts already there.
      std::size_t& slots = m_slots[Fold(userId)];
      full = slots >= kResourceMaxSlots;
      if (!full) {
        ++slots;
        m_userRes.emplace(key, text);
        op.Opcode = 1;
      }
    }
  }
  if (full) {  // logged outside the tables' lock
    OutErrorLogF("[TResourceThread] %s slot %d: refused, the user already holds %zu slots", userId.c_str(), dataId,
                 kResourceMaxSlots);
    return false;
  }
  op.UserID = userId;
  op.DataID = dataId;
  op.Text = text;
  {
    std::lock_guard<std::mutex> g(m_opeMu);
    m_ope.push_back(std::move(op));
  }
  m_cv.notify_all();
  return true;
}

// Takes m_mu through GetUserRes, so the caller must not hold it. If findPlayer finds nobody, the
// answer is dropped. This reply carries the slot inside the JSON body, while ClientGetResource
// sends the bare text with the slot as a message parameter.
void TResourceThread::SendUser(const std::string& userId, std::int32_t dataId) {
  const std::string body = ResJsonBody(dataId, GetUserRes(userId, dataId));
  IEnginePlayer* p = m_o.findPlayer ? m_o.findPlayer(userId) : nullptr;
  if (p) p->SendDefMessage(SM_GetResource, 0, 0, 0, 0, body);
}

// Counts the batch being executed too, so work taken off the queue does not look finished.
std::size_t TResourceThread::Pending() const {
  std::lock_guard<std::mutex> g(m_opeMu);
  return m_ope.size() + m_inFlight;
}

// Callers hold m_mu. A slot already in memory wins over the row, because it may carry a change
// still waiting to be written: with "new" in memory and "old" in the table, "new" stays. Only a
// slot really added raises the user's count.
void TResourceThread::AddLoadedRow(const std::string& userId, std::int32_t dataId, std::string text) {
  const std::string key = Key(userId, dataId);
  if (m_userRes.count(key)) return;
  m_userRes.emplace(key, std::move(text));
  ++m_slots[Fold(userId)];
}

bool TResourceThread::DBConnect() {
  if (m_conn && m_conn->IsOpen()) return true;
  if (!m_o.connect) return false;
  auto c = m_o.connect();
  if (!c || !c->Open()) {
    OutErrorLog("DBConnect 加载资源数据库异常 " + (c ? c->LastError() : std::string()));
    return false;
  }
  m_conn = std::move(c);
  return true;
}

// Needs an open connection. Rows are collected first and moved into the map afterwards, so readers
// do not wait on m_mu while the query runs.
bool TResourceThread::Init() {
  OutDebugLog("init....");
  std::vector<std::tuple<std::string, std::int32_t, std::string>> rows;
  const TSqlStatus st =
      m_conn->Exec("SELECT userid, DataID, ResourceData FROM " + m_conn->Dialect().ReadTable(kResTable), {},
                   [&](const TSqlRow& r) {
                     if (r.Size() < 3 || r.IsNull(0) || r.IsNull(1) || r.Text(0).empty()) {
                       OutErrorLog("[TResourceThread] a stored row without a user id or slot is skipped");
                       return true;
                     }
                     rows.emplace_back(r.Text(0), static_cast<std::int32_t>(r.Int(1)), r.Text(2));
                     return true;
                   });
  if (st != TSqlStatus::Ok) {
    OutErrorLog("[TResourceThread] the resources cannot be loaded: " + m_conn->LastError());
    // Dropping the lost connection makes Execute connect again before the next try.
    if (st == TSqlStatus::Lost) m_conn.reset();
    return false;
  }
  {
    std::lock_guard<std::mutex> g(m_mu);
    for (auto& [u, d, t] : rows) AddLoadedRow(u, d, std::move(t));
  }
  // Set only after the rows are in the map, because from then on ClientGetResource answers a
  // missing slot with an empty text and queues no load.
  m_init = true;
  return true;
}

// Needs a connection. Res stays -1 unless the operation succeeds, and NOpeRes logs by it; a load
// that finds no rows also keeps -1, although the status is Ok.
TSqlStatus TResourceThread::NOpeDb(TNOpeRec& op) {
  const TSqlDialect& d = m_conn->Dialect();
  op.Res = -1;
  if (op.Opcode == 1 || op.Opcode == 2) {
    // Insert or update alike: the row may or may not be in the table yet.
    const std::string sql = d.Upsert(kResTable, {"userid", "DataID"}, {"ResourceData"});
    std::int64_t changed = 0;
    const TSqlStatus st = m_conn->Exec(sql, {SqlText(op.UserID), SqlInt(op.DataID), SqlText(op.Text)}, {}, &changed);
    if (st == TSqlStatus::Ok) op.Res = 0;
    return st;
  }
  if (op.Opcode == 4) {
    std::vector<std::tuple<std::string, std::int32_t, std::string>> rows;
    const TSqlStatus st = m_conn->Exec("SELECT userid, DataID, ResourceData FROM " + d.ReadTable(kResTable) +
                                           " WHERE userid = ?",
                                       {SqlText(op.UserID)}, [&](const TSqlRow& r) {
                                         if (r.Size() < 3 || r.IsNull(1)) return true;
                                         rows.emplace_back(r.Text(0), static_cast<std::int32_t>(r.Int(1)), r.Text(2));
                                         return true;
                                       });
    if (st != TSqlStatus::Ok) return st;
    if (rows.empty()) return st;  // no rows: no answer, the user stays unloaded
    {
      std::lock_guard<std::mutex> g(m_mu);
      // Filed under the id that was asked for, which SendUser looks up next. The loaded mark is
      // set under the same lock, so no reader can see the user as loaded while the rows are still
      // absent.
      for (auto& [u, dd, t] : rows) AddLoadedRow(op.UserID, dd, std::move(t));
      m_userLoad.insert(Fold(op.UserID));
    }
    // Comes after the lock is released, since SendUser locks m_mu again.
    SendUser(op.UserID, op.DataID);
    op.Res = 0;
    return st;
  }
  return TSqlStatus::Ok;
}

void TResourceThread::NOpeRes(const TNOpeRec& op) {
  const std::string what =
      (op.Opcode == 4 ? "load " : "write ") + op.UserID + " slot " + std::to_string(op.DataID);
  if (op.Res == -1)
    OutErrorLog("NOpeDb Error lvsql = " + what);
  else
    OutDebugLog("NOpeDb Success lvsql = " + what);
}

// Takes the whole queue at once and runs it without the lock, so callers can go on queuing. Needs
// an open connection, which both callers check first.
void TResourceThread::DoExecSql() {
  std::vector<TNOpeRec> batch;
  {
    std::lock_guard<std::mutex> g(m_opeMu);
    if (m_ope.empty()) return;
    batch.assign(std::make_move_iterator(m_ope.begin()), std::make_move_iterator(m_ope.end()));
    m_ope.clear();
    m_inFlight = batch.size();
  }
  std::size_t done = 0;
  for (; done < batch.size(); ++done) {
    const TSqlStatus st = NOpeDb(batch[done]);
    if (st == TSqlStatus::Lost) {
      // Leaves done on the operation that failed, so it is tried again: if the third of five is
      // lost, two are finished and three go back. Repeating a write that did reach the table is
      // harmless, as the upsert stores the same text.
      m_conn.reset();
      break;
    }
    // A refused operation is logged and not put back, so it cannot block those behind it.
    if (st == TSqlStatus::Refused)
      OutErrorLog("TResourceThread NOpeDb " + batch[done].UserID + " slot " + std::to_string(batch[done].DataID) +
                  ": " + m_conn->LastError());
    NOpeRes(batch[done]);
  }
  std::lock_guard<std::mutex> g(m_opeMu);
  // What the lost connection left: kept, in order, before anything newer.
  m_ope.insert(m_ope.begin(), std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(done)),
               std::make_move_iterator(batch.end()));
  // Cleared under the same lock that puts the leftovers back, so Pending counts them once.
  m_inFlight = 0;
}

void TResourceThread::Execute() {
  auto nextConnect = std::chrono::steady_clock::now();
  for (;;) {
    {
      // A batch every batchMs while there is work; idle until some comes
      // (or, without the table loaded, until the next connection try).
      std::unique_lock<std::mutex> l(m_opeMu);
      // New work does not cut this wait short, because the condition looks only at m_stop; changes
      // arriving meanwhile join one batch.
      m_cv.wait_for(l, std::chrono::milliseconds(m_o.batchMs), [&] { return m_stop; });
      if (m_stop) return;
      if (m_init && m_conn && m_conn->IsOpen())
        m_cv.wait(l, [&] { return m_stop || !m_ope.empty(); });
      else if (std::chrono::steady_clock::now() < nextConnect)
        m_cv.wait_until(l, nextConnect, [&] { return m_stop; });
      if (m_stop) return;
    }
    if (!m_conn || !m_conn->IsOpen()) {
      if (std::chrono::steady_clock::now() < nextConnect) continue;
      // Moved on before the try, so failed connections are spaced by reconnectMs as well.
      nextConnect = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_o.reconnectMs);
      if (!DBConnect()) continue;
    }
    // Until the table has loaded, queued operations stay where they are.
    if (!m_init && !Init()) continue;
    DoExecSql();
  }
}

// ---- the manager ----

TResourceMgr::TResourceMgr(TResourceThread::TOptions o) : m_thread(std::make_unique<TResourceThread>(std::move(o))) {
  m_thread->Start();
}

TResourceMgr::~TResourceMgr() { m_thread->Stop(); }

// Once the table is loaded, each request is answered here, with an empty text for an unknown slot.
// Before that, a queued load sends the reply itself, and answering here too would give the client
// two.
void TResourceMgr::ClientGetResource(IEnginePlayer* player, std::int32_t nDataId) {
  if (!player) return;
  const std::string& uid = player->UserID();
  std::string text;
  if (m_thread->Inited()) {
    text = m_thread->GetUserRes(uid, nDataId);
  } else {
    std::int32_t ret = 0;
    text = m_thread->GetUserRes(uid, nDataId, ret);
    if (ret == 3) return;  // the load answers
  }
  player->SendDefMessage(SM_GetResource, nDataId, 0, 0, 0, text);
}

// Drops a change that follows the user's last accepted one too soon. The window is per user, not
// per slot, so a change to one slot also holds back the others. boForce skips the check but still
// starts a new window.
void TResourceMgr::ClientUpdateResource(IEnginePlayer* player, std::int32_t nDataId, bool boForce,
                                        std::string_view data) {
  if (!player) return;
  const std::string& uid = player->UserID();
  const std::string text(data);
  std::string stored;
  // Compared before the window, so sending the same text again neither counts as too frequent nor
  // restarts it.
  if (m_thread->GetUserResObj(uid, nDataId, &stored) && stored == text) return;
  const std::uint64_t now = GetTickCount64();
  bool early = false;
  {
    std::lock_guard<std::mutex> g(m_tickMu);
    // A user without an entry gets 0 here, which stands for no earlier change and lets the first
    // one through.
    const std::uint64_t last = m_checkUpdate[uid];
    early = !boForce && last != 0 && TickSince(now, last) < static_cast<std::uint64_t>(kResourceUpdateGapMs);
  }
  // Logged and written outside the window's lock.
  if (early) {
    OutDebugLogF("%s(%s, %d) 保存资源过于频繁,本次丢弃玩家设置!", player->CharName().c_str(), uid.c_str(), nDataId);
    return;
  }
  if (!m_thread->AddUserRes(uid, nDataId, text)) return;
  std::lock_guard<std::mutex> g(m_tickMu);
  // Stamped only after AddUserRes accepted the text, so a refused one does not hold back the next.
  // Tick 0 is stored as 1, because 0 would read as no earlier change.
  m_checkUpdate[uid] = now == 0 ? 1 : now;
}

}  // namespace quarn
