/*
 * Builds signed reports for the platform and the operator's services and sends them in short,
 * budgeted passes. OnMsg turns device closes and platform messages into a finished address and
 * body before queueing them, while a trade state is queued as raw JSON, marked in sParam2, and
 * gets its form only when it is sent. OnRun takes records from the head of the base class's list
 * and picks the send method by that mark. The keys are fetched through m_opt.keys at each use, and
 * m_missing keeps a missing one from being logged again and again.
 */
#include "services/posts/NewHttpPostThread.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/web/HttpEx.h"
#include "services/web/WendrixApi.h"

namespace quarn {

namespace {

// The operator's collection service path under its base address.
constexpr std::string_view kNewPostCollectPath = "/api/collect/collect";
// Request kinds of TM_SENDWENDRIXMSG.
constexpr std::int32_t kNewPostReport = 0, kNewPostReportH5 = 1, kNewPostCollect = 2, kNewPostCollectJyh = 3;

// Pairs an event number with the series name that CollectBody puts into the form; SeriesName
// searches the table from the top.
struct TNewPostSeries {
  std::int32_t nEvent;
  const char* sName;
};
constexpr TNewPostSeries kNewPostSeries[] = {
    {101, "shengqianrukou"},      {102, "tequanchenghao_btn"},  {103, "meirilibao_btn"},
    {104, "meirilibao_down"},     {105, "meirilibao_get"},      {106, "chaojilibao_get"},
    {107, "jyhrukou"},            {108, "jyhbuy_btn"},          {109, "jishou_btn"},
    {110, "huojia_btn"},          {111, "wode_btn"},            {112, "xiazaiwendrix_btn"},
    {113, "tixian_btn"},          {114, "chaojilibao_btn"},     {115, "show_self_chenghao"},
    {116, "hide_self_chenghao"},  {117, "show_other_chenghao"}, {118, "hide_other_chenghao"},
};

// Writes two lowercase digits per byte, high half first: the byte 0x3f becomes "3f".
std::string NewPostHex(const unsigned char* p, unsigned n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (unsigned i = 0; i < n; ++i) {
    s += kHex[p[i] >> 4];
    s += kHex[p[i] & 15];
  }
  return s;
}

// Gives 40 hex digits, as SHA-1 has 20 bytes, or an empty text when HMAC fails.
std::string NewPostHmacSha1(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &n))
    return {};
  return NewPostHex(out, n);
}

