#pragma once
// The training dummy: players hit it, it never dies, and it says how much
// each hit did and the running average, and after a pause of
// kTrainerReportMs the total and the number of hits.
#include <cstdint>
#include <string>

#include "monsters/npc/NormNpc.h"

namespace quarn {

// Race that makes a trainer.
inline constexpr std::int32_t kTrainerRace = 55;
// Quiet time after the last hit before the total is said.
inline constexpr std::uint64_t kTrainerReportMs = 5000;

class TTrainer : public TNormNpc {
 public:
  explicit TTrainer(std::int32_t nRace = kTrainerRace);

  bool Operate(TProcessMessage& msg) override;
  void Run() override;

  std::uint64_t m_LastHitTick = 0;
  std::uint64_t m_TotalDamage = 0;
  std::uint64_t m_HitCount = 0;

 protected:
  // Says a line on the hearing channel (6) to those around.
  virtual void Say(const std::string& sMsg);
};

// Registers the trainer's race with the monster factory.
void RegisterTrainerRace();

}  // namespace quarn
