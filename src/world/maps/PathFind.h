#pragma once
// TPathFind: the grid route search of a world thread (escort carts ask it
// for the route from their cell to their aim cell).
//
// A* over the eight moves (straight 10, diagonal 14) with the octile
// distance as heuristic (consistent, so a node once closed stays closed),
// an open list of buckets by estimated total cost (the newest entry of the
// lowest bucket first, which walks straight on at the goal) and node arrays
// that live from one search to the next. Nodes are numbered like the map's
// block bits (TCellBlockBits: columns of a power-of-two length inside a
// blocked frame), so a neighbour is a fixed slot distance away, never off
// the arrays, and passability is one bit; only the state bytes the last
// search touched are cleared before the next. A cell is passable when its
// flag byte is 0 (a wall, an invalid cell and a no-drop cell all block).
// Routes are shortest by cost; among equal routes the neighbour order and
// the bucket order decide, the same way on every run.
//
// Answers are remembered per (map, start, goal), at most kCacheMax of them,
// each for kCacheLifeMs; a failed search is remembered as an empty route.
//
// Threads: one finder per world thread, used only there (no lock).
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

class TEnvirnoment;

struct TPathPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const TPathPoint& o) const { return X == o.X && Y == o.Y; }
};

class TPathFind {
 public:
  static constexpr std::size_t kCacheMax = 1024;
  static constexpr Tick kCacheLifeMs = 30000;
  static constexpr std::uint32_t kStraightCost = 10;
  static constexpr std::uint32_t kDiagonalCost = 14;

  using TMapLookup = std::function<TEnvirnoment*(const std::string&)>;

  explicit TPathFind(TMapLookup lookup = {});
  TPathFind(const TPathFind&) = delete;
  TPathFind& operator=(const TPathFind&) = delete;

  // The route from aStartPos to aEndPos, both included; empty when there is
  // none. An unknown map or a cell off the map gives an empty route and one
  // log line.
  std::vector<TPathPoint> FindPath(const std::string& avMapName, TPathPoint aStartPos, TPathPoint aEndPos);
  // The same on a map at hand (not remembered when envir has no name).
  std::vector<TPathPoint> FindPath(TEnvirnoment* envir, TPathPoint aStartPos, TPathPoint aEndPos);

  // Frees the node arrays and the remembered routes.
  void UnInit();

  // Statistics of the last search that ran (not answered from memory).
  std::uint64_t LastExpanded() const { return m_nLastExpanded; }
  std::size_t CacheCount() const { return m_Cache.size(); }
  std::uint64_t SearchCount() const { return m_nSearches; }

 private:
  struct TKey {
    std::string sMapName;
    std::int32_t nStartX, nStartY, nEndX, nEndY;
    bool operator==(const TKey& o) const {
      return nStartX == o.nStartX && nStartY == o.nStartY && nEndX == o.nEndX && nEndY == o.nEndY &&
             sMapName == o.sMapName;
    }
  };
  struct TKeyHash {
    std::size_t operator()(const TKey& k) const;
  };
  struct TCached {
    std::vector<TPathPoint> mPath;
    Tick dwExpire = 0;
    std::list<TKey>::iterator order;
  };
  struct TOpenItem {
    std::uint32_t F;
    std::uint32_t G;
    std::uint32_t Node;
  };

  bool Search(TEnvirnoment* envir, TPathPoint s, TPathPoint g, std::vector<TPathPoint>& out);
  void Prepare(std::size_t nodes);
  void OpenPush(std::uint32_t F, std::uint32_t G, std::uint32_t Node);
  void Remember(const TKey& key, const std::vector<TPathPoint>& path, Tick now);

  TMapLookup m_Lookup;
  // Per node (numbered like the map's block bits): the state byte (kSeen,
  // kClosed, and in bits 2..4 the direction of the step that reached it)
  // and the cost from the start (valid while kSeen is set).
  static constexpr std::uint8_t kSeen = 1;
  static constexpr std::uint8_t kClosed = 2;
  std::vector<std::uint8_t> m_State;
  std::vector<std::uint32_t> m_G;
  // State bytes the last search may have set: cleared by the next one.
  std::size_t m_nDirtyLo = 1, m_nDirtyHi = 0;
  // Open list: bucket i holds the entries whose F is m_nBaseF + i.
  std::vector<std::vector<TOpenItem>> m_Buckets;
  std::uint32_t m_nBaseF = 0;
  std::size_t m_nCur = 0;     // lowest bucket that may hold entries
  std::size_t m_nTop = 0;     // one past the highest bucket used
  std::size_t m_nOpen = 0;    // entries in the buckets
  std::uint64_t m_nLastExpanded = 0;
  std::uint64_t m_nSearches = 0;

  std::unordered_map<TKey, TCached, TKeyHash> m_Cache;
  std::list<TKey> m_CacheOrder;  // oldest first
};

}  // namespace quarn
