// The hero actions of the NPC scripts on a real master and its real hero:
// record requests through the engine's hero service (the queued records
// read back), the NPC's and the function script's labels, the mode, luck
// and the rename against the game database's own worker on SQLite.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "../database/DbTestSupport.h"
#include "HeroKit.h"
#include "companions/hero/HeroFactory.h"
#include "config/ConfigStore.h"
#include "database/worker/DbChars.h"
#include "engine/user/UserHeroes.h"
#include "foundation/TextCoding.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "script/actions/CompanionActions.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/ScriptVars.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// The hero door as the server builds it, over the engine's hero service
// whose queued records are kept here.
class HsHeroDoor final : public IScriptHeroes {
 public:
  // The sink captures this and appends to records, which is declared after service and so is built
  // later; a record may therefore reach the sink only once the constructor has finished.
  HsHeroDoor()
      : service(nullptr, [this](std::unique_ptr<TSaveRcd> r) { records.push_back(std::move(r)); }, THeroSettings{}) {}
  TPlayObject* LiveHero(TPlayObject& master) override { return LiveHeroOf(master); }
  // The view is a local wrapper around the master and its address is good for this call alone;
  // what has to outlast the call must be in the queued record.
  void NewHeroRcd(TPlayObject& master, const std::string& sName, std::int32_t nJob, std::int32_t nSex) override {
    THeroMasterView view(master);
    service.NewHeroRcd(sName, nJob, nSex, &view);
  }
  void CheckHeroName(TPlayObject& master, const std::string& sName) override {
    THeroMasterView view(master);
    service.CheckHeroName(sName, &view);
  }
  void DelHeroRcd(TPlayObject& master) override {
    THeroMasterView view(master);
    service.DelHeroRcd(&view);
  }
  void uReCallHero(TPlayObject& master) override { quarn::uReCallHero(master); }
  void ChangeHeroRelax(TPlayObject& master, std::int32_t n) override { quarn::ChangeHeroRelax(master, n); }
  // The casts here and below are unchecked, so the caller must pass a THeroObject. Both luck
  // accessors hand out references, and a write through them lands directly in the hero's fields.
  std::uint32_t& LuckPoint(TPlayObject& hero) override { return static_cast<THeroObject&>(hero).m_nHeroLuckPoint; }
  std::int32_t& LuckShown(TPlayObject& hero) override { return static_cast<THeroObject&>(hero).m_nHeroLuck; }
  // Counted before the real send, so a test can tell an action that refreshed the hero's ability
  // from one that did nothing.
  void SendHeroAbility(TPlayObject& hero) override {
    ++abilitySends;
    static_cast<THeroObject&>(hero).SendHeroAbility();
  }

  THeroService service;
  std::vector<std::unique_ptr<TSaveRcd>> records;
  int abilitySends = 0;
};

