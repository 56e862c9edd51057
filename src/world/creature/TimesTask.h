#pragma once
// TTimesTask: a creature's named timed tasks. A task is a name with a start
// tick, a duration, an integer and a text parameter; Run reports a task
// whose time is up to the owner's handler and removes it. Player characters
// keep saved tasks (they survive a logout) and stopped tasks (resumed later
// with their remaining time) in two of their saved variables; the lists
// are read and written only once those variables have arrived.
//
// Threads: the owner's world thread only; no lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

enum TOperationType : std::uint8_t { otAdd = 0, otUpdate = 1, otOver = 2 };

// Names of the player's saved variables.
inline constexpr const char* sTimesTaskCDFlag = "sys_P_TimesTaskCD";
inline constexpr const char* sTaskReaminTime = "sys_P_TaskReaminTime";

struct TTaskItem {
  std::string sTaskName;
  Tick tBeginTime = 0;
  std::uint32_t tOverTime = 0;  // ms
  std::int32_t iParam = 0;
  std::string sParam;
  std::int32_t nDelete = 0;  // 1: finished or deleted, removed by the next Run
  bool bSave = false;
};

// What the task list needs of its owner.
class ITimesTaskOwner {
 public:
  virtual ~ITimesTaskOwner() = default;
  // True for a valid player character (the only owners with saved lists).
  virtual bool TaskOwnerIsPlayer() const = 0;
  // True once the owner's saved variables have arrived from the database.
  virtual bool TaskSavedVarsLoaded() = 0;
  virtual std::string TaskGetSaveVar(const std::string& sName) = 0;
  virtual void TaskSetSaveVar(const std::string& sName, const std::string& sValue) = 0;
};

// A string list of name=value pairs in its comma-text form.
class TNameValueList {
 public:
  using Entry = std::pair<std::string, std::string>;
  int IndexOfName(std::string_view name) const;
  const std::string* Value(std::string_view name) const;
  void SetValue(const std::string& name, const std::string& value);  // adds or replaces
  bool Delete(std::string_view name);
  void Clear() { m_Items.clear(); }
  std::size_t Count() const { return m_Items.size(); }
  const Entry& At(std::size_t i) const { return m_Items[i]; }
  // Entries joined by commas; an entry holding a blank, a comma or a double
  // quote is quoted with inner quotes doubled.
  std::string CommaText() const;
  // Replaces the list; an entry without "=" has an empty value.
  void SetCommaText(std::string_view text);

 private:
  std::vector<Entry> m_Items;
};

// Splits a stored value "a#b#rest": the first two fields and the rest
// whole, so a text parameter holding "#" comes back as it was saved.
struct TTaskFields {
  std::int64_t n1 = 0;
  std::int32_t iParam = 0;
  std::string sParam;
};
TTaskFields ParseTaskFields(std::string_view value);
std::string FormatTaskFields(std::int64_t n1, std::int32_t iParam, std::string_view sParam);

class TTimesTask {
 public:
  using TTimeEvent = std::function<void(const std::string& sTaskName, std::uint32_t iTime, std::int32_t iParam,
                                        const std::string& sParam, TOperationType ot)>;

  explicit TTimesTask(ITimesTaskOwner* owner) : m_ObjBase(owner) {}
  ~TTimesTask();
  TTimesTask(const TTimesTask&) = delete;
  TTimesTask& operator=(const TTimesTask&) = delete;

  void AddTask(const std::string& sTaskName, std::uint32_t nTimes, std::int32_t iParam, const std::string& sParam,
               bool bUpdateTime, bool bSave);
  void DelTask(std::string_view sTaskName);
  std::int32_t StopTask(std::string_view sTaskName);
  std::int32_t ActiveTask(const std::string& sTaskName);
  TTaskItem* FindTaskItem(std::string_view sTaskName) const;
  bool IsTimeOver(std::string_view sTaskName, std::int32_t& nRemainTime, TTaskItem*& pTask) const;
  bool IsTimeOver(std::string_view sTaskName, std::int32_t& nRemainTime) const;
  bool IsTimeOver(std::string_view sTaskName) const;
  std::int64_t GetTaskReminTime(std::string_view sTaskName) const;
  std::uint8_t GetTaskState(std::string_view sTaskName) const;
  // Reads the saved lists. When the owner's saved variables have not
  // arrived yet, the lists wait for them: they are neither read nor
  // written until Run finds the variables in, and then the stored entries
  // join what was kept meanwhile (a list never read is never written, so
  // nothing stored is lost whether the variables come late or never).
  void LoadTask();
  void Run();
  bool ListsAwaited() const { return m_boListsAwaited; }

  // True when there is nothing for Run to do (no task, nothing to save,
  // no saved lists awaited).
  bool Idle() const { return (!m_Lists || m_Lists->tasks.empty()) && !m_boSave && !m_boListsAwaited; }
  std::size_t TaskCount() const { return m_Lists ? m_Lists->tasks.size() : 0; }

  TNameValueList& lstSaveTask() { return Lists().saveTask; }
  TNameValueList& lstSaveReaminTime() { return Lists().reaminTime; }
  TTimeEvent OnTimeEvent;
  bool m_boSave = false;

 private:
  struct TLists {
    std::vector<std::unique_ptr<TTaskItem>> tasks;
    TNameValueList saveTask;
    TNameValueList reaminTime;
  };
  TLists& Lists();
  bool OwnerIsPlayer() const { return m_ObjBase && m_ObjBase->TaskOwnerIsPlayer(); }
  void SaveTask(const TTaskItem& t);
  void SaveStoppedList();
  void CallEvent(const TTaskItem& t, std::uint32_t iTime, TOperationType ot);
  static std::int64_t Remain(const TTaskItem& t, Tick now);
  void RunPass(std::vector<TTaskItem*>& remove);

  ITimesTaskOwner* m_ObjBase;
  std::unique_ptr<TLists> m_Lists;  // created on first use
  bool m_boListsAwaited = false;     // LoadTask found the saved variables not in
  bool m_boStoppedChanged = false;   // the stopped list changed while awaited
};

}  // namespace quarn
