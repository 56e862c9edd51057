#pragma once
// TEnvirThread: a world thread. It owns a set of maps and everything on
// them; its tick runs the maps and the server-wide stages in a fixed order,
// and its messages carry out what other threads ask of its maps.
//
// Threads: OnRun and OnMsg run on the thread's own worker. Other threads
// post numbered messages (PostMsg) or call AddMap, GetFirstMap and
// FreeMirrorMap, which take m_Lock; calls that must run on the thread and
// come from elsewhere are posted to it (or refused and logged where the
// caller needs the result at once).
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FastDict.h"
#include "foundation/Locks.h"
#include "foundation/ThreadPool.h"
#include "world/maps/EnvirThread.h"

namespace quarn {

class TEnvirnoment;
class TPlayManager;
class TPathFind;
class IWorldNpc;
class IWorldPlayer;
class TCellItem;
class TPaimai;
struct TQuestActionInfo;
struct TAddAbilInfo;

// Takes the duration of each full tick of a world thread (benchmarks).
class ITickWatch {
 public:
  virtual ~ITickWatch() = default;
  // On the world thread, after each tick that ran the maps.
  virtual void TickDone(std::int64_t ns) = 0;
};

class TEnvirThread : public TThreadPool, public IEnvirThread {
 public:
  static constexpr int kDbgNodes = 71;
  static constexpr int kRunTimeFlags = 201;
  static constexpr int kHumTimers = 257;
  static constexpr int kMsgIdents = 60000;
  static constexpr std::int64_t kMirrorFreeDelayMs = 15000;
  // Longest rest of a world thread whose maps are empty.
  static constexpr std::uint64_t kRestTickMs = 250;

  explicit TEnvirThread(std::int32_t nTid);
  ~TEnvirThread() override;

  // ---- IEnvirThread ----
  std::int32_t Tid() const override { return m_Tid; }
  bool IsCurrentThread() const override;
  void AddMap(TEnvirnoment* Envir) override;
  void PostRefMsg(std::unique_ptr<TMapRefMsg> msg) override;
  TThreadPool* WorkerPool() override { return this; }
  // Progress markers are written many times per tick: a plain relaxed store.
  void SetGrobalFlag(std::int32_t nFlag) override { m_nGrobalFlag.store(nFlag, std::memory_order_relaxed); }

  TEnvirnoment* GetFirstMap();
  std::int32_t MapCount();
  // The names of its maps, in list order (for the operator's status).
  std::vector<std::string> MapNames();
  // The player manager of one of this thread's maps (nullptr: not here).
  TPlayManager* PlayManageOf(TEnvirnoment* Envir);
  // Every player of this thread's maps (on this thread only: the players
  // are its own while it walks them).
  void ForEachOwnPlayer(const std::function<void(IWorldPlayer*)>& f);
  // Every hero of this thread's maps (on this thread only).
  void ForEachOwnHero(const std::function<void(IWorldPlayer*)>& f);
  // The thread's own route finder (used on this thread only).
  TPathFind& PathFinder() { return *m_PathFind; }

  // ---- timing helpers used by the objects the thread runs ----
  void SetFlagRunTime(std::int32_t nFlag, std::int64_t& Tick) override;
  void SetFlagHumTime(std::int32_t nFlag, std::int64_t& Tick) override;
  void DoDebugInfo(std::int32_t avIdx, const std::string& avName, std::int64_t& avBegin);
  // The name a debug stage was first reported under ("" when never; this
  // thread only).
  std::string DebugStageName(std::int32_t avIdx) const {
    return avIdx >= 0 && avIdx < kDbgNodes ? m_DbgMsg[static_cast<std::size_t>(avIdx)].sName : std::string();
  }
  void AddMsgTime(std::int32_t wIdent, std::uint32_t ms) override;
  void ShowRunMessage();
  // The monsters of the thread's maps for the run line: each tick counts
  // the monsters of one map not counted since the last line, so that no
  // tick walks every monster of every map (the line sums the counts; a map
  // not reached yet is counted then).
  void CountOneMapsMonsters();
  std::int64_t MonsterTotalForRunLine();

