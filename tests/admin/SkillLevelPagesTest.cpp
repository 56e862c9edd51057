// The per-level table pages of the skill form (wizard fire, frost,
// lightning, wind and illusion; taoist physical, ward and strength): the
// keys each page loads and saves, the check rules, the limits of the spin
// edits, the game settings three pages edit, and the tables themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillLevelPages.h"
#include "config/ConfigStore.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using TKey = std::tuple<int, int, int>;  // skill, setting, level

// Not a value any page shows by itself, inside every range but the
// smallest ones (which are limited then, as they should be).
constexpr std::int32_t kSeed = 7;
// A skill no page of these families edits: a stray write would land here
// only as a new record.
constexpr std::uint16_t kOtherSkill = 999;

class SkillLevelPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataConfig.Create(dir.path().string());
    store = std::make_unique<TSkillCfgManager>((dir / "SkillConfig.conf").string());
    previous = g_SkillCfgManager.exchange(store.get());
  }
  void TearDown() override { g_SkillCfgManager.store(previous); }

  static TAmuletRefreshSeams NoSeams() {
    TAmuletRefreshSeams s;
    s.threads = [] { return std::vector<IWorldThreadView*>{}; };
    s.forEachOwnPlayer = [](const std::function<void(IWorldPlayer*)>&) {};
    s.send = [](IWorldPlayer*) {};
    return s;
  }
  // Every setting 1 to 9, levels 0 to 10, of these skills holds `v`.
  void Seed(std::initializer_list<std::uint16_t> skills, std::int32_t v) {
    std::vector<TSkillCfgWrite> w;
    for (std::uint16_t s : skills)
      for (std::uint16_t sc = 1; sc <= 9; ++sc)
        for (int l = 0; l < kSkillCfgLevels; ++l) w.push_back({.SkillId = s, .SCId = sc, .Level = l, .Value = v});
    store->SetValues(w);
  }
  void Store(std::uint16_t s, std::uint16_t sc, int level, std::int32_t v) {
    store->SetValues({{.SkillId = s, .SCId = sc, .Level = level, .Value = v}});
  }
  std::int32_t Stored(std::uint16_t s, std::uint16_t sc, int level) const { return store->GetValue(s, sc, level, false); }
  // The form opened, with `page` shown (its page load run).
  std::unique_ptr<TSkillConfigForm> Show(const char* page) {
    auto form = std::make_unique<TSkillConfigForm>(NoSeams());
    form->Open();
    form->Form().ShowPage(page);
    return form;
  }
  static const TSkillLevelPage& Page(const char* page) {
    const TSkillLevelPage* p = FindSkillLevelPage(page);
    if (!p) throw std::out_of_range(page);
    return *p;
  }
  static void Save(TSkillConfigForm& form, const char* page) { form.Form().At(Page(page).def.saveButton).onClick(); }
  static void Restore(TSkillConfigForm& form, const char* page) {
    form.Form().At(SkillRestoreButton(page)).onClick();
  }

  test::TempDir dir;
  std::unique_ptr<TSkillCfgManager> store;
  TSkillCfgManager* previous = nullptr;
};

// ---- the keys of every page: a load then a save ----

struct TPageKeys {
  const char* page;
  std::uint16_t skill;
  std::vector<std::tuple<int, int, int>> runs;  // setting, first level, last level
  std::size_t count;
};

std::ostream& operator<<(std::ostream& os, const TPageKeys& k) { return os << k.page; }

