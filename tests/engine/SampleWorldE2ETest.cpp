// The sample world end to end: the built server starts on a copy of
// sample/ with the database-server and session-server doubles, loads its
// monster, drop and spawn tables, and a client logging in through the gate
// double enters beside the scarecrow the spawn list puts there, kills it,
// picks up its drop and is saved with it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/TextCoding.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/ServerProcess.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

TEST_F(SampleWorldE2E, TheSampleWorldLoadsItsMonsterTablesAndTheClientEntersIt) {
  ServerProcess server(ServerBinary().string(), world.dir.path(), {});
  ASSERT_TRUE(WaitForListen(world.gatePort, 60s)) << "gate port never listened\n" << world.Logs();
  // Every table of the monsters loaded with a count.
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("怪物刷新配置文件已经加载成功") != std::string::npos; }))
      << world.Logs();
  // The monsters' speech loads later in the start than the spawn list.
  for (const char* line : {"怪物数据库信息已经加载成功(14).", "怪物刷新规则已加载(8).", "自定义怪物攻击已加载(1).",
                           "怪物说话信息已加载(2)."})
    EXPECT_TRUE(WaitUntil([&] { return world.Logs().find(line) != std::string::npos; })) << line << "\n"
                                                                                          << world.Logs();
  const std::string logs = world.Logs();
  for (const char* failed : {"怪物数据库信息加载失败", "加载怪物刷新信配置文件时出错", "自定义怪物数据库信息加载失败",
                             "交易NPC列表加载时出现错误", "脚本错误", "[FrmDB] LoadDropSet"})
    EXPECT_EQ(logs.find(failed), std::string::npos) << failed;
  // Stand-ins name the subsystem that is missing, never a landed one.
  for (const char* landed : {"skipped: service object", "skipped: creature core", "skipped: player core: g_NonePlayObject",
                             "skipped: player core: RefMyStatus", "skipped: items, part", "skipped: action dispatcher",
                             "skipped: condition evaluator", "skipped: script variables: ", "skipped: pick-up list",
                             "skipped: script robots", "skipped: pick-up monsters", "NPC text variables", "G_ChatDropItem",
                             "race 128 has no class", "race 216 has no class", "race 227 has no class",
                             "race 299 has no class", "LoadPickUpList", "ReloadExcle(1): pick-up list"})
    EXPECT_EQ(logs.find(landed), std::string::npos) << landed;

  // The guard, the wolf, the town archer and the stick monster have their classes.
  for (const char* absent : {"race 11 has no class", "race 81 has no class", "race 20 has no class",
                             "race 85 has no class"})
    EXPECT_EQ(logs.find(absent), std::string::npos) << absent;

  ASSERT_TRUE(WaitUntil([&] { return world.db.HasClient() && world.ids.HasClient(); }));
  ASSERT_TRUE(gate.Connect(static_cast<std::uint16_t>(world.gatePort)));
  ASSERT_TRUE(Enter(23, 20)) << world.Logs();
}

// The identity of the first creature of that name the client was shown
// (its description record starts with it).
bool FindShown(const std::vector<WorldMsg>& v, const char* name, std::string& id) {
  for (const WorldMsg& m : v)
    if (m.head.Ident == SM_TURN && m.raw.size() == kDescBytes && DescName(m) == name) {
      id = m.raw.substr(1, static_cast<std::uint8_t>(m.raw[0]));
      return true;
    }
  return false;
}
// A message of that ident about the creature of that identity.
bool SentBy(const std::vector<WorldMsg>& v, std::int32_t ident, const std::string& id) {
  return std::any_of(v.begin(), v.end(),
                     [&](const WorldMsg& m) { return m.head.Ident == ident && m.text.find(id) != std::string::npos; });
}

// The wolf north-west of the safe zone looks for targets on its own: a
// client coming within its view sees it walk up and strike.
TEST_F(SampleWorldE2E, TheWolfWalksUpToTheClientAndStrikesIt) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(12, 10)) << world.Logs();
  std::string wolf;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return FindShown(v, "狼", wolf); })) << Dump();
  // It walks up beside the client (12, 10) from (12, 6), then strikes.
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_WALK && m.text.find(wolf) != std::string::npos && m.head.Tag == 9;
    });
  })) << Dump();
  auto hits = [&](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_HIT && m.text.find(wolf) != std::string::npos;
    });
  };
  // Blow after blow at its only target.
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return hits(v) >= 3; })) << Dump();
}

// The guard the sample posts among the chickens strikes them: a client
// nearby sees the blow and a chicken's health change. This copy has no
// castle: a guard strikes any monster in its reach, a closed castle gate
// among them (walls outside a war and open gates are of stone: passed over).
TEST_F(SampleWorldE2E, TheGuardStrikesAChicken) {
  std::filesystem::remove_all(world.dir / "Envir" / "Castle");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(34, 32)) << world.Logs();
  std::string guard;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return FindShown(v, "守卫", guard); })) << Dump();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return SentBy(v, SM_HIT, guard); })) << Dump();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    std::vector<std::string> chickens;
    for (const WorldMsg& m : v)
      if (m.head.Ident == SM_TURN && m.raw.size() == kDescBytes && DescName(m) == "鸡")
        chickens.push_back(m.raw.substr(1, static_cast<std::uint8_t>(m.raw[0])));
    return std::any_of(chickens.begin(), chickens.end(),
                       [&](const std::string& c) { return SentBy(v, SM_HEALTHSPELLCHANGED, c); });
  })) << Dump();
}

