#pragma once
// The home server's link to the cross server as the layers below it see it
// (the player's trip manager, the gate handling, the database worker, the
// guild and the scripts). The link itself (links/kuafu/KuaFu.h) implements
// IKuafuLink and registers itself while it exists; KuafuLink() answers
// nullptr before the service start made it, on the cross server and after
// the stop.
//
// What the link asks back of the player side (the trip manager of
// player/...) is IKuafuTripSide: the start-up installs the player side's
// implementation with SetKuafuTripSide. Every call of IKuafuTripSide runs on
// the player's own world thread.
#include <cstdint>
#include <string_view>

#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class TPlayObject;

// The largest body the cross server's gate framing takes is one below this;
// a frame whose body would reach it is not sent (logged by the sender).
inline constexpr std::int32_t kKuafuMaxSendBody = 32748;

class IKuafuLink {
 public:
  virtual ~IKuafuLink() = default;
  // m_boConnected: true from the connection's success until it ends or is dropped.
  virtual bool Connected() const = 0;
  // Opens the player's gate user on the cross server (GM_OPEN): takes a new
  // cross-server id, lists the player under it and answers the id, which
  // the caller keeps as the player's fKuafuID; 0 when nothing was sent.
  virtual std::int32_t KuafuStart(TPlayObject* Obj) = 0;
  // The player travelling under the id, or nullptr. A pointer answered here
  // is only sound on the player's own thread or after a liveness check.
  virtual TPlayObject* GetPlayer(std::int64_t nID) = 0;
  virtual void DelPlayer(std::int64_t nID) = 0;
  // The user index the cross server gave the player's gate user (0 until
  // its answer came, or for an id not listed).
  virtual std::int32_t UserListIndex(std::int64_t nID) = 0;
  // Sends the player's compressed character record (the answer to the
  // cross server's user index; the link calls it itself).
  virtual void SendPlayerLogin(TPlayObject* Obj) = 0;
  // A player's message to the cross server (GM_DATA_KUAFU): body = the
  // 36-byte head, its text and a zero byte; the frame carries nServerId and
  // the user index of the id. False (logged) when the id is not listed or
  // the body is too large.
  virtual bool SendKuafuData(std::int32_t nID, std::string_view body) = 0;
  // A travelling player's client message, forwarded by the gate handling:
  // the whole body as GM_DATA_KUAFU under the player's id and user index;
  // false when the player is not listed.
  virtual bool ForwardClientMsg(TPlayObject* Obj, std::string_view body) = 0;
  // A system message (GM_DATA_SYS_KUAFU) of the manager with that id (0
  // for the placeholder player); body as above.
  virtual bool SendKuafuSys(std::int32_t nID, std::string_view body) = 0;
  // A frame of ident nIdent with nSocket 0, wGSocketIdx nServerId,
  // wUserListIndex 0 and the text and a zero byte as body; nothing for an
  // empty text.
  virtual void SendMsgtoKuafu(std::int32_t nIdent, std::string_view sMsg) = 0;
  // SendMsgtoKuafu(GM_DATA_GUILDCLOSE, sMsg).
  virtual void SendGuildClose(std::string_view sMsg) = 0;
  // Builds one frame and queues it to the send worker (any thread); the
  // caller keeps Data. False (logged) when nLen is kKuafuMaxSendBody or more.
  virtual bool SendServerMsg(std::int32_t nIdent, std::int32_t wSocketIndex, std::int32_t nSocket,
                             std::int32_t nServerID, std::int32_t nLen, const void* Data) = 0;
};

// g_Kuafu while it exists, else nullptr (any thread).
IKuafuLink* KuafuLink();
// The link registers / unregisters itself (the service start and stop).
void SetKuafuLink(IKuafuLink* link);
// g_Kuafu.Connected: false without a link.
bool KuafuLinkConnected();

// What the link needs of the player side; every call on the player's own thread.
class IKuafuTripSide {
 public:
  virtual ~IKuafuTripSide() = default;
  // The player's trip manager sends a message to the cross server
  // (SendKuafu: dropped unless travelling).
  virtual void SendKuafu(TPlayObject& player, const TDefaultMessage& head, std::string_view sMsg) = 0;
  // Message 40010 with the abilities for the cross server (SendAbilToKuafu).
  virtual void SendAbilToKuafu(TPlayObject& player) = 0;
  // Message 40015, the trip's state record (SendKuafuAdvAbil).
  virtual void SendKuafuAdvAbil(TPlayObject& player) = 0;
  // Ends the player's trip (TKuafuManager.KuafuEnd).
  virtual void KuafuEnd(TPlayObject& player) = 0;
  // The player's current cross-server id (fKuafuID).
  virtual std::int32_t KuafuID(const TPlayObject& player) = 0;
};

// nullptr until installed; the link then logs and drops what needs it.
IKuafuTripSide* KuafuTripSide();
void SetKuafuTripSide(IKuafuTripSide* side);

}  // namespace quarn
