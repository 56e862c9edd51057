// The monster sheet editor model: loads of both sheets (written by
// python3-xlwt), single-record saves, the backup, and its console forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "config/ConfigStore.h"
#include "engine/console/ConsoleRoutes.h"
#include "foundation/globals/ProgramDir.h"
#include "items/sheet/KRExcel.h"
#include "monsters/editor/MonsterDataConsole.h"
#include "monsters/editor/MonsterDataManager.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using json = nlohmann::json;

// The exit status of a bare import decides whether the tests run. Write() asserts on the same
// interpreter, so without xlwt each test would fail instead of being skipped.
bool HaveXlwt() { return std::system("/usr/bin/python3 -c 'import xlwt' >/dev/null 2>&1") == 0; }

// A program directory whose environment folder is its own Envir.
class MonDataEnv {
 public:
  // The Data folder must exist before Write(), because the script saves the workbook straight into
  // it.
  MonDataEnv() {
    std::filesystem::create_directories(m_dir.path() / "Envir" / "Data");
    SetProgramDir(m_dir.path());
    // The setting is relative and uses backslashes, yet the manager's messages must show the same
    // paths as MonFile() and AtkFile(), since the failure tests compare them as text.
    g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
  }
  // The body runs before m_dir is destroyed, so the program directory stops naming the temporary
  // folder first.
  ~MonDataEnv() { SetProgramDir({}); }
  std::filesystem::path Data() const { return m_dir.path() / "Envir" / "Data"; }
  std::string MonFile() const { return (Data() / kMonsterSheet).string(); }
  std::string AtkFile() const { return (Data() / kMonAttackSheet).string(); }

  // Rows of JSON values (numbers, texts, null for an empty cell) written by
  // python3-xlwt as the first worksheet.
  void Write(const std::string& file, const json& rows) const {
    // The rows travel in a JSON file of their own, so Chinese texts and nulls need no quoting as
    // Python source.
    const std::filesystem::path script = m_dir.path() / "make.py";
    // Both streams are temporaries that close at the end of their statement, so the script and the
    // rows are complete on disk before python3 starts.
    std::ofstream(script) << "# -*- coding: utf-8 -*-\nimport json, xlwt\nrows = json.loads(open(r'"
                          << (m_dir.path() / "rows.json").string()
                          << "', encoding='utf-8').read())\nwb = xlwt.Workbook(encoding='utf-8')\n"
                             "ws = wb.add_sheet('Sheet1')\n"
                             "for r, row in enumerate(rows):\n"
                             "    for c, v in enumerate(row):\n"
                             "        if v is not None: ws.write(r, c, v)\n"
                             "wb.save(r'"
                          << (Data() / file).string() << "')\n";
    std::ofstream(m_dir.path() / "rows.json") << rows.dump();
    // A fatal assertion leaves only Write(); the calling test goes on with the failure recorded.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script.string() + " >/dev/null 2>&1").c_str()), 0);
  }

  // The first column's texts of the file's first sheet, row by row.
  static std::vector<std::string> Keys(const std::string& path) {
    std::vector<std::unique_ptr<TXlsSheet>> sheets;
    std::string err;
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // recorded here and the empty check below ends the work.
    EXPECT_TRUE(ReadXlsFile(path, sheets, err)) << err;
    std::vector<std::string> out;
    if (sheets.empty()) return out;
    // Rows count from the sheet's first row and the bound is inclusive: first row 0 and last row 5
    // give six texts.
    for (int r = 0; r <= sheets[0]->LastRow() - sheets[0]->FirstRow(); ++r)
      out.push_back(sheets[0]->GetAsString(0, r));
    return out;
  }

 private:
  test::TempDir m_dir;
};

// A monster row: id, name, race, then the given level in column 6 and a
// description in column 17.
json MonRow(int idx, const std::string& name, int race = 10, json lvl = 1, const std::string& desc = "") {
  json row = json::array();
  // There are 27 cells, as many as the console reports in monsterColumns. Write() skips a null, so
  // those cells stay empty in the workbook.
  for (int c = 0; c < 27; ++c) row.push_back(nullptr);
  row[0] = idx;
  row[1] = name;
  row[2] = race;
  // Indexes count from 0, so column 6 is row[5]. The level is a json value so that a test can pass
  // a number, a text or null.
  row[5] = lvl;
  row[16] = desc;
  return row;
}

