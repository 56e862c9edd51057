// Map-wide player services and the world thread's map services.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "world/thread/WorldMsgRecords.h"
#include "config/GameConfig.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "world/thread/WorldDoubles.h"
#include "world/maps/CellObject.h"
#include "world/maps/MapConsts.h"

namespace quarn::test {
namespace {

// Runs the world thread's map services by hand on one open 30 by 30 map and checks their effects.
// Fake players are registered with the map's manager, a service is called on the manager or the
// thread, and the test then reads what each player recorded as sent or queued. Announcements and
// NPC creation show up in the subsystem log instead. The thread must have begun and been given the
// map before its manager can be fetched, so each test starts from that state with no players.
class MapServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.OnBegin();
    t.AddMap(map.get());
    pm = t.PlayManageOf(map.get());
  }
  void TearDown() override { t.OnEnd(); }
  // Position and map are set before the manager sees the player. Coordinates are not checked
  // against the map size, and the returned reference stays valid as the vector grows because each
  // player is a separate heap object.
  FakeWorldPlayer& Add(const std::string& id, int x, int y) {
    players.push_back(std::make_unique<FakeWorldPlayer>(id));
    FakeWorldPlayer& p = *players.back();
    p.x = x;
    p.y = y;
    p.envir = map.get();
    pm->AddPlayer(&p);
    return p;
  }

  FakeClock clock;
  ScopedWorldState state;
  RecordingSubsystems sub;
  CaptureLog capture;
  // Declared before the thread, which is handed its raw pointer, so the map is destroyed after the
  // thread.
  std::unique_ptr<TEnvirnoment> map = MakeOpenEnvir("M", 30, 30);
  TestEnvirThread t{0};
  TPlayManager* pm = nullptr;
  // The manager gets raw pointers to these. TearDown ends the thread while they are still alive,
  // since members are destroyed only afterwards.
  std::vector<std::unique_ptr<FakeWorldPlayer>> players;
};

TEST_F(MapServicesTest, RangeCountsAndFilters) {
  Add("a", 10, 10);
  Add("b", 11, 10).dummy = true;
  Add("c", 10, 12).m_boOffLinePlay = true;
  Add("dead", 10, 10).death = true;
  std::vector<IWorldPlayer*> list;
  EXPECT_EQ(pm->GetMapRageHuman(10, 10, 0, 0, &list), 1);  // range 0: the exact cell only
  EXPECT_EQ(list.size(), 1u);
  // The range is inclusive: "c" is two cells off in y and still counts. Filter 0 takes the dummy
  // and the offline player too, so a, b and c make 3 and the dead one is left out. A null list
  // asks for the count alone.
  EXPECT_EQ(pm->GetMapRageHuman(10, 10, 2, 0, nullptr), 3);
  EXPECT_EQ(pm->GetMapRageHuman(10, 10, 2, 1, nullptr), 1);
  EXPECT_EQ(pm->GetMapRageHuman(10, 10, 2, 2, nullptr), 1);
  EXPECT_EQ(pm->GetMapHum(), 3);
}

TEST_F(MapServicesTest, SameGuildAndPalaceCheck) {
  EXPECT_TRUE(pm->isSameGuild(0));  // nobody on the map
  EXPECT_EQ(pm->CanGetCastle(), nullptr);
  // The two ints only supply distinct addresses to stand for guilds.
  int g1 = 0, g2 = 0;
  FakeWorldPlayer& a = Add("a", 1, 1);
  a.guild = &g1;
  a.guildName = "Red";
  FakeWorldPlayer& b = Add("b", 1, 1);
  b.guild = &g1;
  b.guildName = "Red";
  FakeWorldPlayer& loner = Add("c", 1, 1);
  EXPECT_FALSE(pm->isSameGuild(0));
  // Argument 1 passes over players without a guild; with 0 the loner alone breaks the match.
  EXPECT_TRUE(pm->isSameGuild(1));
  EXPECT_EQ(pm->CanGetCastle(), nullptr);  // one without a guild
  loner.permission = 6;                    // administrators do not count
  EXPECT_EQ(pm->CanGetCastle(), &g1);
  FakeWorldPlayer& other = Add("d", 1, 1);
  other.guild = &g2;
  other.guildName = "Blue";
  EXPECT_FALSE(pm->isSameGuild(1));
  EXPECT_EQ(pm->CanGetCastle(), nullptr);
}

