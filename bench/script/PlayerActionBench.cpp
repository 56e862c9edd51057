// The player actions of the NPC scripts on a real player: CHANGEEXP "+"
// (with a three-line "@GetExp" label of the function NPC) and HUMANHP "+"
// (with a three-line "@hpchange" label). Target: 50,000 actions per second
// on one thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/Log.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "script/actions/PlayerActions.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/ScriptPlayer.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

constexpr std::int32_t kBenchSetFlag = 58;  // SET flag value

// The function NPC of every map: its labels run in the real runner.
class BenchFuncHost final : public IPlayerScriptHost {
 public:
  explicit BenchFuncHost(TNormNpc& npc) : m_npc(npc) { SetPlayerScriptHost(this); }
  ~BenchFuncHost() override { SetPlayerScriptHost(nullptr); }
  IWorldNpc* FunctionNpcOf(TEnvirnoment*) override { return &m_npc; }
  void GotoLable(IWorldNpc*, TPlayObject* player, const std::string& sLabel) override {
    TScriptPlayerRef ref(player);
    ::quarn::GotoLable(m_npc, ref.get(), sLabel);
  }
  // The benchmark's actions call no Lua function.
  TScriptValue CallLua(IWorldNpc*, TPlayObject*, const std::string&, const std::vector<std::string>&) override {
    return {};
  }

 private:
  TNormNpc& m_npc;
};

TQuestActionInfo BenchSet(int flag) {
  TQuestActionInfo a;
  a.nCMDCode = kBenchSetFlag;
  a.sParam1 = std::to_string(flag);
  a.nParam1 = flag;
  a.sParam2 = "1";
  a.nParam2 = 1;
  return a;
}

void BM_PlayerExpAndHp(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallNpcCommands();
  {
    auto fn = test::MakeNpc("Func", 90);
    TScript& block = test::AddBlock(*fn);
    for (const char* label : {"@GETEXP", "@HPCHANGE"})
      test::AddPage(block, label, {test::ProcSpec{{}, "", {BenchSet(1), BenchSet(2), BenchSet(3)}}});
    BenchFuncHost host(*fn);
    TEnvirnoment envir;  // the map only selects the function NPC
    auto player = std::make_unique<TPlayObject>();
    player->m_PEnvir = &envir;
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    player->Abil().SetLevel(1);
    player->Abil().m_Abil.MaxExp = 0;  // no level table: experience only grows
    player->Abil().SetMaxHp(1'000'000'000);
    player->Abil().SetHp(1);
    TNormNpc npc;
    npc.m_sCharName = "Bench";
    TQuestActionInfo exp, hp;
    exp.nCMDCode = 10;
    exp.sParam1 = "+";
    exp.sParam2 = "100";
    exp.nParam2 = 100;
    hp.nCMDCode = 8;
    hp.sParam1 = "+";
    hp.sParam2 = "1";
    hp.nParam2 = 1;
    TScriptPlayerRef ref(player.get());
    for (auto _ : state) {
      ActionOfChangeExp(npc, ref.get(), exp);
      ActionOfHumanHP(npc, ref.get(), player.get(), hp);
      if (player->Abil().GetHP() > 900'000'000) player->Abil().SetHp(1);
    }
    if (player->Abil().m_Abil.Exp <= 0) state.SkipWithError("no experience was gained");
    if (ref.get()->QuestFlag(3) != 1) state.SkipWithError("the labels did not run");
    state.SetItemsProcessed(state.iterations() * 2);
    player->m_PEnvir = nullptr;
    player.reset();
  }
  FreeObjIdents();
}
BENCHMARK(BM_PlayerExpAndHp);

}  // namespace
}  // namespace quarn
