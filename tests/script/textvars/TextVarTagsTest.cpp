// The fixed tags of codes 368 to 754: one table per family of tags with the
// state each reads and the value it shows in a page ("«" + value + "»"), or
// the whole page it becomes, or the tag kept; then the rows that need more
// of the world (worn items with definitions and weapon-level rows, the
// castle's applications, the settings file, the spawn placeholder, a
// slave's death).
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "config/ConfigStore.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/host/ItemParts.h"
#include "player/PlayScriptHost.h"
#include "player/PlayerParts.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/PlayerOwners.h"
#include "script/textvars/TextVarKit.h"
#include "support/TempDir.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/creature/CreatureConsts.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

// Fixture for the fixed tags. Tests put their items, owners and settings into process-wide
// holders, so TearDown has to take each of them out again before the members below are destroyed.
// Definitions, Wear and WeaponRows build the item state that the weapon, slot and bag tests read.
class TextVarTags : public TextVarTest {
 protected:
  void SetUp() override {
    TextVarTest::SetUp();
    // A copy, taken before a test edits or empties the owner set, so that TearDown can put back
    // exactly what was there.
    socialBefore = *EnvSocial();
  }
  void TearDown() override {
    SetEnvSocial(socialBefore);
    // The manager set by Definitions is a member of this fixture. The global pointer must be
    // cleared before the fixture goes away, or it would dangle in the next test.
    SetItemManager(nullptr);
    SetItemHelperHost(nullptr);
    ItemSideTables().WeaponLvList.Set(nullptr);
    // These runtime settings are put back by hand: the adverts are cleared, the server names are
    // empty and the server ids are -1.
    TConfigRuntime& rt = g_DataConfig->Runtime();
    rt.ClearWendrixAdv();
    for (auto& n : rt.sKuafuSetverName) n.Set("");
    for (auto& id : rt.sKuafuServerID) id.store(-1);
    // The base goes last, so that the state added by this class is removed while the base's world
    // still exists.
    TextVarTest::TearDown();
  }

  // Item definitions 100 (a weapon), 101 and 102, and the real item host.
  void Definitions() {
    // The table is filled completely before it is published. Tests rely on there being no
    // definition 0 or 999, which gives them items without a definition.
    auto t = std::make_unique<TItemTables>();
    struct Def {
      int idx;
      const char* name;
      std::uint16_t upgradeLv;
      std::int32_t lz;
      std::int32_t step;
    };
    // The weapon has three different non-zero numbers, so maximum level 10, refine limit 500 and
    // step 2 can't be mistaken for one another in a page. The other two items leave them at 0.
    for (const Def& d : {Def{100, "木剑", 10, 500, 2}, Def{101, "Charm", 0, 0, 0}, Def{102, "Saddle", 0, 0, 0}}) {
      auto it = std::make_unique<TItem>();
      it->nIdx = d.idx;
      it->Name = d.name;
      it->nUpgradeLv = d.upgradeLv;
      it->nWeaponLZCnt = d.lz;
      it->nEquipStep = d.step;
      t->m_ItemList.add(std::move(it));
    }
    // Ownership of the table moves to the manager; t must not be used after this line.
    items.Publish(std::move(t));
    SetItemManager(&items);
    // Name lookups by item index go through this host, so tests that expect a definition's name
    // must call Definitions first.
    SetItemHelperHost(&ItemHelperHost());
  }
  // Puts a new item into a slot, destroying whatever was there, and returns a plain pointer so
  // that a case can set further values. The body owns the item, so the pointer is good only while
  // it stays worn.
  static TUserItem* Wear(TPlayObject& p, int slot, int idx, const std::string& sgName = {}) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    // The id is built from the slot: an item worn in slot 60 gets "0_60", which is what the id
    // tags of the special slots must show.
    it->SetsMakeIndex("0_" + std::to_string(slot));
    it->SetSGName(sgName);
    TUserItem* raw = it.get();
    p.Bodyt().Getpm_AllUseItems()[static_cast<std::size_t>(slot)] = std::move(it);
    return raw;
  }
  // Replaces the whole weapon-level table. A key is the level to be reached, a dash and the equip
  // step, so "6-2" is the row for going from level 5 to 6 with step 2.
  static void WeaponRows(std::initializer_list<std::pair<const char*, std::int32_t>> rows) {
    auto t = std::make_shared<TWeaponLvTable>();
    for (auto [key, exp] : rows) {
      TWeaponLv r;
      r.nExp = exp;
      (*t)[key] = r;
    }
    // The table is shared and global; TearDown sets it back to null.
    ItemSideTables().WeaponLvList.Set(t);
  }

  TEnvSocial socialBefore;
  // Has to outlive every lookup made through the global manager pointer, which is why it lives in
  // the fixture and not in Definitions.
  TItemMagange items;
  std::vector<std::unique_ptr<TAnimalObject>> tagSlaves;  // outlive the players that list them
  std::vector<std::unique_ptr<TUserItem>> linked;          // link items of the cases
};

void TagCfg(const std::function<void(TGameConfig&)>& f) { g_DataConfig.Modify(f); }

// ---- worn items, weapon and mount ----

// The worn slot of every name tag, as exact as the item system numbers them.
const std::pair<const char*, int> kWornSlots[] = {
    {"G_DRESS", 0},       {"G_WEAPON", 1},      {"G_RIGHTHAND", 2},   {"G_NECKLACE", 3},   {"G_HELMET", 4},
    {"G_ARMRING_R", 5},   {"G_ARMRING_L", 6},   {"G_RING_R", 7},      {"G_RING_L", 8},     {"G_BUJUK", 9},
    {"G_BELT", 10},       {"G_BOOTS", 11},      {"G_CHARM", 12},      {"G_HAT", 13},       {"G_DRUM", 14},
    {"G_HORSE", 15},      {"G_SHIELD", 16},     {"G_FTOWEL", 55},     {"G_SDRESS", 17},    {"G_SWEAPON", 18},
    {"G_SHAT", 19},       {"G_SNECKLACE", 26},  {"G_SHELMET", 21},    {"G_SARMRING_L", 23}, {"G_SARMRING_R", 22},
    {"G_SRING_L", 25},    {"G_SRING_R", 24},    {"G_SRIGHTHAND", 20}, {"G_SBELT", 28},     {"G_SBOOTS", 29},
    {"G_SCHARM", 27},     {"G_GODBLESSITEM1", 30}, {"G_GODBLESSITEM7", 36}, {"G_GODBLESSITEM12", 41},
    {"G_SHORSE", 42},     {"G_SBUJUK", 43},     {"G_SDRUM", 44},      {"G_SSHIELD", 45},   {"G_SFTOWEL", 46},
};

TEST_F(TextVarTags, EveryWornNameTagReadsItsOwnSlot) {
  Definitions();
  // One new player per slot wears a single item, while the page asks for all the tags. A tag that
  // reads a neighbour's slot therefore shows text where none is expected, and its own slot comes
  // out empty.
  for (const auto& [name, slot] : kWornSlots) {
    TPlayObject* who = MakePlayer(name);
    // The slot number goes into the custom name, so a failure shows at once which slot a tag
    // really read.
    Wear(*who, slot, 101, std::string("own") + std::to_string(slot));
    std::string page;
    for (const auto& [other, s] : kWornSlots) page += std::string("<$") + other + ">|";
    std::string want;
    // For slot 5 the wanted page has five empty fields, then own5, then empty fields to the end,
    // each closed by "|".
    for (const auto& [other, s] : kWornSlots) want += (s == slot ? "own" + std::to_string(slot) : std::string()) + "|";
    EXPECT_EQ(Resolve(page, who), want) << name;
  }
}

