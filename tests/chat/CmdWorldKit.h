#pragma once
// The world of the movement, monster and guild command tests: real player
// objects on maps loaded from files, the maps run by two real world
// threads (server numbers 1 and 2; their map stage held back, so queued
// moves wait in the movers' queues), the real map manager, a monster table
// with the real monster managers, the dispatcher with the three families,
// an injected clock and the log captured. Each command runs on the
// speaker's own world thread, as the chat processor runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chat/ChatParts.h"
#include "chat/ChatServices.h"
#include "chat/CmdFamilyKit.h"
#include "chat/CommandDispatch.h"
#include "chat/GameCommand.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/MonsterSubsystems.h"
#include "player/PlayObject.h"
#include "player/PlaySocial.h"
#include "player/PlayerTestKit.h"
#include "social/SocialWorld.h"
#include "support/CaptureLog.h"
#include "support/MapFiles.h"
#include "support/QueuedMsgs.h"
#include "support/TempDir.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {

struct CmdHint {
  std::string text;
  int color;
};

// A real player whose system lines the test reads (from any thread).
class CmdKitPlayer final : public TPlayObject {
 public:
  using TPlayObject::SysMsg;
  void SysMsg(std::string_view sMsg, int color, int type) override {
    EXPECT_EQ(type, t_Hint);
    std::lock_guard<std::mutex> g(mu);
    hints.push_back({std::string(sMsg), color});
  }
  std::vector<CmdHint> Hints() {
    std::lock_guard<std::mutex> g(mu);
    return hints;
  }
  void ClearHints() {
    std::lock_guard<std::mutex> g(mu);
    hints.clear();
  }
  // The group the player is in (nullptr: none).
  ICreatureGroup* Group() override { return group; }
  // The script labels run for the player, "label|arg|arg".
  void FuncNpcCallArgs(const std::string& sLabel, const std::vector<std::string>& args) override {
    std::string s = sLabel;
    for (const std::string& a : args) s += "|" + a;
    {
      std::lock_guard<std::mutex> g(mu);
      labels.push_back(s);
    }
    TPlayObject::FuncNpcCallArgs(sLabel, args);
  }
  std::vector<std::string> Labels() {
    std::lock_guard<std::mutex> g(mu);
    return labels;
  }
  ICreatureGroup* group = nullptr;
  std::mutex mu;
  std::vector<CmdHint> hints;
  std::vector<std::string> labels;
};

// A group: the leader's account first, then the members'.
class CmdKitGroup final : public ICreatureGroup {
 public:
  explicit CmdKitGroup(std::vector<std::string> ids) : m_ids(std::move(ids)) {}
  bool IsGroupMember(const std::string& id) const override {
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
  }
  std::string GetGroupOwner() const override { return m_ids.empty() ? std::string() : m_ids[0]; }
  std::vector<std::string> GetMemberList() const override { return m_ids; }
  std::int32_t GetGroupCount() const override { return static_cast<std::int32_t>(m_ids.size()); }

 private:
  std::vector<std::string> m_ids;
};

// The world threads of the map manager: one per server number, started.
class CmdKitThreads final : public IEnvirThreadList {
 public:
  std::vector<IEnvirThread*> Threads() override {
    std::vector<IEnvirThread*> v;
    for (auto& t : list) v.push_back(t.get());
    return v;
  }
  IEnvirThread* CreateThread(std::int32_t tid) override {
    auto t = std::make_unique<TEnvirThread>(tid);
    t->StartRun();
    list.push_back(std::move(t));
    return list.back().get();
  }
  std::vector<std::unique_ptr<TEnvirThread>> list;
};

// The chat's view of the online players: the test's players by name; the
// thread questions answered by the server's own links.
class CmdKitWorld final : public IChatWorld {
 public:
  CmdKitWorld() : m_links(MakeChatWorldLinks({})) {}
  IWorldPlayer* PlayerByName(const std::string& s) override {
    std::lock_guard<std::mutex> g(mu);
    auto it = players.find(s);
    return it == players.end() ? nullptr : it->second;
  }
  std::int32_t UserCount() override { return static_cast<std::int32_t>(players.size()); }
  std::int32_t FreeListCount() override { return 0; }
  void SendWorldMsg(const std::string&) override {}
  void CryCry(IWorldPlayer*, std::uint8_t, std::uint8_t, const std::string&, const std::string&) override {}
  bool OnPlayerThread(IWorldPlayer* p) override { return m_links->OnPlayerThread(p); }
  bool PostToPlayerThread(IWorldPlayer* p, std::function<void()> fn) override {
    return m_links->PostToPlayerThread(p, std::move(fn));
  }
  std::mutex mu;
  std::map<std::string, IWorldPlayer*> players;

 private:
  std::unique_ptr<IChatWorld> m_links;
};

