// Creation by race and name, placement, the run table's door (AddRunMon),
// clearMon and the queries.
#include <thread>
#include <typeinfo>
#include <vector>

#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/Monster.h"
#include "monsters/MonsterTestKit.h"
#include "monsters/RaceTable.h"
#include "monsters/SmallMons.h"
#include "monsters/npc/NormNpc.h"
#include "world/creature/CharDescRcd.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

// Behaves exactly as TMonster; what sets it apart is its dynamic type. The race test compares
// typeid to tell which class the race table chose.
class TestDeer : public TMonster {
 public:
  using TMonster::TMonster;
};
// Matches the maker signature that RegisterMonsterRace takes. The raw pointer belongs to the
// caller's side: the test hands what it gets to FreeMonsterLater.
TBaseObject* MakeTestDeer(std::int32_t race) { return new TestDeer(race); }

class CreateTest : public MonWorld {
 protected:
  // The base set-up comes first, then the configuration, and the map last, so that "M" is created
  // with these generation settings already in force.
  void SetUp() override {
    MonWorld::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGlobalMonGenRate = 1;
      c.dwZenLimit = 1000;
      c.boIntelligenceGenMon = false;
    });
    m = AddOpenMap("M", 60, 60);
  }
  TEnvirnoment* m = nullptr;
};

// The test maker is registered before the world work and taken out after it. An ASSERT that fails
// inside the OnWorld lambda returns from the lambda alone, so the last line of the test still
// clears the slot.
TEST_F(CreateTest, RaceTableMakesTheRegisteredClassesAndNothingElse) {
  RegisterMonsterRace(kChickenDeerSlot, &MakeTestDeer);
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    // Zero and a negative number are among the races that must give nullptr instead of some
    // default monster. The race is streamed so that a failure tells which one got through.
    for (int race : {300, 0, -1, 5000}) EXPECT_EQ(mm.AddBaseObject(5, 5, race, "Mon"), nullptr) << race;
    // A race the table names whose family has no class yet (the first one).
    int bare = -1;
    // Stops at the first race that the table knows but that has no maker. If there is none, bare
    // stays -1 and the logging check below is skipped.
    for (int r = 1; r < kMaxMonRace && bare < 0; ++r)
      if (KnownMonsterRace(r) && !MonsterRaceMaker(r)) bare = r;
    if (bare > 0) {
      const std::string line = "race " + std::to_string(bare) + " has no class yet";
      // Counts matching lines from the log as it stands at the moment of the call, so it can be
      // asked before and after the second attempt.
      auto said = [&] {
        int n = 0;
        for (auto& l : log.Lines()) n += l.text.find(line) != std::string::npos;
        return n;
      };
      // After the clear, the first attempt may add one line or none, since the "already said"
      // state outlives a single test. What must hold either way is that the second attempt adds
      // nothing, so its count is compared with the first one.
      log.Clear();
      EXPECT_EQ(mm.AddBaseObject(5, 5, bare, "Spider"), nullptr);
      const int first = said();
      EXPECT_LE(first, 1) << "(0 when an earlier test of this process said it)";
      EXPECT_EQ(mm.AddBaseObject(5, 5, bare, "Spider"), nullptr);
      EXPECT_EQ(said(), first) << "a race of the table without its family is logged once";
    }

    TBaseObject* ball = mm.AddBaseObject(6, 6, 120, "Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_NE(dynamic_cast<TSoccerBall*>(ball), nullptr);
    TBaseObject* tree = mm.AddBaseObject(7, 7, 209, "Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(dynamic_cast<TTreeMon*>(tree), nullptr);
    EXPECT_EQ(tree->m_nRunTime, 500);
    TBaseObject* hen = mm.AddBaseObject(8, 8, 51, "Hen");
    ASSERT_NE(hen, nullptr);
    EXPECT_TRUE(hen->m_boAnimal);
    // The quality is drawn, so the test checks a half-open range: 3000 is allowed, 6500 is not.
    // Leather, name and HP are fixed and compared exactly.
    EXPECT_GE(hen->m_nMeatQuality, 3000);
    EXPECT_LT(hen->m_nMeatQuality, 6500);
    EXPECT_EQ(hen->m_nBodyLeathery, 50);
    EXPECT_EQ(hen->m_sCharName, "Hen");
    EXPECT_EQ(hen->m_nIdx, 1) << "the definition's index";
    EXPECT_NE(hen->m_sUserID, "1") << "the identity text stays the unique one of construction";
    EXPECT_EQ(hen->Abil().m_WAbil.HP, 100);

    // Race 52 can give the registered TestDeer or the ordinary class, so 300 are made and both
    // kinds counted. They are spread 40 to a row: i = 39 asks for (49, 10), i = 40 for (10, 11)
    // and i = 299 for (29, 17), which stays inside the 60 by 60 map.
    int deer = 0, plain = 0;
    for (int i = 0; i < 300; ++i) {
      TBaseObject* o = mm.AddBaseObject(10 + i % 40, 10 + i / 40, 52, "Deer");
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->m_nBodyLeathery, 150);
      // The class is read from the exact type and not from the quality, because the two quality
      // ranges overlap: 12000 would fit either kind. A dynamic_cast to TMonster could not separate
      // them, as TestDeer derives from it.
      if (typeid(*o) == typeid(TestDeer)) {
        ++deer;
        EXPECT_GE(o->m_nMeatQuality, 10000);
      } else {
        ++plain;
        EXPECT_GE(o->m_nMeatQuality, 8000);
        EXPECT_LT(o->m_nMeatQuality, 16000);
      }
      FreeMonsterLater(o);
    }
    // The share is random, so a band is accepted: 3 to 25 of 300 is 1 % to a little over 8 %.
    // Narrowing it would make the test fail by chance more often.
    EXPECT_GE(deer, 3);
    EXPECT_LE(deer, 25);
    EXPECT_EQ(deer + plain, 300);
    for (TBaseObject* o : {ball, tree, hen}) FreeMonsterLater(o);
  });
  // The registration is not tied to this fixture object. Left in place, it would let later tests
  // of the same process get a TestDeer for race 52.
  RegisterMonsterRace(kChickenDeerSlot, nullptr);
}

