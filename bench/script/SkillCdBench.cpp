// SETSKILLDECCD with 5,000 players online, half of them learners: a new
// copy of the definition is published and the change noted for the
// players' runs (target: under 5 ms per action on one core). After the
// timed loop each player runs its step once: every learner must tell.
// With 1 each action is followed by every player's run of the step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "player/move/PlayScriptSkills.h"
#include "script/actions/SkillActions.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

constexpr int kSkillCdBenchPlayers = 5000;
constexpr int kSkillCdBenchId = 1;

void BM_SetSkillDecCdOnline(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();  // the players' queues take messages
  {
    TEngineRegistries regs;
    auto table = std::make_shared<TMagicTable>();
    auto m = std::make_shared<TMagic>();
    m->wMagicID = kSkillCdBenchId;
    m->sMagicName = "Fire";
    m->iSkillCD = 3000;
    table->push_back(m);
    regs.SetMagicList(table);
    SetMonsterRegistries(&regs);
    std::vector<std::unique_ptr<TPlayObject>> players;
    std::vector<TPlayObject*> online;
    for (int i = 0; i < kSkillCdBenchPlayers; ++i) {
      players.push_back(std::make_unique<TPlayObject>());
      TPlayObject* p = players.back().get();
      p->m_sCharName = "P" + std::to_string(i);
      if (i % 2 == 0) {
        TSaveUserMagic s;
        s.wMagIdx = kSkillCdBenchId;
        p->m_MagicList.push_back(s);
      }
      online.push_back(p);
    }
    SetProcessMagicRegistry(&regs.Magics());
    for (TPlayObject* p : online) RunSkillCdChanges(*p);  // synced
    // Arg 1: each action is followed by every player's step (the notices'
    // whole cost, in the server spread over the world threads).
    const bool everyone = state.range(0) != 0;
    const std::int64_t learners = (kSkillCdBenchPlayers + 1) / 2;
    std::int64_t told = 0;
    bool up = true;
    for (auto _ : state) {
      ChangeSkillCD("Fire", up ? '+' : '-', 1);
      up = !up;
      if (everyone)
        for (TPlayObject* p : online) told += RunSkillCdChanges(*p);
    }
    for (TPlayObject* p : online) told += RunSkillCdChanges(*p);
    const std::int64_t want = everyone ? learners * static_cast<std::int64_t>(state.iterations()) : learners;
    if (told != want) state.SkipWithError("not every learner was told");
    state.SetItemsProcessed(state.iterations());
    SetProcessMagicRegistry(nullptr);
    players.clear();
    SetMonsterRegistries(nullptr);
  }
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_SetSkillDecCdOnline)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