// The town archer north-east of the safe zone shoots a client whose saved
// record carries 200 PK points (PK level 2): the client sees shot after
// shot (the blow itself is tested on a real player in the monsters' tests).
TEST_F(SampleWorldE2E, TheTownArcherShootsARedClient) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(30, 12, [](THumData& r) { r.nPKPoint = 200; })) << world.Logs();
  std::string archer;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return FindShown(v, "弓箭手", archer); })) << Dump();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return SentBy(v, SM_HIT, archer); })) << Dump();
  // Shot after shot at its only target.
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [&](const WorldMsg& m) {
             return m.head.Ident == SM_HIT && m.text.find(archer) != std::string::npos;
           }) >= 2;
  })) << Dump();
}

// The stick monster south-west of the safe zone lies hidden in the ground
// and rises when the client comes within 3 cells.
TEST_F(SampleWorldE2E, TheStickMonsterRisesAsTheClientNears) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(8, 36)) << world.Logs();
  auto rose = [](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) { return m.head.Ident == SM_DIGUP; });
  };
  // Six cells off it stays down.
  EXPECT_FALSE(Await(rose, 1500)) << Dump();
  for (int y = 35; y >= 33; --y) ASSERT_TRUE(Step(8, y, 0)) << y << "\n" << Dump();
  EXPECT_TRUE(Await(rose)) << Dump();
}

// The client tables at login hold the pick-up list; the sample's gate, made
// quick in this copy (open for its first run step, back 2 s later), shows
// its opening to the client, which walks within 3 cells and is moved to the
// gate's target (30, 30).
TEST_F(SampleWorldE2E, TheClientGetsThePickUpTableSeesTheGateOpenAndIsMovedByIt) {
  if (std::system("/usr/bin/python3 -c 'import xlwt' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-xlwt missing";
  const std::string sheet = (world.dir / "Envir/Data/cfg_mongen.xls").string();
  const std::string script = "import xlwt\n"
                             "b = xlwt.Workbook(encoding='utf-8')\n"
                             "s = b.add_sheet('Sheet1')\n"
                             "s.write(0, 0, '//map')\n"
                             "for c, v in enumerate(['0', 14, 14, u'\\u4f20\\u9001\\u95e8', 0, 1, 2]):\n"
                             "    s.write(1, c, v)\n"
                             "s.write(1, 14, '#0#30#30#0')\n"
                             "b.save('" + sheet + "')\n";
  world.dir.Write("remake.py", script);
  ASSERT_EQ(std::system(("/usr/bin/python3 " + (world.dir / "remake.py").string()).c_str()), 0);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(14, 18)) << world.Logs();
  // The pick-up table came with the other client tables.
  const auto table = std::find_if(got.begin(), got.end(), [](const WorldMsg& m) {
    return m.head.Ident == SM_CLIENTCONFIG && m.text.find("\"LableName\":\"cfg_serverItemCfg\"") != std::string::npos;
  });
  ASSERT_NE(table, got.end()) << Dump();
  const json cfg = json::parse(table->text, nullptr, false);
  ASSERT_TRUE(cfg.is_object()) << table->text;
  ASSERT_EQ(cfg["Value"].size(), 1u);
  EXPECT_EQ(cfg["Value"][0]["Index"], kPotionIndex);
  EXPECT_EQ(cfg["Value"][0]["JPMsg"], 1);
  EXPECT_EQ(cfg["Ver"].get<std::string>().size(), 32u);
  // The gate's opening, with its cell.
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      if (m.head.Ident != SM_GATEOPENCLOSE) return false;
      const json j = json::parse(m.text, nullptr, false);
      return j.is_object() && j["Gates"][0]["Open"] == 1 && j["Gates"][0]["X"] == 14 && j["Gates"][0]["Y"] == 14;
    });
  })) << Dump() << world.Logs();
  // Four cells away nothing happened; one step nearer the next gate moves it.
  ASSERT_TRUE(Step(14, 17, DirOf(0, -1))) << Dump();
  EXPECT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) { return m.head.Param == 30 && m.head.Tag == 30; });
  })) << Dump() << world.Logs();
}

