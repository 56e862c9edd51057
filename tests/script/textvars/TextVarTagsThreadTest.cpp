// The tags that read what another world thread changes: the castle's siege
// applications (a copy taken under the castle's lock) and the group owner's
// kill name (under the owner's own lock), read while a second thread keeps
// changing them.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "script/actions/EnvSocial.h"
#include "script/textvars/TextVarKit.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

// The castle's application list behind its lock, as the castle keeps it.
struct ThreadCastle {
  std::mutex mu;
  std::vector<TEnvSiegeEntry> list;
  std::int32_t flag = 0;
};

class TextVarTagsThreads : public TextVarTest {
 protected:
  void SetUp() override {
    TextVarTest::SetUp();
    socialBefore = *EnvSocial();
  }
  void TearDown() override {
    SetEnvSocial(socialBefore);
    TextVarTest::TearDown();
  }
  TEnvSocial socialBefore;
};

constexpr int kThreadRounds = 400;

TEST_F(TextVarTagsThreads, CastleRowsReadACopyWhileTheListChanges) {
  ThreadCastle castle;
  const double day = 45360.5;  // 2024-03-09 12:00
  EditEnvSocial([&castle](TEnvSocial& s) {
    s.CastleSiege = [&castle](std::vector<TEnvSiegeEntry>& out, std::int32_t& flag) {
      std::lock_guard<std::mutex> g(castle.mu);
      out = castle.list;
      flag = castle.flag;
      return true;
    };
  });
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop.load(); ++i) {
      std::lock_guard<std::mutex> g(castle.mu);
      if (i % 3 == 0)
        castle.list.clear();
      else
        castle.list.push_back({day, "G" + std::to_string(i % 7)});
      castle.flag = i;
    }
  });
  for (int i = 0; i < kThreadRounds; ++i) {
    const std::string name = Resolve("<$CASTLEGUILDNAME>");
    EXPECT_TRUE(name.empty() || (name.size() == 2 && name[0] == 'G')) << name;
    const std::string page = Resolve("<$LISTOFWAREX>");
    EXPECT_TRUE(page.rfind("2024年3月9日\\G", 0) == 0 || page == "现在没有行会申请攻城战\\ \\<返回/@main>") << page;
  }
  stop = true;
  writer.join();
}

TEST_F(TextVarTagsThreads, GroupKillNameWhileTheOwnerChangesIt) {
  GroupDouble group;
  group.owner = "U_Owner";
  auto owner = std::make_unique<GroupedPlayer>();
  owner->m_sUserID = "U_Owner";
  owner->group = &group;
  auto member = std::make_unique<GroupedPlayer>();
  member->group = &group;
  TTextVarWorld world;
  world.PlayerByUserID = [&owner](const std::string& id) -> TPlayObject* {
    return id == "U_Owner" ? owner.get() : nullptr;
  };
  SetTextVarWorld(world);
  std::atomic<bool> stop{false};
  std::thread ownerThread([&] {
    for (int i = 0; !stop.load(); ++i) owner->SetGroupKillMonName(i % 2 ? "Wolf12" : "BlackBear3");
  });
  for (int i = 0; i < kThreadRounds; ++i) {
    const std::string name = Resolve("<$GROUPKILLMONNAME>", member.get());
    EXPECT_TRUE(name.empty() || name == "Wolf" || name == "BlackBear") << name;
  }
  stop = true;
  ownerThread.join();
}

}  // namespace
}  // namespace quarn::test