TEST_F(TextVarTags, WornNamesSpecialSlotsAndWeaponRows) {
  Definitions();
  // Two rows are enough for the three outcomes: a match under the weapon's own step, a match under
  // step 0, and no match at all.
  WeaponRows({{"6-2", 900}, {"9-0", 1500}});
  // Some weapon values depend on a definition and some don't. With item index 0, <$REFINESAVED>
  // still shows value 84 as 30, but <$CURRWEAPONLV> shows 0 although value 36 holds 5.
  Check({
      // Nothing worn and no definition 0: empty names and ids, weapon rows "0".
      {"<$G_WEAPON>", nullptr, ""},
      {"<$G_SNECKLACE>", nullptr, ""},
      {"<$SPEQUIP>", nullptr, ""},
      {"<$SPEQUIPID>", nullptr, ""},
      {"<$HORSEEFF>", nullptr, ""},
      {"<$HORSEEFFID>", nullptr, ""},
      {"<$WEAPONMAXLEVEL>", nullptr, "0"},
      {"<$CURRWEAPONLV>", nullptr, "0"},
      {"<$CURRWEAPONEXP>", nullptr, "0"},
      {"<$CURRWEAPONMAXEXP>", nullptr, "0"},
      {"<$REFINESAVEMAX>", nullptr, "0"},
      {"<$REFINESAVED>", nullptr, "0"},
      // The custom name wins in the name tag; the special slots always show the definition's.
      {"<$G_WEAPON>", [](TPlayObject& p) { Wear(p, 1, 100, "Mine"); }, "Mine"},
      {"<$G_WEAPON>", [](TPlayObject& p) { Wear(p, 1, 100); }, "木剑"},
      {"<$G_WEAPON>", [](TPlayObject& p) { Wear(p, 1, 999, ""); }, ""},
      {"<$SPEQUIP>", [](TPlayObject& p) { Wear(p, 60, 101, "Mine"); }, "Charm"},
      {"<$SPEQUIPID>", [](TPlayObject& p) { Wear(p, 60, 101, "Mine"); }, "0_60"},
      {"<$HORSEEFF>", [](TPlayObject& p) { Wear(p, 61, 102, "Mine"); }, "Saddle"},
      {"<$HORSEEFFID>", [](TPlayObject& p) { Wear(p, 61, 102); }, "0_61"},
      // The weapon: level 5 with a row for level 6 under its step 2; level 8
      // finds the step-0 row of level 9; level 6 finds no row for 7.
      {"<$WEAPONMAXLEVEL>", [](TPlayObject& p) { Wear(p, 1, 100); }, "10"},
      {"<$WEAPONMAXLEVEL>", [](TPlayObject& p) { Wear(p, 1, 999); }, "0"},
      {"<$CURRWEAPONLV>", [](TPlayObject& p) { Wear(p, 1, 100)->SetValue(36, 5); }, "5"},
      {"<$CURRWEAPONEXP>", [](TPlayObject& p) { Wear(p, 1, 100)->SetValue(37, 77); }, "77"},
      {"<$CURRWEAPONMAXEXP>", [](TPlayObject& p) { Wear(p, 1, 100)->SetValue(36, 5); }, "900"},
      {"<$CURRWEAPONMAXEXP>", [](TPlayObject& p) { Wear(p, 1, 100)->SetValue(36, 8); }, "1500"},
      {"<$CURRWEAPONMAXEXP>", [](TPlayObject& p) { Wear(p, 1, 100)->SetValue(36, 6); }, "0"},
      {"<$REFINESAVEMAX>", [](TPlayObject& p) { Wear(p, 1, 100); }, "500"},
      {"<$REFINESAVED>", [](TPlayObject& p) { Wear(p, 1, 100)->SetValue(84, 30); }, "30"},
      {"<$REFINESAVED>", [](TPlayObject& p) { Wear(p, 1, 0)->SetValue(84, 30); }, "30"},
      {"<$CURRWEAPONLV>", [](TPlayObject& p) { Wear(p, 1, 0)->SetValue(36, 5); }, "0"},
  });
}

TEST_F(TextVarTags, MountRowsRidingAndOnFoot) {
  // The number is larger than a signed 32-bit integer can hold, so a signed conversion on the way
  // would show a negative value.
  p->m_SysVal[90] = 4000000001u;
  p->m_dwHorseAppr = 4000000001u;
  map->Flag.boHORSE = true;
  EXPECT_EQ(Resolve("<$CURRIDEHORSE>|<$HORSEAPPR>|<$CANSETHORSE>"), "4000000001|4000000001|1");
  p->m_dwHorseAppr = 0;  // dismounted
  map->Flag.boHORSE = false;
  // After dismounting the two rows part: <$CURRIDEHORSE> follows m_dwHorseAppr and drops to 0,
  // while <$HORSEAPPR> still shows the stored m_SysVal[90].
  EXPECT_EQ(Resolve("<$CURRIDEHORSE>|<$HORSEAPPR>|<$CANSETHORSE>"), "0|4000000001|0");
  map->Flag.boHORSE = true;
  // The map's flag is still true here, so the 0 can come only from the missing map, not from the
  // flag.
  p->m_PEnvir = nullptr;  // on no map
  EXPECT_EQ(Resolve("<$CANSETHORSE>"), "0");
}

// ---- bag, storage, shop and item events ----

