// Item and gold drops: bag scatter with boxes, fragments and the shared
// limits, gold piles and the balance, the anti-drop charm, insurance,
// no-drop maps, the drop list, announcements and the view grids.
#include <gtest/gtest.h>

#include "DeathTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

// Every test starts with a fixed random seed, an open 40 by 40 map and three known items.
// Creatures are put on the map, drop through Die, ScatterBagItems, ScatterGolds or DropItemDown,
// and the result is read back from the cells or from what the fake death world recorded. Several
// tests replace the map between cases so that old drops do not count again.
class DropTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    map = MakeOpenMap(40, 40);
    // Fixes the random sequence, so scatter and rolls give the same result in each run.
    GameRandomize(7);
    // Gold lies on the ground as an item too. Ground() recognises it by this name, so the two must
    // match.
    dw.Def(1, "金币");
    dw.Def(10, "Sword");
    dw.Def(11, "Potion");
  }
  void TearDown() override {
    map.reset();
    CreatureTest::TearDown();
  }
  // Sets the creature's own position fields and enters it in the map's cell, since drops are
  // scattered around the position on that map.
  void Put(TBaseObject& c, int x, int y) {
    c.m_PEnvir = map.get();
    c.m_sMapName = map->sMapName;
    c.m_nCurrX = x;
    c.m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, &c);
    c.Abil().SetMaxHp(100);
    c.Abil().SetHp(100);
  }
  // Ground items by name, summing counts (gold) or items.
  std::map<std::string, std::int64_t> Ground() {
    // The loops cover 40 by 40 cells, the size of the maps made here. On a larger map, drops
    // beyond that would be missed.
    std::map<std::string, std::int64_t> out;
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 40; ++y) {
        TMapCellinfo* c = map->GetMapCellInfo(x, y);
        if (!c || !c->ObjList) continue;
        // A gold pile adds its amount, so piles of 2000, 2000 and 500 give 4500. Any other entry
        // adds 1, however many pieces its stack holds.
        for (TOSObject* e : *c->ObjList)
          if (e && e->btType == OS_ITEMOBJECT) out[e->Item()->Name] += e->Item()->Name == "金币" ? e->Item()->Count : 1;
      }
    return out;
  }
  ConfigGuard cfg;
  FakeDeathWorld dw;
  std::unique_ptr<TEnvirnoment> map;
};

TEST_F(DropTest, MonsterScattersItsBagAndGoldUnlessTheMapForbids) {
  struct Case {
    const char* name;
    bool noDrop, fightZone, hasMaster;
    bool drops;
  } cases[] = {{"plain", false, false, false, true},
               {"no-drop map", true, false, false, false},
               {"fight zone", false, true, false, false},
               {"slave", false, false, true, false}};
  for (const auto& k : cases) {
    // A new map for each case, so the items that fell in the plain case cannot be found again in
    // those that must leave the ground empty.
    map = MakeOpenMap(40, 40);
    map->Flag.boNODROPITEM = k.noDrop;
    map->Flag.boFightZone = k.fightZone;
    DeathPlayer side;
    DeathCreature killer(CRET_PLAYER, &side), mon, master;
    Put(killer, 2, 2);
    Put(mon, 20, 20);
    Put(master, 30, 30);
    // A monster with a master keeps its bag and gold on an ordinary map as well.
    if (k.hasMaster) mon.m_Master = &master;
    mon.Bag(10);
    mon.Bag(11);
    mon.m_nGold = 300;
    mon.SetLastHiter(&killer);
    mon.Die();
    auto g = Ground();
    if (k.drops) {
      EXPECT_EQ(g["Sword"], 1) << k.name;
      EXPECT_EQ(g["Potion"], 1) << k.name;
      EXPECT_EQ(g["金币"], 300) << k.name;
      EXPECT_TRUE(mon.Owned().m_ItemList.empty()) << k.name;
    } else {
      // Tested with empty() and not by name, because looking up a missing name with [] would add
      // it to the result.
      EXPECT_TRUE(g.empty()) << k.name;
      EXPECT_EQ(mon.Owned().m_ItemList.size(), 2u) << k.name;
    }
  }
}

