#pragma once
// What other world threads may know of an online player: a copy of his
// name, level, place, guild, group state and what the group bonus pass
// reads (life, bonus tier) that his own thread publishes (each pass of his
// run, and at once when his group state changes). On his own thread his
// fields are read directly; elsewhere only this copy.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;
class TEnvirnoment;

struct TSocialCard {
  std::string sName;
  std::int32_t nJob = 0;
  std::int32_t nSex = 0;
  std::int32_t nLevel = 0;
  const TEnvirnoment* Envir = nullptr;  // compared only, never read through
  std::string sMapDesc;
  std::int32_t nX = 0;
  std::int32_t nY = 0;
  std::string sGuildName;
  bool boOfflineGroup = false;  // left the world while staying in his group
  bool boLive = false;          // neither dead nor gone
  std::int32_t nGroupTier = 0;  // the group bonus tier he has
  bool operator==(const TSocialCard&) const = default;
};

// What the group bonus pass reads of a member, without his texts: his
// place, job, life and bonus tier.
struct TSocialSpot {
  const TEnvirnoment* Envir = nullptr;  // compared only, never read through
  std::int32_t nX = 0;
  std::int32_t nY = 0;
  std::int32_t nJob = 0;
  bool boLive = false;
  std::int32_t nGroupTier = 0;
};

// On the player's thread: his card as it stands, published for the others.
void PublishSocialCard(TPlayObject& p);
// His card: his own fields on his thread, else what his thread last
// published. Nothing published yet: his name and the 30 s summary's level,
// job, sex and guild, no place, and false.
bool SocialCardOf(const TPlayObject& p, TSocialCard& out);
// His spot: his own fields on his thread, else the published card's (read
// in place: no text is copied). Nothing published yet: no place, not
// alive, and false.
bool SocialSpotOf(const TPlayObject& p, TSocialSpot& out);
// Whether he left the world while staying in his group (see above).
bool SocialOfflineInGroup(const TPlayObject& p);
// The run step that publishes the card (once; the group rows install it).
void InstallSocialCardStep();

}  // namespace quarn
