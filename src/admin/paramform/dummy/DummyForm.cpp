// The dummy player form "其他设置" (group nDummy): where and how fast dummy
// players log on, their jobs and intervals, and "开始登陆", which queues
// log-ons of names drawn from the dummy name list. The dummy service keeps
// its own copy of the settings: every edit here and every start hands it
// the settings in force (its script-set random spread kept).
#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "admin/skill/SkillPageKit.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/user/LinkSettings.h"
#include "engine/user/UserDummies.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// Shared by the row of EditMapName and its handler, so that the text shown and the text stored
// belong to one setting.
constexpr TSettingAccess kDummyMapName = SettingField<&G::sDummyMapName>("sDummyMapName");
// A named constant because StartLogons passes its address to StoreFields, besides the use in the
// row of SpinLoginCount.
constexpr TSettingAccess kDummyLoginCount = SettingField<&G::nDummyLoginCount>("nDummyLoginCount");
// A queued log-on's name and map are kept to this many characters.
constexpr std::size_t kDummyLogonChars = 50;

// The page names are the parents that the groups in kDummyLogin and kDummyBasic refer to; renaming
// one here means renaming it there.
constexpr TParamPage kDummyPages[] = {{"TabSheet1", "登陆设置"}, {"TabSheet2", "基本设置"}};
// The order ties each text to a value of nDummyJob, as the row carries no numbers. The last entry
// is the random choice, so another job cannot simply be appended without care for settings already
// saved.
constexpr const char* kDummyJobs[] = {"战士", "法师", "道士", "随机"};

// Rows with store None and fill false, CheckBox1 and the name list, have no setting behind them:
// the fill step in the constructor supplies what they show. The others are bound to the
// configuration. The coordinates start at 1, and the log-on count goes up to 10000 although
// StartLogons also holds it to the length of the name list.
constexpr TParamControl kDummyLogin[] = {
    {.name = "GroupBoxDummyBirth", .kind = K::Group, .parent = "TabSheet1", .caption = "出生点"},
    {.name = "EditMapName", .kind = K::Edit, .parent = "GroupBoxDummyBirth", .caption = "地图编号：",
     .field = kDummyMapName},
    {.name = "SpinMapX", .kind = K::Spin, .parent = "GroupBoxDummyBirth", .caption = "地图坐标X：",
     .field = SettingField<&G::nDummyMapX>("nDummyMapX"), .min = 1, .max = 65535},
    {.name = "SpinMapY", .kind = K::Spin, .parent = "GroupBoxDummyBirth", .caption = "地图坐标Y：",
     .field = SettingField<&G::nDummyMapY>("nDummyMapY"), .min = 1, .max = 65535},
    {.name = "GroupBoxDummyLogin", .kind = K::Group, .parent = "TabSheet1", .caption = "登陆设置"},
    {.name = "SpinLoginTime", .kind = K::Spin, .parent = "GroupBoxDummyLogin", .caption = "登陆间隔：",
     .field = SettingField<&G::nDummyLoginTime>("nDummyLoginTime"), .min = 1, .max = 65535, .unit = "秒"},
    {.name = "SpinLoginCount", .kind = K::Spin, .parent = "GroupBoxDummyLogin", .caption = "登陆数量：",
     .field = kDummyLoginCount, .min = 1, .max = 10000},
    {.name = "RadioDummyJob", .kind = K::Combo, .parent = "GroupBoxDummyLogin", .caption = "职业",
     .field = SettingField<&G::nDummyJob>("nDummyJob"), .items = kDummyJobs},
    {.name = "CheckCheckDummyName", .kind = K::Check, .parent = "GroupBoxDummyLogin", .caption = "不检测假人重名",
     .field = SettingField<&G::boCheckDummyName>("boCheckDummyName")},
    // In force; the group does not write it.
    {.name = "CheckBoxDummyRecallHero", .kind = K::Check, .parent = "GroupBoxDummyLogin", .caption = "自动召唤英雄",
     .field = SettingField<&G::boDummyRecallHero>("boDummyRecallHero")},
    {.name = "CheckBox1", .kind = K::Check, .parent = "GroupBoxDummyLogin", .caption = "在线不足自动登录",
     .visible = false, .store = TParamStore::None, .fill = false},
    {.name = "GroupBoxDummyNames", .kind = K::Group, .parent = "TabSheet1", .caption = "名称列表 0"},
    {.name = "ListBoxDummyName", .kind = K::List, .parent = "GroupBoxDummyNames", .store = TParamStore::None,
     .fill = false},
};

