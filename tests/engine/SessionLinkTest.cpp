#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PlayerDouble.h"
#include "engine/session/FrmIDSoc.h"
#include "foundation/wire/SixBitCoding.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/SessionServerDouble.h"

namespace quarn {
namespace {

using test::WaitFor;

TEST(SessionList, AnAdmissionIsCheckedWhole) {
  struct Case {
    const char* name;
    const char* account;
    const char* addr;
    int id;
    bool checkAddr;
    int payState;
    TAdmitFail want;
  };
  const Case cases[] = {
      {"admitted", "acc", "1.2.3.4", 7, true, 0, TAdmitFail::None},
      {"other account", "bob", "1.2.3.4", 7, true, 0, TAdmitFail::NoSession},
      {"other id", "acc", "1.2.3.4", 8, true, 0, TAdmitFail::NoSession},
      {"other address", "acc", "9.9.9.9", 7, true, 0, TAdmitFail::WrongAddress},
      {"address check off", "acc", "9.9.9.9", 7, false, 0, TAdmitFail::None},
      {"payment out of range", "acc", "1.2.3.4", 7, true, 3, TAdmitFail::BadPayment},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSessionList list(c.checkAddr);
    list.NewSession("acc", "1.2.3.4", 7, c.payState, 5);
    TAdmission a = list.GetAdmission(c.account, c.addr, c.id);
    EXPECT_EQ(a.Fail, c.want);
    EXPECT_EQ(a.boOK, c.want == TAdmitFail::None);
    if (a.boOK) {
      EXPECT_EQ(a.nPayMent, c.payState + 1);
      EXPECT_EQ(a.nPayMode, 5);
    }
  }
}

TEST(SessionList, ASessionAdmitsOnePlayerAtATimeAndReopensOnceItLeft) {
  TSessionList list;
  list.NewSession("acc", "1.2.3.4", 7, 1, 0);
  EXPECT_TRUE(list.GetAdmission("acc", "1.2.3.4", 7).boOK);
  EXPECT_EQ(list.GetAdmission("acc", "1.2.3.4", 7).Fail, TAdmitFail::Reused);
  list.SendHumanLogOutMsg("bob", 7);  // another account's leave closes nothing
  EXPECT_EQ(list.GetAdmission("acc", "1.2.3.4", 7).Fail, TAdmitFail::Reused);
  list.SendHumanLogOutMsg("acc", 7);
  ASSERT_TRUE(list.Copy()[0].boClosed);
  EXPECT_EQ(list.GetAdmission("acc", "9.9.9.9", 7).Fail, TAdmitFail::WrongAddress);
  EXPECT_TRUE(list.GetAdmission("acc", "1.2.3.4", 7).boOK);  // reopened: no longer announced
  EXPECT_FALSE(list.Copy()[0].boClosed);
  EXPECT_EQ(list.GetAdmission("acc", "1.2.3.4", 7).Fail, TAdmitFail::Reused);
}

TEST(SessionList, ClosedSessionsAreDueAfterTheGraceTime) {
  test::FakeClock clock;
  TSessionList list;
  list.NewSession("a", "", 1, 0, 0);
  list.NewSession("b", "", 2, 0, 0);
  list.SendHumanLogOutMsg("b", 2);
  EXPECT_TRUE(list.DueClosed(GetTickCount64(), 60000).empty());
  clock.Advance(60001);
  auto due = list.DueClosed(GetTickCount64(), 60000);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].sAccount, "b");
  EXPECT_EQ(due[0].nSessionID, 2);
}

