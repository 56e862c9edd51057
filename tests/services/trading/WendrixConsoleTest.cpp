// The console's twelve trading requests as the records they post (the
// golden field table), their refusals and answers; the gold requests with
// real players: offline, short (offers still to pay count), online (to the
// trading worker first, no money moves here); the account change.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/items/ItemHandKit.h"
#include "services/trading/WendrixConsole.h"
#include "services/trading/WendrixSellList.h"
#include "support/CaptureLog.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn::test {
namespace {

struct PostedRec {
  std::uint32_t ident = 0;
  std::uint64_t lParam = 0;
  bool toMap = false;
  TThreadWendrixMsg m;
};

// Every field of a record as one line, for the golden table.
std::string ConsoleRecText(const PostedRec& p) {
  const TThreadWendrixMsg& m = p.m;
  std::string s = std::to_string(p.ident) + (p.toMap ? "@map/" + std::to_string(p.lParam) : "") + " n=" +
                  std::to_string(m.nParam) + "," + std::to_string(m.nParam1) + "," + std::to_string(m.nParam2) + "," +
                  std::to_string(m.nParam3) + "," + std::to_string(m.nParam4) + (m.bAddSellList ? " list" : "") + (m.bSellerOnline ? " online" : "") + " s=";
  for (const std::string* f : {&m.sParam, &m.sParam1, &m.sParam2, &m.sParam3, &m.sParam4, &m.sParam5, &m.sParam6,
                               &m.sParam7})
    s += *f + "|";
  return s;
}

class ConsoleWorldDouble final : public IWendrixConsoleWorld {
 public:
  TPlayObject* OnlinePlayer(const std::string& sUserID) override {
    const auto it = online.find(sUserID);
    return it == online.end() ? nullptr : it->second;
  }
  bool PostToMap(TPlayObject& player, std::uint32_t ident, std::uint64_t lParam,
                 std::unique_ptr<TThreadWendrixMsg>& rec) override {
    if (!onMap.count(player.m_sUserID)) return false;
    posts.push_back({ident, lParam, true, *rec});
    rec.reset();
    return true;
  }
  void KickPlayer(const std::string& sUserID, int nType) override {
    kicks.push_back(sUserID + "/" + std::to_string(nType));
  }
  void SendOff(TPlayObject& player) override { sentOff.push_back(player.m_sUserID); }
  bool PostChangeAccount(std::unique_ptr<TThreadMsgEx> rec) override {
    accounts.push_back(rec->sUserId + "&" + rec->sParam);
    return true;
  }

  std::map<std::string, TPlayObject*> online;
  std::set<std::string> onMap;
  std::vector<PostedRec> posts;
  std::vector<std::string> kicks, sentOff, accounts;
};

class ConsoleTrading : public ItemHandTest {
 protected:
  void SetUp() override {
    ItemHandTest::SetUp();
    links.sellList = &list;
    links.postWorker = [this](std::uint32_t ident, std::unique_ptr<TThreadWendrixMsg> m) {
      world.posts.push_back({ident, 0, false, *m});
      return true;
    };
    list.SetPostUpdate([this](std::unique_ptr<TThreadWendrixMsg> m) {
      updates.push_back(std::to_string(m->nParam) + "/" + std::to_string(m->nParam1) + "/" + std::to_string(m->nParam2));
    });
  }
  std::string Ask(std::int32_t msgid, const std::string& json) {
    return WendrixConsoleRequest(msgid, json, world, links);
  }
  TPlayObject* Online(const std::string& uid, std::uint64_t gold, bool onMap) {
    TPlayObject* p = Player(uid);
    p->m_sUserID = uid;
    if (gold) p->ChangeMoney(kGoldIdx, '+', gold, 0, "test", false);
    world.online[uid] = p;
    if (onMap) world.onMap.insert(uid);
    return p;
  }

