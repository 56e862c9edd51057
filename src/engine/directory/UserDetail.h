#pragma once
// Character summaries (TUserDetail): name, user id, job, level, guild, sex
// and rebirth level, kept in the text-keyed store so that offline
// characters can be shown and found by name. (1, 2) under the user id
// holds the summary's text form; (1, 1) under the name's GBK bytes in
// hexadecimal (the name index) holds the user id. Both are saved.
#include <cstdint>
#include <string>

namespace quarn {

class IStrKeyValueStore;

inline constexpr std::int32_t kDetailApp = 1;
inline constexpr std::int64_t kDetailNameObj = 1;
inline constexpr std::int64_t kDetailSummaryObj = 2;
inline constexpr std::size_t kDetailMaxName = 30;   // GBK bytes
inline constexpr std::size_t kDetailMaxGuild = 60;  // GBK bytes
inline constexpr std::int64_t kHumanDetailEveryMs = 30000;

struct TUserDetail {
  std::string RoleName;
  std::string Userid;
  std::int32_t job = 0;
  std::int32_t level = 0;
  std::string GildName;
  std::int32_t Sex = 0;
  std::int32_t ZSlevel = 0;

  // The text form: the summary's binary record in upper-case hexadecimal.
  std::string ToStr() const;
  // Reads a text form; one decoding to 3 bytes or fewer (or unreadable)
  // leaves the summary empty.
  void FromStr(const std::string& text);
  bool operator==(const TUserDetail&) const = default;
};

// A UTF-8 text cut so that its GBK form has at most n bytes.
std::string DetailCutText(const std::string& utf8, std::size_t n);
// The name index's key of a character name.
std::string DetailNameKey(const std::string& name);

// Writes the summary and the name index when they changed (the player's
// 30-second step). `store` nullptr: the installed one; none: nothing.
void SetHumanDetail(const TUserDetail& now, IStrKeyValueStore* store = nullptr);
TUserDetail GetHumanDetailByID(const std::string& userId, IStrKeyValueStore* store = nullptr);
// By name: the summary only when its name is the name asked (a long name's
// cut index key may lead to another character).
TUserDetail GetHumanDetailByName(const std::string& name, IStrKeyValueStore* store = nullptr);
std::string UserIDToName(const std::string& userId, IStrKeyValueStore* store = nullptr);

}  // namespace quarn