struct SessionLink : ::testing::Test {
  test::SessionServerDouble server;
  std::unique_ptr<TFrmIDSoc> link;
  void Start(Tick grace = 60000) {
    TSessionLinkSettings s;
    s.nIDSPort = server.Port();
    s.dwReconnectTime = 20;
    s.dwClearEmptyTime = 0;
    s.dwCloseGraceTime = grace;
    link = std::make_unique<TFrmIDSoc>(s);
    link->Initialize();
    ASSERT_TRUE(WaitFor([&] { return link->Connected() && server.HasClient(); }));
  }
  bool RunUntil(std::function<bool()> cond) {
    return WaitFor([&] {
      link->Run();
      return cond();
    });
  }
};

TEST_F(SessionLink, AdmissionsAndWithdrawalsArrive) {
  Start();
  server.Admit("acc", 7, "1.2.3.4");
  ASSERT_TRUE(RunUntil([&] { return link->Sessions().Has(7); }));
  // Two frames in one read, then one frame split across two reads.
  server.SendRaw("junk(100/" + EncodeString("b") + "/8/1.1.1.1)(100/" + EncodeString("c") + "/9/1.1.1.1)");
  ASSERT_TRUE(RunUntil([&] { return link->Sessions().Has(8) && link->Sessions().Has(9); }));
  server.SendRaw("(101/x/");
  link->Run();
  EXPECT_TRUE(link->Sessions().Has(7));
  server.SendRaw("7)");
  ASSERT_TRUE(RunUntil([&] { return !link->Sessions().Has(7); }));
  server.SendRaw("()(111/b/8)");  // an empty frame does not stall the rest
  ASSERT_TRUE(RunUntil([&] { return !link->Sessions().Has(8); }));
  EXPECT_EQ(link->Sessions().Count(), 1);
}

TEST_F(SessionLink, ClosedSessionsAreAnnouncedUntilWithdrawn) {
  Start(0);
  server.Admit("acc", 7, "1.2.3.4");
  ASSERT_TRUE(RunUntil([&] { return link->Sessions().Has(7); }));
  link->SendHumanLogOutMsg("acc", 7);
  std::string want = "(102/" + EncodeString("acc") + "/7)";
  ASSERT_TRUE(RunUntil([&] { return server.Received().find(want) != std::string::npos; }));
  server.SendRaw("(101/x/7)");
  ASSERT_TRUE(RunUntil([&] { return !link->Sessions().Has(7); }));
}

TEST_F(SessionLink, ADisconnectForgetsEveryAdmissionAndTheLinkReconnects) {
  Start();
  server.Admit("acc", 7, "1.2.3.4");
  ASSERT_TRUE(RunUntil([&] { return link->Sessions().Has(7); }));
  server.DropClient();
  ASSERT_TRUE(RunUntil([&] { return link->Sessions().Count() == 0; }));
  ASSERT_TRUE(RunUntil([&] { return link->Connected() && server.HasClient(); }));
  server.Admit("acc", 11, "1.2.3.4");
  ASSERT_TRUE(RunUntil([&] { return link->Sessions().Has(11); }));
}

TEST_F(SessionLink, TheStartThreadInitializesWhileTheMainLoopRunsAndASecondInitializeReconnectsAtOnce) {
  // The start-up initializes the link (twice on a home server) while the
  // main loop already runs it. Only Initialize connects here: the main
  // loop's reconnect would wait for a minute.
  TSessionLinkSettings s;
  s.nIDSPort = server.Port();
  s.dwReconnectTime = 60000;
  link = std::make_unique<TFrmIDSoc>(s);
  std::atomic<bool> stop{false};
  std::thread mainLoop([&] {
    while (!stop) {
      link->Run();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  link->Initialize();
  EXPECT_TRUE(WaitFor([&] { return link->Connected() && server.Accepted() == 1; }));
  link->Initialize();
  EXPECT_TRUE(WaitFor([&] { return server.Accepted() == 2 && link->Connected() && server.HasClient(); }));
  server.Admit("acc", 7, "1.2.3.4");
  EXPECT_TRUE(WaitFor([&] { return link->Sessions().Has(7); }));
  stop = true;
  mainLoop.join();
}

}  // namespace
}  // namespace quarn
