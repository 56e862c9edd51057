// Compiling one large text script: 50,000 lines with 1,000 "#DEFINE"s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/Log.h"
#include "script/compile/ScriptCompiler.h"
#include "script/npc/NpcScripts.h"

namespace quarn {
namespace {

// Times the loading of a generated script by a plain NPC, from the file on disk to its list of
// pages. The directory object writes the script and points the script environment at it, so it has
// to live as long as the NPCs load. Its destructor withdraws the environment before m_env dies,
// then deletes the files.
class TBenchScriptDir {
 public:
  TBenchScriptDir() {
    m_root = std::filesystem::temp_directory_path() /
             ("quarn_compiler_bench_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(m_root / "Envir" / "Npc_def");
    // Binary mode keeps the line ends exactly as written. The stream closes when the constructor
    // returns, so the file is complete before the first load.
    std::ofstream f(m_root / "Envir" / "Npc_def" / "Big.txt", std::ios::binary);
    int lines = 0;
    for (int i = 0; i < 1000; ++i, ++lines) f << "#DEFINE BENCHNAME" << i << " " << (i * 7) << "\r\n";
    // A page is ten lines, so the 49,000 lines after the defines make 4,900 pages. Page 400 uses
    // BENCHNAME400 and BENCHNAME200.
    for (int p = 0; lines < 50000; ++p) {
      f << "[@page" << p << "]\r\n" << "#IF\r\n" << "CHECKLEVEL BENCHNAME" << (p % 1000) << "\r\n"
        << "#ACT\r\n" << "give Sword BENCHNAME" << ((p * 3) % 1000) << "\r\n" << "goto @page" << (p + 1) << "\r\n"
        << "#SAY\r\n" << "Hello <$USERNAME>, this is page " << p << ".\\\r\n" << "#ELSESAY\r\n"
        << "Come back later.\r\n";
      lines += 10;
    }
    m_env.sEnvirDir = (m_root / "Envir").string() + "/";
    SetScriptEnvOverride(&m_env);
  }
  ~TBenchScriptDir() {
    SetScriptEnvOverride(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

 private:
  std::filesystem::path m_root;
  TScriptEnv m_env;
};

void BM_CompileScript50kLines1kDefines(benchmark::State& state) {
  SetLogSink(nullptr);
  TBenchScriptDir dir;
  InstallNpcScriptHost();
  std::size_t pages = 0;
  for (auto _ : state) {
    // A new NPC for each iteration, so no load starts from the pages of the one before.
    TNormNpc npc;
    npc.m_sCharName = "Big";
    npc.m_boIsQuest = false;
    npc.LoadPlainNpcScript();
    const auto& list = NpcScripts(npc).m_ScriptList;
    pages = list.empty() ? 0 : list[0]->PageCount();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["lines/s"] = benchmark::Counter(50000.0 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileScript50kLines1kDefines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
