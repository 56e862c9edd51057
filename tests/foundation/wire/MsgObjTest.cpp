#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <atomic>
#include <random>
#include <thread>
#include <zlib.h>

#include "foundation/TextCoding.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/DeflateWriter.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/HexCoding.h"
#include "foundation/wire/TestMsgObjs.h"
#include "foundation/wire/ZipMsgObj.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

std::string Hex(const std::string& bytes) { return StrEncodeData(bytes.data(), bytes.size()); }
std::string Unhex(std::string_view hex) { return StrDecodeData(hex); }

TEST(MsgObj, GoldenFormOfOneValue) {
  TExIntValObj v;
  v.ID = 1;
  v.Value = 5;
  EXPECT_EQ(Hex(v.ToBytes()), "FFFF0800000007000100000005000000");
  EXPECT_EQ(v.asstring(true), "FFFF0800000007000100000005000000");
  EXPECT_EQ(v.asstring(false), Unhex("FFFF0800000007000100000005000000"));

  v.Value = 0;
  EXPECT_EQ(v.ToStr(), "ClassName=TExIntValObj\r\nID=1");
}

// A value writes the bytes the property walk writes, at the extremes too.
struct TValueByProps : TExIntValObj {
  std::string Walk() const {
    TMsgBuffer buf;
    WritePlain(buf);
    return std::string(reinterpret_cast<const char*>(buf.Data()), buf.DataLen());
  }
};

TEST(MsgObj, ValuesOwnWriterGivesThePropertyWalksBytes) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {1, 5}, {-1, INT32_MIN}, {INT32_MAX, -7}};
  for (const auto& [id, value] : cases) {
    TValueByProps v;
    v.ID = id;
    v.Value = value;
    EXPECT_EQ(Hex(v.ToBytes()), Hex(v.Walk())) << id << "," << value;
  }
}

TEST(MsgObj, GoldenFormsOfTextsListsAndArrays) {
  TTestMsg m;
  m.a = "勇";       // GBK D3 C2
  m.job = 3;
  m.i4 = -2;
  m.w = "A勇";      // UTF-16LE 41 00 C7 52
  m.arr = {7};
  auto* e = m.b.Add(std::make_unique<TTestUserItem>());
  e->wIndex = 9;
  e->MakeIndex = 1;
  e->ppage = -1;
  const std::string expect =
      "FFFF" "3B000000" "0000"              // head: body 59 bytes, class 0
      "02000000" "D3C2"                     // a
      "01000000"                            // b: one element
      "FFFF" "09000000" "0200" "09000000" "01000000" "FF"  // TTestUserItem
      "03000000"                            // job
      "FEFFFFFFFFFFFFFF"                    // i4
      "04000000" "4100C752"                 // w
      "01000000" "0700000000000000";        // arr
  EXPECT_EQ(Hex(m.ToBytes()), expect);

  TTestMsg back;
  EXPECT_EQ(back.Fromstring(expect, true), expect.size() / 2);
  EXPECT_EQ(back.a, "勇");
  EXPECT_EQ(back.w, "A勇");
  EXPECT_EQ(back.i4, -2);
  ASSERT_EQ(back.b.Count(), 1);
  auto* be = back.b.At<TTestUserItem>(0);
  ASSERT_NE(be, nullptr);
  EXPECT_EQ(be->ppage, -1);
  EXPECT_EQ(back.arr, std::vector<std::int64_t>{7});
}

TEST(MsgObj, EmptyListWritesOnlyItsCount) {
  TMoneyList l;
  EXPECT_EQ(Hex(l.ToBytes()), "FFFF04000000150000000000");
  TMoneyList back;
  back.List.Add(std::make_unique<TMoneyObj>());
  ASSERT_TRUE(back.Read(l.ToBytes().data(), 12).Ok());
  EXPECT_EQ(back.List.Count(), 0);
}

