#pragma once
// Entry point of the script line fuzz target: the input is one line for
// both line parsers (first byte: which Lua lists are published). A crash,
// a sanitizer report or a failed check (abort) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/records/QuestRecords.h"
#include "script/QuestLine.h"
#include "script/ScriptWords.h"

namespace quarn::fuzz {

inline void QuestLineCheck(bool ok) {
  if (!ok) std::abort();
}

inline void QuestLineTarget(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t mode = data[0];
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 1) {
    PublishLuaList(false, {"set", "myfunc", "reset"});
    PublishLuaList(true, {"not", "mycond"});
  } else {
    PublishLuaList(false, {});
    PublishLuaList(true, {});
  }
  TQuestConditionInfo c;
  if (QuestCondition(line, c)) {
    QuestLineCheck(c.nCMDCode > 0);
    QuestLineCheck((c.iNeedCalc >> 10) == 0);
    QuestLineCheck(c.sParam11.empty() && c.nParam11 == 0);
    for (int i = 1; i <= 10; ++i) QuestLineCheck(c.Param(i).size() <= line.size());
  } else {
    QuestLineCheck(c.nCMDCode == 0);
  }
  TQuestActionInfo a;
  if (QuestAction(line, a)) {
    QuestLineCheck(a.nCMDCode > 0);
    QuestLineCheck((a.iNeedCalc >> 10) == 0);
    for (int i = 1; i <= 10; ++i) QuestLineCheck(a.Param(i).size() <= line.size());
  } else {
    QuestLineCheck(a.nCMDCode == 0);
  }
}

}  // namespace quarn::fuzz

// ---- the script compiler ----
// The input is up to three files separated by zero bytes: a merchant's
// script ("Market_Def\Fuzz-0.txt"), a called file ("QuestDiary\C.txt") and
// an include file ("Defines\D.txt"), compiled in a private environment
// folder. Every page kept must have its upper-case label and one block.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/TextCoding.h"
#include "script/compile/ScriptCompiler.h"
#include "script/npc/NpcScripts.h"

namespace quarn::fuzz {

inline const std::filesystem::path& ScriptCompilerFuzzDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("quarn_fuzz_compiler_" + std::to_string(::getpid()));
    for (const char* sub : {"Market_Def", "QuestDiary", "Defines"}) std::filesystem::create_directories(d / "Envir" / sub);
    return d;
  }();
  return dir;
}

inline void ScriptCompilerTarget(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view part[3];
  std::string_view rest = all;
  for (int i = 0; i < 3; ++i) {
    auto z = rest.find('\0');
    part[i] = rest.substr(0, z);
    if (z == std::string_view::npos) break;
    rest = rest.substr(z + 1);
  }
  const auto& dir = ScriptCompilerFuzzDir();
  const char* files[3] = {"Market_Def/Fuzz-0.txt", "QuestDiary/C.txt", "Defines/D.txt"};
  for (int i = 0; i < 3; ++i) {
    std::ofstream f(dir / "Envir" / files[i], std::ios::binary | std::ios::trunc);
    f.write(part[i].data(), static_cast<std::streamsize>(part[i].size()));
  }
  TScriptEnv env;
  env.sEnvirDir = (dir / "Envir").string() + "/";
  SetScriptEnvOverride(&env);
  InstallNpcScriptHost();
  {
    TMerchant m;
    m.m_sCharName = "Fuzz";
    m.m_sScript = "Fuzz";
    m.m_sMapName = "0";
    m.LoadMerchantScript(false);
    const auto& scripts = NpcScripts(m).m_ScriptList;
    QuestLineCheck(scripts.size() <= 1);
    for (const auto& s : scripts)
      for (int i = 0; i < s->RecordList.Count(); ++i) {
        const auto& kv = s->RecordList.PairList()[static_cast<std::size_t>(i)];
        QuestLineCheck(kv.Value != nullptr && kv.Value->sLabel == kv.Key);
        QuestLineCheck(!kv.Value->ProcedureList.empty());
        for (char c : kv.Key) QuestLineCheck(!(c >= 'a' && c <= 'z'));
      }
    for (const auto& g : m.m_RefillGoodsList) QuestLineCheck(g.nCount <= 10000 && GbkLength(g.sItemName) <= 20);
    QuestLineCheck(m.m_nPriceRate >= 55);
  }
  SetScriptEnvOverride(nullptr);
}

}  // namespace quarn::fuzz
