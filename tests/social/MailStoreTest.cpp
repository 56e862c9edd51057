// Mail rows on a real game database file (SQLite, and the same statements
// over the SQLite ODBC driver): pruning, "#name" recipients, the unread
// notice, reading, deleting and taking, each bound to the requester's own
// rows.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbMails.h"
#include "database/worker/DbThread.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "social/mail/MailStore.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

struct MailSeen {
  std::string user;
  std::int32_t ident;
  std::int64_t a, b;
  std::string title, item;
};

class MailStoreDb : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  void SetUp() override {
    db = test::StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(),
                           [&](TDbThread& t) {
                             mails.Install(t);
                             InstallMailStore(t, mails, Hooks());
                           });
    online = {"u1", "u2"};
  }
  void TearDown() override { db->Stop(); }

  TMailStoreHooks Hooks() {
    TMailStoreHooks h;
    h.send = [this](const std::string& u, std::int32_t ident, std::int64_t recog, std::int64_t param,
                    const std::string& body) {
      std::lock_guard<std::mutex> g(mu);
      if (!online.count(u)) return false;
      sent.push_back({u, ident, recog, param, {}, body});
      return true;
    };
    h.queue = [this](const std::string& u, std::int32_t ident, std::int64_t kind, std::int64_t id,
                     const std::string& title, const std::string& item, std::int32_t flags) {
      std::lock_guard<std::mutex> g(mu);
      if (!online.count(u) || refuseQueue) return false;
      queued.push_back({u, ident, kind, id, title, item});
      queuedFlags.push_back(flags);
      return true;
    };
    h.online = [this](const std::string& u) {
      std::lock_guard<std::mutex> g(mu);
      return online.count(u) > 0;
    };
    return h;
  }
  TMailStoreHooks hooks() { return Hooks(); }

  std::int64_t Add(const std::string& user, std::int32_t kind, const std::string& item = {},
                   const std::string& title = "t") {
    TMailInfo m;
    m.btType = kind;
    m.sUserID = user;
    m.sSendName = "系统";
    m.sLable = title;
    m.sMemo = "memo";
    m.sItem = item;
    EXPECT_EQ(MailStoreAdd(*db, m), TSqlStatus::Ok);
    return std::stoll(test::DbOneText(*db, "SELECT MAX(Id) FROM Tbl_Mail"));
  }
  std::string Col(std::int64_t id, const char* col) {
    return test::DbOneText(*db, std::string("SELECT ") + col + " FROM Tbl_Mail WHERE Id = " + std::to_string(id));
  }
  TMailRequest Req(const std::string& user, std::int64_t id = 0) { return TMailRequest{user, "Name-" + user, id}; }
  std::vector<MailSeen> Sent(std::int32_t ident) {
    std::lock_guard<std::mutex> g(mu);
    std::vector<MailSeen> out;
    for (const MailSeen& s : sent)
      if (s.ident == ident) out.push_back(s);
    return out;
  }
  std::vector<MailSeen> Queued() {
    std::lock_guard<std::mutex> g(mu);
    return queued;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(mu);
    sent.clear();
    queued.clear();
    queuedFlags.clear();
  }

  test::TempDir dir;
  test::FakeClock clock;
  TDbMails mails;
  std::unique_ptr<TDbThread> db;
  std::mutex mu;
  std::set<std::string> online;
  bool refuseQueue = false;
  std::vector<MailSeen> sent, queued;
  std::vector<std::int32_t> queuedFlags;
};

const std::string kCoins = R"([{"Index":30,"Count":500}])";

