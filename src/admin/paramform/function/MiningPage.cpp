// The page "挖矿控制" of the function settings form: the chances of getting
// ore, the ore type chain (gold, silver, iron and black iron ranges within
// the type roll, kept adjacent while the bars move), ore quality, the
// second kind of mine and the cool-down of a dug-out spot. Its default
// button restores the mining defaults. Group nStoneControl.
#include "admin/paramform/function/FunctionConfigForm.h"

#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;
using S = TParamStore;

constexpr int kQualityScale = 1000;  // quality is held in thousandths of a point
// The range every bar has before the page sets its own (as created).
constexpr std::int32_t kBarMin = 0;
constexpr std::int32_t kOreBarMax = 500;
constexpr std::int32_t kHitRateMax = 10;
constexpr std::int32_t kMineRateMax = 50;
constexpr std::int32_t kGoldMin = 1;

#define QUARN_BAR(bar, box, group, cap, hintText, member)                                                           \
  {.name = bar, .kind = K::ScrollBar, .parent = group, .caption = cap, .hint = hintText,                            \
   .field = SettingField<&G::member>(#member), .min = kBarMin, .max = kOreBarMax, .fill = false},                   \
  {                                                                                                                 \
    .name = box, .kind = K::Edit, .parent = group, .enabled = false, .store = S::None                               \
  }

#define QUARN_QUALITY(box, cap, hintText, member, sc)                                                           \
  {                                                                                                             \
    .name = box, .kind = K::Spin, .parent = "gbStoneQuality", .caption = cap, .hint = hintText,               \
    .field = SettingField<&G::member>(#member), .min = 1, .max = 1000, .typable = false, .scale = sc           \
  }

constexpr int kMine2Max = 10000000;
// Both chances of getting ore: a smaller number is a larger chance.
constexpr const char* kChanceHint = "设置的数字越小机率越大.";

constexpr TParamControl kMineBars[] = {
    {.name = "gbMineRate", .kind = K::Group, .parent = "TabSheet35", .caption = "得到矿石机率"},
    QUARN_BAR("ScrollBarMakeMineHitRate", "EditMakeMineHitRate", "gbMineRate", "命中机率:", kChanceHint,
              nMakeMineHitRate),
    QUARN_BAR("ScrollBarMakeMineRate", "EditMakeMineRate", "gbMineRate", "挖矿机率:", kChanceHint, nMakeMineRate),
    {.name = "gbStoneType", .kind = K::Group, .parent = "TabSheet35", .caption = "矿石类型机率"},
    QUARN_BAR("ScrollBarStoneTypeRate", "EditStoneTypeRate", "gbStoneType", "矿石因子:", "", nStoneTypeRate),
    QUARN_BAR("ScrollBarGoldStoneMax", "EditGoldStoneMax", "gbStoneType", "金矿率:", "", nGoldStoneMax),
    QUARN_BAR("ScrollBarSilverStoneMax", "EditSilverStoneMax", "gbStoneType", "银矿率:", "", nSilverStoneMax),
    QUARN_BAR("ScrollBarSteelStoneMax", "EditSteelStoneMax", "gbStoneType", "铁矿率:", "", nSteelStoneMax),
    QUARN_BAR("ScrollBarBlackStoneMax", "EditBlackStoneMax", "gbStoneType", "黑铁矿率:", "", nBlackStoneMax),
};

constexpr TParamControl kMineValues[] = {
    {.name = "gbStoneQuality", .kind = K::Group, .parent = "TabSheet35", .caption = "矿石品质"},
    QUARN_QUALITY("EditStoneMinDura", "矿石最小品质:", "矿石出现最低品质点数.", nStoneMinDura, kQualityScale),
    QUARN_QUALITY("EditStoneGeneralDuraRate", "普通品质范围:", "矿石随机出现品质点数范围.", nStoneGeneralDuraRate,
                  kQualityScale),
    QUARN_QUALITY("EditStoneAddDuraRate", "高品质机率:", "矿石出现高品质点数机率,高品质量指可达到20或以上的点数.",
                  nStoneAddDuraRate, 1),
    QUARN_QUALITY("EditStoneAddDuraMax", "高品质范围:", "高品质矿石随机出现品质点数范围.", nStoneAddDuraMax,
                  kQualityScale),
    {.name = "gbMine2", .kind = K::Group, .parent = "TabSheet35", .caption = "MINE2 可挖出"},
    {.name = "seMINE2MakeRate", .kind = K::Spin, .parent = "gbMine2", .caption = "矿石因子:",
     .field = SettingField<&G::nMINE2MakeRate>("nMINE2MakeRate"), .min = 1, .max = kMine2Max},
    {.name = "edtMINE2Stone_1", .kind = K::Edit, .parent = "gbMine2", .caption = "钢玉矿石",
     .field = SettingField<&G::sMINE2Stone_1>("sMINE2Stone_1")},
    {.name = "seMINE2StoneRate_1", .kind = K::Spin, .parent = "gbMine2", .caption = "挖到机率:",
     .field = SettingField<&G::nMINE2StoneRate_1>("nMINE2StoneRate_1"), .min = 1, .max = kMine2Max,
     .unit = "/ 矿石因子"},
    {.name = "edtMINE2Stone_2", .kind = K::Edit, .parent = "gbMine2", .caption = "金刚石",
     .field = SettingField<&G::sMINE2Stone_2>("sMINE2Stone_2")},
    {.name = "seMINE2StoneRate_2", .kind = K::Spin, .parent = "gbMine2", .caption = "挖到机率:",
     .field = SettingField<&G::nMINE2StoneRate_2>("nMINE2StoneRate_2"), .min = 1, .max = kMine2Max,
     .unit = "/ 矿石因子"},
    {.name = "edtMINE2Stone_3", .kind = K::Edit, .parent = "gbMine2", .caption = "石榴石",
     .field = SettingField<&G::sMINE2Stone_3>("sMINE2Stone_3")},
    {.name = "seMINE2StoneRate_3", .kind = K::Spin, .parent = "gbMine2", .caption = "挖到机率:",
     .field = SettingField<&G::nMINE2StoneRate_3>("nMINE2StoneRate_3"), .min = 1, .max = kMine2Max,
     .unit = "/ 矿石因子"},
    {.name = "edtMINE2Stone_4", .kind = K::Edit, .parent = "gbMine2", .caption = "紫水晶",
     .field = SettingField<&G::sMINE2Stone_4>("sMINE2Stone_4"), .unit = "挖到机率: 剩余/ 矿石因子"},
    {.name = "seMINE2StoneNum", .kind = K::Spin, .parent = "gbMine2", .caption = "同坐标挖出",
     .field = SettingField<&G::nMakeMineNum>("nMakeMineNum"), .min = 1, .max = 1000, .unit = " 矿石后间隔"},
    {.name = "seMINE2StoneCDTime", .kind = K::Spin, .parent = "gbMine2",
     .field = SettingField<&G::nMakeMineCDTime>("nMakeMineCDTime"), .min = 1, .max = kMine2Max,
     .unit = "秒后允许挖出"},
    {.name = "gbMine3", .kind = K::Group, .parent = "TabSheet35", .caption = "Mine3可挖出"},
    {.name = "lbMine3", .kind = K::Label, .parent = "gbMine3", .caption = "自定义脚本触发(@MakeMine3)"},
};

#undef QUARN_BAR
#undef QUARN_QUALITY

// The ore type chain: the type roll, then gold, silver, iron, black iron.
enum : int { kTypeBar, kGoldBar, kSilverBar, kSteelBar, kBlackBar, kChainBars };
struct TChainBar {
  const char* bar;
  const char* box;
  TSettingAccess lower, upper;  // the ore's range (the type roll: none, its size)
};
constexpr TChainBar kChain[kChainBars] = {
    {"ScrollBarStoneTypeRate", "EditStoneTypeRate", {}, SettingField<&G::nStoneTypeRate>("nStoneTypeRate")},
    {"ScrollBarGoldStoneMax", "EditGoldStoneMax", SettingField<&G::nGoldStoneMin>("nGoldStoneMin"),
     SettingField<&G::nGoldStoneMax>("nGoldStoneMax")},
    {"ScrollBarSilverStoneMax", "EditSilverStoneMax", SettingField<&G::nSilverStoneMin>("nSilverStoneMin"),
     SettingField<&G::nSilverStoneMax>("nSilverStoneMax")},
    {"ScrollBarSteelStoneMax", "EditSteelStoneMax", SettingField<&G::nSteelStoneMin>("nSteelStoneMin"),
     SettingField<&G::nSteelStoneMax>("nSteelStoneMax")},
    {"ScrollBarBlackStoneMax", "EditBlackStoneMax", SettingField<&G::nBlackStoneMin>("nBlackStoneMin"),
     SettingField<&G::nBlackStoneMax>("nBlackStoneMax")},
};
constexpr TSettingAccess kTypeRateMin = SettingField<&G::nStoneTypeRateMin>("nStoneTypeRateMin");

constexpr const char* kMine2Names[] = {"edtMINE2Stone_1", "edtMINE2Stone_2", "edtMINE2Stone_3", "edtMINE2Stone_4"};
constexpr const char* kMine2Numbers[] = {"seMINE2MakeRate",    "seMINE2StoneRate_1", "seMINE2StoneRate_2",
                                         "seMINE2StoneRate_3", "seMINE2StoneNum",    "seMINE2StoneCDTime"};

struct TMineDefault {
  TSettingAccess field;
  std::int64_t value;
};
constexpr TMineDefault kMineDefaults[] = {
    {SettingField<&G::nMakeMineHitRate>("nMakeMineHitRate"), 4},
    {SettingField<&G::nMakeMineRate>("nMakeMineRate"), 12},
    {SettingField<&G::nStoneTypeRate>("nStoneTypeRate"), 120},
    {SettingField<&G::nStoneTypeRateMin>("nStoneTypeRateMin"), 56},
    {SettingField<&G::nGoldStoneMin>("nGoldStoneMin"), 1},
    {SettingField<&G::nGoldStoneMax>("nGoldStoneMax"), 2},
    {SettingField<&G::nSilverStoneMin>("nSilverStoneMin"), 3},
    {SettingField<&G::nSilverStoneMax>("nSilverStoneMax"), 20},
    {SettingField<&G::nSteelStoneMin>("nSteelStoneMin"), 21},
    {SettingField<&G::nSteelStoneMax>("nSteelStoneMax"), 45},
    {SettingField<&G::nBlackStoneMin>("nBlackStoneMin"), 46},
    {SettingField<&G::nBlackStoneMax>("nBlackStoneMax"), 56},
    {SettingField<&G::nStoneMinDura>("nStoneMinDura"), 3000},
    {SettingField<&G::nStoneGeneralDuraRate>("nStoneGeneralDuraRate"), 13000},
    {SettingField<&G::nStoneAddDuraRate>("nStoneAddDuraRate"), 20},
    {SettingField<&G::nStoneAddDuraMax>("nStoneAddDuraMax"), 10000},
    {SettingField<&G::nMINE2MakeRate>("nMINE2MakeRate"), 120},
    {SettingField<&G::nMINE2StoneRate_1>("nMINE2StoneRate_1"), 2},
    {SettingField<&G::nMINE2StoneRate_2>("nMINE2StoneRate_2"), 18},
    {SettingField<&G::nMINE2StoneRate_3>("nMINE2StoneRate_3"), 25},
    {SettingField<&G::nMakeMineNum>("nMakeMineNum"), 5},
    {SettingField<&G::nMakeMineCDTime>("nMakeMineCDTime"), 1200},
};
constexpr const char* kMine2DefaultNames[] = {"钢玉矿石", "金刚石", "石榴石", "紫水晶"};

}  // namespace

void TFunctionConfigForm::BuildMiningPage() {
  AddControls(kMineBars);
  AddControls(kMineValues);
  PositionBox("ScrollBarMakeMineHitRate", "EditMakeMineHitRate");
  PositionBox("ScrollBarMakeMineRate", "EditMakeMineRate");
  PositionBox(kChain[kTypeBar].bar, kChain[kTypeBar].box);
  for (int b = kGoldBar; b < kChainBars; ++b) SetEnabler(kChain[b].bar, [this, b] { MineRangeBox(b); });
  for (int b = kTypeBar; b < kChainBars; ++b) SetHandler(kChain[b].bar, [this, b] { MineChainChanged(b); });
  for (const char* c : kMine2Names) SetHandler(c, [this, c] { StoreMine2(c); });
  for (const char* c : kMine2Numbers) SetHandler(c, [this, c] { StoreMine2(c); });
  // Always enabled: the marks do not govern it.
  AddButton("ButtonMakeMineDefault", "TabSheet35", "默认(&D)",
            [this] { Confirm("是否确认恢复默认设置？", [this] { MakeMineDefault(); }); });
  AddFillStep([this] { RefMakeMine(); });
}

// An ore bar's box: its stored range as "lower-upper".
void TFunctionConfigForm::MineRangeBox(int bar) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || bar <= kTypeBar || bar >= kChainBars) return;
  const TChainBar& c = kChain[bar];
  Form().SetText(c.box, std::to_string(c.lower.get(*cfg)) + "-" + std::to_string(c.upper.get(*cfg)));
}

