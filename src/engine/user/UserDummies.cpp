/*
 * Dummy log-ons pass through here in two halves. ProcessDummy hands at most one pending record per
 * interval to the database-server link and may then queue one automatic name; AddDummyObject later
 * builds the player from a log-on and finds it a free cell. m_ListLock covers the pending list and
 * the posted settings, so other threads can queue and post. m_Set is read without a lock and
 * therefore changes on the main-loop thread, through TakePostedSettings.
 */
#include "engine/user/UserDummies.h"

#include <algorithm>

#include "engine/user/EnginePlayer.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ShortText.h"
#include "foundation/TextCoding.h"

namespace quarn {

TDummyService::TDummyService(ICompanionFactory* factory, TDummyLinks links, TDummySettings settings, TRandom random)
    : m_Factory(factory), m_Links(std::move(links)), m_Set(std::move(settings)), m_Random(std::move(random)) {}

TDummyService::~TDummyService() = default;

void TDummyService::SetSettings(const TDummySettings& s) { m_Set = s; }

void TDummyService::PostSettings(const TDummySettings& s, bool keepLoginRand) {
  // Copied before locking to keep the lock short. A second post before the main loop takes the
  // first replaces it, keep flag included.
  auto next = std::make_unique<TDummySettings>(s);
  std::lock_guard<std::mutex> g(m_ListLock);
  m_PostedSet = std::move(next);
  m_PostedKeepRand = keepLoginRand;
}

void TDummyService::TakePostedSettings() {
  std::unique_ptr<TDummySettings> next;
  bool keepRand = false;
  {
    std::lock_guard<std::mutex> g(m_ListLock);
    next = std::move(m_PostedSet);
    keepRand = m_PostedKeepRand;
  }
  // The move above emptied m_PostedSet, so each post is applied once.
  if (!next) return;
  if (keepRand) next->nDummyLoginRand = m_Set.nDummyLoginRand;
  SetSettings(*next);
}

// Clamps what the source returns, so the result can serve as an index: for n = 3, a returned 3
// becomes 2. An n of 0 or less gives 0 without a draw.
std::int32_t TDummyService::Rnd(std::int32_t n) const {
  if (n <= 0) return 0;
  std::int32_t r = m_Random ? m_Random(n) : GameRandom(n);
  return r < 0 ? 0 : (r >= n ? n - 1 : r);
}

bool TDummyService::FindDummyLogon(std::string_view sCharName) {
  std::lock_guard<std::mutex> g(m_ListLock);
  for (auto& [name, rec] : m_DummyLogonList)
    if (SameTextAscii(name, sCharName)) return true;
  return false;
}

void TDummyService::AddDummyLogon(const TDummyLogon& logon) {
  auto rec = std::make_unique<TDummyLogon>(logon);
  std::lock_guard<std::mutex> g(m_ListLock);
  // The pair's first member copies the name before the second takes the record, so the name is
  // still there to read. Duplicates are not refused here; ProcessDummy asks FindDummyLogon first.
  m_DummyLogonList.emplace_back(rec->sCharName, std::move(rec));
}

std::size_t TDummyService::PendingCount() {
  std::lock_guard<std::mutex> g(m_ListLock);
  return m_DummyLogonList.size();
}

void TDummyService::ProcessDummy() {
  TakePostedSettings();
  if (g_boExitServer.load()) return;
  // While the link is down the pending list is left alone, so queued log-ons wait for it to
  // return.
  if (!m_Links.IDSocketConnected || !m_Links.IDSocketConnected()) return;
  const Tick now = m_Links.Now ? m_Links.Now() : GetTickCount64();
  // A setting of 5 gives 5000 ms, and 1 is raised to 3000 ms.
  const Tick interval = m_Set.boCheckDummyName ? 200 : static_cast<Tick>(std::max(m_Set.nDummyLoginTime, 3)) * 1000;
  if (!m_boFirstPass && now - m_dwDummyLogonTick < interval) return;
  m_boFirstPass = false;
  m_dwDummyLogonTick = now;

  // The record is taken out under the lock but used after its release, so the link functions do
  // not hold up threads that queue log-ons.
  std::unique_ptr<TDummyLogon> rec;
  {
    std::lock_guard<std::mutex> g(m_ListLock);
    if (!m_DummyLogonList.empty()) {
      rec = std::move(m_DummyLogonList.front().second);
      m_DummyLogonList.erase(m_DummyLogonList.begin());
    }
  }
  if (rec) {
    rec->sAccount = "DummyTObject";
    std::string uid = m_Links.MakeDummyUid ? m_Links.MakeDummyUid(rec->sCharName) : rec->sCharName;
    rec->sUserID = std::string(CutGbk(uid, kUserIdRoom));
    if (m_Links.AddToLoadDummyRcdList) m_Links.AddToLoadDummyRcdList(std::move(rec));
    ++m_nDummyLogonCount;
  }

  // Log-ons still pending or loading are not in this count. A name queued here is sent by a later
  // pass, since the sending step is already behind.
  if (g_DummyAutoLogOn.load() && GetDummyObjectCount() < m_Set.nDummyLoginCount && m_Links.DummyNameList) {
    const std::vector<std::string> names = m_Links.DummyNameList();
    if (names.empty()) return;
    // The last name of a longer list is never drawn.
    const std::int32_t count = static_cast<std::int32_t>(names.size());
    const std::string& name = names[static_cast<std::size_t>(count == 1 ? 0 : Rnd(count - 1))];
    // An empty, online or already pending name ends the pass without a second draw; the next
    // interval tries again.
    if (name.empty()) return;
    if (m_Links.GetPlayObjectFromName && m_Links.GetPlayObjectFromName(name)) return;
    if (FindDummyLogon(name)) return;
    TDummyLogon logon;
    logon.sMapName = m_Set.sDummyMapName;
    logon.nX = m_Set.nDummyMapX;
    logon.nY = m_Set.nDummyMapY;
    logon.sCharName = name;
    AddDummyLogon(logon);
  }
}

// Applies ProcessDummy's conditions except the interval and the name checks, so true does not
// promise that the next call sends or queues anything.
bool TDummyService::HasWork() {
  TakePostedSettings();
  if (g_boExitServer.load()) return false;
  if (!m_Links.IDSocketConnected || !m_Links.IDSocketConnected()) return false;
  {
    std::lock_guard<std::mutex> g(m_ListLock);
    if (!m_DummyLogonList.empty()) return true;
  }
  return g_DummyAutoLogOn.load() && m_Links.DummyNameList && GetDummyObjectCount() < m_Set.nDummyLoginCount;
}

std::int32_t TDummyService::GetDummyObjectCount() {
  std::vector<IEnginePlayer*> list;
  if (m_Links.GetPlayerList) m_Links.GetPlayerList(list);
  std::int32_t n = 0;
  for (IEnginePlayer* p : list)
    if (p && p->DummyObject() && !p->Death()) ++n;
  return n;
}

// Unlike the overload above, this one counts dead dummies too. An empty mapOf gives 0.
std::int32_t TDummyService::GetDummyObjectCount(const IPlacementMap* map,
                                                const std::function<IPlacementMap*(IEnginePlayer*)>& mapOf) {
  std::vector<IEnginePlayer*> list;
  if (m_Links.GetPlayerList) m_Links.GetPlayerList(list);
  std::int32_t n = 0;
  for (IEnginePlayer* p : list)
    if (p && p->DummyObject() && mapOf && mapOf(p) == map) ++n;
  return n;
}

// Only marks the dummies; they are still listed when this returns.
void TDummyService::KickDummyObject() {
  std::vector<IEnginePlayer*> list;
  if (m_Links.GetPlayerList) m_Links.GetPlayerList(list);
  for (IEnginePlayer* p : list)
    if (p && p->DummyObject()) p->m_boKickFlag = 42;
}

std::unique_ptr<IEngineCompanion> TDummyService::AddDummyObject(const TDummyLogon& logon) {
  IPlacementMap* map = m_Links.FindMap ? m_Links.FindMap(logon.sMapName) : nullptr;
  if (!map || !m_Factory) return nullptr;
  std::unique_ptr<IEngineCompanion> dummy = m_Factory->CreateDummy();
  if (!dummy || !dummy->ValidObject()) return nullptr;
  TCompanionState& s = dummy->State();
  s.sUserID = logon.sUserID;
  m_Factory->SetFormatIds(*dummy);
  s.pEnvir = map;
  s.sMapName = logon.sMapName;
  // With nX 333 and a rand of 0 the start is 334; with a rand of 5 it lies between 334 and 338.
  s.nCurrX = logon.nX + 1 + Rnd(m_Set.nDummyLoginRand);
  s.nCurrY = logon.nY + 1 + Rnd(m_Set.nDummyLoginRand);
  s.btDirection = static_cast<std::uint8_t>(Rnd(8));
  s.sCharName = logon.sCharName;
  // Settings 0 to 2 fix the job; a higher one, such as the default 3, draws from 0 to 2.
  s.btJob = m_Set.nDummyJob <= 2 ? m_Set.nDummyJob : static_cast<std::uint8_t>(Rnd(3));
  s.btGender = static_cast<std::uint8_t>(Rnd(2));
  dummy->CopyWorkAbil();
  // btCoolEye acts as a percentage: 30 succeeds for draws 0 to 29, and 0 never does.
  s.boCoolEye = Rnd(100) < s.btCoolEye;
  s.sIPaddr = "127.0.0.1";
  dummy->LoadVarList();
  dummy->Initialize();
  // Whatever its name suggests, a flag still set after Initialize means that the cell must be
  // found here; otherwise the dummy is returned as it is.
  if (s.boAddtoMapSuccess) {
    const std::int32_t w = map->Width(), h = map->Height();
    const std::int32_t step = w >= 50 ? 3 : 2;
    // A 100 by 100 map gets step 3 and edge 20; a 40 by 20 map gets step 2 and edge 2.
    const std::int32_t edge = h >= 250 ? 50 : h >= 30 ? 20 : 2;
    std::int32_t x = s.nCurrX, y = s.nCurrY;
    bool placed = false;
    for (int i = 0; i < 200; ++i) {
      // The map receives a plain pointer while the unique_ptr keeps ownership. The loop stops at
      // the first success, so the dummy is added once.
      if (map->CanWalk(x, y) && map->AddMovingObject(x, y, dummy.get())) {
        s.nCurrX = x;
        s.nCurrY = y;
        placed = true;
        break;
      }
      // On the 100 by 100 map x advances by 3 while below 79, then restarts between 20 and 69 as y
      // moves on, so the tries spread over the map.
      if (x < w - edge - 1) {
        x += step;
      } else {
        x = edge + Rnd(w / 2);
        if (y < h - edge - 1)
          y += step;
        else
          y = edge + Rnd(h / 2);
      }
    }
    // After 200 failed tries the unique_ptr destroys the dummy on return.
    if (!placed) return nullptr;
    s.boAddtoMapSuccess = false;
  }
  return dummy;
}

}  // namespace quarn
