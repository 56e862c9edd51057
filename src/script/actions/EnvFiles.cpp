// Script actions on files: text lists and folders, INI files (direct and
// cached), saved variables from INI files, CSV tables, spreadsheets and the
// worn-item price list. Every name stays under the environment folder.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/files/TextLines.h"
#include "foundation/Log.h"
#include "foundation/files/CsvReader.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/ScriptFiles.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/sheet/KRExcel.h"
#include "foundation/records/UserItem.h"
#include "monsters/npc/NormNpc.h"
#include "script/actions/EnvKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptFileService.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace envfiles {

namespace fs = std::filesystem;
using Info = TQuestActionInfo;

// The four error-log lines of a failed file operation.
void LogFileError(const char* head, const std::string& what, const TNormNpc& npc, const Info& info) {
  // Both folders are printed because EnvScriptPath builds the full path from them, while sParam1
  // is the bare name the script gave.
  OutErrorLog(std::string(head) + " Error " + what);
  OutErrorLog("g_DataConfig.sEnvirDir (" + EnvRoot() + ")");
  OutErrorLog("m_sPath (" + npc.m_sPath + ")");
  OutErrorLog("QuestActionInfo.sParam1 (" + info.sParam1 + ")");
}

void ClearNameList(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string path;
  if (!EnvScriptPath(npc, p, info, info.sParam1, "CLEARNAMELIST", path)) return;
  // Saves an empty list with no FileExists test, so a name not yet on disk goes the same way as an
  // existing list.
  if (!EnvSaveLines(path, {})) OutErrorLog("saving fail.... => " + path);
}

void CreateFile(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string path;
  if (!EnvScriptPath(npc, p, info, info.sParam1, "CREATEFILE", path)) return;
  std::error_code ec;
  // For a new path is_directory leaves a not-found error in ec. create_directories overwrites it,
  // so the test below sees how making the parent folder went and not that first miss.
  if (!fs::is_directory(path, ec)) {
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
  }
  if (ec) return LogFileError("Normnpc.ActionOfCreateFile", ec.message(), npc, info);
  // symlink_status looks at the name itself, so a dangling link counts as existing and ends the
  // action quietly. A path that is already a folder stops here too.
  if (fs::exists(fs::symlink_status(path, ec))) return;
  // Created empty, never through a link; a file made meanwhile is kept.
  const int fd = OpenNewFileExclusive(path, 0644);
  if (fd >= 0) {
    ::close(fd);
  } else if (errno != EEXIST) {
    LogFileError("Normnpc.ActionOfCreateFile", std::strerror(errno), npc, info);
  }
}

void CreateDir(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string path;
  if (!EnvScriptPath(npc, p, info, info.sParam1, "FORCEDIRECTORIES", path)) return;
  std::error_code ec;
  // The miss recorded in ec for a new folder is replaced by the result of create_directories; for
  // an existing folder that call is skipped and ec stays clear.
  if (!fs::is_directory(path, ec)) fs::create_directories(path, ec);
  if (ec) OutErrorLog("FORCEDIRECTORIES " + path + ": " + ec.message());
}

void DelText(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string path;
  if (!EnvScriptPath(npc, p, info, info.sParam1, "DELTEXT", path)) return;
  std::vector<std::string> lines;
  if (!FileExists(path) || !EnvLoadLines(path, lines)) return;
  const std::int64_t line = info.nParam2;
  // Lines count from 0. This test also serves mode 2: an empty file has no valid line number and
  // is refused, so the random pick has at least one line to choose from.
  if (line < 0 || line >= static_cast<std::int64_t>(lines.size())) return;
  // With lines A, B, C and nParam2 = 1, mode 0 leaves A, C; mode 1 leaves A, an empty line, C, so
  // later line numbers hold; mode 2 uses nParam2 for the range test alone and drops a random line.
  switch (info.nParam3) {
    case 0: lines.erase(lines.begin() + line); break;
    case 1: lines[static_cast<std::size_t>(line)].clear(); break;
    case 2: lines.erase(lines.begin() + EnvRandom(static_cast<std::int64_t>(lines.size()))); break;
    default: break;
  }
  EnvSaveLines(path, lines);
}