// The grocer of the sample stands at (18, 22) beside the home point: a
// client entering there is shown it from its record like any creature, and
// talks to it by the number it was shown.
TEST_F(SampleWorldE2E, TheClientSeesTheGrocerAndTalksToItByTheNumberItWasShown) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + std::to_string(grocer) + "}");
  EXPECT_TRUE(Await([grocer](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [grocer](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.head.Recog == grocer && m.text.find("欢迎光临小店") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  // The page's tags show the client's own character and map.
  const WorldMsg* page = Last(SM_MERCHANTSAY);
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->text.find("Hero，欢迎光临小店。这里是0号地图。"), std::string::npos) << page->text;
  EXPECT_EQ(page->text.find("<$"), std::string::npos) << page->text;
}

// The guide beside the grocer: a newcomer's first page offers the welcome,
// whose actions set quest flag 1 and close the dialog; the next click gets
// the page for returning players, and the quitting save holds the flag.
TEST_F(SampleWorldE2E, TheGuideWelcomesANewcomerOnceAndRemembersIt) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t guide = 0;
  ASSERT_TRUE(AwaitNpcAt(22, 22, "向导", guide)) << Dump() << world.Logs();
  auto page = [guide](const char* words) {
    return [guide, words](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.head.Ident == SM_MERCHANTSAY && m.head.Recog == guide && m.text.find(words) != std::string::npos;
      });
    };
  };
  const std::string index = std::to_string(guide);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(Await(page("新来的朋友"))) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@welcome\"}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTDLGCLOSE)) << Dump() << world.Logs();
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(Await(page("欢迎回来"))) << Dump() << world.Logs();

  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) << world.Logs();
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_TRUE(saved.GetQuestFlag(1));
  const std::string logs = world.Logs();
  // (Stand-ins of script parts the guide does not use, robots and the
  // recharge lists, may log.)
  for (const char* missing : {"action dispatcher", "condition evaluator", "skipped: script variables: ",
                              "skipped: script vocabulary", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

// The scarecrow of this copy has no hit points: the spawn list places it,
// it dies on its first run and its drop list (a potion and gold, both 1 in
// 1) puts its drop on the ground, where the client beside it sees it.
TEST_F(SampleWorldE2E, TheScarecrowsDropLandsBesideTheClient) {
  if (std::system("/usr/bin/python3 -c 'import xlwt' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-xlwt missing";
  const std::string sheet = (world.dir / "Envir/Data/cfg_monster.xls").string();
  const std::string script = "import xlwt\n"
                             "b = xlwt.Workbook(encoding='utf-8')\n"
                             "s = b.add_sheet('Sheet1')\n"
                             "s.write(0, 0, '//IDX')\n"
                             "for c, v in enumerate([1, u'\\u7a3b\\u8349\\u4eba', 209, 1, 10, 1, 0, 0, 10]):\n"
                             "    s.write(1, c, v)\n"
                             "s.write(1, 34, 0)\n"
                             "b.save('" + sheet + "')\n";
  world.dir.Write("remake.py", script);
  ASSERT_EQ(std::system(("/usr/bin/python3 " + (world.dir / "remake.py").string()).c_str()), 0);

  ServerProcess server(ServerBinary().string(), world.dir.path(), {});
  ASSERT_TRUE(WaitForListen(world.gatePort, 60s)) << "gate port never listened\n" << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("怪物数据库信息已经加载成功(1).") != std::string::npos; }))
      << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.HasClient() && world.ids.HasClient(); }));
  ASSERT_TRUE(gate.Connect(static_cast<std::uint16_t>(world.gatePort)));
  ASSERT_TRUE(Enter(23, 20)) << world.Logs();
  // The potion on the ground: shown when the client came, or when the next
  // scarecrow (every 10 s) died in its view.
  EXPECT_TRUE(Await(Shown("金创药", 26, 20))) << Dump();
  EXPECT_TRUE(Await(Shown("金币", 26, 20))) << Dump();
}

