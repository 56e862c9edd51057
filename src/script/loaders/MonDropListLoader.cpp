// The classic drop lists: a monster's drop file "MonItems/<name>.txt" in its
// line language (#CALL includes from "QuestDiary/", #IF, #CHILD, #CASE,
// groups in parentheses, entries) and the boss drop sheet "cfg_boss_drop.xls".
#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/drops/MonDropTables.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/HUtil32.h"
#include "items/defs/ItemManager.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderPaths.h"
#include "script/loaders/MonLoaderCells.h"
#include "script/loaders/SheetCells.h"
#include "world/maps/DataPath.h"

namespace quarn {

namespace droplist {

using moncells::SplitOnce;
using moncells::TrimText;

// Both limits count bytes, not characters.
constexpr std::size_t kDropTextBytes = 50;
constexpr std::size_t kDropConBytes = 30;

std::string Cut(std::string_view s, std::size_t n) { return std::string(CutGbk(s, n)); }

// The casts to unsigned char are needed: bytes of Chinese text can be negative as char, and
// passing those to toupper is undefined.
bool StartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool SameNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsNoCase(a, b); }

// Reads a file of a data folder as trimmed lines; false when missing or refused.
bool ReadLines(const std::string& rel, std::vector<std::string>& out) {
  // A refused path is logged here, but a file that cannot be loaded returns false silently,
  // leaving it to the caller to report.
  std::filesystem::path path;
  std::string err;
  if (!ResolveDataPath(EnvirRootPath(), rel, path, err)) {
    OutErrorLog("[LoadMonitems] file refused: " + err);
    return false;
  }
  std::vector<std::string> lines;
  if (LoadTextLines(path.string(), lines) != TTextLoad::Ok) return false;
  out.reserve(lines.size());
  for (const std::string& l : lines) out.emplace_back(TrimText(l));
  return true;
}

// Pass 1: "#CALL [file] @label" lines of the monster's own file are removed;
// every matching section of the file is appended after the last line.
void ExpandCalls(std::vector<std::string>& lines, const std::string& sMonName) {
  // Called lines are gathered apart from the monster's own so that they land after the last own
  // line, wherever the call stood.
  std::vector<std::string> own;
  std::vector<std::string> appended;
  own.reserve(lines.size());
  for (std::string& line : lines) {
    if (line.empty() || line[0] != '#' || !StartsNoCase(line, "#CALL")) {
      own.push_back(std::move(line));
      continue;
    }
    // "#CALL [boss.txt] @gold" yields the file "boss.txt" and the label "gold". The label takes
    // everything after the "@" except brackets and further "@" signs.
    std::string file, label;
    bool inName = false, inLabel = false;
    for (char c : line) {
      if (c == '[') {
        inName = true;
      } else if (c == ']') {
        inName = false;
      } else if (c == '@') {
        inLabel = true;
      } else {
        if (inName) file += c;
        if (inLabel) label += c;
      }
    }
    const std::string name(TrimText(file));
    std::vector<std::string> inc;
    // The call line is dropped on failure and the rest of the drop file still loads.
    if (name.empty() || !ReadLines("QuestDiary/" + name, inc)) {
      if (!name.empty())
        OutErrorLog("[LoadMonitems] " + sMonName + ": the called file QuestDiary/" + name + " is missing");
      continue;
    }
    const std::string header = "@" + std::string(TrimText(label));
    // `open` means the wanted header was met, `body` that its "{" line was passed. Lines between
    // the two are ignored, and after "}" the scan goes on, so a second section with the same label
    // is appended too.
    bool open = false, body = false;
    for (const std::string& l : inc) {
      if (l.empty()) continue;
      if (!open) {
        if (l[0] == '[') {
          const std::size_t close = l.find(']');
          // A header without "]" is taken to the end of the line.
          const std::string_view h = std::string_view(l).substr(1, close == std::string::npos ? l.size() - 1 : close - 1);
          if (SameNoCase(TrimText(h), header)) {
            open = true;
            body = false;
          }
        }
        continue;
      }
      if (!body) {
        if (l[0] == '{') body = true;
        continue;
      }
      if (l[0] == '}') {
        open = false;
        continue;
      }
      // Appended lines are not searched for calls again, so expansion is one level deep and a file
      // that calls itself cannot loop.
      appended.push_back(l);
    }
  }
  for (std::string& l : appended) own.push_back(std::move(l));
  lines = std::move(own);
}

TMonItem NewGroup(std::string sel, std::int32_t max, std::string name, std::string con, bool clear) {
  TMonItem g;
  g.SelPoint = Cut(sel, kDropTextBytes);
  g.MaxPoint = max;
  g.ItemName = Cut(name, kDropTextBytes);
  g.sCon = Cut(con, kDropConBytes);
  g.bClearParam = clear;
  return g;
}

// Pass 2: groups and entries.
void ParseGroups(const std::vector<std::string>& lines, std::vector<TMonItem>& groups) {
  const std::string kSep = " \t";
  // True while entries belong to the last group. The #CASE values below outlive a group: they
  // apply until the next #CASE line replaces them.
  bool current = false;
  std::string caseKey, caseName;
  bool caseFlag = false;
  auto open = [&](TMonItem g) {
    groups.push_back(std::move(g));
    current = true;
  };
  for (const std::string& line : lines) {
    // A "(" needs no action because the line before it has already opened the group; ")" is what
    // ends one.
    if (line.empty() || line[0] == ';' || line == "(") continue;
    if (line == ")") {
      current = false;
      continue;
    }
    std::string word;
    std::string rest = GetValidStr3(line, word, kSep);
    word = std::string(TrimText(word));
    // A line of one word is a value of the current #CASE. After "#CASE level|1 Gold", the line "5"
    // opens a group named "Gold" with the condition "level=5" and bClearParam set. This test comes
    // before the directives, so a directive word standing alone is also taken here.
    if (TrimText(rest).empty()) {
      open(NewGroup("1", 1, caseName, caseKey + "=" + word, caseFlag));
      continue;
    }
    if (SameNoCase(word, "#IF")) {
      // The b > a test keeps the length below from wrapping. Without a proper pair of brackets the
      // condition stays empty and the whole rest becomes the name.
      const std::size_t a = rest.find('['), b = rest.find(']');
      std::string inside, after;
      if (a != std::string::npos && b != std::string::npos && b > a) {
        inside = rest.substr(a + 1, b - a - 1);
        after = rest.substr(b + 1);
      } else {
        after = rest;
      }
      std::string con;
      const std::string flag = SplitOnce(inside, '|', con);
      open(NewGroup("1", 1, std::string(TrimText(after)), con, TrimText(flag) == "1"));
      continue;
    }
    if (SameNoCase(word, "#CHILD")) {
      std::string chance, name;
      // "#CHILD 1/5 Gems" opens the group "Gems" with SelPoint "1", kept as text, and MaxPoint 5.
      // A maximum that is not a number becomes 1.
      std::string r = GetValidStr3(rest, chance, kSep);
      GetValidStr3(r, name, " ");
      std::string sel;
      const std::string max = SplitOnce(chance, '/', sel);
      open(NewGroup(sel, Str_ToInt(TrimText(max), 1), name, "", false));
      continue;
    }
    if (SameNoCase(word, "#CASE")) {
      // Opens no group itself; it sets the key, flag and name for the one-word lines that follow.
      std::string key;
      std::string r = GetValidStr3(rest, key, " ");
      const std::string flag = SplitOnce(key, '|', caseKey);
      caseFlag = flag == "1";
      caseName = std::string(TrimText(r));
      continue;
    }
    // An entry.
    if (!current) open(NewGroup("1", 1, "", "", false));
    // "1/20 Sword|@got 3" becomes SelPoint 0, MaxPoint 20, the item "Sword", CallFunc "@got" and
    // Count 3. SelPoint is stored one lower than written, and a missing count means 1.
    std::string item, count;
    std::string r = GetValidStr3(rest, item, kSep);
    GetValidStr3(r, count, kSep);
    std::string num;
    const std::string den = SplitOnce(word, '/', num);
    std::string name;
    const std::string label = SplitOnce(item, '|', name);
    TMonItemRand e;
    e.SelPoint = Str_ToInt(num, -1) - 1;
    e.MaxPoint = Str_ToInt(den, -1);
    e.ItemName = Cut(name, kDropTextBytes);
    e.Count = Str_ToInt(count, 1);
    e.CallFunc = label;
    TMonItem& g = groups.back();
    // Running total of the entries' MaxPoint: 1/20 and 1/30 in one group give 50.
    g.iSumPoint += e.MaxPoint;
    g.RandList.push_back(std::move(e));
  }
}

}  // namespace droplist

