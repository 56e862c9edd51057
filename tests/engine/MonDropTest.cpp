// Monster drops: the classic weighted groups and the configured rows, with
// a scripted or seeded random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <set>

#include "engine/drops/DropSets.h"
#include "engine/drops/MonDrops.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/ProcessGlobals.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

// Gives the queued values in order (0 once they run out) and notes every range asked.
struct ScriptedRandom {
  std::deque<std::int32_t> values;
  std::vector<std::int32_t> asked;
  // The returned function keeps a pointer to this object, so the script must outlive whatever
  // draws from it and must not be moved. Values queued after this call are still used.
  TDropRandom Source() {
    return [this](std::int32_t n) {
      // Noted before the queue is looked at, so a draw answered with the default 0 shows up in the
      // list too.
      asked.push_back(n);
      if (values.empty()) return 0;
      std::int32_t v = values.front();
      values.pop_front();
      return v;
    };
  }
};

struct ItemsDouble : IDropItems {
  struct Std {
    // For example Arrow is item 5, with a full durability of 10, stacks of up to 3 and step group
    // 2.
    std::int32_t idx, duraMax, overlap, step;
  };
  std::map<std::string, Std> std{{"Sword", {1, 1000, 1, 0}}, {"A", {2, 100, 1, 0}}, {"B", {3, 100, 1, 0}},
                                 {"C", {4, 100, 1, 0}}, {"Arrow", {5, 10, 3, 2}}};
  int upgrades = 0, upgradesEx = 0;
  std::set<std::int32_t> blocked;
  std::vector<std::int32_t> dropSets;
  // An unknown name returns false and leaves the item untouched; a known one gets its index and
  // full durability, which the drop code may lower afterwards.
  bool CopyToUserItemFromName(const std::string& n, TUserItem& item) override {
    auto it = std.find(n);
    if (it == std.end()) return false;
    item.SetwIndex(it->second.idx);
    item.DuraMax = it->second.duraMax;
    item.SetDura(it->second.duraMax);
    return true;
  }
  std::string GetStdItemName(std::int32_t w) override {
    for (auto& [n, s] : std)
      if (s.idx == w) return n;
    return {};
  }
  std::int32_t CalcStepGroup(const TUserItem& i) override {
    for (auto& [n, s] : std)
      if (s.idx == i.GetwIndex()) return s.step;
    return 0;
  }
  std::int32_t StdOverLap(const TUserItem& i) override {
    for (auto& [n, s] : std)
      if (s.idx == i.GetwIndex()) return s.overlap;
    return 1;
  }
  // The two counters rise only for one argument each, 0 here and 1 for the Ex call, so a test that
  // checks a count checks the argument with it.
  void RandomUpgradeItem(TUserItem&, std::int32_t k) override { upgrades += k == 0; }
  void RandomUpgradeItemEx(TUserItem&, std::int32_t k) override { upgradesEx += k == 1; }
  TDropSetMgr* sets = nullptr;  // when set, the drop sets answer
  // With real drop sets plugged in they decide; otherwise an id may drop unless a test has blocked
  // it.
  bool CanDrop(std::int32_t id) override { return sets ? sets->CanDrop(id) : !blocked.count(id); }
  void SetDropSet(std::int32_t id) override {
    dropSets.push_back(id);
    if (sets) sets->SetDropSet(id);
  }
};

struct KillerDouble : IDropKiller {
  bool player = true;
  std::int32_t kill = 100, monRate = 0, dropPoint = 0, level = 10;
  std::string pick = "before";
  std::map<std::string, bool> labels;  // result per label; absent: false
  std::vector<std::string> calls;
  bool IsPlayer() const override { return player; }
  std::int32_t KillMonDropRate() const override { return kill; }
  std::int32_t MonDropRate() const override { return monRate; }
  std::int32_t DropPoint() const override { return dropPoint; }
  std::int32_t Level() const override { return level; }
  std::string PickDropItemName() const override { return pick; }
  void SetPickDropItemName(const std::string& s) override { pick = s; }
  void SetTempBoolean(bool) override {}
  bool FuncNpcCall(const std::string& l, const std::string& name, void*) override {
    // The pick name is recorded as it stands during the call, which lets a test see that it was
    // changed for a label and put back afterwards.
    calls.push_back(l + ":" + name + ":" + pick);
    return labels.count(l) ? labels[l] : false;
  }
  IVarActor* VarActor() override { return nullptr; }
};

