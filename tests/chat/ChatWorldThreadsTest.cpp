// Private lines between the players of two real world threads.
#include <gtest/gtest.h>

#include <condition_variable>

#include "chat/AssistThread.h"
#include "chat/ChatDoubles.h"
#include "chat/ChatParts.h"
#include "chat/ChatServices.h"
#include "config/ConfigStore.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"

namespace quarn {
namespace {

using test::ChatPlayerDouble;

// The server's own thread links, with the online table of the test.
class ThreadsWorld final : public IChatWorld {
 public:
  ThreadsWorld() : m_links(MakeChatWorldLinks({})) {}
  IWorldPlayer* PlayerByName(const std::string& s) override {
    for (ChatPlayerDouble* p : players)
      if (p->CharName() == s) return p;
    return nullptr;
  }
  std::int32_t UserCount() override { return m_links->UserCount(); }
  std::int32_t FreeListCount() override { return m_links->FreeListCount(); }
  void SendWorldMsg(const std::string& s) override { m_links->SendWorldMsg(s); }
  void CryCry(IWorldPlayer* p, std::uint8_t f, std::uint8_t b, const std::string& m, const std::string& mt) override {
    m_links->CryCry(p, f, b, m, mt);
  }
  bool OnPlayerThread(IWorldPlayer* p) override { return m_links->OnPlayerThread(p); }
  bool PostToPlayerThread(IWorldPlayer* p, std::function<void()> fn) override {
    return m_links->PostToPlayerThread(p, std::move(fn));
  }
  std::vector<ChatPlayerDouble*> players;

 private:
  std::unique_ptr<IChatWorld> m_links;
};

// Runs `fn` on the thread and waits (bounded) until it has run.
bool RunOn(TThreadPool& t, const std::function<void()>& fn) {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  t.Async([&] {
    fn();
    std::lock_guard<std::mutex> g(mu);
    done = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> g(mu);
  return cv.wait_for(g, std::chrono::seconds(30), [&] { return done; });
}

TEST(ChatWorldThreads, PrivateLineIsCheckedAndDeliveredOnTheReceiversThread) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nCanPrivateMsgLevel = 0; });
  TEnvirThread one(1), two(2);
  one.StartRun();
  two.StartRun();
  TEnvirnoment mapA, mapB;
  mapA.sMapName = "A";
  mapB.sMapName = "B";
  mapA.m_ehr = &one;
  mapB.m_ehr = &two;
  ChatPlayerDouble alice{"Alice"}, bob{"Bob"};
  alice.SetEnvir(&mapA);
  bob.SetEnvir(&mapB);
  ThreadsWorld world;
  world.players = {&alice, &bob};
  TAssistThread assist(world);

  // Alice types on her thread; the line is drained there and goes over.
  ASSERT_TRUE(RunOn(one, [&] {
    assist.PlaySay(&alice, "{\"ChannelId\":3,\"Msg\":\"a/b\",\"Target\":\"Bob\",\"mt\":0}");
  }));
  ASSERT_TRUE(RunOn(two, [] {}));
  ASSERT_EQ(bob.Sent().size(), 1u);
  EXPECT_EQ(bob.Sent()[0].ident, SM_HEAR);
  EXPECT_EQ(bob.labelPool, &two);
  ASSERT_EQ(alice.Sent().size(), 1u);  // her copy, from Bob's thread through her queue

  // Bob answers from his thread to Alice on hers; Alice refuses.
  ASSERT_TRUE(RunOn(one, [&] { alice.hearWhisper = false; }));
  ASSERT_TRUE(RunOn(two, [&] { assist.ChatManage().Whisper(&bob, "Alice", "hi", "0"); }));
  ASSERT_TRUE(RunOn(one, [] {}));
  auto sys = bob.Sys();
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].text, "Alice  拒绝私聊...");
  EXPECT_EQ(alice.Sent().size(), 1u);

  one.Stop();
  two.Stop();
  g_DataConfig.Modify([](TGameConfig& c) { c.nCanPrivateMsgLevel = 10; });
}

}  // namespace
}  // namespace quarn
