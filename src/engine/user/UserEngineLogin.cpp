// The login queue, the login pass of ProcessHumans and the sweeps.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "engine/session/SessionList.h"
#include "engine/user/UserEngine.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GameEnums.h"

namespace quarn {

namespace {
// The online count goes to the data log every 10 s; the count shown to
// clients is worked out every 10 s in the first hour, then every 3 s.
constexpr Tick kShowOnlineMs = 10000;
constexpr Tick kCalcOnlineFirstHourMs = 3600000;
constexpr Tick kCalcOnlineFirstHourIntervalMs = 10000;
constexpr Tick kCalcOnlineMs = 3000;
// The system message that tells every player the shown online count.
constexpr const char* kOnlineCountMsgHead = "当前在线人数：";
constexpr const char* kOnlineCountMsgTail = "人";

// Release notes of players (NotePlayerReleasable), counted; and the main
// loops of the user engines there are, woken by each note.
std::atomic<std::uint64_t> g_ReleaseNotes{0};
std::mutex g_ReleaseWakeMu;
std::vector<TWakeTarget*> g_ReleaseWakes;
}  // namespace

void NotePlayerReleasable() {
  g_ReleaseNotes.fetch_add(1);
  std::lock_guard<std::mutex> g(g_ReleaseWakeMu);
  for (TWakeTarget* w : g_ReleaseWakes) w->Wake();
}

TUserEngine::TUserEngine(IPlayObjectFactory* factory, IUserGate* gate, TUserEngineSettings settings)
    : m_Factory(factory), m_Gate(gate), m_Set(settings), m_dwStartTick(GetTickCount64()) {
  m_dwSendOnlineTick = m_dwStartTick;
  std::lock_guard<std::mutex> g(g_ReleaseWakeMu);
  g_ReleaseWakes.push_back(&m_MainLoop);
}

TUserEngine::~TUserEngine() {
  {
    std::lock_guard<std::mutex> g(g_ReleaseWakeMu);
    g_ReleaseWakes.erase(std::remove(g_ReleaseWakes.begin(), g_ReleaseWakes.end(), &m_MainLoop), g_ReleaseWakes.end());
  }
  std::vector<IEnginePlayer*> all;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (auto& [k, p] : m_PlayObjectList) all.push_back(p);
    m_PlayObjectList.clear();
  }
  for (auto* p : m_PlayObjectFreeList) all.push_back(p);
  m_PlayObjectFreeList.clear();
  if (m_Factory)
    for (auto* p : all) m_Factory->FreePlayer(p);
}

void TUserEngine::AddUserOpenInfo(std::unique_ptr<TUserOpenInfo> info) {
  if (!info) return;
  {
    std::lock_guard<std::mutex> g(m_LoadPlaySection);
    m_LoadPlayList.push_back(std::move(info));
  }
  m_MainLoop.Wake();
}

TUserEngineSettings TUserEngine::LiveSet() const {
  TUserEngineSettings s = m_Set;
  if (m_Set.Live) m_Set.Live(s);
  return s;
}

bool TUserEngine::SendsOnlineCount() const {
  const TUserEngineSettings set = LiveSet();
  return set.boSendOnlineCount && set.dwSendOnlineTime > 0;
}

bool TUserEngine::SweepDue() const {
  return m_nSweepPolled > 0 || g_ReleaseNotes.load() != m_SweptNotes;
}

