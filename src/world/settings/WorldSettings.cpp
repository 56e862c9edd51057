#include "world/settings/WorldSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/DelayFree.h"
#include "world/abil/AbilSources.h"
#include "world/maps/MapSettings.h"

namespace quarn {

namespace {

// The experience of each level as the settings hold it. Rows carry no
// level attributes or weights: those come with the level table of the data
// loader, which publishes its own table when it is built.
class TSettingsLevelTable final : public IAbilLevelTable {
 public:
  explicit TSettingsLevelTable(const TGameConfig& c) {
    for (int lv = 1; lv <= kMaxExpLevel; ++lv) {
      TAbilLevelRow& r = m_rows[static_cast<std::size_t>(lv)];
      r.nLevel = lv;
      const std::uint64_t e = c.dwNeedExps[static_cast<std::size_t>(lv)];
      r.nExp = e > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(e);
    }
  }
  const TAbilLevelRow* FindLevel(std::int32_t nLevel) const override {
    if (nLevel < 1 || nLevel > kMaxExpLevel) return nullptr;
    return &m_rows[static_cast<std::size_t>(nLevel)];
  }

 private:
  std::array<TAbilLevelRow, kMaxExpLevel + 1> m_rows{};
};

// Readers on other threads may hold an earlier copy for as long as they
// like, so published copies are kept for the life of the process (a reload
// is an operator's action: a few per day).
struct TKept {
  std::mutex mu;
  std::vector<std::unique_ptr<const TAbilSettings>> abil;
  std::vector<std::unique_ptr<const IAbilLevelTable>> levels;
  std::shared_ptr<const IAbilLevelTable> loaded;  // the data loader's table
};
TKept& Kept() {
  static TKept k;
  return k;
}

}  // namespace

TMapSettings MapSettingsOf(const TGameConfig& c) {
  TMapSettings s;
  s.boRunHuman = c.boRunHuman;
  s.boRunMon = c.boRunMon;
  s.boRunNpc = c.boRunNpc;
  s.boRunGuard = c.boRunGuard;
  s.boWarDisHumRun = c.boWarDisHumRun;
  s.boSafeZoneRunAll = c.boSafeZoneRunAll;
  s.boDisRunSafeZoneNpc = c.boDisRunSafeZoneNpc;
  s.boDisRunSafeZoneStall = c.boDisRunSafeZoneStall;
  s.boDisRunSafeZoneOffline = c.boDisRunSafeZoneOffline;
  s.boCortRunMon = c.boCortRunMon;
  s.boCortRunHum = c.boCortRunHum;
  s.boHumRunCort = c.boHumRunCort;
  s.bSkill121NoThrough = c.bSkill121NoThrough;
  s.nMonCrashTick = c.nMonCrashTick;
  s.HUMVIEWRANGE = c.HUMVIEWRANGE;
  if (!c.sMapDir.empty()) s.sMapDir = c.sMapDir;
  return s;
}

void PublishWorldSettings(const TGameConfig& c) {
  PublishMapSettings(MapSettingsOf(c));
  auto abil = std::make_unique<TAbilSettings>();
  abil->nMaxLevel = c.nMaxLevel;
  abil->sRegionServerName = c.Runtime().sRegionServerName.Get();
  auto levels = std::make_unique<TSettingsLevelTable>(c);
  TKept& k = Kept();
  std::lock_guard<std::mutex> g(k.mu);
  SetAbilSettings(abil.get());
  SetAbilLevelTable(k.loaded ? k.loaded.get() : levels.get());
  k.abil.push_back(std::move(abil));
  k.levels.push_back(std::move(levels));
}

void PublishLoadedLevelTable(std::shared_ptr<const IAbilLevelTable> table) {
  TKept& k = Kept();
  std::shared_ptr<const IAbilLevelTable> old;
  {
    std::lock_guard<std::mutex> g(k.mu);
    old = std::move(k.loaded);
    k.loaded = std::move(table);
    if (k.loaded) SetAbilLevelTable(k.loaded.get());
  }
  if (old) AddDelayFreeObject(std::move(old), 30);
}

void BridgeWorldSettings(TConfigStore& store) {
  store.SetPublishHook([](const TGameConfig& c) { PublishWorldSettings(c); });
  if (auto cur = store.Pin()) PublishWorldSettings(*cur);
}

void UnbridgeWorldSettings(TConfigStore& store) { store.SetPublishHook(nullptr); }

}  // namespace quarn