TEST(MsgObj, ListElementTakesTheClassItsHeadNames) {
  // A money list whose element is a TExIntValObj (class 7), not a TMoneyObj.
  TExIntValObj v;
  v.ID = 4;
  v.Value = 6;
  std::string elem = v.ToBytes();
  std::string body = std::string("\x01\0\0\0", 4) + elem;
  std::int32_t len = static_cast<std::int32_t>(body.size());
  std::string form = std::string("\xFF\xFF", 2) + std::string(reinterpret_cast<char*>(&len), 4) +
                     std::string("\x15\0", 2) + body;
  TMoneyList l;
  ASSERT_TRUE(l.Read(form.data(), form.size()).Ok());
  ASSERT_EQ(l.List.Count(), 1);
  auto* got = l.List.At<TExIntValObj>(0);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Value, 6);
  EXPECT_EQ(TExIntValObj::ListLog(l.List), "/4,6");
}

TEST(MsgObj, ShortHeadIsAccepted) {
  // 4-byte head: u16 body length, class number.
  std::string form = Unhex("0800" "0700" "02000000" "03000000");
  TExIntValObj v;
  TMsgReadResult r = v.Read(form.data(), form.size());
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Consumed, 12u);
  EXPECT_EQ(v.ID, 2);
  EXPECT_EQ(v.Value, 3);
}

TTestMsg& FillSample(TTestMsg& m) {
  m.a = "勇士abc";
  m.job = 42;
  m.i4 = 1234567890123LL;
  m.w = "传奇\xF0\x9F\x98\x80";  // non-BMP survives UTF-16
  m.arr = {1, -2, 3};
  auto* e1 = m.b.Add(std::make_unique<TExIntValObj>());
  e1->ID = 1;
  e1->Value = 2;
  auto* e2 = m.b.Add(std::make_unique<TTestUserItem>());
  e2->wIndex = 77;
  return m;
}

TEST(MsgObj, CutFormKeepsEarlierPropertiesAndNeverOverreads) {
  TTestMsg full;
  FillSample(full);
  const std::string form = full.ToBytes();
  for (std::size_t cut = 0; cut < form.size(); ++cut) {
    // Exact-size heap copy so that ASan catches any read past the cut.
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[cut ? cut : 1]);
    std::memcpy(bytes.get(), form.data(), cut);
    TTestMsg m;
    m.job = -7;
    TMsgReadResult r = m.Read(bytes.get(), cut);
    EXPECT_EQ(r.Status, TMsgReadStatus::Short) << cut;
    EXPECT_LE(r.Consumed, cut);
    const std::size_t textEnd = 8 + 4 + 7, jobEnd = 8 + 11 + 37 + 4;  // job follows the list
    if (cut >= textEnd) {
      EXPECT_EQ(m.a, "勇士abc") << cut;
    }
    if (cut < jobEnd) {
      EXPECT_EQ(m.job, -7) << cut;
    }
  }
  TTestMsg m;
  EXPECT_TRUE(m.Read(form.data(), form.size()).Ok());
  EXPECT_EQ(m.ToBytes(), form);
}

TEST(MsgObj, RandomObjectsRoundTrip) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    TTestMsg m;
    m.job = static_cast<std::int32_t>(rng());
    m.i4 = static_cast<std::int64_t>(rng()) << 20;
    m.a = std::string(rng() % 40, static_cast<char>('a' + rng() % 26));
    m.w = std::string(rng() % 10, 'x') + "勇";
    m.setlengtharr(static_cast<int>(rng() % 5));
    for (auto& x : m.arr) x = static_cast<std::int64_t>(rng());
    int n = static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
      auto* e = m.b.Add(std::make_unique<TExIntValObj>());
      e->ID = static_cast<std::int32_t>(rng());
    }
    std::string form = m.ToBytes();
    TTestMsg back;
    ASSERT_TRUE(back.Read(form.data(), form.size()).Ok());
    EXPECT_EQ(back.ToBytes(), form);
    ASSERT_EQ(back.b.Count(), m.b.Count());
    for (int i = 0; i < m.b.Count(); ++i) EXPECT_EQ(back.b[i]->ToStr(), m.b[i]->ToStr());
  }
}

TEST(MsgObj, RandomBytesNeverCrashTheReader) {
  std::mt19937 rng(11);
  TTestMsg seed;
  FillSample(seed);
  const std::string base = seed.ToBytes();
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = base;
    int flips = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    bytes.resize(rng() % (bytes.size() + 1));
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() + 1]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    TTestMsg m;
    TMsgReadResult r = m.Read(exact.get(), bytes.size());
    EXPECT_LE(r.Consumed, bytes.size());
  }
}

