#pragma once
// Helpers shared by the wear and use units.
#include <cstdint>
#include <string>

namespace quarn {

class TItem;
class TPlayObject;
class TUserItem;

// Item log idents of wearing.
inline constexpr std::int32_t LOG_TakeOnItem = 3112;
inline constexpr std::int32_t LOG_TakeOffItem = 3113;
inline constexpr std::int32_t LOG_Item_Eat = 3115;

// The definition of an instance, or nullptr.
const TItem* UseStdOf(const TUserItem* item);
// How a script is handed an item: its identity text, or its make index
// text when it is not registered.
std::string ItemScriptArg(const TUserItem& item);
// The light kind of a definition (StdMode 30: its Shape; else 0).
std::int32_t LightKind(const TItem* std);
// One item log record with the player (a hero's master) as the actor.
void UseItemLog(TPlayObject& p, std::int32_t nIdent, const TUserItem& item, const TItem& std, std::int64_t nCount,
                std::int64_t nTotal, const std::string& sLabel);
// The make index a client body names: the "SMakeIndex" member of a JSON
// object, or the body itself.
std::string ClientMakeIndex(const std::string& body);
// {"SMakeIndex": s}
std::string MakeIndexJson(const std::string& s);

// Taking a worn item off (also to wear another in its slot): its
// definition keeps it on (Reserved bit 2 or 4), or the disable-take-off
// list names it (by definition index).
bool KeptOnByDefinition(const TItem& std);
bool InDisableTakeOff(std::int32_t nIdx);
// The scripts' say before a worn item leaves its slot: "@takeoffbefore"
// with the slot, then "@takeoffbeforeex" and "@takeoffexchange" (item
// argument, slot text, make index). True when one of them stops it.
bool TakeOffHooksStop(TPlayObject& p, const std::string& arg, const std::string& slotText,
                      const std::string& makeIndex);

}  // namespace quarn
