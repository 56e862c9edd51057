#pragma once
// TClientLogger: the game-log client. Its entry points run on the callers'
// threads: each reads what it needs of the objects it is given (a TLogObj
// view, taken while the caller still owns them), builds its record from
// those values and posts it to the one worker thread, which writes the
// record as a JSON object, adds the player's details when the settings ask
// for them, and hands the entry to the log server connection. Nothing but
// values ever reaches the worker.
//
// On the cross server the worker is never started and the entry points post
// nothing. At the stop the connection gets kStopDrainMs to send what is
// queued; what is left is counted in the error log.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ThreadPool.h"

namespace quarn {

class TBaseObject;
class TLogManage;

// What the records read of a creature, taken on the caller's thread. An
// object that is not live (no object, or gone from the registry) leaves
// everything empty.
struct TLogObj {
  bool boLive = false;
  bool boDummy = false;   // a player object with m_boDummyObject set
  bool boPlayer = false;  // CheckPlayer
  bool boNpc = false;     // an NPC (its memo and first label below)
  bool boOnMap = false;   // m_PEnvir set
  std::string sName, sUserID, sAccount, sSDKID, sIPaddr;
  std::string sMapName, sMapDesc;
  std::string sGuildName;
  std::string sMemo, sFirstLabel;  // an NPC's
  std::string sDevice, sChannel;   // a player's client
  std::int32_t nX = 0, nY = 0;
  std::int32_t nLevel = 0, nReLevel = 0, nJob = 0, nIdx = 0;
  std::int64_t nRoleAtt = 0;  // the main attack value of the job
};

// The view of a creature; nullptr or a freed one gives the empty view.
TLogObj LogObjOf(TBaseObject* obj);
// An NPC's memo and first label, which live above this layer; installed by
// the start-up (false: not an NPC of that kind).
using TLogNpcText = bool (*)(TBaseObject* npc, std::string& sMemo, std::string& sFirstLabel);
void SetLogNpcText(TLogNpcText fn);

// The player's details, copied when the record is made; the worker adds
// them while that user id is still online and the settings ask for them.
struct TLogDetails {
  bool boSet = false;
  std::string sUserID, sName, sAccount, sDevice, sChannel, sIPaddr;
  std::int64_t nRoleAtt = 0;
  std::int32_t nLevel = 0, nReLevel = 0, nJob = 0;
};
TLogDetails LogDetailsOf(const TLogObj& player);

// One value of a record, in its key's place.
struct TLogField {
  enum TType : std::uint8_t { Str, Int, Int64 };
  const char* sKey = "";
  TType Type = Str;
  std::int64_t nValue = 0;
  std::string sValue;
};
// One record as the worker gets it: its kind, its entry ident, its values
// in key order, the details to add.
struct TLogRecord {
  std::uint32_t nKind = 0;
  std::int32_t nIdent = 0;
  std::vector<TLogField> Fields;
  TLogDetails Details;
  void Str(const char* key, std::string v) { Fields.push_back({key, TLogField::Str, 0, std::move(v)}); }
  void Int(const char* key, std::int32_t v) { Fields.push_back({key, TLogField::Int, v, {}}); }
  void Int64(const char* key, std::int64_t v) { Fields.push_back({key, TLogField::Int64, v, {}}); }
};

// What the worker reads when it writes a record.
struct TLogJsonCtx {
  std::int32_t nLogCustBury = 0;
  std::string sLogAppid, sRegionServerName;
  std::int32_t nServerId = 0;
  bool boOnline = false;  // the details' user id is online
};
// The record as compact JSON text (UTF-8), the details added by kind:
// the short set on kinds 1, 8, 9 (bit value 1) and 7 (bit value 2), the
// long set on kinds 3 and 4 (bit value 1).
std::string LogRecordJson(const TLogRecord& rec, const TLogJsonCtx& ctx);
// One entry as it goes to the log server: the ident in five digits, then
// the payload, in GBK.
std::string LogEntryBytes(std::int32_t nIdent, std::string_view payloadUtf8);
// A text value of an SQL entry: quoted, inner quotes doubled.
std::string LogSqlText(std::string_view s);
// The record time: the local time "yyyy-mm-dd hh:nn:ss" in single quotes.
std::string LogTimeStamp();

// The guild of a guild record.
struct TLogGuild {
  std::string sGuildName, sGuildID;
  std::int32_t btGuildLevel = 0;
};

class TClientLogger : public TThreadPool {
 public:
  // The longest entry taken; a longer one is refused and logged.
  static constexpr std::size_t kMaxEntryBytes = 1 << 20;
  // What the connection gets at the stop to send its queue.
  static constexpr std::int64_t kStopDrainMs = 5000;

