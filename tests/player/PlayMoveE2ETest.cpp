// Walking and hitting end to end over loopback: the gate double, the
// session and database doubles, the real user engine, player factory and a
// world thread running a 12 x 12 map. One player walks (the other sees it),
// is refused a walk that comes too early, hits a creature of the map in
// front of it (the other sees the blow) and is saved where it walked to.
#include "player/NearbyChatDouble.h"
#include "player/PlayE2EKit.h"
#include "player/PlayScriptHost.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/Envir.h"

namespace quarn::test {
namespace {

constexpr std::uint32_t kMvWalkMs = 5000;

// The function script defines "@Walk" only: every other label is not
// listed (and so runs), "@Run" is listed but not defined.
class MvScriptHost final : public IPlayerScriptHost {
 public:
  TScriptValue CallLua(IWorldNpc*, TPlayObject*, const std::string&, const std::vector<std::string>&) override {
    return {};
  }
  int ProbeFuncLable(std::string_view label) override {
    if (label == "@WALK") return 2;
    if (label == "@RUN") return 1;
    return 0;
  }
};

class PlayMoveE2E : public PlayE2EFixture {
 protected:
  void SetUp() override {
    // Long enough that a walk sent right after another is early on any machine.
    g_DataConfig.Modify([](TGameConfig& c) { c.dwWalkIntervalTime = kMvWalkMs; });
    SetPlayerScriptHost(&host);
    PlayE2EFixture::SetUp();
  }
  void TearDown() override {
    PlayE2EFixture::TearDown();
    g_DataConfig.Modify([](TGameConfig& c) { c.dwWalkIntervalTime = TGameConfig{}.dwWalkIntervalTime; });
  }
  void AfterWorldStopped() override {
    if (mon) {
      envir->DeleteFromMap(mon->m_nCurrX, mon->m_nCurrY, OS_MOVINGOBJECT, mon);
      delete mon;
      mon = nullptr;
    }
    SetPlayerScriptHost(nullptr);
  }

  // Sends a walk-like request to cell (x, y).
  void SendMove(std::int32_t socket, std::int32_t ident, int x, int y, int dir) {
    TDefaultMessage h{};
    h.Ident = ident;
    h.Recog = (y << 16) | x;
    h.Tag = static_cast<std::uint16_t>(dir);
    gate.SendFrame(GM_DATA, socket, GateDouble::DataBody(h, {}));
  }

  MvScriptHost host;
  TAnimalObject* mon = nullptr;
  NearbyChatDouble chat;  // installed while the fixture lives: a line is said nearby
};

TEST_F(PlayMoveE2E, WalkSeenAndSavedEarlyWalkRefusedBlowSeen) {
  TPlayObject* p = Enter(1, E2eRecord("u1", "acc", "Walker", 5, 5), 7);
  ASSERT_NE(p, nullptr);
  TPlayObject* q = Enter(2, E2eRecord("u2", "acc2", "Watcher", 8, 5), 8);
  ASSERT_NE(q, nullptr);
  // Both view searches have run once the watcher hears the walker.
  ASSERT_TRUE(E2eWait([&] {
    SendClient(1, CM_SAY, R"({"ChannelId":1,"Msg":"here"})");
    return Await(2, [](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) {
        return m.head.Ident == SM_HEAR && m.text.find("here") != std::string::npos;
      });
    }, 200);
  }));

  // One step down; the watcher sees it, the walker gets no answer.
  SendMove(1, CM_WALK, 5, 6, 4);
  ASSERT_TRUE(AwaitIdent(2, SM_WALK));
  // The walker is among its own viewers, but a step is not echoed to the
  // one who took it (the same area frame would have listed its connection).
  EXPECT_EQ(Find(1, SM_WALK), nullptr);
  ASSERT_TRUE(E2eWait([&] { return fn->Count("u1", "@Walk") == 1; }));
  // The next step comes long before the interval: refused where the player stands.
  SendMove(1, CM_WALK, 5, 7, 4);
  ASSERT_TRUE(AwaitIdent(1, SM_MOVEFAIL));
  const E2eMsg* fail = Find(1, SM_MOVEFAIL);
  EXPECT_EQ(fail->head.Param, 5);
  EXPECT_EQ(fail->head.Tag, 6);
  EXPECT_EQ(fail->head.Series, 4);
  // A cell two away is no walk; off the map neither: refused, no kick.
  got[1].clear();
  SendMove(2, CM_WALK, 8, 7, 4);
  SendMove(2, CM_WALK, 200, 5, 2);
  ASSERT_TRUE(Await(2, [](const std::vector<E2eMsg>& v) {
    return std::count_if(v.begin(), v.end(), [](const E2eMsg& m) { return m.head.Ident == SM_MOVEFAIL; }) == 2;
  }));
  // The watcher's run: "@Run" is listed but not defined, so it does not run.
  SendMove(2, CM_RUN, 8, 3, 0);
  ASSERT_TRUE(AwaitIdent(1, SM_RUN));
  EXPECT_EQ(fn->Count("u2", "@Run"), 0);

  // A creature of the map right of the walker; the blow lands on it.
  std::int64_t hpBefore = 0;
  OnWorld([&] {
    mon = new TAnimalObject();
    mon->m_nType = CRET_MON;
    mon->m_wRaceServer = 50;
    mon->m_sCharName = "Hen";
    mon->m_PEnvir = envir;
    mon->m_sMapName = envir->sMapName;
    mon->m_nCurrX = 6;
    mon->m_nCurrY = 6;
    mon->Abil().m_WAbil.HP = mon->Abil().m_WAbil.MaxHP = 500;
    envir->AddToMap(6, 6, OS_MOVINGOBJECT, mon);
    hpBefore = mon->Abil().GetHP();
    p->Abil().m_WAbil.DC1 = p->Abil().m_WAbil.DC2 = 20;
  });
  got[2].clear();
  TDefaultMessage h{};
  h.Ident = CM_HIT;
  h.Recog = (6 << 16) | 5;
  h.Tag = 2;  // facing right
  gate.SendFrame(GM_DATA, 1, GateDouble::DataBody(h, {}));
  ASSERT_TRUE(AwaitIdent(2, SM_HIT));
  EXPECT_EQ(Find(1, SM_HIT), nullptr);  // nor is a blow
  std::int64_t hpAfter = 0;
  ASSERT_TRUE(E2eWait([&] {
    OnWorld([&] { hpAfter = mon->Abil().GetHP(); });
    return hpAfter < hpBefore;
  }));
  // The blow's delayed struck message reaches the creature's queue.
  ASSERT_TRUE(E2eWait([&] { return mon->Msg().Count() > 0; }));

  // The walker leaves: its save holds the cell it walked to.
  gate.SendFrame(GM_CLOSE, 1);
  ASSERT_TRUE(E2eWait([&] { return db.QuitSaveCount("u1") == 1; }));
  THumData saved;
  ASSERT_TRUE(db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.wCurX, 5);
  EXPECT_EQ(saved.wCurY, 6);
}
}  // namespace
}  // namespace quarn::test
