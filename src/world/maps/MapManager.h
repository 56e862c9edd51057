#pragma once
// The registry of every map instance of the process: map list entries,
// routes between maps, and mirror copies (named copies made by scripts and
// overflow copies of full maps). Look-ups ignore letter case and may come
// from any thread. Changes hold the registry's lock; FindMap takes no lock:
// it reads an immutable name index that every change rebuilds and publishes
// whole, the replaced index going to the delayed-free list.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/globals/Counters.h"
#include "world/maps/MapFlag.h"

namespace quarn {

class TEnvirnoment;
class TCellCreature;
class IEnvirThreadList;

constexpr std::int32_t DEFAULT_ENVIR_THREAD = 9999;

// Mirror maps are named "COPY" + GetCopyEnvirId() (foundation/globals/Counters.h).

class TMapManager {
 public:
  TMapManager();
  ~TMapManager();  // frees every map still registered
  TMapManager(const TMapManager&) = delete;
  TMapManager& operator=(const TMapManager&) = delete;

  // Where map files are looked up: program directory and the world threads.
  void SetProgramDir(const std::filesystem::path& dir) { m_ProgramDir = dir; }
  void SetThreadList(IEnvirThreadList* list) { m_Threads = list; }

  std::int32_t GetCount();
  TEnvirnoment* FindMap(const std::string& sMapName);
  // Removes a registration; the map itself is freed by its world thread.
  void DelMap(const std::string& sMapName);

  // Creates, loads and registers a map of the map list; null (logged) when
  // its file cannot be loaded or the name is taken.
  TEnvirnoment* AddMapInfo(const std::string& sMapName, const std::string& sMainMapName, const std::string& sMapDesc,
                           std::int32_t nServerNumber, const TMapFlag& MapFlag, TCellCreature* QuestNPC = nullptr);
  bool AddMapRoute(const std::string& sSMapNO, std::int32_t nSMapX, std::int32_t nSMapY, const std::string& sDMapNO,
                   std::int32_t nDMapX, std::int32_t nDMapY, const std::string& nTemIdx = {},
                   std::uint32_t nDelTime = 0, std::int32_t nMapConnectId = 0);

  // Named mirror of a script or Lua action.
  bool AddCopyEnvir(const std::string& oldMapId, const std::string& newMapId, const std::string& mapName,
                    std::int32_t nTick, const std::string& sBackMapId);
  // Mirror of a given map on the source's world thread.
  TEnvirnoment* AddCopyEnvir(TEnvirnoment* sourmap, std::int64_t nTick, std::uint8_t btType, std::uint8_t btIsGuild,
                             bool boNotEnd, const std::string& sMapName);
  // A copy of the map's family with room for one more player, made when needed.
  TEnvirnoment* FindMapToLimit(TEnvirnoment* SourceMap);

  // Retires an ended mirror: removes its registration and answers the name
  // under which its world thread keeps it until it is freed
  // (upper-cased name, "@", a fresh number).
  std::string FreeMirrorMap(TEnvirnoment* envir);

  void Initialize();
  // Every registered map, in registry order (a snapshot).
  std::vector<TEnvirnoment*> Maps();

 private:
  bool Register(TEnvirnoment* envir);  // false when the key is taken
  TEnvirnoment* MakeMirror(TEnvirnoment* source, std::uint8_t copyKind, const std::string& copyId,
                           std::int64_t lifetimeSec);
  std::filesystem::path MapFilePath(const std::string& fileName, bool& ok);

  // The name index that FindMap reads: upper-cased name -> map.
  using TNameIndex = std::unordered_map<std::string, TEnvirnoment*>;
  // Publishes a new index (lock held); the old one is freed later.
  void PublishIndex(std::unique_ptr<TNameIndex> next);

  std::recursive_mutex m_Lock;  // "MapManage": serialises every change
  std::vector<std::pair<std::string, TEnvirnoment*>> m_EnvirList;
  std::unordered_map<std::string, std::size_t> m_Index;  // slot in m_EnvirList, under the lock
  std::atomic<TNameIndex*> m_Names;  // never changed in place once published
  std::filesystem::path m_ProgramDir{"."};
  IEnvirThreadList* m_Threads = nullptr;
};

}  // namespace quarn
