// The description record a client draws a creature from, checked byte by
// byte against records laid out by hand; names, icons and people effects.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "CreatureMotionKit.h"
#include "CreatureTestKit.h"
#include "DescGolden.h"
#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "engine/RefMsgBodies.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CharDescRcd.h"

namespace quarn::test {
namespace {

// Hands the record builder the prepared player data as a whole. Just system value 0 is answered
// from the test, and any other index gives 0.
class DescPlayer : public FakePlayer {
 public:
  TCharDescPlayerInfo info;
  std::int64_t sysVal0 = 0;
  bool GetCharDescInfo(TCharDescPlayerInfo& i) override {
    i = info;
    return true;
  }
  std::int64_t GetSysVal(std::int32_t n) const override { return n == 0 ? sysVal0 : 0; }
};

class DressedPlayer : public FakePlayer {
 public:
  std::int64_t cloth = 0;
  std::int64_t ShownClothID() override { return cloth; }
};

// The fixture owns its creatures through pointers in a list, so a reference returned by Make stays
// valid when later calls make the list grow.
class DescTest : public CreatureTest {
 protected:
  TestCreature& Make(int type, const std::string& name, const std::string& uid, FakePlayer* p = nullptr) {
    list.push_back(std::make_unique<TestCreature>(type, p));
    TestCreature& c = *list.back();
    c.m_sCharName = name;
    c.m_sUserID = uid;
    // A player's race is fixed at 0 here. Other types keep what they were built with unless the
    // test sets it.
    if (type == CRET_PLAYER) c.m_wRaceServer = 0;
    return c;
  }
  std::vector<std::unique_ptr<TestCreature>> list;
};

// The expected record is built by placing values at fixed byte offsets and compared as a whole, so
// a field that moves or a stray byte fails the test as well as a wrong value.
TEST_F(DescTest, MonsterWithMasterMatchesTheClientLayout) {
  TestCreature& ann = Make(CRET_PLAYER, "Ann", "77");
  TestCreature& wolf = Make(CRET_MON, "Wolf3", "900051");
  wolf.m_wRaceServer = 51;
  wolf.m_Master = &ann;
  wolf.m_wAppr = 33;
  wolf.m_boIsBoss = 2;
  wolf.m_nCharStatusEx = 0x10;
  wolf.m_dwActionType = 0x14;
  wolf.m_btThrough = 1;
  wolf.Abil().m_Abil.Level = 5;
  wolf.Abil().m_WAbil.HP = 40;
  wolf.Abil().m_WAbil.MaxHP = 50;
  wolf.Abil().m_WAbil.MP = 80;  // above the maximum: the record shows 80 for both
  wolf.Abil().m_WAbil.MaxMP = 50;
  wolf.SetIcon(2, "\xE5\x8B\x87", 3, -4, 5, 1, 0, 1);  // "勇", seen by all
  wolf.SetIcon(3, "own", 1, 0, 0, 0, 1, 0);            // only the owner sees it

  Golden g;
  g.text(0, "900051");
  g.i16(51, 51);
  g.u8(59, 1);   // boIsMon
  g.u8(60, 1);   // boIsGuild
  // Walk and run interval, as the player record below shows at the same offsets. A creature
  // without player data gets 1400 for both.
  g.i32(61, 1400);
  g.i32(65, 1400);
  g.i32(94, 33);
  g.u8(235, 1);
  // The master's user ID, which ties the monster to its owner on the client.
  g.text(236, "77");
  g.i32(287, 5);
  g.i32(291, 40);
  g.i32(295, 50);
  // The name loses its digit and gains the master: "Wolf3" becomes "Wolf(Ann)".
  g.text(299, "Wolf(Ann)");
  g.i32(400, 255);  // no viewer
  g.i32(404, 2);
  g.i32(408, 0x10);
  // Eleven icon slots of 60 bytes, from 420 up to 1080, where 0xFF marks an empty one. The fill
  // must come before the icon is written, or it would wipe slot 2. Slot 3 stays empty because its
  // icon is for the owner and there is no viewer.
  g.fill(420, 11 * 60, 0xFF);
  // The icon source is set as three UTF-8 bytes and travels as two GBK bytes, so the text is
  // converted for the client.
  g.icon(2, 3, -4, 5, "\xD3\xC2", 1, 1);
  g.i32(1693, 1);
  g.i32(1749, 0x14);
  g.i32(1786, 80);
  g.i32(1790, 80);
  // BoShowLevel and its flag follow the monster settings (off by default).
  const std::string rec = wolf.GetCharDesc(0, nullptr, true);
  EXPECT_TRUE(SameBytes(g.b, rec));

  // The owner sees its own icon as well.
  const std::string own = wolf.GetCharDesc(0, &wolf, true);
  TCharDescRcd r;
  // The bytes are copied into the record type instead of being read through a cast pointer, which
  // avoids any demand on the string's alignment.
  std::memcpy(&r, own.data(), sizeof r);
  EXPECT_EQ(r.icons[3].nID, 3);
  EXPECT_EQ(r.icons[3].sEffSrc.Get(), "own");
  EXPECT_EQ(r.icons[3].iSelfSee, 0xFF);
}

TEST_F(DescTest, NpcMatchesTheClientLayout) {
  TestCreature& npc = Make(CRET_NPC, "Guard-East", "12");
  npc.m_wRaceServer = 10;
  npc.m_wAppr = 7;
  npc.m_dwRevivalTick = 0x100000005ull;  // only the low 32 bits travel
  npc.m_nViewRange = 9;
  npc.m_boDeath = true;
  npc.m_RealboFixedHideMode = true;
  Golden g;
  g.text(0, "12");
  g.i16(51, 10);
  g.i32(61, 1400);
  g.i32(65, 1400);
  g.i32(94, 7);
  // An NPC's name is cut at the dash, so "Guard-East" shows as "Guard".
  g.text(299, "Guard");
  g.i32(400, 255);
  g.fill(420, 11 * 60, 0xFF);
  // The tick 0x100000005 keeps its low half, which is 5.
  g.i32(1778, 5);
  g.i32(1782, 9);
  g.u8(1794, 1);
  g.u8(1795, 1);
  g.u8(1805, 1 | 4);
  EXPECT_TRUE(SameBytes(g.b, npc.GetCharDesc(0, nullptr, true)));
}

TEST_F(DescTest, PlayerMatchesTheClientLayout) {
  DescPlayer pp;
  pp.sysVal0 = 16;  // can be found in range
  // A reference into the fake player, so changes made later in the test are seen by the next
  // GetCharDesc.
  TCharDescPlayerInfo& i = pp.info;
  i.nWalkInterval = 600;
  i.nRunInterval = 500;
  i.nHitInterval = 900;
  i.nMagicHitInterval = 800;
  i.looks = {11, 12, 13, 14, 15};
  i.boShowEffSelf = false;
  i.nFootID = 21;
  i.nTotleTime = 22;
  i.nPerTime = 23;
  i.nTransparent = 24;
  i.nColor = 25;
  i.nPKLevelEx = 2;
  i.sStallName = "Shop";
  i.dwHorseAppr = 40;
  i.nSetLoading = 3;
  i.nUpdataLoading = 4;
  i.nLightStdMode = 30;
  i.nLightShape = 2;
  TestCreature& bob = Make(CRET_PLAYER, "Bob", "55", &pp);
  bob.m_btGender = 1;
  bob.m_btJob = 2;
  bob.m_btHair = 6;
  bob.m_btHairColor = 0x01020304;
  bob.m_boStallFlag = true;
  bob.Abil().m_Abil.Level = 60;
  bob.Abil().m_WAbil.HP = 5000000000LL;  // beyond 32 bits: saturates
  bob.Abil().m_WAbil.MaxHP = 100;
  bob.AddPeopleEffect("halo", 1, 2, 0, 1, false);
  bob.AddPeopleEffect("secret", 0, 0, 0, 0, true);  // owner only: not in the record

  Golden g;
  g.text(0, "55");
  g.u8(53, 1);
  g.i32(61, 600);
  g.i32(65, 500);
  g.i32(69, 900);
  g.i32(73, 800);
  g.i32(77, 1);
  g.u8(81, 1);
  g.u8(82, 6);
  g.u8(83, 2);
  g.i32(86, 0x01020304);
  // The five looks follow each other as 32-bit values from here to offset 106, in the order of the
  // list above.
  g.i32(90, 11);
  g.i32(94, 12);
  g.i32(98, 13);
  g.i32(102, 14);
  g.i32(106, 15);
  g.i32(287, 60);
  // 5,000,000,000 does not fit in 32 bits and is held at 4,294,967,295 instead of wrapping round.
  g.i32(291, 0xFFFFFFFFLL);
  // The maximum was set to 100 but shows the same saturated value, because a maximum below the
  // current HP is raised to it. The monster's MP of 80 over 50 follows the same rule.
  g.i32(295, 0xFFFFFFFFLL);
  g.text(299, "Bob");
  g.i32(400, 255);
  g.i32(416, 2);
  g.fill(420, 11 * 60, 0xFF);
  // The people effects begin right behind the icons, 420 + 11 * 60 = 1080. An entry opens with the
  // creature's user ID and has the effect's ID 31 bytes further on.
  g.text(1080, "55");
  const std::size_t e = 1080 + 31;
  g.text(e, "halo");
  g.i32(e + 15, 1);  // iSpeed
  // The start time is stamped when the effect is added, so it is taken from the creature and not
  // written as a fixed number.
  g.i32(e + 23, bob.m_PeopleEffect[0].iStartTime);
  // An effect added with a time of 0 gets the largest signed 32-bit value as its end and so does
  // not run out in practice.
  g.i64(e + 27, 2147483647);
  g.i32(e + 35, 1);
  // The X and Y offsets given to AddPeopleEffect, 1 here and 2 in the next field.
  g.i32(e + 39, 1);
  g.i32(e + 43, 2);
  g.text(1697, "Shop");
  g.u8(1753, 2);
  g.i32(1754, 40);
  g.i32(1758, 21);
  g.i32(1762, 22);
  g.i32(1766, 23);
  g.i32(1770, 24);
  g.i32(1774, 25);
  g.u8(1794, 1);
  g.u8(1795, 1);
  g.i32(1797, 3);
  g.i32(1801, 4);
  EXPECT_TRUE(SameBytes(g.b, bob.GetCharDesc(0, nullptr, true)));

  // Hidden hair (system value bit 64) and self-only show effects.
  pp.sysVal0 = 64;
  // With this switch on, the foot effect's ID still travels but its total time of 22 is sent as 0,
  // as the last two checks show.
  i.boShowEffSelf = true;
  TCharDescRcd r;
  const std::string rec = bob.GetCharDesc(0, nullptr, true);
  std::memcpy(&r, rec.data(), sizeof r);
  EXPECT_EQ(r.Hair, 0);
  // These 32-bit fields lie at offsets that are no multiple of 4, such as 86. The braces copy the
  // value into a temporary, since EXPECT_EQ takes its arguments by reference and must not bind one
  // to an unaligned field.
  EXPECT_EQ(std::uint32_t{r.HairColor}, 0u);
  EXPECT_EQ(std::int32_t{r.nFootID}, 21);
  EXPECT_EQ(std::int32_t{r.nTotleTime}, 0);
}

// Digits and the part after a dash are cut for monsters and NPCs, while a player's name is left
// whole. The per-creature switch turns the filter off.
TEST_F(DescTest, ShowNameFiltersNumbersAndShowsTheMaster) {
  TestCreature& ann = Make(CRET_PLAYER, "Ann", "1");
  struct Row {
    int type;
    const char* name;
    bool noFilter;
    const char* want;
  } rows[] = {
      {CRET_MON, "Skeleton3", false, "Skeleton"},
      {CRET_MON, "Skeleton3", true, "Skeleton3"},
      {CRET_NPC, "Guard-East", false, "Guard"},
      {CRET_PLAYER, "Bob-2", false, "Bob-2"},
  };
  for (const Row& r : rows) {
    TestCreature& c = Make(r.type, r.name, "x");
    c.m_bNoFilterShowName = r.noFilter;
    EXPECT_EQ(c.GetShowName(true), r.want) << r.name;
  }
  {
    // With this setting on, the NPC keeps its whole name although its own filter switch is
    // untouched.
    ScopedConfig cfg([](TGameConfig& c) { c.bShowNPCNameNumber = true; });
    EXPECT_EQ(Make(CRET_NPC, "Guard-East", "y").GetShowName(true), "Guard-East");
  }
  TestCreature& wolf = Make(CRET_PET, "Wolf", "2");
  wolf.m_Master = &ann;
  EXPECT_EQ(wolf.GetShowName(true), "Wolf(Ann)");
  wolf.m_BoHideMaster = true;
  EXPECT_EQ(wolf.GetShowName(true), "Wolf");
  // The dead creature has no master pointer. The name in brackets comes from the text that Die
  // leaves behind, and the argument false drops it.
  TestCreature& dead = Make(CRET_MON, "Dog", "3");
  dead.m_boDeath = true;
  dead.m_sDieMonMasterName = "Ann";
  EXPECT_EQ(dead.GetShowName(true), "Dog(Ann)");
  EXPECT_EQ(dead.GetShowName(false), "Dog");
}

// A player away on the cross server has its name change relayed there.
class AwayPlayer : public FakePlayer {
 public:
  bool away = false;
  std::vector<std::pair<std::int32_t, std::string>> relayed;
  bool IsKuafu() const override { return away; }
  void SendKuafuRefMsg(std::int32_t id, const std::string& data) override { relayed.emplace_back(id, data); }
};

TEST_F(DescTest, NameRefreshOfAPlayerAwayGoesThroughTheCrossServerLink) {
  AwayPlayer side;
  TestCreature& p = Make(CRET_PLAYER, "Ann", "1", &side);
  p.RefShowName();
  EXPECT_TRUE(side.relayed.empty()) << "at home: the viewers here are told";
  side.away = true;
  // The same call now takes the other path. One entry in all also proves that the call made at
  // home was not relayed.
  p.RefShowName();
  ASSERT_EQ(side.relayed.size(), 1u);
  EXPECT_EQ(side.relayed[0].first, RM_USERNAME);
  EXPECT_EQ(side.relayed[0].second, "");
}

TEST_F(DescTest, PeopleEffectsKeepOneEntryPerStoredIdAndExpire) {
  TestCreature& c = Make(CRET_MON, "m", "9");
  c.AddPeopleEffect("fire", 0, 0, 0, 0, false);
  c.AddPeopleEffect("fire", 1, 1, 0, 0, false);
  // Adding a stored ID again replaces its values: one entry remains and its offset is now 1.
  EXPECT_EQ(c.m_PeopleEffect.size(), 1u);
  EXPECT_EQ(std::int32_t{c.m_PeopleEffect[0].ioffsetX}, 1);
  // An 11-character id is cut to 10 on storing and still finds its entry.
  c.AddPeopleEffect("abcdefghijk", 0, 0, 0, 0, false);
  c.AddPeopleEffect("abcdefghijk", 0, 0, 0, 0, false);
  EXPECT_EQ(c.m_PeopleEffect.size(), 2u);
  // The ID to delete must be cut to 10 characters as well, or the 11 given here would never match
  // the stored entry.
  c.DelPeopleEffect("abcdefghijk");
  EXPECT_EQ(c.m_PeopleEffect.size(), 1u);

  EXPECT_EQ(c.GetPeopleEffect(nullptr),
            "[{\"iUserId\":\"9\",\"sEffSrc\":\"fire\",\"iFrame\":0,\"iCount\":0,\"iStartTime\":" +
                std::to_string(std::int32_t{c.m_PeopleEffect[0].iStartTime}) +
                ",\"iBehind\":0,\"offsetX\":1,\"offsetY\":1}]");

  c.AddPeopleEffect("three", 0, 0, 3, 0, false);  // ends this second
  // Moves the end back by one second so that the test need not wait. "fire" was added with a time
  // of 0 and survives the clearing.
  c.m_PeopleEffect.back().iOverTime -= 1;          // a second later
  c.ClearTimeOverEffect();
  ASSERT_EQ(c.m_PeopleEffect.size(), 1u);
  EXPECT_EQ(c.m_PeopleEffect[0].sEffId.Get(), "fire");
  c.AddPeopleEffect("two", 0, 0, 0, 0, false);
  c.DelPeopleEffect("");
  EXPECT_TRUE(c.m_PeopleEffect.empty());
}

TEST_F(DescTest, BodyColourAndPetPower) {
  TestCreature& ann = Make(CRET_PLAYER, "Ann", "1");
  TestCreature& mon = Make(CRET_MON, "m", "2");
  // A duration of 0 ends the colour: the tick stays 0 and the buff with ID 2021 is removed.
  mon.SetFullBodyColor(300, 0);
  EXPECT_EQ(mon.m_FullBodyColorTick, 0u);
  EXPECT_EQ(mon.buff->deleted, std::vector<std::int32_t>{2021});
  mon.SetFullBodyColor(-5, 10);
  EXPECT_TRUE(mon.m_FullBodyColorEnable);
  EXPECT_EQ(mon.m_FullBodyColorTick, 0u) << "a monster's automatic colour ends at once";
  ann.m_nNameColor = 0x12345;
  ann.SetFullBodyColor(-1, 10);
  EXPECT_TRUE(ann.m_FullBodyColorAutoEnable);
  // A negative colour means automatic, which for a player takes the low 16 bits of the name
  // colour: 0x12345 gives 0x2345.
  EXPECT_EQ(ann.m_FullBodyColor, 0x2345);

  TestCreature& pet = Make(CRET_PET, "pet", "3");
  pet.m_Master = &ann;
  // A percentage applied to the pet's power: 100 at a rate of 50 gives 50. Without a target, or
  // for a monster without a master, the 100 passes unchanged.
  pet.m_SlaveAttackHumPowerRate = 50;
  EXPECT_EQ(pet.AddPoserFrmMon(100, &mon), 50);
  EXPECT_EQ(pet.AddPoserFrmMon(100, nullptr), 100);
  EXPECT_EQ(mon.AddPoserFrmMon(100, &ann), 100);
}

// The struck record (SM_STRUCK's body) carries the struck creature's
// last hitter while it lives and, for a player only, the dress it shows;
// a hitter that has gone leaves the field empty.
TEST_F(DescTest, TheStruckRecordCarriesTheLastHitterAndAPlayersDress) {
  DressedPlayer dressed;
  dressed.cloth = 4321;
  TestCreature& bob = Make(CRET_PLAYER, "Bob", "55", &dressed);
  TestCreature& wolf = Make(CRET_MON, "Wolf", "900051");
  // The hitter is a text with its length in byte 99 and its characters from byte 100. The cast
  // keeps a length above 127 from turning negative.
  auto hitterOf = [](const std::string& rec) { return rec.substr(100, static_cast<std::uint8_t>(rec[99])); };
  auto clothOf = [](const std::string& rec) {
    std::int64_t v = 0;
    // The dress is an 8-byte number at offset 150, which is not aligned for a direct read, so it
    // is copied out.
    std::memcpy(&v, rec.data() + 150, 8);
    return v;
  };
  struct Row {
    TestCreature* struck;
    TestCreature* hitter;
    const char* wantHitter;
    std::int64_t wantCloth;
  } rows[] = {
      {&bob, &wolf, "900051", 4321},
      {&wolf, &bob, "55", 0},  // a monster shows no dress
      {&bob, nullptr, "", 4321},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.struck->m_sCharName);
    // Set anew for each row, so nothing is left from the row before when the same creature is
    // struck again.
    r.struck->m_LastHiter = r.hitter;
    TMsgLook look;
    r.struck->MsgGetLook(look);
    const std::string rec = BuildHPRcd(*r.struck, look, 1, 7);
    // The size is checked first because the two readers above rely on fixed offsets within the
    // record.
    ASSERT_EQ(rec.size(), kHPRcdSize);
    EXPECT_EQ(hitterOf(rec), r.wantHitter);
    EXPECT_EQ(clothOf(rec), r.wantCloth);
  }
  // A last hitter that no longer lives is never read.
  auto gone = std::make_unique<TestCreature>(CRET_MON);
  // An ID used nowhere else, so it would be recognised if the destroyed creature were still read.
  gone->m_sUserID = "900052";
  bob.m_LastHiter = gone.get();
  // The creature is destroyed while its address stays in m_LastHiter. MsgGetLook has to find out
  // that the address no longer lives before it uses it.
  gone.reset();
  TMsgLook look;
  bob.MsgGetLook(look);
  EXPECT_EQ(look.sLastHiterUserID, "");
  // The stale address is cleared before the fixture destroys the creature that holds it.
  bob.m_LastHiter = nullptr;
}

}  // namespace
}  // namespace quarn::test
