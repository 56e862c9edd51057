// The console forms' model: change events only on real changes (none for
// what code sets on combo boxes, lists and page controls), spin edits'
// limits and typed text, check boxes' load rules, dialogs and leases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/form/FormBinding.h"
#include "admin/form/FormLease.h"
#include "admin/form/FormModel.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// A form with one control of each kind that has a value; counts events.
struct FormModelFixture {
  TForm form{"test"};
  std::vector<std::string> events;
  FormModelFixture() {
    auto add = [&](TControl c) {
      const std::string n = c.name;
      c.onChange = [this, n] { events.push_back(n); };
      form.Add(std::move(c));
    };
    add({.name = "spin", .kind = TCtlKind::Spin, .min = 1, .max = 20});
    add({.name = "free", .kind = TCtlKind::Spin});  // min = max: no limit
    add({.name = "check", .kind = TCtlKind::Check});
    add({.name = "combo", .kind = TCtlKind::Combo, .value = -1, .items = {"a", "b", "c"}});
    add({.name = "list", .kind = TCtlKind::List, .value = -1, .items = {"x", "y"}});
    add({.name = "edit", .kind = TCtlKind::Edit, .maxBytes = 4});
    add({.name = "r0", .kind = TCtlKind::Radio, .group = "g"});
    add({.name = "r1", .kind = TCtlKind::Radio, .group = "g"});
    TControl pc{.name = "pc", .kind = TCtlKind::PageControl, .items = {"p0", "p1"}};
    pc.onChanging = [this](int) {
      events.push_back("changing");
      return true;
    };
    form.Add(std::move(pc));
    TControl p0{.name = "p0", .kind = TCtlKind::Page, .parent = "pc"};
    TControl p1{.name = "p1", .kind = TCtlKind::Page, .parent = "pc"};
    p1.onShow = [this] { events.push_back("show p1"); };
    form.Add(std::move(p0));
    form.Add(std::move(p1));
  }
};

TEST(FormModelTest, EventsRunOnRealChangesOnlyAndNotForWhatCodeSelects) {
  struct Step {
    const char* what;
    std::function<void(TForm&)> act;
    std::vector<std::string> events;
  };
  const std::vector<Step> steps = {
      {"spin to 5", [](TForm& f) { f.SetValue("spin", 5); }, {"spin"}},
      {"spin to 5 again", [](TForm& f) { f.SetValue("spin", 5); }, {}},
      {"spin past its max shows the max", [](TForm& f) { f.SetValue("spin", 99); }, {"spin"}},
      {"spin past its max again: no change", [](TForm& f) { f.SetValue("spin", 50); }, {}},
      {"unlimited spin takes any value", [](TForm& f) { f.SetValue("free", 1'000'000); }, {"free"}},
      {"check on", [](TForm& f) { f.SetChecked("check", true); }, {"check"}},
      {"check on again", [](TForm& f) { f.SetChecked("check", true); }, {}},
      {"combo index from code", [](TForm& f) { f.SetValue("combo", 1); }, {}},
      {"list selection from code", [](TForm& f) { f.SetValue("list", 1); }, {}},
      {"combo pick of the user", [](TForm& f) { f.UserSelect("combo", 2); }, {"combo"}},
      {"edit text", [](TForm& f) { f.SetText("edit", "ab"); }, {"edit"}},
      {"edit text cut to its bytes, same as before", [](TForm& f) { f.SetText("edit", "ab"); }, {}},
      {"radio 1 unchecks nothing checked", [](TForm& f) { f.SetChecked("r1", true); }, {"r1"}},
      {"radio 0 unchecks radio 1", [](TForm& f) { f.SetChecked("r0", true); }, {"r1", "r0"}},
      {"active page from code", [](TForm& f) { f.SetActivePage("pc", 1); }, {}},
      {"tab click of the user back", [](TForm& f) { f.UserSelectPage("pc", 0); }, {"changing"}},
      {"tab click of the user shows the page", [](TForm& f) { f.UserSelectPage("pc", 1); }, {"changing", "show p1"}},
  };
  FormModelFixture fx;
  for (const Step& s : steps) {
    fx.events.clear();
    s.act(fx.form);
    EXPECT_EQ(fx.events, s.events) << s.what;
  }
  EXPECT_EQ(fx.form.At("spin").value, 20);
  EXPECT_EQ(fx.form.At("combo").value, 2);
}

