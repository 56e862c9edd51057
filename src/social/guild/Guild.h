#pragma once
// TGUild: one guild of the world. Its identity and notice, its members and
// the players who asked to join, the rank titles and numbered ranks, level,
// points and gold, relation lists, variables, the shared storage with its
// in/out log and the revolt against an absent leader. It lives in
// G_GuildIdent, is the ICreatureGuild of its members' m_MyGuild, and writes
// itself through the guild store (request 1005 and the member operations
// of 1006); on the cross server nothing of it is ever written.
//
// Units: Guild.cpp (object, save, storage), GuildMsgs.cpp (member
// broadcasts), GuildMembers.cpp (membership and applications),
// GuildRanks.cpp (ranks, authority, leadership).
//
// Threads: world thread, with readers on other threads (rankings, console);
// member walks hold m_Lock (re-entrant); m_VarLock guards the variables
// only; the storage list has a lock of its own. Lock order: the guild list
// before a guild's lock. So an emptied guild's deletion is asked for after
// the guild lock is left, and accepting all applications tests applicants
// through the directory's guild link (the player's m_MyGuild), never the
// guild list, while the lock is held.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/TimeType.h"
#include "foundation/wire/ObjIdent.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

class IGuildStore;
class TPlayObject;
class TThreadPool;
class TUserItem;
class TGuildStoragetObj;
class TGUild;
class TGuildHeldRows;
struct TGuildInfo;
struct TGuildSaveMove;
struct TGuildMemRow;

// ---- records ----

struct TGuildMem {
  std::string sUserID, sName;
  std::uint8_t btJob = 0;
  std::uint8_t btRank = 0;  // 1 leader, 2 deputy, 3 and 4 ordinary, above 4 added ranks
  std::uint8_t btLine = 0;
  std::uint8_t btJoin = 0;  // 1 member, 0 application
  std::int32_t nLevel = 0;
  std::uint8_t nAuth = 0;
  TDateTime dtLastTime = 0;
};
struct TGuildRank {
  std::int32_t nRank = 0;
  std::string sRank;
};
struct TFocusGuild {
  std::string sGuildID;
  std::uint16_t nColor = 0;
};
struct TAllianceGuild {
  std::string sGuildID;
  std::int32_t iStatus = 0;  // 0 none, 1 requested, 2 allied, 3 refused
  bool bNeedConfirm = false;
};
struct TWarAllyGuild {
  TGUild* Guild = nullptr;
  std::uint32_t dwWarAllyTick = 0, dwWarAllyTime = 0;
  std::string sendGuildId;
};
struct TGuildJoinConfigDtl {
  std::uint8_t nJob = 0, nReLevel = 0;
  std::int32_t nLevel = 0;
};
struct TGuildJoinConfig {
  std::string sJoinNotice;
  std::uint8_t bAutoJoin = 0;
  std::vector<TGuildJoinConfigDtl> Dtl;
};

// ---- what the guild needs around it ----

// The guild list (the manager): the lookups membership needs. Installed by
// the guild manager; nullptr: none (an emptied guild is then only logged).
class IGuildList {
 public:
  virtual ~IGuildList() = default;
  virtual TGUild* MemberOfGuild(const std::string& sUserID) = 0;
  virtual TGUild* FindGuild(const std::string& sGuildName) = 0;
  // Deletes the guild of that name (boForce as the manager's DELGUILD).
  virtual bool DELGUILD(const std::string& sGuildName, bool boForce) = 0;
};
void SetGuildList(IGuildList* list);
IGuildList* GuildList();

// The guild store (the SQL worker's guild requests); nullptr: nothing is
// written (said once).
void SetGuildStore(IGuildStore* store);
IGuildStore* GuildStore();