// Deletes what a folder holds, following no link: a link is removed as a
// link, never walked. Read-only files go too. True when all went.
bool DeletePath(const fs::path& dir, bool removeSelf) {
  std::error_code ec;
  bool ok = true;
  // Stops at the first entry that cannot be removed; what went before it stays deleted. increment
  // overwrites ec, which is why a failed removal is carried in ok.
  for (fs::directory_iterator it(dir, ec), end; ok && !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    const fs::file_status st = fs::symlink_status(entry, ec);
    if (ec) return false;
    if (fs::is_directory(st)) {
      // Listing and emptying a folder needs read, write and search rights on it, so they are added
      // before the recursion. A failure here is not tested; a folder that stays closed fails in
      // the recursive call.
      fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add, ec);
      ok = DeletePath(entry, true);
    } else {
      // Changing permissions follows a link, so links are left out; otherwise the target's rights
      // would change.
      if (!fs::is_symlink(st)) fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, ec);
      ok = fs::remove(entry, ec) && !ec;
    }
  }
  // Covers a folder that could not be opened, where the loop body did not run and ok is still
  // true, and a failed step to the next entry.
  if (ec) ok = false;
  if (removeSelf) fs::remove(dir, ec);
  return ok;
}

void EmptyFolder(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  // Any ".." is refused, even one that would stay inside, such as "a/../b". An empty name would
  // stand for the whole environment folder.
  if (info.sParam1.empty() || info.sParam1.find("..") != std::string::npos) {
    ScriptActionError(npc, p, "", info, "EMPTYFOLDER");
    return;
  }
  std::string path;
  // The name is relative to the environment folder, not the NPC's: with m_sPath "Market", "Temp"
  // means Temp beside Market, not inside it.
  if (!EnvRootPath(npc, p, info, info.sParam1, "EMPTYFOLDER", path)) return;
  std::error_code ec;
  // The named folder itself must be a folder, not a link to one.
  if (!fs::is_directory(fs::symlink_status(path, ec))) return;
  try {
    // removeSelf is false, so the named folder stays and its contents go. The catch is needed
    // because building paths can still throw, for example when memory runs out, even with error
    // codes in use.
    if (!DeletePath(path, false)) LogFileError("Normnpc.ActionOfEmptyFolder", "not everything was deleted", npc, info);
  } catch (const std::exception& e) {
    LogFileError("Normnpc.ActionOfEmptyFolder", e.what(), npc, info);
  }
}

void CopyFile(TNormNpc&, IScriptPlayer*, const Info&) {}

// ---- INI files ----

bool IniName(TNormNpc& npc, IScriptPlayer* p, const Info& info, const char* word, std::string& rel) {
  // Without the INI store this fails quietly; a refused name has already been reported by
  // EnvScriptRel. rel may be used after true alone.
  return IniFileItem && EnvScriptRel(npc, p, info, info.sParam1, word, rel);
}

void ReadIniFile(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string rel, value;
  if (!IniName(npc, p, info, "READCONFIGFILEITEM", rel)) return;
  if (!info.sParam2.empty() && !info.sParam3.empty())
    value = IniFileItem->ReadConfigFileItem(rel, info.sParam2, info.sParam3);
  // An empty section or key name still stores empty text, so the variable does not keep its old
  // value. A refused file name has returned earlier and leaves it untouched.
  EnvStore(p, info.sParam4, value);
}

void DelConfigFileSection(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string rel, path;
  if (!IniName(npc, p, info, "DELCONFIGFILESECTION", rel) || info.sParam2.empty()) return;
  // The store takes the relative name but the existence test needs the full path, so the same name
  // is resolved in both forms.
  if (EnvScriptPath(npc, p, info, info.sParam1, "DELCONFIGFILESECTION", path) && FileExists(path))
    IniFileItem->EraseSectionConfigFileItem(rel, info.sParam2);
}

void DelConfigFileItem(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string rel, path;
  if (!IniName(npc, p, info, "DELCONFIGFILEITEM", rel) || info.sParam2.empty() || info.sParam3.empty()) return;
  if (EnvScriptPath(npc, p, info, info.sParam1, "DELCONFIGFILEITEM", path) && FileExists(path))
    IniFileItem->DeleteKeyConfigFileItem(rel, info.sParam2, info.sParam3);
}

void ReadCacheIniFile(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string rel, value;
  if (!IniName(npc, p, info, "READCACHECONFIGFILEITEM", rel)) return;
  if (!info.sParam2.empty() && !info.sParam3.empty())
    value = IniFileItem->ReadCacheConfigFileItem(rel, info.sParam2, info.sParam3);
  EnvStore(p, info.sParam4, value);
}

