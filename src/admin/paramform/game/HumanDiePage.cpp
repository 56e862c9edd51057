// The page "人物死亡": what a player loses on death (drop rules, the drop
// rates of six item-quality grades) and the return home after guild or
// siege war deaths; group nHumanDie. Its pages "爆率设置" and "首饰盒" show
// per-slot controls that no setting backs: their bars and list keep
// nothing, their two check boxes and red factor run the drop rule handler.
// No Save keeps what they show, so they are shown greyed with a note that
// says so (an edit there would be lost at the next opening while the
// page's Save said "已保存").
#include <array>
#include <span>
#include <string>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/GameFieldRefs.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/GameConfig.h"

namespace quarn {

namespace die_page {

using G = TGameConfig;
using H = THumDropRec;
using K = TCtlKind;
using S = TParamStore;

constexpr const char* kDieSave = "ButtonHumanDieSave";
constexpr TParamPage kDiePages[] = {{"TabSheet11", "普通设置"}, {"TabSheet12", "爆率设置"}, {"TabSheet13", "首饰盒"}};

#define QUARN_GRADE(kd, member, n, lo, hi, parentBox, cap, unitText)                                        \
  TParamControl {                                                                                          \
    .name = "se" #kd #n, .kind = K::Spin, .parent = parentBox, .caption = cap,                            \
    .field = ElementMemberSetting<&G::arrHumDrop, n - 1, &H::member>("arrHumDrop[" #n "]." #member), .min = lo, \
    .max = hi, .unit = unitText                                                                             \
  }
#define QUARN_GRADES(kd, member, lo, hi, parentBox, cap, unitText)                                            \
  QUARN_GRADE(kd, member, 1, lo, hi, parentBox, cap, unitText),                                               \
      QUARN_GRADE(kd, member, 2, lo, hi, parentBox, cap, unitText),                                           \
      QUARN_GRADE(kd, member, 3, lo, hi, parentBox, cap, unitText),                                           \
      QUARN_GRADE(kd, member, 4, lo, hi, parentBox, cap, unitText),                                           \
      QUARN_GRADE(kd, member, 5, lo, hi, parentBox, cap, unitText),                                           \
      QUARN_GRADE(kd, member, 6, lo, hi, parentBox, cap, unitText)

constexpr const char* kPerTenThousand = "‱";

#define QUARN_QUALITY(n)                                                                \
  QUARN_GRADE(EquipQualityLow, nEquipQualityLow, n, 0, 100, "grpQualityDrop", "品质：", ""), \
      QUARN_GRADE(EquipQualityHigh, nEquipQualityHigh, n, 0, 100, "grpQualityDrop", " - ", "")

constexpr TParamControl kDieRules[] = {
    {.name = "grpDieDrop", .kind = K::Group, .parent = "TabSheet11", .caption = "死亡掉物品规则"},
    {.name = "CheckBoxKillByMonstDropUseItem", .kind = K::Check, .parent = "grpDieDrop", .caption = "被怪物杀死掉装备",
     .field = SettingField<&G::boKillByMonstDropUseItem>("boKillByMonstDropUseItem")},
    {.name = "CheckBoxKillByHumanDropUseItem", .kind = K::Check, .parent = "grpDieDrop", .caption = "被人物杀死掉装备",
     .field = SettingField<&G::boKillByHumanDropUseItem>("boKillByHumanDropUseItem")},
    {.name = "CheckBoxDieScatterBag", .kind = K::Check, .parent = "grpDieDrop", .caption = "死亡掉背包物品",
     .field = SettingField<&G::boDieScatterBag>("boDieScatterBag")},
    {.name = "CheckBoxDieDropGold", .kind = K::Check, .parent = "grpDieDrop", .caption = "死亡掉金币",
     .field = SettingField<&G::boDieDropGold>("boDieDropGold")},
    {.name = "CheckBoxDieRedScatterBagAll", .kind = K::Check, .parent = "grpDieDrop", .caption = "红名掉全部背包物品",
     .field = SettingField<&G::boDieRedScatterBagAll>("boDieRedScatterBagAll")},
    // The texts around a box: its caption before it, its unit after it.
    {.name = "seDropPlayLevel", .kind = K::Spin, .parent = "grpDieDrop",
     .field = SettingField<&G::nDropPlayLevel>("nDropPlayLevel"), .min = 1, .max = 2000, .typable = false,
     .unit = "级以下玩家死亡不掉落物品"},
    {.name = "seHumMaxDropCount", .kind = K::Spin, .parent = "grpDieDrop", .caption = "人物死亡最多身上掉落",
     .hint = "控制非红名人物死亡时最多掉落几件身上物品",
     .field = SettingField<&G::nHumMaxDropCount>("nHumMaxDropCount"), .min = 1, .max = 2000, .unit = "物品"},
    {.name = "seHumBagMaxDropCount", .kind = K::Spin, .parent = "grpDieDrop", .caption = "人物死亡最多背包掉落",
     .hint = "控制非红名人物死亡时最多掉落几件背包物品",
     .field = SettingField<&G::nHumBagMaxDropCount>("nHumBagMaxDropCount"), .min = 0, .max = 2000, .unit = "物品"},
    {.name = "chkUnDropByMonKill", .kind = K::Check, .parent = "grpDieDrop", .caption = "怪物免掉",
     .field = SettingField<&G::boUnDropByMonKill>("boUnDropByMonKill")},
    {.name = "chkInsurance", .kind = K::Check, .parent = "grpDieDrop", .caption = "装备保价",
     .field = SettingField<&G::boInsurance>("boInsurance")},
    {.name = "grpQualityDrop", .kind = K::Group, .parent = "TabSheet11", .caption = "玩家装备掉落控制"},
    // One row per grade: "品质：" low " - " high.
    QUARN_QUALITY(1), QUARN_QUALITY(2), QUARN_QUALITY(3), QUARN_QUALITY(4), QUARN_QUALITY(5), QUARN_QUALITY(6),
    {.name = "grpEquipDropRate", .kind = K::Group, .parent = "grpQualityDrop", .caption = "白名身上爆率"},
    QUARN_GRADES(EquipQualityDropRate, nEquipQualityDropRate, 0, 10000, "grpEquipDropRate", "", kPerTenThousand),
    {.name = "grpBagDropRate", .kind = K::Group, .parent = "grpQualityDrop", .caption = "白名背包爆率"},
    QUARN_GRADES(BagQualityDropRate, nBagQualityDropRate, 0, 10000, "grpBagDropRate", "", kPerTenThousand),
    {.name = "grpEquipDropRedRate", .kind = K::Group, .parent = "grpQualityDrop", .caption = "红名身上爆率"},
    QUARN_GRADES(EquipQualityDropRedRate, nEquipQualityDropRedRate, 0, 10000, "grpEquipDropRedRate", "", kPerTenThousand),
    {.name = "grpBagDropRedRate", .kind = K::Group, .parent = "grpQualityDrop", .caption = "红名背包爆率"},
    QUARN_GRADES(BagQualityDropRedRate, nBagQualityDropRedRate, 0, 10000, "grpBagDropRedRate", "", kPerTenThousand),
    {.name = "grpGuildWarHome", .kind = K::Group, .parent = "TabSheet11", .caption = "行会战死亡回城"},
    {.name = "chkDieToHome", .kind = K::Check, .parent = "grpGuildWarHome", .caption = "死亡后",
     .field = SettingField<&G::BoDieToHome>("BoDieToHome")},
    {.name = "seDieToHomeMinu", .kind = K::Spin, .parent = "grpGuildWarHome",
     .field = SettingField<&G::nDieToHomeMinu>("nDieToHomeMinu"), .min = 1, .max = 100, .unit = "分钟回城"},
    {.name = "grpSiegeHome", .kind = K::Group, .parent = "TabSheet11", .caption = "攻城战死亡回城"},
    {.name = "chkQDRDieToHome", .kind = K::Check, .parent = "grpSiegeHome", .caption = "死亡后",
     .field = SettingField<&G::BoQDRDieToHome>("BoQDRDieToHome")},
    {.name = "seQDRDieToHomeMinu", .kind = K::Spin, .parent = "grpSiegeHome",
     .field = SettingField<&G::nQDRDieToHomeMinu>("nQDRDieToHomeMinu"), .min = 1, .max = 100000, .unit = "秒传送尸体"},
};

#undef QUARN_GRADES
#undef QUARN_QUALITY
#undef QUARN_GRADE

constexpr const char* kSlotCaptions[] = {"衣服:", "武器:", "勋章:", "左手:", "头盔:", "项链:", "盾牌:", "军鼓:", "右手:",
                                         "左戒:", "右戒:", "毒符:", "腰带:", "鞋子:", "宝石:", "斗笠:", "马牌:"};
constexpr int kSlotBars = 17;
constexpr int kBoxBar = 18;
constexpr int kBarMax = 500;
constexpr int kBoxItems = 12;
// The note of the two unbound pages.
constexpr const char* kUnboundNote = "本页的设置不会保存 (没有对应的参数), 仅作显示";
constexpr const char* kBoxItemNames[kBoxItems] = {"首饰盒装备一", "首饰盒装备二", "首饰盒装备三", "首饰盒装备四",
                                                  "首饰盒装备五", "首饰盒装备六", "首饰盒装备七", "首饰盒装备八",
                                                  "首饰盒装备九", "首饰盒装备十", "首饰盒装备十一", "首饰盒装备十二"};

// The unbound pages: the slot bars (as spin edits 0-500) with their
// read-only edits, the jewellery box list, its bar and red factor, all
// greyed, and each page's note.
const std::vector<TParamControl>& UnboundControls() {
  static const std::array<std::string, 2 * kBoxBar> names = [] {
    std::array<std::string, 2 * kBoxBar> n;
    for (int i = 0; i < kBoxBar; ++i) {
      n[static_cast<std::size_t>(2 * i)] = "ScrollBar" + std::to_string(i + 1);
      n[static_cast<std::size_t>(2 * i + 1)] = "Edit" + std::to_string(i + 1);
    }
    return n;
  }();
  static const std::vector<TParamControl> table = [] {
    const char* hint = "人物死亡掉落身上戴的物品机率,设置的数字越小,机率越大.";
    std::vector<TParamControl> t;
    t.push_back({.name = "lblDropRateNotSaved", .kind = K::Label, .parent = "TabSheet12", .caption = kUnboundNote});
    t.push_back({.name = "cbDropUseItemPosControl", .kind = K::Check, .parent = "TabSheet12",
                 .caption = "开启单独装备几率掉落", .enabled = false});
    for (int i = 0; i < kSlotBars; ++i) {
      t.push_back({.name = names[static_cast<std::size_t>(2 * i)].c_str(), .kind = K::Spin, .parent = "TabSheet12",
                   .caption = kSlotCaptions[i], .hint = hint, .min = 0, .max = kBarMax, .enabled = false,
                   .store = S::None});
      t.push_back({.name = names[static_cast<std::size_t>(2 * i + 1)].c_str(), .kind = K::Edit, .parent = "TabSheet12",
                   .enabled = false, .store = S::None});
    }
    t.push_back({.name = "lblBoxDropNotSaved", .kind = K::Label, .parent = "TabSheet13", .caption = kUnboundNote});
    t.push_back({.name = "lbDropUserBoxItems", .kind = K::List, .parent = "TabSheet13", .enabled = false,
                 .store = S::None, .items = kBoxItemNames});
    t.push_back({.name = "cbDropUserBoxRatePosControl", .kind = K::Check, .parent = "TabSheet13",
                 .caption = "开启单独装备几率掉落", .enabled = false});
    t.push_back({.name = names[2 * (kBoxBar - 1)].c_str(), .kind = K::Spin, .parent = "TabSheet13", .caption = "衣服:",
                 .min = 0, .max = kBarMax, .enabled = false, .store = S::None});
    t.push_back({.name = names[2 * (kBoxBar - 1) + 1].c_str(), .kind = K::Edit, .parent = "TabSheet13",
                 .enabled = false, .store = S::None});
    t.push_back({.name = "seRedDropUserBoxItemsRate", .kind = K::Spin, .parent = "TabSheet13", .caption = "红名倍率",
                 .min = 1, .max = 2000, .typable = false, .enabled = false});
    return t;
  }();
  return table;
}

constexpr TSettingAccess kRedScatterAll = SettingField<&G::boDieRedScatterBagAll>("boDieRedScatterBagAll");
constexpr TSettingAccess kDropPlayLevel = SettingField<&G::nDropPlayLevel>("nDropPlayLevel");
constexpr TSettingAccess kHumMaxDrop = SettingField<&G::nHumMaxDropCount>("nHumMaxDropCount");
constexpr TSettingAccess kHumBagMaxDrop = SettingField<&G::nHumBagMaxDropCount>("nHumBagMaxDropCount");
constexpr TSettingAccess kDieToHome = SettingField<&G::BoDieToHome>("BoDieToHome");
constexpr TSettingAccess kDieToHomeMinu = SettingField<&G::nDieToHomeMinu>("nDieToHomeMinu");
constexpr TSettingAccess kQDRDieToHome = SettingField<&G::BoQDRDieToHome>("BoQDRDieToHome");
constexpr TSettingAccess kQDRDieToHomeMinu = SettingField<&G::nQDRDieToHomeMinu>("nQDRDieToHomeMinu");

}  // namespace die_page

void BuildHumanDiePage(TGameConfigForm& form) {
  using namespace die_page;
  form.AddPages("PageControl1", "TabSheet9", kDiePages, false, true);
  form.AddControls(kDieRules);
  form.AddControls(UnboundControls());
  TForm& f = form.Form();
  for (int i = 1; i <= kBoxBar; ++i) f.At("ScrollBar" + std::to_string(i)).value = kBarMax;

  // The grade spins store their own field; the mark is the page's group
  // (the spins sit on an inner page).
  for (const TParamControl& c : kDieRules)
    if (c.kind == K::Spin && std::string_view(c.field.name ? c.field.name : "").starts_with("arrHumDrop["))
      form.SetHandler(c.name, [&form, name = c.name] {
        form.StoreControl(name);
        form.ModValue(kDieSave);
      });

  // The four drop rules are stored together, whichever control changed.
  auto dropRules = [&form](const char* control) {
    TForm& ff = form.Form();
    const TParamFieldValue values[] = {
        {&kRedScatterAll, ff.At("CheckBoxDieRedScatterBagAll").value != 0},
        {&kDropPlayLevel, ff.At("seDropPlayLevel").value},
        {&kHumMaxDrop, ff.At("seHumMaxDropCount").value},
        {&kHumBagMaxDrop, ff.At("seHumBagMaxDropCount").value},
    };
    if (form.StoreFields(control, values)) form.ModValue(kDieSave);
  };
  for (const char* c : {"CheckBoxDieRedScatterBagAll", "seDropPlayLevel", "seHumMaxDropCount", "seHumBagMaxDropCount",
                        "cbDropUseItemPosControl", "cbDropUserBoxRatePosControl", "seRedDropUserBoxItemsRate"})
    form.SetHandler(c, [dropRules, c] { dropRules(c); });

  // Each return-home group stores its switch and its time together.
  auto home = [&form](const char* control, const TSettingAccess* on, const char* box, const TSettingAccess* time,
                      const char* spin) {
    TForm& ff = form.Form();
    const TParamFieldValue values[] = {{on, ff.At(box).value != 0}, {time, ff.At(spin).value}};
    if (form.StoreFields(control, values)) form.ModValue(kDieSave);
  };
  for (const char* c : {"chkDieToHome", "seDieToHomeMinu"})
    form.SetHandler(c, [home, c] { home(c, &kDieToHome, "chkDieToHome", &kDieToHomeMinu, "seDieToHomeMinu"); });
  for (const char* c : {"chkQDRDieToHome", "seQDRDieToHomeMinu"})
    form.SetHandler(c, [home, c] { home(c, &kQDRDieToHome, "chkQDRDieToHome", &kQDRDieToHomeMinu, "seQDRDieToHomeMinu"); });
}

}  // namespace quarn
