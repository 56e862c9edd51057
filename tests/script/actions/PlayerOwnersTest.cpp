// Every code of the title, pet, dummy and offline families has its handler
// in the dispatch table: run through the dispatcher without any owner
// installed, a code says only that its owner (titles, pets, dummy players)
// is missing, never that the command itself is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dispatch/DispatchTestKit.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/PlayerOwners.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class PlayerOwnersDispatch : public DispatchActionsTest {
 protected:
  void SetUp() override {
    DispatchActionsTest::SetUp();
    RegisterPlayerActions();
    SetScriptTitles(nullptr);
    SetScriptPets(nullptr);
    SetScriptDummies({});
    g_DataConfig.Modify([](TGameConfig& c) { c.boPetsOpen = true; });
  }
  void TearDown() override {
    g_DataConfig.Modify([](TGameConfig& c) { c.boPetsOpen = false; });
    DispatchActionsTest::TearDown();
  }
  CaptureLog log;
};

TEST_F(PlayerOwnersDispatch, EveryCodeHasItsHandler) {
  TPlayObject* p = Player();
  p->m_boLoadVarFinish = true;
  p->m_boDummyObject = true;
  struct Code {
    std::int32_t code;
    std::vector<std::string> params;
  };
  const Code codes[] = {
      {372, {"T1", "1"}},   {503, {"ALL"}},        {911, {"Wolf", "1"}}, {912, {}},          {913, {"0"}},
      {914, {"0"}},         {908, {"0"}},          {909, {"0"}},         {910, {"0", "5"}},  {915, {"0", "A"}},
      {916, {"0", "A"}},    {917, {"0", "S1"}},    {918, {"0", "+", "1"}}, {919, {"0", "+", "1"}},
      {933, {"0", "+", "1"}}, {920, {"0", "1"}},   {924, {"0", "S1"}},   {923, {"0", "a", "S1"}},
      {922, {"0", ""}},     {932, {"0", "1"}},     {927, {}},            {462, {"NoMap", "1", "1", "0", "0", "1"}},
      {467, {"NoMap", "1", "1"}}, {468, {"cfg.ini"}}, {606, {"*", "*", "*"}},
  };
  for (const Code& c : codes) Run(p, {DispatchLine(c.code, c.params)});
  const std::string prefix = "subsystem not present, skipped: ";
  for (const auto& line : log.Lines()) {
    const std::size_t at = line.text.find(prefix);
    if (at == std::string::npos) continue;
    const std::string who = line.text.substr(at + prefix.size());
    const bool owner = who.rfind("titles:", 0) == 0 || who.rfind("pets:", 0) == 0 || who.rfind("dummy players:", 0) == 0;
    EXPECT_TRUE(owner) << who;
  }
  // OFFLINEPLAY needs no owner: the player goes into offline play.
  Run(p, {DispatchLine(355, {"10", "0"})});
  EXPECT_TRUE(p->OffLine());
}

}  // namespace
}  // namespace quarn::test
