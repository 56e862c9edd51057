#include "services/gift/GiftServices.h"

#include <mutex>

#include "engine/MsgManage.h"
#include "engine/startup/MainRunThread.h"
#include "engine/startup/OtherServicesRelay.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "config/ConfigStore.h"
#include "services/gift/GiftCodes.h"
#include "services/gift/GiftHttpThread.h"
#include "services/web/HttpEx.h"

namespace quarn {

namespace {

// The gift states the answer gives the player.
constexpr std::uint8_t kGiftStateOk = 2;
constexpr std::uint8_t kGiftStateFault = 3;
constexpr std::uint8_t kGiftStateNoData = 4;
constexpr std::uint8_t kGiftStateBadJson = 5;
constexpr std::uint8_t kGiftStateFailed = 101;
constexpr std::int64_t kGiftCodeOk = 200;

std::mutex g_giftSvcMu;
std::shared_ptr<TPlayGiftHttpThread> g_giftSvcThread;

std::shared_ptr<TPlayGiftHttpThread> GiftSvcThread() {
  std::lock_guard<std::mutex> g(g_giftSvcMu);
  return g_giftSvcThread;
}

std::uint8_t GiftSvcStateOfCode(std::int64_t code) {
  switch (code) {
    case kGiftCodeOk: return kGiftStateOk;
    case 40002: return 6;
    case 40007: return 7;
    case 40008: return 8;
    case 40009: return 9;
    case 40010: return 10;
    case 40011: return 11;
    case 40017: return 17;
    case 40018: return 18;
    default: return kGiftStateFault;
  }
}

void GiftSvcClaimResult(std::unique_ptr<TGiftThreadData> rec) {
  TPlayObject* p = rec->PlayObject;
  // A player who has left the game: the record is only freed.
  if (p == nullptr || !ValidCret(p)) return;
  std::int64_t code = rec->RerunMsgId;
  std::int64_t type = -1;
  std::uint8_t state = kGiftStateFailed;
  if (rec->RerunMsgId == 1) {
    const std::string answer = rec->Answer();
    OutDebugLog("礼包服务返回===:" + answer);
    const TGiftAnswer a = ParseGiftAnswer(answer);
    if (!a.boJson) {
      state = kGiftStateBadJson;
      code = -1;
      OutErrorLog("TMainRunThread.ProcessMessge_Gift2>>>> Json格式有误: " + answer);
      OutDebugLog("礼包服务返回JSon出错:" + answer + "; nCode=-1");
    } else {
      code = a.nCode;
      type = a.nType;
      state = GiftSvcStateOfCode(code);
      if (state == kGiftStateFault) OutDebugLog("礼包服务故障返回:" + answer + "; nCode=" + std::to_string(code));
    }
  } else if (rec->RerunMsgId == 3) {
    state = kGiftStateNoData;
    OutDebugLog("礼包服务未返回任何数据!!");
  } else {
    code = 4;
    OutDebugLog("礼包服务请求失败!!");
  }
  // The player's own thread clears its waiting mark and stores the state.
  p->Msg().SendMsg(nullptr, RM_THR_HTTPGIFT, code, type, state, rec->RerunMsgId, "");
}

void GiftSvcListResult(std::unique_ptr<TGiftListData> rec) {
  // The object ends at the first line end; what follows it is not read.
  std::string text = std::move(rec->sReply);
  if (const std::size_t crlf = text.find("\r\n"); crlf != std::string::npos) text.resize(crlf + 1);
  std::int64_t code = -1;
  bool boJson = false;
  if (ServerGiftList().LoadFromAnswer(text, code, &boJson)) {
    MainOutMessage("礼包列表加载成功...");
    OutDebugLog("ServerGiftList.sDaraListStr Json: " + text);
  } else {
    // An empty reply is a failed request, which the worker has logged.
    if (!boJson && !text.empty()) OutErrorLog("TMainRunThread.ProcessMessge_Gift1>>>> 1 Json格式有误: " + text);
    MainOutMessage("礼包列表获取失败!! Code:" + std::to_string(code));
  }
  g_boGetGiftList = false;
}

bool GiftSvcOpReWeChat(TPlayObject& p, TProcessMessage&) {
  p.FuncNpcCall("@BindReWeChat");
  return false;
}

class TGiftServices final : public TOtherServicesRelay {
 public:
  explicit TGiftServices(std::unique_ptr<IOtherServices> inner) : TOtherServicesRelay(std::move(inner)) {
    SetMainLoopGiftJob([](std::uint32_t, std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec) {
      ProcessGiftMessage(lParam, std::move(rec));
    });
    RegisterGiftPlayOperates();
  }
  ~TGiftServices() override {
    SetMainLoopGiftJob(nullptr);
    StopGift();
  }
  void Create(std::string_view object) override {
    if (object != "GiftHttpThread") return TOtherServicesRelay::Create(object);
    std::string url = GiftDomainName();
    if (url.empty()) {
      // No address is built in: without one the gift service is off; a
      // player's claim then says so in the error log.
      OutDebugLog("gift service off: no platform address (Gift_DomainName) set");
      return;
    }
    auto t = std::make_shared<TPlayGiftHttpThread>(std::move(url));
    t->StartRun();
    std::lock_guard<std::mutex> g(g_giftSvcMu);
    g_giftSvcThread = std::move(t);
  }
  void Free(std::string_view object) override {
    if (object != "GiftHttpThread") return TOtherServicesRelay::Free(object);
    StopGift();
  }
  // The start's request: with the gift service off there is nothing to ask.
  void RequestGiftList() override {
    if (!GiftSvcThread()) {
      g_boGetGiftList = false;
      return;
    }
    GiftRequestList();
  }

