// The game-log client's entry points (callers' threads) and its worker.
#include "links/gamelog/ClientLogger.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/TimeHelpers.h"
#include "links/gamelog/LogIdents.h"
#include "links/gamelog/LogManage.h"

namespace quarn {

// Turns game events into text entries and hands them from the calling threads to a worker that
// sends them on. Entry points copy what they need out of the passed objects and post either a
// field record, which the worker later formats as JSON, or a finished entry holding SQL or a bare
// ident. Both kinds of entry have the same form, an ident of at least five digits followed by GBK
// text, and the same size limit. Start opens the gate for posts and Shutdown closes it before
// stopping the worker. A mutex orders posts against that stop, and ownership of each accepted post
// passes through the queue as a raw pointer.
std::atomic<TClientLogger*> g_Quarnlog{nullptr};

namespace {

// The NPC memo's share of a record, in GBK bytes.
constexpr std::size_t kNpcMemoBytes = 20;

// Every "," of a text becomes the full-width "，" (the log server splits on
// commas).
std::string ClientLoggerWideCommas(const std::string& s) {
  // Text without a comma is copied as it is. Otherwise each comma grows from one byte to the three
  // UTF-8 bytes EF BC 8C, so "a,b" goes from 3 bytes to 5 and the 8 spare bytes cover four commas.
  // Scanning byte by byte is sound in UTF-8, because the comma's byte does not occur inside a
  // multi-byte character.
  if (s.find(',') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    if (c == ',')
      out += "\xEF\xBC\x8C";
    else
      out += c;
  }
  return out;
}

// Appends the text as a quoted JSON string. It works on the UTF-8 bytes, before LogEntryBytes
// converts to GBK. That order matters: the second byte of a GBK character can equal the
// backslash's code, and escaping after the conversion would split such characters.
void ClientLoggerJsonText(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20. As
    // unsigned values they reach the last branch and are copied unchanged.
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Writes the separator and the key. The caller keeps one flag per object, starting at true, so the
// comma is left out only before the first member. The key is not escaped, so it must be a plain
// literal without quotes or backslashes.
void ClientLoggerJsonKey(std::string& out, bool& first, const char* key) {
  if (!first) out += ',';
  first = false;
  out += '"';
  out += key;
  out += "\":";
}

void ClientLoggerJsonStr(std::string& out, bool& first, const char* key, std::string_view v) {
  ClientLoggerJsonKey(out, first, key);
  ClientLoggerJsonText(out, v);
}

// Writes the number without quotes. The 64-bit parameter lets the wide money amounts and the
// 32-bit fields share one path.
void ClientLoggerJsonInt(std::string& out, bool& first, const char* key, std::int64_t v) {
  ClientLoggerJsonKey(out, first, key);
  out += std::to_string(v);
}

enum class TDetailSet { None, Short, Long };

// Picks the extra player fields from the record kind and the configured bit mask. Bit 1 switches
// login, treasure, guild, item and gold records; bit 2 switches act records. With a mask of 2 an
// act record gets the short set and an item record gets nothing; with 3 the item record gets the
// long set as well. Kinds not listed here never carry details.
TDetailSet ClientLoggerDetailSet(std::uint32_t kind, std::int32_t bury) {
  switch (kind) {
    case tlog_login:
    case tlog_treasure:
    case tlog_guild: return (bury & 1) ? TDetailSet::Short : TDetailSet::None;
    case tlog_item:
    case tlog_gold: return (bury & 1) ? TDetailSet::Long : TDetailSet::None;
    case tlog_act: return (bury & 2) ? TDetailSet::Short : TDetailSet::None;
    default: return TDetailSet::None;
  }
}

void ClientLoggerFailed(const char* what, const std::exception& e) { OutErrorLog(what, e); }

// The related object of the item and gold records.
struct TRelated {
  std::string sRelated, sNpcMsg, sLabel;
  std::int32_t nRX = 0, nRY = 0;
};
// Gathers what an item or gold record says about the other party. If that object is not live, just
// the caller's label survives and the name, position and memo keep their empty or zero defaults.
TRelated ClientLoggerRelated(const TLogObj& toObj, const std::string& sLabel) {
  TRelated r;
  r.sLabel = sLabel;
  if (!toObj.boLive) return r;
  r.sRelated = toObj.sName;
  r.nRX = toObj.nX;
  r.nRY = toObj.nY;
  if (toObj.boNpc) {
    // The cut is counted in GBK bytes, the encoding in which the entry leaves, not in the UTF-8
    // bytes held here.
    r.sNpcMsg = std::string(CutGbk(toObj.sMemo, kNpcMemoBytes));
    // A label given by the caller wins; the NPC's first label only fills an empty one.
    if (r.sLabel.empty()) r.sLabel = toObj.sFirstLabel;
  }
  return r;
}

// The gate for the acting object in most entry points: dummies and objects that are not live leave
// no record.
bool ClientLoggerRecordable(const TLogObj& o) { return o.boLive && !o.boDummy; }

}  // namespace

// Copies the player's data on the calling thread, so that the worker can format the record later
// without touching the game object. For anything but a live player boSet is left as the struct's
// default and the other members are not filled, which LogRecordJson reads as having no details to
// write.
TLogDetails LogDetailsOf(const TLogObj& p) {
  TLogDetails d;
  if (!p.boLive || !p.boPlayer) return d;
  d.boSet = true;
  d.sUserID = p.sUserID;
  d.sName = p.sName;
  d.sAccount = p.sAccount;
  d.sDevice = p.sDevice;
  d.sChannel = p.sChannel;
  d.sIPaddr = p.sIPaddr;
  d.nRoleAtt = p.nRoleAtt;
  d.nLevel = p.nLevel;
  d.nReLevel = p.nReLevel;
  d.nJob = p.nJob;
  return d;
}

// Builds one flat JSON object: first the record's fields in the order they were added, then the
// player details if they apply. The order is therefore set by the entry points, and a record
// without fields or details gives "{}". Keys are not checked for duplicates, so a new field must
// not reuse a detail key.
std::string LogRecordJson(const TLogRecord& rec, const TLogJsonCtx& ctx) {
  std::string out;
  out.reserve(512);
  out += '{';
  bool first = true;
  for (const TLogField& f : rec.Fields) {
    if (f.Type == TLogField::Str)
      ClientLoggerJsonStr(out, first, f.sKey, f.sValue);
    else
      ClientLoggerJsonInt(out, first, f.sKey, f.nValue);
  }
  const TDetailSet set = ClientLoggerDetailSet(rec.nKind, ctx.nLogCustBury);
  const TLogDetails& d = rec.Details;
  // All three must hold: the kind is switched on in the configuration, the record holds a snapshot
  // of a player, and that player was found online when the worker handled the record.
  if (set != TDetailSet::None && d.boSet && ctx.boOnline) {
    const bool boLong = set == TDetailSet::Long;
    ClientLoggerJsonStr(out, first, "appid", ctx.sLogAppid);
    ClientLoggerJsonStr(out, first, "device", d.sDevice);
    ClientLoggerJsonStr(out, first, "channel", d.sChannel);
    ClientLoggerJsonStr(out, first, "ip", d.sIPaddr);
    ClientLoggerJsonInt(out, first, "role_att", d.nRoleAtt);
    // The long set adds the role's id, name and level here, and the server id and account further
    // down. The two sets share one sequence, so moving a line changes the key order of both.
    if (boLong) {
      ClientLoggerJsonStr(out, first, "role_id", d.sUserID);
      ClientLoggerJsonStr(out, first, "role_name", d.sName);
      ClientLoggerJsonInt(out, first, "role_level", d.nLevel);
    }
    ClientLoggerJsonInt(out, first, "role_relevel", d.nReLevel);
    ClientLoggerJsonStr(out, first, "job_name", GetjobName(d.nJob));
    ClientLoggerJsonInt(out, first, "job_id", d.nJob);
    if (boLong) ClientLoggerJsonInt(out, first, "servid", ctx.nServerId);
    ClientLoggerJsonStr(out, first, "server_name", ctx.sRegionServerName);
    if (boLong) ClientLoggerJsonStr(out, first, "saccount", d.sAccount);
  }
  out += '}';
  return out;
}

// Puts the ident in front of the payload, padded with zeros to at least five digits: ident 42 with
// payload "{}" gives "00042{}". The prefix is plain ASCII and needs no conversion. Callers check
// the size of this result, so the entry limit counts the prefix and the GBK bytes, not the UTF-8
// length.
std::string LogEntryBytes(std::int32_t nIdent, std::string_view payloadUtf8) {
  char head[16];
  // A 32-bit value needs at most a sign, ten digits and a terminator, which fits in 16 bytes.
  std::snprintf(head, sizeof head, "%.5d", static_cast<int>(nIdent));
  std::string gbk = Utf8ToGbk(payloadUtf8);
  std::string out;
  out.reserve(5 + gbk.size());
  out += head;
  out += gbk;
  return out;
}

// Makes a SQL string literal by adding the outer quotes and doubling each inner one, so O'Neil
// becomes 'O''Neil' and an empty text becomes ''. The argument must be raw text; passing an
// already quoted one would quote it twice.
std::string LogSqlText(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '\'';
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// The result already has its single quotes. The SQL builders therefore paste it in directly,
// without LogSqlText, and in JSON records the quotes are part of the dCreateTime value.
std::string LogTimeStamp() { return "'" + DateTimeToText(UnixToLocalDateTime(GetUnixTime())) + "'"; }

// ---- the object ----

TClientLogger::TClientLogger() : TThreadPool(1, 1) { SetThreadName("Quarnlog"); }

// The worker has to be stopped while the mutex, the sink and the connection still exist, because
// members are destroyed as soon as this body ends.
TClientLogger::~TClientLogger() { Shutdown(); }

// A second call does nothing, so the counters are not reset under running logins. The flag is set
// before StartRun because OnBegin reads it on the worker to decide whether to create the
// connection.
void TClientLogger::Start() {
  if (m_started) return;
  m_started = true;
  m_OnlinePlayerCount.store(0);
  m_RealOLCount.store(0);
  m_accepting.store(true, std::memory_order_release);
  StartRun();
}

void TClientLogger::Shutdown() {
  {
    // The lock covers just the change of the flag. It is released before Stop, so a caller waiting
    // to post can get in, see the closed gate and leave instead of being held up during the drain.
    std::lock_guard<std::mutex> g(m_postMu);
    m_accepting.store(false, std::memory_order_release);
  }
  Stop();
}

// A post and the stop exclude each other, so nothing is queued behind the
// stop message (where nobody would ever free it).
void TClientLogger::PostRecord(std::unique_ptr<TLogRecord> rec) {
  // Kind and ident are read out first because release() empties the pointer, and the order in
  // which call arguments are evaluated is not fixed.
  const std::uint32_t kind = rec->nKind;
  // Going through the unsigned 32-bit type keeps the upper half zero for a negative ident: -1
  // travels as 0xFFFFFFFF, and OnMsg casts it back to -1.
  const std::uint64_t ident = static_cast<std::uint64_t>(static_cast<std::uint32_t>(rec->nIdent));
  std::lock_guard<std::mutex> g(m_postMu);
  // This check under the lock is the one that counts; those in the entry points merely save work.
  // When it refuses, the unique_ptr still owns the record and frees it.
  if (!Accepting()) return;
  PostMsg(kind, ident, rec.release());
}

// The string moves to the heap because the queue carries a bare pointer. OnMsg takes it back into
// a unique_ptr, while a refused entry is freed here.
void TClientLogger::PostEntry(std::string entry) {
  auto owned = std::make_unique<std::string>(std::move(entry));
  std::lock_guard<std::mutex> g(m_postMu);
  if (!Accepting()) return;
  PostMsg(kLogMsgEntry, 0, owned.release());
}

void TClientLogger::OnBegin() {
  // A worker that was never started (the cross server) opens nothing.
  if (m_started && !m_sink) m_LogManage = std::make_unique<TLogManage>(Host, Port);
}

// Gives unsent entries a limited time to go out, then drops what remains and logs the count. There
// is nothing to drain when a sink is set or the worker was never started, since no connection was
// made.
void TClientLogger::OnEnd() {
  if (!m_LogManage) return;
  const std::size_t left = m_LogManage->DrainFor(kStopDrainMs);
  if (left > 0) OutErrorLogF("TClientLogger: %zu game-log entries not sent at the stop (dropped)", left);
  m_LogManage.reset();
}

void TClientLogger::OnRun() {
  if (m_LogManage) m_LogManage->run();
}

// A sink takes precedence over the connection. With neither of them the entry is simply dropped.
void TClientLogger::Deliver(std::string&& entry) {
  if (m_sink)
    m_sink(std::move(entry));
  else if (m_LogManage)
    m_LogManage->AddLog(std::move(entry));
}

// Takes back ownership of what was posted and turns it into an entry. Finished entries pass
// straight through, as Add has already converted and measured them; records are formatted here,
// which keeps the JSON and GBK work off the callers' threads.
void TClientLogger::OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
  if (wParam1 == kLogMsgEntry) {
    std::unique_ptr<std::string> entry(static_cast<std::string*>(pParam));
    if (entry) Deliver(std::move(*entry));
    return;
  }
  // The kind tells the type behind the raw pointer. It has to be checked before the cast below,
  // since only kinds within this range are treated as records.
  if (wParam1 < tlog_login || wParam1 > tlog_diymsg) return;
  std::unique_ptr<TLogRecord> rec(static_cast<TLogRecord*>(pParam));
  if (!rec) return;
  TLogJsonCtx ctx;
  // Configuration is read when the record is handled, not when it was posted, so a changed setting
  // also applies to records still in the queue. Without a configuration the context keeps its
  // defaults.
  if (const TGameConfig* cfg = g_DataConfig.Get()) {
    const TConfigRuntime& rt = cfg->Runtime();
    ctx.nLogCustBury = rt.nLogCustBury.load();
    ctx.sLogAppid = rt.sLogAppid.Get();
    ctx.sRegionServerName = rt.sRegionServerName.Get();
    ctx.nServerId = cfg->nServerId;
  }
  // The tests run from cheap to costly, so the online lookup is made only when its answer can
  // affect the output. Without a lookup function the player counts as offline. A player who has
  // left before the worker gets here loses the detail fields, but the record itself is still sent.
  ctx.boOnline = rec->Details.boSet && ClientLoggerDetailSet(rec->nKind, ctx.nLogCustBury) != TDetailSet::None &&
                 m_online && m_online(rec->Details.sUserID);
  const std::int32_t ident = static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam2));
  std::string entry = LogEntryBytes(ident, LogRecordJson(*rec, ctx));
  // An oversized record is refused whole, because cutting it would leave broken JSON.
  if (entry.size() > kMaxEntryBytes) {
    OutErrorLogF("TClientLogger: a game-log record of %zu bytes refused", entry.size());
    return;
  }
  Deliver(std::move(entry));
}

