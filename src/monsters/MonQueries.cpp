// Counting, listing and finding the monsters of a map's spawn entries.
#include <cstdlib>

#include "monsters/MonManage.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

// A monster of the queries: live, server race 50 or more, no live master.
bool CountedMon(TBaseObject* o) { return ValidCret(o) && o->m_wRaceServer >= 50 && !ValidCret(o->m_Master); }
// Reads the creature without a null check, so the loops test validity first in the same && chain.
bool Standing(TBaseObject* o) { return !o->m_boDeath && !o->m_boGhost; }
// The edges count: r = 1 covers the 3 by 3 cells around the point, r = 0 only the cell itself, and
// a negative r matches nothing.
bool InSquare(TBaseObject* o, std::int32_t x, std::int32_t y, std::int32_t r) {
  return std::abs(o->m_nCurrX - x) <= r && std::abs(o->m_nCurrY - y) <= r;
}
// Cuts at the first digit or hyphen, so "Deer12" becomes "Deer". A name that starts with a digit
// becomes empty.
std::string FilterShowName(const std::string& s) {
  const std::size_t cut = s.find_first_of("0123456789-");
  return cut == std::string::npos ? s : s.substr(0, cut);
}

}  // namespace

// An entry of the run list that is no longer valid falls through to the gate list, whose entry is
// returned without that validity test. This lookup holds m_Lock, while the counts below hold
// m_MonGenLock.
TBaseObject* TMonManage::FindMonster(const std::string& sID) {
  std::lock_guard<TMyLock> g(m_Lock);
  TBaseObject* o = nullptr;
  if (m_MonRunList.TryGetValue(sID, o) && ValidCret(o)) return o;
  if (m_GateMonRunList.TryGetValue(sID, o)) return o;
  return nullptr;
}

std::int32_t TMonManage::GetMapMonster() {
  std::lock_guard<TMyLock> g(m_MonGenLock);
  std::int32_t n = 0;
  for (auto& e : m_MonGenList)
    for (TBaseObject* o : e->CertList)
      if (CountedMon(o) && Standing(o) && o->m_wRaceServer != 112) ++n;
  return n;
}

// The shortened name is compared in both modes: "Deer" finds "Deer" and "Deer12" either way, while
// "Deer12" finds its namesake only with boFilter false.
std::int32_t TMonManage::GetMapMonster(const std::string& sName, bool boFilter) {
  std::lock_guard<TMyLock> g(m_MonGenLock);
  std::int32_t n = 0;
  for (auto& e : m_MonGenList)
    for (TBaseObject* o : e->CertList)
      if (CountedMon(o) && Standing(o) && o->m_wRaceServer != 112 &&
          (FilterShowName(o->m_sCharName) == sName || (!boFilter && o->m_sCharName == sName)))
        ++n;
  return n;
}

// The caller's list is emptied first. Here "*" is the one wildcard; an empty sName does not match
// everything, unlike in GetMapRangeMonster.
std::int32_t TMonManage::GetMapMonster(std::int32_t nX, std::int32_t nY, std::int32_t nRange, const std::string& sName,
                                       std::vector<TBaseObject*>& list) {
  list.clear();
  std::lock_guard<TMyLock> g(m_MonGenLock);
  for (auto& e : m_MonGenList)
    for (TBaseObject* o : e->CertList)
      if (CountedMon(o) && Standing(o) && o->m_wRaceServer != 112 && InSquare(o, nX, nY, nRange) &&
          (sName == "*" || sName == o->m_sCharName))
        list.push_back(o);
  return static_cast<std::int32_t>(list.size());
}

std::int32_t TMonManage::GetMapRangeMonster(std::int32_t nX, std::int32_t nY, std::int32_t nRange,
                                            const std::string& sName) {
  std::lock_guard<TMyLock> g(m_MonGenLock);
  std::int32_t n = 0;
  for (auto& e : m_MonGenList)
    for (TBaseObject* o : e->CertList)
      if (CountedMon(o) && Standing(o) && o->m_wRaceServer != 112 && InSquare(o, nX, nY, nRange) &&
          (sName.empty() || sName == "*" || sName == o->m_sCharName))
        ++n;
  return n;
}

// Wider than the other counts: pets, races below 50 and race 112 are included. The list may be
// null, and found creatures are appended to what it already holds.
std::int32_t TMonManage::GetMapMonster(std::vector<TBaseObject*>* list) {
  std::lock_guard<TMyLock> g(m_MonGenLock);
  std::int32_t n = 0;
  for (auto& e : m_MonGenList)
    for (TBaseObject* o : e->CertList)
      if (ValidCret(o) && Standing(o)) {
        ++n;
        if (list) list->push_back(o);
      }
  return n;
}

// Adds the raw list sizes of every spawn entry but the first to the run count, so dead creatures
// still listed are counted. RunCount is called before m_MonGenLock is taken.
std::int32_t TMonManage::AwakeCount() {
  std::int32_t n = RunCount();
  std::lock_guard<TMyLock> g(m_MonGenLock);
  for (std::size_t i = 1; i < m_MonGenList.size(); ++i) n += static_cast<std::int32_t>(m_MonGenList[i]->CertList.size());
  return n;
}

// Unlike AwakeCount this includes the first entry and leaves out the run count.
std::int32_t TMonManage::HeldCount() {
  std::lock_guard<TMyLock> g(m_MonGenLock);
  std::int32_t n = 0;
  for (auto& e : m_MonGenList) n += static_cast<std::int32_t>(e->CertList.size());
  return n;
}

}  // namespace quarn
