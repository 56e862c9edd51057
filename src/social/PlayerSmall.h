#pragma once
// Small client services of the player: splitting a stack in the bag
// (CM_DISASSEMBLE and its JSON twin), the list of its summoned creatures
// (CM_QUERYSLAVES) and, at log-on, the states of the map gates the gate
// monsters published in the integer key/value store (SM_GATEOPENCLOSE).
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;

inline constexpr const char kSplitBagFullMsg[] = "背包已满，无法拆分！！！";

void ClientDisassembleItems(TPlayObject& p, const std::string& sMakeIndex, std::int64_t nCount);
void ClientQuerySalves(TPlayObject& p);
// The gate states body {"Gates": [...]}; empty when no gate was published.
std::string AllGateStatesJson();
void GetAllGateStates(TPlayObject& p);

// Registers the rows (5279, 6963, 6207) and the log-on step.
void InstallPlayerSmallServices();

}  // namespace quarn
