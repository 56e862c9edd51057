/*
 * Lets code reach the fifteen separately named parameters of a script line by number. Tables of
 * member pointers, built at compile time for conditions and for actions, map a clamped number to a
 * member, and the accessors apply that pointer to their own object. CopyQuestActionInfo walks the
 * parameters through the same accessors.
 */
#include "foundation/records/QuestRecords.h"

namespace quarn {
namespace {

// Entry i of s and n points to parameter i+1. The pointers belong to the type, not to an object,
// so one table serves all instances.
template <class T>
struct ParamTable {
  std::string T::*s[kQuestParamCount];
  std::int64_t T::*n[kQuestParamCount];
};

template <class T>
constexpr ParamTable<T> MakeTable() {
  // The order here is the numbering: swapping two entries would make Param(n) return another
  // parameter's text without a compile error.
  return {{&T::sParam1, &T::sParam2, &T::sParam3, &T::sParam4, &T::sParam5, &T::sParam6,
           &T::sParam7, &T::sParam8, &T::sParam9, &T::sParam10, &T::sParam11, &T::sParam12,
           &T::sParam13, &T::sParam14, &T::sParam15},
          {&T::nParam1, &T::nParam2, &T::nParam3, &T::nParam4, &T::nParam5, &T::nParam6,
           &T::nParam7, &T::nParam8, &T::nParam9, &T::nParam10, &T::nParam11, &T::nParam12,
           &T::nParam13, &T::nParam14, &T::nParam15}};
}

constexpr auto kCond = MakeTable<TQuestConditionInfo>();
constexpr auto kAct = MakeTable<TQuestActionInfo>();

// Turns a 1-based number into an index from 0 to 14: 0 and 1 give 0, 15 and 16 give 14.
int Slot(int n) { return n < 1 ? 0 : n > kQuestParamCount ? kQuestParamCount - 1 : n - 1; }

}  // namespace

// Out-of-range numbers are clamped to parameter 1 or 15: callers pass
// literal numbers, so this only guards against a slip.
std::string& TQuestConditionInfo::Param(int n) { return this->*kCond.s[Slot(n)]; }
std::int64_t& TQuestConditionInfo::NParam(int n) { return this->*kCond.n[Slot(n)]; }
const std::string& TQuestConditionInfo::Param(int n) const { return this->*kCond.s[Slot(n)]; }
std::int64_t TQuestConditionInfo::NParam(int n) const { return this->*kCond.n[Slot(n)]; }

std::string& TQuestActionInfo::Param(int n) { return this->*kAct.s[Slot(n)]; }
std::int64_t& TQuestActionInfo::NParam(int n) { return this->*kAct.n[Slot(n)]; }
const std::string& TQuestActionInfo::Param(int n) const { return this->*kAct.s[Slot(n)]; }
std::int64_t TQuestActionInfo::NParam(int n) const { return this->*kAct.n[Slot(n)]; }

void CopyQuestActionInfo(const TQuestActionInfo& Source, TQuestActionInfo& Dest) {
  if (&Source == &Dest) return;
  Dest.nCMDCode = Source.nCMDCode;
  for (int n = 1; n <= kQuestParamCount; ++n) {
    Dest.Param(n) = Source.Param(n);
    Dest.NParam(n) = Source.NParam(n);
  }
  Dest.sOtherPlayer = Source.sOtherPlayer;
  // Both lines then share one file name string through its reference count.
  Dest.pScriptFile = Source.pScriptFile;
  Dest.nScriptLine = Source.nScriptLine;
}

}  // namespace quarn
