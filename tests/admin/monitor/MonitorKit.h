#pragma once
// Two real world threads, each with an open map ("A" on thread 1, "B" on
// thread 2), players, dummies and heroes standing on them in the maps'
// player managers, and the monitor forms' seams pointed at both threads.
// A thread view can hold what is posted to it (a thread that never
// answers); the held calls can be run afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "admin/monitor/MonitorForms.h"
#include "engine/startup/ServiceParts.h"
#include "engine/GateOutput.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/Frames.h"
#include "player/PlayObject.h"
#include "world/CreatureTestKit.h"
#include "world/MapTestKit.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn::test {

class HoldingThreadView final : public IWorldThreadView {
 public:
  explicit HoldingThreadView(TEnvirThread& t) : m_t(t) {}
  ~HoldingThreadView() override { DropHeld(); }
  std::int32_t Tid() const override { return m_t.Tid(); }
  std::uint64_t RunThreadTick() const override { return 0; }
  void PostMsg(std::uint32_t n, std::uint64_t lParam, void* pParam) override {
    {
      std::lock_guard<std::mutex> g(m_mu);
      if (hold) {
        m_held.emplace_back(static_cast<TWorldCall*>(pParam));
        return;
      }
    }
    m_t.PostMsg(n, lParam, pParam);
  }
  void StopAndJoin() override {}
  // Runs the held calls here (as the thread would, late) and drops them.
  void RunHeld() {
    std::vector<std::unique_ptr<TWorldCall>> held;
    {
      std::lock_guard<std::mutex> g(m_mu);
      held.swap(m_held);
    }
    for (auto& c : held)
      if (c->proc) c->proc();
  }
  void DropHeld() {
    std::lock_guard<std::mutex> g(m_mu);
    m_held.clear();
  }
  bool hold = false;

 private:
  TEnvirThread& m_t;
  std::mutex m_mu;
  std::vector<std::unique_ptr<TWorldCall>> m_held;
};

// The client messages handed to the gate, by ident.
class MonitorGate final : public IGateOutput {
 public:
  MonitorGate() { SetGateOutput(this); }
  ~MonitorGate() override { SetGateOutput(nullptr); }
  bool AddGateBuffer(int, std::string&& frame) override {
    std::lock_guard<std::mutex> g(m_mu);
    m_frames.push_back(std::move(frame));
    return true;
  }
  int Count(std::int32_t ident) {
    std::lock_guard<std::mutex> g(m_mu);
    int n = 0;
    for (const std::string& f : m_frames) {
      if (f.size() < sizeof(TMsgHeader)) continue;
      TDefaultMessage head{};
      std::string_view body;
      if (ReadClientMessage(f.data() + sizeof(TMsgHeader), f.size() - sizeof(TMsgHeader), head, body) &&
          head.Ident == ident)
        ++n;
    }
    return n;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_mu);
    m_frames.clear();
  }

 private:
  std::mutex m_mu;
  std::vector<std::string> m_frames;
};

class MonitorTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    mapA = MakeOpenMap(60, 60, "A");
    mapB = MakeOpenMap(60, 60, "B");
    mapA->sMapDesc = "Alpha";
    mapB->sMapDesc = "Beta";
    mapA->m_ehr = &one;
    mapB->m_ehr = &two;
    one.AddMap(mapA.get());
    two.AddMap(mapB.get());
    one.StartRun();
    two.StartRun();
    seams.world.threads = [this] { return std::vector<IWorldThreadView*>{&viewOne, &viewTwo}; };
    seams.world.waitMs = [this] { return waitMs.load(); };
    seams.kickDummies = [this] { ++dummyKicks; };
  }
  void TearDown() override {
    viewOne.DropHeld();
    viewTwo.DropHeld();
    for (auto& [p, t] : placed)
      RunOn(*t, [p = p, t = t] {
        TEnvirnoment* m = p->m_PEnvir;
        if (!m) return;
        m->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
        if (TPlayManager* pm = t->PlayManageOf(m)) p->CheckHero() ? pm->DelHero(p) : pm->DelPlayer(p);
      });
    one.Stop();
    two.Stop();
    players.clear();
    CreatureTest::TearDown();
  }
  TPlayObject* MakePlayer(const std::string& name) {
    players.push_back(std::make_unique<TPlayObject>(false));
    TPlayObject* p = players.back().get();
    p->m_sCharName = name;
    p->m_sUserID = "U_" + name;
    p->SetConnection(7, 0, 3);
    return p;
  }

  enum class Kind { Player, Dummy, Hero };
  // An object standing on a map of thread t, in the map's player manager.
  TPlayObject* Stand(TEnvirThread& t, TEnvirnoment* m, const std::string& name, int level, Kind kind = Kind::Player,
                     int x = 10, int y = 10) {
    TPlayObject* p = MakePlayer(name);
    p->Abil().SetLevel(static_cast<std::uint16_t>(level));
    p->m_sAccount = "acc_" + name;
    p->m_sIPaddr = "10.0.0.1";
    if (kind == Kind::Dummy) p->m_boDummyObject = true;
    if (kind == Kind::Hero) p->m_nType = CRET_HERO;
    RunOn(t, [&] {
      p->m_PEnvir = m;
      p->m_sMapName = m->sMapName;
      p->m_nCurrX = x;
      p->m_nCurrY = y;
      m->AddToMap(x, y, OS_MOVINGOBJECT, p);
      if (kind == Kind::Hero)
        t.PlayManageOf(m)->AddHero(p);
      else
        t.PlayManageOf(m)->AddPlayer(p);
      p->m_boReadyRun = true;
    });
    placed.emplace_back(p, &t);
    return p;
  }
  // Runs f on the object's thread (the test reads and writes it there).
  void OnOwn(TPlayObject* p, const std::function<void()>& f) {
    for (auto& [q, t] : placed)
      if (q == p) return RunOn(*t, f);
    f();
  }

  MonitorGate gate;
  std::vector<std::unique_ptr<TPlayObject>> players;
  TEnvirThread one{1}, two{2};
  HoldingThreadView viewOne{one}, viewTwo{two};
  std::unique_ptr<TEnvirnoment> mapA, mapB;
  std::vector<std::pair<TPlayObject*, TEnvirThread*>> placed;
  TMonitorSeams seams;
  int dummyKicks = 0;
  // The forms' wait: the real one until a test makes a thread never answer.
  std::atomic<std::uint64_t> waitMs{kWorldAskWaitMs};
};

// Form requests against the model directly (the routes' own tests cover
// the endpoints).
inline const TControl& Ctl(IAdminForm& f, const char* name) { return f.Form().At(name); }
inline void Press(IAdminForm& f, const char* button) {
  f.BeginRequest("tester");
  auto click = f.Form().At(button).onClick;
  ASSERT_TRUE(click) << button;
  click();
}
inline void Type(IAdminForm& f, const char* edit, const std::string& text) {
  f.BeginRequest("tester");
  f.Form().SetText(edit, text);
}
inline std::vector<std::string> LastDialogs(IAdminForm& f) {
  std::vector<std::string> out;
  for (const TFormDialog& d : f.Form().Dialogs()) out.push_back(d.caption + ":" + d.text);
  f.Form().ClearDialogs();
  return out;
}

}  // namespace quarn::test
