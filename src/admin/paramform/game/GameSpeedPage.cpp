// The page "游戏速度" (group nGameSpeed): the server-side intervals of a
// player's actions, the queued actions accepted, over-speed handling, the
// struck pause, the speed-cheat counts, two monster movement settings, the
// cool-downs the clients are told, the overweight rule and the delays of
// leaving the game. Its Save hands the new speeds to every world thread.
#include <array>
#include <cstdint>
#include <exception>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/SpeedRefresh.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/Log.h"

namespace quarn {

namespace game_speed_page {

using G = TGameConfig;
using K = TCtlKind;

// Has to match the name of the page in the shell's page table, because the groups, the hidden
// spins and the defaults button all use it as their parent.
constexpr const char* kPage = "GameSpeedSheet";
constexpr const char* kNoRestartLabel = "需重启Quarn生效";
constexpr const char* kRestartHint = "需重启服务器";
constexpr const char* kDefaultPrompt = "是否确认恢复默认设置？";

// The four client cool-down boxes the interval handler compares with
// their settings.
constexpr const char* kClientCdBoxes[] = {"seGlobalHitCD", "seGlobalMagicCD", "seGlobalHitDecTime",
                                          "seGlobalHitDecTime1"};

// The interval handler's tags: the control each tag reads (its field is
// the control's own).
constexpr const char* kTagged[] = {
    "EditHitIntervalTime",  // 0
    "seSpeedDecTime",       // 1
    "EditMagicHitIntervalTime",
    "EditRunIntervalTime",
    "EditWalkIntervalTime",
    "EditTurnIntervalTime",  // 5
    "seEatItemSpeed",
    "seClickNpcSpeed",
    "seGlobalHitCD",
    "seGlobalHitDecTime",
    "seGlobalMagicCD",  // 10
    "seSpeedDecTime1",
    "seGlobalHitDecTime1",  // 12
};
// The controls bound to the interval handler, with their tags.
struct TTaggedBox {
  // The control whose change runs the handler; it is also the name passed on as the sender when
  // the value is stored.
  const char* name;
  // Index into kTagged, which decides the box to be read. The order of the rows here is free, but
  // moving an entry of kTagged changes the meaning of every tag behind it.
  int tag;
};
constexpr TTaggedBox kTaggedBoxes[] = {
    {"EditHitIntervalTime", 0}, {"EditMagicHitIntervalTime", 2}, {"EditRunIntervalTime", 3},
    {"EditWalkIntervalTime", 4}, {"EditTurnIntervalTime", 5},    {"EditDigUpIntervalTime", 0},
    {"seEatItemSpeed", 6},       {"seClickNpcSpeed", 7},         {"seSpeedDecTime", 1},
    {"seSpeedDecTime1", 11},     {"seGlobalHitCD", 8},           {"seGlobalMagicCD", 10},
    {"seGlobalHitDecTime", 9},   {"seGlobalHitDecTime1", 12},
};

// With fill = false the general fill passes the row by, and RefGameSpeedConf shows it instead, so
// that the defaults button can refill the same boxes later. A new row is picked up there by itself
// unless it is named in kNotRefilled or kConverted.
#define QUARN_GS_SPIN(ctl, parentBox, cap, member, lo, hi, stp) \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = hi, .step = stp, .fill = false}
// Suits a setting that is simply on or off. The exit boxes use it too, although two of them share
// one setting; they therefore need the handlers and the conversion based on kExitBits.
#define QUARN_GS_CHECK(ctl, parentBox, cap, member) \
  {.name = ctl, .kind = K::Check, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .fill = false}

// With an interval of 700 and 25 per point, this rule gives 600 ms at 4 points and 100 ms at 24
// points, where the floor stops any further cut.
constexpr const char* kAttackDecHint = "1点攻击速度减掉攻击间隔CD，扣除攻击间隔CD保底为100ms";
// The same rule for spells, with a setting of its own. The default per point is 0, so the spell
// interval of 680 then stays the same at any attack speed.
constexpr const char* kSpellDecHint = "1点攻击速度减掉魔法间隔CD，扣除魔法间隔CD保底为100ms";
constexpr const char* kRunCountHint = "连续跑步超过设定的间隔的次数上限，当超过该上限后，认为使用加速外挂";
constexpr const char* kWalkCountHint = "连续走路超过设定的间隔的次数上限，当超过该上限后，认为使用加速外挂";

// Filled by RefGameSpeedConf (or, for the monster and overweight rows, by
// the opening only); none by the table's own fill.
constexpr TParamControl kSpeed[] = {
    {.name = "GroupBoxServerControl", .kind = K::Group, .parent = kPage, .caption = "服务端控制"},
    QUARN_GS_SPIN("EditHitIntervalTime", "GroupBoxServerControl", "攻击间隔CD:", dwHitIntervalTime, 100, 2000, 10),
    QUARN_GS_SPIN("EditMagicHitIntervalTime", "GroupBoxServerControl", "魔法间隔CD:", dwMagicHitIntervalTime, 100,
                  2000, 10),
    QUARN_GS_SPIN("EditRunIntervalTime", "GroupBoxServerControl", "跑步间隔CD:", dwRunIntervalTime, 100, 2000, 10),
    QUARN_GS_SPIN("EditWalkIntervalTime", "GroupBoxServerControl", "走路间隔CD:", dwWalkIntervalTime, 100, 2000, 10),
    QUARN_GS_SPIN("EditTurnIntervalTime", "GroupBoxServerControl", "转向间隔CD:", dwTurnIntervalTime, 100, 2000, 10),
    // Never filled and disabled; it keeps no setting of its own.
    {.name = "EditDigUpIntervalTime", .kind = K::Spin, .parent = "GroupBoxServerControl", .caption = "挖肉间隔CD:",
     .min = 10, .max = 2000, .step = 10, .enabled = false, .store = TParamStore::None, .fill = false},
    QUARN_GS_SPIN("seEatItemSpeed", "GroupBoxServerControl", "吃药间隔CD:", nEatItemSpeed, 10, 2000, 10),
    QUARN_GS_SPIN("seClickNpcSpeed", "GroupBoxServerControl", "点击NPC速度:", nClickNpcSpeed, 10, 2000, 10),
    {.name = "seSpeedDecTime", .kind = K::Spin, .parent = "GroupBoxServerControl", .caption = "1点攻速减免:",
     .hint = kAttackDecHint, .field = SettingField<&G::iSpeedDecTime>("iSpeedDecTime"), .min = 0, .max = 1000,
     .step = 10, .fill = false},
    {.name = "seSpeedDecTime1", .kind = K::Spin, .parent = "GroupBoxServerControl", .caption = "1点攻速减免:",
     .hint = kSpellDecHint, .field = SettingField<&G::iSpeedDecTime1>("iSpeedDecTime1"), .min = 0, .max = 1000,
     .step = 10, .fill = false},

    {.name = "GroupBoxMsgCount", .kind = K::Group, .parent = kPage, .caption = "数据量控制"},
    QUARN_GS_SPIN("EditMaxHitMsgCount", "GroupBoxMsgCount", "攻击:", nMaxHitMsgCount, 1, 50, 1),
    QUARN_GS_SPIN("EditMaxSpellMsgCount", "GroupBoxMsgCount", "魔法:", nMaxSpellMsgCount, 1, 50, 1),
    QUARN_GS_SPIN("EditMaxRunMsgCount", "GroupBoxMsgCount", "跑步:", nMaxRunMsgCount, 1, 50, 1),
    QUARN_GS_SPIN("EditMaxWalkMsgCount", "GroupBoxMsgCount", "走路:", nMaxWalkMsgCount, 1, 50, 1),
    QUARN_GS_SPIN("EditMaxTurnMsgCount", "GroupBoxMsgCount", "转向:", nMaxTurnMsgCount, 1, 50, 1),
    QUARN_GS_SPIN("EditMaxDigUpMsgCount", "GroupBoxMsgCount", "挖肉:", nMaxDigUpMsgCount, 1, 50, 1),

    {.name = "GroupBoxSpeedMode", .kind = K::Group, .parent = kPage, .caption = "速度控制模式"},
    {.name = "RadioButtonDelyMode", .kind = K::Radio, .parent = "GroupBoxSpeedMode", .caption = "停顿操作处理",
     .field = SettingField<&G::btSpeedControlMode>("btSpeedControlMode"), .fill = false},
    {.name = "RadioButtonFilterMode", .kind = K::Radio, .parent = "GroupBoxSpeedMode", .caption = "反弹卡刀处理",
     .field = SettingField<&G::btSpeedControlMode>("btSpeedControlMode"), .fill = false},

    {.name = "GroupBoxStruck", .kind = K::Group, .parent = kPage, .caption = "弯腰控制"},
    QUARN_GS_SPIN("EditStruckTime", "GroupBoxStruck", "停留时间:", dwStruckTime, 10, 1000, 1),
    QUARN_GS_CHECK("CheckBoxDisableStruck", "GroupBoxStruck", "人物无弯腰动作", boDisableStruck),
    QUARN_GS_CHECK("CheckBoxDisableSelfStruck", "GroupBoxStruck", "人物自己不弯腰", boDisableSelfStruck),
    QUARN_GS_CHECK("chkMobDisableStruck", "GroupBoxStruck", "怪物无弯腰动作", boMobDisableStruck),

    {.name = "GroupBoxSpeedCheat", .kind = K::Group, .parent = kPage, .caption = "防加速外挂设置"},
    {.name = "seRunCount", .kind = K::Spin, .parent = "GroupBoxSpeedCheat", .caption = "次数:", .hint = kRunCountHint,
     .field = SettingField<&G::nRunCount>("nRunCount"), .min = 1, .max = 50, .fill = false},
    {.name = "seWalkCount", .kind = K::Spin, .parent = "GroupBoxSpeedCheat", .caption = "次数:",
     .hint = kWalkCountHint, .field = SettingField<&G::nWalkCount>("nWalkCount"), .min = 1, .max = 50, .fill = false},

    {.name = "GroupBoxMonStruck", .kind = K::Group, .parent = kPage, .caption = "怪物中魔法弯腰控制",
     .hint = "低于50级怪，受到魔法攻击，产生弯腰"},
    QUARN_GS_SPIN("seLowStruckTime", "GroupBoxMonStruck", "最低时间:", nLowStruckTime, 0, 1000, 1),
    QUARN_GS_SPIN("seRandomStruckTime", "GroupBoxMonStruck", "随机时间:", nRandomStruckTime, 0, 10000, 1),

    // Hidden on the page itself, with their hidden labels.
    {.name = "lblRun", .kind = K::Label, .parent = kPage, .caption = "跑步:", .visible = false},
    {.name = "seRunTime", .kind = K::Spin, .parent = kPage, .field = SettingField<&G::nRunTime>("nRunTime"),
     .visible = false, .fill = false},
    {.name = "lblWalk", .kind = K::Label, .parent = kPage, .caption = "走路:", .visible = false},
    {.name = "seWalkTime", .kind = K::Spin, .parent = kPage, .field = SettingField<&G::nWalkTime>("nWalkTime"),
     .visible = false, .fill = false},

    {.name = "GroupBoxActionFlood", .kind = K::Group, .parent = kPage, .caption = "操作数据量控制"},
    QUARN_GS_CHECK("CheckBoxSpellSendUpdateMsg", "GroupBoxActionFlood", "魔法操作数据量控制", boSpellSendUpdateMsg),
    QUARN_GS_CHECK("CheckBoxActionSendActionMsg", "GroupBoxActionFlood", "攻击操作数据量控制", boActionSendActionMsg),
    QUARN_GS_CHECK("CheckBoxboKickOverSpeed", "GroupBoxActionFlood", "掉线处理超速操作", boKickOverSpeed),
    QUARN_GS_SPIN("EditOverSpeedKickCount", "GroupBoxActionFlood", "次数:", nOverSpeedKickCount, 1, 50, 1),
    QUARN_GS_SPIN("EditDropOverSpeed", "GroupBoxActionFlood", "过滤:", dwDropOverSpeed, 1, 1000, 10),

    {.name = "GroupBoxMonster", .kind = K::Group, .parent = kPage, .caption = "怪物设置"},
    QUARN_GS_SPIN("seMonTraceTime", "GroupBoxMonster", "离开视野后继续追踪：", nMonTraceTime, 1, 100, 10),
    {.name = "lblMonTraceUnit", .kind = K::Label, .parent = "GroupBoxMonster", .caption = "s"},
    QUARN_GS_SPIN("seMonGoHome", "GroupBoxMonster", "返回出生点的移动速度：", nMonGoHome, 1, 1000, 10),
    {.name = "lblMonGoHomeUnit", .kind = K::Label, .parent = "GroupBoxMonster", .caption = "ms"},

    {.name = "GroupBoxClientControl", .kind = K::Group, .parent = kPage, .caption = "客户端控制"},
    {.name = "seGlobalHitCD", .kind = K::Spin, .parent = "GroupBoxClientControl", .caption = "普攻默认CD:",
     .hint = "此值算法=服务端控制：攻击间隔CD+364", .field = SettingField<&G::nAttackglobalCD>("nAttackglobalCD"),
     .min = 10, .max = 2000, .step = 10, .fill = false},
    {.name = "seGlobalMagicCD", .kind = K::Spin, .parent = "GroupBoxClientControl", .caption = "魔法默认CD:",
     .hint = "此值算法=服务端控制：魔法间隔CD+340", .field = SettingField<&G::nMagicglobalCD>("nMagicglobalCD"),
     .min = 10, .max = 2000, .step = 10, .fill = false},
    {.name = "seGlobalHitDecTime", .kind = K::Spin, .parent = "GroupBoxClientControl", .caption = "1点攻速减免:",
     .hint = "此值算法=客户端：普攻默认CD/(服务端控制:攻击间隔CD/1点攻速减免)",
     .field = SettingField<&G::nGlobalHitDecTime>("nGlobalHitDecTime"), .min = 0, .max = 1000, .step = 10,
     .fill = false},
    {.name = "seGlobalHitDecTime1", .kind = K::Spin, .parent = "GroupBoxClientControl", .caption = "1点攻速减免:",
     .hint = "此值算法=客户端：魔法默认CD/(服务端控制：魔法间隔CD/1点攻速减免)",
     .field = SettingField<&G::nGlobalHitDecTime1>("nGlobalHitDecTime1"), .min = 0, .max = 1000, .step = 10,
     .fill = false},
    {.name = "seGlobalMagicCDLimit", .kind = K::Spin, .parent = "GroupBoxClientControl", .caption = "魔法间隔保底CD:",
     .hint = "与魔法间隔CD值谁大取谁，此CD为保底CD不能被减",
     .field = SettingField<&G::nMagicCDLimit>("nMagicCDLimit"), .min = 100, .max = 20000, .step = 10, .fill = false},

    {.name = "GroupBoxOverWeight", .kind = K::Group, .parent = kPage, .caption = "背包负重"},
    {.name = "chkOverWeightWalk", .kind = K::Check, .parent = "GroupBoxOverWeight", .caption = "超重只允许走路",
     .hint = kRestartHint, .field = SettingField<&G::nOverWeight>("nOverWeight"), .fill = false},
    {.name = "chkOverWeightStand", .kind = K::Check, .parent = "GroupBoxOverWeight", .caption = "超重禁止移动",
     .hint = kRestartHint, .field = SettingField<&G::nOverWeight>("nOverWeight"), .fill = false},
    QUARN_GS_CHECK("chkNoOverWeight", "GroupBoxOverWeight", "不允许超重", bNoOverWeight),
    {.name = "lblOverWeightRestart", .kind = K::Label, .parent = "GroupBoxOverWeight", .caption = kNoRestartLabel},

    {.name = "GroupBoxExitGame", .kind = K::Group, .parent = kPage, .caption = "退出游戏选项"},
    QUARN_GS_SPIN("SpinEdit2", "GroupBoxExitGame", "大退延迟秒", nExitDelay, 0, 0, 1),
    QUARN_GS_CHECK("CheckBox4", "GroupBoxExitGame", "移动打断大退", nExitStop),
    QUARN_GS_CHECK("CheckBox5", "GroupBoxExitGame", "受击打断大退", nExitStop),
    QUARN_GS_SPIN("SpinEdit3", "GroupBoxExitGame", "小退延迟秒", nQuitDelay, 0, 0, 1),
    QUARN_GS_CHECK("CheckBox7", "GroupBoxExitGame", "移动打断小退", nQuitStop),
    QUARN_GS_CHECK("CheckBox8", "GroupBoxExitGame", "受击打断小退", nQuitStop),
};

#undef QUARN_GS_SPIN
#undef QUARN_GS_CHECK

// The exit option boxes: the bit each stands for in its setting.
struct TExitBit {
  // The name also leads to the setting, through the field the box is bound to: 4 and 5 share
  // nExitStop, 7 and 8 share nQuitStop.
  const char* box;
  // Unique only within one setting, which is why 1 and 2 appear twice in the table. It has the
  // type that the accessors return, so it can be combined with the stored value without a cast.
  std::int64_t bit;
};
constexpr TExitBit kExitBits[] = {{"CheckBox4", 1}, {"CheckBox5", 2}, {"CheckBox7", 1}, {"CheckBox8", 2}};

// Controls RefGameSpeedConf leaves: the opening fills them (the monster
// settings, the overweight boxes), or nothing does (the dig-up box).
constexpr std::string_view kNotRefilled[] = {"seMonTraceTime", "seMonGoHome", "chkOverWeightWalk",
                                             "chkOverWeightStand", "chkNoOverWeight", "EditDigUpIntervalTime"};
// Controls with a conversion of their own in RefGameSpeedConf.
constexpr std::string_view kConverted[] = {"RadioButtonDelyMode", "RadioButtonFilterMode", "CheckBox4", "CheckBox5",
                                           "CheckBox7", "CheckBox8"};

// The defaults button's values, by the control bound to each setting.
struct TSpeedDefault {
  // Leads to the setting through the bound field. Where several boxes share a setting, one row is
  // enough: RadioButtonDelyMode stands for the speed mode, CheckBox4 for both exit bits and
  // CheckBox7 for both quit bits.
  const char* box;
  // The value for the whole setting, not the state of the box. The 0 for RadioButtonDelyMode is
  // the mode code 0, which ticks that radio.
  std::int64_t value;
};
// The client numbers follow from the server numbers by the formulas in the hints: 700 + 364 =
// 1064, 680 + 340 = 1020, and 1064 / (700 / 25) = 38. Change them together. The run and walk
// counts, the hidden run and walk times, the monster settings and the overweight rule have no row,
// so the defaults button leaves them alone.
constexpr TSpeedDefault kSpeedDefaults[] = {
    {"EditHitIntervalTime", 700},      {"EditMagicHitIntervalTime", 680},  {"EditRunIntervalTime", 560},
    {"EditWalkIntervalTime", 560},     {"EditTurnIntervalTime", 100},      {"seEatItemSpeed", 10},
    {"seClickNpcSpeed", 100},          {"seGlobalHitCD", 1064},            {"seGlobalMagicCD", 1020},
    {"seGlobalMagicCDLimit", 100},     {"seSpeedDecTime", 25},             {"seSpeedDecTime1", 0},
    {"seGlobalHitDecTime", 38},        {"seGlobalHitDecTime1", 0},         {"SpinEdit2", 0},
    {"SpinEdit3", 0},                  {"CheckBox4", 0},                   {"CheckBox7", 0},
    {"EditMaxHitMsgCount", 1},         {"EditMaxSpellMsgCount", 1},        {"EditMaxRunMsgCount", 1},
    {"EditMaxWalkMsgCount", 1},        {"EditMaxTurnMsgCount", 1},         {"EditMaxDigUpMsgCount", 1},
    {"EditOverSpeedKickCount", 2},     {"EditDropOverSpeed", 200},         {"CheckBoxboKickOverSpeed", 1},
    {"CheckBoxDisableStruck", 0},      {"chkMobDisableStruck", 0},         {"CheckBoxDisableSelfStruck", 0},
    {"EditStruckTime", 300},           {"CheckBoxSpellSendUpdateMsg", 1},  {"CheckBoxActionSendActionMsg", 1},
    {"RadioButtonDelyMode", 0},        {"seLowStruckTime", 500},           {"seRandomStruckTime", 200},
};
// Stops the build when a row is added or lost by accident; adjust the number along with the table.
static_assert(std::size(kSpeedDefaults) == 36);

// Compares the text and not the pointers, so a name from the control table matches an equal
// literal in a list. A plain scan will do, as the lists hold six names each.
bool Listed(std::span<const std::string_view> names, std::string_view name) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

}  // namespace game_speed_page

// Called once by FormCreate. It adds the controls, then binds the handlers that turn an edit into
// stored values, and last the steps that run when the form opens and after a save. The handlers
// look controls up through Form() and Bound() when they run, so they work on the present state.
void TGameConfigForm::BuildGameSpeedPage() {
  using namespace game_speed_page;
  // Everything below refers to these controls by name, so they have to be on the form first.
  AddControls(kSpeed);
  TForm& f = Form();
  // The common group ties the two radios together, so that choosing one clears the other. The mode
  // handlers below count on this.
  f.At("RadioButtonDelyMode").group = "GroupBoxSpeedMode";
  f.At("RadioButtonFilterMode").group = "GroupBoxSpeedMode";

  // The handler copies the name and the tag. The name points to a literal, so it stays valid long
  // after this loop has ended.
  for (const TTaggedBox& t : kTaggedBoxes)
    SetHandler(t.name, [this, name = t.name, tag = t.tag] { IntervalTimeChange(name, tag); });

  // The two modes of one setting: each box stores its mode's code by its
  // own state (the box a choice clears stores the other code).
  for (const auto& mode : {std::pair{"RadioButtonDelyMode", 0}, std::pair{"RadioButtonFilterMode", 1}})
    SetHandler(mode.first, [this, radio = mode.first, whenChecked = mode.second] {
      // Runs for the chosen radio and for the cleared one alike. Choosing the filter mode stores 1
      // from its own handler and 1 - 0 = 1 from the other, so both write the same code and it does
      // not matter which runs last.
      const bool on = Form().At(radio).value != 0;
      const TParamFieldValue v{&Bound(radio)->field, on ? whenChecked : 1 - whenChecked};
      // The page is marked as changed only if the value was stored; a refused value leaves no
      // mark. The other handlers of this page keep to the same order.
      if (StoreFields(radio, std::span(&v, 1))) ModValue(radio);
    });

  // The exit boxes set or clear their own bit; the other bits stay.
  for (const TExitBit& b : kExitBits)
    SetHandler(b.box, [this, &b] {
      // The old value is needed here because the box knows only its own bit. Without loaded
      // settings there is nothing to combine it with, and the click stores nothing.
      const TGameConfig* cfg = g_DataConfig.Get();
      if (!cfg) return;
      const TSettingAccess& field = Bound(b.box)->field;
      const std::int64_t old = field.get(*cfg);
      // With 3 stored, unticking CheckBox4 gives 3 & ~1 = 2, so the setting for the hit box
      // survives. Ticking it again gives 2 | 1 = 3.
      const TParamFieldValue v{&field, Form().At(b.box).value != 0 ? (old | b.bit) : (old & ~b.bit)};
      if (StoreFields(b.box, std::span(&v, 1))) ModValue(b.box);
    });

  // The overweight trio: ticking one unticks the two others (whose own
  // handlers then store what they stand for); the movement boxes store
  // their code ticked and 0 unticked, "不允许超重" its state.
  struct TWeightBox {
    const char* box;
    // The two boxes that are unticked when this one is ticked. Each row must name both of the
    // others, or two rules could be ticked at the same time.
    const char* others[2];
    std::int64_t code;  // nOverWeight while ticked; -1: the flag box
  };
  // Static because the handlers keep references to these rows and run long after this function has
  // returned.
  static constexpr TWeightBox kWeight[] = {
      {"chkOverWeightWalk", {"chkOverWeightStand", "chkNoOverWeight"}, 2},
      {"chkOverWeightStand", {"chkNoOverWeight", "chkOverWeightWalk"}, 1},
      {"chkNoOverWeight", {"chkOverWeightWalk", "chkOverWeightStand"}, -1},
  };
  for (const TWeightBox& w : kWeight)
    SetHandler(w.box, [this, &w] {
      const bool on = Form().At(w.box).value != 0;
      // The others are cleared before this box stores its own value. Their handlers write 0 to
      // nOverWeight, so in the reverse order a freshly stored 2 would be lost. They run unticked
      // and skip this step, so the calls do not go round in circles.
      if (on)
        for (const char* other : w.others) Form().SetChecked(other, false);
      std::vector<TParamFieldValue> values;
      // Both movement boxes are bound to nOverWeight, so either of them gives the right field,
      // also for the row of the flag box.
      const TSettingAccess& weight = Bound("chkOverWeightWalk")->field;
      if (w.code >= 0) {
        values.push_back({&weight, on ? w.code : 0});
      } else {
        // Ticking the flag also writes 0 to the movement code itself. That covers a stored code
        // that neither movement box shows, which unticking them might leave behind. Unticking the
        // flag does not touch the code.
        if (on) values.push_back({&weight, 0});
        values.push_back({&Bound(w.box)->field, on ? 1 : 0});
      }
      if (StoreFields(w.box, values)) ModValue(w.box);
    });

  // Enabling, also while the page fills.
  SetEnabler("CheckBoxDisableStruck",
             [&f] { f.SetEnabled("EditStruckTime", f.At("CheckBoxDisableStruck").value == 0); });
  // The opposite sense to the struck box above: there a tick turns the pause off and disables its
  // time, here a tick turns kicking on and enables its count.
  SetEnabler("CheckBoxboKickOverSpeed",
             [&f] { f.SetEnabled("EditOverSpeedKickCount", f.At("CheckBoxboKickOverSpeed").value != 0); });

  // Fill steps are added in the order in which they should run. This one is also called on its own
  // by the defaults button, and so must not touch the boxes that the next step fills, for which
  // there are no default values.
  AddFillStep([this] { RefGameSpeedConf(); });
  // The opening alone fills the monster settings and the overweight boxes;
  // an overweight code other than 1 or 2 leaves both movement boxes as they
  // are.
  AddFillStep([this] {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg) return;
    for (const char* name : {"seMonTraceTime", "seMonGoHome", "chkNoOverWeight"}) ShowStored(*Bound(name));
    // The codes mirror those in kWeight: 1 ticks the stand box and 2 the walk box, and the other
    // one is cleared each time. A code added there needs its case here as well.
    if (cfg->nOverWeight == 1 || cfg->nOverWeight == 2) {
      Form().SetChecked("chkOverWeightStand", cfg->nOverWeight == 1);
      Form().SetChecked("chkOverWeightWalk", cfg->nOverWeight == 2);
    }
  });

