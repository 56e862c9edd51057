#pragma once
// TGuildManager (g_GuildManager): every guild of the server in one locked
// list, the guild-level and practice tables read from the "Data" folder's
// sheets, the start-up load from the game database, founding, deletion,
// the look-ups, the client guild list and the once-a-second guild timers
// (revolts, wars running out) with the server-wide guild war.
//
// The list lock is re-entrant and is taken before any guild's lock. Beside
// the list (whose order the client list's sort changes at most once a
// minute) two maps find a guild by id and by lower-cased name; they change
// only under the list lock, with the list. The tables change only at start.
//
// Units: GuildManager.cpp (list, look-ups, views, timers),
// GuildManagerLoad.cpp (sheets and the start-up load).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/records/SharedRecords.h"
#include "social/guild/Guild.h"

namespace quarn {

struct TGuildMemRow;
struct TMoveSide;

// How a founder is told, once its founding is written, that it is.
enum class TFoundingAnswer : std::int32_t {
  None = 0,      // not told (a script's or the console's founding)
  Client = 1,    // CM_CREATEGUILD: SM_BUILDGUILD_OK, its code 0 or -4
  Official = 2,  // the guild official: SM_BUILDGUILD_OK, or SM_BUILDGUILD_FAIL -4
};

struct TGuildLevelInfo {
  std::int32_t nLevel = 0;
  std::int64_t nExp = 0;
  std::int32_t nMemberMaxCount = 0, nStorageMaxCount = 0;
  std::vector<TAddAbilInfo> attList;
  std::int32_t nBuffIdList = -1;
  std::int32_t nPracticeLevel = 0;
  std::int32_t nFocusMaxCount = 0, nAllyMaxCount = 0, nWarMaxCount = 0;
};

struct TGuildPracticeInfo {
  std::int32_t nAttId = 0;
  std::uint8_t nType = 0, nJob = 0;
  std::vector<std::int32_t> arrProperty, arrConsume;
};

// What the manager reaches outside the guild layer; empty members: that
// step is skipped (the load then says so once).
struct TGuildManagerLinks {
  // The stored guild rows (a JSON array text), members and variables;
  // false: the read failed (logged by the store).
  std::function<bool(std::string& sJsonArray)> LoadGuildRows;
  std::function<bool(const std::string& sGuildID, std::vector<TGuildMemRow>& rows)> LoadGuildMember;
  std::function<bool(const std::string& sGuildID, std::vector<TVarInfo>& rows)> LoadGuildVar;
  // "@LoadGuild" for each loaded guild (the placeholder player's guild set
  // to it) on the first world thread's manager NPC.
  std::function<void(TGUild& g)> RunLoadGuildLabel;
  // "@LoadGuild" for a founder on its world thread's manager NPC.
  std::function<void(TPlayObject& p, TGUild& g)> RunFounderLabel;
  // The castle clears its owner when its guild is deleted.
  std::function<void(TGUild& g)> GuildDeleted;
};

inline constexpr std::int32_t kGuildListMaxEntries = 100;
inline constexpr std::uint64_t kGuildListSortMs = 60000;
inline constexpr std::uint64_t kGuildColorChangeMs = 10000;
inline constexpr std::uint64_t kGuildRunMs = 1000;
inline constexpr const char* kGuildLevelSheet = "cfg_guildlevel.xls";
inline constexpr const char* kGuildPracticeSheet = "cfg_guildpractice.xls";
inline constexpr const char* kGuildPracticeLabel = "cfg_guildpractice";

class TGuildManager final : public IGuildList {
 public:
  TGuildManager();
  ~TGuildManager() override;
  TGuildManager(const TGuildManager&) = delete;
  TGuildManager& operator=(const TGuildManager&) = delete;

  void SetLinks(TGuildManagerLinks links) { m_links = std::move(links); }
  void SetGuildDeletedHook(std::function<void(TGUild&)> hook) { m_links.GuildDeleted = std::move(hook); }

  // ---- IGuildList ----
  TGUild* MemberOfGuild(const std::string& sUserID) override;
  TGUild* FindGuild(const std::string& sGuildName) override { return FindGuildFromName(sGuildName); }
  bool DELGUILD(const std::string& sGuildName, bool boUnused) override;