// Walk and hit intervals are kept per job, each between 100 and 2000. The two recovery boxes in
// the hidden group do have a field but store None, which keeps them out of the loop that gives
// stored controls their handler.
constexpr TParamControl kDummyBasic[] = {
    {.name = "GroupBoxDummyWalk", .kind = K::Group, .parent = "TabSheet2", .caption = "移动速度"},
    {.name = "SpinWarrWalkTime", .kind = K::Spin, .parent = "GroupBoxDummyWalk", .caption = "战士移动间隔：",
     .field = SettingField<&G::nWarrWalkTime>("nWarrWalkTime"), .min = 100, .max = 2000},
    {.name = "SpinWizardWalkTime", .kind = K::Spin, .parent = "GroupBoxDummyWalk", .caption = "法师移动间隔：",
     .field = SettingField<&G::nWizardWalkTime>("nWizardWalkTime"), .min = 100, .max = 2000},
    {.name = "SpinTaosWalkTime", .kind = K::Spin, .parent = "GroupBoxDummyWalk", .caption = "道士移动间隔：",
     .field = SettingField<&G::nTaosWalkTime>("nTaosWalkTime"), .min = 100, .max = 2000},
    {.name = "GroupBoxDummyHit", .kind = K::Group, .parent = "TabSheet2", .caption = "攻击速度"},
    {.name = "SpinWarrHitTime", .kind = K::Spin, .parent = "GroupBoxDummyHit", .caption = "战士攻击间隔：",
     .field = SettingField<&G::nWarrHitTime>("nWarrHitTime"), .min = 100, .max = 2000},
    {.name = "SpinWizardHitTime", .kind = K::Spin, .parent = "GroupBoxDummyHit", .caption = "法师攻击间隔：",
     .field = SettingField<&G::nWizardHitTime>("nWizardHitTime"), .min = 100, .max = 2000},
    {.name = "SpinTaosHitTime", .kind = K::Spin, .parent = "GroupBoxDummyHit", .caption = "道士攻击间隔：",
     .field = SettingField<&G::nTaosHitTime>("nTaosHitTime"), .min = 100, .max = 2000},
    {.name = "GroupBoxDummyHPMP", .kind = K::Group, .parent = "TabSheet2", .caption = "HPMP恢复", .visible = false},
    {.name = "CheckBoxAddHPMP", .kind = K::Check, .parent = "GroupBoxDummyHPMP", .caption = "自动恢复",
     .field = SettingField<&G::boDummyAddHPMP>("boDummyAddHPMP"), .store = TParamStore::None},
    {.name = "SpinEditHPMP", .kind = K::Spin, .parent = "GroupBoxDummyHPMP",
     .caption = "HP或MP百分比低于：         后开始增加",
     .field = SettingField<&G::nDummyAddHPMP>("nDummyAddHPMP"), .min = 1, .max = 100,
     .store = TParamStore::None},
};

constexpr TParamSaveButton kDummySave[] = {{"ButtonSave", "", "保存设置"}};

// Cuts UTF-8 text to at most kDummyLogonChars characters. Sixty characters of three bytes each are
// 180 bytes; the loop stops after fifty of them and returns the first 150 bytes. Shorter text
// comes back whole and empty text stays empty.
std::string DummyCut(const std::string& s) {
  // Characters, not bytes: a multi-byte character is never split.
  std::size_t at = 0;
  // One turn takes one character: the lead byte, then every following byte of the form 10xxxxxx,
  // which UTF-8 uses for continuation. The end of the text is tested before each byte is read.
  for (std::size_t n = 0; at < s.size() && n < kDummyLogonChars; ++n) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  }
  return s.substr(0, at);
}

