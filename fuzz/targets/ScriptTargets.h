#pragma once
// Entry point of the script line fuzz target: the input is one line for
// both line parsers (first byte: which Lua lists are published). A crash,
// a sanitizer report or a failed check (abort) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/records/QuestRecords.h"
#include "script/QuestLine.h"
#include "script/ScriptWords.h"

namespace quarn::fuzz {

inline void QuestLineCheck(bool ok) {
  if (!ok) std::abort();
}

inline void QuestLineTarget(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t mode = data[0];
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 1) {
    PublishLuaList(false, {"set", "myfunc", "reset"});
    PublishLuaList(true, {"not", "mycond"});
  } else {
    PublishLuaList(false, {});
    PublishLuaList(true, {});
  }
  TQuestConditionInfo c;
  if (QuestCondition(line, c)) {
    QuestLineCheck(c.nCMDCode > 0);
    QuestLineCheck((c.iNeedCalc >> 10) == 0);
    QuestLineCheck(c.sParam11.empty() && c.nParam11 == 0);
    for (int i = 1; i <= 10; ++i) QuestLineCheck(c.Param(i).size() <= line.size());
  } else {
    QuestLineCheck(c.nCMDCode == 0);
  }
  TQuestActionInfo a;
  if (QuestAction(line, a)) {
    QuestLineCheck(a.nCMDCode > 0);
    QuestLineCheck((a.iNeedCalc >> 10) == 0);
    for (int i = 1; i <= 10; ++i) QuestLineCheck(a.Param(i).size() <= line.size());
  } else {
    QuestLineCheck(a.nCMDCode == 0);
  }
}

}  // namespace quarn::fuzz
