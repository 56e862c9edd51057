// The hero's attacks with real objects: joint attacks by job pair, the
// warrior's moves and blow choice, the wizard's and Taoist's spells, amulets
// and hints. Casts, joint skills, script labels and blows are recorded by
// the hero's seams; draws are scripted where they decide.
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "companions/HeroKit.h"
#include "companions/hero/HeroAttackParts.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

// Any skill id has a definition (MakeUserMagic needs one).
const TMagic* AttackKitMagic(std::int32_t id) {
  // The definitions live as long as the process, and a std::map keeps its nodes in place, so a
  // pointer handed out for one id stays valid when later ids are added. The lock covers lookup and
  // insertion; an entry is not changed after it has been stored, so callers can read it without
  // the lock.
  static std::map<std::int32_t, TMagic> defs;
  static std::mutex mu;
  std::lock_guard<std::mutex> g(mu);
  auto it = defs.find(id);
  if (it == defs.end()) {
    TMagic m;
    m.wMagicID = static_cast<std::uint16_t>(id);
    m.sMagicName = "skill" + std::to_string(id);
    m.btTrainLv = 3;
    m.wSpell = 1;
    m.MaxTrain[0] = 1000;
    it = defs.emplace(id, m).first;
  }
  return &it->second;
}

// The decision code of THeroObject runs unchanged here, while what it would send into the world
// ends in vectors. These keep growing until a test clears them, so a test that attacks several
// times either counts on from the earlier calls or clears them first.
class AttackHero final : public THeroObject {
 public:
  struct Cast {
    std::int32_t id;
    TBaseObject* caster;
    TBaseObject* target;
  };
  // The attempt is recorded before the result is given, so a cast that fails through castResult
  // still counts in casts.
  bool HeroCast(std::int32_t id, TBaseObject* target) override {
    casts.push_back({id, this, target});
    return castResult;
  }
  // A cast at a cell has no target: the record holds nullptr and the cell goes to cellX and cellY,
  // where the latest call replaces the one before.
  bool HeroCastAt(std::int32_t id, std::int32_t x, std::int32_t y) override {
    casts.push_back({id, this, nullptr});
    cellX = x;
    cellY = y;
    return castResult;
  }
  // castResult decides only the hero's half of a joint attack; the owner's half succeeds unless
  // throwOnJoint is set. With one flag a test can therefore fail the hero alone.
  bool JointCast(std::int32_t id, TBaseObject* caster, TUserMagic&, TBaseObject* target) override {
    casts.push_back({id, caster, target});
    // Read during the cast, because a raised DC exists only for that time. The push stands before
    // the throw, so the values can still be checked after an exception.
    dcSeen.push_back({uAbil->m_Abil.DC2, caster->uAbil->m_Abil.DC1});
    if (throwOnJoint) throw std::runtime_error("cast failed badly");
    return caster == this ? castResult : true;
  }
  bool HeroScriptCall(TPlayObject&, const std::string& label, bool byStop) override {
    labels.push_back(label);
    // Only a call made with byStop can be stopped. The same label called without it is recorded
    // and answered with false.
    return byStop && label == stopLabel;
  }
  void JointShow(TBaseObject& from, std::int32_t eff, const std::string& text) override {
    shows.push_back({&from, eff, text});
  }
  // No damage is dealt and the target is not touched. The hero does turn, as later decisions read
  // its direction, and the target may be nullptr for a blow without a fixed one.
  bool AttackDir(TBaseObject* target, std::int32_t mode, std::uint8_t dir) override {
    blows.push_back({target, mode, dir});
    m_btDirection = dir;
    return true;
  }
  // The wearing of the hero's item handling, when a test stands in for it:
  // the bag item moves to the slot.
  bool ClientTakeOnItems(std::int32_t where, std::string mk) override {
    if (!wearDouble) return THeroObject::ClientTakeOnItems(where, mk);
    std::unique_ptr<TUserItem> it = Bagt().DelItem1(mk, std::string("test"));
    if (!it) return false;
    // The move destroys whatever the slot held before; nothing goes back to the bag.
    Bodyt().Getpm_UseItems()[where] = std::move(it);
    return true;
  }
  bool wearDouble = false;
  std::vector<Cast> casts;
  std::vector<std::pair<std::int64_t, std::int64_t>> dcSeen;  // hero DC2, caster DC1
  std::vector<std::string> labels;
  std::vector<std::tuple<TBaseObject*, std::int32_t, std::string>> shows;
  std::vector<std::tuple<TBaseObject*, std::int32_t, std::uint8_t>> blows;
  std::string stopLabel;
  bool castResult = true, throwOnJoint = false;
  std::int32_t cellX = 0, cellY = 0;
};

