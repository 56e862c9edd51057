// Map instance: construction, teardown, loading, flags of cells, mirrors.
#include "world/maps/Envir.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <random>
#include <stdexcept>

#include "foundation/Backtrace.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/Event.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapSettings.h"

namespace quarn {

std::atomic<std::int32_t> cvMapRange{4};

namespace {

std::mutex g_freeLogMu;
// The caller must hold g_freeLogMu for as long as it uses the returned map.
std::unordered_map<const void*, std::string>& FreeLog() {
  static std::unordered_map<const void*, std::string> m;
  return m;
}

// Integer of a no-move point field; -1 for text that is not a number.
std::int32_t FieldInt(const std::string& s) {
  if (s.empty()) return -1;
  size_t i = 0;
  if (s[0] == '-' || s[0] == '+') i = 1;
  if (i == s.size()) return -1;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
    // Checked after each digit, so v is at most INT32_MAX before the next multiplication and
    // cannot overflow a long long, however long the text is.
    if (v > INT32_MAX) return -1;
  }
  return static_cast<std::int32_t>(s[0] == '-' ? -v : v);
}

// Splits off the first token at any divider (leading dividers skipped).
std::string SplitToken(std::string& rest, char div) {
  // Runs of dividers count as one, so an empty field does not hold its place: "10##5" split at '#'
  // gives "10", then "5", then an empty token.
  size_t b = rest.find_first_not_of(div);
  if (b == std::string::npos) {
    rest.clear();
    return {};
  }
  size_t e = rest.find(div, b);
  std::string tok = rest.substr(b, e == std::string::npos ? std::string::npos : e - b);
  rest = e == std::string::npos ? std::string() : rest.substr(e + 1);
  return tok;
}

}  // namespace

std::string EnvirFreeLogLookup(const void* envir) {
  std::lock_guard<std::mutex> g(g_freeLogMu);
  auto it = FreeLog().find(envir);
  return it == FreeLog().end() ? std::string() : it->second;
}

TEnvirnoment::TEnvirnoment() : Flag(TMapFlag{}), EventManage(std::make_unique<TEventManager>(this)) {}

TEnvirnoment::~TEnvirnoment() {
  // With the marks cleared first, ValidEnvir is false for whatever the rest of the teardown calls.
  ValidHead = 0;
  ValidTail = 0;
  {
    std::lock_guard<std::mutex> g(g_freeLogMu);
    // An address reused by a later map names the latest instance freed there.
    FreeLog().insert_or_assign(this, sMapName + CurrentStackText());
  }
  // An exception leaving a destructor would end the program, so a std::exception is logged here
  // instead; the steps after the one that threw are then skipped.
  try {
    m_Managers.reset();  // its monsters and NPCs go while the cells still exist
    FreeRunState();
    m_arrCanMovePoint.clear();
    FreeCells();
    for (TDoorInfo* d : m_DoorList) {
      // Doors may share one status. With two doors and a count of 2, the first only lowers it to 1
      // and the second brings it to 0 and deletes it.
      if (d->Status && --d->Status->nRefCount < 1) delete d->Status;
      delete d;
    }
    m_DoorList.clear();
    FreeGrids();
  } catch (const std::exception& e) {
    OutErrorLog("Envir_Free Error ", e);
  }
}

bool TEnvirnoment::ValidEnvir() const { return ValidHead == kValidHead && ValidTail == kValidTail; }

bool TEnvirnoment::OnOwnerThread() const { return m_ehr == nullptr || m_ehr->IsCurrentThread(); }

bool TEnvirnoment::ThreadCheck(const char* what) {
  if (OnOwnerThread()) return true;
  OutErrorLog(StrFormat(">>>>>TEnvirnoment.%s[%s] 跨线程调用", what, sMapName.c_str()) + "\r\n" +
              CurrentStackText());
  return false;
}

