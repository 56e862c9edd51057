/*
 * Keeps a creature's named timed tasks and, for players, mirrors them into two saved variables.
 * Adding puts a task in the list at once, while deleting and stopping just mark it; Run later
 * erases marked tasks, reports expired ones and writes the saved list. Running tasks are measured
 * in ticks, saved ones hold a Unix end time in seconds, and stopped ones hold the milliseconds
 * left. Until the owner's variables are loaded, Run retries LoadTask and both writes are held
 * back.
 */
#include "world/creature/TimesTask.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/Log.h"

namespace quarn {

TTimesTask::~TTimesTask() = default;

TTimesTask::TLists& TTimesTask::Lists() {
  if (!m_Lists) m_Lists = std::make_unique<TLists>();
  return *m_Lists;
}

// Also returns tasks already marked for removal, so callers that care must check nDelete. The list
// owns the item; the pointer ends when Run erases it.
TTaskItem* TTimesTask::FindTaskItem(std::string_view sTaskName) const {
  if (!m_Lists) return nullptr;
  for (const auto& t : m_Lists->tasks)
    if (t->sTaskName == sTaskName) return t.get();
  return nullptr;
}

std::int64_t TTimesTask::Remain(const TTaskItem& t, Tick now) {
  // Signed 64-bit arithmetic keeps an overdue task from wrapping: start 1000, duration 5000 gives
  // 2000 at tick 4000, and -1000, returned as 0, at tick 7000.
  std::int64_t left = static_cast<std::int64_t>(t.tBeginTime) + t.tOverTime - static_cast<std::int64_t>(now);
  return left > 0 ? left : 0;
}

void TTimesTask::CallEvent(const TTaskItem& t, std::uint32_t iTime, TOperationType ot) {
  if (!OnTimeEvent) return;
  // Copies: the handler may change or revive the task.
  const std::string name = t.sTaskName;
  const std::string sParam = t.sParam;
  const std::int32_t iParam = t.iParam;
  // A throwing handler is logged and goes no further, so AddTask still saves and RunPass still
  // visits the other tasks.
  try {
    OnTimeEvent(name, iTime, iParam, sParam, ot);
  } catch (const std::exception& e) {
    const char* fmt = ot == otOver ? "定时任务处理报错，任务名称：%s %d"
                      : ot == otUpdate ? "定时任务更新报错，任务名称：%s %d"
                                       : "定时任务添加报错，任务名称：%s %d";
    OutErrorLog(StrFormat(fmt, name.c_str(), static_cast<int>(ot)), e);
  } catch (...) {
    OutErrorLogF("定时任务处理报错，任务名称：%s %d", name.c_str(), static_cast<int>(ot));
  }
}

void TTimesTask::AddTask(const std::string& sTaskName, std::uint32_t nTimes, std::int32_t iParam,
                         const std::string& sParam, bool bUpdateTime, bool bSave) {
  TTaskItem* t = FindTaskItem(sTaskName);
  if (t) {
    t->tOverTime = nTimes;
    t->iParam = iParam;
    t->sParam = sParam;
    // Clearing the mark revives a task that was deleted, stopped or has just expired; Run checks
    // it again before erasing.
    t->nDelete = 0;
    // Without a new start tick the new duration counts from the old start: started at 1000 and set
    // to 5000 at tick 4000, the task has 2000 ms left.
    if (bUpdateTime) t->tBeginTime = GetTickCount64();
    t->bSave = bSave;
    CallEvent(*t, nTimes, otUpdate);
  } else {
    auto item = std::make_unique<TTaskItem>();
    item->sTaskName = sTaskName;
    item->tBeginTime = GetTickCount64();
    item->tOverTime = nTimes;
    item->iParam = iParam;
    item->sParam = sParam;
    item->bSave = bSave;
    t = item.get();
    Lists().tasks.push_back(std::move(item));
    CallEvent(*t, nTimes, otAdd);
  }
  // The handler may have deleted or changed the task; save what is there.
  if (bSave) {
    if (TTaskItem* now = FindTaskItem(sTaskName)) SaveTask(*now);
  }
}

void TTimesTask::SaveTask(const TTaskItem& t) {
  if (!OwnerIsPlayer()) return;
  // Stored in whole seconds of wall time, which keeps its meaning across a logout; 2500 ms adds 2.
  std::int64_t end = GetUnixTime() + t.tOverTime / 1000;
  lstSaveTask().SetValue(t.sTaskName, FormatTaskFields(end, t.iParam, t.sParam));
  m_boSave = true;
}

void TTimesTask::DelTask(std::string_view sTaskName) {
  // Only marks the task, because this may be called from a handler while RunPass is walking the
  // list.
  if (TTaskItem* t = FindTaskItem(sTaskName)) t->nDelete = 1;
}

std::int32_t TTimesTask::StopTask(std::string_view sTaskName) {
  if (!OwnerIsPlayer()) return -1;
  // A task marked for removal still exists until the next Run takes it
  // away, so it is stopped (and its remaining time kept) like a live one.
  TTaskItem* t = FindTaskItem(sTaskName);
  if (!t) return 1;
  std::int64_t left = Remain(*t, GetTickCount64());
  lstSaveReaminTime().SetValue(t->sTaskName, FormatTaskFields(left, t->iParam, t->sParam));
  SaveStoppedList();
  // The next pass erases the task without an otOver event and, if it has bSave, drops its saved
  // entry too.
  t->nDelete = 1;
  return 1;
}

std::int32_t TTimesTask::ActiveTask(const std::string& sTaskName) {
  TTaskItem* t = FindTaskItem(sTaskName);
  // A marked task does not count as running: it goes on to the stopped list and is revived by
  // AddTask if an entry is there.
  if (t && t->nDelete == 0) return 1;
  if (!OwnerIsPlayer()) return -1;
  const std::string* v = lstSaveReaminTime().Value(sTaskName);
  if (!v) return -1;
  // Parsed into copies first, since v points into the stopped list, which the handler called by
  // AddTask may change.
  TTaskFields f = ParseTaskFields(*v);
  std::uint32_t left = static_cast<std::uint32_t>(std::clamp<std::int64_t>(f.n1, 0, UINT32_MAX));
  AddTask(sTaskName, left, f.iParam, f.sParam, true, false);
  lstSaveReaminTime().Delete(sTaskName);
  SaveStoppedList();
  return 1;
}

// An unknown task counts as over with 0 left. With start 1000 and duration 5000 this is true at
// tick 6000, whereas RunPass expires a task only once more than the duration has passed.
bool TTimesTask::IsTimeOver(std::string_view sTaskName, std::int32_t& nRemainTime, TTaskItem*& pTask) const {
  pTask = FindTaskItem(sTaskName);
  if (!pTask) {
    nRemainTime = 0;
    return true;
  }
  std::int64_t left = Remain(*pTask, GetTickCount64());
  nRemainTime = static_cast<std::int32_t>(std::min<std::int64_t>(left, INT32_MAX));
  return left == 0;
}

bool TTimesTask::IsTimeOver(std::string_view sTaskName, std::int32_t& nRemainTime) const {
  TTaskItem* t = nullptr;
  return IsTimeOver(sTaskName, nRemainTime, t);
}

bool TTimesTask::IsTimeOver(std::string_view sTaskName) const {
  std::int32_t n = 0;
  return IsTimeOver(sTaskName, n);
}

// A listed task wins over a stopped entry of the same name; both are in milliseconds.
std::int64_t TTimesTask::GetTaskReminTime(std::string_view sTaskName) const {
  if (TTaskItem* t = FindTaskItem(sTaskName)) return Remain(*t, GetTickCount64());
  if (!m_Lists) return 0;
  const std::string* v = m_Lists->reaminTime.Value(sTaskName);
  if (!v) return 0;
  std::int64_t n = ParseTaskFields(*v).n1;
  return n > 0 ? n : 0;
}

// Gives 1 for a listed task, 2 for a stopped one, 0 for neither. A task just stopped still gives 1
// until Run erases it.
std::uint8_t TTimesTask::GetTaskState(std::string_view sTaskName) const {
  if (FindTaskItem(sTaskName)) return 1;
  if (m_Lists && m_Lists->reaminTime.IndexOfName(sTaskName) >= 0) return 2;
  return 0;
}

// Uses m_ObjBase unchecked, so callers must have passed OwnerIsPlayer first.
void TTimesTask::SaveStoppedList() {
  if (m_boListsAwaited) {
    m_boStoppedChanged = true;  // written once the stored list has joined it
    return;
  }
  m_ObjBase->TaskSetSaveVar(sTaskReaminTime, lstSaveReaminTime().CommaText());
}

void TTimesTask::LoadTask() {
  if (!OwnerIsPlayer()) return;
  if (!m_ObjBase->TaskSavedVarsLoaded()) {
    m_boListsAwaited = true;
    return;
  }
  const bool late = m_boListsAwaited;
  // Must be cleared before SaveStoppedList below, which would otherwise postpone its write again.
  m_boListsAwaited = false;
  // The stopped list as stored, with what was stopped or resumed while it
  // was awaited on top.
  TNameValueList stopped;
  stopped.SetCommaText(m_ObjBase->TaskGetSaveVar(sTaskReaminTime));
  const TNameValueList& kept = lstSaveReaminTime();
  for (std::size_t i = 0; i < kept.Count(); ++i) stopped.SetValue(kept.At(i).first, kept.At(i).second);
  lstSaveReaminTime() = std::move(stopped);
  TNameValueList saved;
  saved.SetCommaText(m_ObjBase->TaskGetSaveVar(sTimesTaskCDFlag));
  const std::int64_t unixNow = GetUnixTime();
  for (std::size_t i = saved.Count(); i-- > 0;) {
    const auto& [name, value] = saved.At(i);
    // A stopped entry takes precedence, so a task that is in both lists is not started as well.
    if (name.empty() || lstSaveReaminTime().IndexOfName(name) >= 0) continue;
    // A task started again while the list was awaited is the newer one.
    if (late && FindTaskItem(name)) continue;
    TTaskFields f = ParseTaskFields(value);
    std::int64_t left = f.n1 - unixNow;
    if (left <= 0) continue;
    // Converts seconds left to milliseconds, capped at what tOverTime can hold: an end 90 seconds
    // ahead becomes 90000.
    std::int64_t ms = std::min<std::int64_t>(left * 1000, UINT32_MAX);
    // Saving again puts the entry into lstSaveTask, which is what later writes are made from.
    AddTask(name, static_cast<std::uint32_t>(ms), f.iParam, f.sParam, true, true);
  }
  if (m_boStoppedChanged) {
    m_boStoppedChanged = false;
    SaveStoppedList();
  }
}

void TTimesTask::RunPass(std::vector<TTaskItem*>& remove) {
  const Tick now = GetTickCount64();
  auto& tasks = m_Lists->tasks;
  // Walks from the end, so tasks the handler appends are not visited in this pass.
  for (std::size_t i = tasks.size(); i-- > 0;) {
    if (i >= tasks.size()) i = tasks.size() - 1;  // the handler may have removed tasks
    TTaskItem* t = tasks[i].get();
    if (t->nDelete == 0) {
      // A start tick later than now is not yet due.
      if (TickSince(now, t->tBeginTime) > t->tOverTime) {
        // Marked before the event, so that a handler calling AddTask for the same name resets it
        // to 0 and keeps the task.
        t->nDelete = 1;
        remove.push_back(t);
        CallEvent(*t, 0, otOver);
      }
    } else if (t->nDelete == 1) {
      if (t->bSave) {
        m_boSave = true;
        lstSaveTask().Delete(t->sTaskName);
      }
      remove.push_back(t);
    }
    if (tasks.empty()) break;
  }
}

void TTimesTask::Run() {
  if (m_boListsAwaited && m_ObjBase && m_ObjBase->TaskSavedVarsLoaded()) LoadTask();
  if (Idle()) return;
  try {
    if (m_Lists && !m_Lists->tasks.empty()) {
      std::vector<TTaskItem*> remove;
      RunPass(remove);
      auto& tasks = m_Lists->tasks;
      for (TTaskItem* r : remove) {
        if (r->nDelete != 1) continue;  // revived by the handler
        auto it = std::find_if(tasks.begin(), tasks.end(), [r](const auto& p) { return p.get() == r; });
        if (it != tasks.end()) tasks.erase(it);
      }
    }
    // The saved list waits while the stored one is awaited.
    if (m_boSave && !m_boListsAwaited) {
      // Changes made since the last write go out together; if this throws, m_boSave stays set and
      // the next Run tries again.
      if (OwnerIsPlayer()) m_ObjBase->TaskSetSaveVar(sTimesTaskCDFlag, lstSaveTask().CommaText());
      m_boSave = false;
    }
  } catch (const std::exception& e) {
    OutErrorLog("TTimesTask.Run", e);
  }
}

}  // namespace quarn