// The roll adds its items and gold to the monster before the scatter, so what it yields falls in
// the same death.
TEST_F(DropTest, RolledDropsJoinTheBagBeforeTheScatter) {
  DeathPlayer side;
  DeathCreature killer(CRET_PLAYER, &side), mon;
  Put(killer, 2, 2);
  Put(mon, 20, 20);
  IDropKiller* seen = nullptr;
  // Stands in for the drop tables: it notes which killer it was given and adds one Sword and 40
  // gold, which must both reach the ground.
  dw.roll = [&](TDropMonster& m, IDropKiller* k) {
    seen = k;
    auto u = std::make_unique<TUserItem>();
    u->SetwIndex(10);
    m.Items.push_back(std::move(u));
    m.nGold = 40;
  };
  mon.SetLastHiter(&killer);
  mon.Die();
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(Ground()["Sword"], 1);
  EXPECT_EQ(Ground()["金币"], 40);
  // Rolled in advance: no second roll.
  DeathCreature pre;
  Put(pre, 10, 10);
  pre.m_nPreviewMonDropItemCount = 1;
  seen = nullptr;
  pre.Die();
  EXPECT_EQ(seen, nullptr);
}

TEST_F(DropTest, FragmentsFallInsteadOfTheItem) {
  dw.Def(20, "Relic");
  dw.Def(21, "Shard");
  // Collects the stack sizes seen over 40 seeds, so the check after the loop covers the whole
  // range of results and not one lucky roll.
  std::set<std::int32_t> counts;
  for (int seed = 0; seed < 40; ++seed) {
    GameRandomize(static_cast<std::uint64_t>(seed));
    map = MakeOpenMap(40, 40);
    DeathCreature mon;
    Put(mon, 20, 20);
    TUserItem relic;
    relic.SetwIndex(20);
    relic.SetMakeIndex(77);
    // The remaining shards are kept per item, under its make index, and are set back to 4 for each
    // seed.
    dw.frags[77] = {4, 21, 503};  // 3 to 5 shards, at most the 4 left
    // The result is false although shards fall, because the relic itself did not.
    EXPECT_FALSE(mon.DropItemDown(relic, 2, true, nullptr, &mon));
    TCellItem* shard = nullptr;
    // The drop range is 2, so a search of 3 cells to each side of 20 is sure to cover it.
    for (int x = 17; x <= 23 && !shard; ++x)
      for (int y = 17; y <= 23 && !shard; ++y)
        if (TCellItem* it = map->GetItem(x, y)) shard = it;
    ASSERT_NE(shard, nullptr);
    EXPECT_EQ(shard->Name, "Shard");
    counts.insert(shard->ItemObj->GetnOverLap());
    // What fell is taken off the remainder: 3 shards leave 1 and 4 leave 0.
    EXPECT_EQ(dw.frags[77].remain, 4 - shard->ItemObj->GetnOverLap());
    map->DeleteFromMap(20, 20, OS_MOVINGOBJECT, &mon);
  }
  EXPECT_EQ(counts, (std::set<std::int32_t>{3, 4}));  // 5 is capped to the 4 left
  // Nothing left: nothing falls; a hand drop (no death) is the item itself.
  map = MakeOpenMap(40, 40);
  DeathCreature mon;
  Put(mon, 20, 20);
  TUserItem relic;
  relic.SetwIndex(20);
  relic.SetMakeIndex(78);
  // The remainder is 0 from the start, so a death drops neither shard nor relic.
  dw.frags[78] = {0, 21, 3};
  EXPECT_FALSE(mon.DropItemDown(relic, 2, true, nullptr, &mon));
  EXPECT_TRUE(Ground().empty());
  EXPECT_TRUE(mon.DropItemDown(relic, 2, false, nullptr, &mon));
  EXPECT_EQ(Ground()["Relic"], 1);
}

TEST_F(DropTest, BoxesOpenOnTheGroundAndASelfYieldingBoxStops) {
  dw.Def(50, "Chest", 200, 1);
  dw.Def(51, "SmallChest", 200, 1);
  // A box lists an item index and a count. The chest yields a small chest and a Potion, and the
  // small chest two Swords, so opening both leaves 2 Swords, 1 Potion and no box on the ground.
  dw.boxes[50] = {{51, 1, 0}, {11, 1, 7}};
  dw.boxes[51] = {{10, 2, 0}};
  DeathCreature mon;
  Put(mon, 20, 20);
  mon.Bag(50);
  EXPECT_TRUE(mon.ScatterBagItems(nullptr));
  auto g = Ground();
  EXPECT_EQ(g["Sword"], 2);
  EXPECT_EQ(g["Potion"], 1);
  EXPECT_EQ(g.count("Chest"), 0u);
  EXPECT_EQ(g.count("SmallChest"), 0u);
  EXPECT_TRUE(mon.Owned().m_ItemList.empty());

  // This box contains itself, so opening it again and again would never end. The scatter has to
  // notice that, log it and return.
  dw.boxes[60] = {{60, 1, 0}};
  dw.Def(60, "Mirror", 200, 1);
  mon.Bag(60);
  CaptureLog log;
  mon.ScatterBagItems(nullptr);
  EXPECT_TRUE(log.Contains("yields itself"));
}

