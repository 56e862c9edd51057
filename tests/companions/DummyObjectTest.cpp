// The dummy player with real objects: creation, its profile and the items
// it makes, the labels of its life, targets and the crowd check.
#include "companions/DummyKit.h"
#include "items/bag/Bagt.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

TEST_F(DummyTest, CreationDefaults) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nWarrWalkTime = 640;
    c.nWarrHitTime = 700;
    c.nWizardWalkTime = 900;
    c.nWizardHitTime = 1100;
  });
  TDummyObject d;
  EXPECT_TRUE(d.m_boDummyObject);
  EXPECT_TRUE(d.IWorldPlayer::m_boLoginNoticeOK);
  EXPECT_EQ(d.m_btHair, 1);
  EXPECT_EQ(d.m_btJob, 0);
  EXPECT_FALSE(d.m_boStart);
  EXPECT_EQ(d.m_btDirection2, -1);
  EXPECT_EQ(d.m_btDirection3, -1);
  EXPECT_EQ(d.m_nNextHitTime, 700);
  EXPECT_GE(d.m_nWalkSpeed, 640);
  EXPECT_LT(d.m_nWalkSpeed, 640 + 1000);
  THumDataInfo rcd;
  EXPECT_FALSE(d.MakeSaveRcd(rcd));  // never saved
  // The intervals follow the final job (the log-on or the profile sets it).
  const std::int32_t extra = d.m_nWalkSpeed - 640;
  d.m_btJob = 1;
  d.SetJobSpeeds();
  EXPECT_EQ(d.m_nWalkSpeed, 900 + extra);
  EXPECT_EQ(d.m_nNextHitTime, 1100);
}

// ---- the profile ----------------------------------------------------------------------------------

TEST_F(DummyTest, AProfileLoadsItsInfoSkillsItemsAndLines) {
  const std::string path = Profile("Dummy/warrior.ini",
                                   "[Info]\r\nJob=0\r\nGender=1\r\nLevel=12\r\nAttatckMode=7\r\nSayRate=4\r\n"
                                   "DropBagItem=1\r\nUseSkill=Slash, ,FireBall,Unknown  Any\r\n"
                                   "BagItems=Potion,DumSword,,Nothing\r\n"
                                   "[Slash]\r\nLevel=2\r\n"
                                   "[Say]\r\n1=first\r\n2=second\r\n"
                                   "[UseItems]\r\nUseItems0=DumSword\r\nUseItems151=DumRobe\r\n");
  dummy->Abil().m_Abil.MaxHP = 80;
  dummy->Abil().m_Abil.HP = 1;
  dummy->LoadConfig(path);
  EXPECT_EQ(dummy->m_btGender, 1);
  EXPECT_EQ(dummy->Abil().m_Abil.Level, 12);
  EXPECT_EQ(dummy->m_btAttatckMode, 0);  // 7 is above 6
  EXPECT_EQ(dummy->m_nSayRate, 4);
  EXPECT_TRUE(dummy->m_boDropBagItem);
  // Slash (warrior) at level 2 and Any (every job) at the default 3; the
  // wizard's FireBall and the unknown name are skipped; all carry key 112.
  ASSERT_EQ(dummy->m_MagicList.size(), 2u);
  EXPECT_EQ(dummy->m_MagicList[0].wMagIdx, SKILL_ERGUM);
  EXPECT_EQ(dummy->m_MagicList[0].btLevel, 2);
  EXPECT_EQ(dummy->m_MagicList[0].nTranPoint, 900 + SKILL_ERGUM);
  EXPECT_EQ(dummy->m_MagicList[1].wMagIdx, SKILL_YEDO);
  EXPECT_EQ(dummy->m_MagicList[1].btLevel, kDummyDefaultSkillLevel);
  for (const auto& m : dummy->m_MagicList) EXPECT_EQ(m.btKey, kDummySkillKey);
  // The stackable potion comes as a stack of 1.
  TUserItem* potion = dummy->Bagt().GetItemsByIdx(kPotionIdx);
  ASSERT_NE(potion, nullptr);
  EXPECT_EQ(potion->GetnOverLap(), 1);
  EXPECT_TRUE(potion->IsVirMakeIndex());
  EXPECT_NE(dummy->Bagt().GetItemsByIdx(kDumSwordIdx), nullptr);
  // [Say] has two keys: "0" and "1" are read, so only the line of "1".
  EXPECT_EQ(dummy->m_SayList, std::vector<std::string>{"first"});
  // Slot 0 worn; slot 151 is past the last one read.
  ASSERT_NE(dummy->Bodyt().UseItem(0), nullptr);
  EXPECT_EQ(dummy->Bodyt().UseItem(0)->GetwIndex(), kDumSwordIdx);
  EXPECT_EQ(dummy->Bodyt().UseItem(151), nullptr);
  EXPECT_EQ(dummy->Bagt().GetItemsByIdx(kDumRobeIdx), nullptr);
  // Refilled after the recalculation's base.
  EXPECT_EQ(dummy->Abil().m_Abil.HP, dummy->Abil().m_Abil.MaxHP);
}