TEST_F(MapServicesTest, AdministratorsOnlyGiveNoPalaceGuild) {
  int g = 0;
  FakeWorldPlayer& gm = Add("gm", 1, 1);
  gm.permission = 10;
  gm.guild = &g;
  // The administrator is skipped even with a guild set, which leaves no candidate, hence null.
  EXPECT_EQ(pm->CanGetCastle(), nullptr);
}

TEST_F(MapServicesTest, ShoutReachesListenersAcrossTheMap) {
  FakeWorldPlayer& sender = Add("s", 1, 1);
  sender.vip = "VIP";
  FakeWorldPlayer& far = Add("far", 29, 29);
  FakeWorldPlayer& deaf = Add("deaf", 1, 1);
  deaf.listens = false;
  pm->CryCry(0, 1, 1, 5, 7, 8, "hello", "", &sender);
  // The deaf player shares the sender's cell while the one reached is 28 cells away on both axes,
  // so listening decides here, not distance.
  EXPECT_TRUE(deaf.sent.empty());
  ASSERT_EQ(far.sent.size(), 1u);
  EXPECT_EQ(far.sent[0].ident, SM_HEAR);
  auto j = nlohmann::json::parse(far.sent[0].body);
  EXPECT_EQ(j["Msg"], "hello");
  EXPECT_EQ(j["ChannelId"], 2);
  EXPECT_EQ(j["SendName"], "s");
  EXPECT_EQ(j["viplabel"], "VIP");
  EXPECT_FALSE(j.contains("mt"));
}

TEST_F(MapServicesTest, BroadcastSkipsUnreadyAndFilteringPlayers) {
  FakeWorldPlayer& ready = Add("r", 1, 1);
  ready.m_boReadyRun = true;
  FakeWorldPlayer& entering = Add("e", 1, 1);
  FakeWorldPlayer& filter = Add("f", 1, 1);
  // Made ready so that only the global filter can explain why nothing arrives.
  filter.m_boReadyRun = true;
  filter.filterGlobal = true;
  pm->SendBaroadCast(123, 1, 2, 3, 4, "x");
  EXPECT_EQ(ready.sent.size(), 1u);
  EXPECT_TRUE(entering.sent.empty());
  EXPECT_TRUE(filter.sent.empty());
}

TEST_F(MapServicesTest, WallConquestWithoutAttackMapMovesNobody) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nAttMapName.clear(); });
  FakeWorldPlayer& near = Add("near", 100, 100);
  FakeWorldPlayer& away = Add("away", 500, 500);
  pm->StartWallconquestWar(50, 50);
  // An empty map name queues no move, not even for the player 450 cells from the given point, who
  // is moved once the name is set.
  EXPECT_TRUE(near.queued.empty());
  EXPECT_TRUE(away.queued.empty());
  g_DataConfig.Modify([](TGameConfig& c) { c.nAttMapName = "3"; });
  pm->StartWallconquestWar(50, 50);
  ASSERT_EQ(away.queued.size(), 1u);
  EXPECT_EQ(away.queued[0].ident, RM_CDM_MAPMOVE);
  EXPECT_EQ(away.queued[0].body, "3");
}