// Fills 20 cells with the id first, a fixed type of 2 that the load test reads back as nType, and
// the description at index 18.
json AtkRow(int id, const std::string& desc) {
  json row = json::array();
  for (int c = 0; c < 20; ++c) row.push_back(nullptr);
  row[0] = id;
  row[3] = 2;
  row[18] = desc;
  return row;
}

// Flattens each message to "caption:text", so one comparison checks the number, order and wording
// of all messages.
std::vector<std::string> Texts(const TMonsterDataManager& m) {
  std::vector<std::string> t;
  for (const auto& msg : m.Messages()) t.push_back(msg.caption + ":" + msg.text);
  return t;
}

TEST(MonsterDataManager, LoadsBothSheetsWithCommentsRepeatsAndOrder) {
  if (!HaveXlwt()) GTEST_SKIP() << "python3-xlwt missing";
  MonDataEnv env;
  // Six rows give three records: the two rows starting with "//" are skipped and the second 7 is
  // dropped. The sheet order 7, 2, 4 becomes 2, 4, 7.
  env.Write(kMonsterSheet, json::array({json::array({"//Idx", "Name"}), MonRow(7, "鸡", 10, 3, "小鸡"),
                                        MonRow(2, "鹿", 11, "2.5"), json::array({"// a note"}),
                                        MonRow(7, "重复", 12), MonRow(4, "Hen", 13, nullptr)}));
  // The digits 3 and 5 also occur in 13 and 35, so the list cases below can tell whole-id matching
  // from a substring search. The ids are unsorted to make the kept order visible.
  env.Write(kMonAttackSheet, json::array({json::array({"//nID"}), AtkRow(5, "火球"), AtkRow(3, "冰"),
                                          AtkRow(13, "雷"), AtkRow(35, "风")}));
  TMonsterDataManager m;
  ASSERT_TRUE(m.LoadMonData()) << ::testing::PrintToString(Texts(m));
  EXPECT_TRUE(m.Messages().empty());
  // Sorted by id; the repeated id 7 keeps its first row.
  ASSERT_EQ(m.MonsterList.size(), 3u);
  EXPECT_EQ(m.MonsterList[0]->Idx, 2);
  EXPECT_EQ(m.MonsterList[1]->Idx, 4);
  EXPECT_EQ(m.MonsterList[2]->Idx, 7);
  EXPECT_EQ(m.GetMonster(7)->Name, "鸡");
  EXPECT_EQ(m.GetMonster(7)->Race, 10);
  EXPECT_EQ(m.GetMonster(7)->Lvl, 3);
  EXPECT_EQ(m.GetMonster(7)->Desc, "小鸡");
  EXPECT_EQ(m.GetMonster(2)->Lvl, 0) << "a text that is no whole number reads 0";
  EXPECT_EQ(m.GetMonster(4)->Lvl, 0) << "an empty cell reads 0";
  EXPECT_EQ(m.GetMonster(99), nullptr);
  // The maximum is taken over the ids, not the record count: three records, but 7.
  EXPECT_EQ(m.GetMonMaxIdx(), 7);
  // Attacks keep the sheet's order.
  ASSERT_EQ(m.MonAttackList.size(), 4u);
  EXPECT_EQ(m.MonAttackList[0]->nID, 5);
  EXPECT_EQ(m.GetMonAttack(3)->nType, 2);
  EXPECT_EQ(m.GetMAttackMaxID(), 35);

  struct Case {
    const char* ids;
    const char* sep;
    const char* want;
  } cases[] = {
      {"3,5", ",", "5.火球,3.冰"},            // list order, 13 and 35 not matched by 3 or 5
      {"", ",", "5.火球,3.冰,13.雷,35.风"},  // empty ids list every attack
      {"13|35", "|", "13.雷,35.风"},
      {"99", ",", ""},
  };
  // The separator only splits the ids. The result is joined with commas even for "13|35" split at
  // "|", and an unknown id such as 99 adds nothing.
  for (const Case& c : cases) EXPECT_EQ(m.GetMonAttackList(c.ids, c.sep), c.want) << c.ids;

  m.Clear();
  EXPECT_TRUE(m.MonsterList.empty());
  // With no records left, both maximum functions fall back to 0.
  EXPECT_EQ(m.GetMonMaxIdx(), 0);
  EXPECT_EQ(m.GetMAttackMaxID(), 0);
}

