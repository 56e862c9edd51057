// Guild rows on a real SQLite file, over SQLite and over ODBC: the save
// (first insert, later updates, never after the deletion, a queued save
// replaced by a newer one), the member operations, the deletion and the
// rename, the start-up loaders and the two leader changes. Then the T-SQL
// text of every guild statement.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/DbStartWait.h"
#include "config/ConfigStore.h"
#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbGuilds.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

class DbGuildsRows : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  // The store is built inside the callback because it needs the thread object that StartTestDb
  // hands in; db itself is assigned when StartTestDb returns. The same body serves both backends,
  // chosen by GetParam.
  void SetUp() override {
    db = test::StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(), [&](TDbThread& t) {
      guilds = std::make_unique<TDbGuilds>(t);
      // Two hooks: the first writes one ledger row for each move and decides whether the save may
      // stand, the second counts the moves of a save that was written.
      guilds->SetSaveMoves({[this](TDbThread& x, const TGuildInfo& g, TMoveStep&) {
                              for (const TGuildSaveMove& m : g.moves) {
                                TLedgerSide side{m.sUserID, "{}", 0};
                                bool before = false;
                                const TSqlStatus st = LedgerWriteSide(x, m.sMoveId, "gstore", side, before);
                                // The first ledger row that fails ends the loop, and its status
                                // becomes the answer for the whole save.
                                if (st != TSqlStatus::Ok) return st;
                              }
                              // The refusal comes after the ledger rows were written, so a refused
                              // save has something to roll back. An empty ledger afterwards then
                              // proves the rollback and not merely that nothing was tried.
                              return refuseMoves.load() ? TSqlStatus::Refused : TSqlStatus::Ok;
                            },
                            [this](TDbThread&, const TGuildInfo& g, TMoveStep&) { doneMoves += g.moves.size(); }});
      guilds->Install();
    });
    ASSERT_TRUE(db->Connected());
  }
  // The thread is stopped while the fixture's members still exist, since the hooks running on it
  // use refuseMoves and doneMoves through this.
  void TearDown() override { db->Stop(); }
  // Posts a marker behind the work already queued and waits for it, up to 30 seconds. This relies
  // on the thread running its work in the order it was posted: once the marker is set, the earlier
  // posts have run and their rows can be read.
  void Drain() {
    std::atomic<bool> seen{false};
    db->Async([&] { seen = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!seen && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(seen.load());
  }
  std::string One(const std::string& sql) { return test::DbOneText(*db, sql); }
  // Written with a direct Exec whose status is checked here, so no Drain is needed after it. The
  // member loader joins on this table, so a member without such a row does not show up in a load.
  void Character(const std::string& id, const std::string& name, int relevel, int level, std::int64_t exp) {
    ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_RELEVEL, FLD_LEVEL, FLD_EXP) "
                       "VALUES(?, ?, ?, ?, ?)",
                       {SqlText(id), SqlText(name), SqlInt(relevel), SqlInt(level), SqlInt(exp)}),
              TSqlStatus::Ok);
  }
  // Posts a member operation for the fixed guild {G} with job 2. A caller fills in what its
  // operation uses and leaves the rest at 0; which fields reach the row depends on the operation.
  void Mem(TGuildMemOp op, const std::string& user, std::uint8_t rank, std::uint8_t join, std::int32_t level = 0,
           std::uint8_t auth = 0) {
    auto m = std::make_unique<TGuildNewMem>();
    m->sGuildID = "{G}";
    m->sGuildName = "Wolves";
    m->sUserID = user;
    m->btRank = rank;
    m->btjob = 2;
    m->btJoin = join;
    m->nLevel = level;
    m->nAuth = auth;
    guilds->PostMember(op, std::move(m));
  }
  // A guild whose values differ from the start values of a first insert, so a test can tell which
  // statement wrote the row: Level 3 against 0, nMemberCount 80 against 100.
  static std::unique_ptr<TGuildInfo> Full() {
    auto g = std::make_unique<TGuildInfo>();
    g->sGuildID = "{G}";
    g->sGuildName = "Wolves";
    // Quotes, an apostrophe and a comma would break a statement or a text format that pasted the
    // value in without care.
    g->sNotice = "it's \"ours\", all";
    g->Level = 3;
    g->nGold = 500;
    // Above 2147483647, the largest signed 32-bit value, so a column or variable of that size
    // would not give it back.
    g->nExp = 3000000000LL;
    g->MaxExp = 4000000000LL;
    g->btAutoJoin = 1;
    g->nJoinlevel = 12;
    // 1282 in decimal, more than one byte can hold, so a narrowing to a byte would show in the
    // loaded value.
    g->btContrLvl = 0x0502;
    g->nMemberCount = 80;
    g->nBuildPoint = 1;
    g->nAurae = 2;
    g->nStability = 3;
    g->nFlourishing = 4;
    for (int i = 0; i < 5; ++i) g->sRanks[i] = "R" + std::to_string(i + 1);
    g->m_FocusGuildListJson = R"([{"sGuildID":"{F}","nColor":3}])";
    g->sRankList = R"([{"sRank":"R1","nRank":1}])";
    g->sAllianceGuildConfig = R"([{"sGuildID":"{A}","iStatus":2,"bNeedConfirm":false}])";
    g->sGuildJoinConfig = R"({"sJoinNotice":"hi","bAutoJoin":1})";
    g->nStorageMaxCount = 150;
    g->sStorageItemJson = "[]";
    g->sStorageItemAppendString = "0A0B";
    g->sStorageInOutLog = "\"a,b\",\"say \"\"x\"\"\"";
    g->nMasterOffTime = 1000;
    g->nRevoltTime = 2000;
    g->sRevoltList = "u1,u2";
    return g;
  }
  // Reads the live guilds through the store's loader as JSON. The parser throws on text that is
  // not JSON, so the loader has to give a valid document even when no guild is left, as the
  // deletion test expects.
  nlohmann::json Loaded() {
    std::string text;
    EXPECT_TRUE(guilds->LoadGuildInfo(text));
    return nlohmann::json::parse(text);
  }

  // A save carrying moves, its answer recorded.
  void SaveWith(std::vector<std::string> ids, std::string notice = {}) {
    auto g = Full();
    // An empty notice keeps the one set by Full; a given one marks which of two saves ended in the
    // row.
    if (!notice.empty()) g->sNotice = notice;
    for (const std::string& id : ids) g->moves.push_back(TGuildSaveMove{id, "u1", "gstore", "{}", nullptr});
    // The answer is kept as one line per call: the outcome, then the ids in the order given back,
    // for example "written m2 m3". One line for two ids shows that both came in a single call.
    g->onMoves = [this](bool bWritten, std::vector<TGuildSaveMove> moves) {
      std::lock_guard<std::mutex> l(answerMu);
      std::string line = bWritten ? "written" : "refused";
      for (const TGuildSaveMove& m : moves) line += " " + m.sMoveId;
      answers.push_back(line);
    };
    guilds->PostSave(std::move(g));
  }
  // Gives back a copy taken under the lock, so the caller can compare it while the callback may
  // still add lines.
  std::vector<std::string> Answers() {
    std::lock_guard<std::mutex> l(answerMu);
    return answers;
  }

  // Declared first and so destroyed last: the database file lies in this directory, and db,
  // declared last, is gone before the directory is.
  test::TempDir dir;
  test::CaptureLog log;
  // Set by the test body and read by the save's hook on the database thread.
  std::atomic<bool> refuseMoves{false};
  std::atomic<std::size_t> doneMoves{0};
  std::mutex answerMu;
  std::vector<std::string> answers;
  std::unique_ptr<TDbGuilds> guilds;
  std::unique_ptr<TDbThread> db;
};