// A scroll bar holds its position within its range: a position set from
// code is limited, and a range change moves an outside position in and
// runs the bar's event (a range of one position holds it there).
TEST(FormModelTest, ScrollBarRangeChangeMovesAnOutsidePositionInAndRunsItsEvent) {
  const struct {
    std::int64_t pos;
    std::int32_t min, max;
    std::int64_t after;
    bool event;
  } cases[] = {{30, 0, 50, 30, false}, {30, 0, 29, 29, true}, {30, 31, 45, 31, true},
               {30, 56, 56, 56, true}, {30, 40, 10, 40, true}, {0, 0, 0, 0, false}};
  for (const auto& c : cases) {
    TForm form{"test"};
    int events = 0;
    TControl bar{.name = "bar", .kind = TCtlKind::ScrollBar, .min = 0, .max = 500};
    bar.onChange = [&] { ++events; };
    form.Add(std::move(bar));
    form.SetValue("bar", c.pos);
    events = 0;
    form.TakeChanged();
    form.SetRange("bar", c.min, c.max);
    EXPECT_EQ(form.At("bar").value, c.after) << c.min << ".." << c.max;
    EXPECT_EQ(events, c.event ? 1 : 0) << c.min << ".." << c.max;
    EXPECT_EQ(form.At("bar").max, std::max(c.min, c.max));
    EXPECT_EQ(form.TakeChanged().empty(), c.min == 0 && c.max == 500);
    form.SetValue("bar", 1000);
    EXPECT_EQ(form.At("bar").value, std::max(c.min, c.max));
  }
  // A label's colour is shown anew only when it changes.
  TForm form{"test"};
  form.Add({.name = "swatch", .kind = TCtlKind::Label});
  EXPECT_EQ(form.At("swatch").color, -1);
  form.SetColor("swatch", 0x00FF00);
  EXPECT_EQ(form.TakeChanged(), std::vector<std::string>{"swatch"});
  form.SetColor("swatch", 0x00FF00);
  EXPECT_TRUE(form.TakeChanged().empty());
  EXPECT_THROW(form.SetRange("swatch", 0, 1), std::invalid_argument);
}

// A number within the range is taken; a text that is no 32-bit number, or
// a number outside the range (a negative one too), is refused: the value
// stays and an error dialog on the box quotes the text and names the range.
TEST(FormModelTest, CommittedSpinTextOutsideTheRangeOrNoThirtyTwoBitNumberIsRefused) {
  constexpr const char* kNoNumber = " 不是有效的整数值 (范围 1 - 20)";
  constexpr const char* kOutside = " 超出范围 (范围 1 - 20)";
  // An emptied box (without a value of its own) is refused the same way.
  constexpr const char* kEmptied = "请输入一个整数值 (范围 1 - 20)";
  const struct {
    const char* text;
    bool taken;
    std::int64_t shown;
    const char* why;
  } cases[] = {{"abc", false, 10, kNoNumber}, {"2147483648", false, 10, kNoNumber},
               {"-2147483649", false, 10, kNoNumber}, {"12x", false, 10, kNoNumber},
               {"x1", false, 10, kNoNumber},  {"+", false, 10, kNoNumber},
               {"1 2", false, 10, kNoNumber}, {"", false, 10, kEmptied},
               {"7", true, 7, ""},            {" 8 ", true, 8, ""},
               {"+9", true, 9, ""},           {"20", true, 20, ""},
               {"99", false, 10, kOutside},   {"-5", false, 10, kOutside},
               {"0", false, 10, kOutside},    {"2147483647", false, 10, kOutside}};
  for (const auto& c : cases) {
    FormModelFixture fx;
    fx.form.SetValue("spin", 10);
    fx.form.TakeChanged();
    EXPECT_EQ(fx.form.CommitSpinText("spin", c.text), c.taken) << "'" << c.text << "'";
    EXPECT_EQ(fx.form.At("spin").value, c.shown) << "'" << c.text << "'";
    // A refused text leaves the box alone (not shown anew) and says why.
    EXPECT_EQ(fx.form.TakeChanged().empty(), !c.taken) << "'" << c.text << "'";
    ASSERT_EQ(fx.form.Dialogs().size(), c.taken ? 0u : 1u) << "'" << c.text << "'";
    if (!c.taken) {
      EXPECT_EQ(fx.form.Dialogs()[0].focus, "spin");
      EXPECT_EQ(fx.form.Dialogs()[0].text, *c.text ? "'" + std::string(c.text) + "'" + c.why : std::string(c.why));
    }
  }
  // A box without a range takes any 32-bit number.
  TForm open{"test"};
  open.Add({.name = "any", .kind = TCtlKind::Spin});
  EXPECT_TRUE(open.CommitSpinText("any", "-2147483648"));
  EXPECT_EQ(open.At("any").value, -2147483648LL);
  // A long text is quoted in part, never split inside a character.
  FormModelFixture fx;
  EXPECT_FALSE(fx.form.CommitSpinText("spin", std::string(31, 'x') + "数字"));
  EXPECT_EQ(fx.form.Dialogs()[0].text, "'" + std::string(31, 'x') + "'" + kNoNumber);
}

