#pragma once
// The wedding and divorce managers as the start-up wires them: made with
// the "managers" (after the global settings table), ticked by the world
// threads, the player's rows (5286, the delayed ring take-off and hints),
// the log-on step (InitSpd, CheckOnline), the ring guard and the spouse.
#include <cstdint>
#include <string>

namespace quarn {

// Rows, steps and hooks (once; before the world threads run).
void InstallMarrayRows();
// G_MarrayMgr and G_DivorceMgr (settings read now); freed with the managers.
void MakeMarrayMgrs();
void FreeMarrayMgrs();
bool HasMarrayMgrs();
void MarrayExecuteTick(std::uint64_t tick);
void DivorceExecuteTick(std::uint64_t tick);
// The trade's ring exchange (TSocialWorld::OnEachRing).
void MarrayOnEachRing(const std::string& uid1, const std::string& uid2, const std::string& item1,
                      const std::string& item2);

}  // namespace quarn