TEST(MsgObj, MalformedFormsAreReportedAndLogged) {
  struct Case {
    const char* name;
    const char* hex;
    TMsgReadStatus status;
  } cases[] = {
      {"negative text length", "FFFF0800000000" "00" "FFFFFFFF", TMsgReadStatus::Bad},
      {"text past the end", "FFFF0800000000" "00" "10000000" "4142", TMsgReadStatus::Short},
      {"list count beyond the bytes", "FFFF0000000000" "00" "00000000" "FFFFFF7F", TMsgReadStatus::Short},
      {"unknown element class", "FFFF0000000000" "00" "00000000" "01000000" "FFFF000000006300",
       TMsgReadStatus::Bad},
      {"element longer than the bytes", "FFFF0000000000" "00" "00000000" "01000000" "FFFF100000000700",
       TMsgReadStatus::Short},
      {"negative element length", "FFFF0000000000" "00" "00000000" "01000000" "FFFFFFFFFFFF0700",
       TMsgReadStatus::Bad},
  };
  for (const Case& c : cases) {
    std::string bytes = Unhex(c.hex);
    TTestMsg m;
    TMsgReadResult r = m.Read(bytes.data(), bytes.size());
    EXPECT_EQ(r.Status, c.status) << c.name;
    EXPECT_LE(r.Consumed, bytes.size()) << c.name;
  }
  test::CaptureLog log;
  std::string unknown = Unhex(cases[3].hex);
  TTestMsg m;
  m.FromBuf(unknown.data(), unknown.size());
  EXPECT_TRUE(log.Contains("classinter 99"));
}

TEST(MsgObj, DeepNestingIsRefused) {
  TTestMsg root;
  TTestMsg* cur = &root;
  for (int i = 0; i < TMsgReadCtx::kMaxDepth + 5; ++i) cur = cur->b.Add(std::make_unique<TTestMsg>());
  std::string form = root.ToBytes();
  TTestMsg back;
  TMsgReadResult r = back.Read(form.data(), form.size());
  EXPECT_EQ(r.Status, TMsgReadStatus::Bad);
  EXPECT_NE(r.Error.find("nested too deep"), std::string::npos);
}

TEST(MsgObj, PackedFormRoundTripsAndPlainFormIsAccepted) {
  THumanDBExtObj ext;
  ext.Initiailize();
  ext.HighGold = 123;
  ext.BVal[99] = 5;
  ext.JVal[0] = -1;
  ext.AttrJson = "{\"勇\":1}";
  ext.UpgradeObj->UpgradeAtomCnt = 8;
  auto* mag = ext.MagicList.Add(std::make_unique<TSaveUserMagicObj>());
  mag->wMagIdx = 12;
  std::string packed = ext.ToBytes();
  ASSERT_EQ(packed.substr(0, 7), "QRN3ZIP");

  THumanDBExtObj back;
  back.Initiailize();
  TMsgReadResult r = back.Read(packed.data(), packed.size());
  ASSERT_TRUE(r.Ok()) << r.Error;
  EXPECT_EQ(back.HighGold, 123);
  EXPECT_EQ(back.BVal.size(), 100u);
  EXPECT_EQ(back.BVal[99], 5);
  EXPECT_EQ(back.JVal[0], -1);
  EXPECT_EQ(back.AttrJson, ext.AttrJson);
  EXPECT_EQ(back.UpgradeObj->UpgradeAtomCnt, 8);
  ASSERT_EQ(back.MagicList.Count(), 1);

  // Nested, the same object writes its plain form; read at top level too.
  TitemListObj holder;
  auto* inner = holder.List.Add(std::make_unique<THumanDBExtObj>());
  inner->Initiailize();
  inner->HighGold = 9;
  std::string holderForm = holder.ToBytes();
  EXPECT_EQ(holderForm.find("QRN3ZIP"), std::string::npos);
  std::string plain = holderForm.substr(12);  // the element's own form
  THumanDBExtObj fromPlain;
  fromPlain.Initiailize();
  ASSERT_TRUE(fromPlain.Read(plain.data(), plain.size()).Ok());
  EXPECT_EQ(fromPlain.HighGold, 9);

  // A broken packed stream is bad input, not a crash.
  std::string broken = packed.substr(0, packed.size() / 2);
  THumanDBExtObj bad;
  EXPECT_EQ(bad.Read(broken.data(), broken.size()).Status, TMsgReadStatus::Bad);
}