TEST_P(MailStoreDb, PruningAtAThousandRowsKeepsWholeItemMailAndWaitingAttachments) {
  // Rows 1 and 2: a whole-item mail and a waiting attachment; row 3 an
  // attachment already taken; then plain mail up to 1,000 (one deleted).
  const std::int64_t whole = Add("u1", kMailKindWholeItem, R"([{"Index":3001}])");
  const std::int64_t waiting = Add("u1", 5, kCoins);
  const std::int64_t taken = Add("u1", 5, kCoins);
  db->Exec("UPDATE Tbl_Mail SET RecvFlag = 1 WHERE Id = " + std::to_string(taken), {});
  db->InTransaction([&](TDbThread& t) {
    for (int i = 3; i < 1000; ++i)
      t.Exec("INSERT INTO Tbl_Mail (Type, UserID, Item, ReadFlag, RecvFlag, Deleted, dCreateTime) "
             "VALUES (1, 'u1', '', 0, 1, ?, '2026-01-01 00:00:00')",
             {SqlInt(i == 10 ? 1 : 0)});
    return TSqlStatus::Ok;
  });
  ASSERT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = 'u1'"), "1000");
  const std::int64_t fourth = taken + 1;
  Add("u1", 1);
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = 'u1'"), "1000");
  EXPECT_EQ(Col(taken, "Id"), "<none>");  // the oldest prunable row
  for (std::int64_t id : {whole, waiting, fourth}) EXPECT_EQ(Col(id, "Id"), std::to_string(id));
  Add("u1", 1);
  EXPECT_EQ(Col(fourth, "Id"), "<none>");
  EXPECT_EQ(Col(whole, "Id"), std::to_string(whole));
  EXPECT_EQ(Col(waiting, "Id"), std::to_string(waiting));

  // Only rows that may not go: nothing is removed and the count grows.
  db->Exec("DELETE FROM Tbl_Mail WHERE Type < 9999 AND Id <> ?", {SqlInt(waiting)});
  db->InTransaction([&](TDbThread& t) {
    for (int i = 0; i < 998; ++i)
      t.Exec("INSERT INTO Tbl_Mail (Type, UserID, Item, RecvFlag) VALUES (9999, 'u1', '[{}]', 0)", {});
    return TSqlStatus::Ok;
  });
  Add("u1", 1);
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = 'u1'"), "1001");
}

// The take's second step: the requester's own waiting row is marked once;
// another user's row, or one marked already, stays as it is.
TEST_P(MailStoreDb, AnAttachmentIsMarkedTakenOnceForItsOwnUser) {
  const std::int64_t mine = Add("u1", 5, kCoins);
  const std::int64_t theirs = Add("u2", 5, kCoins);
  std::int64_t changed = 0;
  EXPECT_EQ(MailStoreMarkTaken(*db, mine, "u1", changed), TSqlStatus::Ok);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(MailStoreMarkTaken(*db, mine, "u1", changed), TSqlStatus::Ok);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(MailStoreMarkTaken(*db, theirs, "u1", changed), TSqlStatus::Ok);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(Col(mine, "RecvFlag"), "1");
  EXPECT_EQ(Col(mine, "ReadFlag"), "1");
  EXPECT_EQ(Col(theirs, "RecvFlag"), "0");
}

TEST_P(MailStoreDb, HashRecipientsAreFoundByCharacterNameOrDropped) {
  db->Exec("INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER) VALUES ('u9', 'Alice')", {});
  Add("#Alice", 1);
  Add("#Nobody", 1);
  Add("#", 1);  // a lone "#" is a user id as it stands
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = 'u9'"), "1");
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE UserID LIKE '%Nobody%'"), "0");
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = '#'"), "1");
  EXPECT_EQ(Col(Add("u1", 1), "RecvFlag"), "1");     // no attachment: nothing waits
  EXPECT_EQ(Col(Add("u1", 1, kCoins), "RecvFlag"), "0");
}

TEST_P(MailStoreDb, TheUnreadNoticeLooksAtTheNewestHundredRows) {
  struct Case {
    int readNewest;  // how many of the newest rows are read
    bool notice;
  };
  for (const Case c : {Case{99, true}, Case{100, false}, Case{0, true}}) {
    SCOPED_TRACE(c.readNewest);
    db->Exec("DELETE FROM Tbl_Mail", {});
    Clear();
    for (int i = 0; i < 101; ++i) {
      clock.Advance(1000);
      Add("u1", 1);
    }
    // The oldest row stays unread; the newest readNewest rows are read.
    db->Exec("UPDATE Tbl_Mail SET ReadFlag = 1 WHERE Id IN (SELECT Id FROM Tbl_Mail ORDER BY Id DESC LIMIT ?)",
             {SqlInt(c.readNewest)});
    ASSERT_EQ(MailStoreQuery(*db, hooks(), Req("u1"), true), TSqlStatus::Ok);
    EXPECT_EQ(Sent(SM_NEWMAIL).size(), c.notice ? 1u : 0u);
    EXPECT_TRUE(Sent(SM_QUERYMAIL).empty());
  }
}

