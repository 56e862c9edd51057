// A trip to the cross server end to end: two built servers on copies of the
// sample, a home server and a cross server, each copy given a cross-server
// map. A client of the home server (the gate double) is moved onto that map
// by a user command, arrives on the cross server (the switch's start, its
// end, the cross server's answer), walks there through the home server's
// link, walks home off the cross server's maps, and on a second trip, made
// by walking onto the home map's gate to the cross map, is sent home when
// the cross server dies. What the traveller gains there (an
// item picked up, a U-variable a script set) is home after the return.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/TextCoding.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/GateDouble.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

// The home server's id (the sample's) and the cross server's.
constexpr int kKuafuHomeId = 1;
constexpr int kKuafuCrossId = 2;
// The cross-server map both copies get: map "1" on the town's map file.
constexpr const char* kKuafuMap = "1";
// The link comes up once the home server's supervision has connected, the
// heartbeat has been answered and the cross server has read its partners:
// each is a turn of 10 to 15 s.
constexpr int kKuafuLinkWaitMs = 120000;
// The home copy's gate onto the cross map, east of the home point on the
// town's open row.
constexpr int kKuafuGateX = 24, kKuafuGateY = 20;

void KuafuAppend(const SampleWorld& w, const std::string& name, const std::string& text) {
  w.dir.Write(name, w.dir.Read(name) + text);
}

// The copy's settings: its role and id (Setup.json, private as the kit
// leaves it).
void KuafuRole(const SampleWorld& w, int kuafuServer, int serverId) {
  std::string text = w.dir.Read("Setup.json");
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  nlohmann::json setup = nlohmann::json::parse(text);
  setup["Server"]["KuafuServer"] = kuafuServer;
  setup["Server"]["ServerId"] = serverId;
  w.dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
  ::chmod((w.dir / "Setup.json").c_str(), 0600);
}

// A cross-server map in the copy's map list.
void KuafuMapIn(const SampleWorld& w) {
  KuafuAppend(w, "Envir/Mapinfo.txt", std::string("[") + kKuafuMap + "|0 Arena] KUAFU\r\n");
}

// Waits until the logs of `w` hold `text` (they are written in batches).
bool KuafuLogSays(const SampleWorld& w, const std::string& text) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKuafuLinkWaitMs);
  for (;;) {
    if (w.Logs().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(250ms);
  }
}

