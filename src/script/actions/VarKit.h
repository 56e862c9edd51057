#pragma once
// What the Var*.cpp action files share: the links, the scope words, the
// player and variable reach, and file names under the environment folder.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/records/QuestRecords.h"
#include "script/actions/VarActions.h"

namespace quarn {

class IScriptPlayer;
class TNormNpc;
class TPlayObject;
struct IVarActor;

enum class TVarScope : std::uint8_t { None, Human, Guild, Global };
// "HUMAN", "GUILD", "GLOBAL" after upper-casing; anything else None.
TVarScope VarScopeOf(const std::string& sWord);

TVarGuildLink VarGuilds();
TVarDbLink VarDb();

// The live player object of a script player, or nullptr.
TPlayObject* VarPlayOf(IScriptPlayer* p);
// The object names are resolved for (nullptr without a player).
IVarActor* VarActorOf(IScriptPlayer* p);
IScriptGuildVars* VarGuildOf(IScriptPlayer* p);

// True once the player's saved variables are in; then the log-in copy of
// the cached variables into his key/value store has run too (here, when a
// label ran before the player's own step, such as "@Login"), so that his
// lists hold the stored entries.
bool PlayerVarCachesReady(TPlayObject& p);

// Splits at every occurrence of the character, empty items kept.
std::vector<std::string> VarSplitStrict(const std::string& s, char sep);

// "变量%s已存在，变量类型:%s" / "变量%s不存在，变量类型:%s".
std::string VarExistsText(const std::string& sName, const std::string& sScope);
std::string VarMissingText(const std::string& sName, const std::string& sScope);

class TIniFileItemConfig;
// The process's INI access (IniFileItem), or nullptr before the start-up
// made it (logged once as missing).
TIniFileItemConfig* VarIniFiles();

// The environment folder as a path.
std::string VarEnvirRoot();
// The NPC's folder joined with the script's file name, as a name relative
// to the environment folder (normalised). A name that would leave that
// folder, an absolute or a drive name gets a script-error line under the
// command word and false.
bool VarNpcFileName(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const char* sCmd,
                    const std::string& sFile, std::string& relative);

// The registration of each file.
void RegisterVarCustomActions();
void RegisterVarRankActions();
void RegisterVarCacheActions();
void RegisterVarTextJsonActions();
void RegisterVarDataFileActions();
void RegisterVarPlayerSteps();

}  // namespace quarn