TEST_F(MapServicesTest, DropPositionRings) {
  std::int32_t x = 0, y = 0;
  EXPECT_FALSE(TEnvirThread::GetDropPosition(map.get(), 5, 5, 0, x, y));  // range 0: the origin
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  EXPECT_TRUE(TEnvirThread::GetDropPosition(map.get(), 5, 5, 2, x, y));
  // The search begins one cell out from the centre, at 5 - 1 on both axes, and not on the origin
  // itself.
  EXPECT_EQ(x, 4);  // the first cell of the 3 x 3 ring
  EXPECT_EQ(y, 4);

  // Every cell of the ring full (8 items each): the origin, and false.
  // (Ground items belong to the map, which frees them.)
  int made = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      for (int k = 0; k < 8; ++k) {
        auto* item = new TCellItem;
        item->Name = "i" + std::to_string(++made);
        // AddToMap returns the stored object, so getting the same pointer back proves the item was
        // taken. All 9 cells times 8 items, 72 in total, must be in place before the search below.
        ASSERT_EQ(map->AddToMap(5 + dx, 5 + dy, OS_ITEMOBJECT, item, 0), item);
      }
  // x and y still hold 4 from the call before, so reading 5 afterwards shows that a failed search
  // writes the origin back.
  EXPECT_FALSE(TEnvirThread::GetDropPosition(map.get(), 5, 5, 1, x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
}

TEST_F(MapServicesTest, SceneShakeByRange) {
  FakeWorldPlayer& near = Add("near", 10, 10);
  FakeWorldPlayer& far = Add("far", 20, 20);
  FakeWorldPlayer& dead = Add("dead", 10, 10);
  dead.death = true;
  TQuestActionInfo a;
  a.sParam2 = "3";
  // Unparsable text falls back to 1 and goes out as param, while the "3" above goes out as recog.
  a.sParam3 = "x";  // not a number: 1
  t.SceneVibration("M", 10, 10, 2, a);
  ASSERT_EQ(near.sent.size(), 1u);
  EXPECT_EQ(near.sent[0].ident, SM_SCENESHAKE);
  EXPECT_EQ(near.sent[0].recog, 3);
  EXPECT_EQ(near.sent[0].param, 1);
  EXPECT_TRUE(far.sent.empty());
  t.SceneVibration("M", 10, 10, 0, a);  // range 0: every living player
  EXPECT_EQ(far.sent.size(), 1u);
  // The dead player stands at the centre of both shakes, so neither range nor position explains
  // the silence.
  EXPECT_TRUE(dead.sent.empty());
}

TEST_F(MapServicesTest, AuctionUpdateGoesToOpenWindows) {
  FakeWorldPlayer& watcher = Add("w", 1, 1);
  watcher.auctionOpen = true;
  FakeWorldPlayer& other = Add("o", 1, 1);
  TPaimai entry;
  entry.nId = 9;
  entry.joinList = {"w"};
  t.PaiMaiSendToClient(entry, 2);
  EXPECT_TRUE(other.sent.empty());
  ASSERT_EQ(watcher.sent.size(), 1u);
  EXPECT_EQ(watcher.sent[0].ident, SM_UPDATEPAIMAI);
  EXPECT_EQ(watcher.sent[0].recog, 2);
  auto j = nlohmann::json::parse(watcher.sent[0].body);
  EXPECT_EQ(j["index"], 9);
  EXPECT_EQ(j["joinuser"], 1);
  EXPECT_FALSE(j.contains("canbidtime"));  // no bid, no extension
  // A non-zero last time is enough to add the field, even with no bid. The second update is
  // sent[1] because the fake keeps every message.
  entry.nLastTime = 100;
  t.PaiMaiSendToClient(entry, 2);
  EXPECT_TRUE(nlohmann::json::parse(watcher.sent[1].body).contains("canbidtime"));
}

// Ids of the seller, the bidder and the guild come from players and files and
// need not be UTF-8: the update is still sent, the bad bytes replaced.
TEST_F(MapServicesTest, AuctionUpdateReplacesInvalidUtf8) {
  FakeWorldPlayer& watcher = Add("w", 1, 1);
  watcher.auctionOpen = true;
  const std::string kRepl = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* key;
    std::string TPaimai::*field;
  } const cases[] = {
      {"userid", &TPaimai::UserID},
      {"curruserid", &TPaimai::sCurrUser},
      {"guildid", &TPaimai::sGuildID},
  };
  // Each round uses a fresh entry with one bad field, so a failure points to the key named in the
  // message.
  for (const Case& c : cases) {
    TPaimai entry;
    entry.nId = 9;
    entry.*c.field = "\xD5\xC5x";  // a GBK name taken as UTF-8
    watcher.sent.clear();
    // nlohmann's dump throws on invalid UTF-8 by default, which would lose the whole update.
    EXPECT_NO_THROW(t.PaiMaiSendToClient(entry, 2)) << c.key;
    ASSERT_EQ(watcher.sent.size(), 1u) << c.key;
    const auto j = nlohmann::json::parse(watcher.sent[0].body);
    // D5 and C5 are both lead bytes with no continuation after them, so each becomes one U+FFFD
    // and the plain "x" survives.
    EXPECT_EQ(j[c.key], kRepl + kRepl + "x") << c.key;
  }
}

TEST_F(MapServicesTest, DroppedItemIsKeptOrFreed) {
  auto* drop = new TMapItemDrop;
  drop->item = std::make_unique<TCellItem>();
  drop->item->Name = "Sword";
  drop->info.btID = 3;
  drop->info.btJob = 3;
  drop->info.nValue = 1;
  // The map travels as an integer and the record as a raw pointer; the test does not touch or free
  // the record after this call.
  t.OnMsg(TM_CREATEMAPITEM, reinterpret_cast<std::uint64_t>(map.get()), drop);
  std::int32_t n = 0;
  // btID and btJob gave the centre 3,3, so the ring's first cell is 2,2.
  TCellItem* kept = map->GetItemEx(2, 2, n);  // the first free cell of the ring
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Name, "Sword");  // kept and freed by the map

  // A cell that refuses items: the map keeps nothing and the item is freed.
  auto refused = std::make_unique<TCellItem>();
  t.AddItemToMap(map.get(), -5, -5, 0, std::move(refused), "Mon", 0);
}

