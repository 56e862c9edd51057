// The online message form "在线信息" (form "onlinemsg"): the preset
// messages of MsgList.txt (program folder), read at each opening, rewritten
// whole at each add and delete, and a log of what was sent while the form
// is open. Sending only logs: no message reaches the players from here.
#include <string>
#include <utility>
#include <vector>

#include "admin/lists/ListForms.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"

namespace quarn {

namespace {

class TOnlineMsgForm final : public IAdminForm {
 public:
  explicit TOnlineMsgForm(TOnlineMsgSeams seams) : IAdminForm("onlinemsg", "在线信息"), m_s(std::move(seams)) {
    Form().Add({.name = "MemoMsg", .kind = TCtlKind::List});
    Form().Add({.name = "Label1", .kind = TCtlKind::Label, .caption = "在线信息:"});
    TControl in{.name = "ComboBoxMsg", .kind = TCtlKind::Edit};
    in.onChange = [this] { InputChange(); };
    Form().Add(std::move(in));
    TControl hist{.name = "ComboBoxMsgHistory", .kind = TCtlKind::List};
    hist.value = -1;
    hist.onChange = [this] {
      const TControl& h = Form().At("ComboBoxMsgHistory");
      if (h.value >= 0 && h.value < static_cast<std::int64_t>(h.items.size()))
        Form().SetText("ComboBoxMsg", h.items[static_cast<std::size_t>(h.value)]);
    };
    Form().Add(std::move(hist));
    TControl add{.name = "ButtonAdd", .kind = TCtlKind::Button, .caption = "增加(&A)"};
    add.enabled = false;
    add.onClick = [this] { AddClick(); };
    Form().Add(std::move(add));
    TControl del{.name = "ButtonDelete", .kind = TCtlKind::Button, .caption = "删除(&D)"};
    del.enabled = false;
    del.onClick = [this] { DeleteClick(); };
    Form().Add(std::move(del));
    TControl send{.name = "ButtonSend", .kind = TCtlKind::Button, .caption = "发送(&S)"};
    send.onClick = [this] { SendClick(); };
    Form().Add(std::move(send));
    TControl grid{.name = "StringGrid", .kind = TCtlKind::List};
    grid.value = -1;
    grid.onChange = [this] { GridClick(); };
    grid.onDblClick = [this] { GridDblClick(); };
    Form().Add(std::move(grid));
  }

  void Open() override {
    m_path = m_s.listFile();
    m_list.clear();
    m_encoding = TTextEncoding::Gbk;
    const TTextLoad r = LoadTextLines(m_path, m_list, &m_encoding);
    m_readFailed = r == TTextLoad::Failed;
    if (r == TTextLoad::Missing) {
      m_list.clear();
      if (!SaveTextLines(m_path, m_list, m_encoding)) Fail(500, "在线消息: MsgList.txt 未能创建 (见错误日志)");
    } else if (r == TTextLoad::Failed) {
      m_list.clear();
    }
    ShowList();
    Form().At("MemoMsg").items.clear();
  }

  const std::vector<std::string>& List() const { return m_list; }

 private:
  void ShowList() {
    TControl& g = Form().At("StringGrid");
    g.items = m_list;
    if (g.items.empty()) g.items.emplace_back();  // an empty list shows one empty row
    if (g.value >= static_cast<std::int64_t>(g.items.size())) g.value = static_cast<std::int64_t>(g.items.size()) - 1;
    Form().MarkChanged(g.name);
  }
  // A list file that exists but could not be read is never rewritten: the
  // form shows an empty list, and a save would replace the messages in it.
  bool Unreadable() {
    if (m_readFailed) Fail(500, "在线消息: MsgList.txt 无法读取, 文件保持原样, 没有保存");
    return m_readFailed;
  }
  bool Save() {
    const bool ok = SaveTextLines(m_path, m_list, m_encoding);
    LogWrite("StringGrid", "", std::to_string(m_list.size()) + " messages", ok ? "saved" : "write failed");
    if (!ok) Fail(500, "在线消息: MsgList.txt 未能写入 (见错误日志)");
    return ok;
  }
  void InputChange() {
    TControl& h = Form().At("ComboBoxMsgHistory");
    if (h.items.size() > kMsgHistoryMax) h.items.resize(kMsgHistoryMax);
    Form().SetEnabled("ButtonAdd", !TrimBlanks(Form().At("ComboBoxMsg").text).empty());
  }
  void AddClick() {
    if (Unreadable()) return;
    const std::string text(TrimBlanks(Form().At("ComboBoxMsg").text));
    if (HasControlChars(Form().At("ComboBoxMsg").text)) return Form().ShowError(kListTextControlChars, "ComboBoxMsg");
    if (!text.empty()) m_list.push_back(text);
    ShowList();
    Form().SetEnabled("ButtonAdd", false);
    if (Save() && !text.empty()) Say("已增加并保存到 MsgList.txt");
  }
  void GridClick() { Form().SetEnabled("ButtonDelete", true); }
  // The preset message of the current row into the input box (the one
  // empty row of an empty list holds none).
  void GridDblClick() {
    const std::int64_t row = Form().At("StringGrid").value;
    if (row < 0 || row >= static_cast<std::int64_t>(m_list.size())) return;
    Form().SetText("ComboBoxMsg", m_list[static_cast<std::size_t>(row)]);
  }
  void DeleteClick() {
    if (Unreadable()) return;
    TControl& g = Form().At("StringGrid");
    // The one empty row of an empty list: nothing to delete. A list of one
    // message loses it like any other.
    if (m_list.empty() || g.value < 0 || g.value >= static_cast<std::int64_t>(m_list.size())) {
      Form().SetEnabled("ButtonDelete", false);
      return;
    }
    const std::string gone = m_list[static_cast<std::size_t>(g.value)];
    m_list.erase(m_list.begin() + g.value);
    ShowList();
    if (m_list.empty()) Form().SetEnabled("ButtonDelete", false);
    // The input box that holds the deleted message (put there by a double
    // click) lets it go with it.
    if (TrimBlanks(Form().At("ComboBoxMsg").text) == gone) {
      Form().SetText("ComboBoxMsg", "");
      Form().SetEnabled("ButtonAdd", false);
    }
    if (Save()) Say("已删除并保存到 MsgList.txt");
  }
  void SendClick() {
    const std::string input = Form().At("ComboBoxMsg").text;
    if (!TrimBlanks(input).empty()) {
      if (HasControlChars(input)) return Form().ShowError(kListTextControlChars, "ComboBoxMsg");
      TControl& h = Form().At("ComboBoxMsgHistory");
      h.items.insert(h.items.begin(), input);
      if (h.items.size() > kMsgHistoryMax) h.items.resize(kMsgHistoryMax);
      h.value = -1;
      Form().MarkChanged(h.name);
      TControl& log = Form().At("MemoMsg");
      log.items.push_back(m_s.msgPrefix() + input);
      if (log.items.size() > kMsgLogMaxLines) log.items.clear();
      Form().MarkChanged(log.name);
    }
    Form().SetText("ComboBoxMsg", "");
    Form().SetEnabled("ButtonAdd", false);
  }

  TOnlineMsgSeams m_s;
  std::string m_path;
  std::vector<std::string> m_list;
  TTextEncoding m_encoding = TTextEncoding::Gbk;
  bool m_readFailed = false;
};

}  // namespace

std::unique_ptr<IAdminForm> MakeOnlineMsgForm(TOnlineMsgSeams seams) {
  return std::make_unique<TOnlineMsgForm>(std::move(seams));
}

}  // namespace quarn
