// The socket output of TMsgManage: client frames to the owner's gate.
#include <exception>

#include "engine/GateOutput.h"
#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "foundation/Log.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"

namespace quarn {

void TMsgManage::SendFrame(std::string&& frame) {
  IGateOutput* out = GateOutput();
  if (out) out->AddGateBuffer(m_nGateIdx.load(std::memory_order_relaxed), std::move(frame));
}

bool TMsgManage::SocketOwnerReady(bool offlineDrops) {
  if (m_nSocket.load(std::memory_order_relaxed) < 0 || m_baseObj == nullptr || !m_baseObj->MsgIsPlayer())
    return false;
  if (m_baseObj->MsgIsDummy() || (offlineDrops && m_baseObj->MsgOffLinePlay())) {
    m_nSocket.store(-1, std::memory_order_relaxed);
    return false;
  }
  return true;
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

void TMsgManage::SendSocket(const TDefaultMessage* DefMsg, std::string_view sMsg, int isZib) {
  try {
    if (!SocketOwnerReady(false)) return;
    const std::int32_t nSocket = m_nSocket.load(std::memory_order_relaxed);
    const std::int32_t nGSocketIdx = m_nGSocketIdx.load(std::memory_order_relaxed);
    if (DefMsg) {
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
  try {
    if (!SocketOwnerReady(true) || DefMsg == nullptr) return;
    TDefaultMessage head = *DefMsg;
    if (!buff) nLen = 0;
    head.nLength = static_cast<std::int32_t>(nLen);
    head.nIsZlib = 0;
    const std::string_view body(reinterpret_cast<const char*>(buff.get()), nLen);
    SendFrame(MakeClientFrame(m_nSocket.load(std::memory_order_relaxed),
                              m_nGSocketIdx.load(std::memory_order_relaxed), head, body, true));
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::SendSocket..", e);
  }
}

void TMsgManage::SendBuff(const TDefaultMessage* DefMsg, const void* buff, int nLenth) {
  try {
    if (DefMsg == nullptr) return;
    const std::int32_t nSocket = m_nSocket.load(std::memory_order_relaxed);
    const std::int32_t nGSocketIdx = m_nGSocketIdx.load(std::memory_order_relaxed);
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
