#pragma once
// The signed form of a gift claim, one builder for both claims: the
// player's own (the client's gift button, with game_id) and the script's
// POSTGIFTTYPE (without it). The pairs go in the platform's order; the
// sign is the lower-case hex MD5 of the raw values joined in that order,
// the key standing in the sign's place; every value is percent-encoded,
// so that no value can add a field and the key never reaches the wire.
#include <cstdint>
#include <string>

namespace quarn {

// The gift type whose claim carries the code the player typed.
inline constexpr std::int32_t kGiftCodeClaimType = 3;

struct TGiftClaimForm {
  std::string sDomain;            // the SDK verification address
  bool boGameId = false;          // the player's own claim: game_id follows domain
  std::int32_t nGameId = 0;
  std::string sGiftCode;          // sent for kGiftCodeClaimType only
  std::int32_t nGiftType = 0;
  std::string sRoleName, sServerId, sUid, sKey;
  std::int64_t nTime = 0;         // rqtime: the local wall clock read as UTC
  std::string sRandom;            // rqrandom
};

// "domain=..&[game_id=..&][gift_code=..&]gift_type=..&rolename=..&serverid=..
// &uid=..&sign=<md5>&rqtime=..&rqrandom=..".
std::string GiftClaimQuery(const TGiftClaimForm& f);

}  // namespace quarn
