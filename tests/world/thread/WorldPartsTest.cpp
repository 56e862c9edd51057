// The world parts of the start-up: the service's thread is dropped once the
// map list made its own, callers holding a view of a thread that went never
// reach it, posts find the thread by number, and the stop ends them all.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "../MapTestKit.h"
#include "foundation/Clock.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "support/CaptureLog.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldParts.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using test::CaptureLog;

bool WaitFor(const std::function<bool()>& f) {
  for (int i = 0; i < 500; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return f();
}

std::vector<std::int32_t> Tids(TWorldParts& w) {
  std::vector<std::int32_t> v;
  for (IWorldThreadView* t : w.WorldThreads()) v.push_back(t->Tid());
  return v;
}

TEST(WorldParts, TheServiceThreadMakesWayForTheMapListsThread) {
  CaptureLog log;
  TWorldParts w;
  w.CreateFirstWorldThread();
  ASSERT_EQ(Tids(w), std::vector<std::int32_t>{DEFAULT_ENVIR_THREAD});
  IWorldThreadView* old = w.WorldThreads()[0];

  // The map list starts the thread of its maps' server number.
  EnvirThreadList().CreateThread(0);
  EXPECT_EQ(Tids(w), (std::vector<std::int32_t>{DEFAULT_ENVIR_THREAD, 0}));
  w.DropDefaultWorldThread();
  EXPECT_EQ(Tids(w), std::vector<std::int32_t>{0});
  ASSERT_NE(EnvirThreadList().First(), nullptr);
  EXPECT_EQ(EnvirThreadList().First()->Tid(), 0);

  // A caller that still holds the old view never reaches the freed thread.
  const std::uint64_t before = GetTickCount64();
  EXPECT_GE(old->RunThreadTick(), before);
  old->PostMsg(60001, 0, nullptr);
  EXPECT_TRUE(log.Contains("world thread 9999 has stopped: message 60001 dropped"));

  // Posts by number reach the live thread only.
  EXPECT_FALSE(w.PostToWorld(DEFAULT_ENVIR_THREAD, 60001, 0, nullptr));
  EXPECT_TRUE(w.PostToWorld(0, 60002, 0, nullptr));
  EXPECT_TRUE(w.PostToFirstWorld(60003, 0, nullptr));
  EXPECT_TRUE(WaitFor([&] {
    return log.Contains("message 60002 ignored", TLogChannel::Debug) &&
           log.Contains("message 60003 ignored", TLogChannel::Debug);
  }));

  // The heartbeat the watchdog reads is the thread's own.
  IWorldThreadView* live = w.WorldThreads()[0];
  EXPECT_EQ(live->RunThreadTick(), EnvirThreadList().First()->g_dwRunThreadTick.load());

  w.StopWorldThreads();
  EXPECT_TRUE(EnvirThreadList().List().empty());
  EXPECT_TRUE(w.WorldThreads().empty());
  EXPECT_FALSE(w.PostToFirstWorld(60004, 0, nullptr));
  EXPECT_TRUE(log.Contains("world thread 0 stopped", TLogChannel::Debug));
}

TEST(WorldParts, TheServiceThreadStaysWhileItRunsMaps) {
  CaptureLog log;
  TWorldParts w;
  w.CreateFirstWorldThread();
  auto map = test::MakeMap({"...."}, "M9999");
  EnvirThreadList().First()->AddMap(map.get());
  EnvirThreadList().CreateThread(1);
  w.DropDefaultWorldThread();
  EXPECT_EQ(Tids(w), (std::vector<std::int32_t>{DEFAULT_ENVIR_THREAD, 1}));
  EXPECT_TRUE(log.Contains("runs 1 maps of its own number and stays"));
  ASSERT_EQ(w.WorldThreads()[0]->MapNames(), std::vector<std::string>{"M9999"});
  w.FreeWorldThreads();
  EXPECT_TRUE(EnvirThreadList().List().empty());
}

TEST(WorldParts, IdentityRegistriesCarryTheCreatureField) {
  TWorldParts w;
  w.CreateIdentRegistries();
  ASSERT_NE(G_CretIdent, nullptr);
  ASSERT_NE(G_ItemIdent, nullptr);
  w.FreeIdentRegistries();
  EXPECT_EQ(G_CretIdent, nullptr);
}

TEST(WorldParts, MapsOfTheMapListRunOnTheThreadOfTheirNumber) {
  test::TempDir dir;
  test::WriteTestMap(dir, "Map/0.map", test::OpenMapRows(4, 4));
  const auto oldDir = GetProgramDir();
  SetProgramDir(dir.path());
  TWorldParts w;
  w.CreateMaps();
  w.CreateFirstWorldThread();
  ASSERT_NE(w.Maps()->AddMapInfo("0", "", "town", 0, TMapFlag{}), nullptr);
  EXPECT_EQ(w.MapCount(), 1);
  w.DropDefaultWorldThread();
  auto threads = w.WorldThreads();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0]->Tid(), 0);
  EXPECT_EQ(threads[0]->MapNames(), std::vector<std::string>{"0"});
  EXPECT_EQ(w.Maps()->FindMap("0")->m_ehr, EnvirThreadList().First());
  w.StopWorldThreads();
  w.FreeMaps();
  SetProgramDir(oldDir);
}

}  // namespace
}  // namespace quarn