// What later guild parts install: the guild event notice (kinds 2 "join",
// 3 "leave"), the member-list send and the guild summary. Empty: skipped.
struct TGuildHooks {
  std::function<void(TPlayObject& p, std::int32_t kind, const std::string& sGuildID, const std::string& sGuildName)>
      DiyMsgGuildOpt;
  std::function<void(TPlayObject& p)> ClientGuildMemberList;
  std::function<std::string(TGUild& g)> toClient;
  // GetGuildRelationList(player, kind): the relation list text.
  std::function<std::string(TPlayObject& p, std::int32_t kind)> GuildRelationList;
  // The guild-list answer of the membership handlers (ClientGuildList) with
  // the text the manager built, and the cancel-war request list sent to a
  // leader or deputy (ClientGuildCancelWarList).
  std::function<void(TPlayObject& p, const std::string& sList)> ClientGuildList;
  std::function<void(TPlayObject& p)> ClientGuildCancelWarList;
};
void SetGuildHooks(TGuildHooks hooks);
const TGuildHooks& GuildHooks();

// The first world thread, where a leader change asked from another thread
// runs (nullptr: the process's first world thread).
void SetGuildWorldThread(TThreadPool* pool);

// The texts the guild announces.
inline constexpr const char* kGuildWrongRankName = "错误封号";
inline constexpr std::int32_t kGuildLogMaxLines = 100;  // kept before an append
inline constexpr std::int32_t kGuildDelayFreeSeconds = 30;
inline constexpr std::uint8_t kGuildLeaderAuth = 15;
inline constexpr std::uint8_t kGuildNewMemberRank = 4;
// Bounds of the JSON bodies the guild reads (join rules, ranks).
inline constexpr std::size_t kGuildBodyMaxBytes = 16384;
inline constexpr std::size_t kGuildJoinRulesMax = 64;

// Comma text: entries joined by ","; an entry holding a double quote, a
// comma or a character from 1 to the blank goes in double quotes with its
// quotes doubled; one empty entry is "\"\"". Split reads it back.
std::string GuildCommaText(const std::vector<std::string>& list);
std::vector<std::string> GuildSplitCommaText(const std::string& text);

// Result codes of the rank and authority setters and the revolt.
inline constexpr std::int32_t kGuildCodeDone = 0;
inline constexpr std::int32_t kGuildCodeLeader = 253;  // also "already backing"
inline constexpr std::int32_t kGuildCodeFull = 254;     // also "not a member"
inline constexpr std::int32_t kGuildCodeRefused = 255;

class TGUild final : public ICreatureGuild, public IGuildVarStore {
 public:
  explicit TGUild(const std::string& sName);
  ~TGUild() override;
  TGUild(const TGUild&) = delete;
  TGUild& operator=(const TGUild&) = delete;

  // ---- ICreatureGuild ----
  bool IsClosed() const override { return m_boClose; }
  bool IsMember(const std::string& sUserID) const override;
  std::string GuildID() const override { return sGuildID; }
  std::int32_t GetUserRank(const std::string& sUserID) const override;
  void SetRankName(std::int32_t nRank, const std::string& sName) override;
  void RefRankName() override;
  void SaveGuildInfoFile() override;
  // A member's storage move the guild's next save writes with its row (the
  // member's ledger side): owed in the storage's lock, with the change it
  // goes with. It stays the guild's until a save that carries it is
  // written (a refused one gives it back for the next, a save replaced by
  // a newer one hands it on); MoveUnwritten is true until then.
  void OweMove(TGuildSaveMove move);
  bool MoveUnwritten(const std::string& sMoveId) const;
  bool MovesOwed() const;  // moves waiting for the next save
  // Storage moves: the save is wanted but posted once for many moves, by
  // the guild manager's next tick or the member's log-out (FlushSave).
  void SaveGuildInfoSoon() { m_boSaveDue.store(true, std::memory_order_relaxed); }
  // Posts a wanted save; true when one was due.
  bool FlushSave();
  // A founding that is a move of its founder's record: the guild's rows
  // wait (GuildHeldRows.h) until the founding's transaction writes them
  // with the founder's ledger row (the founding's move, `sMoveId`). Called
  // before the guild's first row.
  void HoldRows(const std::string& sMoveId, const std::string& sFounderID);
  // The held rows (nullptr: the guild holds none).
  std::shared_ptr<TGuildHeldRows> HeldRows() const;
  // Posts what waited and lets later rows go at once (a founder with no
  // record to note the founding in); false when nothing was held.
  bool ReleaseRows();
  // The founding move of rows still held (empty: none), and its founder.
  std::string HeldMove(std::string* sFounderID = nullptr) const;
  // Where the guild's rows go: the game database's workers, or the rows of
  // a founding not yet written (nullptr: none).
  IGuildStore* RowStore();
  // The guild list deletes the guild on the first world thread (a founding
  // refused, answered on the SQL worker).
  void DeleteOnWorldThread();
  // A member took an item from the storage: the guild's row gives, so it is
  // written first; the member's record is saved once the guild's next save
  // has been posted (a crash between the two never finds the item in both).
  void SaveTakerAfterGuild(const std::string& sUserID);
  void RefMemberName() override;
  std::string GuildName() const override { return sGuildName; }
  std::string Notice() const override { return sNotice; }
  std::string GetChiefName() const override;
  std::int32_t BuildPoint() const override { return m_nBuildPoint; }
  std::int32_t Aurae() const override { return m_nAurae; }
  std::int32_t Stability() const override { return m_nStability; }
  std::int32_t Flourishing() const override { return m_nFlourishing; }
  bool IsAllyGuild(const ICreatureGuild* guild) const override;
  bool IsWarGuild(const ICreatureGuild* guild) const override;
  bool HasWarGuilds() const override;
  // The world's view: 255 for a guild not watched.
  std::int32_t GetGuildFocusColor(const std::string& sGuildID) const override;

