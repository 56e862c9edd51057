#pragma once
// What the bag and appearance actions share: the sale's log ident and the
// NPC's reason text (the records go through LogScriptItem, ItemActionKit.h).
#include <cstdint>
#include <string>

namespace quarn {

class TNormNpc;

// Items sold to a merchant by a script (SELLBAGITEM).
inline constexpr std::int32_t LOG_SellToNpc = 3144;

// The NPC's name, "|", the text and the NPC's memo.
std::string BagNpcText(TNormNpc& npc, const std::string& sText);

}  // namespace quarn
