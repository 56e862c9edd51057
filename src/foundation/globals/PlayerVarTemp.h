#pragma once
// `g_AllPlayerVarTemp`: the saved variables of players kept between their
// logins, by player key, each player's variables by upper-cased name. The
// cache has its own lock and every player's entry one more; whoever holds
// both takes the cache's first.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/globals/VarInfo.h"

namespace quarn {

struct TPlayerVarTempEntry {
  std::mutex mu;
  std::map<std::string, TVarInfo, std::less<>> vars;  // upper-cased names
};

class TAllPlayerVarTemp {
 public:
  // Stores a copy of a player's variables under `key` (replacing any).
  void Put(const std::string& key, const std::map<std::string, TVarInfo, std::less<>>& vars);
  // A copy of the variable `sName` (any case) of `key`; false when none.
  bool Find(std::string_view key, std::string_view sName, TVarInfo& out);
  void Clear();
  // Runs fn on every entry, last key first, under the cache's lock and
  // each entry's lock in turn.
  void ForEachEntry(const std::function<void(TPlayerVarTempEntry&)>& fn);

 private:
  std::mutex m_mu;
  std::map<std::string, std::shared_ptr<TPlayerVarTempEntry>, std::less<>> m_entries;
};

TAllPlayerVarTemp& AllPlayerVarTemp();

}  // namespace quarn
