/*
 * Keeps the list of start points and answers which home point or safe zone a cell belongs to.
 * Readers walk an immutable list through an atomic pointer without locking, while AddAll copies
 * the list, extends the copy and swaps it in. The replaced list is released later, since a reader
 * may still be on it. Safe zone borders are computed as cells here and handed to the map's owner
 * thread, which creates the events.
 */
#include "world/maps/StartPointManage.h"

#include <atomic>
#include <cstdlib>

#include "foundation/globals/DelayFree.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/MapManager.h"

namespace quarn {

namespace {

// Edge test in 64-bit so that far-off cells cannot overflow.
std::int64_t Edge(std::int64_t X, std::int64_t Y, std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb) {
  // Cross product of the side a-b and the cell: zero on the line, with the sign telling the side.
  return (Y - ya) * (xb - xa) - (X - xa) * (yb - ya);
}

constexpr int kSafeZoneEffect = 4441;

std::atomic<TStartPointManager*> g_StartPointMgr{nullptr};

}  // namespace

// The acquire load pairs with the release store below, so a thread that sees the pointer also sees
// the finished manager. Only the pointer is kept; replacing it does not delete the former manager.
TStartPointManager* StartPointMgr() { return g_StartPointMgr.load(std::memory_order_acquire); }
void SetStartPointMgr(TStartPointManager* mgr) { g_StartPointMgr.store(mgr, std::memory_order_release); }

bool TStartPoint::Contains(std::int32_t X, std::int32_t Y) const {
  // Cells on a side count as inside. The corners must run in the order (0,0), (0,10), (10,10),
  // (10,0): cell (5,5) then gives -50 for each side. In the opposite order the signs flip and
  // inner cells fail.
  return Edge(X, Y, X1, Y1, X2, Y2) <= 0 && Edge(X, Y, X2, Y2, X3, Y3) <= 0 && Edge(X, Y, X3, Y3, X4, Y4) <= 0 &&
         Edge(X, Y, X4, Y4, X1, Y1) <= 0;
}

// Each side lists its first corner but not its last, so a corner is not listed twice. Sides are
// taken as axis-parallel or at 45 degrees: the square with corners 0 and 10 gives 40 cells, the
// diamond (5,0), (0,5), (5,10), (10,5) gives 20.
std::vector<std::pair<std::int32_t, std::int32_t>> SafeZoneBorderCells(const TStartPoint& p) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  if (p.X1 == p.X2)
    for (std::int32_t i = 0; i < p.Y2 - p.Y1; ++i) out.emplace_back(p.X1, p.Y1 + i);
  else
    for (std::int32_t i = 0; i < p.X1 - p.X2; ++i) out.emplace_back(p.X1 - i, p.Y1 + i);
  if (p.Y2 == p.Y3)
    for (std::int32_t i = 0; i < p.X3 - p.X2; ++i) out.emplace_back(p.X2 + i, p.Y2);
  else
    for (std::int32_t i = 0; i < p.X3 - p.X2; ++i) out.emplace_back(p.X2 + i, p.Y2 + i);
  if (p.X3 == p.X4)
    for (std::int32_t i = 0; i < p.Y3 - p.Y4; ++i) out.emplace_back(p.X3, p.Y3 - i);
  else
    for (std::int32_t i = 0; i < p.X4 - p.X3; ++i) out.emplace_back(p.X3 + i, p.Y3 - i);
  if (p.Y4 == p.Y1)
    for (std::int32_t i = 0; i < p.X4 - p.X1; ++i) out.emplace_back(p.X4 - i, p.Y4);
  else
    for (std::int32_t i = 0; i < p.X4 - p.X1; ++i) out.emplace_back(p.X4 - i, p.Y4 - i);
  return out;
}

// Starts with an empty list, so readers need no null test.
TStartPointManager::TStartPointManager() : m_InfoList(new TStartPointList()) {}

TStartPointManager::~TStartPointManager() { delete m_InfoList.load(std::memory_order_acquire); }

// Each call copies the whole list; several points are cheaper through AddAll.
void TStartPointManager::Add(std::unique_ptr<TStartPoint> pt) {
  std::vector<std::unique_ptr<TStartPoint>> one;
  one.push_back(std::move(pt));
  AddAll(std::move(one));
}