// Puts an AttackHero in the place of the base fixture's hero, beside the same owner and on the
// same map. The tests then set job, skills and target, script the draws where needed, move the
// clock and call AttackTarget, and read the outcome from the recorder's vectors.
class HeroAttackTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    SetPlayerMagicLookup(&AttackKitMagic);
    // The base hero only leaves the map, which frees its cell. The object stays in use: Wear fills
    // its slots, and tests swap the item over to the new hero.
    map->DeleteFromMap(hero->m_nCurrX, hero->m_nCurrY, OS_MOVINGOBJECT, hero);
    auto h = std::make_unique<AttackHero>();
    // The raw pointer is taken before the move, since players owns the object from then on and h
    // is empty.
    a = h.get();
    players.push_back(std::move(h));
    a->m_sCharName = "HeroB";
    a->m_PEnvir = map.get();
    a->m_sMapName = "T";
    // Place works on the object's own map, so m_PEnvir has to be set before this call. Target
    // positions in the tests are chosen relative to this cell, (28, 30).
    Place(a, 28, 30);
    // Both ability records get the level. Tests of level rules later lower m_Abil alone, and that
    // is enough to change the hero's choice.
    a->Abil().m_Abil.Level = a->Abil().m_WAbil.Level = 30;
    a->Abil().m_WAbil.HP = a->Abil().m_WAbil.MaxHP = 1000;
    a->Abil().m_WAbil.MP = a->Abil().m_WAbil.MaxMP = 1000;
    a->Abil().m_Abil.MP = 1000;
    a->Abil().m_WAbil.MaxWearWeight = a->Abil().m_WAbil.MaxHandWeight = 100;
    a->m_Master = master;
    a->m_MasterUserID = master->m_sUserID;
    // With intervals of 100 ms, the steps of 200 or 1000 ms between two calls in the tests are
    // long enough for the next action to be due.
    a->m_dwHitIntervalTime = a->m_dwMagicHitIntervalTime = 100;
    a->m_nNextHitTime = 100;
    master->m_HeroObject = a;
    // Puts 100 seconds between the set-up and the test, so an interval counted from the set-up has
    // run out before the first attack.
    clock.Advance(100000);
  }
  void TearDown() override {
    // The installed callback captures this fixture. It has to go before the fixture does, or a
    // later draw would call into a destroyed object.
    SetGameRandomDraws({});
    HeroTest::TearDown();
  }
  // Moves an object with no check of the new cell, so several can share one. The removal needs the
  // old coordinates and so comes before they are overwritten. The object must already have a map,
  // because the adding uses it in every case.
  void Place(TBaseObject* o, int x, int y) {
    if (o->m_PEnvir) o->m_PEnvir->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o);
    o->m_nCurrX = x;
    o->m_nCurrY = y;
    o->m_PEnvir->AddToMap(x, y, OS_MOVINGOBJECT, o, 0);
  }
  // Appends without looking for an entry of the same id, which is why tests that loop over cases
  // empty m_MagicList first.
  void LearnA(int id, int level = 0) {
    TSaveUserMagic m;
    m.wMagIdx = static_cast<std::uint16_t>(id);
    m.btLevel = static_cast<std::uint8_t>(level);
    a->m_MagicList.push_back(m);
  }
  // Scripted draws by range: the queued answers of Random(n) in turn, the
  // generator once they run out.
  void Draws(std::map<std::int32_t, std::deque<std::int32_t>> d) {
    // Replaces the whole table: answers left over from an earlier call are dropped, while seen
    // keeps its entries.
    draws = std::move(d);
    SetGameRandomDraws([this](std::int32_t n) -> std::int32_t {
      // The bound is noted whether or not an answer is scripted, so a test can check which odds
      // were used without fixing the result.
      seen.push_back(n);
      auto it = draws.find(n);
      // A result of -1 hands the draw back to the generator. It cannot be mistaken for a scripted
      // answer, as those start at 0.
      if (it == draws.end() || it->second.empty()) return -1;
      const std::int32_t v = it->second.front();
      it->second.pop_front();
      return v;
    });
  }
  // Joint readiness, the setting on, the owner and hero on one target.
  TBaseObject* ReadyJoint(int heroJob, int ownerJob) {
    // Each call adds one more monster at (30, 30) and puts the owner back at (30, 28), so a test
    // that wants another distance has to move the owner afterwards. The hero is not moved: from
    // (28, 30) it stands two cells left of the target, as far as the owner stands above it.
    g_DataConfig.Modify([](TGameConfig& g) { g.boAllowJointAttack = true; });
    a->m_btJob = static_cast<std::uint8_t>(heroJob);
    master->m_btJob = static_cast<std::uint8_t>(ownerJob);
    a->m_boJointAttackReady = a->m_boEnergyMax = true;
    a->m_nMinEnergyPower = a->m_nMaxEnergyPower = 200;
    TBaseObject* t = Mob(30, 30);
    Place(master, 30, 28);
    a->m_btDirection = DR_RIGHT;
    master->m_btDirection = DR_DOWN;
    a->SetTargetCreat(t);
    master->SetTargetCreat(t);
    return t;
  }

  AttackHero* a = nullptr;
  std::map<std::int32_t, std::deque<std::int32_t>> draws;
  std::vector<std::int32_t> seen;
};

// ---- joint attacks --------------------------------------------------------------------------------

struct JointCase {
  const char* name;
  int heroJob, ownerJob, skill;
  // The order matters only where both cast. In a row with one caster, ownerCastsFirst changes
  // nothing.
  bool ownerCastsFirst, heroCasts, ownerCasts;
  int effHero, effOwner;
  bool ownerShownFirst;
};

class HeroJointTest : public HeroAttackTest, public ::testing::WithParamInterface<JointCase> {};

