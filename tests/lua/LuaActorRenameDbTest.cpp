// changehumname from Lua against the game database's own name check and
// rename on a SQLite file: the codes and the labels in order, no query for
// a name the character rule refuses or that holds a prohibited word (the
// player gets the hint), and the character's row renamed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../database/DbTestSupport.h"
#include "database/worker/DbChars.h"
#include "foundation/words/WordDict.h"
#include "lua/LuaItemKit.h"
#include "script/actions/PlayerActions.h"
#include "script/dispatch/DispatchParts.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

class LuaActorRenameDb : public LuaItemTest {
 protected:
  void SetUp() override {
    LuaItemTest::SetUp();
    db = StartTestDb(DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(),
                     [](TDbThread& t) { InstallCharQueries(t); });
    ASSERT_TRUE(db->Connected());
    ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_LEVEL, FLD_DEARNAME, FLD_HERONAME, "
                       "FLD_HEROUSERID) VALUES('u1', 'OldName', 10, '', '', ''), ('u2', 'Taken', 3, '', '', '')",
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
    host.onGoto = [this](TPlayObject*, const std::string& label) { seen.push_back(label); };
    p = Hero("OldName");
    p->m_sUserID = "u1";
  }
  void TearDown() override {
    SetScriptNameQuery(nullptr);
    SetScriptRename(nullptr);
    db->Stop();
    LuaItemTest::TearDown();
  }
  TempDir dir;
  std::unique_ptr<TDbThread> db;
  TPlayObject* p = nullptr;
  int queries = 0;
  std::vector<std::string> seen;
};

TEST_F(LuaActorRenameDb, CodesLabelsAndTheRenamedRow) {
  struct Case {
    std::string name;
    const char* result;
    std::vector<std::string> labels;
    bool asked;
  };
  const Case cases[] = {
      {"ab", "1:5", {"@QueryingHumName", "@NameLengthFail"}, true},
      {"a b", "1:7", {"@HumNameFilter"}, false},
      {"x' OR '1'='1", "1:7", {"@HumNameFilter"}, false},
      {"Taken", "1:3", {"@QueryingHumName", "@HumNameExists"}, true},
      {std::string(31, 'x'), "1:5", {"@QueryingHumName", "@NameLengthFail"}, true},
  };
  auto words = std::make_shared<TWordList>();
  words->AddWord("Bad");
  SetWordList(words);
  gate.Clear();
  EXPECT_EQ(Call("changehumname(P, 'BadGuy')"), "1:7");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(queries, 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[失败]:新名字包含屏蔽字!"}));
  SetWordList(std::make_shared<TWordList>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    queries = 0;
    seen.clear();
    EXPECT_EQ(Call("changehumname(P, \"" + c.name + "\")"), c.result);
    EXPECT_EQ(seen, c.labels);
    EXPECT_EQ(queries > 0, c.asked);
  }
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_CHARACTER FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), "OldName");
  seen.clear();
  EXPECT_EQ(Call("changehumname(P, 'NewName')"), "1:0");
  EXPECT_EQ(seen, (std::vector<std::string>{"@QueryingHumName", "@ChangeingHumName", "@ChangeHumNameOK"}));
  EXPECT_EQ(p->m_sCharName, "NewName");
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_CHARACTER FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), "NewName");
}

}  // namespace
}  // namespace quarn::test