// zlib's one-shot compression of plain at level.
std::string OneShotZlib(const std::string& plain, int level) {
  uLongf n = compressBound(static_cast<uLong>(plain.size()));
  std::string out(n, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(plain.data()),
                      static_cast<uLong>(plain.size()), level),
            Z_OK);
  out.resize(n);
  return out;
}

// The packed form is "QRN3ZIP" plus a zlib stream that zlib's one-shot
// reader (the database server's and any older reader's path) turns back
// into exactly the plain form, and the form reads back; the same object
// packs to the same bytes however often the thread packed before and
// whatever it packed last (large and small forms in turn), on any thread.
TEST(MsgObj, PackedFormIsAZlibStreamOfThePlainForm) {
  auto check = [&](int seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    for (int round = 0; round < 12; ++round) {
      THumanDBExtObj ext;
      ext.Initiailize();
      ext.HighGold = static_cast<std::int32_t>(rng());
      const int items = round % 3 == 0 ? 300 : int(rng() % 5);  // a large form now and then
      for (int i = 0; i < items; ++i) {
        auto* it = ext.BagItems.Add(std::make_unique<TUserItem>());
        it->SetwIndex(static_cast<std::int32_t>(rng() % 5000));
        it->SetMakeIndex(static_cast<std::int64_t>(rng()));
        if (i % 4 == 1) it->SetSGName("屠龙刀" + std::to_string(i));  // GBK bytes in the form
      }
      ext.JVal[rng() % 500] = static_cast<std::int32_t>(rng());
      ext.AttrJson = "{\"勇\":" + std::to_string(round) + "}";
      ThreadMsgBuffer().SetDataLen(0);
      const TMsgBuffer& b = ext.ToBuf(true);  // the plain form
      const std::string plain(reinterpret_cast<const char*>(b.Data()), b.DataLen());
      const std::string packed = ext.ToBytes();
      ASSERT_EQ(packed.substr(0, 7), "QRN3ZIP");
      std::string inflated(plain.size(), '\0');
      uLongf n = static_cast<uLongf>(inflated.size());
      uLong used = static_cast<uLong>(packed.size() - 7);
      ASSERT_EQ(uncompress2(reinterpret_cast<Bytef*>(inflated.data()), &n,
                            reinterpret_cast<const Bytef*>(packed.data() + 7), &used),
                Z_OK)
          << "round " << round;
      EXPECT_EQ(used, packed.size() - 7) << "round " << round;
      ASSERT_EQ(n, plain.size()) << "round " << round;
      ASSERT_TRUE(inflated == plain) << "round " << round;
      std::string direct;
      DeflateRecordInto(plain.data(), plain.size(), direct);
      ASSERT_EQ(packed.substr(7), direct) << "round " << round;
      THumanDBExtObj back;
      back.Initiailize();
      ASSERT_TRUE(back.Read(packed.data(), packed.size()).Ok()) << "round " << round;
      EXPECT_EQ(back.HighGold, ext.HighGold);
      EXPECT_EQ(back.BagItems.Count(), items);
      EXPECT_EQ(back.AttrJson, ext.AttrJson);
    }
  };
  check(1);
  std::thread other([&] { check(2); });
  other.join();
  check(3);
}

// The check value that closes every packed stream is zlib's own on every
// shape of input: empty and short inputs, the lengths around the eight- and
// 32-byte steps and the reduction blocks (5,552 bytes), runs of zeros broken by
// single bytes, all 0xFF (the largest sums), random bytes, and a value
// continued from an earlier one.
TEST(MsgObj, Adler32IsZlibsOnEveryShapeOfInput) {
  std::mt19937 rng(7);
  const std::size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 5551, 5552, 5553, 5559, 5560, 11104, 36614, 70001};
  enum Fill { Zeros, SparseBytes, AllFF, Random };
  for (Fill fill : {Zeros, SparseBytes, AllFF, Random}) {
    for (std::size_t len : lengths) {
      std::string v(len, '\0');
      for (std::size_t i = 0; i < len; ++i) {
        if (fill == SparseBytes && rng() % 11 == 0) v[i] = static_cast<char>(1 + rng() % 255);
        if (fill == AllFF) v[i] = '\xFF';
        if (fill == Random) v[i] = static_cast<char>(rng());
      }
      const auto* bytes = reinterpret_cast<const Bytef*>(v.data());
      for (std::uint32_t start : {1u, 0xFFF0FFF0u, 0x1234ABCDu % 65521u}) {
        EXPECT_EQ(Adler32(start, v.data(), len), adler32(start, bytes, static_cast<uInt>(len)))
            << "fill " << fill << " length " << len << " start " << start;
      }
    }
  }
}