// Ties a monster named Oma, its drop list and the doubles to one drop engine. The order of the
// members matters: the registries, items and random script are made before the engine that is
// handed pointers to them, and are destroyed after it.
struct DropRig {
  TEngineRegistries reg;
  ItemsDouble items;
  ScriptedRandom rnd;
  KillerDouble killer;
  TMonDrops drops{&reg, &items, rnd.Source()};
  TDropMonster mon;
  std::shared_ptr<TMonItemList> list = std::make_shared<TMonItemList>();

  DropRig() {
    auto info = std::make_shared<TMonInfo>();
    info->sName = "Oma";
    info->ItemList = list;
    auto t = std::make_shared<TMonsterTable>();
    t->Add(info);
    reg.SetMonsterList(t);
    mon.sCharName = "Oma";
    // The global values are shared by the whole process, so they are emptied here and again in the
    // destructor to keep one test's variables out of the next.
    GlobalValues().Clear();
  }
  ~DropRig() { GlobalValues().Clear(); }
  // The reference points into the list, so use it before adding another group, which may move the
  // elements.
  TMonItem& Group(std::int32_t maxPoint, std::string sel, std::string name) {
    TMonItem g;
    g.MaxPoint = maxPoint;
    g.SelPoint = std::move(sel);
    g.ItemName = std::move(name);
    list->Groups.push_back(g);
    return list->Groups.back();
  }
  static void Entry(TMonItem& g, std::int32_t maxPoint, std::int32_t sel, std::string name, std::int32_t count = 0) {
    TMonItemRand e;
    e.MaxPoint = maxPoint;
    e.SelPoint = sel;
    e.ItemName = std::move(name);
    e.Count = count;
    g.RandList.push_back(e);
    // The weighted pick draws from this sum, so it has to grow with the entries: weights 10, 20
    // and 70 give a range of 100.
    g.iSumPoint += maxPoint;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& i : mon.Items) out.push_back(items.GetStdItemName(i->GetwIndex()));
    return out;
  }
  void Settings(std::int32_t global, std::uint8_t type = 0) {
    TDropSettings s;
    s.nGlobalMonDropRate = global;
    s.nMonDropType = type;
    drops.SetSettings(s);
  }
};

// A divisor of 0 or less makes SetSettings return false and is replaced by 1, but the call is not
// thrown away as a whole: the item mode sent with it takes effect.
TEST(MonDropSettings, DivisorsBelowOneAreRefused) {
  DropRig r;
  test::CaptureLog log;
  for (std::int32_t bad : {0, -3}) {
    TDropSettings s;
    s.nGlobalMonDropRate = bad;
    s.nMonItemMode = 1;
    EXPECT_FALSE(r.drops.SetSettings(s));
    EXPECT_EQ(r.drops.Settings().nGlobalMonDropRate, 1);
    EXPECT_EQ(r.drops.Settings().nMonItemMode, 1);  // the rest of the settings still applies
  }
  // One line for each of the two refused values; the accepted 3 is set after this count.
  EXPECT_EQ(log.Count(), 2u);
  EXPECT_TRUE(log.Contains("GlobalMonDropRate=0 refused"));
  TDropSettings ok;
  ok.nGlobalMonDropRate = 3;
  EXPECT_TRUE(r.drops.SetSettings(ok));
  EXPECT_EQ(r.drops.Settings().nGlobalMonDropRate, 3);
}