// The bars as the opening shows them: each range from the settings, then
// each position (limited to it); the rest of the page from the tables.
void TFunctionConfigForm::RefMakeMine() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  TForm& f = Form();
  // A refill starts from the ranges the bars were created with, so that an
  // earlier bound cannot hold a position the new settings place below it.
  for (const TParamControl& d : kMineBars)
    if (d.kind == K::ScrollBar) f.SetRange(d.name, kBarMin, kOreBarMax);
  f.SetValue("ScrollBarMakeMineHitRate", cfg->nMakeMineHitRate);
  f.SetRange("ScrollBarMakeMineHitRate", 0, kHitRateMax);
  f.SetValue("ScrollBarMakeMineRate", cfg->nMakeMineRate);
  f.SetRange("ScrollBarMakeMineRate", 0, kMineRateMax);
  f.SetValue(kChain[kTypeBar].bar, cfg->nStoneTypeRate);
  f.SetRange(kChain[kTypeBar].bar, cfg->nStoneTypeRateMin, kOreBarMax);
  f.SetRange(kChain[kGoldBar].bar, kGoldMin, cfg->nSilverStoneMax);
  f.SetRange(kChain[kSilverBar].bar, cfg->nGoldStoneMax, cfg->nSteelStoneMax);
  f.SetRange(kChain[kSteelBar].bar, cfg->nSilverStoneMax, cfg->nBlackStoneMax);
  f.SetRange(kChain[kBlackBar].bar, cfg->nSteelStoneMax, cfg->nStoneTypeRate);
  for (int b = kGoldBar; b < kChainBars; ++b) f.SetValue(kChain[b].bar, kChain[b].upper.get(*cfg));
  // Every box shows its bar even where no position moved.
  f.SetText("EditMakeMineHitRate", std::to_string(f.At("ScrollBarMakeMineHitRate").value));
  f.SetText("EditMakeMineRate", std::to_string(f.At("ScrollBarMakeMineRate").value));
  f.SetText(kChain[kTypeBar].box, std::to_string(f.At(kChain[kTypeBar].bar).value));
  for (int b = kGoldBar; b < kChainBars; ++b) MineRangeBox(b);
  for (const TParamControl& d : kMineValues)
    if (d.field.get || d.field.getText) ShowStored(d);
  KeepNames({kMine2Names[0], kMine2Names[1], kMine2Names[2], kMine2Names[3]});
}

