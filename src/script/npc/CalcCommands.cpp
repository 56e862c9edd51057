// "printcalc" and "clearcalc": the script's profiling counters as the game
// master's words see them. Both run only at or above their entry's level
// (the dispatcher's gate), as they flood the data log or lose the figures.
#include "chat/CommandDispatch.h"
#include "foundation/Log.h"
#include "script/npc/LabelRunner.h"

namespace quarn {

namespace {

constexpr std::int32_t kCalcLastCode = 10000;

void PrintCalcFamily(bool boVariable, const char* pattern) {
  for (std::int32_t i = 0; i <= kCalcLastCode; ++i) {
    std::uint64_t count = 0, ticks = 0;
    CalcCounters(boVariable, i, count, ticks);
    if (count != 0 && ticks != 0)
      OutDataLog(StrFormat(pattern, i, static_cast<unsigned long long>(count), static_cast<unsigned long long>(ticks)));
  }
}

}  // namespace

void InstallCalcCommands() {
  RegisterCommandHandler(&TGameCommand::printcalc, [](const TCmdCall&) {
    PrintCalcFamily(true, "%d varcnt %llu , sum %llu , ");
    PrintCalcFamily(false, "%d apcnt %llu , sum %llu , ");
  });
  RegisterCommandHandler(&TGameCommand::clearcalc, [](const TCmdCall&) { ClearCalcCounters(); });
}

}  // namespace quarn