void TEnvirnoment::FreeCells() {
  for (auto& c : MapCellArray) {
    if (!c.ObjList) continue;
    for (TOSObject* e : *c.ObjList) {
      if (!e) continue;
      // Items and gates belong to the map; creatures and events to their managers.
      if (e->btType == OS_ITEMOBJECT || e->btType == OS_GATEOBJECT) delete e->CellObj;
      delete e;
    }
    delete c.ObjList;
    c.ObjList = nullptr;
  }
  MapCellArray.clear();
  m_BlockBits.Clear();
}

void TEnvirnoment::FreeGrids() {
  // Only the link vectors are deleted here: the entries they point to are those of the cells, and
  // FreeCells deletes them.
  for (auto& g : MapGridArray) delete g.ObjLink;
  MapGridArray.clear();
  MapFieldArray.clear();
  FNewMapItemGridList.clear();
  m_NewGridSet.clear();
  FRemoveItemShowHash.clear();
  m_RemoveIndex.clear();
}

void TEnvirnoment::InitGrid(std::uint16_t avX, std::uint16_t avY) {
  // The extra row and column hold the cells left over by the division: a width of 10 gives 10 / 4
  // + 1 = 3 columns, the last for x 8 and 9. GridCols and GridRows count the same way.
  MapGridArray.assign(size_t(avX / CCMapGridRange + 1) * (avY / CCMapGridRange + 1), TGridRec{});
}

void TEnvirnoment::InitField(std::uint16_t avX, std::uint16_t avY) {
  MapFieldArray.assign(size_t(avX / CCMapGridRange + 1) * (avY / CCMapGridRange + 1), TFieldRec{});
}

void TEnvirnoment::Initialize(std::int32_t nWidth, std::int32_t nHeight) {
  // The arguments only decide whether to rebuild; the sizes come from Header, which must be set
  // before the call. With a side of 1 or less the old cells stay, but the no-move points are still
  // parsed again.
  if (nWidth > 1 && nHeight > 1) {
    FreeCells();
    FreeGrids();
    m_nWidth = Header.wWidth;
    m_nHeight = Header.wHeight;
    MapCellArray.assign(size_t(m_nWidth) * m_nHeight, TMapCellinfo{});
    RebuildBlockBits();
    InitGrid(Header.wWidth, Header.wHeight);
    InitField(Header.wWidth, Header.wHeight);
  }
  m_NoMovePointList.clear();
  std::string rest = Flag.sNOCANMOVEPOINT;
  // Entries are split at '|' and their fields at '#': "10#20#3|5#6" gives (10, 20) with range 3
  // and (5, 6) with range -1, as a missing field reads as -1. An entry whose x or y is below 1 is
  // dropped.
  while (!rest.empty()) {
    std::string entry = SplitToken(rest, '|');
    if (entry.empty()) continue;
    std::string x = SplitToken(entry, '#');
    std::string y = SplitToken(entry, '#');
    std::string r = SplitToken(entry, '#');
    TEnvirMoveInfo m{FieldInt(x), FieldInt(y), FieldInt(r)};
    if (m.nX >= 1 && m.nY >= 1) m_NoMovePointList.push_back(m);
  }
}

void TEnvirnoment::LoadCells(const TMapFileData& data) {
  // Refused before anything is changed, so the map keeps its former cells. The size test also
  // keeps the index into btFlags below within bounds.
  if (data.Header.wWidth < MAP_MIN_SIDE || data.Header.wHeight < MAP_MIN_SIDE ||
      data.btFlags.size() != size_t(data.Header.wWidth) * data.Header.wHeight) {
    OutErrorLog("Map " + sMapName + ": cell data does not match its header; not loaded");
    return;
  }
  // Initialize does not clear this list, so points of the former cells would otherwise stay in it.
  m_arrCanMovePoint.clear();
  Header = data.Header;
  Initialize(Header.wWidth, Header.wHeight);
  const std::int32_t w = Header.wWidth, h = Header.wHeight;
  for (std::int32_t x = 0; x < w; ++x) {
    for (std::int32_t y = 0; y < h; ++y) {
      // Cells are stored column by column, as GetMapCellInfo reads them: with a height of 100,
      // cell (2, 5) is at 205.
      const size_t i = size_t(x) * h + y;
      const std::uint8_t f = data.btFlags[i];
      TMapCellinfo& c = MapCellArray[i];
      // Bit 0 of the file's byte marks an open cell; without it, bit 1 picks the kind of block. So
      // 1 and 3 leave the cell open, 2 gives CELL_NOWALK and 0 gives CELL_NOVALID.
      if ((f & 1) == 0) c.chFlag |= (f & 2) ? CELL_NOWALK : CELL_NOVALID;
      if (c.FlagCanMove()) m_ACanMovePoint = {x, y};
      // A point is packed with y in the high 16 bits and x in the low ones, so (3, 2) becomes
      // 131075; GetRandCanMovePoint unpacks it the same way.
      if (c.chFlag == 0)
        m_arrCanMovePoint.push_back((std::uint32_t(y) << 16) | std::uint32_t(x));
      else if (!m_BlockBits.Empty())
        m_BlockBits.Set(x, y, true);  // Initialize left every cell open
    }
  }
}

