// Experience and levels (the level lock, "@GetExp", the cut past the
// highest level, several levels at once), the aggressor mark between
// players, skill training thresholds and the automatic level-up switch, MP
// spent by casts, and the ability recalculation of a fixture player.
#include <map>
#include <string>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "items/body/BodyOwner.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayerParts.h"
#include "world/MapTestKit.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

// Every level needs 100 experience; level n gives n * 10 maximum HP.
class ProgressLevels final : public IAbilLevelTable {
 public:
  // Fills levels 1 to 20 and registers the object as the level table that the ability code reads,
  // so one instance must outlive the players' use of it.
  ProgressLevels() {
    for (int lv = 1; lv <= 20; ++lv) {
      TAbilLevelRow& r = rows[lv];
      r.nLevel = lv;
      r.nExp = 100;
      TAddAbilInfo hp;
      hp.btID = 1;  // maximum HP
      hp.nValue = lv * 10;
      hp.btJob = 3;
      r.attList.push_back(hp);
    }
    SetAbilLevelTable(this);
  }
  // Unregisters the table so that no pointer to a destroyed object stays behind.
  ~ProgressLevels() override { SetAbilLevelTable(nullptr); }
  // Gives null for a level without a row, such as 0 or 21. The row pointers stay valid because map
  // nodes do not move.
  const TAbilLevelRow* FindLevel(std::int32_t n) const override {
    auto it = rows.find(n);
    return it == rows.end() ? nullptr : &it->second;
  }
  std::map<int, TAbilLevelRow> rows;
};

// Fixture with one player at level 1 and a scripted host that records the labels run. The level
// table is a member, so it is registered before SetUp and removed only after TearDown.
class PlayProgress : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    InstallPlayerCore();
    host.function = &function;
    // A full copy, not the pointer, since the tests modify the shared configuration and TearDown
    // puts this copy back.
    saved = *g_DataConfig.Get();
    p = MakePlayer("Grower");
    p->m_PEnvir = &home;  // labels run on the function NPC of the player's map
    SetLevel(*p, 1);
  }
  void TearDown() override {
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
    PlayerTest::TearDown();
  }
  // Resets the base abilities first, so experience starts at 0 again, then sets the level and
  // derives the rest from it. Tests call it between rows to keep them independent.
  static void SetLevel(TPlayObject& q, int lv) {
    q.Abil().m_Abil = TAbility{};
    q.Abil().SetLevel(static_cast<std::uint16_t>(lv));
    q.Abil().RecalcLevelAbilitys();
    q.Abil().initAbil();
  }
  int Labels(const std::string& l) { return static_cast<int>(std::count(host.gotos.begin(), host.gotos.end(), l)); }

  ProgressLevels levels;
  FakeScriptHost host;
  FakeNpc function{"function"};
  TEnvirnoment home;
  TGameConfig saved;
  TPlayObject* p = nullptr;
};

// One gain of experience with the lock, the limits and the hook in force, and the outcome. Rows
// that leave out changeExp get true.
struct ExpCase {
  const char* name;
  int level;
  std::int32_t lockType, lockLevel;
  std::int32_t maxLevel, killAnimalPct;
  std::uint8_t kind;
  std::int64_t hookAmount;  // 0: "@GetExp" sets nothing
  std::int64_t gain;
  std::int64_t wantGained;
  int wantLevel;
  std::int64_t wantExp;
  bool changeExp = true;  // ChangeExp: the share past the highest level
};

