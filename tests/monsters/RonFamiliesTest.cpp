// Axe, clone, summoner and teleport monsters: the bone king's waves, the
// clone's mana bill, the race-129 melee and its back-off, the curse of race
// 132 and the tele monster's jump.
#include "monsters/RonMons.h"
#include "monsters/MonsterTestKit.h"

namespace quarn::test {
namespace {

class RonFamiliesTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    Publish({MonDef("BoneCaptain", 80), MonDef("BoneArcher", 80), MonDef("BoneSpearman", 80)});
    m = AddOpenMap("M", 60, 60);
  }
  void TearDown() override {
    OnWorld([&] {
      if (travel) travel->Free();
    });
    MonWorld::TearDown();
  }
  // One search of the king with HP at pct of 100.
  void Search(TBoneKingMonster* k, int pct) {
    k->Abil().m_WAbil.HP = pct;
    clock.Advance(8001);
    k->Run();
  }
  TEnvirnoment* m = nullptr;
  std::unique_ptr<TravelMaps> travel;
};

TEST_F(RonFamiliesTest, TheBoneKingCallsAWaveForEachStartedFifthLost) {
  OnWorld([&] {
    Cast c(m);
    auto* k = c.Fam<TBoneKingMonster>(134, 20, 20);
    k->Abil().m_WAbil.MaxHP = 100;
    Search(k, 100);
    EXPECT_EQ(k->m_nDangerLevel, 5);
    EXPECT_TRUE(k->m_SlaveObjectList.empty());
    std::size_t last = 0;
    for (int level : {4, 3, 2}) {
      Search(k, 55);
      EXPECT_EQ(k->m_nDangerLevel, level) << "danger " << level + 1 << " exceeds 2.75";
      EXPECT_GT(k->m_SlaveObjectList.size(), last) << "a wave of 6 to 11 at level " << level;
      last = k->m_SlaveObjectList.size();
    }
    Search(k, 55);
    EXPECT_EQ(k->m_nDangerLevel, 2) << "no more until it loses more HP";
    EXPECT_EQ(k->m_SlaveObjectList.size(), last);
    for (TBaseObject* s : k->m_SlaveObjectList) {
      const std::string& n = s->m_sCharName;
      EXPECT_TRUE(n == "BoneCaptain" || n == "BoneArcher" || n == "BoneSpearman") << n;
    }
    EXPECT_LE(last, static_cast<std::size_t>(TBoneKingMonster::kMaxSoldiers));
    Search(k, 100);
    EXPECT_EQ(k->m_nDangerLevel, 5) << "healed to full";
  });
}

TEST_F(RonFamiliesTest, TheBoneKingCallsNobodyWithThirtySoldiersOrWithoutMaximumHp) {
  OnWorld([&] {
    Cast c(m);
    auto* k = c.Fam<TBoneKingMonster>(134, 20, 20);
    k->Abil().m_WAbil.MaxHP = 100;
    for (int i = 0; i < 30; ++i) k->m_SlaveObjectList.push_back(c.Mon(1 + i, 1));
    Search(k, 50);
    EXPECT_EQ(k->m_SlaveObjectList.size(), 30u);
    EXPECT_EQ(k->m_nDangerLevel, 4) << "the level falls, nobody comes";

    auto* z = c.Fam<TBoneKingMonster>(134, 40, 40);
    z->Abil().m_WAbil.MaxHP = 0;
    Search(z, 0);
    EXPECT_EQ(z->m_nDangerLevel, 5) << "no maximum HP: unhurt";
    EXPECT_TRUE(z->m_SlaveObjectList.empty());
  });
}

TEST_F(RonFamiliesTest, EachHitOnTheCloneCostsItsMasterManaDownBelowZero) {
  OnWorld([&] {
    Cast c(m);
    auto* cl = c.Fam<TClone>(201, 20, 20);
    TBaseObject* master = c.Player(22, 20);
    cl->m_Master = master;
    master->Abil().m_WAbil.MP = 30;
    struct Row {
      std::int32_t ident;
      std::int64_t w, p3, mpAfter, hpAfter;
    };
    const Row rows[] = {
        {RM_STRUCK, 40, 0, -10, 100},   // 30 mana: the clone lives, the mana goes negative
        {RM_MAGSTRUCK, 5, 0, -15, 0},   // no mana left: the clone's HP is 0
        {RM_SPELL, 99, 7, -22, 0},      // a spell bills its third parameter
        {RM_HIT, 50, 50, -22, 0},       // any other message is ignored
    };
    for (const Row& r : rows) {
      TProcessMessage msg;
      msg.wIdent = r.ident;
      msg.wParam = r.w;
      msg.nParam3 = r.p3;
      cl->Operate(msg);
      EXPECT_EQ(master->Abil().GetMP(), r.mpAfter) << r.ident;
      EXPECT_EQ(cl->Abil().GetHP(), r.hpAfter) << r.ident;
    }
    cl->m_Master = nullptr;
    TProcessMessage msg;
    msg.wIdent = RM_STRUCK;
    msg.wParam = 10;
    cl->Operate(msg);
    EXPECT_EQ(master->Abil().GetMP(), -22) << "without a master nothing is billed";
  });
}