// A character's extension as a save builds it: bag and worn items, skills
// and scattered values in the mostly empty arrays.
void FillSavedCharacter(THumanDBExtObj& ext) {
  ext.Initiailize();
  for (int i = 0; i < 76; ++i) {
    auto* it = (i < 46 ? ext.BagItems : ext.AllUseItems).Add(std::make_unique<TUserItem>());
    it->SetwIndex(100 + i);
    it->SetMakeIndex(5000 + i);
    it->_Dura = 1000 + i;
    it->DuraMax = 5000;
    for (int k = 0; k < 6; ++k) it->SetValue(k * 7, k + i % 5);
  }
  for (int i = 0; i < 20; ++i) ext.MagicList.Add(std::make_unique<TSaveUserMagicObj>())->wMagIdx = static_cast<std::uint16_t>(10 + i);
  for (int i = 0; i < 20; ++i) ext.BVal[static_cast<std::size_t>(i * 5)] = i * 1000;
  for (int i = 0; i < 40; ++i) ext.JVal[static_cast<std::size_t>(i * 12)] = i;
  ext.HighGold = 77;
  ext.AttrJson = "{\"a\":1}";
}

// How a record is packed is the writer's choice only: a record packed by
// zlib at its default level (as saves were before) loads as before; a
// record packed now is a plain zlib stream that zlib's own one-shot reader
// (the database server's and any older reader's path) turns back into the
// same plain form, through the stored text too; and the faster writer keeps
// a record close to the size zlib's default level gave (not stored
// unpacked).
TEST(MsgObj, PackingLevelKeepsRecordsReadableBothWaysAndSmall) {
  THumanDBExtObj ext;
  FillSavedCharacter(ext);
  ThreadMsgBuffer().SetDataLen(0);
  const TMsgBuffer& b = ext.ToBuf(true);
  const std::string plain(reinterpret_cast<const char*>(b.Data()), b.DataLen());

  auto expectSame = [&](const THumanDBExtObj& back) {
    EXPECT_EQ(back.HighGold, 77);
    EXPECT_EQ(back.AttrJson, ext.AttrJson);
    ASSERT_EQ(back.BagItems.Count(), 46);
    ASSERT_EQ(back.AllUseItems.Count(), 30);
    EXPECT_EQ(static_cast<const TUserItem*>(back.AllUseItems[29])->GetMakeIndex(), 5075);
    EXPECT_EQ(back.MagicList.Count(), 20);
    EXPECT_EQ(back.BVal[95], 19000);
    EXPECT_EQ(back.JVal[468], 39);
  };
  const std::string older = std::string(CCZlibHead) + OneShotZlib(plain, Z_DEFAULT_COMPRESSION);
  {
    THumanDBExtObj back;
    back.Initiailize();
    ASSERT_EQ(back.Fromstring(Hex(older), true), older.size());
    expectSame(back);
  }
  const std::string text = ext.asstring(true);
  const std::string packed = Unhex(text);
  ASSERT_EQ(packed.substr(0, CCZlibHead.size()), CCZlibHead);
  std::string inflated(plain.size(), '\0');
  uLongf n = static_cast<uLongf>(inflated.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &n,
                       reinterpret_cast<const Bytef*>(packed.data() + CCZlibHead.size()),
                       static_cast<uLong>(packed.size() - CCZlibHead.size())),
            Z_OK);
  EXPECT_EQ(n, plain.size());
  EXPECT_TRUE(inflated == plain);
  {
    THumanDBExtObj back;
    back.Initiailize();
    ASSERT_EQ(back.Fromstring(text, true), packed.size());
    expectSame(back);
  }
  EXPECT_LT(packed.size(), plain.size() / 8);
  EXPECT_LE(packed.size() * 4, older.size() * 5);
}

