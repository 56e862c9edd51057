#pragma once
// The player's worn equipment: the body of the item subsystem (TBody), the
// player's equipment powers and looks (TBodyPowers) and the owner side the
// body talks to. Kept out of PlayObject.h behind a small handle.
#include <memory>

namespace quarn {

class TPlayObject;
struct TPlayBody;
struct TPlayBodyDelete {
  void operator()(TPlayBody* p) const;
};
using TPlayBodyPtr = std::unique_ptr<TPlayBody, TPlayBodyDelete>;
// Made with the player (only stores the player; safe during its construction).
TPlayBodyPtr MakePlayBody(TPlayObject* owner);

}  // namespace quarn
