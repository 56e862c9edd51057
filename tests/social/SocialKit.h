#pragma once
// Players on an open 50 x 50 map with the player directory, the group
// manager, the social rows and hooks, a fake clock, the sends captured per
// player (each player has a socket of its own), the labels each player ran
// and recording item and gold logs.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/directory/PlayerDirectory.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "player/PlayOperate.h"
#include "player/items/ItemHandKit.h"
#include "social/Consent.h"
#include "social/Deal.h"
#include "social/Group.h"
#include "social/GroupHandlers.h"
#include "social/GroupMgr.h"
#include "social/SocialParts.h"
#include "social/SocialWorld.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureWorld.h"
#include "world/thread/WorldSubsystems.h"
#include "foundation/records/DBRequests.h"

namespace quarn::test {

inline std::string SocialKitHint(std::int32_t id) {
  if (id == kGroupHintBonus) return "组队加成 经验%s 生命%s";
  if (id == kGroupHintBonusLost) return "组队加成消失";
  if (id == 62 || id == 63) return "等级%s才能交易";
  return {};
}

// The character saves the world queues while it lives, each with what
// `probe` counted when it came (how many rows had been posted, say).
class SaveRecorder final : public IWorldSubsystems {
 public:
  explicit SaveRecorder(std::function<std::size_t()> probe = {}) : m_probe(std::move(probe)) {
    SetWorldSubsystems(this);
  }
  ~SaveRecorder() override { SetWorldSubsystems(nullptr); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    std::string queued;
    for (TSaveRcd* r = rcd.get(); r; r = r->Partner.get()) {
      users.push_back(r->sUserID);
      at.push_back(m_probe ? m_probe() : 0);
      onStored.push_back(std::move(r->OnStored));
      queued += (queued.empty() ? "" : "+") + r->sUserID;
    }
    requests.push_back(queued);
  }
  // The database server stores save i (in the order of `users`): what
  // waited for it runs.
  void Store(std::size_t i) {
    if (i >= onStored.size()) return;
    auto run = std::move(onStored[i]);
    onStored[i].clear();
    for (auto& f : run) f();
  }
  std::vector<std::string> users;
  std::vector<std::size_t> at;
  std::vector<std::vector<std::function<void()>>> onStored;
  // Each request as queued: "a", or "a+b" for a pair.
  std::vector<std::string> requests;