TEST_F(CreateTest, ABlockedCellIsLeftByTheFifteenTries) {
  std::vector<std::string> tall = OpenMapRows(40, 300);
  // The rows are indexed by y and then x, while AddBaseObject takes x and then y: tall[60][5]
  // blocks the cell that is asked for below as (5, 60).
  tall[60][5] = '#';
  TEnvirnoment* narrow = AddMap("Tall", tall);
  std::vector<std::string> wide = OpenMapRows(60, 20);
  wide[5][5] = '#';
  TEnvirnoment* flat = AddMap("Flat", wide);
  OnWorld([&] {
    // 40 wide, 300 high: steps of 2 with a margin of 50 leave the map on x,
    // so every try fails and the monster is not made.
    EXPECT_EQ(MonManageOf(narrow)->AddBaseObject(5, 60, 80, "Mon"), nullptr);
    // 60 wide, 20 high: a step of 3 finds the next cell.
    TBaseObject* o = MonManageOf(flat)->AddBaseObject(5, 5, 80, "Mon");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->m_nCurrX, 8);
    EXPECT_EQ(o->m_nCurrY, 5);
    // The flag reads false although the monster was made, so the object count of cell (8, 5) is
    // what proves that it stands there.
    EXPECT_FALSE(o->m_boAddtoMapSuccess);
    EXPECT_EQ(flat->GetXYObjCount(8, 5, 0), 1);
    FreeMonsterLater(o);
  });
}

