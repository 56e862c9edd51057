// Message 995 sends the reloaded recharge settings to every online player
// that is neither a ghost nor a dummy, on the main-loop thread.
#include <gtest/gtest.h>

#include <atomic>

#include "PlayerDouble.h"
#include "engine/StartupPartsDouble.h"
#include "engine/startup/MainRunThread.h"
#include "engine/user/UserEngine.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

// Posts one message to a running main loop whose user engine holds three players, then checks how
// many sends each player counted. The player double overrides the dummy flag and the send, so the
// code under test decides who is reached. The counter is atomic because the loop's thread raises
// it while the test's thread reads it.
class RechargeConfigPlayer final : public test::PlayerDouble {
 public:
  RechargeConfigPlayer(std::string id, bool dummy) : PlayerDouble(id, id, "acc"), m_dummy(dummy) {}
  bool DummyObject() const override { return m_dummy; }
  void SendReChargeConfig() override { ++sent; }
  std::atomic<int> sent{0};

 private:
  bool m_dummy;
};

TEST(MainRunThreadRechargeConfig, ReachesOnlinePlayersButGhostsAndDummies) {
  test::PlayerFactoryDouble factory;
  test::UserGateDouble gate;
  TUserEngine engine{&factory, &gate, TUserEngineSettings{}};
  RechargeConfigPlayer live("u1", false), ghost("u2", false), dummy("u3", true);
  ghost.m_Ghost = true;
  for (RechargeConfigPlayer* p : {&live, &ghost, &dummy}) engine.AddPlayer(p);
  test::PartsDouble p;
  p.links->userEngine = &engine;
  TMainRunThread::THooks hooks;
  hooks.SendHeartbeat = [] {};
  hooks.UsedMemory = [] { return std::uint64_t{0}; };
  hooks.ServerType = [] { return 0; };
  TMainRunThread run(p.parts, hooks);
  run.StartRun();
  run.PostMsg(TM_RECHARGECONFIG);
  // Stop comes before the counters are read: the message is handled on the loop's thread, and the
  // expectations need it done by then.
  run.Stop();
  EXPECT_EQ(live.sent.load(), 1);
  EXPECT_EQ(ghost.sent.load(), 0);
  EXPECT_EQ(dummy.sent.load(), 0);
  for (RechargeConfigPlayer* pl : {&live, &ghost, &dummy}) engine.DelPlayer(pl);
}

}  // namespace
}  // namespace quarn