TEST_P(HeroJointTest, OneRowPerJobPair) {
  const JointCase& c = GetParam();
  TBaseObject* t = ReadyJoint(c.heroJob, c.ownerJob);
  LearnA(c.skill);
  EXPECT_TRUE(a->AttackTarget());
  // The casters in order.
  std::vector<TBaseObject*> want;
  // The owner is added at one of two places and so at most once. For wiz_wiz the list is owner,
  // hero; for warr_warr it is hero, owner; for wiz_warr it holds the owner alone, since the
  // warrior of that pair casts.
  if (c.ownerCastsFirst && c.ownerCasts) want.push_back(master);
  if (c.heroCasts) want.push_back(a);
  if (!c.ownerCastsFirst && c.ownerCasts) want.push_back(master);
  ASSERT_EQ(a->casts.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(a->casts[i].id, c.skill);
    EXPECT_EQ(a->casts[i].caster, want[i]) << "cast " << i;
  }
  // Both shows, in order, with "id#id".
  ASSERT_EQ(a->shows.size(), 2u);
  TBaseObject* first = c.ownerShownFirst ? static_cast<TBaseObject*>(master) : a;
  TBaseObject* second = c.ownerShownFirst ? static_cast<TBaseObject*>(a) : master;
  EXPECT_EQ(std::get<0>(a->shows[0]), first);
  EXPECT_EQ(std::get<0>(a->shows[1]), second);
  // The effect belongs to the one who shows it, not to the position. In warr_tao the owner comes
  // first, so the first show must carry 6110 and the second 6112.
  EXPECT_EQ(std::get<1>(a->shows[0]), c.ownerShownFirst ? c.effOwner : c.effHero);
  EXPECT_EQ(std::get<1>(a->shows[1]), c.ownerShownFirst ? c.effHero : c.effOwner);
  EXPECT_EQ(std::get<2>(a->shows[0]), first->m_sUserID + "#" + t->m_sUserID);
  // The labels: self-function first, then the hooks of a monster target.
  const std::string n = std::to_string(c.skill);
  EXPECT_EQ(a->labels, (std::vector<std::string>{"@MagSelfFunc" + n, "@MagTagFunc" + n, "@MagMonFunc" + n}));
  // The energy is spent and the master told.
  EXPECT_FALSE(a->m_boJointAttackReady);
  EXPECT_FALSE(a->m_boEnergyMax);
  EXPECT_EQ(a->m_nMinEnergyPower, 0);
  EXPECT_FALSE(Got(SM_HEROENERGYVALUE).empty());
  EXPECT_EQ(a->m_nTargetX, -1) << "a true result drops the walk target";
}

