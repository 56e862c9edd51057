#pragma once
// A read-only view of every registered setting for the console and logs.
// Secrets are masked: their values never leave the store through it.
#include <string>
#include <vector>

namespace quarn {

struct TGameConfig;

struct TCfgViewRow {
  std::string file;     // "!Setup.txt", "String.ini", "Setup.json"
  std::string section;
  std::string key;
  std::string value;    // kMaskedValue for a secret
  bool secret = false;
};

inline constexpr const char* kMaskedValue = "******";

std::vector<TCfgViewRow> MaskedConfigView(const TGameConfig& c);

}  // namespace quarn
