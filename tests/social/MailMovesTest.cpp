// The mail's moves on a real game database file with real players: a paid
// mail is written with its payer's ledger row in one transaction and its
// recipient told then; one to a character by name that no character has
// is declined, nothing is written and the payment goes back; an
// attachment taken twice is taken once.
#include <chrono>
#include <mutex>
#include <thread>

#include "SocialKit.h"
#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "engine/mail/MailSender.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayMoves.h"
#include "social/mail/MailHandlers.h"
#include "social/mail/MailMoves.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

class MailMovesDb : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    db = StartTestDb(DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(),
                     [](TDbThread& t) { InstallMoveStore(t); });
    TMailMoveLinks links;
    // The worker runs each step as the server's does; the test sees how it
    // ended.
    links.post = [this](std::unique_ptr<TMoveStep> step) {
      auto inner = std::move(step->done);
      step->done = [this, inner](TMoveStep& s, TMoveOutcome o) {
        if (inner) inner(s, o);
        std::lock_guard<std::mutex> g(mu);
        outcomes.emplace_back(s.sId, o);
      };
      db->PostMsg(kMoveStepRequest, 0, step.release());
      return true;
    };
    links.notify = [this](const std::string& u) {
      std::lock_guard<std::mutex> g(mu);
      told.push_back(u);
    };
    InstallMailMoves(std::move(links));
    ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER) VALUES ('U_Known', 'Known')", {}, {}),
              TSqlStatus::Ok);
  }
  void TearDown() override {
    db->Stop();
    InstallMailMoves({});
    RegisterMoveKind(kMoveMail, TMoveKind{});
    RegisterMoveKind(kMoveMailTake, TMoveKind{});
    SocialTest::TearDown();
  }
  // How the move ended, once it has.
  std::optional<TMoveOutcome> Outcome(const std::string& id) {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard<std::mutex> g(mu);
        for (const auto& [sId, o] : outcomes)
          if (sId == id) return o;
      }
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  }
  std::string One(const std::string& sql) { return DbOneText(*db, sql); }

  TempDir dir;
  std::unique_ptr<TDbThread> db;
  std::mutex mu;
  std::vector<std::pair<std::string, TMoveOutcome>> outcomes;
  std::vector<std::string> told;
};

TEST_F(MailMovesDb, APaidMailIsWrittenWithItsRowAndOneToNoSuchCharacterIsDeclined) {
  TPlayObject* p = Member("Payer");
  p->ChangeMoney(kGoldIdx, '+', 1000, 0, "test", false);
  struct Case {
    std::string to;
    TMoveOutcome outcome;
    std::uint64_t gold;  // after the outcome reached the payer
  };
  for (const Case& c : {Case{"#Known", TMoveOutcome::Committed, 700}, Case{"#Nobody", TMoveOutcome::Declined, 700}}) {
    SCOPED_TRACE(c.to);
    ASSERT_TRUE(p->DecGold(300, "script"));
    TMailInfo mail;
    mail.sUserID = c.to;
    mail.sSendName = "系统";
    mail.sItem = R"([{"Count":300,"Index":1}])";
    TMoveSide paid;
    paid.money.emplace_back(kGoldIdx, -300);
    const std::string id = NewMoveId();
    ASSERT_TRUE(BeginMove(*p, TRecordMove{id, kMoveMail, MailInfoJson(mail), {}}, paid));
    const std::optional<TMoveOutcome> o = Outcome(id);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(*o, c.outcome);
    // What the outcome sink does on the payer's thread.
    TRecordMove note;
    for (const TRecordMove& m : RecordMoves(p->m_sAttrJson))
      if (m.sId == id) note = m;
    if (*o == TMoveOutcome::Committed)
      ApplyLedgerRow(*p, id, std::stoll(One("SELECT FLD_SEQ FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = '" + id + "'")),
                     note.sSide);
    else
      UndoMove(*p, note);
    EXPECT_FALSE(MoveNoted(*p, id));
    EXPECT_EQ(p->m_nGold, c.gold);
    const bool written = c.outcome == TMoveOutcome::Committed;
    EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = '" + id + "'"), written ? "1" : "0");
  }
  EXPECT_EQ(One("SELECT COUNT(*) FROM Tbl_Mail"), "1");
  EXPECT_EQ(One("SELECT UserID FROM Tbl_Mail"), "U_Known");
  EXPECT_EQ(One("SELECT FLD_SIDE FROM TBL_MOVE_LEDGER WHERE FLD_USERID = '" + p->m_sUserID + "'"),
            R"({"money":[[1,-300]],"out":[],"in":[]})");
  std::lock_guard<std::mutex> g(mu);
  EXPECT_EQ(told, std::vector<std::string>{"U_Known"});
}

// The same attachment taken twice (a client's repeat whose second hand was
// read before the first take committed): the second finds the move's key
// and writes nothing; the row is marked once.
TEST_F(MailMovesDb, AnAttachmentTakenTwiceIsMarkedOnce) {
  ASSERT_EQ(db->Exec("INSERT INTO Tbl_Mail (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, RecvFlag, "
                     "Deleted) VALUES (1, ?, 's', 't', 'm', '[{\"Count\":5,\"Index\":30}]', '', 0, 0, 0)",
                     {SqlText("U_Taker")}, {}),
            TSqlStatus::Ok);
  const std::int64_t mailId = std::stoll(One("SELECT Id FROM Tbl_Mail WHERE UserID = 'U_Taker'"));
  TPlayObject* p = Member("Taker");
  ASSERT_EQ(p->m_sUserID, "U_Taker");
  const std::string body = R"({"id":)" + std::to_string(mailId) + R"(,"all":0,"kind":1,"title":"t","item":""})";
  TMoveSide side;
  side.money.emplace_back(kGoldIdx, 5);
  const std::string id = MailTakeMoveId(mailId);
  ASSERT_TRUE(BeginMove(*p, TRecordMove{id, kMoveMailTake, body, {}}, side));
  ASSERT_EQ(Outcome(id), TMoveOutcome::Committed);
  {
    std::lock_guard<std::mutex> g(mu);
    outcomes.clear();
  }
  ASSERT_TRUE(BeginMove(*p, TRecordMove{id, kMoveMailTake, body, {}}, side));
  EXPECT_EQ(Outcome(id), TMoveOutcome::Before);
  EXPECT_EQ(One("SELECT RecvFlag FROM Tbl_Mail WHERE Id = " + std::to_string(mailId)), "1");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = '" + id + "'"), "1");
}

}  // namespace
}  // namespace quarn::test
