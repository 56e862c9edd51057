// The sub-page "彩票控制" of "其它设置": the lottery's roll size (the
// factor) and its six prize ranges as a chain of scroll bars, ordered from
// the sixth prize (lowest numbers) up to the first below the factor, and
// the six prize amounts. A moved bar stores its bounds and narrows its
// neighbours' ranges; the default button puts the nineteen defaults in
// force. Saved by the Save of "其它设置" (group nLotteryControl).
#include <cstdint>
#include <string>
#include <vector>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

constexpr int kPrizes = 6;
constexpr std::int32_t kFactorMax = 100000;    // the factor bar's range as created
constexpr std::int32_t kPrizeBarMax = 1000000;  // the prize bars' range as created

#define QUARN_PRIZE_BAR(n, cap)                                                                                  \
  {.name = "ScrollBarWinLottery" #n "Max", .kind = K::ScrollBar, .parent = "gbWinLotteryRate", .caption = cap,  \
   .field = SettingField<&G::nWinLottery##n##Max>("nWinLottery" #n "Max"), .min = 0, .max = kPrizeBarMax,       \
   .fill = false},                                                                                               \
  {                                                                                                              \
    .name = "EditWinLottery" #n "Max", .kind = K::Edit, .parent = "gbWinLotteryRate", .enabled = false,          \
    .store = TParamStore::None, .fill = false                                                                    \
  }
#define QUARN_PRIZE_GOLD(n, cap)                                                                                \
  {.name = "EditWinLottery" #n "Gold", .kind = K::Spin, .parent = "gbWinLotteryGold", .caption = cap,          \
   .field = SettingField<&G::nWinLottery##n##Gold>("nWinLottery" #n "Gold"), .min = 1, .max = 100000000,       \
   .step = 500, .emptied = 0, .keepEmptied = true}

constexpr TParamControl kLottery[] = {
    {.name = "gbWinLotteryRate", .kind = K::Group, .parent = "TabSheet37", .caption = "中奖机率"},
    {.name = "ScrollBarWinLotteryRate", .kind = K::ScrollBar, .parent = "gbWinLotteryRate", .caption = "因子:",
     .field = SettingField<&G::nWinLotteryRate>("nWinLotteryRate"), .min = 0, .max = kFactorMax, .fill = false},
    {.name = "EditWinLotteryRate", .kind = K::Edit, .parent = "gbWinLotteryRate", .enabled = false,
     .store = TParamStore::None, .fill = false},
    QUARN_PRIZE_BAR(1, "一等奖:"),
    QUARN_PRIZE_BAR(2, "二等奖:"),
    QUARN_PRIZE_BAR(3, "三等奖:"),
    QUARN_PRIZE_BAR(4, "四等奖:"),
    QUARN_PRIZE_BAR(5, "五等奖:"),
    QUARN_PRIZE_BAR(6, "六等奖:"),
    {.name = "gbWinLotteryGold", .kind = K::Group, .parent = "TabSheet37", .caption = "奖金"},
    QUARN_PRIZE_GOLD(1, "一等奖:"),
    QUARN_PRIZE_GOLD(2, "二等奖:"),
    QUARN_PRIZE_GOLD(3, "三等奖:"),
    QUARN_PRIZE_GOLD(4, "四等奖:"),
    QUARN_PRIZE_GOLD(5, "五等奖:"),
    QUARN_PRIZE_GOLD(6, "六等奖:"),
};

#undef QUARN_PRIZE_BAR
#undef QUARN_PRIZE_GOLD

struct TPrize {
  const char* bar;
  const char* box;
  TSettingAccess min, max, gold;
  std::int32_t defMin, defMax, defGold;
};
#define QUARN_PRIZE(n, lo, hi, gold)                                                                      \
  {"ScrollBarWinLottery" #n "Max", "EditWinLottery" #n "Max",                                             \
   SettingField<&G::nWinLottery##n##Min>("nWinLottery" #n "Min"),                                        \
   SettingField<&G::nWinLottery##n##Max>("nWinLottery" #n "Max"),                                        \
   SettingField<&G::nWinLottery##n##Gold>("nWinLottery" #n "Gold"), lo, hi, gold}
// Index 0 is the first prize.
const TPrize kPrize[kPrizes] = {
    QUARN_PRIZE(1, 16180, 16185, 1000000), QUARN_PRIZE(2, 16170, 16179, 200000), QUARN_PRIZE(3, 16150, 16169, 100000),
    QUARN_PRIZE(4, 16000, 16149, 10000),   QUARN_PRIZE(5, 14000, 15999, 1000),   QUARN_PRIZE(6, 1, 4999, 500),
};
#undef QUARN_PRIZE
constexpr const char* kFactorBar = "ScrollBarWinLotteryRate";
constexpr const char* kFactorBox = "EditWinLotteryRate";
constexpr std::int32_t kDefaultFactor = 30000;
const TSettingAccess kFactor = SettingField<&G::nWinLotteryRate>("nWinLotteryRate");

}  // namespace

void TFunctionConfigForm::BuildLotteryPage() {
  AddControls(kLottery);
  SetEnabler(kFactorBar, [this] { Form().SetText(kFactorBox, std::to_string(Form().At(kFactorBar).value)); });
  SetHandler(kFactorBar, [this] { LotteryChainChanged(-1); });
  for (int i = 0; i < kPrizes; ++i) {
    SetEnabler(kPrize[i].bar, [this, i] { LotteryRangeBox(i); });
    SetHandler(kPrize[i].bar, [this, i] { LotteryChainChanged(i); });
  }
  // Always enabled: the marks do not govern it.
  AddButton("ButtonWinLotteryDefault", "TabSheet37", "默认(&D)",
            [this] { Confirm("是否确认恢复默认设置？", [this] { WinLotteryDefault(); }); });
  AddFillStep([this] { RefWinLottery(); });
}

