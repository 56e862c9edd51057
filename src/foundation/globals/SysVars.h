#pragma once
// Variables by name: numbered variables (a letter and one to three digits),
// "N$"/"S$" named player variables and the scoped names "GLOBAL(...)",
// "GUILD(...)" and "HUMAN(...)". Names are translated into numbers and
// routed to the owner player's variables, the server-wide values, the system
// variables or a guild's variables. The player and guild stores belong to
// higher layers and are reached through the interfaces below.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/globals/VarInfo.h"

namespace quarn {

class IScriptKeyValueStore;  // a script key/value store (owned by the script layer)

// A player's variable store (its TPlayVar), under the store's own lock.
struct IPlayerVarStore {
  virtual ~IPlayerVarStore() = default;
  virtual std::int64_t GetVar(int nID, std::string_view sVarName) = 0;
  virtual void SetVar(int nID, std::int64_t nValue, std::string_view sVarName) = 0;
  virtual std::string GetStringVal(int nID, std::string_view sVarName) = 0;
  virtual void SetStringVal(int nID, std::string_view sValue, std::string_view sVarName) = 0;
  // The saved variable of that upper-cased name, if any.
  virtual std::optional<TVarInfo> GetSaveVar(std::string_view sName) = 0;
  virtual void SetSaveVar(std::string_view sName, std::string_view sValue) = 0;
  virtual IScriptKeyValueStore* ScripKeyValue() = 0;
};

// A guild's variables.
struct IGuildVarStore {
  virtual ~IGuildVarStore() = default;
  virtual std::optional<TVarInfo> Getvar(std::string_view sName) = 0;
  // Replaces the value of an existing variable and saves it (TGUild.SaveVar).
  virtual void SetVarValue(std::string_view sName, std::string_view sValue) = 0;
  virtual IScriptKeyValueStore* ScripKeyValue() = 0;
};

// The object a name is resolved for (a creature reference).
struct IVarActor {
  virtual ~IVarActor() = default;
  // The owner of player variables: the object itself when it is a valid
  // player-class object, the master of a hero whose master is a valid player,
  // otherwise none.
  virtual IPlayerVarStore* VarOwner() = 0;
  // The guild of a valid player-class object, or none.
  virtual IGuildVarStore* VarGuild() = 0;
};

// Translates a name into its variable number, or -1.
int GetValNameNo(std::string_view sText);

// Writes a variable by name; unknown names and undeclared scoped variables
// are ignored. `boKF`: the write comes from the cross-server value exchange.
void SetValueOfName(std::string_view sVarName, std::string_view sVal, IVarActor* Player,
                    bool boKF = false);
// Reads a variable by name as text; unknown names read as themselves.
std::string GetValueOfName(std::string_view sVarName, IVarActor* Player);
// The script key/value store that a name belongs to, or none.
IScriptKeyValueStore* GetValueOfNameDic(std::string_view sVarName, IVarActor* Player);
// The server-wide key/value store (`g_ScripKeyValue`), installed by the script layer.
void SetGlobalScriptKeyValue(IScriptKeyValueStore* store);

// Server-wide values by variable number (the user engine's element table):
// 100-199 and 1600-1999 are GlobalVal 0-99 and 100-499, 400-499 GlobaDyMval
// 0-99, 700-799 and 2000-2399 GlobalAVal 0-99 and 100-499; other numbers
// read 0 / empty and write nothing.
std::int64_t GetGlobalValByNo(int nID);
void SetGlobalValByNo(int nID, std::int64_t nValue);
std::string GetGlobalAValByNo(int nID);
void SetGlobalAValByNo(int nID, std::string sValue);

// The value text as a 64-bit integer: 0 unless it starts with a digit, "+"
// or "-" and is a whole number.
std::int64_t VarTextToInt64(std::string_view s);

}  // namespace quarn
