#pragma once
// The line parsers of text scripts: one condition line ("#IF"/"#OR") or one
// action line ("#ACT"/"#ELSEACT") becomes one compiled record. Both take
// any bytes, never read past the line and never throw; false means the
// command word is unknown (or its first parameters are malformed).
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/records/QuestRecords.h"

namespace quarn {

bool QuestCondition(std::string_view sText, TQuestConditionInfo& QuestConditionInfo);
bool QuestAction(std::string_view sText, TQuestActionInfo& QuestActionInfo);

// The database worker's preload of a sorted variable (HUMVARRANK and
// SORTHUMVAR lines). The worker queues the load and logs its own errors.
class IVarPreloader {
 public:
  virtual ~IVarPreloader() = default;
  virtual void LoadVarFormDB(const std::string& sVarName) = 0;
};
// Installed by the start-up when the worker exists; null: nothing is
// preloaded.
void SetVarPreloader(IVarPreloader* p);
// Whether this server is the cross server (nothing is preloaded there);
// read from the settings unless a test sets it.
void SetKuafuServerProbe(bool (*probe)());

// Shared pieces, exposed for the tests and the Lua host.
namespace questline {
// Takes one token from the front of `rest` (quotes, blanks, one separator).
std::string_view NextToken(std::string_view& rest);
// The text between the first "[" and the first "]" after it, else empty.
std::string_view BracketStep(std::string_view s);
bool AllDigits(std::string_view s);
// The parameter text read as a signed 64-bit number ("$", "x", "0x" for
// hexadecimal); 0 when it is not one or does not fit.
std::int64_t ToInt64(std::string_view s);
bool ToInt64(std::string_view s, std::int64_t& out);
// A name fit to be sent to the database as a variable name.
bool IsVarNameText(std::string_view s);
}  // namespace questline

}  // namespace quarn