TEST(MonsterDataManager, LoadFailuresAndTheirMessages) {
  if (!HaveXlwt()) GTEST_SKIP() << "python3-xlwt missing";
  {
    // An empty first cell: no record, success.
    MonDataEnv env;
    // The empty first cell ends the reading, so the valid row with id 5 below it is not loaded
    // either.
    env.Write(kMonsterSheet, json::array({json::array({nullptr, "x"}), MonRow(5, "after the end")}));
    // An attack sheet without rows also loads without a message, which the overall success depends
    // on.
    env.Write(kMonAttackSheet, json::array());
    TMonsterDataManager m;
    EXPECT_TRUE(m.LoadMonData()) << ::testing::PrintToString(Texts(m));
    EXPECT_TRUE(m.MonsterList.empty());
    EXPECT_TRUE(m.Messages().empty());
  }
  {
    // A header without "//" stops at row 1; the attacks are not read.
    MonDataEnv env;
    // "Idx" is neither a "//" comment nor a usable id, so the very first row counts as an error.
    env.Write(kMonsterSheet, json::array({json::array({"Idx", "Name"}), MonRow(1, "a")}));
    env.Write(kMonAttackSheet, json::array({AtkRow(1, "x")}));
    TMonsterDataManager m;
    EXPECT_FALSE(m.LoadMonData());
    // LoadMonData reads the monsters first and stops at their failure, so the valid attack row
    // stays unread.
    EXPECT_TRUE(m.MonAttackList.empty());
    EXPECT_EQ(Texts(m), std::vector<std::string>{"提示:加载cfg_monster.xls数据出错！出错行数： 1"});
  }
  {
    // A bad id in row 4 keeps the records read before it.
    MonDataEnv env;
    // The reported row counts from 1 and includes the header: "//h" is row 1, ids 1 and 2 are rows
    // 2 and 3, and -3 is row 4. The valid id 4 after it is not read.
    env.Write(kMonsterSheet, json::array({json::array({"//h"}), MonRow(1, "a"), MonRow(2, "b"), MonRow(-3, "c"),
                                          MonRow(4, "d")}));
    TMonsterDataManager m;
    EXPECT_FALSE(m.LoadMon());
    EXPECT_EQ(m.MonsterList.size(), 2u);
    EXPECT_EQ(Texts(m), std::vector<std::string>{"提示:加载cfg_monster.xls数据出错！出错行数： 4"});
  }
  {
    // Missing files and a file that is no workbook.
    MonDataEnv env;
    TMonsterDataManager m;
    EXPECT_FALSE(m.LoadMonData());
    EXPECT_EQ(Texts(m), std::vector<std::string>{"警告:文件" + env.MonFile() + "不存在，无法加载怪物数据！"});
    // Messages pile up over calls, so the list is emptied to compare those of one call alone.
    m.ClearMessages();
    EXPECT_FALSE(m.LoadMonAttack());
    EXPECT_EQ(Texts(m), std::vector<std::string>{"警告:文件" + env.AtkFile() + "不存在，无法加载自定义怪物攻击数据！"});
    // An existing file that is no workbook gets the message about another program holding it, not
    // the one for a missing file.
    std::ofstream(env.MonFile()) << "not a workbook";
    m.ClearMessages();
    EXPECT_FALSE(m.LoadMon());
    EXPECT_EQ(Texts(m),
              std::vector<std::string>{"警告:文件" + env.MonFile() + "可能已经被其他程序占用，请确认该文件已经关闭！"});
  }
}

