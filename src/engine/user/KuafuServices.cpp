/*
 * Carries cross-server traffic between the network side and the players. On the cross server,
 * AddKuafuData unpacks a visitor's record for the login queue, and SysKuafuMsg answers or relays
 * what the home servers send. On a home server, SendKuafuSysMsg takes the replies; a value answer
 * goes on to SetKfValToServer, which stores it and then posts the request's number to a world
 * thread. The callables in m_Links are each tested before use, so an unset one drops the work.
 * Loops over players run on a copied list.
 */
#include "engine/user/KuafuServices.h"

#include <cstring>
#include <exception>

#include "engine/gate/CappedInflate.h"
#include "engine/user/EnginePlayer.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/KuaFuSynVal.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

namespace {

// Casts sideways between two interfaces of the same player object; nullptr when the player's class
// does not implement IKuafuPlayer, so callers must test the result.
IKuafuPlayer* AsKuafu(IEnginePlayer* p) { return p ? dynamic_cast<IKuafuPlayer*>(p) : nullptr; }

// Decodes a six-bit body into a zeroed record of its raw size.
template <class R>
bool DecodeRecord(std::string_view coded, R& rec) {
  // Starts zeroed, so bytes the decoder does not fill reach FromBytes as zeros and not as stack
  // contents.
  char raw[sizeof(R) + 1] = {};
  DecodeBuffer(coded, raw, sizeof raw);
  return rec.FromBytes(std::string_view(raw, sizeof(R)));
}

bool DecodeKuafuMsg(std::string_view coded, TKuafuMsg& m) {
  char raw[sizeof(TKuafuMsg) + 1] = {};
  DecodeBuffer(coded, raw, sizeof raw);
  std::memcpy(&m, raw, sizeof(TKuafuMsg));
  // The raw copy brings in the texts' length fields unchecked, so they are tested before anything
  // reads the texts. On false, m already holds the refused bytes and the caller must discard it.
  if (!m.sUserID.Valid() || !m.sParam1.Valid() || !m.sParam2.Valid()) {
    OutErrorLogF("Cross-server label call refused: a text overruns its room");
    return false;
  }
  return true;
}

}  // namespace

TKuafuServices::TKuafuServices(TKuafuLinks links) : m_Links(std::move(links)) {}

// Replaces whatever out held. Without a GetPlayerList link the list stays empty and the callers'
// loops do nothing.
void TKuafuServices::Snapshot(std::vector<IEnginePlayer*>& out) const {
  out.clear();
  if (m_Links.GetPlayerList) m_Links.GetPlayerList(out);
}

// ---- zone-interconnect answers --------------------------------------------------

bool TKuafuServices::TongSvrReadFromAccount(const TTongVarMsg* SynVar) {
  if (!SynVar) return false;
  std::vector<IEnginePlayer*> list;
  Snapshot(list);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    IEnginePlayer* p = *it;
    IKuafuPlayer* k = AsKuafu(p);
    if (!k || p->Death() || p->Ghost() || !SameTextAscii(p->Account(), SynVar->sAccount)) continue;
    // Each matching player gets its own copy, because the receiving thread owns pParam and one
    // account may match several players. The walk goes on after a match, and the result is false
    // even when messages were posted.
    k->PostToOwnWorld(TM_TONGQUREADKEYTOUSER, reinterpret_cast<std::uintptr_t>(p), new TTongVarMsg(*SynVar));
  }
  return false;
}

bool TKuafuServices::TongSvrWriteFromAccount(std::string_view sAccount, std::int32_t nIdx) {
  // An empty name would otherwise match players whose account is empty.
  if (sAccount.empty()) return false;
  std::vector<IEnginePlayer*> list;
  Snapshot(list);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    IEnginePlayer* p = *it;
    IKuafuPlayer* k = AsKuafu(p);
    if (!k || p->Death() || p->Ghost() || !SameTextAscii(p->Account(), sAccount)) continue;
    k->PostToOwnWorld(TM_TONGQUWRITEKEYTOUSER, static_cast<std::uint64_t>(static_cast<std::uint32_t>(nIdx)), p);
  }
  return false;
}

// ---- cross server -----------------------------------------------------------------

