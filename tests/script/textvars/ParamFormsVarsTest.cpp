// The parametric forms of script variables, key/value lists, loaded tables,
// monsters and rankings, and names that are no good: fallbacks or the tag
// kept, never a read outside a table.
#include <gtest/gtest.h>

#include "engine/user/EngineRegistries.h"
#include "foundation/files/ScriptFiles.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/globals/SysVars.h"
#include "monsters/MonManage.h"
#include "player/PlayVar.h"
#include "script/actions/VarActions.h"
#include "script/loaders/XlsHash.h"
#include "script/npc/ScriptFileService.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/ParamSources.h"
#include "script/textvars/TextVarKit.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "world/creature/CreatureConsts.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

class ParamVarForms : public TextVarTest {
 protected:
  void SetUp() override {
    TextVarTest::SetUp();
    InstallParamForms();
    ClearAllSysVarsForTest();
  }
  void TearDown() override {
    SetParamVarText(nullptr);
    SetScriptFileStore(nullptr);
    PublishSortRanks(nullptr);
    ClearAllSysVarsForTest();
    TextVarTest::TearDown();
  }
  void Set(const std::string& var, const std::string& value, TPlayObject* who = nullptr) {
    SetValueOfName(var, value, (who ? who : p)->VarActor());
  }
  // Loads CSV files of the test's environment folder into the table store.
  void Tables(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) env.Write(name, text);
    if (!store) {
      store = std::make_shared<TScriptFileStore>(env.path().string());
      SetScriptFileStore(store);
    }
    for (const auto& f : files) ASSERT_TRUE(store->LoadCsvFileToHash(f.first)) << f.first;
  }
  TempDir env;
  std::shared_ptr<TScriptFileStore> store;
};

// ---- named and numbered variables ----

TEST_F(ParamVarForms, NamedVariablesOrAMissingLine) {
  p->Vart().SetSaveVar("LIVE", "own <$LEVEL>", false, VString, true);
  TVarInfo idle;
  idle.sName = "IDLE";
  idle.sValue = "hidden";
  idle.bUse = false;
  p->Vart().AddVar(idle);
  ASSERT_TRUE(DefSysVarList("WORLDNAME", VString, 0));
  SaveSysVarList("WORLDNAME", "Quarn", false);
  EXPECT_EQ(Resolve("<$HUMAN(live)>|<$GLOBAL(WorldName)>"), "own ＜$LEVEL＞|Quarn");
  EXPECT_EQ(log.Count(TLogChannel::Script), 0u);
  EXPECT_EQ(Resolve("<$HUMAN(IDLE)>|<$HUMAN(NONE)>"), "??|??");
  EXPECT_EQ(ScriptLines("名称：Tester 变量$HUMAN(IDLE)不存在!"), 1);
  EXPECT_EQ(ScriptLines("名称：Tester 变量$HUMAN(NONE)不存在!"), 1);
  EXPECT_EQ(Resolve("<$GLOBAL(NOPE)>"), "??");
  EXPECT_EQ(ScriptLines("名称：全局 变量$GLOBAL(NOPE)不存在!"), 1);
  // Outside a guild the guild form stays and logs nothing.
  const std::size_t before = log.Count(TLogChannel::Script);
  EXPECT_EQ(Resolve("<$GUILD(GV)>"), "<$GUILD(GV)>");
  EXPECT_EQ(log.Count(TLogChannel::Script), before);
}

class ParamGuild final : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  std::string GuildName() const override { return "Wolves"; }
};

class ParamGuildVars final : public IScriptGuildVars {
 public:
  std::optional<TVarInfo> Getvar(std::string_view sName) override {
    auto it = vars.find(std::string(sName));
    return it == vars.end() ? std::nullopt : std::optional<TVarInfo>(it->second);
  }
  void SetVarValue(std::string_view, std::string_view) override {}
  IScriptKeyValueStore* ScripKeyValue() override { return nullptr; }
  std::string GuildName() override { return "Wolves"; }
  bool DefSysVarList(std::string_view, TVarType) override { return false; }
  void SetSaveVar(std::string_view, std::string_view, bool) override {}
  void ClearSysVar(bool) override {}
  std::map<std::string, TVarInfo> vars;
};

