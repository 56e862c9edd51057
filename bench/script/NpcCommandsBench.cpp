// The evaluator and the dispatcher on one thread: 1,000 players clicking an
// NPC whose @main has 10 procedures of 10 conditions and 10 actions, each
// line with 3 tagged parameters; and a WHILE of about 10,000 rounds over 5
// tagged actions.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcTestKit.h"

namespace quarn {
namespace {

constexpr std::int32_t kCheckLevel = 7;
constexpr std::int32_t kSet = 58;
constexpr std::int32_t kParam1 = 110;
constexpr std::int32_t kInc = 62;
constexpr std::int32_t kWhile = 711;
constexpr std::int32_t kEndWhile = 712;

// Tags: <$ONE> is 1, <$NAME> the player's name. Installed through the hook
// the server's own tag resolver uses (it tells whether it changed the text).
void InstallTags() {
  SetNpcVariableTextEx([](TNormNpc&, IScriptPlayer* p, std::string& text, const std::string& tag) {
    const std::string whole = "<" + tag + ">";
    const std::string value = tag == "$ONE" ? "1" : tag == "$NAME" && p ? p->Name() : std::string();
    bool changed = false;
    for (std::size_t at; (at = text.find(whole)) != std::string::npos; changed = true)
      text.replace(at, whole.size(), value);
    return changed;
  });
}

template <typename TInfo>
TInfo Tagged(std::int32_t code, std::string p1, std::string p2, std::string p3) {
  TInfo a;
  a.nCMDCode = code;
  a.sParam1 = std::move(p1);
  a.sParam2 = std::move(p2);
  a.sParam3 = std::move(p3);
  a.iNeedCalc = 7;
  return a;
}

// The NPC of the page rows: @main with 10 procedures of 10 conditions and
// 10 actions, each line with 3 tagged parameters.
std::unique_ptr<TNormNpc> PageNpc() {
  auto npc = test::MakeNpc();
  TScript& block = test::AddBlock(*npc);
  auto rec = std::make_unique<TSayingRecord>();
  rec->sLabel = "@MAIN";
  for (int p = 0; p < 10; ++p) {
    auto proc = std::make_unique<TSayingProcedure>();
    for (int c = 0; c < 10; ++c)
      proc->ConditionList.push_back(Tagged<TQuestConditionInfo>(kCheckLevel, "<$ONE>", "<$NAME>", "<$ONE>"));
    for (int a = 0; a < 10; ++a)
      proc->ActionList.push_back(a % 2 ? Tagged<TQuestActionInfo>(kSet, "<$ONE>", "<$ONE>", "<$NAME>")
                                       : Tagged<TQuestActionInfo>(kParam1, "<$NAME>", "<$ONE>", "<$ONE>"));
    proc->sSayMsg = "line ";
    rec->ProcedureList.push_back(std::move(proc));
  }
  block.AddRecord(std::move(rec));
  return npc;
}

void BM_ClickPageOf100Lines(benchmark::State& state) {
  InstallNpcCommands();
  InstallTags();
  auto npc = PageNpc();
  std::vector<std::unique_ptr<test::NpcTestPlayer>> players;
  for (int i = 0; i < 1000; ++i) players.push_back(std::make_unique<test::NpcTestPlayer>("P" + std::to_string(i)));
  std::size_t next = 0;
  for (auto _ : state) {
    test::NpcTestPlayer& p = *players[next];
    next = (next + 1) % players.size();
    Click(*npc, &p);
    if (p.pages.size() > 8) p.pages.clear();
    p.events.clear();
  }
  state.SetItemsProcessed(state.iterations());
  SetNpcVariableTextEx(nullptr);
}
BENCHMARK(BM_ClickPageOf100Lines);

// Context switches this thread has undergone so far, taken from it (a
// system call).
long InvoluntarySwitches() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return u.ru_nivcsw;
}

// The same page, timed as the second of two clicks of one player in a row
// and only when the thread kept its core over both (a page during which the
// machine gave the core to another thread is clicked again, not counted).
// The row above counts the thread's CPU time, which on a busy machine also
// holds what the page pays for the threads that ran on its core in between
// (caches and address translations refilled; on a kernel with page-table
// isolation every switch empties the latter): the difference is the
// machine's, this row's time (items per second) is the page's own. The
// system call that reads the switches comes before the untimed first
// click, so the timed one does not pay for it either.
void BM_ClickPageSecondOfTwo(benchmark::State& state) {
  InstallNpcCommands();
  InstallTags();
  auto npc = PageNpc();
  std::vector<std::unique_ptr<test::NpcTestPlayer>> players;
  for (int i = 0; i < 1000; ++i) players.push_back(std::make_unique<test::NpcTestPlayer>("P" + std::to_string(i)));
  std::size_t next = 0;
  std::int64_t redone = 0;
  for (auto _ : state) {
    double seconds = 0;
    for (;;) {
      test::NpcTestPlayer& p = *players[next];
      next = (next + 1) % players.size();
      const long before = InvoluntarySwitches();
      Click(*npc, &p);
      const auto t0 = std::chrono::steady_clock::now();
      Click(*npc, &p);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (p.pages.size() > 8) p.pages.clear();
      p.events.clear();
      if (InvoluntarySwitches() == before) break;
      ++redone;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations());
  // Pages clicked again because the thread lost its core during them.
  state.counters["redone_share"] =
      static_cast<double>(redone) / static_cast<double>(std::max<std::int64_t>(state.iterations() + redone, 1));
  SetNpcVariableTextEx(nullptr);
}
BENCHMARK(BM_ClickPageSecondOfTwo)->UseManualTime();

void BM_WhileOf10kRounds(benchmark::State& state) {
  InstallNpcCommands();
  InstallTags();
  auto npc = test::MakeNpc();
  test::NpcTestPlayer player;
  std::vector<TQuestActionInfo> list;
  TQuestActionInfo w;
  w.nCMDCode = kWhile;
  w.sParam1 = "P1";
  w.sParam2 = "<";
  w.sParam3 = "9999";
  w.nParam3 = 9999;
  list.push_back(w);
  list.push_back(Tagged<TQuestActionInfo>(kInc, "P1", "<$ONE>", ""));
  list.back().iNeedCalc = 2;
  for (int i = 0; i < 4; ++i) list.push_back(Tagged<TQuestActionInfo>(kParam1, "<$NAME>", "<$ONE>", "<$ONE>"));
  TQuestActionInfo e;
  e.nCMDCode = kEndWhile;
  list.push_back(e);
  for (auto _ : state) {
    player.vars.SetVar(1, 0, {});
    TNpcRun run{*npc, &player, "@LOOP", {}};
    ScriptNpcCommands().RunActions(run, list);
  }
  state.SetItemsProcessed(state.iterations());
  SetNpcVariableTextEx(nullptr);
}
BENCHMARK(BM_WhileOf10kRounds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