// ---- entry points ----

void TClientLogger::Login(const std::string& userid, const std::string& sChrName, const std::string& sMapId,
                          std::int32_t nLevel, std::int32_t, std::int32_t nOnline, const std::string&,
                          const std::string& sAccount, const std::string&, const std::string& sIpaddr,
                          const std::string& sReserve, std::int32_t pServerId, const TLogDetails& details) {
  OnLine(LOGMSG_LOGIN_IN, userid, sChrName, sMapId, nLevel, nOnline, sAccount, sIpaddr, sReserve, pServerId,
         details);
}

void TClientLogger::Logout(const std::string& userid, const std::string& sChrName, const std::string& sMapId,
                           std::int32_t nLevel, std::int32_t, std::int32_t nOnline, const std::string&,
                           const std::string& sAccount, const std::string&, const std::string& sIpaddr,
                           const std::string& sReserve, std::int32_t pServerId, const TLogDetails& details) {
  OnLine(LOGMSG_LOGIN_OUT, userid, sChrName, sMapId, nLevel, nOnline, sAccount, sIpaddr, sReserve, pServerId,
         details);
}

// Shared by Login and Logout: both produce a tlog_login record and differ in the ident and in the
// direction of the counter.
void TClientLogger::OnLine(std::int32_t msgid, const std::string& userid, const std::string& sChrName,
                           const std::string& sMapId, std::int32_t nLevel, std::int32_t nOnline,
                           const std::string& sAccount, const std::string& sIpaddr, const std::string& sReserve,
                           std::int32_t pServerId, const TLogDetails& details) {
  if (!Accepting()) return;
  try {
    // fetch_add and fetch_sub return the old value, so the correction by one gives the count
    // including this event: with 7 online a login records 8, and the next logout records 7 again.
    // Any ident other than LOGMSG_LOGIN_IN counts down, so logins and logouts must come in pairs.
    const std::int32_t count = msgid == LOGMSG_LOGIN_IN ? m_OnlinePlayerCount.fetch_add(1) + 1
                                                        : m_OnlinePlayerCount.fetch_sub(1) - 1;
    auto rec = std::make_unique<TLogRecord>();
    rec->nKind = tlog_login;
    rec->nIdent = msgid;
    rec->Fields.reserve(14);
    rec->Str("tablename", "tlog_login");
    rec->Int("nLogId", msgid);
    rec->Str("userid", userid);
    rec->Str("sChrName", sChrName);
    rec->Str("sMapId", sMapId);
    rec->Int("nLevel", nLevel);
    // The key does not tell what is sent: this is the online count just computed, and sSdkid below
    // carries the m_RealOLCount counter as text.
    rec->Int("nTelType", count);
    rec->Str("sAccount", sAccount);
    rec->Str("sSdkid", std::to_string(m_RealOLCount.load()));
    rec->Str("sIpaddr", sIpaddr);
    rec->Int("nOnlineTime", nOnline);
    rec->Str("dCreateTime", LogTimeStamp());
    rec->Str("sReserve", sReserve);
    rec->Int("pserverid", pServerId);
    rec->Details = details;
    PostRecord(std::move(rec));
  } catch (const std::exception& e) {
    // The fixed text, the longest 32-bit number, the bracket and the terminator need 34 bytes.
    char what[48];
    std::snprintf(what, sizeof what, "TClientLogger.OnLine[%d]", static_cast<int>(msgid));
    ClientLoggerFailed(what, e);
  }
}