TEST_F(TextVarTags, BagStorageShopAndItemEventRows) {
  Definitions();
  // Storage starts at 40 and ends at 45. With 10 extra the sum 50 is cut to 45, with 2 extra it
  // stays 42. An extra of -1 is stored as 4294967295, so the sum is far above the limit and gives
  // 45 too.
  TagCfg([](TGameConfig& c) {
    c.nStorageOrgSize = 40;
    c.nMaxStorage = 45;
  });
  // Sets the bag size and fills in items, with different ids. 40 cells and 12 items leave 28 free;
  // 300 cells count as 224, which leaves 212.
  auto bag = [](int cells, int items) {
    return [cells, items](TPlayObject& p) {
      p.m_SysVal[kSysValBagSize] = static_cast<std::uint32_t>(cells);
      for (int i = 0; i < items; ++i) {
        auto it = std::make_unique<TUserItem>();
        it->SetwIndex(101);
        it->SetsMakeIndex("9_" + std::to_string(i));
        // A refused item fails at this point, instead of showing up later as a count that is hard
        // to explain.
        EXPECT_TRUE(p.Bagt().AddItemEx(it));
      }
    };
  };
  // Items go straight into the list, past any check of the storage size. That is how 47 items can
  // meet a limit of 45 and give the count of -2.
  auto storage = [](int extra, int items) {
    return [extra, items](TPlayObject& p) {
      p.m_SysVal[25] = static_cast<std::uint32_t>(extra);
      for (int i = 0; i < items; ++i) {
        auto it = std::make_unique<TUserItem>();
        it->SetwIndex(101);
        it->SetsMakeIndex("8_" + std::to_string(i));
        p.m_StorageItemList.push_back(std::move(it));
      }
    };
  };
  // The player gets a plain pointer to the item, so the item itself is kept in linked, which lasts
  // as long as the fixture.
  auto link = [this](int idx, int overlap, const std::string& sg) {
    return [this, idx, overlap, sg](TPlayObject& p) {
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(idx);
      // An overlap of 0 stands for a single item: the count tag shows 1 for both 0 and 1, and 20
      // for 20.
      it->SetnOverLap(overlap);
      it->SetSGName(sg);
      it->SetsMakeIndex("7_1");
      p.setm_LinkPickItem(it.get());
      linked.push_back(std::move(it));
    };
  };
  // Each field has its own number, so two swapped tags can't pass. Without this record the five
  // shop tags stay in the page instead of showing 0 or empty text.
  auto bought = [](TPlayObject& p) {
    p.m_LastBuyItem = std::make_unique<TLastBuyItem>();
    p.m_LastBuyItem->sName = "Potion";
    p.m_LastBuyItem->nCount = 3;
    p.m_LastBuyItem->nAmount = 300;
    p.m_LastBuyItem->nCurrency = 2;
    p.m_LastBuyItem->nPrice = 100;
  };
  // The closed-cell row is 224 minus the bag size: 40 gives 184. A size of 300 gives -76, which as
  // an unsigned 32-bit number is 4294967296 - 76 = 4294967220.
  Check({
      {"<$BAGNILCOUNT>", bag(40, 12), "28"},
      {"<$BAGUSERCOUNT>", bag(40, 12), "12"},
      {"<$EXTBAGCLOSEITEMCOUNT>", bag(40, 12), "184"},
      {"<$BAGNILCOUNT>", bag(300, 12), "212"},             // at most 224 cells
      {"<$EXTBAGCLOSEITEMCOUNT>", bag(300, 0), "4294967220"},  // shown unsigned
      {"<$STORAGE_MAX>", storage(10, 0), "45"},
      {"<$STORAGE_COUNT>", storage(10, 47), "-2"},
      {"<$STORAGE_MAX>", storage(2, 0), "42"},
      {"<$STORAGE_MAX>", storage(-1, 0), "45"},  // the sum in 64 bits: no wrap below the limit
      {"<$CURREATEITEM>", nullptr, ""},
      {"<$EXPIREDITEMNAME>", [](TPlayObject& p) { p.m_sExpiredItemName = "Old"; }, "Old"},
      {"<$LINKITEM.NAME>", nullptr, ""},
      {"<$LINKITEM.COUNT>", nullptr, "0"},
      {"<$LINKITEM.INDEX>", nullptr, "0"},
      {"<$LINKITEM.NAME>", link(100, 1, ""), "木剑"},
      {"<$LINKITEM.NAME>", link(100, 1, "Named"), "Named"},
      {"<$LINKITEM.NAME>", link(999, 1, ""), ""},
      {"<$LINKITEM.COUNT>", link(100, 1, ""), "1"},
      {"<$LINKITEM.COUNT>", link(100, 0, ""), "1"},
      {"<$LINKITEM.COUNT>", link(100, 20, ""), "20"},
      {"<$LINKITEM.INDEX>", link(100, 1, ""), "100"},
      {"<$SHOPITEMNAME>", nullptr, "", Form::Stays},
      {"<$SHOPITEMCOUNT>", nullptr, "", Form::Stays},
      {"<$SHOPITEMAMOUNT>", nullptr, "", Form::Stays},
      {"<$SHOPITEMCURRENCY>", nullptr, "", Form::Stays},
      {"<$SHOPITEMPRICE>", nullptr, "", Form::Stays},
      {"<$SHOPITEMNAME>", bought, "Potion"},
      {"<$SHOPITEMCOUNT>", bought, "3"},
      {"<$SHOPITEMAMOUNT>", bought, "300"},
      {"<$SHOPITEMCURRENCY>", bought, "2"},
      {"<$SHOPITEMPRICE>", bought, "100"},
      {"<$INSURANCECOUNT>", nullptr, "0"},
      {"<$INSURANCEITEMNAME>", nullptr, ""},
      {"<$INSURANCECOUNT>", [](TPlayObject& p) { p.m_InsureCount = 65535; }, "65535"},
      {"<$INSURANCECURRENCY>", [](TPlayObject& p) { p.m_InsureType = 200; }, "200"},
      {"<$INSURANCEGOLD>", [](TPlayObject& p) { p.m_InsureGold = -5; }, "-5"},
      {"<$INSURANCEITEMNAME>", [](TPlayObject& p) { p.m_InsureName = "Helmet"; }, "Helmet"},
      {"<$BETTEREQUIP>", [](TPlayObject& p) { p.FBetterEquip = "<$USERNAME>"; }, "＜$USERNAME＞"},
      {"<$BAGITEMDB>", [](TPlayObject& p) { p.FBagItemUqi = "u1"; }, "u1"},
      {"<$RECDB>", [](TPlayObject& p) { p.FSelectBagSell = "1_2,1_3"; }, "1_2,1_3"},
      {"<$RECVALUE>", [](TPlayObject& p) { p.FSelectBagSellMoney = "2#5&2#6"; }, "2#5&2#6"},
      {"<$REDPOINT_PAIMAI>", nullptr, "0"},
      {"<$REDPOINT_PAIMAI>",
       [](TPlayObject& p) {
         // The red-point record does not exist until it is made here; the row before shows that a
         // missing record reads as 0.
         p.FRedPointObj = std::make_unique<TRedPointObj>();
         p.FRedPointObj->RedPoint_PaiMai = true;
       },
       "1"},
  });
  TUserItem eaten;
  eaten.SetwIndex(321);
  p->m_CurEatItem = &eaten;
  EXPECT_EQ(Resolve("<$CURREATEITEM>"), "321");
  // The eaten item is a local of this test, so the player's pointer to it is cleared before it
  // goes out of scope.
  p->m_CurEatItem = nullptr;
}

// ---- guild, castle, war and wedding ----

class GuildDouble final : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  // Rank 3 belongs to U1 alone. A player who has the guild but not this id gets 0, which keeps "in
  // a guild without rank" apart from "in no guild", where the rank is empty.
  std::int32_t GetUserRank(const std::string& sUserID) const override { return sUserID == "U1" ? 3 : 0; }
};

