// The timed notices in the running server: one notice list for the
// process (the user engine's), filled on the main-loop thread from the
// console's notice request (TM_OTHERMSG) and run by the world threads'
// tick, which sends through the user engine's broadcasts.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/startup/MainRunThread.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/UserEngine.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/records/ChatRecords.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/notice/NoticeList.h"

namespace quarn {

namespace {

// One notice change for the main loop (TM_OTHERMSG).
struct TAppNoticeMsg final : TMainLoopRecord {
  std::string sText;           // kind 1: the request
  std::int32_t nBeginTime = 0; // kind 2: the begin time to delete
};

std::atomic<IEngineLinks*> g_AppNoticeLinks{nullptr};

TUserEngine* AppNoticeUsers() {
  IEngineLinks* l = g_AppNoticeLinks.load(std::memory_order_acquire);
  return l ? l->Users() : nullptr;
}

TNoticeList& AppNoticeList() {
  static TNoticeList list([] {
    TNoticeSends s;
    s.broadcast = [](const std::string& text) {
      if (TUserEngine* u = AppNoticeUsers()) u->SendBroadCastMsg(std::string_view(text), static_cast<int>(t_Notice));
    };
    s.system = [](const TChatMsg& m) {
      if (TUserEngine* u = AppNoticeUsers()) u->SendSystemMsg(m);
    };
    return s;
  }());
  return list;
}

}  // namespace

void WireAppNotices(IEngineLinks* links) {
  g_AppNoticeLinks.store(links, std::memory_order_release);
  static std::once_flag once;
  std::call_once(once, [] {
    SetMainLoopNoticeJob([](std::uint32_t, std::uint64_t kind, std::unique_ptr<TMainLoopRecord> rec) {
      auto* m = dynamic_cast<TAppNoticeMsg*>(rec.get());
      if (!m) return;
      if (kind == 1)
        AppNoticeList().Add(m->sText);
      else if (kind == 2)
        AppNoticeList().Del(m->nBeginTime);
    });
  });
}

// The console's notice request (CAM_Notice), on the main window's thread.
std::string AppSystemNotice(const std::string& text) {
  return OnSystemNotice(text, [](std::int32_t kind, const std::string& body, std::int32_t begin) {
    TMainRunThread* run = MainRunThread;
    if (!run) return false;
    auto m = std::make_unique<TAppNoticeMsg>();
    m->sText = body;
    m->nBeginTime = begin;
    run->PostMsg(static_cast<std::uint32_t>(TM_OTHERMSG), static_cast<std::uint64_t>(kind), m.release());
    return true;
  });
}

// The world threads' stage and its due tick.
void AppNoticeListRun() { AppNoticeList().Run(); }
void AppNoticeListDue(TRunDue& due) {
  if (const Tick next = AppNoticeList().NextRunTick()) due.At(next);
}

}  // namespace quarn
