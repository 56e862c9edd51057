#pragma once
// The hero's item handling as the rest of the process reaches it: the
// master's item requests (rows of the master's dispatch) and the ground
// the hero's own pick-up looks at.
#include <cstdint>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

class TCellItem;
class THeroObject;
class TPlayObject;

// One ground item the master sees.
struct THeroSeenItem {
  std::int32_t x = 0, y = 0;
  TCellItem* item = nullptr;
};

// The ground items within the master's view range, in list order.
void HeroSeenItems(TPlayObject& master, std::vector<THeroSeenItem>& out);
// The first item of the list the hero may go for (with the once-per-30-s
// hints for what it must leave); false when none.
bool HeroPickChoose(THeroObject& h, TPlayObject& master, const std::vector<THeroSeenItem>& seen, Tick now,
                    THeroSeenItem& chosen);

// The master's rows of the hero's items (once).
void InstallHeroItemRows();

}  // namespace quarn
