// The combined action speed form "组合操作速度设置": five interval limits of
// combined player actions and their switches (group nCombinationSpeedSet).
// The master switch governs the other four: unticked in an open form it
// stores false in them, whatever their boxes show.
#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// One accessor for each setting, joining the config member to the name used in the log. The
// control table, kSwitches and the defaults refer to the same objects, and pointers to them are
// kept, so they need static storage.
constexpr TSettingAccess kActionTime = SettingField<&G::dwActionIntervalTime>("dwActionIntervalTime");
constexpr TSettingAccess kRunLongHitTime = SettingField<&G::dwRunLongHitIntervalTime>("dwRunLongHitIntervalTime");
constexpr TSettingAccess kRunHitTime = SettingField<&G::dwRunHitIntervalTime>("dwRunHitIntervalTime");
constexpr TSettingAccess kWalkHitTime = SettingField<&G::dwWalkHitIntervalTime>("dwWalkHitIntervalTime");
constexpr TSettingAccess kRunMagicTime = SettingField<&G::dwRunMagicIntervalTime>("dwRunMagicIntervalTime");
constexpr TSettingAccess kControlAction = SettingField<&G::boControlActionInterval>("boControlActionInterval");
constexpr TSettingAccess kControlRunLongHit = SettingField<&G::boControlRunLongHit>("boControlRunLongHit");
constexpr TSettingAccess kControlRunHit = SettingField<&G::boControlRunHit>("boControlRunHit");
constexpr TSettingAccess kControlWalkHit = SettingField<&G::boControlWalkHit>("boControlWalkHit");
constexpr TSettingAccess kControlRunMagic = SettingField<&G::boControlRunMagic>("boControlRunMagic");

// The fill order: the five intervals, then the five switches.
constexpr TParamControl kActionSpeed[] = {
    {.name = "gbAction", .kind = K::Group, .caption = "组合操作间隔"},
    {.name = "EditActionIntervalTime", .kind = K::Spin, .parent = "gbAction", .caption = "间隔时间:", .hint = "毫秒",
     .field = kActionTime, .min = 10, .max = 2000, .step = 10, .typable = false},
    {.name = "EditRunLongHitIntervalTime", .kind = K::Spin, .caption = "跑位间隔:", .hint = "毫秒",
     .field = kRunLongHitTime, .min = 10, .max = 2000, .step = 10, .typable = false},
    {.name = "EditRunHitIntervalTime", .kind = K::Spin, .caption = "跑位间隔:", .hint = "毫秒", .field = kRunHitTime,
     .min = 10, .max = 2000, .step = 10, .typable = false},
    {.name = "EditWalkHitIntervalTime", .kind = K::Spin, .caption = "走位间隔:", .hint = "毫秒", .field = kWalkHitTime,
     .min = 10, .max = 2000, .step = 10, .typable = false},
    {.name = "EditRunMagicIntervalTime", .kind = K::Spin, .caption = "跑位间隔:", .hint = "毫秒",
     .field = kRunMagicTime, .min = 10, .max = 2000, .step = 10, .typable = false},
    {.name = "CheckBoxControlActionInterval", .kind = K::Check, .parent = "gbAction", .caption = "启用组合操作控制",
     .field = kControlAction},
    {.name = "CheckBoxControlRunLongHit", .kind = K::Check, .caption = "启用跑位刺杀控制", .field = kControlRunLongHit},
    {.name = "CheckBoxControlRunHit", .kind = K::Check, .caption = "启用跑位攻击控制", .field = kControlRunHit},
    {.name = "CheckBoxControlWalkHit", .kind = K::Check, .caption = "启用走位攻击控制", .field = kControlWalkHit},
    {.name = "CheckBoxControlRunMagic", .kind = K::Check, .caption = "启用跑位魔法控制", .field = kControlRunMagic},
    {.name = "CheckBoxIncremeng", .kind = K::Check, .caption = "微调参数", .store = TParamStore::None},
    {.name = "lbTakesEffect", .kind = K::Label, .caption = "参数调整后,在游戏中人物小退后生效,非立即生效."},
};

// The groups this button writes are looked up by form id and button name; AddSaveButtons() throws
// if none match, so neither name can change alone.
constexpr TParamSaveButton kActionSpeedSave[] = {{"ButtonSave", ""}};

// Each switch and the interval it enables.
struct TActionSwitch {
  const char* box;
  const char* interval;
  const TSettingAccess* field;
};
// The constructor's handlers keep references to these rows, which is sound because the array lives
// as long as the program.
constexpr TActionSwitch kSwitches[] = {
    {"CheckBoxControlRunLongHit", "EditRunLongHitIntervalTime", &kControlRunLongHit},
    {"CheckBoxControlRunHit", "EditRunHitIntervalTime", &kControlRunHit},
    {"CheckBoxControlWalkHit", "EditWalkHitIntervalTime", &kControlWalkHit},
    {"CheckBoxControlRunMagic", "EditRunMagicIntervalTime", &kControlRunMagic},
};
// Fine tuning steps these four by 1; the run-spell interval keeps 10.
constexpr const char* kFineTuned[] = {"EditActionIntervalTime", "EditRunLongHitIntervalTime",
                                      "EditRunHitIntervalTime", "EditWalkHitIntervalTime"};
