// The files the commands touch: the deletion of a data folder's files and
// the switches written to BindHum.ini.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/IniDoc.h"
#include "foundation/Log.h"
#include "services/console/ConsoleCmd.h"

namespace quarn {

namespace fs = std::filesystem;

namespace {

// Deletes the files below `dir` (never following a link); false when one
// could not be deleted (logged, the walk goes on).
bool ConsoleCmdDeleteFiles(const fs::path& dir, const std::string& onlyExt) {
  bool all = true;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) {
    OutErrorLog("DeletePath: cannot read " + dir.string() + ": " + ec.message());
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      OutErrorLog("DeletePath: cannot read " + dir.string() + ": " + ec.message());
      return false;
    }
    const fs::path p = it->path();
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec) {
      OutErrorLog("DeletePath: cannot look at " + p.string() + ": " + ec.message());
      all = false;
      continue;
    }
    if (fs::is_directory(st)) {
      // A folder of our own: made writable so that its files can go.
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
      if (!ConsoleCmdDeleteFiles(p, onlyExt)) all = false;
      continue;
    }
    if (!onlyExt.empty() && !SameTextAscii(p.extension().string(), onlyExt)) continue;
    // A file or a link (the link itself goes; what it names is untouched).
    if (!fs::remove(p, ec) || ec) {
      OutErrorLog("DeletePath: cannot delete " + p.string() + (ec ? ": " + ec.message() : std::string()));
      all = false;
    }
  }
  return all;
}

}  // namespace

bool DeletePath(const std::string& root, const std::string& folder, const std::string& onlyExt) {
  std::string resolved;
  if (!ResolveUnderRoot(root, folder, resolved, "folder to empty")) return false;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(resolved, ec);
  if (ec || !fs::exists(st)) return true;  // nothing to delete
  if (fs::is_symlink(st) || !fs::is_directory(st)) {
    OutErrorLog("DeletePath: " + resolved + " is no folder of the program directory; left alone");
    return false;
  }
  return ConsoleCmdDeleteFiles(resolved, onlyExt);
}

bool WriteBindHumIni(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& keys) {
  const std::string path = (fs::path(dir) / "BindHum.ini").string();
  TIniDoc doc;
  std::string err;
  if (!doc.LoadFile(path, &err) && !err.empty()) {
    OutErrorLog("BindHum.ini cannot be read: " + err);
    return false;
  }
  for (const auto& [k, v] : keys) doc.Set("Setup", k, v);
  if (!doc.SaveFile(path, 0644, &err)) {
    OutErrorLog("BindHum.ini cannot be written: " + err);
    return false;
  }
  return true;
}

}  // namespace quarn