// The divisor scripts change while the server runs reaches every pass; one
// below 1 is refused (logged once) and the settings' own divisor serves.
TEST(MonDropSettings, TheLiveDivisorReachesDropsAndBadOnesAreRefused) {
  struct Case {
    std::int32_t live;
    // The ranges drawn, in order: the group's 100, the entry's 1, 80 for durability and 100 for
    // the upgrade. With divisor 2 the group's range is 50 and the entry's 0.5 rounds to 0, so the
    // entry passes without a draw. The refused 0 and -4 leave the same ranges as divisor 1.
    std::vector<std::int32_t> asked;
    bool refused;
  } cases[] = {{1, {100, 1, 80, 100}, false}, {2, {50, 80, 100}, false}, {0, {100, 1, 80, 100}, true},
               {-4, {100, 1, 80, 100}, true}};
  for (const auto& c : cases) {
    DropRig r;
    test::CaptureLog log;
    std::int32_t live = c.live;
    TDropSettings s;
    s.nGlobalMonDropRate = 1;
    s.LiveGlobalMonDropRate = [&live] { return live; };
    // This succeeds even in the cases with a bad live divisor, because the settings' own divisor
    // is 1; the live one is judged when the drops are made.
    ASSERT_TRUE(r.drops.SetSettings(s));
    TMonItem& g = r.Group(100, "1", "");
    DropRig::Entry(g, 1, 0, "Sword");
    r.killer.kill = 100;
    r.rnd.values = {0};
    EXPECT_TRUE(r.drops.MonGetRandomItems(r.mon, &r.killer));
    EXPECT_EQ(r.rnd.asked, c.asked) << c.live;
    EXPECT_EQ(log.Contains("GlobalMonDropRate=" + std::to_string(c.live) + " refused"), c.refused) << c.live;
  }
  // The weighted pick and the drop points divide by the live divisor too.
  for (std::int32_t live : {1, 2}) {
    SCOPED_TRACE(live);
    TDropSettings s;
    s.nGlobalMonDropRate = 1;
    s.LiveGlobalMonDropRate = [live] { return live; };
    DropRig r;
    ASSERT_TRUE(r.drops.SetSettings(s));
    TMonItem& g = r.Group(100, "1", "RANDOM");
    DropRig::Entry(g, 10, 0, "A");
    DropRig::Entry(g, 90, 0, "B");
    r.killer.kill = 100;
    r.rnd.values = {0, 0};
    r.drops.MonGetRandomItems(r.mon, &r.killer);
    ASSERT_GE(r.rnd.asked.size(), 2u);
    EXPECT_EQ(r.rnd.asked[1], 100 / live);  // Random(Round(iSumPoint / rate))

    // Drop points 15,000: a second unit half the time with 1, never with 2.
    s.nMonDropType = 1;
    DropRig q;
    ASSERT_TRUE(q.drops.SetSettings(s));
    DropRig::Entry(q.Group(100, "1", ""), 0, 0, "A");
    q.killer.kill = 100;
    // A whole unit takes 10,000 points, so 15,000 is one unit and a 5,000 in 10,000 chance of
    // another. Divided by 2 it is 7,500, less than one unit, so a second item can't come.
    q.killer.dropPoint = 15000;
    q.rnd.values = {0, 0, 0, 4999};  // group, unit's durability and upgrade, the extra unit
    q.drops.MonGetRandomItems(q.mon, &q.killer);
    EXPECT_EQ(q.mon.Items.size(), live == 1 ? 2u : 1u);
  }
}

TEST(MonDropSettings, ModeAndMapRate) {
  DropRig r;
  struct Case {
    // Mode 0 follows whether the configured rows are loaded, mode 1 stays with the classic groups
    // although they are, and mode 2 takes the rows although they are not.
    std::int32_t mode;
    bool loaded, expected;
  } cases[] = {{2, false, true}, {0, true, true}, {0, false, false}, {1, true, false}};
  for (auto c : cases) {
    TDropSettings s;
    s.nMonItemMode = c.mode;
    r.drops.SetSettings(s);
    g_NewMonItemExit = c.loaded;
    EXPECT_EQ(r.drops.IsUseNewItemDrop(), c.expected) << c.mode << c.loaded;
  }
  // The flag belongs to the process, so it is put back for the tests that follow.
  g_NewMonItemExit = false;
  std::array<std::int32_t, 6> rate{10, 20, 30, 40, 50, 60};
  // Without map rates, or with a negative index, the result is 100. Larger indexes wrap round the
  // six rates: 7 mod 6 is 1, which gives 20.
  EXPECT_EQ(TMonDrops::GetMapValueRate(nullptr, 1), 100);
  EXPECT_EQ(TMonDrops::GetMapValueRate(&rate, -1), 100);
  EXPECT_EQ(TMonDrops::GetMapValueRate(&rate, 7), 20);
  EXPECT_EQ(TMonDrops::GetMapValueRate(&rate, 5), 60);
}