void TUserEngine::MainLoopDue(TRunDue& due) {
  {
    // Players that report their release wake the loop when they do; the
    // others may turn ghost at any pass.
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (!m_PlayObjectList.empty() && SweepDue()) {
      due.Now();
      return;
    }
  }
  {
    std::lock_guard<std::mutex> g(m_LoadPlaySection);
    if (!m_LoadPlayList.empty()) due.Every(m_dwProcessLoadPlayTick, m_Set.dwLoadPlayInterval);
  }
  const std::int64_t freeDelay = LiveSet().dwHumanFreeDelayTime;
  for (IEnginePlayer* p : m_PlayObjectFreeList) {
    if (freeDelay < 0) due.Now();
    else due.Every(p->m_dwGhostTick, static_cast<Tick>(freeDelay));
  }
  due.Every(m_dwShowOnlineTick, kShowOnlineMs);
  if (m_dwCalcOnlineTick == 0) due.Now();
  const Tick now = GetTickCount64();
  const Tick firstHourEnd = m_dwStartTick + kCalcOnlineFirstHourMs;
  if (now - m_dwStartTick > kCalcOnlineFirstHourMs) {
    due.Every(m_dwCalcOnlineTick, kCalcOnlineMs);
  } else {
    due.Every(m_dwCalcOnlineTick, kCalcOnlineFirstHourIntervalMs);
    due.At(firstHourEnd + 1);  // the shorter interval starts then
  }
  if (SendsOnlineCount()) due.Every(m_dwSendOnlineTick, LiveSet().dwSendOnlineTime);
}

int TUserEngine::LoadQueueCount() {
  std::lock_guard<std::mutex> g(m_LoadPlaySection);
  return static_cast<int>(m_LoadPlayList.size());
}

void TUserEngine::KickOnlineUser(const std::string& sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (IEnginePlayer* p = GetPlayObject(sUserID)) p->m_boKickFlag = 41;
}

bool TUserEngine::HasCharacter(const std::string& sUserID) {
  // The login pass holds the queue's lock while it lists the players it
  // makes: under it, a login is in the queue or its player is listed.
  std::lock_guard<std::mutex> g(m_LoadPlaySection);
  for (const auto& info : m_LoadPlayList)
    if (info && info->sUserID == sUserID) return true;
  return GetPlayObject(sUserID) != nullptr;
}

bool TUserEngine::OnlinePlayerAccount(const std::string& sUserID, std::string& sAccount) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  IEnginePlayer* p = GetPlayObject(sUserID);
  if (!p) return false;
  sAccount = p->Account();
  return true;
}

bool TUserEngine::QueueToPlayer(const std::string& sUserID, std::int32_t wIdent, std::int64_t nParam1,
                                std::int64_t nParam2, std::string_view sMsg) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  IEnginePlayer* p = GetPlayObject(sUserID);
  if (!p) return false;
  p->QueueMsg(wIdent, 0, nParam1, nParam2, 0, sMsg, 0);
  return true;
}

int TUserEngine::AddKickFails(const std::string& sUserID, int delta) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  int& n = m_PlayKickFails[sUserID];
  n += delta;
  return n;
}

void TUserEngine::ProcessHumans() {
  Tick now = GetTickCount64();
  if (now - m_dwProcessLoadPlayTick > m_Set.dwLoadPlayInterval) {
    m_dwProcessLoadPlayTick = now;
    try {
      LoginPass();
    } catch (const std::exception& e) {
      OutErrorLog("[Exception] TUserEngine::ProcessHumans -> ", e);
    }
  }
  FreeListPass();
  GhostSweep();
  CountPass();
}