TEST_F(ParamVarForms, GuildVariablesOfThePlayersGuild) {
  ParamGuild guild;
  ParamGuildVars vars;
  TVarInfo v;
  v.sName = "GV";
  v.sValue = "7";
  v.bUse = true;
  vars.vars["GV"] = v;
  v.bUse = false;
  vars.vars["OFF"] = v;
  TVarGuildLink link;
  link.FindByName = [&](const std::string& name) -> IScriptGuildVars* { return name == "Wolves" ? &vars : nullptr; };
  SetVarGuildLink(link);
  p->m_MyGuild = &guild;
  EXPECT_EQ(Resolve("<$GUILD(gv)>|<$GUILD(OFF)>"), "7|??");
  EXPECT_EQ(ScriptLines("名称：Wolves 变量$GUILD(OFF)不存在!"), 1);
  p->m_MyGuild = nullptr;
  SetVarGuildLink({});
}

TEST_F(ParamVarForms, NumberedVariablesByRange) {
  Set("P3", "42");
  Set("S5", "text <$USERNAME>");
  SetGlobalValByNo(105, 9);          // G5
  SetGlobalAValByNo(705, "world");   // A5
  SetGlobalValByNo(1600, 16);        // G100
  EXPECT_EQ(Resolve("<$STR(P3)>|<$STR(S5)>|<$STR(G5)>|<$STR(A5)>|<$STR(G100)>"),
            "42|text ＜$USERNAME＞|9|world|16");
  // A name that is no variable keeps its tag.
  EXPECT_EQ(Resolve("<$STR(Q5)>|<$STR(A500)>|<$STR()>"), "<$STR(Q5)>|<$STR(A500)>|<$STR()>");
  // A hero reads its master's variables.
  TPlayObject* hero = MakePlayer("Helper");
  hero->m_nType = CRET_HERO;
  hero->m_Master = p;
  EXPECT_EQ(Resolve("<$STR(P3)>|<$HUMAN(NONE)>", hero), "42|??");
  SetGlobalAValByNo(705, "");
  SetGlobalValByNo(105, 0);
  SetGlobalValByNo(1600, 0);
}

TEST_F(ParamVarForms, ChatLineCopiedIntoAVariableStaysText) {
  ASSERT_TRUE(DefSysVarList("K", VString, 0));
  SaveSysVarList("K", "secret", false);
  Set("S1", "<$GLOBAL(K)>");  // what MOV S1 <$CHATMSG> leaves after a chat line
  EXPECT_EQ(Resolve("said <$STR(S1)>"), "said ＜$GLOBAL(K)＞");
}

// ---- key/value lists ----

