/*
 * The gate, script host and variable store doubles each install themselves through a setter on
 * construction and set null on destruction. A second live instance of a kind therefore replaces
 * the first, and whichever dies first leaves none installed. A test fills the public maps and
 * flags with the answers it wants, drives a player from MakePlayer, then reads what was recorded.
 * The gate keeps whole frames and decodes them only when asked. Only the gate takes a lock, so the
 * other doubles are meant for use from one thread at a time.
 */
#pragma once
// Doubles for the player tests: a captured gate output read back as client
// messages, an interpreter double that records what it was asked, a
// variable store double, and a fixture with the registries and a clock.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GateOutput.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/SixBitCoding.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "support/FakeClock.h"
#include "world/CreatureTestKit.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldNpc.h"

namespace quarn::test {

// A loaded character as the player factory gets it from the login pass:
// its ids, where it stands, its home point, level and hit points.
struct CharacterSpec {
  std::string user, account, name, map;
  std::int32_t x = 0, y = 0;
  std::string homeMap;
  std::int32_t homeX = 0, homeY = 0;
  std::int32_t level = 1, hp = 1;
};
inline TUserOpenInfo CharacterOpenInfo(const CharacterSpec& c) {
  TUserOpenInfo info;
  info.sUserID = c.user;
  THumData& d = info.HumanRcd.Data;
  d.sUserID.Set(c.user);
  d.sAccount.Set(c.account);
  d.sChrName.Set(c.name);
  d.sCurMap.Set(c.map);
  // Coordinates are narrowed to 16 bits, so a spec must stay within 0 to 65535; -1 would become
  // 65535.
  d.wCurX = static_cast<std::uint16_t>(c.x);
  d.wCurY = static_cast<std::uint16_t>(c.y);
  d.sHomeMap.Set(c.homeMap);
  d.wHomeX = static_cast<std::uint16_t>(c.homeX);
  d.wHomeY = static_cast<std::uint16_t>(c.homeY);
  d.Abil.Level = static_cast<decltype(d.Abil.Level)>(c.level);
  d.Abil.HP = static_cast<decltype(d.Abil.HP)>(c.hp);
  // One spec value fills both the current and the maximum hit points, so hp 30 describes a
  // character at 30 of 30.
  d.Abil.MaxHP = static_cast<decltype(d.Abil.MaxHP)>(c.hp);
  info.LoadUser.sAccount = c.account;
  return info;
}

// One client message as the gate would send it.
struct TSentMsg {
  TDefaultMessage head{};
  std::string body;  // decoded (DeCodeString) text
  std::string coded;  // the body as sent
};

class CaptureGate final : public IGateOutput {
 public:
  CaptureGate() { SetGateOutput(this); }
  ~CaptureGate() override { SetGateOutput(nullptr); }
  // Accepts each frame whatever gate number is given; frames for different gates land in one list,
  // in order of arrival.
  bool AddGateBuffer(int, std::string&& frame) override {
    std::lock_guard<std::mutex> g(m_mu);
    m_frames.push_back(std::move(frame));
    return true;
  }
  // Decodes all kept frames anew on each call and returns copies, so a result outlives Clear().
  // Frames too short for a header, or that ReadClientMessage refuses, are skipped, so the count
  // can be lower than that of Frames().
  std::vector<TSentMsg> Sent() {
    std::lock_guard<std::mutex> g(m_mu);
    std::vector<TSentMsg> out;
    for (const std::string& f : m_frames) {
      if (f.size() < sizeof(TMsgHeader)) continue;
      TSentMsg m;
      std::string_view body;
      if (!ReadClientMessage(f.data() + sizeof(TMsgHeader), f.size() - sizeof(TMsgHeader), m.head, body)) continue;
      m.body = DeCodeString(body);
      // body is only a view, so its text is copied before the lock is released.
      m.coded = std::string(body);
      out.push_back(std::move(m));
    }
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_mu);
    m_frames.clear();
  }
  // The frames as handed to the gate, byte for byte.
  std::vector<std::string> Frames() {
    std::lock_guard<std::mutex> g(m_mu);
    return m_frames;
  }
  // Frames of a gate ident (GM_CLOSE ...) sent so far.
  int GateFrames(std::uint16_t wIdent) {
    std::lock_guard<std::mutex> g(m_mu);
    int n = 0;
    // Reads the gate header alone, so it also counts frames that Sent() leaves out. The size test
    // comes first to keep LoadHead from reading past a short frame.
    for (const std::string& f : m_frames)
      if (f.size() >= sizeof(TMsgHeader) && LoadHead<TMsgHeader>(f.data()).wIdent == wIdent) ++n;
    return n;
  }

 private:
  std::mutex m_mu;
  std::vector<std::string> m_frames;
};

class FakeNpc final : public IWorldNpc {
 public:
  explicit FakeNpc(std::string name = "npc", std::string userId = {})
      : m_name(std::move(name)), m_userId(std::move(userId)) {}
  std::string CharName() const override { return m_name; }
  std::string NpcUserID() const override { return m_userId; }
  void GotoLable(IWorldPlayer*, const std::string& sLabel) override { labels.push_back(sLabel); }
  std::vector<std::string> labels;

 private:
  std::string m_name;
  std::string m_userId;
};

// The interpreter as the player sees it: NPCs by index, places, Lua or not,
// and the label table.
class FakeScriptHost final : public IPlayerScriptHost {
 public:
  FakeScriptHost() { SetPlayerScriptHost(this); }
  ~FakeScriptHost() override { SetPlayerScriptHost(nullptr); }

