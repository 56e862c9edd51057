/*
 * Rewrites the line list of one script in place: calls are expanded until no new section turns up,
 * definition lines are collected and blanked, then defined names are replaced inside sections. The
 * passes share that list, so the later ones also see lines that calls appended. The sets of
 * expanded calls, failed calls and included files live as long as the object, so one object serves
 * one load. A section or include file that cannot be read is logged and the pass goes on.
 */
#include "script/compile/ScriptPreprocess.h"

#include <array>
#include <cstring>
#include <exception>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"
#include "foundation/wire/HUtil32.h"
#include "script/FuncLableList.h"

namespace quarn {

namespace {

constexpr int kPrepMaxReplacePerName = 10;  // a name whose text holds the name stops here
constexpr std::size_t kPrepMaxIncludeFiles = 256;  // distinct include files of one load

bool PrepStartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameTextAscii(s.substr(0, prefix.size()), prefix);
}

void PrepLoadFail(const std::string& what) {
  std::string msg = "脚本错误, 加载失败: " + what;
  OutScriptLog(msg);
  MainOutMessage(msg);
}

// The text between the first "[" and the next "]" (to the end when there is
// no "]"), or empty.
std::string PrepLabelOf(std::string_view line) {
  auto a = line.find('[');
  if (a == std::string_view::npos) return {};
  auto b = line.find(']', a + 1);
  return std::string(line.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
}

// Which byte pairs a line holds (hashed into 4096 bits), and which bytes:
// a cheap test that rules out most names before the text is searched.
class TPrepPairFilter {
 public:
  void Build(std::string_view up) {
    m_pairs.fill(0);
    m_bytes.fill(0);
    for (std::size_t i = 0; i < up.size(); ++i) {
      Set(m_bytes, static_cast<unsigned char>(up[i]));
      if (i + 1 < up.size()) Set(m_pairs, PairHash(up[i], up[i + 1]));
    }
  }
  // Tests just the first byte or first pair of the name, and pairs can share a hash, so true means
  // "search" while false is certain. The name must not be empty; Substitute checks that first.
  bool MayHold(std::string_view name) const {
    if (name.size() == 1) return Test(m_bytes, static_cast<unsigned char>(name[0]));
    return Test(m_pairs, PairHash(name[0], name[1]));
  }

 private:
  static unsigned PairHash(char a, char b) {
    // For "AB": 65 * 131 = 8515, xor 66 gives 8449, and the low 12 bits are 257, kept as bit 1 of
    // word 4. The mask fits the 64 words of m_pairs.
    return ((static_cast<unsigned char>(a) * 131u) ^ static_cast<unsigned char>(b)) & 4095u;
  }
  template <std::size_t N>
  static void Set(std::array<std::uint64_t, N>& bits, unsigned i) {
    bits[i >> 6] |= std::uint64_t{1} << (i & 63);
  }
  template <std::size_t N>
  static bool Test(const std::array<std::uint64_t, N>& bits, unsigned i) {
    return (bits[i >> 6] >> (i & 63)) & 1u;
  }
  std::array<std::uint64_t, 64> m_pairs{};
  std::array<std::uint64_t, 4> m_bytes{};
};

}  // namespace

// The byte length never changes, so a position found in the upper-cased copy also fits the
// original text; Substitute relies on this.
void UpperAsciiInPlace(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

TScriptPreprocessor::TScriptPreprocessor(std::string envirDir, bool boFuncNpc)
    : m_envir(std::move(envirDir)), m_boFuncNpc(boFuncNpc) {}

void TScriptPreprocessor::LoadScriptcall(std::vector<std::string>& LoadList) {
  // The length is read again at every step: appended sections are walked too.
  for (std::size_t i = 0; i < LoadList.size(); ++i) {
    // This is a view into the list, so file and label are copied out before an append or insert
    // can move the strings.
    std::string_view line = TrimBlanks(LoadList[i]);
    if (line.empty() || line[0] != '#' || !PrepStartsWithNoCase(line, "#CALL")) continue;
    auto a = line.find('[');
    auto b = a == std::string_view::npos ? std::string_view::npos : line.find(']', a + 1);
    if (b == std::string_view::npos) continue;
    std::string sFile(TrimBlanks(line.substr(a + 1, b - a - 1)));
    std::string sLabel(TrimBlanks(line.substr(b + 1)));
    if (sFile.empty()) continue;
    // A leading separator goes, then a one-character first folder with its separator: "\.\x.txt"
    // becomes "x.txt".
    if (sFile[0] == '\\' || sFile[0] == '/') sFile.erase(0, 1);
    if (sFile.size() >= 2 && (sFile[1] == '\\' || sFile[1] == '/')) sFile.erase(0, 2);
    std::string key = sFile + "=" + sLabel;
    UpperAsciiInPlace(key);
    // The first call of a file and label appends the section; later ones become just the jump. The
    // key is recorded before the walk reaches the appended lines, so a section that calls itself
    // is not expanded again.
    if (!m_calls.count(key)) {
      if (m_failed.count(key)) {
        PrepLoadFail(sFile + "  " + sLabel);
        continue;
      }
      std::string path;
      bool ok = ResolveUnderRoot(FileInFolder(m_envir, "QuestDiary"), sFile, path, "#CALL file") &&
                LoadCallScript(path, sLabel, LoadList);
      if (!ok) {
        // A section that cannot be read is not read again in this load
        // (a section without its end that calls itself would never end).
        m_failed.insert(key);
        PrepLoadFail(sFile + "  " + sLabel);
        continue;
      }
      m_calls.insert(key);
    }
    // One line becomes two: "#CALL [sub\x.txt] @foo" turns into "#GOTO" and "goto @foo", with the
    // section itself at the end of the list. The extra step of i passes over the inserted line.
    LoadList[i] = "#GOTO";
    LoadList.insert(LoadList.begin() + static_cast<std::ptrdiff_t>(i) + 1, "goto " + sLabel);
    ++i;
    if (m_boFuncNpc) MarkFuncLable(sLabel);
  }
}

// Skips to the line equal to "[sLabel]", then copies trimmed lines until one starts with "}". A
// missing label, a missing end or an exception gives false; lines appended by then stay in List.
bool TScriptPreprocessor::LoadCallScript(const std::string& path, const std::string& sLabel,
                                         std::vector<std::string>& List) {
  if (!FileExists(path)) return false;
  std::string wanted = "[" + sLabel + "]";
  try {
    std::vector<std::string> lines;
    if (LoadTextLines(path, lines) != TTextLoad::Ok) return false;
    bool begun = false;
    for (const std::string& raw : lines) {
      std::string_view s = TrimBlanks(raw);
      if (s.empty()) continue;
      if (!begun) {
        if (s[0] == '[' && SameTextAscii(s, wanted)) {
          begun = true;
          List.emplace_back(s);
        }
        continue;
      }
      if (s == "{") continue;
      if (s[0] == '}') return true;
      if (s.size() > 65536) continue;
      List.emplace_back(s);
    }
  } catch (const std::exception& e) {
    OutErrorLog("加载脚本报错 " + path + " sLabel:" + wanted, e);
  }
  return false;
}

// Calls itself for include files with the same List and sHome, so definitions land in reading
// order and the last "#SETHOME" read wins. An include's lines are a local copy and need no
// blanking.
void TScriptPreprocessor::WalkDefines(std::vector<std::string>& lines, std::vector<TDefineInfo>& List,
                                      std::string& sHome, bool blankOut) {
  const std::size_t n = lines.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view s = TrimBlanks(lines[i]);
    if (s.empty() || s[0] != '#') continue;
    if (PrepStartsWithNoCase(s, "#SETHOME")) {
      std::string first;
      sHome = std::string(TrimBlanks(GetValidStr3(s, first, " \t")));
      if (blankOut) lines[i].clear();
      continue;
    }
    if (PrepStartsWithNoCase(s, "#DEFINE")) {
      std::string first, name, text;
      std::string rest = GetValidStr3(s, first, " \t");
      rest = GetValidStr3(rest, name, " \t");
      GetValidStr3(rest, text, " \t");
      UpperAsciiInPlace(name);
      List.push_back({std::move(name), std::move(text)});
      if (blankOut) lines[i].clear();
      continue;
    }
    if (PrepStartsWithNoCase(s, "#INCLUDE")) {
      std::string first;
      std::string sName(TrimBlanks(GetValidStr3(s, first, " \t")));
      if (blankOut) lines[i].clear();
      std::string path;
      if (!ResolveUnderRoot(FileInFolder(m_envir, "Defines"), sName, path, "#INCLUDE file")) continue;
      if (m_includes.count(path) || m_includes.size() >= kPrepMaxIncludeFiles) {
        OutScriptLog("脚本错误, 重复包含或包含过多, 已跳过: " + path);
        continue;
      }
      std::vector<std::string> inc;
      if (!FileExists(path) || LoadTextLines(path, inc) != TTextLoad::Ok) {
        PrepLoadFail(path);
        continue;
      }
      // Recorded before the nested walk, so files that include each other end at the check above.
      m_includes.insert(path);
      WalkDefines(inc, List, sHome, false);
    }
  }
}

std::string TScriptPreprocessor::LoadDefineInfo(std::vector<std::string>& LoadList, std::vector<TDefineInfo>& List) {
  std::string sHome;
  WalkDefines(LoadList, List, sHome, true);
  return sHome;
}

void TScriptPreprocessor::Substitute(std::vector<std::string>& LoadList, const std::vector<TDefineInfo>& List) const {
  bool inSection = false;
  TPrepPairFilter filter;
  std::string up;
  for (std::string& raw : LoadList) {
    std::string_view s = TrimBlanks(raw);
    if (s.empty()) continue;
    if (s[0] == '[') {
      inSection = false;
      if (m_boFuncNpc) MarkFuncLable(PrepLabelOf(s));
      continue;
    }
    if (s[0] == '#' && (PrepStartsWithNoCase(s, "#IF") || PrepStartsWithNoCase(s, "#OR") ||
                        PrepStartsWithNoCase(s, "#ACT") || PrepStartsWithNoCase(s, "#ELSEACT"))) {
      // The section stays open until the next label line; page lines before it keep defined names
      // as written.
      inSection = true;
      continue;
    }
    if (!inSection || List.empty()) continue;
    std::string line(s);
    up = line;
    UpperAsciiInPlace(up);
    filter.Build(up);
    bool changed = false;
    // Definitions apply in list order, so a text may use names defined later: with N1 as "N2",
    // then N2 as "7", N1 ends as 7; in the reverse order it stays N2.
    for (const TDefineInfo& d : List) {
      if (d.sName.empty()) continue;
      // Each round searches from the start of the line, so a name inside its own text would repeat
      // forever: "AB" with text "ABC" stops after ten rounds as "AB" and ten "C".
      for (int k = 0; k < kPrepMaxReplacePerName; ++k) {
        if (!filter.MayHold(d.sName)) break;
        auto pos = up.find(d.sName);
        if (pos == std::string::npos) break;
        // The whole rest of the line is kept.
        line.replace(pos, d.sName.size(), d.sText);
        up = line;
        UpperAsciiInPlace(up);
        filter.Build(up);
        changed = true;
      }
    }
    if (changed) raw = std::move(line);
  }
}

void TScriptPreprocessor::Run(std::vector<std::string>& LoadList) {
  LoadScriptcall(LoadList);
  std::vector<TDefineInfo> defs;
  std::string sHome = LoadDefineInfo(LoadList, defs);
  // Added last, so a script's own "#DEFINE @HOME" is applied before it. The name is upper case
  // because the search runs on upper-cased text.
  defs.push_back({"@HOME", sHome.empty() ? std::string("@main") : sHome});
  Substitute(LoadList, defs);
}

}  // namespace quarn
