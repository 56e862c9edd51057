// Items on the ground end to end over loopback: the gate double and the
// login doubles around the real links, the real user engine, player factory
// and world thread on a 12 x 12 map, and a published item table. A client
// picks up what lies under it; a player drops an item that a second player
// in view sees appear and picks up, and the first sees it vanish.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "config/ConfigStore.h"
#include "engine/GateOutput.h"
#include "engine/MsgWorkers.h"
#include "engine/db/FrontEngine.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/RunSocket.h"
#include "engine/login/LoginHandshake.h"
#include "engine/session/FrmIDSoc.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserGateSink.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/client/ClientConfig.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "support/CaptureLog.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/MapFiles.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/DeathTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldSubsystems.h"

#include "player/PlayE2EKit.h"

namespace quarn::test {
namespace {


constexpr int kSword = 3001;

class PlayItemE2E : public PlayE2EFixture {
 protected:
  void SetUp() override {
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kSword;
    d->Name = "Sword";
    d->StdMode = 5;
    d->Weight = 1;
    d->Looks = 77;
    t->m_ItemList.add(std::move(d));
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    death.Def(kSword, "Sword");
    PlayE2EFixture::SetUp();
  }
  void TearDown() override {
    PlayE2EFixture::TearDown();
    SetItemManager(nullptr);
  }
  std::unique_ptr<TUserItem> Sword(std::int64_t makeIndex) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(kSword);
    it->ResetMakeIndex(makeIndex, 0);
    it->SetDura(1000);
    it->DuraMax = 1000;
    return it;
  }
  // CM_PICKUP: the cell in Param and Tag, the ground item id as the body.
  void PickAt(std::int32_t socket, int x, int y, const std::string& body) {
    TDefaultMessage h{};
    h.Ident = CM_PICKUP;
    h.Param = x;
    h.Tag = y;
    const std::string coded = EncodeString(body);
    h.nLength = static_cast<std::int32_t>(coded.size());
    gate.SendFrame(GM_DATA, socket, GateDouble::DataBody(h, coded));
  }
  // The room to carry: without a level table a player keeps the weight
  // limit of its record, which the test record leaves at 0.
  void Carry(TPlayObject* p) {
    OnWorld([&] {
      p->Abil().m_Abil.MaxWeight = 1000;
      p->Abil().m_WAbil.MaxWeight = 1000;
    });
  }
  bool Got(std::int32_t s, std::int32_t ident, const std::string& part) {
    return Await(s, [&](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const E2eMsg& m) {
        return m.head.Ident == ident && m.text.find(part) != std::string::npos;
      });
    });
  }
  TItemMagange mgr;
  FakeDeathWorld death;
};

TEST_F(PlayItemE2E, AGroundItemUnderThePlayerGoesIntoItsBag) {
  TPlayObject* p = Enter(1, E2eRecord("u1", "acc", "Hero", 5, 5), 7);
  ASSERT_NE(p, nullptr);
  Carry(p);
  std::int64_t groundId = 0;
  OnWorld([&] {
    auto mi = std::make_unique<TCellItem>();
    mi->ItemObj = Sword(3004242);
    mi->Name = "Sword";
    mi->nID = GetMapItemNumber();
    mi->Looks = 77;
    mi->Count = 1;
    mi->dwCanPickUpTick = GetTickCount64();
    groundId = mi->nID;
    ASSERT_EQ(envir->AddToMap(5, 5, OS_ITEMOBJECT, mi.get(), 0), mi.get());
    mi.release();
  });
  // A ground id that is not under the player: the client is told to hide it.
  PickAt(1, 5, 5, "999999;");
  ASSERT_TRUE(AwaitIdent(1, SM_ITEMHIDE));
  // A request naming another cell is ignored; then the real one.
  PickAt(1, 6, 5, std::to_string(groundId));
  PickAt(1, 5, 5, std::to_string(groundId));
  ASSERT_TRUE(Got(1, SM_ADDITEM, "0_3004242"));
  ASSERT_TRUE(Got(1, SM_AUTOPICKITEMLIST, std::to_string(kSword) + ",5,5"));
  int inBag = 0;
  bool groundEmpty = false;
  OnWorld([&] {
    inBag = p->Bagt().Count();
    groundEmpty = envir->GetItem(5, 5) == nullptr;
  });
  EXPECT_EQ(inBag, 1);
  EXPECT_TRUE(groundEmpty);
  // Only one SM_ADDITEM: the ignored request took nothing.
  EXPECT_EQ(std::count_if(got[1].begin(), got[1].end(), [](const E2eMsg& m) { return m.head.Ident == SM_ADDITEM; }),
            1);
}

TEST_F(PlayItemE2E, ADroppedItemIsSeenPickedUpByANeighbourAndVanishesForTheDropper) {
  TPlayObject* a = Enter(1, E2eRecord("u1", "acc", "Hero", 5, 5), 7);
  TPlayObject* b = Enter(2, E2eRecord("u2", "acc2", "Friend", 7, 7), 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  Carry(a);
  Carry(b);
  bool added = false;
  OnWorld([&] {
    auto it = Sword(3005151);
    added = a->AddItemToBag(it, false, 0, false);
  });
  ASSERT_TRUE(added);
  ASSERT_TRUE(Got(1, SM_ADDITEM, "0_3005151"));
  // The drop lands on the first free cell around the dropper: (4, 4).
  SendClient(1, CM_DROPITEM, R"({"ItemName":"Sword","SMakeIndex":"0_3005151"})");
  ASSERT_TRUE(Got(1, SM_DROPITEM_SUCCESS_New, "0_3005151"));
  ASSERT_TRUE(AwaitIdent(2, SM_ITEMSHOW));  // the neighbour sees it appear
  int aBag = -1;
  std::int32_t dx = -1, dy = -1;
  OnWorld([&] {
    aBag = a->Bagt().Count();
    for (int x = 3; x <= 6 && dx < 0; ++x)
      for (int y = 3; y <= 6; ++y)
        if (envir->GetItem(x, y)) {
          dx = x;
          dy = y;
          break;
        }
  });
  EXPECT_EQ(aBag, 0);
  ASSERT_GE(dx, 0);
  // The neighbour is moved onto the item's cell and picks it up.
  b->QueueMsg(RM_CDM_MAPMOVE, 1, dx, dy, 0, "E2", 0);
  ASSERT_TRUE(E2eWait([&] {
    bool there = false;
    OnWorld([&] { there = b->m_nCurrX == dx && b->m_nCurrY == dy; });
    return there;
  }));
  PickAt(2, dx, dy, "");
  ASSERT_TRUE(Got(2, SM_ADDITEM, "0_3005151"));
  ASSERT_TRUE(AwaitIdent(1, SM_ITEMHIDE));  // and the dropper sees it vanish
  int bBag = 0;
  OnWorld([&] { bBag = b->Bagt().Count(); });
  EXPECT_EQ(bBag, 1);
}

}  // namespace
}  // namespace quarn::test