// Follows the killer's rate through the denominators: 100 * 100 / 200 makes the group's range 50,
// and the entry's 1 becomes 0.5 and rounds to 0, which means no draw. A rate of 0 would leave
// nothing to divide by, so the lines are skipped before a draw is made.
TEST(ClassicDrops, GroupChanceAndKillerRates) {
  struct Case {
    std::int32_t kill, monRate, roll;
    std::size_t items;
    std::vector<std::int32_t> asked;
  } cases[] = {
      {100, 0, 0, 1, {100, 1, 80, 100}},  // rates unchanged; Random(100) = 0 passes
      {100, 0, 1, 0, {100}},              // 1 does not
      {200, 0, 0, 1, {50, 80, 100}},      // twice the rate halves the denominators (the entry's to 0)
      {0, 0, 0, 0, {}},                   // no rate at all: every line skipped
  };
  for (const auto& c : cases) {
    DropRig r;
    TMonItem& g = r.Group(100, "1", "");
    DropRig::Entry(g, 1, 0, "Sword");
    r.killer.kill = c.kill;
    r.killer.monRate = c.monRate;
    // Just the group's roll is scripted. The later draws find the queue empty and get 0, which
    // lets the entry pass.
    r.rnd.values = {c.roll};
    // True does not mean that something dropped: the cases with no items expect it as well.
    EXPECT_TRUE(r.drops.MonGetRandomItems(r.mon, &r.killer));
    EXPECT_EQ(r.mon.Items.size(), c.items) << c.kill;
    EXPECT_EQ(r.rnd.asked, c.asked) << c.kill;
  }
}

// A group's SelPoint is text and may name a server-wide variable. The roll has to be below its
// value, so with roll 0 a 1 passes, while a plain 0, an empty text and an unreadable one let
// nothing through.
TEST(ClassicDrops, SelPointVariables) {
  struct Case {
    const char* sel;
    const char* value;  // of the server-wide text A5
    bool drops;
  } cases[] = {{"A5", "1", true}, {"A5", "", false}, {"A5", "abc", false}, {"0", "", false}};
  for (const auto& c : cases) {
    DropRig r;
    // This must come after the rig is made, since the rig's constructor clears the global values.
    GlobalValues().SetGlobalAVal(5, c.value);
    TMonItem& g = r.Group(100, c.sel, "");
    g.bClearParam = true;
    DropRig::Entry(g, 1, 0, "Sword");
    r.rnd.values = {0};
    r.drops.MonGetRandomItems(r.mon, &r.killer);
    EXPECT_EQ(r.mon.Items.size(), c.drops ? 1u : 0u) << c.sel << "=" << c.value;
    if (c.drops) {
      EXPECT_EQ(GlobalValues().GetGlobalAVal(5), "");  // cleared after use
    }
  }
}

// The draw is matched against the running sum of the weights: A covers 0 to 9, B 10 to 29 and C 30
// to 99. The cases sit on both edges of each span.
TEST(ClassicDrops, RandomGroupPicksByWeight) {
  struct Case {
    std::int32_t draw;
    const char* name;
  } cases[] = {{0, "A"}, {9, "A"}, {10, "B"}, {29, "B"}, {30, "C"}, {99, "C"}};
  for (auto c : cases) {
    DropRig r;
    TMonItem& g = r.Group(1, "1", "RANDOM");
    DropRig::Entry(g, 10, 0, "A");
    DropRig::Entry(g, 20, 0, "B");
    DropRig::Entry(g, 70, 0, "C");
    r.rnd.values = {0, c.draw};
    r.drops.MonGetRandomItems(r.mon, &r.killer);
    ASSERT_EQ(r.Names(), std::vector<std::string>{c.name}) << c.draw;
    EXPECT_EQ(r.rnd.asked[1], 100);  // Random(Round(iSumPoint / rate))
  }
  // Any other group name drops nothing.
  DropRig r;
  // The name is compared with its case. The group's own roll is 0 and would pass, so the name
  // alone is what stops the drop.
  DropRig::Entry(r.Group(1, "1", "random"), 10, 0, "A");
  r.drops.MonGetRandomItems(r.mon, &r.killer);
  EXPECT_TRUE(r.mon.Items.empty());
}

