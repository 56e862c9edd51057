// Pet and slave actions on a real player: pets of a pet-system double whose
// pets are real creatures (selection, bad indexes, the look and its
// announcement, attribute list arithmetic, names), and real slave
// creatures on the player's map (modes, moves, speed, HP, passing through).
#include <map>

#include "PlayerActionTestKit.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/words/WordDict.h"
#include "engine/MsgManage.h"
#include "foundation/records/MsgQueueRecords.h"
#include "player/PlayScriptAtts.h"
#include "script/actions/CompanionActions.h"
#include "script/actions/PlayerOwners.h"
#include "world/creature/BaseObject.h"
#include "world/creature/TimesTask.h"

namespace quarn::test {
namespace {

// Calls the pet and slave script actions directly and checks what they leave on the player, the
// creatures and the client messages. PsPet wraps a real TAnimalObject and records what an action
// asks of it, and PsPetSystem hands such pets out by position. The fixture installs that system
// for the actions, opens pets with a limit of 6, and owns the slaves it puts on the map. The map
// and the player's slave list hold plain pointers to those slaves, so TearDown takes them off the
// map before freeing them.
class PsPet final : public IScriptPet {
 public:
  explicit PsPet(const std::string& name) {
    body.m_nType = CRET_PET;
    body.m_sCharName = name;
    body.m_sUserID = "pet_" + name;
  }
  TBaseObject& Body() override { return body; }
  std::int32_t State() const override { return 1; }
  std::int32_t& ReLevel() override { return reLevel; }
  std::int64_t LevelMaxExp(std::int32_t) override { return 0; }
  void ReAlive(TPlayObject&, std::int32_t) override {}
  void TakeOnItems(const std::string&) override {}
  void TaskOffAll() override {}
  void TaskOffItem(const std::string&) override {}
  std::string GetEquipNameList() override { return {}; }
  void HasLevelUp(bool) override {}
  void GetExp(std::uint32_t) override {}
  void SetMon(std::int32_t) override {}
  TScriptAttList& ScriptAttList() override { return atts; }
  // Counts the calls, so a test can tell an action that changed nothing but still recalculated
  // from one that returned early.
  void RecalcAbilitys(bool) override { ++recalcs; }
  void DelCMAttack(std::int32_t) override {}
  // The look that SETPETAPPR goes back to when it is given 0 or less; a test sets defAppr to -1 to
  // stand for a pet without a definition.
  std::int32_t DefinitionAppr() override { return defAppr; }
  bool AddCMAttack(std::int32_t id) override {
    attacks.push_back(id);
    return true;
  }

