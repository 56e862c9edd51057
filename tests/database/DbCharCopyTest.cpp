// The standalone world's own character rows and the worker's requests that
// answer a player (ranking-window looks, pre-orders), over a real SQLite
// file and over ODBC.
#include <gtest/gtest.h>

#include <memory>
#include <atomic>
#include <chrono>
#include <cstring>
#include <variant>
#include <mutex>
#include <thread>
#include <vector>

#include "support/DbStartWait.h"
#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbCharCopy.h"
#include "database/worker/DbCharRequests.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbChars.h"
#include "database/worker/DbThread.h"
#include "foundation/LogThrottle.h"
#include "foundation/records/HumData.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Exercises a database worker's handlers for character rows, ranking looks, pre-orders and offline
// top-ups, and checks both the tables and the answers sent to the player. The fixture starts one
// worker per backend and installs the handlers with hooks that record answers in a list guarded by
// a mutex. Tests either call the write function directly or post a heap-allocated message and wait
// for a number of answers, a marker request or a flag armed before the post. The tables are read
// back with SQL after that wait. The outage test builds its own worker on a connection it can cut.
struct CharCopySent {
  std::string userId;
  std::int32_t ident;
  std::int64_t recog;
  std::string body;
};

class DbCharCopyFixture : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  void SetUp() override {
    TCharRequestHooks h;
    // The lock lets the worker's handler append an answer while WaitSent polls the same list from
    // the test's thread.
    h.sendToPlayer = [this](const std::string& u, std::int32_t i, std::int64_t r, const std::string& b) {
      std::lock_guard<std::mutex> g(mu);
      sent.push_back({u, i, r, b});
    };
    // This 7 is what the pre-order test expects in the ServerId column; character rows take their
    // server id as an argument of CharCopyRowOf instead.
    h.serverId = [] { return std::int64_t{7}; };
    h.newOrderId = [] { return std::string("0F8FAD5B-D9CB-469F-A165-70867728950E"); };
    // The player layer's rule, in short: types 1..99, at most 1000, capped there.
    h.topUp = [](std::uint64_t (&m)[100], std::int32_t id, std::uint64_t n) {
      // `n` is unsigned, so a count of -1 arrives as a huge number and is refused by the same test
      // as 2000.
      if (id < 1 || id > 99 || n > 1000) return false;
      // Types count from 1 and slots from 0: type 3 is slot 2. A balance of 40 plus 25 gives 65,
      // and 65 plus 990 is 1055, cut to 1000.
      m[id - 1] = std::min<std::uint64_t>(m[id - 1] + n, 1000);
      return true;
    };
    db = test::StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(), [&](TDbThread& t) {
      InstallCharCopy(t);
      InstallMoveStore(t);
      InstallCharRequests(t, h);
      InstallCharQueries(t);
    });
    ASSERT_TRUE(db->Connected());
  }
  // The worker must stop before the members go: `mu` and `sent` are declared after `db` and so are
  // destroyed first, while the hook still writes to them through `this`.
  void TearDown() override { db->Stop(); }
  std::string One(const std::string& sql) { return test::DbOneText(*db, sql); }
  // Waits (bounded) until `n` answers were sent.
  std::vector<CharCopySent> WaitSent(std::size_t n) {
    // 2000 turns of 10 ms give up after about 20 seconds. On a timeout the shorter list is
    // returned, so a caller must assert its size before indexing into it.
    for (int i = 0; i < 2000; ++i) {
      {
        // The lock ends with this inner block, before the sleep, so the hook can append between
        // two looks.
        std::lock_guard<std::mutex> g(mu);
        if (sent.size() >= n) return sent;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> g(mu);
    return sent;
  }
  // Posts a marker request after the others and waits until the worker has done it.
  void Drain() {
    std::int64_t v = 0;
    auto* m = new TThreadMsg;
    m->sParam = "drain";
    // No row has the user id "drain", so the reply's value and success are ignored; only its
    // arrival counts. It relies on InstallCharQueries in SetUp to have a handler that replies.
    db->PostMsg(TM_QuerUserLevel, 1, m);
    db->GetDBRetMsg(TM_QuerUserLevel, "drain", v, 20000);
  }

  test::TempDir dir;
  test::CaptureLog log;
  std::unique_ptr<TDbThread> db;
  std::mutex mu;
  std::vector<CharCopySent> sent;
};

// Builds a record whose fields mostly hold different values, so that a column filled from the
// wrong field shows up in the concatenated texts the tests compare.
THumData CharCopyHuman(const char* name, int level) {
  THumData d{};
  d.sChrName.Set(name);
  d.sDearName.Set("Wife");
  d.sHeroChrName.Set("Pet");
  d.sHeroUid.Set("h1");
  d.sMasterName.Set("Master");
  d.sFeathure.Set("look-1");
  d.btSex = 1;
  d.btJob = 2;
  d.btReLevel = 3;
  d.Abil.Level = static_cast<std::uint16_t>(level);
  // Larger than 32 bits can hold, so an experience value cut on its way to the table would not
  // read back the same.
  d.Abil.Exp = 123456789012;
  d.SysVar[45] = 3600;
  d.MoneyArr[1] = 55;
  d.AppendString = "ext";
  return d;
}

TEST_P(DbCharCopyFixture, SavesKeepOneCharacterRowThatTheNameCheckAndConsoleSee) {
  using K = TCharCopyRow::TKind;
  bool lost = false;
  ASSERT_TRUE(WriteCharCopy(*db, *CharCopyRowOf(CharCopyHuman("Knight", 10), K::Character, "u1", "", 7), lost));
  ASSERT_TRUE(WriteCharCopy(*db, *CharCopyRowOf(CharCopyHuman("Knight", 11), K::Character, "u1", "", 7), lost));
  // Two saves of user u1 must leave one row with the later level. A second row would read "2:11",
  // and a second save that was ignored "1:10".
  EXPECT_EQ(One("SELECT COUNT(*) || ':' || MAX(FLD_LEVEL) FROM TBL_CHARACTER"), "1:11");
  // The expected text reads Knight, sex 1, job 2, re-level 3, a colon, the experience, look-1,
  // Wife, Pet, h1, server 7 and ext.
  EXPECT_EQ(One("SELECT FLD_CHARACTER || FLD_SEX || FLD_JOB || FLD_RELEVEL || ':' || FLD_EXP || FLD_FEATURE || "
                "FLD_DEARNAME || FLD_HERONAME || FLD_HEROUSERID || FLD_SERVERID || FLD_appendstring "
                "FROM TBL_CHARACTER"),
            "Knight123:123456789012look-1WifePeth17ext");
  // Asked in lower case on purpose: the name check must find "Knight" whatever the case.
  EXPECT_EQ(QueryHumName(*db, "knight"), kNameTaken);
}

TEST_P(DbCharCopyFixture, HeroRowsAreSavedAndDeletedByTheirMaster) {
  using K = TCharCopyRow::TKind;
  bool lost = false;
  const THumData d = CharCopyHuman("Pet", 5);
  ASSERT_TRUE(WriteCharCopy(*db, *CharCopyRowOf(d, K::Hero, "h1", "u1", 7), lost));
  // Reads Pet, Master, u1, 5. The master's name comes from the record, while the master's user id
  // is the separate "u1" argument.
  EXPECT_EQ(One("SELECT FLD_CHARACTER || FLD_MASTERNAME || FLD_HEROMASTERUSERID || FLD_LEVEL FROM TBL_HERO"),
            "PetMasteru15");
  EXPECT_EQ(QueryHumName(*db, "Pet"), kNameTaken);
  // Another master's delete leaves the hero alone.
  ASSERT_TRUE(WriteCharCopy(*db, *CharCopyRowOf(d, K::DeleteHero, "h1", "u2", 7), lost));
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_HERO"), "1");
  ASSERT_TRUE(WriteCharCopy(*db, *CharCopyRowOf(d, K::DeleteHero, "h1", "u1", 7), lost));
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_HERO"), "0");
  // Rows without an id or a name are not made.
  EXPECT_EQ(CharCopyRowOf(d, K::Character, "", "", 7), nullptr);
  EXPECT_EQ(CharCopyRowOf(THumData{}, K::Character, "u9", "", 7), nullptr);
}

TEST_P(DbCharCopyFixture, PostedCopiesArriveThroughTheWorker) {
  using K = TCharCopyRow::TKind;
  // release() hands the row over with the message, so the test must not delete it or touch it
  // after the post.
  db->PostMsg(kTmCopyCharacter, 0, CharCopyRowOf(CharCopyHuman("Knight", 9), K::Character, "u1", "", 7).release());
  auto* ask = new TThreadMsgEx;
  ask->sUserId = "asker";
  ask->sParam = "u1";
  db->PostMsg(TM_QUERYSORTUSER, 0, ask);
  // The table starts empty, so the look "look-1" can only come from the copy posted just before.
  // The answer therefore shows that the worker wrote the copy before it ran the query.
  const auto s = WaitSent(1);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].userId, "asker");
  EXPECT_EQ(s[0].ident, SM_QUERYSORTUSER);
  EXPECT_EQ(s[0].recog, 0);
  EXPECT_EQ(s[0].body, "look-1");
}

