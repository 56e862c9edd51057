// The skill settings form: the opening, the leave question, the restore
// dispatch, the general page's live writes and save, the amulet refresh
// after a save, and the endpoints' answers (leases, bad input, failures).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "admin/console/AdminConsole.h"
#include "admin/form/FormLease.h"
#include "admin/skill/SkillConfigForm.h"
#include "config/ConfigStore.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using json = nlohmann::json;

// Works the skill settings form in two ways: directly, by building a TSkillConfigForm and setting
// its controls, and through AdminFormRequest with JSON bodies, as the console does. The fixture
// points the settings and the skill store at a temporary folder and swaps that store into the
// global pointer while a test runs. An edit on the general page goes from the control into
// g_DataConfig at once, and a save button then writes the files. Requests through the console need
// the lease that "open" returned, so a test opens its registered form first and passes that lease
// on.
class SkillFormTest : public ::testing::Test {
 protected:
  // The settings folder and the skill file share one temporary folder, so a test can tell whether
  // a save reached the disk by looking for "!Setup.txt" and "SkillConfig.conf" there.
  void SetUp() override {
    g_DataConfig.Create(dir.path().string());
    store = std::make_unique<TSkillCfgManager>((dir / "SkillConfig.conf").string());
    // exchange installs the test's store and hands back the pointer it replaced, which TearDown
    // needs.
    previous = g_SkillCfgManager.exchange(store.get());
  }
  // The store dies with the fixture, after TearDown. Without this step the global pointer would go
  // on naming a destroyed object.
  void TearDown() override { g_SkillCfgManager.store(previous); }

  // Seams that count the refreshes instead of reaching world threads.
  TAmuletRefreshSeams CountingSeams() {
    TAmuletRefreshSeams s;
    // One refresh is counted when the form asks for the world threads. The empty list it gets back
    // leaves no thread to push to, so the count is the only effect.
    s.threads = [this] {
      ++refreshes;
      return std::vector<IWorldThreadView*>{};
    };
    s.forEachOwnPlayer = [](const std::function<void(IWorldPlayer*)>&) {};
    s.send = [](IWorldPlayer*) {};
    return s;
  }
  // The form as the console serves it, under its own id.
  void RegisterTestForm(const std::string& id) {
    // The factory keeps this, so a form under the id may be created only while the fixture lives.
    // The tests that register a form use different ids and so do not meet each other's leases.
    RegisterAdminForm({id, "技能设置", "选项", [this] { return MakeSkillConfigForm(CountingSeams()); }, true});
  }
  // Sends one request and returns its answer with the status folded in, so a test can check both
  // through one value. The who argument matters mainly for "open", where it names the holder of
  // the lease.
  static json Ask(const std::string& op, const json& body, int* status = nullptr, const std::string& who = "tester") {
    TAdminReply r = AdminFormRequest(op, body.dump(), who);
    if (status) *status = r.status;
    // With exceptions turned off, a body that is not JSON gives a discarded value here instead of
    // throwing a parse error.
    json j = json::parse(r.body, nullptr, false);
    j["status"] = r.status;
    return j;
  }

  // Declared before the store, so it is destroyed after it: members go in reverse order, and the
  // folder outlasts the object that holds a path into it.
  test::TempDir dir;
  std::unique_ptr<TSkillCfgManager> store;
  TSkillCfgManager* previous = nullptr;
  int refreshes = 0;
};

TEST_F(SkillFormTest, PageTreeHoldsEighteenPageControlsSeventeenClassAndSchoolPagesAndAHundredLeaves) {
  // A set, because what counts is the number of different pages that carry a page control, not the
  // number of page controls.
  std::set<std::string> holders;
  std::size_t pages = 0;
  for (const TSkillPageControlDef& pc : SkillPageTree()) {
    holders.insert(pc.sitsOn);
    pages += pc.pages.size();
  }
  holders.erase("");
  EXPECT_EQ(SkillPageTree().size(), 18u);
  EXPECT_EQ(holders.size(), 17u);
  // A page that carries a page control is no leaf, so the leaves are all pages less the holders:
  // 117 pages less 17 holders give 100.
  EXPECT_EQ(pages - holders.size(), 100u);
  EXPECT_EQ(SkillSaveButtons().size(), 37u);
  EXPECT_EQ(SkillRestoreTable(TSkillRestore::SM).size(), 19u);
  EXPECT_EQ(SkillRestoreTable(TSkillRestore::TT).size(), 15u);
  EXPECT_EQ(SkillRestoreTable(TSkillRestore::OW).size(), 48u);
  // FormCreate wrote the summon grids' header row.
  TSkillConfigForm form(CountingSeams());
  // Checked without calling Open, so the header row has to be there from construction on.
  for (const char* g : {"GridBoneFamm", "GridDogz", "GridSuperBoneFamm", "GridAngle"})
    EXPECT_EQ(form.Form().At(g).cells[0], (std::vector<std::string>{"人物等级", "怪物名称", "数量", "等级"})) << g;
}

