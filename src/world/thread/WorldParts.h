#pragma once
// The world layer as the start-up sees it (IWorldParts): the map manager and
// start points, the world threads (TEnvirThread, one per map server number,
// in EnvirThreadList()), the identity registries and the manager NPC's
// start label; also the way other parts post to a world thread.
//
// Threads: the start, the stop and the menu call it on the main thread; the
// main loop's watchdog, the web console and the gate threads (cross-server
// posts) ask for the world threads from their own threads. They reach a
// thread only through its view, which is detached under its lock before the
// thread is stopped or freed, so no caller touches a freed thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/startup/ServiceParts.h"

namespace quarn {

class TMapManager;
class TStartPointManager;
class TEnvirThread;
class TWorldThreadView;
class IWorldSubsystems;

class TWorldParts final : public IWorldParts {
 public:
  TWorldParts();
  ~TWorldParts() override;  // stops the threads, then frees the maps
  TWorldParts(const TWorldParts&) = delete;
  TWorldParts& operator=(const TWorldParts&) = delete;

  void CreateIdentRegistries() override;
  void FreeIdentRegistries() override;
  void CreateMaps() override;
  int MapCount() override;
  void InitializeMaps() override;
  void BuildSafeZone() override;
  void FreeMaps() override;
  void CreateFirstWorldThread() override;
  std::vector<IWorldThreadView*> WorldThreads() override;
  // The service's thread (9999) goes when the map list made exactly one
  // more, unless maps of its own number run on it.
  void DropDefaultWorldThread() override;
  void RunStartupLabel() override;
  std::string RecordLabelTrail(std::int32_t nTid) override;
  void StopWorldThreads() override;
  int StalledWorldThreads(std::uint64_t graceMs) override;
  void FreeWorldThreads() override;

  // Posts to the world thread with that number / the first one listed;
  // false (nothing posted) when there is none or it has stopped.
  bool PostToWorld(std::int32_t nTid, std::uint32_t n, std::uint64_t lParam, void* pParam);
  bool PostToFirstWorld(std::uint32_t n, std::uint64_t lParam, void* pParam);

  TMapManager* Maps() const { return m_maps.get(); }
  // Installs the subsystems the world threads call (WorldSubsystems()); the
  // placeholders come back when these parts go, after the threads stopped.
  void InstallSubsystems(std::unique_ptr<IWorldSubsystems> sub);

 private:
  void Sync();  // m_mu held
  void RetireView(TEnvirThread* t);

  std::unique_ptr<TMapManager> m_maps;
  std::unique_ptr<TStartPointManager> m_starts;
  std::unique_ptr<IWorldSubsystems> m_subsystems;
  std::mutex m_mu;  // m_views, m_retired
  std::vector<std::unique_ptr<TWorldThreadView>> m_views;
  // Views of threads that are gone: kept (detached) until the stop, since
  // a caller may still hold one.
  std::vector<std::unique_ptr<TWorldThreadView>> m_retired;
};

}  // namespace quarn
