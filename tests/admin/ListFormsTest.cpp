// The list editors: the online message list (its file, log and history)
// and the server list editor (take-off items, administrators, user
// commands, client image files), on real lists in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "admin/lists/ListForms.h"
#include "engine/loaders/UserLists.h"
#include "engine/user/UserEngine.h"
#include "foundation/TextCoding.h"
#include "foundation/files/SideLists.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/wire/SixBitCoding.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}
void Press(IAdminForm& f, const std::string& button) {
  ASSERT_TRUE(f.Form().At(button).enabled) << button;
  auto click = f.Form().At(button).onClick;
  click();
}
const std::vector<std::string>& ListItems(IAdminForm& f, const std::string& name) { return f.Form().At(name).items; }
std::string LastError(IAdminForm& f) {
  return f.Form().Dialogs().empty() ? std::string() : f.Form().Dialogs().back().text;
}
std::string LastCaption(IAdminForm& f) {
  return f.Form().Dialogs().empty() ? std::string() : f.Form().Dialogs().back().caption;
}

// ---------------- online messages ----------------

class OnlineMsgFormTest : public ::testing::Test {
 protected:
  std::unique_ptr<IAdminForm> Open() {
    TOnlineMsgSeams s;
    s.listFile = [this] { return (dir / "MsgList.txt").string(); };
    s.msgPrefix = [] { return std::string("〖系统〗"); };
    auto f = MakeOnlineMsgForm(std::move(s));
    f->Open();
    return f;
  }
  test::TempDir dir;
};

TEST_F(OnlineMsgFormTest, MissingFileIsCreatedEmptyAndShowsOneBlankRow) {
  auto f = Open();
  EXPECT_TRUE(fs::exists(dir / "MsgList.txt"));
  EXPECT_EQ(ReadBytes(dir / "MsgList.txt"), "");
  EXPECT_EQ(ListItems(*f, "StringGrid"), std::vector<std::string>{""});
  // The empty row deletes nothing.
  f->Form().UserSelect("StringGrid", 0);
  Press(*f, "ButtonDelete");
  EXPECT_FALSE(f->Form().At("ButtonDelete").enabled);
  EXPECT_EQ(ReadBytes(dir / "MsgList.txt"), "");
}

TEST_F(OnlineMsgFormTest, AddAndDeleteRewriteTheFileAndTheLastMessageCanGo) {
  auto f = Open();
  f->Form().SetText("ComboBoxMsg", "   ");
  EXPECT_FALSE(f->Form().At("ButtonAdd").enabled);  // blanks only
  f->Form().SetText("ComboBoxMsg", "  服务器维护 ");
  f->BeginRequest("tester");
  Press(*f, "ButtonAdd");
  EXPECT_EQ(f->Said(), "已增加并保存到 MsgList.txt");  // the write is said
  EXPECT_FALSE(f->Form().At("ButtonAdd").enabled);
  EXPECT_EQ(f->Form().At("ComboBoxMsg").text, "  服务器维护 ");  // the input stays
  EXPECT_EQ(ReadBytes(dir / "MsgList.txt"), Utf8ToGbk("服务器维护") + "\r\n");
  f->Form().UserSelect("StringGrid", 0);
  f->BeginRequest("tester");
  Press(*f, "ButtonDelete");
  EXPECT_EQ(f->Said(), "已删除并保存到 MsgList.txt");
  EXPECT_EQ(ReadBytes(dir / "MsgList.txt"), "");
  EXPECT_EQ(ListItems(*f, "StringGrid"), std::vector<std::string>{""});
  // The input box let the deleted message go with it.
  EXPECT_EQ(f->Form().At("ComboBoxMsg").text, "");
}

