#pragma once
// The system text variable names ("$SERVERNAME", "$LEVEL", ...) with their
// codes. Built whole by InitVariablesList and published; the readers probe
// it with a tag name in any letter case and dispatch on the code.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "script/NameIndex.h"

namespace quarn {

class TVariablesList {
 public:
  TVariablesList();  // every listed name and the six numbered families
  int Count() const { return static_cast<int>(m_names.size()); }
  // The code of a name ("$LEVEL", "$level"), 0 when it is not a system
  // variable. Never allocates.
  int Probe(std::string_view name) const;
  const std::vector<std::string>& Names() const { return m_names; }
  const std::vector<int>& Codes() const { return m_codes; }

 private:
  std::vector<std::string> m_names;
  std::vector<int> m_codes;
  TNameIndex m_index;
};

// The published table; null before the service start and after its stop.
extern std::atomic<const TVariablesList*> g_VariablesList;

// Builds a new table and publishes it (every service start).
void InitVariablesList();
// Unpublishes and frees every table built (the service stop).
void FreeVariablesList();

}  // namespace quarn
