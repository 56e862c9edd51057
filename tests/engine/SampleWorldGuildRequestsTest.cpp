// The guild requests in the running sample server over the gate double:
// a player founds a guild (the guild and its leader written to the server's
// SQLite file, the guild list names it), a second player applies and is
// accepted, the founder stores an item in the guild storage and the member
// takes it back; after a restart the guild, both members and the storage
// log are there. Each answer comes once its move is written, whether the
// database-server double acknowledges saves (then stopped cleanly) or, as
// the database server does, sends nothing for them (then killed right after
// the players left). The start writes none of the lines of missing guild
// handlers or event reports.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

constexpr int kGuildTokenIndex = 1080;  // the sample's guild token (2 contribution a piece)
constexpr std::int64_t kHornMake = 880001, kTokenMake = 880002;

class SampleWorldGuildRequests : public SampleWorldE2E, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    world.db.SetAckSaves(GetParam());
    // Founding costs the sample's potion as the founder's item and no gold;
    // new members use the storage; taking back costs nothing.
    std::string setup = world.dir.Read("!Setup.txt");
    const std::string head = "[Setup]";
    const auto at = setup.find(head);
    ASSERT_NE(at, std::string::npos);
    setup.insert(at + head.size(), "\r\nBuildGuild=0\r\nRank4CK=1\r\nGuildStorageBackRate=0");
    setup += "\r\n[Names]\r\nWomaHorn=" + Utf8ToGbk("金创药") + "\r\n";
    world.dir.Write("!Setup.txt", setup);
  }
  std::string Db(const std::string& sql) {
    return GameDbText(world.dir.path(), sql);
  }
  const WorldMsg* On(std::int32_t socket, std::int32_t ident) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->socket == socket && it->head.Ident == ident) return &*it;
    return nullptr;
  }
  bool GotOn(std::int32_t socket, std::int32_t ident, const std::string& text = {}) {
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.socket == socket && m.head.Ident == ident && m.text.find(text) != std::string::npos;
      });
    });
  }
  bool Leave(std::int32_t socket, const std::string& uid) {
    const int saves = world.db.QuitSaveCount(uid);
    gate.SendFrame(GM_CLOSE, socket);
    return WaitUntil([&] { return world.db.QuitSaveCount(uid) > saves; });
  }
  static bool StopServer(ServerProcess& server) {
    server.Signal(SIGTERM);
    int status = -1;
    return server.WaitExit(status, 120s) && status == 0;
  }
  // Stopped cleanly where saves are acknowledged; killed where they are not
  // (its stop would wait for acknowledgements that never come).
  bool StopOrKill(ServerProcess& server) {
    if (GetParam()) return StopServer(server);
    server.Signal(SIGKILL);
    int status = -1;
    return server.WaitExit(status, 60s) && status == 128 + SIGKILL;
  }
};

int TokensIn(const THumData& r) {
  THumanDBExtObj ext;
  if (r.AppendString.empty() || ext.Fromstring(r.AppendString, true) <= 0) return 0;
  int n = 0;
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i); it && it->_wIndex == kGuildTokenIndex) ++n;
  return n;
}

// The founder's bag: the founding item (a potion) and a guild token.
void FounderBag(THumData& r) {
  THumanDBExtObj ext;
  auto horn = std::make_unique<TUserItem>();
  horn->SetwIndex(kPotionIndex);
  horn->ResetMakeIndex(kHornMake, 1);
  horn->SetnOverLap(1);
  ext.BagItems.Add(std::move(horn));
  auto token = std::make_unique<TUserItem>();
  token->SetwIndex(kGuildTokenIndex);
  token->ResetMakeIndex(kTokenMake, 1);
  ext.BagItems.Add(std::move(token));
  r.AppendString = ext.asstring(true);
}

