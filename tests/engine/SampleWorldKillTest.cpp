// The running sample server killed (SIGKILL) right after gold or items
// crossed between players, or between a player and the game database
// (mail, auction), and started again on the same program directory: the
// game database opens, and every piece of gold and every item is counted
// exactly once across the players' last saves (held by the database-server
// double, which outlives the process) and the rows of the SQLite file.
//
// Each move waits for the save of the player concerned before the kill:
// the server queues that save when the move is committed, so the wait is
// short; a server that left the record to the periodic save (ten minutes)
// never sends it, and the count after the kill finds the gold or the item
// twice, or not at all.
#include "engine/SampleWorldKillKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

// The grocer takes 300 gold and mails them to a character who is not on
// (a user id longer than a name). The kill comes once the mail's row is
// in the file; the gold is in the mail and no longer in the sender's
// record. The recipient comes after a restart and takes the mail; a kill
// then finds the gold in the recipient's record and the mail taken; a
// second take of the same mail after another restart gives nothing.
TEST_F(SampleWorldKill, GoldMailedByAScriptExistsOnceAcrossKills) {
  const std::string recipient = "recipient0000001";  // 16 characters: taken as a user id
  const std::string grocer = "Envir/Market_Def/Grocer-0.txt";
  std::string script = world.dir.Read(grocer);
  const std::string link = "<建会寄礼/@guildmail>";
  ASSERT_NE(script.find(link), std::string::npos);
  script.insert(script.find(link) + link.size(), "  <寄金币/@paidmail>");
  world.dir.Write(grocer, script + "\r\n[@paidmail]\r\n#ACT\r\nTAKE 金币 " +
                              std::to_string(kMovedGold) + "\r\nSENDMAILEX " + recipient + " 1 金币 寄来的金币 1#" +
                              std::to_string(kMovedGold) + "\r\n#SAY\r\n已寄出。\r\n");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, [](THumData& r) { r.MoneyArr[0] = kStartGold; }))
      << world.Logs();
  std::int32_t npc = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", npc)) << Dump() << world.Logs();
  const std::string index = std::to_string(npc);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@paidmail\"}");
  ASSERT_TRUE(WaitUntil([&] { return MailedGold() == kMovedGold; })) << world.Logs();
  EXPECT_TRUE(AwaitSave("u1", [](const THumData& r) { return Gold(r) == kStartGold - kMovedGold; }))
      << "the sender's record still holds the mailed gold";
  Kill(server);
  EXPECT_EQ(Gold(Record("u1")) + MailedGold(), kStartGold);

  // The recipient takes the mail in a new server.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login(recipient, "acc2", "Mate", 40, 21, 21)) << world.Logs();
  const std::int32_t taker = sock;
  const std::string id = Db("SELECT Id FROM Tbl_Mail WHERE UserID = '" + recipient + "'");
  ASSERT_NE(id, "<none>");
  SendClient(CM_GETMAILITEM, 1, std::stoi(id), 0, "");
  ASSERT_TRUE(GotOn(taker, SM_MAILGETITEM)) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return MailedGold() == 0; })) << world.Logs();
  EXPECT_TRUE(AwaitSave(recipient, [](const THumData& r) { return Gold(r) == kMovedGold; }))
      << "the taker's record lacks the gold of the mail marked taken";
  Kill(server);
  EXPECT_EQ(Gold(Record("u1")) + Gold(Record(recipient)) + MailedGold(), kStartGold);

  // The same mail asked for again gives nothing more.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login(recipient, "acc2", "Mate", 80, 21, 21)) << world.Logs();
  SendClient(CM_GETMAILITEM, 1, std::stoi(id), 0, "");
  SendClient(CM_QUERYMAIL, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_QUERYMAIL)) << Dump() << world.Logs();
  const int saves = world.db.QuitSaveCount(recipient);
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount(recipient) > saves; })) << world.Logs();
  EXPECT_EQ(Gold(Record(recipient)), kMovedGold);
  EXPECT_EQ(Gold(Record("u1")) + Gold(Record(recipient)) + MailedGold(), kStartGold);
}

