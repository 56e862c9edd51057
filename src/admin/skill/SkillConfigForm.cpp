// The frame of the skill settings form: its controls, the page protocol's
// shared steps, the leave question, the restore dispatch and the saves.
#include "admin/skill/SkillConfigForm.h"

#include "admin/skill/SkillLeafPageKit.h"
#include "admin/skill/SkillLevelPages.h"
#include "admin/skill/SkillTaoistPages.h"

#include "config/ConfigStore.h"
#include "foundation/Log.h"

namespace quarn {

namespace {

// The four summon grids of the taoist pages: row 0 is the header, ten rows
// of a summon table below it.
struct TSkillGridDef {
  // The grid's control name; FormCreate adds the grid under the page named beside it.
  const char* grid;
  const char* page;
};
constexpr TSkillGridDef kSkillSummonGrids[] = {{"GridBoneFamm", "tsMakeSkeletonSlave"},
                                               {"GridDogz", "tsMakeSinSuSlave"},
                                               {"GridSuperBoneFamm", "tsMakeSuperSkeletonSlave"},
                                               {"GridAngle", "tsMakeAngel"}};
constexpr const char* kSkillGridHeader[] = {"人物等级", "怪物名称", "数量", "等级"};
constexpr std::size_t kSkillGridRows = 11;

}  // namespace

// The whole control tree is built here, before the first opening. The handlers added on the way
// capture this, so the form has to stay at one address for as long as its controls live.
TSkillConfigForm::TSkillConfigForm(TAmuletRefreshSeams amulets)
    : IAdminForm("skill", "技能设置"), m_amulets(std::move(amulets)) {
  FormCreate();
}

// The order matters: pages and save buttons come first, because the page builders further down
// look some of them up by name to attach handlers.
void TSkillConfigForm::FormCreate() {
  TForm& f = Form();
  // The page tree: each page control, then its pages.
  for (const TSkillPageControlDef& pc : SkillPageTree()) {
    TControl c;
    c.name = pc.name;
    c.kind = TCtlKind::PageControl;
    c.parent = pc.sitsOn;
    c.value = pc.firstPage;
    for (const TSkillPageDef& p : pc.pages) c.items.push_back(p.name);
    // Copied into a string of its own, since c is moved into the form while the handler goes on
    // needing the name.
    const std::string name = pc.name;
    // The result decides whether the switch happens now: false holds the old page until the leave
    // question is answered.
    c.onChanging = [this, name](int idx) { return MagicPageControlChanging(name, idx); };
    f.Add(std::move(c));
    for (const TSkillPageDef& p : pc.pages) f.Add({.name = p.name, .kind = TCtlKind::Page, .parent = pc.name, .caption = p.caption});
  }
  // The save buttons: enabled by their page's change events only.
  for (const TSkillSaveButtonDef& b : SkillSaveButtons()) {
    TControl& c = f.Add({.name = b.button, .kind = TCtlKind::Button, .parent = b.page, .caption = "保存(&S)"});
    c.enabled = false;
  }
  // The "恢复默认" buttons, each served by its table's handler.
  for (TSkillRestore t : {TSkillRestore::SM, TSkillRestore::TT, TSkillRestore::OW})
    for (const TSkillRestoreDef& d : SkillRestoreTable(t)) {
      // served is the one table whose handler owns this page's button. A page listed in two tables
      // comes by twice, and the test below lets only one pass through, so a second button of the
      // same name is never added. "瞬息移动" gets its button in the TT pass alone.
      TSkillRestore served{};
      if (!SkillRestoreHandlerOf(d.page, served) || served != t) continue;
      const std::string page = d.page;
      TControl& c = f.Add({.name = SkillRestoreButton(page), .kind = TCtlKind::Button, .parent = page, .caption = "恢复默认"});
      c.onClick = [this, t, page] { RestoreDefaults(t, page); };
    }
  // This button stands outside the restore tables: its handler goes straight to one fixed load
  // routine.
  f.Add({.name = "btnZHLJNDefault", .kind = TCtlKind::Button, .parent = "tsMon", .caption = "恢复默认"}).onClick = [this] {
    btnZHLJNDefaultClick();
  };
  // The summon grids' header row.
  for (const TSkillGridDef& g : kSkillSummonGrids) {
    TControl c{.name = g.grid, .kind = TCtlKind::Grid, .parent = g.page};
    // Eleven rows of four cells: row 0 takes the header texts, rows 1 to 10 start empty.
    c.cells.assign(kSkillGridRows, std::vector<std::string>(4));
    for (std::size_t k = 0; k < 4; ++k) c.cells[0][k] = kSkillGridHeader[k];
    // Sets the mark only, so leaving the page asks the question; enabling a save button is not
    // done here.
    c.onChange = [this] { boModValued = true; };
    f.Add(std::move(c));
  }
  // The controls of "云寂术" that its restore sets.
  f.Add({.name = "YJSHighLevel", .kind = TCtlKind::Spin, .parent = "tsYjs"}).onChange = [this] { boModValued = true; };
  f.Add({.name = "Quarn_Skill120_Highlevel", .kind = TCtlKind::Check, .parent = "tsYjs"}).onChange = [this] {
    boModValued = true;
  };
  f.Add({.name = "Quarn_Skill120_HighRelevel", .kind = TCtlKind::Check, .parent = "tsYjs"}).onChange = [this] {
    boModValued = true;
  };
  // Needs "ts1" and "ButtonSkillSave" to be in the form already, as it attaches their handlers by
  // name.
  BuildGeneralPage();
  // The pages of the page families, each in its own file.
  BuildSkillLevelPages(*this);
  BuildSkillTaoistPages(*this);
  BuildSkillBreakPage(*this);
  BuildSkillQrn2Pages(*this);
  BuildSkillWarriorPages(*this);
  // Numbers the notes page by page. A page seen for the first time starts at 0, so two notes on
  // "ts1" become lblPageNote_ts1_0 and lblPageNote_ts1_1.
  std::unordered_map<std::string, int> noteCount;
  for (const TSkillPageNoteDef& n : SkillPageNotes())
    f.Add({.name = std::string("lblPageNote_") + n.page + "_" + std::to_string(noteCount[n.page]++),
           .kind = TCtlKind::Label, .parent = n.page, .caption = n.text});
  boModValued = false;
}

// Inner page controls are reset before anything is shown, so the loads run for the pages that end
// up visible. Page controls without resetOnOpen stay where the last visit left them.
void TSkillConfigForm::Open() {
  TForm& f = Form();
  for (const TSkillPageControlDef& pc : SkillPageTree())
    if (pc.resetOnOpen) f.SetActivePage(pc.name, 0);
  SetEnablefalse();
  boModValued = false;
  // The pages that show load themselves.
  f.ShowPage(f.ActivePage("MagicPageControl"));
  // Cleared a second time because filling controls can run change handlers, and several of them
  // set the mark even during a load.
  boModValued = false;
}

// Registering a name again replaces the earlier routine. The restore handlers look the name up at
// the click, so a page may register after its button was built.
void TSkillConfigForm::SetLoadRoutine(const std::string& name, TLoadRoutine routine) {
  m_routines[name] = std::move(routine);
}

void TSkillConfigForm::SetEnablefalse() {
  for (const TSkillSaveButtonDef& b : SkillSaveButtons()) Form().SetEnabled(b.button, false);
}

// With unsaved changes the switch is refused at once and carried out later by the answer's
// callback, which therefore holds its own copies of the arguments. On No nothing happens: page,
// mark and save button stay. Values that were written on change remain in force after either
// answer.
bool TSkillConfigForm::MagicPageControlChanging(const std::string& pageControl, int newIndex) {
  if (!boModValued) return true;
  Form().Ask(kSkillLeavePrompt, [this, pageControl, newIndex](bool yes) {
    if (!yes) return;
    SetEnablefalse();
    // The mark stays until the page that now shows loads itself.
    Form().SetActivePage(pageControl, newIndex);
    // Runs the show handling of the page now in front, which refills its controls from the stored
    // values.
    Form().ShowPage(Form().ActivePage(pageControl));
  });
  return false;
}

// Only the first row of the page counts, even when its routine is absent: that case is logged and
// the loop still ends. The "云寂术" step below the loop runs in both cases.
void TSkillConfigForm::RestoreDefaults(TSkillRestore table, const std::string& page) {
  for (const TSkillRestoreDef& d : SkillRestoreTable(table)) {
    if (page != d.page) continue;
    auto it = m_routines.find(d.routine);
    if (it != m_routines.end() && it->second)
      it->second(true);
    else
      OutDebugLog(std::string("[Form] skill: ") + d.routine + " of page " + d.caption + " is not built; nothing restored");
    break;
  }
  // The fixed step of "云寂术" runs from its own page's restore only and
  // stores nothing: its values reach the store with that page's save.
  if (table == TSkillRestore::OW && page == "tsYjs") {
    Form().SetValue("YJSHighLevel", 9);
    Form().SetChecked("Quarn_Skill120_Highlevel", false);
    Form().SetChecked("Quarn_Skill120_HighRelevel", false);
  }
}

// Calls the same routine name a table row could call, but without a page lookup; an unregistered
// routine is logged and changes nothing.
void TSkillConfigForm::btnZHLJNDefaultClick() {
  auto it = m_routines.find("RefMakeSinSuSlave");
  if (it != m_routines.end() && it->second)
    it->second(true);
  else
    OutDebugLog("[Form] skill: RefMakeSinSuSlave is not built; nothing restored");
}

// Values stand first in both lists, so that the file step writes a store that already holds the
// batch. group is ignored when withGroup is false.
bool TSkillConfigForm::SavePage(const std::string& button, const std::vector<TSkillCfgWrite>& batch, bool withGroup,
                                TConfigType group) {
  if (withGroup) return SaveSteps(button, batch, {{TSkillSaveStep::Values}, {TSkillSaveStep::Group, group}, {TSkillSaveStep::File}});
  return SaveSteps(button, batch, {{TSkillSaveStep::Values}, {TSkillSaveStep::File}});
}

// Steps are not rolled back. If Values succeeds and Group then fails, the new skill values are in
// force, later steps are not run, and the button and mark stay as they were, so the user can save
// again. A batch is stored only if the list contains a Values step.
bool TSkillConfigForm::SaveSteps(const std::string& button, const std::vector<TSkillCfgWrite>& batch,
                                 std::initializer_list<TSkillSaveStep> steps) {
  // Read once, so that every step of this save works on the same store.
  TSkillCfgManager* store = g_SkillCfgManager.load(std::memory_order_acquire);
  // Logs the failure, sets the 500 answer and always returns false, which lets each step end the
  // save with a single return.
  auto fail = [&](const std::string& what, const std::string& why) {
    LogWrite(button, "", what, "failed: " + why);
    Fail(500, Form().Caption() + ": 没有保存, " + what + ": " + why);
    return false;
  };
  std::string done;
  for (const TSkillSaveStep& step : steps) {
    switch (step.kind) {
      case TSkillSaveStep::Values: {
        if (!batch.empty() && !store) return fail(std::to_string(batch.size()) + " 个技能参数", "没有可用的技能设置");
        // Taken before the batch is stored; comparing afterwards means a batch that leaves the
        // amulet counts alone sends no refresh to the world threads.
        const std::vector<std::int32_t> before = AmuletCounts();
        if (!batch.empty()) store->SetValues(batch);
        // The counts in force changed: the players online get them, whether
        // or not the files are written (the values are in force either way).
        if (AmuletCounts() != before) {
          const std::size_t n = PostAmuletRefresh(m_amulets);
          MainOutMessage(StrFormat("[Form] 技能设置 (skill): 护身符数量已修改, 已通知 %zu 个世界线程刷新", n));
        }
        break;
      }
      case TSkillSaveStep::Group:
        if (!g_DataConfig.SaveConfig(step.group))
          return fail("设置组 " + std::to_string(static_cast<int>(step.group)), "未能写入 !Setup.txt (见错误日志)");
        // Collects the text for the log: Group then File gives "settings group and skill settings
        // file saved", while a save with Values alone falls back to "skill values saved".
        done += done.empty() ? "settings group" : " and settings group";
        break;
      case TSkillSaveStep::File:
        if (store && !store->SaveConfig()) return fail(store->Path(), "未能写入 (见错误日志)");
        done += done.empty() ? "skill settings file" : " and skill settings file";
        break;
    }
  }
  LogWrite(button, "", (done.empty() ? std::string("skill values") : done) + " saved", "done");
  Say("已保存");
  // Reached only when no step failed; this is what makes the page count as saved.
  Form().SetEnabled(button, false);
  boModValued = false;
  return true;
}

void TSkillConfigForm::PageLoad(std::span<const TBinding> page, const char* saveButton) {
  // Capturing by reference is fine here, because the fill runs before this call returns.
  PageLoad([&] { LoadBindings(Form(), page, false); }, saveButton);
}

// The button and mark are reset after the fill, not before: change handlers that run during it may
// call MarkPage, which does not look at Loading(). If the fill throws, neither is touched.
void TSkillConfigForm::PageLoad(const std::function<void()>& fill, const char* saveButton) {
  Quietly(fill);
  Form().SetEnabled(saveButton, false);
  boModValued = false;
}

void TSkillConfigForm::Quietly(const std::function<void()>& fill) {
  // A counter rather than a flag, so fills can nest: an inner one goes from 1 to 2 and back to 1,
  // and the outer one still counts as loading.
  ++m_loading;
  try {
    fill();
  } catch (...) {
    // Without this step an exception would leave Loading() true for good, and WriteLive would
    // never write again.
    --m_loading;
    throw;
  }
  --m_loading;
}

// Without a Values or File step the skill store is left alone and no amulet refresh can follow.
bool TSkillConfigForm::SaveGroup(const std::string& button, TConfigType group) {
  return SaveSteps(button, {}, {{TSkillSaveStep::Group, group}});
}

// Publishes one control's value to the running settings; no file is written here, that is the job
// of the page's save. It does nothing during a load, for bindings not written on change, and for
// targets other than game settings.
void TSkillConfigForm::WriteLive(std::span<const TBinding> page, const TBinding& b) {
  if (Loading() || !b.liveWrite || b.target != TBindTarget::Setting) return;
  const TControl* c = Form().Find(b.control);
  const TGameConfig* cur = g_DataConfig.Get();
  if (!c || !cur) return;
  const std::int64_t v = BoundValue(Form(), page, b);
  if (b.kind == TCtlKind::Combo && v < 0) return;  // no item: nothing to write
  const std::int64_t old = b.field.get(*cur);
  const bool ok = g_DataConfig.Modify([&](TGameConfig& cfg) { b.field.set(cfg, v); });
  // Read back from the settings instead of reusing v, so the log shows what is really in force;
  // without settings it repeats the old value.
  const std::int64_t now = g_DataConfig.Get() ? b.field.get(*g_DataConfig.Get()) : old;
  LogWrite(b.control, std::string(b.field.name) + " " + std::to_string(old), std::to_string(now),
           ok ? "in force" : "failed: no settings");
  // The caller gets no result, so a failed change is reported through the request's answer.
  if (!ok) Fail(500, "the settings could not be changed");
}

// Not guarded against loads, so a fill that reaches it relies on PageLoad to clear button and mark
// afterwards.
void TSkillConfigForm::MarkPage(const char* saveButton) {
  Form().SetEnabled(saveButton, true);
  boModValued = true;
}

std::unique_ptr<IAdminForm> MakeSkillConfigForm(TAmuletRefreshSeams amulets) {
  return std::make_unique<TSkillConfigForm>(std::move(amulets));
}

}  // namespace quarn