// Records one chat line with its speaker and, if there is one, its addressee. Nothing is sent for
// an empty text or a speaker that cannot be recorded.
void TClientLogger::Chat(std::int32_t nCannel, const TLogObj& aObj, const TLogObj& toObj, const std::string& sText,
                         const std::string& sReserve, bool) {
  if (!Accepting() || sText.empty() || !ClientLoggerRecordable(aObj)) return;
  try {
    std::string text;
    text.reserve(sText.size());
    // Line breaks are removed rather than escaped, so the logged text is a single line.
    for (char c : sText)
      if (c != '\r' && c != '\n') text += c;
    std::string toAccount, toName, toUser, toSdk;
    std::int32_t toLevel = 0;
    if (toObj.boLive) {
      toAccount = toObj.sAccount;
      toName = toObj.sName;
      toUser = toObj.sUserID;
      toSdk = toObj.sSDKID;
      toLevel = toObj.nLevel;
    } else {
      // Without a live addressee, sReserve supplies the name: "Bob" is logged as "Bob[缺省]" and the
      // other addressee fields stay empty or zero. This is the only use of sReserve; the record's
      // own field of that name is always written empty.
      toName = sReserve + "[缺省]";
    }
    auto rec = std::make_unique<TLogRecord>();
    rec->nKind = tlog_chat;
    rec->nIdent = LOGMSG_CHAT;
    rec->Fields.reserve(18);
    rec->Str("tablename", "tlog_chat");
    rec->Str("sAccount", aObj.sAccount);
    rec->Str("userid", aObj.sUserID);
    rec->Str("sChrName", aObj.sName);
    rec->Int("nLevel", aObj.nLevel);
    rec->Int("nVipLevel", 0);
    rec->Int("nChannel", nCannel);
    rec->Str("sContent", std::move(text));
    rec->Str("sIpaddr", aObj.sIPaddr);
    rec->Str("toAccount", std::move(toAccount));
    rec->Str("toChrName", std::move(toName));
    rec->Str("dCreateTime", LogTimeStamp());
    rec->Str("sReserve", "");
    rec->Str("toChruserid", std::move(toUser));
    rec->Int("toChrLevel", toLevel);
    rec->Str("toChrSDKID", std::move(toSdk));
    rec->Int("toChrVipLevel", 0);
    rec->Str("toChrServerid", "");
    PostRecord(std::move(rec));
  } catch (const std::exception& e) {
    ClientLoggerFailed("TClientLogger.Chat", e);
  }
}