bool TEnvirnoment::LoadMapData(const std::filesystem::path& sMapFile) {
  TMapFileData data;
  std::string err;
  if (!ReadMapFile(sMapFile, data, err)) {
    OutErrorLog("Map " + sMapName + ": " + err);
    return false;
  }
  LoadCells(data);
  return true;
}

void TEnvirnoment::DoSetViewRangeParam() {
  const std::int32_t r = MapSettings().HUMVIEWRANGE;
  // Grids are 4 cells wide: three reach 12 cells, enough for ranges 10 and 12, and four reach 16,
  // enough for 15. Any other setting gets two.
  const std::int32_t grids = (r == 10 || r == 12) ? 3 : r == 15 ? 4 : 2;
  if (cvMapRange.load(std::memory_order_relaxed) != grids)
    cvMapRange.store(grids, std::memory_order_relaxed);
}

void TEnvirnoment::Initialize() {
  DoSetViewRangeParam();
  // The map's merchants and script NPCs take their cells and load their
  // scripts on the map's own world thread, which may already be running.
  const auto& place = EnvirServices().InitializeNpcs;
  if (!place) return;
  RunOnOwnerThread(place);
}

void TEnvirnoment::RunOnOwnerThread(std::function<void(TEnvirnoment*)> f) {
  TThreadPool* pool = m_ehr ? m_ehr->WorkerPool() : nullptr;
  // Run in place, f has finished when this returns; when it is posted, the caller must not count
  // on its effects yet.
  if (pool == nullptr || TThreadPool::CurrentPool() == pool) {
    f(this);
    return;
  }
  pool->Async([this, f = std::move(f)] {
    if (ValidEnvir()) f(this);
  });
}

bool TEnvirnoment::IsValidCell(std::int32_t nX, std::int32_t nY) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  // Only CELL_NOVALID on a cell of the map gives false: a CELL_NOWALK cell and a position off the
  // map both count as valid.
  return c == nullptr || (c->chFlag & CELL_NOVALID) == 0;
}

void TEnvirnoment::SetMapXYFlag(std::int32_t nX, std::int32_t nY, bool boFlag) {
  // Opening clears both blocking bits but keeps CELL_NOITEM; closing adds only CELL_NOVALID.
  if (TMapCellinfo* c = GetMapCellInfo(nX, nY))
    SetCellFlag(nX, nY,
                boFlag ? static_cast<std::uint8_t>(c->chFlag & ~(CELL_NOWALK | CELL_NOVALID))
                       : static_cast<std::uint8_t>(c->chFlag | CELL_NOVALID));
}

void TEnvirnoment::SetMapXYNoItem(std::int32_t nX, std::int32_t nY, bool bFlag) {
  // The flag is only ever set here, never cleared.
  if (TMapCellinfo* c = GetMapCellInfo(nX, nY); c && bFlag)
    SetCellFlag(nX, nY, static_cast<std::uint8_t>(c->chFlag | CELL_NOITEM));
}