TEST(FormModelTest, EditTextIsCutToItsLegacyByteLimitWithoutSplittingACharacter) {
  FormModelFixture fx;
  fx.form.SetText("edit", "技能设置");  // two bytes a character in the legacy code page
  EXPECT_EQ(fx.form.At("edit").text, "技能");
  fx.form.SetText("edit", "a技能");
  EXPECT_EQ(fx.form.At("edit").text, "a技");
}

// A check box loads as "= 1" or "low byte not 0" as its binding says, and
// stores 1/0.
TEST(FormModelTest, CheckBoxesLoadByTheirRuleAndStoreOneOrZero) {
  test::TempDir dir;
  TSkillCfgManager store((dir / "SkillConfig.conf").string());
  TSkillCfgManager* before = g_SkillCfgManager.exchange(&store);
  const TBinding page[] = {
      {.control = "one", .kind = TCtlKind::Check, .skill = 7, .sc = 1, .level = 0, .rule = TCheckRule::IsOne},
      {.control = "low", .kind = TCtlKind::Check, .skill = 7, .sc = 1, .level = 0, .rule = TCheckRule::LowByte},
  };
  const struct {
    std::int32_t stored;
    bool one, low;
  } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {256, false, false}, {-1, false, true}};
  for (const auto& c : cases) {
    TForm form("t");
    form.Add({.name = "one", .kind = TCtlKind::Check});
    form.Add({.name = "low", .kind = TCtlKind::Check});
    store.SetValue(7, 1, 0, c.stored);
    LoadBindings(form, page, false);
    EXPECT_EQ(form.At("one").value != 0, c.one) << c.stored;
    EXPECT_EQ(form.At("low").value != 0, c.low) << c.stored;
    const std::vector<TSkillCfgWrite> w = CollectSkillWrites(form, page);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].Value, c.one ? 1 : 0);
    EXPECT_EQ(w[1].Value, c.low ? 1 : 0);
  }
  g_SkillCfgManager.store(before);
}

