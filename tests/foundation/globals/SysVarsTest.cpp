/*
 * Exercises script variables from the name up: a name becomes a number, the number picks a store,
 * and the store is read or written. The fixture puts in-memory player and guild stores behind a
 * fake actor, while server-wide and system variables live in process-wide state that is cleared
 * around each fixture test. Scoped names such as GLOBAL(x), GUILD(x) and HUMAN(x) go by
 * declaration instead of number. Saving to the database is watched through a fake saver, and the
 * separate sorting of name=value rows is checked at the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/globals/SysVars.h"
#include "foundation/globals/VarSort.h"

namespace quarn {
namespace {

// A letter and up to three digits give a base plus an index. G has two ranges: up to two digits
// count from 100, so G5 and G05 are 105, while three digits count from 1500, so G100 is 1600 and
// G050 is 1550. U counts from 1000 and stops at 254. N$ and S$ names share the single numbers
// 100001 and 100000, whatever follows the dollar sign. A name that fits no pattern gives -1.
TEST(SysVars, NamesToNumbers) {
  struct Case {
    const char* name;
    int no;
  } cases[] = {
      {"p5", 5},     {"P05", 5},    {"P5", 5},       {"P99", 99},   {"P100", -1},  {"G5", 105},
      {"G05", 105},  {"G100", 1600}, {"G499", 1999}, {"G500", -1},  {"G050", 1550}, {"A050", 1950},
      {"A499", 2399}, {"D1", 201},   {"M12", 312},   {"I0", 400},   {"N7", 507},   {"S7", 607},
      {"U254", 1254}, {"U255", -1},  {"T254", 1554}, {"B1", 2401},  {"J499", 2999}, {"Z499", 3499},
      {"JABC", -1},  {"ZQQQ", -1},  {"UABC", -1},    {"TABC", -1},  {"X1", -1},    {"P", -1},
      {"P1234", -1}, {"N$Gold", 100001}, {"S$Title", 100000}, {"n$x", 100001}, {"GLOBAL(A)", -1},
      {"P-1", -1},   {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GetValNameNo(c.name), c.no) << c.name;
}

struct FakeStore : IPlayerVarStore {
  std::map<int, std::int64_t> ints;
  std::map<std::string, std::int64_t> namedInts;
  std::map<int, std::string> texts;
  std::map<std::string, TVarInfo> saved;
  std::int64_t GetVar(int n, std::string_view name) override {
    // Number 100001 stands for every N$ name, so the name has to pick the value. Indexing the map
    // also creates a missing entry, which is why an unset variable reads as 0 here.
    return n == 100001 ? namedInts[std::string(name)] : ints[n];
  }
  void SetVar(int n, std::int64_t v, std::string_view name) override {
    if (n == 100001) namedInts[std::string(name)] = v; else ints[n] = v;
  }
  std::string GetStringVal(int n, std::string_view) override { return texts[n]; }
  void SetStringVal(int n, std::string_view v, std::string_view) override { texts[n] = std::string(v); }
  std::optional<TVarInfo> GetSaveVar(std::string_view name) override {
    auto it = saved.find(std::string(name));
    if (it == saved.end()) return std::nullopt;
    return it->second;
  }
  void SetSaveVar(std::string_view name, std::string_view v) override {
    saved[std::string(name)].sValue = std::string(v);
  }
  // The address serves purely as an identity to compare against in the GetValueOfNameDic checks.
  // The object is not a real key-value store, so nothing may call through this pointer.
  IScriptKeyValueStore* ScripKeyValue() override { return reinterpret_cast<IScriptKeyValueStore*>(this); }
};

struct FakeGuild : IGuildVarStore {
  std::map<std::string, TVarInfo> vars;
  std::optional<TVarInfo> Getvar(std::string_view n) override {
    auto it = vars.find(std::string(n));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
  void SetVarValue(std::string_view n, std::string_view v) override { vars[std::string(n)].sValue = std::string(v); }
  IScriptKeyValueStore* ScripKeyValue() override { return reinterpret_cast<IScriptKeyValueStore*>(this); }
};

struct FakeActor : IVarActor {
  IPlayerVarStore* owner = nullptr;
  IGuildVarStore* guild = nullptr;
  IPlayerVarStore* VarOwner() override { return owner; }
  IGuildVarStore* VarGuild() override { return guild; }
};

// The global values and the system variable list outlive a single test, so they are cleared both
// before and after. Otherwise a variable declared in one test would make DefSysVarList return
// false in the next.
class VarRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalValues().Clear();
    ClearAllSysVarsForTest();
    actor.owner = &store;
    actor.guild = &guild;
  }
  void TearDown() override {
    GlobalValues().Clear();
    ClearAllSysVarsForTest();
  }
  FakeStore store;
  FakeGuild guild;
  FakeActor actor;
};

TEST_F(VarRouting, NumberedVariablesReachTheirStores) {
  struct Case {
    const char* name;
    const char* value;
    const char* readBack;
  } cases[] = {
      {"P1", "5000000000", "5000000000"},  // player integers keep 64 bits
      {"G1", "5000000000", "705032704"},   // server-wide integers keep the low 32 bits
      {"G2", "-5000000000", "-705032704"},
      {"G3", "123abc", "0"},
      {"G4", "abc", "0"},
      {"I5", "77", "77"},
      {"G100", "9", "9"},
      {"A5", "hello", "hello"},
      {"A100", "t", "t"},
      {"S3", "txt", "txt"},
      {"T254", "saved", "saved"},
      {"N$Gold", "12", "12"},
      {"B1", "3", "3"},
  };
  // Each value is read back right after its write through the same name, so a pass shows both
  // directions agree on the store. G1 shows the narrowing: 5000000000 - 4294967296 = 705032704.
  // Text that is not wholly a number, such as 123abc, is stored as 0 and not as its leading
  // digits.
  for (const Case& c : cases) {
    SetValueOfName(c.name, c.value, &actor);
    EXPECT_EQ(GetValueOfName(c.name, &actor), c.readBack) << c.name;
  }
  EXPECT_EQ(GlobalValues().GetGlobalVal(100), 9);   // G100 is element 100
  EXPECT_EQ(GlobalValues().GetGlobaDyMval(5), 77);  // I5
  EXPECT_EQ(store.ints[2401], 3);
  EXPECT_EQ(store.namedInts["Gold"], 12);
  // Names no store covers read as themselves; writes to them do nothing.
  SetValueOfName("G050", "1", &actor);
  EXPECT_EQ(GetValueOfName("G050", &actor), "G050");
  // G050 and T250 both work out to 1550, so routing by number alone would land in the player's
  // text. As reading through the fake would also create the entry, a count of 0 covers the read
  // above as well as the write.
  EXPECT_EQ(store.texts.count(1550), 0u);  // the player's T250 text is not touched
  EXPECT_EQ(GetValueOfName("X1", &actor), "X1");
  EXPECT_EQ(GetValueOfName(" P1 ", &actor), "5000000000");
  // Without an owner player numbers read empty and writes go nowhere.
  FakeActor monster;
  SetValueOfName("P1", "9", &monster);
  EXPECT_EQ(GetValueOfName("P1", &monster), "");
  EXPECT_EQ(GetValueOfName("P1", nullptr), "");
  // G100 belongs to the server and not to a player, so it needs no actor at all.
  EXPECT_EQ(GetValueOfName("G100", nullptr), "9");
}

TEST_F(VarRouting, ScopedNamesNeedADeclaration) {
  SetValueOfName("GLOBAL(myvar)", "1", &actor);
  EXPECT_EQ(GetValueOfName("GLOBAL(myvar)", &actor), "GLOBAL(myvar)");
  EXPECT_TRUE(DefSysVarList("myvar", TVarType::VInteger, 0));
  // Names are compared without regard to case and kept in upper case, so this is a second
  // declaration of the same variable. It is refused, and the integer type of the first one stays
  // in force, as the "0" read below shows.
  EXPECT_FALSE(DefSysVarList("MYVAR", TVarType::VString, 1));
  ASSERT_TRUE(GetSysvar("MyVar").has_value());
  EXPECT_EQ(GetSysvar("MyVar")->sName, "MYVAR");
  EXPECT_EQ(GetValueOfName("GLOBAL(myvar)", &actor), "0");
  SetValueOfName("GLOBAL(myvar)", "12abc", &actor);  // integer variable: not a number stores 0
  EXPECT_EQ(GetValueOfName("GLOBAL(myvar)", &actor), "0");
  SetValueOfName("GLOBAL(myvar)", "42", &actor);
  EXPECT_EQ(GetValueOfName("GLOBAL(MYVAR)", &actor), "42");

  // A row loaded from the database is undeclared until a script declares it.
  AddLoadedSysVar({"system", "", "loaded", "7", VarTypeByte(TVarType::VInteger), true, 0, 0});
  EXPECT_EQ(GetValueOfName("GLOBAL(loaded)", &actor), "GLOBAL(loaded)");
  // Declaring a loaded row makes it readable but keeps the value it came with; a reset here would
  // give 0 instead of 7.
  EXPECT_TRUE(DefSysVarList("loaded", TVarType::VInteger, 0));
  EXPECT_EQ(GetValueOfName("GLOBAL(loaded)", &actor), "7");

  guild.vars["GV"] = {"", "", "GV", "g", VarTypeByte(TVarType::VString), true, 0, 0};
  // The two guild rows differ in their sixth field, which is false here. That makes the name count
  // as undeclared: it reads as itself and a write to it is dropped, leaving "h" in place.
  guild.vars["HIDDEN"] = {"", "", "HIDDEN", "h", VarTypeByte(TVarType::VString), false, 0, 0};
  EXPECT_EQ(GetValueOfName("GUILD(GV)", &actor), "g");
  EXPECT_EQ(GetValueOfName("GUILD(HIDDEN)", &actor), "GUILD(HIDDEN)");
  SetValueOfName("GUILD(GV)", "new", &actor);
  SetValueOfName("GUILD(HIDDEN)", "new", &actor);
  EXPECT_EQ(guild.vars["GV"].sValue, "new");
  EXPECT_EQ(guild.vars["HIDDEN"].sValue, "h");

  store.saved["HV"] = {"", "", "HV", "1", VarTypeByte(TVarType::VInteger), true, 0, 0};
  SetValueOfName("HUMAN(HV)", "2", &actor);
  EXPECT_EQ(GetValueOfName("HUMAN(HV)", &actor), "2");

  // P1 is answered with the key-value store of the actor's owner and GUILD(GV) with that of the
  // guild, so the same call can return either fake.
  EXPECT_EQ(GetValueOfNameDic("P1", &actor), store.ScripKeyValue());
  EXPECT_EQ(GetValueOfNameDic("GUILD(GV)", &actor), guild.ScripKeyValue());
  EXPECT_EQ(GetValueOfNameDic("B1", &actor), nullptr);  // 2400-2999 have no store here
  EXPECT_EQ(GetValueOfNameDic("X1", &actor), nullptr);
}

struct FakeSaver : ISysVarSaver {
  std::vector<std::pair<int, TVarInfo>> posted;
  // The saver receives ownership of the row, so it is copied here before the pointer frees it on
  // return.
  void PostUpdateVar(int mode, std::unique_ptr<TVarInfo> info) override {
    posted.push_back({mode, *info});
  }
};

TEST_F(VarRouting, SystemVariablesAreQueuedForTheDatabase) {
  FakeSaver saver;
  SetSysVarSaver(&saver);
  SaveSysVarList("newvar", "12abc", true);  // a new variable keeps the text as given
  EXPECT_EQ(GetSysvar("NEWVAR")->sValue, "12abc");
  ASSERT_EQ(saver.posted.size(), 1u);
  EXPECT_EQ(saver.posted[0].first, 0);
  EXPECT_EQ(saver.posted[0].second.sUserID, "system");
  EXPECT_EQ(saver.posted[0].second.sName, "NEWVAR");
  EXPECT_TRUE(SetSysVarJoin("newvar", 3));
  // An unknown name is refused without queuing anything, so the two posts counted below are the
  // save and the one successful join.
  EXPECT_FALSE(SetSysVarJoin("absent", 3));
  EXPECT_EQ(saver.posted.size(), 2u);
  EXPECT_EQ(saver.posted[1].second.nJoinType, 3);
  // Clearing keeps the row and empties its value. It is posted with mode 1, whereas the save was
  // posted with mode 0.
  ClearSysVarList("system", true);
  EXPECT_EQ(GetSysvar("NEWVAR")->sValue, "");
  ASSERT_EQ(saver.posted.size(), 3u);
  EXPECT_EQ(saver.posted[2].first, 1);
  g_boKuafuServer.store(true);
  SaveSysVarList("newvar", "x", true);
  EXPECT_EQ(saver.posted.size(), 3u);  // the cross server queues nothing
  g_boKuafuServer.store(false);
  // The saver is a local object, so the process-wide pointer to it has to be taken back before the
  // test ends.
  SetSysVarSaver(nullptr);
}

// Eight threads race to declare the same 200 names, and just one may win each, so 200 successes
// are counted in total rather than 1600. Each thread declares before it saves. The numbered writes
// pass no actor and touch G0 to G99, adding load on the server-wide values at the same time.
TEST_F(VarRouting, ConcurrentDeclarationsAndWrites) {
  std::vector<std::thread> th;
  std::atomic<int> declared{0};
  for (int t = 0; t < 8; ++t)
    th.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (DefSysVarList("V" + std::to_string(i), TVarType::VString, 0)) declared.fetch_add(1);
        SaveSysVarList("V" + std::to_string(i), std::to_string(t), false);
        SetValueOfName("G" + std::to_string(i % 100), std::to_string(i), nullptr);
      }
    });
  for (auto& x : th) x.join();
  EXPECT_EQ(declared.load(), 200);
  EXPECT_EQ(SysVarSnapshot().size(), 200u);
}

// Rows are ordered by value, then by date; a row without a date takes its zero-based position, so
// in a=5,b=3,c=5 the tie between a and c is settled by 0 against 2. Sorting descending turns the
// tie order round too, which is why c comes first with dateAsc true. A limit of 0 cuts nothing,
// and one above the row count returns all rows. Once a date is given, dates are printed for the
// other rows as well, hence b=3#1.
TEST(VarSort, RowsSortedAndCut) {
  struct Case {
    const char* src;
    int limit;
    bool asc, dateAsc;
    const char* out;
  } cases[] = {
      {"a=5,b=3,c=5", 0, true, true, "b=3,a=5,c=5"},
      {"a=5,b=3,c=5", 0, true, false, "b=3,c=5,a=5"},
      {"a=5,b=3,c=5", 2, false, true, "c=5,a=5"},
      {"a=5,b=3,c=5", 2, false, false, "a=5,c=5"},
      {"a=5,b=3,c=5", 1, true, true, "b=3"},
      {"a=5,b=3,c=5", 9, false, true, "c=5,a=5,b=3"},
      {"a=5#20240101,b=3", 0, true, true, "b=3#1,a=5#20240101"},
      {"a=x,b=-2", 0, true, true, "b=-2,a=0"},
      {"x=9 y=1", 0, true, true, "y=1,x=9"},
      {"", 0, true, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SortVarString(c.src, c.limit, c.asc, c.dateAsc), c.out) << c.src << " " << c.limit;
}

TEST(VarSort, QuickSortOrdersLargeInputs) {
  std::vector<TVarSorInfo> v;
  // The remainder gives just 101 different values for 1000 rows, so each value occurs nine or ten
  // times and the third member, i, must settle many ties.
  for (int i = 0; i < 1000; ++i) v.push_back({"n", (i * 7919) % 101, i});
  // The upper bound is the last index itself, not one past it.
  QuickSortVar(v, 0, static_cast<int>(v.size()) - 1, true);
  for (size_t i = 1; i < v.size(); ++i) ASSERT_LE(SortVarCompare(v[i - 1], v[i], true), 0) << i;
}

}  // namespace
}  // namespace quarn
