// The status timer: caption, log view and the memory line.
#include "config/ConfigStore.h"
#include "engine/startup/FrmMain.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Profiler.h"
#include "foundation/globals/ProcessFacts.h"
#include "foundation/globals/ProcessGlobals.h"

namespace quarn {

void TFrmMain::SetCaption(std::string c) {
  std::lock_guard<std::mutex> lk(m_viewMu);
  m_caption = std::move(c);
}

std::string TFrmMain::Caption() const {
  std::lock_guard<std::mutex> lk(m_viewMu);
  // The fixed product name stands in until a first non-empty caption is set.
  return m_caption.empty() ? std::string("Quarn引擎") : m_caption;
}

// Adds without trimming; the size limit is applied by Timer1Timer on its next pass.
void TFrmMain::AppendView(const std::string& line) {
  std::lock_guard<std::mutex> lk(m_viewMu);
  m_view.emplace_back(++m_viewSeq, line);
}

std::vector<std::string> TFrmMain::LogView(std::uint64_t since, std::uint64_t& next, std::uint64_t* clears) const {
  std::lock_guard<std::mutex> lk(m_viewMu);
  std::vector<std::string> out;
  for (auto& [seq, line] : m_view)
    if (seq > since) out.push_back(line);
  next = m_viewSeq;
  if (clears) *clears = m_viewClears;
  return out;
}

void TFrmMain::ClearView() {
  std::lock_guard<std::mutex> lk(m_viewMu);
  m_view.clear();
  // The sequence keeps counting across a clear, so a reader's since stays valid; the clear count
  // tells it to drop lines it already shows.
  ++m_viewClears;
}

void TFrmMain::Timer1Timer() {
  if (g_boExitServer.load()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg)
    SetCaption(StrFormat("%s - %s - KUAFU[%d] - %s - %s", "Quarn引擎", sCaption.c_str(), cfg->nKuafuServer, "最新",
                         cfg->sServerVer.c_str()));
  {
    // Drained before m_viewMu is taken, so readers wait only for the trim and the append.
    std::vector<std::string> lines = DrainMainLogMsgList();
    std::lock_guard<std::mutex> lk(m_viewMu);
    // Tested before the append, so a pass may leave the view above the limit by its new lines
    // until the next one empties it whole.
    if (m_view.size() > kLogViewMax) {
      m_view.clear();
      ++m_viewClears;
    }
    for (auto& l : lines) m_view.emplace_back(++m_viewSeq, std::move(l));
  }
  // ShowRunMessage moves g_dwLogTick ten seconds ahead, which spaces out the profiler output too.
  if (GetTickCount64() > g_dwLogTick) {
    ShowRunMessage();
    TProfilingMgr::OutContext();
  }
  if (m_stage.load() == TServerStage::Serving) WatchLinks(GetTickCount64());
  if (m_boServiceStarted && !m_boServiceStopped) {
    // Filled as a local and moved in under the lock, so LinkStatus never returns a half-written
    // record.
    TLinkStatus ls;
    ls.bKnown = true;
    ls.bGateListening = m_gateListening;
    ls.sGateAddr = m_gateAddr;
    ls.nGates = m_parts.Links->GateCount();
    ls.bDbUp = IsKuaFu() || m_parts.Links->DbConnected();
    ls.bSessionUp = m_parts.Links->SessionConnected();
    ls.sPeerAddrs = m_parts.Links->LinkAddrs();
    if (cfg)
      ls.sPeerText = StrFormat("数据库服务器 %s:%d, 登录服务器 %s:%d", cfg->sDBAddr.c_str(), cfg->nDBPort,
                               cfg->sIDSAddr.c_str(), cfg->nIDSPort);
    ls.nOnline = m_parts.Links->GetUserCount();
    ls.nHighOnline = m_parts.Links->HighHumCount();
    std::lock_guard<std::mutex> lk(m_viewMu);
    m_linkStatus = std::move(ls);
  }
  // The cross-server link's supervision (home server; it keeps its own
  // 15 s spacing).
  if (m_boServiceStarted && !m_boServiceStopped && !IsKuaFu()) m_parts.Other->KuafuSupervise();
}

std::vector<TFrmMain::TWorldThreadStatus> TFrmMain::WorldStatus() const {
  std::vector<TWorldThreadStatus> out;
  const std::uint64_t now = GetTickCount64();
  for (IWorldThreadView* w : m_parts.World->WorldThreads()) {
    TWorldThreadStatus s;
    s.nTid = w->Tid();
    const std::uint64_t t = w->RunThreadTick();
    // A thread may stamp its tick after now was read; with now 1000 and t 1016 the unsigned
    // difference would wrap to a huge lag, so it counts as 0.
    s.nLagMs = now > t ? now - t : 0;
    s.maps = w->MapNames();
    out.push_back(std::move(s));
  }
  return out;
}

TFrmMain::TLinkStatus TFrmMain::LinkStatus() const {
  std::lock_guard<std::mutex> lk(m_viewMu);
  return m_linkStatus;
}

void TFrmMain::WatchLinks(std::uint64_t now) {
  bool db = IsKuaFu() || m_parts.Links->DbConnected();
  bool ids = m_parts.Links->SessionConnected();
  bool changed = db != m_dbUp || ids != m_idsUp;
  m_dbUp = db;
  m_idsUp = ids;
  // Both states are stored before this return, so a later drop counts as a change and is logged at
  // once; an unchanged outage is repeated only every kLinkDownLogMs.
  if (db && ids) return;
  if (!changed && now - m_linkLogTick < kLinkDownLogMs) return;
  m_linkLogTick = now;
  std::string down = !db && !ids ? "database and session servers" : !db ? "database server" : "session server";
  OutErrorLog("not connected to the " + down + " (" + m_parts.Links->LinkAddrs() + "); retrying in the background");
}

void TFrmMain::ShowRunMessage() {
  g_dwLogTick = GetTickCount64() + 10'000;
  // Half a megabyte is added to round to nearest: 1,572,864 bytes gives 2MB.
  OutDataLog("[内存: " + std::to_string((GetUsedMemory() + 524'288) / 1'048'576) + "MB]");
}

}  // namespace quarn
