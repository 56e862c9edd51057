// A trip with the real player side and the real link over loopback against
// the cross server's double: the start from the player's manager to the
// switch's end (1005) in order, and the end of the trip.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/ConfigStore.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "links/kuafu/KuaFu.h"
#include "links/kuafu/KuafuInbound.h"
#include "player/PlayerTestKit.h"
#include "player/kuafu/KuafuManager.h"
#include "support/KuafuServerDouble.h"
#include "world/abil/MyAbil.h"
#include "world/maps/MapFlag.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kTripRealServerId = 11;
constexpr std::int32_t kTripRealMarker = -7;  // Recog of the frame that ends a batch

// The player messages the cross server received (frame ident 8): head and text.
struct TripRealMsg {
  TMsgHeader frame{};
  TDefaultMessage head{};
  std::string text;
};

std::optional<TripRealMsg> TripRealNextData(KuafuCrossDouble& cross) {
  const auto f = cross.NextFrameOf(GM_DATA_KUAFU);
  if (!f || f->size() < sizeof(TMsgHeader) + sizeof(TDefaultMessage)) return std::nullopt;
  TripRealMsg m;
  m.frame = LoadHead<TMsgHeader>(f->data());
  m.head = LoadHead<TDefaultMessage>(f->data() + sizeof(TMsgHeader));
  if (m.head.nLength > 0)
    m.text = f->substr(sizeof(TMsgHeader) + sizeof(TDefaultMessage), static_cast<std::size_t>(m.head.nLength));
  return m;
}

class KuafuTripRealLink : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nKuafuServer = 0;
      c.nServerId = kTripRealServerId;
    });
    g_DataConfig.Get()->Runtime().nKuafuState = 1;
    InstallKuafuPlayerRows();
    InstallKuafuPlaySteps();
    TKuafuLinkEnv env;
    env.SendKuafuSysMsg = [this](std::string_view buf) {
      if (buf.size() < sizeof(TDefaultMessage)) return;
      if (LoadHead<TDefaultMessage>(buf.data()).Recog != kTripRealMarker) return;
      std::lock_guard<std::mutex> g(mu);
      ++markers;
      cv.notify_all();
    };
    env.ConnectionChanged = [this](bool up) {
      std::lock_guard<std::mutex> g(mu);
      if (up) ++ups;
      cv.notify_all();
    };
    link = std::make_unique<TKuaFu>(std::move(env));
    const int accepted = cross.Accepts();
    link->Connect("127.0.0.1", cross.Port(), 1);
    ASSERT_TRUE(Await([&] { return ups == 1; }));
    ASSERT_TRUE(cross.AwaitAccepts(accepted + 1));
  }
  void TearDown() override {
    link.reset();
    if (traveller) traveller->m_PEnvir = nullptr;
    g_DataConfig.Get()->Runtime().nKuafuState = 0;
    g_DataConfig.Modify([](TGameConfig& c) { c = TGameConfig(); });
    PlayerTest::TearDown();
  }
  template <class F>
  bool Await(F f) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::seconds(30), [&] { return f(); });  // hang guard only
  }
  // Every frame sent before has been handled by the link.
  void Flush() {
    const int want = ++sent;
    cross.Send(MakeSysFrame(GM_KUAFU_KHEART, kTripRealMarker, 0, 0, 0, {}));
    ASSERT_TRUE(Await([&] { return markers == want; }));
  }
  void RunQueue(TPlayObject* p) {
    world.Sync([&] {
      TProcessMessage m;
      bool other = false;
      while (p->Msg().GetMessage(m, 1, other)) p->Operate(m);
    });
  }
  std::string DataFrame(std::int32_t id, std::int32_t ident) {
    std::string body(sizeof(TDefaultMessage), '\0');
    StoreHead(body.data(), MakeDefaultMsg(static_cast<std::uint16_t>(ident), 0, 0, 0, 0));
    return MakeKuafuFrame(GM_DATA, id, 0, 0, static_cast<std::int32_t>(body.size()), body);
  }

  WorkerThread world;
  std::unique_ptr<TEnvirnoment> crossMap;
  TPlayObject* traveller = nullptr;
  KuafuCrossDouble cross;
  std::unique_ptr<TKuaFu> link;
  std::mutex mu;
  std::condition_variable cv;
  int ups = 0, markers = 0, sent = 0;
};