// The hints of the pages' controls, and the unit label right after a
// control that has one.
TEST_F(SkillFormTest, PageControlsCarryTheirHintsAndUnitLabels) {
  TSkillConfigForm form(CountingSeams());
  const std::pair<const char*, const char*> hints[] = {
      {"seEditMagicAttackRage", "魔法攻击有效距离,超过指定距离攻击无效."},
      {"ckStopMessageSend", "勾选后重复中毒将不在提示，只有状态恢复正常后再中毒才提醒。"},
      {"secdReturnTime", "技能CD间隔减去此值=烈火、翔空、莲月之间连续蓄气间隔,保底3秒CD"},
      {"SeBBkindNum", "道士召唤下属的最大种类数，设置5为最大值，可同时召唤骷髅，超强骷髅，月灵，炎魔，神兽。"},
      {"seBBRecallRange", "宝宝离开主人自动召回的范围，默认15"},
      {"EditMabMabeHitMabeTimeRate", "麻痹时间长度倍率,基数与角色的魔法有关."},
      {"spFrostRainCoolRate", "设置的数字越小机率越大."},
      {"chkIceSickleFrozenLowLevel", "选中后，不能冰冻同等级目标"},
      {"chkGroupMbAttackPlayObject", "打开此功能后,就可以麻痹人物"},
      {"seKillInTenStepPower", "攻击力倍数，数字大小，除以100为实际倍数"},
      {"chkSeizeDragonForbidInSafe", "禁止抓安全区人物（玩家）"},
      {"CheckBoxLimitSwordLong", "打开此功能后,将检查检查隔位是否有角色存在,以禁止刀刀刺杀."},
      {"SpeHalfMoonSecordRate0", "次伤害为主伤害的%比伤害"},
      {"SpeHalfMoonSecordRate10", "次伤害为主伤害的%比伤害"},
      {"SPeSkyMoveHighlevelRateEx5", "目标每大一转减少基础成功率X"},
      {"seMODecRate3", "目标每大一级减少基础成功率X"},
      {"seYouhuoRoyaltyRate", "怪物叛变所需时长"},
      {"EditMagTurnUndeadLevel", "指定等级以下的怪物才会被圣言,指定等级以上的怪物圣言无效."},
      {"seSkill72_9_5", "怪物等级=0时，相同等级禁止推怪"},
      {"SeYunJiShuLevdecRate7", "目标每大一级减少基础成功率X"},
      {"seSkill122_9_5", "使用此Buff时间来控制开盾间隔CD"},
      {"seEditPosionDecHealthTime1", "人物中绿毒后,减少生命点时间间隔"},
      {"seDeathEyePoisonPower", "中紫毒后受到的伤害倍数，数字大小除以100为实际倍数"},
      {"seSplitAmuletReboundCount", "最大分裂次数，实际击中目标+1，幸运值越大，分裂几率越大，分裂次数越多"},
      {"EditAngleName", "设置默认召唤的怪物名称."},
      {"chkSkill22_9_4", "换地图消失火墙"},
      {"chkSkill22_9_5", "打开此功能后,在安全区不允许放火墙."},
      {"EditBoneFammName", "设置默认召唤的怪物名称."},
      {"EditBoneFammCount", "设置可召唤最大数量."},
      {"edtSuperSkeletonName", "设置默认召唤的怪物名称."},
      {"edtSuperSkeletonCnt", "设置可召唤最大数量."},
      {"edtSSName", "设置默认召唤的怪物名称."},
      {"seSSCount", "设置可召唤最大数量."},
  };
  for (const auto& [control, hint] : hints) EXPECT_EQ(form.Form().At(control).hint, hint) << control;
  const std::pair<const char*, const char*> units[] = {
      {"secdReturnTime", "秒"},       {"seEditMagicAddRate", "%"},   {"seEditHumBreakMac", "%"},
      {"seEditMonBreakShield", "%"},  {"seLxhyAct", "/100"},         {"spFrostRainDamageRate", "/100"},
      {"seIceSickleFrozenTime", "秒"}, {"SpinEdit8", "%"},            {"seKillInTenStepStoneRate", "%"},
      {"seElementPHKD", "%"},         {"seMotaeboStoneTime", "秒"},  {"chkEBQrn2Mode", "(近身模式)"},
      {"speTBSPerlevel", "级"},       {"sePXSecPerLeveltimeAdd", "秒"}, {"sepFWMonRebRandom", "%"},
  };
  // The unit check below relies on the order of this list: a unit label has to be the entry
  // directly after its control, so a control inserted between the two makes the check fail.
  const auto& all = form.Form().Controls();
  // The pages' notes, each a label on its page.
  const std::pair<const char*, const char*> notes[] = {
      {"tsSkill1", "注：不勾选按官方公式"},         {"tsSkill110", "注：不勾选按官方公式"},
      {"tsSkill8", "注：不勾选自定义按官方公式"},   {"tsWindCross", "注：优先判断转生，\n再判断等级"},
      {"tsSkill21", "注：不勾选自定义按官方公式"},  {"tsYjs", "注：相同转生时按等级判定"},
      {"tsMiaoying", "注：不勾选按官方公式"},       {"tsSkill125", "注：\n等级转生都选时\n相同转生按等级"},
      {"tsSkill38", "伤害增幅说明\n大于100%增加伤害\n小于100%减少伤害"},
      {"tsSkill124", "注：不勾选按官方公式"},       {"tsThrunderThorns", "伤害增幅说明：\n大于100%增加伤害\n小于100%减少伤害"},
  };
  // Controls in their group boxes: the box's caption.
  const std::pair<const char*, const char*> boxes[] = {
      {"spFrostRainCoolTime", "冰冻攻击"},  {"seKaiTianThumpAct", "重击设置"},   {"chkKillInTenStepUnThroughNPC", "瞬移"},
      {"cbSwordLongRange", "刺杀类型"},     {"chkDisableDzxySafe", "其他"},      {"seMotaeboStoneTime", "使目标眩晕"},
      {"speTBSPerTimeAdd", "等级增加时间"}, {"chkSeizeDragonSlient", "使用间隔时间提示"},
  };
  for (const auto& [control, caption] : boxes) {
    // A control's parent is a name, not a pointer, so the box takes a second lookup. At returns
    // the control of that name, whose kind then proves that the parent is a group box and not the
    // page itself.
    const TControl& box = form.Form().At(form.Form().At(control).parent);
    EXPECT_EQ(box.kind, TCtlKind::Group) << control;
    EXPECT_EQ(box.caption, caption) << control;
  }
  for (const auto& [page, text] : notes) {
    // Copied into plain strings because a lambda could not capture structured bindings before
    // C++20.
    const std::string p = page, t = text;
    // A note is found by its page and its full text, line breaks included, since the table gives
    // no control name for it. Its place among the page's other controls does not matter.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& c) {
      return c->kind == TCtlKind::Label && c->parent == p && c->caption == t;
    })) << page << " " << text;
  }
  for (const auto& [control, unit] : units) {
    const std::string name = control;
    auto it = std::find_if(all.begin(), all.end(), [&name](const auto& c) { return c->name == name; });
    // ASSERT and not EXPECT: the iterator and its successor are dereferenced below, so a missing
    // control, or one that is last in the list, must end the test here.
    ASSERT_NE(it, all.end()) << control;
    ASSERT_NE(it + 1, all.end()) << control;
    const TControl& next = **(it + 1);
    EXPECT_EQ(next.kind, TCtlKind::Label) << control;
    // The same parent shows that the label belongs with the control and is not merely the first
    // label of the next page or box.
    EXPECT_EQ(next.parent, (*it)->parent) << control;
    EXPECT_EQ(next.caption, unit) << control;
  }
}

