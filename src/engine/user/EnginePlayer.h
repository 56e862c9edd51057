#pragma once
// What the user engine needs of a player: identity, the state its lookups,
// kicks and sweeps read, the flags it sets for the player's own thread, its
// message queue and its save. The player object (TPlayObject) implements it
// in the player layer; the engine never sees more of it.
//
// The kick flags and the activity tick are plain fields here, written by
// any thread and read by the player's own run step.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Clock.h"
#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class TPlayObject;
struct TUserOpenInfo;

class IEnginePlayer {
 public:
  virtual ~IEnginePlayer() = default;

  // The player as the gate link carries it.
  virtual TPlayObject* AsPlayObject() = 0;

  // Identity (fixed once the player is made; the name changes only by
  // SetCharName on its own thread, other threads ask NameIs).
  virtual const std::string& UserID() const = 0;    // m_sUserID
  virtual const std::string& CharName() const = 0;  // m_sCharName
  virtual const std::string& Account() const = 0;   // m_sAccount
  virtual const std::string& IPaddr() const = 0;    // m_sIPaddr
  virtual std::int32_t SessionID() const { return 0; }  // m_nSessionID: the admission it entered with
  virtual std::string Token() const { return {}; }  // m_sToken
  // Whether the character is called sName; safe from any thread (a script
  // may rename the character on its own thread meanwhile).
  virtual bool NameIs(std::string_view sName) const { return CharName() == sName; }
  // Where it is, for the message trace (read without a lock).
  virtual std::string MapName() const { return {}; }
  virtual std::int32_t CurrX() const { return 0; }
  virtual std::int32_t CurrY() const { return 0; }

  // State.
  virtual bool Ghost() const = 0;                 // m_boGhost
  virtual bool Death() const { return false; }    // m_boDeath
  virtual bool ReadyRun() const { return true; }  // m_boReadyRun
  virtual bool DummyObject() const { return false; }
  virtual bool FilterGlobalMsg() const { return false; }  // m_boFilterGlobalMsg
  virtual std::int32_t OffLinePlayTime() const { return 0; }  // m_nOffLinePlayTime

  // Its message queue: uMsg.SendMsg(self, ...), from any thread.
  virtual void QueueMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                        std::int64_t nParam3, std::string_view sMsg, std::int32_t nIndex) = 0;
  // The same, marked as queued by the cross-server link (a home server's
  // relayed message of the player on the cross server); a player object
  // that cannot mark it queues nothing.
  virtual void QueueKuafuLinkMsg(std::int32_t /*wIdent*/, std::int64_t /*wParam*/, std::int64_t /*nParam1*/,
                                 std::int64_t /*nParam2*/, std::int64_t /*nParam3*/, std::string_view /*sMsg*/) {}
  // uMsg.SendDefMessage: a head (and a text, sent coded) to its client.
  virtual void SendDefMessage(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                              std::int64_t nSeries, std::string_view sMsg) = 0;
  // A system line to its client (queued for its own thread).
  virtual void SysMsg(std::string_view /*sMsg*/, int /*color*/, int /*type*/) {}
  // Engine-wide sends that the player carries out on its own thread.
  virtual void SysTopChatMsg(std::string_view /*sMsg*/, int /*FColor*/, int /*BColor*/, int /*iTime*/,
                             std::string_view /*sSrcName*/, std::string_view /*sSrcID*/, int /*AType*/) {}
  virtual void SendCustomMsg(std::string_view /*sMsg*/, int /*FColor*/, int /*BColor*/, int /*iX*/, int /*iY*/) {}
  virtual void SendReChargeConfig() {}
  // m_sQuestName := name, m_boQuest := true.
  virtual void SetQuest(std::string_view /*sQuestName*/) {}
  // MyGotoLabelEx (boEx) or MyGotoLabel.
  virtual void GotoLabel(std::string_view /*sLabel*/, bool /*boEx*/) {}
  // The client connection (uMsg's socket fields).
  virtual void SetConnection(std::int32_t nSocket, std::int32_t nGateIdx, std::int32_t nGSocketIdx) {
    m_nSocket = nSocket;
    m_nGateIdx = nGateIdx;
    m_nGSocketIdx = nGSocketIdx;
  }
  // Queues its character record to the database-server link.
  virtual void DoSaveSelf() = 0;
  // Leaves the world before it is parked for freeing.
  virtual void Finalize() {}
  // A ghost the sweep may take off the online table and park: by default
  // every ghost; a player whose map still has to queue its leaving save
  // answers false until that is done (and is read from the sweep's thread).
  virtual bool ReadyToRelease() const { return Ghost(); }
  // True for a player that calls NotePlayerReleasable the moment its
  // ReadyToRelease turns true: the sweep then looks for it only after such
  // a note. The sweep looks at other players on every pass.
  virtual bool ReportsRelease() const { return false; }

  // Engine-held state.
  std::atomic<std::int32_t> m_nSocket{-1};
  std::atomic<std::int32_t> m_nGateIdx{0};
  std::atomic<std::int32_t> m_nGSocketIdx{0};
  std::atomic<std::uint8_t> m_boKickFlag{0};
  std::atomic<std::uint8_t> m_boSoftClose{0};
  std::atomic<std::uint8_t> m_boEmergencyClose{0};
  std::atomic<bool> m_boReconnection{false};
  std::atomic<bool> m_IsQXPlayerKick{false};
  std::atomic<std::int32_t> m_SetNoOffLine{0};
  std::atomic<bool> m_boOffLinePlay{false};
  std::atomic<bool> m_boOfflineLogin{false};
  std::atomic<bool> m_boSendKick{false};
  std::atomic<Tick> m_dwSleepTick{0};
  std::atomic<bool> m_boLog{false};  // trace every client message of this player
  Tick m_dwGhostTick = 0;
};

// A player's ReadyToRelease has turned true (any thread): every user
// engine's next sweep looks for leaving players, and its main loop is woken.
void NotePlayerReleasable();

// Makes and frees players; the player layer installs one.
class IPlayObjectFactory {
 public:
  virtual ~IPlayObjectFactory() = default;
  // A new player from a loaded login (GetHumData and placement), or nullptr
  // when it cannot be placed. It does not run yet: see StartHuman.
  virtual IEnginePlayer* MakeNewHuman(const TUserOpenInfo& info) = 0;
  // Hands a player MakeNewHuman made to its map's thread, where it starts
  // to run (its first step sends the login notice). The engine calls it
  // once the player is listed and its gate connection knows it, so the
  // client's answer to the notice always finds the player.
  virtual void StartHuman(IEnginePlayer* /*player*/) {}
  // Frees a player the engine parked.
  virtual void FreePlayer(IEnginePlayer* player) = 0;
  // The player behind a reference the gate link carries (nullptr: none).
  virtual IEnginePlayer* FromPlayObject(TPlayObject* p) = 0;
};

// What the user engine needs of the gate table.
class IUserGate {
 public:
  virtual ~IUserGate() = default;
  virtual void SetGateUserList(int nGateIdx, std::int32_t nSocket, TPlayObject* PlayObject) = 0;
  virtual void CloseUser(int nGateIdx, std::int32_t nSocket) = 0;
  // A frame to every entered connection of every gate (GM_SENDMSG).
  virtual void SendWorldMsg(const TDefaultMessage& /*defMsg*/, std::string_view /*sMsg*/) {}
};

}  // namespace quarn
