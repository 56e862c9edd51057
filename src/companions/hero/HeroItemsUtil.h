#pragma once
// What the hero's item units share: result codes, texts, log idents and
// the steps that several handlers take.
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

class THeroObject;
class TItem;
class TPlayObject;
class TUserItem;

// Result codes of the hero's item handlers.
inline constexpr std::int32_t kHeroCodeOk = 1, kHeroCodeRefused = 0, kHeroCodeBad = -1, kHeroCodeEmpty = -2,
                              kHeroCodeLocked = -4, kHeroCodeBagFull = -5;

inline constexpr const char* kHeroBagFullLine = "背包已经满，无法携带更多东西！";

// Item log idents of the hero's items.
inline constexpr std::int32_t LOG_HEROTOHUM = 3138;
inline constexpr std::int32_t LOG_HUMTOHERO = 3139;

// A living hero whose master is a player: the handlers answer only then.
bool HeroAnswers(THeroObject& h);
// Stores an item in the hero's bag with its bookkeeping, message and
// "@AddHeroBag"; false (the item still the caller's) when the bag refuses.
bool HeroStoreInBag(THeroObject& h, std::unique_ptr<TUserItem>& item);
// The take bookkeeping the take-on and take-off labels read.
void HeroSetTake(TPlayObject& p, const std::string& sName, std::int32_t slot, const std::string& sMakeIndex,
                 std::int32_t nColor);
void HeroClearTake(TPlayObject& p);
// The looks of a changed slot (boTakeOff: the part shows nothing).
void HeroWearLooks(THeroObject& h, std::int32_t slot, bool boTakeOff, bool shieldChanged);
// One item log record (the master as actor) when the definition asks for it.
void HeroLogItem(THeroObject& h, std::int32_t nIdent, const TUserItem& item, const TItem& std,
                 const std::string& sLabel);

}  // namespace quarn
