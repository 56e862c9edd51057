// Friend, target and protection tests by attack mode, level protection, the
// name colours (guild wars, castle war, slaves) and the current target.
#include <gtest/gtest.h>

#include "CreatureTestKit.h"
#include "config/ConfigStore.h"
#include "world/creature/CreatureRelations.h"
#include "world/maps/StartPointManage.h"

namespace quarn::test {
namespace {

// Membership goes by id string alone, so a test puts a player in the group by listing the id it
// passed to Player(), such as "c".
class FakeGroup : public ICreatureGroup {
 public:
  std::set<std::string> members;
  bool IsGroupMember(const std::string& id) const override { return members.count(id) != 0; }
};

// A player side with a spouse and a group.
class RelPlayer : public FakePlayer {
 public:
  // Spouse and group are borrowed pointers that the test owns; null stands for unmarried or
  // without a group, and a test sets them in mid-run to switch a relation on.
  TBaseObject* spouse = nullptr;
  FakeGroup* group = nullptr;
  TBaseObject* GetSpouse() override { return spouse; }
  ICreatureGroup* Group() override { return group; }
};

// Allies and wars are one-way sets of guild pointers: listing a guild here tells the other guild
// nothing, so a relation that both sides should see has to be entered in both objects.
class FakeGuild : public ICreatureGuild {
 public:
  explicit FakeGuild(std::string id) : m_id(std::move(id)) {}
  std::set<std::string> members;
  std::set<const ICreatureGuild*> allies, wars;
  // 255 acts as "no focus colour": with it the war and ally colours come through, while a value
  // such as 33 replaces the ally colour.
  std::int32_t focus = 255;
  bool IsClosed() const override { return false; }
  bool IsMember(const std::string& id) const override { return members.count(id) != 0; }
  bool IsAllyGuild(const ICreatureGuild* g) const override { return allies.count(g) != 0; }
  bool IsWarGuild(const ICreatureGuild* g) const override { return wars.count(g) != 0; }
  bool HasWarGuilds() const override { return !wars.empty(); }
  std::string GuildID() const override { return m_id; }
  std::int32_t GetGuildFocusColor(const std::string&) const override { return focus; }

 private:
  std::string m_id;
};

class FakeCastle : public ICreatureCastle {
 public:
  bool war = false;
  std::map<const ICreatureGuild*, TGuildWarSide> sides;
  // The whole map counts as the war area or none of it does; the position is ignored.
  bool InWarArea(TEnvirnoment*, std::int32_t, std::int32_t) override { return war; }
  // A guild without an entry has the side None, and so does a null guild pointer, since the
  // pointer is only looked up and not followed.
  TGuildWarSide WarSide(const ICreatureGuild* g) override {
    auto it = sides.find(g);
    return it == sides.end() ? TGuildWarSide::None : it->second;
  }
};

class RelationTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    map = MakeOpenMap(40, 40, "R");
  }
  // The castle pointer and the configuration are global and outlive a test. The castle is a local
  // of the test body and is already gone here, so the pointer must be cleared before anything asks
  // for it again.
  void TearDown() override {
    SetCreatureCastle(nullptr);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nNoAttactBB = 0;
      c.boPKLevelProtect = false;
      c.boPetNoHurtFromMaster = false;
      c.bPetLockTarget = false;
    });
    CreatureTest::TearDown();
  }
  // The side object is borrowed and must outlive the creature, which is why sideS and sideC are
  // fixture members while the creatures are locals of the test bodies.
  std::unique_ptr<TestCreature> Player(RelPlayer* side, const std::string& id, int x = 5, int y = 5) {
    auto c = std::make_unique<TestCreature>(CRET_PLAYER, side);
    c->m_wRaceServer = RC_PLAYOBJECT;
    c->m_sUserID = id;
    Put(*c, x, y);
    return c;
  }
  std::unique_ptr<TestCreature> Monster(int x = 9, int y = 9) {
    auto c = std::make_unique<TestCreature>(CRET_MON);
    Put(*c, x, y);
    return c;
  }
  // Sets only the creature's own place fields; the map's cells are not told, so code that looks
  // for creatures through the map would not find it this way.
  void Put(TestCreature& c, int x, int y) {
    c.m_PEnvir = map.get();
    c.m_sMapName = map->sMapName;
    c.m_nCurrX = x, c.m_nCurrY = y;
  }
  // 200 points give the red name colour 249 in the colour test below, while 100 give only 251.
  static void Red(TBaseObject& c) { c.Abil().m_nPkPoint = 200; }
  static void Level(TBaseObject& c, int lv) { c.Abil().SetLevel(static_cast<std::uint16_t>(lv)); }

  std::unique_ptr<TEnvirnoment> map;
  RelPlayer sideS, sideC;
};

