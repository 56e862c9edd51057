#pragma once
// Stalls: a player puts items of the bag on display in a safe zone, each
// with a price in a currency; others look at the stall and buy. The goods
// stay in the seller's bag (place 100) until sold or taken down. World
// thread only: a buyer deals only with a seller on the same world thread.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;

// The stall buff while a stall is open.
inline constexpr std::int32_t kStallBuffId = 208;
// A stall name longer than this (characters) falls back to the default.
inline constexpr std::size_t kStallNameMax = 50;
// Bodies longer than this are refused.
inline constexpr std::size_t kStallMaxBody = 8192;

void ClientOpenStall(TPlayObject& p, const std::string& body);
void StopStall(TPlayObject& p, bool forced);
void ClientQueryStall(TPlayObject& p, const std::string& body);
void ClientBuyStallitem(TPlayObject& p, const std::string& body);

// The rows of CM_OPENSTALL (1059), CM_CLICKSTALL (1201),
// CM_USERBUYSTALLITEM (1202) and RM_StopStall (30047).
void InstallStallRows();

}  // namespace quarn
