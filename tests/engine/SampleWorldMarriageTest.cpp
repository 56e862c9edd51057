// Titles and marriage in the running sample server: with a title and a
// marriage seeded in the server's SQLite file, the client gets its title
// list at log-in, shows the title (its abilities rise) and moves to its
// online spouse; the start and the session leave no line of the wedding,
// divorce or title managers missing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/records/AbilNetRecord.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

constexpr int kSampleTitleIdx = 101;  // cfg_item.xls: adds 6 to the DC lower bound
constexpr int kMarriageMateX = 30, kMarriageMateY = 26;

// The DC lower bound of the last ability record from `from` on (-1: none).
std::int64_t MarriageLastDc(const std::vector<WorldMsg>& v, std::size_t from) {
  std::int64_t dc = -1;
  for (std::size_t i = from; i < v.size(); ++i) {
    if (v[i].head.Ident != SM_ABILITY) continue;
    TAbilNet a{};
    std::string bytes = v[i].raw.size() == sizeof a ? v[i].raw : DecodeBytes(v[i].raw);
    if (bytes.size() != sizeof a) continue;
    std::memcpy(&a, bytes.data(), sizeof a);
    dc = a.dc1;
  }
  return dc;
}

class SampleWorldMarriage : public SampleWorldE2E {
 protected:
  // The server's game database with u1's title and the marriage of u1 and
  // u2 (ring bound), as an earlier run would have left them.
  ::testing::AssertionResult SeedDatabase() {
    auto c = MakeSqliteConnection((world.dir.path() / kGameDbFileName).string());
    if (!c->Open()) return ::testing::AssertionFailure() << "no database file";
    if (!PrepareGameDb(*c)) return ::testing::AssertionFailure() << "no schema";
    const char* rows[] = {
        "INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES ('u1', 'PLAYERTITLES', 2, "
        "'101=0')",
        "INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES ('u1', 'PLAYERTITLESCUR', 2, "
        "'0')",
        "INSERT INTO O2OStrTb (id, Appid, Objid, SKey, SValue, PS) VALUES (1, 1, 6, 'u1', 0, 'u2')",
        "INSERT INTO O2OStrTb (id, Appid, Objid, SKey, SValue, PS) VALUES (2, 1, 6, 'u2', 0, 'u1')",
        "INSERT INTO O2OStrTb (id, Appid, Objid, SKey, SValue, PS) VALUES (3, 1, 5, 'u1', 1, '')",
        "INSERT INTO O2OStrTb (id, Appid, Objid, SKey, SValue, PS) VALUES (4, 1, 5, 'u2', 1, '')",
    };
    for (const char* sql : rows)
      if (c->Exec(sql, {}, {}) != TSqlStatus::Ok) return ::testing::AssertionFailure() << sql;
    return ::testing::AssertionSuccess();
  }
  static bool TitleCode(const WorldMsg& m, std::int64_t code) {
    return m.head.Ident == SM_TITLE_RESPONSE && m.head.Recog == code;
  }
};

TEST_F(SampleWorldMarriage, TitlesAtLoginAndTheMoveToTheSpouse) {
  ASSERT_TRUE(SeedDatabase());
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 8, 20, kMarriageMateX, kMarriageMateY)) << world.Logs();
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 21, 21)) << world.Logs();
  const std::int32_t hero = sock;

  // The title list arrives once the saved variables are in: 101, none shown.
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.socket == hero && TitleCode(m, 1) && m.text.find("[101,0]") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  const std::size_t mark = got.size();
  const std::int64_t dcBefore = MarriageLastDc(got, 0);
  ASSERT_GE(dcBefore, 0) << Dump();

  // Shown on request: code 4 with its index, the DC lower bound 6 higher.
  SendClient(CM_TITLE_REQUEST, 4, kSampleTitleIdx, 0, "");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (std::size_t i = mark; i < v.size(); ++i)
      if (TitleCode(v[i], 4) && v[i].head.Param == kSampleTitleIdx) return true;
    return false;
  })) << Dump() << world.Logs();
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return MarriageLastDc(v, mark) == dcBefore + 6; }))
      << "DC before " << dcBefore << "\n" << Dump();

  // To the online spouse: one cell from her at most.
  const std::size_t moveMark = got.size();
  SendClient(CM_TransToSpouse, 0, 0, 0, "");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (std::size_t i = moveMark; i < v.size(); ++i) {
      const WorldMsg& m = v[i];
      if (m.head.Ident != SM_SPACEMOVE_SHOW || m.text.find("\"UserID\":\"u1\"") == std::string::npos) continue;
      if (std::abs(m.head.Param - kMarriageMateX) <= 1 && std::abs(m.head.Tag - kMarriageMateY) <= 1) return true;
    }
    return false;
  })) << Dump() << world.Logs();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  const std::string logs = world.Logs();
  for (const char* missing : {"wedding manager", "divorce manager", "marriage not present", "titles not present",
                              "the title manager", "weddings", "G_MarrayMgr", "CM_TITLE_REQUEST",
                              "CM_TransToSpouse"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
}

}  // namespace
}  // namespace quarn::test
