// The skill power table, the global settings table with its editor, and
// the message hints.
#include <gtest/gtest.h>

#include <fstream>

#include "ItemsTestSupport.h"
#include "foundation/IniDoc.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/DelayFree.h"
#include "items/client/ClientConfig.h"
#include "items/defs/ItemManager.h"
#include "items/globalset/GlobalSetEditor.h"
#include "items/globalset/GlobalSetMgr.h"
#include "items/hints/MsgHintMgr.h"
#include "items/skillpower/SkillPowerItem.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

using test::Cells;
using test::N;
using test::S;

// Fixture for the tables that are loaded from files. SetUp publishes three definitions, indexes 1
// to 3, and makes their manager the global one, so that a loader can turn a section name such as
// 屠龙 into index 1. A test then writes its own text or sheet file under the environment's folders,
// loads it into a local object and compares the lookups with the rows it wrote.
struct Tables : ::testing::Test {
  test::TItemsEnv env;
  TItemMagange mgr;
  void SetUp() override {
    CreateDelayFreeList();
    auto t = std::make_unique<TItemTables>();
    for (auto [idx, name] : {std::pair{1, "屠龙"}, {2, "魔杖"}, {3, "道袍"}}) {
      auto it = std::make_unique<TItem>();
      it->nIdx = idx;
      it->Name = name;
      t->m_ItemList.add(std::move(it));
    }
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
  }
  void TearDown() override {
    // The manager is a member of this fixture, so the global pointer is cleared before the fixture
    // is destroyed; otherwise it would dangle into the next test.
    SetItemManager(nullptr);
    DestroyDelayFreeList();
  }
  std::string SkillFile() const { return (env.Envir() / "SkillPowerItemList.txt").string(); }
  // INI files without a byte order mark are GBK.
  void WriteText(const std::string& path, const std::string& text) {
    // Binary mode keeps the \r\n of the test text as written on every platform. The temporary
    // stream closes at the end of the statement, so the file is complete before a load reads it.
    std::ofstream(path, std::ios::binary) << Utf8ToGbk(text);
  }
};

// Each key of the text stands for one loading rule, and the lookups below tell which were taken.
// Def12=1 comes after Defense12=-5 yet the answer stays -5, so the short key is passed over.
TEST_F(Tables, SkillPowerLoadRules) {
  test::CaptureLog log;
  TSkillPowerItem sp;
  EXPECT_EQ(sp.LoadFromFile(), -1);
  WriteText(SkillFile(),
            "[屠龙]\r\nAttack2999=7\r\nAttack3000=9\r\nAttack0=4\r\nDefense12=-5\r\nAxxxxx5=3\r\nDef12=1\r\n"
            "Attack13=x\r\n[没有]\r\nAttack1=1\r\n[魔杖]\r\nAttack1=0\r\n[屠龙]\r\nAttack5=1\r\n");
  // Two records: 屠龙 and 魔杖. 没有 names no published item, and the second 屠龙 section is not counted
  // again.
  EXPECT_EQ(sp.LoadFromFile(), 2);
  EXPECT_EQ(sp.GetItemSkillPower(1, 2999), 7);
  // 2999 is the last index that reads back; 3000 and 0 lie outside the range and answer 0 although
  // the file gives them values.
  EXPECT_EQ(sp.GetItemSkillPower(1, 3000), 0);
  EXPECT_EQ(sp.GetItemSkillPower(1, 0), 0);
  EXPECT_EQ(sp.GetItemDefSkillPower(1, 12), -5);
  // The 3 also shows that the repeated section changes nothing, as its Attack5=1 would have
  // replaced it.
  EXPECT_EQ(sp.GetItemSkillPower(1, 5), 3);  // any key of A and more than six characters
  EXPECT_EQ(sp.GetItemSkillPower(1, 13), 0);
  EXPECT_EQ(sp.GetItemSkillPower(2, 1), 0);
  TSkillPowerItemData wand;
  // A power of 0 looks the same as no record, so GetItem has to show that item 2 was kept with its
  // single zero value.
  EXPECT_TRUE(sp.GetItem(2, wand));
  EXPECT_TRUE(log.Contains("names item 1 again"));
}

