#pragma once
// The client table copies: `g_ClientConfig` holds each table's version text
// (the MD5 digest of its file, lower-case hexadecimal) and
// `g_ClientConfigValue` the table's JSON text {"LableName", "Ver",
// "Value"}, both by table name ("cfg_stditem", "cfg_globalset"...). A table
// loader holds the monitor of g_ClientConfigValue while it fills both.
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn {

class TClientConfigList {
 public:
  // name=value, in first-set order; setting a name again replaces its value.
  // Names compare without regard to ASCII letter case.
  void SetValue(std::string_view name, std::string value);
  // The value, or "" for a name that has none.
  std::string GetValue(std::string_view name) const;
  bool Has(std::string_view name) const;
  std::vector<std::string> Names() const;
  void Clear();

  // The object monitor (re-entrant).
  void Lock() { m_mu.lock(); }
  void UnLock() { m_mu.unlock(); }
  std::unique_lock<std::recursive_mutex> Guard() { return std::unique_lock<std::recursive_mutex>(m_mu); }

 private:
  mutable std::recursive_mutex m_mu;
  std::vector<std::pair<std::string, std::string>> m_items;
};

extern TClientConfigList g_ClientConfig;
extern TClientConfigList g_ClientConfigValue;

}  // namespace quarn
