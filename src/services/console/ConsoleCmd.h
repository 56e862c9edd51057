#pragma once
// TConsoleCmd: the back-office command set behind the console's "command"
// requests (msgid 2003). A table of command names (matched without regard
// to letter case) each bound to a handler; a handler reads its own keys of
// the request object and answers a JSON object whose first key is "state".
//
// Everything runs on the main window's thread and never waits there: work
// on a player is posted to the player's own thread, which reports back;
// queries of the SQL worker's reply slot run one at a time and are polled
// by Tick; the offline grants of "assist" run one at a time. The answer of
// such a command comes later, through the answer callback; the console
// keeps the connection open until then.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

// A money change of the back office on one player: keyed by the request
// (`sKey`, "con.<request id>"; empty: a request without an id, which moves
// each time it is asked), `sSig` what the request stands for (its command,
// character, currency and amount).
struct TCmdMoney {
  std::string sKey;
  std::string sSig;
  std::int32_t nId = 0;
  char op = '+';
  std::uint64_t nCount = 0;
  std::string sReason;
};

// What became of a money change or a deletion of the back office.
enum class TCmdMoved {
  Done,     // the game database holds it now, or held its key before for the same request: moved once
  Refused,  // the player's currencies refused it (the balance too small, no such currency): nothing moved
  Other,    // its key moved another request before (another amount, command or character): nothing moved
  NotNow,   // nothing moved (begun before and still on its way, or the game database refused it): asked again
};

// A player as the commands see it, on the player's own thread.
class IConsoleCmdPlayer {
 public:
  virtual ~IConsoleCmdPlayer() = default;
  // The money change as one move of the game database's ledger: a
  // decrease is taken at once and given back unless the move commits; an
  // increase comes when it commits. `done` runs once the transaction has
  // committed (or found its key) or failed, on any thread; at once when
  // the player's currencies refuse it.
  virtual void MoveMoney(const TCmdMoney& m, std::function<void(TCmdMoved)> done) = 0;
  // The item of that make index (its text, or its number: the bag's item,
  // else the worn one) leaves the record as one move of the ledger keyed
  // by `sKey` (empty: a new key; `sSig` as in TCmdMoney); `done` as for
  // MoveMoney, Refused when the player has no such item.
  virtual void DeleteItem(const std::string& sKey, const std::string& sSig, const std::string& sMakeIndex,
                          std::function<void(TCmdMoved)> done) = 0;
  virtual std::int64_t QueryMoney(std::int32_t nId) = 0;
  virtual std::int32_t Level() = 0;           // of the worn abilities
  virtual std::int64_t OnlineTime() = 0;      // its online-time counter
  virtual std::int32_t BagItemCount(std::int32_t nItemIndex) = 0;
  virtual std::int32_t CurrTitle() = 0;       // -1: no current title
  // Shows the note (when not empty), kicks the client and closes the
  // player without offline play.
  virtual void Kick(const std::string& sNote) = 0;
};

// Where a character is: not found, found but a ghost (or no longer valid),
// or online.
enum class TCmdPresence { None, Found, Online };

// The state of one offline grant of the SQL worker.
enum class TCmdAssistState { Pending, Granted, Failed };

// The new guild leader's outcome.
enum class TCmdLeader { Done, NoGuild, NotMember, Refused };

// What the commands reach; called on the main window's thread.
class IConsoleCmdHost {
 public:
  virtual ~IConsoleCmdHost() = default;

  // ---- players ----
  virtual TCmdPresence FindPlayer(const std::string& sUserID) = 0;
  // Posts fn to the online player's own thread; false when the player is
  // not online or a ghost. fn may never run (the player left).
  virtual bool OnPlayer(const std::string& sUserID, std::function<void(IConsoleCmdPlayer&)> fn) = 0;
  // Queues a message into the online player's queue; false when not online.
  virtual bool QueueMsg(const std::string& sUserID, std::int32_t nIdent, std::int64_t nParam,
                        const std::string& sText) = 0;
  // A client message without parameters to an online player that is not a
  // ghost; false otherwise.
  virtual bool SendDefMessage(const std::string& sUserID, std::int32_t nIdent) = 0;
  virtual void SendWorldBroadcast(std::int32_t nIdent) = 0;
  virtual void KickUserAllOffLine(const std::string& sUserID) = 0;
  virtual void KickOffAll() = 0;