TEST_F(DropTest, TheDropLimitIsSharedByAllMonsters) {
  // One Sword in all may fall. The first monster uses it up, so the second, although it has
  // dropped nothing yet, keeps its own.
  dw.limits["Sword"] = {0, 1};
  DeathCreature a, b;
  Put(a, 10, 10);
  Put(b, 30, 30);
  a.Bag(10);
  b.Bag(10);
  EXPECT_TRUE(a.ScatterBagItems(nullptr));
  EXPECT_FALSE(b.ScatterBagItems(nullptr));
  EXPECT_EQ(b.Owned().m_ItemList.size(), 1u);  // stays in the bag
  EXPECT_EQ(Ground()["Sword"], 1);
}

// An entry that cannot be resolved must not be lost: the scatter returns false, leaves it in the
// bag and logs its index so that it can be found.
TEST_F(DropTest, ABagEntryWithoutDefinitionIsLoggedAndKept) {
  DeathCreature mon;
  Put(mon, 20, 20);
  mon.Bag(999);
  CaptureLog log;
  EXPECT_FALSE(mon.ScatterBagItems(nullptr));
  EXPECT_EQ(mon.Owned().m_ItemList.size(), 1u);
  EXPECT_TRUE(log.Contains("index:999"));
}

TEST_F(DropTest, GoldFallsInPilesAndTheBalanceAddsUp) {
  struct Case {
    int type;
    // The largest amount in one pile. With 2000, the 4500 gold falls as 2000, 2000 and 500. A step
    // of 0 or below gives no pile at all, where dividing by it or counting down with it would fail
    // or never end.
    std::int64_t step;
    std::int64_t ground;
  } cases[] = {{CRET_MON, 2000, 4500}, {CRET_PLAYER, 2000, 4500}, {CRET_MON, 0, 0}, {CRET_MON, -5, 0}};
  for (const auto& k : cases) {
    map = MakeOpenMap(40, 40);
    cfg.Set([&](TGameConfig& c) { c.nMonOneDropGoldCount = static_cast<std::int32_t>(k.step); });
    DeathPlayer side;
    DeathCreature c(k.type, k.type == CRET_PLAYER ? &side : nullptr);
    Put(c, 20, 20);
    c.m_nGold = 4500;
    c.ScatterGolds(nullptr);
    EXPECT_EQ(Ground()["金币"], k.ground) << k.type << "/" << k.step;
    // What is left on the creature and what lies on the ground must add up to 4500 in every case,
    // so no gold is made or lost.
    EXPECT_EQ(static_cast<std::int64_t>(c.m_nGold) + k.ground, 4500) << k.type << "/" << k.step;
    if (k.type == CRET_PLAYER) {
      EXPECT_EQ(side.decGolds, 3);  // 2,000, 2,000 and 500, each taken once
      // One line for the whole sum, not one per pile. The monster that dropped the same amount in
      // the case before has left none.
      ASSERT_EQ(dw.goldLogs.size(), 1u);
      EXPECT_EQ(dw.goldLogs[0], "4500/0/死亡掉落");
    }
    map->DeleteFromMap(20, 20, OS_MOVINGOBJECT, &c);
  }
}

