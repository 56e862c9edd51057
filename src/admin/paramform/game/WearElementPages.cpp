// The pages "穿戴配置" (the item kinds each custom wear slot 71-150 takes;
// group nCustomUseItem) and "强弱元素" (strong and weak element percentages
// of three attack pairings, element conversion rates and three switches;
// group nCustomMacValue). The wear grid and the element edits reach the
// settings only through their page's Save.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/GameFieldRefs.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/NumberText.h"

namespace quarn {

namespace wear_page {

constexpr const char* kGrid = "grdUseItemConfig";
constexpr std::size_t kWearColumn = 1;

}  // namespace wear_page

namespace element_page {

using G = TGameConfig;
using K = TCtlKind;
using S = TParamStore;

// A rate edit whose text is no number stores this while editing (the Save
// stores 0 for it).
constexpr std::int64_t kRateFallback = 120;
constexpr int kRows = 7;
constexpr int kShownRows = 5;  // rows 6 and 7 are hidden

// The 42 element edits: per column its array, per row k the strong edit
// (index k) and the weak edit (index -k).
struct TElementColumn {
  const char* strongPrefix;
  const char* weakPrefix;
  const char* title;
  std::array<TSettingAccess, kMacLvCount> cells;
};

template <auto Arr, std::size_t... I>
constexpr std::array<TSettingAccess, kMacLvCount> MacCells(const char* name, std::index_sequence<I...>) {
  return {ElementSetting<Arr, I>(name)...};
}

const std::array<TElementColumn, 3>& Columns() {
  static const std::array<TElementColumn, 3> cols = {{
      {"edtAddMacValue", "edtDecMacValue", "怪物攻击玩家",
       MacCells<&G::arrCustomMacValue>("arrCustomMacValue", std::make_index_sequence<kMacLvCount>{})},
      {"edtAddMacValueMon", "edtDecMacValueMon", "玩家攻击怪物",
       MacCells<&G::arrCustomMacValueMon>("arrCustomMacValueMon", std::make_index_sequence<kMacLvCount>{})},
      {"edtAddMacValueplay", "edtDecMacValuePlay", "玩家攻击玩家",
       MacCells<&G::arrCustomMacValuePlay>("arrCustomMacValuePlay", std::make_index_sequence<kMacLvCount>{})},
  }};
  return cols;
}

// An edit and the element index it shows.
struct TElementEdit {
  std::string name;
  const TSettingAccess* field;
};

const std::vector<TElementEdit>& ElementEdits() {
  static const std::vector<TElementEdit> edits = [] {
    std::vector<TElementEdit> e;
    for (const TElementColumn& col : Columns())
      for (int k = 1; k <= kRows; ++k) {
        e.push_back({col.strongPrefix + std::to_string(k), &col.cells[static_cast<std::size_t>(k - kMacLvLow)]});
        e.push_back({col.weakPrefix + std::to_string(k), &col.cells[static_cast<std::size_t>(-k - kMacLvLow)]});
      }
    return e;
  }();
  return edits;
}

const std::vector<TParamControl>& ElementControls() {
  static const std::vector<TParamControl> table = [] {
    std::vector<TParamControl> t;
    t.push_back({.name = "grpStrong", .kind = K::Group, .parent = "ts1", .caption = "强元素"});
    t.push_back({.name = "grpWeak", .kind = K::Group, .parent = "ts1", .caption = "弱元素"});
    const auto& edits = ElementEdits();
    for (std::size_t i = 0; i < edits.size(); ++i) {
      const int row = static_cast<int>(i % (2 * kRows)) / 2 + 1;
      const bool strong = i % 2 == 0;
      t.push_back({.name = edits[i].name.c_str(), .kind = K::Edit, .parent = strong ? "grpStrong" : "grpWeak",
                   .caption = Columns()[i / (2 * kRows)].title, .field = *edits[i].field, .visible = row <= kShownRows,
                   .store = S::AtSave, .unit = "%"});
    }
    t.push_back({.name = "grpElementRate", .kind = K::Group, .parent = "ts1", .caption = "攻击元素1点转换比例"});
    t.push_back({.name = "EdtQSRate", .kind = K::Edit, .parent = "grpElementRate", .caption = "自然比例",
                 .field = SettingField<&G::nQSRate>("nQSRate"), .unit = "%"});
    t.push_back({.name = "edtLHRate", .kind = K::Edit, .parent = "grpElementRate", .caption = "灵魂比例",
                 .field = SettingField<&G::nLHRate>("nLHRate"), .unit = "%"});
    t.push_back({.name = "edtPHRate", .kind = K::Edit, .parent = "grpElementRate", .caption = "破坏比例",
                 .field = SettingField<&G::nPHRate>("nPHRate"), .unit = "%"});
    t.push_back({.name = "grpWeaponMac", .kind = K::Group, .parent = "ts1", .caption = "战士攻击时元素属性"});
    t.push_back({.name = "chkUseWeaponMac", .kind = K::Check, .parent = "grpWeaponMac", .caption = "武器元素优先",
                 .field = SettingField<&G::boUseWeaponMac>("boUseWeaponMac")});
    t.push_back({.name = "grpMacBaoji", .kind = K::Group, .parent = "ts1", .caption = "元素兑换走暴击计算"});
    t.push_back({.name = "chkUseMacBaoji", .kind = K::Check, .parent = "grpMacBaoji",
                 .caption = "暴击、会心、神圣一击生效", .field = SettingField<&G::boUseMacBaoji>("boUseMacBaoji")});
    t.push_back({.name = "grpNoMacAndAc", .kind = K::Group, .parent = "ts1", .caption = "攻击元素（法，道）是否破魔御"});
    t.push_back({.name = "CbkNoMacAndAc", .kind = K::Check, .parent = "grpNoMacAndAc", .caption = "攻击元素破魔御",
                 .field = SettingField<&G::boNoMacAndAc>("boNoMacAndAc")});
    t.push_back({.name = "LabelElementNote", .kind = K::Label, .parent = "ts1",
                 .caption = "注：\r\n非武器元素优先时按元素值大小判断\r\n元素值都相等时按元素先后顺序判断\r\n\r\n"
                            "元素先后顺序：\r\n火、冰、雷、风、神圣、暗黑、幻影"});
    return t;
  }();
  return table;
}

constexpr const char* kRateEdits[] = {"EdtQSRate", "edtLHRate", "edtPHRate"};
constexpr TSettingAccess kUseMacBaoji = SettingField<&G::boUseMacBaoji>("boUseMacBaoji");
constexpr TSettingAccess kUseWeaponMac = SettingField<&G::boUseWeaponMac>("boUseWeaponMac");
constexpr TSettingAccess kNoMacAndAc = SettingField<&G::boNoMacAndAc>("boNoMacAndAc");

}  // namespace element_page

void BuildWearPage(TGameConfigForm& form) {
  using namespace wear_page;
  form.Form().Add({.name = "LabelUseItemNote", .kind = TCtlKind::Label, .parent = "tsUseItemConfig",
                   .caption = "自定义装备穿戴位置，位置为 71~100\r\nstdMode支持逗号(,)串联，支持手镯、戒指定义\r\n"
                              "例如:\r\n位置:71，stdMode:244,245"});
  // A typed cell only marks the page; the Save takes the cells as typed.
  form.Form().At(kGrid).onChange = [&form] {
    if (form.boOpened()) form.ModValue(kGrid);
  };
  form.AddFillStep([&form] {
    const TGameConfig* cur = g_DataConfig.Get();
    if (!cur) return;
    TForm& f = form.Form();
    const std::size_t rows = f.At(kGrid).cells.size();
    for (std::size_t r = 1; r < rows && r <= static_cast<std::size_t>(kCustomWhereCount); ++r)
      f.SetCell(kGrid, r, kWearColumn, cur->arrCustomUserItem[r - 1]);
  });
  form.SetSaveStep("btnUserItemSave", [&form](TGameConfigForm::TSaveCopies& copies) {
    const TControl& grid = form.Form().At(kGrid);
    std::vector<std::string> texts;
    for (std::size_t r = 1; r < grid.cells.size() && r <= static_cast<std::size_t>(kCustomWhereCount); ++r)
      texts.push_back(grid.cells[r][kWearColumn]);
    form.LogWrite(kGrid, "arrCustomUserItem", std::to_string(texts.size()) + " slots from the grid", "taken at save");
    copies.push_back([texts = std::move(texts)](TGameConfig& c) {
      for (std::size_t i = 0; i < texts.size(); ++i) c.arrCustomUserItem[i] = texts[i];
    });
    return true;
  });
}

void BuildElementPage(TGameConfigForm& form) {
  using namespace element_page;
  form.AddControls(ElementControls());
  // While editing, a rate that is no number stores 120.
  for (const char* edit : kRateEdits)
    form.SetHandler(edit, [&form, edit] {
      const TParamControl* c = form.Bound(edit);
      const TParamFieldValue v{&c->field, ParseInt32(form.Form().At(edit).text).value_or(kRateFallback)};
      if (form.StoreFields(edit, std::span(&v, 1))) form.ModValue(edit);
    });
  // Without "攻击元素破魔御" the crit box is ticked and disabled: shown so at
  // the opening (which writes nothing), stored true when the switch is
  // turned off, and written by the Save from the box.
  form.SetEnabler("CbkNoMacAndAc", [&form] {
    TForm& f = form.Form();
    const bool on = f.At("CbkNoMacAndAc").value != 0;
    if (!on) f.SetChecked("chkUseMacBaoji", true);
    f.SetEnabled("chkUseMacBaoji", on);
  });
  form.SetHandler("CbkNoMacAndAc", [&form] {
    TForm& f = form.Form();
    const bool on = f.At("CbkNoMacAndAc").value != 0;
    std::vector<TParamFieldValue> values{{&kNoMacAndAc, on}};
    if (!on) values.push_back({&kUseMacBaoji, 1});
    if (form.StoreFields("CbkNoMacAndAc", values)) form.ModValue("CbkNoMacAndAc");
  });
  form.SetHandler("chkUseMacBaoji", [&form] {
    TForm& f = form.Form();
    const TGameConfig* cur = g_DataConfig.Get();
    if (cur && !cur->boNoMacAndAc && f.At("chkUseMacBaoji").value == 0) {
      f.SetChecked("chkUseMacBaoji", true);  // its own change stores true
      return;
    }
    const TParamFieldValue v{&kUseMacBaoji, f.At("chkUseMacBaoji").value != 0};
    if (form.StoreFields("chkUseMacBaoji", std::span(&v, 1))) form.ModValue("chkUseMacBaoji");
  });
  // The Save reads every element edit (hidden rows too) and the rates back,
  // a text that is no number as 0, and the two boxes.
  form.SetSaveStep("btnMcSave", [&form](TGameConfigForm::TSaveCopies& copies) {
    TForm& f = form.Form();
    std::vector<std::pair<const TSettingAccess*, std::int64_t>> values;
    for (const TElementEdit& e : ElementEdits()) values.emplace_back(e.field, ParseInt32(f.At(e.name).text).value_or(0));
    for (const char* edit : kRateEdits) values.emplace_back(&form.Bound(edit)->field, ParseInt32(f.At(edit).text).value_or(0));
    values.emplace_back(&kUseWeaponMac, f.At("chkUseWeaponMac").value != 0);
    values.emplace_back(&kUseMacBaoji, f.At("chkUseMacBaoji").value != 0);
    form.LogWrite("btnMcSave", "element table", std::to_string(values.size()) + " values from the page", "taken at save");
    copies.push_back([values = std::move(values)](TGameConfig& c) {
      for (const auto& [field, v] : values) field->set(c, v);
    });
    return true;
  });
}

}  // namespace quarn