  // ---- the SQL worker ----
  // Posts a query answered through the reply slot; false: no worker.
  virtual bool PostDbQuery(std::int32_t nIdent, std::int64_t nParam, const std::string& sUserID) = 0;
  // One look at the reply slot: nullopt while it is empty; else whether it
  // held the answer to this query (value set).
  virtual std::optional<bool> PollDbReply(std::int32_t nIdent, const std::string& sUserID, std::int64_t& value) = 0;
  // Empties the reply slot (a late answer of an earlier query).
  virtual void ClearDbReply() = 0;
  // A message without a record; false: no worker.
  virtual bool PostDb(std::int32_t nIdent) = 0;
  // The offline grant: a handle, or -1 when it cannot be made now (no
  // worker; the character is loading, online, has a save on its way or a
  // recovered record waiting to be sent; no stored character rows to
  // write). With a key (`sKey`, `sSig` as in TCmdMoney) the key is written
  // in the game database's ledger with the money: a grant that finds it
  // there for the same request moved before and ends Granted without
  // moving again, for another request Failed.
  virtual std::int64_t StartAssistOffline(const std::string& sUserID, std::int32_t nId, std::int32_t nCount,
                                          const std::string& sKey, const std::string& sSig) = 0;
  virtual TCmdAssistState AssistState(std::int64_t handle) = 0;
  // True when the grant was cancelled before it applied (it never will);
  // false when the worker has it in hand (the state will tell).
  virtual bool CancelAssist(std::int64_t handle) = 0;
  // Forgets a finished or cancelled grant.
  virtual void EndAssist(std::int64_t handle) = 0;

  // ---- ban lists (minutes; -1 no end) ----
  virtual bool AddChatBlack(std::int32_t nChannel, std::int32_t nMinutes, const std::string& sUserID,
                            const std::string& sNote) = 0;
  virtual bool DelChatBlack(std::int32_t nChannel, const std::string& sUserID) = 0;
  virtual bool AddBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIp,
                        const std::string& sNote, std::int32_t nMinutes) = 0;
  virtual bool DelBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIp) = 0;

  // ---- guilds (by name: any case; by id: exact) ----
  virtual bool HasGuilds() = 0;
  // The name of the guild of that id; nullopt when none.
  virtual std::optional<std::string> GuildNameOfId(const std::string& sGuildID) = 0;
  virtual bool GuildExists(const std::string& sGuildName) = 0;
  // Closes and removes the guild of that name; true when one was removed.
  virtual bool DelGuild(const std::string& sGuildName) = 0;
  // Sets the notice and saves the guild on the guild's thread; online
  // members are told when `tell`. done gets false when there is no such
  // guild, on any thread (once).
  virtual void SetGuildNotice(bool byId, const std::string& sGuild, const std::string& sNotice, bool tell,
                              std::function<void(bool)> done) = 0;
  // The member list text of the guild of that id; nullopt when none.
  virtual std::optional<std::string> GuildMembers(const std::string& sGuildID) = 0;
  // The leader change on the guild's thread; done gets the outcome on any
  // thread (once).
  virtual void ChangeGuildLeader(bool byId, const std::string& sGuild, const std::string& sLeader,
                                 std::function<void(TCmdLeader)> done) = 0;

  // ---- data reloads and switches ----
  // The loader's reload of a table group: negative a failure.
  virtual int ReloadExcle(int n) = 0;
  // TM_RELOADNPC to every world thread, or to the first one only.
  virtual void PostReloadNpc(std::int32_t nKind, std::int64_t nNpcId, bool firstOnly) = 0;
  virtual bool RobotNpcExists() = 0;
  // A message without a record to the main-loop thread.
  virtual void PostMainLoop(std::int32_t nIdent) = 0;
  // Settings and skill settings read again; false when it failed.
  virtual bool ReloadSettings() = 0;
  virtual void SetProfiling(bool on) = 0;
  // TM_RELOADSCRIPT to the first world thread.
  virtual void PostReloadScript(const std::string& sLabel, const std::string& p1, const std::string& p2,
                                const std::string& p3) = 0;
  virtual void StartWendrixTitle() = 0;
  virtual void SetOpenWendrixTile(bool on) = 0;
  virtual void SetBindPlayHum(bool on, std::int32_t nTime) = 0;
  virtual void SetLogNpcGive(std::uint32_t nLow, std::uint32_t nHigh) = 0;
  // The key of "reloadcommond": lower-case hex MD5 of the server name.
  virtual std::string ReloadCommandKey() = 0;
  virtual std::string ProgramDir() = 0;
};

// Deletes every file under `folder` (a path relative to `root`) and its
// sub-folders; the folders stay. Works only under `root`, follows no
// symbolic link (a link is removed, never followed), skips (and logs) what
// it cannot delete and answers false then. With `onlyExt` (".txt") only the
// files of that extension (any case) go.
bool DeletePath(const std::string& root, const std::string& folder, const std::string& onlyExt = {});

