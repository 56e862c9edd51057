// A castle gate end to end over loopback: the gate double, the session and
// database doubles, the real user engine and a world thread. A client is
// stopped by the closed gate, walks through the gateway once a request has
// opened it (it sees the gate rise, direction 7) and is stopped again once
// a request has closed it.
#include "monsters/CastleMons.h"
#include "player/PlayE2EKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/Envir.h"

namespace quarn::test {
namespace {

class CastleGateE2E : public PlayE2EFixture {
 protected:
  void AfterWorldStopped() override {
    if (archer) {
      envir->DeleteFromMap(archer->m_nCurrX, archer->m_nCurrY, OS_MOVINGOBJECT, archer);
      delete archer;
      archer = nullptr;
    }
    if (gateUnit) {
      envir->DeleteFromMap(gateUnit->m_nCurrX, gateUnit->m_nCurrY, OS_MOVINGOBJECT, gateUnit);
      delete gateUnit;
      gateUnit = nullptr;
    }
  }
  void SendWalk(int x, int y, int dir) {
    TDefaultMessage h{};
    h.Ident = CM_WALK;
    h.Recog = (y << 16) | x;
    h.Tag = static_cast<std::uint16_t>(dir);
    gate.SendFrame(GM_DATA, 1, GateDouble::DataBody(h, {}));
  }
  int Fails() {
    return static_cast<int>(
        std::count_if(got[1].begin(), got[1].end(), [](const E2eMsg& m) { return m.head.Ident == SM_MOVEFAIL; }));
  }
  // A walk answered with a refusal (true) or taken silently (false).
  bool Refused(int x, int y, int dir) {
    const int before = Fails();
    SendWalk(x, y, dir);
    return Await(1, [&](const std::vector<E2eMsg>&) { return Fails() > before; }, 1500);
  }
  // The request the castle's gate control makes, applied on the gate's step.
  void Request(bool close) {
    OnWorld([&] {
      gateUnit->boState = close;
      gateUnit->boOpenChange = true;
      gateUnit->Run();
    });
  }
  TCastleDoor* gateUnit = nullptr;
  TArcherPolice* archer = nullptr;
};

TEST_F(CastleGateE2E, AClosedGateStopsTheClientAnOpenedOneLetsItThrough) {
  g_DataConfig.Modify([](TGameConfig& c) { c.dwWalkIntervalTime = 200; });
  // The gate (race 110) at (5, 6) blocks (4, 6), (5, 5) and (6, 5) too.
  OnWorld([&] {
    gateUnit = new TCastleDoor(110);
    gateUnit->m_nType = CRET_MON;
    gateUnit->m_wRaceServer = 110;
    gateUnit->m_sCharName = "Gate";
    gateUnit->m_PEnvir = envir;
    gateUnit->m_sMapName = envir->sMapName;
    gateUnit->m_nCurrX = 5;
    gateUnit->m_nCurrY = 6;
    gateUnit->Abil().m_WAbil.HP = gateUnit->Abil().m_WAbil.MaxHP = 1000;
    envir->AddToMap(5, 6, OS_MOVINGOBJECT, gateUnit);
    gateUnit->Close();  // as the castle's repair leaves it
  });
  TPlayObject* p = Enter(1, E2eRecord("u1", "acc", "Walker", 4, 7), 7);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(Await(1, [](const std::vector<E2eMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) { return m.head.Ident == SM_TURN; });
  })) << "the gate is in view";
  EXPECT_TRUE(Refused(4, 6, 0)) << "closed: the gateway is blocked";

  Request(false);
  ASSERT_TRUE(AwaitIdent(1, SM_DIGUP)) << "the client sees the gate open";
  const E2eMsg* up = Find(1, SM_DIGUP);
  EXPECT_EQ(up->head.Param, 5);
  EXPECT_EQ(up->head.Tag, 6);
  EXPECT_EQ(up->head.Series & 0xFF, 7) << "shown in direction 7";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(Refused(4, 6, 0)) << "open: it walks into the gateway";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(Refused(4, 7, 4)) << "and back out";

  Request(true);
  ASSERT_TRUE(AwaitIdent(1, SM_DIGDOWN)) << "the client sees the gate close";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(Refused(4, 6, 0)) << "closed again";
  g_DataConfig.Modify([](TGameConfig& c) { c.dwWalkIntervalTime = TGameConfig{}.dwWalkIntervalTime; });
}

// A town archer shoots a real player whose saved record carries 200 PK
// points: its hit points fall and its client sees the shot.
TEST_F(CastleGateE2E, ATownArcherShootsARedPlayer) {
  THumData rec = E2eRecord("u1", "acc", "Red", 5, 9);
  rec.nPKPoint = 200;
  TPlayObject* p = Enter(1, rec, 7);
  ASSERT_NE(p, nullptr);
  std::int64_t hp = 0;
  OnWorld([&] {
    hp = p->Abil().GetHP();
    archer = new TArcherPolice(20);
    archer->m_sCharName = "Archer";
    archer->m_PEnvir = envir;
    archer->m_sMapName = envir->sMapName;
    archer->m_nCurrX = 5;
    archer->m_nCurrY = 4;
    archer->Abil().m_WAbil.HP = archer->Abil().m_WAbil.MaxHP = 1000;
    archer->Abil().m_WAbil.DC1 = archer->Abil().m_WAbil.DC2 = 5;
    archer->m_nNextHitTime = 0;
    envir->AddToMap(5, 4, OS_MOVINGOBJECT, archer);
    EXPECT_EQ(p->Abil().PKLevel(), 2);
    EXPECT_TRUE(archer->IsProperTarget(p));
    archer->m_VisibleActors.AddOrSetValue(p->m_sUserID, p);
    archer->Run();
    EXPECT_EQ(archer->Getm_TargetCret(), p);
    EXPECT_LT(p->Abil().GetHP(), hp) << "shot";
  });
  EXPECT_TRUE(AwaitIdent(1, SM_HIT)) << "the client sees the shot";
}

}  // namespace
}  // namespace quarn::test
