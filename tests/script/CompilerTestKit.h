#pragma once
// A temporary environment folder for script compiler tests: the compiler
// reads it instead of the settings while the kit lives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/compile/ScriptCompiler.h"
#include "script/npc/NpcScripts.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn::test {

class ScriptEnvKit {
 public:
  ScriptEnvKit() {
    env.sEnvirDir = (dir.path() / "Envir").string() + "/";
    InstallNpcScriptHost();
    SetScriptEnvOverride(&env);
  }
  ~ScriptEnvKit() { SetScriptEnvOverride(nullptr); }

  // Writes a file below the environment folder.
  void Put(const std::string& rel, const std::string& text) const { dir.Write("Envir/" + rel, text); }
  std::string Envir() const { return env.sEnvirDir; }

  // A merchant compiled from "Market_Def\<name>-0.txt" (or ".lua").
  std::unique_ptr<TMerchant> Merchant(const std::string& name = "Shop") const {
    auto m = std::make_unique<TMerchant>();
    m->m_sCharName = name;
    m->m_sScript = name;
    m->m_sMapName = "0";
    m->LoadMerchantScript(false);
    return m;
  }
  std::unique_ptr<TMerchant> MerchantText(const std::string& text, const std::string& name = "Shop") const {
    Put("Market_Def/" + name + "-0.txt", text);
    return Merchant(name);
  }
  // A plain script NPC compiled from "Npc_def\<name>.txt".
  std::unique_ptr<TNormNpc> PlainText(const std::string& text, const std::string& name = "Plain") const {
    Put("Npc_def/" + name + ".txt", text);
    auto n = std::make_unique<TNormNpc>();
    n->m_sCharName = name;
    n->m_boIsQuest = false;
    n->LoadPlainNpcScript();
    return n;
  }

  TempDir dir;
  TScriptEnv env;
  CaptureLog log;
};

}  // namespace quarn::test