TEST_F(DropTest, AntiDropCharmIsUsedUpInsteadOfADrop) {
  // Both kinds of death drop are switched on for players, so the pass in which the charm does not
  // help really loses bag and gold.
  cfg.Set([](TGameConfig& c) {
    c.boDieScatterBag = true;
    c.boDieDropGold = true;
    c.nKuafuServer = 0;
  });
  dw.Def(90, "Charm", 5, 2);
  for (bool noRelive : {false, true}) {
    map = MakeOpenMap(40, 40);
    DeathPlayer side;
    DeathCreature p(CRET_PLAYER, &side);
    Put(p, 20, 20);
    // Given anew in each pass, since the first one uses it up.
    side.charm = std::make_unique<TUserItem>();
    side.charm->SetwIndex(90);
    p.m_boNoRelive = noRelive;
    p.Bag(10);
    p.m_nGold = 100;
    p.Die();
    if (!noRelive) {
      // The charm is consumed once and pays for everything: the item stays in the bag and the 100
      // gold on the player.
      EXPECT_EQ(side.charm, nullptr);
      EXPECT_EQ(side.delItems, 1);
      EXPECT_EQ(p.Owned().m_ItemList.size(), 1u);
      EXPECT_EQ(p.m_nGold, 100u);
      ASSERT_FALSE(dw.logs.empty());
      EXPECT_EQ(dw.logs.back().nIdent, LOG_BagDropRec);
      EXPECT_EQ(dw.logs.back().sNote, "60类物品死亡防爆消失");
    } else {
      EXPECT_NE(side.charm, nullptr);  // no protection: the charm stays, the bag falls
      EXPECT_TRUE(p.Owned().m_ItemList.empty());
      EXPECT_EQ(p.m_nGold, 0u);
    }
    // Taken off at the current position, which need not be the one it was put on.
    map->DeleteFromMap(p.m_nCurrX, p.m_nCurrY, OS_MOVINGOBJECT, &p);
  }
}

TEST_F(DropTest, InsuredItemStaysOnItsOwnerAtDeathOnly) {
  cfg.Set([](TGameConfig& c) { c.boInsurance = true; });
  TDropStdItem& d = dw.Def(30, "Helmet");
  d.InsureGold = 100;
  d.InsureType = 2;
  DeathPlayer side;
  DeathCreature p(CRET_PLAYER, &side);
  Put(p, 20, 20);
  TUserItem helmet;
  helmet.SetwIndex(30);
  // Value 45 holds how many insured deaths are left. The death below uses one, so 2 becomes 1.
  helmet.SetValue(45, 2);
  // The last argument is the slot the item was worn in, and it becomes part of the script label: 3
  // gives "@DropUseItems3". The false result means that the helmet did not fall.
  EXPECT_FALSE(p.DropItemDown(helmet, 1, true, nullptr, &p, 0, 3));
  EXPECT_EQ(helmet.GetValue(45), 1);
  EXPECT_NE(std::find(side.calls.begin(), side.calls.end(), "@DropUseItems3"), side.calls.end());
  EXPECT_TRUE(side.isInsure);
  EXPECT_EQ(side.insure, 0);  // cleared after the hook
  EXPECT_TRUE(Ground().empty());
  EXPECT_TRUE(p.DropItemDown(helmet, 1, false, nullptr, &p, 0, 3));  // by hand it falls
  EXPECT_EQ(Ground()["Helmet"], 1);
}

// The game log's drop records: who wrote it, the note with the cell, and
// the owner of the drop as the related object.
TEST_F(DropTest, DropLogRecordsNameTheDropperAndTheOwner) {
  DeathPlayer ps, ks;
  DeathCreature player(CRET_PLAYER, &ps), killer(CRET_PLAYER, &ks), mon, hero(CRET_HERO);
  hero.m_Master = &player;
  const struct {
    const char* name;
    TBaseObject* dropper;
    TBaseObject* owner;
    bool dieDrop;
    bool logged;
    std::int32_t ident;
    const char* note;
    TBaseObject* actor;
  } rows[] = {
      {"monster for a player", &mon, &killer, true, true, LOG_BodyDrop, "怪物掉落 x:3 y:4", &mon},
      {"monster for nobody", &mon, nullptr, true, false, 0, "", nullptr},
      {"player's death", &player, &killer, true, true, LOG_BodyDrop, "死亡掉落 x:3 y:4", &player},
      {"player throws", &player, nullptr, false, true, LOG_Hum_Throw, "丢弃 x:3 y:4", &player},
      {"hero's death", &hero, &killer, true, true, LOG_BodyDrop, "英雄死亡掉落 x:3 y:4", &player},
  };
  for (const auto& r : rows) {
    dw.logs.clear();
    // Called directly with the cell 3,4, so none of these creatures has to stand on a map.
    r.dropper->SetItemLoginfo(r.owner, r.dropper, 3, 4, 10, 1, 77, r.dieDrop, "s77", "text");
    // An ASSERT, because the first record is read below and must exist. A monster's drop that
    // belongs to nobody writes none.
    ASSERT_EQ(dw.logs.size(), r.logged ? 1u : 0u) << r.name;
    if (!r.logged) continue;
    const TDropLogRec& rec = dw.logs[0];
    EXPECT_EQ(rec.nIdent, r.ident) << r.name;
    EXPECT_EQ(rec.sNote, r.note) << r.name;
    // For the hero the record names its master as the actor, while the note still says that the
    // hero died.
    EXPECT_EQ(rec.Actor, r.actor) << r.name;
    EXPECT_EQ(rec.Related, r.owner) << r.name;
    EXPECT_EQ(rec.nMakeIndex, 77) << r.name;
    EXPECT_EQ(rec.sMakeIndex, "s77") << r.name;
  }
}

