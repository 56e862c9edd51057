#pragma once
// The lists and dictionaries a creature owns, created on first use so that
// a creature that never needs them carries only one pointer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/records/AbilityRecords.h"
#include "foundation/records/UserItem.h"
#include "world/creature/CreatureRecords.h"

namespace quarn {

class TBaseObject;

struct TCustomMagicBuff {
  TBaseObject* ActObj = nullptr;
  std::int32_t nMagicID = 0;
  std::int32_t nAttrIdx = 0;
  std::int64_t nAttrValue = 0;
  Tick nTick = 0;
};

// A timed attribute boost by attribute id; it counts while nLast (uptime
// ms) lies ahead.
struct TAbilTemp {
  std::int32_t nID = 0;
  std::int64_t nValue = 0;
  Tick nLast = 0;
};

struct TCretOwned {
  // Item instances carried; owned.
  std::vector<std::unique_ptr<TUserItem>> m_ItemList;
  // Names to drop at death ("name*count" entries).
  std::vector<std::string> m_sDieDropList;
  // Free-form per-creature data, a JSON object text.
  std::string FJson = "{}";
  std::vector<TCretPoint> FMapXYList;
  std::unordered_map<std::int32_t, TAbilTemp> m_TempAbils;
  // Created by the custom magic code.
  std::unique_ptr<std::vector<TCustomMagicBuff>> m_CMBuff;
  // Identity texts of creatures holding this one as a target.
  std::unique_ptr<std::vector<std::string>> m_CMFlowList;
  // The custom damage handler atoms call back (target, attack id, power,
  // magic id); set by a configurable monster before it lays atoms.
  std::function<void(TBaseObject*, std::int32_t, std::int64_t, std::int32_t)> FCustomEvent;
};

}  // namespace quarn
