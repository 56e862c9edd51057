/*
 * Moves recharge orders of two tables, `pay` (kind 0) and `diypay` (kind 1), from open (DrawOut=0)
 * through claimed (DrawOut=1 with a claim level) to drawn. OnMsg takes the requests: a list
 * request reads open orders, claims them row by row in the database and offers them to the host as
 * JSON under a ticket. SettleTicket hands a ticket's ids over once; DropTicket and GiveBackUser
 * reopen its orders instead. Database work runs under m_Lock and the ticket map has m_claimMu;
 * where both are needed, m_Lock is taken first. Claims left without a ticket are listed again or
 * swept.
 */
#include "services/recharge/ChargeThread.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "database/sql/SqlConnection.h"
#include "database/sql/SqlDialect.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/recharge/PayGrant.h"
#include "services/recharge/PayListResult.h"

namespace quarn {

// ---- g_payList ----

bool TPayList::Add(std::int64_t id) {
  std::lock_guard<std::mutex> g(m_mu);
  // False for an id that is already in the list, so a caller can tell a repeat from a new entry.
  return m_ids.emplace(id, 1).second;
}
void TPayList::Remove(std::int64_t id) {
  std::lock_guard<std::mutex> g(m_mu);
  // An id that is not in the list is no error: PayUpdateID removes each order it marks, whether or
  // not it was added.
  m_ids.erase(id);
}
bool TPayList::Contains(std::int64_t id) const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_ids.count(id) != 0;
}
std::size_t TPayList::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_ids.size();
}
void TPayList::Clear() {
  std::lock_guard<std::mutex> g(m_mu);
  m_ids.clear();
}

// ---- settings text ----

namespace {

// Value 0 to 15 of a hex digit in either case; -1 for any other character.
int ChargeHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "YYYY-MM-DD hh:mm:ss" (also with a "T" or fractions) in the operator's
// zone to Unix seconds; 0 when it is no date.
std::int64_t ChargeDateToUnix(const std::string& s) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  // The %*c skips the one separator, blank or "T", and is not counted. Three numbers are enough:
  // "2024-05-01" leaves the time at 00:00:00. Fractions after the seconds stay unread, and an
  // empty text gives EOF, which is below 3 too.
  if (std::sscanf(s.c_str(), "%d-%d-%d%*c%d:%d:%d", &y, &mo, &d, &h, &mi, &se) < 3) return 0;
  const std::int64_t t = LocalToUnix(y, mo, d, h, mi, se);
  // A time before 1970 becomes 0, the same value as "no date".
  return t < 0 ? 0 : t;
}

}  // namespace

bool UnicodeToChinese(const std::string& in, std::string& out) {
  // The UTF-16 code of the escape at `at`; -1 when it is malformed.
  const auto unit = [&in](std::size_t at) -> std::int32_t {
    // The length test comes first: it keeps both the compare and the digit loop inside the text.
    // The prefix is tested because the surrogate lookup below asks at a place where no escape need
    // stand.
    if (at + 6 > in.size() || in.compare(at, 2, "\\u") != 0) return -1;
    std::int32_t v = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
      const int d = ChargeHexDigit(in[i]);
      if (d < 0) return -1;
      // Four digits give at most 0xFFFF, so a real code can never be mistaken for the -1 of a
      // malformed one.
      v = v * 16 + d;
    }
    return v;
  };
  constexpr char32_t kReplacement = 0xFFFD;
  std::string r;
  r.reserve(in.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = in.find("\\u", pos);
    if (at == std::string::npos) {
      r.append(in, pos, std::string::npos);
      break;
    }
    r.append(in, pos, at - pos);
    const std::int32_t cp = unit(at);
    if (cp < 0) return false;
    pos = at + 6;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate joins the low one escaped right after it.
      const std::int32_t lo = unit(pos);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        AppendUtf8(r, 0x10000 + ((static_cast<char32_t>(cp) - 0xD800) << 10) + (static_cast<char32_t>(lo) - 0xDC00));
        pos += 6;
        continue;
      }
      // A high surrogate without its partner. `pos` stands just behind it, so whatever follows is
      // still read on its own: an ordinary escape is decoded, and a malformed one fails the call
      // in the next round.
      AppendUtf8(r, kReplacement);
      continue;
    }
    // A low surrogate that gets here had no high one before it and cannot be encoded alone.
    AppendUtf8(r, cp >= 0xDC00 && cp <= 0xDFFF ? kReplacement : static_cast<char32_t>(cp));
  }
  out = std::move(r);
  return true;
}

// ---- the worker ----

struct TChargeThread::TOrderRow {
  // For a row read as open, an empty sRole marks an order of the whole account; accountWide is set
  // just for rows read back as claimed, whose role column the claim has overwritten.
  std::int64_t id = 0, productId = 0, gold = 0, createTime = 0, extId = 0;
  std::string sOrder, sRole;  // sGameOrder, sRoleId
  bool accountWide = false;   // a claim of an order of the whole account
};

