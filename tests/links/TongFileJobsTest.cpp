// The file service's exchanges against loopback services: plain http on
// the service's ports, and redirects that keep to the service's host.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "links/tong/TongFileJobs.h"
#include "services/web/HttpEx.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

constexpr std::int32_t kJobsGame = 23;
constexpr std::int32_t kJobsServer = 17;

// Collects the results the exchanges hand on.
class TongJobsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    jobs.Stop();
    SetHttpCaFile({});
  }

  TTongJobSpec Download(const std::string& host, int port, const std::string& file) {
    TTongJobSpec s;
    s.FType = TTongJobKind::Download;
    s.sHost = host;
    s.nPort = port;
    s.FnGameID = kJobsGame;
    s.FnServerID = kJobsServer;
    s.FsFileName = file;
    s.sLocalPath = (dir / "local.txt").string();
    s.FsSFileName = "local.txt";
    return s;
  }
  static std::string Path(const std::string& file) {
    return "/TelorLoad/" + std::to_string(kJobsGame) + "/" + std::to_string(kJobsServer) + "/" + file;
  }
  // Runs one download to its end; its result code.
  std::int32_t Run(const TTongJobSpec& spec) {
    const std::size_t before = Count();
    EXPECT_TRUE(jobs.Start(spec));
    std::unique_lock<std::mutex> g(mu);
    EXPECT_TRUE(cv.wait_for(g, std::chrono::seconds(60), [&] { return codes.size() > before; }));
    return codes.size() > before ? codes.back() : -1;
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> g(mu);
    return codes.size();
  }

  test::TempDir dir;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::int32_t> codes;
  TTongFileJobs jobs{[this](std::uint32_t, std::uint64_t, TFileState* rec) {
    std::unique_ptr<TFileState> own(rec);
    std::lock_guard<std::mutex> g(mu);
    codes.push_back(own->nCode);
    cv.notify_all();
  }};
};

// The exchange goes over plain http at once: the service's port is never
// greeted with a TLS handshake first.
TEST_F(TongJobsTest, ExchangesArePlainHttpWithoutATlsAttempt) {
  test::THttpTestServer plain;
  plain.On(Path("a.txt"), test::THttpTestReply::Body("script text"));
  dir.Write("local.txt", "old");
  EXPECT_EQ(Run(Download("127.0.0.1", plain.Port(), "a.txt")), kTongDownSaved);
  EXPECT_EQ(dir.Read("local.txt"), "script text");
  EXPECT_EQ(plain.TlsGreetings(), 0u);
  ASSERT_EQ(plain.RequestCount(), 1u);
  EXPECT_EQ(plain.Requests()[0].sPath, Path("a.txt"));
}

// A redirect within the service is followed; one to another host (another
// port included) is not: nothing is asked of it and the file stays.
TEST_F(TongJobsTest, RedirectsKeepToTheServicesHost) {
  test::THttpTestServer service;
  test::THttpTestServer elsewhere;
  elsewhere.On(Path("c.txt"), test::THttpTestReply::Body("foreign script"));
  elsewhere.On(Path("moved.txt"), test::THttpTestReply::Body("foreign script"));
  test::THttpTestReply away;
  away.sLocation = elsewhere.BaseUrl() + Path("c.txt");
  service.On(Path("c.txt"), away);
  test::THttpTestReply awayByName;
  awayByName.sLocation = "http://localhost:" + std::to_string(elsewhere.Port()) + Path("moved.txt");
  service.On(Path("d.txt"), awayByName);
  test::THttpTestReply within;
  within.sLocation = Path("moved.txt");
  service.On(Path("e.txt"), within);
  service.On(Path("moved.txt"), test::THttpTestReply::Body("moved script"));

  dir.Write("local.txt", "old");
  EXPECT_EQ(Run(Download("127.0.0.1", service.Port(), "c.txt")), kTongDownFailed);
  EXPECT_EQ(Run(Download("127.0.0.1", service.Port(), "d.txt")), kTongDownFailed);
  EXPECT_EQ(dir.Read("local.txt"), "old");
  EXPECT_EQ(elsewhere.RequestCount(), 0u);

  EXPECT_EQ(Run(Download("127.0.0.1", service.Port(), "e.txt")), kTongDownSaved);
  EXPECT_EQ(dir.Read("local.txt"), "moved script");
}

}  // namespace
}  // namespace quarn
