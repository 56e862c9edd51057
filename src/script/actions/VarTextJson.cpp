// Texts, JSON and dates in script variables: GETSTRINGTEXT,
// ANSIREPLACETEXT, SETSTRINGBLANK, WRITEJSON, DAYSBETWEEN and UNIXTOSTREX.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayVar.h"
#include "script/actions/VarKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace var_text {

// Command ids, each bound to its handler in RegisterVarTextJsonActions.
constexpr std::int32_t kCmdGetStringText = 851, kCmdAnsiReplaceText = 46, kCmdSetStringBlank = 89,
                       kCmdWriteJson = 321, kCmdDaysBetween = 404, kCmdUnixToStrEx = 963;
// SETSTRINGBLANK pads to at most this many bytes (a text variable's limit);
// a wider width is refused with a script-error line.
constexpr std::int64_t kMaxBlankWidth = static_cast<std::int64_t>(kMaxVarTextBytes);
constexpr std::int64_t kSecondsPerDay = 86400;

// The player's named text variable of that name (as SetStringVal(100000,
// value, name) keeps it).
void WriteNamedText(IScriptPlayer* p, const std::string& sName, const std::string& value) {
  // A name that already reads as a named text variable goes through the general write; any other
  // name is used directly as the key in the player's store. Without a player or a store the second
  // path does nothing.
  if (ScriptVarNo(sName) == kVarNamedText) {
    ScriptVarWriteText(p, kVarNamedText, sName, value);
    return;
  }
  if (IPlayerVarStore* v = p ? p->Vars() : nullptr) v->SetStringVal(kVarNamedText, value, sName);
}

// Mode 1 looks up the position of the item sParam3 in the list sParam2; mode 2 fetches the item at
// position sParam3. Both write to the variable named by sParam5. Bad parameters return before any
// write, so that variable keeps its old value.
void DoGetStringText(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  const std::int64_t mode = a.nParam1;
  if ((mode != 1 && mode != 2) || a.sParam2.empty() || a.sParam3.empty() || a.sParam4.empty() || a.sParam5.empty())
    return;
  // Only the first byte of sParam4 separates; the check above ensures there is one.
  const char sep = a.sParam4.front();
  // Items are cut at the separator, so a text containing it could not equal any of them.
  if (a.sParam3.find(sep) != std::string::npos) return;
  WriteNamedText(p, a.sParam5, mode == 1 ? "0" : "");
  const std::vector<std::string> items = SplitDelimitedText(a.sParam2, sep);
  std::string result;
  if (mode == 1) {
    result = "0";
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == a.sParam3) {
        // Positions count from 1: in "a,b,c" the text "b" is found at index 1 and gives "2". The
        // break makes the first of equal items win, and "0" means not found.
        result = std::to_string(i + 1);
        break;
      }
  } else {
    // An unreadable position counts as 1 and one past the end as the last item, so 7 in "a,b,c"
    // gives "c". Zero and negative positions give an empty text.
    std::int64_t pos = StrToInt32Def(a.sParam3, 1);
    if (pos > static_cast<std::int64_t>(items.size())) pos = static_cast<std::int64_t>(items.size());
    if (!items.empty() && pos > 0) result = items[static_cast<std::size_t>(pos - 1)];
  }
  WriteNamedText(p, a.sParam5, result);
}

// Every occurrence of `find` replaced, ASCII letters compared without case.
std::string ReplaceAllNoCase(const std::string& s, const std::string& find, const std::string& with) {
  // An empty search text would match at every step without moving forward, and the loop would
  // never end.
  if (find.empty()) return s;
  // Matches are found in the upper-case copies but cut out of the original by the same offsets, so
  // upper-casing must not change the length of the text.
  const std::string us = UpperAscii(s), uf = UpperAscii(find);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = us.find(uf, from)) != std::string::npos; from = at + find.size()) {
    // The search goes on behind the match in the source, so inserted text is never searched again,
    // even when it contains the search text.
    out.append(s, from, at - from);
    out += with;
  }
  out.append(s, from, std::string::npos);
  return out;
}

void DoAnsiReplaceText(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  const int n = ScriptVarNo(a.sParam1);
  if (!IsTextVarKind(VarKindOf(n))) return;
  std::string value;
  if (!ScriptVarReadText(p, n, a.sParam1, value)) return;
  // A nonzero nParam4 replaces every match without regard to case, zero only the first exact one.
  // Replacing "AB" by "x" in "abAB" gives "xx" or "abx".
  if (a.nParam4 != 0) {
    value = ReplaceAllNoCase(value, a.sParam2, a.sParam3);
  } else if (!a.sParam2.empty()) {
    const std::size_t at = value.find(a.sParam2);
    if (at != std::string::npos) value.replace(at, a.sParam2.size(), a.sParam3);
  }
  ScriptVarWriteText(p, n, a.sParam1, value);
}

// PadString: blanks before (bFront) or after the text.
std::string PadString(const std::string& s, std::size_t count, bool bFront) {
  return bFront ? std::string(count, ' ') + s : s + std::string(count, ' ');
}

