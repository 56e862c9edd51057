#pragma once
// One level band of a pet kind (cfg_petlevel.xls) and the door through which
// the data loader hands the bands to the companions' pet level manager.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

struct TPetLevelRecord {
  std::int32_t nMonIdx = 0;  // monster index of the pet kind; 0: the fallback kind
  std::int32_t nLevel1 = 0, nLevel2 = 0;  // first and last level of the band
  std::string sExp, sAttr, sMagic;
  std::int32_t nAppr = 0, nMoveCD = 0, nHitCD = 0;
};

// The pet level manager as the loader sees it (the companions implement it).
class IPetLevelManager {
 public:
  virtual ~IPetLevelManager() = default;
  // Files the record under its nMonIdx; the manager owns it from now on.
  virtual void AddPetLevel(std::unique_ptr<TPetLevelRecord> record) = 0;
};

// g_PetLevel: installed by the companions at start-up; nullptr until then.
inline std::atomic<IPetLevelManager*> g_PetLevelManager{nullptr};

}  // namespace quarn
