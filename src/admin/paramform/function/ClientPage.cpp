// The page "客户端设置" of the function settings form: clients per
// machine, the equipment panel, the jewellery box and hat texts, trading,
// the client's display options, the bag, storage and shop sizes. Two
// handlers are shared with boxes of the sub-page "其他设置" (the
// durability boxes and the hidden bag item count), which this file adds
// too. Its Save writes group nClientSet.
#include <string>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// Takes the setting's member once and uses it both as the pointer and, through #member, as the
// name, so the two cannot drift apart: boDealFaceToFace yields &G::boDealFaceToFace and
// "boDealFaceToFace". The macro closes the row's braces, which is why a check box that needs a
// hint, a hidden state or its own storage is written out in full.
#define QUARN_CHECK(box, parentBox, cap, member) \
  {.name = box, .kind = K::Check, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member)}

// The order ties each text to a value of nEquipPanelType; the row gives no numbers, and "4格" is
// not stored as the number 4 by anything here.
constexpr const char* kPanelTypes[] = {"4格", "6格"};

// Rows without a handler of their own rely on the form's usual filling and storing. The exceptions
// get theirs in BuildClientPage: the flags and texts listed in kFlagBoxes and kTextBoxes, the
// client count, and the inverted Quarn_Client_ShowCost. That last row sets fill to false so that
// the usual fill does not put the raw flag into a box that means the opposite. The storage and bag
// sizes start at 1, so a size of zero cannot be chosen.
constexpr TParamControl kClient[] = {
    {.name = "gbClientCount", .kind = K::Group, .parent = "tsOtherOpt", .caption = "客户端多开数量限制"},
    {.name = "seAllowClientCount", .kind = K::Spin, .parent = "gbClientCount", .caption = "数量限制:",
     .field = SettingField<&G::nAllowClientCount>("nAllowClientCount"), .min = 1, .max = 10},
    {.name = "gbNeiGua", .kind = K::Group, .parent = "tsOtherOpt", .caption = "内挂设置"},
    QUARN_CHECK("cbNeiGuaShowAllJob", "gbNeiGua", "全职业显示", boNeiGuaShowAllJob),
    {.name = "rgEquipPanelType", .kind = K::Combo, .parent = "tsOtherOpt", .caption = "装备面板类型",
     .field = SettingField<&G::nEquipPanelType>("nEquipPanelType"), .items = kPanelTypes},
    {.name = "gbQuavItemBox", .kind = K::Group, .parent = "tsOtherOpt", .caption = "首饰盒"},
    QUARN_CHECK("cbQuavItemBoxOpened", "gbQuavItemBox", "显示按钮", boQuavItemBoxOpened),
    QUARN_CHECK("cbQuavItemBoxDecDura", "gbQuavItemBox", "掉持久", boQuavItemBoxDecDura),
    {.name = "edQuavItemBoxName", .kind = K::Edit, .parent = "gbQuavItemBox", .caption = "名称:",
     .field = SettingField<&G::sQuavItemBoxName>("sQuavItemBoxName")},
    {.name = "gbHatShow", .kind = K::Group, .parent = "tsOtherOpt", .caption = "佩戴斗笠显示人物名称"},
    {.name = "edHatShowName", .kind = K::Edit, .parent = "gbHatShow", .caption = "显示:",
     .field = SettingField<&G::sHatShowName>("sHatShowName")},
    {.name = "gbDeal", .kind = K::Group, .parent = "tsOtherOpt", .caption = "交易设置"},
    QUARN_CHECK("CheckBoxDeal", "gbDeal", "开启面对面交易", boDealFaceToFace),
    QUARN_CHECK("CheckBoxFightDeal", "gbDeal", "战斗状态禁止交易", boFightDeal),
    QUARN_CHECK("CheckBoxDealHp", "gbDeal", "交易状态禁止使用药品", boFightDealHp),
    {.name = "gbOtherClient", .kind = K::Group, .parent = "tsOtherOpt", .caption = "其它客户端设置"},
    QUARN_CHECK("cbShowMissDlg", "gbOtherClient", "开启任务栏窗口", boShowMissDlg),
    QUARN_CHECK("CheckBoxBindGold", "gbOtherClient", "开启绑元替代元宝功能", boBindGold),
    QUARN_CHECK("CheckBoxAutoDress", "gbOtherClient", "自动穿装备", boAutoDress),
    QUARN_CHECK("cbOpenFEquip", "gbOtherClient", "开启时装首饰", boOpenFEquip),
    QUARN_CHECK("chkShowNpcName", "gbOtherClient", "显示NPC名字", boShowNpcName),
    QUARN_CHECK("CheckBoxShowNPCBubbles", "gbOtherClient", "显示NPC气泡", boShowNPCBubbles),
    QUARN_CHECK("CheckBoxExpInChat", "gbOtherClient", "经验信息显示在聊天框", boExpInChat),
    QUARN_CHECK("chkGetItemShowInChat", "gbOtherClient", "获得物品信息显示在聊天框", boGetItemShowInChat),
    QUARN_CHECK("CheckBoxShowStallName", "gbOtherClient", "显示摆摊名", boShowStallName),
    // Shows the resource's state (unticked) and keeps nothing.
    {.name = "CheckBoxTeamCap", .kind = K::Check, .parent = "gbOtherClient", .caption = "队长退队自动转移队长",
     .store = TParamStore::None, .fill = false},
    QUARN_CHECK("Chkshenitemchange", "gbOtherClient", "神装支持跟装备切换", boEquipNoChange),
    {.name = "chkGruopFashion", .kind = K::Check, .parent = "gbOtherClient", .caption = "一体时装不显示武器",
     .field = SettingField<&G::bGruopFashion>("bGruopFashion"), .visible = false, .enabled = false},
    {.name = "chkOpenReclaim", .kind = K::Check, .parent = "gbOtherClient", .caption = "背包回收功能开启",
     .hint = "勾选后会启用cfg_reclaim装备回收表", .field = SettingField<&G::boOpenReclaim>("boOpenReclaim")},
    QUARN_CHECK("chkShowDearName", "gbOtherClient", "显示配偶称号", boShowDearName),
    QUARN_CHECK("chkShowMasterName", "gbOtherClient", "显示师徒称号", boShowMasterName),
    QUARN_CHECK("chkShowGuildNameFlag", "gbOtherClient", "显示行会称号", boShowGuildNameFlag),
    QUARN_CHECK("chkMRingJob", "gbOtherClient", "婚戒职业限制", boMRingJob),
    QUARN_CHECK("chkShowMonLevel", "gbOtherClient", "显示怪物等级", boShowMonLevel),
    QUARN_CHECK("chkShowMonLevelFlag", "gbOtherClient", "显示怪物等级符号", boShowMonLevelFlag),
    QUARN_CHECK("chkShowSafeMapFlag", "gbOtherClient", "显示安全区光柱", boShowSafeMapFlag),
    QUARN_CHECK("Quarn_Function_Client_ShowNPCNum", "gbOtherClient", "显示NPC名称数字", bShowNPCNameNumber),
    // Inverted: ticked means bShowCost false (the fill step shows it).
    {.name = "Quarn_Client_ShowCost", .kind = K::Check, .parent = "gbOtherClient", .caption = "消耗物品不提示",
     .field = SettingField<&G::bShowCost>("bShowCost"), .fill = false},
    {.name = "gbAutoFight", .kind = K::Group, .parent = "tsOtherOpt", .caption = "自动挂机设置"},
    QUARN_CHECK("chkAutoFightNoChgMap", "gbAutoFight", "挂机时不过传送点", bAutoFightNoChgMap),
    {.name = "gbHpMp", .kind = K::Group, .parent = "tsOtherOpt", .caption = "HP/MP显示"},
    QUARN_CHECK("chkShowMPBar", "gbHpMp", "显示HP/MP条(己方)", boShowMPBar),
    QUARN_CHECK("chkMagicShieldBlueBlood", "gbHpMp", "护身显示蓝血", boShowBlueBlood),
    {.name = "lblBlueBloodNote", .kind = K::Label, .parent = "gbHpMp", .caption = "(需有护身戒指/功能)"},
    QUARN_CHECK("chkFullHideNumber", "gbHpMp", "满HP/MP时不显示数字", boFullHideNumber),
    {.name = "seEditAddDecMPPower", .kind = K::Spin, .parent = "tsOtherOpt", .caption = "增加蓝耗比例:",
     .field = SettingField<&G::nAddDecMPPower>("nAddDecMPPower"), .visible = false, .unit = "%"},
    {.name = "gbStorage", .kind = K::Group, .parent = "tsOtherOpt", .caption = "人物仓库格子控制"},
    {.name = "seStorageOrgSize", .kind = K::Spin, .parent = "gbStorage", .caption = "初始格数:",
     .field = SettingField<&G::nStorageOrgSize>("nStorageOrgSize"), .min = 1, .max = 224},
    {.name = "seStoragePage", .kind = K::Spin, .parent = "gbStorage", .caption = "展示页数:",
     .field = SettingField<&G::nStoragePage>("nStoragePage"), .min = 1, .max = 4},
    {.name = "gbBag", .kind = K::Group, .parent = "tsOtherOpt", .caption = "人物背包格子控制"},
    {.name = "seBagOrgSize", .kind = K::Spin, .parent = "gbBag", .caption = "初始格数:",
     .field = SettingField<&G::nBagOrgSize>("nBagOrgSize"), .min = 1, .max = 224},
    {.name = "gbNpcShop", .kind = K::Group, .parent = "tsOtherOpt", .caption = "NPC 商店物品数量上限"},
    {.name = "seMaxNpcItemNum", .kind = K::Spin, .parent = "gbNpcShop", .caption = "最大物品上限:",
     .field = SettingField<&G::nMaxNpcItemNum>("nMaxNpcItemNum"), .min = 1, .max = 500},
};

