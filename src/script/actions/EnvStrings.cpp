// Script actions on texts: lines of text files into variables, splitting,
// key=value lists in a variable, weighted random picks, number splitting,
// JSON members, another player's tags, rankings by a saved variable and
// the cross-server variable record.
#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "foundation/FileUtil.h"
#include "foundation/files/TextLines.h"
#include "foundation/Log.h"
#include "foundation/globals/KuaFuSynVal.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/NpcTextScan.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "config/ConfigStore.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/EnvKit.h"
#include "script/actions/EnvSocial.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "script/textvars/TextVars.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"

namespace quarn {

namespace envstrings {

using Info = TQuestActionInfo;

// Tokens GETLISTSTRINGEX stores of one line at most.
constexpr int kMaxLineTokens = 9999;
// GETSTRINGPOS's answer for a text in no line.
constexpr std::int64_t kNoLinePos = 9999999;

// Writes a text into a variable of the kinds allowed; an integer variable
// takes the text as a number (0 when it is none).
enum : unsigned { kPlayerInt = 1, kServerInt = 2, kPlayerText = 4, kServerText = 8, kPlayerInt500 = 16 };
// The mask says which kinds of variable the command may write. A name that is no variable, or one
// of a kind outside the mask, is skipped without a message, so the script simply finds the old
// value still there.
void StoreByKind(IScriptPlayer* p, const std::string& var, const std::string& value, unsigned kinds) {
  const int n = ScriptVarNo(var);
  if (n < 0) return;
  const TVarKind k = VarKindOf(n);
  bool ok = false;
  switch (k) {
    // The kPlayerInt500 bit opens just the player integers numbered 500 to 599: with that bit
    // alone, number 550 is written and 499 is refused, while kPlayerInt lets both through.
    case TVarKind::PlayerInt: ok = (kinds & kPlayerInt) || ((kinds & kPlayerInt500) && n >= 500 && n <= 599); break;
    case TVarKind::ServerInt: ok = kinds & kServerInt; break;
    case TVarKind::PlayerText: ok = kinds & kPlayerText; break;
    case TVarKind::ServerText: ok = kinds & kServerText; break;
    default: break;
  }
  if (!ok) return;
  if (IsIntVarKind(k))
    ScriptVarWriteInt(p, n, var, Str_ToInt64(value, 0));
  else
    ScriptVarWriteText(p, n, var, value);
}
constexpr unsigned kAllKinds = kPlayerInt | kServerInt | kPlayerText | kServerText;

// ---- lines of text files ----

void GetListString(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  // The fourth parameter has two meanings: "0" or "1" there is the folder flag, and other text
  // names a second variable. With a second variable the flag moves one place on, which is why it
  // is read from nParam5 then.
  const bool second = info.sParam4 != "0" && info.sParam4 != "1";
  const std::string v1 = info.sParam3;
  const std::string v2 = second ? info.sParam4 : std::string();
  const std::uint8_t flag = static_cast<std::uint8_t>((second ? info.nParam5 : info.nParam4) & 0xFF);
  std::string path;
  // Any flag but 0 names the file from the environment folder itself.
  const bool named = flag == 0 ? EnvScriptPath(npc, p, info, info.sParam1, "GETLISTSTRING", path)
                               : EnvRootPath(npc, p, info, info.sParam1, "GETLISTSTRING", path);
  std::vector<std::string> lines;
  if (!named || !FileExists(path) || !EnvLoadLines(path, lines)) return;
  const std::int64_t l = info.nParam2;
  const unsigned plain = kPlayerInt | kPlayerText | kServerText;
  // Line numbers count from 0. One outside the file clears the targets instead of leaving old text
  // in them; an integer target becomes 0, as empty text is no number.
  if (l < 0 || l >= static_cast<std::int64_t>(lines.size())) {
    StoreByKind(p, v1, "", plain);
    if (second) StoreByKind(p, v2, "", kAllKinds);
    return;
  }
  const std::string& line = lines[static_cast<std::size_t>(l)];
  std::string a;
  // a takes the piece before the colon and b what follows it: the line "gold:100" gives "gold" and
  // "100".
  const std::string b = GetValidStr3(line, a, ":");
  // Both halves are stored only when a second variable was named and the line really holds a
  // colon. The first variable has a narrower mask here: of the player integers, 500 to 599 alone
  // are written.
  if (second && line.find(':') != std::string::npos) {
    StoreByKind(p, v1, a, kPlayerText | kServerText | kPlayerInt500);
    StoreByKind(p, v2, b, kAllKinds);
    return;
  }
  // The line has no colon, so the second variable is emptied; otherwise it would keep the value of
  // a line read earlier.
  if (second) StoreByKind(p, v2, "", kAllKinds);
  // With one variable the part after the colon is dropped: "gold:100" stores just "gold".
  StoreByKind(p, v1, a, plain);
}

// Spreads one line over numbered variables. The third parameter is a name stem to which the piece
// number is added, so stem "S" and the line "a b c" fill S0, S1 and S2. Variables numbered above
// the last piece keep what they held, so a script that reads lines of different lengths must not
// take them for pieces of this line.
void GetListStringEx(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string path;
  if (info.sParam1.empty() || !EnvScriptPath(npc, p, info, info.sParam1, "GETLISTSTRINGEX", path) ||
      !FileExists(path))
    return;
  std::vector<std::string> lines;
  if (!EnvLoadLines(path, lines)) return;
  // Variable 0 is cleared before the line number is checked. An empty one then tells the script
  // that the number was out of range or the line blank; a file that is missing or cannot be loaded
  // returns earlier and leaves it as it was.
  EnvStore(p, info.sParam3 + "0", "");
  const std::int64_t l = info.nParam2;
  if (l < 0 || l >= static_cast<std::int64_t>(lines.size())) return;
  // Just the first byte of the fourth parameter divides, so a longer divider is cut. Without one,
  // the tab and the blank both divide.
  const std::string divider = info.sParam4.empty() ? std::string("\t ") : info.sParam4.substr(0, 1);
  std::string rest = lines[static_cast<std::size_t>(l)], token;
  for (int i = 0; !rest.empty(); ++i) {
    // The test comes before the store, so the highest number written is 9998, which makes 9999
    // pieces counted from 0.
    if (i >= kMaxLineTokens) {
      OutScriptLogF("GETLISTSTRINGEX: %s line %lld holds more than %d pieces; the rest is left", path.c_str(),
                    static_cast<long long>(l), kMaxLineTokens);
      break;
    }
    rest = GetValidStr3(rest, token, divider);
    EnvStore(p, info.sParam3 + std::to_string(i), token);
  }
}

void GetRandomLineText(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string path;
  if (!EnvScriptPath(npc, p, info, info.sParam1, "GETRANDOMLINETEXT", path) || !FileExists(path)) return;
  std::vector<std::string> lines;
  // An empty file must stop here: there is no line to index and no range to draw from.
  if (!EnvLoadLines(path, lines) || lines.empty()) return;
  const std::int64_t l = Str_ToInt64(info.sParam3, -1);
  const std::int64_t n = static_cast<std::int64_t>(lines.size());
  // A third parameter that is a valid line number, counted from 0, picks that line. A missing,
  // non-numeric or outside one leaves the choice to chance: in a file of 3 lines "2" gives the
  // last line and "3" a random one.
  const std::int64_t pick = l >= 0 && l < n ? l : EnvRandom(n);
  EnvStore(p, info.sParam2, lines[static_cast<std::size_t>(pick)]);
}

void GetStringPos(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  // This value stands until a match replaces it, and N0 is written on every path. A file that
  // cannot be loaded therefore gives the script the same answer as a text that is not in it.
  std::int64_t pos = kNoLinePos;
  std::string path;
  std::vector<std::string> lines;
  if (EnvScriptPath(npc, p, info, info.sParam1, "GETSTRINGPOS", path) && FileExists(path) &&
      EnvLoadLines(path, lines)) {
    // Whole lines are compared byte for byte, so case and blanks count. Of several equal lines the
    // first gives the position, counted from 0.
    auto it = std::find(lines.begin(), lines.end(), info.sParam2);
    if (it != lines.end()) pos = it - lines.begin();
  }
  ScriptVarWriteInt(p, ScriptVarNo("N0"), "N0", pos);
}

// ---- splitting texts ----

void GetValidstr(TNormNpc&, IScriptPlayer* p, const Info& info) {
  // Only one piece is split off: "a,b,c" with "," gives "a" and "b,c". Without a divider the whole
  // text goes to the first variable, and r stays empty, so that storing it clears the second.
  std::string a, r;
  if (info.sParam2.empty())
    a = info.sParam1;
  else
    r = GetValidStr3(info.sParam1, a, info.sParam2.substr(0, 1));
  StoreByKind(p, info.sParam3, a, kPlayerText | kServerText);
  StoreByKind(p, info.sParam4, r, kPlayerText | kServerText);
}

void GetValidStrSuper(TNormNpc&, IScriptPlayer* p, const Info& info) {
  std::string source, sv;
  std::int64_t nv = 0;
  int kind = -1;
  // The first parameter may name a variable or be the text itself. For a variable, kind 1 means
  // the value came back as a number in nv; otherwise it is in sv.
  if (GetValNameValue(p, info.sParam1, sv, nv, kind))
    source = kind == 1 ? std::to_string(nv) : sv;
  else
    source = info.sParam1;
  const std::string& prefix = info.sParam3;
  // Nothing is stored past this check, the count variable included, so an empty source leaves the
  // count of an earlier run in place.
  if (source.empty() || info.sParam2.empty() || prefix.empty()) return;
  const std::string divider = info.sParam2.substr(0, 1);
  // A prefix holding "S$" or "N$" may fill up to 9999 variables, other prefixes 99.
  const int limit =
      prefix.find("S$") != std::string::npos || prefix.find("N$") != std::string::npos ? 9999 : 99;
  int i = 1;
  std::string token;
  while (!source.empty()) {
    source = GetValidStr3(source, token, divider);
    EnvStore(p, prefix + std::to_string(i), token);
    ++i;
    // i has already moved on when it is tested, so with a limit of 99 the pieces 1 to 99 are
    // stored and the loop stops at 100.
    if (i > limit) {
      OutScriptLogF("TNormNpc.ActionOfGETVALIDSTRSUPER :%s ,%d", p ? p->Account().c_str() : "", i);
      break;
    }
  }
  // i stands one past the last piece here: "a,b,c" fills the numbers 1 to 3 and stores 4. A script
  // that walks the pieces must stop before this number.
  EnvStore(p, info.sParam4, std::to_string(i));
}

// ---- key=value lists in a variable ----

// Comma-list text of entries: an entry holding a blank, a control
// character, the delimiter or a double quote (or an empty one) is quoted.
std::string JoinListText(const std::vector<std::string>& items, char delim) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += delim;
    const std::string& s = items[i];
    bool quote = s.empty();
    // The loop goes over unsigned bytes on purpose: where plain char is signed, the bytes of
    // multi-byte characters are negative and would pass as control characters, putting quotes
    // around each such entry.
    for (unsigned char c : s) quote = quote || c <= ' ' || c == static_cast<unsigned char>(delim) || c == '"';
    if (!quote) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      // A quote inside a quoted entry is doubled, so a"b is written as "a""b" and the inner quote
      // cannot be taken for the closing one.
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// Holds the entries as whole "key=value" texts in list order. Items without '=' are kept as well,
// so they survive reading, changing and storing the list, but Find passes over them and they
// cannot be read or changed by key.
struct TKeyList {
  std::vector<std::string> items;
  // The key is the part before the first '='. When several entries share a key, the first is the
  // one found, and so the one that Value reads and Set replaces or removes.
  int Find(const std::string& key) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::size_t eq = items[i].find('=');
      if (eq != std::string::npos && SameTextAscii(std::string_view(items[i]).substr(0, eq), key))
        return static_cast<int>(i);
    }
    return -1;
  }
  // The value starts after the first '=', so the entry "a=b=c" gives "b=c" for key a. An absent
  // key gives empty text, the same answer as an entry with nothing after its '='; use Find to tell
  // them apart.
  std::string Value(const std::string& key) const {
    const int i = Find(key);
    return i < 0 ? std::string() : items[static_cast<std::size_t>(i)].substr(items[static_cast<std::size_t>(i)].find('=') + 1);
  }
  // An empty value removes the entry.
  void Set(const std::string& key, const std::string& value) {
    const int i = Find(key);
    if (value.empty()) {
      if (i >= 0) items.erase(items.begin() + i);
    } else if (i >= 0) {
      // A replaced entry keeps its place in the list but takes the spelling of the key passed in.
      items[static_cast<std::size_t>(i)] = key + "=" + value;
    } else {
      items.push_back(key + "=" + value);
    }
  }
};