TEST_F(PlayProgress, ExperienceTable) {
  // Each level costs 100. A gain of 350 at level 1 pays for three levels and leaves 50 at level 4.
  // Under lock 1 at level 3, 500 pays for two levels and the remaining 300 stays as experience. At
  // the highest level a share of 50 turns 100 into 50.
  const ExpCase cases[] = {
      {"plain", 1, 0, 0, 255, 100, 0, 0, 50, 50, 1, 50},
      {"exactly one level", 1, 0, 0, 255, 100, 0, 0, 100, 100, 2, 0},
      {"several levels at once", 1, 0, 0, 255, 100, 0, 0, 350, 350, 4, 50},
      {"lock 1 at the lock level: nothing", 3, 1, 3, 255, 100, 0, 0, 500, 0, 3, 0},
      {"lock 1 below the lock level: up to it", 1, 1, 3, 255, 100, 0, 0, 500, 500, 3, 300},
      {"lock 2: experience, no level past it", 1, 2, 2, 255, 100, 0, 0, 500, 500, 2, 400},
      {"past the highest level: the cut", 5, 0, 0, 5, 50, 0, 0, 100, 50, 5, 50},
      {"past the highest level: a script's gain is whole", 5, 0, 0, 5, 50, 2, 0, 100, 100, 5, 100},
      {"past the highest level without ChangeExp: whole", 5, 0, 0, 5, 50, 0, 0, 100, 100, 5, 100, false},
      {"past the highest level, a share of 0: nothing", 5, 0, 0, 5, 0, 0, 0, 100, 0, 5, 0},
      {"the highest level stops the loop", 4, 0, 0, 5, 100, 0, 0, 500, 500, 5, 400},
      {"\"@GetExp\" changes the amount", 1, 0, 0, 255, 100, 0, 130, 50, 130, 2, 30},
      {"\"@GetExp\" takes it all", 1, 0, 0, 255, 100, 0, -1, 50, 0, 1, 0},
  };
  for (const ExpCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetLevel(*p, c.level);
    p->m_nLockLevelType = c.lockType;
    p->m_nLockLevel = c.lockLevel;
    g_DataConfig.Modify([&](TGameConfig& g) {
      g.nMaxLevel = c.maxLevel;
      g.nKillAnimalExp = c.killAnimalPct;
      g.boChangeExp = c.changeExp;
    });
    const std::int64_t hook = c.hookAmount;
    // The hook's result replaces the amount: 50 becomes 130, which is one level and 30 left. Since
    // 0 means no answer in this table, the row that takes everything uses -1.
    host.onGoto = [hook](TPlayObject* who, const std::string& l) {
      if (l == "@GetExp" && hook != 0) who->SetLuaResult(TScriptValue::Int(hook));
    };
    // Labels and messages are counted per row, so both records must be empty before the gain.
    host.gotos.clear();
    gate.Clear();
    EXPECT_EQ(p->GetExp(c.gain, c.kind, 0, true, false, "test", 0), c.wantGained);
    EXPECT_EQ(p->Abil().GetLevel(), c.wantLevel);
    EXPECT_EQ(p->Abil().m_Abil.Exp, c.wantExp);
    // The level-up label runs once for each level gained, even when one gain brings several.
    EXPECT_EQ(Labels("@PlayLevelUp"), c.wantLevel - c.level);
    int winExp = 0;
    for (const TSentMsg& m : gate.Sent()) winExp += m.head.Ident == SM_WINEXP;
    // One experience message per gain however many levels it brings, and none when nothing was
    // gained.
    EXPECT_EQ(winExp, c.wantGained > 0 ? 1 : 0);
  }
  // A new level recalculates: the maximum HP of level 4.
  SetLevel(*p, 3);
  g_DataConfig.Modify([](TGameConfig& g) { g.nMaxLevel = 255; });
  p->m_nLockLevelType = 0;
  // The last row's hook answers -1 and would swallow the gain below.
  host.onGoto = nullptr;
  p->WinExp(100);
  EXPECT_EQ(p->Abil().GetLevel(), 4);
  EXPECT_EQ(p->Abil().GetMaxHP(), 40);
}