// Writes the switches to BindHum.ini of `dir` (section "Setup"), keeping
// its other keys; false (logged) when it cannot be written.
bool WriteBindHumIni(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& keys);

class TConsoleCmd {
 public:
  using TAnswer = std::function<void(std::string)>;
  // Runs a task on the main window's thread (any thread; kept by copy in
  // the reports of other threads, so it may outlive the command set).
  using TPoster = std::function<void(std::function<void()>)>;

  // The slot queries' wait; an offline grant's wait for its own and for
  // the grants before it; a player's report.
  static constexpr quarn::Tick kDbReplyMs = 3000;
  static constexpr quarn::Tick kAssistOwnMs = 10000;
  static constexpr quarn::Tick kAssistQueueMs = 300000;
  static constexpr quarn::Tick kPlayerReplyMs = 10000;
  // How long a money request or a deletion waits, once the player has
  // begun its move, for the game database to commit it (it waits longer
  // only while the database is away); then it is answered as timed out
  // (state 2), and a later try of it finds the move's key.
  static constexpr quarn::Tick kPlayerMovedMs = 10000;
  // Request ids ("questId") of the commands that move money: how many
  // finished ones are remembered, and the longest id taken (its key
  // "con.<id>" fills the ledger's 64 characters at most).
  static constexpr std::size_t kRequestIdsKept = 10000;
  static constexpr std::size_t kRequestIdMaxBytes = 60;

  TConsoleCmd(IConsoleCmdHost& host, TPoster postMain);
  ~TConsoleCmd();
  TConsoleCmd(const TConsoleCmd&) = delete;
  TConsoleCmd& operator=(const TConsoleCmd&) = delete;

  // Main window's thread. `answer` gets the answer text once (empty: none),
  // on the main window's thread, maybe before this returns.
  void HandleCommand(const std::string& text, TAnswer answer);
  // Polls the slot queries, the offline grants and the players' reports
  // that are overdue. Main window's thread.
  void Tick();
  // Work that has not been answered yet.
  std::size_t Pending() const;
  std::size_t CommandCount() const { return m_lstMethod.size(); }
  bool HasCommand(const std::string& sName) const;

 private:
  struct TState;
  struct THandlers;
  using THandler = void (*)(TConsoleCmd&, const std::string& text, TAnswer& answer);
  void RegistCmd();
  void Add(const char* name, THandler h);
  // The player work: fn runs on the player's thread and gives the answer.
  // When the player has not taken it by the time-out the request is
  // withdrawn (fn never runs) and sTimeout answers.
  void OnPlayer(const std::string& sUserID, std::function<std::string(IConsoleCmdPlayer&)> fn, TAnswer answer,
                std::string sTimeout);
  // As OnPlayer, for work whose answer comes later: fn gets `reply`, which
  // it, or what it hands on, calls once from any thread. When no reply has
  // come kPlayerMovedMs after the player's time to take the work, sLate
  // answers (a reply after that is dropped).
  void OnPlayerLater(const std::string& sUserID, std::function<void(IConsoleCmdPlayer&, TAnswer reply)> fn,
                     TAnswer answer, std::string sTimeout, std::string sLate);
  // Both: the work's answer comes through `reply`; with sLate, as
  // OnPlayerLater.
  void RunOnPlayer(const std::string& sUserID, std::function<void(IConsoleCmdPlayer&, TAnswer reply)> fn,
                   TAnswer answer, std::string sTimeout, std::optional<std::string> sLate);
  // A request that carries a request id: true when it is a repeat, which
  // is then answered with the first request's outcome (when that is
  // there, else once it is); false when the request runs, its answer
  // then recorded as the id's outcome, unless it is the timed-out answer
  // of a move not known to be committed (CmdUnconfirmed) or the ledger's
  // refusal of an id that stood for another request (CmdOtherRequest): the
  // id is then forgotten here, and the next try asks the ledger again.
  // `sig` tells the same request from another that reuses the id
  // (refused).
  bool Repeat(const std::string& sRequestId, const std::string& sig, TAnswer& answer);
  void SlotQuery(std::int32_t nIdent, std::int64_t nParam, const std::string& sUserID,
                 std::function<std::string(bool got, std::int64_t value)> build, TAnswer answer);
  void Assist(const std::string& sUserID, std::int32_t nId, std::int32_t nCount, std::string sKey, std::string sSig,
              TAnswer answer);
  void PollSlot(quarn::Tick now);
  void PollAssist(quarn::Tick now);
  void PollPlayers(quarn::Tick now);

  IConsoleCmdHost& m_host;
  TPoster m_post;
  std::map<std::string, THandler> m_lstMethod;  // lower-case name
  std::shared_ptr<TState> m;
};

}  // namespace quarn
