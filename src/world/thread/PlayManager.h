#pragma once
// TPlayManager: the players and heroes standing on one map, and the pass
// that runs them once per map pass on the map's world thread: login notice,
// entry, regular running with line notices and periodic saves, and the
// removal of ghosts after their last save. Also the map-wide services that
// act on all players of the map at once.
//
// Threads: the passes and the lock-free reads run on the map's world thread.
// AddPlayer/DelPlayer/AddHero/DelHero and the map-wide services take m_Lock;
// other threads reach the manager only through thread message 1041 or those
// services.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/FastDict.h"
#include "foundation/Locks.h"

namespace quarn {

class AutoPerform;
struct TGameConfig;
class TEnvirnoment;
class TEnvirThread;
class IWorldPlayer;

class TPlayManager {
 public:
  TPlayManager(TEnvirnoment* Owner, TEnvirThread* thread);
  ~TPlayManager();
  TPlayManager(const TPlayManager&) = delete;
  TPlayManager& operator=(const TPlayManager&) = delete;

  // One pass: RunPlayer, then RunHero, each guarded.
  void Run();
  void RunPlayer();
  void RunHero();

  void AddPlayer(IWorldPlayer* Player);
  void DelPlayer(IWorldPlayer* Player);
  void AddHero(IWorldPlayer* Hero);
  void DelHero(IWorldPlayer* Hero);

  // Queues the player's character record to the database-server link.
  static void SaveHumanRcd(IWorldPlayer* PlayObject, bool avQuit);
  // Gold or items crossed between the player and the game database or
  // another player: the record is queued at once (the periodic save starts
  // over). A player with a record of moves moves by the game database's
  // ledger (player/PlayMoves.h), which waits for no save; one without (a
  // cross server's, a dummy, a hero) orders this save with the write of the
  // other side: the side that gives is queued first, so a crash between
  // the two never finds the move on both sides. On the player's own thread;
  // home servers only (a cross server saves nothing).
  static void SaveAfterMove(IWorldPlayer* PlayObject);
  // Both sides of one move between two players (a trade, a stall sale):
  // the two records go to the link as one pair, which it sends whole or
  // not at all, so a crash never keeps one side's new record against the
  // other's old one.
  static void SaveAfterMove(IWorldPlayer* Giver, IWorldPlayer* Taker);
  // The stop: saves and ghosts every player, then empties both lists.
  void SaveMemoryData();

  IWorldPlayer* GetPlayObject(const std::string& sUserID);
  IWorldPlayer* GetPlayObjectFromName(const std::string& sName);
  std::int32_t GetMapHum();
  std::int32_t PlayerCount() const { return m_PlayObjectList.Count(); }
  std::int32_t HeroCount() const { return m_HeroObjectList.Count(); }
  // Ready players the last player pass left out (nothing of theirs was due).
  std::int32_t PlayersLeftOut() const { return m_PlayersLeftOut; }
  // Players the last player pass held back from entering: its time for
  // entries was spent.
  std::int32_t EntriesHeld() const { return m_EntriesHeld; }

  // ---- map-wide services ----
  std::int32_t GetMapRageHuman(std::int32_t nRageX, std::int32_t nRageY, std::int32_t nRage,
                               std::int32_t nFliterType, std::vector<IWorldPlayer*>* List);
  bool isSameGuild(std::uint8_t btType);
  // The distinct guild names (letter case ignored, the first spelling met
  // kept) of the live players in a guild, the list walked from its last
  // entry to its first. On the map's own world thread: the players' guild
  // links are theirs.
  std::vector<std::string> MapGuildNames();
  void CryCry(std::uint16_t wIdent, std::int32_t nX, std::int32_t nY, std::int32_t nWide, std::uint8_t btFColor,
              std::uint8_t btBColor, const std::string& sMsg, const std::string& sMt, IWorldPlayer* player);
  void SendBaroadCast(std::int32_t nIdent, std::int32_t nParam1, std::int32_t nParam2, std::int32_t nParam3,
                      std::int32_t nParam4, const std::string& sMsg);
  void SetMapMode();
  void StartWallconquestWar(std::int32_t nX, std::int32_t nY);
  void CallServerExit();
  bool CallServerExitDone() const { return m_BoCallServerExit; }
  // The guild identity of the players that may take the palace; nullptr: none.
  const void* CanGetCastle();

  // Every player (last to first), for the thread's own walks; world thread.
  template <class F>
  void ForEachPlayer(F f) {
    for (int i = m_PlayObjectList.Count() - 1; i >= 0; --i) {
      if (i >= m_PlayObjectList.Count()) continue;
      f(m_PlayObjectList.GetV(i));
    }
  }

  // Every hero (last to first), for the thread's own walks; world thread.
  template <class F>
  void ForEachHero(F f) {
    for (int i = m_HeroObjectList.Count() - 1; i >= 0; --i) {
      if (i >= m_HeroObjectList.Count()) continue;
      f(m_HeroObjectList.GetV(i));
    }
  }

  TEnvirnoment* Envir() const { return m_pEnvir; }

 private:
  bool CheckValid(IWorldPlayer* p, int nLine);
  // The map's lock-free player count (GetHumCount) follows the list.
  void PublishCount();
  bool OnThisThread(IWorldPlayer* p) const;
  // Cache requests for the players the pass looks at after the one at i.
  void PrefetchAhead(int i) const;
  // The cycle stamps of a pass's run and search stretches.
  struct TPassStretches {
    std::uint64_t run = 0;
    std::uint64_t search = 0;
    Tick dueBy = 0;          // a player due by this tick runs
    std::int32_t left = 0;   // ready players left out, nothing due
    std::int32_t entries = 0;  // players that entered in this pass
    std::int32_t held = 0;     // players held back from entering
    std::int64_t entryNs = 0;  // the time their entries took
  };
  // The tick the player's next run falls due: its own timed work, its line
  // notice and its periodic save, at most kMaxRunGapMs away.
  static Tick NextDue(IWorldPlayer* p, Tick now, const TGameConfig& cfg);
  void RunOnePlayer(IWorldPlayer* p, std::uint64_t now, TPassStretches& parts, AutoPerform& perf);
  // The entry of a player whose log-on notice is done: its log-on and its
  // first look around, unless the pass's time for entries is spent.
  void EnterOnePlayer(IWorldPlayer* p, Tick now, std::int32_t kuafu, TPassStretches& parts, AutoPerform& perf);

  TFastDict<std::string, IWorldPlayer*> m_PlayObjectList;
  TFastDict<std::string, IWorldPlayer*> m_HeroObjectList;
  TEnvirnoment* m_pEnvir;
  TEnvirThread* m_Thread;
  TMyLock m_Lock{"PlayManage"};
  Tick m_LastPassTick = 0;  // the start of the previous player pass
  Tick m_LastPassMs = 0;    // its length
  std::int32_t m_PlayersLeftOut = 0;  // ready players the last pass left out
  std::int32_t m_EntriesHeld = 0;     // players the last pass held back from entering
  std::uint32_t m_PlayerRun = 0;
  std::uint32_t m_PlayerSearchRun = 0;
  std::uint32_t m_HeroRun = 0;
  std::uint32_t m_HeroSearchRun = 0;
  std::vector<IWorldPlayer*> m_TempPlayList;
  bool m_bOutNotValidLog = true;
  bool m_BoCallServerExit = false;
};

}  // namespace quarn