TEST_P(DbCharCopyFixture, LooksOfCharactersAndHeroesAnswerThePlayer) {
  ASSERT_EQ(db->Exec("INSERT INTO TBL_HERO(FLD_USERID, FLD_CHARACTER, FLD_FEATURE) VALUES('h1', 'Pet', 'hero-look')",
                     {}),
            TSqlStatus::Ok);
  struct Case {
    std::uint32_t ident;
    const char* who;
    std::int64_t recog;
    const char* body;
  };
  // Both requests are answered with SM_QUERYSORTUSER; recog tells them apart, 1 for a hero and 0
  // for a character. An id without a row still gets an answer, with an empty body. The id with
  // quotes must be compared as plain text, so it matches no row.
  const Case cases[] = {
      {TM_QUERYSORTHERO, "h1", 1, "hero-look"},
      {TM_QUERYSORTUSER, "nobody", 0, ""},
      {TM_QUERYSORTHERO, "x' OR '1'='1", 1, ""},
  };
  for (const Case& c : cases) {
    auto* m = new TThreadMsgEx;
    m->sUserId = "asker";
    m->sParam = c.who;
    db->PostMsg(c.ident, 0, m);
  }
  const auto s = WaitSent(3);
  ASSERT_EQ(s.size(), 3u);
  // Answer i is checked against case i, which holds only as long as the worker answers in the
  // order of the posts.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s[i].ident, SM_QUERYSORTUSER);
    EXPECT_EQ(s[i].recog, cases[i].recog) << i;
    EXPECT_EQ(s[i].body, cases[i].body) << i;
  }
}