// Replaces the monster's groups as a whole. When the file cannot be read the list is left as it
// was, and the result is 0 either way.
int TFrmDB::LoadMonitems(const std::string& sName, TMonItemList& list) {
  using namespace droplist;
  std::vector<std::string> lines;
  if (!ReadLines("MonItems/" + sName + ".txt", lines)) return 0;
  ExpandCalls(lines, sName);
  std::vector<TMonItem> groups;
  ParseGroups(lines, groups);
  // Reading and parsing are finished before the lock is taken, so other users of the list wait
  // just for the move and never see half a file.
  std::lock_guard<std::mutex> g(list.Lock);
  list.Groups = std::move(groups);
  return 0;
}

// Adds to the lists instead of replacing them, so it has to run after LoadMonitems, which would
// discard these groups. A second run without reloading the drop files adds each row again.
int TFrmDB::LoadMonDropItemsEx(const TMonsterTable& monsters) {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_boss_drop.xls", t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  const TItemMagange* items = ItemManager();
  int last = -1;
  ScanTableRows(s, [&](int r) {
    // Set before the checks, so the result covers skipped rows too: if the last row visited has
    // index 9, the function returns 10.
    last = r;
    const TMonInfo* m = monsters.FindByIdx(s.GetAsInteger(1, r));
    if (!m) return;
    if (!m->ItemList) {
      // A definition built without a list gets one (tables built here always have one).
      OutErrorLog(t.Where(r, "monster " + m->sName + " has no drop list"));
      return;
    }
    // One group per row, always entered (1 of 1), so the chance lies in its single entry alone.
    TMonItem grp;
    grp.SelPoint = "1";
    grp.MaxPoint = 1;
    TMonItemRand e;
    e.MaxPoint = s.GetAsInteger(3, r);
    // Matches a written numerator of 1: a row with 200 in column 3 equals the text entry "1/200".
    e.SelPoint = 0;
    e.ItemName = items ? std::string(CutGbk(items->GetStdItemName(s.GetAsInteger(2, r)), 50)) : std::string();
    e.Count = 1;
    e.CallFunc = s.GetAsString(6, r);
    e.nOpenTime = s.GetAsInteger(4, r);
    e.nCloseTime = s.GetAsInteger(5, r);
    grp.iSumPoint = e.MaxPoint;
    grp.RandList.push_back(std::move(e));
    // Locked per monster and just for the append; the group is built beforehand.
    std::lock_guard<std::mutex> lg(m->ItemList->Lock);
    m->ItemList->Groups.push_back(std::move(grp));
  });
  // -1 stands both for a table that did not open and for one in which no row was visited.
  return last < 0 ? -1 : last + 1;
}

}  // namespace quarn
