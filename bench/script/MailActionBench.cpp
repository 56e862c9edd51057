// The mail actions of the NPC scripts: twenty MAILGIVE lines collect
// rewards on the NPC, one SENDMAIL builds the mail and its reward JSON and
// hands it on (target: 50,000 mails a second on one core).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/Log.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/SocialActs.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

constexpr int kMailBenchPotion = 4101;

void BM_TwentyMailGivesThenSendMail(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  {
    // The item tables are filled first and published once, so the scripts can look up "Potion" by
    // name.
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kMailBenchPotion;
    d->Name = "Potion";
    d->nOverLap = 100;
    t->m_ItemList.add(std::move(d));
    TItemMagange mgr;
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    // Must come before the SocialActProc lookups below, which fetch the procedures by their
    // command codes.
    RegisterSocialActs();
    std::size_t mails = 0, bytes = 0;
    // Takes the finished mail in place of a real delivery: counts it, adds up the size of its item
    // text and frees it on return. The counters are captured by reference, so the hook must be
    // cleared before they go out of scope.
    SetScriptMailDeliver([&mails, &bytes](std::unique_ptr<TMailInfo> m) {
      ++mails;
      bytes += m->sItem.size();
    });
    auto player = std::make_unique<TPlayObject>();
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    TNormNpc npc;
    npc.m_sCharName = "Bench";
    TQuestActionInfo give, send;
    give.sParam1 = "Potion";
    give.sParam2 = "3";
    give.nParam2 = 3;
    give.sParam3 = "gift";
    send.sParam1 = "1";
    send.nParam1 = 1;
    send.sParam2 = "title";
    send.sParam3 = "body";
    TSocialActProc mailGive = SocialActProc(486), sendMail = SocialActProc(309);
    TScriptPlayerRef ref(player.get());
    for (auto _ : state) {
      // The twenty rewards gather on the one shared NPC until the SENDMAIL after them, so the
      // order of the two calls matters.
      for (int i = 0; i < 20; ++i) mailGive(npc, ref.get(), give);
      sendMail(npc, ref.get(), send);
    }
    // One mail is expected per pass, however many MAILGIVE lines ran; a swallowed or doubled mail
    // breaks the equality.
    if (mails != static_cast<std::size_t>(state.iterations())) state.SkipWithError("a mail was not handed on");
    // Counts mails, not script lines: a pass is one item although it runs 21 actions.
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(bytes);
    // Clears the hook while the counters it writes to still exist.
    SetScriptMailDeliver({});
    player.reset();
    SetItemManager(nullptr);
  }
  FreeObjIdents();
}
BENCHMARK(BM_TwentyMailGivesThenSendMail);

}  // namespace
}  // namespace quarn