const std::vector<TPageKeys>& PageKeyCases() {
  static const std::vector<TPageKeys> cases = {
      // fire
      {"tsSkill1", 1, {{1, 0, 10}, {9, 0, 2}}, 14},
      {"tsSkill5", 5, {{1, 0, 10}, {9, 0, 2}}, 14},
      {"tsSkill9", 9, {{1, 0, 10}, {2, 0, 10}, {9, 0, 2}}, 25},
      {"tsSkill22", 22, {{1, 0, 10}, {2, 0, 10}, {9, 0, 7}}, 30},
      {"tsSkill23", 23, {{1, 0, 10}, {2, 0, 10}, {9, 0, 2}}, 25},
      {"tsSkill113", 113, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {9, 0, 2}}, 36},
      {"tsSkill197", 197, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {5, 0, 10}, {9, 0, 5}}, 61},
      // frost
      {"tsSkill39", 39, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {9, 0, 6}}, 40},
      {"tsSkill40", 40, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {9, 0, 6}}, 40},
      {"tsSkill53", 53, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {9, 0, 6}}, 51},
      {"tsSkill33", 33, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {9, 0, 6}}, 51},
      {"tsSkill110", 110, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {9, 0, 6}}, 51},
      // lightning
      {"tsLightFlower", 24, {{1, 0, 10}, {2, 0, 10}, {9, 0, 2}}, 25},
      {"tsRandomLightening", 134, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {5, 0, 2}}, 47},
      {"tsThrunderThorns", 133, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {5, 0, 3}}, 48},
      {"tsLighting", 11, {{1, 0, 10}, {9, 0, 2}}, 14},
      {"tsShootLighten", 10, {{1, 0, 10}, {2, 0, 10}, {9, 0, 2}}, 25},
      {"tsLighteningPalm", 41, {{1, 0, 10}, {9, 0, 2}}, 14},
      {"tsGodLightening", 111, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {9, 0, 2}}, 36},
      // wind: the wall starts settings 6 and 9 at level 1
      {"tsMFD", 31, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 5}}, 39},
      {"tsWindCross", 114, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {5, 0, 10}, {6, 1, 7}, {9, 1, 6}}, 68},
      {"tsWind", 67, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {9, 0, 6}}, 40},
      {"tsSkill74", 74, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {9, 0, 6}}, 40},
      {"tsSkill73", 73, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {9, 0, 6}}, 40},
      {"tsTornado", 72, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {9, 0, 6}}, 51},
      {"tsSkill8", 8, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {9, 0, 6}}, 40},
      // illusion: never skill 20 setting 2, never skill 127 setting 4 level 0
      {"tsSkill20", 20, {{1, 0, 10}, {3, 0, 10}, {4, 0, 10}, {5, 0, 10}, {9, 0, 5}}, 50},
      {"tsMirror", 127, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 1, 3}}, 36},
      {"tsNXLH", 112, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 6}}, 40},
      {"TBSSYS", 32, {{1, 0, 10}, {2, 0, 6}, {3, 0, 0}}, 19},
      {"tsSkill104", 104, {{1, 0, 10}, {9, 0, 3}}, 15},
      {"tsSkill21", 21, {{1, 0, 10}, {9, 0, 3}}, 15},
      // taoist physical
      {"tsSkill4", 4, {{1, 0, 10}, {9, 0, 0}}, 12},
      {"tsSkill36", 36, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {9, 0, 3}}, 48},
      {"tsSkill125", 125, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {4, 0, 10}, {9, 0, 4}}, 49},
      // taoist ward and strength
      {"tsSkill16", 16, {{1, 0, 10}, {9, 0, 3}}, 15},
      {"tsSkill15", 15, {{1, 0, 10}, {2, 0, 10}, {9, 0, 7}}, 30},
      {"tsSkill94", 94, {{1, 0, 10}, {2, 0, 10}, {9, 0, 7}}, 30},
      {"tsSkill124", 124, {{1, 0, 10}, {9, 0, 2}}, 14},
      {"tsSkill14", 14, {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {9, 0, 7}}, 41},
  };
  return cases;
}

class SkillLevelPageKeys : public SkillLevelPagesTest, public ::testing::WithParamInterface<TPageKeys> {};