// Two players trade: the first gives 300 gold, the second a potion. The
// first leaves at once (its quit save holds what it got); the kill comes
// after it. The second player's record, never saved by a leave, holds the
// trade too: the gold and the potion are each counted once.
TEST_F(SampleWorldKill, BothPartnersOfATradeAreSavedAtOnce) {
  constexpr std::int64_t kMake = 7001;
  TUserItem made;
  made.ResetMakeIndex(kMake, 1);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, [](THumData& r) { r.MoneyArr[0] = kStartGold; }))
      << world.Logs();
  const std::int32_t giver = sock;
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 40, 21, 21, PotionsInTheBag(kMake, 1))) << world.Logs();
  const std::int32_t taker = sock;
  auto as = [&](std::int32_t s, std::int32_t ident, std::int32_t recog, const std::string& text) {
    sock = s;
    SendClient(ident, recog, 0, 0, text);
  };
  as(giver, CM_DEALSTART, 0, "u2");
  ASSERT_TRUE(GotOn(taker, SM_DEALSTART)) << Dump() << world.Logs();
  as(taker, CM_DEALTRY, 0, "u1");
  ASSERT_TRUE(GotOn(giver, SM_DEALMENU)) << Dump() << world.Logs();
  ASSERT_TRUE(GotOn(taker, SM_DEALMENU)) << Dump() << world.Logs();
  as(giver, CM_DEALCHGGOLD, static_cast<std::int32_t>(kMovedGold), "");
  ASSERT_TRUE(GotOn(giver, SM_DEALCHGGOLD_OK)) << Dump() << world.Logs();
  as(taker, CM_DEALADDITEM_NEW, 0, "{\"SMakeIndex\":\"" + made.MakeIndexEx() + "\"}");
  ASSERT_TRUE(GotOn(taker, SM_DEALADDITEM_OK_NEW)) << Dump() << world.Logs();
  as(giver, CM_DEALLOCK, 1, "");
  as(taker, CM_DEALLOCK, 1, "");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [&](const WorldMsg& m) {
             return m.socket == giver && m.head.Ident == SM_DEALLOCK;
           }) >= 2;
  })) << Dump() << world.Logs();
  as(giver, CM_DEALEND, 0, "");
  as(taker, CM_DEALEND, 0, "");
  ASSERT_TRUE(GotOn(giver, SM_DEALSUCCESS)) << Dump() << world.Logs();
  ASSERT_TRUE(GotOn(taker, SM_DEALSUCCESS)) << Dump() << world.Logs();
  // The giver leaves; saves go out in the order they were queued.
  const int quits = world.db.QuitSaveCount("u1");
  gate.SendFrame(GM_CLOSE, giver);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") > quits; })) << world.Logs();
  Kill(server);
  THumData first = Record("u1");
  EXPECT_EQ(Gold(first), kStartGold - kMovedGold);
  EXPECT_EQ(Potions(first), 1);
  const THumData second = Record("u2");
  EXPECT_EQ(Gold(first) + Gold(second), kStartGold);
  EXPECT_EQ(Potions(first) + Potions(second), 1);
  // The game database of the killed server opens in a new one.
  ASSERT_TRUE(Restart(server));
}