// Edits and log-ons take the same path: a value is stored in the configuration first, then
// PushSettings posts the whole dummy section to the service. StartLogons adds the checks before a
// start and the drawing of names. What the form needs from the running server comes through
// m_seams, so it can work with parts of it absent.
class TDummyForm final : public TParamForm {
 public:
  explicit TDummyForm(TDummyFormSeams seams) : TParamForm("other", "其他设置"), m_seams(std::move(seams)) {
    // The pages must exist before the tables are added, whose groups name them as parents.
    AddPages("PageControl1", "", kDummyPages, false, true);
    AddControls(kDummyLogin);
    AddControls(kDummyBasic);
    AddSaveButtons(kDummySave);
    AddButton("Button1", "TabSheet1", "开始登陆", [this] { StartLogons(); });
    // Stopping clears the automatic log-on switch and nothing else; log-ons already handed to the
    // service are not withdrawn here.
    AddButton("Button2", "TabSheet1", "停止登陆", [] { g_DummyAutoLogOn = false; });
    // Runs with each fill, for what no setting holds: the automatic switch and the name list, both
    // read afresh from the running server.
    AddFillStep([this] {
      Form().SetChecked("CheckBox1", g_DummyAutoLogOn.load());
      TControl& list = Form().At("ListBoxDummyName");
      // Without a names source the list is empty, and StartLogons then returns at once.
      list.items = m_seams.names ? m_seams.names() : std::vector<std::string>{};
      // No entry is selected, since an old position could point past the end of the new list.
      list.value = -1;
      // The items were changed directly on the control, so the form has to be told; the same goes
      // for the caption below, which shows the count, for instance "名称列表 12".
      Form().MarkChanged("ListBoxDummyName");
      Form().At("GroupBoxDummyNames").caption = "名称列表 " + std::to_string(list.items.size());
      Form().MarkChanged("GroupBoxDummyNames");
    });
    // Every stored edit reaches the dummy service too.
    for (std::span<const TParamControl> table : {std::span<const TParamControl>(kDummyLogin),
                                                 std::span<const TParamControl>(kDummyBasic)})
      for (const TParamControl& c : table)
        if (c.field.addr && c.store == TParamStore::Live && c.kind != K::Edit)
          SetHandler(c.name, [this, name = c.name] {
            // The order matters. PushSettings builds its copy from the configuration in force, so
            // the edit must be stored before it is called or the service would receive the old
            // value. The loop takes bound controls with live storage and passes over edit boxes,
            // because the map name has its own handler below.
            StoreControl(name);
            ModValue(name);
            PushSettings();
          });
    // The map name as typed; a control character or line break is refused.
    SetHandler("EditMapName", [this] {
      TControl& e = Form().At("EditMapName");
      if (HasControlChar(e.text)) {
        // A refused text is replaced by the map name in force, or by nothing when no configuration
        // is loaded, so the box does not go on showing a value that was not stored.
        const TGameConfig* cur = g_DataConfig.Get();
        e.text = cur ? cur->sDummyMapName : std::string();
        Form().MarkChanged("EditMapName");
        // The log gets a fixed phrase instead of the text itself, since a line break in it would
        // split the log entry.
        LogWrite("EditMapName", "sDummyMapName", "(a text with a control character)", "refused");
        Fail(400, "a map name holds no control characters or line breaks");
        return;
      }
      StoreText("EditMapName", kDummyMapName, e.text);
      ModValue("EditMapName");
      PushSettings();
    });
  }

 private:
  // Sends the complete dummy section as it now stands, so callers need not say what changed. With
  // no service running there is nobody to tell and the call does nothing; the edit remains stored
  // in the configuration.
  void PushSettings() {
    TDummyService* s = m_seams.service ? m_seams.service() : nullptr;
    if (!s) return;
    // The service runs on the main run thread, the console's handlers on
    // the program's main thread: the settings are posted and taken over by
    // the service's next pass, which keeps its own log-on draw.
    s->PostSettings(UserEngineServiceSettingsFromConfig().Dummies, true);
  }

