// The back-office command set against a recording host: the name table,
// the golden answers, the waits that Tick polls (player reports, the SQL
// worker's reply slot, the offline grants), the guild commands, the data
// reloads and the switches with their files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/console/ConsoleCmd.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

constexpr const char* kOtherRequest = R"({"state":0,"msg":"请求编号已被使用"})";

// The game database's move ledger as the commands see it: each key once,
// with what its request stood for (it outlives a restart of the command
// set); while `hold` is set the commits wait for the test (the database
// away), and with `refuse` it refuses them.
struct CmdTestLedger {
  std::map<std::string, std::string> keys;
  bool hold = false, refuse = false;
  std::deque<std::function<void()>> waiting;
  int next = 0;
  void CommitHeld() {
    while (!waiting.empty()) {
      auto f = std::move(waiting.front());
      waiting.pop_front();
      f();
    }
  }
};

// A player on its "own thread": the host runs the command's work when the
// test lets the player's thread run. Its moves go through the ledger: a
// decrease is held at once and given back unless its move commits, an
// increase comes when it commits, a key found moved before moves nothing.
struct CmdTestPlayer final : IConsoleCmdPlayer {
  CmdTestLedger* ledger = nullptr;
  std::map<std::int32_t, std::int64_t> money;
  std::set<std::string> items;  // make indexes
  std::int32_t level = 7, title = -1;
  std::int64_t onlineTime = 300;
  std::map<std::int32_t, std::int32_t> bag;
  std::vector<std::string> kicks;
  std::vector<std::string> reasons;
  std::set<std::string> inFlight;  // keys of moves begun and not yet answered
  std::vector<std::string> sigs;   // what each move began stood for
  void MoveMoney(const TCmdMoney& m, std::function<void(TCmdMoved)> done) override {
    reasons.push_back(m.sReason);
    if (m.nId <= 0 || m.nId > 99) return done(TCmdMoved::Refused);
    const auto n = static_cast<std::int64_t>(m.nCount);
    std::int64_t& v = money[m.nId];
    if (m.op == '-') {
      if (v < n) return done(TCmdMoved::Refused);
      v -= n;  // held
    }
    Begin(m.sKey, m.sSig, [this, id = m.nId, n, dec = m.op == '-'](bool committed) {
      if (dec && !committed) money[id] += n;  // given back
      if (!dec && committed) money[id] += n;  // comes in
    }, std::move(done));
  }
  void DeleteItem(const std::string& key, const std::string& sig, const std::string& mi,
                  std::function<void(TCmdMoved)> done) override {
    if (items.erase(mi) == 0) return done(TCmdMoved::Refused);
    Begin(key, sig, [this, mi](bool committed) {
      if (!committed) items.insert(mi);
    }, std::move(done));
  }
  std::int64_t QueryMoney(std::int32_t id) override { return money[id]; }
  std::int32_t Level() override { return level; }
  std::int64_t OnlineTime() override { return onlineTime; }
  std::int32_t BagItemCount(std::int32_t idx) override { return bag[idx]; }
  std::int32_t CurrTitle() override { return title; }
  void Kick(const std::string& note) override { kicks.push_back(note); }

 private:
  // One move: `apply(true)` once its key is new in the ledger and written,
  // `apply(false)` when it moved nothing.
  void Begin(std::string key, const std::string& sig, std::function<void(bool)> apply,
             std::function<void(TCmdMoved)> done) {
    if (key.empty()) key = "new." + std::to_string(++ledger->next);
    if (!inFlight.insert(key).second) {
      apply(false);
      return done(TCmdMoved::NotNow);
    }
    sigs.push_back(sig);
    auto commit = [this, key, sig, apply = std::move(apply), done = std::move(done)] {
      inFlight.erase(key);
      if (ledger->refuse) {
        apply(false);
        return done(TCmdMoved::NotNow);
      }
      const auto it = ledger->keys.find(key);
      if (it != ledger->keys.end()) {
        apply(false);
        return done(it->second == sig ? TCmdMoved::Done : TCmdMoved::Other);
      }
      ledger->keys[key] = sig;
      apply(true);
      done(TCmdMoved::Done);
    };
    if (ledger->hold)
      ledger->waiting.push_back(std::move(commit));
    else
      commit();
  }
};

struct CmdTestGuild {
  std::string id, name, notice;
  std::set<std::string> members;
  int saves = 0, tells = 0;
};

class CmdTestHost final : public IConsoleCmdHost {
 public:
  CmdTestLedger ledger;
  std::map<std::string, CmdTestPlayer> online;
  CmdTestPlayer& Player(const std::string& uid) {
    CmdTestPlayer& p = online[uid];
    p.ledger = &ledger;
    return p;
  }
  std::set<std::string> ghosts;
  std::deque<std::function<void()>> playerThread;  // work posted to players
  std::vector<std::string> sent;                  // "uid:ident" / "world:ident" / "queue:uid:ident:param:text"
  std::vector<std::string> kickedAllOffline;
  int kickAll = 0;

  TCmdPresence FindPlayer(const std::string& uid) override {
    if (ghosts.count(uid)) return TCmdPresence::Found;
    return online.count(uid) ? TCmdPresence::Online : TCmdPresence::None;
  }
  bool OnPlayer(const std::string& uid, std::function<void(IConsoleCmdPlayer&)> fn) override {
    if (!online.count(uid)) return false;
    playerThread.push_back([this, uid, fn = std::move(fn)] {
      if (online.count(uid)) fn(online[uid]);  // a player gone meanwhile never reports
    });
    return true;
  }
  bool QueueMsg(const std::string& uid, std::int32_t ident, std::int64_t param, const std::string& text) override {
    if (!online.count(uid)) return false;
    sent.push_back("queue:" + uid + ":" + std::to_string(ident) + ":" + std::to_string(param) + ":" + text);
    return true;
  }
  bool SendDefMessage(const std::string& uid, std::int32_t ident) override {
    if (!online.count(uid)) return false;
    sent.push_back(uid + ":" + std::to_string(ident));
    return true;
  }
  void SendWorldBroadcast(std::int32_t ident) override { sent.push_back("world:" + std::to_string(ident)); }
  void KickUserAllOffLine(const std::string& uid) override { kickedAllOffline.push_back(uid); }
  void KickOffAll() override { ++kickAll; }

  // The SQL worker: posted queries, the reply slot, offline grants.
  struct Query {
    std::int32_t ident;
    std::int64_t param;
    std::string uid;
  };
  std::vector<Query> queries;
  std::string slot;  // "ident;uid;value" as the worker puts it
  bool dbWorker = true;
  std::vector<std::int32_t> dbPosts;
  bool PostDbQuery(std::int32_t ident, std::int64_t param, const std::string& uid) override {
    if (!dbWorker) return false;
    queries.push_back({ident, param, uid});
    return true;
  }
  std::optional<bool> PollDbReply(std::int32_t ident, const std::string& uid, std::int64_t& value) override {
    if (slot.empty()) return std::nullopt;
    const std::string s = std::exchange(slot, {});
    const std::string head = std::to_string(ident) + ";" + uid + ";";
    if (s.rfind(head, 0) != 0) return false;
    value = std::stoll(s.substr(head.size()));
    return true;
  }
  void ClearDbReply() override { slot.clear(); }
  bool PostDb(std::int32_t ident) override {
    dbPosts.push_back(ident);
    return dbWorker;
  }
  struct Grant {
    std::string uid;
    std::int32_t id, count;
    std::string key, sig;
    TCmdAssistState state = TCmdAssistState::Pending;
    bool cancelled = false, inHand = false;
  };
  std::map<std::int64_t, Grant> grants;
  std::int64_t nextGrant = 1;
  std::int64_t StartAssistOffline(const std::string& uid, std::int32_t id, std::int32_t count,
                                  const std::string& key, const std::string& sig) override {
    if (!dbWorker) return -1;
    grants[nextGrant] = {uid, id, count, key, sig};
    return nextGrant++;
  }
  TCmdAssistState AssistState(std::int64_t h) override { return grants.at(h).state; }
  bool CancelAssist(std::int64_t h) override {
    Grant& g = grants.at(h);
    if (g.inHand || g.state != TCmdAssistState::Pending) return false;
    g.cancelled = true;
    return true;
  }
  void EndAssist(std::int64_t h) override { ended.insert(h); }
  std::set<std::int64_t> ended;