// A moved bar of the chain (open form): its bound and its neighbours'
// bounds are stored, the neighbours' ranges follow (a neighbour moved into
// its new range runs this for itself), and the range boxes are refreshed.
void TFunctionConfigForm::MineChainChanged(int bar) {
  TForm& f = Form();
  const TChainBar& c = kChain[bar];
  const std::int64_t p = f.At(c.bar).value;
  auto lower = [&](int b) { return static_cast<std::int32_t>(f.At(kChain[b].bar).min); };
  auto upper = [&](int b) { return static_cast<std::int32_t>(f.At(kChain[b].bar).max); };
  const auto pos = static_cast<std::int32_t>(p);
  std::vector<TParamFieldValue> values{{&c.upper, p}};
  if (bar == kBlackBar) values.push_back({&kTypeRateMin, p});
  else if (bar != kTypeBar) values.push_back({&kChain[bar + 1].lower, p + 1});
  if (!StoreFields(c.bar, values)) return;
  switch (bar) {
    case kTypeBar: f.SetRange(kChain[kBlackBar].bar, lower(kBlackBar), pos); break;
    case kGoldBar: f.SetRange(kChain[kSilverBar].bar, pos + 1, upper(kSilverBar)); break;
    case kSilverBar:
    case kSteelBar:
      f.SetRange(kChain[bar - 1].bar, lower(bar - 1), pos - 1);
      f.SetRange(kChain[bar + 1].bar, pos + 1, upper(bar + 1));
      break;
    case kBlackBar:
      f.SetRange(kChain[kSteelBar].bar, lower(kSteelBar), pos - 1);
      f.SetRange(kChain[kTypeBar].bar, pos, upper(kTypeBar));
      break;
    default: break;
  }
  for (int b = std::max<int>(kGoldBar, bar - 1); b <= std::min<int>(kBlackBar, bar + 1); ++b)
    if (bar != kTypeBar) MineRangeBox(b);
  ModValue(c.bar);
}