// A double click on a preset message puts it into the input box; the one
// empty row of an empty list puts nothing there.
TEST_F(OnlineMsgFormTest, DoubleClickPutsThePresetIntoTheInputBox) {
  auto empty = Open();
  empty->Form().SetText("ComboBoxMsg", "typed");
  empty->Form().UserDblClick("StringGrid", 0);
  EXPECT_EQ(empty->Form().At("ComboBoxMsg").text, "typed");

  WriteBytes(dir / "MsgList.txt", Utf8ToGbk("甲") + "\r\n" + Utf8ToGbk("乙 二") + "\r\n");
  auto f = Open();
  f->Form().UserDblClick("StringGrid", 1);
  EXPECT_EQ(f->Form().At("ComboBoxMsg").text, "乙 二");
  EXPECT_TRUE(f->Form().At("ButtonAdd").enabled);  // as typed text would
  Press(*f, "ButtonSend");
  EXPECT_EQ(ListItems(*f, "MemoMsg"), std::vector<std::string>{"〖系统〗乙 二"});
  // A preset put into the box and deleted leaves the box empty; another
  // text typed there stays.
  f->Form().UserDblClick("StringGrid", 0);
  EXPECT_EQ(f->Form().At("ComboBoxMsg").text, "甲");
  Press(*f, "ButtonDelete");
  EXPECT_EQ(ListItems(*f, "StringGrid"), std::vector<std::string>{"乙 二"});
  EXPECT_EQ(f->Form().At("ComboBoxMsg").text, "");
  f->Form().SetText("ComboBoxMsg", "别的");
  f->Form().UserSelect("StringGrid", 0);
  Press(*f, "ButtonDelete");
  EXPECT_EQ(f->Form().At("ComboBoxMsg").text, "别的");
}

TEST_F(OnlineMsgFormTest, EncodingAndMarkAreKept) {
  struct Case {
    std::string bytes, expectAfterAdd;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {Utf8ToGbk("甲") + "\r\n", Utf8ToGbk("甲") + "\r\n" + Utf8ToGbk("乙") + "\r\n"},
      {bom + "甲\n", bom + "甲\r\n乙\r\n"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / "MsgList.txt", c.bytes);
    auto f = Open();
    EXPECT_EQ(ListItems(*f, "StringGrid"), std::vector<std::string>{"甲"});
    f->Form().SetText("ComboBoxMsg", "乙");
    Press(*f, "ButtonAdd");
    EXPECT_EQ(ReadBytes(dir / "MsgList.txt"), c.expectAfterAdd);
  }
}

TEST_F(OnlineMsgFormTest, SendLogsHistoryAndClearsAfterEightyLines) {
  auto f = Open();
  f->Form().SetText("ComboBoxMsg", "   ");
  Press(*f, "ButtonSend");
  EXPECT_TRUE(ListItems(*f, "MemoMsg").empty());
  EXPECT_EQ(f->Form().At("ComboBoxMsg").text, "");
  for (int i = 1; i <= 80; ++i) {
    f->Form().SetText("ComboBoxMsg", " m" + std::to_string(i));
    Press(*f, "ButtonSend");
  }
  ASSERT_EQ(ListItems(*f, "MemoMsg").size(), 80u);
  EXPECT_EQ(ListItems(*f, "MemoMsg")[0], "〖系统〗 m1");  // untrimmed
  EXPECT_EQ(ListItems(*f, "ComboBoxMsgHistory").size(), kMsgHistoryMax);
  EXPECT_EQ(ListItems(*f, "ComboBoxMsgHistory")[0], " m80");  // newest first
  f->Form().SetText("ComboBoxMsg", "m81");
  Press(*f, "ButtonSend");
  EXPECT_TRUE(ListItems(*f, "MemoMsg").empty());
  EXPECT_EQ(ReadBytes(dir / "MsgList.txt"), "");  // nothing sent is stored
}

// A list file that is there but cannot be read (here: beyond the size the
// text reader takes) shows an empty list; adding or deleting a message
// must not replace the file's messages by that list.
TEST_F(OnlineMsgFormTest, AnUnreadableListFileIsNeverRewritten) {
  const fs::path file = dir / "MsgList.txt";
  WriteBytes(file, "keep");
  fs::resize_file(file, kMaxTextFileBytes + 1);  // sparse: no disk used
  for (const char* button : {"ButtonAdd", "ButtonDelete"}) {
    auto f = Open();
    EXPECT_EQ(ListItems(*f, "StringGrid"), std::vector<std::string>{""});
    f->BeginRequest("tester");
    f->Form().SetText("ComboBoxMsg", "新消息");
    f->Form().UserSelect("StringGrid", 0);
    Press(*f, button);
    EXPECT_EQ(f->FailStatus(), 500) << button;
    EXPECT_EQ(fs::file_size(file), kMaxTextFileBytes + 1) << button;
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    EXPECT_EQ(std::string(head, 4), "keep") << button;
  }
}