// Brings the form into a state as far as possible from a fresh one, opens it, and compares what
// was reset with what was kept. The values from before the opening prove that it only reads.
TEST_F(SkillFormTest, OpeningResetsElevenPageControlsKeepsSevenDisablesTheSaveButtonsAndWritesNothing) {
  TSkillConfigForm form(CountingSeams());
  TForm& f = form.Form();
  // Before the first opening the seven kept page controls show these.
  const std::vector<std::pair<std::string, std::string>> first = {
      {"pgcbsx", "tsSkill39"},      {"pgcLDx", "tsThrunderThorns"}, {"pgcjfx", "tsSkill8"}, {"pgchyxEx", "tsNXLH"},
      {"pgcShenSheng", "tsSkill122"}, {"pgcHyx", "tsYMZHS"},        {"pgcWLX", "tsSkill36"}};
  // Has to run before the loop below, which moves these page controls off their first pages.
  for (const auto& [pc, page] : first) EXPECT_EQ(f.ActivePage(pc), page) << pc;
  // Every page control on its last page, buttons enabled, the page marked.
  for (const TSkillPageControlDef& pc : SkillPageTree())
    f.SetActivePage(pc.name, static_cast<int>(pc.pages.size()) - 1);
  for (const TSkillSaveButtonDef& b : SkillSaveButtons()) f.SetEnabled(b.button, true);
  // Set by hand, so that the opening has a mark to clear.
  form.boModValued = true;
  // The pointer is kept, not a copy of the values. Comparing it later shows whether another
  // settings object was put in force, even one with equal contents.
  const TGameConfig* settings = g_DataConfig.Get();
  const std::size_t records = store->RecordCount();

  form.Open();

  std::size_t reset = 0;
  for (const TSkillPageControlDef& pc : SkillPageTree()) {
    // With every page control on its last page, the two outcomes differ: one with four pages shows
    // index 0 if the opening resets it and index 3 if it keeps its page.
    const int want = pc.resetOnOpen ? 0 : static_cast<int>(pc.pages.size()) - 1;
    EXPECT_EQ(f.At(pc.name).value, want) << pc.name;
    // The flag adds 1 when true. The 18 page controls less the 7 kept ones give the 11 expected
    // below.
    reset += pc.resetOnOpen;
  }
  EXPECT_EQ(reset, 11u);
  for (const TSkillSaveButtonDef& b : SkillSaveButtons()) EXPECT_FALSE(f.At(b.button).enabled) << b.button;
  EXPECT_FALSE(form.boModValued);
  EXPECT_EQ(f.ActivePage("MagicPageControl"), "tsNormalSkill");
  EXPECT_EQ(f.ActivePage("PageControlMag_Common"), "ts1");
  // Nothing published, nothing stored, no file written.
  EXPECT_EQ(g_DataConfig.Get(), settings);
  EXPECT_EQ(store->RecordCount(), records);
  EXPECT_FALSE(std::filesystem::exists(dir / "SkillConfig.conf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "!Setup.txt"));
}

// A stored value outside a spin edit's range is shown limited; the opening
// and the page load leave the value in force alone.
TEST_F(SkillFormTest, StoredRangeThirtyShowsTwentyAndStaysThirty) {
  // Both values are ones the controls cannot show: 30 lies above the 20 that the spin edit shows,
  // and 7 matches no item of the combo box.
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) {
    c.nMagicAttackRage = 30;
    c.nUseAmuletType = 7;
  }));
  TSkillConfigForm form(CountingSeams());
  form.Open();
  EXPECT_EQ(form.Form().At("seEditMagicAttackRage").value, 20);
  EXPECT_EQ(form.Form().At("cbbUseAmuletType").value, -1);  // no item for 7
  // If loading the page ran the change handlers, the limited 20 would be written back over the 30
  // in force merely by looking at the page.
  EXPECT_EQ(g_DataConfig->nMagicAttackRage, 30);
  EXPECT_EQ(g_DataConfig->nUseAmuletType, 7);
  // Showing a limited value does not count as an edit, so the page stays unmarked and leaving it
  // raises no question.
  EXPECT_FALSE(form.Form().At("ButtonSkillSave").enabled);
  EXPECT_FALSE(form.boModValued);
}