void TEnvirnoment::SetCellFlag(std::int32_t nX, std::int32_t nY, std::uint8_t flag) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c) return;
  c->chFlag = flag;
  // Any nonzero flag sets the bit, CELL_NOITEM included, so a cell reopened by SetMapXYFlag keeps
  // its bit if items are barred there. The bits are empty when the map was too large for them.
  if (!m_BlockBits.Empty()) m_BlockBits.Set(nX, nY, flag != 0);
}

void TEnvirnoment::RebuildBlockBits() {
  // When Reset fails the bits are left empty, which LoadCells and SetCellFlag test before they set
  // one; the map still works from its flag bytes.
  if (MapCellArray.empty() || !m_BlockBits.Reset(m_nWidth, m_nHeight)) {
    m_BlockBits.Clear();
    if (!MapCellArray.empty())
      OutErrorLogF("Map %s (%dx%d): too large for route searches", sMapName.c_str(), m_nWidth, m_nHeight);
    return;
  }
  for (std::int32_t x = 0; x < m_nWidth; ++x)
    for (std::int32_t y = 0; y < m_nHeight; ++y)
      if (MapCellArray[size_t(x) * m_nHeight + y].chFlag != 0) m_BlockBits.Set(x, y, true);
}

bool TEnvirnoment::CheckMapXYNoItem(std::int32_t nX, std::int32_t nY) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  return c != nullptr && c->GetbNoItem();
}

bool TEnvirnoment::GetNextPosition(std::int32_t sX, std::int32_t sY, std::int32_t nDir, std::int32_t nFlag,
                                   std::int32_t& snx, std::int32_t& sny) {
  // Set first, so that each return of false leaves the start position in the results.
  snx = sX;
  sny = sY;
  // The step of each direction, DR_UP to DR_UPLEFT.
  static constexpr std::int8_t kDirDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr std::int8_t kDirDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  static_assert(DR_UP == 0 && DR_UPRIGHT == 1 && DR_RIGHT == 2 && DR_DOWNRIGHT == 3 && DR_DOWN == 4 &&
                DR_DOWNLEFT == 5 && DR_LEFT == 6 && DR_UPLEFT == 7);
  // As unsigned, a negative direction becomes a huge number, so one comparison refuses both ends.
  if (static_cast<std::uint32_t>(nDir) > static_cast<std::uint32_t>(DR_UPLEFT)) return false;
  const int dx = kDirDx[nDir], dy = kDirDy[nDir];
  // Computed in 64 bits so that a large nFlag cannot overflow. From (5, 5), DR_UPRIGHT with nFlag
  // 2 gives (7, 3).
  const std::int64_t nx = std::int64_t(sX) + std::int64_t(dx) * nFlag;
  const std::int64_t ny = std::int64_t(sY) + std::int64_t(dy) * nFlag;
  // Only an axis that moves is checked against the map's edge.
  if (dx != 0 && (nx < 0 || nx >= Header.wWidth)) return false;
  if (dy != 0 && (ny < 0 || ny >= Header.wHeight)) return false;
  snx = static_cast<std::int32_t>(nx);
  sny = static_cast<std::int32_t>(ny);
  return snx != sX || sny != sY;
}

void TEnvirnoment::GetRandCanMovePoint(std::int32_t& nX, std::int32_t& nY) {
  // With no open cell, nX and nY keep the caller's values.
  if (m_arrCanMovePoint.empty()) return;
  // One generator per thread, seeded on its first use, so that map threads share no random state
  // and need no lock.
  thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<size_t> d(0, m_arrCanMovePoint.size() - 1);
  const std::uint32_t p = m_arrCanMovePoint[d(rng)];
  nX = static_cast<std::int32_t>(p & 0xFFFF);
  nY = static_cast<std::int32_t>(p >> 16);
}

// ---- mirrors ----------------------------------------------------------------

