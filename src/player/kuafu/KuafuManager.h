#pragma once
// A player's trip to the cross server and back (home server side), and the
// one way player code sends its messages there: TKuafuManager, owned by
// every player object.
//
// The link itself (the connection, its frames and workers) sits above the
// player; it reaches this layer through IKuafuLink (engine/user/KuafuLink.h)
// while it exists. Without it a player never starts a trip and every
// message for the cross server is dropped.
//
// Threads: Kuafu, KuafuEnd and the senders run on the world thread that
// runs the player (the link's lost-connection end is queued to that thread
// as a message, see TPlayObject::KuafuEnd). Sending is only a post to the
// link's send worker. SendKuafuEx2 may be called from any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/user/KuafuLink.h"
#include "foundation/wire/FrameHeaders.h"
#include "player/PlayVarWatch.h"

namespace quarn {

class TPlayObject;
class TUserItem;
struct TSaveUserMagic;

// A trip whose start the cross server has not completed within this time
// leaves the player at home (a late completion still counts).
inline constexpr std::int64_t kKuafuWaitMs = 3000;
// A travelling player's logout waits this long after the cross server was
// told to close the player's user there.
inline constexpr std::int64_t kKuafuLogoutDelayMs = 600;

// The body of a player or system message: the 36-byte head with nLength
// the text's byte length, then the text and a zero byte (the head alone
// without a text).
std::string KuafuMsgBody(TDefaultMessage head, std::string_view sGbk);

// A system message to the cross server (frame ident 9) under the id of the
// manager that sends it (0 for the placeholder player of the heartbeat and
// the scripts' value requests and calls). False when it was not sent (no
// link, or a body too large, logged).
bool KuafuSendSystem(std::int32_t nKuafuID, std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam,
                     std::int64_t nTag, std::int64_t nSeries, std::string_view sMsg);

// The state record of message 40015 (coded text and the compressed
// length) for a player; it belongs to the record's own part, which
// installs it. Without one the record is not sent (logged once).
using TKuafuAdvAbilBuilder = bool (*)(TPlayObject& player, std::string& sCoded, std::int32_t& nZipLen);
void SetKuafuAdvAbilBuilder(TKuafuAdvAbilBuilder fn);

class TKuafuManager final : public IPlayVarWatch {
 public:
  // Size of one character of a text that travels as raw characters.
  static constexpr std::int32_t StringByte = 2;

  explicit TKuafuManager(TPlayObject* owner) : m_baseObj(owner) {}
  TKuafuManager(const TKuafuManager&) = delete;
  TKuafuManager& operator=(const TKuafuManager&) = delete;

  std::int32_t KuafuID() const { return fKuafuID; }

  // Starts a trip (the player entered a cross-server map with the link up).
  void Kuafu();
  // Ends the trip of a travelling player.
  void KuafuEnd();

  // The player's message to the cross server (frame ident 8): only for a
  // live player that travels (not waiting) through a link. sMsg is UTF-8;
  // it goes as GBK. False when nothing was sent.
  bool SendKuafu(TDefaultMessage defMsg, std::string_view sMsg);
  bool SendKuafuEx(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                   std::int64_t nSeries, std::string_view sMsg);
  // A system message (frame ident 9); no trip check.
  bool SendKuafuEx2(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                    std::int64_t nSeries, std::string_view sMsg);

  // ---- what keeps the cross server's copy of the player up to date ----
  // 40001: a move to a cross-server map, made there.
  void KuafuSpaveMove(const std::string& sMap, std::int32_t nX, std::int32_t nY);
  // 40002: the client asks to pick up at (nX, nY).
  void SendKuafuPick(std::int32_t nX, std::int32_t nY);
  // 40006: HP and MP changed.
  void SendKuaufHpMp();
  // 40008: the player revived.
  void SendReAlive();
  // 40010: the ability record.
  void SendAbilToKuafu(bool boKuaFu);
  // 40012: the trip ends (KuafuEnd sends it).
  void SendCloseUser();
  // 40013 / 40014: an item put on (its extras follow, 40039), one taken
  // off.
  void SendKuafuTakeOnItem(const TUserItem& item);
  void SendKuafuTakeOffItem(std::int32_t nWhere);
  // 40039: the extras of one item that changed at home during the trip
  // (the cross server's item views take them from its own store, filled at
  // the trip's start). Nothing for an item without extras.
  void SendKuafuItemExAbil(const TUserItem& item);
  // 40015: the trip's state record.
  bool SendKuafuAdvAbil();
  // 40021: the shown name or its colour changed.
  void SendKuafuRefMsg(std::int32_t nMsgID, const std::string& sData);
  // 40023: a script changed a skill's level.
  void SendMagicTrain(const TSaveUserMagic& magic);
  // 40024: a skill learned.
  void SendAddMagic(std::int32_t nMagicId);
  // 40042: the currency balances.
  void SendTuKuaFuMoney();
  // 40045: a random teleport on the cross server's map.
  void KuafuRandomMove();
  // 40049: the answer to the cross server's pick-up check.
  void KuafuCheckPickup(std::int32_t nBagCount, const std::string& sText);
  // 40061 / 40062 / 40063: a saved named variable, a U-variable, a quest
  // flag byte changed while travelling.
  void SendVarHuman(std::int32_t nType, const std::string& sName, const std::string& sValue);
  void SendVarU(std::int32_t nIndex, std::int32_t nValue);
  void SendVarFlag(std::int32_t nByte, std::int32_t nValue);

  // ---- IPlayVarWatch: the player's variables while it travels ----
  // A U-variable goes with the setting boBFUToKF; a saved named variable
  // with boBFHumanToKF (names beginning with T, A, S, N, U, I, M, G or P
  // excepted) or when it is one of the shared values (g_KuaFuVal).
  void UValSet(int nID, std::int64_t nValue) override;
  void SavedVarChanged(const TVarInfo& row) override;

 private:
  bool OwnerLive() const;

  TPlayObject* m_baseObj;
  std::int32_t fKuafuID = 0;
};

// The shared values (g_KuaFuVal) of a saved variable that changed: on the
// cross server the player's value message goes home (KFCheckVal, 50030);
// on a home server a traveller's goes to the cross server (BFCheckVal,
// 40061). False, and nothing sent, for a name that is not listed.
bool KFCheckVal(TPlayObject& p, const std::string& sVarName, const std::string& sValue, std::uint8_t btType);
bool BFCheckVal(TPlayObject& p, const std::string& sVarName, const std::string& sValue, std::uint8_t btType);

// Registers the player's run steps of a trip (the start's time-out, the
// way home, the return), the message that ends a trip when the link is
// lost, the creatures' view of the trips and the player side the link
// calls back (IKuafuTripSide). Once per process, before the world threads
// run.
void InstallKuafuPlaySteps();

}  // namespace quarn
