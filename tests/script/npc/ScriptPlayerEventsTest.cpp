// A script's player event (the NPC click's "_click_npc_") reaches the
// player's event report through the real script-player adapter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "player/PlayObject.h"
#include "player/use/PlayDiyMsg.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {
namespace {

// ScriptEventSink is a free function with no test object to write to, so the records sit in a
// function-local static. They outlast a single test, which is why the list is cleared before use.
std::vector<std::string>& ScriptEventRecords() {
  static std::vector<std::string> v;
  return v;
}
void ScriptEventSink(TPlayObject&, const std::string&, const std::string& rec) { ScriptEventRecords().push_back(rec); }

TEST(ScriptPlayerEvents, AClickReportIsBuiltWhenTheReportsAreOn) {
  ScriptEventRecords().clear();
  SetPlayerDiyMsg(&ScriptEventSink);
  auto p = std::make_unique<TPlayObject>(false);
  p->m_sUserID = "u9";
  p->m_sCharName = "Clicker";
  TScriptPlayerRef ref(p.get());
  ASSERT_NE(ref.get(), nullptr);
  const std::string click = R"({"map_id":"3","npc_name":"Guide"})";
  // A nonzero setting of 3 must still leave the list empty, so the one record counted below can
  // only come from the second call.
  g_DataConfig->Runtime().nLogCustBury.store(3);
  ref.get()->ProcessDiyMsg("_click_npc_", click);
  EXPECT_TRUE(ScriptEventRecords().empty());
  g_DataConfig->Runtime().nLogCustBury.store(kLogCustBuryEvents);
  ref.get()->ProcessDiyMsg("_click_npc_", click);
  // The setting and the sink are put back before the ASSERT on the records, because a failing
  // ASSERT leaves the test at once and would skip the reset.
  g_DataConfig->Runtime().nLogCustBury.store(0);
  SetPlayerDiyMsg(nullptr);
  ASSERT_EQ(ScriptEventRecords().size(), 1u);
  const nlohmann::json rec = nlohmann::json::parse(ScriptEventRecords()[0]);
  EXPECT_EQ(rec["event_name"], "_click_npc_");
  EXPECT_EQ(rec["map"]["npc_name"], "Guide");
  EXPECT_EQ(rec["map"]["role_id"], "u9");
  EXPECT_EQ(rec["map"]["role_name"], "Clicker");
}

}  // namespace
}  // namespace quarn
