// The manager's check on one thread while another thread moves a member's
// directory link between two groups, as handlers on other world threads
// do: every group drops the member whose entry names another group, and
// once both threads are done one more check leaves the member in exactly
// the group its entry names.
#include <atomic>
#include <thread>

#include "SocialKit.h"

namespace quarn::test {
namespace {

class GroupThreadsTest : public SocialTest {};

TEST_F(GroupThreadsTest, CheckFollowsLinksMovedOnAnotherThread) {
  constexpr int kMoves = 5000;
  constexpr int kMaxChecks = 100000;  // bounds the check loop if the mover stalls
  TPlayObject* a1 = Member("A1", 0, 10, 10);
  TPlayObject* b1 = Member("B1", 1, 11, 10);
  TPlayObject* a2 = Member("A2", 0, 20, 20);
  TPlayObject* b2 = Member("B2", 1, 21, 20);
  TPlayObject* c = Member("C", 2, 12, 10);
  TGroup* g1 = Team(a1, {b1, c});
  TGroup* g2 = Team(a2, {b2});
  ASSERT_NE(g1, nullptr);
  ASSERT_NE(g2, nullptr);
  groups->ExecuteNow(GetTickCount64());
  ASSERT_EQ(c->m_nGroup3JobCnt, 3);

  std::atomic<bool> done{false};
  // Only link changes on this thread: joining a group the member is not in
  // moves its entry there (the check removes it from the other one).
  std::thread mover([&] {
    for (int i = 0; i < kMoves; ++i) (i % 2 == 0 ? g2 : g1)->JoinGroup(c->m_sUserID);
    done = true;
  });
  int checks = 0;
  while (!done && checks < kMaxChecks) {
    groups->ExecuteNow(GetTickCount64());
    ++checks;
  }
  mover.join();
  groups->ExecuteNow(GetTickCount64());

  TGroup* linked = GroupOfUser(c->m_sUserID);
  ASSERT_TRUE(linked == g1 || linked == g2);
  TGroup* other = linked == g1 ? g2 : g1;
  EXPECT_TRUE(linked->IsGroupMember(c->m_sUserID));
  EXPECT_FALSE(other->IsGroupMember(c->m_sUserID)) << "still listed in the group its entry left";
  // The others never moved.
  EXPECT_EQ(GroupOf(*a1), g1);
  EXPECT_EQ(GroupOf(*b2), g2);
}

}  // namespace
}  // namespace quarn::test
