// The gate monster: its parameters, moving players within 3 cells, the
// script hand-over once per visit, the announcements and the store entries.
#include <map>
#include <tuple>

#include "engine/kv/KeyValueStore.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/GateMon.h"
#include "monsters/MonsterTestKit.h"

namespace quarn::test {
namespace {

// The world sends the gate makes.
class GateSubsystems : public TMonsterSubsystems {
 public:
  using TMonsterSubsystems::TMonsterSubsystems;
  // Keeps the ident and body in order of sending, so a test can tell the opening, entry 0, from
  // the closing, entry 1.
  void SendWorldBaroadCastBody(std::int32_t id, const std::string& body) override {
    bodies.emplace_back(id, body);
  }
  void SendBroadCastMsg(const std::string& text) override { lines.push_back(text); }
  std::vector<std::pair<std::int32_t, std::string>> bodies;
  std::vector<std::string> lines;
};

// The store double: values and texts by (app, object, key), with saves noted.
struct GateKv final : IKeyValueStore {
  using Key = std::tuple<std::int32_t, std::int32_t, std::int64_t>;
  std::map<Key, std::pair<std::int64_t, std::string>> values;
  // Looks under app 3. A missing entry is created on the spot and reads as 0 with an empty text,
  // so a write that never happened shows up as a wrong value and not as an error.
  std::pair<std::int64_t, std::string> At(std::int32_t o, std::int64_t k) { return values[Key{3, o, k}]; }
  int saved = 0;
  std::optional<std::int64_t> GetKv(std::int32_t a, std::int32_t o, std::int64_t k) override {
    auto it = values.find({a, o, k});
    return it == values.end() ? std::nullopt : std::optional<std::int64_t>(it->second.first);
  }
  void SetKValue(std::int32_t a, std::int32_t o, std::int64_t k, std::int64_t v, bool save) override {
    // A write without text clears the text an earlier SetKValuePS left under the same key.
    values[{a, o, k}] = {v, ""};
    // Adds 1 for a write that asks to be saved and 0 otherwise.
    saved += save;
  }
  void SetKValuePS(std::int32_t a, std::int32_t o, std::int64_t k, std::int64_t v, const std::string& s,
                   bool save) override {
    values[{a, o, k}] = {v, s};
    saved += save;
  }
  void DeleteKv(std::int32_t, std::int32_t, std::int64_t) override {}
};

class GateMonTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    // Set after the base setup, so that this recorder is the one in force when a gate sends.
    SetWorldSubsystems(&gsub);
    Publish({MonDef("Gate", TGateMon::kRace)});
    m = AddOpenMap("G", 40, 40);
    m->sMapDesc = "比奇";
  }
  void TearDown() override {
    // The store double is a local of the test body and is gone by now, so the pointer to it is
    // dropped before the world is taken down.
    SetO2OStore(nullptr);
    MonWorld::TearDown();
  }
  // Parameters go on the spawn entry, not on the gate, and must be there before RegenMonsters
  // makes the gate from it. The checks here do not stop the test, since a function that returns a
  // value cannot use ASSERT; callers check for null themselves.
  TGateMon* Spawn(const std::string& params, bool qf, int x = 20, int y = 20) {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Gate", TGateMon::kRace, 1, x, y, 0);
    e->sGateParams = params;
    e->bGateMonUseQF = qf;
    // One hour in milliseconds: the 3600 seconds by which the next opening lies ahead in the
    // announcements.
    e->dwZenTime = 3600000;
    EXPECT_EQ(mm.RegenMonsters(e, 1), 1);
    auto* g = e->CertList.empty() ? nullptr : dynamic_cast<TGateMon*>(e->CertList.back());
    EXPECT_NE(g, nullptr);
    return g;
  }
  GateSubsystems gsub{[this] { return &reg; }};
  TEnvirnoment* m = nullptr;
};

// The fourth part is minutes and is kept in seconds: 5 gives 300, 3 gives 180. A part that is no
// number counts as 0 and the line still passes, while a wrong count of parts fails and leaves the
// name empty and the numbers 0.
TEST_F(GateMonTest, Parameters) {
  struct TCase {
    const char* params;
    bool ok;
    const char* map;
    int x, y, last;
  } cases[] = {
      {"1#100#200#5", true, "1", 100, 200, 300},
      {"D2#x#7#y", true, "D2", 0, 7, 0},
      {"my map#1#2#3", false, "", 0, 0, 0},  // a blank splits the name
      {"1#2#3", false, "", 0, 0, 0},
      {"", false, "", 0, 0, 0},
      {"\"my map\"#1#2#3", true, "my map", 1, 2, 180},
  };
  for (const TCase& c : cases) {
    TGateMon g;
    EXPECT_EQ(g.ParseGateParams(c.params), c.ok) << c.params;
    EXPECT_EQ(g.tvTarMapName, c.map) << c.params;
    EXPECT_EQ(g.tvTarX, c.x) << c.params;
    EXPECT_EQ(g.tvTarY, c.y) << c.params;
    EXPECT_EQ(g.tvLast, c.last) << c.params;
  }
}

