/*
 * Turns a file name found in data into a path under a root. The whole name is checked before the
 * disk is touched; then the path is built part by part, each lookup searching the directory the
 * one before it found.
 */
#include "world/maps/DataPath.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace quarn {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The entry of `dir` named `part` without regard to case; empty when none.
std::string FindNoCase(const std::filesystem::path& dir, const std::string& part) {
  std::error_code ec;
  // The exact spelling wins when entries differ only in case, and it spares the directory scan.
  if (std::filesystem::exists(dir / part, ec)) return part;
  // A directory that cannot be opened or read ends the loop and counts as no match.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (EqualNoCase(n, part)) return n;
  }
  return {};
}

}  // namespace

bool ResolveDataPath(const std::filesystem::path& root, std::string_view name,
                     std::filesystem::path& out, std::string& err) {
  std::string s(name);
  std::replace(s.begin(), s.end(), '\\', '/');
  if (s.empty()) {
    err = "empty file name";
    return false;
  }
  if (s[0] == '/' || (s.size() >= 2 && s[1] == ':')) {
    err = "absolute file name refused: " + s;
    return false;
  }
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t next = s.find('/', pos);
    if (next == std::string::npos) next = s.size();
    std::string part = s.substr(pos, next - pos);
    pos = next + 1;
    // "a//b/./c" thus gives the parts a, b and c.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      err = "file name leaves its directory: " + s;
      return false;
    }
    parts.push_back(std::move(part));
  }
  if (parts.empty()) {
    err = "empty file name";
    return false;
  }
  std::filesystem::path p = root;
  // After the first miss there is no directory left to search, so the remaining parts are appended
  // as spelled.
  bool found = true;
  for (auto& part : parts) {
    if (found) {
      std::string real = FindNoCase(p, part);
      if (real.empty()) {
        found = false;
        p /= part;
      } else {
        p /= real;
      }
    } else {
      p /= part;
    }
  }
  out = p;
  return true;
}

}  // namespace quarn
