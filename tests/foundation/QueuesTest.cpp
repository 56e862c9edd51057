/*
 * Checks the order, limits and growth of two queues. TLinkedQueue hands back the very pointers
 * pushed, has a cursor moved by First and Next, and keeps popped nodes for reuse; TSimpleQueue
 * holds values in a ring that is enlarged when full.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Queues.h"

namespace quarn {
namespace {

TEST(LinkedQueue, FifoWalkAndRemoval) {
  TLinkedQueue<std::string> q;
  EXPECT_EQ(q.Pop(), nullptr);
  EXPECT_EQ(q.Peek(), nullptr);
  q.First();
  EXPECT_EQ(q.Next(), nullptr);

  std::string a = "A", b = "B", c = "C", d = "D";
  q.Push(&a);
  q.Push(&b);
  q.Push(&c);
  EXPECT_TRUE(q.AtLeast(3));
  EXPECT_FALSE(q.AtLeast(4));
  EXPECT_EQ(q.Peek(), &a);
  q.First();
  EXPECT_EQ(q.Next(), &a);
  EXPECT_EQ(q.Next(), &b);
  EXPECT_EQ(q.Next(), &c);
  EXPECT_EQ(q.Next(), nullptr);

  // Removing the entry under the cursor keeps the walk going.
  q.Push(&d);
  q.First();
  EXPECT_EQ(q.Next(), &a);
  EXPECT_EQ(q.Next(), &b);
  q.Del(&b);
  EXPECT_EQ(q.Next(), &c);
  // The cursor has already given out c, so with d gone the walk ends; a and c remain.
  q.Delete(q.Back());  // d, the newest
  EXPECT_EQ(q.Next(), nullptr);
  EXPECT_EQ(q.Count(), 2);
  EXPECT_EQ(q.Pop(), &a);
  EXPECT_EQ(q.Pop(), &c);
  EXPECT_EQ(q.Pop(), nullptr);
  q.Del(&a);  // absent: nothing
  EXPECT_EQ(q.Count(), 0);
}

TEST(LinkedQueue, SparePoolIsCappedAt1001Nodes) {
  TLinkedQueue<int> q;
  std::vector<int> v(1200);
  for (auto& x : v) q.Push(&x);
  EXPECT_EQ(q.SpareCount(), 0u);  // 120 batches of 10, all in use
  for (std::size_t i = 0; i < v.size(); ++i) ASSERT_EQ(q.Pop(), &v[i]);
  // Of the 1200 nodes freed, 199 are not kept as spares.
  EXPECT_EQ(q.SpareCount(), 1001u);
  q.Push(&v[0]);
  EXPECT_EQ(q.SpareCount(), 1000u);  // reused, nothing allocated
}

TEST(SimpleQueue, GrowsByHalfAndKeepsOrderWhenWrapped) {
  TSimpleQueue<int> q;
  // An empty queue gives 0, which a stored 0 would look like, so the loop below asks Count
  // instead.
  EXPECT_EQ(q.Dequeue(), 0);
  EXPECT_EQ(q.Peek(), 0);
  for (int i = 1; i <= 4; ++i) q.Enqueue(i);
  EXPECT_EQ(q.Dequeue(), 1);
  EXPECT_EQ(q.Dequeue(), 2);
  q.Enqueue(5);
  q.Enqueue(6);  // wrapped: 3 4 at the end, 5 6 at the start
  EXPECT_EQ(q.Capacity(), 4);
  q.Enqueue(7);  // full: grows to 6
  EXPECT_EQ(q.Capacity(), 6);
  std::vector<int> got;
  while (q.Count()) got.push_back(q.Dequeue());
  EXPECT_EQ(got, (std::vector<int>{3, 4, 5, 6, 7}));

  std::vector<int> caps;
  TSimpleQueue<int> g;
  // Each step adds half, rounded down: 9 + 4 = 13, 13 + 6 = 19. The 475th value no longer fits in
  // 474, which forces the last step to 711.
  for (int i = 0; i < 475; ++i) {
    g.Enqueue(i);
    if (caps.empty() || caps.back() != g.Capacity()) caps.push_back(g.Capacity());
  }
  EXPECT_EQ(caps, (std::vector<int>{4, 6, 9, 13, 19, 28, 42, 63, 94, 141, 211, 316, 474, 711}));
}

}  // namespace
}  // namespace quarn