// A prize bar's box: its stored range as "lower-upper".
void TFunctionConfigForm::LotteryRangeBox(int prize) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || prize < 0 || prize >= kPrizes) return;
  const TPrize& p = kPrize[prize];
  Form().SetText(p.box, std::to_string(p.min.get(*cfg)) + "-" + std::to_string(p.max.get(*cfg)));
}

// The bars as the opening shows them, in the order the chain needs: each
// range from the settings, then each position (limited to it).
void TFunctionConfigForm::RefWinLottery() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  TForm& f = Form();
  // A refill starts from the ranges the bars were created with.
  f.SetRange(kFactorBar, 0, kFactorMax);
  for (const TPrize& p : kPrize) f.SetRange(p.bar, 0, kPrizeBarMax);
  f.SetValue(kFactorBar, cfg->nWinLotteryRate);
  f.SetRange(kPrize[0].bar, static_cast<std::int32_t>(kPrize[0].min.get(*cfg)), cfg->nWinLotteryRate);
  for (int i = 1; i < kPrizes; ++i)
    f.SetRange(kPrize[i].bar, static_cast<std::int32_t>(kPrize[i].min.get(*cfg)),
               static_cast<std::int32_t>(kPrize[i - 1].max.get(*cfg)));
  f.SetRange(kFactorBar, static_cast<std::int32_t>(kPrize[0].max.get(*cfg)), kFactorMax);
  for (const TPrize& p : kPrize) f.SetValue(p.bar, p.max.get(*cfg));
  // Every box shows its bar even where no position moved.
  f.SetText(kFactorBox, std::to_string(f.At(kFactorBar).value));
  for (int i = 0; i < kPrizes; ++i) LotteryRangeBox(i);
  for (const TParamControl& d : kLottery)
    if (d.kind == K::Spin) ShowStored(d);  // the amounts
}

// A moved bar of the chain (open form; -1 the factor). A move that would
// leave a neighbour with a minimum above its maximum is refused (400,
// naming the range) and the bar goes back to its stored position.
void TFunctionConfigForm::LotteryChainChanged(int prize) {
  TForm& f = Form();
  const char* bar = prize < 0 ? kFactorBar : kPrize[prize].bar;
  const auto p = static_cast<std::int32_t>(f.At(bar).value);
  auto refuse = [&](const char* neighbour, std::int64_t lo, std::int64_t hi) {
    const TGameConfig* cfg = g_DataConfig.Get();
    const TSettingAccess& own = prize < 0 ? kFactor : kPrize[prize].max;
    SetOpened(false);
    if (cfg) f.SetValue(bar, own.get(*cfg));
    SetOpened(true);
    f.MarkChanged(bar);
    Fail(400, std::string("the move leaves ") + neighbour + " the range " + std::to_string(lo) + "-" +
                  std::to_string(hi));
  };
  if (prize < 0) {
    const TControl& first = f.At(kPrize[0].bar);
    if (first.min > p) return refuse(kPrize[0].bar, first.min, p);
    f.SetRange(kPrize[0].bar, first.min, p);
    const TParamFieldValue v[] = {{&kFactor, p}};
    if (!StoreFields(bar, v)) return;
  } else if (prize == 0) {
    const TControl& second = f.At(kPrize[1].bar);
    if (second.min > p - 1) return refuse(kPrize[1].bar, second.min, p - 1);
    const TParamFieldValue v[] = {{&kPrize[0].max, p}};
    if (!StoreFields(bar, v)) return;
    f.SetRange(kPrize[1].bar, second.min, p - 1);
    f.SetRange(kFactorBar, p, static_cast<std::int32_t>(f.At(kFactorBar).max));
  } else {
    const TControl& above = f.At(kPrize[prize - 1].bar);
    if (p + 1 > above.max) return refuse(kPrize[prize - 1].bar, p + 1, above.max);
    const TParamFieldValue lower[] = {{&kPrize[prize - 1].min, p + 1}};
    if (!StoreFields(bar, lower)) return;
    f.SetRange(kPrize[prize - 1].bar, p + 1, above.max);
    const TParamFieldValue upper[] = {{&kPrize[prize].max, p}};
    if (!StoreFields(bar, upper)) return;
  }
  if (prize >= 0) LotteryRangeBox(prize);
  if (prize >= 1) LotteryRangeBox(prize - 1);
  ModValue(bar);
}

// The nineteen defaults are put in force; the page then shows them as the
// opening would, storing nothing more. The form is marked when a shown
// value or a setting changed.
void TFunctionConfigForm::WinLotteryDefault() {
  const TGameConfig* cur = g_DataConfig.Get();
  if (!cur) return;
  std::vector<TParamFieldValue> values{{&kFactor, kDefaultFactor}};
  for (const TPrize& p : kPrize) {
    values.push_back({&p.min, p.defMin});
    values.push_back({&p.max, p.defMax});
    values.push_back({&p.gold, p.defGold});
  }
  bool settingsChanged = false;
  for (const TParamFieldValue& v : values) settingsChanged |= v.field->get(*cur) != v.value;
  if (settingsChanged && !StoreFields("ButtonWinLotteryDefault", values)) return;
  const std::string before = Shown({kLottery});
  SetOpened(false);
  RefWinLottery();
  SetOpened(true);
  if (settingsChanged || Shown({kLottery}) != before) ModValue("ButtonWinLotteryDefault");
}

}  // namespace quarn