// Each row checks two answers that can differ: in the first two modes a stranger is not friendly,
// yet still a proper friend. Where a mode depends on a relation, a plain row comes before the row
// that arranges it, so the pair shows that the relation makes the difference.
TEST_F(RelationTest, FriendTablesByAttackMode) {
  auto S = Player(&sideS, "s"), C = Player(&sideC, "c");
  FakeGroup group;
  group.members = {"c"};
  FakeGuild guild("g1");
  guild.members = {"c"};
  struct Case {
    std::uint8_t mode;
    bool friendly, proper;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {HAM_ALL, false, true, {}},
      {HAM_SLAUGHTER, false, true, {}},
      {HAM_PEACE, true, true, {}},
      {HAM_DEAR, false, false, {}},
      {HAM_DEAR, true, true, [&] { sideS.spouse = C.get(); }},
      {HAM_GROUP, false, false, {}},
      {HAM_GROUP, true, true, [&] { sideS.group = &group; }},
      {HAM_GUILD, false, false, {}},
      {HAM_GUILD, true, true, [&] { S->m_MyGuild = &guild; }},
      {HAM_GUILDEX, true, true, {}},  // C is not red
      {HAM_GUILDEX, false, false, [&] { Red(*C); }},
      {HAM_PKATTACK, false, false, {}},  // neither red
      {HAM_PKATTACK, true, true, [&] { Red(*S); }},  // red S and non-red C
      {HAM_CAMPPK, false, false, {}},
      {HAM_SERVERPK, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode));
    // Every relation is undone before each row, or the spouse or guild of an earlier row would
    // still be there in a later one.
    sideS.spouse = nullptr, sideS.group = nullptr, S->m_MyGuild = nullptr;
    S->Abil().m_nPkPoint = 0, C->Abil().m_nPkPoint = 0;
    // Rows without an arrangement hold an empty std::function, and calling that would throw.
    if (c.arrange) c.arrange();
    S->m_btAttatckMode = c.mode;
    EXPECT_EQ(S->IsFriendlyTo(C.get()), c.friendly);
    EXPECT_EQ(S->IsProperFriend(C.get()), c.proper);
  }
  // The last row left S without a group, so the answer below comes from being the same creature
  // and not from membership.
  S->m_btAttatckMode = HAM_GROUP;
  EXPECT_TRUE(S->IsFriendlyTo(S.get()));  // oneself, in every mode but ALL
}

TEST_F(RelationTest, FriendsOfMonstersNpcsAndPets) {
  auto S = Player(&sideS, "s");
  auto wild = Monster(), other = Monster(), pet = Monster();
  pet->m_Master = S.get();
  auto npc = std::make_unique<TestCreature>(CRET_NPC);
  npc->m_wRaceServer = RC_NPC;
  EXPECT_TRUE(wild->IsFriendlyTo(other.get()));
  EXPECT_FALSE(wild->IsFriendlyTo(pet.get()));  // a pet is no friend of the wild
  EXPECT_TRUE(S->IsFriendlyTo(pet.get()));      // one's own pet
  EXPECT_FALSE(S->IsFriendlyTo(wild.get()));
  EXPECT_TRUE(npc->IsFriendlyTo(wild.get()));
  EXPECT_FALSE(S->IsFriendlyTo(npc.get()));
}