  // Bans.
  std::vector<std::string> bans;
  bool AddChatBlack(std::int32_t ch, std::int32_t min, const std::string& uid, const std::string& note) override {
    bans.push_back("chat+" + uid + ":" + std::to_string(ch) + ":" + std::to_string(min) + ":" + note);
    return true;
  }
  bool DelChatBlack(std::int32_t ch, const std::string& uid) override {
    bans.push_back("chat-" + uid + ":" + std::to_string(ch));
    return true;
  }
  bool AddBlack(const std::string& acc, const std::string& uid, const std::string& ip, const std::string& note,
                std::int32_t min) override {
    bans.push_back("login+" + acc + ":" + uid + ":" + ip + ":" + note + ":" + std::to_string(min));
    return true;
  }
  bool DelBlack(const std::string& acc, const std::string& uid, const std::string& ip) override {
    bans.push_back("login-" + acc + ":" + uid + ":" + ip);
    return true;
  }

  // Guilds: names any case, ids exact.
  bool guildManager = true;
  std::vector<CmdTestGuild> guilds;
  std::vector<std::string> leaderChanges;
  CmdTestGuild* ByName(const std::string& n) {
    for (auto& g : guilds)
      if (LowerAscii(g.name) == LowerAscii(n)) return &g;
    return nullptr;
  }
  CmdTestGuild* ById(const std::string& id) {
    for (auto& g : guilds)
      if (g.id == id) return &g;
    return nullptr;
  }
  static std::string LowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  bool HasGuilds() override { return guildManager; }
  std::optional<std::string> GuildNameOfId(const std::string& id) override {
    if (CmdTestGuild* g = ById(id)) return g->name;
    return std::nullopt;
  }
  bool GuildExists(const std::string& n) override { return ByName(n) != nullptr; }
  bool DelGuild(const std::string& n) override {
    for (auto it = guilds.begin(); it != guilds.end(); ++it)
      if (LowerAscii(it->name) == LowerAscii(n)) {
        guilds.erase(it);
        return true;
      }
    return false;
  }
  // Set on the "guild's thread": the answer waits until the test runs it.
  void SetGuildNotice(bool byId, const std::string& key, const std::string& notice, bool tell,
                      std::function<void(bool)> done) override {
    CmdTestGuild* g = byId ? ById(key) : ByName(key);
    if (!g) return done(false);
    guildThread.push_back([this, id = g->id, notice, tell, done = std::move(done)] {
      CmdTestGuild* x = ById(id);
      if (x) {
        x->notice = notice;
        ++x->saves;
        if (tell) ++x->tells;
      }
      done(x != nullptr);
    });
  }
  std::deque<std::function<void()>> guildThread;
  std::optional<std::string> GuildMembers(const std::string& id) override {
    if (!ById(id)) return std::nullopt;
    return std::string(R"([{"GuildID":")") + id + R"("}])";
  }
  void ChangeGuildLeader(bool byId, const std::string& key, const std::string& leader,
                         std::function<void(TCmdLeader)> done) override {
    CmdTestGuild* g = byId ? ById(key) : ByName(key);
    if (!g) return done(TCmdLeader::NoGuild);
    if (!g->members.count(leader)) return done(TCmdLeader::NotMember);
    leaderChanges.push_back(g->id + ":" + leader);
    done(TCmdLeader::Done);
  }

  // Reloads.
  std::map<int, int> reloadCode;  // missing: 1
  std::vector<std::string> reloads;
  bool robotNpc = true;
  bool ReloadSettingsOk = true;
  int ReloadExcle(int n) override {
    reloads.push_back("excle:" + std::to_string(n));
    const auto it = reloadCode.find(n);
    return it == reloadCode.end() ? 1 : it->second;
  }
  void PostReloadNpc(std::int32_t kind, std::int64_t npc, bool first) override {
    reloads.push_back("npc:" + std::to_string(kind) + ":" + std::to_string(npc) + (first ? ":first" : ""));
  }
  bool RobotNpcExists() override { return robotNpc; }
  void PostMainLoop(std::int32_t ident) override { reloads.push_back("main:" + std::to_string(ident)); }
  bool ReloadSettings() override {
    reloads.push_back("settings");
    return ReloadSettingsOk;
  }
  void SetProfiling(bool on) override { reloads.push_back(on ? "prof:on" : "prof:off"); }
  void PostReloadScript(const std::string& l, const std::string& a, const std::string& b,
                        const std::string& c) override {
    reloads.push_back("script:" + l + ":" + a + ":" + b + ":" + c);
  }
  void StartWendrixTitle() override { reloads.push_back("titles"); }
  void SetOpenWendrixTile(bool on) override { tile = on; }
  void SetBindPlayHum(bool on, std::int32_t t) override {
    bindHum = on;
    bindHumTime = t;
  }
  void SetLogNpcGive(std::uint32_t lo, std::uint32_t hi) override {
    npcGiveLow = lo;
    npcGiveHigh = hi;
  }
  std::string ReloadCommandKey() override { return "0123456789abcdef0123456789abcdef"; }
  std::string ProgramDir() override { return dir; }
  std::optional<bool> tile, bindHum;
  std::int32_t bindHumTime = 0;
  std::uint32_t npcGiveLow = 7, npcGiveHigh = 7;
  std::string dir;
};

class ConsoleCmdTest : public ::testing::Test {
 protected:
  ConsoleCmdTest() : cmd(host, [this](std::function<void()> fn) { mainLoop.push_back(std::move(fn)); }) {
    host.dir = tmp.path().string();
  }
  // Sends a request; what it answered so far (nullopt: not yet).
  std::shared_ptr<std::optional<std::string>> Send(const std::string& text) {
    auto out = std::make_shared<std::optional<std::string>>();
    cmd.HandleCommand(text, [out](std::string a) {
      EXPECT_FALSE(out->has_value()) << "answered twice";
      *out = std::move(a);
    });
    return out;
  }
  // Lets the players' threads and the main loop run, then ticks.
  void Run() {
    while (!host.playerThread.empty() || !host.guildThread.empty() || !mainLoop.empty()) {
      for (auto* q : {&host.playerThread, &host.guildThread})
        while (!q->empty()) {
          auto f = std::move(q->front());
          q->pop_front();
          f();
        }
      while (!mainLoop.empty()) {
        auto f = std::move(mainLoop.front());
        mainLoop.pop_front();
        f();
      }
    }
    cmd.Tick();
  }
  std::string Ask(const std::string& text) {
    auto a = Send(text);
    Run();
    return a->value_or("<no answer>");
  }

