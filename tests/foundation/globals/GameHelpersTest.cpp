/*
 * Checks small game rules by tables of inputs and expected answers: equipment slots, names,
 * colours, hex texts, bag sizes and cross-server message ids. The tests at the end work on global
 * lists instead, which a fixture creates before a test and tears down after it, with a temporary
 * folder as the program directory.
 */
#include <gtest/gtest.h>

#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/KuaFuSynVal.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// The custom text is a list of whole numbers, not a text to search in: with "5,6", mode 5 or 6
// fits slot 100 but 56 does not. Slots 100 and 150 consult it, while 70 and 151 refuse mode 7 even
// when it is listed.
TEST(GameHelpers, EquipmentSlots) {
  struct Case {
    int slot, mode;
    const char* custom;
    bool ok;
  } cases[] = {
      {0, 10, "", true},    {0, 12, "", false},  {1, 6, "", true},     {6, 25, "", true},
      {6, 24, "", true},    {6, 22, "", false},  // the amulet slot the spells read (6) takes amulets
      {5, 25, "", true},    {9, 96, "", true},   {19, 71, "", true},   {30, 100, "", true},
      {41, 111, "", true},  {41, 100, "", false}, {47, 112, "", true}, {55, 50, "", true},
      {61, 61, "", true},   {49, 0, "", false},  {49, 112, "", false}, {100, 5, "5,6", true},
      {100, 56, "5,6", false}, {100, 6, "5,6", true}, {100, 5, "", false}, {150, 7, "7", true},
      {151, 7, "7", false}, {70, 7, "7", false}, {-1, 10, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckUserItems(c.slot, c.mode, c.custom), c.ok) << c.slot << "/" << c.mode;
}

TEST(GameHelpers, NamesAndJobs) {
  EXPECT_TRUE(CheckGuildName(""));
  EXPECT_TRUE(CheckGuildName("天下第一"));
  EXPECT_TRUE(CheckGuildName("Guild_01"));
  // Every sample has one forbidden character, at the start, middle or end, so a check of just one
  // position would let some through.
  for (const char* bad : {"a b", "why?", "a\\b", "a:b", "<x", "a|b", "x>", "a\"b", "a'b", "a*b",
                          "a/b", "a\tb", "a@b", "@secret"})
    EXPECT_FALSE(CheckGuildName(bad)) << bad;
  EXPECT_EQ(GetjobName(0), "战士");
  EXPECT_EQ(GetjobName(3), "刺客");
  EXPECT_EQ(GetjobName(4), "");
  EXPECT_EQ(GetjobName(-1), "");
}

TEST(GameHelpers, ColoursAndHex) {
  // The two overloads order the bytes differently. The text is read as plain hex, so red ends up
  // in the high byte, while a palette index gives red in the low byte. The explicit types pick the
  // overload.
  EXPECT_EQ(GetRGB(std::string_view("#FF0000")), 16711680);
  EXPECT_EQ(GetRGB(std::string_view("")), 0);
  EXPECT_EQ(GetRGB(std::uint8_t{249}), 255);         // pure red: red in the low byte
  EXPECT_EQ(GetRGB(std::uint8_t{252}), 0xFF0000);    // pure blue
  EXPECT_EQ(GetRGB(std::uint8_t{8}), 0x978055);      // 558097 as red, green, blue
  EXPECT_EQ(ColorTable[8].rgbRed, 0x55);
  // Reading stops at the first non-hex character, so 12G4 is 0x12, or 18. At most eight digits
  // count, leading zeros aside: 0FFFFFFF1 is read as FFFFFFF1, which is -15 in 32 signed bits.
  struct Case {
    const char* text;
    std::int32_t v;
  } hex[] = {{"12G4", 18}, {"", 0}, {"G1", 0}, {"ff", 255}, {"7FFFFFFF", 0x7FFFFFFF},
             {"FFFFFFFF", -1}, {"123456789", 0x12345678}, {"0FFFFFFF1", -15}};
  for (const Case& c : hex) EXPECT_EQ(HexToInt(c.text), c.v) << c.text;
}

TEST(GameHelpers, HeroBagSizes) {
  // Pairs such as 10 and 11 pin both sides of a band's inclusive upper end. A level outside the
  // bands, -1 as well as 500, gets 40.
  struct Case {
    int level, size;
  } cases[] = {{0, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 30}, {30, 30},
               {31, 35}, {40, 35}, {41, 40}, {500, 40}, {-1, 40}};
  for (const Case& c : cases) EXPECT_EQ(GetHeroLevelBagSize(c.level), c.size) << c.level;
}

// Counts the expiry calls, so a test can tell a message that was merely recognised from one that
// also ended the transparency.
struct FakeMover : IKuafuMsgPlayer {
  bool transparent = false, hidden = false;
  int expired = 0;
  bool IsTransparentAndHidden() const override { return transparent && hidden; }
  void ExpireTransparency() override { ++expired; }
};

TEST(GameHelpers, CrossServerMessages) {
  FakeMover p;
  for (std::uint16_t id : {82, 1005, 1010, 3010, 3014, 3017, 3030, 5283, 10013})
    EXPECT_TRUE(IsKuafumsg(id, &p)) << id;
  for (std::uint16_t id : {0, 81, 1000, 3012, 10012, 65535}) EXPECT_FALSE(IsKuafumsg(id, &p)) << id;
  p.transparent = true;
  EXPECT_TRUE(IsKuafumsg(3011, &p));  // transparent but not hidden: timer untouched
  EXPECT_EQ(p.expired, 0);
  p.hidden = true;
  EXPECT_TRUE(IsKuafumsg(3035, &p));
  EXPECT_EQ(p.expired, 1);
  // Recognising an id must work without a player, including for a movement message that would
  // otherwise look at the player's state.
  EXPECT_TRUE(IsKuafumsg(3013, nullptr));
}

class UnitLists : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDir(dir.path());
    InitUnitGlobals();
  }
  void TearDown() override {
    // Teardown mirrors the setup in reverse: the lists go first, while the program directory is
    // still the one they were created under.
    FinalUnitGlobals();
    SetProgramDir({});
  }
  test::TempDir dir;
};