// Every key of the page is read and written, from and to its own skill,
// and nothing else: the batch holds exactly the page's keys, and after the
// save every other key still holds the seed.
TEST_P(SkillLevelPageKeys, LoadThenSaveWritesExactlyThePagesKeys) {
  const TPageKeys& k = GetParam();
  std::set<TKey> want;
  for (const auto& [sc, first, last] : k.runs)
    for (int l = first; l <= last; ++l) want.insert({k.skill, sc, l});
  ASSERT_EQ(want.size(), k.count);

  Seed({k.skill, kOtherSkill}, kSeed);
  const std::size_t records = store->RecordCount();
  auto form = Show(k.page);
  TForm& f = form->Form();
  const TSkillLevelPage& page = Page(k.page);
  EXPECT_FALSE(f.At(page.def.saveButton).enabled);
  EXPECT_FALSE(form->boModValued);

  std::set<TKey> batch;
  for (const TSkillCfgWrite& w : CollectSkillWrites(f, page.bindings)) {
    EXPECT_TRUE(batch.insert({w.SkillId, w.SCId, w.Level}).second) << "twice: " << w.SCId << "/" << w.Level;
    EXPECT_TRUE(w.bValue && !w.bPs);
  }
  EXPECT_EQ(batch, want);

  // What each control shows is what its key receives.
  std::map<TKey, std::int64_t> shown;
  for (const TBinding& b : page.bindings)
    if (b.target == TBindTarget::Skill) shown[{b.skill, b.sc, b.level}] = BoundValue(f, page.bindings, b);
  Save(*form, k.page);
  ASSERT_EQ(form->FailStatus(), 0) << form->FailText();
  EXPECT_TRUE(std::filesystem::exists(dir / "SkillConfig.conf"));
  EXPECT_EQ(store->RecordCount(), records);  // no record of another skill made
  for (std::uint16_t s : {k.skill, kOtherSkill})
    for (int sc = 1; sc <= 9; ++sc)
      for (int l = 0; l < kSkillCfgLevels; ++l) {
        const TKey key{s, sc, l};
        const std::int64_t expect = want.count(key) ? shown[key] : kSeed;
        EXPECT_EQ(Stored(s, sc, l), expect) << s << "/" << sc << "/" << l;
      }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, SkillLevelPageKeys, ::testing::ValuesIn(PageKeyCases()),
                         [](const ::testing::TestParamInfo<TPageKeys>& i) { return std::string(i.param.page); });

// ---- the tables ----

TEST_F(SkillLevelPagesTest, EveryRowNamesAControlOfItsPageADistinctKeyAndARangeItsStoreHolds) {
  ASSERT_EQ(SkillLevelPages().size(), PageKeyCases().size());
  TSkillConfigForm form(NoSeams());
  TForm& f = form.Form();
  std::set<std::string> controls;
  TGameConfig probe{};
  for (const TSkillLevelPage& p : SkillLevelPages()) {
    SCOPED_TRACE(p.def.page);
    ASSERT_NE(f.Find(p.def.page), nullptr);
    EXPECT_EQ(f.At(p.def.page).kind, TCtlKind::Page);
    EXPECT_EQ(f.At(p.def.saveButton).kind, TCtlKind::Button);
    EXPECT_EQ(f.At(p.def.saveButton).parent, p.def.page);
    // The restore button of the page reaches this page's load routine.
    TSkillRestore served{};
    ASSERT_TRUE(SkillRestoreHandlerOf(p.def.page, served));
    bool routed = false;
    for (const TSkillRestoreDef& d : SkillRestoreTable(served))
      if (std::string(d.page) == p.def.page) {
        routed = std::string(d.routine) == p.def.routine;
        break;
      }
    EXPECT_TRUE(routed) << p.def.routine;
    std::set<TKey> keys;
    std::set<std::string> fields;
    int skill = -1;
    for (const TBinding& b : p.bindings) {
      SCOPED_TRACE(b.control);
      EXPECT_TRUE(controls.insert(b.control).second) << "control bound twice";
      const TControl* c = f.Find(b.control);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->kind, b.kind);
      EXPECT_TRUE(b.kind == TCtlKind::Spin || b.kind == TCtlKind::Check);
      // It sits on its page.
      const TControl* up = c;
      while (up && up->kind != TCtlKind::Page) up = f.Find(up->parent);
      ASSERT_NE(up, nullptr);
      EXPECT_EQ(up->name, p.def.page);
      EXPECT_EQ(c->min, b.min);
      EXPECT_EQ(c->max, b.max);
      EXPECT_LE(b.min, b.max);
      if (b.target == TBindTarget::Skill) {
        EXPECT_TRUE(keys.insert({b.skill, b.sc, b.level}).second) << "key twice";
        if (skill < 0) skill = b.skill;
        EXPECT_EQ(b.skill, skill) << "a key of another skill";
        EXPECT_GE(b.level, 0);
        EXPECT_LT(b.level, kSkillCfgLevels);
      } else {
        ASSERT_EQ(b.target, TBindTarget::Setting);
        EXPECT_TRUE(fields.insert(b.field.name).second) << "field twice";
        // The field holds both ends of the range (a flag 0 and 1).
        for (std::int64_t v : {static_cast<std::int64_t>(b.min), static_cast<std::int64_t>(b.kind == TCtlKind::Check ? 1 : b.max)}) {
          b.field.set(probe, v);
          EXPECT_EQ(b.field.get(probe), v);
        }
      }
    }
  }
  // The restore of these pages: fire, frost, most lightning, physical and
  // ward pages through one handler, the others through the other.
  const std::set<std::string> tt = {"tsRandomLightening", "tsThrunderThorns", "tsMFD", "tsWindCross", "tsWind",
                                    "tsSkill74", "tsSkill73", "tsTornado", "tsSkill8", "tsSkill20", "tsMirror",
                                    "tsNXLH", "TBSSYS", "tsSkill104", "tsSkill21"};
  for (const TSkillLevelPage& p : SkillLevelPages()) {
    TSkillRestore served{};
    ASSERT_TRUE(SkillRestoreHandlerOf(p.def.page, served));
    EXPECT_EQ(served, tt.count(p.def.page) ? TSkillRestore::TT : TSkillRestore::OW) << p.def.page;
  }
  EXPECT_EQ(f.At("btnSkill22Save").caption, "保存");
  EXPECT_EQ(f.At("btnSkill1Save").caption, "保存(&S)");
  EXPECT_EQ(f.At("seSkill124_1_5").step, 10);
  EXPECT_FALSE(f.At("chkSkill36_9_2").visible);
  EXPECT_FALSE(f.At("grp124").visible);
  EXPECT_EQ(FindBinding(Page("tsSkill20").bindings, "seSkill20_2_0"), nullptr);
}