  // ---- start-up (GuildManagerLoad.cpp); throw on a missing or bad sheet
  // and on a stored guild that cannot be read ----
  void LoadGuildInfo();
  void LoadGuildLevelInfo();
  void LoadGuildPractice();

  // ---- list ----
  // `pay` (when given) runs under the list's lock once the name is free,
  // before the guild's first row; false from it founds nothing. It takes
  // the founder's price and names it as the founder's side (what it paid,
  // PlayMoves.h). A founder whose record notes moves founds the guild as a
  // move of that record: the guild's rows are written with the founder's
  // ledger row, in one transaction (GuildMoves.h); `answer` says how the
  // founder is told once it is written, and `bAnswerLater` is set when it
  // is (the caller tells nothing then).
  bool AddGuild(const std::string& sGuildName, TPlayObject* Player,
                const std::function<bool(TMoveSide& paid)>& pay = {},
                TFoundingAnswer answer = TFoundingAnswer::None, bool* bAnswerLater = nullptr);
  TGUild* FindGuildByIndex(std::int32_t nIndex);
  TGUild* FindGuildById(const std::string& sGuildID);
  TGUild* FindGuildFromName(const std::string& sGuildName);
  std::string GetMemberOfGuildName(const std::string& sName);
  std::string MyJoinGuildToClient(const std::string& UserID);
  void ClearGuildJoinMember(const std::string& sUserID);
  void ChangeGuildName(TGUild* oGuild, const std::string& sGuildNewName);
  std::int32_t ChangeGuildColor(std::int32_t avParam1, std::int32_t avParam2, const std::string& sMsg,
                                TGUild*& avOtherGuild, const std::string& sSenderGuildID);
  std::string GuildListToClient(const TGUild* oGuild);
  std::int32_t Count();
  // The guilds in list order (a snapshot under the list lock).
  std::vector<TGUild*> Guilds();

  // ---- tables ----
  const std::vector<TGuildLevelInfo>& GuildLevelList() const { return m_levels; }
  const std::vector<TGuildPracticeInfo>& GuildPracticeList() const { return m_practice; }
  const TGuildLevelInfo* LevelRow(std::int32_t nLevel) const;
  const TGuildPracticeInfo* GetPracticeInfo(std::int32_t nAttId) const;
  std::string PracticeListToClient() const;

  // ---- timers ----
  void Run();
  // Posts every guild's wanted save (storage moves wait for the next Run);
  // the stop calls it before the SQL worker goes. Returns the saves posted.
  int FlushSaves();
  bool CheckServerGuildWar() const;
  void ServerGuildWar();

  // Test access: the list's lock and a direct append (no save, no checks).
  std::recursive_mutex& ListLock() { return m_lock; }
  TGUild* Adopt(std::unique_ptr<TGUild> g);
  void SetLevelTable(std::vector<TGuildLevelInfo> rows) { m_levels = std::move(rows); }
  void SetPracticeTable(std::vector<TGuildPracticeInfo> rows) { m_practice = std::move(rows); }

 private:
  static std::string NameKey(const std::string& s);
  void IndexGuild(TGUild* g);
  void UnindexGuild(TGUild* g);

  mutable std::recursive_mutex m_lock;
  std::vector<std::unique_ptr<TGUild>> m_list;
  std::unordered_map<std::string, TGUild*> m_byId;
  std::unordered_multimap<std::string, TGUild*> m_byName;
  std::vector<TGuildLevelInfo> m_levels;
  std::vector<TGuildPracticeInfo> m_practice;
  std::uint64_t m_ServerGuildWarTick = 0;
  std::uint64_t m_sortTick = 0;
  TGuildManagerLinks m_links;
};

// The running manager (nullptr before the service start and after its stop).
void SetGuildManager(TGuildManager* m);
TGuildManager* GuildManager();

// The guild-level row of a level (nullptr without a manager or row).
const TGuildLevelInfo* GuildLevelRow(std::int32_t nLevel);

}  // namespace quarn
