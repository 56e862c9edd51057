// The summon pages: "召唤类技能" (tsMon) of the general group, and the
// taoist's "召唤骷髅", "召唤超强骷髅" and "召唤神兽". Each summon page edits
// its creature's movement and attack times per level, its default monster
// name and count (written at once) and its summon table, checked against
// the world's monster table before it is stored. The divine beast's load
// and save routines serve tsMon too.
#include <memory>

#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillPageKit.h"
#include "admin/skill/SkillTaoistPages.h"
#include "config/ConfigStore.h"

namespace quarn {

namespace {

using G = TGameConfig;

constexpr TSkillRow kSkillMonRows[] = {
    {.control = "seSSHitdaoshu", .skill = 30, .sc = 3, .level = 0, .min = 0, .max = 1000, .group = "灵魂增加属性", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seSSHitHPAdd", .skill = 30, .sc = 3, .level = 1, .min = 0, .max = 9999, .group = "灵魂增加属性", .caption = "HP增加：", .unit = "‰"},
    {.control = "seSSHitdamageAdd", .skill = 30, .sc = 3, .level = 2, .min = 0, .max = 9999, .group = "灵魂增加属性", .caption = "攻击增加：", .unit = "‰"},
    {.control = "seSSHitFYAdd", .skill = 30, .sc = 3, .level = 3, .min = 0, .max = 9999, .group = "灵魂增加属性", .caption = "防御增加：", .unit = "‰"},
    {.control = "seSSHitMYAdd", .skill = 30, .sc = 3, .level = 4, .min = 0, .max = 9999, .group = "灵魂增加属性", .caption = "魔御增加：", .unit = "‰"},
    {.control = "seSSHitdaoshu1", .skill = 30, .sc = 3, .level = 6, .min = 0, .max = 1000, .group = "幻影增加属性", .caption = "幻影增加：", .unit = "点"},
    {.control = "seSSHitHPAdd1", .skill = 30, .sc = 3, .level = 7, .min = 0, .max = 9999, .group = "幻影增加属性", .caption = "HP增加：", .unit = "‰"},
    {.control = "seSSHitdamageAdd1", .skill = 30, .sc = 3, .level = 8, .min = 0, .max = 9999, .group = "幻影增加属性", .caption = "攻击增加：", .unit = "‰"},
    {.control = "seSSHitFYAdd1", .skill = 30, .sc = 3, .level = 9, .min = 0, .max = 9999, .group = "幻影增加属性", .caption = "防御增加：", .unit = "‰"},
    {.control = "seSSHitMYAdd1", .skill = 30, .sc = 3, .level = 10, .min = 0, .max = 9999, .group = "幻影增加属性", .caption = "魔御增加：", .unit = "‰"},
    {.control = "ChkRefbbProp", .kind = TCtlKind::Check, .skill = 30, .sc = 4, .level = 0, .group = "人物属性改变",
     .caption = "穿脱装备实时更新宝宝属性", .groupName = "grpRefbbProp"},
    {.control = "SeBBkindNum", .level = 0, .min = 1, .max = 5, .group = "道士召唤种类", .caption = "数量:",
     .field = SettingField<&G::nBBkindNum>("nBBkindNum"), .liveWrite = true, .unit = "种"},
    {.control = "seBBRecallRange", .level = 0, .min = 1, .max = 50, .group = "宝宝自动召唤范围", .caption = "范围大小:",
     .field = SettingField<&G::nBBRecallRange>("nBBRecallRange"), .liveWrite = true},
};

constexpr TSkillRow kSkillBeastRows[] = {
    {.control = "seSSMoveTime", .skill = 30, .sc = 1, .min = 0, .max = 30000, .group = "移动速度", .unit = "毫秒"},
    {.control = "seSSHitTime", .skill = 30, .sc = 2, .min = 0, .max = 30000, .group = "攻击间隔", .unit = "毫秒"},
    {.control = "seSkill30_9_1", .skill = 30, .sc = 9, .level = 1, .min = 0, .max = 30000, .group = "灵魂增加攻击", .hidden = true, .unit = "点"},
    {.control = "seSkill30_9_2", .skill = 30, .sc = 9, .level = 2, .min = 0, .max = 30000, .group = "灵魂增加攻击", .hidden = true, .unit = "‰"},
    {.control = "seSSCount", .level = 0, .min = 1, .max = 255, .caption = "召唤数量:",
     .field = SettingField<&G::nDragonCount>("nDragonCount"), .liveWrite = true},
};

constexpr TSkillRow kSkillSkeletonRows[] = {
    {.control = "seWKMoveTime", .skill = 17, .sc = 1, .min = 0, .max = 30000, .group = "移动速度", .unit = "毫秒"},
    {.control = "seWKHitTime", .skill = 17, .sc = 2, .min = 0, .max = 30000, .group = "攻击间隔", .unit = "毫秒"},
    {.control = "seSkill17_9_1", .skill = 17, .sc = 9, .level = 1, .min = 0, .max = 30000, .group = "灵魂增加攻击", .hidden = true, .unit = "点"},
    {.control = "seSkill17_9_2", .skill = 17, .sc = 9, .level = 2, .min = 0, .max = 30000, .group = "灵魂增加攻击", .hidden = true, .unit = "‰"},
    {.control = "EditBoneFammCount", .level = 0, .min = 1, .max = 255, .caption = "召唤数量:",
     .field = SettingField<&G::nSkeletonCount>("nSkeletonCount"), .liveWrite = true, .typable = false},
};

constexpr TSkillRow kSkillSuperSkeletonRows[] = {
    {.control = "seSKMoveTime", .skill = 105, .sc = 1, .min = 0, .max = 30000, .group = "移动速度", .unit = "毫秒"},
    {.control = "seSKHitTime", .skill = 105, .sc = 2, .min = 0, .max = 30000, .group = "攻击间隔", .unit = "毫秒"},
    {.control = "seSkill105_9_1", .skill = 105, .sc = 9, .level = 1, .min = 0, .max = 30000, .group = "灵魂增加攻击", .hidden = true, .unit = "点"},
    {.control = "seSkill105_9_2", .skill = 105, .sc = 9, .level = 2, .min = 0, .max = 30000, .group = "灵魂增加攻击", .hidden = true, .unit = "‰"},
    {.control = "edtSuperSkeletonCnt", .level = 0, .min = 1, .max = 255, .caption = "召唤数量:",
     .field = SettingField<&G::nSuperSkeletonCount>("nSuperSkeletonCount"), .liveWrite = true, .typable = false},
};

// One summon page: its rows, name edit, count, grid and table.
struct TSummonPageDef {
  const char* page;
  const char* button;
  const char* routine;  // load routine's name
  std::span<const TSkillRow> rows;
  const char* nameEdit;
  const char* nameField;
  std::string TGameConfig::*name;
  const char* defaultName;  // what restore defaults puts in
  const char* countSpin;
  const char* grid;
  TRecallMigic (TGameConfig::*table)[kSummonRows];
  const char* tableField;
};

const TSummonPageDef kSkeletonPage{"tsMakeSkeletonSlave", "btnZhklSave", "RefMakeSkeletonSlave", kSkillSkeletonRows,
                                   "EditBoneFammName", "sSkeleton", &G::sSkeleton, "变异骷髅",
                                   "EditBoneFammCount", "GridBoneFamm", &G::SkeletonArray, "SkeletonArray"};
const TSummonPageDef kSuperSkeletonPage{"tsMakeSuperSkeletonSlave", "btnSuperZhklSave", "RefMakeSuperSkeletonSlave",
                                        kSkillSuperSkeletonRows, "edtSuperSkeletonName", "sSuperSkeleton",
                                        &G::sSuperSkeleton, "超强骷髅", "edtSuperSkeletonCnt", "GridSuperBoneFamm",
                                        &G::SuperSkeletonArray, "SuperSkeletonArray"};
const TSummonPageDef kBeastPage{"tsMakeSinSuSlave", "btnzhssSave", "RefMakeSinSuSlave", kSkillBeastRows, "edtSSName",
                                "sDragon", &G::sDragon, "神兽", "seSSCount", "GridDogz", &G::DragonArray, "DragonArray"};

class TSummonPage {
 public:
  TSummonPage(TSkillConfigForm& form, const TSummonPageDef& def)
      : m_def(def), m_page(form, def.page, def.button, def.rows) {
    SkillPageButton(form.Form(), def.button, def.page);
    SkillNameEdit(form, def.nameEdit, def.page, "怪物名称:", kMonNameBytes, [this](const std::string& text) {
      WriteLiveName(m_page.Owner(), m_def.nameEdit, m_def.nameField, m_def.name, text);
      m_page.Mark();
    });
    form.Form().At(def.grid).onChange = [this] { m_page.Mark(); };
    form.Form().At(def.nameEdit).hint = "设置默认召唤的怪物名称.";
    form.Form().At(def.countSpin).hint = "设置可召唤最大数量.";
  }

  TSkillPage& Page() { return m_page; }
  const TSkillPage& Page() const { return m_page; }
  const TSummonPageDef& Def() const { return m_def; }

  // The page load: name, count and grid from the settings, then the load
  // routine with the stored values.
  void Show(const std::function<void(bool)>& routine) {
    TSkillConfigForm& form = m_page.Owner();
    form.PageLoad(
        [&] {
          const TGameConfig* cfg = g_DataConfig.Get();
          if (!cfg) return;
          form.Form().SetText(m_def.nameEdit, cfg->*m_def.name);
          LoadBindings(form.Form(), m_page.Range(m_def.countSpin), false);
          FillSummonGrid(form.Form(), m_def.grid, cfg->*m_def.table);
          routine(false);
        },
        m_def.button);
  }

  // The skeletons' load routine: per-level times and the hidden pair; on
  // restore also the default name and count (written at once).
  void RefSkeleton(bool aDefault) {
    TForm& f = m_page.Owner().Form();
    LoadBindings(f, m_page.Range(m_page.Binds().front().control, m_def.countSpin), aDefault);
    if (!aDefault) return;
    f.SetText(m_def.nameEdit, m_def.defaultName);
    f.SetValue(m_def.countSpin, 1);
    EnsureDefaultsLive();
  }

  // The restore's name and count in force, also where the controls showed
  // them already.
  void EnsureDefaultsLive() {
    EnsureLiveName(m_page.Owner(), m_def.nameEdit, m_def.nameField, m_def.name);
    m_page.EnsureLive(m_def.countSpin);
  }

  // The page save: the grid is checked whole before anything is applied;
  // then the table is published in one change, then `steps`.
  void Save(const std::vector<TSkillCfgWrite>& batch, std::initializer_list<TSkillSaveStep> steps) {
    TSkillConfigForm& form = m_page.Owner();
    const TSummonGridCheck check = CheckSummonGrid(form.Form().At(m_def.grid), WorldMonRace());
    if (!check.ok) {
      ShowSummonGridError(form.Form(), m_def.grid, check);
      form.LogWrite(m_def.grid, "", check.error, "refused; nothing stored");
      return;
    }
    const bool ok = g_DataConfig.Modify([&](TGameConfig& cfg) { StoreSummonTable(cfg.*m_def.table, check.rows); });
    std::size_t used = 0;
    while (used < kSummonRows && check.rows[used].nHumLevel > 0) ++used;
    form.LogWrite(m_def.grid, m_def.tableField, std::to_string(used) + " rows", ok ? "in force" : "failed: no settings");
    if (!ok) {
      form.Fail(500, "the settings could not be changed");
      return;
    }
    form.SaveSteps(m_def.button, batch, steps);
  }

 private:
  const TSummonPageDef& m_def;
  TSkillPage m_page;
};

// The divine beast's routines over both pages that show skill 30.
class TBeastPages {
 public:
  explicit TBeastPages(TSkillConfigForm& form)
      : m_beast(form, kBeastPage), m_mon(form, "tsMon", "btnZHLJSave", kSkillMonRows) {
    TForm& f = form.Form();
    f.At("grpRefbbProp").enabled = false;
    f.At("ChkRefbbProp").enabled = false;
    f.At("SeBBkindNum").hint = "道士召唤下属的最大种类数，设置5为最大值，可同时召唤骷髅，超强骷髅，月灵，炎魔，神兽。";
    f.At("seBBRecallRange").hint = "宝宝离开主人自动召回的范围，默认15";
  }

  // Full extent: every skill 30 control of both pages, the kind count and
  // the recall range; narrow extent (the restore of tsMon): only tsMon's
  // setting 3 and 4 from the defaults. A restore then puts the default
  // name, count, kind count and recall range in, all written at once.
  void RefMakeSinSuSlave(bool aDefault, bool narrow) {
    TForm& f = m_mon.Owner().Form();
    if (!narrow) LoadBindings(f, m_beast.Page().Range("seSSMoveTime0", "seSkill30_9_1"), aDefault);
    LoadBindings(f, m_mon.Range("seSSHitdaoshu", "SeBBkindNum"), aDefault);
    if (!narrow) {
      LoadBindings(f, m_mon.Range("SeBBkindNum"), aDefault);
      LoadBindings(f, m_beast.Page().Range("seSkill30_9_1", "seSSCount"), aDefault);
    }
    if (!aDefault) return;
    f.SetText("edtSSName", "神兽");
    f.SetValue("seSSCount", 1);
    f.SetValue("SeBBkindNum", 2);
    f.SetValue("seBBRecallRange", 15);
    m_beast.EnsureDefaultsLive();
    m_mon.EnsureLive("SeBBkindNum");
    m_mon.EnsureLive("seBBRecallRange");
  }

  // Skill 30's values of both pages, as the two pages' saves store them.
  std::vector<TSkillCfgWrite> SaveMakeSinSuSlave() const {
    const TForm& f = m_mon.Owner().Form();
    std::vector<TSkillCfgWrite> out = CollectSkillWrites(f, m_beast.Page().Range("seSSMoveTime0", "seSkill30_9_1"));
    for (auto& w : CollectSkillWrites(f, m_mon.Binds())) out.push_back(std::move(w));
    for (auto& w : CollectSkillWrites(f, m_beast.Page().Range("seSkill30_9_1", "seSSCount"))) out.push_back(std::move(w));
    return out;
  }

  TSummonPage& Beast() { return m_beast; }
  const TSummonPage& Beast() const { return m_beast; }
  TSkillPage& Mon() { return m_mon; }

 private:
  TSummonPage m_beast;
  TSkillPage m_mon;
};

}  // namespace

void BuildSkillSummonPages(TSkillConfigForm& form) {
  TForm& f = form.Form();
  for (const TSummonPageDef* def : {&kSkeletonPage, &kSuperSkeletonPage}) {
    auto page = std::make_shared<TSummonPage>(form, *def);
    auto routine = [page](bool aDefault) { page->RefSkeleton(aDefault); };
    form.SetLoadRoutine(def->routine, routine);
    f.At(def->page).onShow = [page, routine] { page->Show(routine); };
    f.At(def->button).onClick = [page] {
      page->Save(page->Page().Collect(),
                 {{TSkillSaveStep::Values}, {TSkillSaveStep::Group, nMagicSkill}, {TSkillSaveStep::File}});
    };
  }

  auto beast = std::make_shared<TBeastPages>(form);
  // One routine for both pages: the narrow extent only for the restore of
  // tsMon (the page showing then); the beast page's own restore, and every
  // page load, take the full extent.
  form.SetLoadRoutine("RefMakeSinSuSlave", [beast, &form](bool aDefault) {
    beast->RefMakeSinSuSlave(aDefault, aDefault && form.Form().Showing("tsMon"));
  });
  f.At("tsMakeSinSuSlave").onShow = [beast] {
    beast->Beast().Show([beast](bool aDefault) { beast->RefMakeSinSuSlave(aDefault, false); });
  };
  f.At("btnzhssSave").onClick = [beast] {
    beast->Beast().Save(beast->SaveMakeSinSuSlave(),
                        {{TSkillSaveStep::Values}, {TSkillSaveStep::File}, {TSkillSaveStep::Group, nMagicSkill}});
  };
  f.At("tsMon").onShow = [beast] {
    beast->Mon().Owner().PageLoad([beast] { beast->RefMakeSinSuSlave(false, false); }, "btnZHLJSave");
  };
  f.At("btnZHLJSave").onClick = [beast] {
    beast->Mon().Owner().SaveSteps(
        "btnZHLJSave", beast->SaveMakeSinSuSlave(),
        {{TSkillSaveStep::Values}, {TSkillSaveStep::Group, nMagicSkill}, {TSkillSaveStep::File}});
  };
}

}  // namespace quarn
