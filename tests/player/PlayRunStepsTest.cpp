// Steps of the player's own run and of his mount: a caster who moves ends
// his dolls, timed experience also fills the experience beads of the bag
// when asked to, and mounting or dismounting tells the client the horse
// state and runs "@SetHorseState" as the change asks.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PlayUseKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayerParts.h"
#include "world/MapTestKit.h"
#include "world/maps/Envir.h"

namespace quarn::test {
namespace {

class PlayRunSteps : public PlayUseFixture {
 protected:
  void SetUp() override {
    PlayUseFixture::SetUp();
    InstallPlayerCore();
  }
  int Labels(const std::string& label) const {
    return static_cast<int>(std::count(host.gotos.begin(), host.gotos.end(), label));
  }
  // The "Value" of the horse-state messages sent since the last Clear.
  std::vector<std::string> HorseStates() {
    std::vector<std::string> out;
    for (const TSentMsg& m : Of(SM_IntChg)) {
      const nlohmann::json j = nlohmann::json::parse(m.body, nullptr, false);
      if (j.is_object() && j.value("type", -1) == 1) out.push_back(j["Value"].dump());
    }
    return out;
  }
};

// The doll stays while its caster stands where he made it; his first move
// ends it: out of his list, a ghost off its cell, where no blow reaches it
// to pass on.
TEST_F(PlayRunSteps, ACasterWhoMovesEndsHisDolls) {
  std::unique_ptr<TEnvirnoment> field = MakeOpenMap(12, 12, "RS");
  TEnvirnoment& map = *field;
  TPlayObject* p = Player("Caster");
  p->m_PEnvir = &map;
  p->m_sMapName = map.sMapName;
  p->m_nCurrX = 5;
  p->m_nCurrY = 5;
  map.AddToMap(5, 5, OS_MOVINGOBJECT, p);
  TestCreature doll(CRET_MON);
  doll.m_PEnvir = &map;
  doll.m_sMapName = map.sMapName;
  doll.m_nCurrX = 6;
  doll.m_nCurrY = 5;
  doll.Abil().m_WAbil.HP = doll.Abil().m_WAbil.MaxHP = 100;
  map.AddToMap(6, 5, OS_MOVINGOBJECT, &doll);
  doll.m_CanTransfer = true;
  doll.m_RecallCret = p->FStru;
  doll.m_RecallCretX = 5;
  doll.m_RecallCretY = 5;
  p->m_MiHunMonList.push_back(&doll);
  p->Run();
  ASSERT_EQ(p->m_MiHunMonList.size(), 1u);
  EXPECT_FALSE(doll.m_boGhost);
  // A step (the walk itself is the movement tests' own).
  map.DeleteFromMap(5, 5, OS_MOVINGOBJECT, p);
  p->m_nCurrY = 4;
  map.AddToMap(5, 4, OS_MOVINGOBJECT, p);
  p->Run();
  EXPECT_TRUE(p->m_MiHunMonList.empty());
  EXPECT_TRUE(doll.m_boGhost);
  EXPECT_EQ(map.GetMovingObject(6, 5, true), nullptr);
  map.DeleteFromMap(5, 4, OS_MOVINGOBJECT, p);
  p->m_PEnvir = nullptr;
  doll.m_PEnvir = nullptr;
}

// With the bag-item flag 1 each award of timed experience also goes into
// the bead (a bead of shape 100 keeps all of it); another flag keeps the
// bead as it was.
TEST_F(PlayRunSteps, TimedExperienceFillsTheBeadWhenAsked) {
  constexpr std::int32_t kWholeBead = 3101;
  Def(kWholeBead, "聚灵珠(全)", 49).Shape = 100;
  struct Case {
    std::int32_t flag;
    std::int32_t bead;  // its durability after one award
  } const cases[] = {{1, 70}, {0, 0}, {2, 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    TPlayObject* p = Player("Idler" + std::to_string(n++));
    TUserItem* bead = Give(p, kWholeBead);
    bead->SetDura(0);
    clock.Advance(10000);
    const Tick now = GetTickCount64();
    p->m_nAutoGetExpTime = 3000;
    p->m_nAutoGetExpPoint = 70;
    p->m_nAutoGetExpTimeDelay = 60000;
    p->m_nAutoGetExpLevel = 100;
    p->m_nAutoGetExpTick = now;
    p->m_dwAutoGetExpAwardTick = now - 3000;
    p->m_JuLinZhuAddExpFlag = c.flag;
    const std::int64_t exp = p->Abil().m_Abil.Exp;
    gate.Clear();
    p->Run();
    EXPECT_EQ(p->Abil().m_Abil.Exp, exp + 70);
    EXPECT_EQ(bead->GetDura(), c.bead);
    EXPECT_EQ(Of(SM_UPDATEITEM).size(), c.bead > 0 ? 1u : 0u);
    // Not again before the interval has passed.
    p->Run();
    EXPECT_EQ(bead->GetDura(), c.bead);
  }
}

// Mounting and dismounting in turn: a real change is shown (the looks of
// kind 103 and the horse state) and runs the label; no change runs it
// only while no mount look is set or the map forbids riding.
TEST_F(PlayRunSteps, TheMountStateIsToldWhenItChanges) {
  TPlayObject* p = Player("Rider");
  struct Case {
    const char* name;
    bool ride;
    std::uint32_t look;  // system value 90
    bool mapRides;
    std::uint32_t appr;  // m_dwHorseAppr after
    std::vector<std::string> states;
    int labels;
  } const cases[] = {
      {"mounting", true, 12, true, 12, {"1"}, 1},
      {"mounting again", true, 12, true, 12, {}, 0},
      {"dismounting", false, 12, true, 0, {"0"}, 1},
      {"dismounting on foot", false, 12, true, 0, {}, 0},
      {"dismounting on foot without a horse", false, 0, true, 0, {}, 1},
      {"mounting where riding is forbidden", true, 12, false, 0, {}, 1},
      {"mounting without a horse", true, 0, true, 0, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p->m_SysVal[90] = c.look;
    map.Flag.boHORSE = c.mapRides;
    gate.Clear();
    host.gotos.clear();
    p->SetHorseState(c.ride);
    EXPECT_EQ(p->m_dwHorseAppr, c.appr);
    EXPECT_EQ(HorseStates(), c.states);
    EXPECT_EQ(Of(SM_FEATURECHANGED).size(), c.states.size());
    EXPECT_EQ(Labels("@SetHorseState"), c.labels);
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "此地图不能骑马。"), c.mapRides ? 0 : 1);
  }
}

}  // namespace
}  // namespace quarn::test