TEST_P(DbCharCopyFixture, PreOrdersWriteTheClientsRowAndAnswerTheOrderId) {
  auto post = [&](const std::string& json) {
    auto* m = new TPreOrderMsg{"u1", "acc'1", "Knight", json};
    db->PostMsg(TM_PREORDER, 0, m);
  };
  // Neither text that is no JSON nor JSON that is no object may leave a row or an answer. The two
  // go first, so an answer to either would take the place of the valid order's in s[0].
  post("not json");
  post("[1,2]");
  post(R"({"price":600,"productId":12,"productIndex":3,"channelid":"ch'1"})");
  const auto s = WaitSent(1);
  // Lets the worker finish the valid order before `pay` is counted. `s` is a copy taken earlier
  // and does not grow here.
  Drain();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].ident, SM_PREORDER);
  EXPECT_EQ(s[0].body, "0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(One("SELECT COUNT(*) FROM pay"), "1");
  // The names cross over: productId 12 lands in nExtid and productIndex 3 in ProductId. The price
  // 600 fills both Gold and nRealGold, and Drawout starts at -1. The quotes in acc'1 and ch'1 must
  // arrive unchanged.
  EXPECT_EQ(One("SELECT sGameOrder || '|' || sRoleId || '|' || Account || '|' || sChrName || '|' || nExtid || '|' || "
                "SdkId || '|' || ServerId || '|' || ProductId || '|' || Gold || '|' || nRealGold || '|' || Drawout "
                "FROM pay"),
            "0F8FAD5B-D9CB-469F-A165-70867728950E|u1|acc'1|Knight|12|ch'1|7|3|600|600|-1");
  EXPECT_NE(One("SELECT tOrderTime FROM pay"), "");
}

