// The basic settings form "基本设置": the server's endpoints (shown only,
// each with where it comes from), its name and test-mode settings, its
// working directories and the console's hint colour. Unlike the other
// parameter forms nothing is stored while typing: each page's Save reads
// its page, checks every value the operator can edit in a fixed order and
// only when all pass puts them in force and writes the page's group
// (nGameSet, nDirectorySet); a failed check names the value and leaves the
// settings, the files and the marks as they were.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "admin/form/HintColour.h"
#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "admin/skill/SkillPageKit.h"
#include "config/GameConfig.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProgramDir.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;
constexpr TParamStore kTyped = TParamStore::AtSave;


constexpr TParamPage kGeneralPages[] = {
    {"NetWorkSheet", "网络设置"}, {"ServerInfoSheet", "游戏设置"}, {"ShareSheet", "目录设置"}, {"TabSheet1", "操作界面"}};

// The standard colour list of the hint colour box and their RGB values.
constexpr const char* kGeneralHintColours[] = {"Black",  "Maroon", "Green", "Olive",  "Navy",   "Purple",
                                               "Teal",   "Gray",   "Silver", "Red",   "Lime",   "Yellow",
                                               "Blue",   "Fuchsia", "Aqua", "White", "InfoBk"};
constexpr std::uint32_t kGeneralHintColourRgb[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                   0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0xFFFFE1};
static_assert(std::size(kGeneralHintColourRgb) == std::size(kGeneralHintColours));
constexpr std::int32_t kGeneralHintColourIndex = 16;  // the system's hint background
// The console's hint colour: in force at once, kept for the process only.
std::atomic<std::int32_t> g_GeneralHintColour{kGeneralHintColourIndex};

// Where a read-only box's value comes from, with the files' real paths
// (the labels' captions are set when the form is made).
std::string GeneralStartUpSet(const char* section) {
  return std::string("启动时由 ") + ProgramPath("Setup.json").string() + " 的 \"" + section + "\" 设置";
}
std::string GeneralNameSaved() {
  return "保存到 " + ProgramPath("!Setup.txt").string() + ", 启动时优先于 " + ProgramPath("Setup.json").string() +
         " 的 ServerName";
}