// A pair has the same skill whichever of the two is the hero, and the effects go by role rather
// than by job: warr_wiz and wiz_warr both use 62 with 6211 for the hero and 6210 for the owner.
// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, HeroJointTest,
    ::testing::Values(JointCase{"warr_warr", 0, 0, 60, false, true, true, 6010, 6010, false},
                      JointCase{"warr_wiz", 0, 1, 62, false, true, false, 6211, 6210, false},
                      JointCase{"warr_tao", 0, 2, 61, false, true, false, 6112, 6110, true},
                      JointCase{"wiz_wiz", 1, 1, 65, true, true, true, 6511, 6511, false},
                      JointCase{"wiz_tao", 1, 2, 64, true, true, true, 6411, 6412, false},
                      JointCase{"wiz_warr", 1, 0, 62, false, false, true, 6211, 6210, false},
                      JointCase{"tao_wiz", 2, 1, 64, true, true, true, 6411, 6412, false},
                      JointCase{"tao_tao", 2, 2, 63, true, true, true, 6312, 6312, true},
                      JointCase{"tao_warr", 2, 0, 61, false, false, true, 6112, 6110, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroAttackTest, JointAttackNeedsTheSettingReadinessAndAGapOf200Ms) {
  ReadyJoint(1, 1);
  LearnA(65);
  g_DataConfig.Modify([](TGameConfig& g) { g.boAllowJointAttack = false; });
  a->AttackTarget();
  EXPECT_TRUE(a->shows.empty());
  EXPECT_TRUE(a->m_boJointAttackReady);
  // On, but the owner stands too far for the row: the stamp is set anyway.
  g_DataConfig.Modify([](TGameConfig& g) { g.boAllowJointAttack = true; g.nMagicAttackRage = 12; });
  // Ten cells above the target, which stays at (30, 30).
  Place(master, 30, 20);
  const Tick before = GetTickCount64();
  a->AttackTarget();
  EXPECT_TRUE(a->shows.empty());
  EXPECT_EQ(a->m_dwJointHitTick, before);
  // In reach again within 200 ms: still none; after 201 ms: made.
  Place(master, 30, 28);
  clock.Advance(200);
  a->casts.clear();
  a->AttackTarget();
  EXPECT_TRUE(a->shows.empty());
  // This also shows that the refused attempt at 200 ms left the stamp alone. Had it been renewed,
  // only 1 ms would have passed here and the attack would be refused again.
  clock.Advance(1);
  a->AttackTarget();
  EXPECT_EQ(a->shows.size(), 2u);
}

TEST_F(HeroAttackTest, WithinNineAndCloserThanNine) {
  // The setting lies above the distances used here, 8 to 10 cells, so that the limit of the joint
  // row itself decides.
  g_DataConfig.Modify([](TGameConfig& g) { g.nMagicAttackRage = 12; });
  struct Case {
    int heroJob, ownerJob, skill, ownerY;
    bool made;
  } cases[] = {
      {1, 2, 64, 21, true},   // wizard: within 9 (9 cells)
      {1, 2, 64, 20, false},  // 10 cells
      {2, 1, 64, 21, false},  // Taoist: closer than 9, not at 9
      {2, 1, 64, 22, true},   // 8 cells
  };
  for (const Case& c : cases) {
    ReadyJoint(c.heroJob, c.ownerJob);
    g_DataConfig.Modify([](TGameConfig& g) { g.nMagicAttackRage = 12; });
    a->m_MagicList.clear();
    LearnA(c.skill);
    Place(master, 30, c.ownerY);
    a->shows.clear();
    // Takes each case past the 200 ms gap that the attempt of the case before has started.
    clock.Advance(1000);
    a->AttackTarget();
    EXPECT_EQ(!a->shows.empty(), c.made) << "job " << c.heroJob << " owner at y " << c.ownerY;
  }
}

TEST_F(HeroAttackTest, AStoppingSelfFunctionKeepsTheEnergyAndTheRoutineGoesOn) {
  TBaseObject* t = ReadyJoint(0, 0);
  LearnA(60);
  Place(t, 29, 30);  // adjacent to the hero
  // HeroScriptCall answers true for this label when it is asked with byStop. The joint attack then
  // ends before a cast, a show or the spending of energy, yet AttackTarget still goes on to the
  // warrior's own moves.
  a->stopLabel = "@MagSelfFunc60";
  EXPECT_TRUE(a->AttackTarget());
  EXPECT_TRUE(a->m_boJointAttackReady);
  EXPECT_TRUE(a->m_boEnergyMax);
  EXPECT_TRUE(a->shows.empty());
  ASSERT_EQ(a->blows.size(), 1u) << "an ordinary blow instead";
  EXPECT_EQ(std::get<1>(a->blows[0]), 0);
}

TEST_F(HeroAttackTest, AFailedHeroCastOfTheTaoistRowsRunsNoHookAndNoTraining) {
  ReadyJoint(2, 2);
  LearnA(63);
  // The owner's cast still succeeds in this row, so the false result of AttackTarget comes from
  // the hero's cast alone.
  a->castResult = false;
  EXPECT_FALSE(a->AttackTarget());
  EXPECT_EQ(a->labels, (std::vector<std::string>{"@MagSelfFunc63"}));
  EXPECT_EQ(a->FindLearnedMagic(63)->nTranPoint, 0);
  EXPECT_FALSE(a->m_boJointAttackReady) << "the energy is spent all the same";
}

TEST_F(HeroAttackTest, TheRaisedDcIsPutBackAlsoWhenTheCastThrows) {
  struct Case {
    int heroJob, ownerJob;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    ReadyJoint(c.heroJob, c.ownerJob);
    a->m_MagicList.clear();
    LearnA(62, 2);
    // Chosen to pass the top of 16 bits. With a warrior hero the owner's MC2 is added to the
    // hero's DC2: 65530 + 40 = 65570, held at 65535. With a wizard hero it is the owner's DC1 that
    // rises, 10 + 7 = 17.
    a->uAbil->m_Abil.DC2 = 65530;
    a->uAbil->m_Abil.MC1 = 7;
    master->uAbil->m_Abil.DC1 = 10;
    master->uAbil->m_Abil.MC2 = 40;
    a->throwOnJoint = true;
    a->dcSeen.clear();
    // More than the 200 ms gap, since the first case stamps the joint attack although its cast
    // throws.
    clock.Advance(1000);
    EXPECT_THROW(a->AttackTarget(), std::runtime_error);
    ASSERT_EQ(a->dcSeen.size(), 1u);
    if (c.heroJob == 0)
      EXPECT_EQ(a->dcSeen[0].first, 65535) << "DC2 + MC2 capped";
    else
      EXPECT_EQ(a->dcSeen[0].second, 17) << "the owner's DC1 + the hero's MC1";
    // The old value has to be kept and put back. Taking the added 40 off again would give 65495
    // after the cap, not 65530.
    EXPECT_EQ(a->uAbil->m_Abil.DC2, 65530);
    EXPECT_EQ(master->uAbil->m_Abil.DC1, 10);
  }
}

TEST_F(HeroAttackTest, AHeroNeverTargetsItsMasterItselfOrItsMastersFollowers) {
  TBaseObject* mob = Mob(30, 30);
  TBaseObject* slave = Mob(31, 30);
  slave->m_Master = master;
  EXPECT_FALSE(a->IsProperTarget(master));
  EXPECT_FALSE(a->IsAttackTarget(master));
  EXPECT_FALSE(a->IsProperTarget(a));
  EXPECT_FALSE(a->IsProperTarget(slave));
  EXPECT_TRUE(a->IsProperTarget(mob));
  // Its search passes the master by for the monster.
  Place(master, 28, 31);
  // The search works on the visible actors, so both are entered by hand. The owner stands one cell
  // away and the monster two, so distance alone would favour the owner.
  a->m_VisibleActors.Add(master->m_sUserID, master);
  a->m_VisibleActors.Add(mob->m_sUserID, mob);
  a->SearchTargetHero();
  EXPECT_EQ(a->Getm_TargetCret(), mob);
  // Cuts the link to the owner before the fixture takes its objects down.
  slave->m_Master = nullptr;
}

// ---- the warrior ------------------------------------------------------------------------------------

TEST_F(HeroAttackTest, WarriorOnItsTargetsCellTriesNineStepsThenFights) {
  a->m_btJob = 0;
  TBaseObject* t = Mob(28, 30);
  for (int d = 0; d < 8; ++d) {
    static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    Mob(28 + dx[d], 30 + dy[d]);
  }
  a->SetTargetCreat(t);
  a->m_btDirection = DR_UP;
  EXPECT_FALSE(a->AttackTarget());
  EXPECT_EQ(a->m_nCurrX, 28);
  // Eight turns make a full circle back to up, and the ninth leaves the hero one step further, at
  // up-right.
  EXPECT_EQ(a->m_btDirection, DR_UPRIGHT) << "nine turns after nine failed steps";
  EXPECT_EQ(a->m_nTargetX, 28) << "then on: it walks toward its target";
  // With one neighbour free it steps off.
  Place(mobs[1].get(), 50, 50);
  // mobs[0] is the target and mobs[1] the first neighbour made, at (28, 29) straight above. With
  // that cell free, the hero facing up steps to y 29 at once.
  a->m_btDirection = DR_UP;
  EXPECT_FALSE(a->AttackTarget());
  EXPECT_EQ(a->m_nCurrY, 29);
}

TEST_F(HeroAttackTest, ThrustFromTwoCellsHasNoFixedTarget) {
  a->m_btJob = 0;
  LearnA(SKILL_ERGUM);
  TBaseObject* t = Mob(30, 30);
  a->SetTargetCreat(t);
  Draws({{10, {4}}});
  EXPECT_TRUE(a->AttackTarget());
  ASSERT_EQ(a->blows.size(), 1u);
  EXPECT_EQ(std::get<0>(a->blows[0]), nullptr);
  EXPECT_EQ(std::get<1>(a->blows[0]), 4);
  EXPECT_EQ(std::get<2>(a->blows[0]), DR_RIGHT);
  EXPECT_EQ(a->m_nLongAttackCount, 1);
  EXPECT_TRUE(a->m_boUseThrusting);
  EXPECT_EQ(a->m_nLastSkillId, SKILL_ERGUM);
}

TEST_F(HeroAttackTest, RepositionOddsFollowHealthAndTheThrustCount) {
  a->m_btJob = 0;
  LearnA(SKILL_ERGUM);
  TBaseObject* t = Mob(29, 30);
  a->SetTargetCreat(t);
  // The first two cases differ only in health: with r + 32 as the bound, full health of 1000 gives
  // r = 50 and 82, and no health gives r = 0 and 32. The third has the target two cells away after
  // two thrusts in a row, and its bound is 23.
  struct Case {
    std::int64_t hp;
    int targetX, count, d;
    std::int32_t bound;
  } cases[] = {{1000, 29, 0, 4, 82}, {0, 29, 0, 4, 32}, {1000, 30, 2, 9, 23}};
  for (const Case& c : cases) {
    a->uAbil->m_WAbil.HP = c.hp;
    Place(t, c.targetX, 30);
    a->m_nLongAttackCount = c.count;
    // Emptied per case, so that a bound found below was asked for by this call. The draw with that
    // bound is left to the generator, as its result does not matter here.
    seen.clear();
    Draws({{10, {c.d}}});
    clock.Advance(1000);
    a->AttackTarget();
    EXPECT_NE(std::find(seen.begin(), seen.end(), c.bound), seen.end()) << "hp " << c.hp << " count " << c.count;
    EXPECT_EQ(a->m_nLongAttackCount, 0);
  }
}

TEST_F(HeroAttackTest, RepositionCandidatesAreNeverOnOrNextToTheTarget) {
  a->m_btJob = 0;
  LearnA(SKILL_ERGUM);
  TBaseObject* t = Mob(30, 30);
  a->SetTargetCreat(t);
  // A fixed seed makes the unscripted draws the same in each run.
  GameRandomize(7);
  int moved = 0;
  for (int i = 0; i < 60; ++i) {
    // Near the target, forced to reposition (Random(r + 32) = 0).
    Place(a, 29 + i % 3 - (i % 2), 29 + (i / 3) % 3);
    // The start cells run over x 28 to 31 and y 29 to 31, which takes in the target's own cell;
    // that one is left out.
    if (a->m_nCurrX == 30 && a->m_nCurrY == 30) continue;
    a->m_nTargetX = a->m_nTargetY = -1;
    Draws({{82, {0}}, {10, {3}}});
    clock.Advance(1000);
    a->AttackTarget();
    // A call that picked no cell has nothing to check. The counter after the loop makes sure that
    // at least one did, so the test cannot pass empty.
    if (a->m_nTargetX < 0) continue;
    ++moved;
    EXPECT_FALSE(std::abs(a->m_nTargetX - 30) <= 1 && std::abs(a->m_nTargetY - 30) <= 1)
        << a->m_nTargetX << "," << a->m_nTargetY;
  }
  EXPECT_GT(moved, 0);
}

TEST_F(HeroAttackTest, CrowdSkillsWaitTheirCoolDowns) {
  a->m_btJob = 0;
  LearnA(1141);
  LearnA(1039);
  TBaseObject* t = Mob(29, 30);
  // With the target at (29, 30), these two and the next one make four monsters.
  for (int y : {29, 31}) Mob(30, y);
  Mob(30, 30);
  a->SetTargetCreat(t);
  // Both stamps are set to now, as if the skills had just been used.
  a->m_dwTickSkill41 = a->m_dwTickSkill39 = GetTickCount64();
  clock.Advance(1000);
  EXPECT_TRUE(a->AttackTarget());
  EXPECT_TRUE(a->casts.empty()) << "the cool-downs run from the summon";
  clock.Advance(15001);
  a->AttackTarget();
  // Both cool-downs are over at 16001 ms, yet one call makes one cast, and 1141 goes first. Its
  // own wait then starts again, which leaves 1039 for the next call.
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].id, 1141);
  // Four monsters around the target: the group skill's cool-down has passed too.
  clock.Advance(200);
  a->AttackTarget();
  ASSERT_EQ(a->casts.size(), 2u);
  EXPECT_EQ(a->casts[1].id, 1039);
  // Both wait again: a blow.
  clock.Advance(200);
  a->AttackTarget();
  EXPECT_EQ(a->casts.size(), 2u);
  // One blow from the first call, while both skills waited, and one from the last.
  EXPECT_EQ(a->blows.size(), 2u);
}