// A client that repeats a pre-order that is no JSON: the worker's lines go
// through the throttle as the player's, whose message handed the order on
// (a few a minute), and another player's line is written.
TEST_P(DbCharCopyFixture, PreOrdersThatAreNoJsonWriteAFewLinesAPlayer) {
  {
    TLogSourceScope knight("Knight", kLogHandedOn);
    for (int i = 0; i < 60; ++i) db->PostMsg(TM_PREORDER, 0, new TPreOrderMsg{"u1", "acc1", "Knight", "not json"});
  }
  {
    TLogSourceScope mate("Mate", kLogHandedOn);
    db->PostMsg(TM_PREORDER, 0, new TPreOrderMsg{"u2", "acc2", "Mate", "not json"});
  }
  // All 61 orders must be handled before the lines are counted, or the counts could come out too
  // low.
  Drain();
  std::size_t knight = 0, mate = 0;
  for (const auto& l : log.Lines()) {
    knight += l.text.find("the order of u1 is not a JSON object") != std::string::npos;
    mate += l.text.find("the order of u2 is not a JSON object") != std::string::npos;
  }
  // Exactly the burst is expected from 60 posts, so the loop above must post more than
  // kLogThrottleBurst orders for this to show any throttling.
  EXPECT_EQ(knight, kLogThrottleBurst);
  EXPECT_EQ(mate, 1u);
}

TEST_P(DbCharCopyFixture, TopUpsChangeTheSavedBalanceAndAlwaysEndTheWait) {
  std::string money(800, '\0');
  const std::uint64_t gold = 40;
  // The balance column is 100 slots of 8 bytes. Type 3 sits in slot 2, at byte 16, and starts at
  // 40.
  std::memcpy(money.data() + 2 * 8, &gold, 8);
  ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_MONEY) VALUES('u1', 'Knight', ?), "
                     "('u2', 'Short', ?)",
                     {TSqlBytes{money}, TSqlBytes{std::string(16, '\0')}}),
            TSqlStatus::Ok);
  struct Case {
    const char* user;
    std::int32_t id, count;
    std::uint64_t after;  // type 3 of u1 afterwards
  };
  // The cases share one balance and must run in this order: 40 becomes 65 in the first, stays
  // there through four that change nothing, and reaches the cap in the last.
  const Case cases[] = {
      {"u1", 3, 25, 65},        // added
      {"u1", 3, 2000, 65},      // refused: above the maximum
      {"u1", 3, -1, 65},        // refused: a negative count is a huge one
      {"nobody", 3, 5, 65},     // no row: nothing
      {"u2", 3, 5, 65},         // not 800 bytes: nothing
      {"u1", 3, 990, 1000},     // capped at the maximum
  };
  for (const Case& c : cases) {
    // The flag is armed before the post so that a worker that finishes at once cannot signal
    // before the wait is set up.
    db->StartFlag();
    db->PostMsg(TM_ASSISTMONEYOFFLINE, 0, new TAssistMoneyParam(c.user, c.id, c.count));
    EXPECT_TRUE(db->WaitFlag(20000)) << c.user << " " << c.count;
    std::string bytes;
    db->Exec("SELECT FLD_MONEY FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'", {}, [&](const TSqlRow& r) {
      // The column may come back as bytes or as text, so both forms are accepted.
      if (auto* b = std::get_if<TSqlBytes>(&r.cols[0])) bytes = b->data;
      else if (auto* t = std::get_if<std::string>(&r.cols[0])) bytes = *t;
      return false;
    });
    // Stops the test before the copy below would read bytes 16 to 23 of a shorter buffer.
    ASSERT_EQ(bytes.size(), 800u);
    std::uint64_t v = 0;
    std::memcpy(&v, bytes.data() + 2 * 8, 8);
    EXPECT_EQ(v, c.after) << c.user << " " << c.count;
  }
}

