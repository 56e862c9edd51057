#pragma once
// What the social handlers need of the process around them: online players
// by user id and by character name, heroes, the clock. The start-up
// installs the user engine's look-ups; tests install their own.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "foundation/Clock.h"
#include "foundation/wire/ObjIdent.h"

namespace quarn {

class TPlayObject;

struct TSocialWorld {
  // The online player with that user id (exact), or nullptr.
  std::function<TPlayObject*(const std::string& sUserID)> PlayerById;
  // The online player with that character name (exact), or nullptr.
  std::function<TPlayObject*(const std::string& sName)> PlayerByName;
  // The hero of that user id, or nullptr.
  std::function<TPlayObject*(const std::string& sUserID)> HeroById;
  // Marriage: both sides gave one wedding-ring slot item (partner's user
  // id, player's user id, item the player gave, item the partner gave as
  // make-index texts). Installed by the marriage manager.
  std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)> OnEachRing;
};

// Installs the look-ups (a copy; before the world threads run).
void SetSocialWorld(TSocialWorld world);
const TSocialWorld& SocialWorld();

// The online player of a user id that is live and no ghost, or nullptr.
TPlayObject* SocialOnline(const std::string& sUserID);

// A player belongs to the world thread of its map. An action that changes
// another player (its lists, variables, bag, labels) runs on that thread:
// at once when the caller is already there, else posted, and there only
// while the player still lives. Posts carry registry handles, never
// pointers that may be freed meanwhile.
void OnPlayerThread(TPlayObject& p, std::function<void(TPlayObject&)> f);
void OnPlayerThread(const TObjNodeInfor& ident, std::function<void(TPlayObject&)> f);
// True on the world thread of the player (or when it stands on no map).
bool OnPlayersThread(const TPlayObject& p);

// GBK-safe "%s" filling of a configured text: each "%s" in turn takes the
// next argument; any other % stays as it is.
std::string SocialFill(const std::string& sFmt, std::initializer_list<std::string> args);

// A coloured system line (SM_SYSMESSAGE body): the text, the colours and,
// when given, the sender's name and id.
std::string SocialColourLine(const std::string& sText, std::int32_t fColor, std::int32_t bColor,
                             const std::string& sSrcName = {}, const std::string& sSrcId = {});

}  // namespace quarn
