#pragma once
// The chat bans (g_DenySayMsgList): character name -> expiry as a Unix
// time in seconds, 0 for a ban without end. The chat commands add and
// remove entries; the main loop sweeps out the expired ones every 10 s.
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quarn {

class TDenySayMsgList {
 public:
  void Add(const std::string& name, std::int64_t expiry);
  bool Remove(const std::string& name);
  bool Contains(const std::string& name) const;
  std::size_t Count() const;
  // The entries (name, expiry) in the order they were added; removals keep
  // the order of the rest.
  std::vector<std::pair<std::string, std::int64_t>> Entries() const;
  // Removes every entry whose expiry is not 0 and lies before nowUnix.
  std::size_t SweepExpired(std::int64_t nowUnix);

 private:
  mutable std::mutex m_mu;
  std::vector<std::pair<std::string, std::int64_t>> m_list;
};

extern TDenySayMsgList* g_DenySayMsgList;

}  // namespace quarn