// Edits a record, deletes another, saves, and loads the file into a second object, so that the
// checks see what was written and not what the first object remembers.
TEST_F(Tables, SkillPowerSaveReadsBackAsMemory) {
  WriteText(SkillFile(), "[屠龙]\r\nAttack5=10\r\nDefense6=4\r\n[魔杖]\r\nAttack1=3\r\n[别的]\r\nAttack9=9\r\n");
  TSkillPowerItem sp;
  ASSERT_EQ(sp.LoadFromFile(), 2);
  TSkillPowerItemData d;
  ASSERT_TRUE(sp.GetItem(1, d));
  d.Attack[5] = 0;      // lowered to nothing
  d.Defense[6] = -3;    // negative
  d.Attack[7] = 8;
  // The edits were made on the local d; UpdateItem is the step that hands them to the table before
  // the save.
  sp.UpdateItem(d);
  EXPECT_TRUE(sp.DelItem(2));
  EXPECT_TRUE(sp.GetItemDelect(2));
  EXPECT_EQ(sp.GetItemSkillPower(2, 1), 3);  // a deleted record answers until the next load
  // Item 3 has a definition but no skill power record, so there is nothing to delete.
  EXPECT_FALSE(sp.DelItem(3));
  ASSERT_TRUE(sp.SaveToFile());
  TSkillPowerItem again;
  // One record is left: 魔杖 was deleted, and the section 别的, though still in the file, names no
  // item.
  ASSERT_EQ(again.LoadFromFile(), 1);
  // The file held Attack5=10. Had the save merely skipped zero values, the old key would have
  // stayed and come back as 10.
  EXPECT_EQ(again.GetItemSkillPower(1, 5), 0);
  EXPECT_EQ(again.GetItemDefSkillPower(1, 6), -3);
  EXPECT_EQ(again.GetItemSkillPower(1, 7), 8);
  EXPECT_FALSE(again.GetItem(2, d));
  TIniDoc ini;
  ASSERT_TRUE(ini.LoadFile(SkillFile()));
  EXPECT_EQ(ini.ReadString("别的", "Attack9", ""), "9");  // sections of other items stay
  // AddItem on an existing record wipes it; a record without values saves "Attack1=0".
  EXPECT_TRUE(again.AddItem(1));
  ASSERT_TRUE(again.GetItem(1, d));
  EXPECT_EQ(d.sItemName, "");
  EXPECT_EQ(d.Defense[6], 0);
  // AddItem left the name empty. It is set again before the save, because the section is looked up
  // by this name below.
  d.sItemName = "屠龙";
  again.UpdateItem(d);
  ASSERT_TRUE(again.SaveToFile());
  ASSERT_TRUE(ini.LoadFile(SkillFile()));
  // The Defense6 and Attack7 keys of the earlier save are gone too, so a save replaces the keys of
  // a section instead of adding to them.
  EXPECT_EQ(ini.Keys("屠龙"), (std::vector<std::string>{"Attack1"}));
  EXPECT_FALSE(again.AddItem(0));
  std::vector<std::string> names;
  again.GetAllItemName(names);
  EXPECT_EQ(names, (std::vector<std::string>{"屠龙"}));
}

// ---- global settings ----