  TAnimalObject body;
  std::int32_t reLevel = 0, recalcs = 0, defAppr = 120;
  std::vector<std::int32_t> attacks;
  TScriptAttList atts;
};

class PsPetSystem final : public IScriptPets {
 public:
  bool HasPets(TPlayObject&) override { return true; }
  // Answers null for a free position and ignores the player, so every player would see the same
  // pets. The map keeps ownership of what it returns.
  IScriptPet* GetPet(TPlayObject&, std::int32_t pos) override {
    auto it = pets.find(pos);
    return it == pets.end() ? nullptr : it->second.get();
  }
  void CreatePet(TPlayObject&, const std::string&, std::int32_t) override {}
  void DeletePet(TPlayObject&, std::int32_t, bool) override {}
  void ReCallPet(TPlayObject&, std::int32_t) override {}
  void uReCallPet(TPlayObject&, std::int32_t) override {}
  // The answer comes from hatch alone and no pet is created, which lets a test choose between
  // success and failure.
  bool CreatePetByItem(TPlayObject&, TUserItem&) override { return hatch; }
  // Adding at a taken position destroys the pet there, and a reference from the earlier Add
  // dangles. Adding at other positions leaves references valid, because each pet is its own heap
  // object.
  PsPet& Add(std::int32_t pos, const std::string& name) {
    auto& slot = pets[pos];
    slot = std::make_unique<PsPet>(name);
    return *slot;
  }
  std::map<std::int32_t, std::unique_ptr<PsPet>> pets;
  bool hatch = true;
};

class PetSlaveActions : public PlayerActionTest {
 protected:
  // The limit of 6 decides which indexes the tests below treat as bad: 3 is merely a free place
  // while 7 is out of range. Labels the actions jump to are collected in labels.
  void SetUp() override {
    PlayerActionTest::SetUp();
    SetScriptPets(&system);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.boPetsOpen = true;
      c.nPetMaxCount = 6;
    });
    host.onGoto = [this](TPlayObject*, const std::string& label) { labels.push_back(label); };
  }
  void TearDown() override {
    // Uses the slave's present coordinates rather than the 6, 6 it started on, so the entry is
    // looked for on the cell it stands on now.
    for (auto& s : slaves) map->DeleteFromMap(s->m_nCurrX, s->m_nCurrY, OS_MOVINGOBJECT, s.get());
    slaves.clear();
    SetScriptPets(nullptr);
    PlayerActionTest::TearDown();
  }
  // Makes a slave linked both ways, by m_Master and by the player's m_SlaveList, and standing on
  // the map. The order of calls is the order in the slave list, which the tests on positions and
  // on the last match rely on.
  TBaseObject* Slave(TPlayObject* p, const std::string& name, std::int64_t hp = 50, std::int64_t maxHp = 100) {
    auto s = std::make_unique<TAnimalObject>();
    s->m_nType = CRET_MON;
    s->m_wRaceServer = 50;
    s->m_sCharName = name;
    // The number of slaves made so far keeps ids apart when names repeat: two slaves called Dog
    // become Dog0 and Dog1.
    s->m_sUserID = name + std::to_string(slaves.size());
    s->m_Master = p;
    s->m_PEnvir = map.get();
    s->m_sMapName = "T";
    s->m_nCurrX = 6;
    s->m_nCurrY = 6;
    s->Abil().m_WAbil.MaxHP = maxHp;
    s->Abil().SetHp(hp);
    map->AddToMap(6, 6, OS_MOVINGOBJECT, s.get(), 0);
    p->m_SlaveList.push_back(s.get());
    slaves.push_back(std::move(s));
    // Read back from the vector because s is empty after the move; the creature itself has not
    // moved, so the map's and the player's pointers still hold.
    return slaves.back().get();
  }
  static int QueuedOn(TBaseObject* c) { return c->Msg().Count(); }
  // Both the ident and Recog must match, so a message of the right kind with a wrong value counts
  // as 0.
  int SentIdent(std::int32_t ident, std::int64_t recog) {
    int n = 0;
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == ident && m.head.Recog == recog) ++n;
    return n;
  }
  PsPetSystem system;
  CaptureLog log;
  std::vector<std::string> labels;
  std::vector<std::unique_ptr<TAnimalObject>> slaves;
};

TEST_F(PetSlaveActions, SelectionCurrentPetBadIndexesAndFreePlaces) {
  TPlayObject* p = Player();
  PsPet& cur = system.Add(2, "Wolf");
  Run(&ActionOfSETCURPET, p, Line({"2"}));
  EXPECT_EQ(p->m_nCurPetIdx, 2);
  // The index "x", in either case, stands for the current pet, here the one at 2 that SETCURPET
  // chose.
  Run(&ActionOfSETPETATKEFFTYPE, p, Line({"x", "7"}));
  EXPECT_EQ(cur.body.m_nAttackEff, 7);
  Run(&ActionOfADDPETSKILL, p, Line({"X", "31"}));
  EXPECT_EQ(cur.attacks, std::vector<std::int32_t>{31});
  // Bad indexes are script errors naming the command; a free place is silent.
  for (const char* bad : {"-1", "7", "2147483648", "abc"}) {
    SCOPED_TRACE(bad);
    log.Clear();
    // The four values fail in different ways: below 0, above the limit of 6, one more than a
    // signed 32-bit number holds, and no number at all.
    Run(&ActionOfSETPETATKEFFTYPE, p, Line({bad, "9"}));
    EXPECT_TRUE(ReportedFor(log, "SETPETATKEFFTYPE"));
  }
  log.Clear();
  Run(&ActionOfSETPETATKEFFTYPE, p, Line({"3", "9"}));
  EXPECT_FALSE(ReportedFor(log, "SETPETATKEFFTYPE"));
  EXPECT_EQ(cur.body.m_nAttackEff, 7);
  // Pets switched off: nothing, not even the error.
  g_DataConfig.Modify([](TGameConfig& c) { c.boPetsOpen = false; });
  // Index 7 was reported while pets were open, so silence here shows that the switch is looked at
  // before the index.
  Run(&ActionOfSETPETATKEFFTYPE, p, Line({"7", "9"}));
  Run(&ActionOfSETPETMODE, p, Line({"2"}));
  EXPECT_FALSE(ReportedFor(log, "SETPETATKEFFTYPE"));
  EXPECT_EQ(p->m_btSlaveRelax, 0);
}

