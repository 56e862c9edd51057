// The custom magic editor's model: a load of 3,000 magics with 9,000
// effect groups (a head and two chained groups each), and the save of one
// magic (its rows in all four sheets, written whole, replaced together).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "admin/magic/MagicDataManager.h"
#include "config/ConfigStore.h"
#include "foundation/globals/ProgramDir.h"
#include "items/sheet/KRExcel.h"

namespace quarn {
namespace {

// Writes four workbooks under a temporary program directory, then times a manager that loads them
// or saves one changed magic. TMagicBenchDir must exist before the load, since it sets the program
// directory and the Envir setting as well as the files. Its destructor resets the program
// directory and deletes the tree, so each benchmark builds its own.
constexpr int kMagics = 3000;

struct TMagicBenchDir {
  std::filesystem::path root;
  TMagicBenchDir() {
    root = std::filesystem::temp_directory_path() / ("quarn-magic-bench-" + std::to_string(::getpid()));
    const auto data = root / "Envir" / "Data";
    std::filesystem::create_directories(data);
    g_DataConfig.Create(root.string());
    SetProgramDir(root);
    g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
    auto write = [&](const char* name, int cols, int perMagic) {
      TKRExcel book;
      TXlsSheet& s = book.Sheets(0);
      s.PutText(0, 0, "//id");
      int row = 1;
      for (int i = 0; i < kMagics; ++i) {
        const int id = 10001 + i;
        for (int g = 0; g < perMagic; ++g, ++row) {
          // The first row keeps the magic's id and chained rows get id * 100 + g: magic 10001 has
          // keys 10001, 1000101 and 1000102. The chained keys start far above the highest id,
          // 13000, so they never collide.
          const int key = g == 0 ? id : id * 100 + g;
          s.PutNumber(row, 0, key);
          s.PutText(row, 1, "magic " + std::to_string(id));
          for (int c = 2; c < cols; ++c) s.PutNumber(row, c, c);
          // Column 20 links to the next row's key, for magic 10001 to 1000101, then 1000102, then
          // -1 as the end. It comes after the column loop, which would otherwise overwrite the
          // link with 20.
          if (perMagic > 1) s.PutNumber(row, 20, g + 1 < perMagic ? id * 100 + g + 1 : -1);
        }
      }
      book.Filename = (data / name).string();
      book.Save();
    };
    write(magicedit::kMagicSheet, 43, 1);
    write(magicedit::kMagicInfoSheet, 25, 1);
    write(magicedit::kMagicCustomSheet, 31, 1);
    write(magicedit::kSkillPresentSheet, 22, 3);
  }
  ~TMagicBenchDir() {
    SetProgramDir({});
    std::filesystem::remove_all(root);
  }
};

void BM_MagicDataLoad3000(benchmark::State& state) {
  TMagicBenchDir dir;
  for (auto _ : state) {
    magicedit::TMagicDataManager m;
    if (!m.LoadMagicData() || m.Count() != kMagics) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(m.Count());
  }
}
BENCHMARK(BM_MagicDataLoad3000)->Unit(benchmark::kMillisecond);

void BM_MagicDataSaveOne(benchmark::State& state) {
  TMagicBenchDir dir;
  magicedit::TMagicDataManager m;
  if (!m.LoadMagicData()) state.SkipWithError("load failed");
  magicedit::TMagicData* d = m.TryGetMagicData(10001 + kMagics / 2);
  if (!d) state.SkipWithError("no magic");
  int n = 0;
  for (auto _ : state) {
    // SkipWithError marks the run but does not leave the function, so a null d has to be stopped
    // here before it is used.
    if (!d) break;
    // The power differs in each pass, so every save has a changed value to write; bMod is set by
    // hand because the field is assigned directly.
    d->Magic.Power = ++n;
    d->bMod = true;
    if (!m.SaveMagicData(d)) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_MagicDataSaveOne)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
