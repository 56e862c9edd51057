// A traveller's state over the real link against the cross server's double
// on loopback: the trip's start sends the start record (the U-variables
// inside it) and the item extras after the abilities; what the cross
// server reports back (an item picked up there, a U-variable a script set
// there) reaches the player at home through the receive worker and the
// player's own queue.
#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/gate/CappedInflate.h"
#include "foundation/records/ItemExAbilRec.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/exabil/ItemExAbil.h"
#include "links/kuafu/KuaFu.h"
#include "links/kuafu/KuafuInbound.h"
#include "links/kuafu/KuafuMessages.h"
#include "player/PlayVar.h"
#include "player/items/ItemHandKit.h"
#include "player/kuafu/KuafuManager.h"
#include "support/KuafuServerDouble.h"
#include "world/maps/MapFlag.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kStateRealServerId = 12;
constexpr std::int32_t kStateRealMarker = -9;

struct StateRealMsg {
  TDefaultMessage head{};
  std::string text;
};

std::optional<StateRealMsg> StateRealNextData(KuafuCrossDouble& cross) {
  const auto f = cross.NextFrameOf(GM_DATA_KUAFU);
  if (!f || f->size() < sizeof(TMsgHeader) + sizeof(TDefaultMessage)) return std::nullopt;
  StateRealMsg m;
  m.head = LoadHead<TDefaultMessage>(f->data() + sizeof(TMsgHeader));
  if (m.head.nLength > 0)
    m.text = f->substr(sizeof(TMsgHeader) + sizeof(TDefaultMessage), static_cast<std::size_t>(m.head.nLength));
  return m;
}

