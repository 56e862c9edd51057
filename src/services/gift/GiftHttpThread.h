#pragma once
// The gift worker: sends the players' gift claims one at a time over one
// kept-open connection to the platform's gift service and hands each
// result to the main-loop thread (TM_POSTGIFTTYPE, number 0).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/startup/MainRunThread.h"
#include "foundation/ThreadPool.h"

namespace quarn {

class THttpSession;
class TPlayObject;

// The result of one claim. Always made, whatever happened: the player's
// waiting mark clears when it arrives.
struct TGiftThreadData final : TMainLoopRecord {
  static constexpr std::size_t kAnswerBytes = 1024;
  // 1: the service answered with data; 3: it answered nothing; 4: the
  // claim could not be sent (or there was no connection).
  std::int32_t RerunMsgId = 0;
  // The answer as read (at most kAnswerBytes), zero bytes after it.
  char RetrunBuff[kAnswerBytes + 4] = {};
  TPlayObject* PlayObject = nullptr;
  std::string Answer() const;  // the text up to the first zero byte
};

// The platform's gift table answer (TM_POSTGIFTTYPE, number 1).
struct TGiftListData final : TMainLoopRecord {
  std::string sReply;
};

class TPlayGiftHttpThread final : public TThreadPool {
 public:
  static constexpr std::uint32_t TM_READDGIFT = 88888;
  // Fetches the platform's gift table (claims wait meanwhile).
  static constexpr std::uint32_t TM_GETGIFTLIST = 88889;
  // A failed connection is rebuilt no sooner than this after the last
  // rebuild (the first may come at once).
  static constexpr std::uint64_t kRebuildGapMs = 1'800'000;
  // Where results go (TM_POSTGIFTTYPE's number: 0 a claim's
  // TGiftThreadData, 1 the table's TGiftListData); the default posts them
  // to the main-loop thread.
  using TResultSink = std::function<void(std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec)>;

  // url: the platform's base address (scheme and host); the claim path is
  // the settings' Gift_PathDocument[1]. The creator starts the thread.
  explicit TPlayGiftHttpThread(std::string url, TResultSink sink = {});
  ~TPlayGiftHttpThread() override;

  // Queues a claim (the signed form) of a player (its character name for
  // the logs); on the player's thread. The player is only carried. Once the
  // main loop has begun to stop, a claim still queued is not sent: its
  // record is freed with an error line.
  void AddPost(const std::string& sForm, TPlayObject* player, const std::string& sCharName = {});
  // Queues a fetch of the gift table; its answer (empty when it failed)
  // always goes to the sink, so the table-request mark clears.
  void RequestGiftList();

  // How often the connection was rebuilt, and whether it is marked failed.
  std::uint32_t Rebuilds() const { return m_rebuilds.load(); }
  bool ServerFailed() const { return m_boGiftServerFailed.load(); }

 protected:
  void OnMsg(std::uint32_t wParam, std::uint64_t lParam, void* pParam) override;
  void OnRun() override;
  std::int64_t RunDueIn() override;

 private:
  bool HttpPost(const std::string& sData, int nPathIndex, int nContentType, TPlayObject* player);
  void ReStartGift();
  void GetGiftList();
  void Deliver(std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec);
  // Whether results still reach their receiver (the sink, or a main loop
  // that takes records): while not, nothing is sent.
  bool ResultsTaken() const;

  std::string m_FUrl;
  TResultSink m_sink;
  std::unique_ptr<THttpSession> m_HttpInfo;
  std::uint64_t m_ReStartTickCount = 0;
  bool m_boFirstRebuild = true;
  std::atomic<bool> m_boGiftServerFailed{false};
  std::atomic<std::uint32_t> m_rebuilds{0};
};

}  // namespace quarn
