// Files from Lua: INI files of the NPC's folder (each call on disk, or
// through the process's INI cache), CSV tables of the environment folder
// in the shared table store, and the list of the environment folder's
// files. Every name stays under the environment folder: absolute, drive
// and escaping names are refused with a "Lua Err:" line.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/CsvReader.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/ScriptFiles.h"
#include "foundation/files/TextLines.h"
#include "foundation/wire/HUtil32.h"
#include "items/sheet/KRExcel.h"
#include "items/sheet/XlsSheet.h"
#include "lua/world/DataFunctions.h"
#include "monsters/npc/NormNpc.h"
#include "script/actions/VarKit.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/ScriptFileService.h"
#include "script/npc/ScriptPaths.h"

namespace quarn::luahost {

namespace lua_files {

// Argument i as an integer: a number, or a text that is a whole number;
// otherwise def.
std::int64_t ArgIntDef(lua_State* L, int i, std::int64_t def) {
  if (lua_type(L, i) == LUA_TNUMBER) {
    if (lua_isinteger(L, i)) return lua_tointeger(L, i);
    return static_cast<std::int64_t>(lua_tonumber(L, i));
  }
  if (lua_type(L, i) != LUA_TSTRING) return def;
  TIntText t;
  const std::string s(TrimBlanks(LuaArgText(L, i)));
  if (!ScanIntText(s, t) || t.magnitude > 0x7FFFFFFFull + (t.neg ? 1 : 0)) return def;
  const auto m = static_cast<std::int64_t>(t.magnitude);
  return t.neg ? -m : m;
}

bool RefusedName(const std::string& s) {
  return s.empty() || s.front() == '/' || s.front() == '\\' || s.find(':') != std::string::npos ||
         s.find('\0') != std::string::npos;
}

// The INI file of argument 1 relative to the environment folder: the NPC's
// folder joined with the name.
bool NpcFile(TMyLua& lua, lua_State* L, const char* fn, std::string& rel) {
  const std::string name = LuaArgText(L, 1);
  const std::string joined = lua.NpcIdx ? NpcListFileName(*lua.NpcIdx, name) : name;
  // The INI stores resolve the name themselves: its real path is checked
  // here, so that no link under the folder leads out of it.
  std::string path;
  if (!RefusedName(name) && NormaliseRelativeName(joined, rel) && ResolveRealUnderRoot(VarEnvirRoot(), rel, path, fn))
    return true;
  ScriptActionError(L, fn);
  return false;
}

// A table's file (argument 1) as a path under the environment folder.
bool TablePath(lua_State* L, const char* fn, bool slashes, std::string& name, std::string& path) {
  name = LuaArgText(L, 1);
  if (slashes) std::replace(name.begin(), name.end(), '/', '\\');
  if (!RefusedName(name) && ResolveRealUnderRoot(VarEnvirRoot(), name, path, fn)) return true;
  ScriptActionError(L, fn);
  return false;
}

// The table of a file, read on first use and kept by its resolved path
// (one base name in two folders gives two tables).
std::shared_ptr<TCsvReader> TableOf(const std::string& path) {
  std::shared_ptr<TScriptFileStore> store = ScriptFileStore();
  return store ? store->CsvByPath(path) : nullptr;
}

int PushFalse(lua_State* L) { return LuaResult(L, {TLuaValue::Bool(false)}); }

void ListFolder(const std::filesystem::path& dir, const std::string& prefix, std::vector<std::string>& out) {
  std::error_code ec;
  std::vector<std::filesystem::directory_entry> entries;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& e : entries) {
    const std::string name = e.path().filename().string();
    // Hidden entries are not listed; links are not followed (nor listed),
    // so the walk never leaves the environment folder.
    if (name.empty() || name[0] == '.') continue;
    std::error_code sec;
    if (e.is_symlink(sec)) continue;
    const std::string rel = prefix.empty() ? name : prefix + "\\" + name;
    if (e.is_directory(sec))
      ListFolder(e.path(), rel, out);
    else if (e.is_regular_file(sec))
      out.push_back(rel);
  }
}

}  // namespace lua_files

using namespace lua_files;

// ---- INI files ----

int ReadIni(TMyLua& lua, lua_State* L) {
  std::string rel;
  if (!NpcFile(lua, L, "readini", rel) || !IniFileItem) return LuaResult(L, {TLuaValue::Text("")});
  return LuaResult(L, {TLuaValue::Text(IniFileItem->ReadConfigFileItem(rel, LuaArgText(L, 2), LuaArgText(L, 3)))});
}

int WriteIni(TMyLua& lua, lua_State* L) {
  std::string rel;
  if (NpcFile(lua, L, "writeini", rel) && IniFileItem)
    IniFileItem->WriteConfigFileItem(rel, LuaArgText(L, 2), LuaArgText(L, 3), LuaArgText(L, 4));
  return 0;
}

