// The pet settings form "宠物设置" (group nPets): the pet system switch, the
// most pets a player keeps, their fighting behaviour, experience shares,
// the name suffix and the recall, attack and move intervals. One page; a
// change is in force at once, "保存设置" writes the group (which also holds
// boPetsDieDeductionExp, shown nowhere and written as it stands).
#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "admin/paramform/companion/CompanionFormKit.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// The flag behind chkGetExp. That box has a second effect through the enabler set in the
// constructor: its value decides whether EditPetsGainExpRate can be edited.
constexpr TSettingAccess kPetsGetRateExp = SettingField<&G::boPetsGetRateExp>("boPetsGetRateExp");
// Named here because two places need it, the table row of EditPetsName and the text handler set
// for that box. Both must address the same setting, or the box would show one text and store
// another.
constexpr TSettingAccess kPetsShowName = SettingField<&G::sPetsShowName>("sPetsShowName");

// The row of cbbPetThrough gives these texts without numbers, so their order alone ties an entry
// to the value in nPetThrough. Reordering or inserting in the middle changes what existing
// settings mean; a new choice belongs at the end.
constexpr const char* kPetThroughItems[] = {"不可穿人穿怪", "可穿人穿怪", "只可穿怪", "只可穿人"};
// The choices of RadioGroup1, tied to nPetsPKPoInt by their order. The row is not visible but is
// still bound to its setting, so the order matters here as well.
constexpr const char* kPetsPKItems[] = {"宠物增加PK值", "主人增加PK值", "两者增加PK值"};

