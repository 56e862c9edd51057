// CHANGEHUMNAME on a real player against the game database's own name check
// and rename on a SQLite file: the labels in order, no query for a name the
// character rule refuses, a taken name, lengths counted in GBK bytes, and a
// rename that reaches the character's row, its hero's master name and the
// guild's entries before "@ChangeHumNameOK", which still sees the old name.
#include <string>
#include <vector>

#include "../../database/DbTestSupport.h"
#include "PlayerActionTestKit.h"
#include "database/worker/DbChars.h"
#include "script/actions/SocialActs.h"
#include "script/dispatch/DispatchParts.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

class PlayerRenameDb : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    db = StartTestDb(DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(), [](TDbThread& t) {
      InstallCharQueries(t);
    });
    ASSERT_TRUE(db->Connected());
    ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_LEVEL, FLD_DEARNAME, FLD_HERONAME, "
                       "FLD_HEROUSERID) VALUES('u1', 'OldName', 10, '', 'Pet', 'h1'), ('u2', 'Taken', 3, '', '', '')",
                       {}),
              TSqlStatus::Ok);
    ASSERT_EQ(db->Exec("INSERT INTO TBL_HERO(FLD_USERID, FLD_CHARACTER, FLD_MASTERNAME, FLD_HEROMASTERUSERID) "
                       "VALUES('h1', 'Pet', 'OldName', 'u1')",
                       {}),
              TSqlStatus::Ok);
    TDbThread* worker = db.get();
    SetScriptNameQuery([this, worker](const std::string& n) {
      ++queries;
      return QueryHumName(*worker, n);
    });
    SetScriptRename([worker](const std::string& o, const std::string& n, const std::string& uid) {
      return ChangeHumname(*worker, o, n, uid, true);
    });
    host.onGoto = [this](TPlayObject* p, const std::string& label) { seen.push_back(label + ":" + p->m_sCharName); };
    TScriptGuildOps ops;
    ops.RenameMember = [this](TPlayObject& p, const std::string& name) {
      seen.push_back("guild " + p.m_sUserID + ">" + name + ":" + p.m_sCharName);
    };
    SetScriptGuildOps(std::move(ops));
  }
  void TearDown() override {
    SetScriptGuildOps({});
    SetScriptNameQuery(nullptr);
    SetScriptRename(nullptr);
    db->Stop();
    PlayerActionTest::TearDown();
  }
  TempDir dir;
  std::unique_ptr<TDbThread> db;
  int queries = 0;
  std::vector<std::string> seen;
};

TEST_F(PlayerRenameDb, LabelsInOrderAndTheRowsRenamed) {
  TPlayObject* p = Player("OldName");
  p->m_sUserID = "u1";
  struct Case {
    const char* name;
    const char* last;  // the last label
    bool asked;
  } cases[] = {{"ab", "@NameLengthFail:OldName", true},
               {"a_b", "@HumNameFilter:OldName", false},
               {"x' OR '1'='1", "@HumNameFilter:OldName", false},
               {"Taken", "@HumNameExists:OldName", true},
               {"taken", "@HumNameExists:OldName", true},
               // Lengths are GBK bytes: one Chinese character is two.
               {"王", "@NameLengthFail:OldName", true},
               {"一二三四五六七八九十一二三四五a", "@NameLengthFail:OldName", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    queries = 0;
    seen.clear();
    Run(&ActionOfChangeHumName, p, Line({c.name}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), c.last);
    EXPECT_EQ(queries > 0, c.asked);
  }
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_CHARACTER FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), "OldName");
  seen.clear();
  Run(&ActionOfChangeHumName, p, Line({"NewName"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"@QueryingHumName:OldName", "@ChangeingHumName:OldName",
                                           "guild u1>NewName:OldName", "@ChangeHumNameOK:OldName"}));
  EXPECT_EQ(p->m_sCharName, "NewName");
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_CHARACTER FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), "NewName");
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_MASTERNAME FROM TBL_HERO WHERE FLD_USERID = 'h1'"), "NewName");
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_CHARACTER FROM TBL_CHARACTER WHERE FLD_USERID = 'u2'"), "Taken");
  // Fifteen Chinese characters are thirty GBK bytes: a name that fits.
  const std::string longest = "一二三四五六七八九十一二三四五";
  seen.clear();
  Run(&ActionOfChangeHumName, p, Line({longest}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "@ChangeHumNameOK:NewName");
  EXPECT_EQ(p->m_sCharName, longest);
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_CHARACTER FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), longest);
}

}  // namespace
}  // namespace quarn::test
