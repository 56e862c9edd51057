#pragma once
// Two creatures that do not fight: the soccer ball (race 120), which a blow
// kicks and which rolls one cell per run step, turning back from obstacles,
// and the tree (race 209), which stands still.
#include <cstdint>

#include "world/creature/AnimalObject.h"

namespace quarn {

class TSoccerBall : public TAnimalObject {
 public:
  static constexpr std::int32_t kMaxReach = 20;
  explicit TSoccerBall(std::int32_t nRace = 120);
  void Run() override;
  void Struck(TBaseObject* hitter) override;
  // The direction after a bounce, for a direction 0..7.
  static std::uint8_t BounceDir(std::uint8_t dir);

  std::int32_t n550 = 0;  // reach of the kick in cells; 0 while it lies still
};

class TTreeMon : public TAnimalObject {
 public:
  explicit TTreeMon(std::int32_t nRace = 209);
};

}  // namespace quarn
