#pragma once
// The condition tests' fixture: a bare player object seen through the real
// script view, an NPC, a temporary environment folder as the file store's
// root, an injected clock in a fixed time zone and the evaluator itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/files/ScriptFiles.h"
#include "foundation/globals/CombatHelpers.h"
#include "player/PlayObject.h"
#include "script/conditions/Conditions.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/ScriptFileService.h"
#include "script/npc/ScriptPlayer.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn::test {

// A condition line as the loader makes it: the numbers of the texts.
inline TQuestConditionInfo CondLine(std::int32_t code, std::vector<std::string> params, bool boNot = false) {
  TQuestConditionInfo c;
  c.nCMDCode = code;
  c.boNot = boNot;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    c.Param(n) = params[i];
    std::int64_t v = 0;
    try {
      std::size_t used = 0;
      v = std::stoll(params[i], &used);
      if (used != params[i].size()) v = 0;
    } catch (...) {
      v = 0;
    }
    c.NParam(n) = v;
  }
  return c;
}

// The process's time zone for one test (fixed, so local dates are known).
class TzScope {
 public:
  explicit TzScope(const char* tz) {
    if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TzScope() {
    if (m_had) setenv("TZ", m_old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string m_old;
  bool m_had = false;
};

class CondFixture : public ::testing::Test {
 protected:
  CondFixture() {
    InstallNpcCommands();
    // Other tests of this executable put recorders in some entries.
    RegisterScriptConditions();
    SetScriptFileStore(std::make_shared<TScriptFileStore>(dir.path().string()));
    npc->m_sPath = "Market_Def\\";
    po->m_sCharName = "Hero";
    po->m_sUserID = "acc1";
    po->m_sIPaddr = "10.0.0.7";
  }
  ~CondFixture() override {
    SetGameRandomDraws(nullptr);
    SetScriptFileStore(nullptr);
    SetNpcCommands(nullptr);
  }

  // One line through the evaluator for the bare player (or `who`).
  bool Check(const TQuestConditionInfo& c, IScriptPlayer* who = nullptr) {
    TScriptPlayerRef ref(po.get());
    TNpcRun run{*npc, who ? who : ref.get(), label, {}};
    return ScriptNpcCommands().CheckConditions(run, {c}, false);
  }
  bool Check(std::int32_t code, std::vector<std::string> params, bool boNot = false) {
    return Check(CondLine(code, std::move(params), boNot));
  }
  // Local time 2026-<month>-<day> <hour>:<min> in the fixture's zone.
  void At(int year, int month, int day, int hour = 12, int min = 0) {
    clock.SetUnixMs(LocalToUnix(year, month, day, hour, min, 0) * 1000);
  }
  IPlayerVarStore& Vars() { return po->Vart(); }

  TzScope tz{"UTC"};
  FakeClock clock;
  CaptureLog log;
  RunEnvScope env;
  TempDir dir;
  std::string label = "@main";
  std::unique_ptr<TNormNpc> npc = MakeNpc();
  std::unique_ptr<TPlayObject> po = std::make_unique<TPlayObject>(false);
};

}  // namespace quarn::test