TEST_F(CreateTest, AddRunMonIgnoresPetsRefusesNpcsAndKeepsOneEntry) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    // The pet, the NPC and the monster of this test are locals of the lambda. None of them may
    // still be in the run list when the lambda ends, or the list would keep a dangling pointer.
    TMonster pet(80);
    pet.m_nType = CRET_PET;
    pet.m_sCharName = "Pet";
    log.Clear();
    mm.AddRunMon(&pet);
    EXPECT_EQ(mm.RunCount(), 0);
    // A pet is passed over silently, while the NPC below is refused with a log line. The clear
    // before the call makes a count of 0 meaningful.
    EXPECT_EQ(log.Count(), 0u);

    TNormNpc npc;
    npc.m_sCharName = "Npc1";
    npc.m_sMapName = "M";
    mm.AddRunMon(&npc);
    EXPECT_EQ(mm.RunCount(), 0);
    EXPECT_TRUE(log.Contains(">>AddRunMon=is not mon [Npc1,M]\r\n"));

    TMonster mon(80);
    mon.m_PEnvir = m;
    mm.AddRunMon(&mon);
    // Adding twice must leave one entry, so that the single delMon below empties the list and
    // resets MonRun as well.
    mm.AddRunMon(&mon);
    EXPECT_EQ(mm.RunCount(), 1);
    EXPECT_TRUE(mon.MonRun);
    mm.delMon(&mon);
    EXPECT_EQ(mm.RunCount(), 0);
    EXPECT_FALSE(mon.MonRun);
  });
}

TEST_F(CreateTest, AddRunMonFromAnotherThreadIsPostedToTheMapsThread) {
  // Declared outside the lambda because the test thread uses it afterwards. A failed ASSERT in the
  // lambda does not end the test, hence the second null check after OnWorld.
  TBaseObject* mon = nullptr;
  OnWorld([&] {
    mon = MonManageOf(m)->RegenMonsterByName(10, 10, "Mon", false, 0, nullptr);
    ASSERT_NE(mon, nullptr);
  });
  ASSERT_NE(mon, nullptr);
  log.Clear();
  // A call from the wrong thread is logged and handed over, not dropped. Its effect is therefore
  // looked for in a later OnWorld step and not straight after this line.
  MonManageOf(m)->AddRunMon(mon);  // the test thread is not the map's thread
  EXPECT_TRUE(log.Contains("Run线程不一致 [Mon-" + mon->m_sUserID + "]"));
  // RegenMonsterByName from here needs the monster at once: refused.
  EXPECT_EQ(MonManageOf(m)->RegenMonsterByName(10, 10, "Mon", false, 0, nullptr), nullptr);
  EXPECT_TRUE(log.Contains(">>>>>RegenMonsterByName ThreadError :[Mon]-7[M-"));
  OnWorld([&] { EXPECT_TRUE(MonManageOf(m)->InRunList(mon)) << "the posted wake-up was carried out"; });
}

TEST_F(CreateTest, RegenByNameRegistersInThePlaceholderOrUnderItsOwner) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    // With a null owner argument the monster is registered in the spawn entry at index 0. The
    // arguments true and 3 come back as the mission flag and the direction.
    TBaseObject* a = mm.RegenMonsterByName(10, 10, "Mon", true, 3, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_MonGen, mm.MonGenAt(0));
    EXPECT_EQ(mm.MonGenAt(0)->CertList.size(), 1u);
    EXPECT_EQ(a->m_btDirection, 3);
    EXPECT_TRUE(a->m_boMission);
    EXPECT_TRUE(mm.InRunList(a)) << "a mission monster is woken";
    EXPECT_TRUE(a->m_boAddToMaped);
    TBaseObject* owner = a;
    // The argument is the address of a variable that holds the owner. The new monster then gets a
    // as its root owner and no spawn entry, so the list of entry 0 stays at one.
    TBaseObject* b = mm.RegenMonsterByName(12, 12, "Mon", false, 0, &owner);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_MonGen, nullptr);
    EXPECT_EQ(b->m_rootOwner, a);
    EXPECT_EQ(mm.MonGenAt(0)->CertList.size(), 1u);
    EXPECT_EQ(mm.RegenMonsterByName(12, 12, "Nobody", false, 0, nullptr), nullptr);
    // The monster leaves the run list before it is handed over for freeing, so the list cannot run
    // it afterwards.
    mm.delMon(b);
    FreeMonsterLater(b);
  });
}