// Records an item movement. Here nLogid serves twice, as the ident in front of the entry and as a
// field, whereas money records have a fixed ident. Commas are widened in sReserve only.
void TClientLogger::ItemUse(std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nMakeId, std::int32_t nItemId,
                            std::int32_t nNum, std::int32_t nTotal, const std::string& sReserve,
                            const std::string& avsMakeIndex, const TLogObj& toObj, const std::string& sLabel) {
  if (!Accepting() || !ClientLoggerRecordable(aOwner)) return;
  try {
    TRelated r = ClientLoggerRelated(toObj, sLabel);
    auto rec = std::make_unique<TLogRecord>();
    rec->nKind = tlog_item;
    rec->nIdent = nLogid;
    rec->Fields.reserve(20);
    rec->Str("tablename", "tlog_item");
    rec->Int("nLogid", nLogid);
    // An owner may be live and still have no name; such a record is booked under "系统".
    rec->Str("sChrName", aOwner.sName.empty() ? std::string("系统") : aOwner.sName);
    rec->Str("userid", aOwner.sUserID);
    rec->Str("sMapid", aOwner.sMapName);
    rec->Int("nLevel", aOwner.nLevel);
    rec->Int("nX", aOwner.nX);
    rec->Int("nY", aOwner.nY);
    rec->Int("nMakeidx", nMakeId);
    rec->Int("nItemidx", nItemId);
    rec->Int("nNum", nNum);
    rec->Int("nTotal", nTotal);
    rec->Str("sRelated", std::move(r.sRelated));
    rec->Int("nRX", r.nRX);
    rec->Int("nRY", r.nRY);
    rec->Str("sLabel", std::move(r.sLabel));
    rec->Str("dCreateTime", LogTimeStamp());
    rec->Str("sReserve", ClientLoggerWideCommas(sReserve));
    rec->Str("snpcmsg", std::move(r.sNpcMsg));
    rec->Str("SMakeidx", avsMakeIndex);
    rec->Details = LogDetailsOf(aOwner);
    PostRecord(std::move(rec));
  } catch (const std::exception& e) {
    ClientLoggerFailed("TClientLogger.ItemUse", e);
  }
}