TChargeThread::TChargeThread(TConnFactory makeConnection, IChargeHost& host, TPayList& payList)
    : TThreadPool(1, 1), m_make(std::move(makeConnection)), m_host(host), m_payList(payList) {
  SetThreadName("charge");
}

TChargeThread::~TChargeThread() {
  // Stopped here and not left to the base class: the handlers use members that are already gone
  // when a base destructor runs.
  Stop();
  std::lock_guard<std::mutex> g(m_claimMu);
  if (!m_claims.empty())
    OutDataLogF("recharge worker ends with %zu lists not yet granted: their orders stay claimed until the next start",
                m_claims.size());
}

// Opens the connection on first use and again after ConFailed. When Open fails the object is kept,
// so the next call tries again. Null means no database now, and the callers give up their step.
// Call it with m_Lock held, since it changes m_con.
ISqlConnection* TChargeThread::Con() {
  if (m_con && m_con->IsOpen()) return m_con.get();
  if (!m_con && m_make) m_con = m_make();
  if (!m_con) return nullptr;
  if (!m_con->Open()) {
    OutErrorLog("加载Quarn数据库异常 TDBFuncThread.OpenSql : the game database cannot be opened");
    return nullptr;
  }
  return m_con.get();
}

// Closes the connection but keeps the object; the next Con() sees it closed and opens it again.
void TChargeThread::ConFailed() {
  if (m_con) m_con->Close();
}

void TChargeThread::OnBegin() {
  // The first sweep comes one full interval after the start, not at once.
  m_nextOldClaimSweep = static_cast<std::int64_t>(GetTickCount64()) + kOldClaimSweepMs;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (ISqlConnection* c = Con()) {
    // A probe: the claims are looked at only over a connection that answers. Otherwise it is
    // closed, and a later Con() tries anew.
    if (c->Exec("SELECT 1", {}) != TSqlStatus::Ok) {
      OutErrorLog("加载Quarn数据库异常 TDBFuncThread.OpenSql " + c->LastError());
      ConFailed();
    } else {
      RecoverClaims();
    }
  }
}

// Reports only and changes no row. The claims it names are offered again by TakeLeftClaims, when
// their role next asks for its list or logs on. The count covers the rows of the first query, not
// those drawn without a time.
std::size_t TChargeThread::RecoverClaims() {
  // OnBegin already holds this lock, so it has to be recursive.
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  ISqlConnection* c = Con();
  if (!c) return 0;
  std::size_t found = 0;
  for (std::int32_t kind : {0, 1}) {
    const char* table = kind == 1 ? "diypay" : "pay";
    const TSqlStatus st = c->Exec(
        "SELECT Id,sRoleId,Account,DrawTime,sGameOrder FROM " + c->Dialect().ReadTable(table) +
            " WHERE DrawOut=1 AND DrawLevel IN (?, ?)",
        {SqlInt(kClaimLevel), SqlInt(kAccountClaimLevel)}, [&](const TSqlRow& r) {
          const std::string line = StrFormat(
              "recharge order %lld (%s, order number %s) of role %s, account %s, claimed at %s, was not granted "
              "before the last stop (a grant marks it drawn with its credit): it is offered to its role again",
              static_cast<long long>(r.Int(0)), table, r.Text(4).c_str(), r.Text(1).c_str(), r.Text(2).c_str(),
              r.Text(3).c_str());
          OutErrorLog(line);
          MainOutMessage(line);
          ++found;
          return true;
        });
    if (st != TSqlStatus::Ok) {
      OutErrorLog(StrFormat("recharge: the claimed orders of %s cannot be read: %s", table, c->LastError().c_str()));
      if (st == TSqlStatus::Lost) ConFailed();
      continue;
    }
    // Drawn without a time: claimed by an earlier version, which noted no
    // grant anywhere (every mark and every claim of this one sets the
    // time). Whether it was granted cannot be told: the operator decides
    // (DrawOut=0 offers it again).
    c->Exec("SELECT Id,sRoleId,Account,sGameOrder FROM " + c->Dialect().ReadTable(table) +
                " WHERE DrawOut=1 AND DrawTime IS NULL",
            {}, [&](const TSqlRow& r) {
              const std::string line = StrFormat(
                  "recharge order %lld (%s, order number %s) of role %s, account %s is drawn without a time: claimed "
                  "by an earlier version of the server, which noted no grants; whether it was granted cannot be "
                  "told, so it is not offered again (set DrawOut=0 to offer it, or mark it drawn)",
                  static_cast<long long>(r.Int(0)), table, r.Text(3).c_str(), r.Text(1).c_str(), r.Text(2).c_str());
              OutErrorLog(line);
              MainOutMessage(line);
              return true;
            });
  }
  return found;
}

// Milliseconds until the next sweep, 0 when it is overdue: with the sweep at tick 10000, tick 9400
// gives 600 and tick 10500 gives 0.
std::int64_t TChargeThread::RunDueIn() {
  return std::max<std::int64_t>(0, m_nextOldClaimSweep - static_cast<std::int64_t>(GetTickCount64()));
}

