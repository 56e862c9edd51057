#include "engine/loaders/UserLists.h"

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/StringLists.h"
#include "foundation/wire/HUtil32.h"

namespace quarn {
namespace {

constexpr std::string_view kAdminFile = "AdminList.txt";
constexpr std::string_view kUserCmdFile = "UserCmd.txt";
constexpr std::string_view kAdminSeparators = "/\\ \t";
constexpr std::string_view kCmdSeparators = " \t";

bool NeedsQuotes(std::string_view s) {
  if (!s.empty() && s.front() == '"') return true;
  return s.find_first_of(kAdminSeparators) != std::string_view::npos;
}

void AppendField(std::string& out, std::string_view s, bool forceQuotes) {
  if (forceQuotes || NeedsQuotes(s)) {
    out.push_back('"');
    out.append(s);
    out.push_back('"');
  } else {
    out.append(s);
  }
}

}  // namespace

int AdminLevelOfMark(char c) {
  if (c == '*') return 10;
  if (c >= '1' && c <= '9') return 10 - (c - '0');
  return 0;
}

char AdminMarkOfLevel(int nLv) {
  if (nLv == 10) return '*';
  if (nLv >= 1 && nLv <= 9) return static_cast<char>('0' + (10 - nLv));
  return 0;
}

bool ParseAdminLine(std::string_view line, TAdminInfo& info) {
  if (line.empty() || line.front() == ';') return false;
  int lv = AdminLevelOfMark(line.front());
  if (lv == 0) return false;
  std::string mark, name, ip;
  std::string rest = GetValidStrCap(line, mark, kAdminSeparators);
  rest = GetValidStrCap(rest, name, kAdminSeparators);
  GetValidStrCap(rest, ip, kAdminSeparators);
  info.nLv = lv;
  info.sChrName = std::string(CutGbk(name, kAdminNameBytes));
  info.sIPaddr = std::string(CutGbk(ip, kAdminIPBytes));
  return true;
}

std::string FormatAdminLine(const TAdminInfo& info) {
  std::string out;
  out.push_back(AdminMarkOfLevel(info.nLv));
  out.push_back('\t');
  AppendField(out, info.sChrName, info.sChrName.empty() && !info.sIPaddr.empty());
  out.push_back('\t');
  AppendField(out, info.sIPaddr, false);
  return out;
}

bool ParseUserCmdLine(std::string_view line, std::string& entry) {
  if (line.empty() || line.front() == ';') return false;
  std::string word, num;
  std::string rest = GetValidStr3(line, word, kCmdSeparators);
  GetValidStr3(rest, num, kCmdSeparators);
  std::int32_t n = Str_ToInt(num, -1);
  if (word.empty() || n < 0) return false;
  entry = word + "=" + std::to_string(n);
  return true;
}

int LoadAdminList(const std::string& envirDir, TUserEngine& engine) {
  std::string path = FileInFolder(FolderPath(envirDir), kAdminFile);
  std::vector<std::string> lines;
  TTextLoad r = LoadTextLines(path, lines);
  if (r == TTextLoad::Missing) return 0;
  if (r != TTextLoad::Ok) return -1;  // logged by the reader; the list in use stays
  std::vector<TAdminInfo> list;
  for (const std::string& line : lines) {
    TAdminInfo info;
    if (ParseAdminLine(line, info)) list.push_back(std::move(info));
  }
  engine.SetAdminList(std::move(list));
  return 1;
}

int SaveAdminList(const std::string& envirDir, TUserEngine& engine) {
  std::string path = FileInFolder(FolderPath(envirDir), kAdminFile);
  bool ok = false;
  // The whole rewrite under the list's lock: two saves never write at once,
  // and the file is the list as it stands. The file's own lines that are no
  // record (comments, blank lines) stay where they are; the records take
  // the places of the old ones, in the list's order, and those past the old
  // ones follow at the end.
  engine.EditAdminList([&](std::vector<TAdminInfo>& list) {
    std::vector<std::string> records;
    for (const TAdminInfo& a : list) {
      if (!AdminMarkOfLevel(a.nLv)) {
        // No mark reads back as this level; writing another would change the right.
        MainOutMessage(path + ": administrator " + a.sChrName + " has level " + std::to_string(a.nLv) +
                       " (not 1 to 10), not saved");
        continue;
      }
      if ((a.sChrName + a.sIPaddr).find('"') != std::string::npos)
        MainOutMessage(path + ": administrator " + a.sChrName + " holds a double quote and will not read back whole");
      records.push_back(FormatAdminLine(a));
    }
    ok = SaveListKeepingNotes(path, [](const std::string& line) {
      TAdminInfo info;
      return ParseAdminLine(line, info);
    }, records);
  });
  return ok ? 1 : 0;
}

void ReLoadUserCMD(const std::string& envirDir, TLockedStringList& list) {
  std::string path = FileInFolder(FolderPath(envirDir), kUserCmdFile);
  std::vector<std::string> lines;
  if (LoadTextLines(path, lines) != TTextLoad::Ok) return;
  std::vector<std::string> entries;
  for (const std::string& line : lines) {
    std::string entry;
    if (ParseUserCmdLine(line, entry)) entries.push_back(std::move(entry));
  }
  list.Assign(std::move(entries));
}

bool SaveCmdList(const std::string& envirDir, TLockedStringList& list) {
  std::string path = FileInFolder(FolderPath(envirDir), kUserCmdFile);
  bool ok = false;
  // The whole rewrite under the list's lock, the file's notes kept (as the
  // administrator list).
  list.Edit([&](std::vector<std::string>& entries) {
    std::vector<std::string> lines;
    for (const std::string& e : entries) {
      // The number never holds "=": the word is everything before the last one.
      std::size_t eq = e.rfind('=');
      if (eq == std::string::npos)
        lines.push_back(e);
      else
        lines.push_back(e.substr(0, eq) + "\t" + e.substr(eq + 1));
    }
    ok = SaveListKeepingNotes(path, [](const std::string& line) {
      std::string entry;
      return ParseUserCmdLine(line, entry);
    }, lines);
  });
  return ok;
}

}  // namespace quarn
