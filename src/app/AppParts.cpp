// The parts of the start-up that live above the engine: the maps and start
// points of the world layer. Whatever is not wired here gets its
// placeholder (engine/startup/Placeholders.cpp).
#include <memory>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/globals/ProgramDir.h"
#include "items/host/ItemParts.h"
#include "world/maps/MapManager.h"
#include "world/maps/StartPointManage.h"

namespace quarn {

namespace {

// Maps and start points are the world's; the world threads are still the
// stand-ins until the world thread is wired.
class TAppWorldParts final : public IWorldParts {
 public:
  TAppWorldParts() : m_threads(MakePlaceholderWorld()) {}
  void CreateMaps() override {
    m_maps = std::make_unique<TMapManager>();
    m_maps->SetProgramDir(GetProgramDir());
    m_starts = std::make_unique<TStartPointManager>();
  }
  int MapCount() override { return m_maps ? m_maps->GetCount() : 0; }
  void InitializeMaps() override {
    if (m_maps) m_maps->Initialize();
  }
  void BuildSafeZone() override {
    if (m_maps && m_starts) m_starts->BuildSafeZone(*m_maps);
  }
  void FreeMaps() override {
    m_starts.reset();
    m_maps.reset();
  }
  void CreateFirstWorldThread() override { m_threads->CreateFirstWorldThread(); }
  std::vector<IWorldThreadView*> WorldThreads() override { return m_threads->WorldThreads(); }
  void DropDefaultWorldThread() override { m_threads->DropDefaultWorldThread(); }
  void RunStartupLabel() override { m_threads->RunStartupLabel(); }
  std::string RecordLabelTrail() override { return m_threads->RecordLabelTrail(); }
  void StopWorldThreads() override { m_threads->StopWorldThreads(); }
  void FreeWorldThreads() override { m_threads->FreeWorldThreads(); }

 private:
  std::unique_ptr<IWorldParts> m_threads;
  std::unique_ptr<TMapManager> m_maps;
  std::unique_ptr<TStartPointManager> m_starts;
};

}  // namespace

void WireAppParts(TServiceParts& parts) {
  parts.World = std::make_unique<TAppWorldParts>();
  // The item objects of the service start and stop.
  WireItemParts(parts);
}

}  // namespace quarn