TEST_F(RelationTest, OwnSlavesAreTargetsOnlyInAllOrSlaughterMode) {
  auto S = Player(&sideS, "s");
  auto slave = Monster(), pickup = Monster();
  slave->m_Master = S.get();
  pickup->m_Master = S.get();
  pickup->m_nType = CRET_PICKUPMON;
  struct Case {
    std::uint8_t mode;
    int noAttackBB;
    bool want;
  };
  // The first and last rows differ only in the setting: with 1 instead of 0 even HAM_ALL no longer
  // makes the slave a target.
  const Case cases[] = {{HAM_ALL, 0, true}, {HAM_SLAUGHTER, 0, true}, {HAM_PEACE, 0, false},
                        {HAM_GROUP, 0, false}, {HAM_ALL, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.noAttackBB));
    g_DataConfig.Modify([&](TGameConfig& cfg) { cfg.nNoAttactBB = c.noAttackBB; });
    S->m_btAttatckMode = c.mode;
    EXPECT_EQ(S->IsProperTarget(slave.get()), c.want);
  }
  g_DataConfig.Modify([](TGameConfig& cfg) { cfg.nNoAttactBB = 0; });
  S->m_btAttatckMode = HAM_PEACE;
  EXPECT_FALSE(S->IsProperTarget(pickup.get()));
}

TEST_F(RelationTest, CreaturesWhoseMasterChainsEndInMonstersNeverTargetEachOther) {
  auto wild = Monster(), boss = Monster(), slaveOfBoss = Monster();
  slaveOfBoss->m_Master = boss.get();
  EXPECT_FALSE(wild->IsProperTarget(slaveOfBoss.get()));
  EXPECT_FALSE(slaveOfBoss->IsProperTarget(wild.get()));
  EXPECT_FALSE(wild->IsProperTarget(boss.get()));
  auto S = Player(&sideS, "s");
  EXPECT_TRUE(wild->IsProperTarget(S.get()));
  EXPECT_TRUE(S->IsProperTarget(wild.get()));
  EXPECT_FALSE(S->IsProperTarget(S.get()));
}

TEST_F(RelationTest, LevelProtectionAndSafeZonesGuardPlayers) {
  auto high = Player(&sideS, "high"), low = Player(&sideC, "low");
  Level(*high, 30);
  Level(*low, 8);
  EXPECT_TRUE(high->IsProperTarget(low.get()));
  // The levels 30 and 8 lie on either side of the limit 10, and the protection works both ways:
  // the low player can neither be attacked nor attack.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.boPKLevelProtect = true;
    c.nPKProtectLevel = 10;
  });
  EXPECT_FALSE(high->IsProperTarget(low.get()));
  EXPECT_FALSE(low->IsProperTarget(high.get()));
  low->m_boPKFlag = true;  // a marked player is fair game
  EXPECT_TRUE(high->IsProperTarget(low.get()));
  low->m_boPKFlag = false;
  // Switched off again so that the next refusal comes from the red rule and not from this
  // protection.
  g_DataConfig.Modify([](TGameConfig& c) { c.boPKLevelProtect = false; });
  // A red player above the red limit may not hunt the low ones.
  Red(*high);
  EXPECT_FALSE(high->IsProperTarget(low.get()));
  // With the red points gone, the safe flag of the map is the only reason left for the refusal.
  high->Abil().m_nPkPoint = 0;
  map->Flag.boSAFE = true;
  EXPECT_FALSE(high->IsProperTarget(low.get()));
  EXPECT_TRUE(high->InSafeZone());
  map->Flag.boSAFE = false;
  TStartPointManager starts;
  auto sp = std::make_unique<TStartPoint>();
  sp->sMapId = "R";
  // The corners form the square from (0,0) to (6,6). Both players stand inside at (5,5), and the
  // border belongs to the zone: (6,6) is in, (7,6) is out.
  sp->X1 = 0, sp->Y1 = 0, sp->X2 = 0, sp->Y2 = 6, sp->X3 = 6, sp->Y3 = 6, sp->X4 = 6, sp->Y4 = 0;
  starts.Add(std::move(sp));
  SetStartPointMgr(&starts);
  EXPECT_TRUE(low->InSafeZone());
  EXPECT_TRUE(TBaseObject::InSafeZone(map.get(), 6, 6));
  EXPECT_FALSE(TBaseObject::InSafeZone(map.get(), 7, 6));
  EXPECT_FALSE(high->IsProperTarget(low.get()));
  // The manager is a local of this test, so the global pointer has to go before it is destroyed.
  SetStartPointMgr(nullptr);
}