// A first save does not store all it carries. The insert writes fixed start values for level,
// gold, experience, contribution level and member count, while rank names and the revolt list come
// from the save. A second save of the same state finds the row and updates it, and then the
// remaining values arrive.
TEST_P(DbGuildsRows, TheFirstSaveInsertsStartValuesAndTheNextWritesEveryColumn) {
  guilds->PostSave(Full());
  Drain();
  nlohmann::json rows = Loaded();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["Level"], 0);
  EXPECT_EQ(rows[0]["Gold"], 0);
  EXPECT_EQ(rows[0]["Exp"], 0);
  EXPECT_EQ(rows[0]["ContriLvl"], 0);
  EXPECT_EQ(rows[0]["MemberCount"], 100);
  // The insert names neither this column nor the alliance one, so both load as empty text until an
  // update fills them.
  EXPECT_EQ(rows[0]["sFocusGuildConfig"], "");
  EXPECT_EQ(rows[0]["sAllianceGuildConfig"], "");
  EXPECT_EQ(rows[0]["rank3"], "R3");
  EXPECT_EQ(rows[0]["sRevoltList"], "u1,u2");

  guilds->PostSave(Full());
  Drain();
  rows = Loaded();
  ASSERT_EQ(rows.size(), 1u);
  const nlohmann::json& r = rows[0];
  EXPECT_EQ(r["GuildID"], "{G}");
  EXPECT_EQ(r["GuildName"], "Wolves");
  EXPECT_EQ(r["Notice"], "it's \"ours\", all");
  EXPECT_EQ(r["Level"], 3);
  EXPECT_EQ(r["Gold"], 500);
  EXPECT_EQ(r["Exp"].get<std::int64_t>(), 3000000000LL);  // whole, not cut to 32 bits
  EXPECT_EQ(r["MaxExp"].get<std::int64_t>(), 4000000000LL);
  EXPECT_EQ(r["AutoJoin"], 1);
  EXPECT_EQ(r["JoinLevel"], 12);
  EXPECT_EQ(r["ContriLvl"], 0x0502);
  EXPECT_EQ(r["MemberCount"], 80);
  EXPECT_EQ(r["nBuildPoint"], 1);
  EXPECT_EQ(r["nFlourishing"], 4);
  EXPECT_EQ(r["rank5"], "R5");
  EXPECT_EQ(r["sFocusGuildConfig"], R"([{"sGuildID":"{F}","nColor":3}])");
  EXPECT_EQ(r["sAllianceGuildConfig"], R"([{"sGuildID":"{A}","iStatus":2,"bNeedConfirm":false}])");
  EXPECT_EQ(r["sRankList"], R"([{"sRank":"R1","nRank":1}])");
  EXPECT_EQ(r["sGuildJoinConfig"], R"({"sJoinNotice":"hi","bAutoJoin":1})");
  EXPECT_EQ(r["nStorageMaxCount"], 150);
  EXPECT_EQ(r["sStorageItemAppendString"], "0A0B");
  EXPECT_EQ(r["sStorageInOutLog"], "\"a,b\",\"say \"\"x\"\"\"");
  EXPECT_EQ(r["nMasterOffTime"], 1000);
  EXPECT_EQ(r["nRevoltTime"], 2000);
  // Still one row: the second save changed the first row and did not add another.
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_INFO"), "1");
}

