#pragma once
// The special rings a player wears: the resurrection ring (revival of a
// dead player, its cool-down, the ring's wear, the cool-down shown to the
// client with SM_SPRINGCD) and the protection ring (part of each hit is
// paid from MP). No fields; the one instance is g_SpRingMagic.
//
// Threads: every routine runs on the world thread of the player's map.
#include <cstdint>

namespace quarn {

class TBaseObject;

// The resurrection ring's id, and the id of a revival held back by an
// attacker's resistance in SM_SPRINGCD.
inline constexpr std::int32_t kRingResurrection = 118;
inline constexpr std::int32_t kRingReliveResist = 119;

class TSpRingMagic {
 public:
  // Milliseconds of the ring's cool-down left; 0 when ready.
  std::int64_t GetCoolTime(TBaseObject* avPlayer, std::int32_t avRingID) const;
  // The same in seconds, rounded.
  std::int64_t GetRingCD(TBaseObject* avPlayer, std::int32_t avRingID) const;
  // Records a use of the ring; with avInit only makes sure it has a record.
  void UpdateUseCoolTime(TBaseObject* avPlayer, std::int32_t avRingID, bool avInit) const;
  void UpgradeSpecialRing(TBaseObject* avPlayer, std::int32_t avID) const;
  void DecRingDura(TBaseObject* avPlayer, std::int32_t avRingId) const;
  void AfterUseRing(TBaseObject* avPlayer, std::int32_t avRingID) const;
  // Revives a dead player by the resurrection ring; true when it did.
  bool RingMagicRelive(TBaseObject* avPlayer) const;
  void SendReliveResisTime(TBaseObject* avPlayer, std::int32_t aTime) const;
  // The part of a hit that reaches HP.
  std::int64_t RingMagicProtect(TBaseObject* avPlayer, TBaseObject* Attacker, std::int64_t avDamage) const;
};

extern const TSpRingMagic g_SpRingMagic;

}  // namespace quarn
