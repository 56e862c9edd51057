// Titles of a real player through a double of the title manager (titles
// are the kit's item definitions T5011 ...): an owned title is activated
// without being added again, two names of which only the second is held
// remove it with one save, "ALL" clears and tells the client, and nothing
// changes before the player's variables are loaded.
#include <set>

#include "PlayerActionTestKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "script/actions/PlayerOwners.h"

namespace quarn::test {
namespace {

class TitleManagerDouble final : public IScriptTitles {
 public:
  bool Has(TPlayObject&, std::int32_t idx) override { return held.count(idx) > 0; }
  bool Add(TPlayObject&, const std::string& s) override {
    calls.push_back("add:" + s);
    if (s.size() > 1) held.insert(std::stoi(s.substr(1)));
    return true;
  }
  void Delete(TPlayObject&, std::int32_t idx) override {
    calls.push_back("delete:" + std::to_string(idx));
    held.erase(idx);
  }
  void Clear(TPlayObject&) override {
    calls.push_back("clear");
    held.clear();
  }
  void Save(TPlayObject&) override { calls.push_back("save"); }
  void Active(TPlayObject&, std::int32_t idx) override { calls.push_back("active:" + std::to_string(idx)); }
  void SysRecalcAbilitys(TPlayObject&) override { calls.push_back("recalc"); }
  void SendHeroMsg(TPlayObject&, std::int32_t code) override { calls.push_back("hero:" + std::to_string(code)); }
  std::set<std::int32_t> held;
  std::vector<std::string> calls;
};

class PlayerTitles : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    SetScriptTitles(&titles);
  }
  void TearDown() override {
    SetScriptTitles(nullptr);
    PlayerActionTest::TearDown();
  }
  TPlayObject* Loaded() {
    TPlayObject* p = Player();
    p->m_boLoadVarFinish = true;
    return p;
  }
  TitleManagerDouble titles;
  CaptureLog log;
};

using Calls = std::vector<std::string>;

TEST_F(PlayerTitles, ConferAddsOnceAndActivates) {
  TPlayObject* p = Loaded();
  titles.held = {5011};
  Run(&ActionOfConferTitle, p, Line({"T5011", "1"}));
  EXPECT_EQ(titles.calls, Calls{"active:5011"});
  titles.calls.clear();
  Run(&ActionOfConferTitle, p, Line({"T5012"}));
  EXPECT_EQ(titles.calls, (Calls{"add:T5012", "save", "recalc"}));
  titles.calls.clear();
  Run(&ActionOfConferTitle, p, Line({"T5013", "1"}));
  EXPECT_EQ(titles.calls, (Calls{"add:T5013", "save", "recalc", "active:5013"}));
  titles.calls.clear();
  Run(&ActionOfConferTitle, p, Line({"NoSuchTitle", "1"}));
  EXPECT_TRUE(titles.calls.empty());
}

TEST_F(PlayerTitles, DepriveNamesOrAll) {
  TPlayObject* p = Loaded();
  titles.held = {5012, 5013};
  Run(&ActionOfDepriveTitle, p, Line({"T5011,T5012,Nothing"}));
  EXPECT_EQ(titles.calls, (Calls{"delete:5012", "save", "recalc"}));
  titles.calls.clear();
  Run(&ActionOfDepriveTitle, p, Line({"T5011"}));
  EXPECT_TRUE(titles.calls.empty());  // nothing held: no save
  gate.Clear();
  Run(&ActionOfDepriveTitle, p, Line({"all"}));
  EXPECT_EQ(titles.calls, (Calls{"clear", "save", "recalc"}));
  const TSentMsg* m = LastSent(SM_TITLE_RESPONSE);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->head.Recog, 6);
}

TEST_F(PlayerTitles, NothingBeforeTheVariablesAreLoaded) {
  TPlayObject* p = Player("Early");
  p->m_boLoadVarFinish = false;
  titles.held = {5011};
  Run(&ActionOfDepriveTitle, p, Line({"ALL"}));
  EXPECT_TRUE(titles.calls.empty());
  EXPECT_TRUE(log.Contains("ActionOfDepriveTitle:玩家Early未完成登录不能操作称号!==", TLogChannel::Debug));
}

}  // namespace
}  // namespace quarn::test
