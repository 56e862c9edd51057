#pragma once
// Attack modes of a player (m_btAttatckMode), read by every friend, target
// and protection test.
#include <cstdint>

namespace quarn {

constexpr std::uint8_t HAM_ALL = 0;
constexpr std::uint8_t HAM_PEACE = 1;
constexpr std::uint8_t HAM_DEAR = 2;
constexpr std::uint8_t HAM_MASTER = 3;
constexpr std::uint8_t HAM_GROUP = 4;
constexpr std::uint8_t HAM_GUILD = 5;
constexpr std::uint8_t HAM_PKATTACK = 6;
constexpr std::uint8_t HAM_GUILDEX = 7;
constexpr std::uint8_t HAM_CAMPPK = 8;
constexpr std::uint8_t HAM_SERVERPK = 9;
constexpr std::uint8_t HAM_PKCountry = 10;
constexpr std::uint8_t HAM_SLAUGHTER = 11;

// Guild relation codes of GetGuildRelation.
constexpr std::int32_t GUILD_REL_NONE = 0;
constexpr std::int32_t GUILD_REL_SAME = 1;
constexpr std::int32_t GUILD_REL_WAR = 2;
constexpr std::int32_t GUILD_REL_ALLY = 3;

// Fixed name colours.
constexpr std::int32_t kSecretNameColor = 255;
constexpr std::int32_t kCrazyNameColor = 249;
constexpr std::int32_t kHolySeizeNameColor = 125;

}  // namespace quarn
