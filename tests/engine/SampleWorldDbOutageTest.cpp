// The database server goes away for a minute while the sample world runs:
// two players go on walking, trading, dropping and picking up; one of them
// leaves. Every save made meanwhile waits and reaches the database server
// once it is back, in order, each once (the database server double records
// the saves it receives; every save carries the next data version of its
// character, so a lost save is a gap, a repeat a version seen twice). A
// log-in during the outage is dropped when its load times out, and the
// client is told nothing; once the database server is back, log-ins work
// and a character that left during the outage comes back with what its
// quitting save held.
//
// The outage lasts longer than the link's own waits (the five-second load
// time-out, the thirty seconds a connection gets to acknowledge its first
// save) and than the players' periodic save time, so each runs out inside
// it. The server program keeps real time, so the outage is a real minute:
// this file holds this one test, whose share runs beside the others.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kOutage = 63s;
constexpr int kOreIndex = 100;  // the sample's iron ore (cfg_item.xls)
constexpr std::int64_t kTradedPotion = 7001, kDroppedOre = 7002;

// Lines of the logs that end with `tail`.
std::size_t LinesEndingWith(const std::string& logs, const std::string& tail) {
  std::size_t n = 0, start = 0;
  while (start < logs.size()) {
    std::size_t end = logs.find('\n', start);
    if (end == std::string::npos) end = logs.size();
    std::string_view line(logs.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail) ++n;
    start = end + 1;
  }
  return n;
}
std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The item numbers in a saved record's bag (an item that changes hands
// or comes off the ground gets a new make index).
std::vector<int> BagOf(const THumData& saved) {
  THumanDBExtObj ext;
  std::vector<int> out;
  if (ext.Fromstring(saved.AppendString, true) <= 0) return out;
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i)) out.push_back(it->GetwIndex());
  return out;
}

class SampleWorldDbOutage : public SampleWorldE2E {
 protected:
  void SetUp() override {
    // Periodic saves as often as the settings allow: each player in the
    // world makes one during the outage.
    world.dir.Write("!Setup.txt", world.dir.Read("!Setup.txt") + "SaveHumanRcdTime=60000\r\n");
  }
  bool GotOn(std::int32_t socket, std::int32_t ident, int atLeast = 1) {
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::count_if(v.begin(), v.end(), [&](const WorldMsg& m) {
               return m.socket == socket && m.head.Ident == ident;
             }) >= atLeast;
    });
  }
  // Sends a log-in of a session the session server has admitted; true,
  // with its connection, once the server has taken it and queued the
  // character's load (a try that came before the admission is refused and
  // its connection closed: tried again on a new one).
  bool LogInQueued(const std::string& uid, const std::string& acc, int session, int sockBase, std::int32_t& on) {
    const std::string queued = ">>Login: 3 " + acc, refused = "Account: " + acc + ",";
    for (int i = 0; i < 10; ++i) {
      const std::string logs = world.Logs();
      const std::size_t q = LinesEndingWith(logs, queued), r = Occurrences(logs, refused);
      on = sockBase + i;
      gate.SendFrame(GM_OPEN, on, std::string("127.0.0.1") + '\0');
      gate.SendFrame(GM_DATA, on,
                     "#1*#" + acc + "/" + uid + "/" + uid + "/" + std::to_string(session) + "/20240101/a/b/c/0/1/0!" +
                         std::string(1, '\0'));
      bool taken = false;
      WaitUntil([&] {
        const std::string now = world.Logs();
        taken = LinesEndingWith(now, queued) > q;
        return taken || Occurrences(now, refused) > r;
      });
      if (taken) return true;
    }
    return false;
  }
  std::size_t FramesOn(std::int32_t socket) const {
    return static_cast<std::size_t>(
        std::count_if(got.begin(), got.end(), [&](const WorldMsg& m) { return m.socket == socket; }));
  }
  // One step back or forth between two cells of a row.
  bool Pace(int& x, int y) {
    const int to = x == 19 ? 20 : 19;
    if (!Step(to, y, DirOf(to - x, 0))) return false;
    x = to;
    return true;
  }
  // The saves of one character, in the order the database server got them.
  std::vector<DBServerDouble::TSaveSeen> SavesOf(const std::string& uid) const {
    std::vector<DBServerDouble::TSaveSeen> out;
    for (auto& s : world.db.SaveLog())
      if (s.sUserID == uid) out.push_back(s);
    return out;
  }
};