TEST_F(PlayProgress, AFractionFromTheExperienceHookCountsItsWholePart) {
  // The fraction is cut, not rounded. A result of 0.5 becomes 0 and the gain is lost rather than
  // left at 50; negative values and 1e30, which no 64-bit integer holds, also give 0.
  const std::pair<double, std::int64_t> cases[] = {{130.9, 130}, {0.5, 0}, {-3.5, 0}, {1e30, 0}};
  for (auto [fraction, want] : cases) {
    SetLevel(*p, 1);
    // The copy in the capture is needed because C++17 does not let a lambda capture a structured
    // binding directly.
    host.onGoto = [fraction = fraction](TPlayObject* who, const std::string& l) {
      if (l == "@GetExp") who->SetLuaResult(TScriptValue::Double(fraction));
    };
    EXPECT_EQ(p->GetExp(50, 0, 0, true, false, "test", 0), want) << fraction;
  }
  host.onGoto = nullptr;
}

TEST_F(PlayProgress, KillExperienceReachesThePlayerThroughItsDeathSide) {
  IPlayerDeathSide* side = p->DeathSide();
  ASSERT_NE(side, nullptr);
  // 60 is less than the 100 a level costs, so it all stays visible as experience.
  side->GainExp(60, nullptr, false);
  EXPECT_EQ(p->Abil().m_Abil.Exp, 60);
}