// Runs one group with a gold entry and an item entry through a single script, so each queued value
// must land on the right draw; a draw added or removed in the drop code shifts the values behind
// it.
TEST(ClassicDrops, GoldDurabilityUpgradesAndLabels) {
  DropRig r;
  TMonItem& g = r.Group(1, "1", "");
  DropRig::Entry(g, 1, 0, "金币", 100);
  DropRig::Entry(g, 1, 0, "Sword");
  g.RandList[1].CallFunc = "@Approve";
  r.killer.labels["@Approve"] = true;
  // group, gold entry, gold amount, sword entry, durability, upgrade roll
  r.rnd.values = {0, 0, 30, 0, 79, 69};
  r.drops.MonGetRandomItems(r.mon, &r.killer);
  EXPECT_EQ(r.mon.nGold, 80u);  // 100 div 2 + 30
  ASSERT_EQ(r.mon.Items.size(), 1u);
  // The durability draw has a range of 80 and starts from 20 percent: 79 + 20 = 99.
  EXPECT_EQ(r.mon.Items[0]->GetDura(), 990);  // 99 % of 1000
  EXPECT_EQ(r.items.upgrades, 1);             // 70 >= 69 + 1
  EXPECT_EQ(r.items.upgradesEx, 1);
  EXPECT_EQ(r.killer.pick, "before");  // restored after the label
  // During the approval label the pick name is the item's, and by the second label the old one is
  // back. The second label is not in the double's table and answers false, which leaves the Ex
  // upgrade to the engine.
  EXPECT_EQ(r.killer.calls, (std::vector<std::string>{"@Approve:Sword:Sword", "@DIYAddSuperAtt:Sword:before"}));

  // A label that says no, and a label for a killer that is not a player.
  for (bool player : {true, false}) {
    DropRig q;
    TMonItem& h = q.Group(1, "1", "");
    DropRig::Entry(h, 1, 0, "Sword");
    h.RandList[0].CallFunc = "@Approve";
    q.killer.player = player;
    q.drops.MonGetRandomItems(q.mon, &q.killer);
    EXPECT_TRUE(q.mon.Items.empty()) << player;
  }
  // The script's own upgrade (true) keeps the engine's away; no killer: engine upgrade.
  DropRig s;
  DropRig::Entry(s.Group(1, "1", ""), 1, 0, "Sword");
  s.killer.labels["@DIYAddSuperAtt"] = true;
  s.drops.MonGetRandomItems(s.mon, &s.killer);
  EXPECT_EQ(s.items.upgradesEx, 0);
  // A classic group drops without a killer too. With no script to ask, the engine upgrades the
  // item itself, and the count goes from 0 to 1.
  s.drops.MonGetRandomItems(s.mon, nullptr);
  EXPECT_EQ(s.items.upgradesEx, 1);
}

TEST(ClassicDrops, DropPoints) {
  struct Case {
    // Roll 4999 is the last one below the 5,000 points left over after a whole unit and adds an
    // item; 5000 is the first that does not. With divisor 2 even roll 0 gives no second item.
    std::int32_t global, roll;
    std::size_t items;
  } cases[] = {{1, 4999, 2}, {1, 5000, 1}, {2, 0, 1}};
  for (auto c : cases) {
    DropRig r;
    r.Settings(c.global, 1);
    DropRig::Entry(r.Group(1, "1", ""), 0, 0, "A");
    r.killer.dropPoint = 15000;
    r.rnd.values = {0, 0, 0, c.roll};  // group, unit's durability and upgrade, the extra unit
    r.drops.MonGetRandomItems(r.mon, &r.killer);
    EXPECT_EQ(r.mon.Items.size(), c.items) << c.global << " " << c.roll;
  }
  // Outside the entry's time window nothing drops.
  DropRig r;
  r.Settings(1, 1);
  TMonItem& g = r.Group(1, "1", "");
  DropRig::Entry(g, 0, 0, "A");
  g.RandList[0].nOpenTime = 2000;
  // The first function is the time that nOpenTime is compared with: 1000 is before 2000, so the
  // entry is still closed. The 30,000 points below would otherwise be worth three whole units.
  r.drops.SetClock([] { return std::int64_t{1000}; }, nullptr);
  r.killer.dropPoint = 30000;
  r.drops.MonGetRandomItems(r.mon, &r.killer);
  EXPECT_TRUE(r.mon.Items.empty());
}