TEST_F(TextVarTags, GuildWarAndWeddingRowsWithoutTheirOwners) {
  TagCfg([](TGameConfig& c) {
    // Times are in milliseconds and shown in minutes. 90000 is 1.5 and rounds to 2; the 119999
    // below is almost 2 but is cut down to 1.
    c.dwFreeFightFlagTime = 90000;
    c.dwCasualCastleTime = 119999;
    c.nStartCastleWarDays = 3;
    c.nStartCastlewarTime = 20;
  });
  // An empty set also drops the wedding prices, so the rows below show the built-in ones, such as
  // level 40 and 500000 gold.
  SetEnvSocial({});  // no guild, castle or wedding owner installed
  Check({
      {"<$RANK>", nullptr, ""},
      {"<$GUILDLEVEL>", nullptr, "0"},
      {"<$GUILDEXP>", nullptr, "0"},
      {"<$GUILDMAXEXP>", nullptr, "0"},
      {"<$GUILDCONTRI>", nullptr, "0"},
      {"<$GUILDPLAYEREXPSUMMARY>", nullptr, "0"},
      {"<$GUILDPLAYEREXPED>", nullptr, "0"},
      {"<$GUILDPRACTICE>", nullptr, "0"},
      {"<$CASTLEGUILDNAME>", nullptr, ""},
      {"<$CASTLEGUILDDATE>", nullptr, ""},
      {"<$LISTOFWAREX>", nullptr, "现在没有行会申请攻城战\\ \\<返回/@main>", Form::Whole},
      {"<$FREEFIGHTFLAG>", nullptr, "0"},
      {"<$FREEFLAGTIME>", nullptr, "2"},
      {"<$WAITTIMEFORWAR>", nullptr, "1"},
      {"<$APPLYFORWAR>", nullptr, "3"},
      {"<$WARBEGINHOUR>", nullptr, "20"},
      {"<$MARRY_LEVEL>", nullptr, "40"},
      {"<$MARRY1_NEEDGOLD>", nullptr, "500000"},
      {"<$MARRY2_NEEDGOLD>", nullptr, "500000"},
      {"<$TAKEOFF_NEEDGOLD>", nullptr, "250000"},
      {"<$DIVORCE1_NEEDGOLD>", nullptr, "500000"},
      {"<$DIVORCE2_NEEDGOLD>", nullptr, "500000"},
      {"<$MARRY_OTHERNAME>", nullptr, ""},
      {"<$DIVORCE_OTHERNAME>", nullptr, ""},
  });
  // Halves go to the even neighbour; the war wait drops the remainder.
  const std::pair<std::int32_t, const char*> flagTimes[] = {{90000, "2"}, {150000, "2"}, {210000, "4"}, {89999, "1"}};
  // 1.5 and 2.5 minutes both give 2, and 3.5 gives 4, as halves go to the even number. 89999 lies
  // just under the half and gives 1.
  for (auto [ms, want] : flagTimes) {
    // The init capture copies ms under its own name, because before C++20 a lambda can't capture a
    // structured binding directly.
    TagCfg([ms = ms](TGameConfig& c) { c.dwFreeFightFlagTime = ms; });
    EXPECT_EQ(Resolve("<$FREEFLAGTIME>"), want) << ms;
  }
  EXPECT_EQ(ScriptLines("not present"), 0);  // the gaps go to the error log, not the script log
}