// The deletion keeps the guild's row and sets its flag, but removes the member rows. The later
// save then finds no live row to update, and the insert is held back because a row with that id
// exists.
TEST_P(DbGuildsRows, ASaveAfterTheDeletionWritesNothingAndTheGuildStaysDeleted) {
  guilds->PostSave(Full());
  Mem(kGuildMemAdd, "u1", 1, 1, 30, 15);
  guilds->PostDelete("{G}");
  guilds->PostSave(Full());
  Drain();
  EXPECT_EQ(One("SELECT btDeleted FROM TBL_GUILD_INFO WHERE sGuildID = '{G}'"), "1");
  // 0 is the start value of the first insert; Full carries 3, so a later save that got through
  // would show here.
  EXPECT_EQ(One("SELECT Level FROM TBL_GUILD_INFO WHERE sGuildID = '{G}'"), "0");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_MEMBER"), "0");
  EXPECT_TRUE(Loaded().empty());
}

TEST_P(DbGuildsRows, AQueuedSaveTakesTheNewerStateAndOnlyOneIsWritten) {
  std::atomic<bool> release{false}, started{false};
  // This job holds the database thread until release is set, so the saves posted meanwhile stay in
  // the queue and can be merged.
  db->Async([&] {
    started = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // Waits up to 30 seconds (6000 times 5 ms) for the blocking job to start. The pending count
  // below is only certain once the thread is known to be busy.
  for (int i = 0; i < 6000 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(started.load());
  for (int i = 1; i <= 3; ++i) {
    auto g = Full();
    g->sNotice = "n" + std::to_string(i);
    guilds->PostSave(std::move(g));
  }
  // Three posts for the same guild share one queue entry, and the last state, "n3", is the one
  // that entry writes.
  EXPECT_EQ(guilds->PendingSaves(), 1u);
  release = true;
  Drain();
  EXPECT_EQ(guilds->PendingSaves(), 0u);
  // The queued save was the guild's first: its row still ends with the
  // last state, not the start values.
  EXPECT_EQ(One("SELECT sNotice FROM TBL_GUILD_INFO"), "n3");
  // The insert alone would leave 0 here and 100 in the member count. The saved values show that
  // the row was also updated when a newer state had replaced the queued first save.
  EXPECT_EQ(One("SELECT nExp FROM TBL_GUILD_INFO"), "3000000000");
  EXPECT_EQ(One("SELECT nMemberCount FROM TBL_GUILD_INFO"), "80");
  // A save posted once the queued one ran is queued again.
  auto g = Full();
  g->sNotice = "n4";
  guilds->PostSave(std::move(g));
  Drain();
  EXPECT_EQ(One("SELECT sNotice FROM TBL_GUILD_INFO"), "n4");
}

// The moves a save carries are written in its row's transaction: refused,
// neither the row nor a key is there and the moves are given back; written,
// both, and the moves are told once; a queued save replaced by a newer one
// carries the moves of both.
TEST_P(DbGuildsRows, ASavesMovesGoWithItsRowInOneTransaction) {
  // The hook writes m1 into the ledger and then refuses, so the guild row and the ledger row must
  // vanish together. The count of finished moves stays 0 and the callback gets m1 back as refused.
  refuseMoves = true;
  SaveWith({"m1"});
  Drain();
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_INFO"), "0");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER"), "0");
  EXPECT_EQ(doneMoves.load(), 0u);
  EXPECT_EQ(Answers(), std::vector<std::string>{"refused m1"});
  refuseMoves = false;
  // The same move id is sent again. It can be written as new because the refused transaction left
  // no key behind.
  SaveWith({"m1"});
  Drain();
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_INFO"), "1");
  EXPECT_EQ(One("SELECT FLD_MOVEID FROM TBL_MOVE_LEDGER"), "m1");
  EXPECT_EQ(doneMoves.load(), 1u);
  EXPECT_EQ(Answers().back(), "written m1");

  std::atomic<bool> release{false}, started{false};
  db->Async([&] {
    started = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  for (int i = 0; i < 6000 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(started.load());
  // Both saves are posted while the thread is held, so the second replaces the first in the queue.
  // The newer notice wins, but m2 must not be lost with the older state.
  SaveWith({"m2"}, "older");
  SaveWith({"m3"}, "newer");
  EXPECT_EQ(guilds->PendingSaves(), 1u);
  release = true;
  Drain();
  EXPECT_EQ(One("SELECT sNotice FROM TBL_GUILD_INFO"), "newer");
  // Three keys: m1 from the save before, and m2 and m3 from the merged one. The finished count
  // also goes from 1 to 3.
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER"), "3");
  EXPECT_EQ(doneMoves.load(), 3u);
  // Refused m1, written m1, written m2 m3. The replaced save gets no answer of its own; its move
  // is reported with the one that took its place.
  ASSERT_EQ(Answers().size(), 3u);
  EXPECT_EQ(Answers().back(), "written m2 m3");
}

// A founding's rows written inside its own transaction: the guild's first
// row and the founder's member row beside the transaction's other rows (a
// ledger row here), committed together; variables wait for the caller, and
// a save's moves are handed back, not written (they go with a save of the
// guild's own).
TEST_P(DbGuildsRows, RowsWrittenWithAFoundingGoWithItsTransaction) {
  std::vector<std::unique_ptr<TVarInfo>> vars;
  std::vector<std::string> handedBack;
  std::size_t rows = 0;
  // TDbGuildRowsNow offers the same post calls as the store but runs them at once on the thread it
  // is given, so its rows belong to the transaction already open here.
  const TSqlStatus st = db->InTransaction([&](TDbThread& t) {
    TLedgerSide side{"u1", "{}", 0};
    bool before = false;
    TSqlStatus s = LedgerWriteSide(t, "m.found", "guild", side, before);
    // A ledger row that fails ends the founding before any guild row is tried.
    if (s != TSqlStatus::Ok) return s;
    TDbGuildRowsNow now(t);
    auto g = Full();
    g->moves.push_back(TGuildSaveMove{"m.deposit", "u2", "gstore", "{}", nullptr});
    g->onMoves = [&](bool bWritten, std::vector<TGuildSaveMove> back) {
      for (const TGuildSaveMove& m : back) handedBack.push_back((bWritten ? "written " : "back ") + m.sMoveId);
    };
    now.PostSave(std::move(g));
    auto m = std::make_unique<TGuildNewMem>();
    m->sGuildID = "{G}";
    m->sGuildName = "Wolves";
    m->sUserID = "u1";
    m->btRank = 1;
    m->btJoin = 1;
    now.PostMember(kGuildMemAdd, std::move(m));
    auto v = std::make_unique<TVarInfo>();
    v->sUserID = "{G}";
    v->sName = "V";
    now.PostVar(std::move(v));
    vars = now.TakeVars();
    rows = now.Rows();
    // The combined status of the posts becomes the result of the callback, so a failed guild or
    // member row is not reported as a good founding.
    return now.Status();
  });
  EXPECT_EQ(st, TSqlStatus::Ok);
  // The guild row and the member row. The ledger row was written beside this object, and the
  // variable was only collected, so neither is in the count.
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(vars.size(), 1u);
  EXPECT_EQ(handedBack, std::vector<std::string>{"back m.deposit"});
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_INFO"), "1");
  EXPECT_EQ(One("SELECT btRank FROM TBL_GUILD_MEMBER WHERE sUserID = 'u1'"), "1");
  EXPECT_EQ(One("SELECT FLD_MOVEID FROM TBL_MOVE_LEDGER"), "m.found");
  // The deposit's id is absent: had the save's move been written here, there would be two keys.
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER"), "1");
}

// Follows four users through the operations. u1 is a member throughout, u2 applies, is accepted
// and then changed, u3's application is dropped, and u4 stays an applicant until the applications
// are cleared.
TEST_P(DbGuildsRows, MemberOperationsChangeTheirRowsOnly) {
  for (const char* u : {"u1", "u2", "u3", "u4"}) Character(u, std::string("N") + u, 0, 10, 0);
  Mem(kGuildMemAdd, "u1", 1, 1, 30, 15);
  Mem(kGuildMemApply, "u2", 4, 0, 22);
  Mem(kGuildMemApply, "u3", 4, 0, 23);
  Mem(kGuildMemApply, "u4", 4, 0, 24);
  // Accepting an application only turns it into a member row.
  Mem(kGuildMemAdd, "u2", 2, 1, 99, 7);
  Mem(kGuildMemDelJoin, "u1", 0, 0);  // a member is no application: stays
  Mem(kGuildMemDelJoin, "u3", 0, 0);
  Mem(kGuildMemRank, "u2", 3, 0);
  Mem(kGuildMemLevel, "u2", 0, 0, 40);
  Mem(kGuildMemAuth, "u2", 0, 0, 0, 5);
  // A value outside the operations used here; u2's rank, level and authority below show that it
  // changed nothing.
  Mem(static_cast<TGuildMemOp>(9), "u2", 1, 1, 1, 1);  // unknown: nothing
  Drain();
  std::vector<TGuildMemRow> rows;
  ASSERT_TRUE(guilds->LoadGuildMember("{G}", rows));
  // u1, u2 and u4 remain, as u3's application was removed.
  ASSERT_EQ(rows.size(), 3u);
  std::map<std::string, TGuildMemRow> by;
  // The load has no fixed row order, so rows are looked up by user id and not by position.
  for (const auto& r : rows) by[r.sUserID] = r;
  EXPECT_EQ(by["u1"].btRank, 1);
  EXPECT_EQ(by["u1"].nAuth, 15);
  EXPECT_EQ(by["u1"].sName, "Nu1");
  EXPECT_EQ(by["u2"].btJoin, 1);
  EXPECT_EQ(by["u2"].btRank, 3);
  EXPECT_EQ(by["u2"].nLevel, 40);
  EXPECT_EQ(by["u2"].nAuth, 5);
  EXPECT_EQ(by["u2"].btJob, 2);
  EXPECT_EQ(by["u4"].btJoin, 0);
  // Clears the applications of the whole guild, so no user is named. u4 goes with it, u2 goes with
  // the next call, and u1 is left.
  Mem(kGuildMemClearJoin, "", 0, 0);
  Mem(kGuildMemDel, "u2", 0, 0);
  Drain();
  rows.clear();
  ASSERT_TRUE(guilds->LoadGuildMember("{G}", rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sUserID, "u1");
}

// The accept changes the join flag alone, so u1 keeps the rank and level of the application. The
// ghost's row is in the table, as the count of 2 shows, but the join with the character table
// leaves it out of the load.
TEST_P(DbGuildsRows, AMemberWithoutCharacterRowIsNotLoadedAndAcceptedKeepsRankFour) {
  Character("u1", "Ann", 0, 10, 0);
  Mem(kGuildMemApply, "u1", 4, 0, 17);
  Mem(kGuildMemAdd, "u1", 4, 1, 17);
  Mem(kGuildMemAdd, "ghost", 4, 1, 5);
  Drain();
  std::vector<TGuildMemRow> rows;
  ASSERT_TRUE(guilds->LoadGuildMember("{G}", rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].btRank, 4);
  EXPECT_EQ(rows[0].nAuth, 0);
  EXPECT_EQ(rows[0].nLevel, 17);
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_MEMBER"), "2");
}

// Member rows carry their own copy of the guild's name, so a rename that missed them would leave
// the old one behind.
TEST_P(DbGuildsRows, TheRenameChangesGuildAndMemberRows) {
  guilds->PostSave(Full());
  Mem(kGuildMemAdd, "u1", 1, 1);
  guilds->PostRename("{G}", "Bears");
  Drain();
  EXPECT_EQ(One("SELECT sGuildName FROM TBL_GUILD_INFO"), "Bears");
  EXPECT_EQ(One("SELECT sGuildName FROM TBL_GUILD_MEMBER"), "Bears");
}

// The third row has the same variable name under another owner, so a load that did not filter by
// owner would return three rows.
TEST_P(DbGuildsRows, TheVariableLoadReadsTheGuildsRows) {
  ASSERT_EQ(db->Exec("INSERT INTO TBL_VAR(FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES('{G}', 'Gold', 1, "
                     "'9'), ('{G}', 'Motto', 2, 'go'), ('other', 'Gold', 1, '1')",
                     {}),
            TSqlStatus::Ok);
  std::vector<TVarInfo> vars;
  ASSERT_TRUE(guilds->LoadGuildVar("{G}", vars));
  ASSERT_EQ(vars.size(), 2u);
  for (const TVarInfo& v : vars) {
    EXPECT_EQ(v.sUserID, "{G}");
    EXPECT_EQ(v.sValue, v.sName == "Gold" ? "9" : "go");
    EXPECT_EQ(v.btType, v.sName == "Gold" ? 1 : 2);
  }
}

// Backers are ordered by rebirth level, then level, then experience, highest first. b (1, 10, 0)
// beats a (0, 50, 100) on the first value alone. c (1, 10, 5) would beat b on experience but has
// no member row.
TEST_P(DbGuildsRows, TheRevoltCrownsTheStrongestBackerWithAMemberRow) {
  Character("lead", "L", 5, 90, 0);
  Character("a", "A", 0, 50, 100);
  Character("b", "B", 1, 10, 0);
  Character("c", "C", 1, 10, 5);  // strongest, but not a member
  for (const char* u : {"lead", "a", "b"}) Mem(kGuildMemAdd, u, std::string(u) == "lead" ? 1 : 4, 1, 1, 0);
  // The members were added with authority 0, so the leader's 15 is set here; a demotion would turn
  // it back to 0 and be noticed.
  Mem(kGuildMemAuth, "lead", 0, 0, 0, 15);
  Drain();
  struct Case {
    std::vector<std::string> backers;
    std::string leader;
  };
  // No backer that can lead (none listed, an unknown id, an outsider):
  // the leader stays.
  const Case keep[] = {{{}, "lead"}, {{"nobody"}, "lead"}, {{"c", "nobody"}, "lead"}};
  for (const Case& k : keep) {
    const auto got = guilds->RevoltGuild("{G}", k.backers);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, k.leader);
    // The demotion sets authority to 0, so an unchanged 15 shows that it did not run when no
    // backer could take over.
    EXPECT_EQ(One("SELECT nAuth FROM TBL_GUILD_MEMBER WHERE sUserID = 'lead'"), "15");
  }
  const auto got = guilds->RevoltGuild("{G}", {"a", "b", "c"});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "b");  // rebirth level first
  // || joins two texts in SQLite's SQL, and both backends end at a SQLite file. 4/0 means rank 4
  // with no authority.
  EXPECT_EQ(One("SELECT btRank || '/' || nAuth FROM TBL_GUILD_MEMBER WHERE sUserID = 'lead'"), "4/0");
  EXPECT_EQ(One("SELECT btRank || '/' || nAuth FROM TBL_GUILD_MEMBER WHERE sUserID = 'b'"), "1/15");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_GUILD_MEMBER WHERE btRank = 1"), "1");
}

// The new leader is checked before anyone is demoted. Were it the other way round, a refused
// change could leave the guild without a leader; the row read after the two refusals shows that
// lead still holds rank 1.
TEST_P(DbGuildsRows, TheLeaderChangeNeedsTheNewLeadersMemberRow) {
  Mem(kGuildMemAdd, "lead", 1, 1, 1, 15);
  Mem(kGuildMemAdd, "m", 4, 1);
  Mem(kGuildMemApply, "app", 4, 0);
  Drain();
  EXPECT_FALSE(guilds->ChangeGuildLeader("{G}", "nobody"));
  EXPECT_FALSE(guilds->ChangeGuildLeader("{G}", "app"));  // an applicant is no member
  EXPECT_EQ(One("SELECT sUserID FROM TBL_GUILD_MEMBER WHERE btRank = 1"), "lead");
  EXPECT_TRUE(guilds->ChangeGuildLeader("{G}", "m"));
  EXPECT_EQ(One("SELECT sUserID FROM TBL_GUILD_MEMBER WHERE btRank = 1"), "m");
  EXPECT_EQ(One("SELECT btRank || '/' || nAuth FROM TBL_GUILD_MEMBER WHERE sUserID = 'lead'"), "4/0");
}

// Runs each DbGuildsRows test once per backend, with the backend's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, DbGuildsRows, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

// ---- the T-SQL texts ----

// Records every statement; an update changes `updated` rows, a query
// answers one row when `rows` is set.
class DbGuildsRecorder final : public ISqlConnection {
 public:
  // Held through a shared pointer because the connection is created by the thread's connect
  // function, while the test needs to set the answers and read the list from outside.
  struct TShared {
    std::mutex mu;
    std::vector<std::string> seen;
    std::int64_t updated = 1;
    bool rows = false;
  };
  explicit DbGuildsRecorder(std::shared_ptr<TShared> s) : m_s(std::move(s)) {}
  bool Open() override { return m_open = true; }
  bool IsOpen() const override { return m_open; }
  void Close() override { m_open = false; }
  const TSqlDialect& Dialect() const override { return m_dialect; }
  // Notes the text with the number of bound values, for example "... [3]", so a statement with the
  // wrong number of values fails even when its text is right. The values themselves are not kept.
  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                  std::int64_t* changed) override {
    std::lock_guard<std::mutex> g(m_s->mu);
    m_s->seen.push_back(std::string(sql) + " [" + std::to_string(params.size()) + "]");
    // The reported row count steers the store: 1 after an update means the row was there, 0 makes
    // it go on to the insert.
    if (changed) *changed = m_s->updated;
    if (onRow && m_s->rows) {
      // One row with the single text "m" answers every query that wants rows, whether it asks for
      // the strongest backer, a membership check or the current leader.
      TSqlRow r;
      r.cols.push_back(SqlText("m"));
      onRow(r);
    }
    return TSqlStatus::Ok;
  }
  // Transaction steps go into the same list as the statements, so their place around the
  // statements can be compared too.
  TSqlStatus Begin() override { return Note("BEGIN"); }
  TSqlStatus Commit() override { return Note("COMMIT"); }
  TSqlStatus Rollback() override { return Note("ROLLBACK"); }
  const std::string& LastError() const override { return m_err; }

 private:
  TSqlStatus Note(const char* w) {
    std::lock_guard<std::mutex> g(m_s->mu);
    m_s->seen.push_back(w);
    return TSqlStatus::Ok;
  }
  std::shared_ptr<TShared> m_s;
  // Picks the SQL Server forms: the dbo prefix, TOP 1 and the NOLOCK hints in the expected texts.
  TSqlDialect m_dialect{TSqlKind::SqlServer};
  bool m_open = false;
  std::string m_err;
};

class DbGuildsGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    TDbThread::TOptions o;
    // Each connection the thread opens writes into the same shared list.
    o.connect = [this] { return std::make_unique<DbGuildsRecorder>(shared); };
    db = std::make_unique<TDbThread>(std::move(o));
    guilds = std::make_unique<TDbGuilds>(*db);
    // The store is built and installed before the thread is started.
    guilds->Install();
    db->StartRun();
    ASSERT_TRUE(db->WaitInit(test::kDbStartWaitMs));
    ASSERT_TRUE(db->DBConnect());
  }
  void TearDown() override { db->Stop(); }
  // The list is cleared first, so statements from connecting or from an earlier case do not count.
  // The marker then waits for the posted work, up to 30 seconds, before a copy is taken under the
  // lock.
  std::vector<std::string> Sent(std::int64_t updated, bool rows, const std::function<void()>& op) {
    {
      std::lock_guard<std::mutex> g(shared->mu);
      shared->seen.clear();
      shared->updated = updated;
      shared->rows = rows;
    }
    op();
    std::atomic<bool> done{false};
    db->Async([&] { done = true; });
    for (int i = 0; i < 6000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard<std::mutex> g(shared->mu);
    return shared->seen;
  }
  // Only the key fields are set, since this fixture compares texts and numbers of values, not the
  // values.
  void Mem(TGuildMemOp op) {
    auto m = std::make_unique<TGuildNewMem>();
    m->sGuildID = "{G}";
    m->sUserID = "u";
    guilds->PostMember(op, std::move(m));
  }

  test::CaptureLog log;
  test::FakeClock clock;
  std::shared_ptr<DbGuildsRecorder::TShared> shared = std::make_shared<DbGuildsRecorder::TShared>();
  std::unique_ptr<TDbThread> db;
  std::unique_ptr<TDbGuilds> guilds;
};

TEST_F(DbGuildsGolden, EveryGuildStatementInItsTSqlForm) {
  // 30 columns and the guild id make 31 values. The condition on btDeleted keeps a deleted guild's
  // row from being changed by a late save.
  const std::string upd =
      "UPDATE dbo.TBL_GUILD_INFO SET sNotice = ?, Level = ?, nGold = ?, nExp = ?, btAutoJoin = ?, btDeleted = ?, "
      "nJoinLevel = ?, btContriLvl = ?, nMemberCount = ?, sRank1 = ?, sRank2 = ?, sRank3 = ?, sRank4 = ?, sRank5 = ?, "
      "nBuildPoint = ?, nAurae = ?, nStability = ?, nFlourishing = ?, MaxExp = ?, sFocusGuildConfig = ?, "
      "sRankList = ?, sAllianceGuildConfig = ?, sGuildJoinConfig = ?, nStorageMaxCount = ?, sStorageItemJson = ?, "
      "sStorageItemAppendString = ?, sStorageInOutLog = ?, nMasterOffTime = ?, nRevoltTime = ?, sRevoltList = ? "
      "WHERE sGuildID = ? AND btDeleted = 0 [31]";
  // 32 columns, of which 8 are fixed numbers, leave 24 values; the id in the NOT EXISTS part is
  // the 25th. That part looks at the id alone and not at the deleted flag, so a deleted guild's
  // row also blocks a new insert.
  const std::string ins =
      "INSERT INTO dbo.TBL_GUILD_INFO(sGuildID, sGuildName, sNotice, Level, nGold, nExp, btAutoJoin, dCreateTime, "
      "btDeleted, nJoinLevel, btContriLvl, nMemberCount, sRank1, sRank2, sRank3, sRank4, sRank5, nBuildPoint, nAurae, "
      "nStability, nFlourishing, FLD_SERVERID, MaxExp, sRankList, sGuildJoinConfig, nStorageMaxCount, "
      "sStorageItemJson, sStorageItemAppendString, sStorageInOutLog, nMasterOffTime, nRevoltTime, sRevoltList) "
      "SELECT ?, ?, ?, 0, 0, 0, 0, ?, 0, 0, 0, 100, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE "
      "NOT EXISTS(SELECT 1 FROM dbo.TBL_GUILD_INFO WHERE sGuildID = ?) [25]";
  const std::string memIns =
      "INSERT INTO dbo.TBL_GUILD_MEMBER(sGuildID, sGuildName, sUserID, btRank, btJob, btJoin, nLevel, nAuth) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, ?) [8]";
  // Has to run before the crowning: it takes everyone with rank 1, so run afterwards it would
  // strip the new leader as well.
  const std::string demote = "UPDATE dbo.TBL_GUILD_MEMBER SET btRank = ?, nAuth = 0 WHERE sGuildID = ? AND btRank = 1 [2]";
  const std::string crown = "UPDATE dbo.TBL_GUILD_MEMBER SET btRank = 1, nAuth = ? WHERE sGuildID = ? AND sUserID = ? [3]";
  // Sent after the crowning and before COMMIT, so it reads the leader as the transaction leaves
  // it.
  const std::string leader = "SELECT TOP 1 sUserID FROM dbo.TBL_GUILD_MEMBER WHERE sGuildID = ? AND btRank = 1 [1]";
  // updated and rows set the connection's answers for one case. want is the complete list in
  // order, so a missing, extra or misplaced statement fails the case.
  struct Case {
    const char* what;
    std::int64_t updated;
    bool rows;
    std::function<void()> op;
    std::vector<std::string> want;
  };
  // The save carries no moves, and the expected lists show its statements without BEGIN and
  // COMMIT.
  auto save = [this] {
    auto g = std::make_unique<TGuildInfo>();
    g->sGuildID = "{G}";
    guilds->PostSave(std::move(g));
  };
  // Pairs of cases differ only in the reported row count: with 1 the update is enough, with 0 the
  // insert follows, for a save as for an accepted member. The revolt query has one placeholder per
  // backer, so two backers and the guild id give 3 values.
  const Case cases[] = {
      {"save of a live row", 1, false, save, {upd}},
      {"first save", 0, false, save, {upd, ins}},
      {"apply", 1, false, [&] { Mem(kGuildMemApply); }, {memIns}},
      {"accept", 1, false, [&] { Mem(kGuildMemAdd); },
       {"UPDATE dbo.TBL_GUILD_MEMBER SET btJoin = ? WHERE sGuildID = ? AND sUserID = ? [3]"}},
      {"add", 0, false, [&] { Mem(kGuildMemAdd); },
       {"UPDATE dbo.TBL_GUILD_MEMBER SET btJoin = ? WHERE sGuildID = ? AND sUserID = ? [3]", memIns}},
      {"clear applications", 1, false, [&] { Mem(kGuildMemClearJoin); },
       {"DELETE FROM dbo.TBL_GUILD_MEMBER WHERE sGuildID = ? AND btJoin = 0 [1]"}},
      {"drop application", 1, false, [&] { Mem(kGuildMemDelJoin); },
       {"DELETE FROM dbo.TBL_GUILD_MEMBER WHERE sGuildID = ? AND sUserID = ? AND btJoin = 0 [2]"}},
      {"drop member", 1, false, [&] { Mem(kGuildMemDel); },
       {"DELETE FROM dbo.TBL_GUILD_MEMBER WHERE sGuildID = ? AND sUserID = ? [2]"}},
      {"rank", 1, false, [&] { Mem(kGuildMemRank); },
       {"UPDATE dbo.TBL_GUILD_MEMBER SET btRank = ? WHERE sGuildID = ? AND sUserID = ? [3]"}},
      {"level", 1, false, [&] { Mem(kGuildMemLevel); },
       {"UPDATE dbo.TBL_GUILD_MEMBER SET nLevel = ? WHERE sGuildID = ? AND sUserID = ? [3]"}},
      {"authority", 1, false, [&] { Mem(kGuildMemAuth); },
       {"UPDATE dbo.TBL_GUILD_MEMBER SET nAuth = ? WHERE sGuildID = ? AND sUserID = ? [3]"}},
      {"delete", 1, false, [&] { guilds->PostDelete("{G}"); },
       {"BEGIN", "UPDATE dbo.TBL_GUILD_INFO SET btDeleted = 1 WHERE sGuildID = ? [1]",
        "DELETE FROM dbo.TBL_GUILD_MEMBER WHERE sGuildID = ? [1]", "COMMIT"}},
      {"rename", 1, false, [&] { guilds->PostRename("{G}", "New"); },
       {"BEGIN", "UPDATE dbo.TBL_GUILD_INFO SET sGuildName = ? WHERE sGuildID = ? [2]",
        "UPDATE dbo.TBL_GUILD_MEMBER SET sGuildName = ? WHERE sGuildID = ? [2]", "COMMIT"}},
      {"revolt", 1, true, [&] { guilds->RevoltGuild("{G}", {"a", "b"}); },
       {"BEGIN",
        "SELECT TOP 1 a.sUserID FROM dbo.TBL_GUILD_MEMBER a JOIN dbo.TBL_CHARACTER b ON a.sUserID = b.FLD_USERID "
        "WHERE a.sGuildID = ? AND a.btJoin = 1 AND a.sUserID IN(?, ?) ORDER BY b.FLD_RELEVEL DESC, b.FLD_LEVEL DESC, "
        "b.FLD_EXP DESC [3]",
        demote, crown, leader, "COMMIT"}},
      {"leader change", 1, true, [&] { guilds->ChangeGuildLeader("{G}", "m"); },
       {"BEGIN", "SELECT 1 FROM dbo.TBL_GUILD_MEMBER WHERE sGuildID = ? AND sUserID = ? AND btJoin = 1 [2]", demote,
        crown, leader, "COMMIT"}},
      {"rows written with a founding, in its transaction", 0, false,
       [&] {
         // Rename and deletion open a transaction of their own when posted to the store. Here they
         // run inside the caller's, so one BEGIN and one COMMIT enclose everything. The row count
         // of 0 brings out both inserts.
         db->InTransaction([](TDbThread& t) {
           TDbGuildRowsNow now(t);
           auto g = std::make_unique<TGuildInfo>();
           g->sGuildID = "{G}";
           now.PostSave(std::move(g));
           auto m = std::make_unique<TGuildNewMem>();
           m->sGuildID = "{G}";
           m->sUserID = "u";
           now.PostMember(kGuildMemAdd, std::move(m));
           now.PostRename("{G}", "New");
           now.PostDelete("{G}");
           return now.Status();
         });
       },
       {"BEGIN", upd, ins, "UPDATE dbo.TBL_GUILD_MEMBER SET btJoin = ? WHERE sGuildID = ? AND sUserID = ? [3]", memIns,
        "UPDATE dbo.TBL_GUILD_INFO SET sGuildName = ? WHERE sGuildID = ? [2]",
        "UPDATE dbo.TBL_GUILD_MEMBER SET sGuildName = ? WHERE sGuildID = ? [2]",
        "UPDATE dbo.TBL_GUILD_INFO SET btDeleted = 1 WHERE sGuildID = ? [1]",
        "DELETE FROM dbo.TBL_GUILD_MEMBER WHERE sGuildID = ? [1]", "COMMIT"}},
      {"guild load", 1, false, [&] {
         // The connection answers without rows, so this case and the two loads after it check the
         // query text and not the filled result.
         std::string s;
         guilds->LoadGuildInfo(s);
       },
       {"SELECT sGuildID, sGuildName, sNotice, Level, nGold, nExp, btAutoJoin, nJoinLevel, btContriLvl, nMemberCount, "
        "nBuildPoint, nAurae, nStability, nFlourishing, MaxExp, sRank1, sRank2, sRank3, sRank4, sRank5, "
        "sFocusGuildConfig, sRankList, sAllianceGuildConfig, sGuildJoinConfig, nStorageMaxCount, sStorageItemJson, "
        "sStorageItemAppendString, sStorageInOutLog, nMasterOffTime, nRevoltTime, sRevoltList FROM "
        "dbo.TBL_GUILD_INFO WITH(NOLOCK) WHERE btDeleted = 0 [0]"}},
      {"member load", 1, false, [&] {
         std::vector<TGuildMemRow> rows;
         guilds->LoadGuildMember("{G}", rows);
       },
       {"SELECT a.sUserID, b.FLD_CHARACTER, a.btJob, a.btRank, a.nLevel, a.btJoin, a.nAuth, b.FLD_UPDATEDATETIME FROM "
        "dbo.TBL_GUILD_MEMBER a WITH(NOLOCK), dbo.TBL_CHARACTER b WITH(NOLOCK) WHERE a.sGuildID = ? AND a.sUserID = "
        "b.FLD_USERID [1]"}},
      {"variable load", 1, false, [&] {
         std::vector<TVarInfo> rows;
         guilds->LoadGuildVar("{G}", rows);
       },
       {"SELECT FLD_USERID, FLD_VAR_NAME, FLD_VAR_VALUE, FLD_TYPE, tUpdateTime FROM dbo.TBL_VAR WITH(NOLOCK) WHERE "
        "FLD_USERID = ? [1]"}},
  };
  // The case's label is printed on a mismatch, as the whole table runs inside one test.
  for (const Case& c : cases) EXPECT_EQ(Sent(c.updated, c.rows, c.op), c.want) << c.what;
}

}  // namespace
}  // namespace quarn