// The sample world's main road: the client logs in, sees the scarecrow,
// walks up to it, strikes it until it dies, sees its potion and gold land
// on cells of their own beside it,
// walks onto the potion, picks it up and logs out; the quitting save the
// database server receives holds the potion in the bag.
TEST_F(SampleWorldE2E, AClientKillsTheScarecrowPicksUpItsDropAndIsSavedWithIt) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(23, 20)) << world.Logs();
  // The scarecrow comes into view: drawn standing at its cell, from its
  // description record (a monster, known by its number).
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) { return IsMonsterAt(m, 26, 20); });
  })) << Dump();
  // Two steps east (direction 2) out of the safe zone, beside the scarecrow at (26, 20).
  ASSERT_TRUE(Step(24, 20, 2)) << Dump();
  ASSERT_TRUE(Step(25, 20, 2)) << Dump();
  // Blows facing east until it dies: each blow is struck on the scarecrow,
  // which the client sees, and its death drops the potion and gold.
  bool dropped = false;
  for (int blows = 0; blows < 40 && !dropped; ++blows) {
    SendClient(CM_HIT, (20 << 16) | 25, 0, 2, "");
    dropped = Await(Shown("金创药", 26, 20), 900);
  }
  ASSERT_TRUE(dropped) << Dump() << world.Logs();
  // The kill was the client's: its experience came with it.
  EXPECT_TRUE(AwaitIdent(SM_WINEXP)) << Dump();
  EXPECT_TRUE(Await(Shown("金币", 26, 20))) << Dump();

  // Onto the potion's cell, a step at a time, and pick it up.
  GroundItem potion, gold;
  for (const WorldMsg& m : got)
    for (const GroundItem& g : ShownItems(m)) {
      if (g.name == "金创药" && std::abs(g.x - 26) <= 2 && std::abs(g.y - 20) <= 2) potion = g;
      if (g.name == "金币" && std::abs(g.x - 26) <= 2 && std::abs(g.y - 20) <= 2) gold = g;
    }
  ASSERT_NE(potion.id, 0) << Dump();
  ASSERT_NE(gold.id, 0) << Dump();
  // The drops spread over the free cells round the scarecrow, the row above
  // it first: each lands on a cell of its own, none on the scarecrow's.
  for (const GroundItem* g : {&potion, &gold}) {
    EXPECT_EQ(g->y, 19) << g->name << " at " << g->x << "," << g->y;
    EXPECT_LE(std::abs(g->x - 26), 1) << g->name << " at " << g->x << "," << g->y;
  }
  EXPECT_NE(potion.x, gold.x) << "both on one cell";
  int x = 25, y = 20;
  while (x != potion.x || y != potion.y) {
    const int dx = (potion.x > x) - (potion.x < x), dy = (potion.y > y) - (potion.y < y);
    ASSERT_TRUE(Step(x + dx, y + dy, DirOf(dx, dy))) << "step to " << x + dx << "," << y + dy << "\n" << Dump();
    x += dx;
    y += dy;
  }
  TDefaultMessage pick{};
  pick.Ident = CM_PICKUP;
  pick.Param = x;
  pick.Tag = y;
  const std::string id = EncodeString(std::to_string(potion.id));
  pick.nLength = static_cast<std::int32_t>(id.size());
  gate.SendFrame(GM_DATA, sock, GateDouble::DataBody(pick, id));
  ASSERT_TRUE(AwaitIdent(SM_ADDITEM)) << Dump();

  // The client leaves; the quitting save carries the potion in the bag.
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  bool inBag = false;
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i); it && it->_wIndex == kPotionIndex) inBag = true;
  EXPECT_TRUE(inBag) << "bag entries: " << ext.BagItems.Count();
  // The fight ran through the spell engine's hit answers (on-hit poison,
  // protection ring) and the rings' death answers: none is missing.
  const std::string logs = world.Logs();
  for (const char* missing : {"MakePosionVal", "RingMagicProtect", "RingMagicRelive", "DoSpellCustomMagic",
                              "m_MagicArrEffect", "TSkillCfgManager.GetValue", "custom magic hooks", "MapEventEffect",
                              "wind-cross push"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
}

// A client reads the sample's skill book (cfg_item.xls: the basic sword
// skill) from its bag: it learns the skill, the book is spent, and the
// quitting save carries the skill.
TEST_F(SampleWorldE2E, AClientReadsASkillBookAndLearnsTheSkill) {
  constexpr int kBookIndex = 3, kSwordSkill = 3;
  constexpr std::int64_t kBookMake = 900001;
  const std::string makeIndex = MakeIndexText(0, kBookMake);
  editRecord = [&](THumData& r) {
    r.Abil.Level = 7;  // the skill's first training level
    THumanDBExtObj ext;
    ext.Initiailize();
    auto book = std::make_unique<TUserItem>();
    book->_wIndex = kBookIndex;
    book->_MakeIndex = kBookMake;
    book->btWhere = -1;
    book->_nOverLap = 1;
    book->SetsMakeIndex(makeIndex);
    ext.BagItems.Add(std::move(book));
    r.AppendString = ext.asstring(true);
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();

  SendClient(CM_EAT_NEW, 0, 0, 1, json{{"SMakeIndex", makeIndex}}.dump());
  ASSERT_TRUE(AwaitIdent(SM_EAT_OK_NEW)) << Dump() << world.Logs();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_ADDMAGIC && m.head.Recog == kSwordSkill;
    });
  })) << Dump();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  bool learned = false;
  for (int i = 0; i < ext.MagicList.Count(); ++i)
    if (auto* m = ext.MagicList.At<TSaveUserMagicObj>(i); m && m->wMagIdx == kSwordSkill) learned = true;
  EXPECT_TRUE(learned);
  bool bookLeft = false;
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i); it && it->_wIndex == kBookIndex) bookLeft = true;
  EXPECT_FALSE(bookLeft) << "the book is spent";
  EXPECT_EQ(world.Logs().find("ReadBook"), std::string::npos);
}

// A Taoist who knows the skeleton summon (cfg_magic.xls, skill 17) and
// wears an amulet casts it: one use of the amulet goes, the client hears of
// one servant called by skill 17 and sees the skeleton (cfg_monster.xls)
// appear beside it.
TEST_F(SampleWorldE2E, ATaoistSummonsASkeletonThatAppearsToTheClient) {
  constexpr int kAmuletIndex = 4, kSkeletonSkill = 17, kAmuletSlot = 9;
  editRecord = [&](THumData& r) {
    r.Abil.Level = 20;
    r.btJob = 2;
    r.Abil.MP = r.Abil.MaxMP = 100;
    THumanDBExtObj ext;
    ext.Initiailize();
    auto skill = std::make_unique<TSaveUserMagicObj>();
    skill->wMagIdx = kSkeletonSkill;
    skill->btLevel = 1;
    ext.MagicList.Add(std::move(skill));
    auto amulet = std::make_unique<TUserItem>();
    amulet->_wIndex = kAmuletIndex;
    amulet->_MakeIndex = 900011;
    amulet->SetsMakeIndex(MakeIndexText(0, 900011));
    amulet->btWhere = kAmuletSlot;
    amulet->SetDura(5000);
    amulet->DuraMax = 5000;
    ext.AllUseItems.Add(std::move(amulet));
    r.AppendString = ext.asstring(true);
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  // A request that comes before the spell interval has passed since the
  // log-on is refused: ask again until the summon is told.
  const auto summoned = [&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_DOGDIE && m.head.Recog == 1 && m.head.Param == 1 && m.head.Tag == kSkeletonSkill;
    });
  };
  bool told = false;
  for (int tries = 0; tries < 20 && !told; ++tries) {
    SendClient(CM_SPELL, (20 << 16) | 20, kSkeletonSkill, 0, "");
    told = Await(summoned, 900);
  }
  EXPECT_TRUE(told) << Dump() << world.Logs();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      // A servant's name line carries its master's name after its own.
      return m.head.Ident == SM_TURN && m.raw.size() == kDescBytes && DescName(m).rfind("变异骷髅", 0) == 0;
    });
  })) << Dump() << world.Logs();
}

