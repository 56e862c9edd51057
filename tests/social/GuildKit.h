#pragma once
// Guild tests: the social kit's players and captured sends, a recording
// guild store (the SQL worker's guild requests), a guild-list double and
// helpers that make guilds and read what members were sent.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <chrono>
#include <thread>
#include <condition_variable>
#include <optional>
#include <string>
#include <vector>

#include "database/worker/DbGuilds.h"
#include "database/worker/DbMoves.h"
#include "foundation/records/DBRequests.h"
#include "player/PlayMoves.h"
#include "social/guild/GuildMoves.h"
#include "world/thread/WorldSubsystems.h"
#include "foundation/globals/ProcessGlobals.h"
#include "social/SocialKit.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildParts.h"

namespace quarn::test {

class RecordingGuildStore final : public IGuildStore {
 public:
  struct TMemOp {
    TGuildMemOp op;
    TGuildNewMem rec;
  };
  void PostSave(std::unique_ptr<TGuildInfo> info) override {
    std::lock_guard<std::mutex> g(mu);
    saves.push_back(*info);
  }
  void PostMember(TGuildMemOp op, std::unique_ptr<TGuildNewMem> mem) override {
    std::lock_guard<std::mutex> g(mu);
    ops.push_back({op, *mem});
  }
  void PostDelete(const std::string& id) override {
    std::lock_guard<std::mutex> g(mu);
    deletes.push_back(id);
    savesAtDelete.push_back(saves.size());
  }
  void PostRename(const std::string&, const std::string&) override {}
  std::optional<std::string> RevoltGuild(const std::string&, const std::vector<std::string>& backers) override {
    revoltAsked = backers;
    return revoltAnswer;
  }
  bool ChangeGuildLeader(const std::string&, const std::string& id) override {
    leaderAsked.push_back(id);
    return leaderAnswer;
  }
  void PostVar(std::unique_ptr<TVarInfo> v) override {
    std::lock_guard<std::mutex> g(mu);
    vars.push_back(*v);
  }
  void PostLoadOk() override { ++loadOk; }
  std::vector<TGuildMemOp> Ops() {
    std::lock_guard<std::mutex> g(mu);
    std::vector<TGuildMemOp> out;
    for (const TMemOp& m : ops) out.push_back(m.op);
    return out;
  }

  std::mutex mu;
  std::vector<TGuildInfo> saves;
  std::vector<TMemOp> ops;
  std::vector<std::string> deletes;
  std::vector<std::size_t> savesAtDelete;  // the saves posted before each deletion
  std::optional<std::string> revoltAnswer = std::string();
  std::vector<std::string> revoltAsked;
  bool leaderAnswer = true;
  std::vector<std::string> leaderAsked;
  std::vector<TVarInfo> vars;
  int loadOk = 0;
};

// The guild list as the manager would hold it: its lookups take the
// list's lock, then a guild's.
class GuildListDouble final : public IGuildList {
 public:
  TGUild* MemberOfGuild(const std::string& sUserID) override {
    std::lock_guard<std::mutex> g(mu);
    for (TGUild* x : guilds)
      if (x->IsMember(sUserID)) return x;
    return nullptr;
  }
  TGUild* FindGuild(const std::string& sName) override {
    std::lock_guard<std::mutex> g(mu);
    for (TGUild* x : guilds)
      if (x->sGuildName == sName) return x;
    return nullptr;
  }
  bool DELGUILD(const std::string& sName, bool) override {
    if (onDel) onDel();
    std::lock_guard<std::mutex> g(mu);
    deleted.push_back(sName);
    return true;
  }
  std::mutex mu;
  std::vector<TGUild*> guilds;
  std::vector<std::string> deleted;
  std::function<void()> onDel;
};

// The guild's moves as the running server has them (their kinds, the
// outcome sink that applies a committed row to its record and answers),
// with the steps they post kept here instead of run; gone again after.
class GuildMovesOn final : public IWorldSubsystems {
 public:
  explicit GuildMovesOn(std::function<TPlayObject*(const std::string&)> online) : m_online(std::move(online)) {
    InstallPlayMoves();
    InstallGuildMoves(TGuildMoveLinks{[this](std::unique_ptr<TMoveStep> s) {
      if (post) return post(std::move(s));
      steps.push_back(std::move(s));
      return true;
    }});
    SetWorldSubsystems(this);
  }
  ~GuildMovesOn() override {
    SetWorldSubsystems(nullptr);
    InstallGuildMoves(TGuildMoveLinks{});
    for (const char* kind : {kMoveGuild, kMoveGuildStore, kMoveGuildTake}) RegisterMoveKind(kind, TMoveKind{});
  }
  // A move's commit reaches the test's players on the calling thread. A
  // real worker's commit waits until the test's thread is parked (Park)
  // to wait for the worker, so the two never touch a player at once.
  IWorldPlayer* OnlinePlayer(const std::string& sUserID) override {
    if (std::this_thread::get_id() != m_testThread) {
      std::unique_lock<std::mutex> l(m_parkMu);
      m_parkCv.wait_for(l, std::chrono::seconds(10), [&] { return m_parked; });
    }
    return m_online(sUserID);
  }
  void Park(bool on) {
    {
      std::lock_guard<std::mutex> l(m_parkMu);
      m_parked = on;
    }
    m_parkCv.notify_all();
  }
  // (A real worker's commit saves on its own thread.)
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    std::lock_guard<std::mutex> g(savedMu);
    for (TSaveRcd* r = rcd.get(); r; r = r->Partner.get()) saved.push_back(r->sUserID);
  }
  std::vector<std::string> Saved() {
    std::lock_guard<std::mutex> g(savedMu);
    return saved;
  }
  // The guild save `save` commits: each member's ledger row (numbered from
  // `seq`) reaches its record, as the game database's guild store tells it.
  void Commit(const TGuildInfo& save, std::int64_t seq, TMoveOutcome o = TMoveOutcome::Committed) {
    for (const TGuildSaveMove& m : save.moves) {
      TMoveStep one;
      one.sId = m.sMoveId;
      one.sUserID = m.sUserID;
      one.sKind = m.sKind;
      one.sides.push_back({m.sUserID, m.sSide, seq++});
      MoveOutcomeNotify(one, o);
    }
  }
  // A step kept here commits (its rows numbered from `seq`) or fails.
  void Answer(TMoveStep& step, TMoveOutcome o, std::int64_t seq = 0) {
    for (TLedgerSide& side : step.sides) side.nSeq = seq > 0 ? seq++ : 0;
    if (step.done) step.done(step, o);
    MoveOutcomeNotify(step, o);
  }
  std::vector<std::unique_ptr<TMoveStep>> steps;
  // When set, where the steps go instead (a real worker).
  std::function<bool(std::unique_ptr<TMoveStep>)> post;
  std::mutex savedMu;
  std::vector<std::string> saved;  // the user ids of the saves queued

