#pragma once
// The client message an area message turns into (one head and body for
// every viewer), and the kinds each viewing player builds itself.
#include <cstdint>
#include <string>

#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class IMsgObject;
struct TMsgLook;
struct TProcessMessage;
struct TEngineLinkSettings;

// THPRcd: the body of SM_STRUCK, 158 bytes, little-endian, no padding.
inline constexpr std::size_t kHPRcdSize = 158;
std::string BuildHPRcd(const IMsgObject& sender, const TMsgLook& look, std::int64_t nType, std::int64_t wParam);

// The kinds whose body shows the sender's look (hit points, mana, level,
// shield, place, last hitter): the poster takes it with the record, on the
// sender's thread.
bool RefMsgNeedsLook(std::int32_t wIdent);

// Fills head and body (wire bytes, coded where the kind codes them) for
// the kinds that send one frame to all viewers; false for the kinds that
// each viewer handles itself (DeliverToViewer).
// `look` is the sender's look taken when the record was posted; without
// it the sender is asked.
bool BuildRefClientMsg(const TProcessMessage& msg, const IMsgObject& sender, const TEngineLinkSettings& cfg,
                       TDefaultMessage& head, std::string& body, const TMsgLook* look = nullptr);

// A per-viewer kind for one valid viewer; `look` as for BuildRefClientMsg.
void DeliverToViewer(const TProcessMessage& msg, IMsgObject& viewer, const TMsgLook* look = nullptr);

// Compact JSON text of a string value (quotes included).
std::string JsonQuote(const std::string& utf8);

}  // namespace quarn