TEST_F(TextVarTags, GuildRowsThroughTheGuildLinks) {
  GuildDouble guild;
  // Every link returns a value that can't be confused with a default: 5000000000 needs 64 bits, -1
  // checks that the sign survives, and 4000000000 needs an unsigned 32-bit number.
  EditEnvSocial([](TEnvSocial& s) {
    s.GuildLevel = [](ICreatureGuild&) { return 7; };
    s.GuildExp = [](ICreatureGuild&) -> std::int64_t { return 5'000'000'000; };
    s.GuildMaxExp = [](ICreatureGuild&) -> std::int64_t { return -1; };
    // The index chooses the counter: 0 is the contribution, 1 the experience summary, and 2 the
    // experience used. <$GUILDPRACTICE> also reads index 0.
    s.GuildPlayerValue = [](TPlayObject&, std::int32_t n) { return n == 0 ? 4000000000u : n == 1 ? 11u : 12u; };
    // Only two prices are changed, and they differ from the built-in 40 and 500000, so the rows
    // must have asked this link.
    s.MarryPrices = [] {
      TEnvMarryPrices m;
      m.FMarry_Level = 50;
      m.FDivorce2_NeedGold = 9;
      return m;
    };
    s.MarryOtherName = [](TPlayObject& p) { return p.m_btGender == 0 ? std::string("Bride") : std::string(); };
    s.DivorceOtherName = [](TPlayObject&) { return std::string("Spouse"); };
  });
  // Sets the guild and the user id together; the double needs the id to find the rank.
  auto member = [&guild](TPlayObject& p) {
    p.m_MyGuild = &guild;
    p.m_sUserID = "U1";
  };
  // A row's setup does not reach the rows after it: the later rows with no setup find the player
  // out of the guild again.
  Check({
      {"<$RANK>", member, "3"},
      {"<$RANK>", [&guild](TPlayObject& p) { p.m_MyGuild = &guild; }, "0"},
      {"<$GUILDLEVEL>", member, "7"},
      {"<$GUILDEXP>", member, "5000000000"},
      {"<$GUILDMAXEXP>", member, "-1"},
      {"<$GUILDCONTRI>", member, "4000000000"},
      {"<$GUILDPLAYEREXPSUMMARY>", member, "11"},
      {"<$GUILDPLAYEREXPED>", member, "12"},
      {"<$GUILDPRACTICE>", member, "4000000000"},
      // Out of a guild the counters show 0, the practice still the contribution.
      {"<$GUILDCONTRI>", nullptr, "0"},
      {"<$GUILDLEVEL>", nullptr, "0"},
      {"<$GUILDPRACTICE>", nullptr, "4000000000"},
      {"<$MARRY_LEVEL>", nullptr, "50"},
      {"<$DIVORCE2_NEEDGOLD>", nullptr, "9"},
      {"<$MARRY_OTHERNAME>", [](TPlayObject& p) { p.m_btGender = 0; }, "Bride"},
      {"<$MARRY_OTHERNAME>", [](TPlayObject& p) { p.m_btGender = 1; }, ""},
      {"<$DIVORCE_OTHERNAME>", nullptr, "Spouse"},
  });
}

TEST_F(TextVarTags, SiegeApplicationsAsHeadingsAndLines) {
  // Day one is at four in the morning. The 20 hours added in the next line lead exactly to
  // midnight, so day two has no time part and tests the shorter date form.
  const double day1 = UnixToLocalDateTime(kNowUnix + 7 * 86400);       // 2024-03-09 04:00:00
  const double day2 = UnixToLocalDateTime(kNowUnix + 7 * 86400 + 20 * 3600);  // 2024-03-10 00:00:00
  // The two long names alone make exactly 40 characters, so the extra backslash after the second
  // one shows that more than the names is counted towards the line.
  std::vector<TEnvSiegeEntry> list = {{day1, std::string(20, 'A')},
                                      {day1, std::string(20, 'B')},
                                      {day1, "CCCCC"},
                                      {day2, "天下"}};
  EditEnvSocial([&list](TEnvSocial& s) {
    // The link copies the list at each call and holds it by reference. The changes to list further
    // down therefore take effect without installing the link again.
    s.CastleSiege = [&list](std::vector<TEnvSiegeEntry>& out, std::int32_t& flag) {
      out = list;
      flag = 6;
      return true;
    };
  });
  // A heading per day; "\\" between names; a break once a line passed 40 characters.
  EXPECT_EQ(Resolve("x<$LISTOFWAREX>y"), "x2024年3月9日\\" + std::string(20, 'A') + "\\\\" + std::string(20, 'B') +
                                             "\\\\\\CCCCC\\\\\\2024年3月10日\\天下y");
  // Name and date come from the first entry of the list, the flag from the link's second output.
  EXPECT_EQ(Resolve("<$CASTLEGUILDNAME>|<$CASTLEGUILDDATE>|<$FREEFIGHTFLAG>"),
            std::string(20, 'A') + "|2024-03-09 04:00:00|6");
  // Removes the three entries of day one, so the midnight entry becomes the first.
  list.erase(list.begin(), list.begin() + 3);
  EXPECT_EQ(Resolve("<$CASTLEGUILDDATE>"), "2024-03-10");  // midnight: the date alone
  list.clear();
  // The link still returns true with nothing in its list: name and date are empty, while the flag
  // keeps its 6.
  EXPECT_EQ(Resolve("<$CASTLEGUILDNAME>|<$CASTLEGUILDDATE>|<$FREEFIGHTFLAG>"), "||6");
  // With no applications the notice replaces the entire page, so the greeting and the resolved
  // name in front of it are gone.
  EXPECT_EQ(Resolve("Hello <$USERNAME>, <$LISTOFWAREX>"), "现在没有行会申请攻城战\\ \\<返回/@main>");
}

// ---- player state, combat, Lua result and upgrade points ----

class TitleDouble final : public IScriptTitles {
 public:
  // The interface demands these members, but the title tag uses just CurrTitleIdx, so they do
  // nothing.
  bool Has(TPlayObject&, std::int32_t) override { return false; }
  bool Add(TPlayObject&, const std::string&) override { return false; }
  void Delete(TPlayObject&, std::int32_t) override {}
  void Clear(TPlayObject&) override {}
  void Save(TPlayObject&) override {}
  void Active(TPlayObject&, std::int32_t) override {}
  void SysRecalcAbilitys(TPlayObject&) override {}
  void SendHeroMsg(TPlayObject&, std::int32_t) override {}
  // The answer depends on the player's name, which shows that the tag passes on the right player
  // and not merely that a link is installed.
  std::int32_t CurrTitleIdx(TPlayObject& p) override { return p.m_sCharName == "Titled" ? 88 : -1; }
};

TEST_F(TextVarTags, PlayerStateAndCombatRows) {
  // Fills the fields with 1 to 25, each number once, so every tag's wanted text names a single
  // field and a mix-up between two of them fails.
  auto upgrade = [](TPlayObject& p) {
    p.FUpgradeObj = std::make_unique<TUpgradeObj>();
    TUpgradeObj& u = *p.FUpgradeObj;
    u.UsedUpgPoint = 1, u.MaxUpgPointLevel = 2, u.CanUseUpgPoint = 3;
    u.UpgradeMaxDC = 4, u.UpgradeMaxMC = 5, u.UpgradeMaxSC = 6, u.UpgradeMaxHP = 7, u.UpgradeMaxMP = 8;
    u.UpgradeMaxAC = 9, u.UpgradeMaxMAC = 10;
    u.UpgradeFire = 11, u.UpgradeICE = 12, u.UpgradeThun = 13, u.UpgradeWind = 14, u.UpgradeHOLY = 15;
    u.UpgradeDark = 16, u.UpgradePhan = 17;
    u.UpgradeMaxDcCnt = 18, u.UpgradeMaxMCCnt = 19, u.UpgradeMaxSCCnt = 20, u.UpgradeMaxHPCnt = 21;
    u.UpgradeMaxMPCnt = 22, u.UpgradeMaxACCnt = 23, u.UpgradeMaxMACCnt = 24, u.UpgradeAtomCnt = 25;
  };
  // The percentage is count * 100 / limit, rounded: 37 of 80 is 46.25 and shows 46. A limit of 0
  // or below gives 0, so there is no division by zero.
  auto suck = [](std::int32_t count, std::int32_t limit) {
    return [count, limit](TPlayObject& p) {
      p.m_SuckDamageRec.nCount = count;
      p.m_nSuckDamageLimit = limit;
    };
  };
  // Lua numbers are shown in plain decimal form. 0.1 + 0.2 is stored as slightly more than 0.3 and
  // must still read 0.3, small values must not turn to exponent form, and -9000000000 needs 64
  // bits.
  Check({
      {"<$JOB>", [](TPlayObject& p) { p.m_btJob = 2; }, "2"},
      {"<$GENDER>", [](TPlayObject& p) { p.m_btGender = 1; }, "1"},
      {"<$HAIRID>", [](TPlayObject& p) { p.m_btHair = 255; }, "255"},
      {"<$HITSPD>", [](TPlayObject& p) { p.Abil().m_nHitSpeed = -3; }, "-3"},
      {"<$MOVESPEED>", [](TPlayObject& p) { p.m_SpeedRate[0] = -10; }, "-10"},
      {"<$KILLMONLV>", [](TPlayObject& p) { p.m_nKillMonLv = 33; }, "33"},
      {"<$CURRCLICKSKILLID>", [](TPlayObject& p) { p.m_nCurrClickSkillID = 26; }, "26"},
      {"<$CURRCLICKSKILLNAME>", [](TPlayObject& p) { p.m_nCurrClickSkillID = 987654; }, ""},
      {"<$MAGICPAGE>", [](TPlayObject& p) { p.m_PageIndex = 2; }, "2"},
      {"<$CURRTITLEID>", nullptr, "-1"},
      {"<$KILLPLAYNAME>", [](TPlayObject& p) { p.m_sTargetFullName = "Hitter"; }, "Hitter"},
      {"<$LASTHITERISPLAYER>", [](TPlayObject& p) { p.m_LastHiterIsPlayer = 1; }, "1"},
      {"<$HUMHPMP>", [](TPlayObject& p) { p.m_HumHpMp = 2; }, "2"},
      {"<$USEDUPMED>", [](TPlayObject& p) { p.m_UsedUpMed = 4; }, "4"},
      {"<$MAXSUCKDAMAGE>", suck(0, 80), "80"},
      {"<$SUCKDAMAGEPER>", suck(37, 80), "46"},
      {"<$SUCKDAMAGEPER>", suck(37, 0), "0"},
      {"<$SUCKDAMAGEPER>", suck(37, -5), "0"},
      {"<$SUCKDAMAGEPER>", suck(1, 8), "12"},   // 12.5 goes to the even 12
      {"<$SUCKDAMAGEPER>", suck(3, 8), "38"},   // 37.5 goes to the even 38
      {"<$RELIVERING_CD>", nullptr, "0"},
      {"<$CURRMONPARAM>", nullptr, "0"},
      {"<$TEMPMONUSERID>", [](TPlayObject& p) { p.m_TempMonUserid = "M1"; }, "M1"},
      {"<$TEMPMONIDX>", [](TPlayObject& p) { p.m_TempMonidx = 77; }, "77"},
      {"<$FRIENDNAME>", [](TPlayObject& p) { p.m_AddFriendChar = "Pal"; }, "Pal"},
      {"<$DEALPLAYERNAME>", [](TPlayObject& p) { p.m_sDealPlayerName = "Trader"; }, "Trader"},
      {"<$DEALPLAYNNAME>", [](TPlayObject& p) { p.m_sDealPlayerName = "Trader"; }, "Trader"},
      {"<$PARAM4>", [](TPlayObject& p) { p.m_sCustParam[3] = "d"; }, "d"},
      {"<$LUARESULT>", nullptr, ""},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Bool(true)); }, "1"},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Bool(false)); }, "0"},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Double(2.5)); }, "2.5"},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Int(7)); }, "7"},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Int(-9'000'000'000)); }, "-9000000000"},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Double(0.1 + 0.2)); }, "0.3"},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Double(0.00001)); }, "0.00001"},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Double(-0.000015)); }, "-0.000015"},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Double(123456789012345.0)); },
       "123456789012345"},
      {"<$LUARESULT>", [](TPlayObject& p) { p.SetLuaResult(TScriptValue::Text("ok")); }, "ok"},
      {"<$USEDUPGPOINT>", nullptr, "0"},
      {"<$USEDUPGPOINT>", upgrade, "1"},
      {"<$MAXUPGPOINTLEVEL>", upgrade, "2"},
      {"<$CANUSEUPGPOINT>", upgrade, "3"},
      {"<$UPGRADEDC>", upgrade, "4"},
      {"<$UPGRADEMC>", upgrade, "5"},
      {"<$UPGRADESC>", upgrade, "6"},
      {"<$UPGRADEHP>", upgrade, "7"},
      {"<$UPGRADEMP>", upgrade, "8"},
      {"<$UPGRADEAC>", upgrade, "9"},
      {"<$UPGRADEMAC>", upgrade, "10"},
      {"<$UPGRADEATOM1>", upgrade, "11"},  // fire
      {"<$UPGRADEATOM2>", upgrade, "12"},  // ice
      {"<$UPGRADEATOM3>", upgrade, "13"},  // thunder
      {"<$UPGRADEATOM4>", upgrade, "14"},  // wind
      {"<$UPGRADEATOM5>", upgrade, "15"},  // holy
      {"<$UPGRADEATOM6>", upgrade, "16"},  // dark
      {"<$UPGRADEATOM7>", upgrade, "17"},  // phantom
      {"<$UPGRADEDCCNT>", upgrade, "18"},
      {"<$UPGRADEMCCNT>", upgrade, "19"},
      {"<$UPGRADESCCNT>", upgrade, "20"},
      {"<$UPGRADEHPCNT>", upgrade, "21"},
      {"<$UPGRADEMPCNT>", upgrade, "22"},
      {"<$UPGRADEACCNT>", upgrade, "23"},
      {"<$UPGRADEMACCNT>", upgrade, "24"},
      {"<$UPGRADEATOMCNT>", upgrade, "25"},
  });
  TitleDouble titles;
  // Installed after the table, because its <$CURRTITLEID> row expects the -1 that is shown when
  // there is no title owner.
  SetScriptTitles(&titles);
  p->m_sCharName = "Titled";
  EXPECT_EQ(Resolve("<$CURRTITLEID>"), "88");
  // The double is a local object, so the global pointer to it must be cleared before the test
  // returns.
  SetScriptTitles(nullptr);
}

