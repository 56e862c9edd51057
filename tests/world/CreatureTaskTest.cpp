// Timed tasks: due times, updates, deletion, handler restarts, stop and
// resume, save and reload across a login, saved lists that arrive late.
#include <gtest/gtest.h>

#include "CreatureTestKit.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

// Members stand in the order of the handler's arguments, because the fixture fills them by
// position; the strings are copied so a record outlives the call.
struct Event {
  std::string name;
  std::uint32_t time;
  std::int32_t iParam;
  std::string sParam;
  TOperationType ot;
};

// Keeps the saved variables in memory apart from the task list, so a second TTimesTask built on
// the same owner reads what the first one stored, as at a new login.
class OwnerDouble : public ITimesTaskOwner {
 public:
  bool player = true;
  bool loaded = true;  // false: the saved variables are still on their way and read empty
  std::map<std::string, std::string> vars;
  bool TaskOwnerIsPlayer() const override { return player; }
  bool TaskSavedVarsLoaded() override { return loaded; }
  // Reading through operator[] inserts an empty entry for an unknown name, so once loaded even a
  // read leaves a trace in vars.
  std::string TaskGetSaveVar(const std::string& n) override { return loaded ? vars[n] : std::string(); }
  // Stores even while loaded is false, so a list written too early shows up in vars.
  void TaskSetSaveVar(const std::string& n, const std::string& v) override { vars[n] = v; }
};

class CreatureTaskTest : public ::testing::Test {
 protected:
  CreatureTaskTest() {
    tasks.OnTimeEvent = [this](const std::string& n, std::uint32_t t, std::int32_t i, const std::string& s,
                               TOperationType ot) {
      // Recorded before onEvent runs, so the event is kept even when the test's handler throws.
      events.push_back({n, t, i, s, ot});
      if (onEvent) onEvent(n, ot);
    };
  }
  FakeClock clock;
  OwnerDouble owner;
  // Holds the owner's address, so owner must be declared before it and outlive it.
  TTimesTask tasks{&owner};
  std::vector<Event> events;
  std::function<void(const std::string&, TOperationType)> onEvent;
};

// The limit is strict: at exactly 5000 ms the task is still listed, and at 5001 it fires otOver
// with a time of 0 and is removed.
TEST_F(CreatureTaskTest, FiresAfterItsTimeAndNotBefore) {
  tasks.AddTask("cd", 5000, 7, "text", true, false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].ot, otAdd);
  clock.Advance(5000);
  tasks.Run();
  EXPECT_EQ(events.size(), 1u);
  EXPECT_NE(tasks.FindTaskItem("cd"), nullptr);
  clock.Advance(1);
  tasks.Run();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].name, "cd");
  EXPECT_EQ(events[1].time, 0u);
  EXPECT_EQ(events[1].iParam, 7);
  EXPECT_EQ(events[1].sParam, "text");
  EXPECT_EQ(events[1].ot, otOver);
  EXPECT_EQ(tasks.FindTaskItem("cd"), nullptr);
}

TEST_F(CreatureTaskTest, UpdateKeepsOrResetsTheStart) {
  struct Case {
    bool updateTime;
    // With the start kept, the new 10000 ms count from the first add; with it reset at 4000 ms,
    // the end is 4000 + 10000 = 14000.
    Tick endsAfterFirstStart;
  } cases[] = {{false, 10000}, {true, 14000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.updateTime);
    events.clear();
    tasks.AddTask("t", 5000, 0, "", true, false);
    Tick start = GetTickCount64();
    clock.Advance(4000);
    tasks.AddTask("t", 10000, 0, "", c.updateTime, false);
    EXPECT_EQ(events.back().ot, otUpdate);
    // 4000 ms have already passed, so this advances 6000 or 10000 and lands exactly on the limit,
    // where the task must still be there.
    clock.Advance(start + c.endsAfterFirstStart - GetTickCount64());
    tasks.Run();
    EXPECT_NE(tasks.FindTaskItem("t"), nullptr);
    clock.Advance(1);
    tasks.Run();
    EXPECT_EQ(tasks.FindTaskItem("t"), nullptr);
    EXPECT_EQ(events.back().ot, otOver);
  }
}

