#include "config/VarLists.h"

#include <filesystem>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"

namespace quarn {

std::vector<std::string> SplitCommaText(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  auto blank = [](char c) { return c > 0 && c <= ' '; };
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    if (i >= s.size()) break;
    std::string item;
    if (s[i] == '"') {
      ++i;
      while (i < s.size()) {
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += s[i++];
      }
      // Text right after the closing quote belongs to the item.
      while (i < s.size() && s[i] != ',' && !blank(s[i])) item += s[i++];
    } else {
      while (i < s.size() && s[i] != ',' && !blank(s[i])) item += s[i++];
    }
    out.push_back(std::move(item));
    while (i < s.size() && blank(s[i])) ++i;
    if (i < s.size() && s[i] == ',') {
      ++i;
      // A trailing comma leaves one empty item.
      size_t j = i;
      while (j < s.size() && blank(s[j])) ++j;
      if (j >= s.size()) out.emplace_back();
    }
  }
  return out;
}

bool LoadVarListFile(const std::string& path, std::vector<std::string>& out, TTextEncoding* enc) {
  out.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::string bytes, err;
  if (!ReadFileBytes(path, bytes, &err)) {
    OutErrorLog("variable list cannot be read: " + err);
    return true;
  }
  std::string text = DecodeFileText(bytes, enc);
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return true;
}

bool SaveVarListFile(const std::string& path, const std::vector<std::string>& list, TTextEncoding enc) {
  std::filesystem::path p(path);
  std::error_code ec;
  if (!std::filesystem::is_directory(p.parent_path(), ec)) {
    OutErrorLog("cannot write " + path + ": the folder " + p.parent_path().string() + " does not exist");
    return false;
  }
  std::string text;
  for (auto& e : list) text += e + "\r\n";
  std::string err;
  if (!WriteFileAtomic(path, EncodeFileText(text, enc), 0644, &err)) {
    OutErrorLog("cannot write the variable list: " + err);
    return false;
  }
  return true;
}

}  // namespace quarn
