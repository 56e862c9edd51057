// The links around the running sample world failing under its players:
// the gate connection drops and comes back (a gate flap), and the session
// server goes away and comes back. The database server double answers no
// save, as the database-server protocol defines none: nothing may wait for
// an answer that never comes.
#include <gtest/gtest.h>

#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldLinkOutage = SampleWorldE2E;

struct Walker {
  const char* uid;
  const char* acc;
  const char* name;
  int session;
  int sockBase;
  int x, y;  // where it enters; it walks one cell east
};
constexpr Walker kWalkers[] = {{"w1", "acc1", "Walker", 7, 1, 20, 20}, {"w2", "acc2", "Runner", 8, 100, 20, 22}};

// The cell the player's log-on placed it on (SM_LOGON of its connection).
bool LoggedOnAt(const std::vector<WorldMsg>& got, std::size_t from, std::int32_t sock, int x, int y) {
  for (std::size_t i = from; i < got.size(); ++i)
    if (got[i].head.Ident == SM_LOGON && got[i].socket == sock) return got[i].head.Param == x && got[i].head.Tag == y;
  return false;
}

TEST_F(SampleWorldLinkOutage, AGateFlapSavesAndClosesEachPlayerOnceAndTheyLogInAgainAtOnce) {
  world.db.SetAckSaves(false);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  for (const Walker& w : kWalkers) {
    SCOPED_TRACE(w.uid);
    ASSERT_TRUE(EnterAs(w.uid, w.acc, w.name, w.session, w.sockBase, w.x, w.y)) << Dump() << world.Logs();
    ASSERT_TRUE(Step(w.x + 1, w.y, DirOf(1, 0))) << Dump() << world.Logs();
  }
  // The gate goes with both players on it: each is saved where it walked
  // to, once, and leaves the world.
  gate.Close();
  for (const Walker& w : kWalkers) {
    SCOPED_TRACE(w.uid);
    ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount(w.uid) >= 1; })) << world.Logs();
    THumData saved;
    ASSERT_TRUE(world.db.SavedRecord(w.uid, saved));
    EXPECT_EQ(saved.wCurX, w.x + 1);
    EXPECT_EQ(saved.wCurY, w.y);
  }

  // The gate is back and the players log in again at once (new sessions):
  // each comes back where its quit save left it, and no second quit save
  // came (the old player was gone, not kicked out again).
  ASSERT_TRUE(gate.Connect(static_cast<std::uint16_t>(world.gatePort)));
  std::int32_t firstSock = 0;
  for (const Walker& w : kWalkers) {
    SCOPED_TRACE(w.uid);
    const std::size_t from = got.size();
    ASSERT_TRUE(EnterStored(w.uid, w.acc, w.session + 10, w.sockBase + 50)) << Dump() << world.Logs();
    EXPECT_TRUE(LoggedOnAt(got, from, sock, w.x + 1, w.y)) << Dump();
    EXPECT_EQ(world.db.QuitSaveCount(w.uid), 1);
    if (firstSock == 0) firstSock = sock;
  }
  // And they play on: a step from where they came back.
  sock = firstSock;
  ASSERT_TRUE(Step(kWalkers[0].x + 2, kWalkers[0].y, DirOf(1, 0))) << Dump() << world.Logs();
}

// A login whose record comes after its gate went: the player made for it
// has no connection to play on. It must not stay in the world: it is saved
// and closed, and the character logs in again through the gate that came
// back.
TEST_F(SampleWorldLinkOutage, ALoginLoadedAfterItsGateWentLeavesNoPlayerBehind) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  THumData rec = MakeHumRecord("w3", "acc3", "Late");
  rec.sCurMap.Set("0");
  rec.wCurX = 20;
  rec.wCurY = 20;
  rec.Abil.Level = 5;
  rec.Abil.HP = 60;
  rec.Abil.MaxHP = 60;
  world.db.PutRecord(rec);
  world.db.SetSwallow(true);  // the load stays unanswered for now
  world.ids.Admit("acc3", 9, "127.0.0.1");
  const std::string login = "#1*#acc3/w3/w3/9/20240101/a/b/c/0/1/0!" + std::string(1, '\0');
  // The admission reaches the server some time later; each try before it
  // is refused, so each comes on a new connection.
  bool loading = false;
  for (int i = 0; i < 40 && !loading; ++i) {
    gate.SendFrame(GM_OPEN, 400 + i, std::string("127.0.0.1") + '\0');
    gate.SendFrame(GM_DATA, 400 + i, login);
    loading = WaitUntil([&] { return world.db.SwallowedLoadCount() > 0; }, 500);
  }
  ASSERT_TRUE(loading || WaitUntil([&] { return world.db.SwallowedLoadCount() > 0; })) << world.Logs();
  gate.Close();
  world.db.SetSwallow(false);
  world.db.SendLoadReply(rec);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("w3") >= 1; })) << world.Logs();

  ASSERT_TRUE(gate.Connect(static_cast<std::uint16_t>(world.gatePort)));
  ASSERT_TRUE(EnterStored("w3", "acc3", 19, 500)) << Dump() << world.Logs();
  EXPECT_EQ(world.db.QuitSaveCount("w3"), 1);
}

TEST_F(SampleWorldLinkOutage, TheSessionServerGoingAwayKeepsThePlayersInTheWorld) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  const Walker& w = kWalkers[0];
  ASSERT_TRUE(EnterAs(w.uid, w.acc, w.name, w.session, w.sockBase, w.x, w.y)) << Dump() << world.Logs();
  const std::int32_t first = sock;
  const int accepted = world.ids.Accepted();
  world.ids.DropClient();
  // The player plays on while the session server is away.
  ASSERT_TRUE(Step(w.x + 1, w.y, DirOf(1, 0))) << Dump() << world.Logs();
  // The link comes back, and a new admission logs another player in.
  ASSERT_TRUE(WaitUntil([&] { return world.ids.Accepted() > accepted && world.ids.HasClient(); })) << world.Logs();
  const Walker& other = kWalkers[1];
  ASSERT_TRUE(EnterAs(other.uid, other.acc, other.name, other.session, other.sockBase, other.x, other.y))
      << Dump() << world.Logs();
  // Nobody was saved as leaving, and the first player still walks.
  EXPECT_EQ(world.db.QuitSaveCount(w.uid), 0);
  sock = first;
  ASSERT_TRUE(Step(w.x + 2, w.y, DirOf(1, 0))) << Dump() << world.Logs();
  EXPECT_EQ(world.db.QuitSaveCount(w.uid), 0);
  // It leaves: saved once as leaving.
  gate.SendFrame(GM_CLOSE, first);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount(w.uid) >= 1; })) << world.Logs();
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord(w.uid, saved));
  EXPECT_EQ(saved.wCurX, w.x + 2);
}

}  // namespace
}  // namespace quarn::test