TEST_F(GateMonTest, MovesPlayersWithinThreeCellsAndAnnounces) {
  GateKv kv;
  SetO2OStore(&kv);
  OnWorld([&] {
    Cast c(m);
    TGateMon* g = Spawn("1#100#200#5", false);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->m_boStickMode);
    EXPECT_EQ(g->m_nRunTime, 500);
    g->m_sCharName = "传送门";
    auto* near = c.Put<PlayerDouble>(CRET_PLAYER, RC_PLAYOBJECT, 23, 17);  // 3 cells on both axes
    auto* far = c.Put<PlayerDouble>(CRET_PLAYER, RC_PLAYOBJECT, 24, 20);   // 4 cells
    auto* mon = c.Mon(21, 21);
    // One step does it all: the gate moves the player in reach, announces itself and writes its
    // store entries.
    g->Run();
    EXPECT_EQ(near->moves, std::vector<std::string>{"1:100:200:1100"});
    EXPECT_TRUE(far->moves.empty());
    (void)mon;
    ASSERT_EQ(gsub.bodies.size(), 1u);
    EXPECT_EQ(gsub.bodies[0].first, SM_GATEOPENCLOSE);
    const std::int64_t next = GetUnixTime() + 3600;
    EXPECT_EQ(gsub.bodies[0].second, R"({"Gates":[{"Gate":"传送门","Map":"比奇","X":20,"Y":20,"Open":1,"NextOpen":)" +
                                         std::to_string(next) + "}]}");
    EXPECT_EQ(gsub.lines, std::vector<std::string>{"传送门:开启(比奇:20, 20)"});
    // The store entries of the opening, never saved.
    const std::int64_t idx = g->m_nIdx;
    // Objects 8 to 11 under the gate's index hold the open flag with the map's description, X, Y
    // and the time of the next opening.
    EXPECT_EQ(kv.At(8, idx), std::make_pair(std::int64_t{1}, std::string("比奇")));
    EXPECT_EQ(kv.At(9, idx).first, 20);
    EXPECT_EQ(kv.At(10, idx).first, 20);
    EXPECT_EQ(kv.At(11, idx).first, next);
    EXPECT_EQ(kv.saved, 0);
    // Open for 300 s: still open at 300, closed at 301.
    clock.Advance(300000);
    g->Run();
    EXPECT_FALSE(g->m_boGhost);
    clock.Advance(1000);
    g->Run();
    EXPECT_TRUE(g->m_boGhost);
    ASSERT_EQ(gsub.bodies.size(), 2u);
    // The closing repeats the time worked out at the opening, though 301 seconds have passed, and
    // blanks the map and the place.
    EXPECT_EQ(gsub.bodies[1].second,
              R"({"Gates":[{"Gate":"传送门","Map":"","X":0,"Y":0,"Open":0,"NextOpen":)" + std::to_string(next) + "}]}");
    const std::tm tm = LocalTime(next);
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    EXPECT_EQ(gsub.lines.back(), std::string("传送门:关闭,下次开启时间:") + hms);
    EXPECT_EQ(kv.At(8, idx), std::make_pair(std::int64_t{0}, std::string("比奇")));
  });
}

TEST_F(GateMonTest, ScriptHandOverOncePerVisit) {
  OnWorld([&] {
    Cast c(m);
    TGateMon* g = Spawn("3#5#6#60", true);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->tvbGateMonUseQF);
    auto* p = c.Put<PlayerDouble>(CRET_PLAYER, RC_PLAYOBJECT, 21, 21);
    p->m_sUserID = "u1";
    const std::string label = "@GateMonMove" + std::to_string(g->m_nIdx);
    // 120 steps of 500 ms, the gate's own run time, make 60 seconds. The gate is set to 60
    // minutes, so it stays open throughout.
    for (int i = 0; i < 120; ++i) {  // a minute beside the gate
      clock.Advance(500);
      g->Run();
    }
    EXPECT_EQ(p->labels, std::vector<std::string>{label});
    // The target is handed to the player as text for the script; the gate itself moves nobody in
    // this mode.
    EXPECT_EQ(p->gateMove, "3:5:6");
    EXPECT_TRUE(p->moves.empty());
    c.Move(p, 30, 30);  // out of range for one step
    g->Run();
    // One step with the player out of range empties the list, which is what lets the next visit
    // call the script again.
    EXPECT_TRUE(g->FWaitList.empty());
    c.Move(p, 19, 19);
    g->Run();
    g->Run();
    // Two steps after the return add a single label.
    EXPECT_EQ(p->labels.size(), 2u);
  });
}

TEST_F(GateMonTest, MalformedParametersAreLoggedOncePerEntryAndCloseAtOnce) {
  OnWorld([&] {
    TGateMon* a = Spawn("no target", false);
    ASSERT_NE(a, nullptr);
    a->Run();
    // A failed parse leaves a duration of 0, and the gate closes once more than that has passed:
    // still open at 0 seconds, gone at 1.
    EXPECT_FALSE(a->m_boGhost);
    clock.Advance(1000);
    a->Run();
    EXPECT_TRUE(a->m_boGhost);
    EXPECT_TRUE(log.Contains("are not map#x#y#minutes"));
    const std::size_t n = log.Count();
    TMonGenInfo* e = a->m_MonGen;
    ASSERT_NE(e, nullptr);
    // A second gate from the same entry, added at the back of its list. The log must not grow at
    // all, so the note that the fault was reported has to outlast the first gate.
    ASSERT_EQ(MonManageOf(m)->RegenMonsters(e, 1), 1);
    auto* b = dynamic_cast<TGateMon*>(e->CertList.back());
    ASSERT_NE(b, nullptr);
    b->Run();
    EXPECT_EQ(log.Count(), n) << "logged once per spawn entry";
  });
}

}  // namespace
}  // namespace quarn::test