TEST_F(PetSlaveActions, LookRestoresTheDefinitionAndAnnouncesOnlyChanges) {
  TPlayObject* p = Player();
  PsPet& pet = system.Add(0, "Wolf");
  p->m_nCurPetIdx = 0;
  pet.body.m_wAppr = 300;
  const int before = Queued(p);
  // A look of 0 asks for the definition's, so 300 becomes 120 and one message is queued.
  Run(&ActionOfSETPETAPPR, p, Line({"x", "0"}));
  EXPECT_EQ(pet.body.m_wAppr, 120);
  EXPECT_EQ(Queued(p), before + 1) << "one area message";
  // A negative look also means the definition's. The pet already has 120, so nothing more is
  // queued.
  Run(&ActionOfSETPETAPPR, p, Line({"x", "-5"}));
  EXPECT_EQ(Queued(p), before + 1) << "already the definition's look";
  Run(&ActionOfSETPETAPPR, p, Line({"0", "77"}));
  EXPECT_EQ(pet.body.m_wAppr, 77);
  Run(&ActionOfSETPETAPPR, p, Line({"0", "77"}));
  EXPECT_EQ(Queued(p), before + 2);
  // No definition: the look stays.
  pet.defAppr = -1;
  // With -1 as the definition's look, 0 must not write that -1 into the pet; 77 stays.
  Run(&ActionOfSETPETAPPR, p, Line({"0", "0"}));
  EXPECT_EQ(pet.body.m_wAppr, 77);
}

TEST_F(PetSlaveActions, AttributeListArithmetic) {
  TPlayObject* p = Player();
  PsPet& pet = system.Add(1, "Wolf");
  // Answers "absent" for a missing list or key, which keeps a key that was never written apart
  // from one whose value came down to "0".
  auto value = [&](const std::string& key) {
    const TAddAttsList* l = pet.atts.Find("L1");
    const std::string* v = l ? l->Find(key) : nullptr;
    return v ? *v : std::string("absent");
  };
  // Each item is three fields split by #, the key second and the amount third, and items are split
  // by |. The first call creates L1 with type 4; the second adds 100 to AC and its type 9 is
  // ignored.
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "L1", "+", "3#AC#100", "4"}));
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "L1", "+", "3#AC#100", "9"}));
  EXPECT_EQ(value("AC"), "200");
  EXPECT_EQ(pet.atts.Find("L1")->nType, 4) << "the type of the list's creation";
  // 200 - 300 would be -100; the value stops at 0.
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "L1", "-", "3#AC#300"}));
  EXPECT_EQ(value("AC"), "0");
  // Two fields, empty items, a zero amount, an unknown operator: nothing.
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "L1", "+", "MC#50|||3#DC#0|3##5"}));
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "L1", "*", "3#AC#5"}));
  EXPECT_EQ(value("MC"), "absent");
  EXPECT_EQ(value("DC"), "absent");
  EXPECT_EQ(value("AC"), "0");
  // Setting also stops at 0, so -5 is stored as "0". MP is put at the largest signed 64-bit value
  // to prepare the overflow step.
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "L1", "=", "1#HP#-5|1#MP#9223372036854775807"}));
  EXPECT_EQ(value("HP"), "0");
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "L1", "+", "1#MP#10"}));
  EXPECT_EQ(value("MP"), "9223372036854775807") << "saturates, never wraps";
  // Ten thousand items in one line.
  std::string many;
  // The keys run from K0 to K9, so each gets 1000 of the 10000 items and ends at 1000. The last |
  // leaves an empty item behind it.
  for (int i = 0; i < 10000; ++i) many += "0#K" + std::to_string(i % 10) + "#1|";
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "L2", "+", many}));
  ASSERT_NE(pet.atts.Find("L2"), nullptr);
  EXPECT_EQ(*pet.atts.Find("L2")->Find("K3"), "1000");
  // One recalculation for each of the eight calls so far, including the one with no usable item
  // and the one with the unknown operator.
  EXPECT_EQ(pet.recalcs, 8);
  // Missing list id or items: not even a recalculation.
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "", "+", "3#AC#1"}));
  Run(&ActionOfADDPETATTLIST, p, Line({"1", "L1", "+", ""}));
  EXPECT_EQ(pet.recalcs, 8);
}

