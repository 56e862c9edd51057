// The worker's mail queue: request 1018, the tick's newest-first writes
// through the mail store, a lost connection keeping the rest in order and
// a refused mail costing only itself.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbMails.h"
#include "database/worker/DbThread.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

TEST(DbMails, QueuedMailsAreWrittenNewestFirstAndKeptWhileTheConnectionIsDown) {
  test::TempDir dir;
  test::CaptureLog log;
  TDbMails mails;
  auto db = test::StartTestDb(test::DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(),
                              [&](TDbThread& t) { mails.Install(t); });
  auto post = [&](const char* user, std::uint64_t l = 0) {
    auto* m = new TMailInfo;
    m->sUserID = user;
    db->PostMsg(TM_ADDMAIL, l, m);
  };
  post("a");
  post("b");
  post("ignored", 1);
  post("c");
  // Without the mail store the mails wait.
  for (int i = 0; i < 1000 && mails.Count() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(mails.Count(), 3u);
  EXPECT_TRUE(log.Contains("lParam 1 was ignored"));
  // The rest runs the queue by hand, without the worker's ticks beside it
  // (its last pass at the end still finds no mail store).
  db->Stop();
  mails.WriteQueued(*db);
  EXPECT_EQ(mails.Count(), 3u);
  EXPECT_TRUE(log.Contains("mail store is not installed"));

  std::vector<std::string> written;
  std::string lostOn = "b", refuse = "c";
  mails.SetWriter([&](TDbThread&, const TMailInfo& m) {
    if (m.sUserID == lostOn) return TSqlStatus::Lost;
    if (m.sUserID == refuse) return TSqlStatus::Refused;
    written.push_back(m.sUserID);
    return TSqlStatus::Ok;
  });
  mails.WriteQueued(*db);  // c refused, b lost: a and b wait
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(mails.Count(), 2u);
  EXPECT_TRUE(log.Contains("the mail to c was refused"));
  mails.Add(std::make_unique<TMailInfo>(TMailInfo{0, "d"}));
  lostOn.clear();
  mails.WriteQueued(*db);
  EXPECT_EQ(written, (std::vector<std::string>{"d", "b", "a"}));
  EXPECT_EQ(mails.Count(), 0u);
}

}  // namespace
}  // namespace quarn
