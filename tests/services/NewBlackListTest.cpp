// The login and chat ban lists in memory, with the requests they send to
// the game database worker recorded: matching, renewal, deletion, expiry
// and the remaining time a chat check reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/bans/NewBlackList.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

constexpr std::int64_t kBanTestNow = 1'700'000'000;

// What the list sent, one line per request.
struct BanTestSink {
  std::vector<std::string> sent;
  TBanPosts Posts() {
    TBanPosts p;
    p.login = [this](std::unique_ptr<TBlackInfo> b) {
      sent.push_back("4400 " + b->sAccount + "|" + b->sUserId + "|" + b->sIpAddr + " t" + std::to_string(b->nTime) +
                     " type" + std::to_string(b->nType) + " " + b->sMemo);
    };
    p.msg = [this](std::uint32_t ident, std::unique_ptr<TThreadMsg> m) {
      sent.push_back(std::to_string(ident) + " " + m->sParam + " n" + std::to_string(m->nParam) + " p" +
                     std::to_string(m->nPlayer));
    };
    return p;
  }
};

class NewBlackListTest : public ::testing::Test {
 protected:
  test::FakeClock clock{1'000'000, kBanTestNow * 1000};
  test::CaptureLog log;
  BanTestSink sink;
  TNewBlackList list{sink.Posts()};
};

TEST_F(NewBlackListTest, LoginBansMatchAnyKeyIgnoringCaseAndHonourTheirEnd) {
  list.AddBlack("", "", "10.0.0.7", "spam", 30);     // address only
  list.AddBlack("Acc1", "", "", "", -1);             // account, no end
  list.AddBlack("", "UserX", "", "", 0);             // ends at once
  list.AddBlack("acc2", "", "", "", -5);             // read as no end
  struct Case {
    const char* account;
    const char* userId;
    const char* ip;
    bool banned;
  } cases[] = {
      {"someone", "u9", "10.0.0.7", true},   // any account from the banned address
      {"ACC1", "u9", "1.1.1.1", true},      // letter case ignored
      {"acc1x", "u9", "1.1.1.1", false},
      {"other", "userx", "1.1.1.1", false},  // a duration of 0 is over at once
      {"acc2", "", "", true},
      {"", "", "", false},                   // empty keys never match a ban's empty key
  };
  for (const Case& c : cases)
    EXPECT_EQ(list.IsLoginBlack(c.account, c.userId, c.ip), c.banned) << c.account << "/" << c.userId << "/" << c.ip;
  EXPECT_TRUE(log.Contains("-5 minutes"));
  // A 30-minute ban ends 30 minutes on.
  clock.SetUnixMs((kBanTestNow + 30 * 60 - 1) * 1000);
  EXPECT_TRUE(list.IsLoginBlack("x", "y", "10.0.0.7"));
  clock.SetUnixMs((kBanTestNow + 30 * 60) * 1000);
  EXPECT_FALSE(list.IsLoginBlack("x", "y", "10.0.0.7"));
  EXPECT_EQ(list.LoginBans().size(), 4u);  // expired bans stay until the next start
}

TEST_F(NewBlackListTest, ASecondBanOfAKeyRenewsTheFirst) {
  list.AddBlack("acc", "", "10.0.0.1", "", 10);
  list.AddBlack("ACC", "", "", "", -1);
  ASSERT_EQ(list.LoginBans().size(), 1u);
  const TBlackInfo b = list.LoginBans()[0];
  EXPECT_EQ(b.sAccount, "ACC");        // stored as given the second time
  EXPECT_EQ(b.sIpAddr, "10.0.0.1");    // the other keys stay
  EXPECT_EQ(b.nTime, -1);
  EXPECT_EQ(b.nType, 1);
  // Through the user id and the address when no account is given.
  list.AddBlack("", "", "10.0.0.1", "", 5);
  EXPECT_EQ(list.LoginBans()[0].nType, 3);
  EXPECT_EQ(sink.sent, (std::vector<std::string>{
                           "4400 acc||10.0.0.1 t" + std::to_string(kBanTestNow + 600) + " type0 *",
                           "4400 ACC||10.0.0.1 t-1 type1 *",
                           "4400 ACC||10.0.0.1 t" + std::to_string(kBanTestNow + 300) + " type3 *",
                       }));
}

TEST_F(NewBlackListTest, DeletionRemovesTheBanOfTheFirstMatchingKeyOnly) {
  list.AddBlack("acc", "", "", "", -1);
  list.AddBlack("", "", "10.0.0.2", "", -1);
  sink.sent.clear();
  EXPECT_TRUE(list.DelBlack("acc", "", "10.0.0.2"));
  EXPECT_FALSE(list.IsLoginBlack("acc", "", ""));
  EXPECT_TRUE(list.IsLoginBlack("", "", "10.0.0.2"));
  EXPECT_TRUE(list.DelBlack("", "", "10.0.0.2"));
  EXPECT_FALSE(list.DelBlack("nobody", "", ""));  // nothing removed, nothing sent
  EXPECT_EQ(sink.sent, (std::vector<std::string>{"4401 acc n1 p0", "4401 10.0.0.2 n3 p0"}));
  EXPECT_TRUE(list.LoginBans().empty());
}

