#pragma once
// The spell effect tests' world: the magic test world with the message
// workers running (delayed messages reach their receivers), a real skill
// settings file in the test's directory and a recorded player side; the
// queued messages of a creature are read back whole.
#include <chrono>
#include <initializer_list>
#include <memory>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "MagicTestKit.h"
#include "SpellSideDouble.h"
#include "engine/DelayMsgThread.h"
#include "engine/MsgWorkers.h"
#include "foundation/Clock.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "support/DelayWorkers.h"

namespace quarn::test {

// One setting of one skill at the given levels, and a settings file of
// such entries (a file entry replaces every level of its setting).
inline std::string SkillEntry(int skill, int n, std::initializer_list<std::pair<int, int>> lv) {
  std::string s = R"({"SkillId":)" + std::to_string(skill) + R"(,"SCId":)" + std::to_string(n) + R"(,"LvValues":[)";
  for (auto [l, v] : lv) s += R"({"Level":)" + std::to_string(l) + R"(,"Value":)" + std::to_string(v) + "},";
  s.back() = ']';
  return s + "}";
}
inline std::string SkillFile(std::initializer_list<std::string> entries) {
  std::string s = R"({"SkillConfig":[)";
  for (const auto& e : entries) s += e + ",";
  s.back() = ']';
  return s + "}";
}

struct QueuedMsg {
  std::int32_t ident = 0;
  std::int64_t w = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  TBaseObject* sender = nullptr;
};

class SpellQueueTest : public MagicWorldTest {
 protected:
  static constexpr Tick kPastDelayMs = 1000;
  void SetUp() override {
    MagicWorldTest::SetUp();
    StartMsgWorkers();
    // the two poisons run in the buff table
    buffs.Add(POISON_DECHEALTH);
    buffs.Add(POISON_DAMAGEARMOR);
  }
  void TearDown() override {
    StopMsgWorkers();
    delete g_SkillCfgManager.exchange(nullptr);
    MagicWorldTest::TearDown();
  }
  // The skill settings read from a file holding `json` (empty: the defaults).
  // A file entry replaces every level of its setting.
  void Settings(const std::string& json = {}) {
    if (!json.empty()) dir.Write("SkillConfig.conf", json);
    delete g_SkillCfgManager.exchange(new TSkillCfgManager((dir / "SkillConfig.conf").string()));
  }
  // A skill learned at `level` over a definition of its own, both kept
  // for the test; the caller fills the definition's fields it needs.
  TUserMagic& LearnMagic(int id, int level) {
    auto m = std::make_unique<TMagic>();
    m->wMagicID = static_cast<std::uint16_t>(id);
    auto um = std::make_unique<TUserMagic>();
    um->MagicInfo = m.get();
    um->wMagIdx = static_cast<std::uint16_t>(id);
    um->btLevel = static_cast<std::uint8_t>(level);
    defs.push_back(std::move(m));
    learned.push_back(std::move(um));
    return *learned.back();
  }
  // f run on the map's world thread; its result.
  template <class F>
  auto OnMap(F f) {
    decltype(f()) r{};
    On(map, [&] { r = f(); });
    return r;
  }
  std::vector<std::unique_ptr<TMagic>> defs;
  std::vector<std::unique_ptr<TUserMagic>> learned;

  // What c's queue holds now.
  std::vector<QueuedMsg> Drain(Mover* c) {
    std::vector<QueuedMsg> out;
    On(map, [&] {
      TProcessMessage m;
      bool other = false;
      while (c->Msg().GetMessage(m, 1, other))
        out.push_back({m.wIdent, m.wParam, m.nParam1, m.nParam2, m.nParam3, m.nParam4, m.BaseObject});
    });
    return out;
  }
  // The messages of an ident c receives within a generous bound, waiting
  // for `count` of them: the test's clock passes the delay, and delayed
  // messages travel through their worker.
  std::vector<QueuedMsg> Await(Mover* c, std::int32_t ident, std::size_t count) {
    std::vector<QueuedMsg> got;
    clock.Advance(kPastDelayMs);
    for (int i = 0; i < 500 && got.size() < count; ++i) {
      for (const QueuedMsg& m : Drain(c))
        if (m.ident == ident) got.push_back(m);
      if (got.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
  }
  // No message of the ident reaches c: the clock passes every delay, the
  // workers hand over what they hold and the world thread delivers it.
  bool NothingArrives(Mover* c, std::int32_t ident) {
    clock.Advance(kPastDelayMs);
    if (!SettleDelayWorkers(5000)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const QueuedMsg& m : Drain(c))
      if (m.ident == ident) return false;
    return true;
  }
  SpellSideDouble side;
  ScopedBuffTable buffs;
};

}  // namespace quarn::test
