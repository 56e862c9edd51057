#pragma once
// A fixture for the spells that only queue messages: real maps, creatures
// and queues, the delayed-message workers on the test's clock, the skill
// settings read from a SkillConfig.conf the test writes (through the
// magic services, which also install the creature core's spell services),
// and the queued messages read back with the delay after which each one
// arrived. Routines are called from the test's thread, as the cast tests
// do; area messages then travel through the sender's own queue.
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MagicTestKit.h"
#include "engine/DelayMsgThread.h"
#include "engine/MsgWorkers.h"
#include "engine/startup/Placeholders.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/MagicRecords.h"
#include "magic/MagicServices.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "magic/spell/MagicManager.h"
#include "world/creature/CombatCommon.h"

namespace quarn::test {

// One queued message: receiver, ident, parameters, sender and the delay
// in ms after which it arrived (-1: at once, without the delay worker).
struct Queued {
  std::string to;
  std::int32_t ident = 0;
  std::int64_t w = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  std::string from;
  std::int32_t delay = -1;
  std::string s;
  bool operator==(const Queued& o) const {
    return to == o.to && ident == o.ident && w == o.w && p1 == o.p1 && p2 == o.p2 && p3 == o.p3 && p4 == o.p4 &&
           from == o.from && delay == o.delay && s == o.s;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Queued& q) {
  return os << "{\"" << q.to << "\", " << q.ident << ", " << q.w << ", " << q.p1 << ", " << q.p2 << ", " << q.p3
            << ", " << q.p4 << ", \"" << q.from << "\", " << q.delay << (q.s.empty() ? "" : ", \"" + q.s + "\"")
            << "}";
}

inline std::int64_t XY(std::int32_t x, std::int32_t y) {
  return (static_cast<std::int64_t>(x) & 0xFFFF) | ((static_cast<std::int64_t>(y) & 0xFFFF) << 16);
}

class SpellGoldenTest : public MagicWorldTest {
 protected:
  void SetUp() override {
    MagicWorldTest::SetUp();
    StartMsgWorkers();
    m_oldDir = GetProgramDir();
    SetProgramDir(dir.path());
    WriteSkillConfig(R"({"SkillConfig":[]})");
  }
  void TearDown() override {
    StopMsgWorkers();
    if (m_services) m_services->Free("g_SkillCfgManager");
    m_services.reset();
    SetProgramDir(m_oldDir);
    MagicWorldTest::TearDown();
  }

  // Writes SkillConfig.conf and (re)loads the store from it.
  void WriteSkillConfig(const std::string& json) {
    if (m_services) m_services->Free("g_SkillCfgManager");
    dir.Write("SkillConfig.conf", json);
    m_services = MakeMagicServices(MakePlaceholderOther());
    m_services->Create("g_SkillCfgManager");
  }
  // A settings file text of (skill, setting, level) = value entries.
  static std::string SkillJson(const std::vector<std::array<int, 4>>& v) {
    std::string s = R"({"SkillConfig":[)";
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) s += ",";
      s += R"({"SkillId":)" + std::to_string(v[i][0]) + R"(,"SCId":)" + std::to_string(v[i][1]) +
           R"(,"LvValues":[{"Level":)" + std::to_string(v[i][2]) + R"(,"Value":)" + std::to_string(v[i][3]) + "}]}";
    }
    return s + "]}";
  }

  // A creature on `e` (the test map by default) with level and magic attack.
  SpellMover* Cret(const std::string& name, int x, int y, int type = CRET_MON, MovePlayer* player = nullptr,
                   int level = 30, TEnvirnoment* e = nullptr) {
    TEnvirnoment* keep = map;
    if (e) map = e;
    SpellMover* m = Actor(name, x, y, type, player);
    map = keep;
    m->Abil().m_Abil.Level = static_cast<std::uint16_t>(level);
    m_cast.push_back(m);
    return m;
  }
  static std::int64_t A(const TBaseObject* b) { return combat::CretArg(b); }

  // A learned skill of magic id `id` at level L whose definition adds no
  // power of its own (the rolls then give the caster's MC exactly).
  TUserMagic& Skill(std::int32_t id, std::uint8_t L) {
    auto def = std::make_unique<TMagic>();
    def->wMagicID = static_cast<std::uint16_t>(id);
    def->sMagicName = "magic" + std::to_string(id);
    m_defs.push_back(std::move(def));
    auto um = std::make_unique<TUserMagic>();
    um->MagicInfo = m_defs.back().get();
    um->wMagIdx = static_cast<std::uint16_t>(id);
    um->btLevel = L;
    m_skills.push_back(std::move(um));
    return *m_skills.back();
  }