// Returns a separate list read from the variable. Changes to it reach the variable only when the
// caller joins and stores it again.
TKeyList ParseKeyList(IScriptPlayer* p, const std::string& var) {
  TKeyList l;
  l.items = SplitDelimitedText(EnvValue(p, var), ',');
  // A delimiter at the very end adds an empty item; it holds no entry.
  l.items.erase(std::remove(l.items.begin(), l.items.end(), std::string()), l.items.end());
  return l;
}

// Checks parameters 1 to count and reports the first empty one under the command's word. The
// callers ask before they read or write a variable, so a refused line changes nothing.
bool NeedParams(TNormNpc& npc, IScriptPlayer* p, const Info& info, int count, const char* word) {
  for (int i = 1; i <= count; ++i)
    if (info.Param(i).empty()) {
      ScriptActionError(npc, p, "", info, word);
      return false;
    }
  return true;
}

void AddStrValue(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  if (!NeedParams(npc, p, info, 2, "ADDSTRVALUE")) return;
  TKeyList l = ParseKeyList(p, UpperAscii(info.sParam1));
  // A new key is accepted here, unlike in SETSTRVALUE. With "a=1,b=2", key b and value 5 give
  // "a=1,b=5", while key c gives "a=1,b=2,c=5". An empty third parameter takes the key out.
  l.Set(info.sParam2, info.sParam3);
  EnvStore(p, info.sParam1, JoinListText(l.items, ','));
}