// Monsters made under an owner reference go with their map: a free one
// (the reference holds nothing: a game master's CreateMon, a wild monster's
// clone) that no spawn group sees, and a clone under a live master that
// runs. Nothing of them outlives the map.
TEST_F(CreateTest, MonstersMadeUnderAnOwnerGoWithTheirMap) {
  TEnvirnoment* gone = AddOpenMap("Gone");
  // Keeps the addresses past the life of the map. From then on they serve as keys for ValidCret;
  // the test itself must not dereference them.
  std::vector<TBaseObject*> made;
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(gone);
    // A non-null pointer to a null owner differs from passing nullptr: &none makes a monster
    // outside the spawn entries, whereas nullptr registers it in entry 0.
    TBaseObject* none = nullptr;
    TBaseObject* orphan = mm.RegenMonsterByName(10, 10, "Mon", false, 0, &none);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->m_MonGen, nullptr);
    EXPECT_EQ(mm.MonGenAt(0)->CertList.size(), 0u) << "no spawn group sees a free monster";
    auto* wild = dynamic_cast<TMonster*>(mm.RegenMonsterByName(12, 12, "Mon", false, 0, nullptr));
    ASSERT_NE(wild, nullptr);
    TBaseObject* wildClone = wild->MakeClone("Mon", wild);
    ASSERT_NE(wildClone, nullptr);
    EXPECT_EQ(wildClone->m_MonGen, nullptr) << "a wild monster's clone is a free monster";
    TBaseObject* master = mm.RegenMonsterByName(14, 14, "Mon", false, 0, nullptr);
    auto* tame = dynamic_cast<TMonster*>(mm.RegenMonsterByName(16, 16, "Mon", false, 0, nullptr));
    ASSERT_TRUE(master && tame);
    // Setting the master by hand is enough to change what the clone belongs to: its root owner
    // becomes the master and not the monster it was cloned from.
    tame->m_Master = master;
    TBaseObject* tameClone = tame->MakeClone("Mon", tame);
    ASSERT_NE(tameClone, nullptr);
    EXPECT_EQ(tameClone->m_MonGen, nullptr);
    EXPECT_EQ(tameClone->m_rootOwner, master);
    mm.AddRunMon(tameClone);  // woken as its master's view wakes it
    ASSERT_TRUE(mm.InRunList(tameClone));
    // One freed by the ghost's way leaves the free list: never freed twice.
    TBaseObject* freed = mm.RegenMonsterByName(18, 18, "Mon", false, 0, &none);
    ASSERT_NE(freed, nullptr);
    mm.delMonGen(freed);
    FreeMonsterLater(freed);
    made = {orphan, wildClone, tameClone};
  });
  ASSERT_EQ(made.size(), 3u);
  OnWorld([&] {
    // The loop's m hides the fixture member of the same name. Resetting the pointer destroys the
    // map on the world's thread and leaves an empty slot, so the vector is not changed while it is
    // walked.
    for (auto& m : maps)
      if (m.get() == gone) m.reset();
  });
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_FALSE(ValidCret(made[i])) << "monster " << i << " outlived its map";
}

TEST_F(CreateTest, AMonsterWearsItsDefinitionsIcons) {
  // Slots 0 and 3 are filled and the two between are left alone, so a copy that closed the gaps
  // would put the second icon in the wrong place. The definition is complete before Publish.
  auto d = MonDef("Lit", 80);
  d->Icons[0].iEffType = 1;
  d->Icons[0].sEffSrc = "光环";
  d->Icons[3].nIconID = 7;
  d->Icons[3].iEffType = 2;
  d->Icons[3].iX = -4;
  d->Icons[3].iY = 9;
  d->Icons[3].sEffSrc = "fx/ring";
  d->Icons[3].iDrop = 1;
  Publish({MonDef("Mon", 80), d});
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TBaseObject* a = mm.RegenMonsterByName(10, 10, "Lit", false, 0, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Icons[0].iEffType, 1);
    EXPECT_EQ(a->m_Icons[0].sEffSrc.Get(), "光环");
    const TIcon& i3 = a->m_Icons[3];
    EXPECT_EQ(i3.nID, 7);
    EXPECT_EQ(i3.iEffType, 2);
    EXPECT_EQ(i3.iX, -4);
    EXPECT_EQ(i3.iY, 9);
    EXPECT_EQ(i3.sEffSrc.Get(), "fx/ring");
    EXPECT_EQ(i3.iDrop, 1);
  });
}