TEST_F(OnlineMsgFormTest, ControlCharactersAreRefused) {
  auto f = Open();
  for (const char* bad : {"Long\tName", "two\nlines"}) {
    f->Form().ClearDialogs();
    f->Form().SetText("ComboBoxMsg", bad);
    Press(*f, "ButtonAdd");
    EXPECT_EQ(LastError(*f), kListTextControlChars);
    EXPECT_EQ(ReadBytes(dir / "MsgList.txt"), "");
  }
}

// ---------------- the server list editor ----------------

struct NoPlayers : IPlayObjectFactory {
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo&) override { return nullptr; }
  void FreePlayer(IEnginePlayer*) override {}
  IEnginePlayer* FromPlayObject(TPlayObject*) override { return nullptr; }
};

class ViewListFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oldWil = g_WilImageList;
    g_WilImageList = &wil;
  }
  void TearDown() override { g_WilImageList = m_oldWil; }

  std::unique_ptr<IAdminForm> Open() {
    TViewListSeams s;
    s.envirDir = [this] { return dir.path().string(); };
    s.sideLists = [this] { return &side; };
    s.users = [this] { return &engine; };
    s.userCmds = [this] { return &cmds; };
    s.wilImages = [this] { return &wil; };
    s.items = [this] { return items; };
    s.marks = marks;
    auto f = MakeViewListForm(std::move(s));
    f->Open();
    return f;
  }
  // Selects an item of the take-off page's source list by its name.
  static void PickItem(IAdminForm& f, const std::string& name, int nth = 0) {
    const auto& src = ListItems(f, "ListBoxitemList3");
    for (std::size_t i = 0; i < src.size(); ++i)
      if (src[i] == name && nth-- == 0) {
        f.Form().UserSelect("ListBoxitemList3", static_cast<std::int64_t>(i));
        return;
      }
    FAIL() << name;
  }
  void AddGm(IAdminForm& f, const std::string& name, std::int64_t lv, const std::string& ip) {
    f.Form().SetText("EditAdminName", name);
    f.Form().At("EditAdminPremission").value = lv;  // as typed, before the box's limits
    f.Form().SetText("EditAdminIPaddr", ip);
    Press(f, "ButtonAdminListAdd");
  }

  test::TempDir dir;
  TSideLists side{dir.path().string(), dir.path().string()};
  NoPlayers factory;
  TUserEngine engine{&factory, nullptr};
  TLockedStringList cmds;
  TLockedStringList wil;
  std::vector<std::pair<std::string, std::int32_t>> items = {
      {"木剑", 3}, {"  ", 9}, {"Long Name", 12}, {"Dup", 20}, {"Dup", 21}};
  TLockedStringList* m_oldWil = nullptr;
  std::shared_ptr<TLiveListMarks> marks = std::make_shared<TLiveListMarks>();
};

