#pragma once
// TRunSocket: the gate table, 32 slots with one worker each. The listener
// calls AddGate, SocketRead and CloseGate; the rest of the server reaches
// the slots through CloseUser, SetGateUserList and AddGateBuffer (every
// frame to a client leaves this way) and the broadcasts.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/GateOutput.h"
#include "engine/gate/GateConnection.h"
#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class TSocketThread;
class TPlayObject;
class IGateUserSink;

inline constexpr int kGateSlots = 32;
// Slots one address may hold at most: any process that can connect from an
// allowed address counts as a gateway, and idle connections of one host
// would otherwise take every slot.
inline constexpr int kGateSlotsPerAddress = kGateSlots / 2;
// How long DetachUserSink waits for the slot threads at most.
inline constexpr int kSinkDetachWaitMs = 5000;
// A connection that has sent no sound gate frame this long after it took
// its slot is closed, and the slot is free again: idle connections of a
// gateway's host would otherwise hold the slots a restarting gateway
// needs. A gateway says something soon (a client's open, or its
// keep-alive; a home server's cross-server link sends its keep-alive
// every 5 s).
inline constexpr std::uint64_t kGateFirstFrameMs = 10'000;

class TRunSocket : public IGateOutput {
 public:
  TRunSocket();  // creates and starts the 32 slot workers
  ~TRunSocket() override;
  TRunSocket(const TRunSocket&) = delete;
  TRunSocket& operator=(const TRunSocket&) = delete;

  // Listener side (any thread).
  void AddGate(const TGateConnPtr& AConnection);
  void SocketRead(const IGateConnection* AConnection, const void* ABuf, std::size_t ALen);
  void CloseGate(const IGateConnection* AConnection);

  // Server side (any thread).
  void CloseUser(int GateIdx, std::int32_t nSocket) override;
  void SetGateUserList(int nGateIdx, std::int32_t nSocket, TPlayObject* PlayObject);
  bool AddGateBuffer(int GateIdx, std::string&& frame) override;
  bool AddGateBytes(int GateIdx, std::string_view frame) override;
  void SendWorldMsg(const TDefaultMessage& defMsg, std::string_view sMsg);
  void SendSysMsg(int nSocketIndex, std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam,
                  std::int64_t nTag, std::int64_t nSeries, std::string_view sMsg);
  void SendSysMsgEx(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                    std::int64_t nSeries, std::string_view sMsg);
  void ReloadMagicInfo();
  // Status line of long send queues for the debug log.
  void Run();

  // Where client data goes (login handshake, user engine). Set before gates
  // connect; nullptr drops client data with a log line.
  void SetUserSink(IGateUserSink* sink) { m_Sink.store(sink, std::memory_order_release); }
  IGateUserSink* UserSink() const { return m_Sink.load(std::memory_order_acquire); }
  // Before the sink is freed: clears it, and each slot thread lets go of it
  // (its users' holds too) on its own thread. Returns once every slot has
  // done so, so that no call into the old sink is under way or can follow;
  // a slot stuck longer than kSinkDetachWaitMs is logged and not waited for.
  void DetachUserSink();
  // The skill texts sent to every gate on connect (g_sMagicCD, g_sMagicCDGroup).
  void SetMagicTexts(std::string magicCD, std::string magicCDGroup);
  std::string MagicCD() const;
  std::string MagicCDGroup() const;

  // Slot state (any thread).
  bool SlotUsed(int i) const;
  int UsedSlots() const;
  std::string SlotAddr(int i) const;
  TSocketThread* Slot(int i) const { return m_Slots[static_cast<std::size_t>(i)].get(); }
  // How long a new gate may stay silent (kGateFirstFrameMs; tests shorten it).
  void SetFirstFrameWait(std::uint64_t ms) { m_FirstFrameWaitMs.store(ms, std::memory_order_relaxed); }
  std::uint64_t FirstFrameWait() const { return m_FirstFrameWaitMs.load(std::memory_order_relaxed); }

 private:
  friend class TSocketThread;
  struct TSlotInfo {
    TGateConnPtr ICross;
    bool boUsed = false;
    std::string sAddr;
    int nPort = 0;
  };
  int SlotOf(const IGateConnection* c) const;
  void ReleaseSlot(int i, const IGateConnection* c);  // called by the slot thread
  void PostFrame(int i, std::string_view frame);

  mutable std::mutex m_Lock;  // AddGate and the slot table below
  std::array<TSlotInfo, kGateSlots> m_Info;
  std::unordered_map<const IGateConnection*, int> m_ConnSlot;
  std::array<std::unique_ptr<TSocketThread>, kGateSlots> m_Slots;
  std::atomic<IGateUserSink*> m_Sink{nullptr};
  std::atomic<std::uint64_t> m_FirstFrameWaitMs{kGateFirstFrameMs};
  mutable std::mutex m_TextMu;
  std::string m_sMagicCD, m_sMagicCDGroup;
};

// The gate table of the process; set by the service start once created and
// cleared by the stop. Other threads read it while the stop clears it: a
// reader holds the table it loaded for as long as it uses it, and the
// table is freed only when the last holder lets it go.
class TRuntSocketRef {
 public:
  std::shared_ptr<TRunSocket> load() const {
    std::lock_guard<std::mutex> g(m_mu);
    return m_p;
  }
  void store(std::shared_ptr<TRunSocket> p) {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_p.swap(p);
    }
    // The table let go here may be the last hold: it is freed (its workers
    // joined) outside the lock.
  }

 private:
  mutable std::mutex m_mu;
  std::shared_ptr<TRunSocket> m_p;
};
extern TRuntSocketRef g_RuntSocket;

}  // namespace quarn
