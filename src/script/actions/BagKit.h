#pragma once
// What the bag and appearance actions share: their game log record and the
// NPC's reason text.
#include <cstdint>
#include <string>

namespace quarn {

class TItem;
class TNormNpc;
class TPlayObject;
class TUserItem;

// Items sold to a merchant by a script (SELLBAGITEM).
inline constexpr std::int32_t LOG_SellToNpc = 3144;

// One item log record with the count, total and text make-index given;
// only for a definition that logs (btRecordLog 1).
void BagItemLog(std::int32_t nIdent, TPlayObject& p, const TUserItem& item, const TItem* std, std::int64_t nCount,
                std::int64_t nTotal, const std::string& sText, const std::string& sMakeIndex, TNormNpc* npc);
// The NPC's name, "|", the text and the NPC's memo.
std::string BagNpcText(TNormNpc& npc, const std::string& sText);

}  // namespace quarn