class SampleWorldKuafu : public SampleWorldE2E {
 protected:
  void Say(const std::string& msg) { SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":1,"Msg":")" + msg + R"("})"); }
  // The first message of `ident` from `from` on; null when none came.
  const WorldMsg* After(std::size_t from, std::int32_t ident) const {
    for (std::size_t i = from; i < got.size(); ++i)
      if (got[i].head.Ident == ident && got[i].socket == sock) return &got[i];
    return nullptr;
  }
  bool AwaitAfter(std::size_t from, std::int32_t ident) {
    return Await([&](const std::vector<WorldMsg>&) { return After(from, ident) != nullptr; });
  }
  std::string BothLogs() const { return "home:\n" + world.Logs() + "\ncross:\n" + cross.Logs(); }
  // The "ExAbil" text of the item with make index `make` in a listed JSON
  // array of client item objects.
  static std::string ExAbilOf(const WorldMsg& list, std::int64_t make) {
    const nlohmann::json arr = nlohmann::json::parse(list.text, nullptr, false);
    if (!arr.is_array()) return "<no array: " + list.text + ">";
    for (const nlohmann::json& it : arr)
      if (it.is_object() && it.value("makeindex", std::int64_t{0}) == make)
        return it.value("ExAbil", std::string("<none>"));
    return "<not listed: " + list.text + ">";
  }
  // A trip out: the user command moves the player onto the cross-server map
  // at home; the switch starts there and ends once the cross server has
  // shown the player its notice page, whose answer the cross server then
  // takes (its client settings follow through the link). Then a step on the
  // cross map: the walk and the query behind it are not the home server's
  // any more; they go through the link and the cross server answers both.
  void GoAcross() {
    ASSERT_NO_FATAL_FAILURE(GoAcrossBy([&] { Say("@SampleKuafuGo"); }, true));
  }
  // The same trip through the home copy's gate onto the cross map: the
  // client walks from where it stands onto the gate's cell.
  void GoAcrossByGate() {
    ASSERT_NO_FATAL_FAILURE(GoAcrossBy(
        [&] {
          for (;;) {
            const int dx = (kKuafuGateX > atX) - (kKuafuGateX < atX), dy = (kKuafuGateY > atY) - (kKuafuGateY < atY);
            atX += dx;
            atY += dy;
            if (atX == kKuafuGateX && atY == kKuafuGateY) {
              // The step onto the gate is taken once: the player is on the
              // cross map at once, so the walk's answer names the cell it
              // stands on there instead of the gate's (a step sent again
              // would be one from there).
              StepOnce(atX, atY, DirOf(dx, dy));
              return;
            }
            ASSERT_TRUE(Step(atX, atY, DirOf(dx, dy))) << Dump() << BothLogs();
          }
        },
        false));
  }
  // `move` takes the player onto the cross map. A jump tells the client of
  // the map before the switch starts; a gate's map change reaches the client
  // from the player's own queue, so either may come first.
  template <class F>
  void GoAcrossBy(F move, bool mapFirst) {
    const std::size_t before = got.size();
    ASSERT_NO_FATAL_FAILURE(move());
    ASSERT_TRUE(AwaitAfter(before, SM_KUAFU_START)) << Dump() << BothLogs();
    ASSERT_TRUE(AwaitAfter(before, SM_CHANGEMAP)) << Dump() << BothLogs();
    const WorldMsg* onMap = After(before, SM_CHANGEMAP);
    EXPECT_NE(onMap->text.find(std::string("\"MapName\":\"") + kKuafuMap + "\""), std::string::npos) << onMap->text;
    if (mapFirst) EXPECT_LT(onMap, After(before, SM_KUAFU_START));
    const WorldMsg arrived = *onMap;
    ASSERT_TRUE(AwaitAfter(before, SM_KUAFU_END)) << Dump() << BothLogs();
    // The cross server's client settings: the home sends none during the
    // trip. They come by the link and the gate, the switch's end from the
    // home server's own queue, so either may reach the client first.
    ASSERT_TRUE(AwaitAfter(before, SM_CLIENTCONFIG)) << Dump() << BothLogs();
    EXPECT_EQ(After(before, SM_KUAFUEND), nullptr) << Dump();
    ASSERT_TRUE(Step(arrived.head.Param + 1, arrived.head.Tag, DirOf(1, 0))) << Dump() << BothLogs();
    atX = arrived.head.Param + 1;
    atY = arrived.head.Tag;
  }
  // Back at home: the trip's end, the move onto the home map, and a step
  // that is the home server's own.
  void BackHome(std::size_t from) {
    ASSERT_TRUE(AwaitAfter(from, SM_KUAFUEND)) << Dump() << BothLogs();
    ASSERT_TRUE(AwaitAfter(from, SM_CHANGEMAP)) << Dump() << BothLogs();
    const WorldMsg home = *After(from, SM_CHANGEMAP);
    EXPECT_NE(home.text.find("\"MapName\":\"0\""), std::string::npos) << home.text;
    ASSERT_TRUE(Step(home.head.Param + 1, home.head.Tag, DirOf(1, 0))) << Dump() << BothLogs();
    atX = home.head.Param + 1;
    atY = home.head.Tag;
  }

  // Both copies set up and both servers started, the link up: the cross
  // server (its role, the map, a user command that moves the player off its
  // maps, and this home server among its partners: TBL_CONFIG's kuafuinfo,
  // read by its settings reader) and the home server (the map, a user
  // command that moves the player onto it, cross-server play switched on,
  // the cross server's address in its settings, copied into the address in
  // use before every attempt, and in its TBL_CONFIG row). Labels a test adds
  // to either copy's QFunction-0 go in before.
  void StartBoth(std::optional<ServerProcess>& crossServer, std::optional<ServerProcess>& home) {
    KuafuRole(cross, 1, kKuafuCrossId);
    KuafuMapIn(cross);
    KuafuAppend(cross, "!Setup.txt", "\r\n[Kuafu]\r\nOpenKuafu=1\r\n");
    KuafuAppend(cross, "Envir/UserCmd.txt", "SampleKuafuHome\t5\r\n");
    KuafuAppend(cross, "Envir/Market_Def/QFunction-0.txt", "\r\n[@UserCmd5]\r\n#ACT\r\nMAPMOVE 0 20 20\r\n");
    ASSERT_TRUE(SeedGameDbIn(cross, {"INSERT INTO TBL_CONFIG(kuafuinfo) VALUES('Home," +
                                     std::to_string(kKuafuHomeId) + "')"}));
    KuafuMapIn(world);
    // At home a gate leads onto the cross map too.
    KuafuAppend(world, "Envir/Mapinfo.txt",
                "0 " + std::to_string(kKuafuGateX) + "," + std::to_string(kKuafuGateY) + " -> " + kKuafuMap +
                    " 20,20\r\n");
    KuafuAppend(world, "Envir/UserCmd.txt", "SampleKuafuGo\t4\r\n");
    KuafuAppend(world, "Envir/Market_Def/QFunction-0.txt",
                std::string("\r\n[@UserCmd4]\r\n#ACT\r\nMAPMOVE ") + kKuafuMap + " 20 20\r\n");
    const std::string port = std::to_string(cross.gatePort);
    KuafuAppend(world, "!Setup.txt", "\r\n[Kuafu]\r\nOpenKuafu=1\r\nKuafuIP=127.0.0.1\r\nKuafuPort=" + port + "\r\n");
    ASSERT_TRUE(SeedGameDb({"INSERT INTO TBL_CONFIG(KuafuIP, KuafuPort, kuafustate) VALUES('127.0.0.1', " + port +
                            ", 1)"}));

    crossServer.emplace(ServerBinary().string(), cross.dir.path(), std::vector<std::string>{});
    ASSERT_TRUE(WaitForListen(cross.gatePort, 60s)) << cross.Logs();
    ASSERT_TRUE(StartWorld(home));
    ASSERT_TRUE(KuafuLogSays(cross, "cross-server partner list: Home," + std::to_string(kKuafuHomeId)))
        << BothLogs();
    ASSERT_TRUE(KuafuLogSays(world, "跨服 本服收到心跳")) << BothLogs();  // the heartbeat came back
  }
  // Neither server fell back on a stand-in of the link, its player messages
  // or the cross server's store of item extras, and the cross server took
  // the home server's player.
  void ExpectNoStandIn() const {
    const std::string homeLogs = world.Logs(), crossLogs = cross.Logs();
    for (const char* word : {"cross-server link", "cross-server player link", "cross-server manager",
                             "Cross-server ability store"}) {
      EXPECT_FALSE(StandInSpoke(homeLogs, word)) << word << "\n" << homeLogs;
      EXPECT_FALSE(StandInSpoke(crossLogs, word)) << word << "\n" << crossLogs;
    }
    EXPECT_EQ(crossLogs.find("is not a home server of this cross server"), std::string::npos) << crossLogs;
    EXPECT_EQ(crossLogs.find("already online here"), std::string::npos) << crossLogs;
  }

  SampleWorld cross;
  int atX = 0, atY = 0;  // where the player stands after GoAcross
};

