/*
 * Decides whether a file name given by a script may be used. Roots and paths are resolved through
 * the real file system before they are compared, and names are normalised before their endings are
 * tested, so different spellings of one file get one answer.
 */
#include "script/npc/ScriptPaths.h"

#include <filesystem>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"

namespace quarn {

bool RealPathStaysUnder(const std::string& root, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // weakly_canonical also accepts a path whose last parts do not exist yet, so a file about to be
  // created can be checked.
  const fs::path r = fs::weakly_canonical(fs::path(root), ec);
  if (ec) return false;
  const fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec) return false;
  auto ri = r.begin(), pi = p.begin();
  // Compared part by part, not as text: with root /env, the path /env2/a fails at its second part,
  // though a text prefix test would accept it.
  for (; ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // a trailing separator
    if (pi == p.end() || *ri != *pi) return false;
  }
  return true;
}

bool ResolveRealUnderRoot(const std::string& root, std::string_view name, std::string& out, const char* what) {
  std::string path;
  if (!ResolveUnderRoot(root, name, path, what)) return false;
  if (!RealPathStaysUnder(root, path)) {
    OutErrorLogF("%s %.*s refused: a symbolic link leads it out of %s", what, static_cast<int>(name.size()),
                 name.data(), root.c_str());
    return false;
  }
  out = std::move(path);
  return true;
}

bool IsScriptFileName(std::string_view relative) {
  std::string norm;
  if (!NormaliseRelativeName(relative, norm)) return false;
  auto endsWith = [&](std::string_view ext) {
    return norm.size() >= ext.size() && SameTextAscii(std::string_view(norm).substr(norm.size() - ext.size()), ext);
  };
  if (endsWith(".lua")) return true;
  constexpr std::string_view kMarket = "Market_Def/";
  return endsWith(".txt") && norm.size() > kMarket.size() &&
         SameTextAscii(std::string_view(norm).substr(0, kMarket.size()), kMarket);
}

bool ParamWasSubstituted(const TQuestActionInfo& info, const std::string& name) {
  // Matches by address, so name must be a reference to the record's own parameter; a copy with
  // equal text gives false. Parameter n uses bit n - 1.
  for (int n = 1; n <= kQuestCalcParamCount; ++n)
    if (&info.Param(n) == &name) return (info.iNeedCalc & (1u << (n - 1))) != 0;
  return false;
}

}  // namespace quarn