// Serves both DELSTRVALUE and SETSTRVALUE, which demand a key that is already in the list.
// Deleting is setting an empty value, so SETSTRVALUE with an empty third parameter removes the
// entry too.
void ChangeStrValue(TNormNpc& npc, IScriptPlayer* p, const Info& info, bool del) {
  const char* word = del ? "DELSTRVALUE" : "SETSTRVALUE";
  if (!NeedParams(npc, p, info, 2, word)) return;
  TKeyList l = ParseKeyList(p, info.sParam1);
  if (l.Find(info.sParam2) < 0)
    ScriptActionError(npc, p, std::string(del ? "删除字符串失败，不存在改Key值：" : "修改字符串失败，不存在改Key值：") + info.sParam2,
                      info, word);
  else
    l.Set(info.sParam2, del ? std::string() : info.sParam3);
  // The store also runs after a missing key. The entries are the same then, but the text is
  // rebuilt without empty items and with JoinListText's quoting.
  EnvStore(p, info.sParam1, JoinListText(l.items, ','));
}
void DelStrValue(TNormNpc& npc, IScriptPlayer* p, const Info& info) { ChangeStrValue(npc, p, info, true); }
void SetStrValue(TNormNpc& npc, IScriptPlayer* p, const Info& info) { ChangeStrValue(npc, p, info, false); }

