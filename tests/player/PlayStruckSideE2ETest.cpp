// The player's part of hits, end to end on a running world thread with two
// logged-in players: the struck record others see carries the attacker's
// weapon look, a shown hit marks a player attacker and names the last
// hitter, damage drains the absorption pool and breaks a progress bar, a
// mana shield's payment announces HP and MP, the life steal of an area harm
// is collected and shown once, a spell's training progress reaches the
// client, and a set's spirit power strengthens the hit.
#include <algorithm>
#include <string>
#include <vector>

#include "player/PlayE2EKit.h"
#include "items/body/BodyOwner.h"
#include "player/move/PlaySpellHooks.h"
#include "world/CreatureTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureRecords.h"
#include "world/maps/CellObject.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kWeaponShape = 1234;
constexpr std::int32_t kFireElement = 3;  // the third element entry is the strongest

class PlayStruckSideE2E : public PlayE2EFixture {
 protected:
  void EnterBoth() {
    p = Enter(1, E2eRecord("u1", "acc", "Striker", 5, 5), 7);
    ASSERT_NE(p, nullptr);
    q = Enter(2, E2eRecord("u2", "acc2", "Target", 6, 5), 8);
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(Await(1, [](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) {
        TCharDescRcd r;
        return m.head.Ident == SM_TURN && E2eDesc(m, r) && r.m_sUserID.Get() == "u2";
      });
    }));
  }
  // A monster placed next to the players (freed after the world thread).
  TestCreature* Monster(int x, int y) {
    monsters.push_back(std::make_unique<TestCreature>(CRET_MON));
    TestCreature* m = monsters.back().get();
    m->m_sCharName = "mon" + std::to_string(monsters.size());
    m->m_sUserID = m->m_sCharName;
    OnWorld([&] {
      m->m_PEnvir = envir;
      m->m_sMapName = envir->sMapName;
      m->m_nCurrX = x;
      m->m_nCurrY = y;
      m->Abil().m_WAbil.HP = m->Abil().m_WAbil.MaxHP = 1000;
      envir->AddToMap(x, y, OS_MOVINGOBJECT, m);
    });
    return m;
  }
  void AfterWorldStopped() override {
    for (auto& m : monsters)
      if (m->m_PEnvir) m->m_PEnvir->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get());
  }
  TPlayObject* p = nullptr;
  TPlayObject* q = nullptr;
  std::vector<std::unique_ptr<TestCreature>> monsters;
};

const E2eMsg* LastOf(const std::vector<E2eMsg>& v, std::int32_t ident) {
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (it->head.Ident == ident) return &*it;
  return nullptr;
}

// A blow's struck notice on the target: viewers and the target itself are
// shown the attacker's weapon shape and element; the target names the
// attacker its last hitter and marks him an aggressor, and its regeneration
// starts again.
TEST_F(PlayStruckSideE2E, AStruckRecordShowsTheWeaponAndMarksTheAttacker) {
  EnterBoth();
  OnWorld([&] {
    TBodyPowers& w = p->BodyPowers();
    w.m_nShowShape[1] = kWeaponShape;  // a weapon look in force
    w.m_nShowTick[1] = 1;
    w.m_nShowFirst[1] = 0;
    p->Abil().m_MacAckAbil[kFireElement - 1] = 40;
    q->m_nHealthTick = 900;
    q->m_nSpellTick = 700;
    q->Msg().SendMsg(combat::IdentSender(RM_STRUCK), RM_10101, 5, 15, 20, combat::CretArg(p), "", 0, 0);
  });
  for (std::int32_t s : {1, 2}) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(Await(s, [](const std::vector<E2eMsg>& v) { return LastOf(v, SM_STRUCK) != nullptr; }));
    const E2eMsg* m = LastOf(got[s], SM_STRUCK);
    EXPECT_EQ(m->head.Series, kWeaponShape);
    EXPECT_EQ(m->head.Tag & 0xFFFF, kFireElement);
  }
  OnWorld([&] {
    EXPECT_EQ(q->m_LastHiter, p);
    EXPECT_TRUE(p->m_boPKFlag);
    // Started again at the hit (the player's run counts on meanwhile).
    EXPECT_LT(q->m_nHealthTick, 700);
    EXPECT_LT(q->m_nSpellTick, 700);
    EXPECT_GT(q->m_dwStruckTick, 0u);
  });
}

