#pragma once
// The few settings the message workers and the gate link read on every
// message, kept as one snapshot that the start-up (and a reload) publishes.
#include <cstdint>

namespace quarn {

struct TEngineLinkSettings {
  std::int32_t nKuafuServer = 0;  // 1: this process is the cross server
  bool boDisableSelfStruck = false;
  bool boDisableStruck = false;
  bool boMobDisableStruck = false;
};

TEngineLinkSettings EngineLinkSettings();
void SetEngineLinkSettings(const TEngineLinkSettings& s);

}  // namespace quarn
