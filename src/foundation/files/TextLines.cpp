/*
 * Turns text files into UTF-8 lines and back, without keeping any state between calls. Reading
 * runs from the size checks through DecodeTextBytes to SplitTextLines, and the encoding found is
 * passed back so that a later save can use it. Writing joins the lines, encodes them and replaces
 * the file. SaveListKeepingNotes does both, merging new records into the lines it has just read.
 */
#include "foundation/files/TextLines.h"

#include <sys/stat.h>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"

namespace quarn {

bool HasUtf16Mark(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  // Plain char may be signed, and 0xFF would then compare as -1 and never match.
  auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
}

std::string DecodeTextBytes(std::string_view bytes, TTextEncoding* encoding) {
  if (!HasUtf16Mark(bytes)) return DecodeFileText(bytes, encoding);
  // UTF-16 is reported as UTF-8 with a mark because that is the form in which such a file is saved
  // again.
  if (encoding) *encoding = TTextEncoding::Utf8Bom;
  std::string text = Utf16ToUtf8(bytes.substr(2), static_cast<unsigned char>(bytes[0]) == 0xFE);
  // The mark is two bytes long, so the whole size is odd exactly when the text after it is: FF FE
  // 41 has three bytes and leaves 41 without a partner.
  if (bytes.size() % 2) AppendUtf8(text, 0xFFFD);  // a dangling odd byte
  return text;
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
    // CR LF counts as one break, while two equal breaks in a row leave an empty line: "a\r\n\nb"
    // gives "a", "" and "b".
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
  // Without a resolved path the plain joined one is returned, so a file that does not exist yet
  // still gets a name to be created under. An empty folder gives the bare name, relative to the
  // working directory.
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
  // The file may have grown since stat, so the bytes really read are measured again.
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
  // On any other result `lines` keeps its old content, unlike `text` in LoadTextFile, which is
  // cleared first.
  if (r == TTextLoad::Ok) lines = SplitTextLines(text);
  return r;
}

// Old record lines left over when the records run out are dropped. Old lines "; a", R1, "; b", R2
// with the single record X give "; a", X, "; b"; with X, Y, Z they give "; a", X, "; b", Y, Z.
std::vector<std::string> KeepNoteLines(const std::vector<std::string>& old,
                                       const std::function<bool(const std::string&)>& isRecord,
                                       const std::vector<std::string>& records) {
  std::vector<std::string> lines;
  lines.reserve(old.size() + records.size());
  std::size_t next = 0;
  for (const std::string& line : old) {
    if (!isRecord(line))
      lines.push_back(line);
    else if (next < records.size())
      lines.push_back(records[next++]);
  }
  for (; next < records.size(); ++next) lines.push_back(records[next]);
  return lines;
}

bool SaveListKeepingNotes(const std::string& path, const std::function<bool(const std::string&)>& isRecord,
                          const std::vector<std::string>& records, TTextEncoding encoding) {
  std::vector<std::string> old;
  TTextEncoding read = encoding;
  if (LoadTextLines(path, old, &read) != TTextLoad::Ok) {
    old.clear();
    read = encoding;
  }
  return SaveTextLines(path, KeepNoteLines(old, isRecord, records), read);
}

bool SaveTextLines(const std::string& path, const std::vector<std::string>& lines, TTextEncoding encoding) {
  std::string err;
  // This call passes a file mode and an error string, so it is not the two-argument
  // WriteFileAtomic of globals/AtomicFile.h.
  if (!WriteFileAtomic(path, EncodeFileText(JoinTextLines(lines), encoding), 0644, &err)) {
    OutErrorLog("cannot write text file: " + err);
    return false;
  }
  return true;
}

// The casts keep UTF-8 bytes from 0x80 up from being trimmed; as signed chars they would be
// negative and so below the blank. The result points into the caller's text.
std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace quarn