// A top-up with a request key writes the key in the move ledger with the
// money, in one transaction: the same request again (the platform's retry
// after a restart, the command set's ids forgotten; or asked online before,
// its row the character's) finds it and moves nothing; the key asked for
// another request is refused; a write the database refuses moves neither,
// and the try after it moves once. The stored record itself is not touched.
TEST_P(DbCharCopyFixture, ATopUpKeyedInTheLedgerMovesOnce) {
  THumanDBExtObj ext;
  ext.Initiailize();
  ext.HighGold = 17;
  // Kept to compare with the column at the end: a top-up that rewrote the stored text would show
  // there.
  const std::string append = ext.asstring(true);
  ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_MONEY, FLD_appendstring) "
                     "VALUES('u1', 'Knight', ?, ?)",
                     {TSqlBytes{std::string(800, '\0')}, SqlText(append)}),
            TSqlStatus::Ok);
  // A request that moved while the character played: its row is the character's.
  ASSERT_EQ(db->Exec("INSERT INTO TBL_MOVE_LEDGER (FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_SIDE) VALUES "
                     "('con.q-3', 'u1', 'console', ?)",
                     {SqlText(R"({"money":[[3,5]],"out":[],"in":[],"req":"assist|u1|3|5"})")}),
            TSqlStatus::Ok);
  auto type3 = [&] {
    std::string bytes;
    db->Exec("SELECT FLD_MONEY FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'", {}, [&](const TSqlRow& r) {
      if (auto* b = std::get_if<TSqlBytes>(&r.cols[0])) bytes = b->data;
      else if (auto* t = std::get_if<std::string>(&r.cols[0])) bytes = *t;
      return false;
    });
    std::uint64_t v = 0;
    // A column of another size leaves `v` at 0, which no case expects, so it fails the comparison
    // instead of reading past the end.
    if (bytes.size() == 800) std::memcpy(&v, bytes.data() + 2 * 8, 8);
    return v;
  };
  struct TCase {
    const char* key;
    const char* sig;
    bool refused;  // the database refuses the write
    std::int32_t state;
    std::uint64_t after;
  };
  // The balance runs 5, 5, 5, 5, 5, 10, 10. A repeated key counts as Granted without new money,
  // and con.q-3 is Granted from the row inserted above, whose amount is not added again. Only the
  // first con.q-1 and the second con.q-2 move anything.
  for (const TCase& c : {TCase{"con.q-1", "assist|u1|3|5", false, TAssistMoneyTicket::Granted, 5},
                         TCase{"con.q-1", "assist|u1|3|5", false, TAssistMoneyTicket::Granted, 5},
                         TCase{"con.q-1", "assist|u1|3|6", false, TAssistMoneyTicket::Failed, 5},
                         TCase{"con.q-3", "assist|u1|3|5", false, TAssistMoneyTicket::Granted, 5},
                         TCase{"con.q-2", "assist|u1|3|5", true, TAssistMoneyTicket::Failed, 5},
                         TCase{"con.q-2", "assist|u1|3|5", false, TAssistMoneyTicket::Granted, 10},
                         TCase{"con.q-2", "assist|u1|3|5", false, TAssistMoneyTicket::Granted, 10}}) {
    SCOPED_TRACE(std::string(c.key) + " " + c.sig + (c.refused ? " refused" : ""));
    // The trigger aborts any update of a character row, so the money cannot be written and the
    // ledger row has to be undone with it.
    if (c.refused)
      ASSERT_EQ(db->Exec("CREATE TRIGGER refuse_money BEFORE UPDATE ON TBL_CHARACTER BEGIN "
                         "SELECT RAISE(ABORT, 'refused'); END",
                         {}),
                TSqlStatus::Ok);
    auto ticket = std::make_shared<TAssistMoneyTicket>();
    db->StartFlag();
    // Type 3 and count 5 are posted in every case. The one signed "assist|u1|3|6" therefore fails
    // on its text alone, which differs from the one stored under con.q-1.
    db->PostMsg(TM_ASSISTMONEYOFFLINE, 0, new TAssistMoneyParam("u1", 3, 5, ticket, c.key, c.sig));
    EXPECT_TRUE(db->WaitFlag(20000));
    EXPECT_EQ(ticket->state.load(), c.state);
    EXPECT_EQ(type3(), c.after);
    if (c.refused) {
      ASSERT_EQ(db->Exec("DROP TRIGGER refuse_money", {}), TSqlStatus::Ok);
      // A key left behind here would make the next case find it and answer Granted with the
      // balance still at 5 instead of 10.
      EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = 'con.q-2'"), "0");
    }
  }
  // Each key once, a row of no character that holds what the request stood for.
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID IN ('con.q-1', 'con.q-2')"), "2");
  // The text before the colon is empty: the worker's own ledger row names no user, unlike the
  // con.q-3 row. It has to be an empty string, as a NULL would make the whole concatenation NULL.
  EXPECT_EQ(One("SELECT FLD_USERID || ':' || FLD_SIDE FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = 'con.q-1'"),
            R"(:{"req":"assist|u1|3|5"})");
  EXPECT_EQ(One("SELECT FLD_appendstring FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), append);
}

// The sender's ticket: a grant cancelled before the worker ran it writes
// nothing; one it ran ends Granted, or Failed when nothing was written.
TEST_P(DbCharCopyFixture, TopUpTicketsTellTheSenderWhatWasWritten) {
  std::string money(800, '\0');
  ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_MONEY) VALUES('u1', 'Knight', ?)",
                     {TSqlBytes{money}}),
            TSqlStatus::Ok);
  struct Case {
    const char* user;
    bool cancel;
    std::int32_t state;
    std::uint64_t after;
  };
  // The balance carries over: the cancelled grant leaves 0, the next one makes it 4, and the one
  // for a user without a row leaves that 4.
  const Case cases[] = {
      {"u1", true, TAssistMoneyTicket::Cancelled, 0},
      {"u1", false, TAssistMoneyTicket::Granted, 4},
      {"nobody", false, TAssistMoneyTicket::Failed, 4},
  };
  for (const Case& c : cases) {
    auto ticket = std::make_shared<TAssistMoneyTicket>();
    if (c.cancel) EXPECT_TRUE(ticket->Cancel());
    db->StartFlag();
    db->PostMsg(TM_ASSISTMONEYOFFLINE, 0, new TAssistMoneyParam(c.user, 3, 4, ticket));
    // The flag must be raised for a cancelled ticket and a missing row too, or a sender would wait
    // until the timeout.
    EXPECT_TRUE(db->WaitFlag(20000)) << c.user;
    EXPECT_EQ(ticket->state.load(), c.state) << c.user;
    // Cancel is called in each case, but its result counts only where the test had not cancelled
    // before: there the ended ticket must answer false. For the ticket already cancelled either
    // answer passes.
    EXPECT_FALSE(ticket->Cancel() && !c.cancel) << "a ticket the worker ended cannot be cancelled";
    std::string bytes;
    db->Exec("SELECT FLD_MONEY FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'", {}, [&](const TSqlRow& r) {
      if (auto* b = std::get_if<TSqlBytes>(&r.cols[0])) bytes = b->data;
      else if (auto* t = std::get_if<std::string>(&r.cols[0])) bytes = *t;
      return false;
    });
    ASSERT_EQ(bytes.size(), 800u);
    std::uint64_t v = 0;
    std::memcpy(&v, bytes.data() + 2 * 8, 8);
    EXPECT_EQ(v, c.after) << c.user;
  }
}