struct BlowCase {
  const char* name;
  int skill;
  std::int32_t mode;
  // False marks the skills that only make themselves ready: AttackTarget returns false, no blow is
  // recorded and a flag is set for a later one.
  bool blow;
};

class HeroBlowTest : public HeroAttackTest, public ::testing::WithParamInterface<BlowCase> {};

TEST_P(HeroBlowTest, BlowChoice) {
  const BlowCase& c = GetParam();
  a->m_btJob = 0;
  if (c.skill) LearnA(c.skill);
  TBaseObject* t = Mob(29, 30);
  if (c.skill == SKILL_ERGUM || c.skill == SKILL_BANWOL) Mob(30, 30);  // someone the thrust or sweep reaches
  a->SetTargetCreat(t);
  a->m_btDirection = c.skill == SKILL_BANWOL ? DR_UP : DR_RIGHT;  // the target ahead or in the sweep
  // The answer 1 to Random(82) keeps the warrior from moving off, since 0 would force a new
  // position.
  Draws({{10, {1, 1}}, {9, {0}}, {82, {1}}});
  EXPECT_EQ(a->AttackTarget(), c.blow);
  if (!c.blow) {
    EXPECT_TRUE(a->blows.empty());
    if (c.skill == SKILL_LIANWOL) {
      EXPECT_TRUE(a->m_boLianWolHitSkill);
      EXPECT_EQ(a->m_dwLatestLYWOLHitTick, GetTickCount64());
    } else {
      EXPECT_TRUE(a->m_boWindTeboHitSkill);
    }
    return;
  }
  ASSERT_EQ(a->blows.size(), 1u);
  EXPECT_EQ(std::get<0>(a->blows[0]), t);
  EXPECT_EQ(std::get<1>(a->blows[0]), c.mode);
  // A plain blow clears both skill ids to 0 even though a skill may have been learned; the other
  // modes leave the id of the skill used.
  EXPECT_EQ(a->m_nLastSkillId, c.mode == 0 ? 0 : c.skill);
  EXPECT_EQ(a->m_btCurrSkillId, c.mode == 0 ? 0 : c.skill);
}

