// The monster settings form "怪物设置": the size of a dropped gold pile, the
// area a monster's drops spread over and gold straight into the killer's
// bag (group nMonSet, which also writes the drop rates and item mode that
// the game parameter form edits).
#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;

constexpr TSettingAccess kGoldCount = SettingField<&G::nMonOneDropGoldCount>("nMonOneDropGoldCount");
constexpr TSettingAccess kGoldRange = SettingField<&G::nMonOneDropGoldRange>("nMonOneDropGoldRange");

constexpr TParamPage kMonsterPages[] = {{"TabSheet1", "基本参数"}, {"TabSheet2", "怪物类型"}};

constexpr TParamControl kMonster[] = {
    {.name = "GroupBox8", .kind = TCtlKind::Group, .parent = "TabSheet1", .caption = "爆物品设置"},
    // An emptied gold pile would turn into "0", which the box would only
    // bring up to 1: it is refused as a number outside the range is.
    {.name = "EditMonOneDropGoldCount", .kind = TCtlKind::Spin, .parent = "GroupBox8", .caption = "金币堆:",
     .field = kGoldCount, .min = 1, .max = 99999999, .emptied = 0},
    {.name = "EditMonOneDropGoldRange", .kind = TCtlKind::Spin, .parent = "GroupBox8", .caption = "爆物品面积:",
     .field = kGoldRange, .min = 1, .max = 100},
    {.name = "CheckBoxGoldToBag", .kind = TCtlKind::Check, .parent = "GroupBox8", .caption = "金币直接入背包",
     .hint = "怪物死亡时爆的金币直接进入玩家的背包，而不爆在地上。",
     .field = SettingField<&G::boDropGoldToPlayBag>("boDropGoldToPlayBag")},
    {.name = "GroupBox2", .kind = TCtlKind::Group, .parent = "TabSheet1", .caption = "爆率模式"},
};

constexpr TParamSaveButton kMonsterSave[] = {{"ButtonGeneralSave", "TabSheet1"}};

class TMonsterConfigForm final : public TParamForm {
 public:
  TMonsterConfigForm() : TParamForm("monster", "怪物设置") {
    AddPages("PageControl1", "", kMonsterPages, false, true);
    AddControls(kMonster);
    AddSaveButtons(kMonsterSave);
    // One handler for both boxes: a change of either stores both.
    StoreTogether({"EditMonOneDropGoldCount", "EditMonOneDropGoldRange"});
  }
};

}  // namespace

std::unique_ptr<IAdminForm> MakeMonsterConfigForm() { return std::make_unique<TMonsterConfigForm>(); }

}  // namespace quarn