// Common body of GoldUse and GoldUse2. It relies on them to have checked the gate and the owner,
// and lets exceptions through so that each can log the failure under its own name.
void TClientLogger::GoldRecord(bool boGuild, std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nItemId,
                               std::int64_t nNum, std::int64_t nTotal, const std::string& sReserve,
                               const std::string& sMsg, const TLogObj& toObj, const std::string& sLabel) {
  TRelated r = ClientLoggerRelated(toObj, sLabel);
  auto rec = std::make_unique<TLogRecord>();
  // The kind also decides the details: tlog_guild gets the short set and tlog_gold the long one.
  rec->nKind = boGuild ? tlog_guild : tlog_gold;
  rec->nIdent = LOGMSG_Money_USE;
  rec->Fields.reserve(19);
  rec->Str("tablename", boGuild ? "" : "tlog_gold");
  rec->Int("nLogid", nLogid);
  rec->Str("sChrName", (!boGuild && aOwner.sName.empty()) ? std::string("系统") : aOwner.sName);
  rec->Str("userid", aOwner.sUserID);
  rec->Str("sMapid", aOwner.sMapName);
  // The two kinds differ in field order, with the position before the level for guild records and
  // after it for gold. As fields go out in the order they are added, these branches cannot be
  // merged without changing the output.
  if (boGuild) {
    rec->Int("nX", aOwner.nX);
    rec->Int("nY", aOwner.nY);
    rec->Int("nLevel", aOwner.nLevel);
  } else {
    rec->Int("nLevel", aOwner.nLevel);
    rec->Int("nX", aOwner.nX);
    rec->Int("nY", aOwner.nY);
  }
  rec->Int("nItemidx", nItemId);
  // Amounts and totals are 64-bit here, unlike the counts in ItemUse.
  rec->Int64("nNum", nNum);
  rec->Int64("nTotal", nTotal);
  rec->Str("sRelated", std::move(r.sRelated));
  rec->Int("nRX", r.nRX);
  rec->Int("nRY", r.nRY);
  rec->Str("sLabel", std::move(r.sLabel));
  rec->Str("dCreateTime", LogTimeStamp());
  rec->Str("sReserve", ClientLoggerWideCommas(sReserve));
  // The guild record carries the account in the place of the memo, so the sMsg given to GoldUse2
  // is not written.
  if (boGuild)
    rec->Str("sAccount", aOwner.sAccount);
  else
    rec->Str("sMemo", ClientLoggerWideCommas(sMsg));
  rec->Str("snpcmsg", std::move(r.sNpcMsg));
  rec->Details = LogDetailsOf(aOwner);
  PostRecord(std::move(rec));
}

void TClientLogger::GoldUse(std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nItemId, std::int64_t nNum,
                            std::int64_t nTotal, const std::string& sReserve, const std::string& sMsg,
                            const TLogObj& toObj, const std::string& sLabel) {
  if (!Accepting() || !ClientLoggerRecordable(aOwner)) return;
  try {
    GoldRecord(false, nLogid, aOwner, nItemId, nNum, nTotal, sReserve, sMsg, toObj, sLabel);
  } catch (const std::exception& e) {
    ClientLoggerFailed("TClientLogger.GoldUse", e);
  }
}