TEST_F(ParamVarForms, KeyValueListsFromTheStoreOrTheCommaText) {
  Set("S2", "A=5,B=x");
  Set("S4", "ONE=1");
  p->Vart().ScripKeyValue()->With("S3", true, [](TScriptKvList& l) {
    l.SetValue("K1", "abc#def");
    l.SetValue("K2", "#9");
  });
  struct {
    const char* tag;
    const char* want;
  } cases[] = {
      {"GETSTRVALUEINT(S2,A)", "5"},   {"GETSTRVALUEINT(S2,B)", "0"},   {"GETSTRVALUEINT(S2,C)", "0"},
      {"GETSTRVALUE(S2,B)", "x"},      {"GETSTRVALUE(s2,b)", "x"},      {"GETSTRVALUE(S2,C)", ""},
      {"GETSORTSTRVALUE(S3,1)", "abc"}, {"GETSORTSTRVALUE(S3,2)", "9"}, {"GETSORTSTRVALUE(S3,0)", ""},
      {"GETSORTSTRVALUE(S3,3)", ""},   {"GETSTRKEY(S3,2)", "K2"},       {"GETSTRKEY(S4,2)", ""},
      {"GETSTRKEY(S4,1)", "ONE"},      {"GETSTRKEY(S4,X)", ""},         {"GETSTRVALUEINT(NOVAR,A)", "0"},
      {"GETSTRVALUE()", ""},           {"GETDSSTATE(NOTASK)", "0"},     {"GETDS(NOTASK)", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(std::string("«<$") + c.tag + ">»"), std::string("«") + c.want + "»") << c.tag;
}

// ---- tables, monsters and rankings ----

TEST_F(ParamVarForms, CsvCellsAndWorkbookCells) {
  Tables({{"cfg_items.csv", "id,name,price\n1,Sword,100\n2,Shield,80\n"}});
  Set("P1", "2");
  Set("P2", "1");
  CreateAllXlsHash();
  env.Write("xls_prices.xls", FixtureFile("Prices.xls"));
  ASSERT_TRUE(AllXlsHash()->LoadXlsFileAt((env / "xls_prices.xls").string(), "XLS_PRICES"));
  struct {
    const char* tag;
    const char* want;
  } cases[] = {
      {"CFG_ITEMS(2_1)", "Shield"}, {"cfg_items(1_2)", "100"}, {"CFG_ITEMS(P1_P2)", "Shield"},
      {"CFG_ITEMS(9_9)", ""},       {"CFG_ITEMS(-1_0)", ""},   {"CFG_NONE(1_1)", ""},
      {"CFG_ITEMS", ""},            {"CFG_ITEMS(1)", ""},      {"XLS_PRICES(2_0)", "Shield"},
      {"XLS_PRICES(P1_9)", ""},     {"XLS_NONE(1_1)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(std::string("«<$") + c.tag + ">»"), std::string("«") + c.want + "»") << c.tag;
  FreeAllXlsHash();
}

TEST_F(ParamVarForms, RowSearchesSizesAndReloads) {
  Tables({{"rows.csv", "a,x\nb,y\nA,z\n"},
          {"short.csv", "k,1,M\nk,2,N\nshort\nk,3,Q\n"},
          {"comma.csv", "1,\"X,Y\"\n"}});
  Set("P7", "1");
  struct {
    const char* tag;
    const char* want;
  } cases[] = {
      {"GETTYPEBROW(ROWS,0,A)", "0"},  {"GETTYPEEROW(ROWS,0,a)", "2"},  {"GETTYPEBROW(ROWS,P7,Y)", "1"},
      {"GETTYPEBROW(ROWS,0,Q)", "-1"}, {"GETTYPEBROW(NOFILE,0,A)", "-1"}, {"GETTYPEBROW(ROWS,-1,A)", "-1"},
      {"GETTYPEEROW(ROWS,-1,A)", "-1"}, {"GETTYPEBROW(ROWS,9,A)", "-1"}, {"GETTYPEBROW(SHORT,2,N)", "1"},
      {"GETTYPEBROW(SHORT,2,Q)", "-1"}, {"GETTYPEEROW(SHORT,2,Q)", "3"},  {"GETTYPEEROW(SHORT,2,M)", "-1"},
      {"GETTYPEBROW(COMMA,1,X,Y)", "0"}, {"GETTYPEBROW(ROWS,X,B)", "1"},  {"GETTYPEBROW", "-1"},
      {"GETCSV(ROWS,ROW)", "3"},       {"GETCSV(SHORT,COL)", "3"},      {"GETCSV(ROWS,SIZE)", "0"},
      {"GETCSV(NOFILE,ROW)", "0"},     {"GETCSV(ROWS)", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(std::string("«<$") + c.tag + ">»"), std::string("«") + c.want + "»") << c.tag;
  // A reload brings new rows, and searches see them.
  Tables({{"rows.csv", "q,x\nA,y\n"}});
  EXPECT_EQ(Resolve("<$GETTYPEBROW(ROWS,0,A)>|<$GETTYPEEROW(ROWS,0,Q)>|<$GETCSV(ROWS,ROW)>"), "1|0|2");
}

TEST_F(ParamVarForms, MonsterIdsAndParameters) {
  TEngineRegistries reg;
  auto table = std::make_shared<TMonsterTable>();
  auto add = [&](const char* name, std::int32_t idx, const char* param) {
    auto m = std::make_shared<TMonInfo>();
    m->sName = name;
    m->Idx = idx;
    m->m_sMonParam1 = param;
    ASSERT_TRUE(table->Add(m));
  };
  add("OX", 4, "plain");
  add("BIG(RED)OX", 5, "p<$USERNAME>");
  add("Deer", 6, "lower");
  reg.SetMonsterList(table);
  SetMonsterRegistries(&reg);
  EXPECT_EQ(Resolve("<$GETMONID(OX)>|<$GETMONID(NONE)>|<$GETMONID(DEER)>"), "4|-1|-1");
  EXPECT_EQ(Resolve("[<$CURRMONPARAM(OX)>][<$CURRMONPARAM(DEER)>][<$CURRMONPARAM(NONE)>]"), "[plain][][]");
  // A name holding parentheses is read up to its last ")"; the value's own
  // tag is then resolved in turn (monster sheets are the operator's text).
  EXPECT_EQ(Resolve("[<$CURRMONPARAM(BIG(RED)OX)>]"), "[pTester]");
  SetMonsterRegistries(nullptr);
}

TEST_F(ParamVarForms, RankingsFromThePublishedSet) {
  EXPECT_EQ(Resolve("[<$SORTRANK(0,0)>]"), "[]");  // nothing published yet
  PublishSortRanks(MakeSortRankSnapshot({
      {1, R"([{"Name":"Ann","Level":"50","ReLevel":"2","GuildName":""},)"
          R"({"Name":"Bob","Level":49,"ReLevel":0,"GuildName":"Wolves"}])"},
      {2, "junk{"},
      {3, R"({"Name":"Ann"})"},
  }));
  EXPECT_EQ(log.Count(TLogChannel::Error), 1u);  // one line for the publication
  struct {
    const char* tag;
    const char* want;
  } cases[] = {
      {"SORTRANK(0,0)", "Ann#50#2#0"}, {"SORTRANK(0,1)", "Bob#49#0#Wolves"}, {"SORTRANK(0,2)", ""},
      {"SORTRANK(0,10)", ""},          {"SORTRANK(0,-1)", ""},              {"SORTRANK(0)", ""},
      {"SORTRANK(1,0)", ""},           {"SORTRANK(2,0)", ""},               {"SORTRANK(X,1)", "Bob#49#0#Wolves"},
      {"SORTRANK(9,0)", ""},           {"SORTRANK(2147483647,0)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(std::string("«<$") + c.tag + ">»"), std::string("«") + c.want + "»") << c.tag;
}

// ---- names that are no good ----

TEST_F(ParamVarForms, BadNamesGiveTheirFallbacks) {
  Tables({{"rows.csv", "a,x\n"}});
  const std::string big(64 * 1024, 'A');
  struct {
    std::string tag;
    std::string want;  // what the page "«" tag "»" becomes
  } cases[] = {
      {"$NPCINPUT(3", "??"},
      {"$INPUTINT(99999999999999999999)", "??"},
      {"$USEITEM[4", "«0»"},
      {"$CUSTABIL[99999999999999999999]", "«<$CUSTABIL[99999999999999999999]>»"},
      {"$ELEMENTABIL[(101)]", "«<$ELEMENTABIL[(101)]>»"},
      {"$HUMAN((A))", "«??»"},
      {"$STR(" + big + ")", "«<$STR(" + big + ")>»"},
      {"$GETSTRVALUE(" + big + "," + big + ")", "«»"},
      {"$CFG_ROWS", "«»"},
      {"$CFG_(1_1)", "«»"},
      {"$GETTYPEBROW(ROWS", "«-1»"},
      {"$GETTYPEEROW(ROWS,99999999999999999999,A)", "«0»"},  // column 0 by default
      {"$CURRMONPARAM(OX", "«»"},
      {"$SORTRANK(", "«»"},
      {"$ARRGIFTITEMIDX[", "«-1»"},
      {"$BABYHP99999999", "0"},
  };
  for (const auto& c : cases) {
    const std::string got = Resolve("«<" + c.tag + ">»");
    EXPECT_EQ(got, c.want) << c.tag.substr(0, 40);
  }
}

}  // namespace
}  // namespace quarn::test