// The error channel's lines of `w` (files "error_<date>_<n>.txt" of Log/).
std::string KuafuErrorLines(const SampleWorld& w) {
  std::string all;
  std::error_code ec;
  for (auto& f : std::filesystem::recursive_directory_iterator(w.dir / "Log", ec))
    if (f.is_regular_file() && f.path().filename().string().rfind("error_", 0) == 0)
      all += w.dir.Read(std::filesystem::relative(f.path(), w.dir.path()).string());
  return all;
}

// A cross server's first start on a new database: its tables are made once,
// whole, and its start logs no error.
TEST_F(SampleWorldKuafu, ACrossServerFirstStartOnANewDatabaseLogsNoError) {
  KuafuRole(cross, 1, kKuafuCrossId);
  ::chmod((cross.dir / "!Setup.txt").c_str(), 0600);  // as the run command leaves it
  ASSERT_FALSE(std::filesystem::exists(cross.dir / "QuarnDB.sqlite"));
  std::optional<ServerProcess> crossServer;
  crossServer.emplace(ServerBinary().string(), cross.dir.path(), std::vector<std::string>{});
  ASSERT_TRUE(WaitForListen(cross.gatePort, 60s)) << cross.Logs();
  crossServer->Signal(SIGTERM);
  int status = 0;
  ASSERT_TRUE(crossServer->WaitExit(status, 60s)) << cross.Logs();
  // The stop's own lines (the signal, the stop) close the channel; no line
  // comes before them.
  const std::string errors = KuafuErrorLines(cross);
  const std::size_t stop = errors.find("quarnserver: signal 15");
  ASSERT_NE(stop, std::string::npos) << errors;
  EXPECT_EQ(errors.rfind('\n', stop), std::string::npos) << errors;
  EXPECT_TRUE(std::filesystem::exists(cross.dir / "QuarnDB.sqlite"));
}

