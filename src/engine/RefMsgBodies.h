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

// The per-viewer kinds that each viewer builds from the sender's state on
// the world thread (name plate, icons, title). One record of such a kind
// is handed to all its viewers at once, by one task on the sender's world
// thread.
bool RefBuiltFromSenderState(std::int32_t wIdent);

// Runs deliver(ctx), which hands one record to all its viewers on the
// sender's own thread. The creature core registers a wrapper that shares
// the sender's description among the viewers meanwhile; without one,
// deliver runs as it is.
using TRefViewersScope = void (*)(IMsgObject& sender, void (*deliver)(void* ctx), void* ctx);
void SetRefViewersScope(TRefViewersScope fn);
void RunInRefViewersScope(IMsgObject& sender, void (*deliver)(void* ctx), void* ctx);

// Compact JSON text of a string value (quotes included).
std::string JsonQuote(const std::string& utf8);

}  // namespace quarn
