#pragma once
// The 77-byte spell record shown to viewers with RM_SPELL: the caster's id
// (short text of 50), its direction, the magic id, the effect, the target
// cell, the spell type, the script effect and the action id, packed
// little-endian and carried in the 6-bit text coding.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quarn {

inline constexpr std::size_t kCharMagicSpellSize = 77;

struct TCharMagicSpell {
  std::string sUserID;  // at most 50 bytes are kept
  std::uint8_t btDir = 0;
  std::int32_t wMagicId = 0;
  std::uint8_t btEffect = 0;
  std::int32_t nTargetX = 0, nTargetY = 0;
  std::int32_t nSpellType = 0, nScriptEffect = 0, nActionId = 0;
};

// The record's 77 bytes.
void PackCharMagicSpell(const TCharMagicSpell& s, unsigned char (&out)[kCharMagicSpellSize]);
// The record in the 6-bit text coding.
std::string EncodeCharMagicSpell(const TCharMagicSpell& s);

}  // namespace quarn