int DelIniItem(TMyLua& lua, lua_State* L) {
  std::string rel;
  if (!NpcFile(lua, L, "deliniitem", rel) || !IniFileItem) return PushFalse(L);
  return LuaResult(L, {TLuaValue::Bool(IniFileItem->DeleteKeyConfigFileItem(rel, LuaArgText(L, 2), LuaArgText(L, 3)))});
}

int DelIniSection(TMyLua& lua, lua_State* L) {
  std::string rel;
  if (!NpcFile(lua, L, "delinisection", rel) || !IniFileItem) return PushFalse(L);
  return LuaResult(L, {TLuaValue::Bool(IniFileItem->EraseSectionConfigFileItem(rel, LuaArgText(L, 2)))});
}

int ReadIniByCache(TMyLua& lua, lua_State* L) {
  std::string rel;
  if (!NpcFile(lua, L, "readinibycache", rel) || !IniFileItem) return LuaResult(L, {TLuaValue::Text("")});
  return LuaResult(L,
                   {TLuaValue::Text(IniFileItem->ReadCacheConfigFileItem(rel, LuaArgText(L, 2), LuaArgText(L, 3)))});
}

int WriteIniByCache(TMyLua& lua, lua_State* L) {
  std::string rel;
  if (NpcFile(lua, L, "writeinibycache", rel) && IniFileItem)
    IniFileItem->WriteCacheConfigFileItem(rel, LuaArgText(L, 2), LuaArgText(L, 3), LuaArgText(L, 4));
  return 0;
}

int DelIniItemByCache(TMyLua& lua, lua_State* L) {
  std::string rel;
  if (!NpcFile(lua, L, "deliniitembycache", rel) || !IniFileItem) return PushFalse(L);
  return LuaResult(
      L, {TLuaValue::Bool(IniFileItem->DeleteKeyCacheConfigFileItem(rel, LuaArgText(L, 2), LuaArgText(L, 3)))});
}

int DelIniSectionByCache(TMyLua& lua, lua_State* L) {
  std::string rel;
  if (!NpcFile(lua, L, "delinisectionbycache", rel) || !IniFileItem) return PushFalse(L);
  return LuaResult(L, {TLuaValue::Bool(IniFileItem->EraseSectionCacheConfigFileItem(rel, LuaArgText(L, 2)))});
}

// ---- CSV tables ----

int NewReadCsv(TMyLua&, lua_State* L) {
  std::string name, path;
  if (!TablePath(L, "newreadcsv", true, name, path)) return 0;
  if (std::shared_ptr<TScriptFileStore> store = ScriptFileStore()) store->LoadCsvFileToHash(name);
  return 0;
}

int NewDqCsv(TMyLua&, lua_State* L) {
  std::string name, path;
  if (!TablePath(L, "newdqcsv", false, name, path)) return PushFalse(L);
  const std::int64_t row = ArgIntDef(L, 2, -1), col = ArgIntDef(L, 3, -1);
  if (row < 0 || col < 0) {
    OutErrorLog("TMyLua.NEWDQCSV 加载脚本：" + name + " 失败,参数错误 ");
    return PushFalse(L);
  }
  std::shared_ptr<TCsvReader> t = TableOf(path);
  if (!t) {
    OutErrorLog("TMyLua.NEWDQCSV 加载脚本：" + ScriptTableKey(name) + " 失败, 表格不存在！");
    return PushFalse(L);
  }
  return LuaResult(L, {TLuaValue::Text(t->GetAsString(static_cast<int>(col), static_cast<int>(row)))});
}

int GetCsvByHl(TMyLua&, lua_State* L) {
  const std::string key = LuaArgText(L, 1);
  const std::int64_t col = ArgIntDef(L, 2, -1), row = ArgIntDef(L, 3, -1);
  std::shared_ptr<TScriptFileStore> store = ScriptFileStore();
  // The key as it is stored (upper case): a lower-case key finds nothing.
  std::shared_ptr<TCsvReader> t = store && key == UpperAscii(key) ? store->FindCsv(key) : nullptr;
  if (!t) {
    OutErrorLog("TMyLua.getcsvbyhl :表格不存在");
    return LuaResult(L, {TLuaValue::Text("")});
  }
  if (col < 0 || row < 0) return LuaResult(L, {TLuaValue::Text("")});
  return LuaResult(L, {TLuaValue::Text(t->GetAsString(static_cast<int>(col), static_cast<int>(row)))});
}