// The time a client is shown before anyone may pick a drop up: what a
// player drops (a hero's drop counts as its master's) is free after the
// no-owner time; a drop with an owner keeps it for the floor time.
TEST_F(DropTest, FreePickTimeFollowsTheDropperNamedOnTheItem) {
  // The settings are in milliseconds and the times on the item in seconds, so the rows expect 5
  // and 120.
  cfg.Set([](TGameConfig& c) {
    c.dwNoOwnerPickUpTime = 5000;
    c.dwFloorItemCanPickUpTime = 120000;
  });
  DeathPlayer ps, ks;
  DeathCreature player(CRET_PLAYER, &ps), killer(CRET_PLAYER, &ks), mon, hero(CRET_HERO);
  // The four stand at least 10 cells apart, so a drop of one does not land among those of another.
  Put(player, 10, 10);
  Put(killer, 30, 30);
  Put(mon, 10, 20);
  Put(hero, 20, 10);
  hero.m_Master = &player;
  const struct {
    const char* name;
    DeathCreature* self;
    TBaseObject* owner;
    // The creature named as the dropper decides, not the one whose method runs. The script's gift
    // is dropped by a player but names nobody, so it counts as an owned item and waits 120 seconds
    // instead of 5.
    TBaseObject* dropCreat;
    bool dieDrop;
    std::int64_t seconds;
  } rows[] = {
      {"hero's death drop", &hero, &killer, &hero, true, 5},
      {"player's death drop", &player, &killer, &player, true, 5},
      {"monster's drop for its killer", &mon, &killer, &mon, true, 120},
      {"a script's gift at a full bag", &player, &player, nullptr, false, 120},
  };
  std::int32_t idx = 40;
  for (const auto& r : rows) {
    // Every row gets its own item name, such as "Item40", because the drops of earlier rows are
    // still on the ground while this one is searched for.
    const std::string name = std::string("Item") + std::to_string(idx);
    dw.Def(idx, name);
    TUserItem item;
    item.SetwIndex(idx++);
    ASSERT_TRUE(r.self->DropItemDown(item, 1, r.dieDrop, r.owner, r.dropCreat, 0, -1)) << r.name;
    const TCellItem* found = nullptr;
    for (int x = 0; x < 40 && !found; ++x)
      for (int y = 0; y < 40 && !found; ++y) {
        TMapCellinfo* c = map->GetMapCellInfo(x, y);
        if (!c || !c->ObjList) continue;
        for (TOSObject* e : *c->ObjList)
          if (e && e->btType == OS_ITEMOBJECT && e->Item()->Name == name) found = e->Item();
      }
    ASSERT_NE(found, nullptr) << r.name;
    // The time is stored as a moment in Unix seconds and not as a duration, so the current time is
    // added.
    EXPECT_EQ(found->nFreePickTime, GetUnixTime() + r.seconds) << r.name;
  }
  for (DeathCreature* c : {&player, &killer, &mon, &hero}) map->DeleteFromMap(c->m_nCurrX, c->m_nCurrY, OS_MOVINGOBJECT, c);
}

TEST_F(DropTest, DropListAddsUpPerName) {
  DeathCreature p;
  p.AddDieDropList("Sword", 1);
  p.AddDieDropList("Sword", 1);
  // A count of 0 is entered as 1, so an item without a stack still appears as "Potion*1".
  p.AddDieDropList("Potion", 0);
  EXPECT_EQ(p.Owned().m_sDieDropList, (std::vector<std::string>{"Sword*2", "Potion*1"}));
}

TEST_F(DropTest, ColourMaskNeedsAHexSetting) {
  DeathCreature c;
  cfg.Set([](TGameConfig& g) {
    for (auto& s : g.m_ColorMaskArr) s = "";
    g.m_ColorMaskArr[3] = "#zz";
    g.m_ColorMaskArr[5] = "#000000";
  });
  EXPECT_EQ(c.RandomColorMask(), "");
  // "#zz" is no hex number and "#000000" is not offered either, so slot 4 becomes the one
  // candidate and the random choice is certain.
  cfg.Set([](TGameConfig& g) { g.m_ColorMaskArr[4] = "#00FF00"; });
  EXPECT_EQ(c.RandomColorMask(), "#00FF00");
}