// The modes 34 and 35 of the two rows without a blow are not compared, because the test returns
// before it reaches the mode.
INSTANTIATE_TEST_SUITE_P(Table, HeroBlowTest,
                         ::testing::Values(BlowCase{"fire_sword", SKILL_FIRESWORD, 7, true},
                                           BlowCase{"lianwol", SKILL_LIANWOL, 34, false},
                                           BlowCase{"windtebo", SKILL_WINDTEBO, 35, false},
                                           BlowCase{"thrust", SKILL_ERGUM, 4, true},
                                           BlowCase{"power", SKILL_YEDO, 3, true},
                                           BlowCase{"sweep", SKILL_BANWOL, 5, true},
                                           BlowCase{"plain", 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroAttackTest, ASweepWithNobodyAtItsCellsIsAPlainHit) {
  a->m_btJob = 0;
  LearnA(SKILL_BANWOL);
  TBaseObject* t = Mob(29, 30);
  a->SetTargetCreat(t);
  a->m_btDirection = DR_LEFT;  // the three sweep cells face away from the target
  EXPECT_TRUE(a->AttackTarget());
  ASSERT_EQ(a->blows.size(), 1u);
  EXPECT_EQ(std::get<1>(a->blows[0]), 0);
  EXPECT_EQ(a->m_nLastSkillId, 0);
}

// ---- wizard and Taoist ------------------------------------------------------------------------------

TEST_F(HeroAttackTest, WizardBelowLevelSevenOnlyStrikesAndWalks) {
  a->m_btJob = 1;
  LearnA(SKILL_FIREBALL);
  // Only m_Abil is lowered; m_WAbil still holds level 30. The rule therefore goes by m_Abil.Level.
  a->uAbil->m_Abil.Level = 6;
  TBaseObject* t = Mob(29, 30);
  a->SetTargetCreat(t);
  EXPECT_TRUE(a->AttackTarget());
  EXPECT_EQ(a->blows.size(), 1u);
  EXPECT_TRUE(a->casts.empty());
  Place(t, 33, 30);
  EXPECT_FALSE(a->AttackTarget());
  // Five cells are too far for a blow, so the hero only sets the target's cell as its goal and
  // returns false.
  EXPECT_EQ(a->m_nTargetX, 33);
  EXPECT_TRUE(a->casts.empty());
  // At level 7 it casts from afar.
  a->uAbil->m_Abil.Level = 7;
  clock.Advance(1000);
  a->AttackTarget();
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].id, SKILL_FIREBALL);
}

TEST_F(HeroAttackTest, WizardShieldComesFirstWithOrWithoutATarget) {
  a->m_btJob = 1;
  LearnA(SKILL_SHIELD);
  LearnA(SKILL_FIREBALL);
  EXPECT_TRUE(a->AttackTarget());
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].id, SKILL_SHIELD);
  EXPECT_EQ(a->casts[0].target, a);
  // With the shield up a target gets the spells.
  a->m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] = 5000;
  a->SetTargetCreat(Mob(33, 30));
  clock.Advance(1000);
  a->AttackTarget();
  ASSERT_EQ(a->casts.size(), 2u);
  EXPECT_EQ(a->casts[1].id, SKILL_FIREBALL);
}

struct ChoiceCase {
  const char* name;
  std::vector<int> learned;
  // The queue under a bound is used up in order: {6, {2, 3}} answers the first Random(6) with 2
  // and the second with 3. The first two rows know the same skills and differ only in the
  // Random(5) answer, 2 for 58 and 1 for 33.
  std::map<std::int32_t, std::deque<std::int32_t>> draws;
  int expect;
};

class HeroWizChoiceTest : public HeroAttackTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(HeroWizChoiceTest, SpellOrder) {
  const ChoiceCase& c = GetParam();
  a->m_btJob = 1;
  for (int id : c.learned) LearnA(id);
  a->SetTargetCreat(Mob(29, 30));  // close, harmless: straight to the choice
  Draws(c.draws);
  a->AttackTarget();
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].id, c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeroWizChoiceTest,
    ::testing::Values(ChoiceCase{"fifty_eight", {58, 33, 11}, {{6, {5}}, {5, {2}}}, 58},
                      ChoiceCase{"snow_wind", {58, 33, 11}, {{6, {5}}, {5, {1}}}, 33},
                      ChoiceCase{"forty_seven", {47, 23}, {{6, {1}}}, 47},
                      ChoiceCase{"fire_boom", {23, 47}, {{6, {2}}}, 23},
                      ChoiceCase{"basic", {11, 5, 1, 45}, {{6, {2, 3}}}, 11},
                      ChoiceCase{"forty_five", {5, 45}, {{6, {2, 4}}}, 45}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroAttackTest, ThreatLimitsAndDivisors) {
  // Power must stay under a share of the hero's health and also under a fixed limit: 9 is too much
  // for a wizard and 15 for a Taoist even at 5000 health. Against a human the share is smaller:
  // power 8 at 1000 health is low for a monster but not for a warrior, as 8 is not below 1000 /
  // 120 = 8.
  struct Case {
    bool wizard, human;
    std::int64_t power, hp;
    bool low;
  } cases[] = {
      {true, false, 8, 1000, true},   {true, false, 9, 5000, false}, {true, false, 8, 800, false},
      {false, false, 14, 1500, true}, {false, false, 15, 5000, false},
      {true, true, 8, 1000, false},   {true, true, 8, 1200, true},   // 1000 / 120 = 8
  };
  auto warrior = std::make_unique<THeroObject>();
  warrior->m_btJob = 0;
  for (const Case& c : cases) {
    TBaseObject* t = c.human ? static_cast<TBaseObject*>(warrior.get()) : Mob(35, 35);
    // Equal lower and upper values leave no spread, so the estimate has one possible power.
    t->uAbil->m_WAbil.DC1 = t->uAbil->m_WAbil.DC2 = c.power;
    a->uAbil->m_WAbil.HP = c.hp;
    EXPECT_EQ(HeroLowThreat(*a, *t, c.wizard), c.low) << c.wizard << " " << c.human << " " << c.power << " " << c.hp;
  }
  warrior->m_btJob = 1;  // a wizard player or hero is not estimated
  // A power of 0 would pass as low by the numbers, so the false result can only come from the job.
  warrior->uAbil->m_WAbil.DC1 = warrior->uAbil->m_WAbil.DC2 = 0;
  EXPECT_FALSE(HeroLowThreat(*a, *warrior, true));
}