class KuafuStateRealLink : public ItemHandTest {
 protected:
  void SetUp() override {
    ItemHandTest::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nKuafuServer = 0;
      c.nServerId = kStateRealServerId;
    });
    g_DataConfig.Get()->Runtime().nKuafuState = 1;
    InstallKuafuPlayerRows();
    InstallKuafuPlaySteps();
    InstallKuafuMessageRows();
    SetKuafuAdvAbilBuilder(&GetKuafuAbil);
    TKuafuLinkEnv env;
    env.SendKuafuSysMsg = [this](std::string_view buf) {
      if (buf.size() < sizeof(TDefaultMessage)) return;
      if (LoadHead<TDefaultMessage>(buf.data()).Recog != kStateRealMarker) return;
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
    SetKuafuAdvAbilBuilder(nullptr);
    for (TPlayObject* p : onCross) p->m_PEnvir = nullptr;
    g_DataConfig.Get()->Runtime().nKuafuState = 0;
    ItemHandTest::TearDown();
  }
  template <class F>
  bool Await(F f) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::seconds(30), [&] { return f(); });  // hang guard only
  }
  // Every frame sent before has been handled by the link's receive worker.
  void Flush() {
    const int want = ++sentMarkers;
    cross.Send(MakeSysFrame(GM_KUAFU_KHEART, kStateRealMarker, 0, 0, 0, {}));
    ASSERT_TRUE(Await([&] { return markers == want; }));
  }
  void RunQueue(TPlayObject* p) {
    world.Sync([&] {
      TProcessMessage m;
      bool other = false;
      while (p->Msg().GetMessage(m, 1, other)) p->Operate(m);
    });
  }
  // The trip's start up to the cross server's notice page: the player
  // travels, and the start's messages have reached the cross server.
  std::int32_t StartTrip(TPlayObject* p) {
    world.Sync([&] { p->m_kuafuManager.Kuafu(); });
    const std::int32_t id = p->m_kuafuManager.KuafuID();
    EXPECT_NE(id, 0);
    cross.Send(MakeKuafuFrame(GM_SERVERUSERINDEX, id, 0, 4, 0, ""));
    Flush();
    RunQueue(p);
    EXPECT_TRUE(cross.NextFrameOf(GM_DATA_KUAFU));  // the character record
    cross.Send(Report(id, MakeDefaultMsg(SM_SENDNOTICE, 0, 0, 0, 0), ""));
    Flush();
    RunQueue(p);
    EXPECT_TRUE(p->m_boKuafu);
    return id;
  }
  // A report of the cross server for the player (frame ident 5): the head
  // and the text with its zero byte.
  static std::string Report(std::int32_t id, const TDefaultMessage& head, const std::string& text) {
    std::string body(sizeof(TDefaultMessage), '\0');
    StoreHead(body.data(), head);
    if (!text.empty()) {
      body += text;
      body.push_back('\0');
    }
    return MakeKuafuFrame(GM_DATA, id, 0, 0, static_cast<std::int32_t>(body.size()), body);
  }
  // The cross server's report of an item the traveller picked up there.
  void SendPickUp(std::int32_t id, std::unique_ptr<TUserItem> item) {
    TKuaFuPickItem pick;
    pick.UserItem.reset(std::move(item));
    const std::string bytes = pick.ToBytes();
    cross.Send(Report(id, MakeDefaultMsg(MG_KUAFU_PICKUP, 0, 0, static_cast<std::int64_t>(bytes.size()), 0),
                      EncodeBuffer(bytes.data(), bytes.size())));
  }
  // The pieces of one item kind in the player's bag.
  static std::int32_t Pieces(TPlayObject* p, std::int32_t idx) {
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    std::int32_t n = 0;
    for (const auto& it : p->Bagt().BagItemList()) n += it->GetwIndex() == idx ? it->GetnOverLap() : 0;
    return n;
  }
  // The inflated bytes of a compressed body.
  static std::string Inflated(const StateRealMsg& m, std::size_t cap) {
    const std::string zip = DecodeBytes(m.text);
    std::string out;
    EXPECT_LE(static_cast<std::size_t>(m.head.Recog), zip.size());
    EXPECT_TRUE(InflateCapped(zip.data(), static_cast<std::size_t>(m.head.Recog), cap, out));
    return out;
  }

  WorkerThread world;
  std::unique_ptr<TEnvirnoment> crossMap;
  std::vector<TPlayObject*> onCross;
  KuafuCrossDouble cross;
  std::unique_ptr<TKuaFu> link;
  std::mutex mu;
  std::condition_variable cv;
  int ups = 0, markers = 0, sentMarkers = 0;
};

