/*
 * Serialises gate headers, client message heads and bodies into contiguous strings, and reads a
 * client message back out of a frame body. The client builders all end in MakeClientFrameInto,
 * while MakeGateFrame goes through Join. Lengths are checked before any output is written, and a
 * body that is too large throws std::length_error.
 */
#include "foundation/wire/Frames.h"

#include <climits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/TextCoding.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"

namespace quarn {
namespace {

std::int32_t BodyLength(std::size_t n, std::size_t extra = 0) {
  // Subtracting from the limit avoids overflow in n + extra. The 64 bytes held back leave room for
  // the 20-byte header, so the size of the whole frame also fits 32 bits.
  if (n > static_cast<std::size_t>(INT32_MAX) - 64 - extra) throw std::length_error("frame body too large");
  return static_cast<std::int32_t>(n + extra);
}

template <class THead>
std::string Join(const THead& h, std::string_view a, std::string_view b = {}, bool zero = false) {
  std::string out;
  out.reserve(sizeof(THead) + a.size() + b.size() + 1);
  out.resize(sizeof(THead));
  StoreHead(out.data(), h);
  out.append(a);
  out.append(b);
  if (zero) out.push_back('\0');
  return out;
}

}  // namespace

std::string MakeClientFrame(std::int32_t nSocket, std::int32_t wGSocketIdx, const TDefaultMessage& msg,
                            std::string_view body, bool zero) {
  std::string out;
  MakeClientFrameInto(out, nSocket, wGSocketIdx, msg, body, zero);
  return out;
}

// body must not point into out, which is cleared before body is appended. If the length check
// throws, out still has its old contents.
void MakeClientFrameInto(std::string& out, std::int32_t nSocket, std::int32_t wGSocketIdx, const TDefaultMessage& msg,
                         std::string_view body, bool zero) {
  TMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.nSocket = nSocket;
  h.wGSocketIdx = wGSocketIdx;
  h.wIdent = static_cast<std::uint16_t>(GM_DATA);
  h.wUserListIndex = 0;
  h.nLength = BodyLength(body.size(), sizeof(TDefaultMessage) + (zero ? 1 : 0));
  // The message head goes through a stack copy (every client frame passes
  // here: a heap string for 36 bytes cost each one an allocation).
  char headBytes[sizeof(TDefaultMessage)] = {};
  StoreHead(headBytes, msg);
  out.clear();
  out.reserve(sizeof(TMsgHeader) + sizeof headBytes + body.size() + 1);
  out.resize(sizeof(TMsgHeader));
  StoreHead(out.data(), h);
  out.append(headBytes, sizeof headBytes);
  out.append(body);
  if (zero) out.push_back('\0');
}

std::string MakeClientDataFrame(std::int32_t nSocket, std::int32_t wGSocketIdx, TDefaultMessage msg,
                                std::string_view body, bool zlib) {
  if (body.empty()) {
    msg.nLength = 0;
    msg.nIsZlib = 0;
    return MakeClientFrame(nSocket, wGSocketIdx, msg, {}, false);
  }
  // The head does not count the closing zero byte, but the header does. A 10-byte body gives 10
  // here and 36 + 10 + 1 = 47 in the header, 67 bytes in all.
  msg.nLength = BodyLength(body.size());
  msg.nIsZlib = zlib ? 1 : 0;
  return MakeClientFrame(nSocket, wGSocketIdx, msg, body, true);
}

std::string MakeGateFrame(std::uint16_t wIdent, std::int32_t nSocket, std::int32_t wGSocketIdx,
                          std::uint16_t wUserListIndex, std::string_view body) {
  TMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.nSocket = nSocket;
  h.wGSocketIdx = wGSocketIdx;
  h.wIdent = wIdent;
  h.wUserListIndex = wUserListIndex;
  h.nLength = BodyLength(body.size());
  return Join(h, body);
}

// body is a view into frameBody and lives no longer than it. When the length test fails, msg has
// already been overwritten but body is empty.
bool ReadClientMessage(const void* frameBody, std::size_t len, TDefaultMessage& msg, std::string_view& body) {
  body = {};
  if (!frameBody || len < sizeof(TDefaultMessage)) return false;
  msg = LoadHead<TDefaultMessage>(frameBody);
  const std::size_t left = len - sizeof(TDefaultMessage);
  // The sign is tested first, since a negative length cast to size_t would become huge. With len
  // 47, left is 11, so nLength 10 passes and the closing zero stays outside body.
  if (msg.nLength < 0 || static_cast<std::size_t>(msg.nLength) > left) return false;
  body = std::string_view(static_cast<const char*>(frameBody) + sizeof(TDefaultMessage),
                          static_cast<std::size_t>(msg.nLength));
  return true;
}

}  // namespace quarn