TEST_F(DropTest, AnnouncementIsFilledInOnePass) {
  cfg.Set([](TGameConfig& c) { c.g_sDropItemHint = "%MonsterName dropped %Item at %x,%y"; });
  // The item's name contains a tag itself. Filling the tags one after another would turn "Orb%x"
  // into "Orb19", which a single pass over the text avoids.
  TDropStdItem& d = dw.Def(40, "Orb%x");
  // An item is announced to the world when its definition carries this flag.
  d.boWorldNotice = true;
  DeathCreature mon;
  mon.m_sCharName = "Boar";
  Put(mon, 20, 20);
  TUserItem orb;
  orb.SetwIndex(40);
  // With a range of 1 around 20,20 the orb lands on 19,19, and the text must give that cell, not
  // the monster's.
  ASSERT_TRUE(mon.DropItemDown(orb, 1, true, nullptr, &mon));
  ASSERT_EQ(dw.worldMsgs.size(), 1u);
  // The item's name keeps its "%x"; the cell's own %x and %y are filled.
  EXPECT_NE(dw.worldMsgs[0].find("Boar dropped Orb%x at 19,19"), std::string::npos) << dw.worldMsgs[0];
  EXPECT_NE(dw.worldMsgs[0].find("\"Type\":15"), std::string::npos);
}

// The built-in announcement names the dropper by "%Name": every tag of the
// text is filled, none reaches the players as it stands.
TEST_F(DropTest, TheBuiltInAnnouncementIsFilledWhole) {
  // Takes the text from a freshly built config, so the test checks the default itself whatever the
  // guard's config held before.
  cfg.Set([](TGameConfig& c) { c.g_sDropItemHint = TGameConfig{}.g_sDropItemHint; });
  TDropStdItem& d = dw.Def(41, "Orb");
  d.boWorldNotice = true;
  DeathCreature mon;
  mon.m_sCharName = "Boar";
  // The text shows the map's description, so it needs a value that can be recognised.
  map->sMapDesc = "Woods";
  Put(mon, 20, 20);
  TUserItem orb;
  orb.SetwIndex(41);
  ASSERT_TRUE(mon.DropItemDown(orb, 1, true, nullptr, &mon));
  ASSERT_EQ(dw.worldMsgs.size(), 1u);
  const std::string& msg = dw.worldMsgs[0];
  EXPECT_NE(msg.find("{『Boar』|254:0:1}在地图{Woods|251:0:1}中掉落{[Orb]|250:0:1}，{坐标(19,19)|229:0:1}"),
            std::string::npos)
      << msg;
  // None of the filled values contains a percent sign, so one found here would be a tag left
  // unfilled.
  EXPECT_EQ(msg.find('%'), std::string::npos) << msg;
}

TEST_F(DropTest, ADroppedItemIsShownThroughTheViewGrids) {
  ScopedServices sv;
  sv->SMItemShow = [](TCellCreature*, TCellItem* i, std::string& out) { out += "I" + i->Name; };
  sv->EncodeString = [](const std::string& s) { return s; };
  TEnvirnoment::DoSetViewRangeParam();
  FakeEnvirThread thread;
  map->m_ehr = &thread;
  auto viewer = FakeCreature::Player("p");
  Place(*map, *viewer, 18, 18);
  std::int64_t tick = 0;
  // Marks the area around the viewer as watched. The monster's drop near 20,20 falls within its
  // view.
  map->ActiveXY(tick, 18, 18, false);
  DeathCreature mon;
  Put(mon, 20, 20);
  mon.Bag(10);
  ASSERT_TRUE(mon.ScatterBagItems(nullptr));
  // Dropping does not send anything by itself in this test's flow: the grid's pending items go out
  // with this call, as one message to the map's thread.
  map->SendMapItemGrid();
  ASSERT_EQ(thread.msgs.size(), 1u);
  EXPECT_EQ(thread.msgs[0]->wIdent, SM_ITEMSHOW);
  EXPECT_EQ(thread.msgs[0]->sMsg, "ISword");
  map->DeleteFromMap(18, 18, OS_MOVINGOBJECT, viewer.get());
  map->DeleteFromMap(20, 20, OS_MOVINGOBJECT, &mon);
  // The fake thread is a local and is gone before TearDown frees the map, so the map must let go
  // of it here.
  map->m_ehr = nullptr;
}

}  // namespace
}  // namespace quarn::test