TEST_F(ViewListFormTest, TakeOffListAddsByIndexAndSavesTrimmedNames) {
  auto f = Open();
  EXPECT_EQ(ListItems(*f, "ListBoxitemList3"), (std::vector<std::string>{"Dup", "Dup", "Long Name", "木剑"}));
  EXPECT_FALSE(f->Form().At("ButtonDisableTakeOffSave").enabled);
  PickItem(*f, "Dup", 0);
  Press(*f, "ButtonDisableTakeOffAdd");
  PickItem(*f, "Dup", 1);  // same name, other index: added
  Press(*f, "ButtonDisableTakeOffAdd");
  Press(*f, "ButtonDisableTakeOffAdd");  // same index again: refused
  EXPECT_EQ(LastError(*f), "此物品已在列表中！！！");
  PickItem(*f, "Long Name");
  Press(*f, "ButtonDisableTakeOffAdd");
  EXPECT_EQ(ListItems(*f, "ListBoxDisableTakeOffList"), (std::vector<std::string>{"20  Dup", "21  Dup", "12  Long Name"}));
  EXPECT_TRUE(side.DisableTakeOffList().empty());  // nothing live before the save
  EXPECT_TRUE(f->Form().At("ButtonDisableTakeOffSave").enabled);
  f->BeginRequest("tester");
  Press(*f, "ButtonDisableTakeOffSave");
  EXPECT_EQ(f->Said(), "已保存到 DisableTakeOffList.txt (3 个物品, 已生效)");
  EXPECT_FALSE(f->Form().At("ButtonDisableTakeOffSave").enabled);
  const std::vector<std::pair<std::string, std::int32_t>> want = {{"Dup", 20}, {"Dup", 21}, {"Long Name", 12}};
  EXPECT_EQ(side.DisableTakeOffList(), want);
  EXPECT_TRUE(side.InDisableTakeOffList(12));
  EXPECT_EQ(ReadBytes(dir / "DisableTakeOffList.txt"), "Dup\t20\r\nDup\t21\r\nLong Name\t12\r\n");

  // A reopened form shows the saved list; delete all then save empties it.
  auto g = Open();
  EXPECT_EQ(ListItems(*g, "ListBoxDisableTakeOffList").size(), 3u);
  Press(*g, "ButtonDisableTakeOffDelAll");
  Press(*g, "ButtonDisableTakeOffSave");
  EXPECT_TRUE(side.DisableTakeOffList().empty());
}

TEST_F(ViewListFormTest, TakeOffSaveSplitsAtTheFirstSeparator) {
  auto f = Open();
  f->Form().At("ListBoxDisableTakeOffList").items = {"12  Long Name ", "7/Sword", "8,Axe", "9\tBow"};
  Press(*f, "ButtonDisableTakeOffAddAll");  // marks the form (and lists every item)
  f->Form().At("ListBoxDisableTakeOffList").items = {"12  Long Name ", "7/Sword", "8,Axe", "9\tBow"};
  Press(*f, "ButtonDisableTakeOffSave");
  const std::vector<std::pair<std::string, std::int32_t>> want = {
      {"Long Name", 12}, {"Sword", 7}, {"Axe", 8}, {"Bow", 9}};
  EXPECT_EQ(side.DisableTakeOffList(), want);
}

TEST_F(ViewListFormTest, AdminListIsLiveAndSaveOnlyWrites) {
  auto f = Open();
  AddGm(*f, " Hero ", 10, " 127.0.0.1 ");
  EXPECT_EQ(engine.LogonPermission("Hero", "127.0.0.1"), 10);  // live before the save
  EXPECT_FALSE(fs::exists(dir / "AdminList.txt"));
  EXPECT_EQ(ListItems(*f, "ListBoxAdminList"), std::vector<std::string>{"Hero - 10"});
  AddGm(*f, "HERO", 5, "");
  EXPECT_EQ(LastError(*f), "输入的角色名已经在GM列表中！！！");
  EXPECT_EQ(LastCaption(*f), "提示信息");
  AddGm(*f, "Other", 3, "");
  // A change may take a name that differs only in case.
  f->Form().UserSelect("ListBoxAdminList", 1);
  EXPECT_EQ(f->Form().At("EditAdminName").text, "Other");
  f->Form().SetText("EditAdminName", "hero");
  Press(*f, "ButtonAdminListChange");
  EXPECT_EQ(ListItems(*f, "ListBoxAdminList"), (std::vector<std::string>{"Hero - 10", "hero - 3"}));
  f->BeginRequest("tester");
  Press(*f, "ButtonAdminListSave");
  EXPECT_EQ(f->Said(), "已保存到 AdminList.txt");
  EXPECT_FALSE(f->Form().At("ButtonAdminListSave").enabled);
  // Round trip keeps the address.
  engine.SetAdminList({});
  ASSERT_EQ(LoadAdminList(dir.path().string(), engine), 1);
  auto list = engine.GetAdminList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].sChrName, "Hero");
  EXPECT_EQ(list[0].sIPaddr, "127.0.0.1");
  EXPECT_EQ(list[0].nLv, 10);
}