// Damage on a player: the absorption pool takes its share (no more than it
// holds) and runs its label, a progress bar that damage breaks loses its
// place (one kept through damage stays), the debug log of a logged player
// records the damage, and a mana shield's payment shows HP and MP.
TEST_F(PlayStruckSideE2E, DamageOnAPlayerUsesItsOwnPools) {
  EnterBoth();
  CaptureLog log;
  std::int64_t first = 10, second = 10;
  OnWorld([&] {
    q->Abil().m_WAbil.HP = q->Abil().m_WAbil.MaxHP = 100;
    q->m_SuckDamageRec = TSuckDamageRec{};
    q->m_SuckDamageRec.nCount = 4;
    q->m_SuckDamageRec.wBiLi1000 = 500;
    q->m_SuckDamageRec.btRate100 = 100;
    q->m_boJump = true;
    q->m_btDisJump = 1;
    q->m_btNoDisJump = 0;
    q->m_pBarMap = q->m_PEnvir;
    q->m_boLog = true;
    q->DamageHealth(first, p);
    EXPECT_EQ(first, 6);  // half of 10 wanted, the 4 left taken
    EXPECT_EQ(q->m_SuckDamageRec.nCount, 0);
    EXPECT_EQ(q->m_pBarMap, nullptr);
    // A bar kept through damage stays; the empty pool takes nothing.
    q->m_pBarMap = q->m_PEnvir;
    q->m_btNoDisJump = 1;
    q->m_boLog = false;
    q->DamageHealth(second, p);
    EXPECT_EQ(second, 10);
    EXPECT_EQ(q->m_pBarMap, q->m_PEnvir);
    q->m_boJump = false;
  });
  EXPECT_EQ(fn->Count("u2", "@DamageAbsorption"), 1);
  EXPECT_TRUE(log.Contains(">>DamageHealth1 Target", TLogChannel::Debug));

  std::string shown;
  OnWorld([&] {
    MyAbil& a = q->Abil();
    a.m_WAbil.MaxMP = 200;
    a.m_WAbil.MP = 100;
    q->m_boMagicShield = true;
    std::int64_t dmg = 10;
    q->DamageHealth(dmg, p);  // 15 MP pay for all of it
    q->m_boMagicShield = false;
    EXPECT_EQ(dmg, 0);
    shown = "u2&" + std::to_string(a.GetHP()) + "&" + std::to_string(a.GetMaxHP()) + "&85&200";
  });
  for (std::int32_t s : {1, 2}) {
    SCOPED_TRACE(s);
    EXPECT_TRUE(Await(s, [&](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const E2eMsg& m) {
        return m.head.Ident == SM_HEALTHSPELLCHANGED && m.text.rfind(shown, 0) == 0;
      });
    }));
  }
}

// An area harm of a player with life steal: each hit's steal is collected
// and the total stays for the scripts; the caster gains it all.
TEST_F(PlayStruckSideE2E, AnAreaHarmCollectsItsLifeSteal) {
  EnterBoth();
  TestCreature* a = Monster(5, 7);
  TestCreature* b = Monster(6, 7);
  std::int64_t hpBefore = 0, hpAfter = 0, lostA = 0, lostB = 0;
  OnWorld([&] {
    MyAbil& pa = p->Abil();
    pa.m_WAbil.MaxHP = 1000;
    pa.m_WAbil.HP = 10;
    pa.m_SuckHpRate = 5000;  // half of the damage
    hpBefore = pa.GetHP();
    TRangeHarmData d;
    d.DestX = 5;
    d.DestY = 7;
    d.DestRange = 2;
    d.Damage = 10;
    d.TargetType = 2;  // monsters
    p->RangeHarmObject(d);
    hpAfter = pa.GetHP();
    lostA = 1000 - a->Abil().GetHP();
    lostB = 1000 - b->Abil().GetHP();
    pa.m_SuckHpRate = 0;
  });
  ASSERT_GT(lostA + lostB, 0);
  const std::int64_t stolen = combat::Round(lostA * 0.5) + combat::Round(lostB * 0.5);
  EXPECT_EQ(p->m_nMergeAddHP, stolen);
  EXPECT_EQ(p->m_btMergeShowAddHP, 0);
  EXPECT_EQ(hpAfter - hpBefore, stolen);
}

TMagic g_TrainedMagic;
const TMagic* TrainedMagicFn(std::int32_t id) { return id == 31 ? &g_TrainedMagic : nullptr; }

// A spell's training: its progress goes to the client, after the delay,
// with the skill, its level and the points reached.
TEST_F(PlayStruckSideE2E, TrainingProgressReachesTheClient) {
  EnterBoth();
  g_TrainedMagic = TMagic{};
  g_TrainedMagic.wMagicID = 31;
  g_TrainedMagic.btTrainLv = 3;
  g_TrainedMagic.TrainLevel[0] = 1;
  g_TrainedMagic.MaxTrain[0] = 1000;
  SetPlayerMagicLookup(&TrainedMagicFn);
  std::int32_t points = 0;
  OnWorld([&] {
    TSaveUserMagic s;
    s.wMagIdx = 31;
    s.nTranPoint = 10;
    p->m_MagicList.push_back(s);
    p->TrainSkillById(31);
    points = p->m_MagicList.back().nTranPoint;
  });
  EXPECT_GT(points, 10);
  const bool sent = Await(1, [&](const std::vector<E2eMsg>& v) {
    const E2eMsg* m = LastOf(v, SM_MAGIC_LVEXP);
    return m != nullptr && m->head.Recog == 31 && m->head.Series == points;
  });
  SetPlayerMagicLookup(nullptr);
  EXPECT_TRUE(sent);
}

// A player wearing the spirit set strikes harder when the surge is on.
TEST_F(PlayStruckSideE2E, TheSpiritSetStrengthensTheHit) {
  EnterBoth();
  const TGameConfig saved = *g_DataConfig.Get();
  g_DataConfig.Modify([](TGameConfig& c) {
    c.boSpiritMutiny = true;
    c.nSpiritPowerRandom = 1;  // every hit
    c.nSpiritPowerRate = 100;  // twice the damage
    c.dwSpiritMutinyTime = 0;
  });
  TestCreature* m = Monster(5, 6);
  std::int64_t plain = 0, surged = 0;
  OnWorld([&] {
    std::int64_t kind = 0, parried = 0;
    plain = m->GetHitStruckDamage(p, 50, kind, parried, 0);
    p->BodyPowers().m_bospirit = true;
    m->m_nSpiritCDTick = 0;
    surged = m->GetHitStruckDamage(p, 50, kind, parried, 0);
    p->BodyPowers().m_bospirit = false;
  });
  g_DataConfig.Modify([&](TGameConfig& c) { c = saved; });
  ASSERT_GT(plain, 0);
  EXPECT_EQ(surged, plain * 2);
}

}  // namespace
}  // namespace quarn::test
