#pragma once
// The make-index registry (`G_UseMakeIndex`): each player's record of spent
// make indexes, loaded at login and saved with the character. It keeps no
// reusable numbers: GetMakeIndex answers 0, so every new item takes a
// fresh number of the never-repeat counter.
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarn {

class TSDList;
class TUserItem;

struct TSaveMakeIndex {
  std::uint64_t MakeIndex = 0;
  std::int32_t ServerID = 0;
};

// The two containers a player owns: the list and the hash by make index.
struct TUseMakeIndexSet {
  std::recursive_mutex m_ListLock;
  std::recursive_mutex m_HashLock;
  std::vector<TSaveMakeIndex> m_UseMakeIndexList;
  std::unordered_map<std::uint64_t, std::size_t> m_UseMakeIndexHash;  // to the list position
};

class TUseMakeIndexMgr {
 public:
  // Loads the stored records of this server (serverId) from a list of
  // TSaveMakeIndexObj, skipping others and repeated make indexes.
  void InitMakeIndex(TUseMakeIndexSet& play, const TSDList& avList, std::int32_t serverId);
  // (The player's save writes its spent make indexes itself.)
  // Records nothing.
  void AddMakeIndex(const TUserItem*) {}
  std::uint64_t GetMakeIndex(std::string_view) const { return 0; }
};

}  // namespace quarn
