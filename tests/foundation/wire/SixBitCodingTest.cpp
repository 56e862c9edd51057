#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "foundation/TextCoding.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/SixBitTables.h"
#include "foundation/wire/idents/ClientIdents.h"

namespace quarn {
namespace {

std::string RandomBytes(std::mt19937& rng, std::size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(SixBitCoding, LengthsAndAlphabet) {
  std::mt19937 rng(1);
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 36u, 200u}) {
    std::string src = RandomBytes(rng, n);
    std::string coded = EncodeBuffer(src.data(), src.size());
    EXPECT_EQ(coded.size(), SixBitEncodedLen(n)) << n;
    for (char c : coded) {
      EXPECT_GE(static_cast<unsigned char>(c), 60);
      EXPECT_LE(static_cast<unsigned char>(c), 123);
    }
  }
  EXPECT_EQ(SixBitEncodedLen(1), 2u);
  EXPECT_EQ(SixBitEncodedLen(2), 3u);
  EXPECT_EQ(SixBitEncodedLen(3), 4u);
  EXPECT_EQ(EncodeMessage(MakeDefaultMsg(CM_HEART, -1, 2, 3, 4)).size(), 48u);
}

TEST(SixBitCoding, RandomBuffersRoundTrip) {
  std::mt19937 rng(2);
  for (int round = 0; round < 3000; ++round) {
    std::string src = RandomBytes(rng, rng() % 300);
    std::string coded = EncodeBuffer(src.data(), src.size());
    EXPECT_EQ(DecodeBytes(coded), src);
    // The scalar path (cut capacities, odd tails) must agree with the fast one.
    std::vector<char> buf(coded.size() + 1);
    std::size_t n = Encode6BitBuf(src.data(), buf.data(), src.size(), buf.size());
    EXPECT_EQ(std::string(buf.data(), n), coded);
  }
}

TEST(SixBitCoding, TablesInvertEachOther) {
  for (int b = 0; b < 256; ++b) {
    std::uint8_t in = static_cast<std::uint8_t>(b), out[2] = {};
    char coded[4];
    Encode6BitBuf(&in, coded, 1, sizeof coded);
    ASSERT_EQ(Decode6BitBuf(coded, out, 2, sizeof out), 1u);
    EXPECT_EQ(out[0], in);
  }
  // Coding is not a plain 6-bit split: the substitution changes the bytes.
  std::uint8_t zero = 0;
  char coded[4];
  Encode6BitBuf(&zero, coded, 1, sizeof coded);
  EXPECT_NE(std::string(coded, 2), "<<");
}

TEST(SixBitCoding, SmallOutputBuffersCutAndNeverOverflow) {
  std::mt19937 rng(4);
  std::string src = RandomBytes(rng, 50);
  const std::string full = EncodeBuffer(src.data(), src.size());
  for (std::size_t cap = 0; cap < full.size() + 3; ++cap) {
    std::unique_ptr<char[]> out(new char[cap ? cap : 1]);
    out[0] = 'Z';
    std::size_t n = Encode6BitBuf(src.data(), out.get(), src.size(), cap);
    if (cap < 2) {
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(out[0], 'Z') << "nothing written";
      continue;
    }
    EXPECT_LE(n, cap - 1);
    EXPECT_EQ(out[n], '\0');
  }
  for (std::size_t cap = 0; cap < src.size() + 3; ++cap) {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cap ? cap : 1]);
    std::size_t n = Decode6BitBuf(full.data(), out.get(), full.size(), cap);
    if (cap == 0) {
      EXPECT_EQ(n, 0u);
      continue;
    }
    EXPECT_EQ(n, std::min(cap - 1, src.size())) << cap;
    EXPECT_EQ(std::memcmp(out.get(), src.data(), n), 0);
    EXPECT_EQ(out[n], 0);
  }
}

