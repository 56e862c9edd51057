// "人物等级属性": a preview player made on the main loop for a level and a
// job, never placed on a map nor listed online; each change recalculates
// its abilities (the level's values and RecalcAbilitys: no level-up
// script, no bookkeeping).
#include "admin/monitor/MonitorForms.h"
#include "foundation/records/AbilityRecords.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Shows the abilities that a level and a job give, calculated by the game's own ability code on a
// TPlayObject that the form owns. Open builds that object and resets the controls, the two change
// handlers write the level or the job into it, and RefView recalculates and refills the grid.
// Closed destroys the object, so the handlers and RefView return early when there is none.
constexpr const char* kRowLabels[] = {"经验值", "防御", "魔防", "破坏", "自然", "灵魂",
                                      "生命值", "魔法值", "背包", "负重", "腕力"};
constexpr std::int32_t kPreviewX = 330, kPreviewY = 266;

class TLevelViewForm final : public IAdminForm {
 public:
  explicit TLevelViewForm(TMonitorSeams seams) : IAdminForm("levels", "人物等级属性"), m_seams(std::move(seams)) {
    TForm& f = Form();
    TControl lv{.name = "EditHumanLevel", .kind = TCtlKind::Spin, .caption = "等级:"};
    lv.typable = false;  // arrows only
    lv.value = 1;
    lv.onChange = [this] { EditHumanLevelChange(); };
    f.Add(std::move(lv));
    TControl job{.name = "ComboBoxJob", .kind = TCtlKind::Combo, .caption = "职业:"};
    // The position in this list is the job code: picking "道士" stores 2 in m_btJob, so reordering
    // the names would preview the wrong job.
    job.items = {"武士", "魔法师", "道士"};
    job.value = 0;
    job.onChange = [this] { ComboBoxJobChange(); };
    f.Add(std::move(job));
    TControl g{.name = "GridHumanInfo", .kind = TCtlKind::Grid};
    // Row 0 holds the headings and label i goes to row i + 1, so the labels fill rows 1 to 11 and
    // row 12 stays blank.
    g.cells.assign(13, std::vector<std::string>(2));
    g.cells[0] = {"属性", "数值"};
    for (std::size_t i = 0; i < 11; ++i) g.cells[i + 1][0] = kRowLabels[i];
    g.value = 1;
    f.Add(std::move(g));
    f.Add({.name = "ButtonClose", .kind = TCtlKind::Button, .caption = "关闭(&C)"}).onClick = [this] { AskClose(); };
  }

  void Open() override {
    // Built before the controls are reset, because the job handler that SetValue can run does
    // nothing without it.
    m_play = std::make_unique<TPlayObject>(true);
    m_play->Abil().SetLevel(1);
    m_play->m_btJob = 0;
    m_play->m_sMapName = "0";
    m_play->m_PEnvir = m_seams.findMap ? m_seams.findMap("0") : nullptr;
    m_play->m_nCurrX = kPreviewX;
    m_play->m_nCurrY = kPreviewY;
    TForm& f = Form();
    f.At("EditHumanLevel").value = 1;
    f.MarkChanged("EditHumanLevel");
    f.SetValue("ComboBoxJob", 0);
    // Called outright, so the grid is filled whether or not a control's handler has run.
    RefView();
  }
  void Closed() override { m_play.reset(); }

  TPlayObject* Preview() { return m_play.get(); }

 private:
  void EditHumanLevelChange() {
    TForm& f = Form();
    if (f.At("EditHumanLevel").value < 1) {
      f.SetValue("EditHumanLevel", 1);  // runs this handler again
      // The nested call, now with 1, has already set the level and refreshed the grid.
      return;
    }
    if (!m_play) return;
    m_play->Abil().SetLevel(static_cast<std::uint16_t>(f.At("EditHumanLevel").value));
    RefView();
  }

  void ComboBoxJobChange() {
    if (!m_play) return;
    const std::int64_t j = Form().At("ComboBoxJob").value;
    // A negative value is no list position; the last job stays in the preview.
    if (j < 0) return;
    m_play->m_btJob = static_cast<std::uint8_t>(j);
    RefView();
  }

  void RefView() {
    if (!m_play) return;
    // The level's own values (level table, job), then the working record.
    m_play->Abil().RecalcLevelAbilitys();
    m_play->RecalcAbilitys(true);
    const MyAbil& a = m_play->Abil();
    const TAbility& w = a.m_WAbil;
    auto range = [](std::int64_t lo, std::int64_t hi) { return std::to_string(lo) + "-" + std::to_string(hi); };
    // Same order as kRowLabels: values[6], the maximum HP, lands in row 7 beside "生命值".
    const std::string values[] = {std::to_string(a.m_Abil.MaxExp),
                                  range(a.GetAc1(), a.GetAc2()),
                                  range(a.GetMAc1(), a.GetMAc2()),
                                  range(a.GetDc1(), a.GetDc2()),
                                  range(a.GetMc1(), a.GetMc2()),
                                  range(a.GetSc1(), a.GetSc2()),
                                  std::to_string(a.GetMaxHP()),
                                  std::to_string(a.GetMaxMP()),
                                  std::to_string(w.MaxWeight),
                                  std::to_string(w.MaxWearWeight),
                                  std::to_string(w.MaxHandWeight)};
    TControl& g = Form().At("GridHumanInfo");
    for (std::size_t i = 0; i < 11; ++i) g.cells[i + 1][1] = values[i];
    Form().MarkChanged("GridHumanInfo");
  }

  TMonitorSeams m_seams;
  // Null before Open and after Closed.
  std::unique_ptr<TPlayObject> m_play;
};

}  // namespace

std::unique_ptr<IAdminForm> MakeLevelViewForm(TMonitorSeams seams) {
  return std::make_unique<TLevelViewForm>(std::move(seams));
}

}  // namespace quarn