  test::FakeClock clock;
  test::CaptureLog log;
  test::TempDir tmp;
  CmdTestHost host;
  std::deque<std::function<void()>> mainLoop;
  TConsoleCmd cmd;
};

TEST_F(ConsoleCmdTest, TableHoldsFortyFourNamesMatchedInAnyCase) {
  EXPECT_EQ(cmd.CommandCount(), 44u);
  for (const char* n : {"MUTE", "BagItems", "bagitems", "GUILDID_LEADER_SHIFT", "reloadcommond"})
    EXPECT_TRUE(cmd.HasCommand(n)) << n;
  EXPECT_FALSE(cmd.HasCommand("dismissguild"));
}

// Requests answered at once: the golden answers and what they did.
TEST_F(ConsoleCmdTest, ImmediateAnswers) {
  host.Player("u1");
  host.Player("u2");
  host.ghosts.insert("ghost");
  struct Case {
    const char* request;
    const char* answer;
    const char* effect;  // last entry of host.sent / host.bans ("" none)
  };
  const Case cases[] = {
      {R"({"command":"unknown"})", "", ""},
      {R"({"msgid":2003})", "", ""},
      {"", "", ""},
      {"[1,2]", "", ""},
      {R"({"command":"purchase","data":"x"})", "", ""},
      {R"({"command":"rich","data":"x"})", "", ""},
      {R"({"command":"mute","rolename":"u1","channel":3,"duration":0,"note":"n"})", R"({"state":1})",
       "chat+u1:3:-1:n"},
      {R"({"command":"MUTE","rolename":"u1","channel":"4","duration":15})", R"({"state":1})", "chat+u1:4:15:"},
      {R"({"command":"mute","channel":3,"duration":5})", R"({"state":0})", ""},
      {R"({"command":"mute_disable","rolename":"u1","channel":3})", R"({"state":1})", "chat-u1:3"},
      {R"({"command":"mute_disable"})", R"({"state":1})", ""},
      {R"({"command":"login_disable","account":"a","rolename":"u1","ip":"1.2.3.4","time":-1,"note":"x"})",
       R"({"state":1})", "login+a:u1:1.2.3.4:x:-1"},
      {R"({"command":"login_enable","account":"a","rolename":"u1","ip":""})", R"({"state":1})", "login-a:u1:"},
      {R"({"command":"mail_notify","rolename":""})", R"({"state":1})", "world:873"},
      {R"({"command":"mail_notify","rolename":"nobody$u2"})", R"({"state":1})", "u2:873"},
      {R"({"command":"mail_notify","rolename":"nobody$other"})", R"({"state":1})", ""},
      {R"({"command":"mail_notify","rolename":"u1,u2"})", R"({"state":1})", ""},
      {R"({"command":"delitem","rolename":"nobody","id":1})", R"({"state":2,"data":"玩家不在线"})", ""},
      {R"({"command":"gongzhonghao","rolename":"u1","bind":1})", R"({"state":1,"data":"操作成功"})",
       "queue:u1:30012:1:"},
      {R"({"command":"gongzhonghao","rolename":"ghost","bind":1})", R"({"state":0,"data":"玩家不在线"})", ""},
      {R"({"command":"gm_kick","userid":"nobody"})", R"({"state":0,"data":"玩家不在线"})", ""},
      {R"({"command":"checkplayer","userid":"ghost"})", R"({"state":1,"data":"在线"})", ""},
      {R"({"command":"checkplayer","userid":"nobody"})", R"({"state":0,"data":"离线"})", ""},
      {R"({"command":"bagItems","rolename":"nobody","itemIndex":3})", R"({"state":0,"data":"玩家不在线"})", ""},
      {R"({"command":"money_dec","rolename":"nobody","id":1,"data":5})",
       R"({"state":2,"data":0,"msg":"玩家不在线!"})", ""},
      {R"({"command":"Money_Query","rolename":"u1","id":1})", R"({"state":0})", ""},
      {R"({"command":"money_add","rolename":"u1","id":1,"data":0})", R"({"state":0})", ""},
      {R"({"command":"money_add","rolename":"u1","id":1,"data":-5})", R"({"state":0})", ""},
      {R"({"command":"assist","rolename":"u1","itemid":1,"count":0})", R"({"state":0})", ""},
      {R"({"command":"activity_close","id":3})", R"({"state":1})", ""},
      {R"({"command":"admin_off","command2":"x"})", R"({"state":1})", ""},
      {R"({"command":"action_onoff"})", "", ""},
      {R"({"command":"closedelaymsgthread"})", "", ""},
  };
  for (const Case& c : cases) {
    const std::size_t sentBefore = host.sent.size(), bansBefore = host.bans.size();
    EXPECT_EQ(Ask(c.request), c.answer) << c.request;
    std::string effect;
    if (host.sent.size() > sentBefore) effect = host.sent.back();
    if (host.bans.size() > bansBefore) effect = host.bans.back();
    EXPECT_EQ(effect, c.effect) << c.request;
  }
  // Names over the game's byte limit are refused before anything is stored.
  const std::size_t bans = host.bans.size();
  EXPECT_EQ(Ask(R"({"command":"mute","rolename":")" + std::string(51, 'x') + R"(","duration":5})"),
            R"({"state":0})");
  EXPECT_EQ(host.bans.size(), bans);
}

// Work on an online player runs on its thread and answers when it reports.
TEST_F(ConsoleCmdTest, OnlinePlayerWorkAnswersFromThePlayersThread) {
  CmdTestPlayer& p = host.Player("u1");
  p.money[1] = 10;
  p.bag[50] = 2;
  p.title = 9;
  struct Case {
    const char* request;
    const char* answer;
  };
  const Case cases[] = {
      {R"({"command":"money_query","rolename":"u1","id":1})", R"({"state":1,"data":10})"},
      {R"({"command":"money_add","rolename":"u1","id":1,"data":5})", R"({"state":1})"},
      {R"({"command":"money_dec","rolename":"u1","id":1,"data":16})", R"({"state":0,"msg":"数量不足"})"},
      {R"({"command":"money_dec","rolename":"u1","id":1,"data":15})", R"({"state":1})"},
      {R"({"command":"money_add","rolename":"u1","id":200,"data":5})", R"({"state":0})"},
      {R"({"command":"assist","rolename":"u1","itemid":1,"count":3})", R"({"state":1})"},
      {R"({"command":"playerlv","rolename":"u1"})", R"({"state":1,"data":"操作成功","level":7})"},
      {R"({"command":"onlinetime","rolename":"u1"})", R"({"state":1,"data":"操作成功","onlinetime":300})"},
      {R"({"command":"bagItems","rolename":"u1","itemIndex":50})", R"({"state":1,"data":"操作成功"})"},
      {R"({"command":"bagItems","rolename":"u1","itemIndex":51})", R"({"state":-1,"data":"道具不存在"})"},
      {R"({"command":"playerTitle","rolename":"u1","itemIndex":9})", R"({"state":1,"data":"操作成功"})"},
      {R"({"command":"playerTitle","rolename":"u1","itemIndex":-1})", R"({"state":-1,"data":"称号不存在"})"},
      {R"({"command":"gm_kick","userid":"u1"})", R"({"state":1,"data":"操作成功"})"},
  };
  for (const Case& c : cases) {
    auto a = Send(c.request);
    EXPECT_FALSE(a->has_value()) << c.request << ": answered before the player's thread ran";
    Run();
    EXPECT_EQ(a->value_or("<no answer>"), c.answer) << c.request;
  }
  EXPECT_EQ(p.money[1], 3);
  EXPECT_EQ(p.reasons, (std::vector<std::string>{"后台增加", "后台减少", "后台减少", "后台增加", "扶持"}));
  EXPECT_EQ(p.kicks, std::vector<std::string>{""});  // no note: the kick alone
  // A player that leaves before its thread runs: the time-out answers.
  auto a = Send(R"({"command":"money_add","rolename":"u1","id":1,"data":5})");
  host.online.erase("u1");
  Run();
  EXPECT_FALSE(a->has_value());
  clock.Advance(TConsoleCmd::kPlayerReplyMs);
  cmd.Tick();
  EXPECT_EQ(a->value_or("<no answer>"), R"({"state":0})");
  EXPECT_EQ(cmd.Pending(), 0u);
}

// A request its player's thread has not taken by the time-out is answered
// "failed" and withdrawn: when the work runs later it changes nothing.
// Work the player's thread has taken is answered by its own report.
TEST_F(ConsoleCmdTest, OverduePlayerWorkIsWithdrawnNotAppliedLate) {
  CmdTestPlayer& p = host.Player("u1");
  p.money[1] = 10;
  const char* requests[] = {
      R"({"command":"money_add","rolename":"u1","id":1,"data":5})",
      R"({"command":"money_dec","rolename":"u1","id":1,"data":5})",
      R"({"command":"assist","rolename":"u1","itemid":1,"count":5})",
      R"({"command":"gm_kick","userid":"u1","note":"bye"})",
  };
  for (const char* r : requests) {
    auto a = Send(r);
    clock.Advance(TConsoleCmd::kPlayerReplyMs);
    cmd.Tick();
    EXPECT_TRUE(a->has_value()) << r;
    EXPECT_NE(a->value_or(""), R"({"state":1})") << r;
    Run();  // the player's thread gets to the work only now
  }
  EXPECT_EQ(p.money[1], 10);
  EXPECT_TRUE(p.reasons.empty());
  EXPECT_TRUE(p.kicks.empty());
  EXPECT_EQ(cmd.Pending(), 0u);
  // Taken just before the time-out: the report answers, not the time-out.
  auto taken = Send(requests[0]);
  auto job = std::move(host.playerThread.front());
  host.playerThread.pop_front();
  job();
  clock.Advance(TConsoleCmd::kPlayerReplyMs);
  cmd.Tick();
  EXPECT_FALSE(taken->has_value());
  Run();
  EXPECT_EQ(taken->value_or(""), R"({"state":1})");
  EXPECT_EQ(p.money[1], 15);
}

// A money command with a request id runs once: a repeat (while the first
// runs or after it) gets the first outcome; the same id for another
// request is refused; a withdrawn first request stays withdrawn.
TEST_F(ConsoleCmdTest, MoneyRequestIdAnswersARepeatWithTheFirstOutcome) {
  CmdTestPlayer& p = host.Player("u1");
  p.money[1] = 10;
  const std::string add = R"({"command":"money_add","rolename":"u1","id":1,"data":5,"questId":"q-1"})";
  auto first = Send(add);
  auto again = Send(add);  // the platform retried before the answer
  Run();
  EXPECT_EQ(first->value_or(""), R"({"state":1})");
  EXPECT_EQ(again->value_or(""), R"({"state":1})");
  EXPECT_EQ(Ask(add), R"({"state":1})");
  EXPECT_EQ(p.money[1], 15);
  // The first outcome of a refused decrease is the answer of its repeats.
  const std::string dec = R"({"command":"money_dec","rolename":"u1","id":1,"data":99,"questId":7})";
  EXPECT_EQ(Ask(dec), R"({"state":0,"msg":"数量不足"})");
  p.money[1] = 500;
  EXPECT_EQ(Ask(dec), R"({"state":0,"msg":"数量不足"})");
  EXPECT_EQ(p.money[1], 500);
  // The same id for other values: refused, nothing moves.
  EXPECT_EQ(Ask(R"({"command":"money_add","rolename":"u1","id":1,"data":6,"questId":"q-1"})"), kOtherRequest);
  EXPECT_EQ(p.money[1], 500);
  // assist carries an id too.
  const std::string assist = R"({"command":"assist","rolename":"u1","itemid":1,"count":3,"questId":"a-1"})";
  EXPECT_EQ(Ask(assist), R"({"state":1})");
  EXPECT_EQ(Ask(assist), R"({"state":1})");
  EXPECT_EQ(p.money[1], 503);
  // Withdrawn: the repeat answers the same and the late work changes nothing.
  const std::string late = R"({"command":"money_add","rolename":"u1","id":1,"data":1,"questId":"q-2"})";
  auto w = Send(late);
  clock.Advance(TConsoleCmd::kPlayerReplyMs);
  cmd.Tick();
  EXPECT_EQ(w->value_or(""), R"({"state":0})");
  EXPECT_EQ(Ask(late), R"({"state":0})");
  EXPECT_EQ(p.money[1], 503);
  // Without an id every request runs.
  const std::string plain = R"({"command":"money_add","rolename":"u1","id":1,"data":1})";
  EXPECT_EQ(Ask(plain), R"({"state":1})");
  EXPECT_EQ(Ask(plain), R"({"state":1})");
  EXPECT_EQ(p.money[1], 505);
  EXPECT_EQ(Ask(R"({"command":"money_add","rolename":"u1","id":1,"data":1,"questId":")" + std::string(65, '9') + "\"}"),
            R"({"state":0})");
  EXPECT_EQ(p.money[1], 505);
  EXPECT_EQ(cmd.Pending(), 0u);
}

