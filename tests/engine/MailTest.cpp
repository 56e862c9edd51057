// System mails: reward JSON, format bodies, platform memos and the
// delivery rule of home and cross servers.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "engine/mail/MailSender.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

// A sender whose four links end in plain fields. The callbacks read role, homeReachable and online
// at the moment of each call, so a test can change them between sends. They are matched to
// TMailLinks by position: notify, store, forward, role.
struct MailRig {
  std::vector<std::string> notified;
  std::vector<std::unique_ptr<TMailInfo>> stored;
  std::vector<TMailInfo> forwarded;
  std::int32_t role = 0;
  bool homeReachable = true;
  std::set<std::string> online{"u1"};
  TMailSender sender{TMailLinks{
      [this](const std::string& id) {
        // False means the player is offline, which does not fail the mail: it is stored all the
        // same.
        if (!online.count(id)) return false;
        notified.push_back(id);
        return true;
      },
      [this](std::unique_ptr<TMailInfo> m) { stored.push_back(std::move(m)); },
      [this](const TMailInfo& m) {
        if (!homeReachable) return false;
        forwarded.push_back(m);
        return true;
      },
      [this] { return role; }}};

  MailRig() {
    auto list = std::make_shared<TMailList>();
    auto add = [&](std::int32_t id, std::string memo, std::string items) {
      auto c = std::make_unique<TMailConfig>();
      c->nID = id;
      c->sSendName = "system";
      c->sLable = "title" + std::to_string(id);
      c->sMemo = std::move(memo);
      c->sItemList = std::move(items);
      list->Add(std::move(c));
    };
    // Mail 1 needs a number and a text as arguments, mail 2 brings the default reward "7#1", and
    // mail 3 has no default, so each path through the sender has its own id.
    add(1, "You got %d gold from %s", "");
    add(2, "plain body", "7#1");
    add(3, "no items", "");
    add(2, "a second mail 2 is never found", "");
    sender.SetMailList(list);
  }
};

