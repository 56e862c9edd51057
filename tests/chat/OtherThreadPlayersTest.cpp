// A player of thread A asks about a player of thread B while B moves him
// (and changes his looks): RECALL, SEARCHING and REGOTO read him on B and
// answer on A; VIEWPLAYER's panel is built on B and sent from A; a name
// plate refresh whose sender B runs is skipped on A. Run under
// ThreadSanitizer too: A and B work at the same time.
#include <atomic>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>

#include "chat/CmdWorldKit.h"
#include "foundation/Clock.h"
#include "items/body/BodyOwner.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayTimedScript.h"

namespace quarn::test {
namespace {

// The online players by user id, for the panel look-up.
class OtherThreadSubsystems final : public TMonsterSubsystems {
 public:
  using TMonsterSubsystems::TMonsterSubsystems;
  IWorldPlayer* OnlinePlayer(const std::string& sUserID) override {
    auto it = byId.find(sUserID);
    return it == byId.end() ? nullptr : it->second;
  }
  std::map<std::string, IWorldPlayer*> byId;
};

class OtherThreadPlayers : public CmdWorldTest {
 protected:
  void SetUp() override {
    CmdWorldTest::SetUp();
    a = AddMap("A", 1);
    b = AddMap("B", 2);
    ASSERT_NE(a->m_ehr, b->m_ehr);
    gm = Put("Gm", a, 10, 10, 10);
    eve = Put("Eve", b, 5, 5);
    gm->m_btDirection = 4;
  }

  // B moves Eve among three cells of row 5 and changes her hair until
  // `stop`; answers the number of steps.
  std::future<int> MoveEveOnB(const std::atomic<bool>& stop) {
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> steps = done->get_future();
    b->m_ehr->WorkerPool()->Async([this, &stop, done] {
      int i = 0;
      while (!stop.load()) {
        ++i;
        eve->m_nCurrX = 5 + i % 3;
        eve->m_btHair = static_cast<std::uint8_t>(i % 4);
      }
      eve->m_nCurrX = 5;
      done->set_value(i);
    });
    return steps;
  }

  int SentOf(std::uint16_t ident) {
    int n = 0;
    for (const TSentMsg& m : gate.Sent()) n += m.head.Ident == ident;
    return n;
  }

  TEnvirnoment* a = nullptr;
  TEnvirnoment* b = nullptr;
  CmdKitPlayer* gm = nullptr;
  CmdKitPlayer* eve = nullptr;
};

constexpr int kOtherThreadCalls = 50;

// RECALL from A: Eve's cell (her confinement test) is read on B, where the
// move is queued to her; a recall of someone offline answers at once.
TEST_F(OtherThreadPlayers, ARecallReadsTheRecalledPlayerOnHerThread) {
  std::atomic<bool> stop{false};
  std::future<int> moved = MoveEveOnB(stop);
  for (int i = 0; i < kOtherThreadCalls; ++i) Cmd(gm, "Recall", {"Eve"});
  stop = true;
  EXPECT_GT(moved.get(), 0);
  Settle();
  const std::vector<AreaMsg> moves = Moves(eve);
  ASSERT_EQ(moves.size(), static_cast<std::size_t>(kOtherThreadCalls));
  for (const AreaMsg& m : moves) {
    EXPECT_EQ(m.s, "A");
    EXPECT_EQ(m.p3, 1000);
    EXPECT_LE(std::abs(m.p1 - 10), 3);
    EXPECT_LE(std::abs(m.p2 - 11), 3);
  }
  // Confined where she stands: refused, told on A.
  On(b, [&] { b->AddDurancePoint(5, 5, 3, GetUnixTime() + 600); });
  Cmd(gm, "Recall", {"Eve"});
  Settle();
  EXPECT_TRUE(Moves(eve).empty());
  EXPECT_TRUE(ClientGot("召唤失败！！！"));
}

// SEARCHING and REGOTO from A: where Eve stands is read on B; the line and
// the move come back to the speaker on A.
TEST_F(OtherThreadPlayers, SearchingAndReGotoReadThePlayerOnHerThread) {
  gm->BodyPowers().m_boProbeNecklace = true;
  std::atomic<bool> stop{false};
  std::future<int> moved = MoveEveOnB(stop);
  for (int i = 0; i < kOtherThreadCalls; ++i) {
    Cmd(gm, "Searching", {"Eve"}, 3);
    Cmd(gm, "ReGoto", {"Eve"});
  }
  stop = true;
  EXPECT_GT(moved.get(), 0);
  Settle();
  const std::vector<CmdHint> lines = gm->Hints();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kOtherThreadCalls));
  for (const CmdHint& h : lines) {
    EXPECT_TRUE(h.text == "Eve 现在位于 BDesc 5:5" || h.text == "Eve 现在位于 BDesc 6:5" ||
                h.text == "Eve 现在位于 BDesc 7:5")
        << h.text;
    EXPECT_EQ(h.color, c_Blue);
  }
  const std::vector<AreaMsg> moves = Moves(gm);
  ASSERT_EQ(moves.size(), static_cast<std::size_t>(kOtherThreadCalls));
  for (const AreaMsg& m : moves) {
    EXPECT_EQ(m.s, "B");
    EXPECT_EQ(m.p2, 5);
  }
}