TEST_F(PetSlaveActions, PetNames) {
  TPlayObject* p = Player();
  PsPet& pet = system.Add(3, "Wolf");
  auto words = std::make_shared<TWordList>();
  words->AddWord("badword");
  // The word list is shared by the whole process, so the test puts an empty one back at its end.
  SetWordList(words);
  struct Case {
    std::string name;
    bool renamed;
    const char* why;
  } cases[] = {
      {"小狼", true, "Chinese"},
      {"Wolfie9", true, "ASCII"},
      {"(Wolf)", false, "brackets are for heroes"},
      {"a b", false, "space"},
      {std::string(51, 'a'), false, "51 bytes"},
      {std::string(50, 'a'), true, "50 bytes"},
      {std::string(1024, 'b'), false, "1 KB"},
      {"a\x01z", false, "a control byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Reset for each case, so a refused name cannot pass or fail because of what the case before
    // it left.
    pet.body.m_sShowName = "before";
    labels.clear();
    // The last value, 1, also hides the master, which m_BoHideMaster shows after a successful
    // rename.
    Run(&ActionOfChangePetName, p, Line({"3", c.name, "1"}));
    if (c.renamed) {
      EXPECT_EQ(pet.body.m_sShowName, c.name);
      EXPECT_TRUE(pet.body.m_BoHideMaster);
      EXPECT_TRUE(labels.empty());
    } else {
      EXPECT_EQ(pet.body.m_sShowName, "before");
      EXPECT_EQ(labels, std::vector<std::string>{"@PetNameFilter"});
    }
  }
  // The GBK byte rules: a name may not end on a lead byte; above 0xF7 the
  // second byte ends at 0xA0.
  EXPECT_FALSE(CheckChrName(std::string("ab\x81", 3)));
  EXPECT_FALSE(CheckHeroChrName(std::string("ab\x81", 3)));
  // The lengths are given explicitly so that the strings are taken as raw bytes. After the lead
  // byte 0xF8, 0xA0 is the last second byte allowed and 0xA1 is already refused.
  EXPECT_TRUE(CheckChrName(std::string("\xF8\xA0", 2)));
  EXPECT_FALSE(CheckChrName(std::string("\xF8\xA1", 2)));
  // Round brackets pass the hero check, although the same brackets made the pet name "(Wolf)" fail
  // above.
  EXPECT_TRUE(CheckHeroChrName("(Hero)1"));
  EXPECT_FALSE(CheckHeroChrName("[Hero]"));
  // A prohibited word: hint 93 (not loaded here), no filter label, nothing
  // changes.
  labels.clear();
  gate.Clear();
  pet.body.m_sShowName = "before";
  // The word is found inside a longer name. This refusal takes another path than a badly formed
  // name: it does not jump to @PetNameFilter.
  Run(&ActionOfChangePetName, p, Line({"3", "mybadword", "0"}));
  EXPECT_EQ(pet.body.m_sShowName, "before");
  EXPECT_TRUE(labels.empty());
  // Index 7 does nothing even with a larger limit; no script error.
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 10; });
  // A pet really is at 7 and the limit is now 10, so neither a free place nor the configured limit
  // accounts for the name staying empty.
  system.Add(7, "Fox");
  log.Clear();
  Run(&ActionOfChangePetName, p, Line({"7", "Foxy", "0"}));
  EXPECT_EQ(system.pets[7]->body.m_sShowName, "");
  EXPECT_TRUE(labels.empty());
  SetWordList(std::make_shared<TWordList>());
}

TEST_F(PetSlaveActions, NewPetFromItemRemovesTheItemOnlyOnSuccess) {
  TPlayObject* p = Player();
  Give(p, Item(kActSingle, 7700001));
  // The action finds the item by this text, so it is read from the item in the bag rather than
  // written out from the number given to Item.
  const std::string mi = p->Bagt().BagItemList().back()->MakeIndexEx();
  system.hatch = false;
  // The pet system refuses, so the item has to stay in the bag.
  Run(&ActionOfNEWPETFROMITEM, p, Line({mi}));
  EXPECT_EQ(Pieces(p, kActSingle), 1);
  system.hatch = true;
  Run(&ActionOfNEWPETFROMITEM, p, Line({"7700002"}));
  EXPECT_EQ(Pieces(p, kActSingle), 1) << "unknown make index";
  // Drops what was sent before, so the messages checked below come from the successful call alone.
  gate.Clear();
  Run(&ActionOfNEWPETFROMITEM, p, Line({mi}));
  EXPECT_EQ(Pieces(p, kActSingle), 0);
  // The client is told the egg left the bag, and the new weight.
  bool told = false;
  for (const TSentMsg& m : gate.Sent())
    told |= m.head.Ident == SM_DELITEM_NEW && m.body.find(mi) != std::string::npos;
  EXPECT_TRUE(told);
  // Recog carries the weight as it is after the item has gone, and it is sent exactly once.
  EXPECT_EQ(SentIdent(SM_WEIGHTCHANGED, p->Abil().m_WAbil.Weight), 1);
}

