#pragma once
// Mining (`G_PileStoneMgr`): a pick strike on a mine map grows a heap of
// stones on the player's cell, by chance puts a piece of ore into his bag
// and on script mines runs "@MakeMine3". A spot that gave ore nMakeMineNum
// times rests for nMakeMineCDTime seconds; Run ends the rests.
//
// Threads: strikes run on the digging player's world thread and Run on
// every world thread's tick; the spot list has its own lock, so several
// world threads may share the manager.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

class IBagOwner;
class TBagt;
class TUserItem;

struct TPileStoneNode {
  std::string sMapName;
  std::int32_t nX = 0, nY = 0;
  std::int32_t nNum = 0;  // ores made here since the last rest
  Tick nCDTick = 0;       // when the rest began; 0: not resting
};

class TPileStoneMgr {
 public:
  // One strike of the player with a pick; the struck cell has no effect
  // (the player's own cell counts). True when an ore roll was made.
  bool PileStones(IBagOwner& avCret, const TBagt& bag, std::int32_t avX, std::int32_t avY);
  void MakeMine(IBagOwner& avCret, const TBagt& bag);
  void MakeMine2(IBagOwner& avCret, const TBagt& bag);
  void OnMakeMine(IBagOwner& avCret);
  bool CanMakeMine(IBagOwner& avCret);
  // Ends the rests that are over (the world thread's tick).
  void Run();

  // The ore names of one roll (exposed for the roll tables).
  static std::string MineOreName(std::int32_t roll);
  static std::string Mine2OreName(std::int32_t roll);
  static std::int32_t RandomDrua();

  std::size_t NodeCount() const;

 private:
  void GiveOre(IBagOwner& avCret, const std::string& name);

  mutable std::mutex m_Lock;
  std::vector<TPileStoneNode> FPileStoneList;
};

// The process's manager (created at the service start), or nullptr.
TPileStoneMgr* PileStoneMgr();
void SetPileStoneMgr(TPileStoneMgr* m);

}  // namespace quarn