// VIEWPLAYER's panel of Eve asked on A: built on B, sent by A, once per
// ask; nothing once she has left the world.
TEST_F(OtherThreadPlayers, APanelOfAPlayerOfTheOtherThreadIsBuiltOnHers) {
  OtherThreadSubsystems online{[this] { return &reg; }};
  online.byId = {{"U_Eve", eve}, {"U_Gm", gm}};
  SetWorldSubsystems(&online);
  gate.Clear();
  std::atomic<bool> stop{false};
  std::future<int> moved = MoveEveOnB(stop);
  for (int i = 0; i < kOtherThreadCalls; ++i) On(a, [&] { ClientQueryUserState(*gm, "U_Eve", 1); });
  stop = true;
  EXPECT_GT(moved.get(), 0);
  Settle();
  EXPECT_EQ(SentOf(SM_SENDUSERSTATE), kOtherThreadCalls);
  // Its own panel on A is built at once.
  On(a, [&] { ClientQueryUserState(*gm, "U_Gm", 1); });
  EXPECT_EQ(SentOf(SM_SENDUSERSTATE), kOtherThreadCalls + 1);
  On(b, [&] { eve->Setm_boGhost(true); });
  On(a, [&] { ClientQueryUserState(*gm, "U_Eve", 1); });
  Settle();
  EXPECT_EQ(SentOf(SM_SENDUSERSTATE), kOtherThreadCalls + 1);
  On(b, [&] { eve->Setm_boGhost(false); });
  SetWorldSubsystems(&sub);
}

// A name plate for A's viewer from Eve, whom B runs: skipped on A (she is
// not on A's maps and her state is B's to read); from a sender of A's own
// thread it is sent.
TEST_F(OtherThreadPlayers, ANamePlateFromASenderOfTheOtherThreadIsSkipped) {
  CmdKitPlayer* bob = Put("Bob", a, 12, 10);
  gate.Clear();
  std::atomic<bool> stop{false};
  std::future<int> moved = MoveEveOnB(stop);
  for (int i = 0; i < kOtherThreadCalls; ++i)
    On(a, [&] {
      const TObjNodeInfor ident = eve->FStru;
      gm->RefUserName(eve, "Eve", &ident);
    });
  stop = true;
  EXPECT_GT(moved.get(), 0);
  Settle();
  EXPECT_EQ(SentOf(SM_USERNAME), 0);
  On(a, [&] {
    const TObjNodeInfor ident = bob->FStru;
    gm->RefUserName(bob, "Bob", &ident);
  });
  EXPECT_EQ(SentOf(SM_USERNAME), 1);
}

}  // namespace
}  // namespace quarn::test