TEST(MsgObj, FormsPastOneMegabyteGrowTheBuffer) {
  TTestMsg m;
  m.a = std::string(3u << 20, 'q');
  std::string form = m.ToBytes();
  EXPECT_EQ(form.size(), 8 + 4 + (3u << 20) + 4 + 4 + 8 + 4 + 4);
  TTestMsg back;
  ASSERT_TRUE(back.Read(form.data(), form.size()).Ok());
  EXPECT_EQ(back.a.size(), 3u << 20);

  TMsgBuffer buf;
  buf.Reserve(TMsgBuffer::kMaxSize);
  EXPECT_THROW(buf.Append("x", 1), TMsgBufferOverflow);
}

TEST(MsgObj, AssignCopiesDeepAndByName) {
  TTestMsg src;
  FillSample(src);
  ASSERT_FALSE(src.arr.empty());
  TTestMsg dst;
  dst.Assign(src);
  EXPECT_TRUE(dst.arr.empty());  // dynamic arrays are not copied
  dst.arr = src.arr;
  EXPECT_EQ(dst.ToBytes(), src.ToBytes());
  EXPECT_NE(dst.b[0], src.b[0]);  // elements are copies

  // Different classes: properties meet by name (case ignored).
  TTestUserItem a;
  a.wIndex = 5;
  a.MakeIndex = 6;
  TTestUserItem b;
  b.AssignRight(a);
  EXPECT_EQ(b.MakeIndex, 6);
  TExIntValObj v;
  EXPECT_THROW(v.Assign(a), std::logic_error);  // TTestUserItem has no ID
}

TEST(MsgObj, SourceDrivenCopyAndDiagnosticTextRefuseTextsAndArraysTheyDoNotHandle) {
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const std::logic_error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  TTestMsg src;
  FillSample(src);
  TTestMsg dst;
  // Properties are taken in order: the UTF-16 text "w" comes before the array.
  EXPECT_EQ(message([&] { dst.AssignRight(src); }), " TMsgObj.MakeObjectAn  error w");
  EXPECT_EQ(dst.a, src.a);  // what came before it was copied
  EXPECT_EQ(message([&] { (void)src.ToStr(); }), " TMsgObj.MakeObjectAn  error w");

  TUserItem item;  // its extended-data block is a byte array
  item.Initiailize();
  TUserItem copy;
  copy.Initiailize();
  EXPECT_EQ(message([&] { copy.AssignRight(item); }), " TMsgObj.MakeObjectAn  error pextdt");
  EXPECT_EQ(message([&] { (void)item.ToStr(); }), " TMsgObj.MakeObjectAn  error pextdt");
}

TEST(MsgObj, ClassTable) {
  EXPECT_EQ(GetMsgObjClass(7), &TExIntValObj::StaticClass());
  EXPECT_EQ(GetMsgObjClass(28), nullptr);
  EXPECT_EQ(GetMsgObjClass(-1), nullptr);
  EXPECT_EQ(GetClassInter(TMoneyList::StaticClass()), 21);
  EXPECT_THROW(GetClassInter(TZipMsgObj::StaticClass()), std::logic_error);
}

TEST(MsgObj, ThreadsSerialiseIntoTheirOwnBuffers) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t) {
    ts.emplace_back([t, &wrong] {
      for (int i = 0; i < 500; ++i) {
        TTestMsg m;
        m.job = t * 1000 + i;
        m.a = std::string(static_cast<std::size_t>(i % 50), 'x');
        m.b.Add(std::make_unique<TExIntValObj>())->Value = i;
        const TMsgBuffer& b = m.ToBuf();
        TTestMsg back;
        if (!back.Read(b.Data(), b.DataLen()).Ok() || back.job != m.job || back.a != m.a) ++wrong;
      }
    });
  }
  for (auto& t : ts) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(MsgObj, ListEventsReachTheOwner) {
  TSDList list;
  int added = 0, removed = 0, cleared = 0;
  list.OnAdd = [&](TMsgObj*) { ++added; };
  list.OnRemove = [&](TMsgObj*) { ++removed; };
  list.OnClear = [&](TSDList*) { ++cleared; };
  list.Add(std::make_unique<TIntValObj>());
  list.Add(std::make_unique<TIntValObj>());
  list.Add(std::make_unique<TIntValObj>());
  list.Delete(0);
  auto kept = list.Extract(0);
  list.Clear();
  EXPECT_EQ(added, 3);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace quarn