void WriteGlobalSet(const test::TItemsEnv& env) {
  // The second column, vartype, is the key of the lookups, not the id: rows 1 and 3 share vartype
  // 1. The row after the blank one has vartype 9, so a lookup of 9 shows whether reading went on
  // past the gap. Cells left out, such as p1 and p2, read as 0.
  test::WriteSheetFile(env.Data() / "cfg_globalset.xls",
                       {{S("//id"), S("vartype"), S("value"), S("p1"), S("p2"), S("ps"), S("desc"), S("flag")},
                        Cells({{0, N(1)}, {1, N(1)}, {2, N(45)}, {6, S("结婚等级")}, {7, N(0)}}),
                        Cells({{0, N(2)}, {1, N(2)}, {2, N(600000)}, {5, S("x")}, {7, N(0)}}),
                        Cells({{0, N(3)}, {1, N(1)}, {2, N(50)}, {6, S("后者")}, {7, N(1)}}),
                        {},
                        Cells({{0, N(4)}, {1, N(9)}, {2, N(1)}})});
}

TEST_F(Tables, GlobalSetLoadLookupsAndCopy) {
  TGlobalSetMgr gs;
  EXPECT_EQ(gs.LoadConfig(), -1);
  // With nothing loaded, the getters hand back the caller's default.
  EXPECT_EQ(gs.GetValueFromKey(1, 40), 40);
  EXPECT_EQ(gs.GetPSFromKey(17, "您与[%VAR%]婚姻破裂，各生欢喜！"), "您与[%VAR%]婚姻破裂，各生欢喜！");
  WriteGlobalSet(env);
  // The result counts the header too: one header and three rows make 4, while Count() below gives
  // the rows alone.
  EXPECT_EQ(gs.LoadConfig(), 4);
  EXPECT_EQ(gs.Count(), 3u);                 // the blank row ends the table
  EXPECT_EQ(gs.GetValueFromKey(1, 40), 50);  // the later row wins
  EXPECT_EQ(gs.GetValueFromKey(9, -1), -1);
  EXPECT_EQ(gs.GetPSFromKey(2, ""), "x");
  // GetData holds the rows whose flag is 1, here one of three.
  EXPECT_EQ(gs.GetData().size(), 1u);
  std::string digest = FileMd5Hex((env.Data() / "cfg_globalset.xls").string());
  EXPECT_EQ(g_ClientConfig.GetValue("cfg_globalset"), digest);
  // The client text carries every loaded row, including id 1 with its 45 that the lookup no longer
  // answers, but leaves out the desc and flag columns. Its Ver is the digest of the sheet file.
  EXPECT_EQ(g_ClientConfigValue.GetValue("cfg_globalset"),
            R"({"LableName":"cfg_globalset","Ver":")" + digest +
                R"(","Value":[{"id":1,"vartype":1,"value":45,"p1":0,"p2":0,"ps":""},)"
                R"({"id":2,"vartype":2,"value":600000,"p1":0,"p2":0,"ps":"x"},)"
                R"({"id":3,"vartype":1,"value":50,"p1":0,"p2":0,"ps":""}]})");
}