TEST(FormModelTest, AQuestionResumesItsHandlerWithTheAnswerAndAnErrorJustCloses) {
  TForm form("t");
  std::vector<bool> answers;
  form.Ask("sure?", [&](bool yes) { answers.push_back(yes); });
  form.ShowError("bad", "spin");
  ASSERT_EQ(form.Dialogs().size(), 2u);
  EXPECT_EQ(form.Dialogs()[0].caption, "确认信息");
  EXPECT_EQ(form.Dialogs()[1].caption, "错误信息");
  EXPECT_EQ(form.Dialogs()[1].focus, "spin");
  EXPECT_TRUE(form.QuestionOpen());
  EXPECT_FALSE(form.Answer(999, true));
  EXPECT_TRUE(form.Answer(form.Dialogs()[0].id, false));
  EXPECT_FALSE(form.QuestionOpen());
  EXPECT_TRUE(form.Answer(form.Dialogs()[0].id, true));
  EXPECT_TRUE(form.Dialogs().empty());
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST(FormLeaseTest, OneHolderATakeOverVoidsTheOldLeaseAndALeaseLapsesAfterAMinuteWithoutRequests) {
  TFormLease lease;
  const Tick t0 = 1'000'000;
  const TFormLease::TOpen a = lease.Open("alice", false, t0);
  ASSERT_EQ(a.status, 200);
  const TFormLease::TOpen refused = lease.Open("bob", false, t0 + 5'000);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.holder, "alice");
  EXPECT_EQ(refused.heldMs, 5'000u);
  // Requests keep it alive.
  EXPECT_TRUE(lease.Touch(a.lease, t0 + 50'000));
  EXPECT_TRUE(lease.Touch(a.lease, t0 + 100'000));
  // A minute after the last request it has lapsed: refused, and free.
  std::string why;
  EXPECT_FALSE(lease.Touch(a.lease, t0 + 100'000 + TFormLease::kLapseMs, &why));
  EXPECT_NE(why.find("lapsed"), std::string::npos) << why;
  const TFormLease::TOpen b = lease.Open("bob", false, t0 + 170'000);
  ASSERT_EQ(b.status, 200);
  EXPECT_FALSE(lease.Touch(a.lease, t0 + 170'001));
  // A take-over voids bob's lease.
  const TFormLease::TOpen c = lease.Open("carol", true, t0 + 171'000);
  ASSERT_EQ(c.status, 200);
  EXPECT_EQ(c.voided, b.lease);
  EXPECT_FALSE(lease.Touch(b.lease, t0 + 171'001, &why));
  EXPECT_NE(why.find("carol"), std::string::npos) << why;
  EXPECT_TRUE(lease.Touch(c.lease, t0 + 171'002));
  // Voided by a reload, then ended leases are refused too.
  lease.Void("reload");
  EXPECT_FALSE(lease.Touch(c.lease, t0 + 171'003, &why));
  EXPECT_NE(why.find("reload"), std::string::npos) << why;
  const TFormLease::TOpen d = lease.Open("dave", false, t0 + 171'004);
  ASSERT_EQ(d.status, 200);
  EXPECT_TRUE(lease.End(d.lease));
  EXPECT_FALSE(lease.Touch(d.lease, t0 + 171'005));
  EXPECT_EQ(lease.Open("erin", false, t0 + 171'006).status, 200);
}

// The holder is named without the connection's port; the browser that
// holds the lease takes it over without asking, another browser is asked.
TEST(FormLeaseTest, TheHoldingBrowserTakesOverWithoutAskingAndTheHolderIsNamedWithoutItsPort) {
  TFormLease lease;
  const Tick t0 = 1'000'000;
  const TFormLease::TOpen a = lease.Open("127.0.0.1:50123", false, t0, "b1");
  ASSERT_EQ(a.status, 200);
  const TFormLease::TOpen other = lease.Open("127.0.0.1:50200", false, t0 + 1'000, "b2");
  EXPECT_EQ(other.status, 409);
  EXPECT_EQ(other.holder, "127.0.0.1");
  EXPECT_EQ(lease.Open("127.0.0.1:50201", false, t0 + 1'000).status, 409);  // no browser given: asked
  const TFormLease::TOpen again = lease.Open("127.0.0.1:50300", false, t0 + 2'000, "b1");
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.voided, a.lease);
  std::string why;
  EXPECT_FALSE(lease.Touch(a.lease, t0 + 2'001, &why));
  EXPECT_NE(why.find("同一浏览器"), std::string::npos) << why;
  EXPECT_TRUE(lease.Touch(again.lease, t0 + 2'002));
  const TFormLease::TOpen named = lease.Open("ops@::1:6000", false, t0 + 3'000, "b3");
  EXPECT_EQ(named.holder, "127.0.0.1");
  lease.Void("reload");
  ASSERT_EQ(lease.Open("ops@::1:6000", false, t0 + 4'000, "b3").status, 200);
  EXPECT_EQ(lease.Open("x", false, t0 + 4'001, "b9").holder, "ops@::1");
}

}  // namespace
}  // namespace quarn
