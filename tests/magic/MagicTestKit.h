#pragma once
// A small world for the spell and buff tests: real maps on a real world
// thread, creatures with a real buff table, a player side that records
// its labels, and the area messages a creature sent read back from its
// own queue (sent from the test's thread, they travel there first).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/records/BuffRecords.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/buff/Buff.h"
#include "support/QueuedMsgs.h"
#include "world/CreatureMotionKit.h"

namespace quarn::test {

class SpellPlayer : public MovePlayer {
 public:
  std::map<std::string, std::int64_t> results;  // label -> result
  std::map<std::int32_t, std::int64_t> sysVals;
  std::map<std::int32_t, TParamInfo> effects;
  std::int32_t trained = 0, trainCalls = 0;
  bool levelUp = false, sendLevel = false;
  double leup = 1.0;
  std::function<void(const std::string&)> onLabel;
  std::int64_t FuncNpcCallResult(const std::string& l, const std::vector<std::string>& args,
                                 std::int64_t def) override {
    FuncNpcCallArgs(l, args);
    if (onLabel) onLabel(l);
    auto it = results.find(l);
    return it == results.end() ? def : it->second;
  }
  void FuncNpcCallArgs(const std::string& l, const std::vector<std::string>& args) override {
    MovePlayer::FuncNpcCallArgs(l, args);
    if (onLabel) onLabel(l);
  }
  const TParamInfo* MagicArrEffect(std::int32_t id) const override {
    auto it = effects.find(id);
    return it == effects.end() ? nullptr : &it->second;
  }
  std::int32_t GetMagicEffect(std::int32_t id) override {
    auto it = effects.find(id);
    return it == effects.end() ? id : it->second.nParam1;
  }
  double GetMagicLevelUpValue(const TUserMagic*) override { return leup; }
  void TrainSkill(TUserMagic* um, std::int32_t n) override {
    ++trainCalls;
    trained += n;
    um->nTranPoint += n;
  }
  bool CheckMagicLevelup(TUserMagic*) override { return levelUp; }
  bool SendMagicLevelup(TUserMagic*) override { return sendLevel; }
  std::map<std::pair<std::int32_t, std::int32_t>, std::int64_t> magicPower;  // (skill, kind) -> flat power
  std::int64_t GetUserMagicPower(std::int32_t s, std::int32_t k, std::int64_t) override {
    auto it = magicPower.find({s, k});
    return it == magicPower.end() ? 0 : it->second;
  }
  std::int64_t GetSysVal(std::int32_t i) const override {
    auto it = sysVals.find(i);
    return it == sysVals.end() ? 0 : it->second;
  }
  void ChangeSysVar(std::int32_t i, std::int64_t v) override { sysVals[i] = v; }
  std::map<std::int32_t, std::uint8_t> learnedLv;  // magic id -> level of the learned skills
  bool LearnedMagicLevel(std::int32_t id, std::uint8_t& lv) const override {
    auto it = learnedLv.find(id);
    if (it == learnedLv.end()) return false;
    lv = it->second;
    return true;
  }
  std::uint64_t angleTick = 0;
  std::uint64_t AngleTick() const override { return angleTick; }
  void SetAngleTick(std::uint64_t t) override { angleTick = t; }
  int saves = 0;
  void SetSaveVar(const std::string& n, const std::string& v) override {
    ++saves;
    FakePlayer::SetSaveVar(n, v);
  }
};

// A creature that keeps its last hitter (the damage code's part).
class SpellMover : public Mover {
 public:
  using Mover::Mover;
  std::vector<TBaseObject*> hitters;
  void SetLastHiter(TBaseObject* h) override {
    m_LastHiter = h;
    hitters.push_back(h);
  }
};

// Publishes a buff table for one test.
class ScopedBuffTable {
 public:
  ScopedBuffTable() : m_table(std::make_shared<TBuffConfigTable>()) {}
  ~ScopedBuffTable() { SetBuffConfigList(nullptr); }
  TBuffInfo& Add(std::int32_t id) {
    auto info = std::make_shared<TBuffInfo>();
    info->iBuffId = id;
    info->sName = "buff" + std::to_string(id);
    info->iMaxOverLap = 1;
    info->bSendToClient = true;
    m_edit[id] = info;
    (*m_table)[id] = info;
    SetBuffConfigList(m_table);
    return *info;
  }

 private:
  std::shared_ptr<TBuffConfigTable> m_table;
  std::map<std::int32_t, std::shared_ptr<TBuffInfo>> m_edit;
};

class MagicWorldTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    CreateDelayFreeList();
    map = AddOpenMap("0", 60, 60);
  }
  void TearDown() override {
    MoveWorldTest::TearDown();
    DestroyDelayFreeList();
  }
  // A creature with a real buff table.
  SpellMover* Actor(const std::string& name, int x, int y, int type = CRET_MON, MovePlayer* player = nullptr) {
    cretList.push_back(std::make_unique<SpellMover>(name, type, static_cast<MovePlayer*>(player)));
    auto* m = static_cast<SpellMover*>(cretList.back().get());
    m->m_sUserID = name;
    m->SetBuff(std::make_unique<TBuff>(m));
    On(map, [&] {
      m->m_PEnvir = map;
      m->m_sMapName = map->sMapName;
      m->m_nCurrX = x;
      m->m_nCurrY = y;
      map->AddToMap(x, y, OS_MOVINGOBJECT, m);
      m->SearchViewRangeNew();
    });
    return m;
  }
  static TBuff& B(Mover* m) { return *static_cast<TBuff*>(m->Buff()); }
  // The area messages (and own messages) c was sent, oldest first.
  std::vector<AreaMsg> Sent(Mover* c) {
    std::vector<AreaMsg> out;
    On(map, [&] { out = DrainQueue(c); });
    return out;
  }
  TEnvirnoment* map = nullptr;
};

}  // namespace quarn::test
