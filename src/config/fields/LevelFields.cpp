#include "config/fields/LevelFields.h"

namespace quarn {

void TCfgLevelFields::GetGroup3Job(std::int32_t avRealCnt, std::int32_t bufftype, std::int32_t& avExp,
                                   std::int32_t& avHP, std::int32_t& avCnt) const {
  avExp = avHP = avCnt = 0;
  if (avRealCnt >= 11) {
    avCnt = 11, avExp = nGroupExp11Cnt, avHP = nGroupHpAdd11Cnt;
  } else if (avRealCnt >= 9) {
    avCnt = 9, avExp = nGroupExp9Cnt, avHP = nGroupHpAdd9Cnt;
  } else if (avRealCnt >= 6) {
    avCnt = 6, avExp = nGroupExp6Cnt, avHP = nGroupHpAdd6Cnt;
  } else if (avRealCnt >= 3) {
    avCnt = 3, avExp = nGroupExp3Cnt, avHP = nGroupHpAdd3Cnt;
  }
  if (bufftype == 1) avExp = 0;
}

}  // namespace quarn