void TChargeThread::OnRun() {
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  if (now < m_nextOldClaimSweep) return;
  // Set before the sweep, so one that throws waits a whole interval and is not repeated on the
  // next pass.
  m_nextOldClaimSweep = now + kOldClaimSweepMs;
  try {
    SettleOldClaims();
  } catch (const std::exception& e) {
    OutErrorLog("recharge: old claims", e);
  }
}

// Ids of the open tickets of one kind. The kinds are kept apart because the same Id can stand in
// both tables. The caller gets a copy, so m_claimMu is not held during its database work.
std::set<std::int64_t> TChargeThread::HeldIds(std::int32_t kind) {
  std::set<std::int64_t> held;
  {
    std::lock_guard<std::mutex> cg(m_claimMu);
    for (const auto& [t, cl] : m_claims)
      if (cl.kind == kind) held.insert(cl.ids.begin(), cl.ids.end());
  }
  return held;
}

// Reopens claims older than kOldClaimSecs that no open ticket and no m_payList entry covers. The
// rows are collected first and updated after the read has ended, so no UPDATE runs inside the
// query's row callback. The result counts the claims passed to GiveBack.
std::size_t TChargeThread::SettleOldClaims() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  ISqlConnection* c = Con();
  if (!c) return 0;
  const std::string before = SqlDateTime(GetUnixTime() - kOldClaimSecs);
  std::size_t settled = 0;
  for (std::int32_t kind : {0, 1}) {
    const char* table = kind == 1 ? "diypay" : "pay";
    std::vector<TClaim> old;
    const TSqlStatus st = c->Exec("SELECT Id,sRoleId,DrawLevel FROM " + c->Dialect().ReadTable(table) +
                                      " WHERE DrawOut=1 AND DrawLevel IN (?, ?) AND DrawTime IS NOT NULL AND DrawTime < ?",
                                  {SqlInt(kClaimLevel), SqlInt(kAccountClaimLevel), SqlText(before)},
                                  [&](const TSqlRow& r) {
                                    // One claim per row, so that each order is judged and given
                                    // back by itself, even where a role has several.
                                    TClaim cl{r.Text(1), kind, {r.Int(0)}, {}};
                                    if (r.Int(2) == kAccountClaimLevel) cl.accountWide.insert(r.Int(0));
                                    old.push_back(std::move(cl));
                                    return true;
                                  });
    if (st != TSqlStatus::Ok) {
      OutErrorLog(StrFormat("recharge: the old claims of %s cannot be read: %s", table, c->LastError().c_str()));
      if (st == TSqlStatus::Lost) ConFailed();
      return settled;
    }
    // A list's grant, or a grant on its way, settles those.
    const std::set<std::int64_t> held = HeldIds(kind);
    for (const TClaim& cl : old) {
      const std::int64_t id = cl.ids.front();
      if (held.count(id) != 0 || m_payList.Contains(id)) continue;
      OutErrorLog(StrFormat("recharge order %lld (%s) claimed for %s was not granted since its claim %lld days ago; "
                            "given back",
                            static_cast<long long>(id), table, cl.sUserID.c_str(),
                            static_cast<long long>(kOldClaimSecs / 86400)));
      GiveBack(cl, "claimed long ago and not granted");
      ++settled;
    }
  }
  return settled;
}

// Appends the role's claimed orders that nothing in this process still handles, so they can be
// listed again without a new claim. An nLevel below 0 means the caller knows no level; `paid` is
// then not looked at.
void TChargeThread::TakeLeftClaims(const std::string& sUserID, std::int32_t kind, std::int64_t nLevel,
                                   const std::set<std::string>& paid, std::vector<TOrderRow>& rows) {
  std::vector<TOrderRow> claimed;
  // With an empty id the query would match claimed rows that name no role.
  if (sUserID.empty() || !ReadOrders("sRoleId=?", sUserID, kind, true, claimed)) return;
  const std::set<std::int64_t> held = HeldIds(kind);
  for (TOrderRow& o : claimed) {
    // These may still be granted through their first list; listing them a second time could grant
    // them twice.
    if (held.count(o.id) != 0 || m_payList.Contains(o.id)) continue;
    if (nLevel >= 0 && paid.count(PayJournalEntry(kind, o.id)) != 0) {
      OutDataLogF("recharge order %lld (%s) of %s: the record its log-on loaded notes its grant (an earlier version's "
                  "note); marked drawn now",
                  static_cast<long long>(o.id), kind == 1 ? "diypay" : "pay", sUserID.c_str());
      // The order is left out of the list whether or not this mark succeeds, because its grant is
      // already noted.
      PayUpdateID(sUserID, nLevel, o.id, 1, kind);
      continue;
    }
    rows.push_back(std::move(o));
  }
}

