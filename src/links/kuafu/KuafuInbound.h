#pragma once
// What the cross server sends a home server, handled on the link's receive
// worker: the dispatch of one frame by its ident, the data frames for a
// travelling player's client (ProcessMakeSocketStr: most go to the client,
// the cross server's reports are taken out and queued to the player) and
// the refresh messages fanned out to the local gates (ProcessRefMsg).
//
// Player fields are never written here: what changes a player is queued to
// its own thread (the rows of InstallKuafuPlayerRows handle it there).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class TKuaFu;
class TPlayObject;
struct TKuafuLinkEnv;

// The player's own messages of the link, queued by the receive worker and
// handled on the player's thread. Inside the object range: a client's
// message never carries them (the user engine drops such idents).
inline constexpr std::int32_t RM_KUAFU_SENDLOGIN = 39901;   // the user index came: send the record
inline constexpr std::int32_t RM_KUAFU_NOTICE = 39902;      // the notice page: complete the start
inline constexpr std::int32_t RM_KUAFU_PKPOINT = 39903;     // 50004
inline constexpr std::int32_t RM_KUAFU_ATTACKMODE = 39904;  // 50005
inline constexpr std::int32_t RM_KUAFU_FIGHTFLAG = 39905;   // 50006
inline constexpr std::int32_t RM_KUAFU_MAGICTRAIN = 39906;  // 50009
inline constexpr std::int32_t RM_KUAFU_POSITION = 39907;    // 50010
inline constexpr std::int32_t RM_KUAFU_REALIVE = 39908;     // 50014
inline constexpr std::int32_t RM_KUAFU_KILLER = 39909;      // 50020

// The first 48 characters of a refresh body: a coded message head.
inline constexpr std::size_t kKuafuRefHeadChars = 48;

// One frame as the receive worker splits it: the header, the body bytes
// (|nLength| of them) and the signed length.
void KuafuDispatchFrame(TKuaFu& link, const TMsgHeader& head, const std::uint8_t* body, std::size_t len);

// Ident 5: nMsgLen is the frame's signed length (negative: plain text).
void ProcessMakeSocketStr(TKuaFu& link, std::int32_t nSocket, std::int32_t nIndex, const std::uint8_t* Buffer,
                          std::int32_t nMsgLen);
// Ident 23: the body closed by a zero byte, nMsgLen counting it. Answers
// the number of frames queued to local gates.
int ProcessRefMsg(const TKuafuLinkEnv& env, const std::uint8_t* Buffer, std::int32_t nMsgLen);

// Registers the player's rows of the RM_KUAFU_ idents (once per process).
void InstallKuafuPlayerRows();

// The JSON of the client's answer to the notice page (guild, group and
// client settings), built on the player's thread.
std::string KuafuNoticeJson(TPlayObject& p);

}  // namespace quarn