void TStartPointManager::AddAll(std::vector<std::unique_ptr<TStartPoint>> pts) {
  if (pts.empty()) return;
  // Serialises writers only. Without it two of them could copy the same list, and one's points
  // would be lost.
  std::lock_guard<std::mutex> g(m_AddLock);
  const TStartPointList* old = m_InfoList.load(std::memory_order_acquire);
  // The copy shares the points themselves, so a pointer from GetPoint stays good after later
  // additions.
  auto next = std::make_unique<TStartPointList>(*old);
  next->reserve(next->size() + pts.size());
  for (auto& p : pts) next->push_back(std::shared_ptr<const TStartPoint>(std::move(p)));
  m_InfoList.store(next.release(), std::memory_order_release);
  // A world thread may be walking the old list this moment. Before the
  // service start has made the delayed release, the manager keeps it.
  if (DelayFreeList())
    AddDelayFreeObject(std::unique_ptr<TStartPointList>(const_cast<TStartPointList*>(old)));
  else
    m_Retired.emplace_back(old);
}

const TStartPoint* TStartPointManager::GetPoint(std::int32_t nIndex) const {
  const TStartPointList& l = List();
  if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= l.size()) return nullptr;
  return l[static_cast<std::size_t>(nIndex)].get();
}

bool TStartPointManager::GetHomePoint(const std::string& sMapId, std::int32_t X, std::int32_t Y,
                                      std::string& HomeMap, std::int32_t& HomeX, std::int32_t& HomeY) const {
  for (auto& p : List()) {
    if (p->sMapId != sMapId) continue;
    // Both distances must be at most 49. The first point in list order wins, not the nearest, and
    // the outputs stay untouched when none fits. Widening to 64 bits keeps the difference from
    // overflowing.
    if (std::abs(std::int64_t(X) - p->CenterX) < 50 && std::abs(std::int64_t(Y) - p->CenterY) < 50) {
      HomeMap = p->sMapId;
      HomeX = p->CenterX;
      HomeY = p->CenterY;
      return true;
    }
  }
  return false;
}

bool TStartPointManager::InSafeZone(std::int32_t X, std::int32_t Y, const std::string& sMapId) const {
  for (auto& p : List())
    if (p->sMapId == sMapId && p->Contains(X, Y)) return true;
  return false;
}

bool TStartPointManager::InSafeZoneEX(std::int32_t nX, std::int32_t nY, std::int32_t nRange,
                                      const std::string& sMapId) const {
  // Tests the centre and the four corners of the square, not every cell in it: (100,100) with
  // range 3 also tries 97 and 103 on both axes.
  const std::int32_t pts[5][2] = {{nX, nY},
                                  {nX + nRange, nY + nRange},
                                  {nX - nRange, nY + nRange},
                                  {nX + nRange, nY - nRange},
                                  {nX - nRange, nY - nRange}};
  for (auto& p : List()) {
    if (p->sMapId != sMapId) continue;
    for (auto& c : pts)
      if (p->Contains(c[0], c[1])) return true;
  }
  return false;
}

void TStartPointManager::BuildSafeZone(TMapManager& maps) {
  // Only points with a positive type get a border. The empty map name makes NewSafeZone use the
  // point's own map, and a point whose map is not found is passed over.
  for (auto& p : List())
    if (p->m_nType > 0) NewSafeZone(maps, *p, std::string(), 2147483647);
}

bool TStartPointManager::NewSafeZone(TMapManager& maps, const TStartPoint& Pt, const std::string& sMapid,
                                     std::int64_t nTime) {
  TEnvirnoment* envir = maps.FindMap(sMapid.empty() ? Pt.sMapId : sMapid);
  if (!envir) return false;
  const auto& make = EnvirServices().NewZoneEvent;
  // True means that the map was found, not that events exist: an unset service also ends here with
  // true.
  if (!make) return true;
  // The border events go onto the map on its own world thread: the start-up
  // builds the zones from the main thread while the world threads run.
  envir->RunOnOwnerThread([make, cells = SafeZoneBorderCells(Pt), type = Pt.m_nType, nTime](TEnvirnoment* e) {
    // Works on values captured by copy, so it does not depend on Pt or the service slot when it
    // runs.
    for (auto& c : cells) make(e, c.first, c.second, type, nTime, kSafeZoneEffect);
  });
  return true;
}

}  // namespace quarn
