/*
 * Builds the variable name table as two parallel vectors plus a name index, and hands it out
 * through a published pointer. A position found in the index selects the code.
 */
#include "script/VariablesList.h"

#include <memory>

#include "script/Published.h"

namespace quarn {

namespace {

constexpr int kFamilySize = 5;

}  // namespace

std::atomic<const TVariablesList*> g_VariablesList{nullptr};

namespace {
TPublished<TVariablesList, const TVariablesList> g_varTables(g_VariablesList);
}  // namespace

TVariablesList::TVariablesList() {
  m_names.reserve(640);
  m_codes.reserve(640);
  auto add = [this](std::string name, int code) {
    m_names.push_back(std::move(name));
    m_codes.push_back(code);
  };
#define QUARN_VAR(name, code) add(name, code);
// A family whose first code is 200 gives its members 1 to 5 the codes 200 to 204.
#define QUARN_VAR_FAMILY(prefix, first) \
  for (int i = 1; i <= kFamilySize; ++i) add(std::string(prefix) + std::to_string(i), (first) + i - 1);
#include "script/vocab/VariableNames.inc"
#undef QUARN_VAR
#undef QUARN_VAR_FAMILY
  // Views are taken only after the last add, since a growing vector would move the strings under
  // them.
  std::vector<std::string_view> keys(m_names.begin(), m_names.end());
  m_index.Build(keys);
}

int TVariablesList::Probe(std::string_view name) const {
  int i = m_index.Find(name);
  return i < 0 ? 0 : m_codes[static_cast<std::size_t>(i)];
}

void InitVariablesList() { g_varTables.Publish(std::make_unique<TVariablesList>()); }

void FreeVariablesList() { g_varTables.Free(); }

}  // namespace quarn