  // Returns an index from 0 to n - 1, from the seam's generator if one is set and from GameRandom
  // otherwise. The clamp keeps an odd answer inside the list: with n = 5, a 7 becomes 4 and a -1
  // becomes 0. n must be at least 1, which StartLogons ensures by returning early on an empty
  // list.
  std::int32_t Draw(std::int32_t n) {
    const std::int32_t r = m_seams.random ? m_seams.random(n) : GameRandom(n);
    return std::clamp(r, 0, n - 1);
  }

  // Checks come first, cheapest to most dependent: names present, enough of them, birth map known.
  // After that the automatic switch and the count are brought in line with the form and the
  // service gets the settings. Names are drawn and queued only when automatic log-on is off.
  void StartLogons() {
    // A copy, so the drawing below works on one fixed list whatever happens to the control.
    const std::vector<std::string> names = Form().At("ListBoxDummyName").items;
    if (names.empty()) return;
    const std::int64_t count = Form().At("SpinLoginCount").value;
    // Asking for 20 log-ons with 15 names is refused outright, not reduced to 15.
    if (count > static_cast<std::int64_t>(names.size())) {
      Refuse("角色名称不足！", "");
      return;
    }
    const TGameConfig* cfg = g_DataConfig.Get();
    // A missing map check counts as an unknown map, so without it no start is possible.
    if (!cfg || !m_seams.mapExists || !m_seams.mapExists(cfg->sDummyMapName)) {
      Refuse("出生地设置错误！", "EditMapName");
      return;
    }
    g_DummyAutoLogOn = Form().At("CheckBox1").value != 0;
    if (cfg->nDummyLoginCount != count) {
      const TParamFieldValue v{&kDummyLoginCount, count};
      if (!StoreFields("Button1", std::span(&v, 1))) return;
      // Read again after the store, so that the map, point and count used below come from the
      // settings in force now.
      cfg = g_DataConfig.Get();
    }
    PushSettings();
    TDummyLogon logon;
    logon.sMapName = DummyCut(cfg->sDummyMapName);
    logon.nX = cfg->nDummyMapX;
    logon.nY = cfg->nDummyMapY;
    if (g_DummyAutoLogOn.load()) return;  // the service keeps the count online by itself
    TDummyService* service = m_seams.service ? m_seams.service() : nullptr;
    if (!service) {
      Fail(503, "the user engine is not running");
      return;
    }
    const std::int32_t n = static_cast<std::int32_t>(names.size());
    // The number of draws, not of log-ons. Names are drawn with replacement and a turn that finds
    // an unusable name is not repeated: with 30 names and a count of 10 there are ten draws, and
    // if three hit names already online, seven are queued.
    const std::int64_t tries = std::min<std::int64_t>(n, cfg->nDummyLoginCount);
    std::int32_t queued = 0;
    for (std::int64_t i = 0; i < tries; ++i) {
      const std::string& name = names[static_cast<std::size_t>(Draw(n))];
      if (name.empty()) continue;
      if (m_seams.online && m_seams.online(name)) continue;
      if (service->FindDummyLogon(name)) continue;
      // Map and position are the same for every log-on, so one record is reused and just the name
      // changes from turn to turn.
      logon.sCharName = DummyCut(name);
      service->AddDummyLogon(logon);
      ++queued;
    }
    LogWrite("Button1", "", std::to_string(queued) + " dummy log-ons queued", "done");
    // What the operator sees of it: the log-ons come in the background, and
    // without the database server none of them can.
    if (queued == 0)
      Say("没有假人登录: 名称已在线或已在登录队列中");
    else if (m_seams.databaseUp && !m_seams.databaseUp())
      Say("已排队 " + std::to_string(queued) + " 个假人登录, 但数据库服务器未连接: 连接之前假人无法登录");
    else
      Say("已排队 " + std::to_string(queued) + " 个假人登录");
  }

  // Each function in here may be unset and is tested before it is called. What its absence means
  // differs: no names gives an empty list, no map check refuses the start, no online check passes
  // every name, and no database check leaves out the warning.
  TDummyFormSeams m_seams;
};

}  // namespace

// The seams are taken by value and moved into the form, which keeps them for as long as its
// handlers may run.
std::unique_ptr<IAdminForm> MakeDummyForm(TDummyFormSeams seams) {
  return std::make_unique<TDummyForm>(std::move(seams));
}

}  // namespace quarn