// Run must cope with its own handler adding the ending task again under the same name: the
// restarted item may not be removed along with the old one.
TEST_F(CreatureTaskTest, HandlerRestartKeepsTaskAndDeleteFiresNothing) {
  onEvent = [this](const std::string& n, TOperationType ot) {
    // The check for otOver matters, since AddTask raises events itself and would otherwise call
    // this handler without end.
    if (ot == otOver && n == "again") tasks.AddTask("again", 3000, 1, "", true, false);
  };
  tasks.AddTask("again", 100, 0, "", true, false);
  tasks.AddTask("gone", 100, 0, "", true, false);
  tasks.DelTask("gone");
  tasks.DelTask("unknown");
  EXPECT_EQ(tasks.GetTaskState("gone"), 1);  // marked, still listed
  // Both tasks are past their 100 ms here, so "gone" would fire otOver if Run ignored the deletion
  // mark.
  clock.Advance(101);
  tasks.Run();
  ASSERT_NE(tasks.FindTaskItem("again"), nullptr);
  // 3000 rather than 100 shows that this is the restarted task and not the old one left behind.
  EXPECT_EQ(tasks.FindTaskItem("again")->tOverTime, 3000u);
  EXPECT_EQ(tasks.FindTaskItem("gone"), nullptr);
  for (const auto& e : events) EXPECT_FALSE(e.name == "gone" && e.ot == otOver);
}

// With unsigned ticks, now minus a later start wraps to a huge elapsed time, which would end the
// task at once. The time left counts the wait as well: 60000 until the start plus 1000 to run
// gives 61000.
TEST_F(CreatureTaskTest, StartTickInTheFutureIsNotYetDue) {
  tasks.AddTask("f", 1000, 0, "", true, false);
  tasks.FindTaskItem("f")->tBeginTime = GetTickCount64() + 60000;
  CaptureLog log;
  tasks.Run();
  EXPECT_NE(tasks.FindTaskItem("f"), nullptr);
  EXPECT_EQ(log.Count(), 0u);
  std::int32_t left = 0;
  EXPECT_FALSE(tasks.IsTimeOver("f", left));
  EXPECT_EQ(left, 61000);
}

// An unknown name counts as over with 0 left, which overwrites the -1 set here, while its state 0
// tells it apart from a listed task, whose state is 1.
TEST_F(CreatureTaskTest, TimeOverAndStateQueries) {
  std::int32_t left = -1;
  EXPECT_TRUE(tasks.IsTimeOver("none", left));
  EXPECT_EQ(left, 0);
  tasks.AddTask("cd", 2000, 0, "", true, false);
  clock.Advance(500);
  TTaskItem* t = nullptr;
  EXPECT_FALSE(tasks.IsTimeOver("cd", left, t));
  EXPECT_EQ(left, 1500);
  EXPECT_EQ(t, tasks.FindTaskItem("cd"));
  EXPECT_EQ(tasks.GetTaskState("cd"), 1);
  EXPECT_EQ(tasks.GetTaskState("none"), 0);
}

// AddTask catches what the handler throws, so the caller sees no exception and the task stays
// listed.
TEST_F(CreatureTaskTest, HandlerExceptionIsLoggedAndTheTaskStays) {
  CaptureLog log;
  onEvent = [](const std::string&, TOperationType ot) {
    if (ot == otAdd) throw std::runtime_error("bad");
  };
  tasks.AddTask("x", 100, 0, "", true, false);
  EXPECT_TRUE(log.Contains("定时任务添加报错，任务名称：x 0"));
  EXPECT_NE(tasks.FindTaskItem("x"), nullptr);
}

