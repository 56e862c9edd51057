/*
 * Runs Lua chunks on a real world thread and records what the host sends out, so tests can compare
 * plain lists. SetUp creates the thread, hands it both maps, places the players and only then
 * installs the links of the host world. Work goes to that thread through On, which waits for the
 * result, so the test and the thread take turns with the shared state. Output comes back by three
 * ways: messages queued at a player, frames per socket at the gate, and the recorded lists.
 */
#pragma once
// The Lua host tests on a real world thread (chunks run there) with two maps ("MapA", "MapB") and their player managers, three
// players (Ann and Bob on MapA, Cid on MapB) each on its own client socket,
// the user engine's links recorded (TLuaHostWorld), guild and group sends
// recorded (IUiSocialSends) and the messages read back per player.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "foundation/records/SharedRecords.h"
#include "foundation/wire/FrameHeaders.h"
#include "lua/LuaHostKit.h"
#include "lua/world/LuaHostWorld.h"
#include "script/actions/UiActions.h"
#include "world/thread/PlayManager.h"
#include "support/MapFiles.h"
#include "world/maps/MapFile.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {

// Registers itself for as long as it lives, so only one may exist at a time: a second would take
// the place of the first, and its end would leave no receiver. The two text calls return true,
// which tells the host that the text was delivered.
class RecordingSocialSends final : public IUiSocialSends {
 public:
  RecordingSocialSends() { SetUiSocialSends(this); }
  ~RecordingSocialSends() override { SetUiSocialSends(nullptr); }
  bool SendGuildText(TPlayObject& p, const std::string& text) override {
    sent.push_back("guild:" + p.m_sCharName + ":" + text);
    return true;
  }
  bool SendGroupText(TPlayObject& p, const std::string& text) override {
    sent.push_back("group:" + p.m_sCharName + ":" + text);
    return true;
  }
  void SendGroupCustomMsg(TPlayObject& p, const std::string& text, int, int, int, int) override {
    sent.push_back("groupcustom:" + p.m_sCharName + ":" + text);
  }
  void SendGuildCustomMsg(TPlayObject& p, const std::string& text, int, int, int, int) override {
    sent.push_back("guildcustom:" + p.m_sCharName + ":" + text);
  }
  std::vector<std::string> sent;
};

class RecordingAccountCheck final : public ILuaAccountCheck {
 public:
  // The message is owned by this call and freed at its end, so the record is a copy that tests can
  // read later.
  void Post(std::unique_ptr<TLuaPostMsg> msg) override { posted.push_back(*msg); }
  std::vector<TLuaPostMsg> posted;
};

class RecordingHttpPost final : public ILuaHttpPost {
 public:
  void Post(std::unique_ptr<TLuaHttpMsg> msg) override { posted.push_back(*msg); }
  std::vector<TLuaHttpMsg> posted;
};

// An open map of 20 x 20 walkable cells.
inline std::unique_ptr<TEnvirnoment> LuaKitMap(const std::string& name) {
  TMapFileData d;
  std::string err;
  ParseMapFile(MapFileBytes(OpenMapRows(20, 20)), d, err);
  auto e = std::make_unique<TEnvirnoment>();
  e->sMapName = name;
  e->sMapFileName = name;
  e->LoadCells(d);
  return e;
}

