/*
 * Keeps a script's pages in two places: m_pages owns them, RecordList finds them by label through
 * plain pointers.
 */
#include "script/compile/ScriptRecords.h"

namespace quarn {

bool TScript::AddRecord(std::unique_ptr<TSayingRecord> rec) {
  if (!rec || RecordList.ContainsKey(rec->sLabel)) return false;
  // Must precede the move below, which empties rec.
  RecordList.Add(rec->sLabel, rec.get());
  m_pages.push_back(std::move(rec));
  return true;
}

TSayingRecord* TScript::FindRecord(const std::string& sUpperLabel) const {
  TSayingRecord* r = nullptr;
  return RecordList.TryGetValue(sUpperLabel, r) ? r : nullptr;
}

}  // namespace quarn