TEST_P(MailStoreDb, TheListShowsTheNewestFirstWithItemDetailsOnlyForArrays) {
  Add("u1", 1, "", "plain");
  clock.Advance(2000);
  Add("u1", 2, "not an array", "broken");
  clock.Advance(2000);
  Add("u1", 3, kCoins, "coins");
  Add("u2", 3, kCoins, "other player's");
  test::CaptureLog log;
  ASSERT_EQ(MailStoreQuery(*db, hooks(), Req("u1"), false), TSqlStatus::Ok);
  const auto s = Sent(SM_QUERYMAIL);
  ASSERT_EQ(s.size(), 1u);
  const nlohmann::json list = nlohmann::json::parse(s[0].item);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["sLable"], "coins");
  EXPECT_EQ(list[0]["sChrName"], "Name-u1");
  EXPECT_EQ(list[0]["sItem"], nlohmann::json::parse(kCoins));
  EXPECT_EQ(list[0]["sItemDetail"], nlohmann::json::array());
  EXPECT_EQ(list[1]["sLable"], "broken");
  EXPECT_FALSE(list[1].contains("sItem"));
  EXPECT_FALSE(list[1].contains("sItemDetail"));
  EXPECT_TRUE(log.Contains("TDbThread.QueryMail Err(not an array)"));
  EXPECT_EQ(list[2]["btRecvFlag"], 1);
  EXPECT_EQ(list[2]["btReadFlag"], 0);
  // An offline requester gets nothing.
  Clear();
  MailStoreQuery(*db, hooks(), Req("u7"), false);
  EXPECT_TRUE(Sent(SM_QUERYMAIL).empty());
}

TEST_P(MailStoreDb, ReadingQueuesTheScriptOnceAndOnlyForTheOwner) {
  const std::int64_t id = Add("u1", 7, "", "hello");
  MailStoreRead(*db, hooks(), Req("u2", id));  // another player's id
  EXPECT_EQ(Col(id, "ReadFlag"), "0");
  EXPECT_TRUE(Queued().empty());
  MailStoreRead(*db, hooks(), Req("u1", id));
  MailStoreRead(*db, hooks(), Req("u1", id));
  const auto q = Queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ident, RM_MAILOP);
  EXPECT_EQ(q[0].a, 7);
  EXPECT_EQ(q[0].b, id);
  EXPECT_EQ(q[0].title, "hello");
  EXPECT_EQ(Col(id, "ReadFlag"), "1");
}

TEST_P(MailStoreDb, DeletingLeavesWaitingAttachmentsAndOtherPlayersRows) {
  const std::int64_t plain = Add("u1", 1);
  const std::int64_t waiting = Add("u1", 1, kCoins);
  const std::int64_t others = Add("u2", 1);
  for (std::int64_t id : {plain, waiting, others}) MailStoreDel(*db, Req("u1", id));
  EXPECT_EQ(Col(plain, "Deleted"), "1");
  EXPECT_EQ(Col(waiting, "Deleted"), "0");
  EXPECT_EQ(Col(others, "Deleted"), "0");

  // Delete all: read rows whose attachment no longer waits.
  const std::int64_t readPlain = Add("u1", 1);
  const std::int64_t unread = Add("u1", 1);
  db->Exec("UPDATE Tbl_Mail SET ReadFlag = 1 WHERE Id IN (?, ?)", {SqlInt(readPlain), SqlInt(waiting)});
  MailStoreDelAll(*db, hooks(), Req("u1"));
  EXPECT_EQ(Col(readPlain, "Deleted"), "1");
  EXPECT_EQ(Col(unread, "Deleted"), "0");
  EXPECT_EQ(Col(waiting, "Deleted"), "0");
  EXPECT_EQ(Sent(SM_MAILRESPONSE).size(), 1u);
}

// A take hands the list over to its owner only and leaves the row waiting:
// the record that takes it marks it once stored (its move), so a take the
// player never got leaves nothing to put back.
TEST_P(MailStoreDb, TakingOneHandsTheListOverToItsOwnerOnlyAndLeavesTheRowWaiting) {
  const std::int64_t id = Add("u1", 4, kCoins, "gift");
  const std::int64_t broken = Add("u1", 4, "{\"Index\":30}");
  const std::int64_t empty = Add("u1", 4, "[]");
  MailStoreTakeOne(*db, hooks(), Req("u2", id));
  EXPECT_TRUE(Queued().empty());
  for (std::int64_t other : {broken, empty}) MailStoreTakeOne(*db, hooks(), Req("u1", other));
  EXPECT_TRUE(Queued().empty());

  // The player is gone when the hand-over is queued: the attachment waits.
  refuseQueue = true;
  MailStoreTakeOne(*db, hooks(), Req("u1", id));
  EXPECT_EQ(Col(id, "RecvFlag"), "0");
  refuseQueue = false;
  TMailRequest r = Req("u1", id);
  r.nFlags = kMailTakeAuto;
  MailStoreTakeOne(*db, hooks(), r);
  const auto q = Queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ident, RM_THR_GETMAIL);
  EXPECT_EQ(q[0].a, 4);
  EXPECT_EQ(q[0].title, "gift");
  EXPECT_EQ(q[0].item, kCoins);
  EXPECT_EQ(queuedFlags, std::vector<std::int32_t>{kMailTakeAuto});
  EXPECT_EQ(Col(id, "RecvFlag"), "0");
  EXPECT_TRUE(Sent(SM_MAILGETITEM).empty());  // the move answers once the row is marked
}