// The grocer keeps the warehouse: the client stores two of its five
// potions there (a split), reclaims the three left in the bag for gold (the
// sample's reclaim table pays 5 gold a potion), then takes one of the two
// stored potions back (a split again); the quitting save holds the gold,
// one potion in the bag and one in the warehouse.
TEST_F(SampleWorldE2E, TheClientStoresAndReclaimsPotionsAtTheGrocer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  const std::string stack = "1_900001";
  ASSERT_TRUE(Enter(20, 20, PotionsInTheBag(900001, 5))) << world.Logs();
  auto send = [&](std::int32_t ident, std::int32_t recog, std::int32_t tag, std::int32_t series,
                  const std::string& text) { SendWithSeries(ident, recog, tag, series, text); };
  auto last = [&](std::int32_t ident) { return Last(ident); };
  // Two of the five into warehouse position 0 at the grocer (merchant 1).
  send(CM_USERSTORAGEITEM_NEW, 1, 0, 2, "{\"SMakeIndex\":\"" + stack + "\"}");
  ASSERT_TRUE(AwaitIdent(SM_STORAGE_OK_NEW)) << Dump() << world.Logs();
  const WorldMsg& ok = *last(SM_STORAGE_OK_NEW);
  EXPECT_EQ(ok.head.Recog, 0);
  EXPECT_EQ(ok.head.Param, 0);
  EXPECT_EQ(ok.head.Tag, 1);
  EXPECT_EQ(ok.head.Series, 1);  // a part was split off
  TUserItem stored;
  std::string bytes(ok.raw.size(), '\0');
  bytes.resize(DecodeBuffer(ok.raw, bytes.data(), bytes.size()));
  ASSERT_GT(stored.FromBuf(bytes.data(), bytes.size()), 0u);
  EXPECT_EQ(stored.GetwIndex(), kPotionIndex);
  EXPECT_EQ(stored.GetnOverLap(), 2);
  EXPECT_EQ(stored.btWhere, 0);
  ASSERT_NE(stored.MakeIndexEx(), stack);
  // The three left in the bag reclaimed at 5 gold.
  send(CM_RECLAIM, 0, 0, 0, stack);
  ASSERT_TRUE(AwaitIdent(SM_RECLAIM)) << Dump();
  EXPECT_EQ(last(SM_RECLAIM)->head.Param, 1);
  EXPECT_EQ(last(SM_RECLAIM)->text, stack);
  // One of the two stored potions back: the warehouse entry keeps one.
  const std::string storedIndex = stored.MakeIndexEx();
  send(CM_USERTAKEBACKSTORAGEITEM_NEW, 1, 1, 0, "{\"SMakeIndex\":\"" + storedIndex + "\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_STORAGE_UPDATE_New || m.head.Ident == SM_TAKEBACKSTORAGEITEM_FAIL_NEW ||
             m.head.Ident == SM_TAKEBACKSTORAGEITEM_FULLBAG_NEW;
    });
  })) << Dump() << world.Logs();
  ASSERT_EQ(last(SM_TAKEBACKSTORAGEITEM_FAIL_NEW), nullptr) << Dump() << world.Logs();
  const WorldMsg* update = last(SM_STORAGE_UPDATE_New);
  ASSERT_NE(update, nullptr) << Dump();
  EXPECT_EQ(update->head.Recog, 0);
  EXPECT_EQ(update->head.Param, 1);
  EXPECT_EQ(update->head.Tag, 1);
  EXPECT_EQ(json::parse(update->text, nullptr, false), json({{"SMakeIndex1", storedIndex}})) << update->text;
  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) << world.Logs();
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.MoneyArr[0], 15u);
  THumanDBExtObj ext;
  ASSERT_GT(ext.Fromstring(saved.AppendString, true), 0u);
  ASSERT_EQ(ext.BagItems.Count(), 1);
  EXPECT_EQ(ext.BagItems.At<TUserItem>(0)->GetwIndex(), kPotionIndex);
  EXPECT_EQ(ext.BagItems.At<TUserItem>(0)->GetnOverLap(), 1);
  EXPECT_NE(ext.BagItems.At<TUserItem>(0)->MakeIndexEx(), storedIndex);
  ASSERT_EQ(ext.StoreItems.Count(), 1);
  EXPECT_EQ(ext.StoreItems.At<TUserItem>(0)->MakeIndexEx(), storedIndex);
  EXPECT_EQ(ext.StoreItems.At<TUserItem>(0)->GetnOverLap(), 1);
  EXPECT_EQ(world.Logs().find("LoadReclaim"), std::string::npos);
}