// Follows an edit through its three stages: the control changes, the setting in force changes with
// it, and the save button writes the files and clears the mark.
TEST_F(SkillFormTest, GeneralPageWritesOnChangeAndItsSaveWritesTheSkillGroup) {
  TSkillConfigForm form(CountingSeams());
  form.Open();
  TForm& f = form.Form();
  const struct {
    const char* control;
    std::int64_t value;
    // Lambdas without captures convert to this plain function pointer, so a row can name the field
    // its control must reach. Flags and numbers are both widened to 64 bits for one comparison.
    std::int64_t (*field)(const TGameConfig&);
  } cases[] = {
      {"seEditMagicAttackRage", 9, [](const TGameConfig& c) -> std::int64_t { return c.nMagicAttackRage; }},
      {"EditFenshen", 3, [](const TGameConfig& c) -> std::int64_t { return c.nFenshenView; }},
      {"EditSkillAutoLevelupMax", 10, [](const TGameConfig& c) -> std::int64_t { return c.nSkillAutoLevelUpMax; }},
      {"seEditMagicAddRate", 1000, [](const TGameConfig& c) -> std::int64_t { return c.nMagicAddRate; }},
      {"secdReturnTime", 1, [](const TGameConfig& c) -> std::int64_t { return c.necdReturnTime; }},
      {"chkMagNoCheckxy", 1, [](const TGameConfig& c) -> std::int64_t { return c.boMagNoCheckxy; }},
      {"SKILL_PUSH_HORSE", 1, [](const TGameConfig& c) -> std::int64_t { return c.bPushHorse; }},
  };
  for (const auto& c : cases) {
    // The value is checked right after each change, before any save, so a field that only the save
    // button wrote would fail here.
    f.SetValue(c.control, c.value);
    EXPECT_EQ(c.field(*g_DataConfig), c.value) << c.control;
  }
  f.UserSelect("cbbUseAmuletType", 2);
  EXPECT_EQ(g_DataConfig->nUseAmuletType, 2);
  EXPECT_TRUE(f.At("ButtonSkillSave").enabled);
  EXPECT_TRUE(form.boModValued);
  f.At("ButtonSkillSave").onClick();
  EXPECT_EQ(form.FailStatus(), 0) << form.FailText();
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("MagicAttackRage=9"), std::string::npos) << setup;
  EXPECT_NE(setup.find("MagicAddRate=1000"), std::string::npos) << setup;
  // The skill file is written by this save as well, although the edits above touched only settings
  // and no skill record.
  EXPECT_TRUE(std::filesystem::exists(dir / "SkillConfig.conf"));
  EXPECT_FALSE(f.At("ButtonSkillSave").enabled);
  EXPECT_FALSE(form.boModValued);
  EXPECT_EQ(refreshes, 0);  // no amulet count changed
}