void TKuafuServices::AddKuafuData(std::int32_t nSocket, std::int32_t nGateIdx, std::int32_t nCheckCode,
                                  const char* buff, std::size_t nLen) {
  OutDebugLogF(">>>>AddKuafuData:%zu", nLen);
  std::string data;
  if (!buff || nLen == 0 || !InflateCapped(buff, nLen, kMaxKuafuArrival, data)) {
    OutErrorLogF("cross-server arrival of socket %d (%zu bytes) does not unpack within %zu bytes, dropped", nSocket,
                 nLen, kMaxKuafuArrival);
    OutDataLogF(">>AddKuafuData exit:%d %d %d", nSocket, nGateIdx, nCheckCode);
    return;
  }
  // A record needs at least kHumDataSize bytes; anything longer carries the extension text behind
  // it.
  if (data.size() < kHumDataSize) {
    OutDataLogF(">>AddKuafuData exit:%d %d %d", nSocket, nGateIdx, nCheckCode);
    return;
  }
  try {
    auto info = std::make_unique<TUserOpenInfo>();
    if (!info->HumanRcd.Data.fromstring(data)) {
      OutErrorLogF("AddKuafuData Error:%zu, %zu", nLen, data.size());
      return;
    }
    // The whole user id: the login queue and the online table key on it.
    info->sUserID = info->HumanRcd.Data.sUserID.Get();
    // A character already online here is refused: a second player on the
    // same record would overwrite the first one's saves.
    std::vector<IEnginePlayer*> online;
    Snapshot(online);
    for (IEnginePlayer* p : online) {
      // Ghosts do not count as online, so a player already on the way out does not block the
      // arrival. The id must match exactly, including case.
      if (p != nullptr && !p->Ghost() && p->UserID() == info->sUserID) {
        OutErrorLogF("[TUserEngine] cross-server arrival of %s (socket %d, server %d) refused: already online here",
                     info->sUserID.c_str(), nSocket, nCheckCode);
        return;
      }
    }
    info->LoadUser.nGateIdx = nGateIdx;
    info->LoadUser.nSocket = nSocket;
    info->LoadUser.nGSocketIdx = nCheckCode;
    info->LoadUser.boDummy = false;
    // Ownership passes to the login queue here; on the earlier returns the unique_ptr frees the
    // record.
    if (m_Links.AddUserOpenInfo) m_Links.AddUserOpenInfo(std::move(info));
  } catch (const std::exception&) {
    OutErrorLogF("AddKuafuData Error:%zu, %zu", nLen, data.size());
  }
}

void TKuafuServices::SysKuafuMsg(int nSocketIndex, const TDefaultMessage& DefMsg, std::string_view body) {
  std::string_view msg;
  if (DefMsg.nLength > 0) {
    // substr would silently shorten an overlong claim, so it is checked first. With nLength 100, a
    // body of 60 bytes is dropped, while one of 120 yields its first 100. A length of zero or less
    // leaves msg empty, which the heartbeat accepts and the record messages do not.
    if (static_cast<std::size_t>(DefMsg.nLength) > body.size()) {
      OutErrorLogF("SysKuafuMsg: ident %d says %d body bytes, %zu arrived; dropped", DefMsg.Ident, DefMsg.nLength,
                   body.size());
      return;
    }
    msg = body.substr(0, static_cast<std::size_t>(DefMsg.nLength));
  }
  switch (DefMsg.Ident) {
    case GM_KUAFU_GETKFVAL: {
      if (msg.empty()) return;
      TKfSynVar rec;
      if (DecodeRecord(msg, rec)) GetKFVal(nSocketIndex, &rec);
      return;
    }
    case GM_KUAFU_BHEART:
      OutDataLogF("跨服 回复心跳！%d", nSocketIndex);
      if (m_Links.SendSysMsg) m_Links.SendSysMsg(nSocketIndex, GM_KUAFU_KHEART, 0, 0, 0, 0, "");
      return;
    case GM_KUAFU_BFBACKCALL: {
      if (msg.empty()) return;
      auto m = std::make_unique<TKuafuMsg>();
      if (!DecodeKuafuMsg(msg, *m)) return;
      // release() runs only when the link is set; otherwise m still owns the record and frees it
      // on return.
      if (m_Links.PostToWorld0) m_Links.PostToWorld0(TM_BFBACKCALL, 0, m.release());
      return;
    }
    default:
      return;
  }
}

// ---- home server -------------------------------------------------------------------