  IWorldNpc* FunctionNpcOf(TEnvirnoment*) override { return function; }
  IWorldNpc* ManageNpcOf(TEnvirnoment*) override { return manager; }
  // luaNpc is null until a test sets it; without the first test a null NPC would compare equal to
  // it and count as a Lua one.
  bool IsLuaNpc(IWorldNpc* npc) override { return npc && npc == luaNpc; }
  // Function names pile up over the calls, but luaArgs holds the arguments of the latest call
  // only.
  TScriptValue CallLua(IWorldNpc*, TPlayObject*, const std::string& fn, const std::vector<std::string>& args) override {
    luaCalls.push_back(fn);
    luaArgs = args;
    return luaResult;
  }
  // The label is recorded first, then the hook runs, then the base class does its own work. A hook
  // thus finds its label already in gotos and can change state before the base acts on it.
  void GotoLable(IWorldNpc* npc, TPlayObject* player, const std::string& label) override {
    gotos.push_back(label);
    if (onGoto) onGoto(player, label);
    IPlayerScriptHost::GotoLable(npc, player, label);
  }
  // A label missing from the table gives 0, the same as one entered with 0.
  int ProbeFuncLable(std::string_view label) override {
    auto it = table.find(std::string(label));
    return it == table.end() ? 0 : it->second;
  }
  IWorldNpc* FindMapNpc(TEnvirnoment*, std::int32_t index) override {
    auto it = npcs.find(index);
    return it == npcs.end() ? nullptr : it->second;
  }
  // The map is keyed by NPC pointer, so this walks all entries. If two share an index, the first
  // in pointer order wins, which can differ between runs; keep indexes unique.
  IWorldNpc* FindMapMerchant(TEnvirnoment*, std::int32_t index) override {
    for (auto& [npc, v] : merchants)
      if (v.nIdx == index) return npc;
    return nullptr;
  }
  IWorldNpc* FindMapMerchantById(TEnvirnoment*, const std::string& sID) override {
    for (auto& [npc, v] : merchants)
      if (v.sUserID == sID) return npc;
    return nullptr;
  }
  // On false, out keeps what the caller had in it.
  bool MerchantOf(IWorldNpc* npc, TMerchantView& out) override {
    auto it = merchants.find(npc);
    if (it == merchants.end()) return false;
    out = it->second;
    return true;
  }
  bool NpcPlace(IWorldNpc* npc, TEnvirnoment*& envir, std::int32_t& x, std::int32_t& y) override {
    auto it = places.find(npc);
    if (it == places.end()) return false;
    envir = it->second.envir;
    x = it->second.x;
    y = it->second.y;
    return true;
  }
  void Click(IWorldNpc*, TPlayObject*) override { ++clicks; }
  void UserSelect(IWorldNpc*, TPlayObject*, const std::string& data) override { selects.push_back(data); }

  struct Place {
    TEnvirnoment* envir;
    std::int32_t x, y;
  };
  IWorldNpc* function = nullptr;
  IWorldNpc* manager = nullptr;
  IWorldNpc* luaNpc = nullptr;
  TScriptValue luaResult;
  std::function<void(TPlayObject*, const std::string&)> onGoto;
  std::map<std::string, int> table;
  std::map<std::int32_t, IWorldNpc*> npcs;
  std::map<IWorldNpc*, Place> places;
  std::map<IWorldNpc*, TMerchantView> merchants;
  std::vector<std::string> luaCalls, gotos, selects;
  std::vector<std::string> luaArgs;
  int clicks = 0;
};

class FakeVarDb final : public IPlayerVarDb {
 public:
  FakeVarDb() { SetPlayerVarDb(this); }
  ~FakeVarDb() override { SetPlayerVarDb(nullptr); }
  void UpdateVar(const TVarInfo& row) override { saved.push_back(row); }
  // Notes the request, then answers in one of two ways. With hold set, both callbacks are stored
  // uncalled for the test to run. Otherwise the rows are delivered before this returns, and done
  // follows only if finish is set. Rows are not filtered by uid, so each player loaded gets the
  // same ones.
  void LoadPlayerVar(const std::string& uid, std::function<void(const TVarInfo&)> deliver,
                     std::function<void()> done) override {
    loads.push_back(uid);
    if (hold) {  // answered later by the test
      held.push_back({std::move(deliver), std::move(done)});
      return;
    }
    for (const TVarInfo& r : rows) deliver(r);
    if (finish) done();  // otherwise the load never reports its end
  }
  bool hold = false;
  bool finish = false;
  std::vector<std::pair<std::function<void(const TVarInfo&)>, std::function<void()>>> held;
  std::vector<TVarInfo> saved, rows;
  std::vector<std::string> loads;
};

// The creature tests' registries, liveness and clock; players made here
// are connected to socket 7 of gate 0.
class PlayerTest : public CreatureTest {
 protected:
  // Players go first, while the registries set up by the base fixture and the gate double still
  // exist for their destructors.
  void TearDown() override {
    players.clear();
    CreatureTest::TearDown();
  }
  // The fixture owns the player, and the pointer stays valid until TearDown even as more players
  // are added. The user id derives from the name ("Hero1" gives "U_Hero1"), so two players of one
  // name share an id. With none set, no connection is made.
  TPlayObject* MakePlayer(const std::string& name = "Hero1", bool none = false) {
    players.push_back(std::make_unique<TPlayObject>(none));
    TPlayObject* p = players.back().get();
    p->m_sCharName = name;
    p->m_sUserID = "U_" + name;
    if (!none) p->SetConnection(7, 0, 3);
    return p;
  }
  CaptureGate gate;
  std::vector<std::unique_ptr<TPlayObject>> players;
};

}  // namespace quarn::test
