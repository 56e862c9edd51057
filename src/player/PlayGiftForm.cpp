/*
 * Builds the claim query from one list of pairs: the raw values are joined and hashed first, then
 * the same list is written out encoded, with the digest replacing the key.
 */
#include "player/PlayGiftForm.h"

#include <string_view>
#include <utility>
#include <vector>

#include "foundation/UrlCoding.h"
#include "items/sheet/KRExcel.h"

namespace quarn {

std::string GiftClaimQuery(const TGiftClaimForm& f) {
  std::vector<std::pair<std::string_view, std::string>> pairs;
  pairs.emplace_back("domain", f.sDomain);
  if (f.boGameId) pairs.emplace_back("game_id", std::to_string(f.nGameId));
  if (f.nGiftType == kGiftCodeClaimType) pairs.emplace_back("gift_code", f.sGiftCode);
  pairs.emplace_back("gift_type", std::to_string(f.nGiftType));
  pairs.emplace_back("rolename", f.sRoleName);
  pairs.emplace_back("serverid", f.sServerId);
  pairs.emplace_back("uid", f.sUid);
  pairs.emplace_back("sign", f.sKey);
  pairs.emplace_back("rqtime", std::to_string(f.nTime));
  pairs.emplace_back("rqrandom", f.sRandom);
  // The sign covers the values in order with the key in the sign's place;
  // the key itself never enters the form.
  std::string signing;
  // Names and separators stay out of the hash: domain "d", gift type 1 and role "r" start the text
  // as "d1r", so adding or moving a pair above changes the digest too.
  for (const auto& [k, v] : pairs) signing += v;
  const std::string digest = TextMd5Hex(signing);
  std::string query;
  for (const auto& [k, v] : pairs) {
    if (!query.empty()) query += '&';
    query += k;
    query += '=';
    query += PercentEncodeBytes(k == "sign" ? std::string_view(digest) : std::string_view(v));
  }
  return query;
}

}  // namespace quarn
