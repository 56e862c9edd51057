// The administrator and user-command list files: parsing, saving and the
// round trip through the user engine.
#include <gtest/gtest.h>

#include "KuafuPlayerDouble.h"
#include "engine/loaders/UserLists.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/UserEngine.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/StringLists.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

struct NoPlayers : IPlayObjectFactory {
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo&) override { return nullptr; }
  void FreePlayer(IEnginePlayer*) override {}
  IEnginePlayer* FromPlayObject(TPlayObject*) override { return nullptr; }
};

struct AdminCase {
  const char* line;
  bool kept;
  int lv;
  const char* name;
  const char* ip;
};

TEST(AdminList, LinesParse) {
  const std::string longName(60, 'n');
  const AdminCase cases[] = {
      {"*/Boss/10.0.0.1", true, 10, "Boss", "10.0.0.1"},
      {"9 Helper", true, 1, "Helper", ""},
      {"1", true, 9, "", ""},
      {"5\tGM\\127.0.0.1\textra", true, 5, "GM", "127.0.0.1"},
      {"* \"Big Boss\" 1.2.3.4", true, 10, "Big Boss", "1.2.3.4"},
      {"0 Zero", false, 0, "", ""},
      {"a Letter", false, 0, "", ""},
      {" * Blank", false, 0, "", ""},
      {";* Comment", false, 0, "", ""},
      {"", false, 0, "", ""},
      {"* x 123.123.123.1234567", true, 10, "x", "123.123.123.123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TAdminInfo a;
    ASSERT_EQ(ParseAdminLine(c.line, a), c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(a.nLv, c.lv);
    EXPECT_EQ(a.sChrName, c.name);
    EXPECT_EQ(a.sIPaddr, c.ip);
  }
  TAdminInfo a;
  ASSERT_TRUE(ParseAdminLine("* " + longName, a));
  EXPECT_EQ(a.sChrName, std::string(50, 'n'));
  // A cut never splits a character: 26 two-byte characters give 25 (50 GBK bytes).
  std::string wide;
  for (int i = 0; i < 26; ++i) wide += "王";
  ASSERT_TRUE(ParseAdminLine("* " + wide, a));
  EXPECT_EQ(GbkLength(a.sChrName), 50u);
}

TEST(AdminList, MarksAndLevels) {
  for (int lv = 1; lv <= 10; ++lv) EXPECT_EQ(AdminLevelOfMark(AdminMarkOfLevel(lv)), lv);
  EXPECT_EQ(AdminMarkOfLevel(0), 0);
  EXPECT_EQ(AdminMarkOfLevel(11), 0);
}

TEST(AdminList, SaveAndLoadRoundTripNamesWithBlanks) {
  test::TempDir dir;
  NoPlayers factory;
  test::UserGateDouble gate;
  TUserEngine engine(&factory, &gate);
  EXPECT_EQ(LoadAdminList(dir.path().string(), engine), 0);  // missing file: nothing changes

  std::vector<TAdminInfo> list = {
      {10, "Big Boss", "10.0.0.1"}, {1, "Plain", ""},     {9, "", "1.2.3.4"},
      {5, "a/b\\c", "127.0.0.1"},   {3, "Tab\tName", ""},  {7, "王五", "192.168.100.200"},
      {10, "Plain", "8.8.8.8"},  // listed twice: both kept, first wins at log-on
  };
  engine.SetAdminList(list);
  EXPECT_EQ(SaveAdminList(dir.path().string(), engine), 1);
  // GBK with CR LF for a new file.
  std::string bytes = dir.Read("AdminList.txt");
  EXPECT_NE(bytes.find(Utf8ToGbk("王五")), std::string::npos);
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);

  engine.SetAdminList({});
  ASSERT_EQ(LoadAdminList(dir.path().string(), engine), 1);
  std::vector<TAdminInfo> back = engine.GetAdminList();
  ASSERT_EQ(back.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].nLv, list[i].nLv);
    EXPECT_EQ(back[i].sChrName, list[i].sChrName);
    EXPECT_EQ(back[i].sIPaddr, list[i].sIPaddr);
  }
  std::string ip;
  std::uint8_t perm = 0;
  EXPECT_TRUE(engine.GetHumPermission("big boss", ip, perm));
  EXPECT_EQ(perm, 10);
  EXPECT_FALSE(engine.GetHumPermission("Big", ip, perm));  // the blank no longer cuts the name
  EXPECT_TRUE(engine.GetHumPermission("plain", ip, perm));
  EXPECT_EQ(perm, 1);
}