TEST(ClassicDrops, SeededSourceSpreadsOverTheWeights) {
  DropRig r;
  TMonItem& g = r.Group(1, "1", "RANDOM");
  DropRig::Entry(g, 10, 0, "A");
  DropRig::Entry(g, 20, 0, "B");
  DropRig::Entry(g, 70, 0, "C");
  std::mt19937 gen(12345);
  // A second drop engine over the rig's registries and items, drawing from a seeded generator
  // instead of the script. The generator is captured by reference and so has to be declared first.
  TMonDrops drops(&r.reg, &r.items, [&](std::int32_t n) {
    // Both bounds are included, so n - 1 gives the values 0 to n - 1. The range must be at least
    // 1.
    return std::uniform_int_distribution<std::int32_t>(0, n - 1)(gen);
  });
  std::map<std::string, int> seen;
  for (int i = 0; i < 600; ++i) {
    // Drops are appended to the monster's items, so they are cleared to see each kill on its own.
    // The group's range of 1 can only roll 0, hence exactly one item every time.
    r.mon.Items.clear();
    drops.MonGetRandomItems(r.mon, &r.killer);
    ASSERT_EQ(r.mon.Items.size(), 1u);
    ++seen[r.Names()[0]];
  }
  EXPECT_EQ(seen.size(), 3u);
  // Only the order is checked, not the counts of about 60, 120 and 420, because the standard fixes
  // the generator's numbers but not how the distribution maps them.
  EXPECT_LT(seen["A"], seen["B"]);
  EXPECT_LT(seen["B"], seen["C"]);
}

// ---- configured rows ----

struct ExRig : DropRig {
  std::shared_ptr<TMonItemEx> ex = std::make_shared<TMonItemEx>();
  ExRig() {
    auto t = std::make_shared<TMonItemExTable>();
    (*t)["Oma"] = ex;
    drops.SetMonItemList(t);
    std::tm tm{};
    // The year counts from 1900 and the month from 0, so 124 and 5 mean June 2024.
    tm.tm_year = 124;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    drops.SetClock(nullptr, [tm] { return tm; });  // 2024-06-15 12:00:00
  }
  // The row passes as it stands, with the killer's level 10 inside 0 to 100, so a test changes
  // just the field it is about. Set fields through the reference before adding the next row, which
  // may move the elements.
  TMonItemDetail& Row(std::string name, std::string amount) {
    TMonItemDetail d;
    d.ItemName = std::move(name);
    d.Amount = std::move(amount);
    d.StartLv = 0;
    d.EndLv = 100;
    d.Percent = 10000;
    ex->ItemDetail.push_back(d);
    return ex->ItemDetail.back();
  }
};

// In a range such as 2#5 the roll is added to the lower end: 2 + 3 = 5. A lower end of 0 yields
// the upper one on roll 0. Gold ranges work alike, 100 + 99 = 199, but a single gold amount is
// half of it plus the roll: 50 + 7 = 57.
TEST(ConfiguredDrops, AmountsAndGold) {
  struct Case {
    const char* name;
    const char* amount;
    std::int32_t roll;
    std::size_t items;
    std::uint64_t gold;
  } cases[] = {
      {"A", "2#5", 0, 2, 0}, {"A", "2#5", 3, 5, 0}, {"A", "0#5", 0, 5, 0}, {"A", "3", 0, 3, 0},
      {"金币", "100#200", 99, 0, 199}, {"金币", "100#200", 0, 0, 100}, {"金币", "100", 7, 0, 57},
  };
  for (auto c : cases) {
    ExRig r;
    r.Row(c.name, c.amount);
    r.rnd.values = {0, c.roll};  // chance, amount
    r.drops.MonGetRandomItemsEx(r.mon, &r.killer);
    EXPECT_EQ(r.mon.Items.size(), c.items) << c.name << c.amount << c.roll;
    EXPECT_EQ(r.mon.nGold, c.gold) << c.name << c.amount << c.roll;
  }
}

