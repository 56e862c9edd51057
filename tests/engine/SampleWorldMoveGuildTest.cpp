// A guild's founding as a move of its founder's record, killed between its
// steps: the founder pays (here the guild horn, a potion) and the guild's
// rows wait until the database server has stored the record without it.
// A record lost on its way founds nothing; a record stored without its
// acknowledgement founds the guild at its next load; a load after that
// founds nothing more; a name taken meanwhile gives the horn back by mail.
#include "engine/SampleWorldKillKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kFoundingHornMake = 7301;

class SampleWorldMoveGuild : public SampleWorldKill {
 protected:
  std::string Guilds(const std::string& name) {
    return Db("SELECT COUNT(*) FROM TBL_GUILD_INFO WHERE sGuildName = '" + name + "' AND btDeleted = 0");
  }
  std::string Members(const std::string& user) {
    return Db("SELECT COUNT(*) FROM TBL_GUILD_MEMBER WHERE sUserID = '" + user + "'");
  }
  // The horns (potions) waiting in mails.
  int MailedHorns() {
    int n = 0;
    for (const std::string& item : Rows("SELECT Item FROM Tbl_Mail WHERE RecvFlag = 0 AND Deleted = 0")) {
      const nlohmann::json list = nlohmann::json::parse(item, nullptr, false);
      if (!list.is_array()) continue;
      for (const nlohmann::json& e : list)
        if (e.is_object() && e.value("Index", 0) == kPotionIndex) n += e.value("Count", 0);
    }
    return n;
  }
  // Pieces of an item definition waiting in mails.
  int MailedOf(int index) {
    int n = 0;
    for (const std::string& item : Rows("SELECT Item FROM Tbl_Mail WHERE RecvFlag = 0 AND Deleted = 0")) {
      const nlohmann::json list = nlohmann::json::parse(item, nullptr, false);
      if (!list.is_array()) continue;
      for (const nlohmann::json& e : list)
        if (e.is_object() && e.value("Index", 0) == index) n += std::max(e.value("Count", 1), 1);
    }
    return n;
  }
  bool Found(const std::string& name) {
    const std::int32_t s = sock;
    SendClient(CM_CREATEGUILD, 0, 0, 0, name);
    return GotOn(s, SM_BUILDGUILD_OK);
  }
};

TEST_F(SampleWorldMoveGuild, AGuildIsWrittenOnceItsFoundersPaidRecordIsStored) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 21, 21, PotionsInTheBag(kFoundingHornMake, 1))) << world.Logs();

  // The founder's record is lost on its way: no guild row is written.
  const int swallowed = world.db.SwallowedCount();
  world.db.SetSwallow(true);
  ASSERT_TRUE(Found("Wolves")) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.SwallowedCount() > swallowed; })) << world.Logs();
  std::this_thread::sleep_for(500ms);  // the old order wrote the rows at once
  EXPECT_EQ(Guilds("Wolves"), "0") << "a guild was written for a founder's record never stored";
  Kill(server);
  world.db.SetSwallow(false);
  EXPECT_EQ(Potions(Record("u1")), 1);
  EXPECT_EQ(Guilds("Wolves"), "0");

  // Stored, not acknowledged: still no guild; the record notes the founding.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 40, 21, 21, PotionsInTheBag(kFoundingHornMake, 1))) << world.Logs();
  world.db.SetAckSaves(false);
  ASSERT_TRUE(Found("Wolves")) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitSave("u1", [](const THumData& r) { return Potions(r) == 0; })) << world.Logs();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Guilds("Wolves"), "0") << "the guild was written before the founder's record was acknowledged";
  Kill(server);
  world.db.SetAckSaves(true);

  // Its next load founds it, the founder its leader.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 80, 21, 21)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return Guilds("Wolves") == "1" && Members("u1") == "1"; })) << world.Logs();
  ASSERT_TRUE(GotOn(sock, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  Kill(server);

  // Loaded once more (the note may have outlived its step): nothing more.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 120, 21, 21)) << world.Logs();
  ASSERT_TRUE(GotOn(sock, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  const int saves = world.db.QuitSaveCount("u1");
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") > saves; })) << world.Logs();
  EXPECT_EQ(Guilds("Wolves"), "1");
  EXPECT_EQ(Members("u1"), "1");
  EXPECT_EQ(MailedHorns(), 0);
  EXPECT_EQ(Potions(Record("u1")), 0);
}

// The founder's record is stored and the server stops before the rows;
// another guild takes the name before the founder comes back: the horn
// comes back by mail, once.
TEST_F(SampleWorldMoveGuild, AFoundingWhoseNameIsTakenMeanwhileGivesThePriceBack) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 21, 21, PotionsInTheBag(kFoundingHornMake, 1))) << world.Logs();
  world.db.SetAckSaves(false);
  ASSERT_TRUE(Found("Wolves")) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitSave("u1", [](const THumData& r) { return Potions(r) == 0; })) << world.Logs();
  Kill(server);
  world.db.SetAckSaves(true);
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 40, 22, 22, PotionsInTheBag(kFoundingHornMake + 1, 1))) << world.Logs();
  ASSERT_TRUE(Found("Wolves")) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return Guilds("Wolves") == "1"; })) << world.Logs();
  ASSERT_TRUE(Login("u1", "acc", "Hero", 80, 21, 21)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return MailedHorns() == 1; })) << world.Logs();
  Kill(server);
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 120, 21, 21)) << world.Logs();
  SendClient(CM_QUERYMAIL, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_QUERYMAIL)) << Dump() << world.Logs();
  EXPECT_EQ(MailedHorns(), 1);
  EXPECT_EQ(Guilds("Wolves"), "1");
  EXPECT_EQ(Members("u1"), "0");
}

