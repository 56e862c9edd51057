#pragma once
// Doubles of the creature core and the world thread for the engine tests.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/GateOutput.h"
#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "foundation/ThreadPool.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn::test {

// Polls cond until it holds; false after a generous limit (never a timing
// assertion: the limit only keeps a broken build from hanging).
inline bool WaitUntil(const std::function<bool()>& cond, int limitMs = 30000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A world thread: delivers due delayed messages into the receiver's queue
// and runs functions on itself.
class FakeWorld : public TThreadPool {
 public:
  FakeWorld() : TThreadPool(1, 1) { StartRun(); }
  ~FakeWorld() override { Stop(); }
  // Runs fn on this thread and waits for it.
  void RunOn(const std::function<void()>& fn) {
    std::promise<void> done;
    auto* task = new std::function<void()>([&] {
      fn();
      done.set_value();
    });
    PostMsg(kRunFn, 0, task);
    done.get_future().wait();
  }

 protected:
  static constexpr std::uint32_t kRunFn = 50001;
  void OnMsg(std::uint32_t n, std::uint64_t l, void* p) override;
};

// An acting object.
class FakeObj : public IMsgObject {
 public:
  explicit FakeObj(std::string userId = "obj", bool player = true);
  ~FakeObj() override;

  TBaseObject* Ref() { return reinterpret_cast<TBaseObject*>(this); }
  TMsgManage uMsg{this};

  bool ghost = false, player = true, dummy = false, nonePlay = false, offline = false, ready = true, hide = false;
  Tick offlineTick = 0;
  TObjNodeInfor ident;            // what MsgIdentity answers
  TObjNodeInfor nameSenderIdent;  // the identity the last RefUserName was given
  const void* envir = nullptr;
  TThreadPool* world = nullptr;
  std::vector<FakeObj*> views;
  std::uint8_t refIndex = 0, delayIndex = 0;
  std::int32_t id = 10001;
  std::string userId, charName = "char", enformat = "ENF";
  TMsgLook look;
  std::int32_t kfSocket = 0, kfGate = 0;
  std::vector<std::pair<std::string, std::int32_t>> refCalls;  // per-viewer kinds seen
  std::mutex mu;

  void Attach(std::int32_t gate, std::int32_t socket) {
    uMsg.m_nGateIdx = gate;
    uMsg.m_nSocket = socket;
  }

  TBaseObject* MsgBaseObject() override { return Ref(); }
  TMsgManage& MsgQueue() override { return uMsg; }
  bool MsgIsNonePlay() const override { return nonePlay; }
  bool MsgIsGhost() const override { return ghost; }
  bool MsgIsPlayer() const override { return player; }
  bool MsgIsDummy() const override { return dummy; }
  bool MsgOffLinePlay() const override { return offline; }
  Tick MsgOffLinePlayBTick() const override { return offlineTick; }
  bool MsgReadyRun() const override { return ready; }
  bool MsgFixedHideMode() const override { return hide; }
  const void* MsgEnvir() const override { return envir; }
  TThreadPool* MsgEnvirThread() const override { return world; }
  TViewListPtr MsgViews() const override;
  std::uint8_t MsgRefIndex() const override { return refIndex; }
  std::uint8_t MsgDelayIndex() const override { return delayIndex; }
  std::int32_t MsgCreatureId() const override { return id; }
  std::string MsgUserID() const override { return userId; }
  std::string MsgCharName() const override { return charName; }
  std::string MsgEnformatId() const override { return enformat; }
  void MsgGetLook(TMsgLook& l) const override { l = look; }
  TObjNodeInfor MsgIdentity() const override { return ident; }
  std::int32_t MsgKFSocket() const override { return kfSocket; }
  std::int32_t MsgKFGateIdx() const override { return kfGate; }
  void RefTurnTo(const TProcessMessage& m) override;
  void RefUserName(TBaseObject* sender, const std::string& name, const TObjNodeInfor* senderIdent = nullptr) override;
};

// Makes ValidMsgObject answer for the live FakeObjs (installed for its life).
class FakeRegistry {
 public:
  FakeRegistry();
  ~FakeRegistry();
};

// Collects every frame sent towards the gates.
class CaptureGate : public IGateOutput {
 public:
  CaptureGate() { SetGateOutput(this); }
  ~CaptureGate() override { SetGateOutput(nullptr); }
  bool AddGateBuffer(int GateIdx, std::string&& frame) override {
    if (GateIdx < 0 || GateIdx >= 32 || frame.empty()) return false;
    std::lock_guard<std::mutex> g(mu);
    frames.emplace_back(GateIdx, std::move(frame));
    return true;
  }
  std::vector<std::pair<int, std::string>> Frames() {
    std::lock_guard<std::mutex> g(mu);
    return frames;
  }
  std::mutex mu;
  std::vector<std::pair<int, std::string>> frames;
};

// Drains an object's queue on its world thread.
std::vector<TProcessMessage> Drain(FakeObj& o);

}  // namespace quarn::test
