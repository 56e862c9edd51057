// The game master's commands across threads: a change of a player on the
// other world thread runs there and answers back, RELOADMANAGE reaches every
// world thread, and the monsters' gathering point is read whole while
// written.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "chat/ChatParts.h"
#include "chat/ChatServices.h"
#include "chat/CmdGmCommands.h"
#include "chat/CommandDispatch.h"
#include "chat/GameCommand.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayObject.h"
#include "player/PlayerTestKit.h"
#include "support/CaptureLog.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

// The chat's thread links (the server's own), with the online table of the
// test.
class ThrWorld final : public IChatWorld {
 public:
  // Built with empty links, which is enough here because the thread questions below are all this
  // class asks of it.
  ThrWorld() : m_links(MakeChatWorldLinks({})) {}
  // Answers null for a name that is not in the table.
  IWorldPlayer* PlayerByName(const std::string& s) override {
    auto it = players.find(s);
    return it == players.end() ? nullptr : it->second;
  }
  std::int32_t UserCount() override { return static_cast<std::int32_t>(players.size()); }
  std::int32_t FreeListCount() override { return 0; }
  void SendWorldMsg(const std::string&) override {}
  void CryCry(IWorldPlayer*, std::uint8_t, std::uint8_t, const std::string&, const std::string&) override {}
  // This and the post below go to the real links, so a command under test crosses real world
  // threads. The other overrides answer from the table or do nothing.
  bool OnPlayerThread(IWorldPlayer* p) override { return m_links->OnPlayerThread(p); }
  bool PostToPlayerThread(IWorldPlayer* p, std::function<void()> fn) override {
    return m_links->PostToPlayerThread(p, std::move(fn));
  }
  // Plain pointers, not owned; the test's unique_ptrs keep the players alive. The map has no lock,
  // so fill it before the first command is posted and leave it alone afterwards.
  std::map<std::string, IWorldPlayer*> players;

 private:
  std::unique_ptr<IChatWorld> m_links;
};

// A real player whose hints the test reads (taken under a lock: the
// answers arrive on the world threads).
class ThrPlayer final : public TPlayObject {
 public:
  using TPlayObject::SysMsg;
  // Copies the text, since a string_view need not outlive the call, and drops the two numbers.
  void SysMsg(std::string_view sMsg, int, int) override {
    std::lock_guard<std::mutex> g(mu);
    lines.emplace_back(sMsg);
  }
  // Returns a copy made under the lock, so a test can compare it while a world thread appends.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(mu);
    return lines;
  }
  std::mutex mu;
  std::vector<std::string> lines;
};

// Runs `fn` on the thread and waits (bounded) until it has run.
bool ThrRunOn(TThreadPool& t, const std::function<void()>& fn) {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  t.Async([&] {
    fn();
    // The flag is set and the waiter woken under the lock, so the caller cannot leave and destroy
    // mu and cv before notify_all has returned.
    std::lock_guard<std::mutex> g(mu);
    done = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> g(mu);
  // The predicate covers a job that finished before the wait began as well as a spurious wake-up.
  // The result is false if 30 seconds pass first.
  return cv.wait_for(g, std::chrono::seconds(30), [&] { return done; });
}

class GmThreads : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    PublishGameCommand(std::make_shared<TGameCommand>());
    InstallGmCommands(TCommandLinks{});
    dispatch = std::make_unique<TCommandDispatcher>(world, TCommandLinks{});
  }
  void TearDown() override {
    const TGameCmdKeys* keys = GameCmdKeys();
    // Handlers are registered through a free function and would outlast the fixture, so each field
    // is set back to null for the tests that follow.
    for (int i = 0; i < kGameCommandCount; ++i) RegisterCommandHandler(keys[i].field, nullptr);
    PlayerTest::TearDown();
  }
  ThrWorld world;
  std::unique_ptr<TCommandDispatcher> dispatch;
};

