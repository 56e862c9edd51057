#pragma once
// Compiled script lines: one condition and one action, with fifteen
// parameters each (text as written and its integer value).
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

inline constexpr int kQuestParamCount = 15;
// Parameters whose iNeedCalc bit the interpreter honours (1 to 10).
inline constexpr int kQuestCalcParamCount = 10;

#define QUARN_QUEST_PARAMS                                                          \
  std::string sParam1;                                                              \
  std::int64_t nParam1 = 0;                                                         \
  std::string sParam2;                                                              \
  std::int64_t nParam2 = 0;                                                         \
  std::string sParam3;                                                              \
  std::int64_t nParam3 = 0;                                                         \
  std::string sParam4;                                                              \
  std::int64_t nParam4 = 0;                                                         \
  std::string sParam5;                                                              \
  std::int64_t nParam5 = 0;                                                         \
  std::string sParam6;                                                              \
  std::int64_t nParam6 = 0;                                                         \
  std::string sParam7;                                                              \
  std::int64_t nParam7 = 0;                                                         \
  std::string sParam8;                                                              \
  std::int64_t nParam8 = 0;                                                         \
  std::string sParam9;                                                              \
  std::int64_t nParam9 = 0;                                                         \
  std::string sParam10;                                                             \
  std::int64_t nParam10 = 0;                                                        \
  std::string sParam11;                                                             \
  std::int64_t nParam11 = 0;                                                        \
  std::string sParam12;                                                             \
  std::int64_t nParam12 = 0;                                                        \
  std::string sParam13;                                                             \
  std::int64_t nParam13 = 0;                                                        \
  std::string sParam14;                                                             \
  std::int64_t nParam14 = 0;                                                        \
  std::string sParam15;                                                             \
  std::int64_t nParam15 = 0;

struct TQuestConditionInfo {
  std::int32_t nCMDCode = 0;
  QUARN_QUEST_PARAMS
  bool boNot = false;         // the result is inverted
  std::string sOtherPlayer;   // target selector (GBK bytes); empty: the script's player
  std::uint16_t iNeedCalc = 0;  // bit n-1: parameter n holds variable tags
  // Where the line was compiled from (error lines name it); none / 0 when
  // the line was built elsewhere.
  std::shared_ptr<const std::string> pScriptFile;
  std::int32_t nScriptLine = 0;

  // Parameter n (1 to 15) by number.
  std::string& Param(int n);
  std::int64_t& NParam(int n);
  const std::string& Param(int n) const;
  std::int64_t NParam(int n) const;
};

struct TQuestActionInfo {
  std::int32_t nCMDCode = 0;
  QUARN_QUEST_PARAMS
  std::string sOtherPlayer;
  std::uint16_t iNeedCalc = 0;
  std::shared_ptr<const std::string> pScriptFile;
  std::int32_t nScriptLine = 0;

  std::string& Param(int n);
  std::int64_t& NParam(int n);
  const std::string& Param(int n) const;
  std::int64_t NParam(int n) const;
};

#undef QUARN_QUEST_PARAMS

// Copies an action line into an existing one: the command code, all fifteen
// parameters, sOtherPlayer and the line's origin; iNeedCalc of Dest keeps its value (the
// parameters handed over have already been evaluated).
void CopyQuestActionInfo(const TQuestActionInfo& Source, TQuestActionInfo& Dest);

}  // namespace quarn
