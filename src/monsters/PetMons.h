#pragma once
// A player's summoned companions: the skeleton that rises on its first
// tick and adds a share of its master's SC to its DC, the dormant elf that
// rises while its master fights, and the warrior elf that turns back into
// a dormant elf after a minute without a fight.
#include <cstdint>

#include "monsters/ActiveMons.h"

namespace quarn {

class TWhiteSkeleton : public TATMonster {
 public:
  explicit TWhiteSkeleton(std::int32_t nRace = 0);
  void Run() override;
  void RecalcAbilitys(bool boFlag = false) override;
  bool m_boIsFirst = true;
};

class TElfMonster : public TSpitSpider {
 public:
  static constexpr std::int32_t kBuriedLook = 89;
  static constexpr std::int32_t kRisenLook = 90;
  explicit TElfMonster(std::int32_t nRace = 0);
  void Run() override;
  void RecalcAbilitys(bool boFlag = false) override;
  void AppearNow();
  void ResetElfMon(bool boIdle);
  bool boIsFirst = true;
  std::int64_t m_dwDigDownTick = 0;  // last moment a fight was seen
};

class TElfWarriorMonster : public TSpitSpider {
 public:
  explicit TElfWarriorMonster(std::int32_t nRace = 0);
  void Run() override;
  void RecalcAbilitys(bool boFlag = false) override;
  void ResetElfMon(bool boIdle);
  bool boIsFirst = true;
  std::int64_t dwDigDownTick = 0;  // last moment a fight was seen

 private:
  // Idle for a minute: a dormant elf takes its place and it goes.
  void TurnBack();
};

}  // namespace quarn