// The grocer sells and buys: a client with 1,000 gold opens its goods list
// (the potion at its sheet price of 40, in stock once the first refill pass
// has run; the clicks and selections name the grocer by the id of its page,
// as the buy does), buys one, opens the selling panel, asks what the potion fetches
// (half its price) and sells it back; the quitting save holds 1,000 - 40 + 20.
TEST_F(SampleWorldE2E, TheClientBuysAPotionFromTheGrocerAndSellsItBack) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) { r.MoneyArr[0] = 1000; })) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  // The client answers in the shape it was sent: once the first page has
  // named the grocer ("UserID"), its clicks and selections name it too.
  std::string npcId;
  auto naming = [&] { return npcId.empty() ? std::string("{") : "{\"UserID\":\"" + npcId + "\","; };
  auto openPage = [&] {
    const std::size_t before = got.size();
    SendClient(CM_CLICKNPC, 0, 0, 0, naming() + "\"index\":" + index + "}");
    const bool shown = Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin() + static_cast<std::ptrdiff_t>(before), v.end(),
                         [](const WorldMsg& m) { return m.head.Ident == SM_MERCHANTSAY; });
    });
    if (shown && npcId.empty()) npcId = json::parse(Last(SM_MERCHANTSAY)->text, nullptr, false).value("UserID", "");
    return shown;
  };
  auto select = [&](const char* label, std::int32_t answer) {
    const std::size_t before = got.size();
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, naming() + "\"index\":" + index + ",\"Act\":\"" + label + "\"}");
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin() + static_cast<std::ptrdiff_t>(before), v.end(),
                         [answer](const WorldMsg& m) { return m.head.Ident == answer; });
    });
  };
  // The potion's entry of the last goods list (null when it is not stocked).
  auto potionOffer = [&]() -> json {
    const WorldMsg* list = Last(SM_SENDGOODSLIST);
    if (!list) return {};
    const json j = json::parse(list->text, nullptr, false);
    if (!j.is_object() || !j.contains("Items")) return {};
    for (const json& e : j["Items"])
      if (e.value("Name", "") == "金创药" && e.value("Stock", 0) > 0) return e;
    return {};
  };
  // The first refill pass runs with the map's first NPC update after its
  // merchants loaded their scripts (the next regular pass is 30 s later).
  json offer;
  for (int i = 0; i < 15 && offer.is_null(); ++i) {
    ASSERT_TRUE(openPage()) << Dump() << world.Logs();
    ASSERT_TRUE(select("@buy", SM_SENDGOODSLIST)) << Dump() << world.Logs();
    offer = potionOffer();
    if (offer.is_null()) std::this_thread::sleep_for(1s);
  }
  ASSERT_FALSE(offer.is_null()) << Dump() << world.Logs();
  EXPECT_EQ(offer["Price"], 40);
  EXPECT_EQ(offer["SubMenu"], 0);
  // Requests name the merchant by the identity its panels carry, the one
  // its page named.
  const std::string merchant = json::parse(Last(SM_SENDGOODSLIST)->text).value("UserID", "");
  ASSERT_FALSE(merchant.empty());
  EXPECT_EQ(merchant, npcId);

  SendClient(CM_USERBUYITEM, 0, 0, 0,
             "{\"UserID\":\"" + merchant + "\",\"Name\":\"金创药\",\"SMakeIndex\":\"\",\"cnt\":1}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_BUYITEM_SUCCESS_New || m.head.Ident == SM_BUYITEM_FAIL;
    });
  })) << Dump() << world.Logs();
  ASSERT_EQ(Last(SM_BUYITEM_FAIL), nullptr) << Dump() << world.Logs();
  EXPECT_EQ(json::parse(Last(SM_BUYITEM_SUCCESS_New)->text, nullptr, false)["Gold"], 960);
  ASSERT_TRUE(AwaitIdent(SM_ADDITEM)) << Dump();
  const json added = json::parse(Last(SM_ADDITEM)->text, nullptr, false);
  ASSERT_TRUE(added.is_object()) << Last(SM_ADDITEM)->text;
  const std::string bought = added.value("SMakeIndex", "");
  ASSERT_FALSE(bought.empty()) << Last(SM_ADDITEM)->text;

  // The buy page has no links of its own: the main page offers "@sell".
  ASSERT_TRUE(openPage()) << Dump();
  ASSERT_TRUE(select("@sell", SM_SENDUSERSELL)) << Dump() << world.Logs();
  EXPECT_EQ(json::parse(Last(SM_SENDUSERSELL)->text, nullptr, false), json({{"UserID", merchant}}));
  const std::string item = "{\"UserID\":\"" + merchant + "\",\"SMakeIndex\":\"" + bought + "\"}";
  SendClient(CM_MERCHANTQUERYSELLPRICE, 0, 0, 0, item);
  ASSERT_TRUE(AwaitIdent(SM_SENDBUYPRICE)) << Dump() << world.Logs();
  EXPECT_EQ(Last(SM_SENDBUYPRICE)->head.Recog, 20);
  SendClient(CM_USERSELLITEM, 0, 0, 0, item);
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_USERSELLITEM_OK || m.head.Ident == SM_USERSELLITEM_FAIL;
    });
  })) << Dump() << world.Logs();
  EXPECT_EQ(Last(SM_USERSELLITEM_FAIL), nullptr) << Dump();

  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) << world.Logs();
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.MoneyArr[0], 980u);
  THumanDBExtObj ext;
  ASSERT_GT(ext.Fromstring(saved.AppendString, true), 0u);
  EXPECT_EQ(ext.BagItems.Count(), 0);
  const std::string logs = world.Logs();
  for (const char* gone : {"merchant state files", "race 55 has no class"})
    EXPECT_EQ(logs.find(gone), std::string::npos) << gone << "\n" << logs;
}