  AddButton("ButtonGameSpeedDefault", kPage, "默认(&D)", [this] { ButtonGameSpeedDefaultClick(); });
  SetAfterSave("ButtonGameSpeedSave", [this](bool written) { GameSpeedSaved(written); });
}

// Shows the stored settings in the boxes and stores nothing itself. It works from the control
// table, so most boxes need no line of their own; only the radios and the exit bits are converted
// by hand.
void TGameConfigForm::RefGameSpeedConf() {
  using namespace game_speed_page;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  for (const TParamControl& c : kSpeed) {
    // Groups, labels and the dig-up box have no getter and drop out first. The two lists then take
    // out the rows that belong to the opening alone and those whose setting is not simply the
    // value of the box.
    if (!c.field.get || Listed(kNotRefilled, c.name) || Listed(kConverted, c.name)) continue;
    ShowStored(c);
  }
  TForm& f = Form();
  // Any code other than 0 shows as the filter mode, so exactly one radio is ticked whatever the
  // setting holds.
  f.SetChecked("RadioButtonDelyMode", cfg->btSpeedControlMode == 0);
  f.SetChecked("RadioButtonFilterMode", cfg->btSpeedControlMode != 0);
  // A stored nExitStop of 2 ticks CheckBox5 and clears CheckBox4. A plain fill could not do this,
  // since both boxes read the same number.
  for (const TExitBit& b : kExitBits) f.SetChecked(b.box, (Bound(b.box)->field.get(*cfg) & b.bit) != 0);
  // The kick count follows its box.
  Click("CheckBoxboKickOverSpeed");
}

