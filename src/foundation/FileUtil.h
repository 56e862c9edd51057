#pragma once
// Small file helpers every area shares: whole-file reads, atomic writes and
// the resolution of data-supplied file names under their root directory.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Reads a whole file. False (and `err` set) when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& out, std::string* err = nullptr);

// Writes a whole file atomically: a temporary file beside it (a random
// name, created exclusively, never through a symbolic link), flushed, then
// renamed over the target. Missing parent folders are created. `mode` is
// the widest permission the file gets (0600 for files that hold secrets):
// a new file gets `mode` (less the umask), an existing file keeps what it
// had only where that is narrower.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644,
                     std::string* err = nullptr);

// The same for a file made of several parts written one after another
// (no need to join large parts into one buffer first).
bool WriteFileAtomicParts(const std::string& path, const std::vector<std::string_view>& parts,
                          unsigned mode = 0644, std::string* err = nullptr);

// Creates a new file for writing with `mode`: fails (-1, errno set) when
// anything, a symbolic link included, is already there. The descriptor
// otherwise (close-on-exec).
int OpenNewFileExclusive(const std::string& path, unsigned mode);

// Normalises a file name that came from data, a script or a player: '\' is
// turned into '/', "." parts and repeated slashes are dropped. Refuses
// (returns false, logs nothing) an empty name, an absolute name, a drive
// name ("C:"), or one whose ".." parts would leave the root.
bool NormaliseRelativeName(std::string_view name, std::string& out);

// Resolves a data-supplied name under `root`: normalised as above, then
// each part matched against the directory entries ignoring letter case
// (as data file names were on the original platform). Parts that do not
// exist are kept as given, so the result can name a file to be created.
// Returns false and logs an error naming `what` when the name is refused.
bool ResolveUnderRoot(const std::string& root, std::string_view name, std::string& out,
                      std::string_view what = "file");

// Case-insensitive ASCII comparison helpers used by name look-ups.
bool SameTextAscii(std::string_view a, std::string_view b) noexcept;
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);

// Hash and equality of names that ignore ASCII letter case, for maps keyed
// by names as written that are looked up without building an upper-cased
// copy (heterogeneous look-up with a std::string_view).
struct TAsciiNoCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept;
};
struct TAsciiNoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return SameTextAscii(a, b); }
};

}  // namespace quarn
