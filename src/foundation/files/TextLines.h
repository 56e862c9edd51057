#pragma once
// Text files as lists of lines, the way the hand-edited side files, notice
// files and script list files are read and written.
//
// Reading: a UTF-8 byte order mark selects UTF-8, a UTF-16 mark (either byte
// order) selects UTF-16, anything else is GBK. Lines end at CR LF, a lone LF
// or a lone CR; a final line break does not add an empty line. Writing: every
// line is followed by CR LF, in the encoding the file was read in (UTF-16
// files are written back as UTF-8 with a mark), atomically.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextCoding.h"

namespace quarn {

// Largest text file these helpers read; a bigger one is refused and logged.
inline constexpr std::size_t kMaxTextFileBytes = 64u << 20;

// Decodes a whole file's bytes to UTF-8 (byte order marks as above; a
// dangling odd byte of UTF-16 text becomes U+FFFD).
std::string DecodeTextBytes(std::string_view bytes, TTextEncoding* encoding = nullptr);
// True when the bytes start with a UTF-16 byte order mark (either order).
bool HasUtf16Mark(std::string_view bytes);

// Cuts text into lines (CR LF, LF or CR end a line).
std::vector<std::string> SplitTextLines(std::string_view text);
// Joins lines with CR LF after each one.
std::string JoinTextLines(const std::vector<std::string>& lines);

// Result of reading a text file.
enum class TTextLoad { Ok, Missing, Failed };

// Reads a file into lines. Missing: the file does not exist (nothing logged).
// Failed: it exists but cannot be read or is too large (logged).
TTextLoad LoadTextLines(const std::string& path, std::vector<std::string>& lines,
                        TTextEncoding* encoding = nullptr);
// Reads a whole file as UTF-8 text, same results as LoadTextLines.
TTextLoad LoadTextFile(const std::string& path, std::string& text, TTextEncoding* encoding = nullptr);

// Writes lines atomically (CR LF after each) in the given encoding. Logs and
// returns false when the file cannot be written.
bool SaveTextLines(const std::string& path, const std::vector<std::string>& lines,
                   TTextEncoding encoding = TTextEncoding::Gbk);

// A hand-edited list file holds records and notes (comments, blank lines,
// lines no record reads from). Rewritten, its notes stay where they are:
// the records take the places of the old record lines in order, and the
// records past them follow at the end. `isRecord` tells a record line.
std::vector<std::string> KeepNoteLines(const std::vector<std::string>& old,
                                       const std::function<bool(const std::string&)>& isRecord,
                                       const std::vector<std::string>& records);
// Writes `records` into the list file at `path` keeping its notes, in the
// encoding the file was read in (`encoding` when it is missing or cannot
// be read, and then the records alone). False (logged) when not written.
bool SaveListKeepingNotes(const std::string& path, const std::function<bool(const std::string&)>& isRecord,
                          const std::vector<std::string>& records, TTextEncoding encoding = TTextEncoding::Gbk);

// Removes characters up to and including the blank (control characters and
// blanks) from both ends, as the list loaders trim their lines.
std::string_view TrimBlanks(std::string_view s);

// A folder given by settings or the caller, with "\\" turned into "/".
std::string FolderPath(std::string_view dir);
// A fixed file name inside a folder, matched ignoring letter case when the
// file exists under another spelling (as on the original platform).
std::string FileInFolder(const std::string& dir, std::string_view name);

// True when the file exists (any kind of entry).
bool FileExists(const std::string& path);

}  // namespace quarn
