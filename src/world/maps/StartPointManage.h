#pragma once
// Start points: home areas of maps. Each is a convex quadrilateral safe zone
// with a centre cell where players are sent home. The table is loaded at
// start-up while the world threads already run (their monsters ask whether
// they stand in a safe zone): every addition publishes a new list built
// aside, readers take the published one without a lock, and a replaced list
// goes to the delayed release. The points themselves never move.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quarn {

class TMapManager;

struct TStartPoint {
  std::string sMapId;  // compared exactly, letter case included
  // Corners counter-clockwise on screen: top-left, bottom-left, bottom-right, top-right.
  std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
  std::int32_t CenterX = 0, CenterY = 0;
  bool m_boNotAllowSay = false;
  std::int32_t m_nType = 0;  // border event type; 0 or less: no visible border

  // The cell lies inside or on the border of the quadrilateral.
  bool Contains(std::int32_t X, std::int32_t Y) const;
};

// The border cells of a zone, edge by edge, each edge leaving out its end corner.
std::vector<std::pair<std::int32_t, std::int32_t>> SafeZoneBorderCells(const TStartPoint& pt);

using TStartPointList = std::vector<std::shared_ptr<const TStartPoint>>;

class TStartPointManager {
 public:
  TStartPointManager();
  ~TStartPointManager();
  TStartPointManager(const TStartPointManager&) = delete;
  TStartPointManager& operator=(const TStartPointManager&) = delete;

  void Add(std::unique_ptr<TStartPoint> pt);
  // Appends every point of a loaded table in one publication.
  void AddAll(std::vector<std::unique_ptr<TStartPoint>> pts);
  std::int32_t Count() const { return static_cast<std::int32_t>(List().size()); }
  const TStartPoint* GetPoint(std::int32_t nIndex) const;
  bool GetHomePoint(const std::string& sMapId, std::int32_t X, std::int32_t Y, std::string& HomeMap,
                    std::int32_t& HomeX, std::int32_t& HomeY) const;
  bool InSafeZone(std::int32_t X, std::int32_t Y, const std::string& sMapId) const;
  bool InSafeZoneEX(std::int32_t nX, std::int32_t nY, std::int32_t nRange, const std::string& sMapId) const;
  // Draws the border of every typed zone (lifetime: the life of the process).
  void BuildSafeZone(TMapManager& maps);
  bool NewSafeZone(TMapManager& maps, const TStartPoint& Pt, const std::string& sMapid, std::int64_t nTime);

 private:
  const TStartPointList& List() const { return *m_InfoList.load(std::memory_order_acquire); }

  std::mutex m_AddLock;                           // one writer at a time
  std::atomic<const TStartPointList*> m_InfoList;  // never null; owned
  std::vector<std::unique_ptr<const TStartPointList>> m_Retired;  // replaced with no delayed release
};

// The process's start points (g_StartPointMgr); set by the start-up, read by
// the safe-zone tests of every world thread.
TStartPointManager* StartPointMgr();
void SetStartPointMgr(TStartPointManager* mgr);

}  // namespace quarn