void DelCacheConfigFileSection(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string rel;
  if (!IniName(npc, p, info, "DELCACHECONFIGFILESECTION", rel) || info.sParam2.empty()) return;
  // Unlike DelConfigFileSection there is no file test: the call reaches the cache whether or not
  // the file is on disk.
  IniFileItem->EraseSectionCacheConfigFileItem(rel, info.sParam2);
}

void DelCacheConfigFileItem(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::string rel;
  if (!IniName(npc, p, info, "DELCACHECONFIGFILEITEM", rel) || info.sParam2.empty() || info.sParam3.empty()) return;
  IniFileItem->DeleteKeyCacheConfigFileItem(rel, info.sParam2, info.sParam3);
}

// ---- saved variables from an INI file ----

void LoadVar(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  const std::string& kind = info.sParam1;
  const std::string& name = info.sParam2;
  std::string rel, path;
  if (kind.empty() || name.empty() || !IniFileItem ||
      !EnvScriptPath(npc, p, info, info.sParam3, "LOADVAR", path) || !FileExists(path) ||
      !EnvScriptRel(npc, p, info, info.sParam3, "LOADVAR", rel)) {
    ScriptActionError(npc, p, "", info, "LOADVAR");
    return;
  }
  // Without a player all three pointers are null, so HUMAN and GUILD end in the error below while
  // GLOBAL still works.
  IVarActor* actor = p ? p->VarActor() : nullptr;
  IPlayerVarStore* vars = actor ? actor->VarOwner() : nullptr;
  IGuildVarStore* guild = actor ? actor->VarGuild() : nullptr;
  std::optional<TVarInfo> var;
  std::string section;
  const std::string upper = UpperAscii(name);
  if (SameTextAscii(kind, "HUMAN")) {
    if (vars) var = vars->GetSaveVar(upper);
    section = p ? p->Name() : std::string();
  } else if (SameTextAscii(kind, "GUILD")) {
    if (guild) {
      var = guild->Getvar(upper);
      section = p ? p->GuildName() : std::string();
    }
  } else if (SameTextAscii(kind, "GLOBAL")) {
    var = GetSysvar(upper);
    section = "GLOBAL";
  }
  // An unknown kind leaves section empty, so this test refuses it along with an undefined variable
  // or one with bUse off. Past it, the pointer for the chosen kind is not null, because var was
  // read through it; the stores at the end rely on that.
  if (section.empty() || !var || !var->bUse) {
    ScriptActionError(npc, p, "变量" + name + "不存在，变量类型:" + kind, info, "LOADVAR");
    return;
  }
  // The file's key is the name held in the variable's record, while lookup and store use the
  // upper-case name.
  std::string value = IniFileItem->ReadConfigFileItem(rel, section, var->sName);
  // Integers pass through a number with 0 as the fallback, so "007" is stored as "7". Types other
  // than integer and string end without a store.
  if (var->btType == VarTypeByte(TVarType::VInteger)) {
    value = std::to_string(Str_ToInt(value, 0));
  } else if (var->btType != VarTypeByte(TVarType::VString)) {
    return;
  }
  if (SameTextAscii(kind, "HUMAN")) vars->SetSaveVar(upper, value);
  else if (SameTextAscii(kind, "GUILD")) guild->SetVarValue(upper, value);
  else SaveSysVarList(upper, value, false);
}

// ---- CSV tables ----

std::shared_ptr<TCsvReader> Table(TNormNpc& npc, IScriptPlayer* p, const Info& info, const char* word,
                                  const char* missing) {
  std::string path;
  if (!EnvScriptPath(npc, p, info, info.sParam1, word, path)) return nullptr;
  std::shared_ptr<TScriptFileStore> store = ScriptFileStore();
  // The shared pointer keeps the table alive for the handler even if the store drops it meanwhile.
  // Having no store is reported like a missing table.
  std::shared_ptr<TCsvReader> t = store ? store->CsvByPath(path) : nullptr;
  if (!t) ScriptActionError(npc, p, "", info, missing);
  return t;
}

void NewDqCsv(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  auto t = Table(npc, p, info, "NEWDQCSV", "ActionOfNEWDQCSV出错:表格不存在");
  if (!t) return;
  const std::int64_t row = info.nParam2, col = info.nParam3;
  std::string v;
  // Both indexes count from 0 and GetAsString takes the column first: row 2, column 0 is asked as
  // (0, 2). A row past the end stores empty text.
  if (row >= 0 && col >= 0 && row < t->nRowCnt()) v = t->GetAsString(static_cast<int>(col), static_cast<int>(row));
  EnvStore(p, info.sParam4, v);
}