TEST_F(ViewListFormTest, AdminInputIsCheckedAndCut) {
  auto f = Open();
  struct Bad {
    const char* name;
    std::int64_t lv;
    const char* ip;
    const char* error;
    const char* caption;
  };
  const Bad bad[] = {{"Hero", 0, "", "输入不正确！！！", "提示信息"},
                     {"Hero", 11, "", "输入不正确！！！", "提示信息"},
                     {"   ", 5, "", "输入不正确！！！", "提示信息"},
                     {"Long\tName", 5, "", kListTextControlChars, "错误信息"},
                     {"Hero", 5, "1.2\n3", kListTextControlChars, "错误信息"}};
  for (const Bad& b : bad) {
    f->Form().ClearDialogs();
    AddGm(*f, b.name, b.lv, b.ip);
    EXPECT_EQ(LastError(*f), b.error) << b.name << " " << b.lv;
    EXPECT_EQ(LastCaption(*f), b.caption) << b.name << " " << b.lv;
    EXPECT_TRUE(engine.GetAdminList().empty());
  }
  AddGm(*f, std::string(60, 'n'), 1, "123.123.123.123.999");
  ASSERT_EQ(engine.GetAdminList().size(), 1u);
  EXPECT_EQ(engine.GetAdminList()[0].sChrName, std::string(kAdminNameChars, 'n'));
  EXPECT_EQ(engine.GetAdminList()[0].sIPaddr, "123.123.123.123");
}

TEST_F(ViewListFormTest, UserCommandsRefuseUsedNamesAndNumbers) {
  cmds.Assign({"Move=1", "Fly=2"});
  auto f = Open();
  struct Case {
    const char* name;
    std::int64_t no;
    bool added;
    const char* told;  // "caption:text" of the message, "" for none
  };
  const std::string used = "提示信息:输入的命令名称或者编号已存在列表！！！";
  const Case cases[] = {{"Jump", 2, false, used.c_str()},  // number in use, whatever the name
                        {"MOVE", 9, false, used.c_str()},  // name in use, case ignored
                        {"  ", 9, false, ""},
                        {"Jump", 3, true, ""}};
  for (const Case& c : cases) {
    f->Form().ClearDialogs();
    f->Form().SetText("EditCmdName", c.name);
    f->Form().At("SECMDNO").value = c.no;
    Press(*f, "BtCMDAppend");
    EXPECT_EQ(cmds.Count(), c.added ? 3u : 2u) << c.name;
    EXPECT_EQ(LastError(*f).empty() ? "" : LastCaption(*f) + ":" + LastError(*f), c.told) << c.name;
  }
  f->Form().SetText("EditCmdName", "Zero");
  f->Form().At("SECMDNO").value = 0;
  Press(*f, "BtCMDAppend");
  EXPECT_EQ(cmds.Count(), 3u);
  EXPECT_TRUE(f->Form().Dialogs().empty());  // a number of 0 does nothing
  EXPECT_EQ(cmds.Lines().back(), "Jump=3");
  f->Form().UserSelect("ListBoxUserCMD", 0);
  EXPECT_EQ(f->Form().At("SECMDNO").value, 1);
  Press(*f, "BTCmdDelete");
  EXPECT_EQ(cmds.Lines(), (std::vector<std::string>{"Fly=2", "Jump=3"}));
  f->BeginRequest("tester");
  Press(*f, "ButtonCmdSave");
  EXPECT_EQ(f->Said(), "已保存到 UserCmd.txt");
  EXPECT_FALSE(fs::is_empty(dir / "UserCmd.txt"));
}