// A restart forgets the request ids the commands kept, but the game
// database's ledger holds the key of each money request that moved (its id
// alone, with what it stood for): the platform's retry after the restart
// moves nothing and is answered as done; the id asked for another request
// (another amount, command or character) is refused, as before the
// restart; a request that moved nothing (refused) runs again; other ids run.
TEST_F(ConsoleCmdTest, AMoneyRequestRetriedAfterARestartMovesOnce) {
  CmdTestPlayer& p = host.Player("u1");
  p.money[1] = 10;
  const std::string add = R"({"command":"money_add","rolename":"u1","id":1,"data":5,"questId":"r-1"})";
  const std::string dec = R"({"command":"money_dec","rolename":"u1","id":1,"data":4,"questId":"r-2"})";
  const std::string assist = R"({"command":"assist","rolename":"u1","itemid":1,"count":3,"questId":"r-3"})";
  const std::string poor = R"({"command":"money_dec","rolename":"u1","id":1,"data":900,"questId":"r-4"})";
  EXPECT_EQ(Ask(add), R"({"state":1})");
  EXPECT_EQ(Ask(dec), R"({"state":1})");
  EXPECT_EQ(Ask(assist), R"({"state":1})");
  EXPECT_EQ(Ask(poor), R"({"state":0,"msg":"数量不足"})");
  const std::string late = R"({"command":"money_add","rolename":"u1","id":1,"data":5,"questId":"r-6"})";
  EXPECT_EQ(Ask(late), R"({"state":1})");
  EXPECT_EQ(p.money[1], 19);
  EXPECT_EQ(host.ledger.keys.count("con.r-1"), 1u);
  EXPECT_EQ(host.ledger.keys["con.r-1"], "money_add|u1|1|5");
  // The restart: a new command set, the ledger as it was.
  TConsoleCmd restarted(host, [this](std::function<void()> fn) { mainLoop.push_back(std::move(fn)); });
  auto again = [&](const std::string& text) {
    std::optional<std::string> out;
    restarted.HandleCommand(text, [&out](std::string a) { out = std::move(a); });
    Run();
    restarted.Tick();
    return out.value_or("<no answer>");
  };
  // The first this run hears of r-6 is another request: only the ledger
  // knows; the id stays with the request that moved.
  EXPECT_EQ(again(R"({"command":"money_add","rolename":"u1","id":1,"data":7,"questId":"r-6"})"), kOtherRequest);
  EXPECT_EQ(again(late), R"({"state":1})");
  EXPECT_EQ(again(add), R"({"state":1})");
  EXPECT_EQ(again(dec), R"({"state":1})");
  EXPECT_EQ(again(assist), R"({"state":1})");
  EXPECT_EQ(p.money[1], 19);
  // The ids again for other requests: refused, nothing moves.
  for (const char* other : {R"({"command":"money_add","rolename":"u1","id":1,"data":600,"questId":"r-1"})",
                            R"({"command":"money_dec","rolename":"u1","id":1,"data":5,"questId":"r-1"})",
                            R"({"command":"money_add","rolename":"u1","id":1,"data":4,"questId":"r-2"})",
                            R"({"command":"assist","rolename":"u1","itemid":1,"count":5,"questId":"r-3"})"})
    EXPECT_EQ(again(other), kOtherRequest) << other;
  EXPECT_EQ(p.money[1], 19);
  p.money[1] = 1000;
  EXPECT_EQ(again(poor), R"({"state":1})");  // it moved nothing the first time
  EXPECT_EQ(p.money[1], 100);
  EXPECT_EQ(again(R"({"command":"money_add","rolename":"u1","id":1,"data":5,"questId":"r-5"})"), R"({"state":1})");
  EXPECT_EQ(p.money[1], 105);
}