TEST(ConfiguredDrops, StackingGroupsAndDropSets) {
  ExRig r;
  r.Row("Arrow", "7").Overlap = 1;  // stacks to 3
  r.drops.MonGetRandomItemsEx(r.mon, &r.killer);
  // Seven arrows in stacks of at most 3 make 3, 3 and 1.
  ASSERT_EQ(r.mon.Items.size(), 3u);
  EXPECT_EQ(r.mon.Items[0]->GetnOverLap(), 3);
  EXPECT_EQ(r.mon.Items[1]->GetnOverLap(), 3);
  EXPECT_EQ(r.mon.Items[2]->GetnOverLap(), 1);
  // The drop set is told once for the row, with the ItemId it was left with, and not once for each
  // of the three stacks.
  EXPECT_EQ(r.items.dropSets, std::vector<std::int32_t>{0});

  ExRig g;
  g.Row("A", "1").Grouping = 4;
  g.Row("B", "1").Grouping = 4;
  // Grouping 0 means no group, so C drops whatever happens to A and B. Of the rows sharing group 4
  // just one may drop.
  g.Row("C", "1").Grouping = 0;
  g.drops.MonGetRandomItemsEx(g.mon, &g.killer);
  EXPECT_EQ(g.mon.Items.size(), 2u);  // one of group 4, and C

  ExRig d;
  // Two separate checks stop these rows: A asks for a monster whose drop set is 2, and B's ItemId
  // is blocked. Giving the monster set 2 below frees A alone.
  d.Row("A", "1").DropSet = 2;
  d.Row("B", "1").ItemId = 3;
  d.items.blocked.insert(3);
  d.drops.MonGetRandomItemsEx(d.mon, &d.killer);
  EXPECT_TRUE(d.mon.Items.empty());
  d.mon.nDropSet = 2;
  d.drops.MonGetRandomItemsEx(d.mon, &d.killer);
  EXPECT_EQ(d.Names(), std::vector<std::string>{"A"});
}

// The killer is level 10 and the clock stands at 2024-06-15 12:00, so each case moves one limit
// just past or onto these values. Both limits include their own value, dates may use dashes or
// slashes, and a date that can't be read closes the row. The veto works because the label is
// absent from the double and answers false.
TEST(ConfiguredDrops, WindowsChancesAndKiller) {
  struct Case {
    const char* what;
    std::function<void(TMonItemDetail&)> set;
    bool drops;
  } cases[] = {
      {"level above", [](TMonItemDetail& d) { d.StartLv = 11; }, false},
      {"level at end", [](TMonItemDetail& d) { d.EndLv = 10; }, true},
      {"starts tomorrow", [](TMonItemDetail& d) { d.StartDate = "2024-06-16"; }, false},
      {"started today", [](TMonItemDetail& d) { d.StartDate = "2024/06/15"; }, true},
      {"ended yesterday", [](TMonItemDetail& d) { d.EndDate = "2024-06-14"; }, false},
      {"starts at 13", [](TMonItemDetail& d) { d.StartTime = "13:00:00"; }, false},
      {"ended at 11", [](TMonItemDetail& d) { d.EndTime = "11:59:59"; }, false},
      {"open window", [](TMonItemDetail& d) { d.StartTime = "11:00:00"; d.EndTime = "13:00:00"; }, true},
      {"unreadable date", [](TMonItemDetail& d) { d.StartDate = "soon"; }, false},
      {"no chance", [](TMonItemDetail& d) { d.Percent = 0; }, false},
      {"one in one", [](TMonItemDetail& d) { d.PercentEx = 1; }, true},
      {"vetoed", [](TMonItemDetail& d) { d.ChuFa = "@No"; }, false},
      {"unknown name", [](TMonItemDetail& d) { d.ItemName = "Nothing"; }, true},
  };
  for (const auto& c : cases) {
    ExRig r;
    c.set(r.Row("A", "1"));
    r.rnd.values = {1};  // the chance roll
    test::CaptureLog log;
    r.drops.MonGetRandomItemsEx(r.mon, &r.killer);
    bool made = !r.mon.Items.empty();
    // An unknown name leaves no item to look at, so this case checks that the drop set was not
    // told of a drop.
    if (std::string(c.what) == "unknown name") made = r.items.dropSets.empty();  // succeeds, makes nothing
    EXPECT_EQ(made, c.drops) << c.what;
  }
  ExRig r;
  r.Row("A", "1");
  // Configured rows need a player as the killer: neither a null killer nor one that is not a
  // player gets anything. Both calls fill the same monster, so one check covers them.
  r.drops.MonGetRandomItemsEx(r.mon, nullptr);
  r.killer.player = false;
  r.drops.MonGetRandomItemsEx(r.mon, &r.killer);
  EXPECT_TRUE(r.mon.Items.empty());
}

