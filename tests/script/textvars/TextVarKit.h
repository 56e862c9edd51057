#pragma once
// The text variables' test kit: a real player (the subject) standing on a
// map, the NPC whose script runs, the name table, the substitution
// installed, a fixed clock in a fixed zone (UTC+8), and the script log
// captured. Resolve() runs the line substitution for the subject; Check()
// runs a table of tag cases, each on a fresh player.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "player/PlayerTestKit.h"
#include "script/VariablesList.h"
#include "script/textvars/TextVarRows.h"
#include "script/textvars/TextVars.h"
#include "support/CaptureLog.h"
#include "world/MapTestKit.h"
#include "world/creature/CreatureServices.h"
#include "world/thread/WorldPlayer.h"

namespace quarn::test {

// Sets TZ for the object's life.
class FixedZone {
 public:
  explicit FixedZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~FixedZone() {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string m_old;
  bool m_had = false;
};

// One tag case: the state it reads, the value it shows in a page ("«" +
// value + "»"), the whole page it becomes, or the tag kept.
enum class Form { Splice, Whole, Stays };
struct RowCase {
  const char* tag;
  std::function<void(TPlayObject&)> setup;
  std::string want;
  Form form = Form::Splice;
};

// A player whose group the test gives, and the group.
class GroupedPlayer final : public TPlayObject {
 public:
  ICreatureGroup* Group() override { return group; }
  ICreatureGroup* group = nullptr;
};
class GroupDouble final : public ICreatureGroup {
 public:
  bool IsGroupMember(const std::string&) const override { return true; }
  std::string GetGroupOwner() const override { return owner; }
  std::int32_t GetGroupCount() const override { return count; }
  std::string owner;
  std::int32_t count = 0;
};

class TextVarTest : public PlayerTest {
 protected:
  // 2024-03-02 04:00:00 at UTC+8 (a Saturday).
  static constexpr std::int64_t kNowUnix = 1'709'323'200;

  void SetUp() override {
    PlayerTest::SetUp();
    InstallPlayerCore();
    saved = *g_DataConfig.Get();
    clock.SetUnixMs(kNowUnix * 1000);
    InitVariablesList();
    map = MakeMap(OpenMapRows(8, 8), "V0");
    map->sMapDesc = "Village";
    npc = std::make_unique<TNormNpc>();
    npc->m_sCharName = "Grocer";
    npc->m_PEnvir = map.get();
    p = MakePlayer("Tester");
    p->m_PEnvir = map.get();
    p->m_nCurrX = 3;
    p->m_nCurrY = 4;
  }
  void TearDown() override {
    SetTextVarWorld({});
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
    // The player core's liveness test stays with these tests: the players
    // of later tests in this program are never listed in its live set.
    SetWorldPlayerLiveness(nullptr);
    PlayerTest::TearDown();
  }

  // The text with its tags replaced for the subject (the test's player
  // unless another is named).
  std::string Resolve(const std::string& text, TPlayObject* who = nullptr) {
    return GetLineVariableText(npc.get(), who ? *who : *p, text);
  }
  // Each case on a fresh player standing on the test's map.
  void Check(const std::vector<RowCase>& cases) {
    int n = 0;
    for (const RowCase& c : cases) {
      TPlayObject* who = MakePlayer("Row" + std::to_string(n++));
      who->m_PEnvir = map.get();
      if (c.setup) c.setup(*who);
      const std::string text = std::string("«") + c.tag + "»";
      const std::string got = Resolve(text, who);
      switch (c.form) {
        case Form::Splice: EXPECT_EQ(got, "«" + c.want + "»") << c.tag; break;
        case Form::Whole: EXPECT_EQ(got, c.want) << c.tag << " (whole text)"; break;
        case Form::Stays: EXPECT_EQ(got, text) << c.tag << " (tag stays)"; break;
      }
    }
  }
  // Script-log lines holding the fragment.
  int ScriptLines(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : log.Lines())
      if (l.channel == TLogChannel::Script && l.text.find(fragment) != std::string::npos) ++n;
    return n;
  }

  FixedZone zone{"CST-8"};
  CaptureLog log;
  TGameConfig saved;
  std::unique_ptr<TEnvirnoment> map;
  std::unique_ptr<TNormNpc> npc;
  TPlayObject* p = nullptr;
};

}  // namespace quarn::test
