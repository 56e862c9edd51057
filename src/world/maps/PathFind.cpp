#include "world/maps/PathFind.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/Log.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr std::int32_t kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::int32_t kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Octile distance: never more than the true cost on an eight-way grid.
std::uint32_t Octile(std::int32_t x, std::int32_t y, std::int32_t gx, std::int32_t gy) {
  const std::uint32_t dx = static_cast<std::uint32_t>(std::abs(x - gx));
  const std::uint32_t dy = static_cast<std::uint32_t>(std::abs(y - gy));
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
  m_Nodes = {};
  m_Buckets = {};
  m_nCur = m_nTop = m_nOpen = 0;
  m_nSearch = 0;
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
  const bool remember = !key.sMapName.empty();
  if (remember) {
    auto it = m_Cache.find(key);
    if (it != m_Cache.end()) {
      if (now < it->second.dwExpire) return it->second.mPath;
      m_CacheOrder.erase(it->second.order);
      m_Cache.erase(it);
    }
  }
  std::vector<TPathPoint> path;
  Search(envir, s, g, path);
  if (remember) Remember(key, path, now);
  return path;
}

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
  if (m_Nodes.size() != nodes) {
    m_Nodes.assign(nodes, TNode{});
    m_nSearch = 0;
  }
  if (++m_nSearch == 0) {  // the counter wrapped: every stamp is stale again
    for (TNode& n : m_Nodes) n.Stamp = 0;
    m_nSearch = 1;
  }
  for (std::size_t i = 0; i < m_nTop && i < m_Buckets.size(); ++i) m_Buckets[i].clear();
  m_nCur = m_nTop = m_nOpen = 0;
}

void TPathFind::OpenPush(const TOpenItem& it) {
  // F never falls below the start's (the heuristic is consistent).
  const std::size_t i = it.F - m_nBaseF;
  if (i >= m_Buckets.size()) m_Buckets.resize(std::max(i + 1, m_Buckets.size() * 2));
  m_Buckets[i].push_back(it);
  m_nTop = std::max(m_nTop, i + 1);
  m_nCur = std::min(m_nCur, i);
  ++m_nOpen;
}

TPathFind::TOpenItem TPathFind::OpenPop() {
  while (m_Buckets[m_nCur].empty()) ++m_nCur;
  TOpenItem it = m_Buckets[m_nCur].back();
  m_Buckets[m_nCur].pop_back();
  --m_nOpen;
  return it;
}

bool TPathFind::Search(TEnvirnoment* envir, TPathPoint s, TPathPoint g, std::vector<TPathPoint>& out) {
  ++m_nSearches;
  m_nLastExpanded = 0;
  out.clear();
  if (s == g) {
    out.push_back(s);
    return true;
  }
  const std::int32_t w = envir->Width(), h = envir->Height();
  const TMapCellinfo* cells = envir->MapCellArray.data();
  auto passable = [&](std::uint32_t n) { return cells[n].chFlag == 0; };
  const std::uint32_t goal = static_cast<std::uint32_t>(g.X * h + g.Y);
  if (!passable(goal)) return false;

  Prepare(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const std::uint32_t start = static_cast<std::uint32_t>(s.X * h + s.Y);
  const std::uint32_t stamp = m_nSearch;
  TNode* nodes = m_Nodes.data();
  nodes[start] = TNode{stamp, 0, start, 0};
  m_nBaseF = Octile(s.X, s.Y, g.X, g.Y);
  OpenPush({m_nBaseF, 0, start});

  bool found = false;
  while (m_nOpen > 0) {
    const TOpenItem cur = OpenPop();
    TNode& cn = nodes[cur.Node];
    if (cn.Closed || cur.G != cn.G) continue;  // a stale entry
    if (cur.Node == goal) {
      found = true;
      break;
    }
    cn.Closed = 1;
    ++m_nLastExpanded;
    const std::int32_t cx = static_cast<std::int32_t>(cur.Node) / h, cy = static_cast<std::int32_t>(cur.Node) % h;
    for (int d = 0; d < 8; ++d) {
      const std::int32_t nx = cx + kStepX[d], ny = cy + kStepY[d];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const std::uint32_t n = static_cast<std::uint32_t>(nx * h + ny);
      if (!passable(n)) continue;
      const std::uint32_t ng = cur.G + ((d & 1) ? kDiagonalCost : kStraightCost);
      TNode& nn = nodes[n];
      if (nn.Stamp != stamp) {
        nn.Stamp = stamp;
        nn.Closed = 0;
      } else if (nn.Closed || ng >= nn.G) {
        continue;
      }
      nn.G = ng;
      nn.Father = cur.Node;
      OpenPush({ng + Octile(nx, ny, g.X, g.Y), ng, n});
    }
  }
  if (!found) return false;
  for (std::uint32_t n = goal;; n = nodes[n].Father) {
    out.push_back({static_cast<std::int32_t>(n) / h, static_cast<std::int32_t>(n) % h});
    if (n == start) break;
  }
  std::reverse(out.begin(), out.end());
  return true;
}

}  // namespace quarn