TEST_F(HeroAttackTest, EvasionTurnsEightTimesForAWizardAndNineForATaoist) {
  g_DataConfig.Modify([](TGameConfig& g) { g.boHeroEvade = false; });
  struct Case {
    bool wizard;
    std::uint8_t facing;
  } cases[] = {{true, DR_RIGHT}, {false, DR_DOWNRIGHT}};
  for (const Case& c : cases) {
    TBaseObject* t = Mob(29, 30);
    for (int d = 0; d < 8; ++d) {
      static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
      // The target already fills the cell to the right; the other seven are filled here, so no
      // evading step can succeed.
      if (28 + dx[d] != 29 || 30 + dy[d] != 30) Mob(28 + dx[d], 30 + dy[d]);
    }
    a->m_dwHitTick = static_cast<std::int64_t>(GetTickCount64());  // no spell jump
    const THeroSight s = HeroMeasure(*a, *t);
    EXPECT_EQ(HeroEvade(*a, *t, s, c.wizard), THeroEvade::Done);
    // Eight turns bring the wizard back to where it faced, right. The Taoist starts from there too
    // and its ninth turn ends at down-right.
    EXPECT_EQ(a->m_btDirection, c.facing);
    // Lines the monsters up along y 1, with x taken from their index in mobs, so that the next
    // case starts with free cells around the hero.
    for (auto& m : mobs) Place(m.get(), 1 + static_cast<int>(&m - &mobs[0]), 1);
  }
}

TEST_F(HeroAttackTest, EarthFireOnTheTargetAboveSeventeenMonstersWithoutAnEvent) {
  a->m_btJob = 1;
  LearnA(SKILL_EARTHFIRE);
  TBaseObject* t = Mob(33, 30);
  a->SetTargetCreat(t);
  // Sixteen here and the target make 17, the highest number that is still refused. The one added
  // below makes 18.
  for (int i = 0; i < 16; ++i) Mob(23 + i % 6, 27 + i / 6);
  Draws({{10, {0}}});
  a->AttackTarget();
  EXPECT_TRUE(a->casts.empty()) << "17 monsters are not enough";
  Mob(25, 33);
  clock.Advance(1000);
  a->AttackTarget();
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].id, SKILL_EARTHFIRE);
  EXPECT_EQ(a->casts[0].target, t);
}

TEST_F(HeroAttackTest, TaoistPoisonsAnUnpoisonedTargetAndNamesTheOtherPowder) {
  a->m_btJob = 2;
  LearnA(SKILL_AMYOUNSUL);
  Wear(kHeroSlotArmRingL, kGreyPowderIdx, 5000);
  // Wear dresses the base fixture's hero, so the item is swapped into the same slot of the hero
  // under test.
  a->Bodyt().Getpm_UseItems()[kHeroSlotArmRingL].swap(hero->Bodyt().Getpm_UseItems()[kHeroSlotArmRingL]);
  TBaseObject* t = Mob(33, 30);
  a->SetTargetCreat(t);
  a->m_dwSpellTick = GetTickCount64();  // no support step
  EXPECT_TRUE(a->AttackTarget());
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].id, SKILL_AMYOUNSUL);
  EXPECT_EQ(a->m_btUseAmulet, 2);
  // A failed cast lets the routine go on to the second timer's poison.
  a->castResult = false;
  clock.Advance(1000);
  a->m_dwSpellTick = GetTickCount64();
  EXPECT_FALSE(a->AttackTarget());
  // One cast from the first call and two from the second: the failed attempts are recorded as
  // well.
  EXPECT_EQ(a->casts.size(), 3u);
  EXPECT_EQ(a->m_btUseAmulet, 1);
}

TEST_F(HeroAttackTest, TaoistNextToAHarmlessTargetWaitsAsItsAction) {
  a->m_btJob = 2;
  LearnA(SKILL_FIRECHARM);
  a->SetTargetCreat(Mob(29, 30));
  a->m_dwSpellTick = GetTickCount64();
  // With both stamps at now, neither a spell nor a blow is due. The true result still reports an
  // action, so the caller does not take it as a failed attack.
  a->m_dwHitTick = static_cast<std::int64_t>(GetTickCount64());
  EXPECT_TRUE(a->AttackTarget());
  EXPECT_TRUE(a->casts.empty());
  EXPECT_TRUE(a->blows.empty());
}

