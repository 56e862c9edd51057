#pragma once
// The variable, ranking, cache, text, JSON, date and data file actions of
// the NPC scripts (files Var*.cpp), and the links they reach guilds, the
// game database and the INI files through. A link left empty means: no
// guild is found, nothing is ranked or cleared in the database (logged
// once as missing).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/globals/SysVars.h"
#include "foundation/wire/idents/GameEnums.h"

namespace quarn {

class IScriptPlayer;
class TPlayObject;

// Enters the 32 actions in the dispatcher's tables and the red-point and
// log-in cache steps in the player's life (start-up; safe to call again).
void RegisterVarActions();

// A guild's variables as these actions use them.
class IScriptGuildVars : public IGuildVarStore {
 public:
  virtual std::string GuildName() = 0;
  // Declares a variable; false when it is already declared and in use.
  virtual bool DefSysVarList(std::string_view sName, TVarType btType) = 0;
  // Sets a variable (declared or not: it comes into use), saved when boSave.
  virtual void SetSaveVar(std::string_view sName, std::string_view sValue, bool boSave) = 0;
  // Every variable reset (integer ones to "0"), saved when boSave.
  virtual void ClearSysVar(bool boSave) = 0;
};

struct TVarGuildLink {
  std::function<IScriptGuildVars*(IScriptPlayer*)> OfPlayer;                  // the player's guild
  std::function<IScriptGuildVars*(const std::string&)> FindByName;            // letter case ignored
  std::function<void(std::vector<IScriptGuildVars*>&)> All;                   // in list order
};
void SetVarGuildLink(TVarGuildLink link);

// The game database as the ranking and the clears reach it.
struct TVarDbLink {
  // The holders of a variable, as (character name, value text), in rank
  // order (bDesc: larger first). Runs on the caller's thread; false when
  // the database read failed (logged by the database side).
  std::function<bool(const std::string& sName, bool bDesc, std::vector<std::pair<std::string, std::string>>& rows)>
      Ranked;
  // SORTHUMVAR over every character: the game database's ranking of the
  // variable's holders (iSort 1: larger first) as the player variables it
  // sets, (variable name, value) in order; none when nobody holds it.
  // Runs on the caller's thread; false when the database read failed.
  std::function<bool(const std::string& sName, const std::string& sKeyPrefix, const std::string& sValuePrefix,
                     std::int32_t iTopCount, std::int32_t iSort, std::vector<std::pair<std::string, std::string>>& sets)>
      SortHumVar;
  // Request 1048: kind 1 every character's, 2 the server's, 3 the guilds'
  // stored rows of that variable are deleted (the name bound, never spliced).
  std::function<void(int nKind, const std::string& sName)> ClearVar;
};
void SetVarDbLink(TVarDbLink link);

// A line number ADDTEXTLISTEX refuses above (the file would grow by as many
// empty lines).
inline constexpr std::int64_t kMaxTextListLine = 100000;

}  // namespace quarn