  // ---- map services (world thread) ----
  IWorldNpc* CreateNpc(TEnvirnoment* Envir, const TQuestActionInfo& info, bool boIsSys);
  void ReloadNpc();
  void ReloadNpcByID(std::int32_t npcID);
  void DelEffEvent(std::int32_t iEffId);
  // Retires a mirror map; from another thread the call is posted here.
  void FreeMirrorMap(TEnvirnoment* Envir);
  static bool GetDropPosition(TEnvirnoment* Envir, std::int32_t nOrgX, std::int32_t nOrgY, std::int32_t nRange,
                              std::int32_t& nDX, std::int32_t& nDY);
  // Places a ground item (owned by the call: kept by the map or freed).
  void AddItemToMap(TEnvirnoment* Envir, std::int32_t dx, std::int32_t dy, std::int32_t nScatterRange,
                    std::unique_ptr<TCellItem> MapItem, const std::string& sDropUserName, std::int32_t iRandomXY);
  void PaiMaiSendToClient(const TPaimai& Paimai, std::uint8_t btType);
  void SceneVibration(const std::string& sMapName, std::int32_t nX, std::int32_t nY, std::int32_t nRange,
                      const TQuestActionInfo& info);

  // The thread's NPCs (installed by the data loader before the start).
  IWorldNpc* ManageNPC = nullptr;
  IWorldNpc* FunctionNPC = nullptr;
  IWorldNpc* LuaFuncNPC = nullptr;
  IWorldNpc* LuaCondNPC = nullptr;

  // Each full tick's duration goes to `watch` from its next tick on
  // (nullptr: none). The watch must outlive the tick that may be running.
  void SetTickWatch(ITickWatch* watch) { m_TickWatch.store(watch, std::memory_order_release); }

  // ---- state read by others ----
  std::atomic<int> m_nGrobalFlag{0};
  std::atomic<std::uint64_t> g_dwRunThreadTick{0};  // heartbeat, read by the main loop
  std::int32_t RefQueueCount();

  // ---- run statistics (world thread) ----
  std::uint32_t g_maxMsgTime = 0;
  std::int32_t g_maxMsgIndex = 0;
  std::uint64_t g_dwLogTick = 0;
  std::int32_t g_nHumCountMin = 0;
  std::int32_t g_nHumCountMax = 0;
  std::uint32_t g_TotalPlayerRun = 0;
  std::uint32_t g_TotalMonRun = 0;
  std::uint32_t g_TotalMonGen = 0;
  std::uint32_t g_TotalMonDelRun = 0;
  std::uint32_t g_TotalMonGenFree = 0;
  std::int32_t g_nPlayerCount = 0;
  std::int32_t g_nMonCount = 0;
  std::int32_t g_nMonRunCount = 0;
  std::uint32_t g_PlayerTotalSearchRun = 0;
  std::int32_t dwUsrRotCountMin = 0;
  std::int32_t dwUsrRotCountMax = -1;
  std::uint64_t g_dwUsrRotCountTick = 0;
  std::int32_t m_nCallLua = 0;
  std::uint64_t m_nStartTick = 0;
  std::uint64_t m_nGuildTick = 0;
  std::int32_t m_DbgMsgCount = 0;
  std::int32_t m_MonCountNext = 0;  // the map entry CountOneMapsMonsters counts next