int GetHlCsv(TMyLua&, lua_State* L) {
  std::string name, path;
  if (!TablePath(L, "gethlcsv", true, name, path)) return PushFalse(L);
  std::shared_ptr<TCsvReader> t = TableOf(path);
  if (!t) {
    OutErrorLog("TMyLua.GetHLCSV : ActionOfGetHLCSV出错:表格不存在");
    return PushFalse(L);
  }
  switch (ArgIntDef(L, 2, 0)) {
    case 0: return LuaResult(L, {TLuaValue::Text(std::to_string(t->nRowCnt()))});
    case 1: return LuaResult(L, {TLuaValue::Text(t->nRowCnt() > 0 ? std::to_string(t->ColCount(0)) : "")});
    default: return LuaResult(L, {TLuaValue::Text("")});
  }
}

int GetGjCsv(TMyLua&, lua_State* L) {
  std::string name, path;
  if (!TablePath(L, "getgjcsv", false, name, path)) return PushFalse(L);
  std::shared_ptr<TCsvReader> t = TableOf(path);
  if (!t) {
    OutErrorLog("TMyLua.GetGJCSV:ActionOfGetGJCSV出错:表格不存在");
    return PushFalse(L);
  }
  const std::string value = LuaArgText(L, 2);
  std::string beginText;
  const std::string endText = GetValidStr3(LuaArgText(L, 3), beginText, "~");
  auto toInt = [](const std::string& s) {
    TIntText v;
    if (!ScanIntText(std::string(TrimBlanks(s)), v) || v.magnitude > 0x7FFFFFFFull) return std::int64_t{0};
    return v.neg ? -static_cast<std::int64_t>(v.magnitude) : static_cast<std::int64_t>(v.magnitude);
  };
  const std::int64_t begin = toInt(beginText);
  std::int64_t end = toInt(endText);
  const std::int64_t col = ArgIntDef(L, 4, 0), dir = ArgIntDef(L, 5, 0);
  const std::int64_t last = t->nRowCnt() - 1;
  if (begin < 0 || end < 0 || begin > last || end > last) {
    OutErrorLog("TMyLua.GetGJCSV:ActionOfGetGJCSV出错:起始行列超出范围");
    return PushFalse(L);
  }
  // Checked before an end of 0 is read as the last row: "2~0" fails here.
  if (end < begin) {
    OutErrorLog("TMyLua.GetGJCSV:ActionOfGetGJCSV出错:结束行大于起始行");
    return PushFalse(L);
  }
  if (end == 0) end = last;
  auto match = [&](std::int64_t r) {
    const int ri = static_cast<int>(r);
    return col >= 0 && col < t->ColCount(ri) && t->GetAsString(static_cast<int>(col), ri) == value;
  };
  std::optional<std::int64_t> found;
  if (dir == 0) {
    for (std::int64_t r = begin; r <= end && !found; ++r)
      if (match(r)) found = r;
  } else if (dir == 1) {
    for (std::int64_t r = end; r >= begin && !found; --r)
      if (match(r)) found = r;
  }
  return LuaResult(L, {TLuaValue::Text(found ? std::to_string(*found) : "")});
}

// ---- spreadsheets ----

int ReadExcel(TMyLua& lua, lua_State* L) {
  std::string rel, path;
  if (!NpcFile(lua, L, "readexcel", rel) || !ResolveRealUnderRoot(VarEnvirRoot(), rel, path, "readexcel")) return 0;
  if (!FileExists(path)) return 0;
  TKRExcel book;
  book.Filename = path;
  if (!book.Read()) {
    OutErrorLog("lua.ReadExcel 读取表格文件失败[" + path + "]");
    return 0;
  }
  const TXlsSheet& sheet = book.Sheets(0);
  // The used area from row and column 0 (an empty sheet: one cell).
  const int lastRow = sheet.Empty() ? 0 : sheet.LastRow();
  const int lastCol = sheet.Empty() ? 0 : sheet.LastCol();
  auto cell = [&](int c, int r) {
    if (sheet.Empty() || r < sheet.FirstRow() || c < sheet.FirstCol()) return std::string();
    return sheet.GetAsString(c - sheet.FirstCol(), r - sheet.FirstRow());
  };
  lua_settop(L, 0);
  lua_createtable(L, 0, lastRow + 1);
  for (int r = lastRow; r >= 0; --r) {
    lua_createtable(L, 0, lastCol + 1);
    for (int c = lastCol; c >= 0; --c) {
      const std::string g = Utf8ToGbk(cell(c, r));
      lua_pushlstring(L, g.data(), g.size());
      lua_rawseti(L, -2, c);
    }
    lua_rawseti(L, -2, r);
  }
  return 1;
}

// ---- the file list ----

int GetEnvirFileList(TMyLua&, lua_State* L) {
  std::vector<std::string> files;
  ListFolder(std::filesystem::path(VarEnvirRoot()), "", files);
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(files.size()), 0);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string g = Utf8ToGbk(files[i]);
    lua_pushlstring(L, g.data(), g.size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  if (!files.empty()) MainOutMessage(files.front());
  return 1;
}

}  // namespace quarn::luahost