// Every edit and save of the lists says what it did: in force at once or
// at the Save, and which file the Save wrote.
TEST_F(ViewListFormTest, EveryAddDeleteAndSaveSaysWhatItDid) {
  auto f = Open();
  const auto said = [&](const std::string& button) {
    f->BeginRequest("tester");
    Press(*f, button);
    return f->Said();
  };
  PickItem(*f, "木剑");
  EXPECT_EQ(said("ButtonDisableTakeOffAdd"), "已增加 木剑 (保存后生效)");
  f->Form().UserSelect("ListBoxDisableTakeOffList", 0);
  EXPECT_EQ(said("ButtonDisableTakeOffDel"), "已删除 木剑 (保存后生效)");
  EXPECT_EQ(said("ButtonDisableTakeOffAddAll"), "已增加全部 4 个物品 (保存后生效)");
  EXPECT_EQ(said("ButtonDisableTakeOffDelAll"), "已删除全部物品 (保存后生效)");
  f->Form().SetText("EditAdminName", "Hero");
  f->Form().SetValue("EditAdminPremission", 10);
  EXPECT_EQ(said("ButtonAdminListAdd"), "已增加管理员 Hero (已生效, 保存后写入 AdminList.txt)");
  f->Form().UserSelect("ListBoxAdminList", 0);
  f->Form().SetValue("EditAdminPremission", 9);
  EXPECT_EQ(said("ButtonAdminListChange"), "已修改管理员 Hero (已生效, 保存后写入 AdminList.txt)");
  f->Form().UserSelect("ListBoxAdminList", 0);
  EXPECT_EQ(said("ButtonAdminListDel"), "已删除管理员 Hero (已生效, 保存后写入 AdminList.txt)");
  f->Form().SetText("EditCmdName", "Fly");
  f->Form().SetValue("SECMDNO", 4);
  EXPECT_EQ(said("BtCMDAppend"), "已增加命令 Fly=4 (已生效, 保存后写入 UserCmd.txt)");
  f->Form().UserSelect("ListBoxUserCMD", 0);
  EXPECT_EQ(said("BTCmdDelete"), "已删除命令 Fly=4 (已生效, 保存后写入 UserCmd.txt)");
  f->Form().SetText("EditWilName", "New.wil");
  EXPECT_EQ(said("ButtonWilAdd"), "已增加 New.wil (保存后生效)");
  f->Form().UserSelect("ListBoxWilNameList", 0);
  EXPECT_EQ(said("ButtonWilDel"), "已删除 New.wil (保存后生效)");
  f->Form().SetText("EditWilName", "New.wil");
  Press(*f, "ButtonWilAdd");
  EXPECT_EQ(said("ButtonWilSave"), "已保存到 WilImageList.txt (已生效)");
}

// An edit is unsaved until its list's Save writes the file: the form says
// so (the page marks it, asks before it is left, the stop names it). The
// administrator list and the user commands are in force at each edit, so
// a new opening still shows them unsaved and the stop names them whether
// or not a form is open; the take-off and image lists wait in the form.
TEST_F(ViewListFormTest, EditsStayUnsavedUntilTheirListIsSaved) {
  const struct {
    const char* what;
    std::function<void(IAdminForm&)> edit;
    const char* save;
    bool inForce;
    const char* named;  // in the stop's log line
  } cases[] = {
      {"take-off", [this](IAdminForm& f) { PickItem(f, "木剑"); Press(f, "ButtonDisableTakeOffAdd"); },
       "ButtonDisableTakeOffSave", false, nullptr},
      {"administrators", [this](IAdminForm& f) { AddGm(f, "Hero", 10, ""); }, "ButtonAdminListSave", true,
       "管理员列表 (AdminList.txt) 的修改已生效, 但没有保存到文件 (服务器正在停止)"},
      {"user commands",
       [](IAdminForm& f) {
         f.Form().SetText("EditCmdName", "Fly");
         f.Form().SetValue("SECMDNO", 4);
         Press(f, "BtCMDAppend");
       },
       "ButtonCmdSave", true, "用户命令 (UserCmd.txt) 的修改已生效, 但没有保存到文件 (服务器正在停止)"},
      {"image files",
       [](IAdminForm& f) {
         f.Form().SetText("EditWilName", "New.wil");
         Press(f, "ButtonWilAdd");
       },
       "ButtonWilSave", false, nullptr},
  };
  for (const auto& c : cases) {
    auto f = Open();
    EXPECT_FALSE(f->Unsaved()) << c.what;
    c.edit(*f);
    EXPECT_TRUE(f->Unsaved()) << c.what;
    EXPECT_EQ(Open()->Unsaved(), c.inForce) << c.what;
    if (c.named) {
      test::CaptureLog log;
      LogUnsavedLists(*marks, "服务器正在停止");
      EXPECT_TRUE(log.Contains(c.named)) << c.what;
    }
    Press(*f, c.save);
    EXPECT_FALSE(f->Unsaved()) << c.what;
    EXPECT_FALSE(Open()->Unsaved()) << c.what;
  }
  test::CaptureLog log;
  LogUnsavedLists(*marks, "服务器正在停止");
  EXPECT_TRUE(log.Lines().empty());
}