void TEnvirnoment::Assign(TEnvirnoment* Envir, std::uint8_t btCopyNpc, const std::string& sCopyId) {
  nServerIndex = Envir->nServerIndex;
  sMapFileName = Envir->sMapFileName;
  Flag = Envir->Flag;
  Header = Envir->Header;
  // Must come before the cells are copied: the copy overwrites the list pointers, and this map's
  // own lists could no longer be freed.
  FreeCells();
  FreeGrids();
  m_nWidth = Envir->m_nWidth;
  m_nHeight = Envir->m_nHeight;
  InitGrid(Header.wWidth, Header.wHeight);
  InitField(Header.wWidth, Header.wHeight);
  // Flags and list references; InitMapCellEx drops the references again.
  MapCellArray = Envir->MapCellArray;
  m_BlockBits = Envir->m_BlockBits;
  m_arrCanMovePoint = Envir->m_arrCanMovePoint;
  m_ACanMovePoint = Envir->m_ACanMovePoint;
  m_NoMovePointList = Envir->m_NoMovePointList;
  // Nothing may free the cells between the copy and this call: until it runs they point at the
  // source's lists, which FreeCells would delete.
  InitMapCellEx(Envir, btCopyNpc, sCopyId);
}

void TEnvirnoment::InitMapCellEx(TEnvirnoment* Envir, std::uint8_t btCopyNpc, const std::string& /*sCopyId*/) {
  if (MapCellArray.empty() || MapCellArray.size() != Envir->MapCellArray.size()) return;
  const Tick now = GetTickCount64();
  for (std::int32_t x = 0; x < m_nWidth; ++x) {
    for (std::int32_t y = 0; y < m_nHeight; ++y) {
      const size_t i = size_t(x) * m_nHeight + y;
      TMapCellinfo& mine = MapCellArray[i];
      mine.ObjList = nullptr;  // the copied reference belongs to the source
      const TMapCellinfo& src = Envir->MapCellArray[i];
      if (!src.ObjList) continue;
      for (TOSObject* e : *src.ObjList) {
        if (!e) continue;
        TCellObject* copy = nullptr;
        if (e->btType == OS_GATEOBJECT) {
          // A gate of its own, because each map deletes its gates in FreeCells and a shared one
          // would be deleted twice.
          auto* g = new TGateObj;
          g->DEnvir = e->Gate()->DEnvir;
          g->nDMapX = e->Gate()->nDMapX;
          g->nDMapY = e->Gate()->nDMapY;
          copy = g;
        } else if (e->btType == OS_MOVINGOBJECT && btCopyNpc == 0 && Valid(e->Creature()) &&
                   e->Creature()->CheckNpc() && EnvirServices().CopyNpc) {
          TCellCreature* npc = EnvirServices().CopyNpc(this, e->Creature());
          if (!npc) continue;
          npc->m_PEnvir = this;
          npc->ModBaseEnvirFlag(1);
          copy = npc;
        } else {
          // Items, events, players and monsters are not carried over to the copy.
          continue;
        }
        auto* entry = new TOSObject{e->btType, copy, now, -1};
        // Made only when something is copied, so that an empty cell keeps a null list.
        if (!mine.ObjList) mine.ObjList = new std::vector<TOSObject*>;
        mine.ObjList->push_back(entry);
        UpdateGridObj(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), entry, false);
      }
    }
  }
}

TEnvirnoment::TMirrorStep TEnvirnoment::CheckMirrorLife(Tick now) {
  if (!m_boMirror) return TMirrorStep::Running;
  if (!m_boEnd) {
    // Signed, so a start later than now gives a negative age and not a huge one. With a start of
    // 1000 and a lifetime of 60000, the mirror runs through 61000 and ends at 61001.
    if (std::int64_t(now) - m_StartTick.nTime > m_nEndTime) {
      m_boEnd = true;
      m_EndTick.nTime = static_cast<std::int64_t>(now);
      return TMirrorStep::Ended;
    }
    return TMirrorStep::Running;
  }
  // Counted from the check that noticed the end, not from the due time: ended at 61001, the mirror
  // is reported as Free from 76002 on.
  return std::int64_t(now) - m_EndTick.nTime > 15000 ? TMirrorStep::Free : TMirrorStep::Ended;
}

}  // namespace quarn
