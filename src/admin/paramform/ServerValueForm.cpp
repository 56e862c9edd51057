// The performance parameter form "性能参数配置": block sizes of the gate
// link, the monster spawn and processing intervals and two console message
// switches (group nSrvValueSet). Its OK button is its Save: it saves and
// closes, and it is enabled only after an edit.
#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;
using S = TParamStore;

// Gate blocks below this size are stored as it (the box keeps its value).
constexpr std::int32_t kMinBlock = 10;

constexpr TSettingAccess kSendBlock = SettingField<&G::nSendBlock>("nSendBlock");
constexpr TSettingAccess kCheckBlock = SettingField<&G::nCheckBlock>("nCheckBlock");
constexpr TSettingAccess kAvailableBlock = SettingField<&G::nAvailableBlock>("nAvailableBlock");
constexpr TSettingAccess kGateLoad = SettingField<&G::nGateLoad>("nGateLoad");
constexpr TSettingAccess kViewHack = SettingField<&G::boViewHackMessage>("boViewHackMessage");
constexpr TSettingAccess kViewAdmFail = SettingField<&G::boViewAdmissionFailure>("boViewAdmissionFailure");
constexpr TSettingAccess kMonGenRate = SettingField<&G::nMonGenRate>("nMonGenRate");
constexpr TSettingAccess kRegenTime = SettingField<&G::dwRegenMonstersTime>("dwRegenMonstersTime");
constexpr TSettingAccess kProcessTime = SettingField<&G::dwProcessMonstersTime>("dwProcessMonstersTime");

// Group boxes first, then the bound controls in the fill order; the six
// time boxes keep nothing and always open at 0.
constexpr TParamControl kServerValue[] = {
    {.name = "GroupBox1", .kind = K::Group, .caption = "网关数据传输"},
    {.name = "GroupBox2", .kind = K::Group, .caption = "处理时间分配(毫秒)"},
    {.name = "GroupBox3", .kind = K::Group, .caption = "怪物处理控制"},
    {.name = "ESendBlock", .kind = K::Spin, .parent = "GroupBox1", .caption = "数据块大小:",
     .hint = "与网关之间一次传输数据块大小(字节)。", .field = kSendBlock, .storeAtLeast = kMinBlock, .unit = "B"},
    {.name = "ECheckBlock", .kind = K::Spin, .parent = "GroupBox1", .caption = "自检数据块:",
     .hint = "与网关之间传输指定大小数据后，进行一次自检。", .field = kCheckBlock, .storeAtLeast = kMinBlock,
     .unit = "B"},
    {.name = "EAvailableBlock", .kind = K::Spin, .parent = "GroupBox1", .caption = "保留数据块:", .field = kAvailableBlock,
     .enabled = false, .storeAtLeast = kMinBlock, .unit = "B"},
    {.name = "EGateLoad", .kind = K::Spin, .parent = "GroupBox1", .caption = "负载测试:",
     .hint = "设置与网关传输负载测试数据量大小。", .field = kGateLoad, .unit = "KB"},
    {.name = "CbViewHack", .kind = K::Check, .caption = "显示游戏速度异常信息", .field = kViewHack},
    {.name = "CkViewAdmfail", .kind = K::Check, .caption = "显示非法登录信息", .field = kViewAdmFail},
    {.name = "EditZenMonRate", .kind = K::Spin, .parent = "GroupBox3", .caption = "刷怪倍数:",
     .hint = "刷怪倍率，倍率除以10为实际倍率(设置为10则为1:1)，此倍率以刷怪文件设置为准，数字越大，刷怪数量越小。",
     .field = kMonGenRate, .min = 0, .max = 1000, .enabled = false},
    {.name = "EditZenMonTime", .kind = K::Spin, .parent = "GroupBox3", .caption = "刷怪间隔:",
     .hint = "刷怪间隔控制，数字越大，刷怪速度越慢。", .field = kRegenTime, .min = 0, .max = 1000, .step = 10},
    {.name = "EditProcessTime", .kind = K::Spin, .parent = "GroupBox3", .caption = "处理间隔:",
     .hint = "处理怪物间隔时间，此设置数字越大，怪物行动越慢。", .field = kProcessTime, .min = 0, .max = 1000,
     .step = 10},
    {.name = "EHum", .kind = K::Spin, .parent = "GroupBox2", .caption = "人物处理:", .hint = "处理人物数据分配时间。",
     .store = S::None},
    {.name = "EMon", .kind = K::Spin, .parent = "GroupBox2", .caption = "怪物处理:", .hint = "处理怪物数据分配时间。",
     .store = S::None},
    {.name = "EZen", .kind = K::Spin, .parent = "GroupBox2", .caption = "怪物刷新:", .hint = "刷新怪物数据分配时间。",
     .store = S::None},
    {.name = "ESoc", .kind = K::Spin, .parent = "GroupBox2", .caption = "数据传输:", .hint = "处理网关数据分配时间。",
     .store = S::None},
    {.name = "EDec", .kind = K::Spin, .parent = "GroupBox2", .caption = "保留处理:", .enabled = false, .store = S::None},
    {.name = "ENpc", .kind = K::Spin, .parent = "GroupBox2", .caption = "NPC处理:", .hint = "处理NPC数据分配时间。",
     .store = S::None},
    {.name = "lbWarning", .kind = K::Label,
     .caption = "调整的参数立即生效，在线时请确认此参数的作用再调整，乱调整将导致游戏混乱"},
};

constexpr TParamSaveButton kServerValueSave[] = {{"BitBtn1", "", "确定(&O)"}};

class TServerValueForm final : public TParamForm {
 public:
  TServerValueForm() : TParamForm("srvvalue", "性能参数配置") {
    AddControls(kServerValue);
    AddSaveButtons(kServerValueSave);
    // OK: save, then close.
    Form().At("BitBtn1").onClick = [this] {
      if (Save("BitBtn1")) AskClose();
    };
    AddButton("ButtonDefault", "", "默认设置", [this] { ButtonDefaultClick(); });
  }

 private:
  // The defaults go in force, then the boxes show them with the form open:
  // each box whose shown value changes stores it again and marks the form.
  void ButtonDefaultClick() {
    Confirm("是否确认恢复默认设置？", [this] {
      constexpr TParamFieldValue kDefaults[] = {
          {&kSendBlock, 1024}, {&kCheckBlock, 8000}, {&kAvailableBlock, 8000}, {&kGateLoad, 0},
          {&kViewHack, 0},     {&kViewAdmFail, 0},   {&kMonGenRate, 10},       {&kRegenTime, 200},
          {&kProcessTime, 50},
      };
      StoreFields("ButtonDefault", kDefaults);
      Fill();
    });
  }
};

}  // namespace

std::unique_ptr<IAdminForm> MakeServerValueForm() { return std::make_unique<TServerValueForm>(); }

}  // namespace quarn
