// The shell of the function settings form: its pages, the nested page
// control of "其它设置", the Save buttons in the order the marks enable
// them, and the handler families the pages share (colour boxes, master
// switches, scroll bar boxes, name edits).
#include "admin/paramform/function/FunctionConfigForm.h"

#include <string>

#include "admin/skill/SkillPageKit.h"
#include "foundation/globals/GameHelpers.h"

namespace quarn {

namespace {

// The hidden page "装备技能威力" has no behaviour and is left out.
constexpr TParamPage kFunctionPages[] = {
    {"TabSheetGeneral", "基本功能"}, {"PasswordSheet", "密码保护"},   {"TabSheet32", "结婚系统"},
    {"TabSheet33", "师徒系统"},      {"TabSheet38", "转生系统"},     {"TabSheet39", "宝宝升级"},
    {"TabSheet34", "升级武器"},      {"TabSheet35", "挖矿控制"},     {"TabSheet42", "祝福油控制"},
    {"TabSheet40", "祈祷生效"},      {"tsOtherOpt", "客户端设置"},   {"TabSheet44", "个人商店"},
    {"TabSheet28", "行会设置"},      {"TabSheet15", "强化油控制"},   {"TabSheet2", "光照系统"},
    {"TabSheet14", "其它设置"},
};

constexpr TParamPage kOtherPages[] = {
    {"TabSheet25", "其他设置"},     {"TabSheet17", "其他设置2"},        {"TabSheet29", "自定义怪物"},
    {"ts8", "lua设置"},             {"ts1", "前端变量推送"},            {"TabSheet1", "启用脚本变量检测"},
    {"TabSheet37", "彩票控制"},     {"TabSheet3", "个人键值对申明"},
};

// In the order the marks enable and disable them; the blessing oil's
// default button follows ButtonWeaponMakeLuckSave (BuildOilPages).
constexpr TParamSaveButton kFunctionSaveButtons[] = {
    {"ButtonPasswordLockSave", "PasswordSheet"}, {"ButtonGeneralSave", "TabSheetGeneral"},
    {"ButtonUpgradeWeaponSave", "TabSheet34"},   {"ButtonMasterSave", "TabSheet33"},
    {"ButtonMakeMineSave", "TabSheet35"},        {"ButtonReNewLevelSave", "TabSheet38"},
    {"ButtonMonUpgradeSave", "TabSheet39"},      {"ButtonSpiritMutinySave", "TabSheet40"},
    {"btnSaveOtherOpt", "TabSheet14"},           {"btPaiMaiSave", "TabSheet44"},
    {"btnSaveClOpt", "tsOtherOpt"},              {"btnLightSave", "TabSheet2"},
    {"btnMarray", "TabSheet32"},                 {"ButtonWeaponMakeLuckSave", "TabSheet42"},
    {"Quarn_Function_GuildSave", "TabSheet28"},
    // The strengthening oil's Save: the blessing oil's group, always enabled.
    {.button = "Button2", .page = "TabSheet15", .governed = false},
};

}  // namespace

TFunctionConfigForm::TFunctionConfigForm() : TParamForm("function", "功能设置") { FormCreate(); }

void TFunctionConfigForm::FormCreate() {
  AddPages("FunctionConfigControl", "", kFunctionPages, true, true);
  // Moving between the pages of "其它设置" never asks.
  AddPages("PageControl2", "TabSheet14", kOtherPages, false, false);
  AddSaveButtons(kFunctionSaveButtons);
  BuildBasicPage();
  BuildPasswordPages();
  BuildRebirthPage();
  BuildPetPage();
  BuildWeaponPage();
  BuildMiningPage();
  BuildOilPages();
  BuildClientPage();
  BuildShopPage();
  BuildVarListPages();
  BuildLightPage();
  BuildGuildPage();
  BuildLotteryPage();
  BuildOtherPages();
}

void TFunctionConfigForm::ColourSwatch(const char* spin, const char* swatch) {
  SetEnabler(spin, [this, spin, swatch] {
    const auto index = static_cast<std::uint8_t>(Form().At(spin).value & 0xFF);
    Form().SetColor(swatch, GetRGB(index));
  });
}

void TFunctionConfigForm::MasterSwitch(const char* master, std::initializer_list<const char*> dependants) {
  std::vector<const char*> deps(dependants);
  SetEnabler(master, [this, master, deps] {
    const bool on = Form().At(master).value != 0;
    for (const char* d : deps) {
      if (!on && Form().At(d).kind == TCtlKind::Check) Form().SetChecked(d, false);
      Form().SetEnabled(d, on);
    }
  });
}

void TFunctionConfigForm::PositionBox(const char* bar, const char* box) {
  SetEnabler(bar, [this, bar, box] { Form().SetText(box, std::to_string(Form().At(bar).value)); });
}

bool TFunctionConfigForm::AcceptName(const char* control) {
  TControl& e = Form().At(control);
  if (!HasControlChar(e.text)) {
    m_lastNames[control] = e.text;
    return true;
  }
  auto last = m_lastNames.find(std::string_view(control));
  const std::string keep = last == m_lastNames.end() ? std::string() : last->second;
  LogWrite(control, keep, "(a text with a control character)", "refused");
  e.text = keep;  // no change event
  Form().MarkChanged(control);
  Fail(400, "a name cannot hold a control character");
  return false;
}

void TFunctionConfigForm::KeepNames(std::initializer_list<const char*> controls) {
  for (const char* c : controls) m_lastNames[c] = Form().At(c).text;
}

std::string TFunctionConfigForm::Shown(std::initializer_list<std::span<const TParamControl>> tables) const {
  std::string out;
  for (auto table : tables)
    for (const TParamControl& d : table)
      if (const TControl* c = Form().Find(d.name))
        out += c->name + ":" + std::to_string(c->value) + ":" + std::to_string(c->min) + ":" + std::to_string(c->max) +
               ":" + c->text + "\n";
  return out;
}

std::unique_ptr<IAdminForm> MakeFunctionConfigForm() { return std::make_unique<TFunctionConfigForm>(); }

}  // namespace quarn