// ---- check boxes ----

TEST_F(SkillLevelPagesTest, CheckBoxesReadTheirRuleAndSaveOneOrZero) {
  const struct {
    const char* page;
    const char* control;
    std::uint16_t s, sc;
    int level;
    bool isOne;
  } boxes[] = {
      {"tsSkill1", "chkSkill1_9_0", 1, 9, 0, false},
      {"tsSkill22", "chkSkill22_9_5", 22, 9, 5, false},
      {"tsSkill53", "chkSkill53_9_0", 53, 9, 0, false},
      {"tsLighting", "chkSkill11_9_0", 11, 9, 0, false},
      {"tsRandomLightening", "chkSDLM", 134, 5, 0, true},
      {"tsThrunderThorns", "chkTDLP", 133, 5, 0, true},
      {"tsThrunderThorns", "chkTDLPRebound", 133, 5, 3, true},
      {"tsMFD", "chkMFD", 31, 4, 0, true},
      {"tsWindCross", "chkWCDenyInSafeZone", 114, 6, 1, true},
      {"tsWindCross", "chkWCChangeMapEnd", 114, 6, 2, true},
      {"tsWind", "chkWind", 67, 9, 0, false},
      {"tsSkill8", "chkSkill8", 8, 9, 0, false},
      {"tsSkill20", "chkSkill20", 20, 9, 0, false},
      {"tsMirror", "chkMCanMove", 127, 4, 1, true},
      {"tsNXLH", "chkNXLH", 112, 4, 0, true},
      {"TBSSYS", "cbSYCunstom", 32, 3, 0, true},
      {"tsSkill104", "chkSkill104_9_0", 104, 9, 0, false},
      {"tsSkill36", "chkSkill36_9_2", 36, 9, 2, false},
      {"tsSkill125", "chkSkill125_9_3", 125, 9, 3, false},
      {"tsSkill94", "chkSkill94_9_0", 94, 9, 0, false},
      {"tsSkill14", "chkSkill14_9_0", 14, 9, 0, false},
  };
  for (const auto& b : boxes) {
    auto form = Show(b.page);
    for (std::int32_t stored : {0, 1, 2, 256}) {
      SCOPED_TRACE(std::string(b.control) + " stored " + std::to_string(stored));
      Store(b.s, b.sc, b.level, stored);
      form->Form().ShowPage(b.page);  // the page load again
      const bool want = b.isOne ? stored == 1 : (stored & 0xFF) != 0;
      EXPECT_EQ(form->Form().At(b.control).value, want ? 1 : 0);
      Save(*form, b.page);
      ASSERT_EQ(form->FailStatus(), 0) << form->FailText();
      EXPECT_EQ(Stored(b.s, b.sc, b.level), want ? 1 : 0);
    }
  }
}