// The boxes of "其他设置" that the two shared handlers read.
constexpr TParamControl kChiJiu[] = {
    {.name = "gbChiJiuDelItem", .kind = K::Group, .parent = "TabSheet25", .caption = "装备持久为0时消失(可穿戴装备)"},
    QUARN_CHECK("chkchijiuDelItem", "gbChiJiuDelItem", "持久为0时消失", bDisposeItemFrmChiJiu),
    {.name = "gbChiJiuAdd", .kind = K::Group, .parent = "TabSheet25", .caption = "装备掉持久倍数"},
    {.name = "sechijiuadd", .kind = K::Spin, .parent = "gbChiJiuAdd", .caption = "倍数",
     .field = SettingField<&G::nDescChiJiuAdd>("nDescChiJiuAdd"), .min = 0, .max = 1000000},
    {.name = "lblChiJiuAddUnit", .kind = K::Label, .parent = "gbChiJiuAdd", .caption = "/100"},
    // Hidden with its group; only the counts handler reads it.
    {.name = "gbMaxBagItemCount", .kind = K::Group, .parent = "TabSheet25", .caption = "人物背包格子数",
     .visible = false},
    {.name = "seMaxBagItemCount", .kind = K::Spin, .parent = "gbMaxBagItemCount", .caption = "数量",
     .hint = "不能超过46", .field = SettingField<&G::nMaxBagItemCount>("nMaxBagItemCount"), .min = 1, .max = 46,
     .store = TParamStore::None},
};