void TUserEngine::LoginPass() {
  {
    std::lock_guard<std::mutex> g(m_LoadPlaySection);
    std::size_t done = 0;
    try {
      for (; done < m_LoadPlayList.size(); ++done) {
        std::unique_ptr<TUserOpenInfo> info = std::move(m_LoadPlayList[done]);
        const TLoadDBInfo& lu = info->LoadUser;
        std::string holder;
        if (OnlinePlayerAccount(info->sUserID, holder)) {
          // A second login of a character that is online: the new connection
          // is closed, and the old player is told to leave when the login is
          // its own account's.
          m_ListOfClose.emplace_back(lu.nGateIdx, lu.nSocket);
          if (holder != lu.sAccount) {
            OutErrorLogF("[TUserEngine] login of account %s refused: character %s is online for account %s",
                         lu.sAccount.c_str(), info->sUserID.c_str(), holder.c_str());
            continue;
          }
          KickOnlineUser(info->sUserID);
          OutDebugLogF(">>Login: refused, %s is online", info->sUserID.c_str());
          continue;
        }
        if (lu.boDummy) {
          // A dummy player: made and placed from its log-on, listed, then
          // handed to its map's thread, where it logs on.
          IEnginePlayer* d = nullptr;
          try {
            d = m_DummyMaker ? m_DummyMaker(lu.DummyLogon) : nullptr;
          } catch (const std::exception& e) {
            OutErrorLog("[Exception] TUserEngine::AddDummyObject " + lu.DummyLogon.sCharName + " -> ", e);
            d = nullptr;
          }
          if (!d) continue;
          d->m_dwSleepTick = GetTickCount64();
          AddPlayer(d);
          if (m_Factory) m_Factory->StartHuman(d);
          continue;
        }
        OutDebugLogF(">>Login: 6-1 %s", lu.sAccount.c_str());
        IEnginePlayer* p = nullptr;
        try {
          p = m_Factory ? m_Factory->MakeNewHuman(*info) : nullptr;
        } catch (const std::exception& e) {
          OutErrorLog(StrFormat("[Exception] TUserEngine::MakeNewHuman [%s, %s]-> ", lu.sAccount.c_str(),
                                info->sUserID.c_str()),
                      e);
          p = nullptr;
        }
        if (!p) {
          m_ListOfClose.emplace_back(lu.nGateIdx, lu.nSocket);
          continue;
        }
        OutDebugLogF(">>Login: 7 %s", p->Account().c_str());
        // The gate learns the socket's player, and the engine lists it,
        // before the player runs and can send on the socket: the gate takes
        // the attachment before any frame it carries afterwards, so the
        // client's answer to the first message (the login notice) always
        // finds the player, and a player that has entered is always found.
        if (m_Gate) m_Gate->SetGateUserList(lu.nGateIdx, lu.nSocket, p->AsPlayObject());
        p->SetConnection(lu.nSocket, lu.nGateIdx, lu.nGSocketIdx);
        p->m_dwSleepTick = GetTickCount64();
        AddPlayer(p);
        m_Factory->StartHuman(p);
      }
    } catch (...) {
      // The rest stays queued for the next pass.
      std::size_t gone = std::min(done + 1, m_LoadPlayList.size());
      m_LoadPlayList.erase(m_LoadPlayList.begin(), m_LoadPlayList.begin() + static_cast<std::ptrdiff_t>(gone));
      throw;
    }
    m_LoadPlayList.clear();
  }
  for (auto& [gate, sock] : m_ListOfClose)
    if (m_Gate) m_Gate->CloseUser(gate, sock);
  m_ListOfClose.clear();
}

void TUserEngine::FreeListPass() {
  Tick now = GetTickCount64();
  const std::int64_t freeDelay = LiveSet().dwHumanFreeDelayTime;
  for (std::size_t i = m_PlayObjectFreeList.size(); i-- > 0;) {
    IEnginePlayer* p = m_PlayObjectFreeList[i];
    if (freeDelay >= 0 && static_cast<std::int64_t>(now - p->m_dwGhostTick) <= freeDelay)
      continue;
    OutDebugLog(p->UserID() + "释放..." + p->CharName());
    m_PlayObjectFreeList.erase(m_PlayObjectFreeList.begin() + static_cast<std::ptrdiff_t>(i));
    try {
      if (m_Factory) m_Factory->FreePlayer(p);
    } catch (const std::exception& e) {
      OutErrorLog("[Exception] TUserEngine::ProcessHumans ClosePlayer.Delete - Free", e);
    }
    break;  // one per pass
  }
}