constexpr TParamControl kGeneralNet[] = {
    {.name = "GroupBoxGate", .kind = K::Group, .parent = "NetWorkSheet", .caption = "网络接口"},
    // The gate listener comes from Setup.json at start and no Save writes
    // it: shown read-only, so that nothing typed there looks saved.
    {.name = "EditGateAddr", .kind = K::Edit, .parent = "GroupBoxGate", .caption = "绑定地址:",
     .field = SettingField<&G::sGateAddr>("sGateAddr"), .enabled = false, .store = kTyped},
    {.name = "EditGatePort", .kind = K::Edit, .parent = "GroupBoxGate", .caption = "网关端口:",
     .field = SettingField<&G::nGatePort>("nGatePort"), .enabled = false, .store = kTyped},
    {.name = "LabelGateStartUp", .kind = K::Label, .parent = "GroupBoxGate"},
    {.name = "GroupBoxIDS", .kind = K::Group, .parent = "NetWorkSheet", .caption = "登录服务器"},
    // The login and database servers too: the start reads them from
    // Setup.json only (the save writes them to !Setup.txt, which no start
    // reads back), so they are shown read-only as well.
    {.name = "EditIDSAddr", .kind = K::Edit, .parent = "GroupBoxIDS", .caption = "服务器地址:",
     .field = SettingField<&G::sIDSAddr>("sIDSAddr"), .enabled = false, .store = kTyped},
    {.name = "EditIDSPort", .kind = K::Edit, .parent = "GroupBoxIDS", .caption = "服务器端口:",
     .field = SettingField<&G::nIDSPort>("nIDSPort"), .enabled = false, .store = kTyped},
    {.name = "LabelIDSStartUp", .kind = K::Label, .parent = "GroupBoxIDS"},
    {.name = "GroupBoxDB", .kind = K::Group, .parent = "NetWorkSheet", .caption = "数据库服务器"},
    {.name = "EditDBAddr", .kind = K::Edit, .parent = "GroupBoxDB", .caption = "服务器地址:",
     .field = SettingField<&G::sDBAddr>("sDBAddr"), .enabled = false, .store = kTyped},
    {.name = "EditDBPort", .kind = K::Edit, .parent = "GroupBoxDB", .caption = "服务器端口:",
     .field = SettingField<&G::nDBPort>("nDBPort"), .enabled = false, .store = kTyped},
    {.name = "LabelDBStartUp", .kind = K::Label, .parent = "GroupBoxDB"},
    // The game-log link the server opens is the one of Setup.json's
    // "Logger-Service" (shown here), and no link to a main game server
    // exists: the keys this page once wrote to !Setup.txt are read by
    // nothing, so nothing here is editable either.
    {.name = "GroupBoxLog", .kind = K::Group, .parent = "NetWorkSheet", .caption = "日志服务器"},
    {.name = "EditLogServerAddr", .kind = K::Edit, .parent = "GroupBoxLog", .caption = "服务器地址:",
     .field = SettingField<&G::sLogDBIpAddr>("sLogDBIpAddr"), .enabled = false, .store = TParamStore::None},
    {.name = "EditLogServerPort", .kind = K::Edit, .parent = "GroupBoxLog", .caption = "服务器端口:",
     .field = SettingField<&G::nLogDBPort>("nLogDBPort"), .enabled = false, .store = TParamStore::None},
    {.name = "LabelLogStartUp", .kind = K::Label, .parent = "GroupBoxLog"},
    {.name = "GroupBoxMsgSrv", .kind = K::Group, .parent = "NetWorkSheet", .caption = "游戏主服务器"},
    {.name = "EditMsgSrvAddr", .kind = K::Edit, .parent = "GroupBoxMsgSrv", .caption = "服务器地址:",
     .field = SettingField<&G::sMsgSrvAddr>("sMsgSrvAddr"), .enabled = false, .store = TParamStore::None},
    {.name = "EditMsgSrvPort", .kind = K::Edit, .parent = "GroupBoxMsgSrv", .caption = "服务器端口:",
     .field = SettingField<&G::nMsgSrvPort>("nMsgSrvPort"), .enabled = false, .store = TParamStore::None},
    {.name = "LabelMsgSrvUnused", .kind = K::Label, .parent = "GroupBoxMsgSrv"},
};

constexpr TParamControl kGeneralGame[] = {
    {.name = "GroupBoxGameBase", .kind = K::Group, .parent = "ServerInfoSheet", .caption = "基本参数"},
    {.name = "EditGameName", .kind = K::Edit, .parent = "GroupBoxGameBase", .caption = "游戏名称:",
     .field = SettingField<&G::sServerName>("sServerName"), .store = kTyped},
    // The start reads the name from Setup.json, then from !Setup.txt, whose
    // name (the one this box saves) is the one in force.
    {.name = "LabelGameNameSaved", .kind = K::Label, .parent = "GroupBoxGameBase"},
    {.name = "EditServerIndex", .kind = K::Edit, .parent = "GroupBoxGameBase", .caption = "服务器号:",
     .store = kTyped, .fill = false},
    {.name = "EditServerNumber", .kind = K::Edit, .parent = "GroupBoxGameBase", .caption = "服务器数:",
     .field = SettingField<&G::nServerNumber>("nServerNumber"), .store = kTyped},
    {.name = "CheckBoxServiceMode", .kind = K::Check, .parent = "GroupBoxGameBase", .caption = "免费模式",
     .field = SettingField<&G::boServiceMode>("boServiceMode"), .visible = false, .store = kTyped},
    {.name = "GroupBoxTest", .kind = K::Group, .parent = "ServerInfoSheet", .caption = "测试模式", .visible = false},
    {.name = "CheckBoxTestServer", .kind = K::Check, .parent = "GroupBoxTest", .caption = "测试模式",
     .field = SettingField<&G::boTestServer>("boTestServer"), .store = kTyped},
    {.name = "EditTestLevel", .kind = K::Edit, .parent = "GroupBoxTest", .caption = "开始等级:",
     .field = SettingField<&G::nTestLevel>("nTestLevel"), .store = kTyped},
    {.name = "EditTestGold", .kind = K::Edit, .parent = "GroupBoxTest", .caption = "开始金币:",
     .field = SettingField<&G::nTestGold>("nTestGold"), .store = kTyped},
    {.name = "EditTestUserLimit", .kind = K::Edit, .parent = "GroupBoxTest", .caption = "测试人数:",
     .field = SettingField<&G::nTestUserLimit>("nTestUserLimit"), .store = kTyped},
    {.name = "GroupBoxUserFull", .kind = K::Group, .parent = "ServerInfoSheet", .caption = "最高上线人数",
     .visible = false},
    {.name = "EditUserFull", .kind = K::Edit, .parent = "GroupBoxUserFull", .caption = "上限人数:",
     .field = SettingField<&G::nUserFull>("nUserFull"), .store = kTyped},
    {.name = "GroupBoxDBName", .kind = K::Group, .parent = "ServerInfoSheet", .caption = "游戏数据源名称"},
    {.name = "EditDBName", .kind = K::Edit, .parent = "GroupBoxDBName", .caption = "数据库名:", .store = kTyped,
     .fill = false},
};