TEST_P(MailStoreDb, TakingAllHandsOverTheNewestHundredAndMarksOnlyThePlainOnesRead) {
  struct Case {
    const char* name;
    int plainUnread, attachments;
    bool answer;  // at once: only read marks were made
  };
  for (const Case c : {Case{"nothing", 0, 0, false}, Case{"plain only", 2, 0, true}, Case{"both", 1, 3, false},
                       Case{"over a hundred", 0, 102, false}}) {
    SCOPED_TRACE(c.name);
    db->Exec("DELETE FROM Tbl_Mail", {});
    Clear();
    std::vector<std::int64_t> plain, att;
    Add("u1", 2, "no array");  // waits; never handed over
    for (int i = 0; i < c.plainUnread; ++i) plain.push_back(Add("u1", 1));
    // Equal creation times: the ids decide, nothing is handed twice.
    for (int i = 0; i < c.attachments; ++i) att.push_back(Add("u1", 2, kCoins));
    Add("u2", 2, kCoins);
    ASSERT_EQ(MailStoreTakeAll(*db, hooks(), Req("u1")), TSqlStatus::Ok);
    for (std::int64_t id : plain) EXPECT_EQ(Col(id, "ReadFlag"), "1");
    const auto q = Queued();
    const std::size_t handed = std::min<std::size_t>(att.size(), kMailListRows);
    EXPECT_EQ(q.size(), handed);
    // Every row still waits: each is marked by the move of the record that takes it.
    EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE RecvFlag = 1 AND Item <> ''"), "0");
    std::set<std::int64_t> ids;
    for (const MailSeen& s : q) ids.insert(s.b);
    EXPECT_EQ(ids.size(), handed);
    if (att.size() > kMailListRows) {  // the newest hundred: the two oldest are not handed over
      EXPECT_EQ(ids.count(att[0]), 0u);
      EXPECT_EQ(ids.count(att[1]), 0u);
    }
    for (std::int32_t f : queuedFlags) EXPECT_EQ(f, kMailTakeAll);
    const auto ok = Sent(SM_MAILGETITEM);
    ASSERT_EQ(ok.size(), c.answer ? 1u : 0u);
    if (c.answer) EXPECT_EQ(ok[0].a, 2);
  }
}

TEST_P(MailStoreDb, PostedMailsAndRequestsRunOnTheWorker) {
  auto* m = new TMailInfo{3, "u1", "s", "posted", "", kCoins};
  db->PostMsg(TM_ADDMAIL, 0, m);
  for (int i = 0; i < 2000 && mails.Count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  mails.WriteQueued(*db);  // the tick's step, as the worker runs it
  ASSERT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail"), "1");
  db->PostMsg(TM_QUERYNEWMAIL, 0, new TMailRequest{"u1", "N", 0});
  db->PostMsg(TM_GETMAILALLITEM, 0, new TMailRequest{"u1", "N", 0});
  for (int i = 0; i < 2000 && Queued().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Sent(SM_NEWMAIL).size(), 1u);
  ASSERT_EQ(Queued().size(), 1u);
  EXPECT_EQ(Queued()[0].item, kCoins);
  // A player whose record notes no moves has its take marked at once.
  db->PostMsg(static_cast<std::uint32_t>(kMailMarkTakenRequest), 0,
              new TMailRequest{"u1", "N", Queued()[0].b, kMailTakeAll});
  for (int i = 0; i < 2000 && Sent(SM_MAILGETITEM).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(Sent(SM_MAILGETITEM).size(), 1u);
  EXPECT_EQ(Sent(SM_MAILGETITEM)[0].a, 2);
  EXPECT_EQ(Col(Queued()[0].b, "RecvFlag"), "1");
}

INSTANTIATE_TEST_SUITE_P(Backends, MailStoreDb, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

}  // namespace
}  // namespace quarn