 protected:
  void OnBegin() override;
  void OnEnd() override;
  void OnRun() override;
  // Every idle tick while the thread's maps hold players or objects;
  // otherwise only when a stage's timer is due, and at least every
  // kRestTickMs for the heartbeat.
  std::int64_t RunDueIn() override;
  void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;
  // A due delayed message that reached the thread as it stopped: freed.
  void OnDropped(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;
  // The tasks other threads hand over (an area message's lines for each
  // viewer among them) send their frames with one wake per gate slot.
  void RunTaskBatch(const std::function<void()>& run) override;

 private:
  struct TEnvirEntry {
    TEnvirnoment* envir = nullptr;
    std::unique_ptr<TPlayManager> playManage;
    bool boRetired = false;     // FreeMirrorMap done: out of the registry
    bool boWaitLogged = false;  // the wait for its objects was logged
    std::int64_t nMonCount = -1;  // its monsters when last counted (-1: not since the last run line)
  };
  struct TDbgNode {
    std::string sName;
    std::int64_t nTick = 0;
  };

  // Tick stages.
  void StageRobotsAndGuilds(std::uint64_t now);
  void StageScriptTimers(std::uint64_t now);
  void StageCastle();
  void StageMaps(std::uint64_t now);
  void RunOneMap(TEnvirEntry& e, std::uint64_t now, std::vector<TEnvirnoment*>& expired);
  void StageRefMsgs();
  void StageSharedManagers(std::uint64_t dwCheckTime);
  void SlowTickDump();
  void FreeEntry(const std::string& key);

  // Messages.
  void MsgReloadNpc(std::uint64_t sub, void* pParam);
  void MsgMapMove(TEnvirnoment* envir, std::unique_ptr<TAddAbilInfo> info);
  void MsgLabelCall(std::uint32_t n, std::uint64_t lParam2, void* pParam);
  void RunOnMapZero(IWorldPlayer* p, const std::string& label, const std::vector<std::string>& args);

  TEnvirnoment* FindEnvir(const std::string& sMapName);

  std::int32_t m_Tid;
  TMyLock m_Lock{"EnvirThread"};
  TFastDict<std::string, TEnvirEntry*> m_EnvirList;
  std::vector<std::uint32_t> g_MsgTime;
  std::array<std::int64_t, kRunTimeFlags> g_BaseRunTime{};
  std::array<std::int64_t, kHumTimers> m_HumTime{};
  std::array<TDbgNode, kDbgNodes> m_DbgMsg{};
  std::mutex m_RefLock;  // the queue of area messages without a sender
  std::deque<std::unique_ptr<TMapRefMsg>> m_NoSenderRefmsglist;
  int m_WatchHandle = -1;
  std::atomic<ITickWatch*> m_TickWatch{nullptr};
  std::unique_ptr<TPathFind> m_PathFind;
};

// The process's world threads (g_EnvirThreadList) and the first of them
// (g_0EnvirThread). Threads are added at start-up, before any other thread
// walks the list.
class TEnvirThreadList : public IEnvirThreadList {
 public:
  ~TEnvirThreadList() override;
  std::vector<IEnvirThread*> Threads() override;
  IEnvirThread* CreateThread(std::int32_t nTid) override;
  // Takes a thread that was created (and started) elsewhere.
  void Append(std::unique_ptr<TEnvirThread> t);
  // Stops and removes the thread with that number; false when none.
  bool Remove(std::int32_t nTid);
  std::vector<TEnvirThread*> List();
  TEnvirThread* First();
  // Stops every thread, then frees them.
  void StopAll();

 private:
  std::mutex m_mu;
  std::vector<std::unique_ptr<TEnvirThread>> m_list;
};

// The key of a map in a thread's list: its name upper-cased.
std::string EnvirUpperKey(const std::string& sMapName);

TEnvirThreadList& EnvirThreadList();  // g_EnvirThreadList
TEnvirThread* EnvirThreadOf(TEnvirnoment* envir);
// The player manager of a map (nullptr when its thread has none).
TPlayManager* PlayManageOf(TEnvirnoment* envir);
// The map's AddPlayer: on the map's own thread at once, from any other
// thread posted as message 1041. False when the map has no world thread.
bool EnvirAddPlayer(TEnvirnoment* envir, IWorldPlayer* player);

}  // namespace quarn
