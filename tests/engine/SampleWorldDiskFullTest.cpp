// The sample world on a full disk: every file of the server process (its
// log files and its game database) refuses to grow while players act.
// The world keeps running, the outage is named once per file kind in the
// error log, nothing a player was told was saved is lost, and everything
// held meanwhile is written once space returns.
//
// The full disk is a file-size limit of 0 bytes set on the running server
// from outside (prlimit): each write to a file then fails with EFBIG, as a
// full disk fails with ENOSPC; raising the limit again is space returning.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

std::string DiskFullDbText(const std::filesystem::path& dir, const std::string& sql) {
  return GameDbText(dir, sql, false);
}

// Sets the soft file-size limit of another process of this user (at most
// its hard limit).
bool SetFileSizeLimit(pid_t pid, rlim_t bytes) {
  rlimit now{};
  if (::prlimit(pid, RLIMIT_FSIZE, nullptr, &now) != 0) return false;
  now.rlim_cur = std::min(bytes, now.rlim_max);
  return ::prlimit(pid, RLIMIT_FSIZE, &now, nullptr) == 0;
}

// The error log's lines without their stamps, in order.
std::vector<std::string> ErrorLines(const SampleWorld& w) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto& f : std::filesystem::directory_iterator(w.dir / "Log", ec)) {
    if (f.path().filename().string().rfind("error_", 0) != 0) continue;
    std::istringstream in(w.dir.Read(std::filesystem::relative(f.path(), w.dir.path()).string()));
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.empty()) continue;
      const std::size_t stamp = l[0] == '[' ? l.find("] ") : std::string::npos;
      lines.push_back(stamp == std::string::npos ? l : l.substr(stamp + 2));
    }
  }
  return lines;
}

class SampleWorldDiskFull : public SampleWorldE2E {
 protected:
  // Asks the guide to note the 7 (a saved script variable); true once the
  // dialog closed, the player's sign that it was done.
  bool NoteAtTheGuide() {
    std::int32_t guide = 0;
    if (!AwaitNpcAt(22, 22, "向导", guide)) return false;
    const std::string index = std::to_string(guide);
    const std::size_t said = got.size();
    SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
    if (!Await([guide, said](const std::vector<WorldMsg>& v) {
          for (std::size_t i = said; i < v.size(); ++i)
            if (v[i].head.Ident == SM_MERCHANTSAY && v[i].head.Recog == guide &&
                v[i].text.find("@remember") != std::string::npos)
              return true;
          return false;
        }))
      return false;
    const std::size_t closed = got.size();
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@remember\"}");
    return Await([closed](const std::vector<WorldMsg>& v) {
      for (std::size_t i = closed; i < v.size(); ++i)
        if (v[i].head.Ident == SM_MERCHANTDLGCLOSE) return true;
      return false;
    });
  }
};

TEST_F(SampleWorldDiskFull, TheWorldRunsOnSaysSoOnceAndWritesWhatWasHeldWhenSpaceReturns) {
  const auto note = [&] {
    return DiskFullDbText(world.dir.path(),
                          "SELECT FLD_VAR_VALUE FROM TBL_VAR WHERE FLD_USERID = 'u1' AND FLD_VAR_NAME = 'T7'");
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 20, 20)) << Dump() << world.Logs();

  ASSERT_TRUE(SetFileSizeLimit(server->Pid(), 0));  // the disk is full
  ASSERT_TRUE(NoteAtTheGuide()) << Dump();
  // The world runs on: the player walks, and quits with a save.
  ASSERT_TRUE(Step(21, 20, DirOf(1, 0))) << Dump();
  ASSERT_TRUE(Step(21, 21, DirOf(0, 1))) << Dump();
  const int saves = world.db.QuitSaveCount("u1");
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") > saves; })) << Dump();
  // A new log-in of the same character works on the full disk.
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 8, 11, 21, 21)) << Dump();
  EXPECT_EQ(note(), "<none>");  // nothing reached the file yet

  ASSERT_TRUE(SetFileSizeLimit(server->Pid(), RLIM_INFINITY));  // space returns
  ASSERT_TRUE(WaitUntil([&] { return note() == "7"; })) << note();
  server->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(server->WaitExit(status, 120s));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(note(), "7");
  // Said once, not once a period: no line of the error log repeats. The
  // kit's log-in tries again until the session server's admission has
  // reached the server, and each try before it is refused with its own
  // line; on a loaded machine both log-ins can have one: those lines tell
  // of separate events, not of the full disk, and are not counted.
  const std::vector<std::string> lines = ErrorLines(world);
  std::map<std::string, int> seen;
  for (const std::string& l : lines)
    if (l.rfind("GetSession Fail", 0) != 0) ++seen[l];
  for (const auto& [line, n] : seen) EXPECT_EQ(n, 1) << line;
  for (const std::string& l : lines) EXPECT_EQ(l.find(": Success"), std::string::npos) << l;
  // An outage the game database worker logged has its end logged too.
  const auto has = [&](const char* what) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  EXPECT_EQ(has("game database: the connection is lost"), has("game database: the connection is back"));
}

}  // namespace
}  // namespace quarn::test
