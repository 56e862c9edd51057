// The substitution of a page's variable tags for a real player: a 4 KB page
// with 60 fixed tags (target: under 50 µs) and the same page with 300; and
// a page of 60 tags of the later families (worn items to spawn entry); a
// page with 30 hero and 30 pet tags (target: under 60 µs).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "companions/pet/PetManager.h"
#include "config/ConfigStore.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "script/VariablesList.h"
#include "script/textvars/TextVars.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

const char* const kFirstNames[] = {"USERNAME", "LEVEL", "HP", "MAXHP", "GOLDCOUNT", "MAP", "X", "Y",
                                  "GAMEGOLD", "KILLMONNAME", "DATETIME", "SERVERNAME"};
// Tags of codes 368 to 754: worn items, bag, guild and castle, state, server, map.
const char* const kLaterNames[] = {"G_WEAPON", "BAGUSERCOUNT", "LIGHTTIME", "STORAGE_MAX", "SHOPITEMNAME",
                                   "RANK", "FREEFLAGTIME", "APPLYFORWAR", "JOB", "LUARESULT", "UPGRADEATOM3",
                                   "SERVERSTARTTIME", "KUAFUSERVERNAME2", "CLIENTVER", "OPENKUAFU", "MAPINTOX",
                                   "CART_MAP", "GROUPKILLMONNAME", "MONGENNAME", "CURRWEAPONMAXEXP"};

// A page of about 4 KB holding `tags` tags of fixed names between text.
template <std::size_t N>
std::string TaggedPage(int tags, const char* const (&kNames)[N]) {
  std::string page;
  const std::size_t filler = tags > 0 ? 4096 / static_cast<std::size_t>(tags) : 4096;
  for (int i = 0; i < tags; ++i) {
    page += "<$";
    page += kNames[static_cast<std::size_t>(i) % std::size(kNames)];
    page += '>';
    page.append(filler > 12 ? filler - 12 : 1, 'x');
  }
  return page;
}

template <std::size_t N>
void RunPageTags(benchmark::State& state, const char* const (&names)[N]) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  InitVariablesList();
  {
    TNormNpc npc;
    npc.m_sCharName = "Grocer";
    TPlayObject player(true);
    player.m_sCharName = "Bench";
    const std::string page = TaggedPage(static_cast<int>(state.range(0)), names);
    for (auto _ : state) {
      std::string out = GetLineVariableText(&npc, player, page);
      benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["page_bytes"] = static_cast<double>(page.size());
  }
  FreeNonePlayObjects();
  FreeVariablesList();
  RemoveCreatureLiveness();
  FreeObjIdents();
}

void BM_PageTags(benchmark::State& state) { RunPageTags(state, kFirstNames); }
BENCHMARK(BM_PageTags)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

// The same with the later families' tags (target: 60 under 50 µs), the
// settings file in place as on a running server.
void BM_PageLaterTags(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quarn_textvar_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "!Setup.txt") << "[Kuafu]\r\nOpenKuafu=1\r\n";
  g_DataConfig.Create(dir.string());
  RunPageTags(state, kLaterNames);
  g_DataConfig.Create(".");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PageLaterTags)->Arg(60)->Unit(benchmark::kMicrosecond);

// 30 hero tags and 30 pet tags between text, about 4 KB: the player's hero
// (a player object of type 1) and one pet in slot 0.
const char* const kHeroPetNames[] = {"H.USERNAME", "PET0.LEVEL", "H.LEVEL",  "PET0.HP",    "H.HP",
                                     "PETX.MAXHP", "H.X",        "PET0.EXP", "H.GOLDCOUNT", "PET0.HPRATE",
                                     "H.EXP",      "PET0.X",     "H.DC",     "PET0.USERNAME", "H.KILLMONNAME",
                                     "PET0.RELEVEL"};

void BM_PageHeroPetTags(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  InitVariablesList();
  SetHeroVarText(&HeroFormVariableText);
  SetPetVarText(&PetFormVariableText);
  {
    TNormNpc npc;
    npc.m_sCharName = "Grocer";
    TPlayObject player(true);
    player.m_sCharName = "Bench";
    TPlayObject hero(true);
    hero.m_sCharName = "Sidekick";
    hero.m_nType = 1;
    hero.Abil().m_Abil.Level = 12;
    player.m_HeroObject = &hero;
    player.m_Pets = std::make_unique<TPetManager>(player);
    TMonInfo mon;
    mon.Idx = 1;
    mon.sName = "Pup";
    mon.wRace = 999;
    mon.nHP = 100;
    static_cast<TPetManager*>(player.m_Pets.get())->CreatePet(&mon, 7, "", 0, 0);
    const std::string page = TaggedPage(static_cast<int>(state.range(0)), kHeroPetNames);
    for (auto _ : state) {
      std::string out = GetLineVariableText(&npc, player, page);
      benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["page_bytes"] = static_cast<double>(page.size());
    player.m_Pets.reset();
    player.m_HeroObject = nullptr;
  }
  SetHeroVarText(nullptr);
  SetPetVarText(nullptr);
  FreeNonePlayObjects();
  FreeVariablesList();
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_PageHeroPetTags)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
