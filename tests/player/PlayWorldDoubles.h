// Small doubles for player tests that run players on a real world thread:
// the saves the thread hands on, and a thread list of that one thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/records/DBRequests.h"
#include "world/maps/EnvirThread.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {

// Records the saves the world thread hands on ("user:quit" / "user:run").
class PlaySaveRecorder final : public IWorldSubsystems {
 public:
  PlaySaveRecorder() { SetWorldSubsystems(this); }
  ~PlaySaveRecorder() override { SetWorldSubsystems(nullptr); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    std::lock_guard<std::mutex> g(mu);
    saves.push_back(rcd->sUserID + (rcd->Quit ? ":quit" : ":run"));
  }
  std::vector<std::string> Saves() {
    std::lock_guard<std::mutex> g(mu);
    return saves;
  }

 private:
  std::mutex mu;
  std::vector<std::string> saves;
};

// The world's thread list: one thread, never a new one.
class PlayOneThreadList final : public IEnvirThreadList {
 public:
  explicit PlayOneThreadList(IEnvirThread* t) : m_t(t) {}
  std::vector<IEnvirThread*> Threads() override { return {m_t}; }
  IEnvirThread* CreateThread(std::int32_t) override { return nullptr; }

 private:
  IEnvirThread* m_t;
};

}  // namespace quarn::test