  // ---- IGuildVarStore: copies of variables; changes under m_VarLock ----
  std::optional<TVarInfo> Getvar(std::string_view sKey) override;
  void SetVarValue(std::string_view sKey, std::string_view sValue) override;
  // The guild's script key/value lists ("GUILD(" names): kept with the
  // guild for its life, freed with it.
  IScriptKeyValueStore* ScripKeyValue() override { return &m_ScripKeyValue; }

  // ---- the object and its save (Guild.cpp) ----
  // The storage items with an index above 0, cloned, a missing key text
  // filled in (server id "_" make index) on the copy.
  void Makesave(TGuildStoragetObj& avData) const;
  std::string GenStorageItemJson() const;  // "" when empty
  void StorageInOutLog(std::int32_t iType, const std::string& sCharName, const std::string& sItemName);
  // The record the save posts (test access; `IsKuaFu` not asked).
  std::unique_ptr<TGuildInfo> MakeGuildInfo();
  std::int32_t GetMemberCount() const;
  std::int32_t GetMemberMax() const { return m_nMemberMax; }
  void SetMemberMax(std::int32_t v) { m_nMemberMax = v; }
  void SetStorageMaxCount(std::int32_t v) { m_StorageMaxCount = v; }
  bool LoadGuild() { return false; }
  // The storage (its own lock); the guild owns the items.
  std::recursive_mutex& StorageLock() const { return m_StorageLock; }
  std::vector<std::unique_ptr<TUserItem>>& StorageItems() { return m_StorageItemList; }
  // The storage log goes with the storage: both under StorageLock().
  std::vector<std::string> StorageLog() const {
    std::lock_guard<std::recursive_mutex> g(m_StorageLock);
    return m_StorageInOutLog;
  }
  void SetStorageLog(std::vector<std::string> lines) {
    std::lock_guard<std::recursive_mutex> g(m_StorageLock);
    m_StorageInOutLog = std::move(lines);
  }

  // ---- messages (GuildMsgs.cpp) ----
  void SendGuildMsg(TPlayObject* Player, const std::string& sMsg, const std::string& sMt);
  void SendGuildMsg(const std::string& sMsg);
  void SendUserGuildMsg(const std::string& sMsg) override;
  void SendCustomMsg(const std::string& sMsg, std::int32_t FColor, std::int32_t BColor, std::int32_t iX,
                     std::int32_t iY);
  void gotoLabel(const std::string& sLabel, TPlayObject* sender, std::int32_t btSelf, std::int32_t btRange, bool boEx);
  void Mapmove(const std::string& sMapName, std::int32_t nX, std::int32_t nY, std::int32_t nLvl);
  void RefGuildNotice();
  // World thread: the notice set under the guild lock, saved, and sent to
  // the online members when `tell`.
  void SetNotice(const std::string& sText, bool tell);
  // The notice set from another thread (the back office): posted to the
  // first world thread like the leader change; `done` gets whether the
  // guild was still there (called at once when it cannot be posted).
  void SetNoticeFromConsole(const std::string& sText, bool tell, std::function<void(bool)> done);