class LuaWorldTest : public LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    thread = static_cast<TEnvirThread*>(EnvirThreadList().CreateThread(kLuaKitTid));
    // Both steps come before Place, which asks the thread for the map's player manager and uses
    // the answer unchecked.
    for (TEnvirnoment* m : {mapA.get(), mapB.get()}) {
      thread->AddMap(m);
      m->m_ehr = thread;
    }
    // Each player has a socket number of its own, since To tells the receivers apart by nothing
    // else.
    ann = Place(MakePlayer("Ann"), mapA.get(), 11);
    bob = Place(MakePlayer("Bob"), mapA.get(), 12);
    cid = Place(MakePlayer("Cid"), mapB.get(), 13);
    npc->m_PEnvir = mapA.get();
    npc->m_sMapName = "MapA";
    npc->m_sUserID = "90";
    InstallWorld();
    // Scripts get a player as ident text, not as a pointer; the host has to look the player up on
    // each call.
    SetGlobal("ann", LuaIdentText(ann->FStru));
    SetGlobal("bob", LuaIdentText(bob->FStru));
    SetGlobal("cid", LuaIdentText(cid->FStru));
    // Drops the frames that placing the players may have caused, so a test sees only its own.
    gate.Clear();
  }
  void TearDown() override {
    // The links capture this fixture and go first. The players leave their managers while thread
    // and maps still exist, and the thread is removed last.
    SetLuaHostWorld({});
    for (TPlayObject* p : {ann, bob, cid})
      if (TPlayManager* pm = thread->PlayManageOf(p->m_PEnvir)) pm->DelPlayer(p);
    npc->m_PEnvir = nullptr;
    LuaStateTest::TearDown();
    EnvirThreadList().Remove(kLuaKitTid);
  }
  // Runs f on the maps' world thread and waits for it.
  template <class F>
  auto On(F&& f) {
    std::packaged_task<decltype(f())()> task(std::forward<F>(f));
    auto fut = task.get_future();
    // The task lives on this stack and is captured by reference, which holds because get below
    // waits until it has run. An exception from f is raised again here, in the test.
    thread->Async([&task] { task(); });
    return fut.get();
  }
  // Runs a chunk on the world thread, as the NPC's map runs its state.
  void Run(const std::string& code) {
    On([&] { LuaStateTest::Run(code); });
  }
  // The queued messages of a player, taken on its thread.
  std::vector<TProcessMessage> Queued(TPlayObject* p) {
    // Reading empties the queue, so a second call returns only what has arrived since the first.
    return On([p] {
      std::vector<TProcessMessage> out;
      TProcessMessage m;
      bool other = false;
      while (p->uMsg->GetMessage(m, 1, other)) out.push_back(m);
      return out;
    });
  }
  TPlayObject* Place(TPlayObject* p, TEnvirnoment* map, int socket) {
    p->SetConnection(socket, 0, socket);
    p->m_PEnvir = map;
    p->m_sMapName = map->sMapName;
    thread->PlayManageOf(map)->AddPlayer(p);
    p->m_boReadyRun = true;  // past its entry (joining the map resets it)
    return p;
  }
  void InstallWorld() {
    TLuaHostWorld w;
    // Builds a lookup for the given text field. It searches online, not the maps: until a test
    // fills that list, nobody is found by name or user ID, although three players stand on the
    // maps.
    auto find = [this](auto field) {
      return [this, field](const std::string& s) -> TPlayObject* {
        for (TPlayObject* p : online)
          if (p->*field == s) return p;
        return nullptr;
      };
    };
    w.PlayerByUserID = find(&TPlayObject::m_sUserID);
    w.PlayerByName = find(&TPlayObject::m_sCharName);
    w.OnlinePlayers = [this](std::vector<TPlayObject*>& out) { out = online; };
    // The recorders keep the parts that tests compare, behind a prefix naming the kind of send;
    // unnamed arguments such as colours or counts are dropped.
    w.WorldBody = [this](std::int32_t ident, const std::string& body) {
      world.push_back("world:" + std::to_string(ident) + ":" + body);
    };
    w.WorldTopChat = [this](const std::string& m, int, int, int t, const std::string& src, const std::string& id,
                            int kind) {
      world.push_back("top:" + m + ":" + std::to_string(t) + ":" + src + ":" + id + ":" + std::to_string(kind));
    };
    w.WorldCustomMsg = [this](const std::string& m, int, int, int, int, const std::string& map) {
      world.push_back("custom:" + m + ":" + map);
    };
    w.WorldLine = [this](const std::string& m, int, int) { world.push_back("line:" + m); };
    w.MapLine = [this](const std::string& m, int, int, const std::string& map, const std::string& name,
                       const std::string&) { world.push_back("mapline:" + m + ":" + map + ":" + name); };
    w.DeliverMail = [this](std::unique_ptr<TMailInfo> mail) { mails.push_back(*mail); };
    w.AccountCheck = &accountCheck;
    w.HttpPost = &httpPost;
    SetLuaHostWorld(std::move(w));
  }
  // The client messages a player's socket received (ident -1: all); the
  // body decoded, and as it went out in `coded`.
  std::vector<TSentMsg> To(const TPlayObject* p, std::int32_t ident = -1) {
    // Goes through all frames since the last gate.Clear and leaves out, without failing, those
    // that are too short, go to another socket or cannot be read as a client message. A test
    // expecting a message should therefore check that the list is not empty.
    std::vector<TSentMsg> out;
    for (const std::string& f : gate.Frames()) {
      if (f.size() < sizeof(TMsgHeader)) continue;
      if (LoadHead<TMsgHeader>(f.data()).nSocket != p->m_nSocket) continue;
      TSentMsg m;
      std::string_view body;
      if (!ReadClientMessage(f.data() + sizeof(TMsgHeader), f.size() - sizeof(TMsgHeader), m.head, body)) continue;
      if (ident >= 0 && m.head.Ident != ident) continue;
      m.coded = std::string(body);
      m.body = DeCodeString(body);
      out.push_back(std::move(m));
    }
    return out;
  }
  std::vector<std::string> BodiesTo(const TPlayObject* p, std::int32_t ident) {
    std::vector<std::string> out;
    for (const TSentMsg& m : To(p, ident)) out.push_back(m.body);
    return out;
  }

  static constexpr std::int32_t kLuaKitTid = 75;
  TEnvirThread* thread = nullptr;
  std::unique_ptr<TEnvirnoment> mapA = LuaKitMap("MapA");
  std::unique_ptr<TEnvirnoment> mapB = LuaKitMap("MapB");
  TPlayObject* ann = nullptr;
  TPlayObject* bob = nullptr;
  TPlayObject* cid = nullptr;
  // Who the host believes to be online. Tests fill it themselves.
  std::vector<TPlayObject*> online;
  std::vector<std::string> world;
  std::vector<TMailInfo> mails;
  RecordingSocialSends social;
  RecordingAccountCheck accountCheck;
  RecordingHttpPost httpPost;
};

}  // namespace quarn::test
