#pragma once
// What a player's variable store reports to its player (TPlayVar::SetWatch).
#include <cstdint>

namespace quarn {

struct TVarInfo;

// A U-variable set, a saved named variable changed (not a new one).
// Called outside the store's lock, on the thread that changed the value.
class IPlayVarWatch {
 public:
  virtual ~IPlayVarWatch() = default;
  virtual void UValSet(int nID, std::int64_t nValue) = 0;
  virtual void SavedVarChanged(const TVarInfo& row) = 0;
};

}  // namespace quarn