TEST(SixBitCoding, DecoderEdgeCases) {
  std::uint8_t buf[16];
  struct Case {
    const char* name;
    std::string text;
    std::size_t bytes;
  } cases[] = {
      {"empty", "", 0},
      {"single character", "A", 0},
      {"two characters", "AB", 1},
      {"three characters", "ABC", 2},
      {"blank inside", "AB CD", 0},
      {"digit inside", "ABCD1", 0},
      {"slash first", "/ABC", 0},
      {"above the alphabet", "\x7F\xFF", 1},
  };
  for (const Case& c : cases) {
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(Decode6BitBuf(c.text.data(), buf, c.text.size(), sizeof buf), c.bytes) << c.name;
    EXPECT_EQ(buf[c.bytes], 0) << c.name;
  }
  // A bad character after good groups still empties the result.
  std::string good = EncodeBuffer("abcdef", 6);
  std::string bad = good + " ";
  EXPECT_EQ(Decode6BitBuf(bad.data(), buf, bad.size(), sizeof buf), 0u);
  EXPECT_EQ(buf[0], 0);
}

TEST(SixBitCoding, BufferLimits) {
  std::string big(kSixBitBufSize, 'a');
  EXPECT_EQ(EncodeBuffer(big.data(), big.size()), "");
  std::string coded = EncodeBuffer(big.data(), big.size() - 1);
  EXPECT_LE(coded.size(), kSixBitBufSize - 1);  // cut to the capacity
  EXPECT_GE(coded.size(), kSixBitBufSize - 3);

  std::string text = EncodeBuffer("hello", 5);
  char out[3];
  EXPECT_EQ(DecodeBuffer(text, out, sizeof out), 3u);  // no room for the zero
  EXPECT_EQ(std::string(out, 3), "hel");
  char room[10];
  EXPECT_EQ(DecodeBuffer(text, room, sizeof room), 6u);  // bytes and their zero
  EXPECT_STREQ(room, "hello");
}

TEST(SixBitCoding, StringsAreUtf8OnTheWire) {
  const std::string name = "勇士abc";  // a character name with GBK-range characters
  std::string coded = EncodeString(name);
  EXPECT_EQ(coded, EncodeBuffer(name.data(), name.size()));  // the UTF-8 bytes, not the GBK ones
  EXPECT_EQ(DecodeBytes(coded), name);
  EXPECT_EQ(DeCodeString(coded), name);
  std::string withZero("ab\0cd", 5);
  EXPECT_EQ(DeCodeString(EncodeBuffer(withZero.data(), withZero.size())), "ab");
  EXPECT_EQ(DeCodeString("not coded!"), "");
}

