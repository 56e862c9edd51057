#pragma once
// Texts and fixed rules of the wear and use handlers, and the hooks other
// areas install for them (guild, castle, marriage ring, potion cool-downs).
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;

// Global texts (their start values).
inline constexpr const char* sWearNotOfWoMan = "这是男装.";
inline constexpr const char* sWearNotOfMan = "这是女装.";
inline constexpr const char* sHandWeightNot = "腕力不够.";
inline constexpr const char* sWearWeightNot = "负重力不够.";
inline constexpr const char* g_sCanotTakeOffItem = "无法取下物品.";
inline constexpr const char* g_sCanotUseItemMsg = "当前无法进行此操作！！！";
inline constexpr const char* sCanotUseDrugOnThisMap = "此地图不允许使用任何药品.";

// The log text of a bag entry removed whole.
inline constexpr const char* kUseDelLog = "11唯一ID删除";

// Slot numbers the client may name (0..U_MAXITEMCOUNT); anything above is
// refused before any check reads the slot.
inline constexpr std::int32_t kTakeSlotMax = 150;
// A repeat count from the client is held to this many runs.
inline constexpr std::int32_t kUseRepeatMax = 1000;
// A box whose roll yields boxes opens them only this deep.
inline constexpr std::int32_t kBoxNestMax = 8;

// Item property 19: players may not use or wear the item.
inline constexpr std::int32_t kPropNoPlayerUse = 19;

// Take-on result codes.
inline constexpr std::int32_t kTakeOnRefused = 0, kTakeOnNotFit = -1, kTakeOnLocked = -4;
// Take-off codes (kept internally; the failure message carries none).
inline constexpr std::int32_t kTakeOffBadSlot = -1, kTakeOffEmpty = -2, kTakeOffLocked = -4, kTakeOffBagFull = -5,
                              kTakeOffRing = -6;

// What the wear and use handlers ask of the guild, castle and marriage
// subsystems; installed by them. Without an installation the answers are
// "no" (one log line).
struct TPlayUseSocial {
  bool (*IsGuildMaster)(TPlayObject& p) = nullptr;
  // The player's guild holds the castle (TUserCastle.IsMember).
  bool (*GuildHoldsCastle)(TPlayObject& p) = nullptr;
  // The wedding-ring guard (TMarrayMgr.CheckRingL) of a slot.
  bool (*CheckRingL)(TPlayObject& p, std::int32_t nSlot) = nullptr;
  // The castle's home map and position (false: no castle).
  bool (*CastleHome)(TPlayObject& p, std::string& sMap, std::int32_t& nX, std::int32_t& nY) = nullptr;
};
void SetPlayUseSocial(const TPlayUseSocial& s);
const TPlayUseSocial& PlayUseSocial();

// What the use handlers ask of the player's buff table (the spell
// subsystem's TBuff); installed at start-up. Without it no item is banned
// by a buff and status consumables fail (one log line).
struct TPlayUseBuffs {
  // The definition indexes the running buffs forbid ("#"-separated).
  std::string (*NoItems)(TPlayObject& p) = nullptr;
  // TBuff.AddStatusBuff(id, status, seconds, {value}).
  bool (*AddStatusBuff)(TPlayObject& p, std::int32_t nId, std::int32_t nStatus, std::int32_t nSeconds,
                        std::int64_t nValue) = nullptr;
  // The passive recovery skill's bonus (TMagicManager.RecuperateQi).
  std::int64_t (*RecuperateQi)(TPlayObject& p) = nullptr;
};
void SetPlayUseBuffs(const TPlayUseBuffs& b);
const TPlayUseBuffs& PlayUseBuffs();

// The potion cool-down groups of the player directory's shared record
// (IsYPInCD): true while the group cools down, else starts it for nTime ms.
// Installed by the player directory; without it potions never cool down.
using TPotionCoolDown = bool (*)(TPlayObject& p, std::int32_t nGroup, std::int32_t nTime);
void SetPotionCoolDown(TPotionCoolDown fn);
TPotionCoolDown PotionCoolDown();

}  // namespace quarn
