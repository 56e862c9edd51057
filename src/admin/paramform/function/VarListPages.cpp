// The sub-pages "前端变量推送" (the script variables pushed to the client
// and the interval of their check) and "个人键值对申明" (the per-player
// key names loaded into a player's cache) of "其它设置". The pushed list
// is in force at each add or delete; the key names reach the settings only
// at the Save of "其它设置", which also writes their file.
#include <charconv>
#include <string>
#include <vector>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "admin/skill/SkillPageKit.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/FileUtil.h"
#include "foundation/files/TextLines.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

constexpr TParamControl kRedVar[] = {
    {.name = "lblRedVarHead", .kind = K::Label, .parent = "ts1",
     .caption = "推送到前端的变量，用于红点、气泡、自定义标题等："},
    {.name = "lstRedVar", .kind = K::List, .parent = "ts1", .store = TParamStore::None, .fill = false},
    {.name = "edtNewRedVar", .kind = K::Edit, .parent = "ts1", .caption = "新变量：", .store = TParamStore::None,
     .fill = false},
    {.name = "seRedVarCheckTime", .kind = K::Spin, .parent = "ts1", .caption = "变量检测间隔：",
     .field = SettingField<&G::nRedVarCheckTime>("nRedVarCheckTime"), .min = 1, .max = 999999},
    {.name = "lblRedVarSecs", .kind = K::Label, .parent = "ts1", .caption = "秒"},
    {.name = "lblRedVarNote", .kind = K::Label, .parent = "ts1",
     .caption = "变量填入格式；\n私人变量：$HUMAN(XXXX)\n全局变量：$GLOBAL(XXXX)\n行会变量：$GUILD(XXXX)\n"
                "个人标识：[3],[15]\n其他变量：\nN2, T1, U3, S6,B5,S$XXX,N$XXXX"},
};

constexpr TParamControl kHumCacheVar[] = {
    {.name = "ListHumCacheVar", .kind = K::List, .parent = "TabSheet3", .store = TParamStore::None, .fill = false},
    {.name = "edtHumCacheVar", .kind = K::Edit, .parent = "TabSheet3", .store = TParamStore::None, .fill = false},
    {.name = "lblHumCacheVarNote", .kind = K::Label, .parent = "TabSheet3",
     .caption = "只针对操作缓存键值对\n自定义变量：$HUMAN(xxxx)\n个人字符型：TXX\n临时字符型：SXX   S$XXX\n"
                "重置字符型：ZXX\n全局变量不需要填入其中\n因部分属性在个人登录前执行，\n"
                "所以需要填入所需的个人键值变量，避免变量丢失"},
};

// The largest identity number of the "[n]" form.
constexpr int kMaxRedVarIdent = 800;

std::string Joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : ",") + s;
  return out;
}

}  // namespace

// "[n]" with n a whole number 0..800 (leading zeros dropped); empty when
// the text is no such form.
std::string TFunctionConfigForm::RedVarIdent(std::string_view text) {
  if (text.empty() || text.front() != '[') return {};
  const auto close = text.find(']', 1);
  if (close == std::string_view::npos) return {};
  const std::string_view digits = text.substr(1, close - 1);
  if (digits.empty()) return {};
  for (char ch : digits)
    if (ch < '0' || ch > '9') return {};
  const auto first = digits.find_first_not_of('0');
  const std::string_view sig = first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
  if (sig.size() > 3) return {};
  int n = 0;
  std::from_chars(sig.data(), sig.data() + sig.size(), n);
  if (n > kMaxRedVarIdent) return {};
  return "[" + std::to_string(n) + "]";
}

void TFunctionConfigForm::PublishRedVars(const char* control) {
  const std::vector<std::string> list = Form().At("lstRedVar").items;
  const TGameConfig* cur = g_DataConfig.Get();
  const std::string old = cur ? Joined(cur->RedVarList) : std::string();
  const bool ok = g_DataConfig.Modify([&](TGameConfig& c) { c.RedVarList = list; });
  LogWrite(control, "RedVarList " + old, Joined(list), ok ? "in force" : "failed: no settings");
  if (!ok) Fail(500, "the settings could not be changed");
}