TEST_F(TextVarTags, CurrentMonsterParameterOnlyForALiveMonsterTarget) {
  TAnimalObject mon;
  // Type and race make the object a monster for the tag; the parameter is read from the target,
  // not from the player.
  mon.m_nType = CRET_MON;
  mon.m_wRaceServer = 50;
  mon.m_sMonParam1 = "boss";
  p->setm_TargetCret(&mon);
  EXPECT_EQ(Resolve("<$CURRMONPARAM>"), "boss");
  TPlayObject* other = MakePlayer("Other");
  p->setm_TargetCret(other);  // a player target
  EXPECT_EQ(Resolve("<$CURRMONPARAM>"), "0");
  // The monster is destroyed at the end of this test, before the fixture's player, so no target
  // pointer may be left behind.
  p->setm_TargetCret(nullptr);
}

// ---- server, cross servers, platform and client ----

TEST_F(TextVarTags, ServerPlatformAndClientRows) {
  // Both are process globals that the fixture's TearDown does not restore, so this test saves them
  // and puts them back at its end.
  const std::int32_t gameIdBefore = g_GameId.load();
  const std::uint8_t gameTimeBefore = g_nGameTime.load();
  g_GameId.store(77);
  TagCfg([](TGameConfig& c) {
    c.nServerId = 12;
    TConfigRuntime& rt = c.Runtime();
    rt.sMergeServeID.Set("3,5,");
    rt.nCreateServerTime.store(1700000000);
    rt.nTestServerTime.store(1700000001);
    rt.nStartServerTime.store(1700000002);
    rt.boOpenWendrixTile.store(false);
    rt.WendrixTileId.store(300);
    rt.iHfCount.store(1);
    // The time lies 3600 seconds before the test's present, and <$HFDAYS> already shows 1 for it,
    // not 0.
    rt.tHfTime.store(UnixToLocalDateTime(kNowUnix - 3600));
    TWendrixAdv adv;
    for (int i = 0; i < 5; ++i) {
      // Ids, values, types and texts each have their own range. The values need 64 bits, and the
      // types 250 to 254 lie above 127, so a signed byte would show them as negative.
      adv.nAbil[i] = 10 + i;
      adv.nValue[i] = 5'000'000'000 + i;
      adv.nType[i] = static_cast<std::uint8_t>(250 + i);
      adv.sDesc[i] = "d" + std::to_string(i + 1);
    }
    rt.SetWendrixAdv(adv);
    for (int i = 0; i < 5; ++i) {
      // Arrays count from 0 and tags from 1: <$KUAFUSERVERID5> reads index 4, which holds 904,
      // next to the name K5.
      rt.sKuafuSetverName[static_cast<std::size_t>(i)].Set("K" + std::to_string(i + 1));
      rt.sKuafuServerID[static_cast<std::size_t>(i)].store(900 + i);
    }
  });
  TTextVarWorld world;
  world.OffLineCount = [] { return 4; };
  // The expected text has the month and day without leading zeros but the hour with one: 2025-3-7
  // 09:05:42.
  world.ServerStartTime = [] { return std::int64_t{1741309542}; };  // 2025-03-07 09:05:42 at UTC+8
  SetTextVarWorld(world);
  // Uses the setup step of a row to change a global, so the player is ignored. A phase outside 0
  // to 3, such as 7, falls back to the text for day.
  auto phase = [](std::uint8_t v) { return [v](TPlayObject&) { g_nGameTime.store(v); }; };
  // The second client version holds a zero byte. It is built with an explicit length of 3, as a
  // plain literal would end at that byte and the row would no longer test that all bytes get
  // through.
  Check({
      {"<$GAMEID>", nullptr, "77"},
      {"<$SERVERIDX>", nullptr, "12"},
      {"<$MERGESERVEID>", nullptr, "3,5,"},
      {"<$SERVERSTARTTIME>", nullptr, "2025-3-7 09:05:42"},
      {"<$CREATESERVERTIME>", nullptr, "1700000000"},
      {"<$TESTSERVERTIME>", nullptr, "1700000001"},
      {"<$STARTSERVERTIME>", nullptr, "1700000002"},
      {"<$HFDAYS>", nullptr, "1"},
      {"<$OFFLINEUSERCOUNT>", nullptr, "4"},
      {"<$LIGHTTIME>", phase(0), "白天"},
      {"<$LIGHTTIME>", phase(1), "黑夜"},
      {"<$LIGHTTIME>", phase(2), "日出"},
      {"<$LIGHTTIME>", phase(3), "傍晚"},
      {"<$LIGHTTIME>", phase(7), "白天"},
      {"<$KUAFUSERVERNAME1>", nullptr, "K1"},
      {"<$KUAFUSERVERNAME5>", nullptr, "K5"},
      {"<$KUAFUSERVERID1>", nullptr, "900"},
      {"<$KUAFUSERVERID5>", nullptr, "904"},
      {"<$WENDRIXLOGIN>", [](TPlayObject& p) { p.m_boWendrixLogin = true; }, "1"},
      {"<$WENDRIXVAR>", [](TPlayObject& p) { p.m_sWendrixVer = "w2"; }, "w2"},
      {"<$WENDRIXTILEOPEN>", nullptr, "0"},
      {"<$WENDRIXTILE>", nullptr, "300"},
      {"<$WENDRIXTILEADVID1>", nullptr, "10"},
      {"<$WENDRIXTILEADVID5>", nullptr, "14"},
      {"<$WENDRIXTILEADVVALUE1>", nullptr, "5000000000"},
      {"<$WENDRIXTILEADVVALUE5>", nullptr, "5000000004"},
      {"<$WENDRIXTILEADVDESC2>", nullptr, "d2"},
      {"<$WENDRIXTILEADVTYPE5>", nullptr, "254"},
      {"<$CLIENTVER>", [](TPlayObject& p) { p.m_sClientVer = "1.0<$LEVEL>"; }, "1.0＜$LEVEL＞"},
      {"<$CLIENTVER1>", [](TPlayObject& p) { p.m_sClientVer1 = std::string("\xff\x00z", 3); },
       std::string("\xff\x00z", 3)},
      {"<$SDKUID>", [](TPlayObject& p) { p.m_sSDKUID = "sdk"; }, "sdk"},
      {"<$CLIENTFLAGH5>", [](TPlayObject& p) { p.m_btClientTypeH5 = 255; }, "255"},
      {"<$OPENCHARGE>", [](TPlayObject& p) { p.m_boOpenCharge = true; }, "1"},
      {"<$YUNPHONE>", [](TPlayObject& p) { p.m_nYunPhone = -1; }, "-1"},
      {"<$MODETYPE>", [](TPlayObject& p) { p.m_nModeType = 3; }, "3"},
      {"<$MACID>", nullptr, ""},
      {"<$MACID>", [](TPlayObject& p) { p.m_nMACID = "<$GAMEID>"; }, "＜$GAMEID＞"},
      {"<$CPUID>", [](TPlayObject& p) { p.m_nCPUID = "cpu"; }, "cpu"},
      {"<$HDDID>", [](TPlayObject& p) { p.m_nHDDID = "hdd"; }, "hdd"},
  });
  // The names that share the cross-server codes replace the cross-server
  // tags and keep their own.
  EXPECT_EQ(Resolve("<$HPRATE>"), "<$HPRATE>");
  EXPECT_EQ(Resolve("<$HPRATE>|<$KUAFUSERVERNAME3>"), "<$HPRATE>|K3");
  EXPECT_EQ(Resolve("<$PETEQUIP>|<$PETSTATE>"), "<$PETEQUIP>|<$PETSTATE>");
  // Puts back the values saved at the top; the phase rows have left 7 in g_nGameTime.
  g_GameId.store(gameIdBefore);
  g_nGameTime.store(gameTimeBefore);
}