// Copies and pre-orders posted while the connection is down are held and
// written once, in order, when it is back; no answer goes out before.
TEST(DbCharCopyOutage, HeldRowsArriveOnceAfterTheReconnect) {
  test::TempDir dir;
  test::CaptureLog log;
  test::FakeClock clock;
  // Atomic because the test flips it while the worker uses the connection. It is declared before
  // `db`, as are `answers` and `file`, so what the lambdas hold by reference outlives the worker.
  std::atomic<bool> cut{false};
  std::atomic<int> answers{0};
  const std::string file = (dir.path() / kGameDbFileName).string();
  TDbThread::TOptions o;
  o.connect = [&] { return std::make_unique<test::CuttableConnection>(MakeSqliteConnection(file, 200), cut); };
  TDbThread db(std::move(o));
  InstallCharCopy(db);
  TCharRequestHooks h;
  h.sendToPlayer = [&](const std::string&, std::int32_t, std::int64_t, const std::string&) { ++answers; };
  h.newOrderId = [] { return std::string("ORDER"); };
  InstallCharRequests(db, h);
  db.StartRun();
  ASSERT_TRUE(db.WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(db.DBConnect());
  // Cut only after a first connection has succeeded, so the posts below meet a lost connection and
  // not a failed start.
  cut = true;
  using K = TCharCopyRow::TKind;
  db.PostMsg(kTmCopyCharacter, 0, CharCopyRowOf(CharCopyHuman("Knight", 1), K::Character, "u1", "", 7).release());
  db.PostMsg(kTmCopyCharacter, 0, CharCopyRowOf(CharCopyHuman("Knight", 2), K::Character, "u1", "", 7).release());
  db.PostMsg(TM_PREORDER, 0, new TPreOrderMsg{"u1", "acc", "Knight", R"({"price":5})"});
  // Waits up to about 10 seconds for all three posts to be held; restoring the connection earlier
  // could let one through without being held at all.
  for (int i = 0; i < 2000 && db.HeldCount() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(db.HeldCount(), 3u);
  EXPECT_EQ(answers.load(), 0);
  cut = false;
  // Steps the fake clock just past the reconnect delay, so no real time is spent; the wake then
  // makes the worker look at the new time.
  clock.Advance(TDbThread::kReconnectMs + 1);
  db.Wake();
  // Waits for both signs, since an empty hold list alone does not show that the answer has gone
  // out.
  for (int i = 0; i < 2000 && (db.HeldCount() > 0 || answers.load() == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(answers.load(), 1);
  // One row at level 2 shows the two copies were replayed in the order posted; the other way round
  // it would read "1:1".
  EXPECT_EQ(test::DbOneText(db, "SELECT COUNT(*) || ':' || MAX(FLD_LEVEL) FROM TBL_CHARACTER"), "1:2");
  EXPECT_EQ(test::DbOneText(db, "SELECT COUNT(*) FROM pay"), "1");
  db.Stop();
}

INSTANTIATE_TEST_SUITE_P(Backends, DbCharCopyFixture,
                         ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc), test::DbBackendName);

}  // namespace
}  // namespace quarn
