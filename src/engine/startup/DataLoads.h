#pragma once
// The data loads of the start, in their fixed order, with the rule of each:
// a failing load either ends the start (its failure line, ending with the
// code in decimal) or is logged and the start goes on.
#include <functional>

#include "engine/startup/ServiceParts.h"

namespace quarn {

struct TDataLoadContext {
  IDataLoader* Loader = nullptr;
  IWorldParts* World = nullptr;
  bool boHomeServer = true;      // nKuafuServer 0
  bool boVentureServer = false;  // the guard list is not loaded
  std::function<void()> LoadingNotice;    // NoticeManager.LoadingNotice
  std::function<bool()> LoadLineNotice;   // the notice folder's LineNotice.txt
};

// Runs every load in order; false when a load ended the start.
bool RunDataLoads(const TDataLoadContext& ctx);

}  // namespace quarn