TEST_F(TextVarTags, OpenKuafuFollowsTheSettingsFile) {
  TempDir dir;
  // Points the configuration at the temporary directory, so that the writes below change the very
  // file the tag reads.
  g_DataConfig.Create(dir.path().string());
  dir.Write("!Setup.txt", "[Setup]\r\nGenMonRate=3\r\n");
  // The file exists but has no [Kuafu] section, which reads as -1, the same answer as for a
  // missing file.
  EXPECT_EQ(Resolve("<$OPENKUAFU>"), "-1");
  dir.Write("!Setup.txt", "[Setup]\r\nGenMonRate=3\r\n[Kuafu]\r\nOpenKuafu=1\r\n");
  // The file has changed since the last page and nobody has reloaded the settings, so the tag has
  // to notice the change by itself. Two tags in one page must agree.
  EXPECT_EQ(Resolve("<$OPENKUAFU>|<$OPENKUAFU>"), "1|1");
  dir.Write("!Setup.txt", "[Kuafu]\r\nOpenKuafu=23\r\n");
  // The number is shown as it stands in the file; it is not reduced to 0 or 1.
  EXPECT_EQ(Resolve("<$OPENKUAFU>"), "23");
  // A value read earlier must not survive the file: once it is gone the tag goes back to -1.
  std::filesystem::remove(dir / "!Setup.txt");
  EXPECT_EQ(Resolve("<$OPENKUAFU>"), "-1");
  dir.Write("!SETUP.TXT", "[Kuafu]\r\nOpenKuafu=4\r\n");  // back in another letter case
  EXPECT_EQ(Resolve("<$OPENKUAFU>"), "4");
  // Leads the configuration away from the temporary directory, which is removed when dir goes out
  // of scope.
  g_DataConfig.Create(".");
}

// ---- map, movement, slaves and the spawn entry ----

TEST_F(TextVarTags, MovementCartSlaveAndGroupKillRows) {
  // Gives the player one slave per race. Map and position carry the index, M1 at 11,21 for the
  // second slave, so the page tells which slave was chosen.
  auto slaves = [this](std::vector<std::uint16_t> races) {
    return [this, races](TPlayObject& p) {
      for (std::size_t i = 0; i < races.size(); ++i) {
        auto s = std::make_unique<TAnimalObject>();
        s->m_nType = CRET_MON;
        s->m_wRaceServer = races[i];
        s->m_sMapName = "M" + std::to_string(i);
        s->m_nCurrX = 10 + static_cast<std::int32_t>(i);
        s->m_nCurrY = 20 + static_cast<std::int32_t>(i);
        // The player's list holds plain pointers, so the objects go to tagSlaves in the next line
        // to stay alive.
        p.m_SlaveList.push_back(s.get());
        tagSlaves.push_back(std::move(s));
      }
    };
  };
  // Races 199 and 128 count as carts and 50 does not. With 50, 199 and 128 the first cart in list
  // order wins, so Y is 21; without a cart the three tags stay in the page.
  Check({
      {"<$MAPCONNECTID>", [](TPlayObject& p) { p.m_MapConnect_Id = 5; }, "5"},
      {"<$MAPINTOID>", [](TPlayObject& p) { p.m_MapConnect_DesMap = "D1"; }, "D1"},
      {"<$MAPINTOX>", [](TPlayObject& p) { p.m_MapConnect_DesX = 6; }, "6"},
      {"<$MAPINTOY>", [](TPlayObject& p) { p.m_MapConnect_DesY = -7; }, "-7"},
      {"<$GATEMOVE_MAP>", [](TPlayObject& p) { p.SetGateMove("G1", 8, 9); }, "G1"},
      {"<$GATEMOVE_X>", [](TPlayObject& p) { p.SetGateMove("G1", 8, 9); }, "8"},
      {"<$GATEMOVE_Y>", [](TPlayObject& p) { p.SetGateMove("G1", 8, 9); }, "9"},
      {"<$CART_MAP>", slaves({50, 199}), "M1"},
      {"<$CART_X>", slaves({50, 199}), "11"},
      {"<$CART_Y>", slaves({50, 199, 128}), "21"},
      {"<$CART_MAP>", slaves({128}), "M0"},
      {"<$CART_MAP>", slaves({50}), "", Form::Stays},
      {"<$CART_X>", nullptr, "", Form::Stays},
      {"<$CART_Y>", nullptr, "", Form::Stays},
      {"<$KILLSLAVEMASTERNAME>", [](TPlayObject& p) { p.m_sKillSlaveMaxterName = "Master"; }, "Master"},
      {"<$MOBTREACHERYNAME>", [](TPlayObject& p) { p.m_sMobTreacheryName = "Traitor"; }, "Traitor"},
      {"<$SLAVEUPGRADENAME>", [](TPlayObject& p) { p.SetSlaveupgradeName("Pup"); }, "Pup"},
      {"<$SLAVEBBNAME>", [](TPlayObject& p) { p.m_sSlavebbName = "Dog"; }, "Dog"},
      {"<$GROUPKILLMONNAME>", nullptr, ""},
  });
}

