// The ability record sent to clients and to the cross server.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "foundation/records/AbilNetRecord.h"
#include "foundation/wire/SixBitCoding.h"
#include "support/CaptureLog.h"
#include "world/abil/MyAbil.h"

namespace quarn {
namespace {

// The record travels as raw bytes, so its layout is a contract with the receiver. A field that is
// moved, widened or inserted shifts whatever follows it.
TEST(AbilNet, SizeAndFixedOffsets) {
  struct Off {
    const char* name;
    std::size_t actual, expected;
  };
  // The offsets also pin down array lengths and packing. CustAbil runs from 988 to 1788, which is
  // 100 entries of 8 bytes, and 988 is not a multiple of 8, so natural 8-byte alignment would move
  // it to 992.
  const Off offs[] = {
      {"job", offsetof(TAbilNet, job), 0},
      {"sex", offsetof(TAbilNet, sex), 1},
      {"relevel", offsetof(TAbilNet, relevel), 2},
      {"level", offsetof(TAbilNet, level), 4},
      {"maxexp", offsetof(TAbilNet, maxexp), 132},
      {"weight", offsetof(TAbilNet, weight), 140},
      {"BjPoint", offsetof(TAbilNet, BjPoint), 208},
      {"Abil25", offsetof(TAbilNet, Abil25), 212},
      {"Abil90", offsetof(TAbilNet, Abil90), 340},
      {"MacAckAbil", offsetof(TAbilNet, MacAckAbil), 344},
      {"MacDefAbil", offsetof(TAbilNet, MacDefAbil), 400},
      {"flag", offsetof(TAbilNet, boFlag987), 987},
      {"CustAbil", offsetof(TAbilNet, CustAbil), 988},
      {"GedangRate", offsetof(TAbilNet, GedangRate), 1788},
      {"MagicShield", offsetof(TAbilNet, MagicShield), 1796},
      {"sInfoEx", offsetof(TAbilNet, sInfoEx), 1800},
      {"sLocalServer", offsetof(TAbilNet, sLocalServer), 1968},
  };
  for (const Off& o : offs) EXPECT_EQ(o.actual, o.expected) << o.name;
  EXPECT_EQ(sizeof(TAbilNet), 2160u);
}

// Stands in for the creature behind the block. Tests without it leave the owner's part of the
// record at its defaults.
class NetOwner : public IAbilOwner {
 public:
  void GetAbilNetInfo(TAbilNetOwnerInfo& info) const override {
    info.btJob = 2;
    info.btGender = 1;
    info.wReLevel = 3;
    info.boMagicShield = true;
    info.boPreySuit = true;
    info.btHorseState = 1;
    info.sInfoEx = "称号";
  }
};

// A block with a distinct value in every field the record carries.
void FillBlock(MyAbil& a) {
  // Level and experience reach the record from m_Abil, the other record values from m_WAbil. Call
  // initAbil before this function, since it would copy m_Abil over the working values set here.
  a.m_Abil.Level = 45;
  a.m_Abil.Exp = 123456789012LL;
  a.m_Abil.MaxExp = 223456789012LL;
  TAbility& w = a.m_WAbil;
  w.AC1 = 1;
  w.AC2 = 2;
  w.MAC1 = 3;
  w.MAC2 = 4;
  w.DC1 = 5;
  w.DC2 = 6;
  w.MC1 = 7;
  w.MC2 = 8;
  w.SC1 = 9;
  w.SC2 = 10;
  w.HP = 11;
  w.MP = 12;
  w.MaxHP = 13;
  w.MaxMP = 14;
  w.Weight = 15;
  w.MaxWeight = 16;
  w.WearWeight = 17;
  w.MaxWearWeight = 18;
  w.HandWeight = 19;
  w.MaxHandWeight = 20;
  // Each value is 1000 plus its id, so a swapped field gives itself away: anti magic, id 15, must
  // arrive as 1015.
  for (std::int32_t id : {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25, 26, 27, 28, 29, 30, 31, 32, 34,
                          38, 39, 60, 61, 62, 63, 64, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82,
                          83, 84, 85, 86, 87, 88, 90})
    a.AddAbilFromID(id, 1000 + id);
  for (int i = 0; i < 7; ++i) {
    // 5000000000 does not fit in 32 bits, so an entry cut to its low half would show.
    a.m_MacAckAbil[i] = 5000000000LL + i;
    a.m_MacDefAbil[i] = 6000 + i;
  }
  for (int i = 0; i < 100; ++i) a.m_CustAbil[i] = 200 + i;
}

TEST(AbilNet, FilledFromTheBlockAndOwner) {
  NetOwner owner;
  MyAbil a(&owner);
  a.initAbil();
  FillBlock(a);
  TAbilSettings settings;
  settings.sRegionServerName = "一区";
  // The settings are passed by pointer to a local object, so the pointer is taken back after the
  // fill, before the object goes out of scope.
  SetAbilSettings(&settings);
  TAbilNet net;
  // Filling with junk first proves that FillAbilNet writes the flag and the reserved bytes itself
  // and does not rely on a cleared record.
  std::memset(&net, 0xAB, sizeof net);
  a.FillAbilNet(net, true, "u123");
  SetAbilSettings(nullptr);

  EXPECT_EQ(net.job, 2);
  EXPECT_EQ(net.sex, 1);
  EXPECT_EQ(+net.relevel, 3);
  EXPECT_EQ(+net.level, 45);
  EXPECT_EQ(+net.ac1, 1);
  EXPECT_EQ(+net.sc2, 10);
  EXPECT_EQ(+net.maxmp, 14);
  EXPECT_EQ(+net.exp, 123456789012LL);
  EXPECT_EQ(+net.maxexp, 223456789012LL);
  EXPECT_EQ(+net.maxhandweight, 20);
  EXPECT_EQ(+net.antimagic, 1015);
  EXPECT_EQ(+net.hitPoint, 1013);
  EXPECT_EQ(+net.HitSpeed, 1020);
  EXPECT_EQ(+net.BjRate, 1021);
  EXPECT_EQ(+net.Abil34, 1034);
  EXPECT_EQ(+net.Abil39, 1039);
  EXPECT_EQ(+net.Abil90, 1090);
  EXPECT_EQ(+net.GedangRate, 1063);
  EXPECT_EQ(+net.GedangPower, 1064);
  EXPECT_EQ(+net.MagicShield, 1);
  EXPECT_EQ(+net.MacAckAbil[6], 5000000006LL);
  EXPECT_EQ(+net.CustAbil[99], 299);
  EXPECT_EQ(net.boFlag987, 0);
  EXPECT_EQ(net.Reserved456[0], 0);
  EXPECT_EQ(net.Reserved2019[140], 0);
  EXPECT_EQ(net.sInfoEx.Get(), "称号");
  EXPECT_EQ(net.sUserID.Get(), "u123");
  EXPECT_EQ(net.sLocalServer.Get(), "一区");
  EXPECT_EQ(net.bPreySuit, 1);
  EXPECT_EQ(net.HorseState, 1);
}

// Fills a record, applies it to a second block and fills again from there. Comparing all 2160
// bytes finds any value that one direction carries and the other drops. The records start
// uninitialised, so this also needs FillAbilNet to write every byte.
TEST(AbilNet, CrossServerCopyRestoresTheValues) {
  MyAbil home;
  home.initAbil();
  FillBlock(home);
  TAbilNet net;
  home.FillAbilNet(net, true, "u1");

  MyAbil away;
  away.initAbil();
  away.ApplyAbilNet(net);
  TAbilNet again;
  away.FillAbilNet(again, true, "u1");
  EXPECT_EQ(0, std::memcmp(&net, &again, sizeof net));
  // These reads confirm that the values arrived in the block's own members.
  EXPECT_EQ(away.GetLevel(), 45);
  EXPECT_EQ(away.m_nReboundHurt, 1029);
  EXPECT_EQ(away.m_CustAbil[0], 200);
}

// The text must hold the whole record: 2160 bytes at six bits a character make 2880 characters.
TEST(AbilNet, CodedTextCarriesTheWholeRecord) {
  NetOwner owner;
  MyAbil home(&owner);
  home.initAbil();
  FillBlock(home);
  const std::string coded = home.GetAbil(false, "u9");
  EXPECT_EQ(coded.size(), SixBitEncodedLen(sizeof(TAbilNet)));

  TAbilNet net;
  ASSERT_TRUE(DecodeAbilNet(coded, net));
  TAbilNet direct;
  // The flag and the user id must match those given to GetAbil above, or the byte comparison would
  // fail for that reason alone.
  home.FillAbilNet(direct, false, "u9");
  EXPECT_EQ(0, std::memcmp(&net, &direct, sizeof net));

  MyAbil away;
  away.initAbil();
  ASSERT_TRUE(away.ApplyAbilText(coded));
  EXPECT_EQ(away.GetMaxMP(), 14);
  EXPECT_EQ(away.m_nDeathHitDecPercent, 1090);
}

TEST(AbilNet, BadCodedTextIsLoggedAndChangesNothing) {
  MyAbil home;
  home.initAbil();
  FillBlock(home);
  const std::string coded = home.GetAbil(false, "u9");
  // The first three texts have a wrong length. The last has the right length and fails on its
  // characters alone, so both checks are reached.
  const std::string bad[] = {
      "",
      coded.substr(0, coded.size() - 4),  // one group short
      coded + "<<<<",                     // one group too many
      std::string(coded.size(), ' '),     // below the coding's range
  };
  for (const std::string& text : bad) {
    // Each text gets its own log, so a message from an earlier one cannot satisfy the check.
    test::CaptureLog log;
    MyAbil away;
    away.initAbil();
    // Luck 5 and level 0 are markers: a failed decode must not apply even part of a record.
    away.m_nLuck = 5;
    EXPECT_FALSE(away.ApplyAbilText(text)) << text.size();
    EXPECT_EQ(away.m_nLuck, 5);
    EXPECT_EQ(away.GetLevel(), 0);
    EXPECT_TRUE(log.Contains("DecodeAbilNet")) << text.size();
  }
}

}  // namespace
}  // namespace quarn
