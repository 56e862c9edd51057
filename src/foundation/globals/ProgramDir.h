#pragma once
// The program directory: the root that the process's own files (".\GlobalVal.ini",
// ".\ServerInfo.txt", "../Config.json") are resolved against. It is the working
// directory unless start-up or a test sets it.
#include <filesystem>
#include <string_view>

namespace quarn {

// Sets the root (an empty path restores the working directory).
void SetProgramDir(const std::filesystem::path& dir);
std::filesystem::path GetProgramDir();

// Resolves a program-relative name written the Windows way (".\X", "..\X",
// "../X", "X") below the program directory; "\" becomes "/".
std::filesystem::path ProgramPath(std::string_view relName);

}  // namespace quarn