// The take-back is the grocer's because its script header says so: with
// "@getback" gone from the header the same request is refused, while the
// deposit, which asks nothing of the merchant, still goes through.
TEST_F(SampleWorldE2E, WithoutTheTakeBackWordTheGrocerGivesNothingBack) {
  const std::string script = "Envir/Market_Def/Grocer-0.txt";
  std::string text = world.dir.Read(script);
  const std::size_t at = text.find(" @getback");
  ASSERT_NE(at, std::string::npos);
  world.dir.Write(script, text.erase(at, 9));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, PotionsInTheBag(900002, 1))) << world.Logs();
  SendWithSeries(CM_USERSTORAGEITEM_NEW, 1, 0, 0, "{\"SMakeIndex\":\"1_900002\"}");
  ASSERT_TRUE(AwaitIdent(SM_STORAGE_OK_NEW)) << Dump() << world.Logs();
  SendWithSeries(CM_USERTAKEBACKSTORAGEITEM_NEW, 1, 0, 0, "{\"SMakeIndex\":\"1_900002\"}");
  ASSERT_TRUE(AwaitIdent(SM_TAKEBACKSTORAGEITEM_FAIL_NEW)) << Dump() << world.Logs();
  EXPECT_EQ(json::parse(Last(SM_TAKEBACKSTORAGEITEM_FAIL_NEW)->text, nullptr, false),
            json({{"SMakeIndex", "1_900002"}}));
  EXPECT_EQ(Last(SM_TAKEBACKSTORAGEITEM_OK_NEW), nullptr);
}

// The sample's custom magics (cfg_magiccustom.xls): the poison cloud (1201)
// and the warrior blow (1202), learned at level 0.
constexpr int kPoisonCloud = 1201, kWarriorBlow = 1202;
std::function<void(THumData&)> CustomMagicsLearned(std::int64_t mp) {
  return [mp](THumData& r) {
    r.Abil.MP = mp;
    r.Abil.MaxMP = 20;
    THumanDBExtObj ext;
    ext.Initiailize();
    for (int id : {kPoisonCloud, kWarriorBlow}) {
      auto m = std::make_unique<TSaveUserMagicObj>();
      m->wMagIdx = static_cast<std::uint16_t>(id);
      ext.MagicList.Add(std::move(m));
    }
    r.AppendString = ext.asstring(true);
  };
}

// The MP of the SM_HEALTHSPELLCHANGED about that identity
// ("id&HP&MaxHP&MP&MaxMP&amount"), or -1.
std::int64_t SampleWorldOwnMp(const WorldMsg& m, const std::string& uid) {
  if (m.head.Ident != SM_HEALTHSPELLCHANGED || m.text.rfind(uid + "&", 0) != 0) return -1;
  std::vector<std::string> f;
  for (std::size_t at = uid.size(); at < m.text.size() && m.text[at] == '&';) {
    const std::size_t next = m.text.find('&', at + 1);
    f.push_back(m.text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next == std::string::npos ? m.text.size() : next;
  }
  return f.size() >= 3 ? std::stoll(f[2]) : -1;
}

// The client casts the poison cloud at the scarecrow: an onlooker sees the
// cast announced and shown and the scarecrow struck, in that order; the
// warrior blow cannot be switched on without its 5 MP.
TEST_F(SampleWorldE2E, TheClientCastsTheCustomPoisonCloudAtTheScarecrow) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  // an onlooker in the safe zone: the caster's spell and fire messages
  // reach its onlookers as well as its own client
  ASSERT_TRUE(EnterAs("u2", "acc2", "Watcher", 8, 100, 22, 20)) << world.Logs();
  // Natural recovery fills MP up to its maximum (16 s after the log-in,
  // then every 16 s): a level the level sheet lacks keeps the record's
  // maximum, 4, one short of the warrior blow's 5.
  editRecord = [](THumData& r) {
    CustomMagicsLearned(0)(r);
    r.Abil.Level = 0;
    r.Abil.MaxMP = 4;
  };
  ASSERT_TRUE(Enter(23, 20)) << world.Logs();
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) { return IsMonsterAt(m, 26, 20); });
  })) << Dump();
  std::int32_t scarecrow = 0;
  std::string scarecrowId;  // the identity its description record starts with
  for (const WorldMsg& m : got)
    if (IsMonsterAt(m, 26, 20)) {
      scarecrow = m.head.Recog;
      scarecrowId = m.raw.substr(1, static_cast<std::uint8_t>(m.raw[0]));
    }
  ASSERT_TRUE(Step(24, 20, 2)) << Dump();
  ASSERT_TRUE(Step(25, 20, 2)) << Dump();

  const std::size_t from = got.size();
  SendClient(CM_SPELL, (20 << 16) | 26, kPoisonCloud, 0, scarecrowId);
  auto struck = [&](const std::vector<WorldMsg>& v) {
    for (std::size_t i = from; i < v.size(); ++i)
      if (v[i].head.Ident == SM_STRUCK && v[i].head.Recog == scarecrow) return true;
    return false;
  };
  ASSERT_TRUE(Await(struck)) << Dump() << world.Logs();
  std::vector<std::int32_t> order;
  for (std::size_t i = from; i < got.size(); ++i) {
    const std::int32_t id = got[i].head.Ident;
    if ((id == SM_SPELL || id == SM_MAGICFIRE || (id == SM_STRUCK && got[i].head.Recog == scarecrow)) &&
        std::find(order.begin(), order.end(), id) == order.end())
      order.push_back(id);
  }
  EXPECT_EQ(order, (std::vector<std::int32_t>{SM_SPELL, SM_MAGICFIRE, SM_STRUCK})) << Dump();

  // With MP recovered to its maximum, short of the cost, the warrior blow
  // stays off: no switch message comes.
  // the first MP step comes one 16 s interval after the log-in: wait for it
  // with room for a loaded machine
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) { return SampleWorldOwnMp(m, "u1") == 4; });
  }, 2 * kWorldWaitMs)) << Dump();
  SendClient(CM_SPELL, (20 << 16) | 26, kWarriorBlow, 0, "");
  EXPECT_FALSE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) { return m.head.Ident == SM_MAGICCON; });
  }, 1500)) << Dump();
  const std::string logs = world.Logs();
  for (const char* missing : {"DoSpellCustomMagic", "custom magic hooks", "MapEventEffect"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
}

// The warrior blow is switched on by a spell request and fires with the
// next blow, which switches it off again.
TEST_F(SampleWorldE2E, TheWarriorBlowIsSwitchedOnAndFiresWithTheNextBlow) {
  editRecord = CustomMagicsLearned(10);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(23, 20)) << world.Logs();
  ASSERT_TRUE(Step(24, 20, 2)) << Dump();
  ASSERT_TRUE(Step(25, 20, 2)) << Dump();
  auto con = [&](int param) {
    return [param](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [param](const WorldMsg& m) {
        return m.head.Ident == SM_MAGICCON && m.head.Recog == kWarriorBlow && m.head.Param == param;
      });
    };
  };
  SendClient(CM_SPELL, (20 << 16) | 25, kWarriorBlow, 0, "");
  ASSERT_TRUE(Await(con(1))) << Dump() << world.Logs();
  SendClient(CM_HIT, (20 << 16) | 25, 0, 2, "");
  EXPECT_TRUE(Await(con(0))) << Dump() << world.Logs();
}