// The directory page, in the order of its checks.
struct TGeneralDir {
  const char* edit;
  const char* caption;
  std::string G::*field;
  const char* fieldName;
  const char* error;
  bool file;
};
constexpr TGeneralDir kGeneralDirs[] = {
    {"EditGuildDir", "行会目录:", &G::sGuildDir, "sGuildDir", "行会目录设置错误！！！", false},
    {"EditGuildFile", "行会文件:", &G::sGuildFile, "sGuildFile", "行会文件设置错误！！！", true},
    {"EditVentureDir", "Venture:", &G::sVentureDir, "sVentureDir", "Venture目录设置错误！！！", false},
    {"EditConLogDir", "登录日志:", &G::sConLogDir, "sConLogDir", "登录日志目录设置错误！！！", false},
    {"EditCastleDir", "城堡目录:", &G::sCastleDir, "sCastleDir", "城堡目录设置错误！！！", false},
    {"EditEnvirDir", "配置目录:", &G::sEnvirDir, "sEnvirDir", "配置目录设置错误！！！", false},
    {"EditMapDir", "地图目录:", &G::sMapDir, "sMapDir", "地图目录设置错误！！！", false},
    {"EditNoticeDir", "公告目录:", &G::sNoticeDir, "sNoticeDir", "公告目录设置错误！！！", false},
    {"EditPlugDir", "功能插件:", &G::sPlugDir, "sPlugDir", "插件目录设置错误！！！", false},
};
constexpr TParamControl kGeneralShare[] = {
    {.name = "EditGuildDir", .kind = K::Edit, .parent = "ShareSheet", .caption = "行会目录:",
     .field = SettingField<&G::sGuildDir>("sGuildDir"), .store = kTyped},
    {.name = "EditGuildFile", .kind = K::Edit, .parent = "ShareSheet", .caption = "行会文件:",
     .field = SettingField<&G::sGuildFile>("sGuildFile"), .store = kTyped},
    {.name = "EditConLogDir", .kind = K::Edit, .parent = "ShareSheet", .caption = "登录日志:",
     .field = SettingField<&G::sConLogDir>("sConLogDir"), .store = kTyped},
    {.name = "EditCastleDir", .kind = K::Edit, .parent = "ShareSheet", .caption = "城堡目录:",
     .field = SettingField<&G::sCastleDir>("sCastleDir"), .store = kTyped},
    {.name = "EditEnvirDir", .kind = K::Edit, .parent = "ShareSheet", .caption = "配置目录:",
     .field = SettingField<&G::sEnvirDir>("sEnvirDir"), .store = kTyped},
    {.name = "EditMapDir", .kind = K::Edit, .parent = "ShareSheet", .caption = "地图目录:",
     .field = SettingField<&G::sMapDir>("sMapDir"), .store = kTyped},
    {.name = "EditNoticeDir", .kind = K::Edit, .parent = "ShareSheet", .caption = "公告目录:",
     .field = SettingField<&G::sNoticeDir>("sNoticeDir"), .store = kTyped},
    {.name = "EditPlugDir", .kind = K::Edit, .parent = "ShareSheet", .caption = "功能插件:",
     .field = SettingField<&G::sPlugDir>("sPlugDir"), .store = kTyped},
    {.name = "EditVentureDir", .kind = K::Edit, .parent = "ShareSheet", .caption = "Venture:",
     .field = SettingField<&G::sVentureDir>("sVentureDir"), .store = kTyped},
};

