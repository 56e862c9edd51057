#pragma once
// TServerConsole: the back-office console. A TCP listener on 127.0.0.1 at
// the console port takes one GBK JSON request per connection, answers it
// (GBK, no terminator) and closes. Requests are read on the console's own
// I/O thread and served on the main window's thread (the poster given at
// construction); the answer goes back through the I/O thread.
//
// A request is read whole: it ends with its JSON object or a half-close,
// within kConsoleMaxRequest bytes and kConsoleReadMs. The listener opens
// only with a secret; a request is closed unanswered, and nothing of it
// but its length and peer is logged ("refused, N bytes from PEER", at most
// one line per kConsoleRefusedLogGapMs), unless it is a JSON object nested
// no deeper than kConsoleMaxDepth whose "secret" is the console's.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/console/ConsoleMask.h"

namespace quarn {

inline constexpr std::size_t kConsoleMaxRequest = 64 * 1024;
inline constexpr std::int64_t kConsoleReadMs = 3000;
// Refused requests: one log line in this time, with the count of the
// ones not logged since.
inline constexpr std::int64_t kConsoleRefusedLogGapMs = 60'000;
// A connection that has sent nothing within this time is closed: idle
// connections go early, one that has begun its request has kConsoleReadMs.
inline constexpr std::int64_t kConsoleIdleMs = 1000;
// Connections open at once (each request has one while it is read and
// served), bounded so that idle connections cannot take the process's
// descriptors. Past kConsoleMaxConnections a new connection takes the place
// of the idle one (nothing sent yet) that has waited longest, once that one
// has waited kConsoleIdleGraceMs: a client that sends a few milliseconds
// after its connect is not closed by a flood of idle connections behind it.
// At kConsoleMaxOpenConnections it takes a place at once, from the source
// (peer address) that holds the most: that source's idle connection that
// has waited longest, or with none idle its request that has stalled
// longest. The listener thus never waits for connections that have not
// handed over a whole request, a flood from one source leaves the others
// their places, and a whole request always finds one; only while every
// place holds a request being served does it accept again when one has
// gone (new connections wait in the kernel's queue meanwhile).
inline constexpr std::size_t kConsoleMaxConnections = 64;
inline constexpr std::int64_t kConsoleIdleGraceMs = 500;
inline constexpr std::size_t kConsoleMaxOpenConnections = 256;
// After a failed accept (no descriptor left, say) the listener waits this
// long, doubling up to the second value, before it accepts again.
inline constexpr std::int64_t kConsoleAcceptBackoffMs = 50;
inline constexpr std::int64_t kConsoleAcceptBackoffMaxMs = 1000;
// The file below the program directory that keeps the secret the server
// made for itself while the settings give none (mode 0600).
inline constexpr const char* kConsoleSecretFile = "ConsoleSecret.txt";

// Message idents of the console ("msgid").
enum : std::int32_t {
  CAM_PayNotice = 2001,
  CAM_GiftCard = 2002,
  CAM_Command = 2003,
  CAM_System = 2004,
  CAM_Notice = 2005,
  CAM_ReChargeConfig = 2006,
  CAM_LineCount = 2008,
  CAM_BindWeChat = 2009,
  CAM_ChrUnLock = 2010,
  CAM_ChangeChr = 2011,
  CAM_GoldLock = 2012,
  CAM_GoldUnLock = 2013,
  CAM_GiveGoldUser = 2014,
  CAM_KickUser = 2015,
  CAM_ChrLock = 2016,
  CAM_ReLoadGiftList = 2017,
  CAM_DiyPayNotice = 2020,
  CAM_LineCountMsg = 2021,
  CAM_CheckSellState = 2023,
  CAM_SPKickPlayer = 2024,
  CAM_ChangeAccount = 2025,
  CAM_ReloadCLientChannelID = 2026,
  CAM_AddAtt = 2027,
  CAM_GETPLAYTOKEN = 2028,
  CAM_WENDRIXSELLITEM = 2029,
  CAM_WENDRIXSELLBACKITEM = 2030,
  CAM_WENDRIXBUYITEM = 2031,
  CAM_RETURNITEM = 2032,
  CAM_RELOADCONFIG = 2033,
  CAM_QUERYVAR = 2034,
  CAM_GETSTACK = 2134,
};

// An online player as the console sees it.
struct TConsolePlayer {
  std::string sUserID, sCharName, sAccount, sToken;
};

// An answer given later (UTF-8; empty: none); called once, on any thread.
using TConsoleReply = std::function<void(std::string)>;

// What the console's requests reach in the game; called on the main
// window's thread. The hand-offs to other services answer std::nullopt
// while their owner is not there (the request then gets the empty answer).
class IConsoleWorld {
 public:
  virtual ~IConsoleWorld() = default;
  // An online, valid player by user id / by token.
  virtual bool FindPlayer(const std::string& sUserID, TConsolePlayer& out) = 0;
  virtual bool FindPlayerByToken(const std::string& sToken, TConsolePlayer& out) = 0;
  // GetRealOnlineHumCount, also stored as the game-log client's count.
  virtual std::int32_t LineCount() = 0;
  virtual void KickPlayer(const std::string& sUserID) = 0;
  // Stores the WeChat fields of an online player (on its own thread) and
  // queues RM_RWECHATCODE; false when the player is not online.
  virtual bool BindWeChat(const std::string& sUserID, const std::string& sCode, const std::string& sOpenId,
                          const std::string& sNickName, const std::string& sType) = 0;
  // Replaces the platform attributes of an online player that is not a
  // ghost (on its own thread) and has its abilities recalculated.
  virtual void AddAtt(const std::string& sUserID, std::vector<std::pair<std::int64_t, std::int64_t>> att) = 0;
  // TM_PAYLIST / TM_DIYPAYLIST to the recharge worker.
  virtual void PayNotice(std::int32_t ident, const std::string& sRoleId) = 0;
  // The recharge settings reload (TM_LOADRECHAREGCONFIG 1).
  virtual void ReChargeConfig() = 0;
  // A message without a record to the game database worker.
  virtual void PostDbThread(std::int32_t ident) = 0;
  virtual std::string ServerName() = 0;
  // Where CAM_GETSTACK writes its file.
  virtual std::string ProgramDir() = 0;

