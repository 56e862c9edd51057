// The guild's moves of a member's record, killed (SIGKILL) right after
// their answer: a founding (the founder pays the guild horn, a potion), a
// storage deposit and a storage take of the sample's guild token (2
// contribution a piece, and 2 to take back here). Each is one transaction
// of the game database with the member's ledger row, answered once it has
// committed, with the database-server double acknowledging saves or not
// and the member's record stored or lost on its way; each request is sent
// twice. After each kill the member logs in again (twice): the guild, the
// horn, the token and the contribution are each there once over the
// record, the guild's rows and the mails.
#include "engine/SampleWorldKillKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kKillHornMake = 7301;
constexpr int kKillToken = 1080;  // the sample's guild token
constexpr std::int64_t kKillTokenMake = 880301;
constexpr std::uint32_t kKillTokenContri = 2;

struct TGuildKill {
  const char* name;
  bool acks;  // the double acknowledges saves
  bool lost;  // the member's saves are lost from the request on
};

std::string KillName(const ::testing::TestParamInfo<TGuildKill>& i) { return i.param.name; }

class SampleWorldMoveGuild : public SampleWorldKill, public ::testing::WithParamInterface<TGuildKill> {
 protected:
  void SetUp() override {
    SampleWorldKill::SetUp();
    // Taking the token back costs its contribution.
    std::string ini = world.dir.Read("!Setup.txt");
    const std::string free = "GuildStorageBackRate=0";
    const auto at = ini.find(free);
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, free.size(), "GuildStorageBackRate=100");
    world.dir.Write("!Setup.txt", ini);
    world.db.SetAckSaves(GetParam().acks);
  }
  std::string Guilds(const std::string& name) {
    return Db("SELECT COUNT(*) FROM TBL_GUILD_INFO WHERE sGuildName = '" + name + "' AND btDeleted = 0");
  }
  std::string Members(const std::string& user) {
    return Db("SELECT COUNT(*) FROM TBL_GUILD_MEMBER WHERE sUserID = '" + user + "'");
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
  int StoredTokens() {
    return Db("SELECT sStorageItemJson FROM TBL_GUILD_INFO").find(std::to_string(kKillTokenMake)) != std::string::npos
               ? 1
               : 0;
  }
  static std::uint32_t Contri(const THumData& r) { return r.SysVar[93]; }
  static void Bag(THumData& r) {
    THumanDBExtObj ext;
    auto horn = std::make_unique<TUserItem>();
    horn->SetwIndex(kPotionIndex);
    horn->ResetMakeIndex(kKillHornMake, 1);
    horn->SetnOverLap(1);
    ext.BagItems.Add(std::move(horn));
    auto token = std::make_unique<TUserItem>();
    token->SetwIndex(kKillToken);
    token->ResetMakeIndex(kKillTokenMake, 1);
    ext.BagItems.Add(std::move(token));
    r.AppendString = ext.asstring(true);
  }
  bool In(int sockBase) { return Login("u1", "acc", "Hero", sockBase, 21, 21, &Bag); }
  // The request sent twice (a client repeating it); true once its answer
  // (`code` in its Recog) came.
  bool Twice(std::int32_t ident, std::int32_t recog, const std::string& body, std::int32_t answer,
             std::int32_t code = 0) {
    const std::int32_t s = sock;
    SendClient(ident, recog, 0, 0, body);
    SendClient(ident, recog, 0, 0, body);
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.To(s) && m.head.Ident == answer && m.head.Recog == code;
      });
    });
  }
  // The answers of that ident the client got, by their Recog.
  std::vector<std::int32_t> Codes(std::int32_t ident) const {
    std::vector<std::int32_t> out;
    for (const WorldMsg& m : got)
      if (m.To(sock) && m.head.Ident == ident) out.push_back(m.head.Recog);
    return out;
  }
  const WorldMsg* LastOn(std::int32_t ident) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->To(sock) && it->head.Ident == ident) return &*it;
    return nullptr;
  }
  // From the request on, the member's saves are lost (or not).
  void LoseFromNow() {
    m_swallowed = world.db.SwallowedCount();
    if (GetParam().lost) world.db.SetSwallow(true);
  }
  // Killed right after the answer (a lost save, the one its move queued,
  // gone first), then started again.
  void KillAndRestart(std::optional<ServerProcess>& server) {
    if (GetParam().lost) ASSERT_TRUE(WaitUntil([&] { return world.db.SwallowedCount() > m_swallowed; }));
    Kill(server);
    world.db.SetSwallow(false);
    ASSERT_TRUE(Restart(server));
  }
  // The member's record as its next load settles it: the save that follows
  // the load (the ledger's rows applied) or its log-out's.
  bool Settled(const std::function<bool(const THumData&)>& pred) {
    const int saves = world.db.QuitSaveCount("u1");
    gate.SendFrame(GM_CLOSE, sock);
    return WaitUntil([&] { return world.db.QuitSaveCount("u1") > saves; }) && pred(Record("u1"));
  }
  int m_swallowed = 0;
  std::string TokenKey() const {
    TUserItem made;
    made.ResetMakeIndex(kKillTokenMake, 1);
    return made.MakeIndexEx();
  }
};