// The guild storage: a deposit is a move of the depositor's record (the
// storage's row takes the token only once that record is stored, keyed);
// a take writes the row without the token and the token's mail in one
// step, and the mail is taken into the bag as the taker's own move. Each
// killed with the giving or the taking record lost, or stored without its
// acknowledgement, then loaded again: the token is there once.
TEST_F(SampleWorldMoveGuild, ATokenInTheGuildStorageIsThereOnceAcrossKills) {
  constexpr int kToken = 1080;  // the sample's guild token
  constexpr std::int64_t kTokenMake = 880301;
  TUserItem made;
  made.ResetMakeIndex(kTokenMake, 1);
  const std::string key = made.MakeIndexEx();
  auto bag = [](THumData& r) {
    THumanDBExtObj ext;
    auto horn = std::make_unique<TUserItem>();
    horn->SetwIndex(kPotionIndex);
    horn->ResetMakeIndex(kFoundingHornMake + 10, 1);
    horn->SetnOverLap(1);
    ext.BagItems.Add(std::move(horn));
    auto token = std::make_unique<TUserItem>();
    token->SetwIndex(kToken);
    token->ResetMakeIndex(kTokenMake, 1);
    ext.BagItems.Add(std::move(token));
    r.AppendString = ext.asstring(true);
  };
  auto stored = [&] { return Db("SELECT sStorageItemJson FROM TBL_GUILD_INFO").find(std::to_string(kTokenMake)) != std::string::npos ? 1 : 0; };
  auto total = [&] { return Pieces(Record("u1"), kToken) + stored() + MailedOf(kToken); };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 21, 21, bag)) << world.Logs();
  ASSERT_TRUE(Found("Wolves")) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return Guilds("Wolves") == "1"; })) << world.Logs();
  ASSERT_TRUE(AwaitSave("u1", [](const THumData& r) { return Potions(r) == 0; })) << world.Logs();

  // A deposit whose record is lost: the row never takes the token.
  int lost = world.db.LostSaveCount();
  world.db.LoseSavesOf("u1", true);
  SendClient(CM_GUILDSTORAGEITEM, 1, 0, 0, "{\"SMakeIndex\":\"" + key + "\"}");
  ASSERT_TRUE(GotOn(sock, SM_GUILDSTORAGEITEM)) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.LostSaveCount() > lost; })) << world.Logs();
  std::this_thread::sleep_for(1500ms);  // the old order saved the row on the guild's next tick
  EXPECT_EQ(stored(), 0) << "the storage's row took a token its depositor's record still holds";
  Kill(server);
  world.db.LoseSavesOf("u1", false);
  EXPECT_EQ(total(), 1);

  // Stored, not acknowledged: the next load puts it into the storage.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 40, 21, 21)) << world.Logs();
  ASSERT_TRUE(GotOn(sock, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  world.db.SetAckSaves(false);
  SendClient(CM_GUILDSTORAGEITEM, 1, 0, 0, "{\"SMakeIndex\":\"" + key + "\"}");
  ASSERT_TRUE(AwaitSave("u1", [&](const THumData& r) { return Pieces(r, kToken) == 0; })) << world.Logs();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(stored(), 0) << "the storage's row took the token before its depositor's record was acknowledged";
  Kill(server);
  world.db.SetAckSaves(true);
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 80, 21, 21)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return stored() == 1; })) << world.Logs();
  EXPECT_EQ(total(), 1);

  // A take whose record is lost: the token waits in the mail.
  ASSERT_TRUE(GotOn(sock, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  lost = world.db.LostSaveCount();
  world.db.LoseSavesOf("u1", true);
  SendClient(CM_GUILDOPENSTORAGE, 0, 0, 0, "");
  SendClient(CM_GUILDTAKEBACKSTORAGEITEM, 0, 0, 0, key);
  ASSERT_TRUE(GotOn(sock, SM_GUILDTAKEBACKSTORAGEITEM)) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return stored() == 0; })) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.LostSaveCount() > lost; })) << world.Logs();
  Kill(server);
  world.db.LoseSavesOf("u1", false);
  EXPECT_EQ(total(), 1);
  // Loaded again (the deposit's note may have outlived its key): the token
  // is taken from the mail once, nothing more comes.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 120, 21, 21)) << world.Logs();
  const std::string id = Db("SELECT Id FROM Tbl_Mail WHERE UserID = 'u1' AND RecvFlag = 0");
  ASSERT_NE(id, "<none>");
  SendClient(CM_GETMAILITEM, 1, std::stoi(id), 0, "");
  ASSERT_TRUE(WaitUntil([&] { return MailedOf(kToken) == 0; })) << world.Logs();
  const int saves = world.db.QuitSaveCount("u1");
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") > saves; })) << world.Logs();
  EXPECT_EQ(Pieces(Record("u1"), kToken), 1);
  EXPECT_EQ(total(), 1);
}

}  // namespace
}  // namespace quarn::test
