#pragma once
// The wedding ring as the script actions TAKEONRING and TAKEOFFRING see
// the marriage manager; the social handlers install it at start-up.
#include <cstdint>

namespace quarn {

class TPlayObject;

class IScriptWeddingRing {
 public:
  virtual ~IScriptWeddingRing() = default;
  // Binds the ring of the player's marriage with that answer id.
  virtual void TakeOnRing(TPlayObject& player, std::int32_t nAnswerId) = 0;
  // Releases the player's ring.
  virtual void TakeOffRing(TPlayObject& player) = 0;
};
// nullptr: none (the actions then log once that the marriage manager is
// not present).
void SetScriptWeddingRing(IScriptWeddingRing* ring);

}  // namespace quarn