  // Hand-offs: the backend command set, the timed notices, the trading
  // requests and the gift list reload (true: started; false: one is
  // under way).
  // The command set: `reply` gets the answer once, at once or later (the
  // connection stays open until then); false when there is no command set.
  virtual bool HandleCommandLater(const std::string& /*text*/, TConsoleReply /*reply*/) { return false; }
  virtual std::optional<std::string> SystemNotice(const std::string& /*text*/) { return std::nullopt; }
  virtual std::optional<std::string> Trading(std::int32_t /*msgid*/, const std::string& /*text*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> ReloadGiftList() { return std::nullopt; }
};

// The commands that work for offline players too.
bool ConsoleCommandForOffline(const std::string& sCommand);
// The secret of a console whose settings give none: the one kept in the
// file at `path` when that file is this user's own, readable by it alone
// and holds one; otherwise a new one (64 hexadecimal digits) written there
// with mode 0600. Empty, with an error-log line saying why and how to set
// one, when no file can be written.
std::string ConsoleSecretFromFile(const std::string& path);

class TServerConsole {
 public:
  using TPoster = std::function<void(std::function<void()>)>;

  TServerConsole(IConsoleWorld& world, TPoster postToMain);
  ~TServerConsole();
  TServerConsole(const TServerConsole&) = delete;
  TServerConsole& operator=(const TServerConsole&) = delete;

  std::int32_t Port = 0;
  // "ConsoleSecret" (or the one of ConsoleSecretFromFile): a request must
  // carry it as "secret". Empty: the listener does not open.
  std::string Secret;

  // Listens on 127.0.0.1:Port; false for a port <= 0, without a secret or
  // when the port cannot be bound (the reason in LastError). Already
  // active: true.
  bool Start();
  // As Start on a given port (0: a free one; tests).
  bool StartAt(std::uint16_t port);
  std::string LastError() const;
  std::uint16_t BoundPort() const;
  bool Active() const;
  void ServerBegin() { m_stopBegin.store(false); }
  void StopEX() { m_stopBegin.store(true); }
  // Refuses what still arrives, closes the listener and every connection,
  // ends the I/O thread. Idempotent.
  void Stop();

  // One request's text (UTF-8) to its answer (empty: send nothing). Main
  // window's thread. A command request is answered at once here (its
  // synchronous form); served from a connection it may answer later.
  std::string ProcessCommand(const std::string& text);

  // The main window's half of a connection (the request's text, UTF-8):
  // the access checks, then ProcessCommand; the answer, or nullopt to close
  // unanswered. `later` answers a request whose answer comes later;
  // `deferred` tells that it will (the result is then nullopt and means
  // nothing).
  std::optional<std::string> Serve(const std::string& text, const std::string& peer, TConsoleReply later,
                                   bool& deferred);
  // Notes a refused request of `bytes` bytes from `peer` in the error log,
  // at most once per kConsoleRefusedLogGapMs; any thread.
  void NoteRefused(std::size_t bytes, const std::string& peer, const char* why);

  std::atomic<bool> m_stoping{false};
  std::atomic<bool> m_stopBegin{true};

 private:
  struct TImpl;
  struct TRequests;  // the handlers (ConsoleRequests.cpp)
  friend struct TImpl;
  friend struct TRequests;

  IConsoleWorld& m_world;
  TPoster m_post;
  struct TRefusals;  // ServerConsole.cpp; shared with the I/O thread
  std::shared_ptr<TRefusals> m_refusals;
  TConsoleReply m_later;    // while Serve runs
  bool m_deferred = false;  // the request in Serve answers later
  std::shared_ptr<TImpl> m;
};

}  // namespace quarn