std::string NewPostLocalTime(std::int64_t unixSec) {
  // tm_year counts from 1900 and tm_mon from 0, hence the additions below: 124 and 0 print as
  // "2024-01".
  const std::tm t = LocalTime(unixSec);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

// A JSON member as text: a string as it is, a number or flag as written.
std::string NewPostText(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  // A null counts as absent; dumping it would put the word "null" into the form.
  if (it == o.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// A JSON member as a 64-bit integer (a number or a decimal text); 0 else.
std::int64_t NewPostInt(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return 0;
  // A number with a fraction part, even 3.0, is no integer to the JSON library and ends as 0.
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) return StrToInt64Def(it->get<std::string>(), 0);
  return 0;
}

// An address that cannot be parsed counts as not https.
bool NewPostHttps(std::string_view url) {
  const TParsedUrl u = ParseURL(url);
  return u.boOk && u.boHttps;
}

}  // namespace

// The base is initialised before m_opt, so recoveryFile is copied out of o before o is moved from.
TNewHttpPostThread::TNewHttpPostThread(TOptions o) : TWebPostWorker("g_NewHttpPost", o.recoveryFile), m_opt(std::move(o)) {
  if (!m_opt.keys) m_opt.keys = &CurrentWebKeys;
}

// The worker uses m_opt and m_missing, so it has to end before these members are destroyed.
TNewHttpPostThread::~TNewHttpPostThread() { Stop(); }

// An unknown number gives "" and not a null pointer, because CollectBody builds a std::string from
// the result.
const char* TNewHttpPostThread::SeriesName(std::int32_t nEvent) {
  for (const TNewPostSeries& s : kNewPostSeries)
    if (s.nEvent == nEvent) return s.sName;
  return "";
}

// Builds the form in a fixed order and signs the encoded text, so a change to a field, its place
// or its escaping changes the sign. In sParam4 "0" means ios and "1" android; other texts, the
// empty one included, give pc. An sParam1 of "107" gives the series "jyhrukou".
std::string TNewHttpPostThread::CollectBody(const TPostMsg& m, std::int32_t nKind, std::int32_t nGameId,
                                            const std::string& sCreatedAt, const std::string& sKey) {
  TFormFields f;
  f.emplace_back("created_at", sCreatedAt);
  f.emplace_back("device", m.sParam4 == "0" ? "ios" : m.sParam4 == "1" ? "android" : "pc");
  f.emplace_back("device_id", "");
  f.emplace_back("first_event", nKind == kNewPostCollect ? "durezazovuzurorod" : "jyh");
  f.emplace_back("game_id", std::to_string(nGameId));
  f.emplace_back("is_wendrix", std::to_string(m.nParam1));
  f.emplace_back("is_new_user", std::to_string(m.nParam2));
  f.emplace_back("series", SeriesName(StrToIntDef(m.sParam1, 0)));
  f.emplace_back("user_id", m.sParam3);
  std::string body = EncodeForm(f);
  // The right side is worked out before the append, so the sign covers the body without its own
  // "&sign=" part.
  body += "&sign=" + NewPostHmacSha1(sKey, body);
  return body;
}

void TNewHttpPostThread::OnBegin() {
  m_RunTick = GetTickCount64();
  // Restored records go straight to the queue and not through OnMsg, so a body finished in the
  // last run is not built a second time.
  RestoreRecovery();
}

void TNewHttpPostThread::OnEnd() { SaveRecovery(); }

std::int64_t TNewHttpPostThread::RunDueIn() {
  if (QueuedCount() == 0) return kNoRunDue;
  TRunDue due(GetTickCount64());
  due.Every(m_RunTick, kPassGapMs);
  return due.In();
}

// Fills the address and replaces sParam1 by the signed JSON; on false the caller's record is freed
// unsent. The checks stop at the first missing value, so one call logs at most one of them.
bool TNewHttpPostThread::BuildQxKick(TPostMsg& m, const TWebKeys& k) {
  if (!m_missing.Have(k.sDeviceCloseUrl, "the cloud device close address (Web-Service DeviceCloseUrl)",
                      "device closes") ||
      !m_missing.Have(k.sPlatformKey, "the platform key (Gift_Key)", "device closes"))
    return false;
  // The parameters are copied into d first, because sParam1 carries the package name on entry and
  // is overwritten with the body below.
  TDeviceClose d;
  d.sExtUserDeviceNo = m.sParam4;
  d.sGamePackageName = m.sParam1;
  d.sGameRoleId = m.sParam3;
  d.sGameRegionId = k.sServerName;
  d.sUid = m.sParam2;
  m.sUrl = k.sDeviceCloseUrl + std::string(kWendrixPathDeviceClose);
  m.sParam1 = DeviceCloseJson(d, k.sPlatformKey, NewWendrixStamp());
  OutDataLog("TM_SENDQXKICK=========  : role " + d.sGameRoleId + " device " + d.sExtUserDeviceNo);
  return true;
}

// sParam2 holds the request kind as text, and text that is no number counts as 0, a plain report.
// On true, sUrl and sParam1 are ready to send; on false the record must not be queued.
bool TNewHttpPostThread::BuildWendrixMsg(TPostMsg& m, const TWebKeys& k) {
  const std::int32_t nKind = StrToIntDef(m.sParam2, 0);
  switch (nKind) {
    case kNewPostReport:
    case kNewPostReportH5: {
      if (!m_missing.Have(k.sBaseUrl, "the platform address (Gift_DomainName)", "platform reports") ||
          !m_missing.Have(k.sPlatformKey, "the platform key (Gift_Key)", "platform reports"))
        return false;
      const TWendrixStamp st = NewWendrixStamp();
      if (nKind == kNewPostReport) {
        m.sUrl = k.sBaseUrl + std::string(kWendrixPathReport);
        m.sParam1 = EncodeForm(ReportForm(k.sDomain, true, k.nGameId, m.sParam1, m.sParam3, k.sPlatformKey, st));
      } else {
        m.sUrl = k.sBaseUrl + std::string(kWendrixPathReportH5);
        m.sParam1 = EncodeForm(ReportH5Form(k.nGameId, m.sParam1, m.sParam3, k.sPlatformKey, st));
      }
      return true;
    }
    case kNewPostCollect:
    case kNewPostCollectJyh:
      if (!m_missing.Have(k.sCollectUrl, "the collection service address (Web-Service CollectUrl)",
                          "usage events") ||
          !m_missing.Have(k.sCollectKey, "the collection service key (Web-Service CollectKey)", "usage events"))
        return false;
      m.sUrl = k.sCollectUrl + std::string(kNewPostCollectPath);
      // CollectBody reads the event number from sParam1 and returns before the assignment replaces
      // it with the body.
      m.sParam1 = CollectBody(m, nKind, k.nGameId, NewPostLocalTime(GetUnixTime()), k.sCollectKey);
      return true;
    default:
      OutDebugLog("g_NewHttpPost: a platform message of kind " + m.sParam2 + " is none it sends; dropped");
      return false;
  }
}

void TNewHttpPostThread::OnMsg(std::uint32_t wParam, std::uint64_t, void* pParam) {
  // Owned from the first line on, so a record that is not moved into the queue is freed on
  // leaving, whatever the ident.
  std::unique_ptr<TPostMsg> m(static_cast<TPostMsg*>(pParam));
  if (!m) return;
  switch (wParam) {
    case TM_SENDQXKICK:
      if (BuildQxKick(*m, m_opt.keys())) Queue(std::move(m));
      break;
    case TM_SENDWENDRIXMSG:
      if (BuildWendrixMsg(*m, m_opt.keys())) Queue(std::move(m));
      break;
    case TM_SENDWENDRIXSELL: {
      // Replaces whatever the producer put there. The mark is saved with the record, so a trade
      // state restored from the recovery file still takes the trade path in OnRun.
      m->sParam2 = kTradeMark;
      // Parsed for the log line only. Text that is no JSON object is queued too, and
      // SendMsgForWendrixSell turns it away.
      const nlohmann::json j = nlohmann::json::parse(m->sParam1, nullptr, false);
      if (j.is_object())
        OutDebugLog("TNewHttpPostThread.OnMsg WendrixSell : order " + NewPostText(j, "sPayOrder") + " state " +
                    NewPostText(j, "state"));
      Queue(std::move(m));
      break;
    }
    case TM_QUERYVAR:
      // Nothing in this server produces it: the record is dropped.
      OutErrorLog("g_NewHttpPost: a variable query (2013) has no sender in this server; dropped");
      break;
    default:
      break;
  }
  NotifyDrain();
}

void TNewHttpPostThread::OnRun() {
  const std::uint64_t now = GetTickCount64();
  if (TickSince(now, m_RunTick) <= kPassGapMs) return;
  m_RunTick = now;
  const std::uint64_t start = now;
  std::size_t sent = 0;
  std::uint64_t longestMs = 0;  // the longest record of this pass so far
  while (!Stopping()) {
    // A record that would likely end past the budget (judged by the
    // longest of the pass) waits for the next pass; the first always goes.
    const std::uint64_t elapsed = TickSince(GetTickCount64(), start);
    // With 100 ms gone and a longest record of 60 ms, 160 is over the budget of 150 and the pass
    // ends; with a longest of 40 ms, 140 fits and the next record goes. The test comes before
    // TakeFirst, so a record that must wait keeps its place at the head.
    if (elapsed >= kPassBudgetMs || (sent > 0 && elapsed + longestMs > kPassBudgetMs)) break;
    std::unique_ptr<TPostMsg> m = TakeFirst();
    if (!m) break;
    // Caught per record, so one that throws is dropped and the pass goes on with the next.
    try {
      if (m->sParam2 == kTradeMark)
        SendMsgForWendrixSell(*m);
      else
        SendMsg(*m);
    } catch (const std::exception& e) {
      OutErrorLog("[Exception]TNewHttpPostThread.OnRun " + WebLogSafeUrl(m->sUrl), e);
    }
    // Time from this turn's first clock reading to now, so a record that failed or threw counts
    // towards the estimate too.
    longestMs = std::max(longestMs, TickSince(GetTickCount64(), start) - elapsed);
    if (++sent >= kPassMaxRecords) break;
  }
  NotifyDrain();
  // Called on the worker's side after the sends; a pass that took no record does not report.
  if (sent && m_opt.onPass) m_opt.onPass(sent, TickSince(GetTickCount64(), start));
}

void TNewHttpPostThread::SendMsg(const TPostMsg& m) {
  if (m.sUrl.empty()) return;
  // PostMsgStr tells of a failure through its reply text, so the comparison below must match that
  // text to the letter, spelling included.
  const std::string reply = THttpEx::PostMsgStr(m.sUrl, m.sParam1, m.boJson);
  if (reply == "Erro PostMsgStr")
    OutErrorLog("[Exception]TNewHttpPostThread.SendMsg Error " + WebLogSafeUrl(m.sUrl) + " " +
                (m.boJson ? std::string("(JSON body)") : WebLogSafeForm(m.sParam1)));
}

// Builds and signs the callback at the moment of sending, so the key and the time are current even
// for a record that waited in the queue or in the recovery file.
void TNewHttpPostThread::SendMsgForWendrixSell(const TPostMsg& m) {
  if (m.sUrl.empty()) return;
  const nlohmann::json j = nlohmann::json::parse(m.sParam1, nullptr, false);
  if (!j.is_object()) {
    OutErrorLog("g_NewHttpPost: a trade state that is no JSON object; not sent");
    return;
  }
  const TWebKeys k = m_opt.keys();
  if (!m_missing.Have(k.sCallbackKey, "the trade callback key (Web-Service CallbackKey)", "trade state reports"))
    return;
  TTradeState t;
  t.sPassword = NewPostText(j, "password");
  t.sCommodityId = NewPostText(j, "commodity_id");
  t.sOrderId = NewPostText(j, "sPayOrder");
  t.sState = NewPostText(j, "state");
  t.sType = NewPostText(j, "type");
  const std::int64_t quest = NewPostInt(j, "QuestID");
  // Without a positive quest id both quest texts stay empty, which is what the erase further down
  // looks for.
  if (quest > 0) {
    t.sQuestId = std::to_string(static_cast<std::uint64_t>(quest));
    // A missing QuestState is sent as "0" once there is a quest id.
    t.sQuestState = std::to_string(static_cast<std::int32_t>(NewPostInt(j, "QuestState")));
  }
  THttpRequest req;
  req.sMethod = "POST";
  req.sUrl = m.sUrl;
  req.headers.push_back("Content-Type: application/x-www-form-urlencoded");
  req.nTimeoutMs = kTradeStateTimeoutMs;
  // A report with a password goes to https only and follows no redirect.
  if (!t.sPassword.empty()) {
    if (!NewPostHttps(m.sUrl)) {
      OutErrorLog("g_NewHttpPost: trade state of order " + t.sOrderId + " not sent: it carries a password and " +
                  WebLogSafeUrl(m.sUrl) + " is not an https address");
      return;
    }
    // Following a redirect could carry the password to another host or to plain http, so the
    // request is held to the address checked above.
    req.boHttpsOnly = true;
    req.boFollowRedirects = false;
  } else {
    req.boFollowRedirects = true;
  }
  TFormFields form = TradeStateForm(t, k.sCallbackKey, GetUnixTime());
  // Without a quest id the form has seven lines: no quest fields at all
  // (the sign covers their empty values all the same).
  if (t.sQuestId.empty())
    std::erase_if(form, [](const auto& f) { return f.first == "questId" || f.first == "questState"; });
  // Encoding comes last, after the sign is made and the quest fields are gone, since it turns the
  // values into escaped GBK text.
  req.sBody = WebFormUrlEncodedGbk(form);
  const THttpResult r = HttpRequest(req);
  if (r.boSent)
    OutDataLog("NewHttpPostThread.SendMsgForWendrixSell=====>" + r.sBody.substr(0, kWebLogReplyMax));
  else
    OutErrorLog("[Exception]NewHttpPostThread.SendMsgForWendrixSell  Error " + r.sError);
}

}  // namespace quarn