// A money request is answered as done once the game database has
// committed its move, whatever becomes of the record's save. A commit that
// does not come in time (the database away) is answered as timed out
// (state 2), and the id is not taken as done: a try while the move is
// still on its way moves nothing and is timed out too; once it has
// committed, a try is done without moving again. A move the database
// refuses moved nothing (a decrease is given back), and a try after it
// moves once.
TEST_F(ConsoleCmdTest, AMoneyRequestIsDoneOnceItsMoveCommits) {
  struct TCase {
    const char* what;
    std::string request;
    std::int64_t moved;
  };
  const std::string unconfirmed = R"({"state":2,"msg":"请求超时!"})";
  int n = 0;
  for (const TCase& c :
       {TCase{"money_add", R"({"command":"money_add","rolename":"u1","id":1,"data":5,"questId":"s-)", 5},
        TCase{"money_dec", R"({"command":"money_dec","rolename":"u1","id":1,"data":4,"questId":"s-)", -4},
        TCase{"assist", R"({"command":"assist","rolename":"u1","itemid":1,"count":3,"questId":"s-)", 3}}) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (refused ? ", refused" : ", committed late"));
      host.online.clear();
      CmdTestPlayer& p = host.Player("u1");
      p.money[1] = 10;
      host.ledger.hold = true;
      const std::string req = c.request + std::to_string(++n) + "\"}";
      auto first = Send(req);
      Run();
      EXPECT_FALSE(first->has_value()) << "answered before its move committed";
      EXPECT_EQ(p.money[1], 10 + std::min<std::int64_t>(c.moved, 0)) << "a decrease is held at once, no more";
      clock.Advance(TConsoleCmd::kPlayerReplyMs + TConsoleCmd::kPlayerMovedMs);
      cmd.Tick();
      EXPECT_EQ(first->value_or(""), unconfirmed);
      // Tried again while the first is on its way: nothing more moves.
      auto early = Send(req);
      Run();
      EXPECT_EQ(early->value_or(""), unconfirmed);
      host.ledger.refuse = refused;
      host.ledger.CommitHeld();
      host.ledger.hold = host.ledger.refuse = false;
      Run();
      EXPECT_EQ(p.money[1], refused ? 10 : 10 + c.moved);
      // The platform tries again: done, the money moved once.
      EXPECT_EQ(Ask(req), R"({"state":1})");
      EXPECT_EQ(p.money[1], 10 + c.moved);
      // And once more: the first outcome.
      EXPECT_EQ(Ask(req), R"({"state":1})");
      EXPECT_EQ(p.money[1], 10 + c.moved);
    }
  }
  // Committed in time: done then, and not before.
  CmdTestPlayer& p = host.Player("u1");
  host.ledger.hold = true;
  auto a = Send(R"({"command":"money_add","rolename":"u1","id":1,"data":1,"questId":"s-in-time"})");
  Run();
  EXPECT_FALSE(a->has_value());
  host.ledger.CommitHeld();
  Run();
  EXPECT_EQ(a->value_or(""), R"({"state":1})");
  EXPECT_EQ(p.sigs.back(), "money_add|u1|1|1");
  EXPECT_EQ(cmd.Pending(), 0u);
}

// delitem: the online player's item leaves its record as one move of the
// ledger, answered once it commits (done also when the player has no such
// item, as the Part's queued deletion answers); keyed by the request id
// when there is one: a retry moves nothing; not online: state 2.
TEST_F(ConsoleCmdTest, DelitemIsAMoveAnsweredOnCommit) {
  CmdTestPlayer& p = host.Player("u1");
  p.items = {"1234", "77"};
  host.ledger.hold = true;
  auto a = Send(R"({"command":"delitem","rolename":"u1","id":1234,"questId":"d-1"})");
  Run();
  EXPECT_FALSE(a->has_value()) << "answered before its move committed";
  EXPECT_EQ(p.items, std::set<std::string>{"77"});
  host.ledger.CommitHeld();
  host.ledger.hold = false;
  Run();
  EXPECT_EQ(a->value_or(""), R"({"state":1,"data":"操作成功"})");
  EXPECT_EQ(host.ledger.keys["con.d-1"], "delitem|u1|1234");
  EXPECT_EQ(Ask(R"({"command":"delitem","rolename":"u1","id":1234,"questId":"d-1"})"), R"({"state":1,"data":"操作成功"})");
  EXPECT_EQ(Ask(R"({"command":"delitem","rolename":"u1","id":5})"), R"({"state":1,"data":"操作成功"})");
  // Refused by the database: the item comes back, the answer is timed out.
  host.ledger.refuse = true;
  EXPECT_EQ(Ask(R"({"command":"delitem","rolename":"u1","id":77})"), R"({"state":2,"msg":"请求超时!"})");
  EXPECT_EQ(p.items, std::set<std::string>{"77"});
  host.ledger.refuse = false;
  EXPECT_EQ(Ask(R"({"command":"delitem","rolename":"nobody","id":77})"), R"({"state":2,"data":"玩家不在线"})");
  EXPECT_EQ(cmd.Pending(), 0u);
}

// assist on a character that is found but leaving (a ghost) grants
// nothing: neither on the player nor through the offline path its log-out
// save would overwrite.
TEST_F(ConsoleCmdTest, AssistOnAGhostAnswersZero) {
  host.ghosts.insert("ghost");
  EXPECT_EQ(Ask(R"({"command":"assist","rolename":"ghost","itemid":1,"count":3})"), R"({"state":0})");
  EXPECT_TRUE(host.grants.empty());
}