TEST(MonsterDataManager, SavesChangesNewRowsDeletionsAndNameClashes) {
  if (!HaveXlwt()) GTEST_SKIP() << "python3-xlwt missing";
  MonDataEnv env;
  // The "//mid" row in the middle makes list position and sheet row differ, so a save must find
  // its row by id.
  env.Write(kMonsterSheet, json::array({json::array({"//Idx"}), MonRow(1, "鸡"), json::array({"//mid"}),
                                        MonRow(2, "Hen"), MonRow(3, "鹿")}));
  env.Write(kMonAttackSheet, json::array({json::array({"//nID"}), AtkRow(1, "a")}));
  TMonsterDataManager m;
  ASSERT_TRUE(m.LoadMonData());

  // Nothing flagged: nothing written.
  EXPECT_FALSE(m.SaveMon(m.GetMonster(1)));

  // A clashing name is refused; letter case counts.
  TMonsterData* hen = m.GetMonster(2);
  hen->Name = "鸡";
  hen->bMod = true;
  EXPECT_FALSE(m.SaveMon(hen));
  // Only one message is present, so the refused save of the unflagged record above added none.
  EXPECT_EQ(Texts(m), std::vector<std::string>{"警告:怪物名称重复，请修改后保存！"});
  hen->Name = "hen";
  hen->Lvl = 40;
  hen->Desc = "母鸡";
  ASSERT_TRUE(m.SaveMon(hen));
  EXPECT_TRUE(hen->bMod) << "the flag stays";

  // A new record with id 12 goes after the last data row; saved again it
  // updates that row.
  auto rec = std::make_unique<TMonsterData>();
  rec->Idx = 12;
  rec->Name = "新";
  rec->Exp = 500;
  rec->bMod = true;
  // The raw pointer is taken before the list becomes the owner. Growing the list moves the
  // unique_ptrs, not the records, so hen and added stay valid.
  TMonsterData* added = rec.get();
  m.MonsterList.push_back(std::move(rec));
  ASSERT_TRUE(m.SaveMon(added));
  added->Exp = 600;
  ASSERT_TRUE(m.SaveMon(added));
  // A single "12" shows that the second save updated the appended row instead of adding another.
  EXPECT_EQ(MonDataEnv::Keys(env.MonFile()), (std::vector<std::string>{"//Idx", "1", "//mid", "2", "3", "12"}));

  // Deleting the first data row moves the rows below up.
  TMonsterData* first = m.GetMonster(1);
  // bDelete alone is enough for a save; bMod was never set on this record.
  first->bDelete = true;
  ASSERT_TRUE(m.SaveMon(first));
  // The list owned the record, so the pointer must not be used after a successful delete.
  EXPECT_EQ(m.GetMonster(1), nullptr);
  EXPECT_EQ(MonDataEnv::Keys(env.MonFile()), (std::vector<std::string>{"//Idx", "//mid", "2", "3", "12"}));
  // A record without a row: the sheet keeps its rows, the record goes.
  auto ghost = std::make_unique<TMonsterData>();
  ghost->Idx = 77;
  ghost->Name = "无";
  ghost->bDelete = true;
  TMonsterData* g = ghost.get();
  m.MonsterList.push_back(std::move(ghost));
  // A missing row is no error for a delete: the save still succeeds and takes the record out of
  // the list.
  ASSERT_TRUE(m.SaveMon(g));
  EXPECT_EQ(m.GetMonster(77), nullptr);
  EXPECT_EQ(MonDataEnv::Keys(env.MonFile()), (std::vector<std::string>{"//Idx", "//mid", "2", "3", "12"}));

  // An attack: changed in place.
  TMonAttackData* a = m.GetMonAttack(1);
  a->sPower = "10-20";
  a->bMod = true;
  ASSERT_TRUE(m.SaveMonAttack(a));

  // Read back by a fresh model.
  TMonsterDataManager again;
  // A fresh model can only know what reached the files, while m would also show values that stayed
  // in memory.
  ASSERT_TRUE(again.LoadMonData());
  ASSERT_EQ(again.MonsterList.size(), 3u);
  EXPECT_EQ(again.GetMonster(2)->Name, "hen");
  EXPECT_EQ(again.GetMonster(2)->Lvl, 40);
  EXPECT_EQ(again.GetMonster(2)->Desc, "母鸡");
  EXPECT_EQ(again.GetMonster(12)->Exp, 600);
  EXPECT_EQ(again.GetMonster(12)->Name, "新");
  EXPECT_EQ(again.GetMonAttack(1)->sPower, "10-20");
  EXPECT_EQ(again.GetMonAttack(1)->sDesc, "a");

  // Saves of a missing file.
  std::filesystem::remove(env.MonFile());
  std::filesystem::remove(env.AtkFile());
  m.ClearMessages();
  EXPECT_FALSE(m.SaveMon(hen));
  EXPECT_FALSE(m.SaveMonAttack(a));
  // Each refused save adds its own message, in call order, with wording that differs from the load
  // messages.
  EXPECT_EQ(Texts(m), (std::vector<std::string>{"警告:文件" + env.MonFile() + "不存在，无法保存怪物数据！",
                                                "警告:文件" + env.AtkFile() + "不存在，无法保存技能数据！"}));
}