void DoSetStringBlank(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  std::string name = WrittenParam(ctx, a, 1);
  if (name.size() >= 6 && UpperAscii(name.substr(0, 6)) == "<$STR(") {
    // The prefix is 6 characters long: in "<$STR(S1)>" the bracket closes at index 8, so 2
    // characters remain, "S1". Without a closing bracket the whole remainder is the name.
    const std::size_t close = name.find(')', 6);
    name = name.substr(6, close == std::string::npos ? std::string::npos : close - 6);
  }
  // Tested before any padding is built, so the width cannot ask for an oversized string.
  if (a.nParam2 > kMaxBlankWidth) {
    ScriptActionError(ctx.npc, ctx.target, "", a, "SETSTRINGBLANK");
    return;
  }
  IVarActor* actor = VarActorOf(ctx.target);
  const std::string value = GetValueOfName(name, actor);
  // The width counts bytes of the server's code page (a Chinese character
  // takes two).
  const std::int64_t missing = a.nParam2 - static_cast<std::int64_t>(Utf8ToGbk(value).size());
  // Text already at or over the width is left alone, never cut; a zero or negative width ends here
  // too.
  if (missing <= 0) return;
  SetValueOfName(name, PadString(value, static_cast<std::size_t>(missing), a.nParam3 == 0), actor, false);
}

void DoWriteJson(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  using TJson = nlohmann::ordered_json;
  // Exceptions are off, so bad JSON comes back as a discarded value. The ordered type keeps the
  // existing keys in their order.
  TJson obj = TJson::parse(a.sParam1, nullptr, false);
  if (obj.is_discarded() || !obj.is_object()) return;
  const std::string type = UpperAscii(a.sParam5);
  if (type == "I") {
    obj[a.sParam2] = static_cast<std::int32_t>(a.nParam3);
  } else if (type == "S") {
    obj[a.sParam2] = a.sParam3;
  } else if (type == "O") {
    // A value that is not a JSON object leaves the key as it was, yet the text is still written
    // out below.
    TJson sub = TJson::parse(a.sParam3, nullptr, false);
    if (!sub.is_discarded() && sub.is_object()) obj[a.sParam2] = std::move(sub);
  }
  const int n = ScriptVarNo(a.sParam4);
  if (VarKindOf(n) != TVarKind::PlayerText) return;
  // Writes compact JSON on one line; bytes that are not valid UTF-8 are replaced, where the
  // default handler would throw.
  ScriptVarWriteText(p, n, a.sParam4, obj.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A moment as local calendar seconds: the local date and time counted
// without the hour a daylight-saving change adds or takes away, so that
// whole days between two moments are calendar days.
std::int64_t LocalCalendarSeconds(std::int64_t unixSec) {
  const std::tm tm = LocalTime(unixSec);
  // Day number times 86400 plus the time of day, so 01:30 adds 5400.
  return LocalDayNumber(unixSec) * kSecondsPerDay + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

void DoDaysBetween(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty() || a.sParam2.empty() || a.sParam3.empty()) return;
  IVarActor* actor = VarActorOf(p);
  // yyyy-mm-dd or yyyy/mm/dd, a time optional; anything else counts as now.
  const std::int64_t t1 = LocalCalendarSeconds(SafeStrToDate(GetValueOfName(a.sParam1, actor)));
  const std::int64_t t2 = LocalCalendarSeconds(SafeStrToDate(GetValueOfName(a.sParam2, actor)));
  // The order of the two moments does not matter. The division drops a part day, so 23:00 to 01:00
  // the next morning is 0 days.
  const std::int64_t diff = t1 > t2 ? t1 - t2 : t2 - t1;
  SetValueOfName(a.sParam3, std::to_string(diff / kSecondsPerDay), actor, false);
}

void DoUnixToStrEx(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  std::tm tm{};
  const std::time_t t = static_cast<std::time_t>(a.nParam1);
  // Local time of the process's zone.
  if (a.nParam1 <= 0 || a.sParam2.empty() || !localtime_r(&t, &tm) || tm.tm_year + 1900 > 9999) {
    // Reached for a zero or negative time, a missing target name, a failed conversion or a year
    // above 9999.
    ScriptActionError(npc, p, "", a, "UNIXTOSTREX");
    return;
  }
  // The year limit keeps the longer form at 19 characters plus the ending zero.
  char buf[32];
  // A moment at exactly midnight is written as the date alone.
  if (tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0)
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  else
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  IVarActor* actor = VarActorOf(p);
  SetValueOfName(a.sParam2, buf, actor, false);
  if (a.sParam3.empty()) return;
  // The optional second variable gets the same moment with dashes only: a time part " 08:30:00"
  // becomes "-08-30-00".
  std::string joined = buf;
  for (char& c : joined)
    if (c == '/' || c == ':' || c == ' ') c = '-';
  SetValueOfName(a.sParam3, joined, actor, false);
}

}  // namespace var_text

void RegisterVarTextJsonActions() {
  using namespace var_text;
  RegisterNpcAction(kCmdGetStringText, &DoGetStringText);
  RegisterNpcAction(kCmdAnsiReplaceText, &DoAnsiReplaceText);
  // Registered through the Ex form because this handler takes the action context, which
  // WrittenParam needs.
  RegisterNpcActionEx(kCmdSetStringBlank, &DoSetStringBlank);
  RegisterNpcAction(kCmdWriteJson, &DoWriteJson);
  RegisterNpcAction(kCmdDaysBetween, &DoDaysBetween);
  RegisterNpcAction(kCmdUnixToStrEx, &DoUnixToStrEx);
}

}  // namespace quarn
