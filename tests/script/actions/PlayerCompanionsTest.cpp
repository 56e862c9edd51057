// Heroes and remote labels with real players: HCALL runs the management
// label for the named player only, GETPLAYHEROJOB without a hero stores
// an empty text, GETHEROMASTERNAME reads the master through the hero
// lookup.
#include "PlayerActionTestKit.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ScriptVars.h"

namespace quarn::test {
namespace {

class PlayerCompanions : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    TDispatchWorld w;
    w.PlayerByName = [this](const std::string& name) -> TPlayObject* {
      auto it = byName.find(name);
      return it == byName.end() ? nullptr : it->second;
    };
    SetDispatchWorld(std::move(w));
    host.manager = &manager;
  }
  void TearDown() override {
    SetDispatchWorld({});
    SetPlayerActionWorld({});
    host.manager = nullptr;
    PlayerActionTest::TearDown();
  }
  std::string Text(TPlayObject* p, const char* var) {
    std::string v = "unset";
    ConditionOfGetValValue(TScriptPlayerRef(p).get(), var, v);
    return v;
  }
  std::map<std::string, TPlayObject*> byName;
  FakeNpc manager{"manager"};
};

TEST_F(PlayerCompanions, HcallRunsTheLabelForTheNamedPlayer) {
  TPlayObject* caller = Player("Caller");
  TPlayObject* other = Player("Other", 7, 7);
  byName["Other"] = other;
  const int before = Ran("@hello");
  Run(&ActionOfHcall, caller, Line({"Other", "@hello"}));
  EXPECT_EQ(Ran("@hello"), before + 1);
  Run(&ActionOfHcall, caller, Line({"Nobody", "@hello"}));
  EXPECT_EQ(Ran("@hello"), before + 1);
}

TEST_F(PlayerCompanions, HeroReads) {
  TPlayObject* p = Player("Asker");
  TPlayObject* master = Player("Master", 7, 7);
  byName["Master"] = master;
  Run(&ActionOfGetPlayHeroJob, p, Line({"Master", "S3"}));
  EXPECT_EQ(Text(p, "S3"), "");
  // A hero found by name names its master.
  TPlayObject* hero = Player("HeroOne", 8, 8);
  hero->m_Master = master;
  TPlayerActionWorld w;
  w.HeroByName = [hero](const std::string& n) -> TBaseObject* { return n == "HeroOne" ? hero : nullptr; };
  SetPlayerActionWorld(std::move(w));
  Run(&ActionOfGetHeroMasterName, p, Line({"HeroOne", "S4"}));
  EXPECT_EQ(Text(p, "S4"), "Master");
  Run(&ActionOfGetHeroMasterName, p, Line({"Nobody", "S4"}));
  EXPECT_EQ(Text(p, "S4"), "");
  hero->m_Master = nullptr;
}

}  // namespace
}  // namespace quarn::test