// A stopped task is stored as name=time left#iParam#sParam, here 60000 - 30000 = 30000. Time left
// does not run down while the task is stopped, unlike the end time kept for a saved task.
TEST_F(CreatureTaskTest, StopSaveAndResumeAfterRelogin) {
  tasks.AddTask("quest", 60000, 9, "a#b c", true, false);
  clock.Advance(30000);
  EXPECT_EQ(tasks.StopTask("quest"), 1);
  tasks.Run();  // the stopped task leaves without an event
  EXPECT_EQ(events.back().ot, otAdd);
  EXPECT_EQ(tasks.GetTaskState("quest"), 2);
  const std::string stored = owner.vars[sTaskReaminTime];
  EXPECT_NE(stored.find("quest=30000#9#a#b c"), std::string::npos) << stored;

  // A new login: a fresh list reads the saved variables.
  TTimesTask relog(&owner);
  relog.LoadTask();
  EXPECT_EQ(relog.GetTaskState("quest"), 2);
  EXPECT_EQ(relog.GetTaskReminTime("quest"), 30000);
  // Resuming takes the entry out of the stored list and starts a live task whose whole duration is
  // the 30000 ms that were left.
  EXPECT_EQ(relog.ActiveTask("quest"), 1);
  TTaskItem* t = relog.FindTaskItem("quest");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tOverTime, 30000u);
  EXPECT_EQ(t->iParam, 9);
  EXPECT_EQ(t->sParam, "a#b c");  // a text with "#" survives
  EXPECT_EQ(owner.vars[sTaskReaminTime], "");
  EXPECT_EQ(relog.ActiveTask("quest"), 1);  // running
  EXPECT_EQ(relog.ActiveTask("nothing"), -1);
}

// StopTask returns 1 even for a name that does not exist, so the result alone does not tell
// whether anything was stored. A task marked by DelTask can still be stopped until Run removes it:
// 50000 - 10000 = 40000 left.
TEST_F(CreatureTaskTest, StopTaskKeepsTheRemainingTimeOfEveryTaskThatExists) {
  struct Case {
    const char* what;
    bool add;
    bool markDeleted;
    const char* stored;  // the entry in the stopped list, "" for none
  } cases[] = {
      {"live task", true, false, "t=40000#4#p"},
      {"deleted, not yet removed", true, true, "t=40000#4#p"},
      {"no such task", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner.vars.clear();
    TTimesTask list(&owner);
    if (c.add) list.AddTask("t", 50000, 4, "p", true, false);
    clock.Advance(10000);
    if (c.markDeleted) list.DelTask("t");
    EXPECT_EQ(list.StopTask("t"), 1);
    EXPECT_EQ(owner.vars[sTaskReaminTime], c.stored);
    list.Run();
    EXPECT_EQ(list.FindTaskItem("t"), nullptr);
  }
}

// The saved list holds the end as Unix time in seconds, so the task goes on running down between
// logins: 120 s less 50 s leaves 70000 ms.
TEST_F(CreatureTaskTest, SavedTaskComesBackAtLoginUntilItsEnd) {
  tasks.AddTask("cool", 120000, 3, "p#q", true, true);
  tasks.Run();  // writes the saved list
  const std::string saved = owner.vars[sTimesTaskCDFlag];
  const std::int64_t end = GetUnixTime() + 120;
  EXPECT_EQ(saved, "cool=" + std::to_string(end) + "#3#p#q");

  clock.Advance(50000);
  TTimesTask early(&owner);
  early.LoadTask();
  TTaskItem* t = early.FindTaskItem("cool");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tOverTime, 70000u);
  EXPECT_EQ(t->sParam, "p#q");

  // This reaches the end exactly. A loaded entry with no time left is dropped, though a live task
  // at its exact limit would still be listed.
  clock.Advance(70000);
  TTimesTask late(&owner);
  late.LoadTask();
  EXPECT_EQ(late.FindTaskItem("cool"), nullptr);
}

