/*
 * Lets a damage test set the answers a hit depends on in plain maps and flags, and read afterwards
 * what the hit called. DamageTest creates the fighters and owns them; each Fighter owns a
 * FightBuff and may point to a HookPlayer supplied by the test, while FightWorld answers for the
 * spell engine. The fighter's recording overrides for health, effects and last hitter pass on to
 * the real creature code, whereas the buff table, the player side and the engine replace it. Buff
 * times do not run down here: a test sets them, and marks a buff as run out, by hand.
 */
#pragma once
// Doubles for the damage tests: a buff table with schedule values, a player
// side that records its script labels (and may act as a script), and a
// fighter that records what a hit showed.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CreatureMotionKit.h"
#include "foundation/ThreadPool.h"
#include "foundation/records/AbilityRecords.h"
#include "world/creature/CreatureWorld.h"

namespace quarn::test {

// A buff exists exactly while its id is in params. DelBuff removes only that entry and leaves
// runTime and over as they are.
class FightBuff : public ICreatureBuff {
 public:
  std::map<std::int32_t, TOtherParam> params;
  std::map<std::int32_t, std::int64_t> runTime;
  // Filled by the test alone; the time stored in runTime has no influence on it.
  std::set<std::int32_t> over;
  std::vector<std::int32_t> deleted;
  std::vector<std::pair<std::int32_t, std::int64_t>> added;
  std::vector<std::int32_t> triggers;
  void Run() override {}
  void DelBuff(std::int32_t id) override {
    deleted.push_back(id);
    params.erase(id);
  }
  // Answers true and logs the id even when no such buff was there.
  bool DelBuffEx(std::int32_t id, bool) override {
    DelBuff(id);
    return true;
  }
  bool FindBuff(std::int32_t id) const override { return params.count(id) != 0; }
  bool AddBuff(std::int32_t id, std::int64_t sec) override {
    added.emplace_back(id, sec);
    // The bare subscript creates a default entry, without which FindBuff would not see the buff.
    // Adding an id again keeps its parameters, unlike AddBuffParam, which overwrites them.
    params[id];
    runTime[id] = sec;
    return true;
  }
  bool AddBuffParam(std::int32_t id, std::int64_t sec, std::int32_t, const TOtherParam& p) override {
    added.emplace_back(id, sec);
    params[id] = p;
    runTime[id] = sec;
    return true;
  }
  // The pointer leads into the map itself, so writes through it change the stored buff. It
  // survives the adding of other buffs but not DelBuff for this id.
  TOtherParam* FindOtherParam(std::int32_t id) override {
    auto it = params.find(id);
    return it == params.end() ? nullptr : &it->second;
  }
  std::int64_t BuffRunTime(std::int32_t id) const override {
    auto it = runTime.find(id);
    return it == runTime.end() ? 0 : it->second;
  }
  bool BuffRunTimeOver(std::int32_t id) const override { return over.count(id) != 0; }
  void ActiveNextBuff(std::uint8_t kind, TBaseObject*) override { triggers.push_back(kind); }
};

// The script calls all end in Record, so labels holds them in one common order. As FuncNpcCall is
// overridden too, the calls list of FakePlayer stays empty.
class HookPlayer : public FakePlayer {
 public:
  std::vector<std::string> labels;  // label and its arguments joined by "|"
  bool lua = false;
  std::int64_t luaValue = 0;
  std::function<void(const std::string&)> script;  // runs with the label
  std::set<std::string> stopAt;
  TSuckDamageRec suck;
  bool hasSuck = false;
  std::map<std::pair<int, int>, std::int64_t> userPower;  // (skill, kind) -> power
  int damageItems = 0, hpmp = 0;
  bool group = false, spirit = false;
  std::uint8_t relevel = 0;
  TBaseObject* attackTarget = nullptr;
  TBaseObject* slaveLastHit = nullptr;
  std::string darling, upgradeName;
  std::int32_t weaponType = 0, weaponValue = 0;