void GetStrValue(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  if (!NeedParams(npc, p, info, 3, "GETSTRVALUE")) return;
  // An unknown key clears the target variable, so no value of an earlier lookup is left in it.
  EnvStore(p, info.sParam3, ParseKeyList(p, info.sParam1).Value(info.sParam2));
}

void GetStrKey(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  if (!NeedParams(npc, p, info, 2, "GETSTRKEY")) return;
  const TKeyList l = ParseKeyList(p, UpperAscii(info.sParam1));
  std::string keys;
  for (std::size_t i = 0; i < l.items.size(); ++i) {
    if (i) keys += ',';
    // For an item without '=', find gives npos and substr takes the item whole: "a=1,b,c=3" is
    // listed as "a,b,c".
    keys += l.items[i].substr(0, l.items[i].find('='));
  }
  EnvStore(p, info.sParam2, keys);
}

// ---- weighted random pick ----

void RanSjStr(TNormNpc&, IScriptPlayer* p, const Info& info) {
  std::vector<std::string> items = SplitDelimitedText(EnvValue(p, info.sParam1), '|');
  // Empty items go first, so that they can neither be drawn nor count as a place in the draw.
  items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
  if (items.empty()) return;
  const bool weighted = info.nParam2 == 1;
  // The form says where "#weight" is written back. Form 1 leaves it off everywhere, 2 puts it on
  // the picked item, 3 on the remaining ones, and other values on both. Without weights the form
  // is fixed at 1.
  const std::int64_t form = weighted ? info.nParam3 : 1;
  std::vector<std::optional<std::int64_t>> weights(items.size());
  std::size_t pick = 0;
  if (weighted) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The last '#' starts the weight, so a name may hold one itself: "x#2#5" is the item "x#2"
      // with weight 5. An item without '#', or with no number after it, weighs 1.
      const std::size_t hash = items[i].rfind('#');
      std::int64_t w = 1;
      if (hash != std::string::npos) {
        w = Str_ToInt64(std::string_view(items[i]).substr(hash + 1), 1);
        items[i].resize(hash);
      }
      weights[i] = w;
      total += w;
    }
    // r is drawn from 1 to the total, and the walk takes weights off it until one covers what is
    // left. With "a#1|b#3" the total is 4: r = 1 picks a, and 2 to 4 come to b as 1 to 3, so b is
    // picked three times in four.
    std::int64_t r = total > 0 ? 1 + EnvRandom(total) : 1;
    bool found = false;
    for (std::size_t i = 0; i < items.size() && !found; ++i) {
      if (*weights[i] >= r) {
        pick = i;
        found = true;
      } else {
        r -= *weights[i];
      }
    }
    // Reached when no weight covers r, as when the weights are all 0. The test keeps pick inside
    // the list whatever r has become.
    if (!found) pick = r >= 0 && r < static_cast<std::int64_t>(items.size()) ? static_cast<std::size_t>(r) : 0;
  } else {
    pick = static_cast<std::size_t>(EnvRandom(static_cast<std::int64_t>(items.size())));
  }
  auto withWeight = [&](std::size_t i) {
    return items[i] + "#" + (weights[i] ? std::to_string(*weights[i]) : std::string("0"));
  };
  if (!info.sParam4.empty()) {
    EnvStore(p, info.sParam4, form == 1 || form == 3 ? items[pick] : withWeight(pick));
    // Items and weights are cut at the same place, because withWeight pairs them by index further
    // down. The cut depends on the fourth parameter: without it, the fifth receives the full list
    // with the picked item still in it.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(pick));
    weights.erase(weights.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  if (!info.sParam5.empty()) {
    if (form == 1 || form == 2) {
      EnvStore(p, info.sParam5, JoinListText(items, '|'));
    } else {
      // The weighted list is joined as it stands, without the quotes that JoinListText puts around
      // items with blanks.
      std::string rest;
      for (std::size_t i = 0; i < items.size(); ++i) rest += (i ? "|" : "") + withWeight(i);
      EnvStore(p, info.sParam5, rest);
    }
  }
}

// ---- numbers, JSON, other players ----

void EncodeLongNum(TNormNpc&, IScriptPlayer* p, const Info& info) {
  // The low 32 bits are split into two halves of 16 bits: 65538 gives 1 and 2. A negative number
  // is split by its bit pattern, so -1 gives 65535 twice.
  const std::uint32_t v = static_cast<std::uint32_t>(info.nParam1 & 0xFFFFFFFF);
  EnvStore(p, info.sParam2, std::to_string(v >> 16));
  EnvStore(p, info.sParam3, std::to_string(v & 0xFFFF));
}

void GetJson(TNormNpc&, IScriptPlayer* p, const Info& info) {
  // Text that is not JSON raises the reader's error: like any command's
  // error it ends the label run, and the run's caller writes the line.
  const nlohmann::json j = nlohmann::json::parse(info.sParam1);
  // An array or a bare value leaves the variable untouched, while an object without the wanted
  // member clears it.
  if (!j.is_object()) return;
  std::string value;
  auto it = j.find(info.sParam2);
  // A string member is stored without its JSON quotes. Other kinds are stored as JSON text, so a
  // member holding the list 1, 2 gives "[1,2]".
  if (it != j.end()) value = it->is_string() ? it->get<std::string>() : it->dump();
  StoreByKind(p, info.sParam3, value, kPlayerText);
}

// The other player's tags are read on the caller's thread: a player run
// by another world thread is refused (its answer is needed at once).
void GetHumVar(TNpcActionCtx& ctx, TQuestActionInfo& info) {
  IScriptPlayer* p = ctx.target;
  if (!LiveScriptPlayer(p)) return;
  const TDispatchWorld world = DispatchWorld();
  TPlayObject* other = world.PlayerByName ? world.PlayerByName(EnvValue(p, info.sParam1)) : nullptr;
  if (!other || !ValidCret(other)) return;
  if (!other->IsOnOwnerThread()) {
    OutScriptLogF("GETHUMVAR: %s is run by another world thread; its tags are not read (NPC %s)",
                  EnvValue(p, info.sParam1).c_str(), ctx.npc.m_sCharName.c_str());
    return;
  }
  // The text is worked out for the other player, while the result goes into the caller's variable.
  EnvStore(p, info.sParam2, GetLineVariableText(&ctx.npc, *other, WrittenParam(ctx, info, 3)));
}

// ---- rankings by a saved variable ----

std::int64_t SavedVarInt(TPlayObject& po, const std::string& name) {
  TScriptPlayerRef ref(&po);
  // A player without the variable, or with text that is no number in it, counts as 0 and so still
  // takes a place in the ranking.
  IPlayerVarStore* vars = ref.get() ? ref.get()->Vars() : nullptr;
  std::optional<TVarInfo> v = vars ? vars->GetSaveVar(UpperAscii(name)) : std::nullopt;
  return v ? Str_ToInt64(v->sValue, 0) : 0;
}

// The 1-based place of `who` in a ranking sorted by value (the rankings'
// shell sort, whose order of equal values is the ranking's); 0 when it is
// absent.
std::int32_t RankOf(std::vector<std::pair<std::string, std::int64_t>> rows, const std::string& who, bool desc) {
  ShellSortBy(rows, [desc](const auto& a, const auto& b) { return desc ? a.second < b.second : a.second > b.second; });
  // rows is this function's own copy, so sorting it changes nothing for the caller. Names must
  // match exactly, and the first match gives the place.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first == who) return static_cast<std::int32_t>(i + 1);
  return 0;
}

void HumVarRank(TNormNpc&, IScriptPlayer* p, const Info& info) {
  if (IsKuaFu() || !p) return;
  const std::string& name = info.sParam1;
  std::int32_t rank = 0;
  bool store = true;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  // The third parameter chooses the source: 0 asks the game database by account, 1 ranks the
  // online players by character name, 2 ranks guilds by guild name. Another value stores 0.
  switch (info.nParam3) {
    case 0: {
      const auto& q = links->HumVarRank;
      // With no query set, the absence is reported and the rank stays 0, which is still stored.
      if (q)
        rank = q(p->Account(), name, info.nParam4 == 1);
      else
        EnvSocialMissing("game database", "HUMVARRANK");
      break;
    }
    case 1: {
      std::vector<TPlayObject*> players;
      const TDispatchWorld world = DispatchWorld();
      if (world.OnlinePlayers) world.OnlinePlayers(players);
      std::vector<std::pair<std::string, std::int64_t>> rows;
      for (TPlayObject* po : players)
        if (po) rows.emplace_back(po->m_sCharName, SavedVarInt(*po, name));
      // An empty list leaves the variable as it was. A player missing from a list that has rows
      // gets 0 instead.
      if (rows.empty()) store = false;
      rank = RankOf(std::move(rows), p->Name(), info.nParam4 != 0);
      break;
    }
    case 2: {
      const std::string guild = p->GuildName();
      const auto& q = links->GuildVarValues;
      std::vector<std::pair<std::string, std::string>> values;
      if (q)
        q(UpperAscii(name), values);
      else
        EnvSocialMissing("guilds", "HUMVARRANK");
      std::vector<std::pair<std::string, std::int64_t>> rows;
      for (auto& [g, v] : values) rows.emplace_back(g, Str_ToInt64(v, 0));
      // A player without a guild gets 0 directly, so that an empty name is not looked up among the
      // rows.
      rank = guild.empty() ? 0 : RankOf(std::move(rows), guild, info.nParam4 != 0);
      break;
    }
    default: break;
  }
  if (store) StoreByKind(p, info.sParam2, std::to_string(rank), kPlayerInt | kServerInt);
}

// ---- the cross-server variable record ----

void Synzvar(TNormNpc&, IScriptPlayer*, const Info& info) {
  const std::int64_t type = info.nParam1;
  // The checks come before the record is built, so a refused line neither adds nor sends anything.
  if (type < 1 || type > 4 || info.sParam2.empty() || info.sParam3.empty() || info.nParam4 <= 0) return;
  TKfSynVar v;
  v.nServerId = g_DataConfig->nServerId;
  v.nType = static_cast<std::uint8_t>(type);
  v.sKfVar.Set(info.sParam2);  // cut to 255 bytes at a whole character
  v.sVar.Set(info.sParam3);
  v.nIdx = static_cast<std::int32_t>(info.nParam4);
  // The record is added before the link is looked at. Without a link it is therefore still held
  // here, and just the sending is left out.
  AddKuaFuSynVal(v);
  const std::string bytes = v.ToBytes();
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->SendKuafu)
    links->SendKuafu(GM_KUAFU_GETKFVAL, EncodeBuffer(bytes.data(), bytes.size()));
  else
    EnvSocialMissing("cross-server link", "SYNZVAR");
}

}  // namespace envstrings