void TClientLogger::GoldUse2(std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nItemId, std::int64_t nNum,
                             std::int64_t nTotal, const std::string& sReserve, const std::string& sMsg,
                             const TLogObj& toObj, const std::string& sLabel) {
  if (!Accepting() || !ClientLoggerRecordable(aOwner)) return;
  try {
    GoldRecord(true, nLogid, aOwner, nItemId, nNum, nTotal, sReserve, sMsg, toObj, sLabel);
  } catch (const std::exception& e) {
    ClientLoggerFailed("TClientLogger.GoldUse2", e);
  }
}

// Posts the death record and returns a smaller JSON event about the killer to the caller. An empty
// string means that logging is closed, the owner cannot be recorded or an exception was caught.
// The event is returned even if the gate closes just before the post, because PostRecord does not
// report a refusal.
std::string TClientLogger::HumDie(std::int32_t nLogid, const TLogObj& owner, const TLogObj& killer) {
  if (!Accepting() || !ClientLoggerRecordable(owner)) return {};
  try {
    // These defaults stand when there is no live killer: the name is "--", type and id are empty,
    // level and job are 0.
    std::string sKill = "--", sType, sId;
    std::int32_t nLevel = 0, nJob = 0;
    if (killer.boLive) {
      sKill = killer.sName;
      nLevel = killer.nLevel;
      if (killer.boPlayer) {
        sType = "人";
        sId = killer.sUserID;
        nJob = killer.nJob;
      } else {
        sType = "怪";
        // A killer that is not a player is identified by its index, written as text so that
        // enemy_id is a string in both cases.
        sId = std::to_string(killer.nIdx);
      }
    }
    auto rec = std::make_unique<TLogRecord>();
    rec->nKind = tlog_hum_die;
    rec->nIdent = LOG_Hum_Die;
    rec->Fields.reserve(11);
    rec->Str("tablename", "tlog_hum_die");
    rec->Int("nLogid", nLogid);
    rec->Str("sChrName", owner.sName);
    rec->Str("userid", owner.sUserID);
    rec->Int("nLevel", owner.nLevel);
    rec->Str("sMapid", owner.sMapDesc + "(" + owner.sMapName + ")");
    rec->Int("nX", owner.nX);
    rec->Int("nY", owner.nY);
    // The name is copied, not moved, because the event below uses it again.
    rec->Str("sKillName", sKill);
    rec->Int("nLevel2", nLevel);
    rec->Str("dCreateTime", LogTimeStamp());
    PostRecord(std::move(rec));
    std::string ev = "{";
    bool first = true;
    ClientLoggerJsonStr(ev, first, "map_id", owner.sMapName);
    ClientLoggerJsonStr(ev, first, "unto_death", sType);
    ClientLoggerJsonStr(ev, first, "enemy_id", sId);
    ClientLoggerJsonStr(ev, first, "enemy_name", sKill);
    ClientLoggerJsonInt(ev, first, "enemy_jobid", nJob);
    ClientLoggerJsonInt(ev, first, "enemy_level", nLevel);
    ev += '}';
    return ev;
  } catch (const std::exception& e) {
    ClientLoggerFailed("TClientLogger.HumDie", e);
    return {};
  }
}

// Stricter than HumDie: the boss must be on a map and the killer must be live, or nothing is
// recorded and the result is empty.
std::string TClientLogger::BossDie(const TLogObj& owner, const TLogObj& killer) {
  if (!Accepting() || !owner.boOnMap || !owner.boLive || !killer.boLive) return {};
  try {
    auto rec = std::make_unique<TLogRecord>();
    rec->nKind = tlog_boss_die;
    rec->nIdent = LOG_Boss_Die;
    rec->Fields.reserve(12);
    rec->Str("tablename", "tlog_boss_die");
    rec->Str("sBossName", owner.sName);
    rec->Int("nBossId", owner.nIdx);
    rec->Str("sMapid", owner.sMapDesc + "/" + owner.sMapName);
    rec->Int("nX", owner.nX);
    rec->Int("nY", owner.nY);
    rec->Str("sKillName", killer.sName);
    rec->Str("sAccount", killer.sAccount);
    rec->Int("nLevel", killer.nLevel);
    rec->Int("nReLevel", killer.nReLevel);
    rec->Str("sGuild", killer.sGuildName);
    rec->Str("dCreateTime", LogTimeStamp());
    PostRecord(std::move(rec));
    std::string ev = "{";
    bool first = true;
    ClientLoggerJsonStr(ev, first, "map_id", owner.sMapName);
    // Here enemy_name is the boss that died, while in the event from HumDie it is the killer.
    ClientLoggerJsonStr(ev, first, "enemy_name", owner.sName);
    ev += '}';
    return ev;
  } catch (const std::exception& e) {
    ClientLoggerFailed("TClientLogger.BossDie", e);
    return {};
  }
}