  // ---- membership (GuildMembers.cpp) ----
  bool IsJoinMem(const std::string& sUserID) const;
  bool IsInJoinMemList(const std::string& sUserID) const { return IsJoinMem(sUserID); }
  bool CheckCanJoinGuild() const;
  bool CheckCanJoinGuildNew(const TPlayObject& Player) const;
  bool JoinConfig(const std::string& sMsg);
  bool AddMember(TPlayObject& PlayObject, std::uint8_t btRank);
  void AddJoinMem(TPlayObject& PlayObject);
  bool AgreeJoinMem(const std::string& sUserID);
  // Every applicant accepted; one online on another world thread is
  // accepted on his thread (AddFiledJoin), his label and guild link his.
  void AddAllJoin();
  // On the applicant's thread (p: him; nullptr: offline): one filed
  // applicant of AddAllJoin accepted as AddAllJoin accepts him (his label
  // can stop it: he stays filed).
  void AddFiledJoin(const std::string& sUserID, TPlayObject* p);
  void DelJoinMem(const std::string& sUserID);
  void ClearJoinMem();
  bool DelMember(const std::string& sUserID, std::int32_t nType);
  void UpdateMemLevel(TPlayObject& PlayObject);
  void SetMemberLastLoginTime(const std::string& sUserID);
  void ChangeMemberJobAndName(const std::string& sUserID, std::int32_t nJob, const std::string& sChrName);
  // Test and view access: a copy of one member or application record.
  bool FindMember(const std::string& sUserID, TGuildMem& out) const;
  std::vector<TGuildMem> JoinMembers() const;
  // The members' user ids, walking from the last slot.
  std::vector<std::string> MemberIds() const;

  // ---- ranks and leadership (GuildRanks.cpp) ----
  void InitRank();
  bool AddRank(const std::string& sMsg);
  bool DelRank(const std::string& sMsg);
  std::string GetRankName(std::int32_t nRankNo) const;
  std::string GetRankLabel(std::int32_t nRank) const { return GetRankName(nRank); }
  std::string GetRankName(const TPlayObject& PlayObject, std::int32_t& nRankNo) const;
  std::int32_t GetRankCount(std::int32_t nRank) const;
  bool IsExistsRank(std::int32_t iRank) const { return GetRankCount(iRank) > 0; }
  static std::int32_t GetRankMax(std::int32_t nRank);
  bool CheckMemRank(std::int32_t nRank) const;
  std::int32_t SetMemRank(const std::string& sUserID, std::int32_t nRank);
  void ChangeRank(TPlayObject& Player, std::int32_t nRand);
  std::int32_t GetAuth(const TPlayObject& PlayObject) const;
  std::int32_t GetMemAuth(const std::string& sUserID) const;
  bool GetMemAuth(const std::string& sUserID, const std::string& sCaller, std::int32_t nAuth) const;
  std::int32_t SetMemAuth(const std::string& sUserID, std::int32_t nAuth);
  std::string GetChiefUserId() const;
  std::string GetSecChiefName() const;
  bool GetChiefLine() const;
  // World thread: the store's change, then memory; true when done. From
  // another thread it is posted to the first world thread and `done` gets
  // the answer there (called at once when it cannot be posted).
  bool ChangeLeader(const std::string& sNewLeaderID);
  void ChangeLeaderFromConsole(const std::string& sNewLeaderID, std::function<void(bool)> done);
  void MasterOffLine();
  void MasterOnLine();
  bool FAllowRevolt() const;
  bool AllowRevolt() const { return FAllowRevolt(); }
  std::int32_t AddRevolt(const std::string& sUserId);
  void RevoltSucess();

