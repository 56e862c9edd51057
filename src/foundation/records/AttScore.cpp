#include "foundation/records/AttScore.h"

#include <mutex>

namespace quarn {
namespace {

std::mutex g_AttScoreMu;

std::shared_ptr<const TAttScoreTable>& Slot() {
  static std::shared_ptr<const TAttScoreTable> table = std::make_shared<const TAttScoreTable>();
  return table;
}

}  // namespace

std::shared_ptr<const TAttScoreTable> cfg_AttScore() {
  std::lock_guard<std::mutex> g(g_AttScoreMu);
  return Slot();
}

void PublishAttScore(std::shared_ptr<const TAttScoreTable> table) {
  if (!table) table = std::make_shared<const TAttScoreTable>();
  std::lock_guard<std::mutex> g(g_AttScoreMu);
  Slot().swap(table);
  // the old table is released when its last reader lets go
}

}  // namespace quarn
