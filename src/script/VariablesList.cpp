#include "script/VariablesList.h"

#include <memory>

#include "script/Published.h"

namespace quarn {

namespace {

// The longest key is far shorter; longer tags cannot be system variables.
constexpr std::size_t kMaxVarNameLen = 96;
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
#define QUARN_VAR_FAMILY(prefix, first) \
  for (int i = 1; i <= kFamilySize; ++i) add(std::string(prefix) + std::to_string(i), (first) + i - 1);
#include "script/vocab/VariableNames.inc"
#undef QUARN_VAR
#undef QUARN_VAR_FAMILY
  std::vector<std::string_view> keys(m_names.begin(), m_names.end());
  m_index.Build(keys);
}

int TVariablesList::Probe(std::string_view name) const {
  int i = m_index.Find(name);
  return i < 0 ? 0 : m_codes[static_cast<std::size_t>(i)];
}

int TVariablesList::ProbeJoined(std::string_view head, std::string_view tail) const {
  if (head.size() + tail.size() > kMaxVarNameLen) return 0;
  char buf[kMaxVarNameLen];
  head.copy(buf, head.size());
  tail.copy(buf + head.size(), tail.size());
  return Probe(std::string_view(buf, head.size() + tail.size()));
}

int TVariablesList::ProbeHero(std::string_view name) const {
  // "$H." + name: the two characters after "$" go.
  for (std::size_t p = 0; p + 3 <= name.size(); ++p) {
    if (name[p] == '$' && AsciiUpper(name[p + 1]) == 'H' && name[p + 2] == '.')
      return ProbeJoined(name.substr(0, p + 1), name.substr(p + 3));
  }
  return 0;
}

int TVariablesList::ProbePet(std::string_view name) const {
  // "$PET" + number + "." + name: the five characters after "$" go.
  for (std::size_t p = 0; p + 6 <= name.size(); ++p) {
    if (name[p] == '$' && AsciiIEquals(name.substr(p + 1, 3), "PET") && name[p + 5] == '.')
      return ProbeJoined(name.substr(0, p + 1), name.substr(p + 6));
  }
  return 0;
}

void InitVariablesList() { g_varTables.Publish(std::make_unique<TVariablesList>()); }

void FreeVariablesList() { g_varTables.Free(); }

}  // namespace quarn
