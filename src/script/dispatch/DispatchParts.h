#pragma once
// The dispatcher's world, map and timer actions, client notices and
// dialogs, label calls and GM commands (one file per family), and the
// narrow links they reach the rest of the server through. The start-up
// installs the links; a link left empty logs once that its subsystem is
// missing and the action does nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarn {

class TMerchant;
class TPlayObject;

// Registers every action of these families in the dispatcher's tables.
void RegisterDispatchActions();

struct TDispatchWorld {
  // Every player online (TUserEngine's table).
  std::function<void(std::vector<TPlayObject*>&)> OnlinePlayers;
  // The online player of that character name, or nullptr.
  std::function<TPlayObject*(const std::string&)> PlayerByName;
  // The name of monster id n (empty: none).
  std::function<std::string(std::int32_t)> MonNameFromID;
  // A monster definition's index and looks by name; false: none.
  std::function<bool(const std::string&, std::int32_t& nIdx, std::int32_t& nAppr)> MonLooks;
  // The user engine's merchants in list order (m_MerchantList).
  std::function<void(std::vector<TMerchant*>&)> Merchants;
  // A top-board line to every player.
  std::function<void(const std::string& sMsg, int nColor, int nBack, int nTime, const std::string& sSrcName,
                     const std::string& sSrcID, int nKind)>
      WorldTopChat;
  // The members of the player's group (all, or only itself when boSelf)
  // within nRange (0: any) jump to the label; false: no group.
  std::function<bool(TPlayObject&, const std::string& sLabel, bool boSelf, std::int32_t nRange, bool boEx)>
      GroupGotoLabel;
  // The same for the online members of its guild (range: low byte).
  std::function<bool(TPlayObject&, const std::string& sLabel, bool boSelf, std::uint8_t btRange, bool boEx)>
      GuildGotoLabel;
  // Players on sMap jump to the label (the user engine's own rules); with
  // btSelf 1 the sender is left out.
  std::function<void(const std::string& sLabel, const std::string& sMap, TPlayObject* sender, int btSelf,
                     int btRange, bool boEx)>
      MapGotoLabel;
  // The one-shot report to the companion platform (SENDWENDRIXTYPE): the
  // module index and the player's account.
  std::function<void(const std::string& sModule, const std::string& sAccount)> SendWendrixType;
};
void SetDispatchWorld(TDispatchWorld world);
// Sets some links and keeps the others: each owner sets its own fields, in
// whatever order the owners start.
void EditDispatchWorld(const std::function<void(TDispatchWorld&)>& edit);
TDispatchWorld DispatchWorld();

// Whether a character or hero may take a name: 0 free, 3 taken (or the
// database cannot say), 5 a length outside 3..30 bytes. The name is bound
// as a parameter, never spliced into SQL.
using TNameQuery = std::function<std::uint8_t(const std::string& sName)>;
void SetScriptNameQuery(TNameQuery query);

// Dummy players: start, stop, lock their target, and kick them all.
struct TDummyControl {
  std::function<void(TPlayObject&)> Start;
  std::function<void(TPlayObject&)> Stop;
  std::function<void(TPlayObject&, bool)> LockTarget;
  std::function<void()> KickAll;
};
void SetScriptDummyControl(TDummyControl control);

// The action and custom-message log lines (the game-log client).
struct TScriptActLog {
  std::function<void(TPlayObject&, std::int32_t nAct, const std::vector<std::int64_t>& numbers,
                     const std::string& sText)>
      LogAct;
  std::function<void(TPlayObject&, const std::string& sMsg)> LogDiyMsg;
};
void SetScriptActLog(TScriptActLog log);

// GetPlayObjectList: the receivers of a scope: 0 the player, 1 every
// online player, 2 its guild, 3 the players of its map, 4 its group.
void GetPlayObjectList(TPlayObject* player, std::int32_t nScope, std::vector<TPlayObject*>& out);

}  // namespace quarn