// The leave question guards every page control (the lightning school's
// too): No keeps the page and the mark; Yes disables the save buttons and
// switches, the mark staying until the next page load.
TEST_F(SkillFormTest, LeavingAMarkedPageAsksAndTheAnswerDecides) {
  for (const TSkillPageControlDef& pc : SkillPageTree()) {
    // A new form for each round, so that neither a mark nor an open question is carried over. The
    // settings in g_DataConfig do carry over from round to round.
    TSkillConfigForm form(CountingSeams());
    TForm& f = form.Form();
    form.Open();
    const int from = static_cast<int>(f.At(pc.name).value);
    // Wraps round at the end: with three pages, page 0 goes to 1 and page 2 goes to 0, so the
    // index stays in range wherever the opening left the page control.
    const int to = (from + 1) % static_cast<int>(pc.pages.size());
    // Unmarked: no question.
    EXPECT_TRUE(f.UserSelectPage(pc.name, to)) << pc.name;
    EXPECT_TRUE(f.Dialogs().empty());
    // Goes back to the starting page without asking, so that the marked attempt below makes the
    // same move as the unmarked one.
    f.SetActivePage(pc.name, from);
    // A real change marks (the value in force may be 12 already).
    f.SetValue("seEditMagicAttackRage", f.At("seEditMagicAttackRage").value == 12 ? 13 : 12);
    ASSERT_TRUE(form.boModValued);
    // False means that the switch did not happen yet: the question is open and its answer decides.
    EXPECT_FALSE(f.UserSelectPage(pc.name, to)) << pc.name;
    ASSERT_EQ(f.Dialogs().size(), 1u) << pc.name;
    EXPECT_EQ(f.Dialogs()[0].text, kSkillLeavePrompt);
    EXPECT_EQ(f.Dialogs()[0].caption, "确认信息");
    f.Answer(f.Dialogs()[0].id, false);
    EXPECT_EQ(f.At(pc.name).value, from) << pc.name;
    EXPECT_TRUE(form.boModValued);
    EXPECT_TRUE(f.At("ButtonSkillSave").enabled);
    f.UserSelectPage(pc.name, to);
    // Index 0 is the new question, since answering the first one took it off the list.
    f.Answer(f.Dialogs()[0].id, true);
    EXPECT_EQ(f.At(pc.name).value, to) << pc.name;
    EXPECT_FALSE(f.At("ButtonSkillSave").enabled) << pc.name;
  }
}