TEST_P(SampleWorldGuildRequests, FoundJoinStoreTakeAndFindItAllAfterARestart) {
  const std::string tokenKey = "1_" + std::to_string(kTokenMake);
  std::string guildId;
  {
    std::optional<ServerProcess> server;
    ASSERT_TRUE(StartWorld(server));
    ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 21, 21, &FounderBag)) << world.Logs();
    const std::int32_t hero = sock;
    SendClient(CM_CREATEGUILD, 0, 0, 0, "Wolves");
    ASSERT_TRUE(GotOn(hero, SM_BUILDGUILD_OK)) << Dump() << world.Logs();
    EXPECT_EQ(On(hero, SM_BUILDGUILD_OK)->head.Recog, 0);
    ASSERT_TRUE(GotOn(hero, SM_GUILDLIST, "Wolves")) << Dump();
    const nlohmann::json list = nlohmann::json::parse(On(hero, SM_GUILDLIST)->text);
    ASSERT_EQ(list.size(), 1u);
    guildId = list[0]["GuildID"].get<std::string>();
    EXPECT_TRUE(WaitUntil([&] { return Db("SELECT sGuildName FROM TBL_GUILD_INFO") == "Wolves"; }));
    EXPECT_TRUE(WaitUntil([&] { return Db("SELECT btRank FROM TBL_GUILD_MEMBER WHERE sUserID = 'u1'") == "1"; }));

    // A second player applies and the founder accepts.
    ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 8, 20, 22, 21)) << world.Logs();
    const std::int32_t mate = sock;
    SendClient(CM_JOINGUILD, 0, 0, 0, guildId);
    ASSERT_TRUE(GotOn(mate, SM_QQJOINMEM)) << Dump();
    EXPECT_EQ(On(mate, SM_QQJOINMEM)->head.Recog, 0);
    sock = hero;
    SendClient(CM_GUILDADDMEMBER, 1, 0, 0, "u2");
    ASSERT_TRUE(GotOn(hero, SM_GUILDADDMEMBER_OK)) << Dump();
    EXPECT_EQ(On(hero, SM_GUILDADDMEMBER_OK)->head.Param, 0);
    ASSERT_TRUE(GotOn(mate, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump();

    // The founder stores the token; the member takes it back.
    // A single item is stored as one piece (Recog 1); "the whole stack" of it is worth nothing.
    SendClient(CM_GUILDSTORAGEITEM, 1, 0, 0, "{\"SMakeIndex\":\"" + tokenKey + "\"}");
    ASSERT_TRUE(GotOn(hero, SM_GUILDSTORAGEITEM)) << Dump() << world.Logs();
    EXPECT_EQ(On(hero, SM_GUILDSTORAGEITEM)->head.Recog, 2);
    EXPECT_EQ(On(hero, SM_GUILDSTORAGEITEM)->head.Series, 2);  // the contribution earned
    // Answered once the guild's row that holds the token is written, with
    // the founder's ledger row: no save of the founder's needs an answer.
    EXPECT_NE(Db("SELECT sStorageItemJson FROM TBL_GUILD_INFO").find(std::to_string(kTokenMake)), std::string::npos);
    EXPECT_EQ(Db("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_USERID = 'u1' AND FLD_KIND = 'gstore'"), "1");
    sock = mate;
    SendClient(CM_GUILDTAKEBACKSTORAGEITEM, 0, 0, 0, tokenKey);
    ASSERT_TRUE(GotOn(mate, SM_GUILDTAKEBACKSTORAGEITEM)) << Dump() << world.Logs();
    EXPECT_EQ(On(mate, SM_GUILDTAKEBACKSTORAGEITEM)->head.Recog, 0);
    EXPECT_EQ(Db("SELECT sStorageItemJson FROM TBL_GUILD_INFO").find(std::to_string(kTokenMake)), std::string::npos);
    EXPECT_EQ(Db("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_USERID = 'u2' AND FLD_KIND = 'gtake'"), "1");
    ASSERT_TRUE(GotOn(mate, SM_GUILDSTORAGELOG)) << Dump();

    ASSERT_TRUE(Leave(mate, "u2"));
    ASSERT_TRUE(Leave(hero, "u1"));
    ASSERT_TRUE(StopOrKill(*server)) << world.Logs();
    const std::string logs = world.Logs();
    for (const char* missing : {"ProcessDiyMsg", "player events", "ClientGuildMemberList", "ClientGuildCancelWarList",
                                "DiyMsgGuildOpt", "GUILDOPENSTORAGE", "SETGUILDCONTRI"})
      EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
  }
  EXPECT_EQ(Db("SELECT COUNT(*) FROM TBL_GUILD_MEMBER WHERE btJoin = 1"), "2");

  got.clear();
  gate.Close();
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterStored("u1", "acc", 9, 1)) << world.Logs();
  const std::int32_t hero = sock;
  ASSERT_TRUE(GotOn(hero, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  SendClient(CM_GUILDMEMBERLIST, 0, 0, 0, "");
  ASSERT_TRUE(GotOn(hero, SM_SENDGUILDMEMBERLIST, "u2")) << Dump();
  SendClient(CM_GUILDOPENSTORAGE, 0, 0, 0, "");
  ASSERT_TRUE(GotOn(hero, SM_GUILDSTORAGELOG)) << Dump();
  const WorldMsg* log = On(hero, SM_GUILDSTORAGELOG);
  EXPECT_EQ(log->head.Param, 2);
  const nlohmann::json lines = nlohmann::json::parse(log->text)["Log"];
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].get<std::string>().find("Mate"), std::string::npos);  // the newest first
  EXPECT_NE(lines[1].get<std::string>().find("Hero"), std::string::npos);
  // The token is the member's, once; each one's contribution went with it.
  THumData founder, member;
  ASSERT_TRUE(world.db.SavedRecord("u1", founder));
  ASSERT_TRUE(world.db.SavedRecord("u2", member));
  EXPECT_EQ(founder.SysVar[93], 2u);
  EXPECT_EQ(member.SysVar[93], 0u);
  EXPECT_EQ(TokensIn(founder) + TokensIn(member), 1);
  EXPECT_EQ(TokensIn(member), 1);
  ASSERT_TRUE(StopOrKill(*server)) << world.Logs();
}

INSTANTIATE_TEST_SUITE_P(Saves, SampleWorldGuildRequests, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "Acknowledged" : "Unacknowledged");
                         });

}  // namespace
}  // namespace quarn::test