TEST_F(KuafuStateRealLink, TheTravellersStateGoesThereAndWhatHappensThereComesHome) {
  crossMap = MakeOpenMap(10, 10, "KF1");
  crossMap->Flag.boKuafu = true;
  crossMap->m_ehr = &world;
  TPlayObject* p = Player("Voyager");
  onCross.push_back(p);
  p->Vart().SetVar(1003, 5, "");
  auto sword = Item(kSwordIdx, 3000700);
  g_ItemExAbil().ChangeTitle(*sword, "附加", 0);
  g_ItemExAbil().ChangeAttr(*sword, 0, 21, 300, 0);
  Give(p, std::move(sword));
  p->m_PEnvir = crossMap.get();

  world.Sync([&] { p->m_kuafuManager.Kuafu(); });
  const std::int32_t id = p->m_kuafuManager.KuafuID();
  ASSERT_NE(id, 0);
  cross.Send(MakeKuafuFrame(GM_SERVERUSERINDEX, id, 0, 4, 0, ""));
  Flush();
  RunQueue(p);
  ASSERT_TRUE(cross.NextFrameOf(GM_DATA_KUAFU));  // the character record
  cross.Send(Report(id, MakeDefaultMsg(SM_SENDNOTICE, 0, 0, 0, 0), ""));
  Flush();
  RunQueue(p);
  ASSERT_TRUE(p->m_boKuafu);

  // The notice answer, the abilities, the start record, the item extras.
  const std::int32_t order[] = {CM_LOGINNOTICEOK, GM_KUAFU_ABIL, GM_KUAFU_ADVABIL, GM_KUAFU_ITEMADVABIL};
  std::optional<StateRealMsg> got[4];
  for (int i = 0; i < 4; ++i) {
    got[i] = StateRealNextData(cross);
    ASSERT_TRUE(got[i]);
    EXPECT_EQ(got[i]->head.Ident, order[i]);
  }
  const std::string record = Inflated(*got[2], kKuafuInfoRecordBytes);
  ASSERT_EQ(record.size(), kKuafuInfoRecordBytes);
  std::int32_t u1003 = 0;
  std::memcpy(&u1003, record.data() + 3 * 4, 4);
  EXPECT_EQ(u1003, 5);
  const std::string extras = Inflated(*got[3], kKuafuItemAdvMaxRecords * kItemExAbilRecBytes);
  ASSERT_EQ(extras.size(), kItemExAbilRecBytes);
  TItemExAbilRec rec;
  ASSERT_TRUE(ItemExAbilRecFromBytes(extras.data(), extras.size(), rec));
  EXPECT_EQ(rec.nMakeIndex, 3000700);
  EXPECT_EQ(rec.Group[0].sTitle, "附加");

  // The potion picked up there is in the bag at home.
  SendPickUp(id, Item(kPotionIdx, 4000001, 3));
  // A script there set a U-variable.
  cross.Send(Report(id, MakeDefaultMsg(MS_KUAFU_UVAL, 1010, 42, 0, 0), ""));
  Flush();
  RunQueue(p);
  const std::int32_t potions = Pieces(p, kPotionIdx);
  EXPECT_EQ(potions, 3);
  EXPECT_EQ(Ran("@PickUpItem3002"), 1);
  EXPECT_EQ(p->Vart().GetVar(1010, ""), 42);
}