TEST_F(UnitLists, SynchronisedValuesKeepOneEntryPerIndex) {
  auto rec = [](std::int32_t server, const char* var, std::int32_t idx) {
    TKfSynVar v{};
    v.nServerId = server;
    v.sKfVar.Set("kf");
    v.sVar.Set(var);
    v.nIdx = idx;
    return v;
  };
  TKfSynVar a = rec(1, "v1", 9), b = rec(2, "v2", 9);
  EXPECT_TRUE(AddKuaFuSynVal(a));
  // False here means that no new entry was made, not that the call was ignored: the second record
  // has the same index 9 and replaces the first, so the count stays 1 and v2 is found.
  EXPECT_FALSE(AddKuaFuSynVal(b));
  EXPECT_EQ(g_KuaFuSynVal->Count(), 1u);
  ASSERT_TRUE(GetKuaFuSynVal(9).has_value());
  EXPECT_EQ(GetKuaFuSynVal(9)->sVar.Get(), "v2");
  EXPECT_EQ(GetKuaFuSynVal(9)->nServerId, 2);
  EXPECT_FALSE(GetKuaFuSynVal(10).has_value());
}

TEST_F(UnitLists, ImageListFile) {
  // A missing file gives -1, which keeps it apart from a file that loads with 0 lines.
  EXPECT_EQ(LoadWilImage(dir / "Envir"), -1);
  EXPECT_EQ(g_WilImageList->Count(), 0u);
  dir.Write("Envir/WilImageList.txt", "Prguse\r\nItems\r\n\r\nMon1\r\n");
  // The blank line counts as an entry, which gives 4. It must survive the save as well, or the
  // reload below would find 4 lines instead of 5.
  EXPECT_EQ(LoadWilImage(dir / "Envir"), 4);
  g_WilImageList->Add("新图库");
  ASSERT_TRUE(SaveWilImageList(dir / "Envir"));
  EXPECT_EQ(LoadWilImage(dir / "Envir"), 5);
  EXPECT_EQ(g_WilImageList->Lines().back(), "新图库");
  // Lines end at CR LF, LF or a lone CR, as in every other list file.
  dir.Write("Envir/WilImageList.txt", "A\rB\nC\r\n");
  EXPECT_EQ(LoadWilImage(dir / "Envir"), 3);
  EXPECT_EQ(g_WilImageList->Lines(), (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
}  // namespace quarn
