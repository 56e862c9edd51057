#pragma once
// The trigger label table: every label the engine raises on the function
// NPC, at 1 (the function script does not define it) or 2 (it does). The
// keys are fixed when the table is built; each mark is an atomic value, so
// function scripts compiling on several world threads and the probes of
// every world thread never race.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/NameIndex.h"

namespace quarn {

// What the table takes from the loaded definitions.
struct TFuncLableSource {
  std::vector<int> MagicIds;   // wMagicID of each magic definition, in list order
  std::vector<int> ItemIdxs;   // the item definition index, first to last
};

class TFuncLableList {
 public:
  explicit TFuncLableList(const TFuncLableSource& src);
  int Count() const { return static_cast<int>(m_keys.size()); }
  // 0: not listed; 1: listed, not defined by the function script; 2: defined.
  int Probe(std::string_view label) const;
  // The compiler saw `label` defined by the function script: 1 becomes 2.
  // True when this call changed it.
  bool Mark(std::string_view label);
  const std::vector<std::string>& Keys() const { return m_keys; }

 private:
  void Add(std::string key);
  std::vector<std::string> m_keys;  // upper case
  std::unique_ptr<std::atomic<std::uint8_t>[]> m_marks;
  TNameIndex m_index;
};

extern std::atomic<TFuncLableList*> g_FuncLableList;

// Builds the table whole from the loaded definitions and publishes it
// (the service start, and the start-up load before the function NPCs
// compile). Earlier tables stay alive until FreeFuncLableList.
void InitFuncLableList(const TFuncLableSource& src);
void FreeFuncLableList();

// The player's question before it raises `label` (upper case) on the
// function NPC: 0 not listed (or no table yet), 1 listed and not defined by
// the function script, 2 defined.
int FuncLableProbe(std::string_view label);
// The compiler's mark for a label of the function script.
void MarkFuncLable(std::string_view label);

}  // namespace quarn