// Common body of the three act calls. They share the ident LOGMSG_Act, so kind and table name tell
// their records apart. The array reference accepts exactly six values, which makes a wrong count a
// compile error and keeps the loop over the key names in bounds.
void TClientLogger::ActRecord(std::uint32_t kind, const char* table, const char* what, const TLogObj& aOwner,
                              std::int32_t nActID, const std::int32_t (&params)[6], const std::string& s1,
                              bool boDetails) {
  if (!Accepting() || !ClientLoggerRecordable(aOwner)) return;
  try {
    auto rec = std::make_unique<TLogRecord>();
    rec->nKind = kind;
    rec->nIdent = LOGMSG_Act;
    rec->Fields.reserve(18);
    rec->Str("tablename", table);
    rec->Int("nLogid", 0);
    rec->Str("sChrName", aOwner.sName);
    rec->Str("userid", aOwner.sUserID);
    rec->Str("sMapid", aOwner.sMapName);
    rec->Int("nX", aOwner.nX);
    rec->Int("nY", aOwner.nY);
    rec->Int("nLevel", aOwner.nLevel);
    rec->Int("nActID", nActID);
    static const char* const kParamKeys[6] = {"nParam1", "nParam2", "nParam3", "nParam4", "nParam5", "nParam6"};
    for (int i = 0; i < 6; ++i) rec->Int(kParamKeys[i], params[i]);
    rec->Str("sParam1", s1);
    rec->Str("dCreateTime", LogTimeStamp());
    rec->Str("sAccount", aOwner.sAccount);
    // When this is skipped, the record goes out without a snapshot and the worker makes no online
    // lookup for it.
    if (boDetails) rec->Details = LogDetailsOf(aOwner);
    PostRecord(std::move(rec));
  } catch (const std::exception& e) {
    ClientLoggerFailed(what, e);
  }
}

void TClientLogger::LogAct(const TLogObj& aOwner, std::int32_t nActID, std::int32_t nParam1, std::int32_t nParam2,
                           std::int32_t nParam3, std::int32_t nParam4, std::int32_t nParam5, const std::string& s1) {
  // Five parameters come in, but the record has six slots, so nParam6 is sent as 0.
  const std::int32_t p[6] = {nParam1, nParam2, nParam3, nParam4, nParam5, 0};
  ActRecord(tlog_act, "tlog_act", "TClientLogger.LogAct", aOwner, nActID, p, s1, true);
}

void TClientLogger::LogAct2(const TLogObj& aOwner, std::int32_t nActID, std::int32_t nParam1, std::int32_t nParam2,
                            std::int32_t nParam3, std::int32_t nParam4, std::int32_t nParam5, const std::string& s1) {
  const std::int32_t p[6] = {nParam1, nParam2, nParam3, nParam4, nParam5, 0};
  // Same layout as LogAct, but as a treasure record its details depend on bit 1 of the mask
  // instead of bit 2.
  ActRecord(tlog_treasure, "tlog_treasure", "TClientLogger.LogAct2", aOwner, nActID, p, s1, true);
}

void TClientLogger::LogAct3(const TLogObj& aOwner, std::int32_t nActID, std::int32_t nParam1, std::int32_t nParam2,
                            std::int32_t nParam3, std::int32_t nParam4, std::int32_t nParam5, std::int32_t nParam6,
                            const std::string& s1) {
  const std::int32_t p[6] = {nParam1, nParam2, nParam3, nParam4, nParam5, nParam6};
  ActRecord(tlog_var, "tlog_var", "TClientLogger.LogAct3", aOwner, nActID, p, s1, false);
}

// There is no game object behind this record: device, channel and the rest come from the
// arguments, and Details is not filled in. An empty message is not recorded.
void TClientLogger::LogDiyMsg(const std::string& sMsg, const std::string& saccount, const std::string& device,
                              const std::string& sdk_ver, const std::string& app_ver, const std::string& appid,
                              const std::string& channel, const std::string& sip, const std::string& pservid,
                              const std::string& pservname) {
  if (!Accepting() || sMsg.empty()) return;
  auto rec = std::make_unique<TLogRecord>();
  rec->nKind = tlog_diymsg;
  rec->nIdent = LOG_DIYMSG;
  rec->Fields.reserve(12);
  rec->Str("tablename", "tlog_diymsg");
  rec->Str("dCreateTime", LogTimeStamp());
  rec->Str("saccount", saccount);
  rec->Str("device", device);
  rec->Str("sdk_ver", sdk_ver);
  rec->Str("app_ver", app_ver);
  rec->Str("appid", appid);
  rec->Str("channel", channel);
  rec->Str("ip", sip);
  rec->Str("smsg", sMsg);
  rec->Str("pservid", pservid);
  rec->Str("pservname", pservname);
  PostRecord(std::move(rec));
}

void TClientLogger::LogError(std::int32_t nType, const std::string& sReserve) {
  if (!Accepting() || sReserve.empty()) return;
  auto rec = std::make_unique<TLogRecord>();
  rec->nKind = tlog_error;
  rec->nIdent = LOG_ERROR;
  rec->Str("tablename", "tlog_error");
  rec->Int("nLogId", nType);
  rec->Str("sReserve", sReserve);
  rec->Str("dCreateTime", LogTimeStamp());
  PostRecord(std::move(rec));
}

