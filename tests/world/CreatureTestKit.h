#pragma once
// Doubles for the creature tests: a world thread that runs test code on its
// worker, a player side that records what it was told, and a creature that
// records the stages of its tick.
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MapTestKit.h"
#include "engine/MsgManage.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "support/FakeClock.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"

namespace quarn::test {

// Runs f on a worker and waits for it. What f throws is handed back and
// thrown again here, on the test's thread, so that it fails the test; left
// on the worker it would end the task before the waiter is woken.
inline void RunOn(TThreadPool& t, const std::function<void()>& f) {
  std::promise<void> done;
  t.Async([&] {
    try {
      f();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  done.get_future().get();
}

class WorkerThread : public TThreadPool, public IEnvirThread {
 public:
  WorkerThread() : TThreadPool(5, 1) { StartRun(); }
  ~WorkerThread() override { Stop(); }
  std::int32_t Tid() const override { return 9999; }
  bool IsCurrentThread() const override { return TThreadPool::CurrentPool() == this; }
  void AddMap(TEnvirnoment*) override {}
  void PostRefMsg(std::unique_ptr<TMapRefMsg>) override {}
  TThreadPool* WorkerPool() override { return this; }
  void SetGrobalFlag(std::int32_t n) override { marks.push_back(n); }
  void AddMsgTime(std::int32_t ident, std::uint32_t t) override { msgTime[ident] += t; }

  // Runs f on the worker and waits for it.
  void Sync(const std::function<void()>& f) { RunOn(*this, f); }

  std::vector<std::int32_t> marks;
  std::map<std::int32_t, std::uint64_t> msgTime;
};

class FakePlayer : public IPlayerCore {
 public:
  std::map<std::string, std::string> vars;
  std::vector<std::string> calls, msgs;
  int recal = 0, through = 0;
  std::uint8_t closeCode = 0;
  bool dummy = false, fenshen = false;
  bool IsFenShen() const override { return fenshen; }
  std::string GetSaveVar(const std::string& n) override { return vars[n]; }
  void SetSaveVar(const std::string& n, const std::string& v) override { vars[n] = v; }
  void FuncNpcCall(const std::string& l) override { calls.push_back(l); }
  void SysMsg(const std::string& m, TMsgColor, TMsgType) override { msgs.push_back(m); }
  void SendThroughHum() override { ++through; }
  void SetRecal() override { ++recal; }
  void SetEmergencyClose(std::uint8_t c) override { closeCode = c; }
  bool IsDummyObject() const override { return dummy; }
};

class FakeBuff : public ICreatureBuff {
 public:
  int runs = 0;
  std::vector<std::int32_t> deleted;
  void Run() override { ++runs; }
  void DelBuff(std::int32_t id) override { deleted.push_back(id); }
  bool DelBuffEx(std::int32_t id, bool) override {
    deleted.push_back(id);
    return true;
  }
  bool FindBuff(std::int32_t) const override { return false; }
};

// A creature that records its stages and lets a test make one throw.
class TestCreature : public TAnimalObject {
 public:
  explicit TestCreature(int type = CRET_MON, FakePlayer* player = nullptr) {
    m_nType = type;
    m_Player = player;
    if (type != CRET_PLAYER) m_wRaceServer = 50;
    auto b = std::make_unique<FakeBuff>();
    buff = b.get();
    SetBuff(std::move(b));
  }
  FakeBuff* buff;
  std::vector<std::string> stages;
  std::string throwIn;
  std::function<void(TProcessMessage&)> onMsg;
  std::vector<std::int32_t> handled;
  std::vector<std::tuple<int, std::int64_t>> hpNotices;
  std::vector<std::string> moves;

  bool Operate(TProcessMessage& m) override {
    handled.push_back(m.wIdent);
    if (onMsg) onMsg(m);
    return false;
  }
  void HealthSpellChanged(std::uint8_t t, std::int64_t v, std::int32_t) override { hpNotices.emplace_back(t, v); }
  void SpaceMove(const std::string& map, std::int32_t x, std::int32_t y, std::int32_t, bool, std::int32_t) override {
    moves.push_back(map + ":" + std::to_string(x) + "," + std::to_string(y));
  }
  void SetGoingHome() override { stages.push_back("goingHome"); }

 protected:
  void Stage(const char* name) {
    stages.push_back(name);
    if (throwIn == name) throw std::runtime_error(std::string("boom in ") + name);
  }
  void RunRecoveryGate(TRunTickState&) override { Stage("recovery"); }
  void RunDeathRecovery(TRunTickState&) override { Stage("death"); }
  void RunGradualHealing(TRunTickState&) override { Stage("healing"); }
  void RunHealthLoss(TRunTickState&) override { Stage("loss"); }
  void RunStatusTimers(TRunTickState&) override { Stage("status"); }
  void RunAbilityBonuses(TRunTickState&) override { Stage("bonuses"); }
  void RunTimedValues(TRunTickState&) override { Stage("timed"); }
  void RunMasterChecks(TRunTickState&) override { Stage("master"); }
  void RunSharedCell(TRunTickState&) override { Stage("shared"); }
  void RunPoison(TRunTickState&) override { Stage("poison"); }
  void ProcSkillAddHP(Tick) override { Stage("skillhp"); }
};

// Registry, liveness hooks and an injected clock for one test.
class CreatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
  }
  void TearDown() override {
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  FakeClock clock;
};

}  // namespace quarn::test