  TClientLogger();
  ~TClientLogger() override;

  // Before Start: the log server's address.
  std::string Host;
  std::int32_t Port = 0;
  // Before Start: whether a user id is online (for the details). Unset:
  // nobody is.
  void SetOnlineLookup(std::function<bool(const std::string&)> fn) { m_online = std::move(fn); }
  // Before Start: where finished entries go instead of the connection
  // (tests and the benchmark).
  void SetEntrySink(std::function<void(std::string&&)> fn) { m_sink = std::move(fn); }
  // Starts the worker (a home server); the entry points post from here on.
  void Start();
  // Posts the stop; the worker drains and ends. Idempotent.
  void Shutdown();
  bool Accepting() const { return m_accepting.load(std::memory_order_acquire); }

  std::int32_t OnlinePlayerCount() const { return m_OnlinePlayerCount.load(); }
  // The real online count the back-office console hands over.
  void SetRealOLCount(std::int32_t n) { m_RealOLCount.store(n); }
  std::int32_t RealOLCount() const { return m_RealOLCount.load(); }

  // ---- entry points (any thread) ----
  void Login(const std::string& userid, const std::string& sChrName, const std::string& sMapId, std::int32_t nLevel,
             std::int32_t nTelType, std::int32_t nOnline, const std::string& sNewSDKID, const std::string& sAccount,
             const std::string& sSdkid, const std::string& sIpaddr, const std::string& sReserve,
             std::int32_t pServerId, const TLogDetails& details = {});
  void Logout(const std::string& userid, const std::string& sChrName, const std::string& sMapId, std::int32_t nLevel,
              std::int32_t nTelType, std::int32_t nOnline, const std::string& sNewSDKID, const std::string& sAccount,
              const std::string& sSdkid, const std::string& sIpaddr, const std::string& sReserve,
              std::int32_t pServerId, const TLogDetails& details = {});
  void OnLine(std::int32_t msgid, const std::string& userid, const std::string& sChrName, const std::string& sMapId,
              std::int32_t nLevel, std::int32_t nOnline, const std::string& sAccount, const std::string& sIpaddr,
              const std::string& sReserve, std::int32_t pServerId, const TLogDetails& details);
  void Chat(std::int32_t nCannel, const TLogObj& aObj, const TLogObj& toObj, const std::string& sText,
            const std::string& sReserve, bool isXy);
  void ItemUse(std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nMakeId, std::int32_t nItemId,
               std::int32_t nNum, std::int32_t nTotal, const std::string& sReserve, const std::string& avsMakeIndex,
               const TLogObj& toObj, const std::string& sLabel);
  void GoldUse(std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nItemId, std::int64_t nNum,
               std::int64_t nTotal, const std::string& sReserve, const std::string& sMsg, const TLogObj& toObj,
               const std::string& sLabel);
  void GoldUse2(std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nItemId, std::int64_t nNum,
                std::int64_t nTotal, const std::string& sReserve, const std::string& sMsg, const TLogObj& toObj,
                const std::string& sLabel);
  // The death records return their event's JSON text for the player's
  // custom-event hook ("" when no record was made); the object forms below
  // raise it.
  std::string HumDie(std::int32_t nLogid, const TLogObj& owner, const TLogObj& killer);
  std::string BossDie(const TLogObj& owner, const TLogObj& killer);
  void HumDie(std::int32_t nLogid, TBaseObject* owner, TBaseObject* killer);
  void BossDie(TBaseObject* owner, TBaseObject* killer);
  void LogAct(const TLogObj& aOwner, std::int32_t nActID, std::int32_t nParam1, std::int32_t nParam2,
              std::int32_t nParam3, std::int32_t nParam4, std::int32_t nParam5, const std::string& s1);
  void LogAct2(const TLogObj& aOwner, std::int32_t nActID, std::int32_t nParam1, std::int32_t nParam2,
               std::int32_t nParam3, std::int32_t nParam4, std::int32_t nParam5, const std::string& s1);
  void LogAct3(const TLogObj& aOwner, std::int32_t nActID, std::int32_t nParam1, std::int32_t nParam2,
               std::int32_t nParam3, std::int32_t nParam4, std::int32_t nParam5, std::int32_t nParam6,
               const std::string& s1);
  void LogDiyMsg(const std::string& sMsg, const std::string& saccount, const std::string& device,
                 const std::string& sdk_ver, const std::string& app_ver, const std::string& appid,
                 const std::string& channel, const std::string& sip, const std::string& pservid,
                 const std::string& pservname);
  void LogError(std::int32_t nType, const std::string& sReserve);
  void LogVar(std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nVarID, std::int32_t nVarValue,
              const std::string& sReserve);
  void Treasure(const TLogObj& obj, std::int32_t nBoxId, const std::string& sReward, std::int32_t nTotal,
                std::int32_t nGlobalTotal, std::int32_t nActID, const std::string& sRelated);
  void GuildOper(const TLogGuild* target, const TLogObj& operater, const std::string& sOper,
                 const std::string& sVal1, const std::string& sVal2, const std::string& sVal3,
                 const std::string& sReason);
  void SetChatPostSwitch(bool boOpen);
  // Kept for the callers; they record nothing.
  void Item1(std::int32_t, const TLogObj&, std::int32_t, std::int32_t, const std::string&) {}
  void Mingwen(std::int32_t, const TLogObj&, std::int32_t, std::int32_t, const std::string&) {}
  void Ding(const std::string&, const std::vector<std::string>&, std::int32_t) {}
  // A finished entry: the ident in five digits, then sData.
  void Add(std::int32_t msgid, std::string_view sData);