// The announcement is filled in one pass: names holding placeholders stay.
TEST_F(MapServicesTest, DropAnnouncementFillsOnce) {
  sub.throwHint = "%MonsterName@%Map:%Item(%X,%y)#%MakeId";
  map->sMapDesc = "A%ItemB";
  auto item = std::make_unique<TCellItem>();
  item->Name = "%Map";
  item->nID = 77;
  t.AddItemToMap(map.get(), 4, 5, 0, std::move(item), "%x", 0);
  // The dropper "%x", the map text "A%ItemB" and the item "%Map" all come out untouched. Replacing
  // tag after tag over the whole text could fill the tags inside those names. %X and %y differ in
  // case and both are filled.
  EXPECT_TRUE(sub.log.Has("BroadCast:%x@A%ItemB:%Map(4,5)#77"));
  EXPECT_TRUE(sub.log.Has("ChatItem"));
  // No dropper name: no announcement.
  auto quiet = std::make_unique<TCellItem>();
  t.AddItemToMap(map.get(), 6, 6, 0, std::move(quiet), "", 0);
  // The log still holds the first drop's entry, so a count of 1 means the second added none.
  EXPECT_EQ(sub.log.Count("ChatItem"), 1);
}

// The built-in text of a thrown item names the thrower by "%Name": every
// tag is filled.
TEST_F(MapServicesTest, TheBuiltInThrowAnnouncementIsFilledWhole) {
  sub.throwHint = TGameConfig{}.g_sThrowItemHint;
  map->sMapDesc = "Woods";
  auto item = std::make_unique<TCellItem>();
  item->Name = "Orb";
  // Range 0 keeps the item on the given cell, which is why the text shows 4,5.
  t.AddItemToMap(map.get(), 4, 5, 0, std::move(item), "Boar", 0);
  EXPECT_TRUE(sub.log.Has("BroadCast:{『Boar』|254:0:1}在地图{Woods|251:0:1}中掉落{[Orb]|250:0:1}，{坐标(4,5)|229:0:1}"));
}

TEST_F(MapServicesTest, CreateNpcPositions) {
  TQuestActionInfo a;
  a.sParam1 = "Guide";
  a.nParam3 = -1;
  a.nParam4 = 5;
  a.sParam6 = "plain";
  t.CreateNpc(map.get(), a, false);
  // With nParam3 at -1 both coordinates become -10; the 5 in nParam4 is not used as a position.
  EXPECT_TRUE(sub.log.Has("CreateMerchant:Guide:-10,-10"));
  EXPECT_EQ(t.CreateNpc(nullptr, a, false), nullptr);
}

}  // namespace
}  // namespace quarn::test