TEST(ConfiguredDrops, ChanceScalesWithTheKillersRates) {
  // PercentEx 10 with base 20000 (kill 200): one in 5; with global 2 one in Round(2.5) = 2.
  struct Case {
    std::int32_t kill, global, percentEx;
    // The first range is 10 * 10,000 / 20,000 = 5. A kill rate of 0 leaves the 10 as it is,
    // whereas in the classic groups it skips the line.
    std::int32_t asked;
  } cases[] = {{200, 1, 10, 5}, {200, 2, 10, 2}, {0, 1, 10, 10}, {100, 1, 7, 7}};
  for (auto c : cases) {
    ExRig r;
    r.Settings(c.global);
    r.killer.kill = c.kill;
    r.Row("A", "1").PercentEx = c.percentEx;
    r.drops.MonGetRandomItemsEx(r.mon, &r.killer);
    ASSERT_FALSE(r.rnd.asked.empty());
    EXPECT_EQ(r.rnd.asked[0], c.asked) << c.kill << " " << c.global;
  }
}

// Uses the real drop sets behind the items double, so a drop made by one row decides whether the
// next may drop.
TEST(ConfiguredDrops, ALineWhoseDropSetGroupWaitsIsSkipped) {
  // Declared before the drop sets so that they are loaded on the fake time.
  test::FakeClock clock;
  TDropSetMgr sets{TDropSetMgr::TLinks{[]() -> IKeyValueStore* { return nullptr; }, [] { return 1; }}};
  TDropSet a{2, "A", 1, 60, 0}, b{3, "B", 1, 60, 0};
  sets.LoadRows({a, b});
  clock.Advance(1000);  // the group's time (the load's second) has passed
  ExRig r;
  r.items.sets = &sets;
  r.Row("A", "1").ItemId = 2;
  r.Row("B", "1").ItemId = 3;
  r.Row("C", "1").ItemId = 4;  // in no set
  auto kill = [&r] {
    r.mon.Items.clear();
    r.drops.MonGetRandomItemsEx(r.mon, &r.killer);
    std::vector<std::string> n = r.Names();
    // Sorted so that the checks don't depend on the order in which the rows drop.
    std::sort(n.begin(), n.end());
    return n;
  };
  const std::vector<std::string> first = kill();
  ASSERT_EQ(first.size(), 2u);  // one of the group, then the group waits; and C
  EXPECT_TRUE(first[0] == "A" || first[0] == "B") << first[0];
  EXPECT_EQ(first[1], "C");
  // No time has passed since the first kill, so the group of A and B still waits, while C, being
  // in no set, drops again.
  EXPECT_EQ(kill(), std::vector<std::string>{"C"});
  clock.Advance(3600 * 1000);
  // An hour later the group is free once more. Which of A and B comes is left open, so just the
  // count is checked.
  EXPECT_EQ(kill().size(), 2u);
}

}  // namespace
}  // namespace quarn
