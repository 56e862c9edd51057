// The page "个人商店" of the function settings form: the auction house
// (who may buy and sell, tax, listing counts and times, the job filter,
// the price defaults the clients receive) and the player stalls. Four
// handlers store several fields at once; the Save refuses while no job is
// ticked. Its Save writes group nPaiMai.
#include <cstdint>
#include <limits>
#include <string>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// A 64-bit stall price: the box shows the stored value limited to its
// range (not its low 32 bits); storing widens the box's value.
template <auto Member>
constexpr TSettingAccess StallPrice(const char* name) {
  // Starts from the plain accessor of the member and replaces its two number functions, so the
  // name given to SettingField stays while reading and writing convert between the unsigned
  // setting and the signed box value.
  TSettingAccess a = SettingField<Member>(name);
  // The member is a template argument, so neither lambda captures anything and the accessor can
  // sit in the constexpr table below.
  a.get = [](const G& c) -> std::int64_t {
    constexpr auto kTop = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The cap comes before the cast: a stored 9223372036854775808 is one above kTop and would turn
    // negative as a signed number, so it reads as 9223372036854775807 instead.
    return static_cast<std::int64_t>(c.*Member > kTop ? kTop : c.*Member);
  };
  // A negative value becomes 0 because the bare cast would wrap it: -5 would be stored as
  // 18446744073709551611.
  a.set = [](G& c, std::int64_t v) { c.*Member = v < 0 ? 0 : static_cast<std::uint64_t>(v); };
  return a;
}

