#pragma once
// The red-point and cached variable lists: plain text files under
// .\Envir\, one entry per line, written back in the encoding they were
// read in (GBK for a new file).
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextCoding.h"

namespace quarn {

// Splits comma text: items are separated by commas and, outside double
// quotes, by blanks; a quoted item may hold commas and blanks, and two
// double quotes inside it stand for one.
std::vector<std::string> SplitCommaText(std::string_view text);

// Loads a list file. False when the file does not exist (the list is left
// empty); a file that exists but cannot be read logs an error.
bool LoadVarListFile(const std::string& path, std::vector<std::string>& out, TTextEncoding* enc);

// Writes the list atomically, CRLF after each entry. The folder must exist:
// a missing folder (or a failed write) logs an error naming the file and
// returns false.
bool SaveVarListFile(const std::string& path, const std::vector<std::string>& list, TTextEncoding enc);

}  // namespace quarn