// ---- limits ----

TEST_F(SkillLevelPagesTest, BoundedSpinEditsLimitTheirValueAndUnboundedOnesKeepIt) {
  const struct {
    const char* page;
    const char* control;
    std::uint16_t s, sc;
    int level;
    std::int32_t stored, shown;
  } cases[] = {
      {"tsSkill23", "seSkill23_2_4", 23, 2, 4, 12, 9},
      {"tsSkill33", "seSkill33_2_0", 33, 2, 0, 0, 1},
      {"tsSkill39", "seSkill39_2_3", 39, 2, 3, 150, 100},
      {"tsSkill21", "seSkill21_9_2", 21, 9, 2, 150, 100},
      {"tsWind", "seSkill67_9_1", 67, 9, 1, -1, -1},
      {"tsWind", "seSkill67_9_2", 67, 9, 2, -1, 0},
      {"tsWindCross", "seSkill114_9_1", 114, 9, 1, -5, -1},
      {"tsLighting", "seSkill11_1_0", 11, 1, 0, 20000, 10000},
      {"tsLighting", "seSkill11_1_1", 11, 1, 1, 20000, 20000},
      {"tsShootLighten", "seSkill10_2_5", 10, 2, 5, -5, -5},
      {"tsShootLighten", "seSkill10_2_5", 10, 2, 5, 2000000, 2000000},
      {"tsSkill94", "seSkill94_9_7", 94, 9, 7, 0, 1},
      {"tsSkill15", "seSkill15_9_7", 15, 9, 7, 0, 0},
      {"tsSkill16", "seSkill16_9_3", 16, 9, 3, 200, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " stored " + std::to_string(c.stored));
    Store(c.s, c.sc, c.level, c.stored);
    auto form = Show(c.page);
    EXPECT_EQ(form->Form().At(c.control).value, c.shown);
    EXPECT_EQ(Stored(c.s, c.sc, c.level), c.stored);  // the load wrote nothing
    Save(*form, c.page);
    ASSERT_EQ(form->FailStatus(), 0) << form->FailText();
    EXPECT_EQ(Stored(c.s, c.sc, c.level), c.shown);
  }
}

TEST_F(SkillLevelPagesTest, TypedTextOutsideTheRangeOrNoNumberIsRefused) {
  auto form = Show("tsSkill23");
  TForm& f = form->Form();
  const std::int64_t kKept = -1;  // refused: the value before stays
  const struct {
    const char* control;
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"seSkill23_2_4", "abc", kKept},
      {"seSkill23_2_4", "99", kKept},  // an area table: 1 to 9
      {"seSkill23_2_4", "5", 5},
      {"seSkill23_1_3", "99999999999", kKept},  // no 32-bit number
      {"seSkill23_1_3", "-2147483648", -2147483647 - 1},
      {"seSkill23_9_1", "x1", kKept},
  };
  for (const auto& c : cases) {
    const std::int64_t before = f.At(c.control).value;
    f.ClearDialogs();
    EXPECT_EQ(f.CommitSpinText(c.control, c.text), c.value != kKept) << c.control << " " << c.text;
    EXPECT_EQ(f.At(c.control).value, c.value == kKept ? before : c.value) << c.control << " " << c.text;
    EXPECT_EQ(f.Dialogs().size(), c.value == kKept ? 1u : 0u) << c.control << " " << c.text;
  }
  f.ClearDialogs();
  EXPECT_TRUE(f.At("btnSkill23Save").enabled);
  EXPECT_TRUE(form->boModValued);
  Save(*form, "tsSkill23");
  EXPECT_EQ(Stored(23, 2, 4), 5);
  EXPECT_EQ(Stored(23, 1, 3), -2147483647 - 1);
}

// ---- restore ----

