#pragma once
// The titles of a player or a hero (TTitleMgr): the titles held, each with
// an optional expiry (Unix seconds, 0 permanent), and the one shown. A
// title is an item definition: its index names it, its name is how scripts
// call it, its item parameters are the abilities it grants, its DuraMax
// the hours it lasts, its Shape the number of its script labels and an
// AniCount above 0 grants the abilities whether shown or not.
//
// Saved in two text variables of the owner: "PlayerTitles" ("idx=expiry"
// joined by ",") and "PlayerTitlesCur" (the shown index, "0" for none).
// The client gets SM_TITLE_RESPONSE (1200) with a code in Recog, a hero's
// master SM_HERO_TITLE_RESPONSE (3111) with the same codes.
//
// Threads: the owner's world thread; the list has its own lock (re-entrant:
// the labels a pass runs may come back).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quarn {

class TPlayObject;
struct TAddAbility;

struct TTitleInfo {
  std::int32_t nIdx = 0;        // the title's item definition
  std::int32_t nCountDown = 0;  // expiry, Unix seconds; 0: permanent
  bool boUse = false;
};

// Response codes (Recog of 1200 / 3111).
inline constexpr std::int32_t kTitleNotHeld = 0, kTitleList = 1, kTitleAdded = 2, kTitleRemoved = 3,
                              kTitleShown = 4, kTitleHidden = 5, kTitleAllRemoved = 6;
// Client requests (Recog of 5400 / 3514).
inline constexpr std::int32_t kTitleAskList = 1, kTitleAskShow = 4, kTitleAskHide = 5;

inline constexpr const char* kTitlesVar = "PlayerTitles";
inline constexpr const char* kTitlesCurVar = "PlayerTitlesCur";
inline constexpr std::int32_t kTitleHourSeconds = 3600;

class TTitleMgr {
 public:
  explicit TTitleMgr(TPlayObject* owner);
  TTitleMgr(const TTitleMgr&) = delete;
  TTitleMgr& operator=(const TTitleMgr&) = delete;
  ~TTitleMgr();

  // ---- look-ups (copies) ----
  std::optional<TTitleInfo> Get(const std::string& sName) const;
  std::optional<TTitleInfo> Get(std::int32_t nIdx) const;
  std::optional<TTitleInfo> GetByIndex(std::int32_t nPos) const;
  std::int32_t Count() const;
  // The shown title's index; 0 when none is shown.
  std::int32_t CurrTitleIdx() const;

  // ---- changes ----
  // The title of an item name (expiry from its DuraMax); false when no
  // definition bears the name.
  bool Add(const std::string& sName);
  // Appends (no duplicate test) and tells the owner unless it is a ghost.
  void Add(std::int32_t nIdx, std::int32_t nExpiry);
  // Removes a held title (hiding it first when shown) and tells the owner.
  void Delete(std::int32_t nIdx);
  void Clear();
  void Active(std::int32_t nIdx);
  void UnActive();

  // ---- saving ----
  void Load();
  void Save();
  void SaveCurTitle();
  void SaveTitlelst();
  // "PlayerTitles" as saved: "idx=expiry" joined by ",".
  std::string ListText() const;

  // Drops the titles whose expiry has passed (now: Unix seconds); true when
  // any did.
  bool TimeOut(std::int64_t nNow);
  // Adds the titles' abilities: the shown one, and those with AniCount > 0.
  void RecalcAbilitys(TAddAbility& addAbil, TAddAbility& temAbil) const;
  void SysRecalcAbilitys();

  // The client's request (5400 or 3514): 1 list, 4 show Param, 5 hide.
  void HandleMsg(std::int64_t nRecog, std::int64_t nParam);
  // The JSON array of [index, expiry]; activeIndex -1 when none is shown.
  std::string ListToClient(std::int32_t& activeIndex) const;
  void SendToClient();
  // A response code to the owner's client (a hero's: its master's).
  void SendCode(std::int32_t nCode, std::int64_t nParam = 0, std::int64_t nTag = 0, const std::string& sBody = {});

  std::int32_t TitleIncTime() { return 0; }
  std::int32_t TilteDecTime() { return 0; }

 private:
  struct TEntry {
    TTitleInfo info;
    std::uint64_t serial = 0;  // identifies the entry that is shown
  };
  bool OwnerIsHero() const;
  void RunTitleLabel(const char* sPattern, std::int32_t nIdx);
  void RefTitle();
  void SetShown(std::uint64_t serial, std::int32_t nIdx);
  const TEntry* FindLocked(std::int32_t nIdx) const;

  TPlayObject* m_Owner;
  mutable std::recursive_mutex m_Lock;
  std::vector<TEntry> m_TitleList;
  std::uint64_t m_CurrSerial = 0;  // 0: none shown
  std::int32_t m_CurrIdx = 0;
  std::uint64_t m_NextSerial = 1;
  // No entry expires before this second (a pass before it has nothing to do).
  std::int64_t m_nNextExpiry = 0;
};

// The owner's manager (made on first use; freed with the owner).
TTitleMgr& TitleMgrOf(TPlayObject& owner);
// The manager when one was made, else nullptr.
TTitleMgr* FindTitleMgr(TPlayObject& owner);

// The player's parts: the requests 5400 and 3514, the load and the first
// list once the saved variables are in, and the expiry pass.
void InstallTitleRows();
// The titles' part of the ability sum of a player or hero.
void TitleSumAbility(TPlayObject& owner, TAddAbility& sum);
// The run step: loads once the variables are in, then expires titles.
void TitleRunStep(TPlayObject& owner);

}  // namespace quarn