void TUserEngine::GhostSweep() {
  std::vector<IEnginePlayer*> ghosts;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // A note counted before this read belongs to a player whose
    // ReadyToRelease the walk below sees; a later one brings another sweep.
    if (!SweepDue()) return;
    m_SweptNotes = g_ReleaseNotes.load();
    for (auto& [k, p] : m_PlayObjectList)
      if (p->ReadyToRelease()) ghosts.push_back(p);
  }
  if (ghosts.empty()) return;
  // The save is queued while the player is still listed, so a new login of
  // the character waits for it and never loads the record before it.
  for (IEnginePlayer* p : ghosts) {
    try {
      p->DoSaveSelf();
    } catch (const std::exception& e) {
      OutErrorLog("[Exception] TUserEngine::ProcessHumans DoSaveSelf " + p->UserID() + " ", e);
    }
  }
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (IEnginePlayer* p : ghosts) DelPlayer(p);
  }
  for (IEnginePlayer* p : ghosts) {
    // The session it entered with is closed: announced to the session
    // server after the grace time, and open to the same account again.
    if (m_Sessions) m_Sessions->SendHumanLogOutMsg(p->Account(), p->SessionID());
    p->m_dwGhostTick = GetTickCount64();
    try {
      p->Finalize();
    } catch (const std::exception& e) {
      OutErrorLog("[Exception] TUserEngine::ProcessHumans Finalize ", e);
    }
    m_PlayObjectFreeList.push_back(p);
    if (p->OffLinePlayTime() == 0 && m_Gate) m_Gate->CloseUser(p->m_nGateIdx, p->m_nSocket);
  }
}

void TUserEngine::CountPass() {
  Tick now = GetTickCount64();
  const TUserEngineSettings set = LiveSet();
  bool sample = false;
  std::int64_t sampleAt = 0;
  std::int32_t sampleCount = 0;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (now - m_dwShowOnlineTick > kShowOnlineMs) {
      m_dwShowOnlineTick = now;
      int real = GetRealOnlineHumCount();
      if (real > m_HighHumCount.load(std::memory_order_relaxed))
        m_HighHumCount.store(real, std::memory_order_relaxed);
      OutDataLog("在线人数: " + std::to_string(real) + "/" + std::to_string(GetUserCount()));
    }
    Tick interval = now - m_dwStartTick > kCalcOnlineFirstHourMs ? kCalcOnlineMs : kCalcOnlineFirstHourIntervalMs;
    if (now - m_dwCalcOnlineTick > interval || m_dwCalcOnlineTick == 0) {
      m_dwCalcOnlineTick = now;
      double shown = std::nearbyint(GetUserCount() * set.nSendOnlineCountRate / 10.0);
      m_CurrHumCount = static_cast<int>(shown) + std::max(set.nSendOnlineCountOffset, 0);
    }
    if (set.boSendOnlineCount && set.dwSendOnlineTime > 0 && now - m_dwSendOnlineTick > set.dwSendOnlineTime) {
      m_dwSendOnlineTick = now;
      SendBroadCastMsg(kOnlineCountMsgHead + std::to_string(m_CurrHumCount) + kOnlineCountMsgTail, t_System);
    }
    if (!IsKuaFu()) {
      const std::int64_t unixNow = GetUnixTime();
      if (m_OnlineSample.Due(unixNow, now)) {
        sample = true;
        sampleAt = unixNow;
        sampleCount = GetRealOnlineHumCount();
      }
    }
  }
  // The sample goes to the game database with this lock let go: the
  // database holds its own lock while its row callbacks look players up
  // here (through the guild lists), so holding both would be a lock cycle.
  if (sample) SendOnlineSample(sampleAt, sampleCount);
}

int TUserEngine::SaveOnlinePlayers() {
  std::vector<IEnginePlayer*> online;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (auto& [k, p] : m_PlayObjectList) online.push_back(p);
  }
  int n = 0;
  for (IEnginePlayer* p : online) {
    try {
      p->DoSaveSelf();
      ++n;
    } catch (const std::exception& e) {
      OutErrorLog("[Exception] TUserEngine::SaveOnlinePlayers DoSaveSelf " + p->UserID() + " ", e);
    }
  }
  if (n > 0) OutErrorLogF("stop: %d players still online were saved", n);
  return n;
}

}  // namespace quarn