// A save keeps the file's comment and blank lines where they stood: the
// records take the old records' places, a deleted one leaves, a new one
// goes to the end.
TEST(AdminList, SaveKeepsTheCommentLines) {
  test::TempDir dir;
  NoPlayers factory;
  test::UserGateDouble gate;
  TUserEngine engine(&factory, &gate);
  dir.Write("AdminList.txt", ";GM list: mark, tab, name\r\n;* is level 10\r\n*\tBoss\r\n\r\n;helpers\r\n5\tHelper\r\n");
  ASSERT_EQ(LoadAdminList(dir.path().string(), engine), 1);
  auto list = engine.GetAdminList();
  ASSERT_EQ(list.size(), 2u);
  list.erase(list.begin());
  list.push_back({3, "Newbie", ""});
  engine.SetAdminList(list);
  EXPECT_EQ(SaveAdminList(dir.path().string(), engine), 1);
  EXPECT_EQ(dir.Read("AdminList.txt"),
            ";GM list: mark, tab, name\r\n;* is level 10\r\n5\tHelper\t\r\n\r\n;helpers\r\n7\tNewbie\t\r\n");
}

TEST(AdminList, BadLevelIsNotSavedAndUtf8FileStaysUtf8) {
  test::TempDir dir;
  NoPlayers factory;
  test::UserGateDouble gate;
  TUserEngine engine(&factory, &gate);
  dir.Write("AdminList.txt", "\xEF\xBB\xBF* 管理员 1.1.1.1\r\n");
  ASSERT_EQ(LoadAdminList(dir.path().string(), engine), 1);
  auto list = engine.GetAdminList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].sChrName, "管理员");
  list.push_back({0, "NoRight", ""});  // would read back as level 9 if written as "10"
  engine.SetAdminList(list);
  EXPECT_EQ(SaveAdminList(dir.path().string(), engine), 1);
  std::string bytes = dir.Read("AdminList.txt");
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_EQ(bytes.find("NoRight"), std::string::npos);
}

TEST(UserCmdList, LinesLoadInOrderAndRoundTrip) {
  test::TempDir dir;
  TEngineRegistries reg;
  TLockedStringList& cmds = reg.GetUserCMDlst();
  cmds.Assign({"keep=1"});
  ReLoadUserCMD(dir.path().string(), cmds);  // missing file: list kept
  EXPECT_EQ(cmds.Lines(), std::vector<std::string>{"keep=1"});

  dir.Write("UserCmd.txt", Utf8ToGbk(
            "; comment\r\n"
            "Home 5\r\n"
            "home\t7 extra text\r\n"
            "Bad x\r\n"
            "Neg -1\r\n"
            "NoNumber\r\n"
            "\r\n"
            "Hex 0x10\r\n"
            "回城 3\r\n"));
  ReLoadUserCMD(dir.path().string(), cmds);
  const std::vector<std::string> want = {"Home=5", "home=7", "Hex=16", "回城=3"};
  EXPECT_EQ(cmds.Lines(), want);

  // The save writes the records in the file's own form, where the old
  // records were; the comments and the lines no command reads from stay.
  ASSERT_TRUE(SaveCmdList(dir.path().string(), cmds));
  EXPECT_EQ(dir.Read("UserCmd.txt"),
            Utf8ToGbk("; comment\r\nHome\t5\r\nhome\t7\r\nBad x\r\nNeg -1\r\nNoNumber\r\n\r\nHex\t16\r\n回城\t3\r\n"));
  cmds.Clear();
  ReLoadUserCMD(dir.path().string(), cmds);
  EXPECT_EQ(cmds.Lines(), want);
}

TEST(AdminList, LogonLevelHonoursTheListedAddress) {
  NoPlayers factory;
  test::UserGateDouble gate;
  TUserEngineSettings set;
  set.nStartPermission = 0x102;  // only the low byte counts
  TUserEngine engine(&factory, &gate, set);
  engine.SetAdminList({{10, "Boss", "10.0.0.1"}, {6, "Helper", ""}, {8, "boss", ""}});
  struct Case {
    const char* name;
    const char* ip;
    int level;
  };
  const Case cases[] = {
      {"Boss", "10.0.0.1", 10},   // the listed address
      {"BOSS", "10.0.0.1", 10},   // the name in another letter case
      {"Boss", "10.0.0.2", 2},    // another address: the start level (the later "boss" entry is not asked)
      {"Helper", "1.2.3.4", 6},   // no address listed: any
      {"Nobody", "10.0.0.1", 2},  // not listed
  };
  for (const Case& c : cases) EXPECT_EQ(engine.LogonPermission(c.name, c.ip), c.level) << c.name << " " << c.ip;
}

}  // namespace
}  // namespace quarn
