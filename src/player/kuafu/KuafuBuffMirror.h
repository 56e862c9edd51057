#pragma once
// The buffs of the cross server mirrored at home while the player travels
// (message 40031): each mirrored buff is marked on the player, and the
// return from the trip clears what was marked (the cross server's buffs
// end with the trip). On the player's own thread.
#include <cstdint>

namespace quarn {

class TPlayObject;

// Marks a buff number (2, 9, 10, 12, 13, 17, 102, 106, 112) as mirrored.
void MarkKuafuBuffMirror(TPlayObject& p, std::int64_t nBuff);
// Ends every marked buff (buff 2 gives back its running decrease first),
// clears the marks and has the abilities recalculated. True when one was
// marked.
bool ClearKuafuBuffMirrors(TPlayObject& p);

}  // namespace quarn