 private:
  static std::string GiftDomainName() {
    const TGameConfig* cfg = g_DataConfig.Get();
    return cfg ? cfg->Gift_DomainName : std::string();
  }
  static void StopGift() {
    std::shared_ptr<TPlayGiftHttpThread> t;
    {
      std::lock_guard<std::mutex> g(g_giftSvcMu);
      t = std::move(g_giftSvcThread);
    }
    if (t) t->Stop();
  }
};

}  // namespace

std::unique_ptr<IOtherServices> MakeGiftServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TGiftServices>(std::move(inner));
}

TServerGiftList& ServerGiftList() {
  static TServerGiftList list;
  return list;
}

bool GiftAddPost(const std::string& sForm, TPlayObject& player) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || cfg->Gift_Key.empty()) {
    // No key is built in: an unsigned claim is not sent.
    OutErrorLog("gift claim of " + player.m_sCharName + " not sent: no platform key set (Gift_Key)");
    player.m_boWaitGiftRequest = false;
    return false;
  }
  const auto t = GiftSvcThread();
  if (!t) {
    OutErrorLog("gift claim of " + player.m_sCharName + " not queued: no gift worker on this server");
    player.m_boWaitGiftRequest = false;
    return false;
  }
  t->AddPost(sForm, &player, player.m_sCharName);
  return true;
}

void GiftRequestList() {
  const auto t = GiftSvcThread();
  if (!t) {
    OutErrorLog("gift list not requested: no gift worker on this server");
    g_boGetGiftList = false;
    return;
  }
  g_boGetGiftList = true;
  t->RequestGiftList();
}

void ProcessGiftMessage(std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec) {
  if (!rec) return;
  if (lParam == 0) {
    if (auto* d = dynamic_cast<TGiftThreadData*>(rec.get())) {
      rec.release();
      GiftSvcClaimResult(std::unique_ptr<TGiftThreadData>(d));
    }
  } else if (auto* l = dynamic_cast<TGiftListData*>(rec.get())) {
    rec.release();
    GiftSvcListResult(std::unique_ptr<TGiftListData>(l));
  }
}

void RegisterGiftPlayOperates() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterGiftClaimRows();
    RegisterPlayOperate(RM_RWECHATCODE, "RM_RWECHATCODE", &GiftSvcOpReWeChat);
  });
}

}  // namespace quarn
