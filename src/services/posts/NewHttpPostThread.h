#pragma once
// g_NewHttpPost: sends the companion platform's reports, the cloud device
// close, the trade state callbacks and the usage events to the operator's
// collection service, from its idle tick, so that no game thread waits on
// the network. Producers post a TPostMsg with one of the idents below;
// OnMsg finishes the body and queues the record; a pass at most every
// kPassGapMs sends from the head of the list until kPassBudgetMs have gone
// (a record that would likely end past it, judged by the longest of the
// pass, waits for the next pass) or kPassMaxRecords are sent. Nothing is retried: a failure is logged and
// the record freed. No body, key or sign reaches a log.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/posts/WebKeys.h"
#include "services/posts/WebPostWorker.h"

namespace quarn {

class TNewHttpPostThread final : public TWebPostWorker {
 public:
  static constexpr std::uint64_t kPassGapMs = 200;
  static constexpr std::uint64_t kPassBudgetMs = 150;
  static constexpr std::size_t kPassMaxRecords = 501;
  // The trade state callback's read time-out.
  static constexpr int kTradeStateTimeoutMs = 5000;
  // sParam2 of a queued trade state callback.
  static constexpr const char* kTradeMark = "999";

  struct TOptions {
    TWebKeysSource keys;                 // default: CurrentWebKeys
    std::filesystem::path recoveryFile;  // empty: records left at the stop are dropped (logged)
    // After each pass that sent something: records sent and its length in ms.
    std::function<void(std::size_t nSent, std::uint64_t nMs)> onPass;
  };
  explicit TNewHttpPostThread(TOptions o);
  ~TNewHttpPostThread() override;

  // The collection event's series name of an event number (empty: none).
  static const char* SeriesName(std::int32_t nEvent);
  // The finished collection event body, signed (HMAC-SHA1 over the body
  // so far, the key as text). Exposed for the tests' vectors.
  static std::string CollectBody(const TPostMsg& m, std::int32_t nKind, std::int32_t nGameId,
                                 const std::string& sCreatedAt, const std::string& sKey);

 protected:
  void OnBegin() override;
  void OnEnd() override;
  void OnMsg(std::uint32_t wParam, std::uint64_t lParam, void* pParam) override;
  void OnRun() override;
  std::int64_t RunDueIn() override;

 private:
  // Finishes the record's body; false: dropped.
  bool BuildQxKick(TPostMsg& m, const TWebKeys& k);
  bool BuildWendrixMsg(TPostMsg& m, const TWebKeys& k);
  void SendMsg(const TPostMsg& m);
  void SendMsgForWendrixSell(const TPostMsg& m);

  TOptions m_opt;
  std::uint64_t m_RunTick = 0;
  TWebMissingOnce m_missing{"g_NewHttpPost"};
};

}  // namespace quarn