// A monster of the burrowing image that is made by name rises out of the
// ground: an effect event on its cell for the drill-out time, shown once,
// facing by the definition's direction.
TEST_F(CreateTest, ABurrowerMadeByNameRisesWithAnEffectShownOnce) {
  // The field event tells whether an effect is expected; shownDir counts just for those rows. The
  // last three rows each spoil one condition: no drill-out time, no type, or image 35 instead of
  // 36.
  struct Row {
    const char* name;
    int raceImg, drillOut, drillType, dir;
    bool event;
    int shownDir;
  };
  const Row rows[] = {
      {"Rise", 36, 1500, 1, 1, true, 1},
      {"RiseBack", 36, 1500, 2, 3, true, -1},
      {"NoTime", 36, 0, 1, 1, false, 0},
      {"NoType", 36, 1500, 0, 1, false, 0},
      {"OtherImg", 35, 1500, 1, 1, false, 0},
  };
  std::vector<std::shared_ptr<TMonInfo>> defs{MonDef("Mon", 80)};
  for (const Row& r : rows) {
    auto d = MonDef(r.name, 80);
    d->wRaceImg = r.raceImg;
    d->nDrillOut = r.drillOut;
    d->nDrillOuttype = r.drillType;
    d->nDrillOutDir = r.dir;
    d->nDrillOutEffID = 44;
    defs.push_back(d);
  }
  Publish(defs);
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    int x = 5;
    for (const Row& r : rows) {
      // The monsters are asked for four cells apart, at x = 9, 13, 17, 21 and 25, so that the
      // event of one row is not found under the next.
      x += 4;
      TBaseObject* a = mm.RegenMonsterByName(x, 20, r.name, false, 0, nullptr);
      ASSERT_NE(a, nullptr) << r.name;
      // Looks under the cell where the monster really stands, which placement may have shifted. A
      // dynamic_cast of a null pointer gives null, so "no event" and "another kind of object" both
      // read as null here.
      auto* ev = dynamic_cast<TEvent*>(m->GetEvent(a->m_nCurrX, a->m_nCurrY));
      if (!r.event) {
        EXPECT_EQ(ev, nullptr) << r.name;
        continue;
      }
      ASSERT_NE(ev, nullptr) << r.name;
      EXPECT_EQ(ev->m_nEventType, ET_Effect) << r.name;
      EXPECT_EQ(ev->m_nEffectId, 44) << r.name;
      EXPECT_EQ(ev->m_nEffectNum, 1) << r.name << ": the client shows it once";
      EXPECT_EQ(ev->m_Dir, r.shownDir) << r.name;
      EXPECT_TRUE(ev->m_boVisible) << r.name;
    }
  });
}

// The attack interval comes from the definition and is kept as the value a
// slowed attack returns to.
TEST_F(CreateTest, AHitIntervalFromTheDefinitionOutlastsASlowAttackPoison) {
  auto d = MonDef("Slowpoke", 80);
  d->wAttackSpeed = 1500;
  Publish({MonDef("Mon", 80), d});
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TBaseObject* a = mm.RegenMonsterByName(10, 10, "Slowpoke", false, 0, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_nNextHitTime, 1500);
    EXPECT_EQ(a->m_nNextHitTimeOld, 1500);
    // The 4000 is the slowed interval and the 2 the length of the state. The interval must go back
    // to 1500 afterwards, which is why m_nNextHitTimeOld is checked before the poison is put on.
    ASSERT_TRUE(a->MakePoison(POISON_LOWATTACK, 2, 4000, false, nullptr, 0));
    EXPECT_EQ(a->m_nNextHitTime, 4000);
    // Each turn passes just over a second, so a state of length 2 has time to run out. The limit
    // of four turns makes a state that does not end fail the test instead of hanging it.
    for (int i = 0; i < 4 && a->m_wStatusTimeArr[POISON_LOWATTACK] > 0; ++i) {
      clock.Advance(1001);
      a->Run();
    }
    EXPECT_EQ(a->m_wStatusTimeArr[POISON_LOWATTACK], 0);
    EXPECT_EQ(a->m_nNextHitTime, 1500) << "the slowed attack ends at the definition's interval";
  });
}

