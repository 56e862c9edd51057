// SETNEWITEMVALUE on a worn item: the value changed, the item sent to the
// client and the abilities recalculated at once (target: 50,000 per second
// on one core).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/GateOutput.h"
#include "foundation/Log.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/EquipActions.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

// Times a script action that adds one to a value of a worn item, including the frames it sends.
// The player gets a connection, and a counting gate replaces the real output, so the frames can be
// counted without a socket. After the loop the item's value and the frame count are compared with
// the number of iterations. Gate, item manager and player are local, and the process-wide pointers
// to the first two are cleared once the player is gone.
constexpr int kEquipBenchSword = 4101;

// Takes the client frames and counts them.
class EquipBenchGate final : public IGateOutput {
 public:
  // Returning true reports the frame as accepted; its content is dropped once it has been counted.
  bool AddGateBuffer(int, std::string&& frame) override {
    ++frames;
    bytes += frame.size();
    return true;
  }
  std::int64_t frames = 0;
  std::size_t bytes = 0;
};

void BM_SetNewItemValueWorn(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  {
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kEquipBenchSword;
    d->Name = "Sword";
    d->StdMode = 5;
    d->DuraMax = 5000;
    t->m_ItemList.add(std::move(d));
    TItemMagange mgr;
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    EquipBenchGate gate;
    SetGateOutput(&gate);
    auto player = std::make_unique<TPlayObject>();
    player->SetConnection(7, 0, 3);
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    TUserItem sword;
    sword.SetwIndex(kEquipBenchSword);
    sword.ResetMakeIndex(6'000'001, 0);
    sword.DuraMax = 5000;
    sword.SetDura(5000);
    // Slot 1 is the place the script line names in its first parameter and the one read back after
    // the loop.
    player->Bodyt().InitBody(1, sword);
    TNormNpc npc;
    npc.m_sCharName = "Bench";
    TQuestActionInfo line;
    // The line is filled in by hand, so numeric parameters are set both as text and as a number,
    // as the parser is not involved.
    line.sParam1 = "1";
    line.nParam1 = 1;
    line.sParam2 = "0";
    line.sParam3 = "+";
    line.sParam4 = "1";
    line.nParam4 = 1;
    TScriptPlayerRef ref(player.get());
    for (auto _ : state) {
      ActionOfSetNewItemValue(npc, ref.get(), line);
    }
    // The sword is new in every benchmark run and gains 1 per call, so value 30 must equal the
    // iteration count: 1,000 calls leave 1,000.
    const TUserItem* worn = player->Bodyt().UseItem(1);
    if (!worn || worn->GetValue(30) != static_cast<std::int32_t>(state.iterations()))
      state.SkipWithError("the worn item was not changed every time");
    else if (gate.frames < state.iterations())
      state.SkipWithError("not every change reached the client");
    state.counters["frames_per_change"] = static_cast<double>(gate.frames) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    player.reset();
    SetGateOutput(nullptr);
    SetItemManager(nullptr);
  }
  FreeObjIdents();
}
BENCHMARK(BM_SetNewItemValueWorn);

}  // namespace
}  // namespace quarn