#undef QUARN_CHECK

// The texts-and-flags handler's flags, in the order it stores them, then
// its two texts.
constexpr const char* kFlagBoxes[] = {"chkchijiuDelItem", "cbNeiGuaShowAllJob", "cbQuavItemBoxOpened", "cbShowMissDlg",
                                      "cbQuavItemBoxDecDura"};
// Listed apart from the flags because they are stored through StoreText one at a time, not in one
// batch of numbers.
constexpr const char* kTextBoxes[] = {"edQuavItemBoxName", "edHatShowName"};
// The values stored together by the counts handler. Just the first two boxes start it; the third
// is hidden and contributes the value that the fill gave it.
constexpr const char* kCountBoxes[] = {"sechijiuadd", "seAllowClientCount", "seMaxBagItemCount"};

}  // namespace

// Several boxes here do not store themselves alone: editing one stores a whole set, read from the
// controls as they stand. That makes the controls the source of truth for the set, so a box that
// had not been filled would overwrite its setting with whatever it happens to hold. The sets are
// the flags with the two texts, and the three counts.
void TFunctionConfigForm::BuildClientPage() {
  // Both tables are added before any handler is set. The shared handlers use boxes from each of
  // them, and Bound is dereferenced without a test, so every name in the lists has to belong to a
  // control that was added.
  AddControls(kClient);
  AddControls(kChiJiu);

  // Texts and flags: any of its boxes stores all seven values.
  auto textsAndFlags = [this](const char* self) {
    // The name check applies when the edited box is one of the two texts. It comes before anything
    // is stored, so a rejected name leaves the flags untouched as well; ticking a flag skips it.
    if (Form().At(self).kind == K::Edit && !AcceptName(self)) return;
    // Sized from kFlagBoxes, so a flag added to that list is stored and gets its handler without a
    // change here.
    TParamFieldValue flags[std::size(kFlagBoxes)];
    for (std::size_t i = 0; i < std::size(kFlagBoxes); ++i)
      flags[i] = {&Bound(kFlagBoxes[i])->field, Form().At(kFlagBoxes[i]).value};
    // The five flags go in as one batch under the name of the box that was edited. If the batch is
    // refused, neither text is attempted.
    if (!StoreFields(self, flags)) return;
    // The texts follow in list order, and the first refusal ends the handler. ModValue is reached
    // only when flags and texts have all been stored.
    for (const char* t : kTextBoxes)
      if (!StoreText(self, Bound(t)->field, Form().At(t).text)) return;
    ModValue(self);
  };
  // Each handler holds its own copy of textsAndFlags. The lambda is local to this function, so a
  // capture by reference would be left dangling when the page has been built, long before the
  // first edit.
  for (const char* c : kFlagBoxes) SetHandler(c, [textsAndFlags, c] { textsAndFlags(c); });
  for (const char* c : kTextBoxes) SetHandler(c, [textsAndFlags, c] { textsAndFlags(c); });

  // Counts: the durability multiplier, the client count and the hidden bag
  // item count (a stored count above 46 is written back as 46).
  for (const char* c : {"sechijiuadd", "seAllowClientCount"})
    SetHandler(c, [this, c] {
      // Changing the client count alone still sends all three. With a multiplier of 100, a new
      // client count of 3 and a hidden bag count of 46, the batch is 100, 3, 46 in the order of
      // kCountBoxes.
      TParamFieldValue values[std::size(kCountBoxes)];
      for (std::size_t i = 0; i < std::size(kCountBoxes); ++i)
        values[i] = {&Bound(kCountBoxes[i])->field, Form().At(kCountBoxes[i]).value};
      // A refused batch is not marked as modified.
      if (StoreFields(c, values)) ModValue(c);
    });

  // "消耗物品不提示" shows and stores bShowCost inverted.
  SetHandler("Quarn_Client_ShowCost", [this] {
    // Ticked means that the cost is not announced, so a value of 1 stores 0 and a value of 0
    // stores 1. The fill step below applies the same inversion in the other direction; if one is
    // changed the other must follow, or every reopening would flip what the operator sees.
    const TParamFieldValue v[] = {{&Bound("Quarn_Client_ShowCost")->field,
                                   Form().At("Quarn_Client_ShowCost").value == 0 ? 1 : 0}};
    if (StoreFields("Quarn_Client_ShowCost", v)) ModValue("Quarn_Client_ShowCost");
  });
  // Added after the tables' own rows to do what they leave out. It repeats with each fill, so a
  // configuration changed elsewhere is shown correctly too.
  AddFillStep([this] {
    // A bShowCost of true leaves the box unticked. When no configuration is loaded the box keeps
    // its state.
    if (const TGameConfig* cfg = g_DataConfig.Get()) Form().SetChecked("Quarn_Client_ShowCost", !cfg->bShowCost);
    // Stands outside the test for a configuration, so it runs in every fill. The names are those
    // of kTextBoxes, the same two boxes that AcceptName checks in the handler above; a text added
    // to that list belongs here as well.
    KeepNames({"edQuavItemBoxName", "edHatShowName"});
  });
}

}  // namespace quarn