// A login whose saved variables are still on their way: the saved lists
// are not written over while they are awaited; when they arrive, the
// stored entries join what was saved and stopped meanwhile, and when they
// never arrive the stored lists stay as they were.
TEST_F(CreatureTaskTest, SavedListsAwaitedAreNeverWrittenOver) {
  for (bool arrives : {true, false}) {
    SCOPED_TRACE(arrives ? "late" : "never");
    const std::int64_t end = GetUnixTime() + 100;
    owner.vars.clear();
    owner.vars[sTimesTaskCDFlag] = "old=" + std::to_string(end) + "#1#a";
    owner.vars[sTaskReaminTime] = "paused=20000#2#b";
    const std::map<std::string, std::string> stored = owner.vars;
    // The double now hides the stored lists, so a write based on what the task list can read would
    // lose "old" and "paused".
    owner.loaded = false;
    TTimesTask list(&owner);
    list.LoadTask();
    list.AddTask("new", 60000, 3, "c", true, true);
    list.AddTask("brief", 50000, 4, "d", true, false);
    // The stop succeeds while the lists are awaited, so its entry has to be held in memory until
    // it can be joined to the stored one.
    EXPECT_EQ(list.StopTask("brief"), 1);
    for (int i = 0; i < 3; ++i) {
      clock.Advance(1000);
      list.Run();
    }
    EXPECT_EQ(owner.vars, stored);
    EXPECT_FALSE(list.Idle());  // it keeps looking for the lists
    if (!arrives) continue;
    owner.loaded = true;
    // A single Run after the arrival merges both lists. The stored entry comes first, and "brief"
    // keeps its full 50000 because no time passed before it was stopped.
    list.Run();
    EXPECT_FALSE(list.ListsAwaited());
    const std::string cd = owner.vars[sTimesTaskCDFlag];
    EXPECT_NE(cd.find("old=" + std::to_string(end) + "#1#a"), std::string::npos) << cd;
    EXPECT_NE(cd.find("new="), std::string::npos) << cd;
    ASSERT_NE(list.FindTaskItem("old"), nullptr);
    EXPECT_EQ(list.FindTaskItem("old")->iParam, 1);
    EXPECT_EQ(owner.vars[sTaskReaminTime], "paused=20000#2#b,brief=50000#4#d");
    EXPECT_EQ(list.GetTaskState("paused"), 2);
  }
}

TEST_F(CreatureTaskTest, NonPlayerOwnersKeepNothing) {
  // Changed after the list was built, so the list must ask its owner at the time of use and not
  // remember an answer from construction.
  owner.player = false;
  tasks.AddTask("s", 1000, 0, "", true, true);
  tasks.Run();
  // An empty map also shows that no variable was read, since a read through the double would have
  // inserted its name.
  EXPECT_TRUE(owner.vars.empty());
  EXPECT_EQ(tasks.StopTask("s"), -1);
  EXPECT_EQ(tasks.ActiveTask("other"), -1);
}

// An entry holding a space, a quote or a comma is quoted as a whole and its inner quotes are
// doubled; a plain one stays bare. Without this the comma in "c" would split it in two when read
// back.
TEST(CreatureTaskLists, CommaTextRoundTrip) {
  TNameValueList l;
  l.SetValue("a", "1#2#x");
  l.SetValue("b", "3#4#with space");
  l.SetValue("c", "5#6#\"q\",z");
  const std::string text = l.CommaText();
  EXPECT_EQ(text, R"(a=1#2#x,"b=3#4#with space","c=5#6#""q"",z")");
  TNameValueList r;
  r.SetCommaText(text);
  ASSERT_EQ(r.Count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.At(i), l.At(i));
  ParseTaskFields("x#y");  // unparsable numbers read as 0
  EXPECT_EQ(ParseTaskFields("x#y").n1, 0);
  // Fields left out of the text read as 0, just as unparsable ones do.
  EXPECT_EQ(ParseTaskFields("12").iParam, 0);
}

}  // namespace
}  // namespace quarn::test
