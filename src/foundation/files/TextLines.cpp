#include "foundation/files/TextLines.h"

#include <sys/stat.h>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"

namespace quarn {
namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 text (without its mark) to UTF-8; unpaired surrogates and a
// dangling odd byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view b, bool bigEndian) {
  std::string out;
  out.reserve(b.size());
  auto unit = [&](size_t i) -> char32_t {
    auto lo = static_cast<unsigned char>(b[i]), hi = static_cast<unsigned char>(b[i + 1]);
    return bigEndian ? static_cast<char32_t>((lo << 8) | hi) : static_cast<char32_t>((hi << 8) | lo);
  };
  size_t i = 0;
  for (; i + 1 < b.size(); i += 2) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      char32_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    AppendUtf8(out, u);
  }
  if (i < b.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

}  // namespace

std::string DecodeTextBytes(std::string_view bytes, TTextEncoding* encoding) {
  if (bytes.size() >= 2) {
    auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
      if (encoding) *encoding = TTextEncoding::Utf8Bom;
      return Utf16ToUtf8(bytes.substr(2), b0 == 0xFE);
    }
  }
  return DecodeFileText(bytes, encoding);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find_first_of("\r\n", i);
    if (j == std::string_view::npos) {
      lines.emplace_back(text.substr(i));
      break;
    }
    lines.emplace_back(text.substr(i, j - i));
    i = j + 1;
    if (text[j] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
  size_t n = 0;
  for (auto& l : lines) n += l.size() + 2;
  std::string out;
  out.reserve(n);
  for (auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

std::string FolderPath(std::string_view dir) {
  std::string s(dir);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string FileInFolder(const std::string& dir, std::string_view name) {
  std::string out;
  if (ResolveUnderRoot(dir.empty() ? std::string(".") : dir, name, out, "file")) return out;
  std::string p = dir;
  if (!p.empty() && p.back() != '/') p += '/';
  return p + std::string(name);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

TTextLoad LoadTextFile(const std::string& path, std::string& text, TTextEncoding* encoding) {
  text.clear();
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return TTextLoad::Missing;
  if (S_ISDIR(st.st_mode)) {
    OutErrorLog("cannot read text file (a folder): " + path);
    return TTextLoad::Failed;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxTextFileBytes) {
    OutErrorLog("text file too large, not read: " + path);
    return TTextLoad::Failed;
  }
  std::string bytes, err;
  if (!ReadFileBytes(path, bytes, &err)) {
    OutErrorLog("cannot read text file: " + err);
    return TTextLoad::Failed;
  }
  if (bytes.size() > kMaxTextFileBytes) {
    OutErrorLog("text file too large, not read: " + path);
    return TTextLoad::Failed;
  }
  text = DecodeTextBytes(bytes, encoding);
  return TTextLoad::Ok;
}

TTextLoad LoadTextLines(const std::string& path, std::vector<std::string>& lines, TTextEncoding* encoding) {
  std::string text;
  TTextLoad r = LoadTextFile(path, text, encoding);
  if (r == TTextLoad::Ok) lines = SplitTextLines(text);
  return r;
}

bool SaveTextLines(const std::string& path, const std::vector<std::string>& lines, TTextEncoding encoding) {
  std::string err;
  if (!WriteFileAtomic(path, EncodeFileText(JoinTextLines(lines), encoding), 0644, &err)) {
    OutErrorLog("cannot write text file: " + err);
    return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace quarn