// Tests call an action function directly through Run and then look at four traces: queued records
// in door, NPC pages in cmds.done, function script labels in labels, and error lines in log.
class HeroScriptActions : public HeroTest {
 protected:
  // The base goes first because it provides the master and hero whose user ids are set here; the
  // door has to be installed before any action runs.
  void SetUp() override {
    HeroTest::SetUp();
    SetScriptHeroes(&door);
    master->m_sUserID = "u1";
    hero->m_sUserID = "h1";
    npc.m_sCharName = "Grocer";
    TScript& block = AddBlock(npc);
    // Each page is filed under its upper-cased label, while its single action keeps the label's
    // own spelling. Reaching "@HAVEHERO" on the NPC thus leaves "npc@HaveHero" in cmds.done, which
    // cannot be confused with "@HaveHero" in labels.
    for (const char* label : {"@HaveHero", "@SetHeroName", "@CreateingHero", "@LogOutHeroFirst", "@NotHaveHero"}) {
      std::string upper = label;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      AddPage(block, upper, {{{}, "", {Act(std::string("npc") + label)}}});
    }
    host.onGoto = [this](TPlayObject*, const std::string& label) { labels.push_back(label); };
  }
  // The installed pointer refers to a member of this fixture, so it is taken back before the
  // fixture is destroyed.
  void TearDown() override {
    SetScriptHeroes(nullptr);
    HeroTest::TearDown();
  }
  // Parameters count from 1 and are filled in both forms: "3" gives the text "3" and the number 3,
  // while text that is no number gives 0. No target word is set, so the action works on p itself.
  void Run(void (*fn)(TNormNpc&, IScriptPlayer*, const TQuestActionInfo&), TPlayObject* p,
           std::vector<std::string> params) {
    TQuestActionInfo a;
    for (std::size_t i = 0; i < params.size(); ++i) {
      a.Param(static_cast<int>(i + 1)) = params[i];
      a.NParam(static_cast<int>(i + 1)) = Str_ToInt64(params[i], 0);
    }
    TScriptPlayerRef ref(p);
    fn(npc, ref.get(), a);
  }
  // The space after the word keeps a command from matching a longer one that begins with the same
  // letters.
  bool Reported(const std::string& word) const {
    for (const auto& l : log.Lines())
      if (l.text.find("脚本命令:" + word + " ") != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Everything() {
    std::vector<std::string> out = cmds.done;
    out.insert(out.end(), labels.begin(), labels.end());
    return out;
  }
  // Clears what was observed, not the state of master, hero or npc, so the steps of a test build
  // on each other. The door's abilitySends also keeps counting.
  void Forget() {
    cmds.done.clear();
    labels.clear();
    door.records.clear();
    log.Clear();
    gate.Clear();
  }

  HsHeroDoor door;
  TNormNpc npc;
  NpcTestCommands cmds;
  CaptureLog log;
  std::vector<std::string> labels;
};

// The target word "H" of a script line selects the master's hero while it
// is out; without one the line is skipped. "O" on the hero's own line
// selects its master.
TEST_F(HeroScriptActions, TargetWordsHAndOSelectTheHeroAndItsMaster) {
  // The flag number goes in as text and as a number, as a parsed line would carry it; std::stoll
  // throws if the text is not numeric.
  auto line = [](const char* word, const char* flag) {
    TQuestActionInfo a;
    a.nCMDCode = 58;  // SET flag 1
    a.sOtherPlayer = word;
    a.sParam1 = flag;
    a.nParam1 = std::stoll(flag);
    a.sParam2 = "1";
    a.nParam2 = 1;
    return a;
  };
  // Run never fills in sOtherPlayer, so this test sends whole lines through RunActions, which
  // needs the commands installed first.
  InstallNpcCommands();
  std::string label = "@MAIN";
  auto run = [&](TPlayObject* p, std::vector<TQuestActionInfo> list) {
    TScriptPlayerRef ref(p);
    TNpcRun r{npc, ref.get(), label, {}};
    ScriptNpcCommands().RunActions(r, list);
  };
  run(master, {line("H", "11")});
  EXPECT_EQ(hero->GetQuestFalgStatus(11), 1);
  EXPECT_EQ(master->GetQuestFalgStatus(11), 0);
  run(hero, {line("O", "12")});
  EXPECT_EQ(master->GetQuestFalgStatus(12), 1);
  EXPECT_EQ(hero->GetQuestFalgStatus(12), 0);
  // Only the master's link is cut; the hero object lives on, so its flag can still be read. Flags
  // 11, 12 and 13 differ so that no check passes on an earlier line's result.
  master->m_HeroObject = nullptr;
  run(master, {line("H", "13")});
  EXPECT_EQ(master->GetQuestFalgStatus(13), 0);
  EXPECT_EQ(hero->GetQuestFalgStatus(13), 0);
}

TEST_F(HeroScriptActions, CreateHeroPaths) {
  master->m_HeroObject = nullptr;
  // A hero user id alone counts as having a hero, even with none called out. The test then passes
  // the later conditions in turn: a name must be set, then parameters must be given.
  master->m_sHeroUID = "h1";
  Run(&ActionOfMakeHero, master, {"1", "0"});
  EXPECT_EQ(cmds.done, std::vector<std::string>{"npc@HaveHero"});
  master->m_sHeroUID.clear();
  Forget();
  Run(&ActionOfMakeHero, master, {"1", "0"});
  EXPECT_EQ(cmds.done, std::vector<std::string>{"npc@SetHeroName"});
  master->m_sTempHeroName = "Neo";
  Forget();
  Run(&ActionOfMakeHero, master, {});
  EXPECT_TRUE(Reported("CREATEHERO"));
  EXPECT_TRUE(door.records.empty());
  // Only the sex given: job 0.
  Forget();
  Run(&ActionOfMakeHero, master, {"", "1"});
  ASSERT_EQ(door.records.size(), 1u);
  // In a creation record sUserID carries the hero's name, not an account id.
  EXPECT_EQ(door.records[0]->sUserID, "Neo");
  EXPECT_EQ(door.records[0]->HumanRcd.Data.btJob, 0);
  EXPECT_EQ(door.records[0]->HumanRcd.Data.btSex, 1);
  EXPECT_EQ(cmds.done, std::vector<std::string>{"npc@CreateingHero"});
}

TEST_F(HeroScriptActions, CreateMyHeroAndTheNameCheck) {
  master->m_HeroObject = nullptr;
  // While the hero's record is loading, creation and name check are both turned away with one line
  // each, hence two lines and no record.
  master->m_boLoadHeroRcd = true;
  Run(&ActionOfCreateMyHero, master, {"Neo", "1", "0"});
  Run(&ActionOfCheckHeroName, master, {"Neo"});
  EXPECT_TRUE(door.records.empty());
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_TRUE(GotLine("英雄数据拉取中，请稍等！！！"));
  master->m_boLoadHeroRcd = false;
  Forget();
  Run(&ActionOfCreateMyHero, master, {"", "1", "0"});
  EXPECT_TRUE(Reported("CREATEMYHERO"));
  // Job 3 keeps the name and errs.
  Forget();
  Run(&ActionOfCreateMyHero, master, {"Neo", "3", "0"});
  EXPECT_EQ(master->m_sTempHeroName, "Neo");
  EXPECT_TRUE(Reported("CREATEMYHERO"));
  EXPECT_TRUE(door.records.empty());
  // The name from a text variable, job and sex from integer variables; a
  // long name is kept to 50 GBK bytes on a whole character.
  std::string longName;
  // Each character takes 2 bytes in GBK, so 30 of them make 60 bytes and the kept 50 bytes are 25
  // whole characters.
  for (int i = 0; i < 30; ++i) longName += "英";
  SetValueOfName("S3", longName, master->VarActor());
  SetValueOfName("N3", "2", master->VarActor());
  SetValueOfName("N4", "1", master->VarActor());
  Forget();
  // Run turns "N3" and "N4" into the number 0, so job 2 and sex 1 can only have come from the
  // variables.
  Run(&ActionOfCreateMyHero, master, {"S3", "N3", "N4"});
  ASSERT_EQ(door.records.size(), 1u);
  EXPECT_EQ(Utf8ToGbk(master->m_sTempHeroName).size(), 50u);
  EXPECT_EQ(door.records[0]->HumanRcd.Data.btJob, 2);
  EXPECT_EQ(door.records[0]->HumanRcd.Data.btSex, 1);
  // Having a hero: the function label.
  master->m_sHeroUID = "h1";
  Forget();
  Run(&ActionOfCreateMyHero, master, {"Neo", "1", "0"});
  // Here the label goes to the function script, whereas ActionOfMakeHero answers the same
  // situation on the NPC's own page.
  EXPECT_EQ(labels, std::vector<std::string>{"@HaveHero"});
  EXPECT_TRUE(door.records.empty());
  // The name check is queued.
  Forget();
  Run(&ActionOfCheckHeroName, master, {"Trinity"});
  ASSERT_EQ(door.records.size(), 1u);
  EXPECT_EQ(door.records[0]->nHeroFlag, kHeroRcdCheckName);
  EXPECT_EQ(door.records[0]->sUserID, "Trinity");
}

TEST_F(HeroScriptActions, DeleteAndRecallPaths) {
  // The hero is still out, so deletion stops at the label.
  Run(&ActionOfDelHero, master, {});
  EXPECT_EQ(cmds.done, std::vector<std::string>{"npc@LogOutHeroFirst"});
  // Bare RECALLHERO with a hero: nothing at all.
  master->m_sHeroUID = "h1";
  Forget();
  Run(&ActionOfReCallHero, master, {});
  EXPECT_TRUE(gate.Sent().empty());
  EXPECT_EQ(master->m_HeroObject, hero);
  // With a parameter the hero is dismissed.
  Run(&ActionOfReCallHero, master, {"1"});
  EXPECT_EQ(master->m_HeroObject, nullptr);
  EXPECT_TRUE(hero->m_boGhost);
  master->m_sHeroName = "HeroA";
  Forget();
  Run(&ActionOfDelHero, master, {});
  ASSERT_EQ(door.records.size(), 1u);
  EXPECT_EQ(door.records[0]->nHeroFlag, kHeroRcdDelete);
  master->m_sHeroName.clear();
  master->m_sHeroUID.clear();
  Forget();
  Run(&ActionOfDelHero, master, {});
  EXPECT_EQ(cmds.done, std::vector<std::string>{"npc@NotHaveHero"});
  // Nothing is cleared after the deletion above, so the exact match also shows that the refused
  // deletion sent the player no line.
  Run(&ActionOfReCallHero, master, {});
  EXPECT_EQ(Lines(), std::vector<std::string>{"你还未创建英雄！"});
}

TEST_F(HeroScriptActions, ClientRecallQueuesForRealPlayersOnly) {
  // Counts are compared with a starting value because the queue need not be empty. Each call on
  // the master adds one message, with or without a parameter.
  const int before = master->Msg().Count();
  Run(&ActionOfClientReCallHero, master, {});
  Run(&ActionOfClientReCallHero, master, {"x"});
  EXPECT_EQ(master->Msg().Count(), before + 2);
  const int heroBefore = hero->Msg().Count();
  Run(&ActionOfClientReCallHero, hero, {});
  EXPECT_EQ(hero->Msg().Count(), heroBefore);
}

TEST_F(HeroScriptActions, FollowQueuesTheMoveToTheMastersCell) {
  const int before = hero->Msg().Count();
  Run(&ActionOfHeroFolLow, master, {});
  EXPECT_EQ(hero->Msg().Count(), before + 2) << "the disappearance and the move";
  // A dead hero is left where it is: the count stays at the two messages of the first call.
  hero->m_boDeath = true;
  Run(&ActionOfHeroFolLow, master, {});
  EXPECT_EQ(hero->Msg().Count(), before + 2);
}

TEST_F(HeroScriptActions, FollowGivesTheHeroTheMastersMapNameAsTheMoveReadsIt) {
  // The map run by a thread of the test's, which takes the hero's queue.
  WorkerThread w;
  IEnvirThread* own = map->m_ehr;
  map->m_ehr = &w;
  const std::string ownName = master->m_sMapName;
  for (const std::string name : {"T", "比奇", "盟重·土城"}) {
    SCOPED_TRACE(name);
    master->m_sMapName = name;
    Run(&ActionOfHeroFolLow, master, {});
    std::vector<std::string> maps;
    w.Sync([&] {
      TProcessMessage m;
      bool other = false;
      // The queue is emptied for every name, so the next round sees only its own move. The message
      // text is GBK and is converted before it is compared.
      while (hero->Msg().GetMessage(m, 1, other)) {
        if (m.wIdent == RM_CDM_MAPMOVE) maps.push_back(GbkToUtf8(m.sMsg));
        if (m.wIdent == RM_THR_REFMSG) hero->Operate(m);  // its disappearance; frees the record
      }
    });
    EXPECT_EQ(maps, std::vector<std::string>{name});
  }
  master->m_sMapName = ownName;
  map->m_ehr = own;
}

TEST_F(HeroScriptActions, RelaxModesAndASettingsTextThatIsNoFormat) {
  Run(&ActionOfChangeHeroRelax, master, {"3"});
  EXPECT_TRUE(gate.Sent().empty());
  Run(&ActionOfChangeHeroRelax, master, {"1"});
  EXPECT_EQ(master->m_btHeroRelax, 1);
  ASSERT_EQ(Got(SM_HERORELAX).size(), 1u);
  EXPECT_EQ(Got(SM_HERORELAX)[0].head.Recog, 1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"(英雄) 英雄行动: 跟随"});
  // A copy is kept because the configuration is global and the changed text would otherwise carry
  // over into other tests.
  const std::string keep = g_DataConfig.Get()->sStartHeroAttackModeHelp;
  g_DataConfig.Modify([](TGameConfig& c) { c.sStartHeroAttackModeHelp = "%s %n %d %s"; });
  Forget();
  Run(&ActionOfChangeHeroRelax, master, {"2"});
  // Only the first %s is replaced by the mode's name; the remaining marks come through as plain
  // text.
  EXPECT_EQ(Lines(), std::vector<std::string>{"休息 %n %d %s"});
  g_DataConfig.Modify([&](TGameConfig& c) { c.sStartHeroAttackModeHelp = keep; });
  // Without a called hero: nothing.
  master->m_HeroObject = nullptr;
  Forget();
  Run(&ActionOfChangeHeroRelax, master, {"0"});
  EXPECT_TRUE(gate.Sent().empty());
  // The 2 is left from the earlier call: without a hero the request for mode 0 changes nothing.
  EXPECT_EQ(master->m_btHeroRelax, 2);
}

TEST_F(HeroScriptActions, LuckPointsStayWithinTheirBounds) {
  // Results are held to 0..1000: 500 + 600 = 1100 gives 1000, and 500 + (-600) = -100 gives 0
  // instead of wrapping round in the unsigned field. 2147483648 is one more than a 32-bit signed
  // integer holds, yet must still count as a large positive amount. The unknown operator leaves
  // 500 alone, so it is the one row expecting no label.
  struct Case {
    std::uint32_t from;
    const char* op;
    const char* amount;
    std::uint32_t to;
  } cases[] = {{500, "+", "600", 1000},     {500, "-", "600", 0},          {500, "=", "5000", 1000},
               {500, "-", "-50", 550},      {500, "+", "-600", 0},         {10, "=", "-3", 0},
               {500, "+", "2147483648", 1000}, {500, "-", "-2147483648", 1000}, {500, "?", "9", 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + c.amount);
    hero->m_nHeroLuckPoint = c.from;
    hero->m_nHeroLuck = static_cast<std::int32_t>(c.from);
    labels.clear();
    Run(&ActionOfSetHeroLuck, master, {c.op, c.amount});
    EXPECT_EQ(hero->m_nHeroLuckPoint, c.to);
    EXPECT_EQ(hero->m_nHeroLuck, static_cast<std::int32_t>(c.to));
    EXPECT_EQ(labels.size(), c.from == c.to ? 0u : 1u);
  }
  const int sends = door.abilitySends;
  Run(&ActionOfSetHeroLuck, master, {"", "5"});
  EXPECT_EQ(door.abilitySends, sends) << "no operator: nothing";
}

class HeroRenameDb : public HeroScriptActions {
 protected:
  void SetUp() override {
    HeroScriptActions::SetUp();
    db = StartTestDb(DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(),
                     [](TDbThread& t) { InstallCharQueries(t); });
    ASSERT_TRUE(db->Connected());
    // The hero's name stands in both tables, in the master's row and in the hero's own, and a
    // rename has to change both. The second character exists only to occupy the name "Taken".
    ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_LEVEL, FLD_DEARNAME, FLD_HERONAME, "
                       "FLD_HEROUSERID) VALUES('u1', 'Master', 10, '', 'HeroA', 'h1'), ('u2', 'Taken', 3, '', '', '')",
                       {}),
              TSqlStatus::Ok);
    ASSERT_EQ(db->Exec("INSERT INTO TBL_HERO(FLD_USERID, FLD_CHARACTER, FLD_MASTERNAME, FLD_HEROMASTERUSERID) "
                       "VALUES('h1', 'HeroA', 'Master', 'u1')",
                       {}),
              TSqlStatus::Ok);
    TDbThread* worker = db.get();
    // Both hooks hold a bare pointer to the worker, so they must be removed before it goes. Only
    // name queries are counted, which shows whether a refusal came before or after asking the
    // database.
    SetScriptNameQuery([this, worker](const std::string& n) {
      ++queries;
      return QueryHumName(*worker, n);
    });
    SetScriptHeroRename([worker](const std::string& o, const std::string& n, const std::string& uid) {
      return ChangeHeroName(*worker, o, n, uid);
    });
    master->m_sHeroName = "HeroA";
  }
  // Hooks first, then the worker, then the base, so that no script call can reach a stopped
  // worker.
  void TearDown() override {
    SetScriptNameQuery(nullptr);
    SetScriptHeroRename(nullptr);
    db->Stop();
    HeroScriptActions::TearDown();
  }
  // Declared before db and therefore destroyed after it, so the directory outlasts the worker that
  // has its file open.
  TempDir dir;
  std::unique_ptr<TDbThread> db;
  int queries = 0;
};