TEST_F(SampleWorldKuafu, TwoTripsHomeByFootAndWhenTheCrossServerDies) {
  std::optional<ServerProcess> crossServer, home;
  ASSERT_NO_FATAL_FAILURE(StartBoth(crossServer, home));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_NO_FATAL_FAILURE(GoAcross());
  // The walk home: the cross server's own map change off its maps (a user
  // command there) ends the trip and moves the player on the home server.
  const std::size_t beforeHome = got.size();
  Say("@SampleKuafuHome");
  ASSERT_NO_FATAL_FAILURE(BackHome(beforeHome));

  // A second trip (the cross server closed the first one's user), this time
  // through the gate, during which the cross server dies: the link drops,
  // the trip ends and the player is moved to its home point on the home
  // server.
  ASSERT_NO_FATAL_FAILURE(GoAcrossByGate());
  const std::size_t beforeKill = got.size();
  crossServer->Signal(SIGKILL);
  int status = 0;
  ASSERT_TRUE(crossServer->WaitExit(status, 30s));
  ASSERT_NO_FATAL_FAILURE(BackHome(beforeKill));
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) << world.Logs();
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.sCurMap.Get(), "0");

  ExpectNoStandIn();
}

// The player's property across a trip: the carried items' extras show on
// the cross server, a potion the traveller picks up there goes into its bag
// at home (the cross server only tells the home server), a U-variable a
// script sets there is sent home as it changes, and the carried items keep
// their extras. The cross server's script sends the traveller home.
// The potion is the sample's small one: definition indexes below 100 (the
// plain potion's 2) are currencies to a pick-up on the cross server.
TEST_F(SampleWorldKuafu, APickUpAndAVariableOnTheCrossServerComeHome) {
  constexpr int kSmallPotionIndex = 1151;  // 金创药(小量), stacks up to 10 (cfg_item.xls)
  // The cross server's scripts: one user command throws a small potion
  // beside the player's cell on the cross map, one sets U5.
  KuafuAppend(cross, "Envir/UserCmd.txt", "SampleKuafuDrop\t6\r\nSampleKuafuVar\t7\r\nSampleKuafuSendHome\t8\r\n");
  KuafuAppend(cross, "Envir/Market_Def/QFunction-0.txt",
              Utf8ToGbk(std::string("\r\n[@UserCmd6]\r\n#ACT\r\nTHROWITEM ") + kKuafuMap +
                        " 22 20 0 金创药(小量) 1|0 1 0 0\r\n\r\n[@UserCmd7]\r\n#ACT\r\nMOV U5 77\r\n"
                        "\r\n[@UserCmd8]\r\n#ACT\r\nKUAFUUSERGOHOME\r\n"));
  std::optional<ServerProcess> crossServer, home;
  ASSERT_NO_FATAL_FAILURE(StartBoth(crossServer, home));
  // The traveller carries a stack of three small potions with a titled
  // group of extras.
  constexpr std::int64_t kCarried = 7001;
  constexpr const char* kTitle = "SampleKuafuTitle";
  ASSERT_TRUE(Enter(20, 20, [&](THumData& r) {
    PotionsInTheBag(kCarried, 3)(r);
    THumanDBExtObj ext;
    ASSERT_GT(ext.Fromstring(r.AppendString, true), 0);
    auto* potion = ext.BagItems.At<TUserItem>(0);
    ASSERT_NE(potion, nullptr);
    potion->SetwIndex(kSmallPotionIndex);
    auto group = std::make_unique<TItemExtAbilObj>();
    group->ID = 0;
    group->sTitle = kTitle;
    potion->FExtAbil.Add(std::move(group));
    r.AppendString = ext.asstring(true);
  })) << world.Logs();
  // The stack's extras as the home server lists the bag at the log-in.
  ASSERT_TRUE(AwaitAfter(0, SM_BAGITEMS)) << Dump();
  const std::string homeExAbil = ExAbilOf(*After(0, SM_BAGITEMS), kCarried);
  ASSERT_NE(homeExAbil.find(kTitle), std::string::npos) << homeExAbil;
  const std::size_t beforeTrip = got.size();
  ASSERT_NO_FATAL_FAILURE(GoAcross());

  // The extras shown on the cross server: once the home server's extras of
  // the carried items are kept there, the cross server lists the bag again
  // (the home server lists none during the trip), the stack with the same
  // extras as at home.
  ASSERT_TRUE(AwaitAfter(beforeTrip, SM_BAGITEMS)) << Dump() << BothLogs();
  EXPECT_EQ(ExAbilOf(*After(beforeTrip, SM_BAGITEMS), kCarried), homeExAbil);
  ASSERT_TRUE(AwaitAfter(beforeTrip, SM_SENDUSEITEMS)) << Dump() << BothLogs();

  // The small potion thrown on the cross map, walked onto and picked up:
  // the home server adds it to the bag and shows the client the new item.
  const std::string kName = "金创药(小量)";
  std::size_t from = got.size();
  Say("@SampleKuafuDrop");
  ASSERT_TRUE(Await(Shown(kName.c_str(), 22, 20))) << Dump() << BothLogs();
  GroundItem potion;
  for (std::size_t i = from; i < got.size(); ++i)
    for (const GroundItem& g : ShownItems(got[i]))
      if (g.name == kName) potion = g;
  ASSERT_NE(potion.id, 0) << Dump();
  while (atX != potion.x || atY != potion.y) {
    const int dx = (potion.x > atX) - (potion.x < atX), dy = (potion.y > atY) - (potion.y < atY);
    ASSERT_TRUE(Step(atX + dx, atY + dy, DirOf(dx, dy))) << Dump() << BothLogs();
    atX += dx;
    atY += dy;
  }
  from = got.size();
  TDefaultMessage pick{};
  pick.Ident = CM_PICKUP;
  pick.Param = atX;
  pick.Tag = atY;
  const std::string id = EncodeString(std::to_string(potion.id));
  pick.nLength = static_cast<std::int32_t>(id.size());
  gate.SendFrame(GM_DATA, sock, GateDouble::DataBody(pick, id));
  ASSERT_TRUE(AwaitAfter(from, SM_ADDITEM)) << Dump() << BothLogs();
  EXPECT_NE(After(from, SM_ADDITEM)->text.find("\"Index\":" + std::to_string(kSmallPotionIndex)), std::string::npos)
      << After(from, SM_ADDITEM)->text;

  // U5 set by the cross server's script, then the cross server's script
  // sends its visitors home (KUAFUUSERGOHOME): the move to its home point,
  // map 0 of the sample, ends the trip at home.
  Say("@SampleKuafuVar");
  const std::size_t beforeHome = got.size();
  Say("@SampleKuafuSendHome");
  ASSERT_NO_FATAL_FAILURE(BackHome(beforeHome));

  // The quitting save at home: four small potions (the carried three, with
  // their extras, and the picked one), and U5.
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  int potions = 0;
  bool carriedKept = false;
  for (int i = 0; i < ext.BagItems.Count(); ++i) {
    auto* it = ext.BagItems.At<TUserItem>(i);
    if (!it || it->GetwIndex() != kSmallPotionIndex) continue;
    potions += std::max(it->GetnOverLap(), 1);
    if (it->GetMakeIndex() == kCarried) carriedKept = it->FExtAbil.Count() == 1;
  }
  EXPECT_EQ(potions, 4) << "bag entries: " << ext.BagItems.Count() << "\n" << BothLogs();
  EXPECT_TRUE(carriedKept);
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.Uval[5], 77) << BothLogs();
  EXPECT_EQ(saved.sCurMap.Get(), "0");
  ExpectNoStandIn();
}

}  // namespace
}  // namespace quarn::test
