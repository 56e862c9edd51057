#include "services/gift/GiftHttpThread.h"

#include <algorithm>
#include <cstring>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayObject.h"
#include "foundation/globals/ParentConfig.h"
#include "services/web/HttpEx.h"
#include "services/web/WendrixApi.h"

namespace quarn {

namespace {

constexpr int kGiftHttpClaimPath = 1;
// The gift table's request waits at most this for its answer.
constexpr int kGiftListTimeoutMs = 5000;
constexpr int kGiftHttpFormType = 2;
constexpr int kGiftHttpResultNoData = 3;
constexpr int kGiftHttpResultFailed = 4;

// A queued claim: the player, the signed form and the character's name
// (for the log; the player is only carried).
struct TGiftClaimMsg {
  TPlayObject* nPlayer = nullptr;
  std::string sParam;
  std::string sCharName;
};

const char* GiftHttpContentType(int nContentType) {
  switch (nContentType) {
    case 0: return "Content-Type: text/html; charset=utf-8";
    case 2: return "Content-Type: application/x-www-form-urlencoded; charset=utf-8";
    default: return nullptr;
  }
}

}  // namespace

std::string TGiftThreadData::Answer() const {
  return std::string(RetrunBuff, strnlen(RetrunBuff, sizeof(RetrunBuff)));
}

TPlayGiftHttpThread::TPlayGiftHttpThread(std::string url, TResultSink sink)
    : TThreadPool(1, 1), m_FUrl(std::move(url)), m_sink(std::move(sink)) {
  SetThreadName("GiftHttp");
  m_HttpInfo = std::make_unique<THttpSession>();
  m_boGiftServerFailed = false;
}

TPlayGiftHttpThread::~TPlayGiftHttpThread() {
  Stop();
  m_HttpInfo.reset();
}

void TPlayGiftHttpThread::AddPost(const std::string& sForm, TPlayObject* player, const std::string& sCharName) {
  if (!player) return;
  // The form carries the claim's sign: the data log gets its size only.
  OutDataLogF(">>礼包码领取:%s %zu bytes", sCharName.c_str(), sForm.size());
  PostMsg(TM_READDGIFT, 0, new TGiftClaimMsg{player, sForm, sCharName});
}

void TPlayGiftHttpThread::OnMsg(std::uint32_t wParam, std::uint64_t, void* pParam) {
  if (wParam == TM_GETGIFTLIST) {
    if (!ResultsTaken()) {
      OutErrorLog("TIdHttpWendrixGiftThread: the main loop has stopped, the gift list is not requested");
      return;
    }
    try {
      GetGiftList();
    } catch (const std::exception& e) {
      OutErrorLog(">>>>>>TPlayGiftHttpThread.OnMsg Err", e);
    }
    return;
  }
  if (wParam != TM_READDGIFT) return;
  std::unique_ptr<TGiftClaimMsg> msg(static_cast<TGiftClaimMsg*>(pParam));
  if (!ResultsTaken()) {
    // The answer could reach the player no more: the platform would grant
    // a gift the player never gets. Not sent; the player may claim again.
    OutErrorLogF("gift claim of %s not sent: the main loop has stopped", msg->sCharName.c_str());
    return;
  }
  try {
    OutDataLogF(">>礼包码领取1  %zu bytes", msg->sParam.size());
    // A connection marked failed is rebuilt before the claim when its time
    // has come (the idle tick may not have run between two claims).
    if (m_boGiftServerFailed) ReStartGift();
    HttpPost(Utf8ToGbk(msg->sParam), kGiftHttpClaimPath, kGiftHttpFormType, msg->nPlayer);
    OutDataLogF(">>礼包码领取2  %zu bytes", msg->sParam.size());
  } catch (const std::exception& e) {
    OutErrorLog(">>>>>>TPlayGiftHttpThread.OnMsg Err", e);
  }
}

void TPlayGiftHttpThread::OnRun() {
  if (m_boGiftServerFailed) ReStartGift();
}

std::int64_t TPlayGiftHttpThread::RunDueIn() {
  if (!m_boGiftServerFailed) return kNoRunDue;
  if (m_boFirstRebuild) return 0;
  const Tick since = TickSince(GetTickCount64(), m_ReStartTickCount);
  return since > kRebuildGapMs ? 0 : static_cast<std::int64_t>(kRebuildGapMs - since + 1);
}

bool TPlayGiftHttpThread::ResultsTaken() const {
  if (m_sink) return true;
  const TMainRunThread* m = MainRunThread;
  return m && m->TakesRecords();
}

void TPlayGiftHttpThread::Deliver(std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec) {
  if (m_sink) return m_sink(lParam, std::move(rec));
  // A main loop that has begun to stop frees the record at once.
  TMainRunThread* m = MainRunThread;
  if (!m || !m->PostRecord(TM_POSTGIFTTYPE, lParam, std::move(rec)))
    OutErrorLogF("TPlayGiftHttpThread: the main loop has stopped, gift result %llu dropped",
                 static_cast<unsigned long long>(lParam));
}

void TPlayGiftHttpThread::RequestGiftList() { PostMsg(TM_GETGIFTLIST); }

void TPlayGiftHttpThread::GetGiftList() {
  auto rec = std::make_unique<TGiftListData>();
  std::string body, path;
  if (const TGameConfig* cfg = g_DataConfig.Get()) {
    body = SignedFormBody("TIdHttpWendrixGiftThread",
                          GiftListForm(GetSdkVerifyURL(), cfg->sServerName, {}, NewWendrixStamp()), cfg->Gift_Key);
    path = cfg->Gift_PathDocument[0];
  }
  if (m_FUrl.empty()) {
    OutErrorLog("TIdHttpWendrixGiftThread: no gift service address set (Gift_DomainName), not sent");
  } else if (!body.empty()) {
    THttpRequest req;
    req.sMethod = "POST";
    req.sUrl = m_FUrl + path;
    req.sBody = Utf8ToGbk(body);
    req.headers.emplace_back("Content-Type: application/x-www-form-urlencoded");
    req.boFollowRedirects = true;
    req.nTimeoutMs = kGiftListTimeoutMs;
    const THttpResult r = HttpRequest(req);
    if (r.boSent && r.nStatus < 400)
      rec->sReply = IsValidUtf8(r.sBody) ? r.sBody : GbkToUtf8(r.sBody);
    else
      OutErrorLogF("TIdHttpWendrixGiftThread: gift list request failed: %s (status %ld)", r.sError.c_str(), r.nStatus);
  }
  Deliver(1, std::move(rec));
}

bool TPlayGiftHttpThread::HttpPost(const std::string& sData, int nPathIndex, int nContentType, TPlayObject* player) {
  auto rec = std::make_unique<TGiftThreadData>();
  rec->PlayObject = player;
  rec->RerunMsgId = kGiftHttpResultFailed;
  std::string path;
  if (const TGameConfig* cfg = g_DataConfig.Get()) path = cfg->Gift_PathDocument[nPathIndex == 0 ? 0 : 1];
  if (m_FUrl.empty()) {
    // No address is built in: the claim is not sent; the player still gets
    // its answer so that the waiting mark clears.
    OutErrorLog("[APIError3]: no gift service address set (Gift_DomainName), not sent");
    Deliver(0, std::move(rec));
    return false;
  }
  if (!m_HttpInfo || !m_HttpInfo->Valid()) {
    m_boGiftServerFailed = true;
    OutErrorLog("[APIError3]: no connection to the gift service");
    Deliver(0, std::move(rec));
    return false;
  }
  THttpRequest req;
  req.sMethod = "POST";
  req.sUrl = m_FUrl + path;
  req.sBody = sData;
  if (const char* type = GiftHttpContentType(nContentType)) req.headers.emplace_back(type);
  req.nMaxReply = TGiftThreadData::kAnswerBytes;
  const THttpResult r = m_HttpInfo->Perform(req);
  bool ok = false;
  if (r.boSent) {
    rec->RerunMsgId = nPathIndex;
    std::memcpy(rec->RetrunBuff, r.sBody.data(), std::min(r.sBody.size(), TGiftThreadData::kAnswerBytes));
    if (r.nStatus >= 400) {
      // The service answers in UTF-8; anything else is read as GBK.
      const std::string a = rec->Answer();
      OutErrorLogF("[APIError2]:%s Code:%ld", (IsValidUtf8(a) ? a : GbkToUtf8(a)).c_str(), r.nStatus);
    }
    if (r.sBody.empty())
      rec->RerunMsgId = kGiftHttpResultNoData;
    else
      ok = true;
  } else {
    // The data holds the claim's sign: its size is logged, never the text.
    OutErrorLogF("[APIError3]:%zu bytes Code:%s", sData.size(), r.sError.c_str());
    m_boGiftServerFailed = true;
  }
  Deliver(0, std::move(rec));
  return ok;
}

void TPlayGiftHttpThread::ReStartGift() {
  const Tick now = GetTickCount64();
  if (!m_boFirstRebuild && TickSince(now, m_ReStartTickCount) <= kRebuildGapMs) return;
  m_boFirstRebuild = false;
  m_ReStartTickCount = now;
  OutDataLog(">>礼包码Http重置1");
  m_HttpInfo = std::make_unique<THttpSession>();
  m_boGiftServerFailed = false;
  m_rebuilds.fetch_add(1);
  OutDataLog(">>礼包码Http重置2");
}

}  // namespace quarn
