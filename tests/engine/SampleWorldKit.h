// The sample world end to end: the built server started on a copy of
// sample/ with the database-server and session-server doubles, and a client
// speaking to it through the gate double. Shared by the end-to-end test
// files of the sample world (one file per topic).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/records/HumData.h"
#include "foundation/wire/GameMsgObjs.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/ServerProcess.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"

namespace quarn {
class THumanDBExtObj;
}

namespace quarn::test {

inline constexpr int kWorldWaitMs = 30000;

struct WorldMsg {
  std::int32_t socket = 0;
  TDefaultMessage head{};
  std::string text;
  std::string raw;  // the body as sent (binary records come uncoded)
  std::string sockets;  // an area frame's receivers, "/s1/s2"; empty otherwise
  // A frame to that connection, or an area frame it is one receiver of.
  bool To(std::int32_t nSocket) const;
};

// A ground item shown to the client (SM_ITEMSHOW record).
struct GroundItem {
  std::int64_t id = 0;
  int x = 0, y = 0;
  std::string name;
};

// The records of a "/"-separated list of coded ground items.
std::vector<GroundItem> GroundItems(std::string_view coded);
// The ground items of an SM_ITEMSHOW message.
std::vector<GroundItem> ShownItems(const WorldMsg& m);

// The sample's potion (cfg_item.xls).
inline constexpr int kPotionIndex = 2;

// A record change that puts one stack of the potion into the bag (server 1).
std::function<void(THumData&)> PotionsInTheBag(std::int64_t makeIndex, int count);

// The description record (1,818 bytes) that follows SM_TURN, read as its
// bytes: it starts with the creature's identity; byte 53 is 1 for a player,
// bytes 51-52 hold the race (10 for an NPC), 299 the name line.
inline constexpr std::size_t kDescBytes = 1818;
bool IsDescAt(const WorldMsg& m, int x, int y);
int DescRace(const WorldMsg& m);
std::string DescName(const WorldMsg& m);
// An appear message (SM_TURN) of a monster standing at (x, y).
bool IsMonsterAt(const WorldMsg& m, int x, int y);
// An appear message of an NPC standing at (x, y).
bool IsNpcAt(const WorldMsg& m, int x, int y);
// The direction of a one-cell step: 0 north, then clockwise.
int DirOf(int dx, int dy);
// A stand-in's "not present" line in the logs that names `word`. Log lines
// of the real subsystem may name the same classes (a stored record dropped
// because its owner left under load, say) and do not count.
bool StandInSpoke(const std::string& logs, std::string_view word);

// The sample copied into a program directory whose peers are the doubles.
struct SampleWorld {
  TempDir dir;
  int gatePort = FreeTcpPort();
  DBServerDouble db;
  SessionServerDouble ids;
  SampleWorld();
  std::string Logs() const;
};

// Runs statements on a sample copy's game database file (its tables made
// first), before its server starts; the first failing one is named.
::testing::AssertionResult SeedGameDbIn(const SampleWorld& w, const std::vector<std::string>& sqls);
// The first column of the first row a query on the game database file in
// `dir` gives: "<none>" without a row, "<no file>" when the file does not
// open, "<error>" when the query fails. `prepare` makes the tables first.
std::string GameDbText(const std::filesystem::path& dir, const std::string& sql, bool prepare = true);

template <class F>
bool WaitUntil(F f, int ms = kWorldWaitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return f();
}

using WorldPred = std::function<bool(const std::vector<WorldMsg>&)>;

class SampleWorldE2E : public ::testing::Test {
 protected:
  // Starts the built server on the sample copy and connects the gate double
  // once the server has linked to both peer doubles; it runs while `server`
  // holds it.
  ::testing::AssertionResult StartWorld(std::optional<ServerProcess>& server);
  // SIGKILL of the running server (nothing of it is saved on the way out);
  // `server` is empty afterwards.
  ::testing::AssertionResult KillWorld(std::optional<ServerProcess>& server);
  // A new server on the same program directory (its game database, logs
  // and settings); the client's frames so far are forgotten.
  ::testing::AssertionResult RestartWorld(std::optional<ServerProcess>& server);
  // Runs statements on the sample copy's game database file (its tables
  // made first), before StartWorld; the first failing one is named.
  ::testing::AssertionResult SeedGameDb(const std::vector<std::string>& sqls);
  // Reads the server's frames until `pred` holds for what the client got.
  bool Await(const WorldPred& pred, int ms = kWorldWaitMs);
  bool AwaitIdent(std::int32_t ident);
  void SendClient(std::int32_t ident, std::int32_t recog, std::int32_t param, std::int32_t tag, const std::string& text);
  void SendWithSeries(std::int32_t ident, std::int32_t recog, std::int32_t tag, std::int32_t series,
                      const std::string& text);
  // The last message of that ident the client got; null when none.
  const WorldMsg* Last(std::int32_t ident) const;
  // Logs "Hero" in at (x, y) of the sample's map; true once the play set-up came.
  bool Enter(int x, int y, const std::function<void(THumData&)>& edit = {});
  // Logs a character in on connections from sockBase up (an onlooker uses
  // other ids than "Hero"); `sock` is its connection afterwards.
  bool EnterAs(const std::string& uid, const std::string& acc, const std::string& name, int session, int sockBase,
               int x, int y, const std::function<void(THumData&)>& edit = {});
  // As EnterAs, with the record the database server double holds for uid
  // (a character coming back loads what its last save left there).
  bool EnterStored(const std::string& uid, const std::string& acc, int session, int sockBase);
  // One step to (x, y) facing dir; a step the server refused (too early)
  // is sent again. The walker gets no answer for a step that was taken:
  // each step is followed by a query the server answers in turn (the
  // player's requests are handled in their order), so a refusal, which
  // comes before that answer, is never missed however late it comes.
  bool Step(int x, int y, int dir);
  // The walk sent once, whatever the answer (a step onto a gate that takes
  // the player away is answered from where it lands); false, with a
  // failure, only when the query behind it goes unanswered.
  bool StepOnce(int x, int y, int dir);
  bool StepOnce(const std::string& user, int x, int y, int dir);
  std::size_t FailCount() const;
  // The last creature the client was shown on (x, y), for a failure's text.
  std::string ShownOn(int x, int y) const;
  // A ground item of that name shown within two cells of (cx, cy).
  static WorldPred Shown(const char* name, int cx, int cy);
  // The NPC shown standing at (x, y) under that name; its number in `id`.
  bool AwaitNpcAt(int x, int y, const std::string& name, std::int32_t& id);
  // The client leaves; true with the extension of its quitting save.
  bool LeaveAndReadSave(THumanDBExtObj& ext);
  std::string Dump() const;

  std::function<void(THumData&)> editRecord;  // changes to the record Enter puts
  std::int32_t sock = 1;                      // the client's connection on the gate
  // Longer than a player's walk interval (at most the creature default,
  // 1400 ms): the next step is sent this long after the server answered
  // the query behind the last one, so it is handled at least this long
  // after that step was.
  static constexpr int kStepPaceMs = 1500;
  SampleWorld world;
  GateDouble gate;
  std::vector<WorldMsg> got;

 private:
  std::map<std::int32_t, std::string> m_socketUser;  // the user id logged in on each connection
  int m_stepQueries = 0;                             // the queries sent behind steps
  std::chrono::steady_clock::time_point m_stepAnswered{};  // when the last one was answered
};

}  // namespace quarn::test
