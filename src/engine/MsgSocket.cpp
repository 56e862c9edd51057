// The socket output of TMsgManage: client frames to the owner's gate.
#include <cstring>
#include <exception>

#include "engine/GateOutput.h"
#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "foundation/Log.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"

namespace quarn {
namespace {

// Header, head, body and (when zero) one zero byte; header nLength counts
// everything after the header.
std::string BuildDataFrame(std::int32_t nSocket, std::int32_t nGSocketIdx, const TDefaultMessage& head,
                           const void* body, std::size_t bodyLen, bool zero) {
  TMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.nSocket = nSocket;
  h.wGSocketIdx = nGSocketIdx;
  h.wIdent = static_cast<std::uint16_t>(GM_DATA);
  h.wUserListIndex = 0;
  const std::size_t total = sizeof(TDefaultMessage) + bodyLen + (zero ? 1 : 0);
  h.nLength = static_cast<std::int32_t>(total);
  std::string out(sizeof(TMsgHeader) + total, '\0');
  StoreHead(out.data(), h);
  StoreHead(out.data() + sizeof(TMsgHeader), head);
  if (bodyLen) std::memcpy(out.data() + sizeof(TMsgHeader) + sizeof(TDefaultMessage), body, bodyLen);
  return out;
}

}  // namespace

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
      TDefaultMessage head = *DefMsg;
      if (!sMsg.empty()) {
        head.nLength = static_cast<std::int32_t>(sMsg.size());
        head.nIsZlib = isZib == 1 ? 1 : 0;
        SendFrame(BuildDataFrame(nSocket, nGSocketIdx, head, sMsg.data(), sMsg.size(), true));
      } else {
        head.nLength = 0;
        head.nIsZlib = 0;
        SendFrame(BuildDataFrame(nSocket, nGSocketIdx, head, nullptr, 0, false));
      }
    } else if (!sMsg.empty()) {
      std::string body = EncodeBuffer(sMsg.data(), sMsg.size());
      TDefaultMessage head = MakeDefaultMsg(1, 0, 0, 0, 0);
      head.nLength = static_cast<std::int32_t>(body.size());
      head.nIsZlib = 0;
      SendFrame(BuildDataFrame(nSocket, nGSocketIdx, head, body.data(), body.size(), true));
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
    head.nLength = static_cast<std::int32_t>(nLen);
    head.nIsZlib = 0;
    SendFrame(BuildDataFrame(m_nSocket.load(std::memory_order_relaxed), m_nGSocketIdx.load(std::memory_order_relaxed),
                             head, buff.get(), buff ? nLen : 0, true));
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TPlayObject::SendSocket..", e);
  }
}

void TMsgManage::SendBuff(const TDefaultMessage* DefMsg, const void* buff, int nLenth) {
  try {
    if (DefMsg == nullptr) return;
    TDefaultMessage head = *DefMsg;
    const std::int32_t nSocket = m_nSocket.load(std::memory_order_relaxed);
    const std::int32_t nGSocketIdx = m_nGSocketIdx.load(std::memory_order_relaxed);
    if (nLenth < 1 || buff == nullptr) {
      head.nLength = 0;
      head.nIsZlib = 0;
      SendFrame(BuildDataFrame(nSocket, nGSocketIdx, head, nullptr, 0, false));
    } else {
      SendFrame(BuildDataFrame(nSocket, nGSocketIdx, head, buff, static_cast<std::size_t>(nLenth), false));
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TMsgManage.SendBuff Error ", e);
  }
}

}  // namespace quarn