TEST_F(Tables, EditorSavesCheckedRows) {
  TGlobalSetMgr gs;
  WriteGlobalSet(env);
  ASSERT_EQ(gs.LoadConfig(), 4);
  TGlobalSetEditor ed(gs);
  auto grid = ed.LoadGrid();
  ASSERT_EQ(grid.size(), 1u);  // the flagged rows only
  // The grid columns are vartype, desc, value, p1, p2 and ps; the row's id 3 does not appear.
  EXPECT_EQ(grid[0], (std::vector<std::string>{"1", "后者", "50", "0", "0", ""}));
  // Nothing edited: nothing saved, no message.
  TGlobalSetEditResult r = ed.Save(grid);
  EXPECT_FALSE(r.changed);
  EXPECT_TRUE(r.message.empty());
  // A bad number changes nothing and says why.
  auto bad = grid;
  bad[0][2] = "12a";
  // This second row is well formed and changes the description, yet it must not be applied either:
  // one bad number stops the whole save.
  bad.push_back({"1", "新描述", "50", "0", "0", ""});
  r = ed.Save(bad);
  EXPECT_FALSE(r.changed);
  EXPECT_NE(r.message.find("参数值(Value)"), std::string::npos);
  EXPECT_EQ(gs.GetValueFromKey(1, 0), 50);
  // A row not flagged for editing is never changed by the grid.
  auto hidden = grid;
  hidden.push_back({"2", "", "1", "0", "0", "x"});
  hidden[0][2] = "66";
  hidden[0][5] = "文";
  // Taken before the save, to prove that the .bak file is the earlier sheet byte for byte.
  const std::string before = FileMd5Hex((env.Data() / "cfg_globalset.xls").string());
  r = ed.Save(hidden);
  EXPECT_TRUE(r.saved);
  // rfind from position 0 tests for a prefix, so the message may go on after the constant.
  EXPECT_EQ(r.message.rfind(kGlobalSetSaved, 0), 0u);
  EXPECT_EQ(gs.GetValueFromKey(1, 0), 66);
  EXPECT_EQ(gs.GetValueFromKey(2, 0), 600000);
  EXPECT_TRUE(std::filesystem::exists(env.Data() / "cfg_globalset.xls.bak"));
  EXPECT_EQ(FileMd5Hex((env.Data() / "cfg_globalset.xls.bak").string()), before);
  const std::string after = FileMd5Hex((env.Data() / "cfg_globalset.xls").string());
  // The save publishes the new digest itself; no LoadConfig is called on gs in between.
  EXPECT_EQ(g_ClientConfig.GetValue("cfg_globalset"), after);
  // The file reads back with the new values; both rows of vartype 1 were written.
  TGlobalSetMgr again;
  ASSERT_EQ(again.LoadConfig(), 4);
  EXPECT_EQ(again.GetValueFromKey(1, 0), 66);
  EXPECT_EQ(again.GetPSFromKey(1, ""), "文");
  EXPECT_EQ(again.GetPSFromKey(2, ""), "x");
  // Without the file the save fails and says so; memory keeps the edit.
  std::filesystem::remove(env.Data() / "cfg_globalset.xls");
  // The grid is read anew since the old one still holds the value 50 and would undo the 66. Column
  // 3 is p1.
  grid = ed.LoadGrid();
  grid[0][3] = "7";
  r = ed.Save(grid);
  EXPECT_TRUE(r.changed);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.message, kGlobalSetSaveFailed);
  TGlobalSetRec rec;
  ASSERT_TRUE(gs.GetRec(1, rec));
  EXPECT_EQ(rec.Fp1, 7);
}

// ---- message hints ----

struct TRecordedRoutes : IHintRoutes {
  // Calls are kept in order and compared as a whole list, so a message too many, missing or sent
  // by the wrong route fails the test.
  std::vector<std::string> calls;
  std::string map = "3";
  bool onMap = true;
  void WorldCustomMsg(const std::string& t, std::int32_t c, std::int32_t b, std::int32_t x, std::int32_t y,
                      const std::string& m) override {
    calls.push_back(StrFormatHint("worldcustom", t, c, b, x, y, m));
  }
  void WorldBroadcast(std::int32_t ident, const std::string& body) override {
    calls.push_back("world " + std::to_string(ident) + " " + body);
  }
  void AreaRefMsg(std::int32_t ident, const std::string& body) override {
    calls.push_back("area " + std::to_string(ident) + " " + body);
  }
  void OwnDefMessage(std::int32_t ident, const std::string& body) override {
    calls.push_back("own " + std::to_string(ident) + " " + body);
  }
  void OwnCustomMsg(const std::string& t, std::int32_t c, std::int32_t b, std::int32_t x, std::int32_t y) override {
    calls.push_back(StrFormatHint("owncustom", t, c, b, x, y, ""));
  }
  bool MapName(std::string& out) const override {
    // The name is filled in even when the result is false, so a caller that ignores the result
    // would still send to map 3 and be noticed.
    out = map;
    return onMap;
  }
  static std::string StrFormatHint(const char* k, const std::string& t, int c, int b, int x, int y,
                                   const std::string& m) {
    return std::string(k) + " " + t + " " + std::to_string(c) + "/" + std::to_string(b) + " @" + std::to_string(x) +
           "," + std::to_string(y) + " " + m;
  }
};

