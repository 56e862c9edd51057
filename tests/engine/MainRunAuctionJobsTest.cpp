// The main loop's auction jobs (1115 to 1119, 1126) reach the installed
// auction house with their record, or free it and say once that there is
// none; the jobs of owners not built yet do nothing. None of them reaches
// the cross-server link's end any more.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/StartupPartsDouble.h"
#include "engine/startup/MainRunThread.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

std::atomic<int> g_AuctionJobRecordsAlive{0};

struct AuctionJobRecord final : TMainLoopRecord {
  explicit AuctionJobRecord(int v) : value(v) { ++g_AuctionJobRecordsAlive; }
  ~AuctionJobRecord() override { --g_AuctionJobRecordsAlive; }
  int value;
};

struct AuctionJobRun {
  test::PartsDouble p;
  TMainRunThread run{p.parts, [] {
                       TMainRunThread::THooks h;
                       h.SendHeartbeat = [] {};
                       h.UsedMemory = [] { return std::uint64_t{0}; };
                       h.ServerType = [] { return 0; };
                       return h;
                     }()};
};

constexpr std::int32_t kAuctionJobs[] = {TM_QUERY_SELFPAIMAI, TM_GETPAIMAIITEM, TM_BACKPAIMAIITEM,
                                          TM_READDPAIMAI,      TM_ADDPAIMAIITEM, TM_JOINPAIMAI};
constexpr std::int32_t kOwnerlessJobs[] = {TM_OTHERMSG,        TM_RECHARGECONFIG,       TM_DISABLEPLAYER,
                                            TM_GAMEWENDRIXTILE, TM_GAMEWENDRIXTILECLOSE, TM_POSTGIFTTYPE};

TEST(MainRunAuctionJobs, ReachTheAuctionHouseWithTheirRecords) {
  std::mutex mu;
  std::vector<std::pair<std::uint32_t, int>> seen;
  SetMainLoopAuctionJob([&](std::uint32_t w, std::uint64_t l, std::unique_ptr<TMainLoopRecord> rec) {
    std::lock_guard<std::mutex> g(mu);
    auto* r = dynamic_cast<AuctionJobRecord*>(rec.get());
    seen.emplace_back(w, r ? r->value + static_cast<int>(l) : -1);
  });
  {
    AuctionJobRun r;
    r.run.StartRun();
    int n = 0;
    for (std::int32_t id : kAuctionJobs) r.run.PostMsg(id, 1, new AuctionJobRecord(++n * 10));
    for (std::int32_t id : kOwnerlessJobs) r.run.PostMsg(id, 0);
    r.run.Stop();
    EXPECT_LT(r.p.trail.IndexOf("Links.KuafuEnd"), 0);
  }
  SetMainLoopAuctionJob({});
  std::vector<std::pair<std::uint32_t, int>> want;
  int n = 0;
  for (std::int32_t id : kAuctionJobs) want.emplace_back(id, ++n * 10 + 1);
  EXPECT_EQ(seen, want);
  EXPECT_EQ(g_AuctionJobRecordsAlive.load(), 0);
}

TEST(MainRunAuctionJobs, WithoutAnAuctionHouseTheRecordsAreFreedAndTheLackSaidOnce) {
  test::CaptureLog log;
  {
    AuctionJobRun r;
    r.run.StartRun();
    for (std::int32_t id : kAuctionJobs) r.run.PostMsg(id, 0, new AuctionJobRecord(1));
    r.run.PostMsg(TM_JOINPAIMAI, 0, nullptr);
    r.run.Stop();
    EXPECT_LT(r.p.trail.IndexOf("Links.KuafuEnd"), 0);
  }
  EXPECT_EQ(g_AuctionJobRecordsAlive.load(), 0);
  int said = 0;
  for (const auto& l : log.Lines())
    if (l.text.find("auction house") != std::string::npos) ++said;
  EXPECT_LE(said, 1);  // once per process: another test may have said it first
}

// A record handed over once the stop has begun is freed at once instead of
// lying in the queue of a loop that reads it no more; one handed over
// before still reaches its job.
TEST(MainRunAuctionJobs, RecordsHandedOverOnceTheStopHasBegunAreFreed) {
  std::atomic<int> seen{0};
  SetMainLoopAuctionJob([&](std::uint32_t, std::uint64_t, std::unique_ptr<TMainLoopRecord>) { ++seen; });
  {
    AuctionJobRun r;
    r.run.StartRun();
    EXPECT_TRUE(r.run.TakesRecords());
    EXPECT_TRUE(r.run.PostRecord(TM_JOINPAIMAI, 0, std::make_unique<AuctionJobRecord>(1)));
    r.run.Stop();
    EXPECT_FALSE(r.run.TakesRecords());
    EXPECT_FALSE(r.run.PostRecord(TM_JOINPAIMAI, 0, std::make_unique<AuctionJobRecord>(2)));
    EXPECT_EQ(g_AuctionJobRecordsAlive.load(), 0);
  }
  SetMainLoopAuctionJob({});
  EXPECT_EQ(seen.load(), 1);
}

}  // namespace
}  // namespace quarn