// The founding: the horn once, the guild once, the founder its leader.
TEST_P(SampleWorldMoveGuild, AFoundingIsThereOnceWithItsPriceAcrossAKillRightAfterItsAnswer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(In(1)) << world.Logs();
  LoseFromNow();
  ASSERT_TRUE(Twice(CM_CREATEGUILD, 0, "Wolves", SM_BUILDGUILD_OK)) << Dump() << world.Logs();
  // The request again finds the name taken.
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>&) { return Codes(SM_BUILDGUILD_OK).size() >= 2; })) << Dump();
  const std::vector<std::int32_t> codes = Codes(SM_BUILDGUILD_OK);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 1) << Dump();
  // The answer came once the founding was written: its rows are there.
  EXPECT_EQ(Guilds("Wolves"), "1");
  EXPECT_EQ(Members("u1"), "1");
  KillAndRestart(server);
  for (int load : {40, 80}) {
    SCOPED_TRACE(load);
    ASSERT_TRUE(In(load)) << world.Logs();
    ASSERT_TRUE(GotOn(sock, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
    ASSERT_TRUE(Settled([](const THumData& r) { return Potions(r) == 0; })) << world.Logs();
    EXPECT_EQ(Guilds("Wolves"), "1");
    EXPECT_EQ(Members("u1"), "1");
    EXPECT_EQ(MailedOf(kPotionIndex), 0);
    Kill(server);
    ASSERT_TRUE(Restart(server));
  }
}

// The storage: the token and its contribution move together, once.
TEST_P(SampleWorldMoveGuild, ATokenAndItsContributionAreThereOnceAcrossKillsRightAfterTheAnswers) {
  auto total = [&] { return Pieces(Record("u1"), kKillToken) + StoredTokens() + MailedOf(kKillToken); };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(In(1)) << world.Logs();
  ASSERT_TRUE(Twice(CM_CREATEGUILD, 0, "Wolves", SM_BUILDGUILD_OK)) << Dump() << world.Logs();

  // The deposit (one piece), answered once the guild's row holds it.
  LoseFromNow();
  ASSERT_TRUE(Twice(CM_GUILDSTORAGEITEM, 1, "{\"SMakeIndex\":\"" + TokenKey() + "\"}", SM_GUILDSTORAGEITEM, 2))
      << Dump() << world.Logs();
  EXPECT_EQ(Codes(SM_GUILDSTORAGEITEM), std::vector<std::int32_t>{2});
  EXPECT_EQ(LastOn(SM_GUILDSTORAGEITEM)->head.Series, static_cast<std::int32_t>(kKillTokenContri));
  EXPECT_EQ(StoredTokens(), 1);
  KillAndRestart(server);
  ASSERT_TRUE(In(40)) << world.Logs();
  ASSERT_TRUE(GotOn(sock, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  ASSERT_TRUE(Settled([](const THumData& r) { return Pieces(r, kKillToken) == 0; })) << world.Logs();
  EXPECT_EQ(Contri(Record("u1")), kKillTokenContri);
  EXPECT_EQ(StoredTokens(), 1);
  EXPECT_EQ(total(), 1);
  KillAndRestart(server);

  // The take, answered once the guild's row no longer holds it.
  ASSERT_TRUE(In(80)) << world.Logs();
  ASSERT_TRUE(GotOn(sock, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
  SendClient(CM_GUILDOPENSTORAGE, 0, 0, 0, "");
  ASSERT_TRUE(GotOn(sock, SM_GUILDOPENSTORAGE, TokenKey())) << Dump() << world.Logs();
  LoseFromNow();
  ASSERT_TRUE(Twice(CM_GUILDTAKEBACKSTORAGEITEM, 0, TokenKey(), SM_GUILDTAKEBACKSTORAGEITEM)) << Dump() << world.Logs();
  EXPECT_EQ(Codes(SM_GUILDTAKEBACKSTORAGEITEM), std::vector<std::int32_t>{0});
  EXPECT_EQ(LastOn(SM_GUILDTAKEBACKSTORAGEITEM)->head.Series, 0);
  EXPECT_EQ(StoredTokens(), 0);
  KillAndRestart(server);
  for (int load : {120, 160}) {
    SCOPED_TRACE(load);
    ASSERT_TRUE(In(load)) << world.Logs();
    ASSERT_TRUE(GotOn(sock, SM_GUILD_MEMBER_INFO, "Wolves")) << Dump() << world.Logs();
    ASSERT_TRUE(Settled([](const THumData& r) { return Pieces(r, kKillToken) == 1; })) << world.Logs();
    EXPECT_EQ(Contri(Record("u1")), 0u);
    EXPECT_EQ(StoredTokens(), 0);
    EXPECT_EQ(total(), 1);
    EXPECT_EQ(Potions(Record("u1")), 0);  // the horn, paid once
    Kill(server);
    ASSERT_TRUE(Restart(server));
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, SampleWorldMoveGuild,
                         ::testing::Values(TGuildKill{"Unacknowledged", false, false},
                                           TGuildKill{"UnacknowledgedLost", false, true},
                                           TGuildKill{"Acknowledged", true, false},
                                           TGuildKill{"AcknowledgedLost", true, true}),
                         KillName);

}  // namespace
}  // namespace quarn::test