// The creature core's player look-up (RecallHuman): the test's players.
class CmdKitDeathWorld final : public ICreatureDeathWorld {
 public:
  std::function<TBaseObject*(const std::string&)> byName;
  TBaseObject* PlayerByName(const std::string& sName) override { return byName ? byName(sName) : nullptr; }
};

inline std::shared_ptr<TMonInfo> CmdMonDef(const std::string& name, int race) {
  auto d = std::make_shared<TMonInfo>();
  d->sName = name;
  d->wRace = static_cast<decltype(d->wRace)>(race);
  d->nHP = 100;
  d->wWalkSpeed = 100;
  d->wAttackSpeed = 100;
  d->wWalkStep = 100;
  return d;
}

class CmdWorldTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    GameRandomize(20261215);
    saved = *g_DataConfig.Get();
    CreateDelayFreeList();
    SetWorldSubsystems(&sub);
    auto table = std::make_shared<TMonsterTable>();
    int idx = 1;
    for (auto d : {CmdMonDef("Hen", 51), CmdMonDef("Deer", 52), CmdMonDef("Oma", 80)}) {
      d->Idx = idx++;
      table->Add(d);
    }
    reg.SetMonsterList(table);
    SetMonsterRegistries(&reg);
    maps = std::make_unique<TMapManager>();
    maps->SetProgramDir(dir.path());
    maps->SetThreadList(&threads);
    SetEnvirMapManager(maps.get());
    TSocialWorld w;
    w.PlayerById = [this](const std::string& id) -> TPlayObject* {
      std::lock_guard<std::mutex> g(world.mu);
      for (auto& p : owned)
        if (p->m_sUserID == id && !p->m_boGhost) return p.get();
      return nullptr;
    };
    w.PlayerByName = [this](const std::string& name) -> TPlayObject* {
      std::lock_guard<std::mutex> g(world.mu);
      for (auto& p : owned)
        if (p->m_sCharName == name && !p->m_boGhost) return p.get();
      return nullptr;
    };
    SetSocialWorld(std::move(w));
    deathWorld.byName = [this](const std::string& name) -> TBaseObject* {
      std::lock_guard<std::mutex> g(world.mu);
      for (auto& p : owned)
        if (p->m_sCharName == name) return p.get();
      return nullptr;
    };
    SetCreatureDeathWorld(&deathWorld);
    // The spouse through the social look-ups of the running test (each
    // installation keeps its copy: once per program).
    static std::once_flag spouseOnce;
    std::call_once(spouseOnce, [] {
      TPlaySocialHooks hooks = PlaySocialHooks();
      hooks.Spouse = [](TPlayObject& p) -> TPlayObject* {
        const TSocialWorld& sw = SocialWorld();
        return p.m_sDearName.empty() || !sw.PlayerByName ? nullptr : sw.PlayerByName(p.m_sDearName);
      };
      SetPlaySocialHooks(hooks);
    });
    PublishGameCommand(std::make_shared<TGameCommand>());
    InstallMoveCommands();
    InstallMonsterCommands();
    InstallGuildCastleCommands();
    dispatch = std::make_unique<TCommandDispatcher>(world, TCommandLinks{});
  }
  void TearDown() override {
    // Off the maps on their own threads, then the threads stop.
    for (auto& p : owned) {
      TPlayObject* q = p.get();
      if (q->m_PEnvir)
        On(q->m_PEnvir, [q] {
          if (TPlayManager* pm = PlayManageOf(q->m_PEnvir)) pm->DelPlayer(q);
          q->m_PEnvir->DeleteFromMap(q->m_nCurrX, q->m_nCurrY, OS_MOVINGOBJECT, q);
        });
    }
    for (auto& t : threads.list) {
      TEnvirThread* th = t.get();
      RunOn(*th, [this, th] {
        for (auto& [name, e] : mapsByName)
          if (e->m_ehr == th)
            if (TMonManage* mm = MonManageOf(e)) {
              std::vector<TBaseObject*> all;
              mm->GetMapMonster(&all);
              for (TBaseObject* o : all)
                if (o->m_PEnvir) o->m_PEnvir->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o);
              // Monsters outside the spawn groups (the run list's) are freed here.
              std::vector<TCellCreature*> rest;
              e->GetRangeBaseObject(e->Header.wWidth / 2, e->Header.wHeight / 2,
                                    std::max(e->Header.wWidth, e->Header.wHeight), false, rest);
              for (TCellCreature* c : rest) {
                auto* o = dynamic_cast<TBaseObject*>(c);
                if (o && o->CheckMon() && o->m_MonGen == nullptr) FreeMonsterLater(o);
              }
            }
      });
    }
    for (auto& t : threads.list) t->Stop();
    dispatch.reset();
    SetSocialWorld(TSocialWorld{});
    SetCreatureDeathWorld(nullptr);
    SetGuildCommandSources(nullptr, nullptr);
    SetEnvirMapManager(nullptr);
    maps.reset();
    owned.clear();
    SetMonsterRegistries(nullptr);
    SetWorldSubsystems(nullptr);
    DestroyDelayFreeList();
    threads.list.clear();
    PublishGameCommand(std::make_shared<TGameCommand>());
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
    PlayerTest::TearDown();
  }

  // Runs f on the pool and waits (bounded) until it has run.
  static bool RunOn(TThreadPool& t, const std::function<void()>& f) {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    t.Async([&] {
      f();
      std::lock_guard<std::mutex> g(mu);
      done = true;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::seconds(30), [&] { return done; });
  }
  void On(TEnvirnoment* e, const std::function<void()>& f) { ASSERT_TRUE(RunOn(*e->m_ehr->WorkerPool(), f)); }
  // Everything posted to both threads so far has run.
  void Settle() {
    for (int round = 0; round < 2; ++round)
      for (auto& t : threads.list) ASSERT_TRUE(RunOn(*t, [] {}));
  }

  TEnvirnoment* AddMap(const std::string& name, int server, int w = 40, int h = 40,
                       TMapFlag flag = MakeDefaultMapFlag(), const std::vector<std::string>& rows = {}) {
    WriteTestMap(dir, "Map/" + name + ".map", rows.empty() ? OpenMapRows(w, h) : rows);
    TEnvirnoment* e = maps->AddMapInfo(name, "", name + "Desc", server, flag);
    EXPECT_NE(e, nullptr) << name;
    if (e) mapsByName[name] = e;
    return e;
  }

  // A player standing on the map, in its player manager, ready.
  CmdKitPlayer* Put(const std::string& name, TEnvirnoment* e, int x, int y, std::uint8_t level = 0) {
    auto owner = std::make_unique<CmdKitPlayer>();
    CmdKitPlayer* p = owner.get();
    {
      std::lock_guard<std::mutex> g(world.mu);
      owned.push_back(std::move(owner));
      world.players[name] = p;
    }
    p->m_sCharName = name;
    p->m_sUserID = "U_" + name;
    p->m_btPermission = level;
    p->SetConnection(7, 0, 3);
    On(e, [&] {
      p->m_PEnvir = e;
      p->m_sMapName = e->sMapName;
      p->m_nCurrX = x;
      p->m_nCurrY = y;
      p->Abil().m_WAbil.HP = p->Abil().m_WAbil.MaxHP = 100;
      e->AddToMap(x, y, OS_MOVINGOBJECT, p);
      if (TPlayManager* pm = PlayManageOf(e)) pm->AddPlayer(p);
      p->IWorldPlayer::m_boReadyRun = true;
    });
    return p;
  }

  // A typed command at the speaker's own level (or the one given), run on
  // the speaker's thread.
  void Cmd(CmdKitPlayer* p, const std::string& word, const std::vector<std::string>& params = {}, int level = -1) {
    const std::uint8_t lv = level < 0 ? p->m_btPermission : static_cast<std::uint8_t>(level);
    On(p->m_PEnvir, [&] { dispatch->Run(p, word, params, lv); });
  }
  // The messages waiting in the player's queue (drained, on its thread).
  std::vector<AreaMsg> Queue(TPlayObject* p) {
    std::vector<AreaMsg> out;
    On(p->m_PEnvir, [&] { out = DrainQueue(p); });
    return out;
  }
  std::vector<AreaMsg> Moves(TPlayObject* p) { return OfIdent(Queue(p), RM_CDM_MAPMOVE); }
  // Waits (bounded) until the player stands in the map's player list,
  // asked on the map's own thread.
  bool Arrives(TPlayObject* p, TEnvirnoment* e) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      bool here = false;
      On(e, [&] {
        TPlayManager* pm = PlayManageOf(e);
        here = pm && pm->GetPlayObject(p->m_sUserID) == p && p->m_PEnvir == e;
      });
      if (here) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // True when a system line holding the text went to the clients (lines the
  // player core sends itself).
  bool ClientGot(const std::string& text) {
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == SM_SYSMESSAGE && m.body.find(text) != std::string::npos) return true;
    return false;
  }

  TGameConfig saved{};
  TempDir dir;
  CaptureLog log;
  TEngineRegistries reg;
  TMonsterSubsystems sub{[this] { return &reg; }};
  CmdKitThreads threads;
  std::unique_ptr<TMapManager> maps;
  std::map<std::string, TEnvirnoment*> mapsByName;
  CmdKitWorld world;
  CmdKitDeathWorld deathWorld;
  std::unique_ptr<TCommandDispatcher> dispatch;
  std::vector<std::unique_ptr<CmdKitPlayer>> owned;
};

}  // namespace quarn::test
