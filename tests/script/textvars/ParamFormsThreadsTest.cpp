// Two world threads show rankings and row searches while the database
// worker publishes new rankings and a script reloads the table: every page
// shows a whole published row and a row the table had, never a torn one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/files/ScriptFiles.h"
#include "script/npc/ScriptFileService.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/ParamSources.h"
#include "script/textvars/TextVarKit.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

constexpr int kParamThreadPages = 300;

TEST_F(TextVarTest, RankingsAndRowSearchesWhileTheyAreReplaced) {
  InstallParamForms();
  TempDir env;
  env.Write("big.csv", "A,1\nB,2\nC,3\n");
  auto store = std::make_shared<TScriptFileStore>(env.path().string());
  ASSERT_TRUE(store->LoadCsvFileToHash("big.csv"));
  SetScriptFileStore(store);
  auto ranks = [](int gen) {
    const std::string g = std::to_string(gen);
    return MakeSortRankSnapshot({{1, "[{\"Name\":\"N" + g + "\",\"Level\":" + g + ",\"ReLevel\":" + g +
                                         ",\"GuildName\":\"G" + g + "\"}]"}});
  };
  PublishSortRanks(ranks(0));
  TPlayObject* players[2] = {MakePlayer("W1"), MakePlayer("W2")};
  std::atomic<bool> bad{false};
  std::vector<std::thread> worlds;
  for (TPlayObject* who : players)
    worlds.emplace_back([&, who] {
      for (int i = 0; i < kParamThreadPages; ++i) {
        const std::string out = GetLineVariableText(npc.get(), *who, "<$SORTRANK(0,0)>|<$GETTYPEBROW(BIG,0,C)>");
        const std::size_t bar = out.find('|');
        const std::string rank = out.substr(0, bar), row = bar == std::string::npos ? "" : out.substr(bar + 1);
        const std::string g = rank.size() > 1 ? rank.substr(1, rank.find('#') - 1) : std::string("?");
        if (rank != "N" + g + "#" + g + "#" + g + "#G" + g || (row != "2" && row != "0")) bad = true;
      }
    });
  for (int gen = 1; gen <= kParamThreadPages / 3; ++gen) {
    PublishSortRanks(ranks(gen));
    env.Write("big.csv", gen % 2 ? "C,1\n" : "A,1\nB,2\nC,3\n");
    store->LoadCsvFileToHash("big.csv");
  }
  for (std::thread& t : worlds) t.join();
  EXPECT_FALSE(bad.load());
  PublishSortRanks(nullptr);
  SetScriptFileStore(nullptr);
  SetParamVarText(nullptr);
}

}  // namespace
}  // namespace quarn::test