// What the traveller picked up on the cross server, whose reports were
// still on the way when its trip ended, reaches it however late they come:
// by mail to its user id, whether the player is still here or has left
// (an item and gold alike). The ended trip
// keeps the user id and the registry handle, never the bare pointer. A
// report that comes again moves nothing; other reports for the ended trip
// are dropped.
TEST_F(KuafuStateRealLink, PickUpsAfterTheTripReachTheTravellerOnceHoweverLate) {
  struct Case {
    const char* name;
    bool left;        // the player left (else the home server ended the trip)
    Tick late;        // how long after the end the reports come
    bool gold;        // a gold pile (else two potions)
    int bag;          // potions in the bag afterwards
    bool mailed;      // one mail to the user id
  };
  const Case cases[] = {
      {"the home server ended it, at once", false, 0, false, 0, true},
      {"the home server ended it, 31 s late", false, 31'000, false, 0, true},
      {"the home server ended it, 50 min late", false, 50 * 60'000, false, 0, true},
      {"the home server ended it, gold", false, 31'000, true, 0, true},
      {"the player left", true, 0, false, 0, true},
      {"the player left, 31 s late", true, 31'000, false, 0, true},
      {"the player left, gold", true, 0, true, 0, true},
  };
  crossMap = MakeOpenMap(10, 10, "KF1");
  crossMap->Flag.boKuafu = true;
  crossMap->m_ehr = &world;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mails.clear();
    TPlayObject* p = Player("Voyager" + std::to_string(++n));
    onCross.push_back(p);
    p->m_PEnvir = crossMap.get();
    const std::int32_t id = StartTrip(p);
    if (c.left) {
      world.Sync([&] { p->m_boGhost = true; });
    } else {
      world.Sync([&] { p->m_kuafuManager.KuafuEnd(); });
      ASSERT_FALSE(p->m_boKuafu);
    }
    link->PlayerCount();  // the worker reads the player after this
    clock.Advance(c.late);
    for (int twice = 0; twice < 2; ++twice) {
      if (c.gold)
        cross.Send(Report(id, MakeDefaultMsg(MG_KUAFU_PICKUPGOLD, 500, 500, 500, 500), ""));
      else
        SendPickUp(id, Item(kPotionIdx, 4100000 + n, 2));
      if (c.gold) break;  // a gold report names no pile: each one counts
    }
    cross.Send(Report(id, MakeDefaultMsg(MS_KUAFU_UVAL, 1011, 7, 0, 0), ""));
    Flush();
    RunQueue(p);
    EXPECT_EQ(Pieces(p, kPotionIdx), c.bag);
    EXPECT_EQ(p->Vart().GetVar(1011, ""), 0);  // not a pick-up: dropped
    ASSERT_EQ(mails.size(), c.mailed ? 1u : 0u);
    if (!c.mailed) continue;
    EXPECT_EQ(mails[0]->sUserID, p->m_sUserID);
    const auto items = nlohmann::json::parse(mails[0]->sItem);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["Index"], c.gold ? kGoldIdx : kPotionIdx);
    EXPECT_EQ(items[0]["Count"], c.gold ? 500 : 2);
  }
}

// What changes at home later in the trip reaches the cross server's store
// of item extras, from which its item views (the lists shown to the
// visitor, other players' looks at it) take them: an item whose extras a
// script changed, an item put on that the traveller came by during the
// trip. Each goes alone as 40039, after the put-on's 40013.
TEST_F(KuafuStateRealLink, ALaterChangeOfATravellersItemExtrasFollowsItThere) {
  crossMap = MakeOpenMap(10, 10, "KF1");
  crossMap->Flag.boKuafu = true;
  crossMap->m_ehr = &world;
  TPlayObject* p = Player("Voyager");
  onCross.push_back(p);
  auto sword = Item(kSwordIdx, 3000800);
  g_ItemExAbil().ChangeTitle(*sword, "附加", 0);
  g_ItemExAbil().ChangeAttr(*sword, 0, 21, 300, 0);
  TUserItem* carried = sword.get();
  Give(p, std::move(sword));
  p->m_PEnvir = crossMap.get();
  StartTrip(p);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(StateRealNextData(cross));  // the start's messages

  // The one-item record a message carries.
  auto recordOf = [](const StateRealMsg& m) {
    const std::string bytes = DecodeBytes(m.text);
    TItemExAbilRec rec;
    EXPECT_TRUE(ItemExAbilRecFromBytes(bytes.data(), bytes.size(), rec));
    return rec;
  };
  // A script changes the carried sword's value and tells the client.
  world.Sync([&] {
    g_ItemExAbil().ChangeValue(*carried, 0, '=', 450, 0);
    p->SendUpdateItem(*carried, 0);
  });
  auto m = StateRealNextData(cross);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->head.Ident, GM_KUAFU_ADDITEMADVABIL);
  TItemExAbilRec rec = recordOf(*m);
  EXPECT_EQ(rec.nMakeIndex, 3000800);
  EXPECT_EQ(rec.Group[0].sTitle, "附加");
  EXPECT_TRUE(std::any_of(std::begin(rec.Group[0].Attrs), std::end(rec.Group[0].Attrs),
                          [](const TExAbilRec& a) { return a.nValue == 450; }));

  // A second sword, come by during the trip, is put on.
  auto second = Item(kSwordIdx, 3000801);
  g_ItemExAbil().ChangeTitle(*second, "新得", 0);
  const std::string key = second->GetsMakeIndex();
  Give(p, std::move(second));
  p->Abil().m_WAbil.MaxHandWeight = 200;
  world.Sync([&] { EXPECT_TRUE(p->ClientTakeOnItems(1, key)) << p->m_sCharName; });
  m = StateRealNextData(cross);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->head.Ident, GM_KUAFU_TAKEON);
  m = StateRealNextData(cross);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->head.Ident, GM_KUAFU_ADDITEMADVABIL);
  rec = recordOf(*m);
  EXPECT_EQ(rec.nMakeIndex, 3000801);
  EXPECT_EQ(rec.Group[0].sTitle, "新得");
}

}  // namespace
}  // namespace quarn::test