TEST_F(RelationTest, NameColoursOfPlayers) {
  auto S = Player(&sideS, "s"), B = Player(&sideC, "b");
  // This is B's own colour, the one that comes back when no other rule applies.
  B->m_nNameColor = 255;
  EXPECT_EQ(S->GetCharColor(B.get()), 255);
  B->Abil().m_nPkPoint = 100;
  EXPECT_EQ(S->GetCharColor(B.get()), 251);  // PK level 1
  Red(*B);
  EXPECT_EQ(S->GetCharColor(B.get()), 249);
  B->Abil().m_nPkPoint = 0;
  B->m_boPKFlag = true;
  EXPECT_EQ(S->GetCharColor(B.get()), 47);
  B->m_boPKFlag = false;

  FakeGuild mine("g1"), theirs("g2");
  S->m_MyGuild = &mine;
  B->m_MyGuild = &theirs;
  mine.wars = {&theirs};
  theirs.wars = {&mine};
  EXPECT_EQ(S->GetCharColor(B.get()), 69);  // at war
  EXPECT_TRUE(S->m_boGuildWarArea);
  // The war sets stay filled, so the 180 below also shows that an alliance outranks a war.
  mine.allies = {&theirs};
  theirs.allies = {&mine};
  EXPECT_EQ(S->GetCharColor(B.get()), 180);  // allied
  mine.focus = 33;
  EXPECT_EQ(S->GetCharColor(B.get()), 33);  // the guild's focus colour

  // Castle war: the side of B's guild decides, the focus colour stays.
  FakeCastle castle;
  SetCreatureCastle(&castle);
  castle.war = true;
  castle.sides[&theirs] = TGuildWarSide::Defense;
  // The focus colour is still 33 and the guilds are still allied, yet the answer is 180: the focus
  // colour does not win here.
  EXPECT_EQ(S->GetCharColor(B.get()), 180);
  mine.focus = 255;
  mine.allies.clear();
  theirs.allies.clear();
  // Only the viewer's guild forgets the war; the other still lists it. The 211 further down shows
  // that this one-sided entry gives no war colour here.
  mine.wars.clear();
  castle.sides[&theirs] = TGuildWarSide::Attack;
  EXPECT_EQ(S->GetCharColor(B.get()), 249);  // a foreign attacker
  mine.allies = {&theirs};
  EXPECT_EQ(S->GetCharColor(B.get()), 68);  // an allied attacker
  castle.sides[&theirs] = TGuildWarSide::DefenseAlly;
  EXPECT_EQ(S->GetCharColor(B.get()), 155);
  castle.sides[&theirs] = TGuildWarSide::None;
  EXPECT_EQ(S->GetCharColor(B.get()), 68);  // allied with the viewer, who does not defend
  mine.allies.clear();
  EXPECT_EQ(S->GetCharColor(B.get()), 211);  // castle war area, no relation
  B->m_MyGuild = &mine;
  castle.sides[&mine] = TGuildWarSide::Attack;
  EXPECT_EQ(S->GetCharColor(B.get()), 245);  // the viewer's own attacking guild
  g_DataConfig.Modify([](TGameConfig& c) { c.boFocusGuildColor = true; });
  B->m_MyGuild = nullptr;
  EXPECT_EQ(S->GetCharColor(B.get()), 255);  // no castle colours at all
  // TearDown does not reset this setting, so the test does it itself.
  g_DataConfig.Modify([](TGameConfig& c) { c.boFocusGuildColor = false; });
  castle.war = false;
  map->Flag.nSecretConfig = 2;
  // Red would normally give 249, so 255 proves that the map's setting hides it.
  Red(*B);
  EXPECT_EQ(S->GetCharColor(B.get()), 255);  // hidden identities
}