  ConsoleWorldDouble world;
  TWendrix_SellList list;
  TWendrixLinks links;
  std::vector<std::string> updates;  // the sale list's row updates (3505)
};

TEST_F(ConsoleTrading, TheTwelveRequestsAsTheirRecords) {
  Online("onmap", 1000, true);
  struct Case {
    std::int32_t msgid;
    std::string json;
    const char* answer;
    const char* record;
  };
  const std::vector<Case> cases = {
      {2016,
       R"({"sUserAccount":"acc","sUserID":"u1","sOrder":"o1","sHttpUrl":"https://cb","questId":4294967301})",
       R"({"state":2,"msg":"执行成功！"})", "3500 n=1,0,0,0,4294967301 list s=acc||u1|o1|||https://cb||"},
      {2010, R"({"sUserAccount":"acc","sUserID":"u1","sOrder":"o1","sHttpUrl":"https://cb"})",
       R"({"state":2,"msg":"执行成功！"})", "3500 n=0,0,0,0,0 list s=acc||u1|o1|||https://cb||"},
      {2011,
       R"({"sSellAccount":"sa","sBuyAccount":"ba","sSellUserID":"su","sOrder":"o2","payOrder":"p2","serverid":"9","upDateType":2,"sHttpUrl":"https://cb","password":"[1,2]","questId":"7"})",
       R"({"state":2,"msg":"执行成功！"})", "3501 n=2,0,0,0,7 s=sa|ba|su|o2|p2|9|https://cb|[1,2]|"},
      {2023,
       R"({"sSellUserID":"su","sOrder":"o3","serverid":"9","payOrder":"p3","password":"pw","sBuyAccount":"ba","sSellAccount":"sa","sHttpUrl":"https://cb","CheckType":2,"upDateType":1,"questId":8})",
       R"({"state":2,"msg":"执行成功！"})", "3512 n=2,1,0,0,8 s=su|o3|9|p3|pw|ba|sa|https://cb|"},
      {2012, R"({"sUserID":"onmap","sOrder":"o4","nCount":300,"nID":1,"sHttpUrl":"https://cb","questId":9})",
       R"({"state":1,"msg":"执行成功！"})", "3502 n=300,1,0,0,9 online s=o4||onmap||||https://cb||"},
      {2013, R"({"sUserID":"onmap","sOrder":"o5","sHttpUrl":"https://cb","questId":10})",
       R"({"state":1,"msg":"执行成功！"})", "3503 n=0,0,0,0,10 s=o5||onmap||||https://cb||"},
      {2013, R"({"sUserID":"away","sOrder":"o5b","sHttpUrl":"https://cb"})", R"({"state":2,"msg":"执行成功！"})",
       "3503 n=0,0,0,0,0 s=o5b||away||||https://cb||"},
      {2014,
       R"({"sSellUserID":"away","sBuyUserID":"onmap","sOrder":"o6","payOrder":"p6","nCount":5,"nID":2,"sHttpUrl":"https://cb","questId":11})",
       R"({"state":1,"msg":"执行成功！"})", "3504 n=5,2,0,0,11 s=o6||away|onmap|p6||https://cb||"},
      {2014, R"({"sSellUserID":"onmap","sBuyUserID":"away","sOrder":"o7","payOrder":"p7","nCount":5,"nID":2})",
       R"({"state":2,"msg":"执行成功！"})", "3504 n=5,2,0,0,0 s=o7||onmap|away|p7||||"},
      {2029, R"({"sUserID":"onmap","sOrder":"o8","itemId":"123","sHttpUrl":"https://cb","questId":12})",
       R"({"state":1,"msg":"执行成功！"})", "4415@map/0 n=1,0,0,0,12 s=o8||onmap|123|||https://cb||"},
      {2029, R"({"sUserID":"away","sOrder":"o8b","itemId":"124"})", R"({"state":1,"msg":"执行成功！"})",
       "4415 n=1,0,0,0,0 s=o8b||away|124|||||"},
      {2030, R"({"sUserID":"u1","sOrder":"o9","email":{"title":"t","content":"c"},"questId":13})",
       R"({"state":1,"msg":"执行成功！"})", "4411 n=2,0,0,0,13 s=o9||u1|||||{\"content\":\"c\",\"title\":\"t\"}|"},
      {2031,
       R"({"sSellUserID":"su","sBuyUserID":"bu","sOrder":"o10","payOrder":"p10","equipLimitDay":24,"questId":14})",
       R"({"state":1,"msg":"执行成功！"})", "4411 n=3,24,0,0,14 s=o10||su|bu|p10||||"},
      {2032, R"({"sUserID":"u1","sOrder":"o11","equipLimitDay":6,"questId":15})", R"({"state":1,"msg":"执行成功！"})",
       "4411 n=4,6,0,0,0 s=o11||u1||||||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    world.posts.clear();
    EXPECT_EQ(Ask(c.msgid, c.json), c.answer);
    ASSERT_EQ(world.posts.size(), 1u);
    EXPECT_EQ(ConsoleRecText(world.posts[0]), c.record);
  }
  // Both character requests kick with type 3, the unlock too.
  EXPECT_EQ(world.kicks, (std::vector<std::string>{"u1/3", "u1/3"}));
}

TEST_F(ConsoleTrading, RefusalsPostNothing) {
  TPlayObject* poor = Online("poor", 10, true);
  poor->Abil().m_WAbil.Exp = 1000;  // experience is never sold
  const std::string over128(129, 'a'), over50(51, 'b');
  struct Case {
    std::int32_t msgid;
    std::string json;
    const char* answer;
  };
  const char* bad = R"({"state":0,"msg":"参数异常或为空！"})";
  const char* empty = R"({"state":0,"msg":"参数为空！"})";
  const char* noMoney = R"({"state":0,"msg":"货币不足！"})";
  const std::vector<Case> cases = {
      {2016, R"({"sUserAccount":"","sUserID":"u","sOrder":"o"})", empty},
      {2011, R"({"sSellAccount":"a","sSellUserID":"u","sOrder":"o"})", empty},
      {2023, R"({"sSellUserID":"u","CheckType":0})", bad},
      {2023, R"({"sSellUserID":"u","CheckType":3})", bad},
      {2023, R"({"sSellUserID":"","CheckType":1})", bad},
      {2012, R"({"sUserID":"poor","sOrder":"o","nCount":0,"nID":1})", bad},
      {2012, R"({"sUserID":"poor","sOrder":"o","nCount":1,"nID":100})", bad},
      {2012, R"({"sUserID":"poor","sOrder":"o","nCount":1,"nID":-1})", bad},
      {2012, R"({"sUserID":"poor","sOrder":"o","nCount":3000000000,"nID":1})", bad},
      {2012, R"({"sUserID":"poor","sOrder":"","nCount":1,"nID":1})", bad},
      {2012, R"({"sUserID":"poor","sOrder":"o","nCount":1,"nID":1,"questId":"x"})", bad},
      {2012, R"({"sUserID":"poor","sOrder":"o","nCount":1,"nID":1,"questId":18446744073709551615})", bad},
      {2012, R"({"sUserID":"poor","sOrder":")" + over128 + R"(","nCount":1,"nID":1})", bad},
      {2012, R"({"sUserID":")" + over50 + R"(","sOrder":"o","nCount":1,"nID":1})", bad},
      // Online with too little, or of the currency without a balance.
      {2012, R"({"sUserID":"poor","sOrder":"o","nCount":11,"nID":1})", noMoney},
      {2012, R"({"sUserID":"poor","sOrder":"o","nCount":1,"nID":0})", noMoney},
      {2012, R"({"sUserID":"poor","sOrder":"o","nCount":5,"nID":6})", noMoney},
      // Offline: refused as short (the data log tells the two apart).
      {2012, R"({"sUserID":"gone","sOrder":"o","nCount":1,"nID":1})", noMoney},
      {2013, R"({"sUserID":"poor"})", bad},
      {2014, R"({"sSellUserID":"a","sOrder":"o"})", bad},
      {2029, R"({"sUserID":"a","sOrder":"o"})", bad},
      {2030, R"({"sOrder":"o"})", bad},
      {2031, R"({"sSellUserID":"a","sOrder":"o"})", bad},
      {2032, R"({"sUserID":"a"})", bad},
      {2025, R"({"sUserID":"a","sAccount":"   "})", bad},
  };
  CaptureLog log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(Ask(c.msgid, c.json), c.answer);
  }
  EXPECT_TRUE(world.posts.empty());
  EXPECT_TRUE(world.kicks.empty());
  EXPECT_TRUE(log.Contains("TServerConsole.LockUserGold: 玩家不存在在gone,订单ID：o", TLogChannel::Data));
}

// No money moves on the console's thread: the gold requests go to the
// trading worker, which records them before the player's thread settles.
// A lock counts the seller's offers whose amount is still to be taken.
TEST_F(ConsoleTrading, GoldRequestsMoveNoMoneyAndCountOffersStillToPay) {
  TPlayObject* s = Online("seller", 1000, false);
  TPlayObject* b = Online("buyer", 0, true);
  list.InserSellInfoToList("seller", "earlier", kGoldIdx, 700, 1, 0, 0);
  EXPECT_EQ(Ask(2012, R"({"sUserID":"seller","sOrder":"g1","nCount":301,"nID":1})"), R"({"state":0,"msg":"货币不足！"})");
  EXPECT_EQ(Ask(2012, R"({"sUserID":"seller","sOrder":"g1","nCount":300,"nID":1})"), R"({"state":1,"msg":"执行成功！"})");
  EXPECT_EQ(Ask(2014, R"({"sSellUserID":"seller","sBuyUserID":"buyer","sOrder":"g1","payOrder":"pg","nCount":300,"nID":1})"),
            R"({"state":1,"msg":"执行成功！"})");
  EXPECT_EQ(Ask(2013, R"({"sUserID":"seller","sOrder":"g1"})"), R"({"state":1,"msg":"执行成功！"})");
  EXPECT_EQ(s->QueryMoney(kGoldIdx), 1000);
  EXPECT_EQ(b->QueryMoney(kGoldIdx), 0);
  std::vector<std::string> recs;
  for (const PostedRec& p : world.posts) recs.push_back(ConsoleRecText(p));
  EXPECT_EQ(recs, (std::vector<std::string>{"3502 n=300,1,0,0,0 online s=g1||seller||||||",
                                            "3504 n=300,1,0,0,0 s=g1||seller|buyer|pg||||",
                                            "3503 n=0,0,0,0,0 s=g1||seller||||||"}));
  EXPECT_EQ(list.Count(), 1u);
  // A repeat of a request id the worker knows: the first one's answer,
  // before the balance is looked at; nothing is posted.
  world.posts.clear();
  links.knownQuest = [](std::int64_t id) { return id == 77; };
  EXPECT_EQ(Ask(2012, R"({"sUserID":"seller","sOrder":"g1","nCount":900,"nID":1,"questId":77})"),
            R"({"state":1,"msg":"执行成功！"})");
  EXPECT_EQ(Ask(2012, R"({"sUserID":"seller","sOrder":"g1","nCount":900,"nID":1,"questId":78})"),
            R"({"state":0,"msg":"货币不足！"})");
  EXPECT_TRUE(world.posts.empty());
}

// Two locks of one seller before the trading worker handled the first:
// the second counts the first, which stays counted as an offer to pay
// once handled, or is freed when the worker refused it.
TEST_F(ConsoleTrading, ALockNotYetHandledCountsForTheNextOne) {
  Online("seller", 1000, false);
  const auto lock = [&](const char* order, int count) {
    return Ask(2012, std::string(R"({"sUserID":"seller","nID":1,"sOrder":")") + order + R"(","nCount":)" +
                         std::to_string(count) + "}");
  };
  const std::string ok = R"({"state":1,"msg":"执行成功！"})", short_ = R"({"state":0,"msg":"货币不足！"})";
  EXPECT_EQ(lock("h1", 800), ok);
  EXPECT_EQ(lock("h2", 800), short_);
  EXPECT_EQ(lock("h2", 200), ok);
  EXPECT_EQ(lock("h3", 1), short_);
  // The worker records h1 (its entry) and refuses h2.
  list.InserSellInfoToList("seller", "h1", kGoldIdx, 800, 1, 0, 0);
  list.Unreserve("h1");
  list.Unreserve("h2");
  EXPECT_EQ(lock("h3", 201), short_);
  EXPECT_EQ(lock("h3", 200), ok);
  EXPECT_EQ(world.posts.size(), 3u);
}

TEST_F(ConsoleTrading, AccountChangeSendsTheOnlinePlayerOffAndTrimsTheAccount) {
  Online("u7", 0, true);
  CaptureLog log;
  EXPECT_EQ(Ask(2025, R"({"sUserID":"u7","sAccount":"  newacc "})"), R"({"state":2,"msg":"执行成功！"})");
  EXPECT_EQ(Ask(2025, R"({"sUserID":"u8","sAccount":"acc8"})"), R"({"state":2,"msg":"执行成功！"})");
  EXPECT_EQ(world.sentOff, (std::vector<std::string>{"u7"}));
  EXPECT_EQ(world.accounts, (std::vector<std::string>{"u7&newacc", "u8&acc8"}));
  EXPECT_TRUE(log.Contains(">>修改账户1：1 u7-newacc", TLogChannel::Data));
  EXPECT_TRUE(log.Contains(">>修改账户1：0 u8-acc8", TLogChannel::Data));
}

}  // namespace
}  // namespace quarn::test
