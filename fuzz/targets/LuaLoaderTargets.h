#pragma once
// libFuzzer target logic for the NPC Lua loader: the input is a merchant's
// Lua script ("Market_Def\FuzzLua-0.lua"), loaded into a new sandboxed
// state within short budgets, then entered the ways the server enters it
// (event functions it has or lacks, labels with arguments). Whatever the
// script does (metatables on the globals, endless loops, long C calls,
// errors of any kind), the process must go on and every entry return.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "script/compile/ScriptCompiler.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/LuaBudget.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"

namespace quarn::fuzz {

// The budgets of a fuzz run: short, so that a looping script costs little.
inline constexpr std::int64_t kLuaLoaderFuzzRunMs = 200;
inline constexpr std::size_t kLuaLoaderFuzzStateBytes = std::size_t{16} << 20;

inline const std::filesystem::path& LuaLoaderFuzzDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("quarn_fuzz_lua_loader_" + std::to_string(::getpid()));
    for (const char* sub : {"Market_Def", "Npc_def"}) std::filesystem::create_directories(d / "Envir" / sub);
    return d;
  }();
  return dir;
}

inline void LuaLoaderTarget(const std::uint8_t* data, std::size_t size) {
  const auto& dir = LuaLoaderFuzzDir();
  {
    std::ofstream f(dir / "Envir" / "Market_Def" / "FuzzLua-0.lua", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TScriptEnv env;
  env.sEnvirDir = (dir / "Envir").string() + "/";
  SetScriptEnvOverride(&env);
  InstallNpcScriptHost();
  SetLuaBudgetsForTests(kLuaLoaderFuzzRunMs, kLuaLoaderFuzzStateBytes);
  {
    TMerchant m;
    m.m_sCharName = "FuzzLua";
    m.m_sScript = "FuzzLua";
    m.m_sMapName = "0";
    m.LoadMerchantScript(false);
    if (TMyLua* lua = NpcScripts(m).m_myLua.get()) {
      for (const char* fn : {"main", "IniSort", "sendability", "undeclared_name"}) {
        TScriptValue r;
        lua->Call(r, nullptr, fn, {TLuaArg::Int(1), TLuaArg::Text("x")}, TScriptValue::Int(0));
      }
      GotoLable(m, nullptr, "@main");
      GotoLable(m, nullptr, "@undeclared_name,1,2");
    }
  }
  SetLuaBudgetsForTests(0, 0);
  SetScriptEnvOverride(nullptr);
}

}  // namespace quarn::fuzz