TEST_F(RelationTest, NameColoursOfSlavesAndMonsters) {
  auto S = Player(&sideS, "s");
  Level(*S, 10);
  auto slave = Monster();
  slave->m_Master = S.get();
  const auto& cfg = *g_DataConfig.Get();
  slave->m_btSlaveExpLevel = static_cast<std::uint8_t>(cfg.nBaoBaoMaxLevel);
  EXPECT_EQ(S->GetCharColor(slave.get()), cfg.SlaveColor[cfg.nBaoBaoMaxLevel]);  // living, at the top level
  // One level past the maximum falls to the fixed slot 14; the maximum itself still has its own
  // slot.
  slave->m_btSlaveExpLevel = static_cast<std::uint8_t>(cfg.nBaoBaoMaxLevel + 1);
  EXPECT_EQ(S->GetCharColor(slave.get()), cfg.SlaveColor[14]);
  slave->m_btSlaveExpLevel = 2;
  slave->m_nChangeColorvalue = 77;
  EXPECT_EQ(S->GetCharColor(slave.get()), 77);

  auto dead = Monster();  // a slave that died: no master any more
  dead->m_boDeath = true;
  dead->m_sDieMonMasterName = "s";
  // At this same level the living slave got the slot of its level, while the dead one gets slot
  // 14. Its owner is known only by the stored name, which equals the id of S.
  dead->m_btSlaveExpLevel = static_cast<std::uint8_t>(cfg.nBaoBaoMaxLevel);
  EXPECT_EQ(S->GetCharColor(dead.get()), cfg.SlaveColor[14]);

  auto high = Monster();
  high->m_nNameColor = 255;
  high->m_nNamelevel = 5;
  high->m_nNameHighlevelColor = 100;
  // The limit is the viewer's level plus m_nNamelevel, 10 + 5 = 15: level 14 keeps the plain
  // colour and 15 gets the high one.
  Level(*high, 14);
  EXPECT_EQ(S->GetCharColor(high.get()), 255);
  Level(*high, 15);
  EXPECT_EQ(S->GetCharColor(high.get()), 100);
  high->m_boCrazyMode = true;
  EXPECT_EQ(S->GetCharColor(high.get()), 249);
  // Crazy mode is still on, so 125 shows that the holy seize colour goes first.
  high->m_boHolySeize = true;
  EXPECT_EQ(S->GetCharColor(high.get()), 125);
}

TEST_F(RelationTest, ARelaxedMastersSlaveKeepsItsLivingTarget) {
  auto master = Player(&sideS, "m");
  auto slave = Monster(), first = Monster(), second = Monster(), masterTarget = Monster();
  slave->m_Master = master.get();
  slave->SetTargetCreat(first.get());
  EXPECT_EQ(slave->Getm_TargetCret(), first.get());
  master->m_btSlaveRelax = 3;
  master->SetTargetCreat(masterTarget.get());
  slave->SetTargetCreat(second.get());
  EXPECT_EQ(slave->Getm_TargetCret(), first.get());
  // The relax value is unchanged; the death of the held target alone lets the next call replace
  // it.
  first->m_boDeath = true;
  slave->SetTargetCreat(second.get());
  EXPECT_EQ(slave->Getm_TargetCret(), second.get());
}

TEST_F(RelationTest, AMonstersFarTargetIsKeptForTheTraceTime) {
  auto mon = Monster(10, 10);
  auto nearT = Monster(12, 12), farT = Monster(30, 30);
  // From (10,10) the near target is 2 cells away and within the range, the far one 20 cells away
  // and beyond it.
  mon->m_nViewRange = 5;
  mon->SetTargetCreat(nearT.get());
  EXPECT_EQ(mon->m_dwTargetFocusTick, static_cast<std::int64_t>(GetTickCount64()));
  mon->SetTargetCreat(farT.get());
  const std::int64_t trace = std::int64_t(g_DataConfig->nMonTraceTime) * 1000;
  // The far target's tick is shifted by the trace time less 30000 ms. A trace time of 60, for
  // instance, would put it 30000 ms ahead of now, and one of 10 would put it 20000 ms behind.
  EXPECT_EQ(mon->m_dwTargetFocusTick, static_cast<std::int64_t>(GetTickCount64()) + trace - 30000);
  mon->DelTargetCreat(nearT.get());  // not the target: kept
  EXPECT_EQ(mon->Getm_TargetCret(), farT.get());
  // Null matches any target, so the current one is dropped whoever it is.
  mon->DelTargetCreat(nullptr);
  EXPECT_EQ(mon->Getm_TargetCret(), nullptr);
}

}  // namespace
}  // namespace quarn::test
