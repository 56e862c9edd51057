// The map line's flag keywords: comparison order, whole word or prefix,
// parameters and their parts, the "L" rule, flame cells and the currency
// of DECMONEY/INCMONEY by item name.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "world/maps/MapFlagKeywords.h"

namespace quarn {
namespace {

// Checks how the flag text of a map line becomes a TMapFlagParse. ParseMapFlags splits the text at
// blanks, tabs and commas and compares each word with the keywords in a fixed order, so a longer
// keyword must come before a shorter one that it begins with. Settings land in the flag record;
// flame cells, the quest NPC name and unknown words come back beside it. An optional look-up turns
// item names into currency numbers. Most tests are tables of text and expected result, so a new
// keyword usually needs just another row.
TEST(MapFlagKeywords, StartValuesOfAMapWithoutKeywords) {
  const TMapFlag f = ParseMapFlags("").flag;
  EXPECT_EQ(f.nL, 1);
  EXPECT_EQ(f.nNEEDSETONFlag, -1);
  // -1 means "not given" and must stay apart from 0, which NEEDSET_OFF stores here as a real
  // value.
  EXPECT_EQ(f.nNeedONOFF, -1);
  EXPECT_EQ(f.nMusicID, -1);
  // The six rates start at 100, and ITEMADDVALUE replaces only as many as it has parts.
  for (std::int32_t v : f.AddValueRate) EXPECT_EQ(v, 100);
  EXPECT_FALSE(f.boSAFE);
}

TEST(MapFlagKeywords, KeywordTable) {
  struct Case {
    const char* text;
    std::function<bool(const TMapFlag&)> check;
  };
  // Unusable parameters fall back instead of failing: NOMANNOMON(x) keeps the 60 of the bare word,
  // and LX leaves nL at 1. In MUSIC( 5) the blank cuts the word before the number, so the flag is
  // set but the id stays -1. REVIVAL(-30:5) yields 30, without the sign. A repeated HITMON adds to
  // the list with "|" rather than replacing it.
  const Case cases[] = {
      {"SAFE", [](const TMapFlag& f) { return f.boSAFE; }},
      {"safe Safe", [](const TMapFlag& f) { return f.boSAFE; }},
      // Whole words: SAFEX is no keyword.
      {"SAFEX", [](const TMapFlag& f) { return !f.boSAFE; }},
      {"FIGHT3", [](const TMapFlag& f) { return f.boFight3Zone && !f.boFight3ZoneDropItem; }},
      {"FIGHT3(1)", [](const TMapFlag& f) { return f.boFight3Zone && f.boFight3ZoneDropItem; }},
      {"FIGHT3(2)", [](const TMapFlag& f) { return f.boFight3Zone && !f.boFight3ZoneDropItem; }},
      {"KUAFUPK", [](const TMapFlag& f) { return f.boKuafu && f.boKuafuPK && f.boFightZone; }},
      // Prefixes: NORECALL takes NORECALLX and norecall(1).
      {"NORECALLX", [](const TMapFlag& f) { return f.boNORECALL; }},
      {"norecall(1)", [](const TMapFlag& f) { return f.boNORECALL; }},
      // Order: MINE2 before MINE; NODROPITEMFILENAME before NODROPITEM.
      {"MINE2", [](const TMapFlag& f) { return f.boMINE2 && !f.boMINE; }},
      {"MINE", [](const TMapFlag& f) { return f.boMINE && !f.boMINE2; }},
      {"NODROPITEMFILENAME(a.txt)",
       [](const TMapFlag& f) { return f.boNODROPITEMFILENAME && f.sNODROPITEMFILENAME == "a.txt" && !f.boNODROPITEM; }},
      // The "L" rule needs an upper-case L; LAVA is taken before it.
      {"l2", [](const TMapFlag& f) { return f.nL == 1; }},
      {"L2", [](const TMapFlag& f) { return f.nL == 2; }},
      {"LX", [](const TMapFlag& f) { return f.nL == 1; }},
      {"L5 LAVA(3)", [](const TMapFlag& f) { return f.nL == 5 && f.nLAVA == 3; }},
      {"ITEMADDVALUE(50:200)",
       [](const TMapFlag& f) {
         // Two parts fill the first two rates and the other four keep 100; in the next row a
         // seventh part is dropped.
         return f.AddValueRate == std::array<std::int32_t, 6>{50, 200, 100, 100, 100, 100};
       }},
      {"ITEMADDVALUE(1:2:3:4:5:6:7)",
       [](const TMapFlag& f) { return f.AddValueRate == std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}; }},
      {"REVIVAL(-30:5)", [](const TMapFlag& f) { return f.boREVIVAL && f.nREVIVALXVALUE == 30 && f.nREVIVALNVALUE == 5; }},
      {"REVIVAL(3:4:9)", [](const TMapFlag& f) { return f.nREVIVALXVALUE == 3 && f.nREVIVALNVALUE == 4; }},
      {"DECHP(5/100)", [](const TMapFlag& f) { return f.boDECHP && f.nDECHPTIME == 5 && f.nDECHPPOINT == 100; }},
      {"HITMON(a) HITMON(b)", [](const TMapFlag& f) { return f.sHitMonQf == "a|b"; }},
      {"NOMANNOMON", [](const TMapFlag& f) { return f.nNoManNoMonClearTime == 60; }},
      {"NOMANNOMON(120)", [](const TMapFlag& f) { return f.nNoManNoMonClearTime == 120; }},
      {"NOMANNOMON(x)", [](const TMapFlag& f) { return f.nNoManNoMonClearTime == 60; }},
      {"NEEDSET_OFF(3)", [](const TMapFlag& f) { return f.nNeedONOFF == 0 && f.nNEEDSETONFlag == 3; }},
      {"NEEDSET_ON", [](const TMapFlag& f) { return f.nNeedONOFF == 1 && f.nNEEDSETONFlag == -1; }},
      // A blank inside the parentheses splits the token.
      {"MUSIC( 5)", [](const TMapFlag& f) { return f.boMUSIC && f.nMusicID == -1; }},
      {"MUSIC(9)", [](const TMapFlag& f) { return f.boMUSIC && f.nMusicID == 9; }},
      {"NEEDLEVELTIME(30|@go|x)",
       [](const TMapFlag& f) { return f.boNEEDLEVELTIME && f.nNEEDLEVELTIME == 30 && f.sNEEDLEVELTIMECall == "@go|x"; }},
      {"NOFLYXY(1:2)", [](const TMapFlag& f) { return f.nWalkOnlyX == 1 && f.nWalkOnlyY == 2 && f.nWalkOnlyR == 0; }},
      {"NOFIREXY", [](const TMapFlag& f) { return f.nNoFireX == -1 && f.nNoFireY == -1; }},
      {"ALLOWUSEMYSHOP(3|10|20)",
       [](const TMapFlag& f) { return f.boALLOWUSEMYSHOP && f.nMyShopRange == 3 && f.nMyShopX == 10 && f.nMyShopY == 20; }},
      {"SECRET(2|ghost|7|8)",
       [](const TMapFlag& f) {
         // The whole parameter text is kept next to the parts split from it.
         return f.sSecretConfig == "2|ghost|7|8" && f.nSecretConfig == 2 && f.sSecretName == "ghost" &&
                f.nSecretClothID == 7 && f.nSecretWeaponID == 8;
       }},
      {"RUNMON(1) RUNHUMAN", [](const TMapFlag& f) { return f.boRUNMON && f.boWalkMON && f.boRUNHUMAN && !f.boWalkHum; }},
      {"MAPGROUP(g1),UNKNOWN\tDAY", [](const TMapFlag& f) { return f.sMapGroup == "g1" && f.boDayLight; }},
      {"NORECONNECT(3:10:20)",
       [](const TMapFlag& f) {
         // The map is kept as text, because map names such as "3" only look like numbers.
         return f.boNORECONNECT && f.sNoReConnectMap == "3" && f.NoReConnectMapPos.x == 10 && f.NoReConnectMapPos.y == 20;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(c.check(ParseMapFlags(c.text).flag));
  }
}

TEST(MapFlagKeywords, EffectsBeyondTheRecord) {
  // One FLAME word can hold several cells separated by "|", each written as x:y:hurt:rate.
  TMapFlagParse r = ParseMapFlags("FLAME(10:20:5:30|11:20:5:30) CHECKQUEST(a) CHECKQUEST(QuestNpc) NORECONNECT");
  EXPECT_TRUE(r.flag.boFLAME);
  ASSERT_EQ(r.flames.size(), 2u);
  EXPECT_EQ(r.flames[0].x, 10);
  EXPECT_EQ(r.flames[1].x, 11);
  EXPECT_EQ(r.flames[1].y, 20);
  EXPECT_EQ(r.flames[1].hurt, 5);
  EXPECT_EQ(r.flames[1].rate, 30);
  EXPECT_TRUE(r.boQuestNpc);
  // Of the two CHECKQUEST words, it is the second one's name that remains.
  EXPECT_EQ(r.sQuestNpc, "QuestNpc");
  EXPECT_TRUE(r.flag.boNORECONNECT);
  // Without a parameter the flag is still set, and this second mark tells the caller that no map
  // was named.
  EXPECT_TRUE(r.boNoReconnectWithoutMap);
  // Unknown words are handed back to be noted; the "L" rule's tokens are not unknown.
  EXPECT_EQ(ParseMapFlags("SAFE NEWFLAG(3) LX l2").unknown, (std::vector<std::string>{"NEWFLAG(3)", "l2"}));
  // The key: y in the high, x in the low 16 bits, then the map name.
  EXPECT_EQ(FlameKey(10, 20, "3"), std::to_string(20 * 65536 + 10) + "#3");
  // From y = 0x8000 on, the shifted value reaches the sign bit. The key uses the signed 32-bit
  // number, so this one reads "-2147483647#m"; building it from an unsigned value would give a
  // different key for the same cell.
  EXPECT_EQ(FlameKey(1, 0x8000, "m"), std::to_string(static_cast<std::int32_t>(0x80000001u)) + "#m");
}

TEST(MapFlagKeywords, CurrencyByNumberOrItemName) {
  // Stands in for the item table: one known name gives 5, and 0 means not found.
  auto items = [](const std::string& name) { return name == "金币" ? 5 : 0; };
  struct Case {
    const char* text;
    std::int32_t id, time, count;
    const char* label;
  };
  // A number is used directly, since the look-up would have returned 0 for "7". Only other text
  // goes through the look-up, and an unknown name or a negative number ends as 0. All text after
  // the third slash is the label, so "@take/x" keeps its own slash.
  const Case cases[] = {
      {"DECMONEY(7/60/10)", 7, 60, 10, ""},
      {"DECMONEY(金币/60/10/@take/x)", 5, 60, 10, "@take/x"},
      {"DECMONEY(木头/1/2)", 0, 1, 2, ""},
      {"DECMONEY(-3/1/2)", 0, 1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TMapFlag f = ParseMapFlags(c.text, items).flag;
    EXPECT_TRUE(f.bDECMONEY);
    EXPECT_EQ(f.nDECMONEYID, c.id);
    EXPECT_EQ(f.nDECMONEYTime, c.time);
    EXPECT_EQ(f.nDECMONEYCount, c.count);
    EXPECT_EQ(f.sDECMONEYQFUN, c.label);
  }
  // INCMONEY resolves item names through the same look-up, but fills its own set of fields.
  const TMapFlag inc = ParseMapFlags("INCMONEY(金币/5/6/@give)", items).flag;
  EXPECT_TRUE(inc.bINCMONEY);
  EXPECT_EQ(inc.nINCMONEYID, 5);
  EXPECT_EQ(inc.sIncMONEYQFUN, "@give");
}

}  // namespace
}  // namespace quarn
