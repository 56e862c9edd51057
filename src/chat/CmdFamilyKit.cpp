// The command families' shared helpers: map threads, answers from other
// threads, location lines and the move message.
#include "chat/CmdFamilyKit.h"

#include "chat/CommandDispatch.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/thread/WorldPlayer.h"

namespace quarn::cmdkit {

bool OnMapThread(const TEnvirnoment* e) {
  const IEnvirThread* t = e ? e->m_ehr : nullptr;
  return !t || t->IsCurrentThread();
}

bool RunOnMapThread(TEnvirnoment* e, std::function<void()> fn) {
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  if (!t || t->IsCurrentThread()) {
    fn();
    return true;
  }
  TThreadPool* pool = t->WorkerPool();
  if (!pool) {
    OutErrorLog("command: the world thread of map " + e->sMapName + " takes no work");
    return false;
  }
  pool->Async(std::move(fn));
  return true;
}

TSpeakerRef SpeakerOf(const TCmdCall& c) {
  TSpeakerRef s;
  s.player = c.Player;
  TEnvirnoment* e = c.Player ? c.Player->Envir() : nullptr;
  s.thread = e ? e->m_ehr : nullptr;
  return s;
}

void Answer(const TSpeakerRef& s, std::vector<std::pair<std::string, int>> lines) {
  if (!s.player || lines.empty()) return;
  IWorldPlayer* p = s.player;
  auto say = [p, lines = std::move(lines)] {
    if (!ValidPlayer(p)) return;
    for (const auto& [text, color] : lines) p->SysMsg(text, color, t_Hint);
  };
  TThreadPool* pool = s.thread ? s.thread->WorkerPool() : nullptr;
  if (!s.thread || s.thread->IsCurrentThread() || !pool) {
    say();
    return;
  }
  pool->Async(std::move(say));
}

std::string LocationLine(const TPlayObject& p) {
  const std::string desc = p.m_PEnvir ? p.m_PEnvir->sMapDesc : std::string();
  return p.m_sCharName + " " + desc + "(" + std::to_string(p.m_nCurrX) + ":" + std::to_string(p.m_nCurrY) + ")";
}

void QueueMapMove(IWorldPlayer* p, const std::string& sMap, std::int32_t x, std::int32_t y, std::int64_t kind) {
  // Queued in UTF-8: the queue hands its texts out in GBK.
  p->QueueMsg(RM_CDM_MAPMOVE, 0, x, y, kind, sMap, 0);
}

}  // namespace quarn::cmdkit