  // ---- relations (GuildRelations.cpp) ----
  bool FocusGuild(const std::string& sMsg);
  bool FocusGuildCancel(const std::string& sMsg);
  bool GetGuildFocused(const std::string& sId) const;
  std::int32_t FocusColor(const std::string& sGuildID) const;  // -1 when not watched
  void SendGuildNewColor(std::int32_t avColor, TGUild* avOtherGuild, const std::string& sText);
  bool AllianceGuild(const std::string& sGuildID, bool bNeedConfirm);
  bool AllianceGuildConfirm(const std::string& sGuildID, std::int32_t iStatus);
  bool AllianceGuildCancel(const std::string& sGuildID);
  std::int32_t GetAllianceStatus(const std::string& sGuildID) const;
  void GetAllyGuild(std::vector<TGUild*>& sGuildlst) const;
  bool CheckGuildCanAlliance() const;
  void GetAllianceWaitToClient() {}
  // nTime in milliseconds; the entry, or nullptr when refused.
  TWarAllyGuild* AddWarGuild(TGUild* Guild, std::int64_t nTime, const std::string& Sendid, bool boForce);
  bool DelWarGuild(TGUild* Guild, const std::string& Smanid);
  bool IsNotWarGuild(const TGUild* Guild) const { return !IsWarGuild(Guild); }
  std::uint32_t GetGuildBattleTime(const std::string& sId) const;
  bool CheckGuildCanWar() const;
  void AddCancelWarGuild(const std::string& sId, const std::string& sVal);
  void DelCancelWarGuild(const std::string& sId);
  std::string GetCancelWarListToClient() const;  // throws on a stored value that is no JSON object
  std::string GetGuildRelationList(TPlayObject* Player, std::int32_t iType) const;
  void RefGuildRelationList(TPlayObject& Player, std::int32_t iType) const;
  void RefGuildRelation(std::int32_t iType) const;
  void TeamFightWhoDead(const std::string& sName) override;
  void TeamFightWhoWinPoint(const std::string& sName, std::int32_t nPoint) override;
  std::int32_t ContestPoint() const override;
  // Ends the wars whose time has passed (the manager's tick); true when one ended.
  bool EndExpiredWars(std::int64_t nowUnix);
  void close();

  // ---- level, points and variables (GuildLevel.cpp) ----
  void InitLevel();
  void CalcLevel(bool boForceSend);
  void SetExp(char sType, std::int64_t nCount);
  void SetBuildPoint(std::int32_t v) { m_nBuildPoint = v; }
  void SetAuraePoint(std::int32_t v) { m_nAurae = v; }
  void SetStabilityPoint(std::int32_t v) { m_nStability = v; }
  void SetFlourishPoint(std::int32_t v) { m_nFlourishing = v; }
  // Experience gathered by a member, in whole guild points: added (within
  // MaxExp while the automatic level-up is off) with a level check; the
  // points the guild took.
  std::int64_t AddMemberExpShare(std::int64_t nShare);
  // The experience a member gathers for one guild point (GuildExpRate x 10000).
  static std::int64_t MemberExpUnit();
  bool DefSysVarList(const std::string& sKey, TVarType VarType);
  void SetSaveVar(const std::string& sKey, const std::string& sValue, bool boSave);
  void SaveVar(const TVarInfo& VarInfo);
  void ClearSysVar(bool boSave);
  // The start-up load of a stored variable (false: the name is there already).
  bool LoadVar(const TVarInfo& v);
  // The start-up load of one member or application row.
  void LoadMemberRow(const TGuildMemRow& row);

  // ---- views (GuildViews.cpp) ----
  std::string toClient() const;
  std::string MemListToClient() const;
  std::string GetMemJson(const std::string& sUserID) const;
  std::string JoinMemListToClient() const;
  std::string JoinConfigToClient() const;
  std::string GetRankList() const;
  std::string MemListToServerConsole() const;

