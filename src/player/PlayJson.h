#pragma once
// Field readers of the JSON bodies clients send the player (dialog
// requests, chat lines). Only the player's units include it.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace quarn {

// A text field; a whole number is given as its decimal text; "" otherwise.
std::string PlayJsonText(const nlohmann::json& j, const char* key);
// A whole number, also from a decimal text; false when absent or not one.
bool PlayJsonInt(const nlohmann::json& j, const char* key, std::int64_t& out);

}  // namespace quarn
