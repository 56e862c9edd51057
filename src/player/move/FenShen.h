#pragma once
// TFS_Monster: the least player-shaped clone of a player (the separation
// and mirror clones). It copies its caster's abilities and looks, runs in
// its map's monster run with the creature core's step only (timers,
// recovery; no client, no saves, no fighting mind of its own yet) and
// vanishes at m_DisappearTime.
//
// Threads: the world thread of its map.
#include <cstdint>

#include "foundation/Clock.h"
#include "player/PlayObject.h"

namespace quarn {

class TFS_Monster final : public TPlayObject {
 public:
  TFS_Monster();

  bool IsFenShen() const override { return true; }
  // The creature's own step only (timers, recovery, vanishing).
  void Run() override;
  // Keeps the copied abilities: the clone has no body, bag or script values.
  void RecalcAbilitys(bool boFlag = false) override;

  // Copies the caster's abilities and looks (the stone type is kept).
  void MonGetAbilityEX(TPlayObject& player, std::uint8_t btStoneType);
  // Scales the copied attack powers to `rate` percent (0 or less: unchanged).
  void CalcAbils(std::int32_t rate);

  std::int32_t m_nfromMagicID = 0;
  std::uint8_t m_btStoneType = 0;
  bool m_CanMove = true;
  std::int32_t m_SpellCD = 0;
  Tick m_dwSpellTick = 0;
};

struct TFenShenSpec;

// The player's clones that still live; vanished ones leave m_MyFenshen.
std::int32_t LiveFenShens(TPlayObject& p);
// Makes a clone of p as `spec` says, places it on p's map, starts it in the
// map's monster run and adds it to p's list; nullptr when it found no place.
TBaseObject* MakeClone(TPlayObject& p, const TFenShenSpec& spec);

}  // namespace quarn