  // ---- fields ----
  std::string sGuildID, sGuildName, sNotice;
  std::string sRanks[5];
  std::uint8_t btGuildLevel = 0;
  std::int32_t nGold = 0;
  std::int64_t nExp = 0, MaxExp = 0;
  std::uint8_t btAuotJooin = 0;
  std::int32_t nJoinLevel = 0;
  std::uint8_t m_btContrLvl = 0, m_AutoDestroyLv = 0;
  std::vector<std::pair<std::string, std::unique_ptr<TWarAllyGuild>>> GuildWarList;
  std::vector<std::pair<std::string, std::string>> GuildCancelWarList;
  std::vector<std::pair<std::string, std::int32_t>> TeamFightDeadList;
  std::vector<TFocusGuild> m_FocusGuildList;
  std::vector<TGuildRank> m_GuildRanks;
  std::vector<TAllianceGuild> m_AllianceGuildList;
  std::int32_t m_nMemberMax = 0;
  std::int32_t m_nBuildPoint = 0, m_nAurae = 0, m_nStability = 0, m_nFlourishing = 0;
  bool m_boClose = false;
  std::int32_t m_StorageMaxCount = 0;
  std::int32_t m_PracticeLevel = 0;
  bool boTeamFight = false;
  std::int32_t nContestPoint = 0;
  std::int32_t m_nBuffId = 0, m_nFocusMaxCount = 0, m_nAllyMaxCount = 0, m_nWarMaxCount = 0;
  std::map<std::string, TVarInfo> m_ExtVarList;  // upper-cased name -> variable
  std::unique_ptr<TGuildJoinConfig> m_GuildJoinConfig;
  std::int32_t m_nMasterOffTime = 0;
  std::int32_t m_nRevoltTime = 0;
  std::vector<std::string> m_RevoltList;  // user ids of the backers
  bool m_boServerGuildWar = true;
  // The leader's switch of alliance applications (the AUTHALLY command).
  std::atomic<bool> m_boEnableAuthAlly{false};
  std::atomic<bool> m_boSaveDue{false};
  std::mutex m_SaveTakersMu;
  std::vector<std::string> m_SaveTakers;  // user ids saved after the guild's next save
  struct TMovesOwed;
  std::shared_ptr<TMovesOwed> m_MovesOwed;  // the moves not yet written with the row
  std::uint64_t m_LastChgGuildColorTick = 0;
  mutable std::recursive_mutex m_Lock;
  mutable std::recursive_mutex m_VarLock;
  std::int32_t m_lastAllianceTime = 0;
  std::int32_t FLastCancelWarTime = 0;
  TObjNodeInfor Fstru;

 private:
  // Lock held: the filed applicant at i (p: him online on this thread)
  // accepted; false when his label stops it.
  bool AcceptFiledJoin(std::size_t i, TPlayObject* p);
  // The member table: dense slots plus an index; a removal moves the last
  // slot into the hole. Walks go from the last slot to the first.
  TGuildMem* Member(const std::string& sUserID) const;
  // Adds under its user id; false (logged) when the id is there already.
  bool PutMember(std::unique_ptr<TGuildMem> m);
  std::unique_ptr<TGuildMem> TakeMember(const std::string& sUserID);
  std::vector<TPlayObject*> OnlineMembers(bool boHearsGuildChat) const;
  TGuildMem* FirstOfRank(std::uint8_t nRank) const;
  void PostMember(std::uint64_t op, const TGuildMem* m, const std::string& sUserID, std::uint8_t btRank,
                  std::int32_t nLevel, std::uint8_t nAuth, std::uint8_t btJoin);
  void SendSummary();
  void ApplyLeaderChange(const std::string& sNewLeaderID);
  // Runs work on the first world thread (here when this is it or there is
  // none), finding the guild again there through its registry identity;
  // done gets work's answer, false when the guild is gone.
  void RunOnWorldThread(std::function<bool(TGUild&)> work, std::function<void(bool)> done);
  void StripJoinApplication(std::size_t i);

  mutable std::mutex m_HeldMu;
  std::shared_ptr<TGuildHeldRows> m_HeldRows;  // a founding's rows (m_HeldMu)

  std::vector<std::unique_ptr<TGuildMem>> m_MemberSlots;
  std::unordered_map<std::string, std::size_t> m_MemberIndex;
  std::vector<std::unique_ptr<TGuildMem>> m_JoinMemberList;
  mutable std::recursive_mutex m_StorageLock;
  std::vector<std::unique_ptr<TUserItem>> m_StorageItemList;
  std::vector<std::string> m_StorageInOutLog;
  TScriptKeyValueStore m_ScripKeyValue;
};

// The guild of a live player (its m_MyGuild as a TGUild), nullptr when none.
TGUild* GuildOf(const TPlayObject& p);
// The user's guild link in the player directory (TSPDRec.GuildStru): set
// to the guild, or cleared when it names that guild (g with boClear).
void GuildLinkDirectory(const std::string& sUserID, TGUild& g, bool boClear = false);
// The live, open guild the directory links the user to; nullptr: none.
TGUild* GuildOfDirectory(const std::string& sUserID);

}  // namespace quarn