// The member is named once and used twice, as the pointer that selects the setting and, through
// #member, as its text name, so the two cannot drift apart.
#define QUARN_SPIN(box, parentBox, cap, member, lo, hi) \
  {.name = box, .kind = K::Spin, .parent = parentBox, .caption = cap, \
   .field = SettingField<&G::member>(#member), .min = lo, .max = hi}
// The same row with a unit text. The percent, minute and second boxes use it, and the unit does
// not change the number, as no scale is set.
#define QUARN_SPIN_UNIT(box, parentBox, cap, member, lo, hi, unitText) \
  {.name = box, .kind = K::Spin, .parent = parentBox, .caption = cap, \
   .field = SettingField<&G::member>(#member), .min = lo, .max = hi, .unit = unitText}

// Each group's row stands before the rows that name it as parent; keep that order when adding
// boxes. The two listing counts are elements 0 and 1 of one array setting, and the job check list
// is a group whose three items each have their own bool.
constexpr TParamControl kShop[] = {
    {.name = "gbPaiMai", .kind = K::Group, .parent = "TabSheet44", .caption = "拍卖行"},
    QUARN_SPIN("sePaimaiBuyMinLv", "gbPaiMai", "购买者最低等级：", nPaimaiBuyMinLv, 0, 10000000),
    QUARN_SPIN("sePaimaiBuyMinZsLv", "gbPaiMai", "购买者最低转生：", nPaimaiBuyMinZsLv, 0, 10000000),
    QUARN_SPIN("sePaimaiSellMinLv", "gbPaiMai", "出售者最低等级：", nPaimaiSellMinLv, 0, 10000000),
    QUARN_SPIN("sePaimaiSellMinZsLv", "gbPaiMai", "出售者最低转生：", nPaimaiSellMinZsLv, 0, 10000000),
    QUARN_SPIN_UNIT("sePaimaiRate", "gbPaiMai", "拍卖行税率：", nPaimaiRate, 0, 100, "%"),
    QUARN_SPIN_UNIT("sePaimaiEndTime", "gbPaiMai", "下架时间", nPaimaiEndTime, 1, 86400, "分"),
    {.name = "sePaiMaiCount", .kind = K::Spin, .parent = "gbPaiMai", .caption = "最大上架数量",
     .hint = "每个玩家最多可以上架多少物品", .field = SettingElement<&G::nPaimaiCount, 0>("nPaimaiCount[0]"),
     .min = 1, .max = 1000000},
    {.name = "sePaiMaiCount2", .kind = K::Spin, .parent = "gbPaiMai", .caption = "VIP上架数量",
     .hint = "VIP玩家最多可以上架多少物品", .field = SettingElement<&G::nPaimaiCount, 1>("nPaimaiCount[1]"),
     .min = 1, .max = 1000000},
    {.name = "sePaimaiShowTime", .kind = K::Spin, .parent = "gbPaiMai", .caption = "展示时间",
     .hint = "上架后锁定多长时间不可竞价和购买(单位 秒)", .field = SettingField<&G::nPaimaiShowTime>("nPaimaiShowTime"),
     .min = 1, .max = 1000000, .unit = "秒"},
    // The job filter's check list, one box per item.
    {.name = "chklstPaiMaiJobs", .kind = K::Group, .parent = "gbPaiMai", .caption = "显示物品职业过滤"},
    {.name = "chklstPaiMaiJobs0", .kind = K::Check, .parent = "chklstPaiMaiJobs", .caption = "战士",
     .field = SettingField<&G::boPaimaiJob0>("boPaimaiJob0")},
    {.name = "chklstPaiMaiJobs1", .kind = K::Check, .parent = "chklstPaiMaiJobs", .caption = "法师",
     .field = SettingField<&G::boPaimaiJob1>("boPaimaiJob1")},
    {.name = "chklstPaiMaiJobs2", .kind = K::Check, .parent = "chklstPaiMaiJobs", .caption = "道士",
     .field = SettingField<&G::boPaimaiJob2>("boPaimaiJob2")},
    {.name = "gbPaiMaiPrice", .kind = K::Group, .parent = "gbPaiMai", .caption = "竞拍价格初始值 - 客户端配置"},
    QUARN_SPIN("seOneBitePrice", "gbPaiMaiPrice", "最低一口价格:", nOneBitePrice, 0, 0),
    QUARN_SPIN("seMaxAuctionPrice", "gbPaiMaiPrice", "最大竞拍价格:", nMaxAuctionPrice, 0, 0),
    QUARN_SPIN("seMaxOneBitePrice", "gbPaiMaiPrice", "最大一口价格:", nMaxOneBitePrice, 0, 0),
    QUARN_SPIN("sePaiMaiBidMinPrice", "gbPaiMaiPrice", "每次竞价增加:", nPaiMaiBidMinPrice, 1, 100000),
    QUARN_SPIN("sePaiMaiMinPrice", "gbPaiMaiPrice", "上架最低价:", nPaiMaiMinPrice, 1, 100),
    QUARN_SPIN_UNIT("sePaiMaiProtectTime", "gbPaiMaiPrice", "保护竞价期:", nPaiMaiProtectTime, 0, 1000000000, "秒"),
    QUARN_SPIN_UNIT("sePaiMaiExtendTime", "gbPaiMaiPrice", "竞拍延长期:", nPaiMaiExtendTime, 0, 1000000000, "秒"),
    {.name = "gbBaiTan", .kind = K::Group, .parent = "TabSheet44", .caption = "摆摊设置"},
    QUARN_SPIN("seBaiTanBuyMinLv", "gbBaiTan", "购买者最低等级：", nBaiTanBuyMinLv, 0, 10000000),
    QUARN_SPIN("seBaiTanBuyMinZsLv", "gbBaiTan", "购买者最低转生：", nBaiTanBuyMinZsLv, 0, 10000000),
    QUARN_SPIN("seBaiTanSellMinLv", "gbBaiTan", "出售者最低等级：", nBaiTanSellMinLv, 0, 10000000),
    QUARN_SPIN("seBaiTanSellMinZsLv", "gbBaiTan", "出售者最低转生：", nBaiTanSellMinZsLv, 0, 10000000),
    QUARN_SPIN_UNIT("seBaiTanRate", "gbBaiTan", "摆摊税率：", nBaiTanRate, 0, 100, "%"),
    {.name = "edtBaiTanMoneyType", .kind = K::Edit, .parent = "gbBaiTan", .caption = "货币类型ID：",
     .hint = "支持多货币，格式：货币ID#货币ID", .field = SettingField<&G::sBaiTanMoneyType>("sBaiTanMoneyType")},
    {.name = "seBaiTanMinPrice", .kind = K::Spin, .parent = "gbBaiTan", .caption = "最小摆摊价格：",
     .field = StallPrice<&G::nBaiTanMinPrice>("nBaiTanMinPrice"), .min = 1, .max = 2147483647},
    {.name = "seBaiTanMaxPrice", .kind = K::Spin, .parent = "gbBaiTan", .caption = "最大摆摊价格：",
     .field = StallPrice<&G::nBaiTanMaxPrice>("nBaiTanMaxPrice"), .min = 1, .max = 2147483647},
    {.name = "chkKFDisableMall", .kind = K::Check, .parent = "TabSheet44", .caption = "跨服禁用商城",
     .field = SettingField<&G::bKFDisableMall>("bKFDisableMall")},
};

#undef QUARN_SPIN
#undef QUARN_SPIN_UNIT

// The handlers' controls, each list in the order its handler stores.
constexpr const char* kAuction[] = {"sePaimaiBuyMinLv", "sePaimaiBuyMinZsLv", "sePaimaiSellMinLv",
                                    "sePaimaiSellMinZsLv", "sePaimaiRate",     "sePaiMaiMinPrice",
                                    "sePaiMaiProtectTime", "sePaiMaiExtendTime"};
// Spin boxes and check boxes can share a list because the handler reads the same value member from
// both kinds. These lists follow what is stored together, not the group boxes on the page:
// sePaiMaiMinPrice sits among the price defaults but is stored with kAuction.
constexpr const char* kListing[] = {"sePaimaiEndTime", "sePaimaiShowTime", "sePaiMaiCount", "sePaiMaiCount2",
                                    "chklstPaiMaiJobs0", "chklstPaiMaiJobs1", "chklstPaiMaiJobs2"};
constexpr const char* kPriceDefaults[] = {"seOneBitePrice", "seMaxAuctionPrice", "seMaxOneBitePrice",
                                          "sePaiMaiBidMinPrice"};
// The numbers alone. The currency text goes through StoreText and is added by the stall handler;
// the two stall price boxes are in no list and get no handler here.
constexpr const char* kStall[] = {"seBaiTanBuyMinLv", "seBaiTanBuyMinZsLv", "seBaiTanSellMinLv",
                                  "seBaiTanSellMinZsLv", "seBaiTanRate"};

}  // namespace

// Shown by the save step when all three job flags are off; it tells the operator to pick a job,
// and that a single-job server can tick the warrior.
const char* const TFunctionConfigForm::kNoJobText = "必须选择一个职业， 单职业可以选战士！";

void TFunctionConfigForm::BuildShopPage() {
  AddControls(kShop);
  // A handler over a list of number boxes: any of them stores all.
  auto together = [this](std::span<const char* const> boxes) {
    // The handlers run long after this function has returned, so each copies its span and name.
    // Both point at the constant arrays above, which last as long as the program.
    for (const char* self : boxes)
      SetHandler(self, [this, boxes, self] {
        // The values are read when the handler runs, not when it is built. Changing sePaimaiRate
        // to 5 therefore stores all eight auction settings, the 5 among them, and the form is
        // marked only if StoreFields succeeds.
        std::vector<TParamFieldValue> values;
        for (const char* b : boxes) values.push_back({&Bound(b)->field, Form().At(b).value});
        if (StoreFields(self, values)) ModValue(self);
      });
  };
  together(kAuction);
  together(kListing);
  together(kPriceDefaults);
  // The stall handler: the five numbers, then the currency text.
  auto stall = [this](const char* self) {
    // The text check applies just when the currency box itself fired; the five spins skip it. A
    // refused text returns before any of the six values is stored.
    if (Form().At(self).kind == K::Edit && !AcceptName(self)) return;
    std::vector<TParamFieldValue> values;
    for (const char* b : kStall) values.push_back({&Bound(b)->field, Form().At(b).value});
    // The numbers go first, and a failure here leaves the currency text untouched. ModValue needs
    // both stores to succeed.
    if (!StoreFields(self, values)) return;
    if (StoreText(self, Bound("edtBaiTanMoneyType")->field, Form().At("edtBaiTanMoneyType").text)) ModValue(self);
  };
  // The stall lambda is a local, so each handler keeps its own copy of it.
  for (const char* b : kStall) SetHandler(b, [stall, b] { stall(b); });
  SetHandler("edtBaiTanMoneyType", [stall] { stall("edtBaiTanMoneyType"); });
  AddFillStep([this] { KeepNames({"edtBaiTanMoneyType"}); });

  // The auction needs at least one job in its filter.
  SetSaveStep("btPaiMaiSave", [this](TSaveCopies&) {
    const TGameConfig* cfg = g_DataConfig.Get();
    // The test reads the job flags in the settings, not the boxes on the page. With no settings
    // loaded there is nothing to test and the step lets the Save go on.
    if (cfg && !cfg->boPaimaiJob0 && !cfg->boPaimaiJob1 && !cfg->boPaimaiJob2) {
      Form().ShowError(kNoJobText, {}, "选择职业");
      return false;
    }
    return true;
  });
}

}  // namespace quarn
