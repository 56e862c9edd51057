// The spawn sheet "cfg_mongen.xls": spawn rules handed to their maps'
// monster managers.
#include <algorithm>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "engine/kv/KeyValueStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/Counters.h"
#include "items/sheet/KRExcel.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonGenInfo.h"
#include "monsters/MonManage.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/MonLoaderCells.h"
#include "script/loaders/SheetCells.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace mongen {

using moncells::Int64Or;
using moncells::SplitOnce;
using moncells::TrimText;

constexpr std::size_t kGenTextBytes = 255;
// The earliest start tick a put-off rule may hold (0 means "not started").
constexpr std::int64_t kMinStartTick = 1;
// The gate states in the key/value store: the open flag with the map's
// description, and the next opening time (Unix seconds).
constexpr std::int32_t kGenGateApp = 3;
constexpr std::int32_t kGenGateOpenObj = 8;
constexpr std::int32_t kGenGateNextObj = 11;

// The part after the first space ("2026-01-01 08:00:00" keeps "08:00:00").
std::string TimeOfDay(const std::string& s) {
  const std::size_t p = s.find(' ');
  return p == std::string::npos ? s : s.substr(p + 1);
}

}  // namespace mongen

std::int64_t SpawnStartTick(std::int64_t nowTick, std::int64_t delayMinutes, std::uint32_t dwZenTime) {
  // Signed: after a short uptime the sum is below zero and would wrap as an
  // unsigned tick, putting the first spawn off for ever.
  const std::int64_t t = nowTick + delayMinutes * 60000 - static_cast<std::int64_t>(dwZenTime);
  return std::max(t, mongen::kMinStartTick);
}

int TFrmDB::LoadMonGen() {
  using namespace mongen;
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_mongen.xls", t, false)) return -1;
  TEngineRegistries* regs = MagicRegistries();
  TMapManager* maps = EnvirMapManager();
  const bool crossServer = g_DataConfig->nKuafuServer == 1;
  const TXlsSheet& s = t.Sheet();
  int added = 0;
  ScanTableRows(s, [&](int r) {
    const bool dieMode = s.GetAsInteger(10, r) == 1;
    const std::int32_t count = std::max(s.GetAsInteger(5, r), 1);
    const std::string sMapName(CutGbk(s.GetAsString(0, r), kGenTextBytes));
    const std::string sMonName(CutGbk(s.GetAsString(3, r), kGenTextBytes));
    const std::int64_t zenMs = std::int64_t(s.GetAsInteger(6, r)) * 1000;
    TEnvirnoment* envir = maps && !sMapName.empty() ? maps->FindMap(sMapName) : nullptr;
    // The start delay of a gate: its state and next opening time are
    // published for every found map, whichever server role runs the rule,
    // so that a home server shows when a gate on a cross-server map opens.
    std::string delay;
    const std::string sGateParams = SplitOnce(s.GetAsString(14, r), '#', delay);
    const std::int64_t delayMinutes = delay.empty() ? 0 : Int64Or(delay, 0);
    if (!delay.empty() && envir) {
      if (IKeyValueStore* kv = O2OStore()) {
        const std::int32_t monId = regs ? regs->GetMonID(sMonName) : -1;
        kv->SetKValuePS(kGenGateApp, kGenGateOpenObj, monId, 0, envir->sMapDesc, false);
        kv->SetKValue(kGenGateApp, kGenGateNextObj, monId, GetUnixTime() + delayMinutes * 60, false);
      }
    }
    if (sMapName.empty() || sMonName.empty() || zenMs <= 0 || !envir) return;
    if (envir->Flag.boKuafu != crossServer) return;
    const std::int32_t race = regs ? regs->GetMonRace(sMonName) : -1;
    if (race < 0) {
      OutErrorLog(t.Where(r, "unknown monster " + sMonName + "; the spawn row is skipped"));
      return;
    }
    TMonManage* mm = MonManageOf(envir);
    if (!mm) {
      OutErrorLog(t.Where(r, "map " + sMapName + " has no monster manager"));
      return;
    }
    for (std::int32_t i = 0; i < (dieMode ? count : 1); ++i) {
      auto e = std::make_unique<TMonGenInfo>();
      e->sMapName = sMapName;
      e->nX = s.GetAsInteger(1, r);
      e->nY = s.GetAsInteger(2, r);
      e->sMonName = sMonName;
      e->nRange = s.GetAsInteger(4, r);
      e->nCount = dieMode ? 1 : count;
      e->dwZenTime = static_cast<std::uint32_t>(zenMs);
      e->bShowRefreshTime = s.GetAsInteger(7, r);
      const std::string color = s.GetAsString(8, r);
      e->MapnColor = color.empty() ? 255 : s.GetAsInteger(8, r);
      e->sQFField = s.GetAsString(9, r);
      e->bDieModeRefresh = dieMode;
      e->nDeadEffect = s.GetAsString(11, r);
      e->nDeadEffectX = s.GetAsInteger(12, r);
      e->nDeadEffectY = s.GetAsInteger(13, r);
      const bool deadEffect = !e->nDeadEffect.empty() && e->nDeadEffectX != 0 && e->nDeadEffectY != 0;
      if (deadEffect) e->nEffectId = GetOtherItemNumber();
      e->sGateParams = sGateParams;
      if (!delay.empty()) {
        e->dwStartTick = static_cast<std::uint64_t>(
            SpawnStartTick(static_cast<std::int64_t>(GetTickCount64()), delayMinutes, e->dwZenTime));
        e->bGateMonUseQF = s.GetAsInteger(15, r) > 0;
      }
      e->sStartDate = s.GetAsString(16, r);
      e->sEndDate = s.GetAsString(17, r);
      e->sStartTime = TimeOfDay(s.GetAsString(18, r));
      e->sEndTime = TimeOfDay(s.GetAsString(19, r));
      e->Envir = envir;
      e->nRace = race;
      const std::int32_t ex = e->nDeadEffectX, ey = e->nDeadEffectY;
      mm->addMonGen(std::move(e));
      ++added;
      if (deadEffect) envir->SetMapXYNoItem(ex, ey, true);
    }
  });
  MainOutMessage("怪物刷新规则已加载(" + std::to_string(added) + ").");
  return 1;
}

}  // namespace quarn