TEST_F(SkillLevelPagesTest, RestoreShowsTheDefaultsMarksThePageAndStoresNothingUntilTheSave) {
  Seed({22}, kSeed);
  auto form = Show("tsSkill22");
  TForm& f = form->Form();
  ASSERT_EQ(f.At("seSkill22_2_3").value, kSeed);
  Restore(*form, "tsSkill22");
  for (const TBinding& b : Page("tsSkill22").bindings) {
    const std::int32_t def = SkillCfgDefValue(b.skill, b.sc, b.level);
    EXPECT_EQ(BoundValue(f, Page("tsSkill22").bindings, b), b.kind == TCtlKind::Check ? ((def & 0xFF) != 0) : def)
        << b.control;
    EXPECT_EQ(Stored(b.skill, b.sc, b.level), kSeed) << b.control;
  }
  EXPECT_TRUE(f.At("btnSkill22Save").enabled);
  EXPECT_TRUE(form->boModValued);
  EXPECT_FALSE(std::filesystem::exists(dir / "SkillConfig.conf"));
  Save(*form, "tsSkill22");
  EXPECT_EQ(Stored(22, 2, 3), SkillCfgDefValue(22, 2, 3));
  EXPECT_FALSE(f.At("btnSkill22Save").enabled);
  EXPECT_FALSE(form->boModValued);
}

// ---- the game settings of three pages ----

// The close-range mode of "地狱雷光": shown after the skill values,
// published on a click, kept by the restore, and its group written before
// the skill file (a folder in the skill file's place fails that write).
TEST_F(SkillLevelPagesTest, CloseRangeModeIsLiveKeptByRestoreAndReachesItsGroupBeforeTheSkillFile) {
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.boEBQrn2Mode = true; }));
  const TGameConfig* settings = g_DataConfig.Get();
  auto form = Show("tsLightFlower");
  TForm& f = form->Form();
  EXPECT_EQ(f.At("chkEBQrn2Mode").value, 1);
  EXPECT_EQ(g_DataConfig.Get(), settings);  // the load published nothing
  EXPECT_FALSE(form->boModValued);

  f.SetChecked("chkEBQrn2Mode", false);
  EXPECT_FALSE(g_DataConfig->boEBQrn2Mode);
  EXPECT_TRUE(f.At("btnSkill24Save").enabled);
  EXPECT_TRUE(form->boModValued);

  Store(24, 2, 0, 5);
  f.SetValue("seSkill24_2_0", 5);
  Restore(*form, "tsLightFlower");
  EXPECT_EQ(f.At("chkEBQrn2Mode").value, 0);
  EXPECT_FALSE(g_DataConfig->boEBQrn2Mode);
  EXPECT_EQ(f.At("seSkill24_2_0").value, std::clamp(SkillCfgDefValue(24, 2, 0), 1, 9));

  std::filesystem::create_directory(dir / "SkillConfig.conf");
  Save(*form, "tsLightFlower");
  EXPECT_EQ(form->FailStatus(), 500);
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("EBQrn2Mode=0"), std::string::npos) << setup;
  EXPECT_TRUE(f.At("btnSkill24Save").enabled);  // still marked: the skill file is not written

  std::filesystem::remove(dir / "SkillConfig.conf");
  form->BeginRequest("tester");
  Save(*form, "tsLightFlower");
  EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "SkillConfig.conf"));
  EXPECT_EQ(Stored(24, 2, 0), std::clamp(SkillCfgDefValue(24, 2, 0), 1, 9));
}

// The monster level limit of "圣言术": a load shows a stored 0 as 1 and
// leaves 0 in force; an edit is in force at once; the restore puts 60 in
// force while the file keeps the saved value until the next save.
TEST_F(SkillLevelPagesTest, TurnUndeadLimitIsLiveAndItsRestoreSetsSixtyAtOnce) {
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.nMagTurnUndeadLevel = 0; }));
  auto form = Show("TBSSYS");
  TForm& f = form->Form();
  EXPECT_EQ(f.At("EditMagTurnUndeadLevel").value, 1);
  EXPECT_EQ(g_DataConfig->nMagTurnUndeadLevel, 0);
  EXPECT_FALSE(form->boModValued);

  f.SetValue("EditMagTurnUndeadLevel", 70);
  EXPECT_EQ(g_DataConfig->nMagTurnUndeadLevel, 70);
  EXPECT_TRUE(f.At("btnSySSave").enabled);
  Save(*form, "TBSSYS");
  ASSERT_EQ(form->FailStatus(), 0) << form->FailText();
  EXPECT_NE(dir.Read("!Setup.txt").find("MagTurnUndeadLevel=70"), std::string::npos);

  Restore(*form, "TBSSYS");
  EXPECT_EQ(f.At("EditMagTurnUndeadLevel").value, 60);
  EXPECT_EQ(g_DataConfig->nMagTurnUndeadLevel, 60);
  EXPECT_EQ(f.At("SeSYRateLv4").value, std::clamp(SkillCfgDefValue(32, 1, 4), 1, 10000));
  EXPECT_NE(dir.Read("!Setup.txt").find("MagTurnUndeadLevel=70"), std::string::npos);
  Save(*form, "TBSSYS");
  EXPECT_NE(dir.Read("!Setup.txt").find("MagTurnUndeadLevel=60"), std::string::npos);

  // Restore with 60 shown but another value in force still puts 60 in force.
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.nMagTurnUndeadLevel = 5; }));
  Restore(*form, "TBSSYS");
  EXPECT_EQ(g_DataConfig->nMagTurnUndeadLevel, 60);
}

