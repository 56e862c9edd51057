// Guilds in the running sample server: a guild stored in the server's
// SQLite file before the start is loaded by the start-up with its members,
// two members log in with their guild, a guild chat line of one reaches
// the other (Chinese lines too, in the guild and nearby, unchanged), and the guild list names the guild; the start leaves none of
// the lines the server writes while guilds are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

constexpr const char* kSampleGuildId = "{5A3E0C1B-0000-4000-8000-000000000087}";

class SampleWorldGuilds : public SampleWorldE2E {
 protected:
  // The last message of that ident on one connection; nullptr when none.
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
};

TEST_F(SampleWorldGuilds, StoredMembersLogInWithTheirGuildChatAndSeeItListed) {
  const std::string id = kSampleGuildId;
  ASSERT_TRUE(SeedGameDb({
      "INSERT INTO TBL_GUILD_INFO (sGuildID, sGuildName, sNotice, Level, nMemberCount) VALUES ('" + id +
          "', 'Wolves', 'hello', 0, 0)",
      "INSERT INTO TBL_GUILD_MEMBER (sGuildID, sGuildName, sUserID, btRank, btJob, btJoin, nLevel) VALUES ('" + id +
          "', 'Wolves', 'u1', 1, 0, 1, 5)",
      "INSERT INTO TBL_GUILD_MEMBER (sGuildID, sGuildName, sUserID, btRank, btJob, btJoin, nLevel) VALUES ('" + id +
          "', 'Wolves', 'u2', 4, 0, 1, 5)",
      "INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_LEVEL) VALUES ('u1', 'Hero', 5)",
      "INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_LEVEL) VALUES ('u2', 'Mate', 5)",
  }));
  // Guild chat asks for level 7.
  editRecord = [](THumData& r) { r.Abil.Level = 10; };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 8, 20, 22, 21)) << world.Logs();
  const std::int32_t mate = sock;
  ASSERT_TRUE(GotOn(mate, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 21, 21)) << world.Logs();
  const std::int32_t hero = sock;
  ASSERT_TRUE(GotOn(hero, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  const nlohmann::json info = nlohmann::json::parse(On(hero, SM_GUILD_MEMBER_INFO)->text);
  EXPECT_EQ(info["t"], 0);
  EXPECT_EQ(info["guildId"], id);
  EXPECT_EQ(info["Rank"], 1);
  EXPECT_EQ(info["Level"], 1);  // stored as 0

  // A guild chat line of the leader reaches the member, its Chinese words
  // unchanged (guild lines wait 7 s between them: one line carries both).
  const std::string guildLine = "wolves gather 狼群集合";
  SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":4,"Msg":")" + guildLine + R"(","mt":"0"})");
  ASSERT_TRUE(GotOn(mate, SM_HEAR, "wolves gather")) << Dump() << world.Logs();
  const nlohmann::json heard = nlohmann::json::parse(On(mate, SM_HEAR)->text);
  EXPECT_EQ(heard["ChannelId"], 4);
  EXPECT_EQ(heard["SendName"], "Hero");
  EXPECT_EQ(heard["Msg"], guildLine);

  // A Chinese line said nearby (the two stand side by side) reaches the
  // member unchanged.
  const std::string nearbyLine = "你好，朋友";
  SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":6,"Msg":")" + nearbyLine + R"(","mt":"0"})");
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      // A nearby line comes in an area frame listing the sockets it is for.
      const std::string mateMark = "/" + std::to_string(mate) + "/";
      const bool forMate = m.socket == mate || (m.sockets + "/").find(mateMark) != std::string::npos;
      if (!forMate || m.head.Ident != SM_HEAR) return false;
      const nlohmann::json j = nlohmann::json::parse(m.text, nullptr, false);
      return j.is_object() && j.value("ChannelId", 0) == 6 && j.value("Msg", "") == nearbyLine;
    });
  })) << Dump() << world.Logs();

  // The guild list names the guild, its leader online and its level row.
  SendClient(CM_GUILDLIST, 0, 0, 0, "");
  ASSERT_TRUE(GotOn(hero, SM_GUILDLIST, "Wolves")) << Dump() << world.Logs();
  const WorldMsg* list = On(hero, SM_GUILDLIST);
  EXPECT_EQ(list->head.Series, 1);
  const nlohmann::json entries = nlohmann::json::parse(list->text);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["GuildID"], id);
  EXPECT_EQ(entries[0]["ChiefName"], "Hero");
  EXPECT_EQ(entries[0]["MasterLine"], 1);
  EXPECT_EQ(entries[0]["MemberCount"], 2);
  EXPECT_EQ(entries[0]["MembersMax"], 50);  // the sample's level-1 row
  EXPECT_EQ(entries[0]["MaxExp"], 10000);

  const std::string logs = world.Logs();
  for (const char* missing : {"LoadGuildInfo", "g_GuildManager", "FindGuildFromName", "team fight",
                              "DELGUILD of an emptied guild", "不存在"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
}

}  // namespace
}  // namespace quarn::test