 protected:
  // Hands a record to the worker (tests look at it here).
  virtual void PostRecord(std::unique_ptr<TLogRecord> rec);
  virtual void PostEntry(std::string entry);

  void OnBegin() override;
  void OnEnd() override;
  void OnRun() override;
  void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;

 private:
  void Deliver(std::string&& entry);
  void ActRecord(std::uint32_t kind, const char* table, const char* what, const TLogObj& aOwner,
                 std::int32_t nActID, const std::int32_t (&params)[6], const std::string& s1, bool boDetails);
  void GoldRecord(bool boGuild, std::int32_t nLogid, const TLogObj& aOwner, std::int32_t nItemId,
                  std::int64_t nNum, std::int64_t nTotal, const std::string& sReserve, const std::string& sMsg,
                  const TLogObj& toObj, const std::string& sLabel);

  std::mutex m_postMu;  // a post against the stop
  std::atomic<bool> m_accepting{false};
  std::atomic<std::int32_t> m_OnlinePlayerCount{0};
  std::atomic<std::int32_t> m_RealOLCount{0};
  std::function<bool(const std::string&)> m_online;
  std::function<void(std::string&&)> m_sink;
  std::unique_ptr<TLogManage> m_LogManage;  // the worker's own
  bool m_started = false;
};

// The process-wide game-log client (made by the service start); nullptr
// before and after.
extern std::atomic<TClientLogger*> g_Quarnlog;

}  // namespace quarn
