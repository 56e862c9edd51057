#pragma once
// The user engine's part of the cross-server arrangement and its store of
// server-wide script values:
//  - the server-wide integers and texts by variable number;
//  - on the cross server: a visitor's arrival, the heartbeat answer, the
//    value requests of the home servers and relayed label calls;
//  - on a home server: the value answers, the heartbeat, relayed label
//    calls and world messages from the cross server, and the end of every
//    stay when the link drops;
//  - on either: sending visitors home, and the zone-interconnect answers
//    meant for the online players of an account.
//
// Work on players and maps is never done here: it is posted to a world
// thread or left to the player's own run step (one-shot flags).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/user/KuafuRecords.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class IEnginePlayer;
struct IGuildVarStore;
struct TUserOpenInfo;

// What the cross-server services need of a player beyond IEnginePlayer;
// the player class implements it next to IEnginePlayer.
class IKuafuPlayer {
 public:
  virtual ~IKuafuPlayer() = default;
  virtual bool IsKuafu() const = 0;  // m_boKuafu: away on the cross server (home) / visiting
  // m_boWainKuafu: the trip has started, the cross server has not shown the notice page yet.
  virtual bool IsWaitKuafu() const { return false; }
  virtual void SetGoHome() = 0;      // m_boGoHome := true, acted on by its own run step
  // m_kuafuManager.KuafuEnd, then MoveToHome.
  virtual void KuafuEnd() = 0;
  // Posts a message to the world thread of its map; the thread owns pParam.
  virtual void PostToOwnWorld(std::uint32_t nIdent, std::uint64_t lParam2, void* pParam) = 0;
};

struct TKuafuLinks {
  // Snapshot of the online table (GetPlayerList).
  std::function<void(std::vector<IEnginePlayer*>&)> GetPlayerList;
  // The login queue (AddUserOpenInfo).
  std::function<void(std::unique_ptr<TUserOpenInfo>)> AddUserOpenInfo;
  // A system message to a home server's link on the cross server (SendSysMsg of the gate link).
  std::function<void(int nSocketIndex, std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam,
                     std::int32_t nTag, std::int32_t nSeries, std::string_view sMsg)>
      SendSysMsg;
  // Posts to the world thread numbered 0 (g_0EnvirThread); it owns pParam.
  std::function<void(std::uint32_t nIdent, std::uint64_t lParam2, void* pParam)> PostToWorld0;
  // Posts to the first world thread of the list; it owns pParam.
  std::function<void(std::uint32_t nIdent, std::uint64_t lParam2, void* pParam)> PostToFirstWorld;
  // Copies a whole gate frame to the thread of every live gate slot (TM_SOCKET_ADDBUFF).
  std::function<void(std::string_view frame)> PostToGateSlots;
  // The guild of that name (the cross server's copy of a home guild), or nullptr.
  std::function<IGuildVarStore*(std::string_view sGuildName)> FindGuildFromName;
  // The setting nKuafuServer (0 home server, 1 cross server).
  std::function<std::int32_t()> KuafuServer;
};

// Largest unpacked arrival accepted (a record and its extension text).
inline constexpr std::size_t kMaxKuafuArrival = 4 * 1024 * 1024;

class TKuafuServices {
 public:
  explicit TKuafuServices(TKuafuLinks links);

  // The server-wide values by variable number are GetGlobalValByNo and the
  // rest of foundation/globals/SysVars.h: scripts, Lua and the exchange
  // below all read and write them there.

  // --- zone-interconnect answers (always false) ---
  bool TongSvrReadFromAccount(const TTongVarMsg* SynVar);
  bool TongSvrWriteFromAccount(std::string_view sAccount, std::int32_t nIdx);

  // --- cross server ---
  // A visiting player's arrival: buff holds its record and extension text,
  // packed (unpacked within kMaxKuafuArrival bytes).
  void AddKuafuData(std::int32_t nSocket, std::int32_t nGateIdx, std::int32_t nCheckCode, const char* buff,
                    std::size_t nLen);
  // body: the bytes behind the head (DefMsg.nLength of them are used).
  void SysKuafuMsg(int nSocketIndex, const TDefaultMessage& DefMsg, std::string_view body);
  void GetKFVal(int nSocketIndex, const TKfSynVar* KfSynVar);

  // --- home server ---
  // Buffer: a 36-byte head and a zero-terminated text behind it.
  void SendKuafuSysMsg(std::string_view Buffer);
  void SetKfValToServer(const TKfSynInfo* KfSynInfo, std::int32_t nType);
  // buff: a whole gate frame (20-byte header and its body).
  void SendKuafuWorldMsg(std::string_view buff);
  void KuafuEnd(std::int32_t n);

  // --- either ---
  bool SetKuaFuPlayGoHome(bool boKuafu);
  bool SetKuaFuPlayGoHome(std::string_view sUserid);

 private:
  std::int32_t Role() const { return m_Links.KuafuServer ? m_Links.KuafuServer() : 0; }
  void Snapshot(std::vector<IEnginePlayer*>& out) const;

  TKuafuLinks m_Links;
};

}  // namespace quarn