TEST_F(GmThreads, ChangesOfAPlayerOnTheOtherWorldThreadRunThere) {
  TEnvirThread one(1), two(2);
  one.StartRun();
  two.StartRun();
  TEnvirnoment mapA, mapB;
  mapA.sMapName = "A";
  mapB.sMapName = "B";
  // The two maps belong to different threads, so a command from Gm to Bob has to cross over and
  // its answer has to come back.
  mapA.m_ehr = &one;
  mapB.m_ehr = &two;
  auto gm = std::make_unique<ThrPlayer>();
  auto bob = std::make_unique<ThrPlayer>();
  gm->m_sCharName = "Gm";
  bob->m_sCharName = "Bob";
  gm->m_btPermission = 10;
  gm->SetEnvir(&mapA);
  bob->SetEnvir(&mapB);
  world.players = {{"Gm", gm.get()}, {"Bob", bob.get()}};
  // The two empty jobs are barriers. Each queues behind what the command posted, so when run
  // returns both the change and its answer are done. This relies on a thread running its jobs in
  // the order they were posted.
  auto run = [&](const std::string& word, std::vector<std::string> params) {
    ASSERT_TRUE(ThrRunOn(one, [&] { dispatch->Run(gm.get(), word, params, 10); }));
    ASSERT_TRUE(ThrRunOn(two, [] {}));  // the change on Bob's thread
    ASSERT_TRUE(ThrRunOn(one, [] {}));  // the answer back on the game master's
  };
  // The value is kept in one byte: 300 - 256 = 44.
  run("hair", {"Bob", "300"});
  EXPECT_EQ(bob->m_btHair, 44);
  run("ReAlive", {"Bob"});
  run("SetPermission", {"Bob", "4"});
  EXPECT_EQ(bob->m_btPermission, 4);
  // Three commands give four lines, because the revival is told in two wordings. Comparing whole
  // vectors checks the order too.
  EXPECT_EQ(gm->Lines(), (std::vector<std::string>{"Bob 的头发已改变。", "『Bob』已获重生.", "Bob 已获重生。",
                                                   "Bob 当前权限为: 4"}));
  // Both threads stop before the players and maps they work on are destroyed.
  one.Stop();
  two.Stop();
}

TEST_F(GmThreads, ReloadManagePostsToEveryWorldThread) {
  FakeNpc fa("FuncA"), fb("FuncB");
  auto a = std::make_unique<TEnvirThread>(61);
  auto b = std::make_unique<TEnvirThread>(62);
  // The list takes ownership below, so plain pointers are kept for the rest of the test.
  TEnvirThread* ta = a.get();
  TEnvirThread* tb = b.get();
  // Set before StartRun, so no running thread can read the field while it is written.
  ta->FunctionNPC = &fa;
  tb->FunctionNPC = &fb;
  ta->StartRun();
  tb->StartRun();
  EnvirThreadList().Append(std::move(a));
  EnvirThreadList().Append(std::move(b));
  auto gm = std::make_unique<TPlayObject>();
  gm->m_sCharName = "Gm";
  CaptureLog log;
  TProcessMessage m;
  m.wIdent = RM_CMD_RELOADMANAGE;
  m.wParam = 0;
  gm->Operate(m);
  m.wParam = 3;  // names no NPC: nothing
  gm->Operate(m);
  // An empty job on each thread waits out the reloads posted before it, so the log is complete
  // when it is read.
  ASSERT_TRUE(ThrRunOn(*ta, [] {}));
  ASSERT_TRUE(ThrRunOn(*tb, [] {}));
  EXPECT_TRUE(log.Contains("线程：61 FuncA重新加载成功...", TLogChannel::Script));
  EXPECT_TRUE(log.Contains("线程：62 FuncB重新加载成功...", TLogChannel::Script));
  int lines = 0;
  // Each match adds 1. A total of 2 shows one reload per thread and none from the second message.
  for (const auto& l : log.Lines()) lines += l.text.find("重新加载成功...") != std::string::npos;
  EXPECT_EQ(lines, 2);
  // The fakes live on this stack, so the pointer to each is cleared by a job on the thread that
  // uses it.
  ASSERT_TRUE(ThrRunOn(*ta, [&] { ta->FunctionNPC = nullptr; }));
  ASSERT_TRUE(ThrRunOn(*tb, [&] { tb->FunctionNPC = nullptr; }));
  EnvirThreadList().Remove(61);
  EnvirThreadList().Remove(62);
}

TEST(GmMission, ReadWholeWhileWritten) {
  // The two values differ in map, x and y, so a mixture such as MapA with 200 matches neither and
  // counts as torn.
  const TMissionTarget a{true, "MapA", 10, 10};
  const TMissionTarget b{true, "LongerMapB", 200, 200};
  // Set before the readers start, or a first read could find neither value and count as torn.
  SetMission(a);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 16; ++i)
    readers.emplace_back([&] {
      while (!stop.load()) {
        const TMissionTarget m = GetMission();
        const bool isA = m.sMissionMap == a.sMissionMap && m.nMissionX == a.nMissionX && m.nMissionY == a.nMissionY;
        const bool isB = m.sMissionMap == b.sMissionMap && m.nMissionX == b.nMissionX && m.nMissionY == b.nMissionY;
        if (!isA && !isB) ++torn;
      }
    });
  for (int i = 0; i < 20000; ++i) SetMission(i % 2 ? a : b);
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
  // The mission is shared by the process, so it is emptied for later tests.
  SetMission({});
}

}  // namespace
}  // namespace quarn::test