  // Label "@a" with arguments "1" and "2" is stored as "@a|1|2", but the script gets the bare
  // "@a". Storing comes first, so labels that the script itself sets off are listed after the one
  // that started it.
  void Record(const std::string& l, const std::vector<std::string>& args) {
    std::string s = l;
    for (const auto& a : args) s += "|" + a;
    labels.push_back(s);
    if (script) script(l);
  }
  void FuncNpcCall(const std::string& l) override { Record(l, {}); }
  void FuncNpcCallArgs(const std::string& l, const std::vector<std::string>& a) override { Record(l, a); }
  // True tells the caller to stop. stopAt is matched against the label without its arguments, and
  // the call is recorded either way.
  bool FuncNpcCallByStop(const std::string& l, const std::vector<std::string>& a) override {
    Record(l, a);
    return stopAt.count(l) != 0;
  }
  bool IsLuaQF() const override { return lua; }
  std::int64_t FuncNpcCallResult(const std::string& l, const std::vector<std::string>& a, std::int64_t d) override {
    Record(l, a);
    // Without lua the caller gets its own default back, so its calculation goes on as if no script
    // had changed the value.
    return lua ? luaValue : d;
  }
  // A pair that the test did not enter gives 0; the third argument is not used as a fallback.
  std::int64_t GetUserMagicPower(std::int32_t s, std::int32_t k, std::int64_t) override {
    auto it = userPower.find({s, k});
    return it == userPower.end() ? 0 : it->second;
  }
  void DoDamageItems() override { ++damageItems; }
  void SetAttackTarget(TBaseObject* t) override { attackTarget = t; }
  void SetSlaveofLastHit(TBaseObject* s) override { slaveLastHit = s; }
  void SetDarlingpetName(const std::string& n) override { darling = n; }
  void SetSlaveupgradeName(const std::string& n) override { upgradeName = n; }
  // Hands out the member itself, so what a hit writes into the record can be read from suck
  // afterwards.
  TSuckDamageRec* SuckDamageRec() override { return hasSuck ? &suck : nullptr; }
  void HpMpChange() override { ++hpmp; }
  bool InOwnedGroup() const override { return group; }
  bool IsSpiritMode() const override { return spirit; }
  std::uint8_t ReLevel() const override { return relevel; }
  void GetWeaponLook(std::int64_t& id, std::int32_t& t, std::int32_t& v) override {
    id = 0;
    t = weaponType;
    v = weaponValue;
  }
  // Compares the whole joined text: "@a" does not match a call stored as "@a|1".
  bool Has(const std::string& s) const {
    for (const auto& l : labels)
      if (l == s) return true;
    return false;
  }
};

class Fighter : public TAnimalObject {
 public:
  explicit Fighter(const std::string& name, int type = CRET_MON, HookPlayer* player = nullptr) {
    m_sCharName = name;
    m_sUserID = name;
    m_nType = type;
    m_Player = player;
    m_wRaceServer = (type == CRET_PLAYER || type == CRET_HERO) ? 0 : 50;
    // A fighter is its own root owner until Own puts it under a master.
    m_rootOwner = this;
    Abil().m_WAbil.MaxHP = Abil().m_WAbil.HP = 100;
    auto b = std::make_unique<FightBuff>();
    // The raw pointer has to be taken before the move, which leaves b empty. The creature owns the
    // buff table from then on.
    buff = b.get();
    SetBuff(std::move(b));
  }
  FightBuff* buff;
  bool proper = true;
  std::vector<std::tuple<int, std::int64_t>> hp;
  std::vector<std::tuple<int, std::string, std::int64_t>> effs;
  std::vector<TThreadPool*> lastHiterOn;
  std::vector<std::int32_t> lastHiterHp;  // this creature's HP when it learnt its last hitter