// Common handler of the interval and cool-down boxes. The sender is the box that was changed,
// while the tag selects the box to be read and the setting to be written.
void TGameConfigForm::IntervalTimeChange(const char* sender, int tag) {
  using namespace game_speed_page;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  // Has to come before the store below: once the new number is in the settings, box and setting
  // agree and the change can no longer be seen. If 1064 is stored and the box shows 1100, the flag
  // is set. It is only ever raised here, never cleared, and stays up until the save has passed it
  // on.
  for (const char* box : kClientCdBoxes)
    if (Form().At(box).value != Bound(box)->field.get(*cfg)) FChgGlobalCD = true;
  // Keeps the index within kTagged, whose 13 names allow the tags 0 to 12. With any other tag
  // nothing is stored.
  if (tag < 0 || tag >= static_cast<int>(std::size(kTagged))) return;
  const char* read = kTagged[tag];
  // Value and field are taken from the same control, so a number cannot end up in the setting of
  // another box. The sender serves only to name the change in the next line.
  const TParamFieldValue v{&Bound(read)->field, Form().At(read).value};
  if (StoreFields(sender, std::span(&v, 1))) ModValue(sender);
}

void TGameConfigForm::ButtonGameSpeedDefaultClick() {
  using namespace game_speed_page;
  // All the work is in the callback, so nothing changes unless the prompt is confirmed. The
  // settings are fetched inside it too, as they may have been replaced while the prompt was open.
  Confirm(kDefaultPrompt, [this] {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg) return;
    std::vector<TParamFieldValue> values;
    // Collected first and handed over in a single call, so that the defaults go through
    // StoreFields as one change and not as 36.
    for (const TSpeedDefault& d : kSpeedDefaults) values.push_back({&Bound(d.box)->field, d.value});
    // The clients hear the cool-downs again when the defaults change one.
    for (const char* box : kClientCdBoxes)
      for (const TSpeedDefault& d : kSpeedDefaults)
        if (std::string_view(d.box) == box && Bound(box)->field.get(*cfg) != d.value) FChgGlobalCD = true;
    // The cool-downs are compared above, before this call, while the old numbers can still be
    // read. If the store is refused, the boxes are not refilled and the page is not marked.
    if (!StoreFields("ButtonGameSpeedDefault", values)) return;
    SetOpened(false);
    // Reads the settings and not the defaults table, so it must follow the store. It runs between
    // the two SetOpened calls because the boxes are being filled here, not edited by the user.
    RefGameSpeedConf();
    SetOpened(true);
    ModValue("ButtonGameSpeedDefault");  // the page's group
  });
}