// Whole-number keys are taken whole or the command is refused with the
// reason and does nothing: an amount is never cut to 32 bits or rounded.
TEST_F(ConsoleCmdTest, WholeNumberKeysAreTakenWholeOrRefused) {
  CmdTestPlayer& p = host.Player("u1");
  const std::string refusedData = R"({"state":0,"msg":"\"data\" is not a whole number from -2147483648 to 2147483647"})";
  struct Case {
    const char* value;  // JSON of "data"
    std::int64_t added;  // -1: refused
  } cases[] = {
      {"4294967297", -1}, {"1e10", -1},          {"1.9", -1},         {"2147483648", -1}, {"18446744073709551615", -1},
      {"\"12x\"", -1},    {"\" 5\"", -1},        {"\"+-5\"", -1},     {"\"4294967297\"", -1}, {"true", -1},
      {"[1]", -1},        {"{\"n\":1}", -1},     {"\"1.5\"", -1},
      {"7", 7},           {"\"7\"", 7},          {"\"+7\"", 7},       {"2.0", 2},         {"2147483647", 2147483647},
  };
  std::int64_t expect = 0;
  for (const Case& c : cases) {
    const std::string req = std::string(R"({"command":"money_add","rolename":"u1","id":1,"data":)") + c.value + "}";
    const std::size_t changes = p.reasons.size();
    if (c.added < 0) {
      EXPECT_EQ(Ask(req), refusedData) << c.value;
      EXPECT_EQ(p.reasons.size(), changes) << c.value << ": the player was reached";
    } else {
      EXPECT_EQ(Ask(req), R"({"state":1})") << c.value;
      expect += c.added;
    }
    EXPECT_EQ(p.money[1], expect) << c.value;
  }
  // The other commands' keys alike: nothing stored, granted or queued.
  EXPECT_EQ(Ask(R"({"command":"mute","rolename":"u1","channel":1,"duration":4294967297})"),
            R"({"state":0,"msg":"\"duration\" is not a whole number from -2147483648 to 2147483647"})");
  EXPECT_EQ(Ask(R"({"command":"assist","rolename":"off1","itemid":1,"count":1e10})"),
            R"({"state":0,"msg":"\"count\" is not a whole number from -2147483648 to 2147483647"})");
  EXPECT_EQ(Ask(R"({"command":"delitem","rolename":"u1","id":4294967297})"),
            R"({"state":0,"msg":"\"id\" is not a whole number from -2147483648 to 2147483647"})");
  EXPECT_TRUE(host.bans.empty());
  EXPECT_TRUE(host.grants.empty());
  EXPECT_TRUE(host.sent.empty());
  // Missing, null and empty read as 0, as before.
  EXPECT_EQ(Ask(R"({"command":"mute","rolename":"u1","channel":null,"duration":""})"), R"({"state":1})");
  EXPECT_EQ(host.bans, std::vector<std::string>{"chat+u1:0:-1:"});
}

// The debug and data logs get a request's copy with its secrets masked:
// the console's secret, the reload key, tokens and passwords.
TEST_F(ConsoleCmdTest, LogCopiesOfCommandsHideSecretsAndKeys) {
  host.Player("u1");
  const std::string key = host.ReloadCommandKey();
  const std::string extra = R"("secret":"S3CRET-77","sToken":"TOK-88","password":"PW-99")";
  for (const std::string& req : {
           R"({"command":"reloadcommond","key":")" + key + R"(",)" + extra + "}",
           R"({"command":"mute","rolename":"u1","channel":1,)" + extra + "}",
           R"({"command":"guild_dissolve","data":"",)" + extra + "}",
           R"({"command":"guild_announcement","data":{"gname":""},)" + extra + "}",
           R"({"command":"guild_leader_shift","data":{"gname":"g"},)" + extra + "}",
           R"({"command":"guild_leader_shift","data":{"gname":""},)" + extra + "}",
           R"({"command":"gamefcm","open":0,)" + extra + "}",
       })
    Ask(req);
  EXPECT_EQ(host.reloads.front(), "main:" + std::to_string(TM_RELOADCOMMAND));  // the key still works
  ASSERT_GT(log.Lines().size(), 7u);
  for (const auto& l : log.Lines())
    for (const std::string& s : {key, std::string("S3CRET-77"), std::string("TOK-88"), std::string("PW-99")})
      EXPECT_EQ(l.text.find(s), std::string::npos) << l.text;
}

// Offline queries go through the reply slot one at a time, polled.
TEST_F(ConsoleCmdTest, OfflineQueriesPollTheReplySlotOneAtATime) {
  host.slot = "3508;stale;1";  // a late answer of an earlier query
  auto q1 = Send(R"({"command":"money_query","rolename":"off1","id":2})");
  auto q2 = Send(R"({"command":"playerlv","rolename":"off2"})");
  ASSERT_EQ(host.queries.size(), 1u);  // the second waits for the first
  EXPECT_EQ(host.queries[0].ident, TM_QuerUserMoney);
  EXPECT_EQ(host.queries[0].param, 2);
  EXPECT_EQ(host.slot, "");  // emptied before the query went out
  cmd.Tick();
  EXPECT_FALSE(q1->has_value());
  host.slot = "3508;off1;77";
  cmd.Tick();
  EXPECT_EQ(q1->value_or(""), R"({"state":1,"data":77})");
  ASSERT_EQ(host.queries.size(), 2u);
  EXPECT_EQ(host.queries[1].ident, TM_QuerUserLevel);
  EXPECT_EQ(host.queries[1].param, 1);
  clock.Advance(TConsoleCmd::kDbReplyMs - 1);
  cmd.Tick();
  EXPECT_FALSE(q2->has_value());
  clock.Advance(1);
  cmd.Tick();
  EXPECT_EQ(q2->value_or(""), R"({"state":0,"data":"请求超时"})");
  // A foreign answer ends the query as a failure; timed-out texts.
  auto q3 = Send(R"({"command":"money_query","rolename":"off3","id":1})");
  host.slot = "-1";
  cmd.Tick();
  EXPECT_EQ(q3->value_or(""), R"({"state":2,"data":0,"msg":"请求超时!"})");
  auto q4 = Send(R"({"command":"onlinetime","rolename":"off4"})");
  host.slot = "1111;off4;3600";
  cmd.Tick();
  EXPECT_EQ(q4->value_or(""), R"({"state":1,"data":"操作成功","onlinetime":3600})");
  // Without a worker: answered at once as timed out.
  host.dbWorker = false;
  EXPECT_EQ(Ask(R"({"command":"money_query","rolename":"off5","id":1})"),
            R"({"state":2,"data":0,"msg":"请求超时!"})");
}