// The list files are hand-edited: their comments and other lines no entry
// reads from stay where they are when an editor saves (the rule of every
// list editor, as of AdminList.txt).
TEST_F(ViewListFormTest, SavesKeepTheFilesCommentLines) {
  WriteBytes(dir / "UserCmd.txt", Utf8ToGbk("; 用户命令 (名称 编号)\r\nMove 1\r\n\r\n;说明\r\nFly 2\r\n"));
  WriteBytes(dir / "DisableTakeOffList.txt", Utf8ToGbk(";禁止取下\r\n木剑\t3\r\n"));
  ReLoadUserCMD(dir.path().string(), cmds);
  ASSERT_TRUE(side.LoadDisableTakeOffList());
  auto f = Open();
  f->Form().SetText("EditCmdName", "Jump");
  f->Form().SetValue("SECMDNO", 3);
  Press(*f, "BtCMDAppend");
  f->Form().UserSelect("ListBoxUserCMD", 0);
  Press(*f, "BTCmdDelete");  // Move goes
  Press(*f, "ButtonCmdSave");
  EXPECT_EQ(ReadBytes(dir / "UserCmd.txt"),
            Utf8ToGbk("; 用户命令 (名称 编号)") + "\r\nFly\t2\r\n\r\n" + Utf8ToGbk(";说明") + "\r\nJump\t3\r\n");
  PickItem(*f, "Long Name");
  Press(*f, "ButtonDisableTakeOffAdd");
  Press(*f, "ButtonDisableTakeOffSave");
  EXPECT_EQ(ReadBytes(dir / "DisableTakeOffList.txt"),
            Utf8ToGbk(";禁止取下") + "\r\n" + Utf8ToGbk("木剑") + "\t3\r\nLong Name\t12\r\n");
}

TEST_F(ViewListFormTest, WilOrderIsTheFileNumber) {
  wil.Assign({"Prguse.wil", "Items.wil", "Tiles.wil"});
  auto f = Open();
  EXPECT_EQ(f->Form().At("EditWilName").text, "Prguse.wil");  // the box's own first text
  f->Form().UserSelect("ListBoxWilNameList", 2);
  EXPECT_FALSE(f->Form().At("ButtonWilNameDown").enabled);
  Press(*f, "ButtonWilNameUP");
  EXPECT_EQ(f->Form().At("LabelFileIndex").caption, "Tiles.wil 编号:1");
  for (const char* bad : {"items.WIL", "", "A\tB"}) {
    f->Form().ClearDialogs();
    f->Form().SetText("EditWilName", bad);
    Press(*f, "ButtonWilAdd");
    EXPECT_FALSE(LastError(*f).empty()) << bad;
  }
  f->Form().SetText("EditWilName", " New.wil ");
  Press(*f, "ButtonWilAdd");
  EXPECT_EQ(wil.Count(), 3u);  // nothing live before the save
  Press(*f, "ButtonWilSave");
  EXPECT_EQ(wil.Lines(), (std::vector<std::string>{"Prguse.wil", "Tiles.wil", "Items.wil", "New.wil"}));
  EXPECT_EQ(ReadBytes(dir / "WilImageList.txt"), "Prguse.wil\r\nTiles.wil\r\nItems.wil\r\nNew.wil\r\n");
  // The clients' coded copy follows the saved order.
  EXPECT_EQ(WilImageText(), EncodeString("Prguse.wil|Tiles.wil|Items.wil|New.wil|"));
}

}  // namespace
}  // namespace quarn