// Binds the command numbers of script lines to the handlers above. Each number must fit the
// handler's parameter layout; 328 and 339 share one handler and so behave alike.
void RegisterEnvStringActions() {
  using namespace envstrings;
  RegisterNpcAction(330, &GetListString);
  RegisterNpcAction(407, &GetListStringEx);
  RegisterNpcAction(328, &GetRandomLineText);
  RegisterNpcAction(339, &GetRandomLineText);
  RegisterNpcAction(331, &GetStringPos);
  RegisterNpcAction(43, &GetValidstr);
  RegisterNpcAction(710, &GetValidStrSuper);
  RegisterNpcAction(749, &AddStrValue);
  RegisterNpcAction(750, &DelStrValue);
  RegisterNpcAction(751, &SetStrValue);
  RegisterNpcAction(752, &GetStrValue);
  RegisterNpcAction(821, &GetStrKey);
  RegisterNpcAction(734, &RanSjStr);
  RegisterNpcAction(730, &EncodeLongNum);
  RegisterNpcAction(320, &GetJson);
  // Registered through the Ex form because the handler needs the dispatch context, from which it
  // takes the target player and the NPC.
  RegisterNpcActionEx(83, &GetHumVar);
  RegisterNpcAction(382, &HumVarRank);
  RegisterNpcAction(755, &Synzvar);
}

}  // namespace quarn