void GetHlCsv(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  auto t = Table(npc, p, info, "GETHLCSV", "ActionOfGetHLCSV出错:表格不存在");
  if (!t) return;
  std::string v;
  // Selector 0 gives the row count, 1 the cell count of row 0, which needs at least one row.
  // Otherwise empty text is stored.
  if (info.nParam2 == 0) v = std::to_string(t->nRowCnt());
  else if (info.nParam2 == 1 && t->nRowCnt() > 0) v = std::to_string(t->ColCount(0));
  EnvStore(p, info.sParam3, v);
}

}  // namespace envfiles

// The row of the first cell of a column equal to a value in a row range;
// -1 for none. Direction 0 walks up from `from`, 1 down from `to`, others
// visit nothing.
int CsvFindRow(const TCsvReader& t, const std::string& value, int from, int to, int col, std::int64_t dir) {
  if (col < 0 || (dir != 0 && dir != 1)) return -1;
  // Rows are indexed below without a bounds test, so the caller must keep from and to within the
  // table, as GetGjCsv does.
  const auto& rows = t.Rows();
  const int step = dir == 0 ? 1 : -1;
  // For 2 to 5, direction 0 tests 2, 3, 4, 5 and direction 1 tests 5, 4, 3, 2, so with duplicates
  // the direction decides which row is returned.
  for (int r = dir == 0 ? from : to; dir == 0 ? r <= to : r >= from; r += step) {
    const TCsvReaderInfo& row = rows[static_cast<std::size_t>(r)];
    // Rows can differ in length; one too short to hold the column is passed over.
    if (static_cast<int>(row.ColArray.size()) > col && row.ColArray[static_cast<std::size_t>(col)] == value) return r;
  }
  return -1;
}