TEST_F(Tables, MessageHintsByReachAndPosition) {
  TMsgHintMgr hints;
  EXPECT_EQ(hints.LoadConfig(), -1);
  // Column 1 switches a hint on, 2 and 3 are the colours, 4 is the reach (0 own, 1 world, 2 around
  // or on the map), 5 the type, 6 the text and 9 the position as x#y. With a position, hints take
  // the custom routes; without one, the plain messages.
  test::WriteSheetFile(env.Data() / "cfg_MsgHint.xls",
                       {{S("//id")},
                        Cells({{0, N(1)}, {1, N(1)}, {2, N(7)}, {3, N(8)}, {4, N(1)}, {5, N(5)}, {6, S("全服[%VAR%]和[%VAR%]")}, {9, S("10#20")}}),
                        Cells({{0, N(2)}, {1, N(1)}, {4, N(1)}, {5, N(5)}, {6, S("广播")}}),
                        Cells({{0, N(3)}, {1, N(1)}, {4, N(2)}, {6, S("周围")}}),
                        Cells({{0, N(4)}, {1, N(1)}, {4, N(2)}, {6, S("本图")}, {9, S("1#2")}}),
                        Cells({{0, N(5)}, {1, N(1)}, {4, N(0)}, {6, S("自己")}, {9, S("30")}}),
                        Cells({{0, N(6)}, {1, N(1)}, {4, N(0)}, {6, S("定位")}, {9, S("3#4")}}),
                        Cells({{0, N(7)}, {1, N(0)}, {4, N(1)}, {6, S("关")}}),
                        {S("//skip")},
                        Cells({{0, N(8)}, {1, N(1)}, {6, S("")}}),
                        {},
                        Cells({{0, N(9)}, {1, N(1)}, {6, S("after")}})});
  // Ten rows stand before the blank one, counting the header and the //skip row; id 9 comes after
  // it and is not loaded.
  EXPECT_EQ(hints.LoadConfig(), 10);
  EXPECT_EQ(hints.GetMsgHint(1), "全服%s和%s");
  EXPECT_EQ(hints.GetMsgHint(99), "");
  EXPECT_EQ(hints.GetMsgHint(9), "");
  TMsgHintRec rec;
  // The position "30" has no #, so both coordinates stay 0 and hint 5 goes out below as a message
  // without a position.
  ASSERT_TRUE(hints.GetRec(5, rec));
  EXPECT_EQ(rec.FCustom, 0);
  EXPECT_EQ(rec.FCustomY, 0);
  TRecordedRoutes r;
  // Hint 1 is sent with the text 甲, which takes the place of the table's text; an empty text means
  // the table's own. Hints 7 (switched off), 8 (empty text) and 99 (unknown) add no call.
  for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 99}) hints.SendMsgHint(r, id, id == 1 ? "甲" : "");
  r.onMap = false;
  // Hint 4 needs the map name for its route, so without a map it is dropped: the list below has 本图
  // once.
  hints.SendMsgHint(r, 4, "");
  EXPECT_EQ(r.calls, (std::vector<std::string>{
                         "worldcustom 甲 7/8 @10,20 ",
                         R"(world 100 {"Msg":"广播","FColor":0,"BColor":0,"Type":5,"Count":1,"Y":0})",
                         R"(area 10032 {"Msg":"周围","FColor":0,"BColor":0,"Type":0})",
                         "worldcustom 本图 0/0 @1,2 3",
                         R"(own 100 {"Msg":"自己","FColor":0,"BColor":0,"Type":0})",
                         "owncustom 定位 0/0 @3,4 ",
                     }));
}

}  // namespace
}  // namespace quarn