// Asked before the first Claim: without settings the open orders stay open and the left claims
// stay claimed. No rows means nothing to hold back, so that is true without a message.
bool TChargeThread::MayClaim(const std::string& sUserID, std::size_t rows) {
  if (rows == 0 || m_host.HasRechargeConfig()) return true;
  OutErrorLog(StrFormat("recharge: %zu paid orders of %s are not claimed: no recharge settings are loaded "
                        "(TBL_CONFIG recharge_config); they wait for the settings",
                        rows, sUserID.c_str()));
  return false;
}

// Uses m_con directly, so Con() must have returned a connection before.
std::string TChargeThread::TableOf(std::int32_t kind) {
  return m_con->Dialect().Table(kind == 1 ? "diypay" : "pay");
}

// Appends the matching rows, open or claimed. `where` goes into the statement as text, so it must
// be a fixed condition with one `?`; the outside value goes in `value`, which is bound. On false,
// `rows` may hold part of the result and must not be used.
bool TChargeThread::ReadOrders(const std::string& where, const std::string& value, std::int32_t kind,
                               bool claimed, std::vector<TOrderRow>& rows) {
  ISqlConnection* c = Con();
  if (!c) return false;
  const std::string sql = "SELECT Id,ProductId,Gold,CreateTime,nExtid,sGameOrder,sRoleId,DrawLevel FROM " +
                          c->Dialect().ReadTable(kind == 1 ? "diypay" : "pay") + " WHERE " + where +
                          (claimed ? " AND DrawOut=1 AND DrawLevel IN (?, ?)" : " AND DrawOut=0");
  if (!claimed) OutDataLog("查询充值订单， PayList strsql=" + sql);
  // The order follows the placeholders: the value of `where` first, then the two claim levels.
  std::vector<TSqlValue> params{SqlText(value)};
  if (claimed) {
    params.push_back(SqlInt(kClaimLevel));
    params.push_back(SqlInt(kAccountClaimLevel));
  }
  const TSqlStatus st = c->Exec(sql, params, [&](const TSqlRow& r) {
    TOrderRow o;
    o.id = r.Int(0);
    o.productId = r.Int(1);
    o.gold = r.Int(2);
    o.createTime = ChargeDateToUnix(r.Text(3));
    o.extId = r.Int(4);
    o.sOrder = r.Text(5);
    o.sRole = r.Text(6);
    o.accountWide = claimed && r.Int(7) == kAccountClaimLevel;
    rows.push_back(std::move(o));
    return true;
  });
  if (st != TSqlStatus::Ok) {
    OutErrorLog("PayList.FQuery.Open " + c->LastError());
    if (st == TSqlStatus::Lost) ConFailed();
    return false;
  }
  return true;
}

// True only when this call moved the row from open to claimed. The test and the change are one
// UPDATE, so of two lists or servers after the same order just one sees a changed row; the other
// gets false and leaves the order out.
bool TChargeThread::Claim(std::int32_t kind, const TOrderRow& row, const std::string& sUserID) {
  ISqlConnection* c = Con();
  if (!c) return false;
  const std::int64_t id = row.id;
  const std::string table = TableOf(kind);
  // The order number is the unit of exactly once: a row whose number
  // another row has drawn already is refused, in the same statement.
  std::int64_t changed = 0;
  // The UPDATE writes the role into sRoleId, so the claim level is what still tells an account
  // order from a role's own. Example: rows 10 and 11 are open with the same order number. Claiming
  // 10 sets its DrawOut to 1; the claim of 11 then finds 10 in the subquery and changes nothing.
  // Rows with an empty order number skip this check.
  const TSqlStatus st = c->Exec(
      "UPDATE " + table + " SET DrawOut=1,DrawLevel=?,DrawTime=?,sRoleId=? WHERE Id=? AND DrawOut=0"
      " AND (sRoleId=? OR sRoleId='' OR sRoleId IS NULL)"
      " AND NOT EXISTS (SELECT 1 FROM " + table + " d WHERE d.sGameOrder=? AND d.sGameOrder<>'' AND d.Id<>?"
      " AND d.DrawOut<>0)",
      {SqlInt(row.sRole.empty() ? kAccountClaimLevel : kClaimLevel), SqlText(SqlDateTime(GetUnixTime())),
       SqlText(sUserID), SqlInt(id), SqlText(sUserID),
       SqlText(row.sOrder), SqlInt(id)},
      {}, &changed);
  if (st != TSqlStatus::Ok) {
    OutErrorLog(StrFormat("recharge order %lld cannot be claimed: %s", static_cast<long long>(id),
                          c->LastError().c_str()));
    if (st == TSqlStatus::Lost) ConFailed();
    return false;
  }
  if (changed != 1) {
    // Drawn meanwhile by another list or server, or a second row of an
    // order number already drawn: said when it is the latter.
    std::int64_t first = 0;
    if (!row.sOrder.empty())
      c->Exec("SELECT Id FROM " + table + " WHERE sGameOrder=? AND Id<>? AND DrawOut<>0",
              {SqlText(row.sOrder), SqlInt(id)}, [&](const TSqlRow& r) {
                first = r.Int(0);
                // One drawn row is enough for the message.
                return false;
              });
    if (first != 0)
      OutErrorLog(StrFormat("recharge order %lld (%s) refused: its order number %s was drawn already as order %lld",
                            static_cast<long long>(id), kind == 1 ? "diypay" : "pay", row.sOrder.c_str(),
                            static_cast<long long>(first)));
    return false;
  }
  OutDataLogF("recharge order %lld (%s) claimed for %s", static_cast<long long>(id), kind == 1 ? "diypay" : "pay",
              sUserID.c_str());
  return true;
}