TEST_F(HeroRenameDb, LabelsAnswersAndTheRowsRenamed) {
  // The character filter answers without a query, while a bad length or a taken name is reported
  // only after one. Only the last label is compared, since progress labels may come before it.
  struct Case {
    const char* name;
    const char* last;
    bool asked;
  } cases[] = {{"a b", "@HeroNameFilter", false},
               {"[x]", "@HeroNameFilter", false},
               {"ab", "@HeroNameLengthFail", true},
               {"Taken", "@HeroNameExists", true},
               {"x' OR '1'='1", "@HeroNameFilter", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    queries = 0;
    labels.clear();
    Run(&ActionOfChangeHeroName, master, {c.name});
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), c.last);
    EXPECT_EQ(queries > 0, c.asked);
    EXPECT_EQ(hero->m_sCharName, "HeroA");
  }
  // A rename the database refuses (the hero's user id does not match).
  hero->m_sUserID = "other";
  labels.clear();
  Run(&ActionOfChangeHeroName, master, {"Neo(1)"});
  EXPECT_EQ(labels.back(), "@ChangeHeroNameFail");
  EXPECT_EQ(hero->m_sCharName, "HeroA");
  EXPECT_EQ(master->m_sHeroName, "HeroA");
  hero->m_sUserID = "h1";
  labels.clear();
  Run(&ActionOfChangeHeroName, master, {"Neo(1)"});
  EXPECT_EQ(labels, (std::vector<std::string>{"@QueryingHeroName", "@ChangeingHeroName", "@ChangeHeroNameOK"}));
  EXPECT_EQ(hero->m_sCharName, "Neo(1)");
  EXPECT_EQ(hero->m_sNewCharName, "Neo(1)");
  EXPECT_EQ(master->m_sHeroName, "Neo(1)");
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_CHARACTER FROM TBL_HERO WHERE FLD_USERID = 'h1'"), "Neo(1)");
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_HERONAME FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), "Neo(1)");
  // Without a called hero: nothing, no query.
  master->m_HeroObject = nullptr;
  queries = 0;
  labels.clear();
  Run(&ActionOfChangeHeroName, master, {"Other"});
  EXPECT_TRUE(labels.empty());
  EXPECT_EQ(queries, 0);
}

}  // namespace
}  // namespace quarn::test
