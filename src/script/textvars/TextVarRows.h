#pragma once
// The rows of the fixed text variables: one function per variable code,
// taking the tag being resolved, and the helpers the rows share (the
// splice, the value forms). Each family of rows adds itself to the table
// in its own source file; a code without a row keeps its tag.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/records/TimeType.h"

namespace quarn {

class TNormNpc;
class TPlayObject;

// One tag being resolved for the subject (the player whose values are
// shown): the NPC whose script runs (nullptr for the power formulas), the
// whole text, changed in place, and the variable name upper-cased with its
// "$" ("$USERNAME").
struct TVarCtx {
  TNormNpc* npc;
  TPlayObject& play;
  std::string& text;
  const std::string& name;
  bool changed = false;  // set by the helpers below whenever the text changed
};

using TVarRow = void (*)(TVarCtx& c);

// Codes of the statistics and the table: 1 to 10,000.
inline constexpr int kMaxVarCode = 10000;

class TVarRowTable {
 public:
  void Add(int code, TVarRow row) {
    if (code >= 1 && code <= kMaxVarCode) m_rows[static_cast<std::size_t>(code)] = row;
  }
  TVarRow Find(int code) const {
    return code >= 1 && code <= kMaxVarCode ? m_rows[static_cast<std::size_t>(code)] : nullptr;
  }

 private:
  std::array<TVarRow, kMaxVarCode + 1> m_rows{};
};

// The families (one source file each).
void AddServerRows(TVarRowTable& t);    // server, clock, identity, social ties
void AddAbilityRows(TVarRowTable& t);   // abilities, currencies, worn items, item records
void AddFixedRows(TVarRowTable& t);     // worn items, settings, castle, command words, targets
void AddWornTags(TVarRowTable& t);      // worn-item names, special slots, weapon, mount
void AddBagTags(TVarRowTable& t);       // bag, storage, shop and item events
void AddGuildTags(TVarRowTable& t);     // guild standing, siege, war timing, wedding
void AddStateTags(TVarRowTable& t);     // body, skills, combat records, Lua result, upgrade points
void AddServerTags(TVarRowTable& t);    // server, cross servers, platform, client
void AddMapTags(TVarRowTable& t);       // movement, cart, slave and group kills, spawn entry
// Values the rows of those families format (shared with their owners).
struct TEnvSiegeEntry;
struct TScriptValue;
// The castle's siege applications as page text ("<$LISTOFWAREX>").
std::string AttackWarListExText(const std::vector<TEnvSiegeEntry>& list);
// A script result as a page shows it ("<$LUARESULT>").
std::string ScriptValueText(const TScriptValue& v);
// The engine's start as "YYYY-M-D hh:nn:ss"; empty for 0.
std::string ServerStartText(std::int64_t unixSec);
// Built once, read by every thread.
const TVarRowTable& VarRows();
// The code of an upper-cased name as the hero and pet forms look it up:
// exactly, so the one name the game's table writes with lower-case letters
// ("$NPCOpe", code 681) is never found; 0 when none.
int ExactVarCode(std::string_view upperName);

// ---- the splice and the row forms ----
// sub_49ADB8: the first occurrence of tag (upper case) in text, found
// without regard to the ASCII letter case of the text, replaced by value;
// false when the tag is not there (the text is then unchanged).
bool SpliceTag(std::string& text, std::string_view tag, std::string_view value, bool* changed = nullptr);
// The row's own tag "<" + name + ">" replaced by the value.
void Splice(TVarCtx& c, std::string_view value);
// The same for a text a client sent: its '<', '>', '@', '/' and '\' are
// written in their full-width forms ("＜＞＠／＼"), so that it shows as typed
// and never becomes a tag, a dialog link, a label the page offers or a
// folder of a file name.
void SpliceClient(TVarCtx& c, std::string_view value);
std::string ClientText(std::string_view value);
// Whole text: the text becomes the value.
void SetWhole(TVarCtx& c, std::string_view whole);
// An empty row: nothing happens.
void EmptyRow(TVarCtx& c);

// ---- value forms ----
std::string Dec(std::int64_t v);
std::string DecU(std::uint64_t v);
inline std::string_view Flag10(bool b) { return b ? "1" : "0"; }
inline std::string_view FlagNeg(bool b) { return b ? "-1" : "0"; }
// The shortest general form with at most 15 significant digits, "."
// as the decimal separator.
std::string Real(double v);

// Local calendar fields of a moment.
struct TDateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 0 Sunday
};
TDateParts DatePartsOfUnix(std::int64_t unixSec);          // in the process's zone
TDateParts DatePartsOfDateTime(TDateTime dt);              // a local date-time as stored
// A date pattern: yyyy, m/mm, d/dd, h/hh, n/nn, s/ss (letters in any
// case; "m" after an hour is the minute), dddd the weekday's name
// (星期日 .. 星期六), dddddd the long date (yyyy年m月d日); "/" and ":" as
// written; other characters copied.
std::string FormatDatePattern(std::string_view pattern, const TDateParts& d);
// The short date (yyyy-mm-dd), a blank and the long time (hh:nn:ss); the
// time is left out at exactly midnight.
std::string DateTimeText(const TDateParts& d);

}  // namespace quarn