TEST_F(RonFamiliesTest, Race129HitsInMeleeOrAtTwoCellsAndBacksOffOneTimeInThree) {
  OnWorld([&] {
    Cast c(m);
    auto* r = c.Fam<TRonObject>(129, 20, 20);
    EXPECT_EQ(r->m_nAttackMax, 999);
    r->Abil().m_WAbil.DC1 = r->Abil().m_WAbil.DC2 = 20;
    r->Abil().m_btHitPoint = 200;
    TBaseObject* p = c.Player(21, 20);
    struct Row {
      int x, y, draw;
      bool hit;
      int back;
    };
    const Row rows[] = {
        {21, 20, 0, true, 1},  // adjacent, draw 0 of 3: steps back
        {21, 21, 1, true, 0},  // adjacent, other draws: stays
        {22, 22, 0, true, 0},  // two cells on a diagonal: no back-off
        {20, 18, 0, true, 0},  // two cells up
    };
    for (const Row& row : rows) {
      c.Move(p, row.x, row.y);
      p->Abil().m_WAbil.HP = 100;
      ScriptedDraws d(3, row.draw);
      EXPECT_TRUE(r->FlyAxeAttack(p)) << row.x << "," << row.y;
      EXPECT_LT(p->Abil().GetHP(), 100) << row.x << "," << row.y;
      EXPECT_EQ(r->m_nBackRange, row.back) << row.x << "," << row.y;
    }
    c.Move(p, 23, 21);
    p->Abil().m_WAbil.HP = 100;
    r->m_nBackRange = 1;
    EXPECT_FALSE(r->FlyAxeAttack(p)) << "off the lines: it walks up";
    EXPECT_EQ(p->Abil().GetHP(), 100);
    EXPECT_EQ(r->m_nBackRange, 0);
    EXPECT_EQ(r->m_nTargetX, 23);
    EXPECT_EQ(r->m_nTargetY, 21);
  });
}

TEST_F(RonFamiliesTest, Race132CursesTheTargetsManaOneTimeInThreeAndHitsAllAround) {
  OnWorld([&] {
    Cast c(m);
    auto* r = c.Fam<TRonObject>(132, 20, 20);
    r->Abil().m_WAbil.DC1 = r->Abil().m_WAbil.DC2 = 20;
    r->Abil().m_btHitPoint = 200;
    TBaseObject* p = c.Player(23, 20);
    TBaseObject* q = c.Player(24, 21);
    p->Abil().m_WAbil.MP = 100;
    {
      ScriptedDraws d(3, 1);
      EXPECT_TRUE(r->FlyAxeAttack(p));
    }
    EXPECT_EQ(p->Abil().GetMP(), 100) << "no curse on draws 1 and 2";
    EXPECT_LT(p->Abil().GetHP(), 100);
    EXPECT_LT(q->Abil().GetHP(), 100) << "the neighbour of the target is hit too";
    ScriptedDraws d(3, 0);
    EXPECT_TRUE(r->FlyAxeAttack(p));
    EXPECT_LT(p->Abil().GetMP(), 100);
    EXPECT_GE(p->Abil().GetMP(), 0);
    p->Abil().m_WAbil.MP = 3;
    EXPECT_TRUE(r->FlyAxeAttack(p));
    EXPECT_EQ(p->Abil().GetMP(), 0) << "never below 0";
  });
}

TEST_F(RonFamiliesTest, TheTeleMonsterJumpsOntoItsTargetBeyondFiveCells) {
  travel = std::make_unique<TravelMaps>(t);
  TEnvirnoment* r = travel->Add("R", OpenMapRows(60, 60));
  OnWorld([&] {
    Cast c(r);
    auto* tm = c.Fam<TTeleMonster>(203, 20, 20);
    TBaseObject* p = c.Player(30, 20);
    tm->setm_TargetCret(p);
    tm->m_nTargetX = 25;  // 5 cells: no jump yet
    tm->m_nTargetY = 20;
    clock.Advance(50);
    tm->Run();
    EXPECT_LE(tm->m_nCurrX, 21) << "a goal 5 cells away is walked to";
    tm->m_nTargetX = tm->m_nCurrX + 6;
    clock.Advance(50);
    tm->Run();
    EXPECT_LE(std::abs(tm->m_nCurrX - 30), 1) << "jumped onto the target's cell";
    EXPECT_LE(std::abs(tm->m_nCurrY - 20), 1);
  });
}

}  // namespace
}  // namespace quarn::test
