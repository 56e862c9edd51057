#pragma once
// The player's friend, black and revenge list requests, the log-on's three
// loads and the revenge entry of a death. Friendship needs an invitation:
// an agreement is taken only from the invited player, within
// kFriendInviteMs of the invitation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "social/lists/ListStore.h"

namespace quarn {

class TPlayObject;

inline constexpr Tick kFriendInviteMs = 60000;
inline constexpr std::size_t kBlackListMax = 100;

// The poster of list requests to the SQL worker (the start-up installs it
// with the worker); false when there is none.
using TSocialListPost = std::function<bool(std::int32_t wIdent, std::unique_ptr<TSocialListRequest> r)>;
void SetSocialListPost(TSocialListPost post);

// The rows a load found, on the player's own thread; rows of another user
// id are dropped.
void SocialListsLoaded(TPlayObject& p, TSocialListKind kind, const std::vector<TSocialListRow>& rows);

// Any thread (the SQL worker): hands a load's rows to the player through
// its own queue (RM_SOCIALLISTS); the player's thread takes them over only
// when the queued number names this player object and user id. Rows left
// when the player logs out are dropped.
inline constexpr std::int32_t RM_SOCIALLISTS = 30095;
void QueueSocialListsToPlayer(TPlayObject& p, TSocialListKind kind, std::vector<TSocialListRow> rows);

// An enemy by user id onto the revenge list (stored, list sent).
void AddRevenge(TPlayObject& p, const std::string& sUserID);

// The list answers (SM_QUERYFRIEND, SM_QUERYBLACK, SM_QUERYRenenge).
void ClientQueryFriend(TPlayObject& p);
void ClientQueryBlack(TPlayObject& p);
void ClientQueryRevenge(TPlayObject& p);

// Forgets every invitation (tests).
void ClearFriendInvites();

// The rows of the ten requests and the log-on's loads.
void InstallSocialListRows();

}  // namespace quarn