void TKuafuServices::SendKuafuSysMsg(std::string_view Buffer) {
  // Home server only; Role() is also 0 when no KuafuServer link is set. The size test keeps the
  // head copy below inside the buffer.
  if (Role() != 0 || Buffer.size() < sizeof(TDefaultMessage)) return;
  TDefaultMessage head;
  std::memcpy(&head, Buffer.data(), sizeof head);
  std::string_view text = Buffer.substr(sizeof head);
  // The text ends at the first zero byte, or at the end of the buffer if there is none.
  if (auto z = text.find('\0'); z != std::string_view::npos) text = text.substr(0, z);
  try {
    switch (head.Ident) {
      case GM_KUAFU_SYNKFVAL: {
        if (text.empty()) return;
        TKfSynInfo rec;
        if (DecodeRecord(text, rec)) SetKfValToServer(&rec, head.Recog);
        return;
      }
      case GM_KUAFU_KHEART:
        OutDataLog("跨服 本服收到心跳");
        // Records the tick of the last heartbeat, whatever text came with it.
        g_dwCheckHeartTime.store(GetTickCount64());
        return;
      case GM_KUAFU_REFMSG: {
        if (text.empty()) return;
        auto m = std::make_unique<TKuafuMsg>();
        if (!DecodeKuafuMsg(text, *m)) return;
        if (m_Links.PostToWorld0) m_Links.PostToWorld0(TM_KFBACKCALL, 0, m.release());
        return;
      }
      default:
        return;
    }
  } catch (const std::exception&) {
    OutErrorLogF("TUserEngine.SendKuafuSysMsg Error:%d", head.Ident);
  }
}

void TKuafuServices::SetKfValToServer(const TKfSynInfo* KfSynInfo, std::int32_t /*nType*/) {
  if (!KfSynInfo) return;
  try {
    // The answer carries only the request's number; the variable's name comes from this server's
    // own request. An unknown number is ignored.
    auto req = GetKuaFuSynVal(KfSynInfo->nIdx);
    if (!req) return;
    const std::string sVar = req->sVar.Get();
    if (sVar.empty()) return;
    const std::string value = KfSynInfo->sValue.Get();
    const int n = GetValNameNo(sVar);
    // The variable's number picks the store: 150 is written as a 64-bit integer, while 700 lies
    // outside these ranges and goes by name as text.
    if ((n >= 100 && n <= 199) || (n >= 400 && n <= 499) || (n >= 1600 && n <= 1999))
      SetGlobalValByNo(n, VarTextToInt64(value));  // all 64 bits of a server-wide integer
    else
      SetValueOfName(sVar, value, nullptr, true);
    // Posted after the value is stored, so the handler can read the new value. The cast through
    // uint32 stops sign extension: an nIdx of -1 travels as 4294967295.
    if (m_Links.PostToFirstWorld)
      m_Links.PostToFirstWorld(TM_KFBACKLABEL, static_cast<std::uint64_t>(static_cast<std::uint32_t>(KfSynInfo->nIdx)),
                               nullptr);
  } catch (const std::exception&) {
    OutErrorLog("TUserEngine.SetKfValToServer Error");
  }
}

void TKuafuServices::SendKuafuWorldMsg(std::string_view buff) {
  if (buff.size() < sizeof(TMsgHeader)) return;
  TMsgHeader h;
  std::memcpy(&h, buff.data(), sizeof h);
  // The negative test comes first because the cast would turn it into a huge size; the subtraction
  // cannot wrap after the size check above.
  if (h.nLength < 0 || static_cast<std::size_t>(h.nLength) > buff.size() - sizeof h) {
    OutErrorLogF("SendKuafuWorldMsg: frame says %d body bytes, %zu arrived; dropped", h.nLength,
                 buff.size() - sizeof h);
    return;
  }
  // Bytes behind the stated body are cut off: a 20-byte header with nLength 30 passes on 50 bytes
  // of a 60-byte buffer.
  if (m_Links.PostToGateSlots) m_Links.PostToGateSlots(buff.substr(0, sizeof h + h.nLength));
}

void TKuafuServices::KuafuEnd(std::int32_t /*n*/) {
  std::vector<IEnginePlayer*> list;
  Snapshot(list);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    IKuafuPlayer* k = AsKuafu(*it);
    // Players who are not on a trip are left alone.
    if (k && k->IsKuafu()) k->KuafuEnd();
  }
}

bool TKuafuServices::SetKuaFuPlayGoHome(bool boKuafu) {
  std::vector<IEnginePlayer*> list;
  Snapshot(list);
  for (IEnginePlayer* p : list) {
    IKuafuPlayer* k = AsKuafu(p);
    // True flags every player that implements IKuafuPlayer, false only those with IsKuafu set. The
    // result is true even if nobody was flagged.
    if (k && (boKuafu || k->IsKuafu())) k->SetGoHome();
  }
  return true;
}

bool TKuafuServices::SetKuaFuPlayGoHome(std::string_view sUserid) {
  const std::int32_t role = Role();
  if (role != 0 && role != 1) return false;
  std::vector<IEnginePlayer*> list;
  Snapshot(list);
  for (IEnginePlayer* p : list) {
    IKuafuPlayer* k = AsKuafu(p);
    if (!k || p->UserID() != sUserid) continue;
    // On a home server only a player who is away can be sent home; on the cross server the id
    // alone is enough.
    if (role == 0 && !k->IsKuafu()) continue;
    k->SetGoHome();
    return true;
  }
  return false;
}

}  // namespace quarn