TEST(MonsterDataManager, BackupIsTheFileBeforeTheFirstSaveAndNeverOverwritten) {
  if (!HaveXlwt()) GTEST_SKIP() << "python3-xlwt missing";
  auto bytes = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  {
    MonDataEnv env;
    env.Write(kMonsterSheet, json::array({MonRow(1, "a")}));
    // The bytes are taken before the first save, as the reference for the backup.
    const std::string original = bytes(env.MonFile());
    TMonsterDataManager m;
    ASSERT_TRUE(m.LoadMon());
    EXPECT_FALSE(m.m_bBackupMon);
    TMonsterData* r = m.GetMonster(1);
    r->bMod = true;
    r->Lvl = 5;
    ASSERT_TRUE(m.SaveMon(r));
    EXPECT_TRUE(m.m_bBackupMon);
    // The second save needs a different level: a backup taken again would now hold the file with
    // level 5 instead of the original.
    r->Lvl = 6;
    ASSERT_TRUE(m.SaveMon(r));
    EXPECT_EQ(bytes(env.MonFile() + ".bak"), original);
    // The two sheets keep separate flags, so saving monsters does not mark the attacks as backed
    // up.
    EXPECT_FALSE(m.m_bBackupMonAttack);
  }
  {
    // An older backup stays; every save tries again.
    MonDataEnv env;
    env.Write(kMonsterSheet, json::array({MonRow(1, "a")}));
    std::ofstream(env.MonFile() + ".bak") << "older";
    TMonsterDataManager m;
    ASSERT_TRUE(m.LoadMon());
    TMonsterData* r = m.GetMonster(1);
    r->bMod = true;
    // The flag stays false because no copy was made, so the second pass meets the same state as
    // the first. The save itself still succeeds.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(m.SaveMon(r));
      EXPECT_FALSE(m.m_bBackupMon);
      EXPECT_EQ(bytes(env.MonFile() + ".bak"), "older");
    }
  }
}

// The console's forms, called as the console calls them.
TConsoleHandler Route(const std::string& method, const std::string& path) {
  for (const TConsoleRoute& r : ConsoleRoutes())
    if (r.method == method && r.path == path) return r.handler;
  ADD_FAILURE() << "no route " << method << " " << path;
  // After the recorded failure the caller still gets something it can call, with an empty reply.
  return [](const std::string&, const std::string&) { return TConsoleReply{}; };
}