// The clone settings of "分身术": shown from the settings at the load and
// at the restore (whatever was typed), and assigned by the save only.
TEST_F(SkillLevelPagesTest, CloneSettingsFollowTheLiveSettingsAndAreWrittenByTheSave) {
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) {
    c.nFenshenCnt = 5;
    c.nFenshenTime = 77;
    c.boFullMF = false;
    c.boShowHZ = true;
  }));
  auto form = Show("tsMirror");
  TForm& f = form->Form();
  const auto shows = [&](std::int64_t cnt, std::int64_t time, std::int64_t full, std::int64_t hz) {
    EXPECT_EQ(f.At("seFenshenCnt").value, cnt);
    EXPECT_EQ(f.At("seFenshenTime").value, time);
    EXPECT_EQ(f.At("chkFullMF").value, full);
    EXPECT_EQ(f.At("chkShowHZ").value, hz);
  };
  shows(5, 77, 0, 1);
  f.SetValue("seFenshenCnt", 9);
  f.SetChecked("chkFullMF", true);
  f.SetValue("seMContinuous3", 999);
  EXPECT_EQ(g_DataConfig->nFenshenCnt, 5);  // not written on change
  EXPECT_TRUE(form->boModValued);
  Restore(*form, "tsMirror");
  shows(5, 77, 0, 1);
  EXPECT_EQ(f.At("seMContinuous3").value, std::clamp(SkillCfgDefValue(127, 1, 3), 0, 1000));

  f.SetValue("seFenshenCnt", 8);
  f.SetChecked("chkShowHZ", false);
  Save(*form, "tsMirror");
  ASSERT_EQ(form->FailStatus(), 0) << form->FailText();
  EXPECT_EQ(g_DataConfig->nFenshenCnt, 8);
  EXPECT_FALSE(g_DataConfig->boShowHZ);
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("FenshenCnt=8"), std::string::npos) << setup;
  EXPECT_NE(setup.find("FenshenTime=77"), std::string::npos) << setup;
}

// The eleven unit labels of "增加自然" follow the fixed-amount box on load,
// restore and click; the values stay as they are.
TEST_F(SkillLevelPagesTest, SoulUnitLabelsFollowTheFixedAmountBox) {
  const auto units = [](TForm& f) {
    std::set<std::string> seen;
    for (int n = 209; n <= 219; ++n) seen.insert(f.At("lbl" + std::to_string(n)).caption);
    return seen.size() == 1 ? *seen.begin() : std::string("mixed");
  };
  Store(112, 4, 6, 1);
  Store(112, 1, 0, 40);
  auto form = Show("tsNXLH");
  TForm& f = form->Form();
  EXPECT_EQ(f.At("chkConstValueEx1").value, 1);
  EXPECT_EQ(units(f), "点");
  EXPECT_FALSE(form->boModValued);
  f.SetChecked("chkConstValueEx1", false);
  EXPECT_EQ(units(f), "%");
  EXPECT_EQ(f.At("seNXAddSARate0").value, 40);
  EXPECT_TRUE(form->boModValued);
  f.SetChecked("chkConstValueEx1", true);
  EXPECT_EQ(units(f), "点");
  Restore(*form, "tsNXLH");
  const bool fixedByDefault = SkillCfgDefValue(112, 4, 6) == 1;
  EXPECT_EQ(f.At("chkConstValueEx1").value, fixedByDefault ? 1 : 0);
  EXPECT_EQ(units(f), fixedByDefault ? "点" : "%");
}

}  // namespace
}  // namespace quarn
