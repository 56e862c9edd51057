#pragma once
// What the environment actions (files, tables, texts, the world around the
// script, groups and guilds) share: script-relative file names kept under
// the environment folder, variables by name, and the random source.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TCsvReader;
class TNormNpc;

// The environment folder every script file lies under.
std::string EnvRoot();

// A script-relative name (the NPC's script folder, then the name; "\" and
// "/" both separate) as a path under the environment folder. A name that
// would leave the folder (".." past it, an absolute or drive name, a
// symbolic link leading out) is refused with a script-error line naming
// `word`; false then.
bool EnvScriptPath(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                   const char* word, std::string& path);
// The same for a name relative to the environment folder itself.
bool EnvRootPath(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                 const char* word, std::string& path);
// The folder of the quest scripts under the environment folder.
inline constexpr const char* kEnvQuestDiary = "QuestDiary";
// The same for a name relative to the quest scripts' folder (kEnvQuestDiary),
// which it never leaves.
bool EnvQuestDiaryPath(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                       const char* word, std::string& path);
// The script-relative name as a checked name relative to the environment
// folder ("/" separated), for stores rooted there; refused as above.
bool EnvScriptRel(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const std::string& name,
                  const char* word, std::string& rel);
// The NPC's script folder joined with a name, as the scripts write it.
std::string EnvScriptName(const TNormNpc& npc, const std::string& name);

// Stores a value into any variable by name (player or global, integer or
// text, and the scoped forms).
void EnvStore(IScriptPlayer* player, const std::string& var, const std::string& value);
// The value of a variable by name, or the text itself when it names none.
std::string EnvValue(IScriptPlayer* player, const std::string& var);

// The lines of a text file (a buffered file from its copy); false when it
// is missing or unreadable.
bool EnvLoadLines(const std::string& path, std::vector<std::string>& lines);
// Saves lines to a text file (a buffered file into its copy; others
// atomically); false (logged) when it cannot be written.
bool EnvSaveLines(const std::string& path, const std::vector<std::string>& lines);

// A number in 0 .. n-1 (n > 0) from the thread's random source.
std::int64_t EnvRandom(std::int64_t n);
// Seeds the random source of the calling thread (tests).
void SetEnvRandomSeed(std::uint32_t seed);

// GETGJCSV's search: the first row in from..to (rows of the table) whose
// cell `col` equals `value`; direction 0 walks from `from` up, 1 from `to`
// down, any other visits nothing. -1 for no hit.
int CsvFindRow(const TCsvReader& t, const std::string& value, int from, int to, int col, std::int64_t dir);

void RegisterEnvActions();
void RegisterEnvFileActions();
void RegisterEnvStringActions();
void RegisterEnvWorldActions();
void RegisterEnvSocialActions();

}  // namespace quarn
