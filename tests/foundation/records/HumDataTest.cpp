/*
 * Pins the binary form of the player, pet and cross-server records byte by byte and then checks
 * that reading it back restores the record. A player or pet record is a fixed part followed by an
 * optional extension in AppendString, so its length tells where the extension begins. Texts are a
 * length byte and a fixed room in GBK, and a length beyond the room makes the reader refuse the
 * whole record. A refusal is logged and must leave the target as it was. Quest flags and the log
 * summary are covered as well.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/TextCoding.h"
#include "foundation/records/HumData.h"
#include "foundation/records/PetData.h"
#include "foundation/records/SharedRecords.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {
using test::CaptureLog;

// The values sit at the edges on purpose: last array elements, negative numbers, all bits set and
// a feature text that fills its 200 bytes. A shifted or narrowed field would then show in the
// bytes.
THumData SampleHum() {
  THumData h;
  h.btCanUse = 1;
  h.FormatVer = 7;
  h.DataVer = 0x0102030405060708LL;
  h.sUserID.Set("U1001");
  h.sChrName.Set("勇士Ab");
  h.sAccount.Set("acc");
  h.sCurMap.Set("3");
  h.wCurX = 330;
  h.wCurY = 0xFFFF;
  h.btJob = 2;
  h.Abil.Level = 45;
  h.Abil.MaxExp = -5;
  h.Abil.MaxHandWeight = 77;
  h.wStatusTimeArr[49] = 9;
  h.BonusAbil.Speed = -3;
  h.BonusAbil.X2 = 4;
  h.sStoragePwd.Set("secret12");
  h.MoneyArr[99] = 0xFFFFFFFFFFFFFFFFULL;
  h.dBodyLuck = 1.25;
  h.boAllowGroupReCall = true;
  h.SysVar[0] = 11;
  h.Uval[254] = -1;
  h.sFeathure.Set(std::string(200, 'f'));
  h.SuckDamageRec.btRate100 = 5;
  h.sHeroUid.Set("H9");
  h.UpgradePhan = 321;
  h.AppendString = "QRN3ZIPABCD";
  return h;
}

// Offsets are those of the packed form. An array's last byte shows its full extent: MoneyArr
// starts at 670 and takes 100 * 8 bytes, so its end is at 670 + 799, and Uval at 2289 takes 255 *
// 4, which puts the feature length at 3309.
TEST(HumData, FieldsLandAtTheirWireOffsets) {
  THumData h = SampleHum();
  std::string b = h.asstring();
  ASSERT_EQ(b.size(), kHumDataSize + h.AppendString.size());
  auto u8 = [&](size_t off) { return static_cast<unsigned char>(b[off]); };
  // Both bytes are joined low first, as the record stores them.
  auto u16 = [&](size_t off) { return unsigned(u8(off) | u8(off + 1) << 8); };
  EXPECT_EQ(u8(0), 1);
  EXPECT_EQ(u8(6), 0x08);  // DataVer little-endian
  EXPECT_EQ(u8(13), 0x01);
  EXPECT_EQ(u8(14), 5);  // sUserID length byte
  EXPECT_EQ(b.substr(15, 5), "U1001");
  EXPECT_EQ(u16(269), 330u);
  EXPECT_EQ(u16(281), 45u);  // Abil.Level
  EXPECT_EQ(u16(281 + 140), 77u);
  EXPECT_EQ(u16(423 + 98), 9u);
  EXPECT_EQ(u8(578 + 20), 4);
  EXPECT_EQ(u8(659), 8);  // storage password length
  EXPECT_EQ(u8(670 + 799), 0xFF);
  EXPECT_EQ(u8(2289 + 1019), 0xFF);
  EXPECT_EQ(u8(3309), 200);
  EXPECT_EQ(u8(3528), 5);
  EXPECT_EQ(u16(3718), 321u);
  EXPECT_EQ(u8(1503), 1);  // flag
  // The last eight bytes of the fixed part are written as zeroes; they hold nothing from the
  // record.
  for (size_t i = 3720; i < 3728; ++i) EXPECT_EQ(u8(i), 0) << i;
  EXPECT_EQ(b.substr(kHumDataSize), "QRN3ZIPABCD");
}

TEST(HumData, RoundTripsThroughItsTextForm) {
  THumData h = SampleHum();
  THumData back;
  CaptureLog log;
  ASSERT_TRUE(back.fromstring(h.asstring()));
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_EQ(back.DataVer, h.DataVer);
  EXPECT_EQ(back.wCurY, 0xFFFF);
  EXPECT_EQ(back.Abil.Level, 45);
  EXPECT_EQ(back.Abil.MaxExp, -5);
  EXPECT_EQ(back.Abil.MaxHandWeight, 77);
  EXPECT_EQ(back.BonusAbil.Speed, -3);
  EXPECT_EQ(back.sStoragePwd.Get(), "secret12");
  EXPECT_EQ(back.MoneyArr[99], 0xFFFFFFFFFFFFFFFFULL);
  EXPECT_EQ(back.dBodyLuck, 1.25);
  EXPECT_EQ(back.Uval[254], -1);
  EXPECT_EQ(back.SuckDamageRec.btRate100, 5);
  EXPECT_EQ(back.UpgradePhan, 321);
  EXPECT_EQ(back.sChrName.Get(), "勇士Ab");
  EXPECT_EQ(back.sChrName.Bytes(), Utf8ToGbk("勇士Ab"));
  EXPECT_EQ(back.AppendString, h.AppendString);
  // Comparing the two byte forms also covers the fields not listed above.
  EXPECT_EQ(back.asstring(), h.asstring());
}

TEST(HumData, RecordWithoutExtension) {
  THumData h = SampleHum();
  h.AppendString.clear();
  std::string b = h.asstring();
  EXPECT_EQ(b.size(), kHumDataSize);
  THumData back;
  // A record without an extension has to clear what the target held before, not just skip the
  // assignment.
  back.AppendString = "stale";
  ASSERT_TRUE(back.fromstring(b));
  EXPECT_TRUE(back.AppendString.empty());
}

// The bytes from 3720 to 3727 may arrive with any content and are written back as zeroes. A flag
// byte of 7 becomes 1 after one round, so such a record does not come back byte for byte.
TEST(HumData, SlotBytesAreIgnoredAndFlagBytesNormalised) {
  std::string b = SampleHum().asstring();
  for (size_t i = 3720; i < 3728; ++i) b[i] = '\x7f';
  b[1487] = 7;  // a flag byte other than 0 or 1 reads as true
  THumData back;
  ASSERT_TRUE(back.fromstring(b));
  EXPECT_EQ(back.asstring().substr(3720, 8), std::string(8, '\0'));
  EXPECT_TRUE(back.boLockLogon);
  EXPECT_EQ(back.asstring()[1487], 1);
}

TEST(HumData, RefusesShortOrOverrunningRecords) {
  const std::string good = SampleHum().asstring();
  struct Case {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  // Each damaged copy raises one length byte to a single step past its room: 51 of 50, 11 of 10
  // and 201 of 200. The log must name the field concerned.
  std::string overrunName = good;
  overrunName[65] = 51;  // sChrName room is 50
  std::string overrunPwd = good;
  overrunPwd[659] = 11;
  std::string overrunFeature = good;
  overrunFeature[3309] = static_cast<char>(201);
  const Case cases[] = {
      {"empty", "", "0 bytes"},
      {"one short", good.substr(0, kHumDataSize - 1), "3727 bytes"},
      {"name length", overrunName, "sChrName"},
      {"password length", overrunPwd, "sStoragePwd"},
      {"feature length", overrunFeature, "sFeathure"},
  };
  for (const auto& c : cases) {
    CaptureLog log;
    THumData h = SampleHum();
    // The target differs from the incoming bytes, which carry 330 here. A reader that filled the
    // target directly and then gave up would leave 330 behind and fail the comparison.
    h.wCurX = 1;
    std::string before = h.asstring();
    EXPECT_FALSE(h.fromstring(c.bytes)) << c.what;
    EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    EXPECT_EQ(h.asstring(), before) << c.what << ": nothing half-read is kept";
  }
}

TEST(HumData, NamesAreCutToTheirRoomOnCharacterBoundaries) {
  THumData h;
  h.sChrName.Set(std::string(60, 'a'));
  EXPECT_EQ(h.sChrName.len, 50);
  std::string han;
  for (int i = 0; i < 30; ++i) han += "龙";  // 2 GBK bytes each
  h.sChrName.Set("x" + han);
  // One letter and 24 characters take 1 + 24 * 2 = 49 bytes; the next would need 51. The substr
  // below counts UTF-8, where each character takes 3 bytes.
  EXPECT_EQ(h.sChrName.len, 49);  // never half a character
  EXPECT_EQ(h.sChrName.Get(), "x" + han.substr(0, 24 * 3));
}

// Flags are numbered from 1 to 1024. Flag n lies in byte (n - 1) / 8 with mask 0x80 >> ((n - 1) %
// 8), so flag 10 is byte 1 with mask 0x40 and flag 1024 is the lowest bit of byte 127. Numbers
// outside the range are ignored when set and read as false.
TEST(HumData, QuestFlagsCountFromTheTopBit) {
  THumData h;
  h.SetQuestFlag(1, true);
  h.SetQuestFlag(10, true);
  h.SetQuestFlag(1024, true);
  EXPECT_EQ(h.QuestFlag[0], 0x80);
  EXPECT_EQ(h.QuestFlag[1], 0x40);
  EXPECT_EQ(h.QuestFlag[127], 0x01);
  EXPECT_TRUE(h.GetQuestFlag(10));
  EXPECT_FALSE(h.GetQuestFlag(2));
  h.SetQuestFlag(0, true);
  h.SetQuestFlag(1025, true);
  EXPECT_FALSE(h.GetQuestFlag(0));
  EXPECT_FALSE(h.GetQuestFlag(1025));
  h.SetQuestFlag(10, false);
  EXPECT_EQ(h.QuestFlag[1], 0);
}

TEST(HumData, LogSummaryNeverShowsTheStoragePassword) {
  THumData h = SampleHum();
  std::string s = h.DescribeForLog();
  EXPECT_NE(s.find("勇士Ab"), std::string::npos);
  EXPECT_EQ(s.find("secret12"), std::string::npos);
}

TEST(PetData, RoundTripAndRefusal) {
  TPetData p;
  p.DataVer = 3;
  p.nIdx = 2;
  p.sPetGUID.Set("G-77");
  p.sPetName.Set("小白");
  p.nExp = 1LL << 40;
  p.UpdateDate = 45000.5;
  p.AppendString = "EXT";
  std::string b = p.asstring();
  ASSERT_EQ(b.size(), kPetDataSize + 3);
  EXPECT_EQ(static_cast<unsigned char>(b[63]), 4);
  EXPECT_EQ(b.substr(64, 4), "G-77");
  TPetData back;
  ASSERT_TRUE(back.fromstring(b));
  EXPECT_EQ(back.sPetName.Get(), "小白");
  EXPECT_EQ(back.nExp, 1LL << 40);
  EXPECT_EQ(back.UpdateDate, 45000.5);
  EXPECT_EQ(back.AppendString, "EXT");

  CaptureLog log;
  EXPECT_FALSE(back.fromstring(b.substr(0, kPetDataSize - 1)));
  std::string bad = b;
  // Offset 114 is the length byte of the pet name, 51 bytes after that of the GUID at 63. The 60
  // exceeds its room, so the record is refused like the short one before it.
  bad[114] = 60;
  EXPECT_FALSE(back.fromstring(bad));
  EXPECT_EQ(log.Count(), 2u);
  EXPECT_EQ(back.sPetName.Get(), "小白");
}

// The two texts take 256 bytes each, from 5 and from 261, and so end at 517. nIdx begins at 520,
// which leaves three bytes of padding, and its -4 starts with FC. A text of 255 characters is the
// longest that its length byte can express.
TEST(CrossServerValues, RawFormsRoundTrip) {
  TKfSynVar v{};
  v.nServerId = 12;
  v.nType = 2;
  v.sKfVar.Set("G100");
  v.sVar.Set(std::string(255, 'z'));
  v.nIdx = -4;
  std::string b = v.ToBytes();
  ASSERT_EQ(b.size(), 524u);
  EXPECT_EQ(static_cast<unsigned char>(b[5]), 4);
  EXPECT_EQ(static_cast<unsigned char>(b[261]), 255);
  EXPECT_EQ(static_cast<unsigned char>(b[520]), 0xFC);
  TKfSynVar back{};
  ASSERT_TRUE(back.FromBytes(b));
  EXPECT_EQ(back.sKfVar.Get(), "G100");
  EXPECT_EQ(back.nIdx, -4);

  TKfSynInfo i{};
  i.nType = 1;
  i.sValue.Set("v");
  i.nIdx = 9;
  TKfSynInfo ib{};
  ASSERT_TRUE(ib.FromBytes(i.ToBytes()));
  EXPECT_EQ(ib.nIdx, 9);
  CaptureLog log;
  // These 263 bytes do not match the record's length, so they are refused with one log entry.
  EXPECT_FALSE(ib.FromBytes(std::string(263, '\0')));
  EXPECT_EQ(log.Count(), 1u);
}

}  // namespace
}  // namespace quarn