// Swaps the load routines for recorders, then presses the restore buttons and checks that one
// press makes exactly one call, to the routine in the table, with the defaults flag set.
TEST_F(SkillFormTest, EveryRestoreButtonReachesTheLoadRoutineOfItsPageWithDefaults) {
  TSkillConfigForm form(CountingSeams());
  std::vector<std::pair<std::string, bool>> calls;
  for (TSkillRestore t : {TSkillRestore::SM, TSkillRestore::TT, TSkillRestore::OW})
    for (const TSkillRestoreDef& d : SkillRestoreTable(t)) {
      // The copy goes into the lambda by value, so the recorder reports its own name whatever row
      // the loop has reached.
      const std::string r = d.routine;
      form.SetLoadRoutine(r, [&calls, r](bool aDefault) { calls.emplace_back(r, aDefault); });
    }
  // Registered on its own because its button, btnZHLJNDefault, is pressed apart from the tables
  // and is not counted with them.
  form.SetLoadRoutine("RefMakeSinSuSlave", [&calls](bool aDefault) { calls.emplace_back("RefMakeSinSuSlave", aDefault); });
  std::size_t buttons = 0;
  for (TSkillRestore t : {TSkillRestore::SM, TSkillRestore::TT, TSkillRestore::OW})
    for (const TSkillRestoreDef& d : SkillRestoreTable(t)) {
      TControl* b = form.Form().Find(SkillRestoreButton(d.page));
      ASSERT_NE(b, nullptr) << d.page;
      ASSERT_EQ(b->parent, d.page);
      // The page tsSkill21 has a single restore button but also a row in the OW table. Pressing it
      // for that row would report the routine of the TT row, so 47 of the 48 OW rows are pressed.
      if (t == TSkillRestore::OW && std::string(d.page) == "tsSkill21") continue;  // TT serves its button
      calls.clear();
      b->onClick();
      ++buttons;
      // Comparing the whole list also catches a button that calls a second routine or calls the
      // right one twice.
      EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{d.routine, true}})) << d.page;
    }
  // 81 presses in all. The fixed sum guards against a loop that passes because it skipped rows.
  EXPECT_EQ(buttons, 19u + 15u + 47u);
  calls.clear();
  form.Form().At("btnZHLJNDefault").onClick();
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"RefMakeSinSuSlave", true}}));
}

// The fixed step of "云寂术" runs from its own page's restore only, and
// stores nothing until that page is saved.
TEST_F(SkillFormTest, CloudStepRunsOnlyFromItsOwnPageAndStoresNothing) {
  TSkillConfigForm form(CountingSeams());
  TForm& f = form.Form();
  // Ticked first, so that the step has something to undo: the restore of tsYjs has to clear both
  // boxes, while the restore of another page must leave them ticked.
  f.SetChecked("Quarn_Skill120_Highlevel", true);
  f.SetChecked("Quarn_Skill120_HighRelevel", true);
  // "火球术" shows the defaults already (nothing stored): its restore
  // changes none of its own controls.
  f.ShowPage("tsSkill1");
  // The two ticks above are edits. Clearing the mark here means that a mark found later comes from
  // a restore button.
  form.boModValued = false;
  f.At(SkillRestoreButton("tsSkill1")).onClick();
  EXPECT_EQ(f.At("YJSHighLevel").value, 0);
  EXPECT_EQ(f.At("Quarn_Skill120_Highlevel").value, 1);
  EXPECT_FALSE(form.boModValued);
  // Calling onClick directly passes by the console's rule that a button must be on the page shown,
  // so tsSkill1 can stay in front.
  f.At(SkillRestoreButton("tsYjs")).onClick();
  EXPECT_EQ(f.At("YJSHighLevel").value, 9);
  EXPECT_EQ(f.At("Quarn_Skill120_Highlevel").value, 0);
  EXPECT_EQ(f.At("Quarn_Skill120_HighRelevel").value, 0);
  EXPECT_TRUE(form.boModValued);
  // The 9 and the two cleared boxes exist only in the controls so far. They are unsaved edits,
  // which is why the form is marked.
  EXPECT_EQ(store->RecordCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "SkillConfig.conf"));
}

// The refresh follows the counts in force: a save whose batch changes one
// of the four counts pushes them, one that changes none does not.
TEST_F(SkillFormTest, SaveRefreshesTheAmuletCountsOnlyWhenOneChanged) {
  TSkillConfigForm form(CountingSeams());
  // Read from the store and not written as a number, so that one row can save exactly the count in
  // force and the next row one more than it.
  const std::int32_t stored = store->GetValue(135, 5, 3, false);
  // The rows run in order on one form and one store. The third writes the stored count back, which
  // is a write but no change, so 0 refreshes. The fourth writes that count plus 1, so 1 refresh.
  const struct {
    const char* what;
    std::vector<TSkillCfgWrite> batch;
    int refreshes;
  } cases[] = {
      {"no skill keys", {}, 0},
      {"another skill", {{.SkillId = 1, .SCId = 1, .Level = 0, .Value = 5}}, 0},
      {"the same count", {{.SkillId = 135, .SCId = 5, .Level = 3, .Value = stored}}, 0},
      {"poison count", {{.SkillId = 135, .SCId = 5, .Level = 3, .Value = stored + 1}}, 1},
      {"summon count", {{.SkillId = 140, .SCId = 6, .Level = 0, .Value = 99}}, 1},
  };
  for (const auto& c : cases) {
    // Reset for each row, so the number checked belongs to this save alone.
    refreshes = 0;
    EXPECT_TRUE(form.SavePage("ButtonSkillSave", c.batch, false, nMagicSkill)) << c.what;
    EXPECT_EQ(refreshes, c.refreshes) << c.what;
  }
  // The last batch really reached the store, so the refresh was not raised for a write that got
  // lost.
  EXPECT_EQ(store->GetValue(140, 6, 0, false), 99);
}