TEST_F(PlayProgress, KillExperienceFollowsTheScriptRateAndTheWornExperienceItems) {
  // The rate is a percentage and the item sum a factor: 200 at 150 percent is 300, and doubled
  // 600. The rate counts only with seconds left, the factor only when it is not below 1.
  struct Case {
    const char* what;
    std::int64_t rate, seconds;
    bool expItem;
    double itemRate;
    std::int64_t want;
  } cases[] = {
      {"no rate", 100, 0, false, 0, 200},
      {"script rate 150 while it runs", 150, 60, false, 0, 300},
      {"script rate 50 while it runs", 50, 60, false, 0, 100},
      {"script rate with no time left: ended", 150, 0, false, 0, 200},
      {"worn items summing to 2 double it", 100, 0, true, 2.0, 400},
      {"worn items summing below 1 leave it", 100, 0, true, 0.5, 200},
      {"both", 150, 60, true, 2.0, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(p->SetKillMonExpRate(c.rate, c.seconds));
    p->BodyPowers().m_boExpItem = c.expItem;
    p->Abil().m_rExpItem = c.itemRate;
    EXPECT_EQ(p->KillExpWithRates(200), c.want);
  }
  // A negative rate or duration is refused.
  EXPECT_FALSE(p->SetKillMonExpRate(-1, 5));
  EXPECT_FALSE(p->SetKillMonExpRate(150, -1));
  // The run counts the seconds down; at the end the rate is back to normal.
  p->BodyPowers().m_boExpItem = false;
  ASSERT_TRUE(p->SetKillMonExpRate(200, 3));
  const Tick t0 = p->m_dwKillMonExpRateTick;
  // Only full seconds are counted, so 999 ms take nothing off.
  p->RunKillExpRate(t0 + 999);
  EXPECT_EQ(p->m_dwKillMonExpRateTime, 3u);
  // Two full seconds have passed since the start: 3 becomes 1, and the rate still holds.
  p->RunKillExpRate(t0 + 2000);
  EXPECT_EQ(p->m_dwKillMonExpRateTime, 1u);
  // The item factor is still 2.0 from the last row, but with the item flag off it plays no part:
  // 10 at 200 percent is 20.
  EXPECT_EQ(p->KillExpWithRates(10), 20);
  // The third second is complete, so the time reaches 0 and the rate falls back to 100.
  p->RunKillExpRate(t0 + 3500);
  EXPECT_EQ(p->m_dwKillMonExpRateTime, 0u);
  EXPECT_EQ(p->m_nKillMonExpRate, 100);
  EXPECT_EQ(p->KillExpWithRates(10), 10);
  // Through the death side the rate reaches the experience.
  ASSERT_TRUE(p->SetKillMonExpRate(300, 10));
  // 20 at 300 percent is 60.
  p->DeathSide()->GainExp(20, nullptr, false);
  EXPECT_EQ(p->Abil().m_Abil.Exp, 60);
}

TEST_F(PlayProgress, AggressorMarkAndItsExemptions) {
  p->m_PEnvir = nullptr;
  auto map = MakeOpenMap(20, 20, "PK");
  TPlayObject* b = MakePlayer("Attacker");
  for (TPlayObject* q : {p, b}) {
    q->m_PEnvir = map.get();
    q->m_sMapName = "PK";
  }
  p->m_nCurrX = 3;
  b->m_nCurrX = 4;
  // Each setup changes one thing from the plain case. 200 PK points make a player red and exempt
  // the attack, while 199 do not.
  struct Case {
    const char* name;
    std::function<void()> setup;
    bool flagged;
  } cases[] = {
      {"plain", [] {}, true},
      {"attacker not a player race", [&] { b->m_wRaceServer = 1; }, false},
      {"victim red", [&] { p->Abil().m_nPkPoint = 200; }, false},
      {"attacker red", [&] { b->Abil().m_nPkPoint = 250; }, false},
      {"fight zone", [&] { map->Flag.boFightZone = true; }, false},
      {"fight zone 3", [&] { map->Flag.boFight3Zone = true; }, false},
      {"safe map", [&] { map->Flag.boSAFE = true; }, false},
      {"attacker is the master", [&] { p->m_Master = b; }, false},
      {"victim PK level 1 still counts", [&] { p->Abil().m_nPkPoint = 199; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mark and its tick start empty in each row, since a mark that is already set is not
    // renewed.
    b->m_boPKFlag = false;
    b->m_dwPKTick = 0;
    c.setup();
    // Called on the victim with the attacker as argument; the mark lands on the attacker.
    p->SetPKFlag(b);
    EXPECT_EQ(b->m_boPKFlag, c.flagged);
    EXPECT_EQ(b->m_dwPKTick != 0, c.flagged);
    // Undoes what any setup may have changed, so that no exemption leaks into the next row.
    b->m_wRaceServer = 0;
    p->Abil().m_nPkPoint = b->Abil().m_nPkPoint = 0;
    map->Flag = TMapFlag{};
    p->m_Master = nullptr;
  }
  // Already flagged: the mark keeps its first tick.
  p->SetPKFlag(b);
  const Tick first = b->m_dwPKTick;
  // Moves the clock so that a renewed mark would show a different tick.
  clock.Advance(500);
  p->SetPKFlag(b);
  EXPECT_EQ(b->m_dwPKTick, first);
  // The map belongs to this test and is destroyed at its end, so both players must let go of it
  // first.
  for (TPlayObject* q : {p, b}) q->m_PEnvir = nullptr;
}

TEST_F(PlayProgress, PKPointsGoDownNotBelowZero) {
  p->Abil().m_nPkPoint = 150;
  p->DecPKPoint(100);
  EXPECT_EQ(p->Abil().m_nPkPoint, 50);
  // Only 50 points are left, so taking 100 stops at 0.
  p->DecPKPoint(100);
  EXPECT_EQ(p->Abil().m_nPkPoint, 0);
  EXPECT_EQ(p->PKLevelEx(), 0);
}

TEST_F(PlayProgress, TrainingThresholds) {
  TMagic def;
  def.wMagicID = 1;
  def.btTrainLv = 3;
  // TrainLevel[i] is the player level and MaxTrain[i] the points needed to rise from skill level
  // i. Both bounds are inclusive, and the points are spent on the rise.
  def.TrainLevel[0] = 1;
  def.TrainLevel[1] = 5;
  def.TrainLevel[2] = 10;
  def.MaxTrain[0] = 10;
  def.MaxTrain[1] = 20;
  def.MaxTrain[2] = 30;
  // The learned entry carries the same skill id as um, which is how a rise reaches the list as
  // well.
  p->m_MagicList.push_back({1, 0, 0, 0, 0});
  TUserMagic um;
  um.MagicInfo = &def;
  um.wMagIdx = 1;
  SetLevel(*p, 4);
  p->TrainSkill(&um, 9);
  EXPECT_FALSE(p->CheckMagicLevelup(&um));  // 9 of 10 points
  p->TrainSkill(&um, 3);
  EXPECT_TRUE(p->CheckMagicLevelup(&um));  // 12: level 1, 2 points left
  EXPECT_EQ(um.btLevel, 1);
  EXPECT_EQ(um.nTranPoint, 2);
  EXPECT_EQ(p->m_MagicList[0].btLevel, 1);  // the learned list follows
  // 2 + 50 = 52 points, well above the 20 needed for the second rise.
  p->TrainSkill(&um, 50);
  EXPECT_FALSE(p->CheckMagicLevelup(&um));  // enough points, player level 4 < 5
  SetLevel(*p, 10);
  // One call gives at most one level: this one spends 20 of the 52 points, the next one 30 of the
  // remaining 32.
  EXPECT_TRUE(p->CheckMagicLevelup(&um));
  EXPECT_TRUE(p->CheckMagicLevelup(&um));  // 32 points: level 3 with 2 left
  EXPECT_EQ(um.btLevel, 3);
  p->TrainSkill(&um, 100);
  EXPECT_FALSE(p->CheckMagicLevelup(&um));  // the highest trained level
  // The skill already holds 102 points, so a plain addition would overflow; the total stops at the
  // maximum.
  p->TrainSkill(&um, INT32_MAX);
  EXPECT_EQ(um.nTranPoint, INT32_MAX);  // no wrap
}

// The operator's automatic level-up switch and cap: with enough points and
// level, a skill rises by itself only while the switch is on and its level
// is below the cap (a cap of 0 stops every skill).
TEST_F(PlayProgress, AutomaticLevelUpFollowsTheSwitchAndTheCap) {
  struct Case {
    bool on;
    std::uint8_t cap;
    std::uint8_t reached;
  };
  for (const Case& c : {Case{true, 3, 3}, Case{true, 1, 1}, Case{true, 0, 0}, Case{false, 3, 0}}) {
    SCOPED_TRACE(std::to_string(c.on) + " cap " + std::to_string(c.cap));
    // The configuration is set before the training, because CheckMagicLevelup reads the switch and
    // the cap on each attempt.
    g_DataConfig.Modify([&](TGameConfig& g) {
      g.bSkillAutoLevelUp = c.on;
      g.nSkillAutoLevelUpMax = c.cap;
    });
    TMagic def;
    def.wMagicID = 1;
    def.btTrainLv = 3;
    for (int i = 0; i < 3; ++i) {
      def.TrainLevel[i] = 1;
      def.MaxTrain[i] = 10;
    }
    TUserMagic um;
    um.MagicInfo = &def;
    um.wMagIdx = 1;
    SetLevel(*p, 10);
    p->TrainSkill(&um, 100);
    // Ends because each success raises the level by one and the call fails at the cap, at the top
    // level or with the switch off.
    while (p->CheckMagicLevelup(&um)) {
    }
    EXPECT_EQ(um.btLevel, c.reached);
    // Each rise costs 10 points: with a cap of 1, 90 of the 100 remain.
    EXPECT_EQ(um.nTranPoint, 100 - 10 * c.reached);  // points kept for a later rise
  }
}

TEST_F(PlayProgress, SpellPointsAndMP) {
  TMagic def;
  def.wSpell = 10;
  def.btDefSpell = 2;
  TUserMagic um;
  um.MagicInfo = &def;
  um.btLevel = 3;
  EXPECT_EQ(TPlayObject::GetSpellPoint(um), 12);
  // Halves go to the even neighbour.
  struct Tie {
    std::uint16_t wSpell;
    std::uint8_t btLevel;
    std::int32_t want;
  };
  // A quarter of wSpell counts for each skill level plus one, is rounded, and then btDefSpell adds
  // 2. For 10 at level 0, 2.5 becomes 2 and the cost 4; at level 2, 7.5 becomes 8 and the cost 10.
  for (const Tie& c : {Tie{10, 0, 4}, Tie{10, 2, 10}, Tie{6, 0, 4}, Tie{2, 0, 2}, Tie{14, 0, 6}}) {
    SCOPED_TRACE(testing::Message() << c.wSpell << "/" << int(c.btLevel));
    def.wSpell = c.wSpell;
    um.btLevel = c.btLevel;
    EXPECT_EQ(TPlayObject::GetSpellPoint(um), c.want);
  }
  p->Abil().m_WAbil.MP = 5;
  // Costs more than the 5 points there are, so MP stops at 0 instead of going negative.
  p->DamageSpell(12);
  EXPECT_EQ(p->Abil().GetMP(), 0);
  // A negative amount does not refill MP.
  p->DamageSpell(-3);
  EXPECT_EQ(p->Abil().GetMP(), 0);
}

TEST_F(PlayProgress, RecalculationTotalsOfAFixturePlayer) {
  SetLevel(*p, 5);  // maximum HP 50 from the level
  p->Abil().m_Abil.DC1 = 3;
  p->Abil().m_Abil.DC2 = 7;
  // The high 16 bits raise the upper bound and the low 16 bits the lower one: DC 3 to 7 becomes 4
  // to 11.
  p->m_SysVal[51] = (4u << 16) | 1u;  // DC +1 / +4
  p->m_SysVal[54] = (2u << 16) | 2u;  // AC +2 / +2
  // Added to the 50 from the level, giving the 75 expected below.
  p->m_SysVal[56] = 25;               // maximum HP
  p->m_SysVal[58] = 6;                // accuracy
  p->m_SysVal[63] = 9;                // MAC upper bound
  p->Abil().m_WAbil.HP = 500;         // above the new maximum: clamped
  p->Abil().m_WAbil.MP = -4;          // below zero: raised
  p->m_wStatusArrValue2[20] = 50;     // the walk-speed bonus survives a recalculation
  gate.Clear();
  p->RecalcAbilitys(true);
  const TAbility& w = p->Abil().m_WAbil;
  EXPECT_EQ(w.DC1, 4);
  EXPECT_EQ(w.DC2, 11);
  EXPECT_EQ(w.AC1, 2);
  EXPECT_EQ(w.AC2, 2);
  EXPECT_EQ(w.MAC2, 9);
  EXPECT_EQ(w.MaxHP, 75);
  EXPECT_EQ(p->Abil().m_btHitPoint, 6);
  EXPECT_EQ(w.HP, 75);
  EXPECT_EQ(w.MP, 0);
  // The bonus of 50 halves the configured walk interval.
  EXPECT_EQ(p->m_nWalkSpeed, static_cast<std::int32_t>(g_DataConfig.Get()->dwWalkIntervalTime / 2));
  bool ability = false;
  for (const TSentMsg& m : gate.Sent()) ability |= m.head.Ident == SM_ABILITY;
  EXPECT_TRUE(ability);
  // Without the flag nothing is sent; a second pass gives the same totals.
  gate.Clear();
  // The totals are rebuilt from the base values. If the bonuses were added to the previous totals,
  // DC2 would reach 15 and the maximum HP 100.
  p->RecalcAbilitys(false);
  EXPECT_EQ(p->Abil().m_WAbil.DC2, 11);
  EXPECT_EQ(p->Abil().m_WAbil.MaxHP, 75);
  EXPECT_TRUE(gate.Sent().empty());
}

}  // namespace
}  // namespace quarn::test