constexpr TParamControl kGeneralLook[] = {
    {.name = "GroupBoxHint", .kind = K::Group, .parent = "TabSheet1", .caption = "弹出说明颜色"},
    {.name = "ColorBoxHint", .kind = K::Combo, .parent = "GroupBoxHint", .store = TParamStore::None,
     .fill = false, .items = kGeneralHintColours},
    // No Save keeps it: the note says so beside the box.
    {.name = "LabelHintNotSaved", .kind = K::Label, .parent = "GroupBoxHint",
     .caption = "立即生效, 不会保存 (服务器重新启动后恢复默认颜色)"},
    {.name = "LabelGeneralNote", .kind = K::Label, .caption = "调整的参数在保存后生效,部份参数必须重启程序才会生效"},
};

// The network page's Save has nothing to write (every box there is shown
// only): left out of the marks and greyed for good.
constexpr TParamSaveButton kGeneralSaves[] = {{"ButtonNetWorkSave", "NetWorkSheet", "保存(&S)", false},
                                              {"ButtonServerInfoSave", "ServerInfoSheet"},
                                              {"ButtonShareDirSave", "ShareSheet"}};

// A value a Save reads: the trimmed text, refused when it still holds a
// control character or line break.
bool GeneralPlain(const std::string& text) { return !HasControlChar(text); }