 private:
  std::function<TPlayObject*(const std::string&)> m_online;
  std::thread::id m_testThread = std::this_thread::get_id();
  std::mutex m_parkMu;
  std::condition_variable m_parkCv;
  bool m_parked = false;
};

class GuildTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    SetGuildStore(&store);
    SetGuildList(&list);
    TGuildHooks h;
    // (A founding's answer may come on the game database's worker.)
    h.DiyMsgGuildOpt = [this](TPlayObject& p, std::int32_t kind, const std::string&, const std::string&) {
      std::lock_guard<std::mutex> g(eventsMu);
      events.emplace_back(p.m_sCharName, kind);
    };
    h.toClient = [](TGUild& g) { return "summary " + g.sGuildName; };
    SetGuildHooks(h);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGuildMembersMax = 100;
      c.nRankCount1 = 1;
      c.nRankCount2 = 1;
      c.nRankCount3 = 10;
      c.nRankCount4 = 100;
      c.boJoinGuildTips = true;
      c.nGuildMasterOffTime = 3;
      c.nGuildRevoltTime = 2;
    });
  }
  void TearDown() override {
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    guilds.clear();
    g_boKuafuServer = false;
    SetGuildHooks({});
    SetGuildList(nullptr);
    SetGuildStore(nullptr);
    SocialTest::TearDown();
  }
  // A guild with ranks and join rules, as the manager founds one.
  TGUild* Guild(const std::string& name = "Wolves") {
    guilds.push_back(std::make_unique<TGUild>(name));
    TGUild* g = guilds.back().get();
    g->InitRank();
    g->btGuildLevel = 1;
    g->m_GuildJoinConfig = std::make_unique<TGuildJoinConfig>();
    list.guilds.push_back(g);
    return g;
  }
  // A member (not the first: the founder goes through AddMember alone).
  TPlayObject* Joined(TGUild* g, const std::string& name, std::uint8_t rank = 4, int x = 10, int y = 10) {
    TPlayObject* p = Member(name, 0, x, y);
    touched.push_back(p);
    EXPECT_TRUE(g->AddMember(*p, rank)) << name;
    return p;
  }
  // The texts of guild chat lines (SM_HEAR) a player got.
  std::vector<nlohmann::json> Heard(const TPlayObject* p) {
    std::vector<nlohmann::json> out;
    for (const TSentMsg& m : To(p, SM_HEAR)) out.push_back(nlohmann::json::parse(m.body, nullptr, false));
    return out;
  }

  // A guild chat line or announcement (SM_HEAR) holding the text.
  bool HeardText(const TPlayObject* p, const std::string& text) {
    for (const nlohmann::json& j : Heard(p))
      if (j.is_object() && j.value("Msg", std::string()).find(text) != std::string::npos) return true;
    return false;
  }

  RecordingGuildStore store;
  GuildListDouble list;
  std::vector<std::unique_ptr<TGUild>> guilds;
  std::vector<TPlayObject*> touched;
  std::mutex eventsMu;
  std::vector<std::pair<std::string, int>> events;
};

}  // namespace quarn::test