TEST_F(NewBlackListTest, LongKeysAreCutOnWholeCharacters) {
  const std::string longIp(40, '9');
  const std::string name = std::string(49, 'a') + "中";  // the last character would need bytes 50 and 51
  list.AddBlack(std::string(200, 'x'), name, longIp, "", -1);
  const TBlackInfo b = list.LoginBans().at(0);
  EXPECT_EQ(b.sAccount.size(), kBanAccountBytes);
  EXPECT_EQ(b.sUserId, std::string(49, 'a'));
  EXPECT_EQ(b.sIpAddr.size(), kBanIpBytes);
}

// A chat ban is the user id's on one channel: a mute on another channel is
// a ban of its own, and only the channel asked about is checked.
TEST_F(NewBlackListTest, ChatBansAreKeptPerChannel) {
  list.AddChatBlack(2, 10, "u1", "");
  list.AddChatBlack(0, 5, "u1", "");
  list.AddChatBlack(0, -1, "u1", "");  // renews the channel-0 ban
  ASSERT_EQ(list.ChatBans().size(), 2u);
  std::int32_t left = 0;
  EXPECT_TRUE(list.IsChatBlack(0, "u1", left));
  EXPECT_EQ(left, kChatBanForeverSecs);
  EXPECT_TRUE(list.IsChatBlack(2, "u1", left));
  EXPECT_EQ(left, 600 + kChatBanGraceSecs);
  left = 123;
  EXPECT_FALSE(list.IsChatBlack(1, "u1", left));
  EXPECT_EQ(left, 123);                        // untouched without a ban
  EXPECT_FALSE(list.IsChatBlack(0, "U1", left));  // user ids match exactly
  EXPECT_EQ(sink.sent, (std::vector<std::string>{
                           "4403 u1 n2 p" + std::to_string(kBanTestNow + 600),
                           "4403 u1 n0 p" + std::to_string(kBanTestNow + 300),
                           "4405 u1 n-1 p1",  // channel 0, carried as 0 + 1
                       }));
  sink.sent.clear();
  EXPECT_EQ(list.DelChatBlack(2, "u1"), 1);
  EXPECT_EQ(list.DelChatBlack(-1, "u1"), 1);
  EXPECT_EQ(list.DelChatBlack(-1, ""), 0);
  EXPECT_EQ(sink.sent, (std::vector<std::string>{"4404 u1 n" + std::to_string(kBanTestNow + 600) + " p3",
                                                 "4404 u1 n-1 p1"}));
}

// The remaining time counts a started minute whole; a ban whose time with
// the minute's grace is over leaves the list on the check (4404).
TEST_F(NewBlackListTest, AChatCheckReportsTheStartedMinuteAndDropsAnEndedBan) {
  list.AddChatBlack(0, 2, "u1", "");
  const std::int64_t end = kBanTestNow + 120;
  sink.sent.clear();
  struct Case {
    std::int64_t at;
    bool silenced;
    std::int32_t left;
  } cases[] = {
      {end - 1, true, 61},  // one second before the end: a minute shown
      {end, true, 60},
      {end + 59, true, 1},
      {end + 60, false, 0},  // over: removed
  };
  for (const Case& c : cases) {
    clock.SetUnixMs(c.at * 1000);
    std::int32_t left = -7;
    EXPECT_EQ(list.IsChatBlack(0, "u1", left), c.silenced) << c.at - end;
    EXPECT_EQ(left, c.left) << c.at - end;
    if (c.at == end - 1) EXPECT_EQ(left / 60, 1);  // the minutes the chat shows
  }
  EXPECT_TRUE(list.ChatBans().empty());
  EXPECT_EQ(sink.sent, (std::vector<std::string>{"4404 u1 n" + std::to_string(end) + " p1"}));
}

TEST_F(NewBlackListTest, BadChatRequestsChangeNothing) {
  list.AddChatBlack(0, 5, "", "");
  list.AddChatBlack(300, 5, "u1", "");
  list.AddChatBlack(-1, 5, "u1", "");
  EXPECT_TRUE(list.ChatBans().empty());
  EXPECT_TRUE(sink.sent.empty());
  EXPECT_TRUE(log.Contains("no such channel"));
}

// The start's load takes rows as they are: no request goes back.
TEST_F(NewBlackListTest, LoadedBansAreEnforcedWithoutBeingSentBack) {
  TBlackInfo b;
  b.sUserId = "u5";
  b.nTime = -1;
  list.AddLoginBan(b);
  TChatBlack c;
  c.sUserID = "u5";
  c.Channel = 0;
  c.nTime = static_cast<std::int32_t>(kBanTestNow + 30);
  list.AddChatBan(c);
  EXPECT_TRUE(list.IsLoginBlack("a", "U5", ""));
  std::int32_t left = 0;
  EXPECT_TRUE(list.IsChatBlack(-1, "u5", left));
  EXPECT_EQ(left, 90);
  EXPECT_TRUE(sink.sent.empty());
}

}  // namespace
}  // namespace quarn
