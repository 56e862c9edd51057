#pragma once
// A real player on its own thread beside a text NPC, the dispatcher with
// the dispatch actions, and doubles of the chat processor's GM entry and of
// the database's name query (SQLite, the name bound).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "../../player/PlayUseKit.h"
#include "foundation/records/MsgQueueRecords.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayScriptRows.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/MapManager.h"
#include "world/thread/AssistChat.h"
#include "world/thread/NpcTimers.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {

inline std::int64_t DispatchNumberOf(const std::string& s) {
  try {
    std::size_t used = 0;
    const long long v = std::stoll(s, &used);
    return used == s.size() ? v : 0;
  } catch (...) {
    return 0;
  }
}

inline TQuestActionInfo DispatchLine(std::int32_t code, std::vector<std::string> params) {
  TQuestActionInfo a;
  a.nCMDCode = code;
  for (std::size_t i = 0; i < params.size(); ++i) {
    a.Param(static_cast<int>(i) + 1) = params[i];
    a.NParam(static_cast<int>(i) + 1) = DispatchNumberOf(params[i]);
  }
  return a;
}

// The GM command entry as the chat processor offers it.
class RecordingChat final : public IAssistChat {
 public:
  RecordingChat() { SetAssistChat(this); }
  ~RecordingChat() override { SetAssistChat(nullptr); }
  void OnMsg(std::int32_t, IWorldPlayer*, std::string_view) override {}
  void OnKuafuChat(const TKFChatMsg&) override {}
  void PlaySay(IWorldPlayer*, std::string_view) override {}
  void RunCommand(IWorldPlayer* p, const std::string& w, const std::vector<std::string>& params,
                  std::uint8_t level) override {
    seenPermission = p->Permission();
    word = w;
    args = params;
    lastLevel = level;
    ++runs;
  }
  // Held until Drain, as the world thread's chat queue holds it.
  void QueueCommand(IWorldPlayer* p, const std::string& w, const std::vector<std::string>& params,
                    std::uint8_t level) override {
    queued.push_back({p, w, params, level});
  }
  void Drain() {
    auto q = std::move(queued);
    queued.clear();
    for (const auto& c : q) RunCommand(c.p, c.w, c.params, c.level);
  }
  struct TQueued {
    IWorldPlayer* p;
    std::string w;
    std::vector<std::string> params;
    std::uint8_t level;
  };
  std::vector<TQueued> queued;
  std::string word;
  std::vector<std::string> args;
  std::uint8_t lastLevel = 0, seenPermission = 255;
  int runs = 0;
};

// Characters and heroes in a SQLite file; the query binds the name.
class SqliteNames {
 public:
  SqliteNames() {
    sqlite3_open(":memory:", &m_db);
    Exec("CREATE TABLE TBL_CHARACTER(FLD_CHARACTER TEXT)");
    Exec("CREATE TABLE TBL_HERO(FLD_CHARACTER TEXT)");
  }
  ~SqliteNames() { sqlite3_close(m_db); }
  void Exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK); }
  std::uint8_t Query(const std::string& name) {
    ++queries;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(m_db,
                       "SELECT 1 WHERE EXISTS(SELECT 1 FROM TBL_CHARACTER WHERE FLD_CHARACTER = ?1) OR "
                       "EXISTS(SELECT 1 FROM TBL_HERO WHERE FLD_CHARACTER = ?1)",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_ROW ? 3 : 0;
  }
  int queries = 0;

 private:
  sqlite3* m_db = nullptr;
};

class DispatchActionsTest : public PlayUseFixture {
 protected:
  void SetUp() override {
    PlayUseFixture::SetUp();
    InstallNpcCommands();
    ScriptNpcCommands();
    RegisterDispatchActions();  // over any stand-ins other tests registered
    InstallPlayerScriptRows();
    SetEnvirMapManager(&maps);
    map.m_ehr = &worker;  // the players' own thread
    npc.m_sCharName = "Guide";
    npc.m_sUserID = "77";
    npc.m_nIdx = 77;
  }
  void TearDown() override {
    SetEnvirMapManager(nullptr);
    SetDispatchWorld({});
    SetScriptNameQuery(nullptr);
    g_DataConfig.Modify([](TGameConfig& c) { c.nRevivalMoveTime = 1000; });
    NpcTimers().Clear();
    PlayUseFixture::TearDown();
  }
  // Runs the lines as one action list for the player; the run's result.
  // on the player's thread, as its map's world thread would.
  bool Run(TPlayObject* p, std::vector<TQuestActionInfo> lines) {
    bool result = false;
    worker.Sync([&] {
      TScriptPlayerRef ref(p);
      const std::string label = "@main";
      TNpcRun run{npc, ref.get(), label, {}};
      result = ScriptNpcCommands().RunActions(run, lines);
    });
    return result;
  }
  std::vector<TProcessMessage> Queued(TPlayObject* p) {
    std::vector<TProcessMessage> out;
    worker.Sync([&] {
      TProcessMessage m;
      bool other = false;
      while (p->Msg().GetMessage(m, 1, other)) out.push_back(m);
    });
    return out;
  }

  WorkerThread worker;
  TNormNpc npc;
  TMapManager maps;
};

}  // namespace quarn::test