void TFunctionConfigForm::BuildVarListPages() {
  AddControls(kRedVar);
  AddButton("btnAddRedVar", "ts1", "添加变量", [this] {
    if (!boOpened()) return;
    TControl& edit = Form().At("edtNewRedVar");
    std::string entry(TrimBlanks(edit.text));
    if (entry.empty()) return;
    if (HasControlChar(entry)) {
      Fail(400, "a variable name cannot hold a control character or line break");
      return;
    }
    if (entry.front() == '[') {
      entry = RedVarIdent(entry);
      if (entry.empty()) return;  // refused silently: the edit keeps its text
    }
    TControl& list = Form().At("lstRedVar");
    bool known = false;
    for (const std::string& s : list.items) known = known || SameTextAscii(s, entry);
    if (!known) {
      list.items.push_back(entry);
      Form().MarkChanged("lstRedVar");
    }
    Form().SetText("edtNewRedVar", "");
    PublishRedVars("btnAddRedVar");
    ModValue("lstRedVar");
  });
  AddButton("btnDelRedVar", "ts1", "删除变量", [this] {
    if (!boOpened()) return;
    TControl& list = Form().At("lstRedVar");
    if (list.items.empty()) return;
    if (list.value >= 0 && list.value < static_cast<std::int64_t>(list.items.size())) {
      list.items.erase(list.items.begin() + list.value);
      list.value = -1;
      Form().MarkChanged("lstRedVar");
    }
    PublishRedVars("btnDelRedVar");
    ModValue("lstRedVar");
  });

  AddControls(kHumCacheVar);
  AddButton("btnHumVarAdd", "TabSheet3", "添加变量", [this] {
    if (!boOpened()) return;
    const std::string text = Form().At("edtHumCacheVar").text;
    if (text.empty()) return;
    if (HasControlChar(text)) {
      Fail(400, "a variable name cannot hold a control character or line break");
      return;
    }
    std::string upper = text;
    for (char& ch : upper)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    Form().At("ListHumCacheVar").items.push_back(upper);
    Form().MarkChanged("ListHumCacheVar");
    ModValue("ListHumCacheVar");
  });
  AddButton("btnHumVarDel", "TabSheet3", "删除变量", [this] {
    if (!boOpened()) return;
    TControl& list = Form().At("ListHumCacheVar");
    if (list.value < 0 || list.value >= static_cast<std::int64_t>(list.items.size())) return;
    list.items.erase(list.items.begin() + list.value);
    list.value = -1;
    Form().MarkChanged("ListHumCacheVar");
    ModValue("ListHumCacheVar");
  });

  HumCacheVarSave();
  AddFillStep([this] {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg) return;
    for (const char* name : {"lstRedVar", "ListHumCacheVar"}) {
      TControl& list = Form().At(name);
      list.items = std::string_view(name) == "lstRedVar" ? cfg->RedVarList : cfg->HumCacheVarList;
      list.value = -1;
      Form().MarkChanged(name);
    }
  });
}

// The Save of "其它设置" (its step in BuildOtherPages takes the key-name
// list box): once its groups (nOther first) are written, the key names'
// file is written too, so the list does not wait for the server's stop.
void TFunctionConfigForm::HumCacheVarSave() {
  Form().At("btnSaveOtherOpt").onClick = [this] {
    if (!Save("btnSaveOtherOpt")) return;
    const bool ok = g_DataConfig.SaveHumCacheVar();
    LogWrite("btnSaveOtherOpt", "", "HumCacheVar.txt", ok ? "written" : "failed: not written (see the error log)");
    if (!ok) Fail(500, "HumCacheVar.txt not written (see the error log)");
  };
}

}  // namespace quarn