TEST_F(TextVarTags, GroupKillNameIsTheOnlineOwnersCut) {
  GroupDouble group;
  auto leader = std::make_unique<GroupedPlayer>();
  leader->m_sUserID = "U_Lead";
  leader->group = &group;
  // The digits at the end must be cut when shown: Wolf12 becomes Wolf. The name is set on the
  // leader alone, so a member can only get it through the group's owner.
  leader->SetGroupKillMonName("Wolf12");
  auto member = std::make_unique<GroupedPlayer>();
  member->group = &group;
  // The lookup reads this flag by reference, which lets the test take the leader offline and back
  // without installing the lookup again.
  bool online = true;
  TTextVarWorld world;
  world.PlayerByUserID = [&](const std::string& id) -> TPlayObject* {
    return online && id == "U_Lead" ? leader.get() : nullptr;
  };
  SetTextVarWorld(world);
  EXPECT_EQ(Resolve("<$GROUPKILLMONNAME>", member.get()), "");  // no owner named yet
  group.owner = "U_Lead";
  EXPECT_EQ(Resolve("<$GROUPKILLMONNAME>", member.get()), "Wolf");
  // The leader's own page gives the same cut name as the member's.
  EXPECT_EQ(Resolve("<$GROUPKILLMONNAME>", leader.get()), "Wolf");
  online = false;
  // The leader object still exists and still has the name, but the lookup no longer finds it, so
  // the tag is empty.
  EXPECT_EQ(Resolve("<$GROUPKILLMONNAME>", member.get()), "");
  member->group = nullptr;
  // Back online, so that the missing group is the one reason left for the empty text below.
  online = true;
  EXPECT_EQ(Resolve("<$GROUPKILLMONNAME>", member.get()), "");
}

TEST_F(TextVarTags, SpawnEntryRowsReadTheBarePlayer) {
  // The placeholder stands in for a player when a label runs for a spawn. SetLabelActor gives it
  // the monster's name, map and position.
  TPlayObject* none = NonePlayObject();
  ASSERT_NE(none, nullptr);
  none->SetEnvir(map.get());
  none->SetLabelActor("Deer12", "V0", 120, 85);
  const std::string page = "<$GENMONNAME>|<$GENMONMAP>|<$GENMONX>|<$GENMONY>|<$MONGENNAME>|<$MONGENMAPID>|<$MONGENCOUNT>";
  // The same stored name appears in two forms: <$GENMONNAME> cuts the digits and shows Deer, while
  // <$MONGENNAME> keeps Deer12.
  EXPECT_EQ(Resolve(page, none), "Deer|V0|120|85|Deer12|V0|0");
  // For a real player the spawn entry's own rows keep their tags; the
  // placeholder's rows still read the placeholder.
  EXPECT_EQ(Resolve(page, p), "<$GENMONNAME>|<$GENMONMAP>|<$GENMONX>|<$GENMONY>|Deer12|V0|0");
  none->SetLabelActor("", "0", -1, -1);  // after the label
  // The placeholder still stands on the test map here, yet the map id shows "0", so it is taken
  // from the label's data and not from that map.
  EXPECT_EQ(Resolve("<$MONGENNAME>|<$MONGENMAPID>|<$MONGENCOUNT>"), "|0|0");
  EXPECT_EQ(Resolve("<$GENMONX>|<$GENMONY>", none), "-1|-1");
  none->SetEnvir(nullptr);  // no map: no count
  none->SetLabelActor("Deer", "0", 1, 1);
  EXPECT_EQ(Resolve("<$MONGENCOUNT>"), "0");
  // Releases the placeholder; none must not be used after this line.
  FreeNonePlayObjects();
}

TEST_F(TextVarTags, ASlavesDeathNamesItOnItsMaster) {
  TAnimalObject slave;
  slave.m_nType = CRET_MON;
  slave.m_wRaceServer = 50;
  slave.m_sCharName = "Skeleton";
  slave.m_PEnvir = map.get();
  // The link between the two is set from both sides, the slave's master and root owner here and
  // the master's list below, as it would be for a summoned creature.
  slave.m_Master = p;
  slave.m_rootOwner = p;
  p->m_SlaveList.push_back(&slave);
  // Runs the real death path. The tag is then read from the master, so the slave's name must have
  // been stored there while it died.
  slave.Die();
  EXPECT_EQ(Resolve("<$SLAVEBBNAME>"), "Skeleton");
  // The slave is a local object and is destroyed before the fixture's player, so the list must not
  // keep its address.
  p->m_SlaveList.clear();
}

TEST_F(TextVarTags, DeathAndMapConnectionLeaveTheirValues) {
  // Stepping on a map connection (the creature core's walk calls this).
  IPlayerCore* core = p->PlayerCore();
  ASSERT_NE(core, nullptr);
  // Four different values in one call, so each tag can be matched with its own argument.
  core->SetMapConnect(12, "D2", 30, 40);
  EXPECT_EQ(Resolve("<$MAPCONNECTID>|<$MAPINTOID>|<$MAPINTOX>|<$MAPINTOY>"), "12|D2|30|40");
  // The player's death: was the last hitter a live player?
  struct Hit {
    bool player;
    const char* want;
  };
  // Both cases run the same death with a new victim, and the last hitter is the one thing that
  // differs.
  for (const Hit& h : {Hit{true, "1"}, Hit{false, "0"}}) {
    TPlayObject* victim = MakePlayer(h.player ? "ByPlayer" : "ByMonster");
    victim->m_PEnvir = map.get();
    victim->Abil().m_WAbil.MaxHP = 10;
    TPlayObject* killer = MakePlayer("Killer");
    TAnimalObject mon;
    mon.m_nType = CRET_MON;
    mon.m_wRaceServer = 50;
    // The cast brings both choices to the base pointer type that the conditional expression needs.
    victim->SetLastHiter(h.player ? static_cast<TBaseObject*>(killer) : &mon);
    victim->Die();
    EXPECT_EQ(Resolve("<$LASTHITERISPLAYER>", victim), h.want);
    // The monster ends with this round of the loop while the victim lives on, so the pointer is
    // cleared in time.
    victim->SetLastHiter(nullptr);
  }
}

TEST_F(TextVarTags, EveryNamedCodeOfTheRangeHasARow) {
  const TVariablesList* vars = g_VariablesList.load();
  ASSERT_NE(vars, nullptr);
  // Counts the codes that were really tested. Without it, a table with no code in the range would
  // skip every round and the test would still pass.
  int checked = 0;
  for (std::size_t i = 0; i < vars->Names().size(); ++i) {
    const int code = vars->Codes()[i];
    // Both ends belong to the range, so 368 and 754 are tested as well.
    if (code < 368 || code > 754) continue;
    EXPECT_NE(VarRows().Find(code), nullptr) << vars->Names()[i] << " " << code;
    ++checked;
  }
  EXPECT_GT(checked, 230);
  EXPECT_EQ(Resolve("<$NPCOPE>"), "<$NPCOPE>");
  // Neither this code nor 430 has a row. The loop above has already shown that every name within
  // the range has one, so no tag name can lead to either of them.
  EXPECT_EQ(VarRows().Find(421), nullptr);
  EXPECT_EQ(VarRows().Find(430), nullptr);
  EXPECT_EQ(ScriptLines("is not built yet"), 0);
}

}  // namespace
}  // namespace quarn::test