namespace envfiles {

void GetGjCsv(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  auto t = Table(npc, p, info, "GETGJCSV", "ActionOfGetGJCSV出错:表格不存在");
  if (!t) return;
  std::string sBegin;
  // GetValidStr3 puts the part before "~" in sBegin and returns the rest: "2~8" gives b = 2 and e
  // = 8.
  const std::string sEnd = GetValidStr3(info.sParam3, sBegin, "~");
  const std::int64_t b = Str_ToInt64(sBegin, 0);
  std::int64_t e = Str_ToInt64(sEnd, 0);
  const std::int64_t rows = t->nRowCnt();
  // An empty table ends here as well: rows - 1 is -1, so even b = 0 is too large.
  if (b > rows - 1 || e > rows - 1 || b < 0) {
    ScriptActionError(npc, p, "", info, "ActionOfGetGJCSV出错:起始行列超出范围");
    return;
  }
  if (e < b) {
    ScriptActionError(npc, p, "", info, "ActionOfGetGJCSV出错:结束行大于起始行");
    return;
  }
  // An end of 0 gets past the test above with b = 0 alone and then means the last row: "0~0" on 10
  // rows searches 0 to 9.
  if (e == 0) e = rows - 1;
  const std::int64_t col = info.nParam4;
  // A column beyond int is taken as no hit before the cast could wrap it onto a real column.
  const int hit = col > 0x7fffffff ? -1
                                  : CsvFindRow(*t, info.sParam2, static_cast<int>(b), static_cast<int>(e),
                                               static_cast<int>(col), info.nParam5);
  EnvStore(p, info.sParam6, hit < 0 ? std::string() : std::to_string(hit));
}

// ---- spreadsheets ----

bool Sheet(TNormNpc& npc, IScriptPlayer* p, const Info& info, const char* word, TKRExcel& book) {
  std::string path;
  if (info.sParam1.empty() || !EnvScriptPath(npc, p, info, info.sParam1, word, path) || !FileExists(path))
    return false;
  book.Filename = path;
  return book.Read();
}

// A cell by its 0-based sheet row and column.
std::string SheetCell(TXlsSheet& s, int col, int row) {
  if (s.Empty()) return {};
  // GetAsString counts from the first used cell: if the used area starts at column 2, row 3, that
  // cell is asked as (0, 0).
  return s.GetAsString(col - s.FirstCol(), row - s.FirstRow());
}

void ReadExcel(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  const std::int64_t row = info.nParam2;
  if (info.sParam1.empty() || row <= 0 || row > kXlsMaxRows) return;
  TKRExcel book;
  if (!Sheet(npc, p, info, "READEXCEL", book)) return;
  TXlsSheet& s = book.Sheets(0);
  const int last = s.Empty() ? 0 : s.LastCol();
  // Row 1 of the script is sheet row 0. An empty sheet still sets EXCEL0, to empty text. Variables
  // beyond this sheet's last column keep what a wider sheet left in them.
  for (int c = 0; c <= last; ++c)
    SaveSysVarList(UpperAscii("Excel" + std::to_string(c)), SheetCell(s, c, static_cast<int>(row - 1)), false);
}

void ReadExcelEx(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TKRExcel book;
  if (!Sheet(npc, p, info, "READEXCELEX", book)) return;
  TXlsSheet& s = book.Sheets(0);
  int maxRow = 0, maxCol = 0;
  if (!s.Empty()) {
    maxRow = s.LastRow();
    maxCol = s.LastCol();
  }
  // Backslashes become "/" first, since stem() would not split on them here: "shop\Price.xls"
  // gives "Price", and its first cell lands in PRICE_1_1. Workbooks with the same stem in
  // different folders share their variables.
  const std::string base = fs::path(ReplaceChar(info.sParam1, '\\', '/')).stem().string();
  for (int r = 0; r <= maxRow; ++r)
    for (int c = 0; c <= maxCol; ++c)
      SaveSysVarList(UpperAscii(base + "_" + std::to_string(r + 1) + "_" + std::to_string(c + 1)),
                     SheetCell(s, c, r), false);
  // The last indexes are 0-based, so the counts add 1: a last column of 2 gives "3". An empty
  // sheet reports 1 by 1.
  SaveSysVarList(UpperAscii(base + "_ColCount"), std::to_string(maxCol + 1), false);
  SaveSysVarList(UpperAscii(base + "_RowCount"), std::to_string(maxRow + 1), false);
}

// ---- worn items priced by a file ----

// Sums one position too: a list of one position is a list all the same.
void IncFileList(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  std::vector<int> slots;
  std::string rest = info.sParam1, piece;
  while (!rest.empty()) {
    rest = GetValidStr3(rest, piece, ",");
    if (piece.empty()) break;
    slots.push_back(static_cast<std::uint8_t>(Str_ToInt(piece, 0)));
  }
  if (slots.empty()) return;
  std::string path;
  if (!EnvScriptPath(npc, p, info, info.sParam3, "INCFILELIST", path) || !FileExists(path)) return;
  std::vector<std::string> lines;
  if (!EnvLoadLines(path, lines)) return;
  std::int64_t sum = 0;
  for (int slot : slots) {
    // Without a player the positions are skipped and the sum stored is "0". A position listed
    // twice is counted twice.
    if (slot > 150 || !p) continue;
    TUserItem* item = p->UseItem(slot);
    if (!item || item->GetwIndex() <= 0 || !ItemManager()) continue;
    const TItem* def = ItemManager()->GetItem(item->GetwIndex());
    if (!def) continue;
    // The price stands on the line after the name: with Sword, 100, Ring, 50, a worn Ring adds 50.
    // The first matching line wins, and a name on the last line adds nothing.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!SameTextAscii(lines[i], def->Name)) continue;
      if (i + 1 < lines.size()) sum += Str_ToInt(lines[i + 1], 0);
      break;
    }
  }
  EnvStore(p, info.sParam2, std::to_string(sum));
}

}  // namespace envfiles

void RegisterEnvFileActions() {
  using namespace envfiles;
  // The numbers are the action codes the handlers are dispatched by; a new handler needs a code
  // not yet taken.
  RegisterNpcAction(236, &ClearNameList);
  RegisterNpcAction(346, &CreateFile);
  RegisterNpcAction(347, &CreateDir);
  RegisterNpcAction(350, &DelText);
  RegisterNpcAction(469, &EmptyFolder);
  RegisterNpcAction(607, &CopyFile);
  RegisterNpcAction(515, &ReadIniFile);
  RegisterNpcAction(516, &DelConfigFileSection);
  RegisterNpcAction(517, &DelConfigFileItem);
  RegisterNpcAction(519, &ReadCacheIniFile);
  RegisterNpcAction(520, &DelCacheConfigFileSection);
  RegisterNpcAction(521, &DelCacheConfigFileItem);
  RegisterNpcAction(75, &LoadVar);
  RegisterNpcAction(735, &NewDqCsv);
  RegisterNpcAction(736, &GetGjCsv);
  RegisterNpcAction(737, &GetHlCsv);
  RegisterNpcAction(406, &ReadExcel);
  RegisterNpcAction(491, &ReadExcelEx);
  RegisterNpcAction(559, &IncFileList);
}

}  // namespace quarn
