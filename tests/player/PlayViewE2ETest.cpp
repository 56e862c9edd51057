// What one client is shown of another player, end to end over loopback:
// the other player is drawn from its description record read as its bytes
// (SM_TURN), and a turn of the other player reaches this client as
// SM_TURNTO while the turning client is not told of its own turn; an icon
// set on the other player reaches this client as SM_ICONSUPDATE.
#include <nlohmann/json.hpp>

#include "player/NearbyChatDouble.h"
#include "player/PlayE2EKit.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::test {
namespace {

class PlayViewE2E : public PlayE2EFixture {
 protected:
  NearbyChatDouble chat;  // installed while the fixture lives: a line is said nearby
};

auto DrawnAs(const std::string& uid) {
  return [uid](const std::vector<E2eMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const E2eMsg& m) {
      TCharDescRcd r;
      return m.head.Ident == SM_TURN && E2eDesc(m, r) && r.m_sUserID.Get() == uid;
    });
  };
}

TEST_F(PlayViewE2E, AnotherPlayerIsDrawnFromItsRecordAndItsTurnIsSeen) {
  TPlayObject* p = Enter(1, E2eRecord("u1", "acc", "Turner", 5, 5), 7);
  ASSERT_NE(p, nullptr);
  TPlayObject* q = Enter(2, E2eRecord("u2", "acc2", "Watcher", 8, 5), 8);
  ASSERT_NE(q, nullptr);

  // Each is drawn for the other where it stands, from its raw record.
  ASSERT_TRUE(Await(2, DrawnAs("u1")));
  ASSERT_TRUE(Await(1, DrawnAs("u2")));
  for (const E2eMsg& m : got[2]) {
    TCharDescRcd r;
    if (m.head.Ident != SM_TURN || !E2eDesc(m, r) || r.m_sUserID.Get() != "u1") continue;
    EXPECT_EQ(m.head.nLength, 1818);
    EXPECT_EQ(m.head.Recog, p->m_nIdx);
    EXPECT_EQ(m.head.Param, 5);
    EXPECT_EQ(m.head.Tag, 5);
    EXPECT_TRUE(r.boIsPlayer);
    EXPECT_EQ(r.Name.Get(), "Turner");
    EXPECT_EQ(std::int32_t{r.nLevel}, 3);
  }

  // The first client turns its player to the lower right (3).
  TDefaultMessage h{};
  h.Ident = CM_TURN;
  h.Tag = 3;
  gate.SendFrame(GM_DATA, 1, GateDouble::DataBody(h, {}));
  ASSERT_TRUE(AwaitIdent(2, SM_TURNTO));
  const E2eMsg* turn = Find(2, SM_TURNTO);
  EXPECT_EQ(turn->head.Recog, 3);
  EXPECT_EQ(turn->head.Param, 5);
  EXPECT_EQ(turn->head.Tag, 5);
  const auto j = nlohmann::json::parse(turn->text);
  EXPECT_EQ(j["UserID"], "u1");
  EXPECT_EQ(j["Dir"], 3);
  EXPECT_EQ(j["X"], 5);
  EXPECT_EQ(j["Y"], 5);
  OnWorld([&] { EXPECT_EQ(p->m_btDirection, 3); });
  // The turning client learns nothing of its own turn: a line said after
  // the turn arrives while no SM_TURNTO came.
  SendClient(1, CM_SAY, R"({"ChannelId":1,"Msg":"after"})");
  EXPECT_TRUE(Await(1, [](const std::vector<E2eMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) {
      return m.head.Ident == SM_HEAR && m.text.find("after") != std::string::npos;
    });
  }));
  EXPECT_EQ(Find(1, SM_TURNTO), nullptr);

  // An icon set on the first player reaches the second as the first's
  // eleven icons, as their bytes (built on the viewer's own thread).
  OnWorld([&] { p->SetIcon(2, "star", 3, -4, 5, 1, 0, 1); });
  ASSERT_TRUE(AwaitIdent(2, SM_ICONSUPDATE));
  const E2eMsg* icons = Find(2, SM_ICONSUPDATE);
  EXPECT_EQ(icons->head.Recog, p->m_nIdx);
  ASSERT_EQ(icons->raw.size(), sizeof(TIcon) * kIconSlots);
  TIcon got2;
  std::memcpy(&got2, icons->raw.data() + 2 * sizeof(TIcon), sizeof got2);
  EXPECT_EQ(got2.nID, 2);
  EXPECT_EQ(got2.sEffSrc.Get(), "star");
}

}  // namespace
}  // namespace quarn::test