constexpr std::int32_t kCoarseStep = 10, kFineStep = 1;

class TActionSpeedForm final : public TParamForm {
 public:
  TActionSpeedForm() : TParamForm("actionspeed", "组合操作速度设置") {
    // Page 0 holds nothing: the form has no page control.
    AddControls(kActionSpeed);
    AddSaveButtons(kActionSpeedSave);
    AddButton("ButtonDefault", "", "默认(&D)", [this] { ButtonDefaultClick(); });
    AddButton("ButtonClose", "", "关闭(&C)", [this] { ButtonCloseClick(); });
    // Registered before the switches, so Open() runs it first. The switches' own enablers then run
    // once more and reach the same result.
    SetEnabler("CheckBoxControlActionInterval", [this] { MasterEnabler(); });
    for (const TActionSwitch& s : kSwitches) {
      SetEnabler(s.box, [this, &s] {
        const TControl& box = Form().At(s.box);
        // The box must be enabled as well as ticked: with the master off, a box that still shows
        // its tick leaves its interval disabled.
        Form().SetEnabled(s.interval, box.value != 0 && box.enabled);
      });
      // A switch stores "ticked and enabled".
      SetHandler(s.box, [this, &s] {
        const TControl& box = Form().At(s.box);
        const TParamFieldValue v{s.field, box.value != 0 && box.enabled};
        StoreFields(s.box, std::span(&v, 1));
        ModValue(s.box);
      });
    }
    // Changes only the step of the spin boxes, not their values or limits. The box itself has no
    // setting, so ticking it marks nothing as unsaved.
    SetEnabler("CheckBoxIncremeng", [this] {
      const std::int32_t step = Form().At("CheckBoxIncremeng").value ? kFineStep : kCoarseStep;
      for (const char* name : kFineTuned) {
        Form().At(name).step = step;
        Form().MarkChanged(name);
      }
    });
  }

 private:
  // A box must get its enabled state before its Click(), because the handler reads that state.
  // Example: "CheckBoxControlRunHit" is ticked and the master is unticked. The box is disabled,
  // Click() disables its interval and stores 0, and the tick stays. Ticking the master again
  // enables the box and stores 1, so the operator's choice comes back.
  void MasterEnabler() {
    const bool on = Form().At("CheckBoxControlActionInterval").value != 0;
    Form().SetEnabled("EditActionIntervalTime", on);
    for (const TActionSwitch& s : kSwitches) Form().SetEnabled(s.box, on);
    // The four switches' handlers run too: their intervals follow and, in
    // an open form, their settings take "ticked and enabled".
    for (const TActionSwitch& s : kSwitches) Click(s.box);
  }

  void ButtonDefaultClick() {
    Confirm("是否确认恢复默认设置？", [this] {
      // While the form counts as closed, Fill() runs the enablers but stores nothing. In an open
      // form, filling the master from 0 to 1 would click the four switches while they still show
      // their old state, and an unticked one would store 0 over its new default 1.
      SetOpened(false);
      // Marks the groups of the form's Save button until a Save, even if the defaults happen to
      // equal what the file holds.
      ModValue();
      constexpr TParamFieldValue kDefaults[] = {
          {&kActionTime, 400},      {&kRunLongHitTime, 800},   {&kRunHitTime, 800},     {&kWalkHitTime, 800},
          {&kRunMagicTime, 900},    {&kControlAction, 1},      {&kControlRunLongHit, 1}, {&kControlRunHit, 1},
          {&kControlWalkHit, 1},    {&kControlRunMagic, 1},
      };
      // All ten values go in with one change of the settings. They are in force from here on, but
      // reach the file only through "ButtonSave".
      StoreFields("ButtonDefault", kDefaults);
      // Shows the boxes from the settings now in force; the enablers follow the changed boxes.
      Fill();
      SetOpened(true);
    });
  }

  // Asks only when something is unsaved. A yes neither writes the edits nor takes them back here:
  // what was stored live has been in force since the edit.
  void ButtonCloseClick() {
    if (!boModValued()) {
      AskClose();
      return;
    }
    Form().Ask("设置已被修改是否不保存设置退出？", [this](bool yes) {
      if (yes) AskClose();
    });
  }
};

}  // namespace

std::unique_ptr<IAdminForm> MakeActionSpeedForm() { return std::make_unique<TActionSpeedForm>(); }

}  // namespace quarn