TEST_F(CreateTest, ClearMonKillsByNameAndCountAndLeavesPets) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 6, 20, 20, 6);
    clock.Advance(300);
    mm.Run();
    ASSERT_EQ(LiveIn(*e), 6);
    // Giving the first monster a master makes it a pet in the eyes of clearMon, while it still
    // sits in the spawn entry's list with the others.
    e->CertList[0]->m_Master = e->CertList[1];  // a pet of another
    mm.clearMon("*", 3, true);
    int killed = 0;
    for (TBaseObject* o : e->CertList) {
      if (o->Abil().GetHP() == 0) {
        ++killed;
        EXPECT_TRUE(o->m_boNoItem);
        EXPECT_TRUE(mm.InRunList(o)) << "woken so that its run notices the death";
      }
    }
    EXPECT_EQ(killed, 3);
    EXPECT_EQ(e->CertList[0]->Abil().GetHP(), 100) << "pets are left alone";
    // A count of 0 sets no limit. The monsters killed before stay in the list with 0 HP, so these
    // two calls raise the dead from 3 to 5: all of the six but the pet.
    mm.clearMon("Other", 0, false);
    mm.clearMon("", 0, false);
    killed = 0;
    for (TBaseObject* o : e->CertList) killed += o->Abil().GetHP() == 0;
    EXPECT_EQ(killed, 5);
  });
}

TEST_F(CreateTest, QueriesCountListAndFind) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 4, 20, 20, 0);
    TMonGenInfo* n = AddEntry(mm, "Mon12", 80, 1, 40, 40, 0);
    Publish({MonDef("Mon", 80), MonDef("Mon12", 80)});
    clock.Advance(300);
    mm.Run();
    ASSERT_EQ(LiveIn(*e), 4);
    ASSERT_EQ(LiveIn(*n), 1);
    // The dead monster stays in the list but no longer counts: three of "Mon" and one "Mon12" make
    // the 4 expected below. The range counts give 3, as "Mon12" stands at (40, 40).
    e->CertList[0]->m_boDeath = true;
    EXPECT_EQ(mm.GetMapMonster(), 4);
    EXPECT_EQ(mm.GetMapMonster("Mon", true), 4) << "Mon12 cut at its digit";
    EXPECT_EQ(mm.GetMapMonster("Mon12", false), 1);
    EXPECT_EQ(mm.GetMapRangeMonster(20, 20, 2, ""), 3);
    EXPECT_EQ(mm.GetMapRangeMonster(20, 20, 2, "*"), 3);
    // The list starts with a stale entry on purpose: the listing must empty it even when it finds
    // nothing. An empty name means any monster in the counting call but none in this one.
    std::vector<TBaseObject*> list{e->CertList[0]};
    EXPECT_EQ(mm.GetMapMonster(20, 20, 2, "", list), 0) << "the listing with an empty name lists none";
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(mm.GetMapMonster(20, 20, 2, "*", list), 3);
    mm.AddRunMon(n->CertList[0]);
    EXPECT_EQ(mm.FindMonster(n->CertList[0]->m_sUserID), n->CertList[0]);
    EXPECT_EQ(mm.FindMonster("none"), nullptr);
    EXPECT_EQ(sub.EnvirMonsterCount(m), 4);
  });
}

TEST_F(CreateTest, WorldThreadMessagesSpawnClearAndWake) {
  OnWorld([&] {
    // The values all differ, so a mixed-up field would show: nParam1 = 3 arrives as the make level
    // and nValue = 5 as the direction.
    TAddAbilInfo info;
    info.btID = 15;
    info.btJob = 16;
    info.nValue = 5;
    info.sParam = "Mon";
    info.nParam1 = 3;
    info.nParam2 = 2;
    sub.MonGen(m, info);
    TMonManage& mm = *MonManageOf(m);
    ASSERT_EQ(mm.MonGenAt(0)->CertList.size(), 1u);
    TBaseObject* o = mm.MonGenAt(0)->CertList[0];
    EXPECT_EQ(o->m_btSlaveMakeLevel, 3);
    EXPECT_EQ(o->m_btDirection, 5);
    // Clears one monster by its pointer and leaves it as clearMon does: 0 HP, no items, and in the
    // run list so that its own run deals with the death.
    sub.ClearMonByObj(o, true);
    EXPECT_EQ(o->Abil().GetHP(), 0);
    EXPECT_TRUE(o->m_boNoItem);
    EXPECT_TRUE(mm.InRunList(o));
  });
}

}  // namespace
}  // namespace quarn::test
