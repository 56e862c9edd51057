// require, include and release_print: further script files and the main log.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "lua/host/HostFunctions.h"
#include "script/compile/LuaScriptLoad.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptPaths.h"

namespace quarn::luahost {

namespace {

// A load slower than this is written to the script log.
constexpr Tick kLoadSlowMs = 100;

struct TLoadTexts {
  const char* sMissing;  // format, argument: the path
  const char* sFailed;   // format, arguments: the name, the error and traceback
};

// Loads and runs `name` below `root` on L; answers the chunk's results (none
// after a failure, which is logged).
int LoadRunFile(lua_State* L, const std::string& root, const std::string& name, bool boDecode,
                const TLoadTexts& texts) {
  lua_settop(L, 0);
  const Tick start = GetTickCount64();
  std::string path;
  // A name that would leave the folder (an absolute or drive name, "..")
  // is refused like a missing file.
  if (!ResolveRealUnderRoot(root, name, path, "Lua script file") || !FileExists(path)) {
    const std::string shown = path.empty() ? root + name : path;
    OutErrorLog(StrFormat(texts.sMissing, shown.c_str()) + GetLuaStack(L, false));
    return 0;
  }
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) {
    OutErrorLog(StrFormat(texts.sMissing, path.c_str()) + GetLuaStack(L, false));
    return 0;
  }
  // An encoded script is decoded in memory: no decoded copy is left on disk.
  if (std::string chunk; boDecode && DecodeLuaScriptBytes(bytes, chunk)) bytes = std::move(chunk);
  const std::string chunkName = "@" + name;
  int r = luaL_loadbufferx(L, bytes.data(), bytes.size(), chunkName.c_str(), "t");
  if (r == LUA_OK) {
    TLuaHostPause scriptRuns(L);  // the loaded chunk is script code
    r = lua_pcall(L, 0, LUA_MULTRET, 0);
  }
  int n = 0;
  if (r != LUA_OK) {
    const std::string err = LuaValueText(L, -1);
    lua_settop(L, 0);
    MainOutMessage(StrFormat(texts.sFailed, name.c_str(), (GbkToUtf8(err) + GetLuaStack(L, false)).c_str()));
  } else {
    n = lua_gettop(L);
  }
  const Tick spent = TickSince(GetTickCount64(), start);
  if (spent > kLoadSlowMs)
    OutScriptLog(root + name + StrFormat(" time：%llu", static_cast<unsigned long long>(spent)));
  return n;
}

// The piece of one release_print argument.
std::string PrintPiece(lua_State* L, int i) {
  if (lua_type(L, i) == LUA_TBOOLEAN) return lua_toboolean(L, i) ? "True" : "False";
  int isnum = 0;
  const lua_Number v = (lua_type(L, i) == LUA_TNUMBER || lua_type(L, i) == LUA_TSTRING) ? lua_tonumberx(L, i, &isnum)
                                                                                         : 0;
  if (isnum) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(v));
    return buf;
  }
  return LuaArgText(L, i);
}

// A module name: parts of letters, digits, '_', '-' and bytes of the
// legacy code page's characters, joined by '.', '/' or '\'; with or
// without ".lua" at its end. No empty part and no
// "." or ".." part: the name stays a file of the program folder's tree.
bool RequireModuleName(std::string_view name) {
  constexpr std::string_view kExt = ".lua";
  if (name.size() >= kExt.size() && SameTextAscii(name.substr(name.size() - kExt.size()), kExt))
    name.remove_suffix(kExt.size());
  if (name.empty()) return false;
  std::size_t partLen = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    const char c = i < name.size() ? name[i] : '/';
    if (c == '/' || c == '\\' || c == '.') {
      if (partLen == 0) return false;  // empty, "." or ".." part
      partLen = 0;
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    if (!(u >= 0x80 || c == '_' || c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
          (c >= 'A' && c <= 'Z')))
      return false;
    ++partLen;
  }
  return true;
}

}  // namespace

int Require(TMyLua& lua, lua_State* L) {
  std::string name = LuaArgText(L, 1);
  static const TLoadTexts texts{"TMyLua.Require 加载脚本：%s 失败, 文件不存在！", "TMyLua.Require 加载脚本：%s 失败:%s"};
  if (!RequireModuleName(name)) {
    OutErrorLog(StrFormat(texts.sMissing, name.c_str()) + " (is not a module name)" + GetLuaStack(L, false));
    return 0;
  }
  if (name.find(".lua") == std::string::npos) name += ".lua";
  return LoadRunFile(L, lua.m_sProgramDir, name, true, texts);
}

int Include(TMyLua& lua, lua_State* L) {
  const std::string name = LuaArgText(L, 1);
  static const TLoadTexts texts{"TMyLua.Include 加载脚本：%s 失败, 文件不存在！", "TMyLua.Include 加载脚本：%s 失败:%s"};
  return LoadRunFile(L, lua.m_sEnvirDir, name, false, texts);
}

int Release_Print(TMyLua&, lua_State* L) {
  std::string msg;
  const int n = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    std::string piece = PrintPiece(L, i);
    if (msg.empty())
      msg = std::move(piece);
    else
      msg += "," + piece;
  }
  MainOutMessage("Print:" + msg);
  return 0;
}

}  // namespace quarn::luahost
