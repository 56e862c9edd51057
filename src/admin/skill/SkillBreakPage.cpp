// The page "技能破防/魔法盾" (ts6): the per-skill break-defence rules
// (SkillDecACDun.txt) and the setting boBreakShield. The rules table is
// published whole at every change (added, changed and removed entries
// are in force at once); its file is written by the three save buttons.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillLeafPageKit.h"
#include "config/ConfigStore.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/records/MagicRegistry.h"
#include "magic/skillcfg/SkillSideTables.h"

namespace quarn {

namespace {

constexpr const char* kBreakPage = "ts6";
constexpr const char* kBreakCurList = "lstCurrSkillList";
constexpr const char* kBreakAllList = "lstAllSkillList";
constexpr const char* kBreakUse = "chkBreakMacShield";
constexpr const char* kBreakRates[] = {"seEditHumBreakMac", "seEditMonBreakMac", "seEditHumBreakShield",
                                       "seEditMonBreakShield"};
constexpr const char* kBreakShield = "chkBreakShield";
constexpr const char* kBreakSave = "btnSaveBreakMacShield";
constexpr const char* kBreakClear = "btnDelBreakMacShield";
constexpr const char* kBreakShieldSave = "btnpdunSave";
// A new entry's rates, and what the rate controls show without an entry.
constexpr std::int32_t kBreakNewRate = 100;
constexpr std::int64_t kBreakNoEntryRate = 1;
// The record keeps at most this many bytes of the name (legacy code page).
constexpr std::size_t kBreakNameBytes = 20;
// The file's reader splits a line at these: a name holding one would come
// back as another entry.
constexpr struct {
  char ch;
  const char* name;
} kBreakSeparators[] = {{' ', "空格"}, {'/', "“/”"}, {',', "“,”"}, {'\t', "制表符"}};
// Any other control character (a line break ends the line).
constexpr const char* kBreakControlName = "控制字符";

constexpr TBinding kBreakShieldBinding = {.control = kBreakShield, .kind = TCtlKind::Check,
                                          .target = TBindTarget::Setting,
                                          .field = SettingField<&TGameConfig::boBreakShield>("boBreakShield"),
                                          .liveWrite = true};

class TSkillBreakPage : public std::enable_shared_from_this<TSkillBreakPage> {
 public:
  explicit TSkillBreakPage(TSkillConfigForm& form) : m_form(form), m_f(form.Form()) {}

  void Build();

 private:
  void ts6Show();
  void InitBreakControl();
  void ShowSelected();
  void AddSelected();
  void RemoveSelected();
  void SaveEntry();
  void ClearAll();
  void SaveBreakShield();
  bool SaveFile(const char* button);
  void Saved();
  bool RatesDiffer() const;
  void RatesToNoEntry();
  void SetItems(const char* list, std::vector<std::string> items);
  void Publish(std::shared_ptr<const TSkillDecAcDunList> next, const std::string& what, const std::string& key);
  bool CurSelected() const {
    const TControl& c = m_f.At(kBreakCurList);
    return c.value >= 0 && c.value < static_cast<std::int64_t>(c.items.size());
  }