// Makes the skill file impossible to write, then edits and saves through the console, to see that
// the failure reaches the caller and that the edit can still be saved again.
TEST_F(SkillFormTest, AFailedWriteAnswersFiveHundredAndThePageStaysMarked) {
  // The skill file's name is taken by a folder: its write fails.
  std::filesystem::create_directories(dir / "taken" / "SkillConfig.conf");
  // A local object that the global pointer names from the next line on, so the pointer has to be
  // moved off it before the test ends. If an ASSERT leaves early, TearDown does that.
  TSkillCfgManager broken((dir / "taken" / "SkillConfig.conf").string());
  g_SkillCfgManager.store(&broken);
  RegisterTestForm("skill-failing");
  const json open = Ask("open", {{"form", "skill-failing"}});
  ASSERT_EQ(open["status"], 200) << open.dump();
  const std::string lease = open["lease"];
  const json changed =
      Ask("change", {{"form", "skill-failing"}, {"lease", lease}, {"control", "seEditMagicAttackRage"}, {"value", 10}});
  ASSERT_EQ(changed["status"], 200) << changed.dump();
  const json saved = Ask("press", {{"form", "skill-failing"}, {"lease", lease}, {"control", "ButtonSkillSave"}});
  EXPECT_EQ(saved["status"], 500) << saved.dump();
  // The console hands out its forms by a base type. The cast reaches the very form that served the
  // requests, so its mark can be read.
  auto* form = dynamic_cast<TSkillConfigForm*>(AdminFormModel("skill-failing"));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->boModValued);
  EXPECT_TRUE(form->Form().At("ButtonSkillSave").enabled);
  // Closed while the failing store is still in place, so the form and its lease are finished with
  // before the pointer moves back.
  Ask("close", {{"form", "skill-failing"}, {"lease", lease}});
  g_SkillCfgManager.store(store.get());
}

// The rows share one open form and one lease. None of them may change the form, or the later rows
// would meet another state than the opening left.
TEST_F(SkillFormTest, BadRequestsAreRefusedAndPublishNothing) {
  RegisterTestForm("skill-bad");
  const json open = Ask("open", {{"form", "skill-bad"}});
  ASSERT_EQ(open["status"], 200) << open.dump();
  const std::string lease = open["lease"];
  const TGameConfig* settings = g_DataConfig.Get();
  const json base = {{"form", "skill-bad"}, {"lease", lease}};
  // Adds the row's own fields to the form id and the lease. A key that is in both takes the row's
  // value.
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };
  // The rows that expect 400 include broken JSON, unknown names and values of the wrong kind.
  // Those that expect 409 include a page not shown, a disabled button and a wrong lease: the names
  // are real, but the form as it stands does not take the request.
  const struct {
    const char* what;
    const char* op;
    std::string body;
    int status;
  } cases[] = {
      {"not JSON", "change", "{nope", 400},
      {"not an object", "change", "[1]", 400},
      {"unknown form", "state", json{{"form", "nope"}, {"lease", lease}}.dump(), 400},
      {"unknown control", "change", with({{"control", "nope"}, {"value", 1}}).dump(), 400},
      {"unknown request", "jump", with({{"control", "seEditMagicAttackRage"}}).dump(), 400},
      {"press on a spin edit", "press", with({{"control", "seEditMagicAttackRage"}}).dump(), 400},
      {"button of a page not shown", "press", with({{"control", "btnZHLJNDefault"}}).dump(), 409},
      {"value for a group box", "change", with({{"control", "gbMagicAttackRage"}, {"value", 1}}).dump(), 400},
      {"value for a button", "change", with({{"control", "ButtonSkillSave"}, {"value", 1}}).dump(), 409},
      {"page index out of range", "page", with({{"control", "MagicPageControl"}, {"index", 9}}).dump(), 400},
      {"page request on a spin edit", "page", with({{"control", "EditFenshen"}, {"index", 0}}).dump(), 400},
      {"text for a check box", "change", with({{"control", "chkMagNoCheckxy"}, {"value", "x"}}).dump(), 400},
      {"combo item that does not exist", "change", with({{"control", "cbbUseAmuletType"}, {"value", 3}}).dump(), 400},
      {"typed text for an arrows-only spin edit", "change",
       with({{"control", "seEditMagicAttackRage"}, {"value", "9"}}).dump(), 409},
      {"disabled save button", "press", with({{"control", "ButtonSkillSave"}}).dump(), 409},
      {"control on a page not shown", "change", with({{"control", "YJSHighLevel"}, {"value", 3}}).dump(), 409},
      {"wrong lease", "change", json{{"form", "skill-bad"}, {"lease", "x"}, {"control", "EditFenshen"}, {"value", 2}}.dump(), 409},
      {"answer to no dialog", "answer", with({{"dialog", 77}, {"yes", true}}).dump(), 400},
      {"takeOver not a flag", "open", json{{"form", "skill-bad"}, {"takeOver", "yes"}}.dump(), 400},
  };
  for (const auto& c : cases) {
    // Sent without Ask, which takes a JSON value: the body "{nope" can only be passed as raw text.
    TAdminReply r = AdminFormRequest(c.op, c.body, "tester");
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
  }
  EXPECT_EQ(g_DataConfig.Get(), settings);
  Ask("close", base);
}