TEST_F(KuafuTripRealLink, TripStartsToTheSwitchesEndInOrderAndEndsWithNineHp) {
  crossMap = MakeOpenMap(10, 10, "KF1");
  crossMap->Flag.boKuafu = true;
  crossMap->m_ehr = &world;
  traveller = MakePlayer("Voyager");
  TPlayObject* p = traveller;
  p->m_PEnvir = crossMap.get();
  p->m_sIPaddr = "10.9.8.7";

  world.Sync([&] { p->m_kuafuManager.Kuafu(); });
  const std::int32_t id = p->m_kuafuManager.KuafuID();
  ASSERT_NE(id, 0);
  EXPECT_TRUE(p->m_boWainKuafu);
  const auto open = cross.NextFrameOf(GM_OPEN);
  ASSERT_TRUE(open);
  EXPECT_EQ(LoadHead<TMsgHeader>(open->data()).nSocket, id);

  cross.Send(MakeKuafuFrame(GM_SERVERUSERINDEX, id, 0, 4, 0, ""));
  Flush();
  RunQueue(p);
  ASSERT_TRUE(cross.NextFrameOf(GM_DATA_KUAFU));  // the character record

  gate.Clear();
  cross.Send(DataFrame(id, SM_SENDNOTICE));
  Flush();
  RunQueue(p);
  EXPECT_TRUE(p->m_boKuafu);
  EXPECT_FALSE(p->m_boWainKuafu);
  // The cross server gets the notice answer, then the abilities, under the
  // player's id, this server's id and the user index it gave.
  const std::int32_t expected[] = {CM_LOGINNOTICEOK, GM_KUAFU_ABIL};
  for (const std::int32_t ident : expected) {
    SCOPED_TRACE(ident);
    const auto m = TripRealNextData(cross);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->head.Ident, ident);
    EXPECT_EQ(m->frame.nSocket, id);
    EXPECT_EQ(m->frame.wGSocketIdx, kTripRealServerId);
    EXPECT_EQ(m->frame.wUserListIndex, 4);
  }
  // The client: the switch started (before), the abilities, then its end.
  const std::vector<TSentMsg> sent = gate.Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().head.Ident, SM_ABILITY);
  EXPECT_EQ(sent.back().head.Ident, SM_KUAFU_END);

  // A travelling player's message now reaches the cross server.
  world.Sync([&] { p->m_kuafuManager.SendKuafuTakeOffItem(3); });
  auto off = TripRealNextData(cross);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->head.Ident, GM_KUAFU_TAKEOFF);
  EXPECT_EQ(off->head.Recog, 3);

  // The end with no HP left: 9 HP, the cross server closes the user, the
  // link forgets the id.
  gate.Clear();
  world.Sync([&] {
    p->Abil().SetHp(0);
    p->m_kuafuManager.KuafuEnd();
  });
  auto close = TripRealNextData(cross);
  ASSERT_TRUE(close);
  EXPECT_EQ(close->head.Ident, GM_KUAFU_CLOSEUSER);
  EXPECT_EQ(close->head.nLength, 0);
  EXPECT_EQ(p->Abil().GetHP(), 9);
  EXPECT_FALSE(p->m_boKuafu);
  EXPECT_EQ(link->GetPlayer(id), nullptr);
  ASSERT_FALSE(gate.Sent().empty());
  EXPECT_EQ(gate.Sent().back().head.Ident, SM_KUAFUEND);
}

}  // namespace
}  // namespace quarn::test
