/*
 * Finds grid routes with A* and remembers the answers. FindPath checks the cells, looks in the
 * cache and otherwise runs Search, whose result Remember stores. Search calls Prepare to reset the
 * shared node arrays and buckets, expands nodes through OpenPush, then walks the stored directions
 * back from the goal. The node arrays carry over between searches, so each search must record the
 * range it touched for the next Prepare.
 */
#include "world/maps/PathFind.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The index is the direction number kept in the state byte. Odd directions are the diagonals, and
// Search picks the step cost by that parity, so the order cannot change freely.
constexpr std::int32_t kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::int32_t kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Octile distance: never more than the true cost on an eight-way grid.
std::uint32_t Octile(std::int32_t x, std::int32_t y, std::int32_t gx, std::int32_t gy) {
  const std::uint32_t dx = static_cast<std::uint32_t>(std::abs(x - gx));
  const std::uint32_t dy = static_cast<std::uint32_t>(std::abs(y - gy));
  // The shorter axis is covered by diagonals and the rest straight: 5 by 2 cells cost 10 * 3 + 14
  // * 2 = 58.
  const std::uint32_t lo = std::min(dx, dy), hi = std::max(dx, dy);
  return TPathFind::kStraightCost * (hi - lo) + TPathFind::kDiagonalCost * lo;
}

}  // namespace