// A second opening is refused while the lease is held; a take-over voids
// the first lease, whose save is refused and writes nothing; a lease
// lapses a minute after its last request; a settings reload voids them.
TEST_F(SkillFormTest, LeasesDecideWhoMayEditTheForm) {
  // Created before the first opening, so that the lease times are measured on a clock the test
  // moves by hand and the test need not wait.
  test::FakeClock clock;
  RegisterTestForm("skill-lease");
  const json first = Ask("open", {{"form", "skill-lease"}}, nullptr, "alice");
  ASSERT_EQ(first["status"], 200);
  const std::string a = first["lease"];
  const json second = Ask("open", {{"form", "skill-lease"}}, nullptr, "bob");
  EXPECT_EQ(second["status"], 409);
  EXPECT_EQ(second["holder"], "alice");
  // Alice marks the page; Bob takes over; Alice's save changes nothing.
  Ask("change", {{"form", "skill-lease"}, {"lease", a}, {"control", "seEditMagicAttackRage"}, {"value", 11}});
  const json taken = Ask("open", {{"form", "skill-lease"}, {"takeOver", true}}, nullptr, "bob");
  ASSERT_EQ(taken["status"], 200);
  const std::string b = taken["lease"];
  // Sent under the default name "tester", not as alice. Bob's polls below do the same and succeed,
  // so after the opening it is the lease that counts and not the name.
  const json late = Ask("press", {{"form", "skill-lease"}, {"lease", a}, {"control", "ButtonSkillSave"}});
  EXPECT_EQ(late["status"], 409);
  EXPECT_TRUE(late["void"].get<bool>());
  // Alice's edit was live in the settings in force, but no save of hers reached the disk.
  EXPECT_FALSE(std::filesystem::exists(dir / "!Setup.txt"));
  // Polls keep Bob's lease; a minute without one lets it lapse.
  clock.Advance(50'000);
  EXPECT_EQ(Ask("state", {{"form", "skill-lease"}, {"lease", b}})["status"], 200);
  // 109 seconds after the take-over, but only 59 after the last poll. The lease holds because the
  // poll restarted the minute.
  clock.Advance(59'000);
  EXPECT_EQ(Ask("state", {{"form", "skill-lease"}, {"lease", b}})["status"], 200);
  // Exactly the lapse time and not a millisecond more, so the lease must already be gone when the
  // limit is reached.
  clock.Advance(TFormLease::kLapseMs);
  EXPECT_EQ(Ask("state", {{"form", "skill-lease"}, {"lease", b}})["status"], 409);
  // Opens without takeOver: a lapsed lease no longer blocks anybody.
  const json carol = Ask("open", {{"form", "skill-lease"}}, nullptr, "carol");
  ASSERT_EQ(carol["status"], 200);
  const std::string c = carol["lease"];
  // The settings reload of the menu voids it: told at the next request.
  VoidAdminLeases("the settings were reloaded");
  const json told = Ask("state", {{"form", "skill-lease"}, {"lease", c}});
  EXPECT_EQ(told["status"], 409);
  // The text given to VoidAdminLeases comes back in the error, so the user learns why the lease
  // ended.
  EXPECT_NE(told["error"].get<std::string>().find("reloaded"), std::string::npos) << told.dump();
  EXPECT_FALSE(std::filesystem::exists(dir / "!Setup.txt"));
}

}  // namespace
}  // namespace quarn