// The SQL entries: every text quoted with its quotes doubled (the SDK id
// too), every number from an integer.
void TClientLogger::LogVar(std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nVarID, std::int32_t nVarValue,
                           const std::string& sReserve) {
  if (!Accepting() || !ClientLoggerRecordable(aOwner)) return;
  try {
    // Ten columns and ten values, matched by position alone; a column added here needs its value
    // at the same place below. The SDK id goes into the column pid.
    std::string sql = "insert into tlog_var(nLogid,sChrName,userid,sMapid,nLevel,nVarID,nVarValue,dCreateTime,"
                      "sRelated,pid) values(";
    sql += std::to_string(nLogid) + "," + LogSqlText(aOwner.sName) + "," + LogSqlText(aOwner.sUserID) + "," +
           LogSqlText(aOwner.sMapName) + "," + std::to_string(aOwner.nLevel) + "," + std::to_string(nVarID) + "," +
           std::to_string(nVarValue) + "," + LogTimeStamp() + "," + LogSqlText(sReserve) + "," +
           LogSqlText(aOwner.sSDKID) + ")";
    // Unlike a record, the statement is converted to GBK and measured on the calling thread,
    // inside Add.
    Add(LOGMSG_VAR, sql);
  } catch (const std::exception& e) {
    ClientLoggerFailed("TClientLogger.LogVar", e);
  }
}

// Follows the same pattern as LogVar with 17 columns, but is sent under LOGMSG_NONE. The map is
// written as description, slash and name, as in BossDie.
void TClientLogger::Treasure(const TLogObj& obj, std::int32_t nBoxId, const std::string& sReward, std::int32_t nTotal,
                             std::int32_t nGlobalTotal, std::int32_t nActID, const std::string& sRelated) {
  if (!Accepting() || !ClientLoggerRecordable(obj)) return;
  try {
    std::string sql = "insert into tlog_treasure(sUserName,sUserId,sAccount,nLevel,nReLevel,sMapId,nX,nY,sGuild, "
                      "nBoxId,sReward,nTotal,nGlobalTotal,nActId,dCreateTime,sRelated,pid) values(";
    sql += LogSqlText(obj.sName) + "," + LogSqlText(obj.sUserID) + "," + LogSqlText(obj.sAccount) + "," +
           std::to_string(obj.nLevel) + "," + std::to_string(obj.nReLevel) + "," +
           LogSqlText(obj.sMapDesc + "/" + obj.sMapName) + "," + std::to_string(obj.nX) + "," +
           std::to_string(obj.nY) + "," + LogSqlText(obj.sGuildName) + "," + std::to_string(nBoxId) + "," +
           LogSqlText(sReward) + "," + std::to_string(nTotal) + "," + std::to_string(nGlobalTotal) + "," +
           std::to_string(nActID) + "," + LogTimeStamp() + "," + LogSqlText(sRelated) + "," +
           LogSqlText(obj.sSDKID) + ")";
    Add(LOGMSG_NONE, sql);
  } catch (const std::exception& e) {
    ClientLoggerFailed("TClientLogger.Treasure", e);
  }
}

// Needs both a guild and a recordable operator. The SDK id stored with the row is the operator's.
void TClientLogger::GuildOper(const TLogGuild* target, const TLogObj& operater, const std::string& sOper,
                              const std::string& sVal1, const std::string& sVal2, const std::string& sVal3,
                              const std::string& sReason) {
  if (!Accepting() || !target || !ClientLoggerRecordable(operater)) return;
  try {
    std::string sql = "insert into tlog_guild(sGuildName,sGuildId, nGuildLevel,sOperate,sOperName,sOperId,sVal1,"
                      "sVal2,sVal3,dCreateTime,sReason,pid) values(";
    sql += LogSqlText(target->sGuildName) + "," + LogSqlText(target->sGuildID) + "," +
           std::to_string(target->btGuildLevel) + "," + LogSqlText(sOper) + "," + LogSqlText(operater.sName) + "," +
           LogSqlText(operater.sUserID) + "," + LogSqlText(sVal1) + "," + LogSqlText(sVal2) + "," +
           LogSqlText(sVal3) + "," + LogTimeStamp() + "," + LogSqlText(sReason) + "," +
           LogSqlText(operater.sSDKID) + ")";
    Add(LOGMSG_NONE, sql);
  } catch (const std::exception& e) {
    ClientLoggerFailed("TClientLogger.GuildOper", e);
  }
}

// The switch is carried by the ident alone: the payload is empty, so the entry is just the number.
void TClientLogger::SetChatPostSwitch(bool boOpen) { Add(boOpen ? LOGMSG_OPENCHATPOST : LOGMSG_CLOSECHATPOST, {}); }

// Path for payloads that are already complete text. The early check avoids a useless conversion,
// and PostEntry checks again under the lock. Oversized entries are refused whole, with their size
// logged, so a SQL statement is never sent cut off.
void TClientLogger::Add(std::int32_t msgid, std::string_view sData) {
  if (!Accepting()) return;
  std::string entry = LogEntryBytes(msgid, sData);
  if (entry.size() > kMaxEntryBytes) {
    OutErrorLogF("TClientLogger: a game-log entry of %zu bytes refused", entry.size());
    return;
  }
  PostEntry(std::move(entry));
}

}  // namespace quarn