std::size_t TPathFind::TKeyHash::operator()(const TKey& k) const {
  std::size_t h = std::hash<std::string>()(k.sMapName);
  auto mix = [&h](std::uint32_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(static_cast<std::uint32_t>(k.nStartX));
  mix(static_cast<std::uint32_t>(k.nStartY));
  mix(static_cast<std::uint32_t>(k.nEndX));
  mix(static_cast<std::uint32_t>(k.nEndY));
  return h;
}

TPathFind::TPathFind(TMapLookup lookup) : m_Lookup(std::move(lookup)) {}

void TPathFind::UnInit() {
  m_State = {};
  m_G = {};
  m_nDirtyLo = 1;
  m_nDirtyHi = 0;
  m_Buckets = {};
  m_nCur = m_nTop = m_nOpen = 0;
  m_Cache.clear();
  m_CacheOrder.clear();
}

std::vector<TPathPoint> TPathFind::FindPath(const std::string& avMapName, TPathPoint aStartPos,
                                            TPathPoint aEndPos) {
  TEnvirnoment* envir = m_Lookup ? m_Lookup(avMapName) : nullptr;
  if (!envir) {
    OutErrorLog("TPathFind.FindPath: unknown map " + avMapName);
    return {};
  }
  return FindPath(envir, aStartPos, aEndPos);
}

std::vector<TPathPoint> TPathFind::FindPath(TEnvirnoment* envir, TPathPoint s, TPathPoint g) {
  if (!envir) return {};
  if (!envir->InMap(s.X, s.Y) || !envir->InMap(g.X, g.Y)) {
    OutErrorLogF("TPathFind.FindPath: [%d:%d] -> [%d:%d] lies off map %s (%dx%d)", s.X, s.Y, g.X, g.Y,
                 envir->sMapName.c_str(), envir->Width(), envir->Height());
    return {};
  }
  const Tick now = GetTickCount64();
  TKey key{envir->sMapName, s.X, s.Y, g.X, g.Y};
  // Maps without a name would share one key, so their routes are not remembered.
  const bool remember = !key.sMapName.empty();
  if (remember) {
    auto it = m_Cache.find(key);
    if (it != m_Cache.end()) {
      if (now < it->second.dwExpire) return it->second.mPath;
      // The list entry goes first because its iterator lives in the map entry. Removing both also
      // lets Remember insert the key anew.
      m_CacheOrder.erase(it->second.order);
      m_Cache.erase(it);
    }
  }
  std::vector<TPathPoint> path;
  // The result can be ignored: a failed search leaves path empty.
  Search(envir, s, g, path);
  if (remember) Remember(key, path, now);
  return path;
}

// Expects a key that is not in the cache; otherwise emplace would refuse it and leave a surplus
// entry in the order list. Eviction goes by age of insertion, as a cache hit does not move an
// entry.
void TPathFind::Remember(const TKey& key, const std::vector<TPathPoint>& path, Tick now) {
  while (m_Cache.size() >= kCacheMax && !m_CacheOrder.empty()) {
    m_Cache.erase(m_CacheOrder.front());
    m_CacheOrder.pop_front();
  }
  m_CacheOrder.push_back(key);
  TCached c;
  c.mPath = path;
  c.dwExpire = now + kCacheLifeMs;
  c.order = std::prev(m_CacheOrder.end());
  m_Cache.emplace(key, std::move(c));
}

void TPathFind::Prepare(std::size_t nodes) {
  // A new size zeroes everything; the same size clears only the touched span, so bounds 100 and
  // 140 clear 41 bytes. m_G needs no clearing, because its values count only where the state byte
  // is set.
  if (m_State.size() != nodes) {
    m_State.assign(nodes, 0);
    m_G.assign(nodes, 0);
  } else if (m_nDirtyLo <= m_nDirtyHi) {
    std::memset(m_State.data() + m_nDirtyLo, 0, m_nDirtyHi - m_nDirtyLo + 1);
  }
  // A low bound above the high one stands for an empty span.
  m_nDirtyLo = 1;
  m_nDirtyHi = 0;
  // A search that stops at the goal leaves entries behind. Clearing the buckets keeps their memory
  // for the next search.
  for (std::size_t i = 0; i < m_nTop && i < m_Buckets.size(); ++i) m_Buckets[i].clear();
  m_nCur = m_nTop = m_nOpen = 0;
}

inline void TPathFind::OpenPush(std::uint32_t F, std::uint32_t G, std::uint32_t Node) {
  // F never falls below the start's (the heuristic is consistent).
  const std::size_t i = F - m_nBaseF;
  if (i >= m_Buckets.size()) [[unlikely]]
    m_Buckets.resize(std::max(i + 1, m_Buckets.size() * 2));
  m_Buckets[i].push_back({F, G, Node});
  if (i >= m_nTop) m_nTop = i + 1;
  // Keeps m_nCur at or below the lowest filled bucket, which the scan in Search relies on.
  if (i < m_nCur) m_nCur = i;
  ++m_nOpen;
}

bool TPathFind::Search(TEnvirnoment* envir, TPathPoint s, TPathPoint g, std::vector<TPathPoint>& out) {
  ++m_nSearches;
  m_nLastExpanded = 0;
  out.clear();
  // Answered before the block bits are read, so a blocked cell still gives a one-cell route to
  // itself. The start is not tested for blocking later either.
  if (s == g) {
    out.push_back(s);
    return true;
  }
  const TCellBlockBits& bits = envir->BlockBits();
  if (bits.Empty()) {
    OutErrorLogF("TPathFind.FindPath: map %s has no block bits", envir->sMapName.c_str());
    return false;
  }
  const std::uint32_t goal = bits.Slot(g.X, g.Y);
  // Without this test a blocked goal would cost a search of the whole reachable area.
  if (bits.Blocked(goal)) return false;

  Prepare(bits.Slots());
  const std::uint32_t start = bits.Slot(s.X, s.Y);
  std::uint8_t* const state = m_State.data();
  std::uint32_t* const G = m_G.data();
  std::uint32_t lo = start, hi = start;
  state[start] = kSeen;
  G[start] = 0;
  m_nBaseF = Octile(s.X, s.Y, g.X, g.Y);
  OpenPush(m_nBaseF, 0, start);

  // Slot distance of each of the eight steps.
  std::int32_t delta[8];
  for (int d = 0; d < 8; ++d) delta[d] = bits.Step(kStepX[d], kStepY[d]);

  bool found = false;
  while (m_nOpen > 0) {
    while (m_Buckets[m_nCur].empty()) ++m_nCur;
    std::vector<TOpenItem>& bucket = m_Buckets[m_nCur];
    const TOpenItem cur = bucket.back();
    bucket.pop_back();
    --m_nOpen;
    const std::uint32_t c = cur.Node;
    // An improved node is pushed again without removing its older entry. That entry shows itself
    // by a closed node or a G that no longer matches.
    if ((state[c] & kClosed) || cur.G != G[c]) continue;  // a stale entry
    // The goal is tested when taken out, not when reached, since a cheaper way to it may turn up
    // while it waits.
    if (c == goal) {
      found = true;
      break;
    }
    state[c] |= kClosed;
    ++m_nLastExpanded;
    const std::int32_t cx = bits.SlotX(c), cy = bits.SlotY(c);
    // The eight steps in their fixed order, each unrolled.
    auto step = [&]<int d>() {
      const std::uint32_t n = static_cast<std::uint32_t>(static_cast<std::int32_t>(c) + delta[d]);
      const std::uint32_t ng = cur.G + ((d & 1) ? kDiagonalCost : kStraightCost);
      const std::uint8_t st = state[n];
      // State 0 means not reached yet, so only then is the block bit read. Blocked nodes keep
      // state 0 and stay outside the dirty span.
      if (st == 0) {
        if (bits.Blocked(n)) return;  // off the map lands on the frame: blocked
        lo = std::min(lo, n);
        hi = std::max(hi, n);
      } else if ((st & kClosed) || ng >= G[n]) {
        return;
      }
      // Direction 5 gives 1 | 5 << 2 = 21, and the walk back recovers (21 >> 2) & 7 = 5.
      state[n] = static_cast<std::uint8_t>(kSeen | (d << 2));
      G[n] = ng;
      OpenPush(ng + Octile(cx + kStepX[d], cy + kStepY[d], g.X, g.Y), ng, n);
    };
    // The newest entry of a bucket is taken first, so among equal totals the later direction is
    // expanded earlier. Reordering these calls would change which of several equal routes is
    // returned.
    step.template operator()<0>();
    step.template operator()<1>();
    step.template operator()<2>();
    step.template operator()<3>();
    step.template operator()<4>();
    step.template operator()<5>();
    step.template operator()<6>();
    step.template operator()<7>();
  }
  // Must run for a failed search as well, or the next Prepare would leave old state bytes in
  // place.
  m_nDirtyLo = lo;
  m_nDirtyHi = hi;
  if (!found) return false;
  for (std::uint32_t n = goal;;) {
    out.push_back({bits.SlotX(n), bits.SlotY(n)});
    if (n == start) break;
    n = static_cast<std::uint32_t>(static_cast<std::int32_t>(n) - delta[(state[n] >> 2) & 7]);
  }
  std::reverse(out.begin(), out.end());
  return true;
}

}  // namespace quarn