// A potion put up for auction: its row is in the file and the seller's
// record no longer holds it, whichever the kill finds first.
TEST_F(SampleWorldKill, AnAuctionedItemIsEitherListedOrInTheBagNeverBoth) {
  constexpr std::int64_t kMake = 7101;
  TUserItem made;
  made.ResetMakeIndex(kMake, 1);
  const std::string key = made.MakeIndexEx();
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, PotionsInTheBag(kMake, 1))) << world.Logs();
  SendClient(CM_ADDPAIMAIITEM, 0, 0, 0,
             nlohmann::json{{"SMakeIndex", key}, {"price", 10}, {"lastprice", 50}, {"type", 7}, {"count", 1}}.dump());
  ASSERT_TRUE(GotOn(sock, SM_ADDPAIMAIITEM, key)) << Dump() << world.Logs();
  const std::string rows = "SELECT COUNT(*) FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '" + key + "'";
  ASSERT_TRUE(WaitUntil([&] { return Db(rows) == "1"; })) << world.Logs();
  EXPECT_TRUE(AwaitSave("u1", [](const THumData& r) { return Potions(r) == 0; }))
      << "the seller's record still holds the listed potion";
  Kill(server);
  EXPECT_EQ(Potions(Record("u1")) + std::stoi(Db(rows)), 1);
  ASSERT_TRUE(Restart(server));
  EXPECT_EQ(Db(rows), "1");
}

// A guild token stored in the guild's storage, then taken back after a
// restart: each kill finds it in the storage's row or in the founder's
// record, once.
TEST_F(SampleWorldKill, AnItemInGuildStorageIsEitherStoredOrInTheBagNeverBoth) {
  constexpr int kToken = 1080;  // the sample's guild token
  constexpr std::int64_t kHornMake = 7201, kTokenMake = 880201;
  TUserItem made;
  made.ResetMakeIndex(kTokenMake, 1);
  const std::string key = made.MakeIndexEx();
  auto bag = [](THumData& r) {
    THumanDBExtObj ext;
    auto horn = std::make_unique<TUserItem>();
    horn->SetwIndex(kPotionIndex);
    horn->ResetMakeIndex(kHornMake, 1);
    horn->SetnOverLap(1);
    ext.BagItems.Add(std::move(horn));
    auto token = std::make_unique<TUserItem>();
    token->SetwIndex(kToken);
    token->ResetMakeIndex(kTokenMake, 1);
    ext.BagItems.Add(std::move(token));
    r.AppendString = ext.asstring(true);
  };
  const std::string stored = "SELECT sStorageItemJson FROM TBL_GUILD_INFO";
  auto inStorage = [&] {
    const std::string json = Db(stored);
    return json.find(std::to_string(kTokenMake)) != std::string::npos ? 1 : 0;
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 21, 21, bag)) << world.Logs();
  SendClient(CM_CREATEGUILD, 0, 0, 0, "Wolves");
  ASSERT_TRUE(GotOn(sock, SM_BUILDGUILD_OK)) << Dump() << world.Logs();
  SendClient(CM_GUILDSTORAGEITEM, 1, 0, 0, "{\"SMakeIndex\":\"" + key + "\"}");
  ASSERT_TRUE(GotOn(sock, SM_GUILDSTORAGEITEM)) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return inStorage() == 1; })) << world.Logs();
  EXPECT_TRUE(AwaitSave("u1", [](const THumData& r) { return Pieces(r, kToken) == 0; }))
      << "the founder's record still holds the stored token";
  Kill(server);
  EXPECT_EQ(Pieces(Record("u1"), kToken) + inStorage(), 1);

  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 40, 21, 21)) << world.Logs();
  ASSERT_TRUE(GotOn(sock, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  SendClient(CM_GUILDOPENSTORAGE, 0, 0, 0, "");
  SendClient(CM_GUILDTAKEBACKSTORAGEITEM, 0, 0, 0, key);
  ASSERT_TRUE(GotOn(sock, SM_GUILDTAKEBACKSTORAGEITEM)) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return inStorage() == 0; })) << world.Logs();
  EXPECT_TRUE(AwaitSave("u1", [](const THumData& r) { return Pieces(r, kToken) == 1; }))
      << "the founder's record lacks the token taken from the storage";
  Kill(server);
  EXPECT_EQ(Pieces(Record("u1"), kToken) + inStorage(), 1);
}

}  // namespace
}  // namespace quarn::test