TEST_F(HeroAttackTest, WithoutTheMastersEvasionAWizardCastsWhereItStands) {
  a->m_btJob = 1;
  LearnA(SKILL_FIREBALL);
  master->m_boHeroEvade = false;
  TBaseObject* t = Mob(29, 30);
  t->uAbil->m_WAbil.DC1 = t->uAbil->m_WAbil.DC2 = 500;  // dangerous
  a->SetTargetCreat(t);
  EXPECT_TRUE(a->AttackTarget());
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].id, SKILL_FIREBALL);
  EXPECT_EQ(a->m_nCurrX, 28);
  // With evasion it steps back instead.
  master->m_boHeroEvade = true;
  clock.Advance(1000);
  // The step back is not made here. The hero only sets a goal cell and returns false, so its
  // position does not change in this call.
  EXPECT_FALSE(a->AttackTarget());
  EXPECT_EQ(a->casts.size(), 1u);
  ASSERT_GE(a->m_nTargetX, 0) << "a cell to step back to";
  EXPECT_GE(std::max(std::abs(a->m_nTargetX - 29), std::abs(a->m_nTargetY - 30)), 2) << "away from the target";
}

TEST_F(HeroAttackTest, TaoistRewearsAnAmuletFromTheBagAndCastsInOneCall) {
  a->m_btJob = 2;
  a->wearDouble = true;  // the wearing rules of the slot are the item handling's
  LearnA(SKILL_FIRECHARM);
  // The slot starts out empty, so the amulet found there after the call can only have come from
  // the bag.
  Give(a, Item(kAmuletIdx, 7001));
  a->SetTargetCreat(Mob(33, 30));
  Draws({{10, {5, 5, 5}}});
  EXPECT_TRUE(a->AttackTarget());
  ASSERT_NE(a->Bodyt().Getpm_UseItems()[kHeroSlotArmRingL], nullptr);
  EXPECT_EQ(a->Bodyt().Getpm_UseItems()[kHeroSlotArmRingL]->GetwIndex(), kAmuletIdx);
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].id, SKILL_FIRECHARM);
}

// The same through the hero's own item handling: the slot it re-arms
// (U_ARMRINGL) takes the amulet, and the cast finds it there.
TEST_F(HeroAttackTest, TaoistRearmsItsAmuletSlotThroughItsOwnItemHandling) {
  a->m_btJob = 2;
  LearnA(SKILL_FIRECHARM);
  Give(a, Item(kAmuletIdx, 7002));
  a->SetTargetCreat(Mob(33, 30));
  Draws({{10, {5, 5, 5}}});
  EXPECT_TRUE(a->AttackTarget());
  ASSERT_NE(a->Bodyt().Getpm_UseItems()[kHeroSlotArmRingL], nullptr) << "the take-on refused the amulet";
  EXPECT_EQ(a->Bodyt().Getpm_UseItems()[kHeroSlotArmRingL]->GetwIndex(), kAmuletIdx);
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].id, SKILL_FIRECHARM);
}

TEST_F(HeroAttackTest, MissingAmuletHintsTheMasterAtMostEvery30Seconds) {
  a->m_btJob = 2;
  const std::string hint = "包裹或身上没有护身符！";
  auto count = [&] {
    int n = 0;
    // The comparison adds 0 or 1. The count runs over the lines sent so far, so it stays at 1
    // until a second hint goes out.
    for (const std::string& l : Lines()) n += l.find(hint) != std::string::npos;
    return n;
  };
  EXPECT_FALSE(a->AutoChagnePoison(5));
  EXPECT_FALSE(a->AutoChagnePoison(5));
  EXPECT_EQ(count(), 1);
  clock.Advance(30000);
  a->AutoChagnePoison(5);
  EXPECT_EQ(count(), 1);
  // The interval has to be exceeded: 30000 ms is still too early and 30001 is enough. The silent
  // attempt in between must not have renewed the stamp.
  clock.Advance(1);
  a->AutoChagnePoison(5);
  EXPECT_EQ(count(), 2);
  EXPECT_FALSE(a->AutoChagnePoison(3)) << "no such shape";
}

TEST_F(HeroAttackTest, BagAndFreeAmuletModesNeverSpendSlotZero) {
  a->Bodyt().Getpm_UseItems()[0] = Item(kSwordIdx, 7100);
  const std::int32_t swordDura = a->Bodyt().Getpm_UseItems()[0]->GetDura();
  Give(a, Item(kAmuletIdx, 7101));
  struct Case {
    std::int32_t type, bagDura;
  } cases[] = {{2, 1000}, {1, 900}};
  for (const Case& c : cases) {
    g_DataConfig.Modify([&](TGameConfig& g) { g.nUseAmuletType = c.type; });
    HeroSpendAmulet(*a, 0);
    EXPECT_EQ(a->Bodyt().Getpm_UseItems()[0]->GetDura(), swordDura);
    ASSERT_FALSE(a->Bagt().BagItemList().empty());
    EXPECT_EQ(a->Bagt().BagItemList().front()->GetDura(), c.bagDura);
  }
}

TEST_F(HeroAttackTest, TaoistMeleePathSpendsAnAmuletForItsShield) {
  a->m_btJob = 2;
  a->uAbil->m_Abil.Level = 10;  // below 18: support and melee
  LearnA(SKILL_HANGMAJINBUB);
  Wear(kHeroSlotArmRingL, kAmuletIdx, 1000);
  a->Bodyt().Getpm_UseItems()[kHeroSlotArmRingL].swap(hero->Bodyt().Getpm_UseItems()[kHeroSlotArmRingL]);
  // No target has been set: support comes before the need for one, and the cast alone makes the
  // result true.
  EXPECT_TRUE(a->AttackTarget());
  ASSERT_EQ(a->casts.size(), 1u);
  EXPECT_EQ(a->casts[0].target, master) << "the master's shield first";
  // One cast costs 100 of the durability, 1000 - 100 = 900, taken from the worn amulet.
  EXPECT_EQ(a->Bodyt().Getpm_UseItems()[kHeroSlotArmRingL]->GetDura(), 900);
}

}  // namespace
}  // namespace quarn::test