TEST_F(DummyTest, MissingEmptyAndOutsideProfiles) {
  CaptureLog log;
  dummy->Abil().m_Abil.MaxHP = 80;
  dummy->Abil().m_Abil.HP = 5;
  dummy->m_btGender = 1;
  dummy->LoadConfig("");  // nothing at all
  EXPECT_EQ(dummy->Abil().m_Abil.HP, 5);
  dummy->LoadConfig((env / "none.ini").string());  // only the refill
  EXPECT_EQ(dummy->Abil().m_Abil.HP, 80);
  EXPECT_EQ(dummy->m_btGender, 1);
  EXPECT_FALSE(log.Contains("refused"));
  // A file outside the environment folder is refused with a logged error.
  TempDir other;
  other.Write("p.ini", "[Info]\r\nGender=0\r\n");
  dummy->LoadConfig((other / "p.ini").string());
  EXPECT_EQ(dummy->m_btGender, 1);
  EXPECT_TRUE(log.Contains("outside the environment folder"));
  const std::string sneaky = (env / ".." / other.path().filename() / "p.ini").string();
  dummy->LoadConfig(sneaky);
  EXPECT_EQ(dummy->m_btGender, 1);
}

TEST_F(DummyTest, AModeAboveSixAndLevelsOutOfRange) {
  struct Case {
    const char* text;
    int mode, level, skillLevel;
  } cases[] = {
      {"AttatckMode=6\r\nLevel=70000\r\nUseSkill=Slash\r\n[Slash]\r\nLevel=-4", 6, 65535, 0},
      {"AttatckMode=-1\r\nLevel=-3\r\nUseSkill=Slash\r\n[Slash]\r\nLevel=900", 0, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dummy->m_MagicList.clear();
    dummy->LoadConfig(Profile("p.ini", std::string("[Info]\r\n") + c.text + "\r\n"));
    EXPECT_EQ(dummy->m_btAttatckMode, c.mode);
    EXPECT_EQ(dummy->Abil().m_Abil.Level, c.level);
    ASSERT_EQ(dummy->m_MagicList.size(), 1u);
    EXPECT_EQ(dummy->m_MagicList[0].btLevel, c.skillLevel);
  }
}

// ---- made items -----------------------------------------------------------------------------------

TEST_F(DummyTest, TempMakeOpensBoxesForGenderAndJobAndRaisesCurrencies) {
  dummy->m_btJob = 0;
  dummy->m_btGender = 0;
  EXPECT_EQ(dummy->TempMake("DumBox", false), nullptr);
  EXPECT_NE(dummy->Bagt().GetItemsByIdx(kDumSwordIdx), nullptr);
  EXPECT_EQ(dummy->Bagt().GetItemsByIdx(kDumRobeIdx), nullptr);  // a wizard's
  EXPECT_EQ(dummy->Bagt().GetItemsByIdx(kDumBoxIdx), nullptr);   // opened, not kept
  EXPECT_EQ(dummy->m_nGold, 500);
  // Names that make nothing; a currency is never made as an item.
  EXPECT_EQ(dummy->TempMake("", false), nullptr);
  EXPECT_EQ(dummy->TempMake("Unknown", true), nullptr);
  EXPECT_EQ(dummy->TempMake("金币", true), nullptr);
  // For wearing the item comes back; a bead has durability 10.
  std::unique_ptr<TUserItem> bead = dummy->TempMake("Bead50", true);
  ASSERT_NE(bead, nullptr);
  EXPECT_EQ(bead->DuraMax, 10);
  EXPECT_TRUE(bead->IsVirMakeIndex());
}

TEST_F(DummyTest, ABoxThatHoldsItselfIsBounded) {
  CaptureLog log;
  EXPECT_EQ(dummy->TempMake("SelfBox", false), nullptr);
  EXPECT_EQ(dummy->Bagt().Count(), 0);
  EXPECT_TRUE(log.Contains("opened only in part"));
  EXPECT_EQ(log.Count(), 1u);
}

// ---- life -----------------------------------------------------------------------------------------

TEST_F(DummyTest, LogOnRaisesDummyLoginOnceAndFillsHealth) {
  // The engine leaves the map to the log-on, on the map's own thread.
  map->DeleteFromMap(20, 20, OS_MOVINGOBJECT, dummy);
  dummy->Abil().m_WAbil.HP = 3;
  dummy->UserLogon();
  EXPECT_EQ(static_cast<TBaseObject*>(map->GetMovingObject(20, 20, true)), dummy);
  EXPECT_EQ(Labels("@DummyLogin"), 1);
  EXPECT_EQ(dummy->Abil().m_WAbil.HP, dummy->Abil().m_WAbil.MaxHP);
  EXPECT_EQ(dummy->Abil().m_WAbil.MP, dummy->Abil().m_WAbil.MaxMP);
  EXPECT_EQ(gate.Sent().size(), 0u);  // nothing goes to a client
}

TEST_F(DummyTest, LogOnOntoAWallTakesAFreeCellOnTheMapsThread) {
  std::vector<std::string> rows = OpenMapRows(60, 60);
  rows[25].replace(20, 6, "######");
  auto walled = MakeMap(rows, "W");
  TDummyObject d;
  d.m_sCharName = "Walled";
  d.m_sUserID = "D_Walled";
  d.m_PEnvir = walled.get();
  d.m_nCurrX = 21;
  d.m_nCurrY = 25;
  d.UserLogon();
  EXPECT_TRUE(walled->CanWalk(d.m_nCurrX, d.m_nCurrY, true) || walled->GetMovingObject(d.m_nCurrX, d.m_nCurrY, true));
  EXPECT_EQ(static_cast<TBaseObject*>(walled->GetMovingObject(d.m_nCurrX, d.m_nCurrY, true)), &d);
  EXPECT_EQ(d.m_nCurrY, 25);
  EXPECT_GE(d.m_nCurrX, 26);
  walled->DeleteFromMap(d.m_nCurrX, d.m_nCurrY, OS_MOVINGOBJECT, &d);
}

TEST_F(DummyTest, StartAndStopLabels) {
  dummy->DummyStop();
  dummy->DummyStart();
  dummy->DummyStart();
  dummy->DummyStop();
  dummy->DummyStop();
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@DummyStart", "@DummyStop"}));
  // No map, no label.
  dummy->m_PEnvir = nullptr;
  dummy->DummyStart();
  EXPECT_EQ(host.gotos.size(), 2u);
}

TEST_F(DummyTest, ProperTargets) {
  TPlayObject* other = Player("Other", 30, 30);
  TBaseObject* mob = Mob(25, 25);
  TBaseObject* guard = Mob(26, 26);
  guard->m_wRaceServer = 12;
  TBaseObject* archer = Mob(27, 27);
  archer->m_wRaceServer = RC_ARCHERGUARD;
  TBaseObject* wall = Mob(28, 28);
  wall->m_wRaceServer = 111;
  TBaseObject* pet = Mob(29, 29);
  pet->m_Master = dummy;
  EXPECT_TRUE(dummy->IsProperTarget(mob));
  EXPECT_FALSE(dummy->IsProperTarget(dummy));
  EXPECT_FALSE(dummy->IsProperTarget(guard));
  EXPECT_FALSE(dummy->IsProperTarget(archer));
  archer->m_LastHiter = dummy;
  EXPECT_EQ(dummy->IsProperTarget(archer), dummy->TPlayObject::IsProperTarget(archer));
  EXPECT_FALSE(dummy->IsProperTarget(pet));
  EXPECT_FALSE(dummy->IsProperTarget(wall));
  dummy->m_btAttatckMode = 5;  // guild mode takes castle walls
  EXPECT_EQ(dummy->IsProperTarget(wall), dummy->TPlayObject::IsProperTarget(wall));
  (void)other;
}

TEST_F(DummyTest, ASharedCellIsLeftWithinAThinkAndALostTargetIsDropped) {
  TBaseObject* mob = Mob(dummy->m_nCurrX, dummy->m_nCurrY);
  dummy->SetTargetCreat(mob);
  mob->m_wRaceServer = 20;  // no longer a proper target
  EXPECT_FALSE(dummy->Think());  // the last check was just now
  clock.Advance(3001);
  const int ox = dummy->m_nCurrX, oy = dummy->m_nCurrY;
  bool moved = false;
  for (int i = 0; i < 20 && !moved; ++i) moved = dummy->Think();
  EXPECT_TRUE(moved);
  EXPECT_TRUE(dummy->m_nCurrX != ox || dummy->m_nCurrY != oy);
  EXPECT_FALSE(dummy->m_boDupMode);
  EXPECT_EQ(dummy->Getm_TargetCret(), nullptr);
}

TEST_F(DummyTest, CancelTargetClearsTheChaseState) {
  dummy->m_boNextDir = true;
  dummy->m_btDirection2 = 3;
  dummy->m_btDirection3 = 4;
  TBaseObject* mob = Mob(25, 25);
  dummy->SetTargetCreat(mob);
  dummy->OnCancelTarget();
  EXPECT_EQ(dummy->m_btDirection2, 3);
  dummy->SetTargetCreat(nullptr);
  dummy->OnCancelTarget();
  EXPECT_FALSE(dummy->m_boNextDir);
  EXPECT_EQ(dummy->m_btDirection2, -1);
  EXPECT_EQ(dummy->m_btDirection3, -1);
}

}  // namespace
}  // namespace quarn::test