// The second kind of mine: any of its boxes stores all ten.
void TFunctionConfigForm::StoreMine2(const char* control) {
  if (Form().At(control).kind == K::Edit && !AcceptName(control)) return;
  std::vector<TParamFieldValue> values;
  for (const char* n : kMine2Numbers) values.push_back({&Bound(n)->field, Form().At(n).value});
  if (!StoreFields(control, values)) return;
  for (const char* n : kMine2Names)
    if (!StoreText(control, Bound(n)->field, Form().At(n).text)) return;
  ModValue(control);
}

// The mining defaults are put in force; the page then shows them as the
// opening would, storing nothing more. The form is marked when a shown
// value or a setting changed.
void TFunctionConfigForm::MakeMineDefault() {
  const TGameConfig* cur = g_DataConfig.Get();
  if (!cur) return;
  bool settingsChanged = false;
  std::vector<TParamFieldValue> values;
  for (const TMineDefault& d : kMineDefaults) {
    settingsChanged |= d.field.get(*cur) != d.value;
    values.push_back({&d.field, d.value});
  }
  for (std::size_t i = 0; i < std::size(kMine2Names); ++i)
    settingsChanged |= Bound(kMine2Names[i])->field.getText(*cur) != kMine2DefaultNames[i];
  if (settingsChanged) {
    if (!StoreFields("ButtonMakeMineDefault", values)) return;
    for (std::size_t i = 0; i < std::size(kMine2Names); ++i)
      if (!StoreText("ButtonMakeMineDefault", Bound(kMine2Names[i])->field, kMine2DefaultNames[i])) return;
  }
  const std::string before = Shown({kMineBars, kMineValues});
  SetOpened(false);
  RefMakeMine();
  SetOpened(true);
  if (settingsChanged || Shown({kMineBars, kMineValues}) != before) ModValue("ButtonMakeMineDefault");
}

}  // namespace quarn