TEST(SixBitCoding, DecodedTextsPassThroughTheGameCodePage) {
  struct Case {
    std::string wire;
    std::string want;
    const char* what;
  } cases[] = {
      {"\xF0\x9F\x98\x80x", "?x", "a character GBK cannot hold"},
      {"a\xE5\x8Bz", "a?z", "a broken sequence"},
      {"\xC3\xA9t", "\xC3\xA9t", "a pinyin letter GBK holds"},
  };
  for (const auto& c : cases) {
    std::string coded = EncodeBuffer(c.wire.data(), c.wire.size());
    std::string got = DeCodeString(coded);
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(SixBitCoding, MakeDefaultMsgClampsAndKeepsTheRest) {
  TDefaultMessage m = MakeDefaultMsg(60000, 3000000000LL, -5, 2147483647LL, -2147483648LL);
  EXPECT_EQ(m.Recog, 2147483647);
  EXPECT_EQ(m.Ident, 60000);
  EXPECT_EQ(m.Param, -5);
  EXPECT_EQ(m.Tag, 2147483647);
  EXPECT_EQ(m.Series, -2147483648LL);
  EXPECT_EQ(m.nSessionID, 0);

  TDefaultMessage kept;
  kept.nLength = 7;
  kept.nIndex = 8;
  MakeDefaultMsg(kept, 1, -4294967297LL, 0, 0, 0);  // below the range: low 32 bits
  EXPECT_EQ(kept.Recog, -1);
  EXPECT_EQ(kept.nLength, 7);
  EXPECT_EQ(kept.nIndex, 8);

  TDefaultMessage back;
  ASSERT_TRUE(DecodeMessage(EncodeMessage(kept), back));
  EXPECT_EQ(std::memcmp(&back, &kept, sizeof back), 0);
  EXPECT_FALSE(DecodeMessage("<<<<", back));
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

// The coding written out bit by bit from its definition: every byte
// scrambled, then the bits six at a time (high first) as characters from
// "<", a last short group padded with zeros at its end.
std::string ReferenceSixBit(const std::string& src) {
  const std::uint8_t k = static_cast<std::uint8_t>((n4CEEFC & 0xFF) ^ (n4CEEF4 & 0xFF) ^ SixBitFold(n4CEEF8));
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (char c : src) {
    acc = (acc << 8) | (EncodeBitMasks[static_cast<std::uint8_t>(c)] ^ k);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += static_cast<char>(((acc >> bits) & 63) + 60);
    }
    acc &= (1u << bits) - 1;
  }
  if (bits > 0) out += static_cast<char>(((acc << (6 - bits)) & 63) + 60);
  return out;
}

TEST(SixBitCoding, CoderGivesTheDefinitionsCharactersForRandomBytes) {
  std::mt19937 rng(129);
  for (int round = 0; round < 2000; ++round) {
    const std::string src = RandomBytes(rng, rng() % 260);
    ASSERT_EQ(EncodeBuffer(src.data(), src.size()), ReferenceSixBit(src)) << round;
  }
  // Every byte value in every place of a group.
  std::string all(256 * 3, '\0');
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i / 3 + (i % 3) * 85);
  EXPECT_EQ(EncodeBuffer(all.data(), all.size()), ReferenceSixBit(all));
}

// The coder as it was written before its groups became table look-ups
// (byte by byte, with its cutting rules), kept to check that every output
// and every cut stays the same.
std::size_t ByteByByteSixBit(const void* pSrc, char* pDest, std::size_t nSrcLen, std::size_t nDestLen) {
  if (nDestLen < 2) return 0;
  const std::uint8_t k = static_cast<std::uint8_t>((n4CEEFC & 0xFF) ^ (n4CEEF4 & 0xFF) ^ SixBitFold(n4CEEF8));
  const auto* src = static_cast<const std::uint8_t*>(pSrc);
  std::size_t out = 0;
  unsigned j = 0, r = 0;
  bool cut = false;
  for (std::size_t i = 0; i < nSrcLen; ++i) {
    if (out >= nDestLen) {
      out = nDestLen - 2;
      cut = true;
      break;
    }
    const unsigned s = EncodeBitMasks[src[i]] ^ k;
    pDest[out++] = static_cast<char>(((r | (s >> (j + 2))) & 63) + 60);
    r = (s & ((1u << (j + 2)) - 1)) << (4 - j);
    j += 2;
    if (j >= 6) {
      if (out < nDestLen) pDest[out++] = static_cast<char>(r + 60);
      j = 0;
      r = 0;
    }
  }
  if (!cut && out >= nDestLen) out = nDestLen - 2;
  if (j > 0 && out + 2 > nDestLen) out = nDestLen - 2;
  if (j > 0) pDest[out++] = static_cast<char>(r + 60);
  pDest[out] = '\0';
  return out;
}

TEST(SixBitCoding, EveryCutIsTheByteByByteCodersCut) {
  std::mt19937 rng(1291);
  for (std::size_t len : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 77u, 90u}) {
    const std::string src = RandomBytes(rng, len);
    for (std::size_t room = 0; room <= SixBitEncodedLen(len) + 3; ++room) {
      std::string out(room + 4, '\x7F'), want(room + 4, '\x7F');
      const std::size_t n = Encode6BitBuf(src.data(), out.data(), src.size(), room);
      ASSERT_EQ(n, ByteByByteSixBit(src.data(), want.data(), src.size(), room)) << len << " " << room;
      ASSERT_EQ(out, want) << len << " " << room;  // the guard after the room untouched as well
    }
  }
}

}  // namespace
}  // namespace quarn