  // Everything queued to the fixture's creatures from now on, each with
  // the delay after which it arrived; the test clock walks through the
  // delays of `golden` and waits (bounded) for what is due at each.
  std::vector<Queued> Collect(const std::vector<Queued>& golden) {
    std::vector<Queued> got;
    std::size_t immediate = 0;
    std::set<std::int32_t> steps;
    for (const Queued& g : golden) {
      if (g.delay < 0) ++immediate;
      else steps.insert(g.delay);
    }
    Drain(got, -1);
    // a message is due once the clock is past its due time: each step
    // stands 1 ms after its delay
    std::int32_t at = -1;
    for (std::int32_t t : steps) {
      clock.Advance(static_cast<Tick>(t - at));
      at = t;
      WakeWorkers();
      std::size_t want = immediate;
      for (const Queued& g : golden)
        if (g.delay >= 0 && g.delay <= t) ++want;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (true) {
        Drain(got, t);
        if (got.size() >= want || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        WakeWorkers();
      }
    }
    // nothing more may come: let everything still held fall due
    clock.Advance(kLateMs);
    WakeWorkers();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {
      Drain(got, kLateMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Drain(got, kLateMs);
    // receivers' delayed messages travel through different workers: order
    // by delay, then by receiver (fixture order), each receiver's own
    // messages as they arrived
    auto rank = [this](const std::string& who) {
      for (std::size_t i = 0; i < m_cast.size(); ++i)
        if (m_cast[i]->m_sUserID == who) return i;
      return m_cast.size();
    };
    std::stable_sort(got.begin(), got.end(), [&](const Queued& a, const Queued& b) {
      return a.delay != b.delay ? a.delay < b.delay : rank(a.to) < rank(b.to);
    });
    return got;
  }

  static constexpr std::int32_t kLateMs = 5000;
  TMagicManager mm;
  std::vector<SpellMover*> m_cast;

 private:
  // The workers rest by real time; under the test's clock they look again
  // when woken.
  void WakeWorkers() {
    for (std::size_t i = 0; i < kDelayMsgThreadCount; ++i)
      if (TDelayMsgThread* w = DelayMsgThreadAt(i)) w->Wake();
    for (SpellMover* c : m_cast)
      if (c->m_PEnvir) ThreadOf(c->m_PEnvir).Wake();
  }
  void Drain(std::vector<Queued>& out, std::int32_t delay) {
    for (SpellMover* c : m_cast) {
      TEnvirnoment* e = c->m_PEnvir ? c->m_PEnvir : map;
      On(e, [&] {
        TProcessMessage m;
        bool other = false;
        while (c->Msg().GetMessage(m, 1, other)) {
          if (m.wIdent == RM_THR_REFMSG) {
            auto* pm = reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(m.nParam1));
            out.push_back(Of(c, *pm, delay));
            delete pm;
          } else {
            out.push_back(Of(c, m, delay));
          }
        }
      });
    }
  }
  Queued Of(SpellMover* c, const TProcessMessage& m, std::int32_t delay) {
    std::string from;
    for (SpellMover* o : m_cast)
      if (o == m.BaseObject) from = o->m_sUserID;
    // the attack effect's coded record is the creature core's (its tests read it)
    std::string text = m.wIdent == RM_DAMAGE ? std::string() : m.sMsg;
    return {c->m_sUserID, m.wIdent, m.wParam, m.nParam1, m.nParam2, m.nParam3, m.nParam4, from, delay, text};
  }
  std::filesystem::path m_oldDir;
  std::unique_ptr<IOtherServices> m_services;
  std::vector<std::unique_ptr<TMagic>> m_defs;
  std::vector<std::unique_ptr<TUserMagic>> m_skills;
};

}  // namespace quarn::test

namespace quarn::test {

// Compares a collected list with its golden list, printing both in the
// golden list's own notation on a mismatch.
inline void ExpectGolden(const std::vector<Queued>& got, const std::vector<Queued>& golden, const char* what) {
  if (got == golden) return;
  std::ostringstream os;
  os << what << "\n  got:\n";
  for (const Queued& q : got) os << "    " << q << ",\n";
  os << "  golden:\n";
  for (const Queued& q : golden) os << "    " << q << ",\n";
  ADD_FAILURE() << os.str();
}

}  // namespace quarn::test
