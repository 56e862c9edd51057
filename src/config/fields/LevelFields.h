#pragma once
// Levels and experience: the level cap, kill experience by level
// difference, group and guild experience, the per-level growth by job, and
// the experience table that the level table loader fills.
#include <array>
#include <cstdint>

namespace quarn {

// Highest level of the experience table; entry n is the experience that
// level n needs (entry 0 is unused).
inline constexpr int kMaxExpLevel = 500;

struct TCfgLevelFields {
  std::int32_t nMaxLevel = 255;
  std::int32_t nKillAnimalExp = 100;  // percent past nMaxLevel
  bool boChangeExp = false;
  std::int32_t nGuildExpRate = 1;     // ten thousands of experience per guild point; at least 1
  std::int32_t nGuildContriRate = 1;
  bool bGuildExpOnlyMon = false;
  bool bGuildLevelupAuto = true;
  bool boNewGroupGetExp = false;
  std::int32_t nLevelUpBatch = 5;
  std::int32_t nLevelDiff1 = 10;
  std::int32_t nLevelDiff2 = 10;
  std::int32_t nLvDiffPer1 = 100;
  std::int32_t nLvDiffPer2 = 100;
  std::int32_t nLvDiffPer3 = 100;
  std::int32_t nGroupKillMonDis = 20;
  std::int32_t nGroupAddHPDis = 20;
  std::int32_t nLvDiffDownPer1 = 0;
  std::int32_t nLvDiffDownPer2 = 0;
  // Group bonuses in percent, by members of all three jobs: 3-5, 6-8, 9-10, 11+.
  std::int32_t nGroupExp3Cnt = 15;
  std::int32_t nGroupExp6Cnt = 30;
  std::int32_t nGroupExp9Cnt = 45;
  std::int32_t nGroupExp11Cnt = 60;
  std::int32_t nGroupHpAdd3Cnt = 10;
  std::int32_t nGroupHpAdd6Cnt = 15;
  std::int32_t nGroupHpAdd9Cnt = 20;
  std::int32_t nGroupHpAdd11Cnt = 25;

  // Growth above level nHumLevelAbil. Each *Level_* value is a divisor (the
  // levels per step) and is kept at least 1.
  bool boHumLevelAbil = false;
  std::int32_t nHumLevelAbil = 60;
  std::int32_t nWarLvBaseHp = 14, nWarLvBaseMp = 11, nWarLvAddHp = 40, nWarLvAddMp = 5;
  std::int32_t nWarLevel_Dc = 5, nWar_Dc = 1, nWarLevel_Mac = 250, nWar_Mac = 1, nWarLevel_Ac = 7, nWar_Ac = 1;
  std::int32_t nWizLvBaseHp = 14, nWizLvBaseMp = 13, nWizLvAddHp = 12, nWizLvAddMp = 55;
  std::int32_t nWizLevel_Mc = 5, nWiz_Mc = 1, nWizLevel_Mac = 250, nWiz_Mac = 1, nWizLevel_Ac = 250, nWiz_Ac = 1;
  std::int32_t nTaoLvBaseHp = 14, nTaoLvBaseMp = 13, nTaoLvAddHp = 21, nTaoLvAddMp = 31;
  std::int32_t nTaoLevel_Dc = 7, nTao_Dc = 1, nTaoLevel_Sc = 7, nTao_Sc = 1;
  std::int32_t nTaoLevel_Mac = 6, nTao_Mac = 1, nTaoLevel_Ac = 250, nTao_Ac = 1;

  // Experience needed per level, filled by the level table loader.
  std::array<std::uint64_t, kMaxExpLevel + 1> dwNeedExps{};

  // The group bonus tier of a group with `avRealCnt` members of all three
  // jobs: avCnt 11, 9, 6, 3 or 0 with the tier's experience and HP bonus;
  // a `bufftype` of 1 takes the experience bonus away.
  void GetGroup3Job(std::int32_t avRealCnt, std::int32_t bufftype, std::int32_t& avExp, std::int32_t& avHP,
                    std::int32_t& avCnt) const;
};

}  // namespace quarn
