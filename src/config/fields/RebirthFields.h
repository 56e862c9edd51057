#pragma once
// Rebirth: abilities and elemental attack added per rebirth level by job,
// the experience change from a rebirth level on, and name colours.
#include <cstdint>

namespace quarn {

struct TCfgRebirthFields {
  // Per rebirth level: HP, MP, attack low/high, AC low/high, MAC low/high.
  std::int32_t SEzhanshiValue[8] = {};
  std::int32_t SEfashiValue[8] = {};
  std::int32_t SEdaoshiValue[8] = {};
  // Per rebirth level: fire, ice, thunder, wind, holy, dark, phantom (the
  // last element has no key).
  std::int32_t arrZsMacValue[8] = {};
  std::int32_t arrFsMacValue[8] = {};
  std::int32_t arrDsMacValue[8] = {};
  // Numbers despite their names; the first load writes 100 and 10.
  std::int32_t boSpeReLevelRate = 0;
  std::int32_t boSpeReLevel = 0;
  std::uint8_t ReNewNameColor[10] = {255, 254, 147, 154, 229, 168, 180, 252, 180, 252};
  std::uint32_t dwReNewNameColorTime = 2000;  // milliseconds
  bool boReNewChangeColor = true;
  bool boReNewLevelClearExp = true;
};

}  // namespace quarn