TEST_F(PetSlaveActions, SlaveStateModes) {
  TPlayObject* p = Player();
  Run(&ActionOfSetSlaveState, p, Line({"2"}));
  EXPECT_EQ(p->m_btSlaveRelax, 0) << "no slave: nothing";
  // The modes need at least one slave; the same action with none left the mode at 0.
  Slave(p, "Dog");
  const char* texts[] = {"下属：移动跟随", "下属：主动攻击", "下属：跟随攻击", "下属：原地休息"};
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    gate.Clear();
    Run(&ActionOfSetSlaveState, p, Line({std::to_string(mode)}));
    EXPECT_EQ(p->m_btSlaveRelax, mode);
    // Mode 3 alone sets this flag, and going on to mode 4 must clear it again.
    EXPECT_EQ(p->m_boBBAttackMasterHit, mode == 3);
    EXPECT_EQ(Lines(), std::vector<std::string>{texts[mode - 1]});
    EXPECT_EQ(SentIdent(SM_CHANGESLAVEMODE, mode), 1);
  }
  gate.Clear();
  // Mode 5 is outside 1 to 4: the current mode is copied to the old one, but the mode stays at 4
  // and the client is told nothing.
  Run(&ActionOfSetSlaveState, p, Line({"5"}));
  EXPECT_EQ(p->m_btOldSlaveRelax, 4) << "the old mode is recorded";
  EXPECT_EQ(p->m_btSlaveRelax, 4);
  EXPECT_TRUE(gate.Sent().empty());
  // SETPETMODE writes the same field as the slave modes; 2 is taken and 9 leaves it as it was.
  Run(&ActionOfSETPETMODE, p, Line({"2"}));
  EXPECT_EQ(p->m_btSlaveRelax, 2);
  Run(&ActionOfSETPETMODE, p, Line({"9"}));
  EXPECT_EQ(p->m_btSlaveRelax, 2);
}

TEST_F(PetSlaveActions, MoveSpeedAndHpOfSlaves) {
  TPlayObject* p = Player();
  TBaseObject* a = Slave(p, "Dog", 50, 100);
  TBaseObject* b = Slave(p, "Dog", 10, 100);
  const int qa = QueuedOn(a), qb = QueuedOn(b);
  // The first value is a slave's place counted from 1. There are two slaves, so 3 names none and
  // no queue grows.
  Run(&ActionOfMoveSlave, p, Line({"3", "5", "5"}));
  EXPECT_EQ(QueuedOn(a), qa);
  EXPECT_EQ(QueuedOn(b), qb);
  Run(&ActionOfMoveSlave, p, Line({"1", "5", "5"}));
  EXPECT_EQ(QueuedOn(a), qa + 1);
  EXPECT_EQ(QueuedOn(b), qb);
  // Place 0 means every slave, so both queues grow by one; the first slave's now holds two more
  // than at the start.
  Run(&ActionOfMoveSlave, p, Line({"0", "5", "5"}));
  EXPECT_EQ(QueuedOn(a), qa + 2);
  EXPECT_EQ(QueuedOn(b), qb + 1);
  // The last slave of that name gets the speed; the search stops there.
  Run(&ActionOfnCHANGEBBWALKSPEED, p, Line({"Dog", "321"}));
  EXPECT_EQ(b->m_nWalkSpeed, 321);
  EXPECT_NE(a->m_nWalkSpeed, 321);
  // The name matches in any case. 50 + 70 would be 120 and is held at the maximum of 100, while 10
  // + 70 gives 80.
  Run(&ActionOfMEBabyHP, p, Line({"dog", "+", "70", "1"}));
  EXPECT_EQ(a->Abil().GetHP(), 100) << "filled to the maximum";
  EXPECT_EQ(b->Abil().GetHP(), 80);
  // Mode 1 goes by name and no slave is called Cat, so nothing is taken; the same line in mode 2
  // ignores the name and brings both down to 0.
  Run(&ActionOfMEBabyHP, p, Line({"Cat", "-", "500", "1"}));
  EXPECT_EQ(b->Abil().GetHP(), 80);
  Run(&ActionOfMEBabyHP, p, Line({"Cat", "-", "500", "2"}));
  EXPECT_EQ(a->Abil().GetHP(), 0) << "mode 2: every slave";
  EXPECT_EQ(b->Abil().GetHP(), 0);
  Run(&ActionOfMEBabyHP, p, Line({"DOG", "=", "33", "0"}));
  EXPECT_EQ(a->Abil().GetHP(), 33);
}