TEST_F(SampleWorldDbOutage, SavesMadeDuringAMinuteWithoutTheDatabaseServerArriveInOrderEachOnce) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  // Hero carries a potion for the trade and an ore to drop; Mate pays gold.
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 21, 20, [](THumData& r) {
    THumanDBExtObj ext;
    for (auto [index, make] : {std::pair<int, std::int64_t>{kPotionIndex, kTradedPotion}, {kOreIndex, kDroppedOre}}) {
      auto item = std::make_unique<TUserItem>();
      item->SetwIndex(index);
      item->ResetMakeIndex(make, 1);
      ext.BagItems.Add(std::move(item));
    }
    r.AppendString = ext.asstring(true);
  })) << world.Logs();
  const std::int32_t hero = sock;
  ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 8, 100, 19, 18, [](THumData& r) { r.MoneyArr[0] = 1000; }))
      << world.Logs();
  const std::int32_t mate = sock;
  int mateX = 19;
  // The third character's record is there; it tries to come in during the outage.
  THumData third = MakeHumRecord("u3", "acc3", "Third");
  third.sCurMap.Set("0");
  third.wCurX = 20;
  third.wCurY = 22;
  third.Abil.Level = 5;
  world.db.PutRecord(third);
  // The sessions of the log-ins during the outage.
  world.ids.Admit("acc3", 9, "127.0.0.1");
  world.ids.Admit("acc", 10, "127.0.0.1");
  ASSERT_TRUE(world.db.SaveLog().empty());

  world.db.SetAvailable(false);
  const auto outageStart = std::chrono::steady_clock::now();

  // Hero drops the ore, walks onto it and picks it up again.
  sock = hero;
  SendClient(CM_DROPITEM, 0, 1, 0, "{\"ItemName\":\"\",\"SMakeIndex\":\"1_" + std::to_string(kDroppedOre) + "\"}");
  ASSERT_TRUE(GotOn(hero, SM_DROPITEM_SUCCESS_New)) << Dump() << world.Logs();
  ASSERT_TRUE(Await(Shown("铁矿", 21, 20))) << Dump();
  GroundItem ore;
  for (const WorldMsg& m : got)
    for (const GroundItem& g : ShownItems(m))
      if (g.name == "铁矿") ore = g;
  int x = 21, y = 20;
  while (x != ore.x || y != ore.y) {
    const int dx = (ore.x > x) - (ore.x < x), dy = (ore.y > y) - (ore.y < y);
    ASSERT_TRUE(Step(x + dx, y + dy, DirOf(dx, dy))) << Dump();
    x += dx;
    y += dy;
  }
  TDefaultMessage pick{};
  pick.Ident = CM_PICKUP;
  pick.Param = x;
  pick.Tag = y;
  const std::string id = EncodeString(std::to_string(ore.id));
  pick.nLength = static_cast<std::int32_t>(id.size());
  gate.SendFrame(GM_DATA, hero, GateDouble::DataBody(pick, id));
  ASSERT_TRUE(GotOn(hero, SM_ADDITEM)) << Dump() << world.Logs();

  // Then a trade: Hero's potion for 300 of Mate's gold.
  sock = hero;
  SendClient(CM_DEALSTART, 0, 0, 0, "u2");
  ASSERT_TRUE(GotOn(mate, SM_DEALSTART)) << Dump() << world.Logs();
  sock = mate;
  SendClient(CM_DEALTRY, 0, 0, 0, "u1");
  ASSERT_TRUE(GotOn(hero, SM_DEALMENU) && GotOn(mate, SM_DEALMENU)) << Dump() << world.Logs();
  sock = hero;
  SendClient(CM_DEALADDITEM_NEW, 0, 0, 0, "{\"SMakeIndex\":\"1_" + std::to_string(kTradedPotion) + "\"}");
  ASSERT_TRUE(GotOn(mate, SM_DEALREMOTEADDITEM)) << Dump() << world.Logs();
  sock = mate;
  SendClient(CM_DEALCHGGOLD, 300, 0, 0, "");
  ASSERT_TRUE(GotOn(hero, SM_DEALREMOTECHGGOLD)) << Dump() << world.Logs();
  sock = hero;
  SendClient(CM_DEALLOCK, 1, 0, 0, "");
  ASSERT_TRUE(GotOn(mate, SM_DEALLOCK)) << Dump();
  sock = mate;
  SendClient(CM_DEALLOCK, 1, 0, 0, "");
  ASSERT_TRUE(GotOn(hero, SM_DEALLOCK, 2)) << Dump();
  // A trade is confirmed no sooner than a second (the default DealOKTime)
  // after its last change.
  std::this_thread::sleep_for(std::chrono::milliseconds(kStepPaceMs));
  sock = hero;
  SendClient(CM_DEALEND, 0, 0, 0, "");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.socket == mate && m.head.Ident == SM_SYSMESSAGE && m.text.find("对方已经确认交易了") != std::string::npos;
    });
  })) << Dump();
  sock = mate;
  SendClient(CM_DEALEND, 0, 0, 0, "");
  ASSERT_TRUE(GotOn(hero, SM_DEALSUCCESS) && GotOn(mate, SM_DEALSUCCESS)) << Dump() << world.Logs();
  sock = mate;
  ASSERT_TRUE(Pace(mateX, 18)) << Dump();

  // Hero leaves: its quitting save waits for the database server.
  gate.SendFrame(GM_CLOSE, hero);
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find(">>Logout Hero (u1)") != std::string::npos; }))
      << world.Logs();

  // Log-ins now: a new character, and Hero coming straight back. Each load
  // waits and is dropped at its time-out; the clients get no message (their
  // connections are closed through the gate).
  std::int32_t thirdOn = 0, heroAgainOn = 0;
  ASSERT_TRUE(LogInQueued("u3", "acc3", 9, 300, thirdOn)) << world.Logs();
  ASSERT_TRUE(LogInQueued("u1", "acc", 10, 400, heroAgainOn)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] {
    const std::string logs = world.Logs();
    return logs.find(">>Login 4_1 Fail,Time out;acc3 u3") != std::string::npos &&
           logs.find(">>Login 4_1 Fail,Time out;acc u1") != std::string::npos;
  })) << world.Logs();

  // Mate plays on until the outage has lasted its minute.
  sock = mate;
  while (std::chrono::steady_clock::now() - outageStart < kOutage) ASSERT_TRUE(Pace(mateX, 18)) << Dump();
  EXPECT_TRUE(world.db.SaveLog().empty());
  EXPECT_EQ(FramesOn(thirdOn) + FramesOn(heroAgainOn), 0u) << Dump();

  world.db.SetAvailable(true);
  // Hero's quitting save arrives; then both log-ins work, Hero's on the
  // record its quitting save left.
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") == 1; }, 60'000)) << world.Logs();
  // So does Mate's periodic save, made during the outage.
  ASSERT_TRUE(WaitUntil([&] { return !SavesOf("u2").empty(); })) << world.Logs();
  EXPECT_FALSE(SavesOf("u2").front().Quit);
  ASSERT_TRUE(EnterStored("u3", "acc3", 11, 500)) << Dump() << world.Logs();
  ASSERT_TRUE(EnterStored("u1", "acc", 12, 600)) << Dump() << world.Logs();
  sock = mate;
  ASSERT_TRUE(Pace(mateX, 18)) << Dump();
  // The connections of the refused log-ins never got a player.
  EXPECT_EQ(FramesOn(thirdOn) + FramesOn(heroAgainOn), 0u) << Dump();

  server->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(server->WaitExit(status, 120s)) << world.Logs();
  EXPECT_EQ(status, 0);

  // Each character's saves carry its versions one after another: none
  // lost, none twice, none out of order. (A lost first save shows below:
  // Hero would have come back without what it got during the outage.)
  std::map<std::string, int> quits;
  for (const std::string uid : {"u1", "u2", "u3"}) {
    const auto saves = SavesOf(uid);
    std::string seen;
    for (auto& s : saves) seen += " " + std::to_string(s.DataVer) + (s.Quit ? "q" : "");
    ASSERT_FALSE(saves.empty()) << uid;
    const std::int64_t first = saves[0].DataVer;
    for (std::size_t i = 0; i < saves.size(); ++i) {
      EXPECT_EQ(saves[i].DataVer, first + static_cast<std::int64_t>(i)) << uid << " versions:" << seen;
      quits[uid] += saves[i].Quit ? 1 : 0;
    }
    EXPECT_TRUE(saves.back().Quit) << uid << " versions:" << seen;
  }
  // Hero left twice (during the outage and at the stop), the others once.
  EXPECT_EQ(quits, (std::map<std::string, int>{{"u1", 2}, {"u2", 1}, {"u3", 1}}));
  // What the players were told is what was saved: Hero's quitting save of
  // the outage has the gold and the ore and not the potion, Mate the potion
  // and the rest of its gold.
  THumData heroLeft, mateLast;
  ASSERT_TRUE(world.db.SavedRecord("u2", mateLast));
  // Hero's last save, from the stop: nothing changed since it came back on
  // the record of its quitting save.
  ASSERT_TRUE(world.db.SavedRecord("u1", heroLeft));
  EXPECT_EQ(heroLeft.MoneyArr[0], 300u);
  EXPECT_EQ(BagOf(heroLeft), std::vector<int>{kOreIndex});
  EXPECT_EQ(mateLast.MoneyArr[0], 700u);
  EXPECT_EQ(BagOf(mateLast), std::vector<int>{kPotionIndex});
}

}  // namespace
}  // namespace quarn::test