// Offline grants: one at a time, 10 s each, cancelled when overdue.
TEST_F(ConsoleCmdTest, OfflineGrantsRunOneAtATimeAndTimeOutCancelled) {
  auto first = Send(R"({"command":"assist","rolename":"off1","itemid":2,"count":5})");
  auto second = Send(R"({"command":"assist","rolename":"off2","itemid":2,"count":6})");
  ASSERT_EQ(host.grants.size(), 1u);  // the second waits for the first
  host.grants[1].inHand = true;       // the worker has it: slow, never cancelled
  clock.Advance(TConsoleCmd::kAssistOwnMs + 5000);
  cmd.Tick();
  EXPECT_FALSE(first->has_value());
  host.grants[1].state = TCmdAssistState::Granted;
  cmd.Tick();
  EXPECT_EQ(first->value_or(""), R"({"state":1})");
  ASSERT_EQ(host.grants.size(), 2u);
  EXPECT_EQ(host.grants[2].uid, "off2");
  EXPECT_EQ(host.grants[2].count, 6);
  EXPECT_EQ(host.grants[2].key, "");  // no request id: no key
  // Overdue while still waiting in the worker's queue: cancelled, 0.
  clock.Advance(TConsoleCmd::kAssistOwnMs);
  cmd.Tick();
  EXPECT_TRUE(host.grants[2].cancelled);
  EXPECT_EQ(second->value_or(""), R"({"state":0})");
  // The worker's refusal (unknown character) answers 0.
  auto third = Send(R"({"command":"assist","rolename":"nobody","itemid":2,"count":1})");
  host.grants[3].state = TCmdAssistState::Failed;
  cmd.Tick();
  EXPECT_EQ(third->value_or(""), R"({"state":0})");
  EXPECT_EQ(host.ended, (std::set<std::int64_t>{1, 2, 3}));
  // A grant queued behind one that runs past the queue's limit is refused
  // without being posted.
  auto slow = Send(R"({"command":"assist","rolename":"off4","itemid":2,"count":1})");
  auto late = Send(R"({"command":"assist","rolename":"off5","itemid":2,"count":1})");
  host.grants[4].inHand = true;
  clock.Advance(TConsoleCmd::kAssistQueueMs);
  cmd.Tick();
  host.grants[4].state = TCmdAssistState::Granted;
  cmd.Tick();
  EXPECT_EQ(slow->value_or(""), R"({"state":1})");
  EXPECT_EQ(late->value_or(""), R"({"state":0})");
  EXPECT_EQ(host.grants.size(), 4u);
  // A request id goes with the grant as its key, written in the move
  // ledger with the money (a retry after a restart finds it there).
  auto noted = Send(R"({"command":"assist","rolename":"off7","itemid":2,"count":5,"questId":"o-1"})");
  ASSERT_EQ(host.grants.size(), 5u);
  EXPECT_EQ(host.grants[5].key, "con.o-1");
  EXPECT_EQ(host.grants[5].sig, "assist|off7|2|5");
  host.grants[5].state = TCmdAssistState::Granted;
  cmd.Tick();
  EXPECT_EQ(noted->value_or(""), R"({"state":1})");
  // No worker (a cross server): 0 at once.
  host.dbWorker = false;
  EXPECT_EQ(Ask(R"({"command":"assist","rolename":"off6","itemid":2,"count":1})"), R"({"state":0})");
  EXPECT_EQ(cmd.Pending(), 0u);
}

TEST_F(ConsoleCmdTest, GuildCommands) {
  host.guilds.push_back({"G-1", "Alpha", "old", {"u1", "u2"}});
  host.guilds.push_back({"G-2", "Beta", "", {"u3"}});
  host.guilds.push_back({"G-3", "Gamma", "", {"u4"}});
  struct Case {
    const char* request;
    const char* answer;
  };
  const Case cases[] = {
      {R"({"command":"guild_announcement","data":{"gname":"alpha","content":"hi"}})", R"({"state":1})"},
      {R"({"command":"guild_announcement","data":{"gname":"Nobody","content":"hi"}})", R"({"state":0})"},
      {R"({"command":"guild_announcement","data":null})", R"({"state":0})"},
      {R"({"command":"guild_announcement","data":{"content":"hi"}})", R"({"state":0})"},
      {R"({"command":"editguild","guildname":"G-2","sNotice":"n2"})", R"({"state":1,"data":"成功：编辑公告行会[G-2]"})"},
      {R"({"command":"editguild","guildname":"Beta","sNotice":"n2"})", R"({"state":0,"data":"失败：无此行会[Beta]"})"},
      {R"({"command":"queryguild","guildname":"Beta"})", R"({"state":0,"data":"失败：无此行会[Beta]"})"},
      {R"({"command":"queryguild","guildname":"G-2"})",
       R"({"state":1,"guild":"[{\"GuildID\":\"G-2\"}]","data":"成功：查询行会[G-2]"})"},
      {R"({"command":"guild_leader_shift","data":{"gname":"ALPHA","leader":"u2"}})", R"({"state":1})"},
      {R"({"command":"guild_leader_shift","data":{"gname":"Alpha","leader":"stranger"}})", R"({"state":0})"},
      {R"({"command":"guild_leader_shift","data":{"gname":"Nobody","leader":"u2"}})", R"({"state":0})"},
      {R"({"command":"guild_leader_shift","data":{"gname":"Alpha"}})", R"({"state":0})"},
      {R"({"command":"guildid_leader_shift","data":{"gname":"G-3","leader":"u4"}})", R"({"state":1})"},
      {R"({"command":"guildid_leader_shift","data":{"gname":"Gamma","leader":"u4"}})", R"({"state":0})"},
      {R"({"command":"guildid_dissolve","data":"g-3"})", R"({"state":0})"},
      {R"({"command":"guildid_dissolve","data":"G-3"})", R"({"state":1})"},
      {R"({"command":"guild_dissolve","data":"BETA"})", R"({"state":1})"},
      {R"({"command":"guild_dissolve","data":"Beta"})", R"({"state":0})"},
      {R"({"command":"guild_dissolve","data":""})", R"({"state":0})"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.request), c.answer) << c.request;
  ASSERT_EQ(host.guilds.size(), 1u);
  EXPECT_EQ(host.guilds[0].notice, "hi");
  EXPECT_EQ(host.guilds[0].tells, 0);  // the old family tells nobody
  EXPECT_EQ(host.leaderChanges, (std::vector<std::string>{"G-1:u2", "G-3:u4"}));
  host.guildManager = false;
  EXPECT_EQ(Ask(R"({"command":"guild_dissolve","data":"Alpha"})"), R"({"state":0})");
}

TEST_F(ConsoleCmdTest, EditGuildSavesAndTellsTheMembers) {
  host.guilds.push_back({"G-1", "Alpha", "old", {"u1"}});
  // Nothing is written or answered before the guild's thread has run.
  auto pending = Send(R"({"command":"editguild","guildname":"G-1","sNotice":"new"})");
  EXPECT_FALSE(pending->has_value());
  EXPECT_EQ(host.guilds[0].notice, "old");
  Run();
  EXPECT_EQ(pending->value_or("<no answer>"), R"({"state":1,"data":"成功：编辑公告行会[G-1]"})");
  EXPECT_EQ(host.guilds[0].notice, "new");
  EXPECT_EQ(host.guilds[0].saves, 1);
  EXPECT_EQ(host.guilds[0].tells, 1);
}

TEST_F(ConsoleCmdTest, ReloadsByNumber) {
  host.reloadCode[2] = -3;  // a failing loader
  struct Case {
    const char* request;
    const char* answer;
    std::vector<std::string> did;
  };
  const std::vector<Case> cases = {
      {R"({"command":"reloadxls","id":7})", R"({"state":1})", {"npc:0:0"}},
      {R"({"command":"reloadxls","id":8})", R"({"state":1})", {"npc:1:0"}},
      {R"({"command":"reloadxls","id":15})", R"({"state":1})", {"npc:15:0:first"}},
      {R"({"command":"reloadxls","id":17})", R"({"state":1})", {"excle:17", "settings"}},
      {R"({"command":"reloadxls","id":18})", R"({"state":1})", {"excle:18", "npc:18:0:first"}},
      {R"({"command":"reloadxls","id":19})", R"({"state":1})", {"main:996"}},
      {R"({"command":"reloadxls","id":21})", R"({"state":1})", {"excle:21", "npc:19:0"}},
      {R"({"command":"reloadxls","id":"32"})", R"({"state":1})", {"prof:on"}},
      {R"({"command":"reloadxls","id":33})", R"({"state":1})", {"prof:off"}},
      {R"({"command":"reloadxls","id":1})", R"({"state":1})", {"excle:1"}},
      {R"({"command":"reloadxls","id":99})", R"({"state":1})", {"excle:99"}},
      {R"({"command":"reloadxls","id":97,"label":"@go","p1":"a","p2":"b","p3":"c"})", R"({"state":1})",
       {"script:@go:a:b:c"}},
      {R"({"command":"reloadxls","id":98,"npcid":"1,2，3,x,"})", R"({"state":1})",
       {"npc:3:1", "npc:3:2", "npc:3:3"}},
      {R"({"command":"reloadxls","id":98,"npcid":"4 5,,"})", R"({"state":1})", {"npc:3:4", "npc:3:5"}},
      // An id beyond an NPC id's range never stands for another NPC.
      {R"({"command":"reloadxls","id":98,"npcid":"4294967297,2147483648,99999999999999999999,6"})", R"({"state":1})",
       {"npc:3:6"}},
      {R"({"command":"reloadxls","id":36,"p1":"10"})", R"({"state":1})", {}},
      // Not a whole number in the unsigned 32-bit range: refused, nothing set.
      {R"({"command":"reloadxls","id":36,"p1":"11","p2":"x"})",
       R"({"state":0,"msg":"\"p2\" is not a whole number from 0 to 4294967295"})", {}},
      {R"({"command":"reloadxls","id":36,"p1":4294967297})",
       R"({"state":0,"msg":"\"p1\" is not a whole number from 0 to 4294967295"})", {}},
      {R"({"command":"reloadxls","id":36,"p1":1.5})",
       R"({"state":0,"msg":"\"p1\" is not a whole number from 0 to 4294967295"})", {}},
      {R"({"command":"reloadxls","id":36,"p1":"-1"})",
       R"({"state":0,"msg":"\"p1\" is not a whole number from 0 to 4294967295"})", {}},
      {R"({"command":"reloadxls","id":2})", R"j({"state":0,"msg":"reload 2 failed (-3)"})j", {"excle:2"}},
      {R"({"command":"reloadxls","id":6})", R"({"state":0,"msg":"no reload of number 6"})", {}},
      {R"({"command":"reloadxls","id":1000})", R"({"state":0,"msg":"no reload of number 1000"})", {}},
      {R"({"command":"reloadcommond","key":"0123456789abcdef0123456789abcdef"})", R"({"state":1})",
       {"main:1110"}},
      {R"({"command":"reloadcommond","key":"0123456789ABCDEF0123456789ABCDEF"})", R"({"state":0})", {}},
      {R"({"command":"reloadcommond"})", R"({"state":0})", {}},
      {R"({"command":"wendrixupdate"})", R"({"state":1,"data":"操作成功"})", {"titles"}},
  };
  for (const Case& c : cases) {
    host.reloads.clear();
    EXPECT_EQ(Ask(c.request), c.answer) << c.request;
    EXPECT_EQ(host.reloads, c.did) << c.request;
  }
  EXPECT_EQ(host.npcGiveLow, 10u);
  EXPECT_EQ(host.npcGiveHigh, 0xFFFFFFFFu);
  host.robotNpc = false;
  host.reloads.clear();
  EXPECT_EQ(Ask(R"({"command":"reloadxls","id":18})"), R"({"state":1})");
  EXPECT_EQ(host.reloads, std::vector<std::string>{"excle:18"});
  EXPECT_TRUE(log.Contains("重新加载机器人专用脚本失败", TLogChannel::Data));
  host.ReloadSettingsOk = false;
  EXPECT_EQ(Ask(R"({"command":"reloadxls","id":17})"),
            R"({"state":0,"msg":"reload 17: the settings files could not be read"})");
  // refreshkftime and service_off answer nothing.
  EXPECT_EQ(Ask(R"({"command":"refreshkftime"})"), "");
  EXPECT_EQ(host.dbPosts, std::vector<std::int32_t>{TM_REFRESHKFTIME});
  EXPECT_EQ(Ask(R"({"command":"service_off"})"), "");
  EXPECT_EQ(host.kickAll, 1);
}