  bool IsProperTarget(TBaseObject*) override { return proper; }
  void HealthSpellChanged(std::uint8_t t, std::int64_t v, std::int32_t f) override {
    // Type 0 is recorded even with a value of zero, the other types only with a real change. The
    // base call follows in both cases, so the filter affects the record alone.
    if (t == 0 || v != 0) hp.emplace_back(t, v);
    TBaseObject::HealthSpellChanged(t, v, f);
  }
  void SendAttackEff(std::uint8_t t, const std::string& id, std::int64_t p) override {
    effs.emplace_back(t, id, p);
    TBaseObject::SendAttackEff(t, id, p);
  }
  void SetLastHiter(TBaseObject* h) override {
    // Notes the pool whose worker runs this call, so a test can check on which thread the hitter
    // was set.
    lastHiterOn.push_back(TThreadPool::CurrentPool());
    TBaseObject::SetLastHiter(h);
  }
  // The root is copied at the time of the call, so chains must be built from the top. With a under
  // hum first and then b under a, b's root is hum; the other way round b would keep a.
  void Own(Fighter* master) {
    m_Master = master;
    m_rootOwner = master->m_rootOwner ? master->m_rootOwner : master;
  }
  using TBaseObject::CheckPKStatus;
  using TBaseObject::ClearLastHiter;
  using TBaseObject::ProcSkillAddHP;
};

// A spell engine that answers the skill look-ups of one test.
class FightWorld : public TestCreatureWorld {
 public:
  std::map<std::int32_t, TCombatMagic> magics;
  std::map<std::string, TSkillDecACDunInfo> rules;
  std::int64_t bubbleLeft = -1;  // -1: the shield lets everything through
  int thorns = 0, curse = 0, poisonVals = 0;
  // On a miss m is left untouched, and the false result is what tells the caller not to use it.
  bool FindMagic(std::int32_t id, TCombatMagic& m) override {
    auto it = magics.find(id);
    if (it == magics.end()) return false;
    m = it->second;
    return true;
  }
  bool SkillDecAcDun(const std::string& n, TSkillDecACDunInfo& r) override {
    auto it = rules.find(n);
    if (it == rules.end()) return false;
    r = it->second;
    return true;
  }
  // With bubbleLeft at 30 a hit of 80 comes out as 30; at 0 the shield swallows it whole.
  std::int64_t DamageBubbleDefence(TBaseObject*, std::int64_t d) override { return bubbleLeft < 0 ? d : bubbleLeft; }
  std::int64_t RingMagicProtect(TBaseObject*, TBaseObject*, std::int64_t d) override { return d; }
  void ClacThrunderThornsDmg(TBaseObject*, TBaseObject*) override { ++thorns; }
  std::int64_t ClacFlowerTranWoodDmg(TBaseObject*, TBaseObject*, std::int64_t) override { return 0; }
  void MakePosionVal(TBaseObject*, TBaseObject*, std::int64_t, std::int32_t) override { ++poisonVals; }
  void ClacCurseDoll(TBaseObject*, TBaseObject*, std::int64_t) override { ++curse; }
  std::int32_t ExtraHeal(TBaseObject*) override { return 50; }
};

// Registry, liveness, a clock, the spell engine and a fixed seed.
class DamageTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    // The fixed seed makes the random draws of a hit the same in each run, so exact damage values
    // can be expected.
    GameRandomize(11);
  }
  void TearDown() override {
    // The fighters must go before the base class removes the liveness hooks and frees the ident
    // registry. Left to the member's destructor, they would outlive both.
    list.clear();
    CreatureTest::TearDown();
  }
  // The list owns the fighter. The returned pointer stays valid when more are made, since growing
  // the vector moves only the owning pointers.
  Fighter* Make(const std::string& name, int type = CRET_MON, HookPlayer* player = nullptr) {
    list.push_back(std::make_unique<Fighter>(name, type, player));
    return list.back().get();
  }
  FightWorld world;
  std::vector<std::unique_ptr<Fighter>> list;
};

}  // namespace quarn::test
