// The magic cool-down texts over loopback: a gate receives frames 24 and 25
// (each text with its zero byte) only once the start is ready, and again
// after every magic reload; an empty text is not sent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "../../items/ItemsTestSupport.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/RunSocket.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GateIdents.h"
#include "magic/custom/CustomMagic.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/SideLoaders.h"
#include "support/GateDouble.h"

namespace quarn {
namespace {

using test::Cells;
using test::N;
using test::S;

bool WaitFor(const std::function<bool()>& cond) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(MagicGateTexts, ReachGatesOnceReadyAndAfterEachReload) {
  test::TItemsEnv env;
  CreateDelayFreeList();
  CustomMagicManager().SetCustomMagicList(nullptr);
  TEngineRegistries regs;
  TFrmDB db{TFrmDBLinks{}};
  db.SetMagicRegistries([&] { return &regs; });
  auto sheet = [&](int cd) {
    test::WriteSheetFile(env.Data() / "cfg_magic.xls",
                         {Cells({{0, S("//id")}}), Cells({{0, N(1)}, {1, S("Fire")}, {32, N(cd)}, {43, N(3)}})});
  };
  {
    const auto table = std::make_shared<TRunSocket>();
    g_RuntSocket.store(table);
    boStartReady = false;
    TGateListener listener{*table};
    TGateListenOptions o;
    o.nPort = 0;
    o.AllowAddrs = {"127.0.0.1"};
    ASSERT_TRUE(listener.Open(o));

    sheet(1000);
    db.LoadMagicDB();  // before the start is ready: nothing is posted
    test::GateDouble early;
    ASSERT_TRUE(early.Connect(listener.Port()));
    EXPECT_TRUE(early.WaitClosed());  // gates are refused until then

    boStartReady = true;
    test::GateDouble g;
    ASSERT_TRUE(g.Connect(listener.Port()));
    ASSERT_TRUE(WaitFor([&] { return table->UsedSlots() == 1; }));
    TMsgHeader h;
    std::string body;
    ASSERT_TRUE(g.ReadFrame(h, body));
    EXPECT_EQ(h.wIdent, GM_SENDMAGICINFO);
    EXPECT_EQ(body, std::string("1=1000", 7));
    ASSERT_TRUE(g.ReadFrame(h, body));
    EXPECT_EQ(h.wIdent, GM_SENDMAGICCDGROUP);
    EXPECT_EQ(body, std::string("1,3,0;", 7));

    sheet(2000);
    EXPECT_EQ(db.ReloadExcle(16), 1);  // the one skill the list holds
    ASSERT_TRUE(g.ReadFrame(h, body));
    EXPECT_EQ(h.wIdent, GM_SENDMAGICINFO);
    EXPECT_EQ(body, std::string("1=2000", 7));
    ASSERT_TRUE(g.ReadFrame(h, body));
    EXPECT_EQ(h.wIdent, GM_SENDMAGICCDGROUP);

    sheet(0);  // no cool-down left: the empty list is not sent
    db.ReloadExcle(16);
    ASSERT_TRUE(g.ReadFrame(h, body));
    EXPECT_EQ(h.wIdent, GM_SENDMAGICCDGROUP);

    listener.Close();
    g_RuntSocket.store(nullptr);
    boStartReady = false;
  }
  DestroyDelayFreeList();
}

// A skill reload on a world thread reaches the process's gate table while
// the stop clears and frees it: the reload holds the table it found until
// it is done with it, and finds none once it is cleared.
TEST(MagicGateTexts, AReloadBesideTheStopNeverReachesAFreedGateTable) {
  const std::string cd = "7=700";
  std::atomic<bool> done{false};
  std::thread reload([&] {
    while (!done.load()) SetMagicTextsAndSend(&cd, nullptr, false);
  });
  for (int round = 0; round < 8; ++round) {
    auto table = std::make_shared<TRunSocket>();
    g_RuntSocket.store(table);
    // The reload has reached this table; then the stop clears and frees it.
    const bool reached = WaitFor([&] { return table->MagicCD() == cd; });
    g_RuntSocket.store(nullptr);
    table.reset();
    EXPECT_TRUE(reached) << "round " << round;
    if (!reached) break;
  }
  done = true;
  reload.join();
}

}  // namespace
}  // namespace quarn
