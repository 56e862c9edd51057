// The socket output of TMsgManage: client frames to the owner's gate.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "engine/GateOutput.h"
#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "engine/RecordFrame.h"
#include "foundation/Log.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"

namespace quarn {

namespace {

// Last step for frames that are handed over whole. With no gate output installed the frame is
// dropped without a log line.
void MsgSocketSendFrame(TMsgManage& q, std::string&& frame) {
  IGateOutput* out = GateOutput();
  if (out) out->AddGateBuffer(q.m_nGateIdx.load(std::memory_order_relaxed), std::move(frame));
}

// Not a pure test: for a dummy, or an off-line player when offlineDrops is set, it also stores -1
// in m_nSocket. Later calls then stop at the first condition, until a new socket number of 0 or
// more is stored.
bool MsgSocketOwnerReady(TMsgManage& q, bool offlineDrops) {
  IMsgObject* owner = q.Owner();
  if (q.m_nSocket.load(std::memory_order_relaxed) < 0 || owner == nullptr || !owner->MsgIsPlayer()) return false;
  if (owner->MsgIsDummy() || (offlineDrops && owner->MsgOffLinePlay())) {
    q.m_nSocket.store(-1, std::memory_order_relaxed);
    return false;
  }
  return true;
}

}  // namespace

void TMsgManage::SendFrame(std::string&& frame) { MsgSocketSendFrame(*this, std::move(frame)); }

bool TMsgManage::SocketOwnerReady(bool offlineDrops) { return MsgSocketOwnerReady(*this, offlineDrops); }

// Builds a frame without sending it; an empty result means there is nothing to send, because the
// owner is not ready or building threw. head is a copy, so setting nLength and nIsZlib leaves the
// caller's header as it was: 10 body bytes give nLength 10.
std::string OwnRecordFrame(TMsgManage& q, TDefaultMessage head, std::string_view bytes, std::size_t* bodyAt) {
  try {
    if (!MsgSocketOwnerReady(q, true)) return {};
    head.nLength = static_cast<std::int32_t>(bytes.size());
    head.nIsZlib = 0;
    // The body starts right behind the two headers, so a caller can find it inside the finished
    // frame.
    if (bodyAt) *bodyAt = sizeof(TMsgHeader) + sizeof(TDefaultMessage);
    return MakeClientFrame(q.m_nSocket.load(std::memory_order_relaxed),
                           q.m_nGSocketIdx.load(std::memory_order_relaxed), head, bytes, true);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::SendSocket..", e);
    return {};
  }
}

// Accepts the result of OwnRecordFrame directly, since the empty string it gives on failure is
// skipped here.
void SendOwnRecordFrame(TMsgManage& q, std::string&& frame) {
  if (!frame.empty()) MsgSocketSendFrame(q, std::move(frame));
}

// Like OwnRecordFrame, but builds into the caller's string and reports failure as false. bodyAt is
// written only on success, so it must not be read after false.
bool OwnRecordFrameInto(TMsgManage& q, TDefaultMessage head, std::string_view bytes, std::string& frame,
                        std::size_t* bodyAt) {
  try {
    if (!MsgSocketOwnerReady(q, true)) return false;
    head.nLength = static_cast<std::int32_t>(bytes.size());
    head.nIsZlib = 0;
    MakeClientFrameInto(frame, q.m_nSocket.load(std::memory_order_relaxed),
                        q.m_nGSocketIdx.load(std::memory_order_relaxed), head, bytes, true);
    if (bodyAt) *bodyAt = sizeof(TMsgHeader) + sizeof(TDefaultMessage);
    return true;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::SendSocket..", e);
    return false;
  }
}

// Takes a view instead of ownership: the caller keeps its frame string and can use it again for
// the next record.
void SendOwnRecordBytes(TMsgManage& q, std::string_view frame) {
  if (frame.empty()) return;
  IGateOutput* out = GateOutput();
  if (out) out->AddGateBytes(q.m_nGateIdx.load(std::memory_order_relaxed), frame);
}

void TMsgManage::SendDefMessage(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                                std::int64_t nSeries, std::string_view sMsg) {
  // Nobody to send to: the body is not coded only to be dropped.
  if (!SocketOwnerReady(false)) return;
  TDefaultMessage head = MakeDefaultMsg(wIdent, nRecog, nParam, nTag, nSeries);
  if (!sMsg.empty()) {
    std::string body = EncodeString(sMsg);
    SendSocket(&head, body, 0);
  } else {
    SendSocket(&head, std::string_view{}, 0);
  }
}

// With a header, sMsg goes out as given, so a text must already be coded. Without one, a non-empty
// text is coded here and sent under a default header with ident 1; if both are missing, nothing is
// sent.
void TMsgManage::SendSocket(const TDefaultMessage* DefMsg, std::string_view sMsg, int isZib) {
  try {
    if (!SocketOwnerReady(false)) return;
    const std::int32_t nSocket = m_nSocket.load(std::memory_order_relaxed);
    const std::int32_t nGSocketIdx = m_nGSocketIdx.load(std::memory_order_relaxed);
    if (DefMsg) {
      // Only the value 1 marks the body as packed; any other isZib counts as plain.
      SendFrame(MakeClientDataFrame(nSocket, nGSocketIdx, *DefMsg, sMsg, isZib == 1));
    } else if (!sMsg.empty()) {
      SendFrame(MakeClientDataFrame(nSocket, nGSocketIdx, MakeDefaultMsg(1, 0, 0, 0, 0), EncodeString(sMsg)));
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::SendSocket..", e);
  }
}

void TMsgManage::SendSocket(const TDefaultMessage* DefMsg, std::unique_ptr<std::uint8_t[]> buff, std::size_t nLen,
                            int /*isZib*/) {
  if (DefMsg == nullptr) return;
  // A null buffer counts as an empty body whatever nLen says, so the view never spans memory that
  // is not there.
  if (!buff) nLen = 0;
  const std::string_view body(reinterpret_cast<const char*>(buff.get()), nLen);
  // This path passes through the off-line check, so unlike the text form it drops the socket of an
  // off-line player.
  SendOwnRecordFrame(*this, OwnRecordFrame(*this, *DefMsg, body, nullptr));
}

void TMsgManage::SendBuff(const TDefaultMessage* DefMsg, const void* buff, int nLenth) {
  try {
    if (DefMsg == nullptr) return;
    const std::int32_t nSocket = m_nSocket.load(std::memory_order_relaxed);
    const std::int32_t nGSocketIdx = m_nGSocketIdx.load(std::memory_order_relaxed);
    // A zero or negative length must be caught before the cast to size_t below, where -1 would
    // become a huge size; the header is then sent alone.
    if (nLenth < 1 || buff == nullptr) {
      SendFrame(MakeClientDataFrame(nSocket, nGSocketIdx, *DefMsg));
    } else {
      const std::string_view body(static_cast<const char*>(buff), static_cast<std::size_t>(nLenth));
      SendFrame(MakeClientFrame(nSocket, nGSocketIdx, *DefMsg, body, false));
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TMsgManage.SendBuff Error ", e);
  }
}

}  // namespace quarn
