#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file beside the target, are flushed to disk, and the
// temporary file is renamed over the target (the directory is synced too).
#include <filesystem>
#include <string>
#include <string_view>

namespace quarn {

// False (with a logged error) when any step fails; the old file then stays.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace quarn