// Each row binds a box to one member of the configuration, and a row's parent is the name of a
// group listed above it. The spin limits are the range the form offers: 1 to 6 pets, 1 to 999
// percent for either experience share, and at least 200 milliseconds between attacks or moves, so
// neither interval can be set to zero here. The recall interval is in seconds, unlike the other
// two, and may be 0. The wide gaps in the two experience captions leave room for the number before
// the percent sign.
constexpr TParamControl kPetsControls[] = {
    {.name = "GroupBoxPetsBase", .kind = K::Group, .caption = "基本设置"},
    {.name = "CheckBoxPetsOpen", .kind = K::Check, .parent = "GroupBoxPetsBase", .caption = "开启宠物系统",
     .field = SettingField<&G::boPetsOpen>("boPetsOpen")},
    {.name = "sePetMaxCount", .kind = K::Spin, .parent = "GroupBoxPetsBase", .caption = "宠物最大数量限制",
     .field = SettingField<&G::nPetMaxCount>("nPetMaxCount"), .min = 1, .max = 6},
    {.name = "CheckBoxFollowAttAck", .kind = K::Check, .parent = "GroupBoxPetsBase", .caption = "跟随主人攻击目标",
     .field = SettingField<&G::boPetsFollowAttAck>("boPetsFollowAttAck")},
    {.name = "chkPetAutoSearchTarget", .kind = K::Check, .parent = "GroupBoxPetsBase", .caption = "主动搜索目标",
     .hint = "不选时不主动攻击，仅攻击主人攻击目标",
     .field = SettingField<&G::boPetAutoSearchTarget>("boPetAutoSearchTarget")},
    {.name = "chkPetNoHurtFromMaster", .kind = K::Check, .parent = "GroupBoxPetsBase",
     .caption = "主人攻击到宠物，宠物不掉血",
     .field = SettingField<&G::boPetNoHurtFromMaster>("boPetNoHurtFromMaster")},
    {.name = "chkPetDisableStruck", .kind = K::Check, .parent = "GroupBoxPetsBase", .caption = "宠物受到攻击，不弯腰",
     .hint = "默认不弯腰", .field = SettingField<&G::boPetDisableStruck>("boPetDisableStruck")},
    {.name = "chkPetMode3NoHurt", .kind = K::Check, .parent = "GroupBoxPetsBase",
     .caption = "宠物被动模式下，不减HP也反击", .field = SettingField<&G::boPetMode3NoHurt>("boPetMode3NoHurt")},
    {.name = "chkPetAssistNoCD", .kind = K::Check, .parent = "GroupBoxPetsBase",
     .caption = "宠物辅助技能无动作，不影响攻击CD", .field = SettingField<&G::boPetAssistNoCD>("boPetAssistNoCD")},
    {.name = "cbbPetThrough", .kind = K::Combo, .parent = "GroupBoxPetsBase", .caption = "宠物穿人穿怪设置：",
     .field = SettingField<&G::nPetThrough>("nPetThrough"), .items = kPetThroughItems},
    {.name = "chkPetPKAddDec", .kind = K::Check, .parent = "GroupBoxPetsBase", .caption = "宠物支持PK增减伤",
     .field = SettingField<&G::boPetPKAddDec>("boPetPKAddDec")},
    {.name = "chkPetMagicSpeedPoint", .kind = K::Check, .parent = "GroupBoxPetsBase",
     .caption = "宠物魔法攻击支持敏捷闪避判断", .hint = "不选中时，魔法攻击必中，默认不选中",
     .field = SettingField<&G::boPetMagicSpeedPoint>("boPetMagicSpeedPoint")},
    {.name = "GroupBoxPetsExp", .kind = K::Group, .caption = "经验设置"},
    {.name = "chkGetExp", .kind = K::Check, .parent = "GroupBoxPetsExp", .caption = "宠物杀怪获取经验         %",
     .field = kPetsGetRateExp},
    {.name = "EditPetsGainExpRate", .kind = K::Spin, .parent = "GroupBoxPetsExp",
     .field = SettingField<&G::nPetsGainExpRate>("nPetsGainExpRate"), .min = 1, .max = 999},
    {.name = "chkGetMasterExp", .kind = K::Check, .parent = "GroupBoxPetsExp", .caption = "宠物获得主人其他经验         %",
     .field = SettingField<&G::boPetsGetMasterExp>("boPetsGetMasterExp")},
    {.name = "EditPetsGainExpRate2", .kind = K::Spin, .parent = "GroupBoxPetsExp",
     .field = SettingField<&G::nPetsGainExpRate2>("nPetsGainExpRate2"), .min = 1, .max = 999},
    {.name = "chkPetExpOnlyForRecall", .kind = K::Check, .parent = "GroupBoxPetsExp", .caption = "未召唤的宠物不获取经验",
     .field = SettingField<&G::boPetExpOnlyForRecall>("boPetExpOnlyForRecall")},
    {.name = "GroupBoxPetsTime", .kind = K::Group, .caption = "时间间隔"},
    {.name = "sePetReCallCD", .kind = K::Spin, .parent = "GroupBoxPetsTime", .caption = "召唤间隔：",
     .field = SettingField<&G::nPetsReCallTime>("nPetsReCallTime"), .min = 0, .max = 60000, .unit = "秒"},
    {.name = "EditPetsNextHitTime", .kind = K::Spin, .parent = "GroupBoxPetsTime", .caption = "攻击间隔:",
     .field = SettingField<&G::nPetsNextHitTime>("nPetsNextHitTime"), .min = 200, .max = 9999, .unit = "毫秒"},
    {.name = "EditPetsNextMoveTime", .kind = K::Spin, .parent = "GroupBoxPetsTime", .caption = "移动间隔:",
     .field = SettingField<&G::nPetsWalkSpeed>("nPetsWalkSpeed"), .min = 200, .max = 9999, .unit = "毫秒"},
    {.name = "GroupBoxPetsName", .kind = K::Group, .caption = "宠物名字设置"},
    {.name = "EditPetsName", .kind = K::Edit, .parent = "GroupBoxPetsName", .caption = "后缀:", .field = kPetsShowName,
     .maxChars = 14},
    {.name = "RadioGroup1", .kind = K::Combo, .caption = "宠物杀人设置",
     .field = SettingField<&G::nPetsPKPoInt>("nPetsPKPoInt"), .visible = false, .items = kPetsPKItems},
};

// The save writes the group as a whole; edits do not wait for it to take effect.
constexpr TParamSaveButton kPetsSave[] = {{"ButtonBase1", "", "保存设置"}};

// Nearly everything here is data: the constructor hands the tables to TParamForm, which fills the
// boxes and stores their edits. Two boxes need more than their row can say, the name suffix with
// its text handler and the kill experience flag with its enabler. The class keeps no state of its
// own.
class TPetsForm final : public TParamForm {
 public:
  TPetsForm() : TParamForm("pets", "宠物设置") {
    // The controls come first, since the text handler and the enabler below refer to them by name.
    AddControls(kPetsControls);
    AddSaveButtons(kPetsSave);
    // The suffix is free text, so it gets the plain text handler in place of the treatment the
    // numeric and check boxes receive. It stores through the same kPetsShowName that the row
    // shows.
    SetPlainTextHandler(*this, "EditPetsName", kPetsShowName);
    // The kill rate is enabled exactly while its flag is on (at the
    // opening too: the enabler runs once after the fill).
    SetEnabler("chkGetExp",
               [this] { Form().SetEnabled("EditPetsGainExpRate", Form().At("chkGetExp").value != 0); });
  }
};

}  // namespace

// Gives the caller sole ownership of a new form. The enabler's lambda holds the form's address, so
// the object has to stay where it was created; handing on the pointer does not move it.
std::unique_ptr<IAdminForm> MakePetsForm() { return std::make_unique<TPetsForm>(); }

}  // namespace quarn
