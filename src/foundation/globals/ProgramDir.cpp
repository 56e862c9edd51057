/*
 * ProgramPath turns a Windows-style relative name into a path below the root from GetProgramDir,
 * which is the directory set under g_dirMu or else the current working directory.
 */
#include "foundation/globals/ProgramDir.h"

#include <mutex>
#include <string>

namespace quarn {
namespace {
std::mutex g_dirMu;
std::filesystem::path g_dir;
}  // namespace

void SetProgramDir(const std::filesystem::path& dir) {
  std::lock_guard<std::mutex> g(g_dirMu);
  g_dir = dir;
}

std::filesystem::path GetProgramDir() {
  std::lock_guard<std::mutex> g(g_dirMu);
  if (!g_dir.empty()) return g_dir;
  // The working directory is asked for on each call, so with no root set a later change of it
  // moves the results.
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : cwd;
}

std::filesystem::path ProgramPath(std::string_view relName) {
  std::string name(relName);
  for (char& c : name)
    if (c == '\\') c = '/';
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  // With the root /srv/game, "../Config.json" becomes /srv/Config.json. The ".." is resolved in
  // the text alone, without looking at the disk or following links.
  return (GetProgramDir() / name).lexically_normal();
}

}  // namespace quarn
