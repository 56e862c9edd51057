// The quest-flag and level tests carried out by the evaluator itself.
#include "monsters/npc/NormNpc.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

// These codes are the keys RegisterInlineConditions files the tests under; giving two tests one
// code would make them compete for the same entry.
constexpr std::int32_t kCondCheck = 1;
constexpr std::int32_t kCondCheckOpen = 5;
constexpr std::int32_t kCondCheckUnit = 6;
constexpr std::int32_t kCondCheckLevel = 7;

// A flag is wanted set when the second number is not 0, clear when it is.
bool FlagAsWanted(std::int32_t flag, std::int64_t wanted) { return (flag != 0) == (wanted != 0); }

// Anything outside 1..INT32_MAX becomes 0 before the narrowing cast; without that, 4294967297
// would shrink to 1 and read another flag.
std::int32_t FlagNo(std::int64_t n) { return n < 1 || n > INT32_MAX ? 0 : static_cast<std::int32_t>(n); }

bool CondCheck(TNormNpc&, IScriptPlayer* p, TBaseObject*, const TQuestConditionInfo& c) {
  // Without a live player the flag counts as 0, so the test then holds if nParam2 is 0 and fails
  // for any other number.
  return FlagAsWanted(LiveScriptPlayer(p) ? p->QuestFlag(FlagNo(c.nParam1)) : 0, c.nParam2);
}

bool CondCheckOpen(TNormNpc&, IScriptPlayer* p, TBaseObject*, const TQuestConditionInfo& c) {
  return FlagAsWanted(LiveScriptPlayer(p) ? p->QuestUnitOpen(FlagNo(c.nParam1)) : 0, c.nParam2);
}

bool CondCheckUnit(TNormNpc&, IScriptPlayer* p, TBaseObject*, const TQuestConditionInfo& c) {
  return FlagAsWanted(LiveScriptPlayer(p) ? p->QuestUnit(FlagNo(c.nParam1)) : 0, c.nParam2);
}

bool CondCheckLevel(TNormNpc&, IScriptPlayer* p, TBaseObject*, const TQuestConditionInfo& c) {
  // The level is widened to 64 bits because nParam1 is not cut down here. With no live player it
  // counts as 0, which passes only for nParam1 of 0 or less.
  return static_cast<std::int64_t>(LiveScriptPlayer(p) ? p->Level() : 0) >= c.nParam1;
}

}  // namespace

void RegisterInlineConditions() {
  RegisterNpcCondition(kCondCheck, &CondCheck);
  RegisterNpcCondition(kCondCheckOpen, &CondCheckOpen);
  RegisterNpcCondition(kCondCheckUnit, &CondCheckUnit);
  RegisterNpcCondition(kCondCheckLevel, &CondCheckLevel);
}

}  // namespace quarn
