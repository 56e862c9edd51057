#pragma once
// A real player on its own thread beside a quest NPC whose files lie under
// a temporary environment folder (script files, INI cache), with the
// environment actions registered.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../dispatch/DispatchTestKit.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/ScriptFiles.h"
#include "player/PlayObject.h"
#include "script/actions/EnvKit.h"
#include "script/npc/ScriptFileService.h"
#include "script/npc/ScriptVars.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn::test {

class EnvActionTest : public DispatchActionsTest {
 protected:
  void SetUp() override {
    DispatchActionsTest::SetUp();
    RegisterEnvActions();
    SetEnvRandomSeed(74);
    envir = (dir / "Envir").string();
    std::filesystem::create_directories(envir + "/Npc_def");
    SetScriptFileStore(std::make_shared<TScriptFileStore>(envir));
    ini = std::make_unique<TIniFileItemConfig>(envir);
    IniFileItem = ini.get();
    npc.m_sPath = "Npc_def";
  }
  void TearDown() override {
    IniFileItem = nullptr;
    ini.reset();
    SetScriptFileStore(nullptr);
    DispatchActionsTest::TearDown();
  }
  // Runs one line for the player on its thread (seeded random source there).
  void Line(TPlayObject* p, std::int32_t code, std::vector<std::string> params) {
    worker.Sync([] { SetEnvRandomSeed(74); });
    Run(p, {DispatchLine(code, std::move(params))});
  }
  static std::string Text(TPlayObject* p, const std::string& var) {
    return p->Vart().GetStringVal(ScriptVarNo(var), var);
  }
  static std::int64_t Int(TPlayObject* p, const std::string& var) { return p->Vart().GetVar(ScriptVarNo(var), var); }
  static void SetText(TPlayObject* p, const std::string& var, const std::string& v) {
    p->Vart().SetStringVal(ScriptVarNo(var), v, var);
  }
  std::string Read(const std::string& rel) const { return dir.Read("Envir/" + rel); }
  void Write(const std::string& rel, const std::string& bytes) const { dir.Write("Envir/" + rel, bytes); }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(dir / ("Envir/" + rel)); }

  TempDir dir;
  std::string envir;
  std::unique_ptr<TIniFileItemConfig> ini;
};

}  // namespace quarn::test
