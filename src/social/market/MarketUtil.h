#pragma once
// Helpers the market's handlers share: bounded JSON bodies, their fields,
// the settings, the level checks with their hints and item names.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace quarn {

class TPlayObject;
class TUserItem;
struct TGameConfig;

using TMarketJson = nlohmann::ordered_json;

// The body as a JSON object; null when longer than maxBytes or no object.
TMarketJson MarketParse(const std::string& body, std::size_t maxBytes);
// A whole number of an object (a number or a decimal text); `def` else.
std::int64_t MarketInt(const TMarketJson& j, const char* key, std::int64_t def = 0);
// A text of an object; empty when absent or not a text.
std::string MarketText(const TMarketJson& j, const char* key);
std::string MarketDump(const TMarketJson& j);
// The settings in use (the built-in ones before any were loaded).
const TGameConfig& MarketCfg();
// The re-level and level a request needs; false, with the hint of the
// shortfall shown (formatted with the value needed), when short.
bool MarketLevelOk(TPlayObject& p, std::int32_t minRe, std::int32_t minLv, std::int32_t hintRe, std::int32_t hintLv);
// The item's shown name: its own, else its definition's.
std::string MarketItemName(const TUserItem& item);

}  // namespace quarn
