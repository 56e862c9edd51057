// SORTHUMVAR with source 0 (every character holding the variable, ranked
// by the SQL worker's SortHumVar on the caller's thread): how long one
// action holds the map thread, for 10,000 and 50,000 holders, writing one
// position per holder (padded to the top count, 10 or none) into a real
// player's variables.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "database/worker/DbVars.h"
#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/VarActions.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

// Times one script action that ranks a stored variable over many characters and writes the result
// into a player's variables. A helper fills a temporary SQLite database through the worker thread
// and installs the link whose callback does the ranking. After the loop the first two written
// values are read back, so a run that wrote nothing or wrote them out of order reports an error.
constexpr std::int32_t kRankBenchSortHumVar = 381;

// The link's callback captures this object, so it must stay in place while the link is installed;
// the destructor clears the link before it stops the database.
struct TRankBenchDb {
  std::filesystem::path dir;
  std::unique_ptr<TDbThread> db;
  TDbVars vars;
  explicit TRankBenchDb(int holders) {
    dir = std::filesystem::temp_directory_path() / ("quarn-rankbench-" + std::to_string(::getpid()));
    // The path differs only by process id, so repeated calls in one process share it. Clearing it
    // first keeps rows of an earlier database out of the ranking.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TDbThread::TOptions o;
    const std::string file = (dir / kGameDbFileName).string();
    // Takes the file name by value, because the callback is moved into the thread object and
    // outlives this constructor's locals.
    o.connect = [file] { return MakeSqliteConnection(file); };
    db = std::make_unique<TDbThread>(std::move(o));
    db->StartRun();
    db->WaitInit(30000);
    db->DBConnect();
    vars.LoadVarFormDB(*db, "SCORE");  // an empty list, kept current by the saves
    for (int i = 0; i < holders; ++i) {
      TVarInfo v;
      v.sUserID = "user" + std::to_string(i);
      v.sUserName = "name" + std::to_string(i);
      v.sName = "SCORE";
      // Scatters the values without repeats: 7919 shares no factor with 100,000, so up to 100,000
      // holders get distinct values from 1 to 100,000. Holder 1 gets 7920 and holder 13 gets
      // 102947 % 100000 + 1 = 2948. At 50,000 holders the product stays below 396 million, within
      // a 32-bit int.
      v.sValue = std::to_string((i * 7919) % 100000 + 1);
      v.btType = 1;
      v.tUpdateTime = 46000.5 + i;
      vars.UpdateVar(0, v);
    }
    // The server's link, as the application installs it.
    TVarDbLink link;
    link.SortHumVar = [this](const std::string& sName, const std::string& sKey, const std::string& sValue,
                             std::int32_t iTop, std::int32_t iSort, std::vector<std::pair<std::string, std::string>>& sets) {
      sets = vars.SortHumVar(*db, sName, sKey, sValue, iTop, iSort);
      return true;
    };
    SetVarDbLink(std::move(link));
  }
  ~TRankBenchDb() {
    SetVarDbLink({});
    // The thread is stopped and destroyed before the directory is removed, so the files are not
    // deleted under a running worker.
    db->Stop();
    db.reset();
    std::filesystem::remove_all(dir);
  }
};

// state.range(0): holders; state.range(1): the top count (0: every position).
void BM_SortHumVarAllCharacters(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallNpcCommands();
  RegisterVarActions();
  {
    TRankBenchDb b(static_cast<int>(state.range(0)));
    auto player = std::make_unique<TPlayObject>();
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    TNormNpc npc;
    npc.m_sCharName = "Bench";
    const std::string label = "@rank";
    std::vector<TQuestActionInfo> line(1);
    TQuestActionInfo& a = line[0];
    a.nCMDCode = kRankBenchSortHumVar;
    a.sParam1 = "SCORE";
    a.sParam2 = "S$RANKNAME";
    a.sParam3 = "S$RANKVALUE";
    a.sParam4 = "0";
    a.sParam5 = "1";
    a.nParam5 = 1;
    a.sParam6 = std::to_string(state.range(1));
    a.nParam6 = state.range(1);
    TScriptPlayerRef ref(player.get());
    for (auto _ : state) {
      TNpcRun run{npc, ref.get(), label, {}};
      ScriptNpcCommands().RunActions(run, line);
    }
    // Positions are numbered from 1 and appended to the name given in sParam3. Text that is no
    // number reads as 0, and the smallest stored value is 1, so a first value of 0 means that no
    // rank was written.
    const std::int64_t first = StrToInt64Def(GetValueOfName("S$RANKVALUE1", player->VarActor()), 0);
    const std::int64_t second = StrToInt64Def(GetValueOfName("S$RANKVALUE2", player->VarActor()), 0);
    if (first <= 0 || first < second) state.SkipWithError("the ranking was not written in order");
    // The player goes while the database link is still installed, and the end of the block then
    // removes the NPC and the database before the identifiers are freed.
    player.reset();
  }
  FreeObjIdents();
}
// The last two cases share the holder count, so the gap between them shows the cost of writing
// every position instead of ten.
BENCHMARK(BM_SortHumVarAllCharacters)
    ->Args({10000, 10})
    ->Args({50000, 10})
    ->Args({50000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
