#pragma once
// The administrator list ("AdminList.txt") and the user-command list
// ("UserCmd.txt"), two hand-edited text tables of the environment folder.
//
// Loads read the whole file, build the new list aside and swap it in whole,
// so readers on other threads see the old list or the new one. A missing
// file leaves the list in use untouched. Saves write atomically, in the
// encoding the file was read in (GBK for a new file), CR LF line ends.
#include <string>
#include <string_view>
#include <vector>

#include "engine/user/UserEngine.h"

namespace quarn {

class TLockedStringList;

inline constexpr std::size_t kAdminNameBytes = 50;
inline constexpr std::size_t kAdminIPBytes = 15;

// Level of a permission mark ("*" 10, digit d: 10 - d); 0 for no mark.
int AdminLevelOfMark(char c);
// Mark of a level 1..10; 0 for a level outside.
char AdminMarkOfLevel(int nLv);

// One "AdminList.txt" line; false for a line that is skipped (empty,
// comment ";", no permission mark first).
bool ParseAdminLine(std::string_view line, TAdminInfo& info);
// The line the save writes (the level must be 1 to 10); a field holding a separator, a double quote
// first, or an empty name before an address is written in double quotes so
// it reads back whole (a double quote inside a field cannot be written).
std::string FormatAdminLine(const TAdminInfo& info);

// One "UserCmd.txt" line -> "word=number"; false for a skipped line.
bool ParseUserCmdLine(std::string_view line, std::string& entry);

// 1 when "AdminList.txt" exists (the engine's list is replaced), 0 when it
// does not, -1 when it exists but cannot be read (logged; list kept).
int LoadAdminList(const std::string& envirDir, TUserEngine& engine);
// 1 when written, 0 when the file could not be written (logged).
int SaveAdminList(const std::string& envirDir, TUserEngine& engine);
// Replaces the list from "UserCmd.txt" when the file exists and reads.
void ReLoadUserCMD(const std::string& envirDir, TLockedStringList& list);
// True when written.
bool SaveCmdList(const std::string& envirDir, TLockedStringList& list);

}  // namespace quarn
