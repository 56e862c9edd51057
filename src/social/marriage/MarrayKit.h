#pragma once
// What the wedding and divorce managers share: the hint service with the
// step's values, the marriage data in the player directory and the string
// store (application 1, keyed by user id), the players behind directory
// indexes, prompts, and the settings of the global settings table.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/Clock.h"

namespace quarn {

class TPlayObject;
struct TSPDRec;

// String store entries of a player's marriage (application 1, key: user id).
inline constexpr std::int32_t kMarrayApp = 1;
inline constexpr std::int64_t kMarrayObjRingBound = 5;  // 1 while the ring is bound
inline constexpr std::int64_t kMarrayObjSpouse = 6;     // text: the spouse's user id
inline constexpr std::int64_t kMarrayObjRingDue = 7;    // 1: unbind the ring at the next log-on
// A spouse user id is kept to this many characters.
inline constexpr std::size_t kMarryUserIdMax = 50;
// The worn wedding ring's slot, its custom name's mark and the name's limit
// (GBK bytes, cut at a whole character).
inline constexpr std::int32_t kRingSlot = 7;
inline constexpr const char* kMarrayRingName = "结婚戒指";
inline constexpr const char* kMarrayRingMark = "结婚";
inline constexpr std::size_t kRingNameMaxBytes = 41;
// The item value that is 1 while the item shows its custom name.
inline constexpr int kRingCustomNameValue = 19;
// The gold reason of every wedding and divorce payment.
inline constexpr const char* kMarrayGoldReason = "DeccGold";
// Settings in seconds become milliseconds of the tick.
inline constexpr Tick kMarraySecondMs = 1000;

// Hint `id` of the hint table to the player, its "%s" places filled with
// the values in turn (no hint row: nothing is shown).
void MarrayHint(TPlayObject& p, std::int32_t nId, std::initializer_list<std::string> args = {});
// Hint `id` with a text of its own.
void MarrayHintText(TPlayObject& p, std::int32_t nId, const std::string& sText);
// Tests see the hints here instead (nullptr: the hint service).
using TMarrayHintSink = void (*)(TPlayObject& p, std::int32_t nId, const std::string& sText);
void SetMarrayHintSink(TMarrayHintSink sink);

// A hint queued to the player's own queue (RM_DelayMsghint) for later;
// tests see it here instead (nullptr: the delayed-message workers).
void MarrayDelayHint(TPlayObject& p, std::int32_t nId, const std::string& sText, std::uint32_t delayMs);
using TMarrayDelaySink = void (*)(TPlayObject& p, std::int32_t nId, const std::string& sText, std::uint32_t delayMs);
void SetMarrayDelaySink(TMarrayDelaySink sink);

// An amount as the hints write it: "%d万" of tens of thousands above 9999.
std::string MarrayGoldText(std::int64_t n);

// The online player of a directory index that is live and no ghost.
TPlayObject* MarrayPlayerAt(std::int32_t nIdx);
// The player is live, no ghost.
bool MarrayLive(const TPlayObject* p);
// A copy of the player's record (Idx 0: none).
TSPDRec MarraySpdOf(const TPlayObject& p);
bool MarrayHasSpd(const TPlayObject& p);
// The online spouse of the player (GetSpouse): live, no ghost; nullptr.
TPlayObject* MarraySpouseOf(TPlayObject& p);

// The string store's marriage entries (each asks for a database save).
void MarrayStoreValue(const std::string& sUserID, std::int64_t nObj, std::int64_t nValue);
void MarrayStoreText(const std::string& sUserID, std::int64_t nObj, const std::string& sText);
bool MarrayStoreGet(const std::string& sUserID, std::int64_t nObj, std::int64_t& nValue, std::string& sText);

// A label for `player`: queued (RM_THR_CALLFUN with `other` as the object)
// when the function NPC runs on Lua, else called at once without arguments.
void MarrayPrompt(bool boQueryLua, TPlayObject& player, TPlayObject* other, const std::string& sLabel);
// The Lua file of the function NPC (Market_Def\QFunction-0.lua) exists.
bool MarrayQueryLua();
// A numeric setting of the global settings table (its default without one).
std::int32_t MarraySetting(std::int64_t nId, std::int32_t nDefault);
std::string MarraySettingText(std::int64_t nId, const std::string& sDefault);

// The largest of the x and y distances.
std::int32_t MarrayDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

}  // namespace quarn