TEST(MonsterDataConsole, FormsLoadChangeAddDeleteAndRefuseBadBodies) {
  if (!HaveXlwt()) GTEST_SKIP() << "python3-xlwt missing";
  MonDataEnv env;
  env.Write(kMonsterSheet, json::array({json::array({"//Idx"}), MonRow(1, "鸡"), MonRow(2, "鹿")}));
  env.Write(kMonAttackSheet, json::array({json::array({"//nID"}), AtkRow(3, "冰"), AtkRow(5, "火")}));
  TMonsterDataManager model;
  TMonsterDataManager* current = nullptr;
  // The routes ask the getter for the model, so changing current switches what they see without
  // registering again.
  RegisterMonsterDataConsoleRoutes([&] { return current; });
  auto call = [](const char* method, const char* path, const std::string& body) {
    // The reply body is parsed whatever the status, so refusals must be JSON too.
    TConsoleReply r = Route(method, path)(body, "tester");
    return std::make_pair(r.status, json::parse(r.body));
  };

  // While the getter gives no model, the form answers 503.
  EXPECT_EQ(call("GET", "/api/mondata", "").first, 503);
  current = &model;
  auto [st, load] = call("POST", "/api/mondata/load", "{}");
  ASSERT_EQ(st, 200) << load.dump();
  EXPECT_EQ(load["monsters"], 2);
  auto [gst, all] = call("GET", "/api/mondata", "");
  ASSERT_EQ(gst, 200);
  EXPECT_EQ(all["monsters"][1]["Name"], "鹿");
  EXPECT_EQ(all["monsterColumns"].size(), 27u);
  EXPECT_EQ(all["attackColumns"][19], "sDetailDesc");
  EXPECT_EQ(all["maxIdx"], 2);

  // Bad bodies change nothing.
  struct Bad {
    const char* body;
    int status;
  } bad[] = {
      {"[1]", 400},
      {R"({"record": 5})", 400},
      {R"({"record": {"Name": "x"}})", 400},
      {R"({"record": {"Idx": 0}})", 400},
      {R"({"record": {"Idx": 1, "Lvl": "4x"}})", 400},
      {R"({"record": {"Idx": 1, "Lvl": 2.5}})", 400},
      {R"({"record": {"Idx": 1, "Name": 7}})", 400},
      {R"({"record": {"Idx": 1, "Nmae": "x"}})", 400},
      {R"({"record": {"Idx": 9}, "delete": true})", 404},
      {R"({"record": {"Idx": 2, "Name": "鸡"}})", 409},
  };
  // The model holds ids 1 and 2. Malformed records, a missing or zero id, wrong value kinds and an
  // unknown field name give 400, deleting the absent id 9 gives 404, and renaming 2 to the name of
  // 1 gives 409.
  for (const Bad& b : bad) EXPECT_EQ(call("POST", "/api/mondata/monster", b.body).first, b.status) << b.body;
  EXPECT_EQ(model.GetMonster(2)->Name, "鹿") << "a refused save leaves the record as it was";
  EXPECT_FALSE(model.GetMonster(2)->bMod);

  // A whole number may arrive as text: "33" is stored as 33, while "4x" was refused above.
  auto [cst, changed] = call("POST", "/api/mondata/monster", R"({"record": {"Idx": 2, "Lvl": "33"}})");
  EXPECT_EQ(cst, 200) << changed.dump();
  EXPECT_EQ(changed["record"]["Lvl"], 33);
  EXPECT_EQ(changed["record"]["Name"], "鹿") << "fields not given stay";
  // An unknown id without "delete" adds a record, whereas the same with "delete" was a 404.
  auto [nst, added] = call("POST", "/api/mondata/monster", R"({"record": {"Idx": 12, "Name": "新", "Exp": 9}})");
  EXPECT_EQ(nst, 200) << added.dump();
  EXPECT_EQ(call("POST", "/api/mondata/monster", R"({"record": {"Idx": 1}, "delete": true})").first, 200);
  EXPECT_EQ(call("POST", "/api/mondata/attack", R"({"record": {"nID": 5, "sDesc": "火球"}})").first, 200);
  auto [lst, list] = call("POST", "/api/mondata/attacklist", R"({"ids": "5", "separator": ","})");
  EXPECT_EQ(list["text"], "5.火球");
  // The ids must be text; the bare number 5 is refused.
  EXPECT_EQ(call("POST", "/api/mondata/attacklist", R"({"ids": 5})").first, 400);

  TMonsterDataManager again;
  ASSERT_TRUE(again.LoadMonData());
  // Two records loaded, 12 added and 1 deleted leave 2 and 12.
  ASSERT_EQ(again.MonsterList.size(), 2u);
  EXPECT_EQ(again.MonsterList[0]->Idx, 2);
  EXPECT_EQ(again.GetMonster(2)->Lvl, 33);
  EXPECT_EQ(again.GetMonster(12)->Exp, 9);
  EXPECT_EQ(again.GetMonAttack(5)->sDesc, "火球");

  // A save refused for a missing file leaves a new record out of the list.
  std::filesystem::remove(env.MonFile());
  auto [mst, missing] = call("POST", "/api/mondata/monster", R"({"record": {"Idx": 40, "Name": "z"}})");
  EXPECT_EQ(mst, 409);
  EXPECT_EQ(missing["messages"][0]["caption"], "警告");
  EXPECT_EQ(model.GetMonster(40), nullptr);
  // The earlier getter refers to locals of this test, so it is replaced before they go out of
  // scope.
  RegisterMonsterDataConsoleRoutes([] { return static_cast<TMonsterDataManager*>(nullptr); });
}

}  // namespace
}  // namespace quarn
