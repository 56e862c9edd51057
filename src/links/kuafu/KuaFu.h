#pragma once
// The home server's connection to the cross server (g_Kuafu): one TCP link
// over which the home server plays the gate of its travelling players.
//
//  - the send worker takes every frame built by SendServerMsg (message
//    999) and writes it while the connection is open (else drops it), and
//    sends the keep-alive frame every 5,001 ms;
//  - the receive worker splits what arrives into frames (resynchronising on
//    the frame mark; a negative length marks a text body) and hands them
//    to the inbound handling (KuafuInbound.h);
//  - the table of travelling players maps a cross-server id to its player;
//  - Supervise (the main window's timer, every 15 s on a home server)
//    reconnects a lost link, replaces the receive worker when the
//    heartbeat answers stop and drops the link when cross-server play is
//    switched off.
//
// Every public call may come from any thread. No Asio here: the socket is
// the engine's TTcpClient behind the implementation.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/user/KuafuLink.h"

namespace quarn {

// How long after the home server ended a trip the cross server's pick-up
// reports of it (gold and items picked up there just before, still on the
// way when the trip ended) still find the traveller's user id, and how many
// ended trips are kept at most (the oldest go first).
inline constexpr std::int64_t kKuafuEndedKeepMs = 60LL * 60 * 1000;
inline constexpr std::size_t kKuafuEndedKept = 8192;

// A trip that no traveller holds any more (ended by the home server, or its
// player left): who travelled.
struct TKuafuEndedTrip {
  std::string sUserID;
  std::string sAccount;
  std::string sCharName;
};

// What the link reaches outside itself; the start-up fills it from the
// settings and the engine, tests with doubles. Empty members do nothing.
struct TKuafuLinkEnv {
  // Posts a message without record to the main-loop thread (2000 the link
  // dropped, 2001 cross-server play switched off).
  std::function<void(std::uint32_t nIdent)> PostToMainLoop;
  // TUserEngine.SendKuafuSysMsg: a system message (36-byte head and text).
  std::function<void(std::string_view Buffer)> SendKuafuSysMsg;
  // TUserEngine.SendKuafuWorldMsg: a whole frame (header and body).
  std::function<void(std::string_view Frame)> SendKuafuWorldMsg;
  // TRunSocket.AddGateBuffer: queues a whole frame to a local gate; false
  // when there is no such gate.
  std::function<bool(std::int32_t nGateIdx, std::string Frame)> AddGateBuffer;
  // The connection came up (true) or ended (false), on the I/O thread.
  std::function<void(bool up)> ConnectionChanged;
  // Whether the pointer is a live player (Valid); nullptr treats every
  // listed player as live.
  std::function<bool(TPlayObject* p)> IsLive;
};

class TKuaFu final : public IKuafuLink {
 public:
  // Creates both workers; connects nothing (Supervise does).
  explicit TKuaFu(TKuafuLinkEnv env);
  ~TKuaFu() override;
  TKuaFu(const TKuaFu&) = delete;
  TKuaFu& operator=(const TKuaFu&) = delete;

  // Starts a connection attempt to sIP:nPort; nothing unless sIP is not
  // empty, nPort > 0 and nType = 1. Drops the current connection first.
  // Always false (callers ignore it).
  bool Connect(const std::string& sIP, std::int32_t nPort, std::int32_t nType);
  // Drops the connection; logs "TKuaFu.DisConnect. Iocp".
  void DisConnect();
  bool Connected() const override;

  std::int32_t KuafuStart(TPlayObject* Obj) override;
  TPlayObject* GetPlayer(std::int64_t nID) override;
  // Ends the id's listing; the cross server's pick-up reports of it that
  // are still on the way find its traveller for kKuafuEndedKeepMs more
  // (EndedTrip): what was picked up there is not lost.
  void DelPlayer(std::int64_t nID) override;
  // The traveller of an id that is listed no more (false: none known).
  bool EndedTrip(std::int64_t nID, TKuafuEndedTrip& out);
  // Notes a pick-up report of the id by its item's key; false when the
  // same key came for the id before (a repeated report), listed or ended.
  bool NotePickUp(std::int64_t nID, const std::string& sKey);
  std::int32_t UserListIndex(std::int64_t nID) override;
  void SendPlayerLogin(TPlayObject* Obj) override;
  bool SendKuafuData(std::int32_t nID, std::string_view body) override;
  bool SendKuafuSys(std::int32_t nID, std::string_view body) override;
  void SendMsgtoKuafu(std::int32_t nIdent, std::string_view sMsg) override;
  void SendGuildClose(std::string_view sMsg) override;
  bool SendServerMsg(std::int32_t nIdent, std::int32_t wSocketIndex, std::int32_t nSocket, std::int32_t nServerID,
                     std::int32_t nLen, const void* Data) override;

  // Replaces the receive worker (its queued chunks and kept bytes are lost).
  void ReCreateThread();
  // The connection supervision of the main window's timer; runs its check
  // when more than 15,000 ms have passed since the previous one.
  void Supervise();
  // The players listed in the table (ending every trip, tests).
  std::size_t PlayerCount();
  bool ForwardClientMsg(TPlayObject* Obj, std::string_view body) override;
  // The cross server opened the gate user of id nSocket (GM_SERVERUSERINDEX).
  void ServerUserIndex(std::int32_t nSocket, std::int32_t wUserListIndex);
  const TKuafuLinkEnv& Env() const;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> m;
};

// g_Kuafu: the link while it exists (any thread), else nullptr.
TKuaFu* KuafuObj();

}  // namespace quarn