// Entries are separated by & and empty ones skipped; within an entry # separates index, count and,
// in the second form, the make index. Whatever follows stays in one piece, so "3#2#77#a#b#c" keeps
// "a#b#c" as its detail.
TEST(MailRewards, JsonForms) {
  struct Case {
    const char* rewards;
    int bind;
    bool second;
    const char* json;
  } cases[] = {
      {"1001#5&1002#1", 0, false, R"([{"Count":5,"Index":1001},{"Count":1,"Index":1002}])"},
      {"&&1001#5&&", 0, false, R"([{"Count":5,"Index":1001}])"},
      {"", 0, false, "[]"},
      {"3#2#77#a#b#c", 1, true,
       R"([{"Count":2,"Index":3,"Bind":1,"sMakeIndex":"77","ItemDetail":"a#b#c"}])"},
      {"3#2", 0, true, R"([{"Count":2,"Index":3,"Bind":0,"sMakeIndex":"","ItemDetail":""}])"},
      // texts that are not UTF-8 (a GBK name, a stray byte): replaced, never thrown
      {"3#2#\xD5\xC5#x\xFF", 0, true,
       "[{\"Count\":2,\"Index\":3,\"Bind\":0,\"sMakeIndex\":\"\xEF\xBF\xBD\xEF\xBF\xBD\",\"ItemDetail\":\"x\xEF\xBF\xBD\"}]"},
  };
  for (const auto& c : cases) {
    std::optional<std::string> j;
    ASSERT_NO_THROW(j = c.second ? MailRewardsJson2(c.rewards, c.bind) : MailRewardsJson(c.rewards)) << c.rewards;
    ASSERT_TRUE(j.has_value()) << c.rewards;
    EXPECT_EQ(*j, c.json) << c.rewards;
  }
  // One unreadable index or count, or a missing count, leaves no value at all, unlike empty
  // rewards, which give "[]".
  for (const char* bad : {"x#5", "1001#five", "1001"}) {
    EXPECT_FALSE(MailRewardsJson(bad).has_value()) << bad;
    EXPECT_FALSE(MailRewardsJson2(bad, 0).has_value()) << bad;
  }
}

TEST(MailFormat, FillsArguments) {
  using A = std::vector<TMailArg>;
  EXPECT_EQ(FormatMailText("%d gold from %s", A{std::int64_t{5}, std::string("Bob")}).value(), "5 gold from Bob");
  // A number before the colon picks the argument, counted from zero: %1 takes "a" and %0 takes
  // "b".
  EXPECT_EQ(FormatMailText("%1:s %0:s 100%%", A{std::string("b"), std::string("a")}).value(), "a b 100%");
  EXPECT_EQ(FormatMailText("[%4d|%-3s|%.2f]", A{std::int64_t{7}, std::string("x"), 1.5}).value(), "[   7|x  |1.50]");
  // A text argument is accepted for %d as long as it reads as a number.
  EXPECT_EQ(FormatMailText("%d", A{std::string("12")}).value(), "12");
  // The precision is the least number of digits and does not count the sign, so -55 becomes -055.
  // Hex comes out in upper case.
  EXPECT_EQ(FormatMailText("%.3d|%.3d|%x", A{std::int64_t{-55}, std::int64_t{7}, std::int64_t{255}}).value(),
            "-055|007|FF");
  EXPECT_FALSE(FormatMailText("%d %d", A{std::int64_t{1}}).has_value());   // missing argument
  EXPECT_FALSE(FormatMailText("%d", A{std::string("abc")}).has_value());  // not a number
  EXPECT_FALSE(FormatMailText("50%", A{}).has_value());                   // dangling %
}

TEST(MailSend, ConfiguredMails) {
  MailRig r;
  // The arguments fill the configured memo in order, and the rewards come from the caller.
  EXPECT_EQ(r.sender.SendMail(1, "u1", "1001#5", {std::int64_t{10}, std::string("Bob")}), TMailResult::Stored);
  ASSERT_EQ(r.stored.size(), 1u);
  EXPECT_EQ(r.stored[0]->btType, 1);
  EXPECT_EQ(r.stored[0]->sUserID, "u1");
  EXPECT_EQ(r.stored[0]->sSendName, "system");
  EXPECT_EQ(r.stored[0]->sLable, "title1");
  EXPECT_EQ(r.stored[0]->sMemo, "You got 10 gold from Bob");
  EXPECT_EQ(r.stored[0]->sItem, R"([{"Count":5,"Index":1001}])");
  EXPECT_EQ(r.notified, std::vector<std::string>{"u1"});

  // SendMail2: configured body, default rewards, the bind state in each entry.
  EXPECT_EQ(r.sender.SendMail2(2, "u2", "", 1), TMailResult::Stored);
  EXPECT_EQ(r.stored[1]->sMemo, "plain body");
  // The empty rewards argument falls back to the configured "7#1": index 7, count 1, with the bind
  // state 1 taken from the call.
  EXPECT_EQ(r.stored[1]->sItem, R"([{"Count":1,"Index":7,"Bind":1,"sMakeIndex":"","ItemDetail":""}])");
  EXPECT_EQ(r.notified.size(), 1u);  // u2 is offline: stored, not told
  // Empty rewards and an empty default: no items.
  EXPECT_EQ(r.sender.SendMail2(3, "u1", "", 0), TMailResult::Stored);
  EXPECT_EQ(r.stored[2]->sItem, "");

  test::CaptureLog log;
  EXPECT_EQ(r.sender.SendMail(99, "u1", "", {}), TMailResult::NoConfig);
  EXPECT_EQ(r.sender.SendMail(1, "u1", "1001#x", {std::int64_t{1}, std::string("a")}), TMailResult::BadRewards);
  // The memo wants two arguments and gets none, so the mail is refused rather than stored with
  // gaps.
  EXPECT_EQ(r.sender.SendMail(1, "u1", "", {}), TMailResult::BadFormat);
  EXPECT_EQ(r.stored.size(), 3u);
  // The three failed sends leave two log lines between them, and none of them stores a mail.
  EXPECT_EQ(log.Count(), 2u);
}

TEST(MailSend, PlatformTradingMail) {
  MailRig r;
  // form, title and desc become the sender, the label and the memo; the items go through as given.
  // A key that is missing, as in the next call, leaves its text empty.
  r.sender.SendMailForWendrixSell("u1", R"({"form":"shop","title":"t","desc":"d"})", R"([{"Index":1}])");
  r.sender.SendMailForWendrixSell("u1", R"({"title":"only"})", "");
  test::CaptureLog log;
  // Text that cannot be parsed is logged, but the mail is still stored under fixed default texts,
  // so its items are not lost.
  r.sender.SendMailForWendrixSell("u1", "not json", "[]");
  ASSERT_EQ(r.stored.size(), 3u);
  EXPECT_EQ(r.stored[0]->btType, kWendrixMailType);
  EXPECT_EQ(r.stored[0]->sSendName, "shop");
  EXPECT_EQ(r.stored[0]->sLable, "t");
  EXPECT_EQ(r.stored[0]->sMemo, "d");
  EXPECT_EQ(r.stored[0]->sItem, R"([{"Index":1}])");
  EXPECT_EQ(r.stored[1]->sSendName, "");
  EXPECT_EQ(r.stored[1]->sLable, "only");
  EXPECT_EQ(r.stored[1]->sMemo, "");
  EXPECT_EQ(r.stored[2]->sSendName, "Wendrix交易行装备接收");
  EXPECT_EQ(r.stored[2]->sLable, "Wendrix交易");
  EXPECT_TRUE(log.Contains("SendMailForWendrixSell Erro Userid:u1, MailText:not json"));
}

TEST(MailSend, CrossServerForwardsHomeOrRefusesVisibly) {
  MailRig r;
  // Role 1 makes the sender act as the cross server.
  r.role = 1;
  EXPECT_EQ(r.sender.SendMail2(2, "u1", "5#1", 0), TMailResult::Forwarded);
  ASSERT_EQ(r.forwarded.size(), 1u);
  EXPECT_EQ(r.forwarded[0].sUserID, "u1");
  EXPECT_EQ(r.notified.size(), 1u);  // still told at once
  EXPECT_TRUE(r.stored.empty());     // never stored on the cross server

  // With home out of reach the forward returns false. The mail must then be refused and logged,
  // not stored locally as a fallback.
  r.homeReachable = false;
  test::CaptureLog log;
  EXPECT_EQ(r.sender.SendMail2(2, "u1", "5#1", 0), TMailResult::Refused);
  EXPECT_TRUE(log.Contains("refused on the cross server"));
  EXPECT_TRUE(r.stored.empty());
}

}  // namespace
}  // namespace quarn