// The sample's robot, on a one-second timetable in this copy, runs its
// label on the robot NPC: THROWITEM puts a potion (property 13) near
// (40, 30) through the map's world thread, which announces it to every
// client and keeps it for chat links; the client near by sees the potion,
// clicks its link (CM_GETCHATITEM with the item's number) and gets the
// item's record back.
TEST_F(SampleWorldE2E, TheRobotThrowsThePotionWhoseAnnouncedLinkTheClientClicks) {
  world.dir.Write("Envir/Robot_def/SampleBot.txt", "#AUTORUN NPC SEC 1 @SampleTick 2\r\n");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(38, 27)) << world.Logs();
  // The announcement names the potion.
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.text.find("掉落") != std::string::npos && m.text.find("金创药") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  ASSERT_TRUE(Await(Shown("金创药", 40, 30))) << Dump() << world.Logs();
  std::int64_t id = 0;
  for (const WorldMsg& m : got)
    for (const GroundItem& g : ShownItems(m))
      if (g.name == "金创药") id = g.id;
  ASSERT_NE(id, 0);
  SendClient(CM_GETCHATITEM, 0, 0, 0, std::to_string(id));
  ASSERT_TRUE(AwaitIdent(SM_GETCHATITEM)) << Dump() << world.Logs();
  // The item's record, coded once.
  const WorldMsg& answer = *Last(SM_GETCHATITEM);
  EXPECT_EQ(answer.head.Recog, 0);
  std::string bytes(answer.raw.size(), '\0');
  bytes.resize(DecodeBuffer(answer.raw, bytes.data(), bytes.size()));
  TUserItem linked;
  ASSERT_GT(linked.FromBuf(bytes.data(), bytes.size()), 0u);
  EXPECT_EQ(linked.GetwIndex(), kPotionIndex);
  // An unknown number gets no answer; the robot line fired without errors.
  const std::size_t answers = static_cast<std::size_t>(
      std::count_if(got.begin(), got.end(), [](const WorldMsg& m) { return m.head.Ident == SM_GETCHATITEM; }));
  SendClient(CM_GETCHATITEM, 0, 0, 0, "999999999");
  EXPECT_FALSE(Await([answers](const std::vector<WorldMsg>& v) {
    return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [](const WorldMsg& m) {
             return m.head.Ident == SM_GETCHATITEM;
           })) > answers;
  }, 1500));
  const std::string logs = world.Logs();
  for (const char* missing : {"THROWITEM", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

// The session a player entered with closes when it leaves: the same
// session id lets it in again (a return to the character selection), where
// a session still in use would refuse it.
TEST_F(SampleWorldE2E, APlayerWhoLeftEntersAgainWithItsSession) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  ASSERT_TRUE(EnterStored("u1", "acc", 7, 100)) << Dump() << world.Logs();
}

}  // namespace
}  // namespace quarn::test
