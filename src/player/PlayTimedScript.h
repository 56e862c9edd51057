#pragma once
// What NPC scripts leave on the player to happen later, and the player's
// answers to it: the ten delayed-jump slots (DELAYGOTOW), the timed notice
// (SENDDELAYMSG), the progress bar (SHOWPROGRESSBARDLG), the delayed label
// with a subject creature (RM_DELAYMSGGOTO), the look-at panel
// (CM_QUERYUSERSTATE) and the loading values onlookers are told of
// (RM_Setloading, RM_Updataloading). The fields live in TPlayScriptFields.
#include <cstdint>
#include <string>

#include "foundation/Clock.h"

namespace quarn {

class TPlayObject;
class IWorldNpc;
class TBaseObject;

// The least delay of a delayed label message, in milliseconds.
inline constexpr std::uint32_t kDelayMsgGotoMinMs = 10;

// The body of a moving line (SM_SYSMESSAGE Type 5): colours, screen row,
// repeat count and text, in the client's key order.
std::string MoveMsgBody(std::int64_t fColor, std::int64_t bColor, std::int64_t y, std::int64_t count,
                        const std::string& text);
// Line notices that begin with "<" move across the screen: in the
// line-notice colour, no background colour, row 0, once.
inline constexpr std::int64_t kLineNoticeMoveBColor = -1;
inline constexpr std::int64_t kLineNoticeMoveRow = 0;
inline constexpr std::int64_t kLineNoticeMoveCount = 1;

// Registers the rows and run steps (start-up; once).
void InstallPlayerTimedScriptRows();

// Arms slot 0..9 (false: no such slot); an armed slot is overwritten.
bool ArmDelayGotoSlot(TPlayObject& p, std::int32_t slot, Tick due, const std::string& label, IWorldNpc* npc);
// The run steps (tests call them): due delayed jumps, the timed notice's
// expiry, the progress bar's completion or break-off.
void RunDelayGotoSlots(TPlayObject& p, Tick now);
void RunTimeMsg(TPlayObject& p, Tick now);
void RunProgressBar(TPlayObject& p);
// The earliest tick at which one of these steps has work (for the pass's
// due gate); `now` while a progress bar runs.
Tick TimedScriptDue(const TPlayObject& p, Tick now);

// The delay of a delayed label message: at least 10 ms.
std::uint32_t DelayMsgGotoDelayMs(std::int64_t delayMs);
// Queues RM_DELAYMSGGOTO to the player, due after max(delayMs, 10) ms: the
// NPC's label runs with the player's current subject creature as subject.
void QueueDelayMsgGoto(TPlayObject& p, TBaseObject* sender, IWorldNpc* npc, std::int64_t delayMs,
                       const std::string& label);

// The look-at panel of the online character with that user id, sent to
// the viewer as SM_SENDUSERSTATE (751): recog the target's object number,
// param the panel, the body the target's description record. Nothing when the character is not online.
void ClientQueryUserState(TPlayObject& viewer, const std::string& sUserID, std::int32_t panel);

}  // namespace quarn