TEST_F(ConsoleCmdTest, SwitchesWriteBindHumIni) {
  EXPECT_EQ(Ask(R"({"command":"wendrixtile","open":2})"), R"({"state":1,"data":"操作成功"})");
  EXPECT_EQ(host.tile, std::optional<bool>(false));
  EXPECT_EQ(host.reloads, std::vector<std::string>{"main:1084"});
  EXPECT_EQ(Ask(R"({"command":"gamefcm","open":1,"time":90})"), R"({"state":1,"data":"操作成功"})");
  EXPECT_EQ(host.bindHum, std::optional<bool>(true));
  EXPECT_EQ(host.bindHumTime, 90);
  const std::string ini = tmp.Read("BindHum.ini");
  for (const char* line : {"[Setup]", "OpenWendrixTile=0", "BindPlayHum=1", "BindPlayHumTime=90"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  EXPECT_EQ(Ask(R"({"command":"wendrixtile","open":1})"), R"({"state":1,"data":"操作成功"})");
  EXPECT_EQ(host.reloads.back(), "titles");
  EXPECT_NE(tmp.Read("BindHum.ini").find("OpenWendrixTile=1"), std::string::npos);
}

// The upgrade files go; a link inside is removed, never followed.
TEST_F(ConsoleCmdTest, DeletePathStaysUnderTheProgramFolder) {
  namespace fs = std::filesystem;
  test::TempDir outside;
  outside.Write("keep.txt", "keep");
  fs::create_directories(tmp.path() / "Envir" / "Market_Upg" / "sub");
  tmp.Write("Envir/Market_Upg/a.txt", "a");
  tmp.Write("Envir/Market_Upg/sub/b.txt", "b");
  fs::create_directory_symlink(outside.path(), tmp.path() / "Envir" / "Market_Upg" / "out");
  EXPECT_EQ(Ask(R"({"command":"reloadxls","id":34})"), R"({"state":1})");
  EXPECT_FALSE(fs::exists(tmp.path() / "Envir/Market_Upg/a.txt"));
  EXPECT_FALSE(fs::exists(tmp.path() / "Envir/Market_Upg/sub/b.txt"));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "Envir/Market_Upg/sub"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path() / "Envir/Market_Upg/out")));
  EXPECT_EQ(outside.Read("keep.txt"), "keep");
  // A folder that leaves the root, or is itself a link, is refused.
  EXPECT_FALSE(DeletePath(tmp.path().string(), "../x"));
  fs::create_directory_symlink(outside.path(), tmp.path() / "lognpcgive");
  EXPECT_FALSE(DeletePath(tmp.path().string(), "lognpcgive"));
  EXPECT_EQ(outside.Read("keep.txt"), "keep");
  EXPECT_TRUE(DeletePath(tmp.path().string(), "no/such/folder"));
  // 37: the NPC-give logs, *.txt only.
  fs::remove(tmp.path() / "lognpcgive");
  fs::create_directories(tmp.path() / "lognpcgive");
  tmp.Write("lognpcgive/1.TXT", "x");
  tmp.Write("lognpcgive/keep.dat", "x");
  EXPECT_EQ(Ask(R"({"command":"reloadxls","id":37})"), R"({"state":1})");
  EXPECT_FALSE(fs::exists(tmp.path() / "lognpcgive/1.TXT"));
  EXPECT_TRUE(fs::exists(tmp.path() / "lognpcgive/keep.dat"));
}

}  // namespace
}  // namespace quarn