TEST_F(PetSlaveActions, MovedSlavesReadTheirMastersMapNameAsGiven) {
  TPlayObject* p = Player();
  TBaseObject* s = Slave(p, "Dog");
  // The slaves' map run by a thread of the test's, which takes the queue.
  WorkerThread w;
  // The map outlives the local worker, so its own thread must be put back before the function
  // ends, or the map would keep a pointer to a destroyed one.
  IEnvirThread* own = map->m_ehr;
  map->m_ehr = &w;
  const std::string ownName = p->m_sMapName;
  for (const std::string name : {"T", "比奇", "盟重·土城"}) {
    SCOPED_TRACE(name);
    // Only the player's map name changes, not his map, so the name in the message can have come
    // from nowhere but this field.
    p->m_sMapName = name;
    Run(&ActionOfMoveSlave, p, Line({"1", "5", "5"}));
    std::vector<std::string> maps;
    // The queue is read on the thread the map now belongs to. It is emptied in each round, so the
    // next name finds only its own move.
    w.Sync([&] {
      TProcessMessage m;
      bool other = false;
      while (s->Msg().GetMessage(m, 1, other)) {
        // The text travels as GBK, so it is turned back to UTF-8 before it is compared with the
        // literals.
        if (m.wIdent == RM_CDM_MAPMOVE) maps.push_back(GbkToUtf8(m.sMsg));
        if (m.wIdent == RM_THR_REFMSG) s->Operate(m);  // frees the record it carries
      }
    });
    EXPECT_EQ(maps, std::vector<std::string>{name});
  }
  p->m_sMapName = ownName;
  map->m_ehr = own;
}

TEST_F(PetSlaveActions, ThroughHumLastsAtLeastASecond) {
  TPlayObject* p = Player();
  TBaseObject* s = Slave(p, "Dog");
  // Status 4 is refused as a whole: neither the status nor a timed task is set.
  Run(&ActionOfThroughHum, p, Line({"4", "10"}));
  EXPECT_EQ(p->m_btThroughHumStatus, 0);
  EXPECT_EQ(p->TimesTask().FindTaskItem("ThroughHum"), nullptr);
  // A time of 0 seconds is raised to 1000 milliseconds. Without a third value the status goes to
  // the player, and the slave stays at 0.
  Run(&ActionOfThroughHum, p, Line({"2", "0"}));
  EXPECT_EQ(p->m_btThroughHumStatus, 2);
  ASSERT_NE(p->TimesTask().FindTaskItem("ThroughHum"), nullptr);
  EXPECT_EQ(p->TimesTask().FindTaskItem("ThroughHum")->tOverTime, 1000u);
  EXPECT_EQ(s->m_btThroughHumStatus, 0);
  // The third value 1 sends the status to the slaves instead; 5 seconds become 5000 milliseconds.
  Run(&ActionOfThroughHum, p, Line({"3", "5", "1"}));
  EXPECT_EQ(s->m_btThroughHumStatus, 3);
  ASSERT_NE(s->TimesTask().FindTaskItem("ThroughHum"), nullptr);
  EXPECT_EQ(s->TimesTask().FindTaskItem("ThroughHum")->tOverTime, 5000u);
  // The task running out puts the status back.
  clock.Advance(6000);
  // The clock has gone 6000 milliseconds on, past the 5000 of the task, but the status falls back
  // only when the slave's tasks are run.
  s->TimesTask().Run();
  EXPECT_EQ(s->m_btThroughHumStatus, 0);
}

}  // namespace
}  // namespace quarn::test