// Puts claimed orders back to open. It takes m_Lock itself because DropTicket and GiveBackUser
// call it without. Each order has its own UPDATE, so one failure does not keep the others claimed.
void TChargeThread::GiveBack(const TClaim& cl, const char* why) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  ISqlConnection* c = Con();
  for (std::int64_t id : cl.ids) {
    // Only a claim goes back, never a granted order; an order of the whole
    // account is freed for the account again.
    std::int64_t changed = 0;
    // The claim wrote a role into such a row. If it stayed there, PayListEx would drop the order
    // for the account's other roles.
    const bool wide = cl.accountWide.count(id) != 0;
    // No connection counts as Lost, so each order that stays claimed is still logged.
    const TSqlStatus st =
        c ? c->Exec("UPDATE " + TableOf(cl.kind) + " SET DrawOut=0,DrawLevel=0,DrawTime=NULL" +
                        (wide ? ",sRoleId=''" : "") + " WHERE Id=? AND DrawOut=1 AND DrawLevel IN (?, ?)",
                    {SqlInt(id), SqlInt(kClaimLevel), SqlInt(kAccountClaimLevel)}, {}, &changed)
          : TSqlStatus::Lost;
    if (st == TSqlStatus::Ok)
      OutDataLogF("recharge order %lld of %s given back (%s)", static_cast<long long>(id), cl.sUserID.c_str(), why);
    else
      OutErrorLog(StrFormat("recharge order %lld of %s cannot be given back (%s); it stays drawn",
                            static_cast<long long>(id), cl.sUserID.c_str(), why));
  }
}

// Files the claim under a new ticket and passes the list to the host. When the host does not take
// it, the ticket is dropped and the orders are open again.
void TChargeThread::Offer(const std::string& sUserID, std::int32_t kind, const std::string& sLogHead, TClaim claim,
                          const std::string& list) {
  std::uint64_t ticket = 0;
  {
    // The ticket is stored before the list is queued, so a SettleTicket that comes at once finds
    // it. The lock ends before the host is called.
    std::lock_guard<std::mutex> g(m_claimMu);
    ticket = m_nextTicket++;
    m_claims[ticket] = std::move(claim);
  }
  std::string sCharName;
  if (m_host.QueuePayList(sUserID, kind, ticket, list, sCharName)) {
    OutDataLog(StrFormat("%s查询充值订单，%s userid：%s，列表：%s", sLogHead.c_str(), sCharName.c_str(),
                         sUserID.c_str(), list.c_str()));
    return;
  }
  OutDataLog(StrFormat("%s查询充值订单，userid：%s，玩家离线", sLogHead.c_str(), sUserID.c_str()));
  DropTicket(ticket);
}

// Lists one role's orders of one table: first its left claims, then the open orders it can claim
// now. Nothing is claimed until the reads and the settings check have passed.
void TChargeThread::PayList(const std::string& sRoleId, std::int32_t kind) {
  try {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    std::vector<TOrderRow> rows;
    if (!ReadOrders("sRoleId=?", sRoleId, kind, false, rows)) return;
    // Its claims a stop or a refused grant left: never granted, listed again.
    std::vector<TOrderRow> left;
    // No log-on record comes with this request, hence level -1 and an empty `paid`.
    TakeLeftClaims(sRoleId, kind, -1, {}, left);
    if (rows.empty() && left.empty()) return;
    if (!MayClaim(sRoleId, rows.size() + left.size())) return;
    nlohmann::json list = nlohmann::json::array();
    TClaim cl{sRoleId, kind, {}, {}};
    // These are claimed already and must not go through Claim, which takes open rows only and
    // would refuse them.
    for (const TOrderRow& o : left) {
      cl.ids.push_back(o.id);
      if (o.accountWide) cl.accountWide.insert(o.id);
      // Entries are read by position, so the order of the fields is part of the format. The sixth
      // is 0 here and 1 in PayListEx, whose entries also end without the order number.
      list.push_back({o.id, o.productId, o.gold, o.createTime, o.extId, 0, o.sOrder});
    }
    for (const TOrderRow& o : rows) {
      // An order that another list or server took first is left out; the rest go on.
      if (!Claim(kind, o, sRoleId)) continue;
      cl.ids.push_back(o.id);
      list.push_back({o.id, o.productId, o.gold, o.createTime, o.extId, 0, o.sOrder});
    }
    if (cl.ids.empty()) {
      OutDataLog(StrFormat("查询充值订单，userid：%s，订单为空", sRoleId.c_str()));
      return;
    }
    Offer(sRoleId, kind, "", std::move(cl), list.dump());
  } catch (const std::exception& e) {
    OutErrorLog("PayList", e);
  }
}