 private:
  std::function<std::size_t()> m_probe;
};

class SocialTest : public ItemHandTest {
 protected:
  void SetUp() override {
    ItemHandTest::SetUp();
    map = MakeOpenMap(50, 50, "T");
    SetPlayerDirectory(&dir);
    groups = std::make_unique<TGroupMgr>();
    G_GroupMgr = groups.get();
    InstallSocialParts();
    SocialConsent().Clear();
    SetCreatureHintText(&SocialKitHint);
    TSocialWorld w;
    w.PlayerById = [this](const std::string& id) -> TPlayObject* {
      for (auto& p : players)
        if (p->m_sUserID == id && !p->m_boGhost) return p.get();
      return nullptr;
    };
    w.PlayerByName = [this](const std::string& name) -> TPlayObject* {
      for (auto& p : players)
        if (p->m_sCharName == name) return p.get();
      return nullptr;
    };
    w.OnEachRing = [this](const std::string& a, const std::string& b, const std::string& i1, const std::string& i2) {
      rings.push_back({a, b, i1, i2});
    };
    SetSocialWorld(std::move(w));
    host.onGoto = [this](TPlayObject* p, const std::string& label) {
      ran.emplace_back(p ? p->m_sCharName : std::string(), label);
      if (onLabel) onLabel(p, label);
      if (vetoes.count(label)) p->SetStopFlag(true);
    };
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGroupMembersMax = 10;
      c.nLeaveGroupTime = 3;
      c.dwTryDealTime = 3000;
      c.dwDealOKTime = 1000;
      c.nDealLv = 1;
      c.nDealGoldTypeId = kGoldIdx;
    });
    clock.Advance(100000);
  }
  void TearDown() override {
    G_GroupMgr = nullptr;
    groups.reset();
    SetSocialWorld(TSocialWorld{});
    SetCreatureHintText(nullptr);
    players.clear();
    SetPlayerDirectory(nullptr);
    ItemHandTest::TearDown();
  }

  // A player of a job standing at (x, y), linked to the directory, with a
  // socket of its own.
  TPlayObject* Member(const std::string& name, int job = 0, int x = 10, int y = 10) {
    TPlayObject* p = Player(name, x, y);
    p->m_btJob = static_cast<std::uint8_t>(job);
    p->Abil().m_Abil.Level = 10;
    p->Abil().m_WAbil.Level = 10;
    p->Abil().m_WAbil.HP = p->Abil().m_WAbil.MaxHP = 100;
    p->m_SysVal[0] = 1;  // AllowGroup
    p->m_SysVal[kSysValBagSize] = 46;
    const int sock = 100 + static_cast<int>(socks.size());
    p->SetConnection(sock, 0, sock);
    socks[p] = sock;
    p->LinkDirectory();
    return p;
  }
  // A group made by `owner` holding the others as members.
  TGroup* Team(TPlayObject* owner, const std::vector<TPlayObject*>& others) {
    ClientCreateGroup(*owner);
    TGroup* g = GroupOf(*owner);
    EXPECT_NE(g, nullptr);
    if (!g) return nullptr;
    for (TPlayObject* o : others) g->JoinGroup(o->m_sUserID);
    return g;
  }
  // Client messages sent to one player.
  std::vector<TSentMsg> To(const TPlayObject* p, std::int32_t ident = -1) {
    std::vector<TSentMsg> out;
    const auto it = socks.find(p);
    if (it == socks.end()) return out;
    for (const std::string& f : gate.Frames()) {
      if (f.size() < sizeof(TMsgHeader)) continue;
      if (LoadHead<TMsgHeader>(f.data()).nSocket != it->second) continue;
      TSentMsg m;
      std::string_view body;
      if (!ReadClientMessage(f.data() + sizeof(TMsgHeader), f.size() - sizeof(TMsgHeader), m.head, body)) continue;
      if (ident >= 0 && m.head.Ident != ident) continue;
      m.body = DeCodeString(body);
      m.coded = std::string(body);
      out.push_back(std::move(m));
    }
    return out;
  }
  int Count(const TPlayObject* p, std::int32_t ident) { return static_cast<int>(To(p, ident).size()); }
  // The Recog codes of SM_GROUPINVITE_INFO a player got.
  std::vector<std::int64_t> Codes(const TPlayObject* p) {
    std::vector<std::int64_t> out;
    for (const TSentMsg& m : To(p, SM_GROUPINVITE_INFO)) out.push_back(m.head.Recog);
    return out;
  }
  // The texts of the system lines a player got.
  std::vector<std::string> LinesOf(const TPlayObject* p) {
    std::vector<std::string> out;
    for (const TSentMsg& m : To(p, SM_SYSMESSAGE)) {
      const nlohmann::json j = nlohmann::json::parse(m.body, nullptr, false);
      out.push_back(j.is_object() && j.contains("Msg") ? j["Msg"].get<std::string>() : m.body);
    }
    return out;
  }
  bool GotLine(const TPlayObject* p, const std::string& text) {
    for (const std::string& l : LinesOf(p))
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  int RanBy(const TPlayObject* p, const std::string& label) const {
    int n = 0;
    for (const auto& [who, l] : ran) n += who == p->m_sCharName && l == label;
    return n;
  }
  // Runs a client message through the player's dispatch.
  void Send(TPlayObject* p, std::int32_t ident, const std::string& body = {}, std::int64_t recog = 0) {
    TProcessMessage m;
    m.wIdent = ident;
    m.nParam1 = recog;
    m.sMsg = EncodeString(body);  // as the client codes it
    p->Operate(m);
  }
  void Pass() {
    clock.Advance(kGroupCheckMs + 1);
    groups->Execute(GetTickCount64());
  }

  TSPDMgr dir;
  std::unique_ptr<TGroupMgr> groups;
  std::map<const TPlayObject*, int> socks;
  std::vector<std::pair<std::string, std::string>> ran;
  std::function<void(TPlayObject*, const std::string&)> onLabel;
  struct Ring {
    std::string a, b, i1, i2;
  };
  std::vector<Ring> rings;
};

}  // namespace quarn::test