bool GeneralIsDir(const std::string& text) {
  if (text.empty() || (text.back() != '\\' && text.back() != '/')) return false;
  std::error_code ec;
  return std::filesystem::is_directory(ProgramPath(text), ec);
}
bool GeneralIsFile(const std::string& text) {
  if (text.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(ProgramPath(text), ec);
}

class TGeneralConfigForm final : public TParamForm {
 public:
  TGeneralConfigForm() : TParamForm("general", "基本设置") {
    AddPages("PageControl", "", kGeneralPages, true, true);
    AddControls(kGeneralNet);
    AddControls(kGeneralGame);
    AddControls(kGeneralShare);
    AddControls(kGeneralLook);
    AddSaveButtons(kGeneralSaves);
    Form().SetEnabled("ButtonNetWorkSave", false);
    Form().At("EditServerIndex").text = "0";
    Form().At("LabelGateStartUp").caption = GeneralStartUpSet("Iocp-Service");
    Form().At("LabelIDSStartUp").caption = GeneralStartUpSet("Ssid-Service");
    Form().At("LabelDBStartUp").caption = GeneralStartUpSet("DGate-Service");
    Form().At("LabelLogStartUp").caption = GeneralStartUpSet("Logger-Service");
    Form().At("LabelMsgSrvUnused").caption =
        "来自 " + ProgramPath("!Setup.txt").string() + " 的 [Server] MsgSrvAddr, MsgSrvPort; 本服务器不使用";
    Form().At("LabelGameNameSaved").caption = GeneralNameSaved();
    // A Save that passed leaves the whole form clean.
    for (const TParamSaveButton& b : kGeneralSaves)
      Form().At(b.button).onClick = [this, name = std::string(b.button)] {
        if (Save(name)) uModValue();
      };
    SetEnabler("CheckBoxTestServer", [this] {
      const bool on = Form().At("CheckBoxTestServer").value != 0;
      for (const char* e : {"EditTestLevel", "EditTestGold", "EditTestUserLimit"}) Form().SetEnabled(e, on);
    });
    // The hint colour: in force at once (filling too), never saved or marked.
    AddFillStep([this] { Form().SetValue("ColorBoxHint", g_GeneralHintColour.load()); });
    SetEnabler("ColorBoxHint", [this] {
      const std::int64_t v = Form().At("ColorBoxHint").value;
      if (v >= 0) g_GeneralHintColour = static_cast<std::int32_t>(v);
    });
    SetSaveStep("ButtonServerInfoSave", [this](TSaveCopies& copies) { return SaveGame(copies); });
    SetSaveStep("ButtonShareDirSave", [this](TSaveCopies& copies) { return SaveShare(copies); });
  }

 private:
  std::string Text(const char* edit) { return std::string(TrimCtl(Form().At(edit).text)); }
  // A number as typed; -1 for a text that is not one.
  std::int64_t Number(const char* edit) {
    const std::string t = Text(edit);
    const auto n = ParseInt64(t);
    return n ? *n : -1;
  }
  // A failed check: its message, the focus on a shown control (a hidden
  // one cannot take it: the focus stays).
  bool Refused(const char* text, const char* edit) {
    Refuse(text, Form().Usable(edit) ? edit : "");
    return false;
  }

  bool SaveGame(TSaveCopies& copies) {
    const std::string name = Text("EditGameName");
    if (name.empty() || !GeneralPlain(name)) return Refused("游戏名称设置错误！！！", "EditGameName");
    const std::int64_t index = Number("EditServerIndex");
    if (index < 0 || index > 255) return Refused("服务器号设置错误！！！", "EditServerIndex");
    struct TNum {
      const char* edit;
      std::int64_t max;
      const char* error;
      std::int32_t G::*field;
    };
    static constexpr TNum kNums[] = {
        {"EditServerNumber", 255, "服务器数设置错误！！！", &G::nServerNumber},
        {"EditTestLevel", 65535, "开始等级设置错误！！！", &G::nTestLevel},
        {"EditTestGold", 1073741823, "开始金币设置错误！！！", &G::nTestGold},
        {"EditTestUserLimit", 10000, "测试人数设置错误！！！", &G::nTestUserLimit},
        {"EditUserFull", 10000, "上限人数设置错误！！！", &G::nUserFull},
    };
    std::int64_t values[std::size(kNums)];
    for (std::size_t i = 0; i < std::size(kNums); ++i) {
      values[i] = Number(kNums[i].edit);
      if (values[i] < 0 || values[i] > kNums[i].max) return Refused(kNums[i].error, kNums[i].edit);
    }
    const bool service = Form().At("CheckBoxServiceMode").value != 0;
    const bool test = Form().At("CheckBoxTestServer").value != 0;
    copies.push_back([name, service, test](G& c) {
      c.sServerName = name;
      c.boServiceMode = service;  // in force; the group does not write it
      c.boTestServer = test;
    });
    for (std::size_t i = 0; i < std::size(kNums); ++i)
      copies.push_back([f = kNums[i].field, v = values[i]](G& c) { c.*f = static_cast<std::int32_t>(v); });
    return true;
  }

  bool SaveShare(TSaveCopies& copies) {
    for (const TGeneralDir& d : kGeneralDirs) {
      const std::string path = Text(d.edit);
      if (!GeneralPlain(path) || !(d.file ? GeneralIsFile(path) : GeneralIsDir(path))) return Refused(d.error, d.edit);
      copies.push_back([f = d.field, path](G& c) { c.*f = path; });
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<IAdminForm> MakeGeneralConfigForm() { return std::make_unique<TGeneralConfigForm>(); }

std::string AdminHintColourCss() {
  std::int32_t i = g_GeneralHintColour.load();
  if (i < 0 || i >= static_cast<std::int32_t>(std::size(kGeneralHintColourRgb))) i = kGeneralHintColourIndex;
  char css[8];
  std::snprintf(css, sizeof css, "#%06x", static_cast<unsigned>(kGeneralHintColourRgb[i]));
  return css;
}

}  // namespace quarn