// The list for a log-on: a JSON object with the role (uid), the account (uaccount) and, if
// present, the level and the noted grants. Orders are read by account, so those bound to no role
// yet are found as well, and the role that logs on claims them.
void TChargeThread::PayListEx(const std::string& sJson) {
  if (sJson.empty()) return;
  try {
    // Parsing without exceptions gives a discarded value for bad text; that is no object and ends
    // the call here.
    const nlohmann::json j = nlohmann::json::parse(sJson, nullptr, false);
    if (!j.is_object()) return;
    // A missing key or a value of another type reads as empty text.
    auto text = [&j](const char* k) {
      const auto it = j.find(k);
      return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string uid = text("uid"), account = text("uaccount");
    std::int64_t level = -1;
    if (const auto it = j.find("level"); it != j.end() && it->is_number_integer()) level = it->get<std::int64_t>();
    // The grants an earlier version noted in the record the log-on loaded.
    std::set<std::string> paid;
    if (const auto it = j.find("paid"); it != j.end() && it->is_array())
      for (const nlohmann::json& e : *it)
        if (e.is_string()) paid.insert(e.get<std::string>());
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // Both tables, each its own list: `diypay` orders are offered beside `pay` ones.
    for (std::int32_t kind : {0, 1}) {
      std::vector<TOrderRow> rows;
      // A table that cannot be read is passed over, and the other one is still tried.
      if (!ReadOrders("Account=?", account, kind, false, rows)) continue;
      std::erase_if(rows, [&uid](const TOrderRow& o) { return !o.sRole.empty() && o.sRole != uid; });  // other roles'
      // The role's claims a stop or a refused grant left: listed again.
      std::vector<TOrderRow> again;
      TakeLeftClaims(uid, kind, level, paid, again);
      if (rows.empty() && again.empty()) continue;
      if (!MayClaim(uid, rows.size() + again.size())) continue;  // the claims stay for the next log-on
      nlohmann::json list = nlohmann::json::array();
      TClaim cl{uid, kind, {}, {}};
      for (const TOrderRow& o : again) {
        cl.ids.push_back(o.id);
        if (o.accountWide) cl.accountWide.insert(o.id);
        list.push_back({o.id, o.productId, o.gold, o.createTime, o.extId, 1});
      }
      for (const TOrderRow& o : rows) {
        if (!Claim(kind, o, uid)) continue;
        cl.ids.push_back(o.id);
        // `o` holds the role as read before the claim, so empty still means an account order here.
        // GiveBack needs this to clear the role again.
        if (o.sRole.empty()) cl.accountWide.insert(o.id);
        list.push_back({o.id, o.productId, o.gold, o.createTime, o.extId, 1});
      }
      if (cl.ids.empty()) {
        OutDataLog(StrFormat("PayListEx 查询充值订单，userid：%s，订单为空", uid.c_str()));
        continue;
      }
      Offer(uid, kind, "PayListEx ", std::move(cl), list.dump());
    }
  } catch (const std::exception& e) {
    OutErrorLog("PayList", e);
  }
}

// Marks an order drawn by its Id alone, whatever state the row is in; the statement of
// PayGrantMarkSql, by contrast, touches a claim only. With nRoleFlag 1 the role is written too.
// Failures are logged and not returned.
void TChargeThread::PayUpdateID(const std::string& sUserID, std::int64_t nLevel, std::int64_t nOrderId,
                                std::int32_t nRoleFlag, std::int32_t kind) {
  try {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    ISqlConnection* c = Con();
    if (!c) return;
    const std::string now = SqlDateTime(GetUnixTime());
    const std::string head = "UPDATE " + TableOf(kind) + " SET DrawOut=1,DrawLevel=?,DrawTime=?";
    const TSqlStatus st =
        nRoleFlag == 1
            ? c->Exec(head + ",sRoleId=? WHERE Id=?", {SqlInt(nLevel), SqlText(now), SqlText(sUserID), SqlInt(nOrderId)})
            : c->Exec(head + " WHERE Id=?", {SqlInt(nLevel), SqlText(now), SqlInt(nOrderId)});
    if (st != TSqlStatus::Ok) {
      // The order stays as it was (a claim is offered again).
      OutErrorLog(StrFormat("Pay_Update_Id order %lld: %s", static_cast<long long>(nOrderId), c->LastError().c_str()));
      if (st == TSqlStatus::Lost) ConFailed();
      return;
    }
    OutDataLog(StrFormat("更新充值订单成功，userid：%s id：%lld", sUserID.c_str(), static_cast<long long>(nOrderId)));
    // Removed after the mark has succeeded: an id gone from the list while its row still carries a
    // claim level could be listed again or given back.
    m_payList.Remove(nOrderId);
  } catch (const std::exception& e) {
    OutErrorLog("Pay_Update_Id", e);
  }
}

// Reads the first row of the settings table and passes the decoded text to the host. True means
// that a row was read, even when its text was malformed and the host kept its old settings. The
// broadcast also follows a failed read, but not a missing connection, which returns early.
bool TChargeThread::LoadReChargeConfig(bool boBroadcast) {
  bool found = false;
  try {
    // This lock ends with the try block, so the broadcast below runs without it.
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    ISqlConnection* c = Con();
    if (!c) return false;
    std::string sStart, sRaw;
    const TSqlStatus st = c->Exec("SELECT StartTime,recharge_config FROM " + c->Dialect().ReadTable("TBL_CONFIG"), {},
                                  [&](const TSqlRow& r) {
                                    found = true;
                                    sStart = r.Text(0);
                                    sRaw = r.Text(1);
                                    return false;
                                  });
    if (st != TSqlStatus::Ok) {
      OutErrorLog("LoadReChargeConfig: " + c->LastError());
      if (st == TSqlStatus::Lost) ConFailed();
      // The row callback may have set it before the query failed.
      found = false;
    } else if (found) {
      m_sStartTime = sStart;
      OutDebugLog(" LoadReChargeConfig temstr " + sRaw);
      std::string decoded;
      if (UnicodeToChinese(sRaw, decoded)) {
        m_host.SetRechargeConfig(decoded);
        OutDebugLog(" LoadReChargeConfig g_DbConfig.StartTime " + decoded);
      } else {
        OutErrorLog("LoadReChargeConfig: recharge_config holds a malformed \\u escape; the settings stay as they were");
      }
    }
  } catch (const std::exception& e) {
    OutErrorLog("LoadReChargeConfig", e);
  }
  if (boBroadcast) m_host.BroadcastRechargeConfig();
  return found;
}

// Hands over a ticket's orders once. A second call, or one after the ticket was dropped, returns
// false and leaves `out` alone; its orders are then not the caller's to grant. From here on
// HeldIds no longer covers the ids, and only an entry in m_payList keeps them from being listed
// again or swept.
bool TChargeThread::SettleTicket(std::uint64_t ticket, TSettled& out) {
  std::lock_guard<std::mutex> g(m_claimMu);
  auto it = m_claims.find(ticket);
  if (it == m_claims.end()) return false;
  out.ids = std::move(it->second.ids);
  out.accountWide = std::move(it->second.accountWide);
  m_claims.erase(it);
  return true;
}

// Gives back the orders of a ticket that is still open; one already settled or dropped is ignored.
// The claim is moved out first because GiveBack takes m_Lock: HeldIds and Offer take m_claimMu
// with m_Lock held, and the opposite order here could deadlock.
void TChargeThread::DropTicket(std::uint64_t ticket) {
  TClaim cl;
  {
    std::lock_guard<std::mutex> g(m_claimMu);
    auto it = m_claims.find(ticket);
    if (it == m_claims.end()) return;
    cl = std::move(it->second);
    m_claims.erase(it);
  }
  GiveBack(cl, "the list was not handled");
}

// A player can have several open tickets, such as one for each table. They are all collected under
// m_claimMu and given back after it is released, for the same lock order as in DropTicket.
void TChargeThread::GiveBackUser(const std::string& sUserID) {
  std::vector<TClaim> back;
  {
    std::lock_guard<std::mutex> g(m_claimMu);
    for (auto it = m_claims.begin(); it != m_claims.end();) {
      if (it->second.sUserID == sUserID) {
        back.push_back(std::move(it->second));
        it = m_claims.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const TClaim& c : back) GiveBack(c, "the player left before the list was handled");
}

// Returns a copy, since LoadReChargeConfig can replace the text at any time. The lock is the one
// for database work, so the call may wait for a running query.
std::string TChargeThread::StartTime() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return m_sStartTime;
}

std::size_t TChargeThread::OpenTickets() const {
  std::lock_guard<std::mutex> g(m_claimMu);
  return m_claims.size();
}

// Owns pParam from the first line, so the message is freed on each path, including unknown idents
// and exceptions. It must be null or a TThreadMsg made with new.
void TChargeThread::OnMsg(std::uint32_t wParam, std::uint64_t lParam, void* pParam) {
  std::unique_ptr<TThreadMsg> msg(static_cast<TThreadMsg*>(pParam));
  try {
    switch (static_cast<std::int32_t>(wParam)) {
      case TM_PAYLIST:
        if (msg) PayList(msg->sParam, 0);
        break;
      case TM_DIYPAYLIST:
        if (msg) PayList(msg->sParam, 1);
        break;
      case TM_CHARGECHECK:
        if (msg) PayListEx(msg->sParam);
        break;
      // In the message, sParam is the role, nParam the level and nPlayer the order id; lParam
      // carries the role flag, and the ident picks the table.
      case TM_PAYUPDATE_ID:
      case TM_DIYPAYUPDATE_ID:
        if (msg)
          PayUpdateID(msg->sParam, msg->nParam, msg->nPlayer, static_cast<std::int32_t>(lParam),
                      wParam == static_cast<std::uint32_t>(TM_DIYPAYUPDATE_ID) ? 1 : 0);
        break;
      case TM_LOADRECHAREGCONFIG:
        // Needs no message: lParam other than 0 asks for the broadcast.
        LoadReChargeConfig(lParam != 0);
        break;
      case static_cast<std::int32_t>(kChargeGiveBackUser):
        if (msg) GiveBackUser(msg->sParam);
        break;
      case static_cast<std::int32_t>(kChargeDropTicket):
        DropTicket(lParam);
        break;
      case static_cast<std::int32_t>(kChargeGiveBackOrder):
        if (msg) {
          // Here lParam is the kind, nPlayer the order id, and nParam other than 0 marks an order
          // of the whole account.
          TClaim cl{msg->sParam, static_cast<std::int32_t>(lParam), {msg->nPlayer}, {}};
          if (msg->nParam != 0) cl.accountWide.insert(msg->nPlayer);
          GiveBack(cl, "not granted from its list");
        }
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    OutErrorLog("TChargeThread.OnMsg", e);
  }
}

void TChargeThread::OnDropped(std::uint32_t wParam, std::uint64_t lParam, void* pParam) {
  (void)lParam;
  // Takes ownership as OnMsg does, so a message that is never handled is freed too. Only a lost
  // mark is logged.
  std::unique_ptr<TThreadMsg> msg(static_cast<TThreadMsg*>(pParam));
  if (msg && (wParam == static_cast<std::uint32_t>(TM_PAYUPDATE_ID) ||
              wParam == static_cast<std::uint32_t>(TM_DIYPAYUPDATE_ID)))
    OutErrorLogF("recharge order %lld of %s is not marked drawn: the recharge worker has stopped; it stays as it "
                 "was",
                 static_cast<long long>(msg->nPlayer), msg->sParam.c_str());
}

// ---- the grant's mark ----

TPayMarkSql PayGrantMarkSql(const TSqlDialect& d, std::int32_t kind, std::int64_t nOrderId, std::int64_t nLevel,
                            std::int32_t nRoleFlag, const std::string& sUserID, std::int64_t nowUnix) {
  // Only builds the statement; the caller runs it. The WHERE asks for a claim held by this very
  // role, so an order given back or claimed by another role changes no row, and the changed count
  // tells whether the mark took hold.
  TPayMarkSql m;
  m.sql = "UPDATE " + d.Table(kind == 1 ? "diypay" : "pay") + " SET DrawOut=1,DrawLevel=?,DrawTime=?" +
          (nRoleFlag == 1 ? ",sRoleId=?" : "") + " WHERE Id=? AND DrawOut=1 AND DrawLevel IN (?, ?) AND sRoleId=?";
  // The values follow the placeholders: level, time, the role if the flag is 1, order id, both
  // claim levels, role. That makes seven with the flag and six without.
  m.params = {SqlInt(nLevel), SqlText(SqlDateTime(nowUnix))};
  if (nRoleFlag == 1) m.params.push_back(SqlText(sUserID));
  m.params.push_back(SqlInt(nOrderId));
  m.params.push_back(SqlInt(TChargeThread::kClaimLevel));
  m.params.push_back(SqlInt(TChargeThread::kAccountClaimLevel));
  m.params.push_back(SqlText(sUserID));
  return m;
}

// ---- the slot ----

void TChargeSlot::Set(std::shared_ptr<TChargeThread> worker) {
  std::lock_guard<std::mutex> g(m_mu);
  m_worker = std::move(worker);
}

std::shared_ptr<TChargeThread> TChargeSlot::Get() const {
  std::lock_guard<std::mutex> g(m_mu);
  // The shared pointer is copied under the lock, so a worker in use stays alive even if Release
  // empties the slot meanwhile.
  return m_worker;
}

// False when the slot is empty; the message is then freed here. True means handed to the worker,
// not that it was carried out.
bool TChargeSlot::Post(std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TThreadMsg> msg) const {
  std::shared_ptr<TChargeThread> w = Get();
  if (!w) return false;
  // release() passes ownership to the worker, where OnMsg or OnDropped takes it up again.
  w->PostMsg(ident, lParam, msg.release());
  return true;
}

void TChargeSlot::Release() {
  std::shared_ptr<TChargeThread> w;
  {
    std::lock_guard<std::mutex> g(m_mu);
    // The slot is emptied under the lock and the worker stopped outside it, so other threads' Post
    // returns false at once and does not wait for the stop.
    w.swap(m_worker);
  }
  if (w) w->Stop();
}

}  // namespace quarn
