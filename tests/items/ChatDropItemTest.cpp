// Announced drops kept for chat links: the 101st drop, repeats, the item as
// it was, and several world threads adding at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "items/chatitems/ChatDropItem.h"

namespace quarn {
namespace {

TEST(ChatDropItem, KeepsTheLastHundred) {
  TChatDropItemMgr m;
  for (int i = 1; i <= 100; ++i) m.AddCodedItem("item" + std::to_string(i), i, 0);
  EXPECT_EQ(m.Count(), 100u);
  ASSERT_TRUE(m.ClientGetChatItem("1").has_value());
  m.AddCodedItem("item101", 101, 0);  // pushes number 1 out
  EXPECT_EQ(m.Count(), 100u);
  EXPECT_FALSE(m.ClientGetChatItem("1").has_value());
  for (int i = 2; i <= 101; ++i) EXPECT_EQ(m.ClientGetChatItem(std::to_string(i)), "item" + std::to_string(i));
  // A repeat keeps one entry, yet a full list still loses its oldest.
  m.AddCodedItem("again", 101, 0);
  EXPECT_EQ(m.ClientGetChatItem("101"), "item101");
  EXPECT_FALSE(m.ClientGetChatItem("2").has_value());
  EXPECT_EQ(m.Count(), 99u);
  // Unknown and malformed numbers: nothing.
  for (const char* s : {"", "0", "abc", "101 ", "-1"}) EXPECT_FALSE(m.ClientGetChatItem(s).has_value()) << s;
}

TEST(ChatDropItem, RepeatBelowTheLimitKeepsOne) {
  TChatDropItemMgr m;
  m.AddCodedItem("a", 7, 0);
  m.AddCodedItem("b", 7, 0);
  EXPECT_EQ(m.Count(), 1u);
  EXPECT_EQ(m.ClientGetChatItem("7"), "a");
  m.AddCodedItem("neg", -5, 0);  // numbers are signed decimal texts
  EXPECT_EQ(m.ClientGetChatItem("-5"), "neg");
}

TEST(ChatDropItem, AnswerIsTheItemAsDropped) {
  TUserItem item;
  item.SetwIndex(20);
  item.SetMakeIndex(555);
  TChatDropItemMgr m;
  m.AddChatItem(item, 9001, 1);
  const std::string before = item.ToBytes();
  item.SetwIndex(21);  // a later change is not seen
  std::optional<std::string> coded = m.ClientGetChatItem("9001");
  ASSERT_TRUE(coded.has_value());
  EXPECT_EQ(*coded, EncodeBuffer(before.data(), before.size()));
  TUserItem back;
  const std::string bytes = DecodeBytes(*coded);
  ASSERT_GT(back.FromBuf(bytes.data(), bytes.size()), 0u);
  EXPECT_EQ(back.GetwIndex(), 20);
  EXPECT_EQ(back.GetMakeIndex(), 555);
}

TEST(ChatDropItem, WorldThreadsAddAndAskAtOnce) {
  TChatDropItemMgr m;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&m, t] {
      for (int i = 0; i < 500; ++i) {
        m.AddCodedItem("x", t * 1000 + i, 0);
        (void)m.ClientGetChatItem(std::to_string(t * 1000 + i / 2));
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(m.Count(), 100u);
  int found = 0;
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 500; ++i) found += m.ClientGetChatItem(std::to_string(t * 1000 + i)).has_value();
  EXPECT_EQ(found, 100);
}

}  // namespace
}  // namespace quarn