  TSkillConfigForm& m_form;
  TForm& m_f;
};

// The handlers hold the page (which lives as long as the form's controls).
void TSkillBreakPage::Build() {
  TForm& f = m_f;
  auto self = shared_from_this();
  f.Add({.name = "gbCurrSkillList", .kind = TCtlKind::Group, .parent = kBreakPage, .caption = "技能设置"});
  f.Add({.name = "gbAllSkillList", .kind = TCtlKind::Group, .parent = kBreakPage, .caption = "技能总表"});
  {
    TControl& c = f.Add({.name = kBreakCurList, .kind = TCtlKind::List, .parent = "gbCurrSkillList"});
    c.value = -1;
    c.onChange = [self] { self->ShowSelected(); };
    c.onDblClick = [self] { self->RemoveSelected(); };
  }
  {
    TControl& c = f.Add({.name = kBreakAllList, .kind = TCtlKind::List, .parent = "gbAllSkillList"});
    c.value = -1;
    // A click shows again the configured skill selected (unsaved rates
    // are dropped).
    c.onChange = [self] { self->ShowSelected(); };
    c.onDblClick = [self] { self->AddSelected(); };
  }
  f.Add({.name = kBreakUse, .kind = TCtlKind::Check, .parent = kBreakPage, .caption = "开启"}).onChange = [self] {
    if (self->CurSelected()) self->m_form.MarkPage(kBreakSave);
  };
  const char* captions[] = {"对人物破防:", "对怪物破防:", "对人物破盾:", "对怪物破盾:"};
  for (std::size_t i = 0; i < std::size(kBreakRates); ++i) {
    TControl c{.name = kBreakRates[i], .kind = TCtlKind::Spin, .parent = kBreakPage, .caption = captions[i]};
    c.min = 1;
    c.max = 100;
    c.value = kBreakNoEntryRate;
    c.typable = false;  // arrows only
    if (i == 0)
      c.onChange = [self] { self->m_form.MarkPage(kBreakSave); };
    else
      c.onChange = [self] {
        if (self->CurSelected()) self->m_form.MarkPage(kBreakSave);
      };
    f.Add(std::move(c));
    f.Add({.name = std::string("lbu_") + kBreakRates[i], .kind = TCtlKind::Label, .parent = kBreakPage, .caption = "%"});
  }
  f.Add({.name = "lblBreakShieldNote", .kind = TCtlKind::Label, .parent = kBreakPage,
         .caption = "上面破盾为忽视魔法盾防御比例，非打破魔法盾"});
  f.At(kBreakSave).caption = "保存";
  f.At(kBreakSave).onClick = [self] { self->SaveEntry(); };
  f.Add({.name = kBreakClear, .kind = TCtlKind::Button, .parent = kBreakPage, .caption = "清空技能设置"}).onClick = [self] {
    self->ClearAll();
  };
  f.Add({.name = kBreakShield, .kind = TCtlKind::Check, .parent = kBreakPage, .caption = "破盾时打破魔法盾"}).onChange =
      [self] {
        self->m_form.WriteLive({&kBreakShieldBinding, 1}, kBreakShieldBinding);
        self->m_form.MarkPage(kBreakShieldSave);
      };
  f.At(kBreakShieldSave).onClick = [self] { self->SaveBreakShield(); };
  f.At(kBreakPage).onShow = [self] { self->ts6Show(); };
}

void TSkillBreakPage::SetItems(const char* list, std::vector<std::string> items) {
  TControl& c = m_f.At(list);
  c.items = std::move(items);
  c.value = -1;
  m_f.MarkChanged(c.name);
}

// Page load: both lists, the first entry shown, the setting's box; the
// mark cleared and btnpdunSave disabled (the entry's save button stays as
// the display left it). Writes nothing.
void TSkillBreakPage::ts6Show() {
  m_form.Quietly([this] {
    InitBreakControl();
    const TGameConfig* c = g_DataConfig.Get();
    m_f.SetChecked(kBreakShield, c && c->boBreakShield);
  });
  m_form.boModValued = false;
  m_f.SetEnabled(kBreakShieldSave, false);
}

void TSkillBreakPage::InitBreakControl() {
  auto table = SkillSideTables().SkillDecAcDunList.Get();
  std::vector<std::string> keys;
  for (auto it = table->Slots().rbegin(); it != table->Slots().rend(); ++it) keys.push_back(it->key);
  SetItems(kBreakCurList, std::move(keys));
  if (!m_f.At(kBreakCurList).items.empty()) {
    m_f.SetValue(kBreakCurList, 0);
    ShowSelected();
  }
  // Every magic of the server, in the list's order (a snapshot: add takes
  // its index into this list).
  std::vector<std::string> magics;
  if (const TMagicRegistry* reg = ProcessMagicRegistry())
    reg->ForEach([&](const TMagic& m) { magics.push_back(m.sMagicName); });
  SetItems(kBreakAllList, std::move(magics));
}

void TSkillBreakPage::ShowSelected() {
  if (!CurSelected()) return;
  const TControl& cur = m_f.At(kBreakCurList);
  auto table = SkillSideTables().SkillDecAcDunList.Get();
  const TSkillDecACDunInfo* d = table->Find(cur.items[static_cast<std::size_t>(cur.value)]);
  if (!d) return;
  m_f.SetChecked(kBreakUse, d->bUse);
  m_f.SetValue(kBreakRates[0], d->nPlayAcRate);
  m_f.SetValue(kBreakRates[1], d->nMonAcRate);
  m_f.SetValue(kBreakRates[2], d->nPlayDunRate);
  m_f.SetValue(kBreakRates[3], d->nMonDunRate);
}

void TSkillBreakPage::Publish(std::shared_ptr<const TSkillDecAcDunList> next, const std::string& what,
                              const std::string& key) {
  const std::size_t before = SkillSideTables().SkillDecAcDunList.Get()->size();
  const std::size_t after = next->size();
  SkillSideTables().SkillDecAcDunList.Set(std::move(next));
  m_form.LogWrite("SkillDecAcDunList", key + " (" + std::to_string(before) + " entries)",
                  what + " (" + std::to_string(after) + " entries)", "in force");
}

void TSkillBreakPage::AddSelected() {
  const TControl& all = m_f.At(kBreakAllList);
  if (all.value < 0 || all.value >= static_cast<std::int64_t>(all.items.size())) return;
  const std::string name(TrimBlanks(all.items[static_cast<std::size_t>(all.value)]));
  TControl& cur = m_f.At(kBreakCurList);
  if (name.empty() || std::find(cur.items.begin(), cur.items.end(), name) != cur.items.end()) return;
  // Separators split the line, a line break would start another line.
  const char* bad = nullptr;
  for (const auto& sep : kBreakSeparators)
    if (!bad && name.find(sep.ch) != std::string::npos) bad = sep.name;
  if (!bad && HasControlChar(name)) bad = kBreakControlName;
  if (bad) {
    m_form.LogWrite(kBreakAllList, "", "add " + name, std::string("refused: the name holds ") + bad);
    m_f.ShowError("技能名称“" + name + "”含有分隔符" + bad + "，读取文件时会被拆开，不能加入破防列表。", kBreakAllList);
    return;
  }
  cur.items.push_back(name);
  m_f.MarkChanged(cur.name);
  auto table = SkillSideTables().SkillDecAcDunList.Get();
  if (!table->Find(name)) {
    auto next = std::make_shared<TSkillDecAcDunList>(*table);
    TSkillDecACDunInfo d;
    d.sName = std::string(CutGbk(name, kBreakNameBytes));
    d.bUse = false;
    d.nPlayAcRate = d.nMonAcRate = d.nPlayDunRate = d.nMonDunRate = kBreakNewRate;
    d.nHeroAcRate = d.nHeroDunRate = 0;
    next->Add(name, std::move(d));
    Publish(std::move(next), "added", name);
  }
  m_f.SetValue(kBreakCurList, static_cast<std::int64_t>(cur.items.size()) - 1);
  ShowSelected();
}

void TSkillBreakPage::RatesToNoEntry() {
  m_f.SetChecked(kBreakUse, false);
  for (const char* r : kBreakRates) m_f.SetValue(r, kBreakNoEntryRate);
}

void TSkillBreakPage::RemoveSelected() {
  if (!CurSelected()) return;
  TControl& cur = m_f.At(kBreakCurList);
  const std::string name = cur.items[static_cast<std::size_t>(cur.value)];
  cur.items.erase(cur.items.begin() + cur.value);
  cur.value = -1;
  m_f.MarkChanged(cur.name);
  auto table = SkillSideTables().SkillDecAcDunList.Get();
  if (table->Find(name)) {
    auto next = std::make_shared<TSkillDecAcDunList>(*table);
    next->Remove(name);
    Publish(std::move(next), "removed", name);
  }
  if (cur.items.empty()) {
    RatesToNoEntry();
    m_f.SetEnabled(kBreakSave, false);
    m_f.SetChecked(kBreakShield, false);  // its handler writes boBreakShield at once
    return;
  }
  m_f.SetValue(kBreakCurList, 0);
  ShowSelected();
}

bool TSkillBreakPage::SaveFile(const char* button) {
  auto table = SkillSideTables().SkillDecAcDunList.Get();
  const std::string path = SkillDecAcDunPath();
  if (!SaveSkillDecAcDunFile(*table)) {
    m_form.LogWrite(button, "", path, "failed: not written (see the error log)");
    m_form.Fail(500, path + ": not written (see the error log)");
    return false;
  }
  m_form.LogWrite(button, "", path + " saved (" + std::to_string(table->size()) + " entries)", "done");
  return true;
}

// The rate controls show other values than the selected entry holds (an
// edit its 保存 has not stored yet).
bool TSkillBreakPage::RatesDiffer() const {
  if (!CurSelected()) return false;
  const TControl& cur = m_f.At(kBreakCurList);
  auto table = SkillSideTables().SkillDecAcDunList.Get();
  const TSkillDecACDunInfo* d = table->Find(cur.items[static_cast<std::size_t>(cur.value)]);
  if (!d) return false;
  const std::int64_t shown[] = {m_f.At(kBreakRates[0]).value, m_f.At(kBreakRates[1]).value,
                                m_f.At(kBreakRates[2]).value, m_f.At(kBreakRates[3]).value};
  const std::int64_t held[] = {d->nPlayAcRate, d->nMonAcRate, d->nPlayDunRate, d->nMonDunRate};
  return (m_f.At(kBreakUse).value != 0) != d->bUse || !std::equal(std::begin(shown), std::end(shown), std::begin(held));
}

// A save that wrote the file: the list as it is in force is in the file,
// so the page stays marked only for what the file does not take (the
// setting boBreakShield until its own 保存, an entry's rates until the
// entry's 保存).
void TSkillBreakPage::Saved() {
  m_form.boModValued = m_f.At(kBreakShieldSave).enabled || RatesDiffer();
  m_form.Say("已保存");
}

void TSkillBreakPage::SaveEntry() {
  m_f.SetEnabled(kBreakSave, false);
  if (!CurSelected()) return;
  const TControl& cur = m_f.At(kBreakCurList);
  const std::string name = cur.items[static_cast<std::size_t>(cur.value)];
  auto table = SkillSideTables().SkillDecAcDunList.Get();
  if (table->Find(name)) {
    auto next = std::make_shared<TSkillDecAcDunList>(*table);
    TSkillDecACDunInfo* d = next->Find(name);
    d->bUse = m_f.At(kBreakUse).value != 0;
    d->nPlayAcRate = static_cast<std::int32_t>(m_f.At(kBreakRates[0]).value);
    d->nMonAcRate = static_cast<std::int32_t>(m_f.At(kBreakRates[1]).value);
    d->nPlayDunRate = static_cast<std::int32_t>(m_f.At(kBreakRates[2]).value);
    d->nMonDunRate = static_cast<std::int32_t>(m_f.At(kBreakRates[3]).value);
    Publish(std::move(next), "changed", name);
  }
  if (SaveFile(kBreakSave)) Saved();
}

void TSkillBreakPage::ClearAll() {
  TControl& cur = m_f.At(kBreakCurList);
  cur.items.clear();
  cur.value = -1;
  m_f.MarkChanged(cur.name);
  Publish(std::make_shared<TSkillDecAcDunList>(), "cleared", "all");
  if (!SaveFile(kBreakClear)) return;
  RatesToNoEntry();
  m_f.SetEnabled(kBreakSave, false);
  Saved();
}

void TSkillBreakPage::SaveBreakShield() {
  const TGameConfig* c = g_DataConfig.Get();
  const bool v = c && c->boBreakShield;
  if (!g_DataConfig.SetConfig("Setup", "BreakShield", v)) {
    m_form.LogWrite(kBreakShieldSave, "", std::string("BreakShield=") + (v ? "1" : "0"),
                    "failed: !Setup.txt not written (see the error log)");
    m_form.Fail(500, "!Setup.txt not written (see the error log)");
    return;
  }
  m_form.LogWrite(kBreakShieldSave, "", std::string("BreakShield=") + (v ? "1" : "0"), "done");
  if (!SaveFile(kBreakShieldSave)) return;
  m_f.SetEnabled(kBreakShieldSave, false);
  Saved();
}

}  // namespace

void BuildSkillBreakPage(TSkillConfigForm& form) {
  std::make_shared<TSkillBreakPage>(form)->Build();
}

}  // namespace quarn