// Runs after the Save button of the page has done its work. By then the settings are written or
// not, and only the notice to the world threads is left to do.
void TGameConfigForm::GameSpeedSaved(bool written) {
  // Copied because the member is cleared before the log line is put together, and that line still
  // has to say whether the cool-downs were sent.
  const bool forced = FChgGlobalCD;
  // Kept until a refresh is posted: a save that failed to write or to post
  // leaves the clients' cool-downs to the next one.
  if (!written) return;
  try {
    // Posted even if no cool-down was changed, since the other speeds of the page must reach the
    // world threads as well; the flag only says whether the cool-downs go to every client.
    const std::size_t threads = PostSpeedRefresh(m_speedRefresh, forced);
    FChgGlobalCD = false;
    LogWrite("ButtonGameSpeedSave", "", "speed refresh posted to " + std::to_string(threads) + " world thread(s)" +
                                            (forced ? ", cool-downs sent to every client" : ""),
             "done");
  } catch (const std::exception& e) {
    // The settings are already written at this point, so a failed post is logged and not passed
    // on. The flag is still set, and the next successful save sends the cool-downs.
    OutErrorLog("[game speed save] speed refresh", e);
    LogWrite("ButtonGameSpeedSave", "", "speed refresh", std::string("failed: ") + e.what());
  }
}

}  // namespace quarn
