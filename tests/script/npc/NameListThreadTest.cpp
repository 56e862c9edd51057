// Name lists shared between threads: appends under the list's lock.
#include <gtest/gtest.h>

#include <thread>

#include "script/npc/NpcCommandParts.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/ScriptFileService.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

TEST(NameListThreads, TwoThreadsAppendingLoseNothing) {
  CaptureLog log;
  TempDir dir;
  SetScriptFileStore(std::make_shared<TScriptFileStore>(dir.path().string()));
  std::unique_ptr<TNormNpc> npc = MakeNpc();
  npc->m_sPath = "Market_Def\\";
  constexpr int kEach = 100;
  // Both threads append through the same NPC to the same file, so all 200 writes compete for one
  // list.
  auto append = [&npc](const std::string& who) {
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(AddList(*npc, who, "both.txt"));
  };
  std::thread t1(append, "one");
  std::thread t2(append, "two");
  t1.join();
  t2.join();
  // The store is taken away only after both joins, as the threads need it for their appends.
  SetScriptFileStore(nullptr);
  const std::string text = dir.Read("Market_Def/both.txt");
  std::size_t one = 0, two = 0;
  // The step of 5 is the length of "one\r\n". A line torn or mixed with the other thread's text
  // does not match, so it lowers the count below 100.
  for (std::size_t at = 0; (at = text.find("one\r\n", at)) != std::string::npos; at += 5) ++one;
  for (std::size_t at = 0; (at = text.find("two\r\n", at)) != std::string::npos; at += 5) ++two;
  EXPECT_EQ(one, static_cast<std::size_t>(kEach));
  EXPECT_EQ(two, static_cast<std::size_t>(kEach));
}

}  // namespace
}  // namespace quarn::test
