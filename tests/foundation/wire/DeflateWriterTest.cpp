// The record packer writes zlib streams that zlib itself reads back to the
// very bytes, on every shape of input, whatever the thread packed before.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

#include "foundation/TextCoding.h"
#include "foundation/wire/DeflateWriter.h"
#include "foundation/wire/MsgBuffer.h"

namespace quarn {
namespace {

std::string PackRecord(const std::string& in) {
  std::string out;
  DeflateRecordInto(in.data(), in.size(), out);
  return out;
}

// The most a packed record may take: the head and check value, and a
// stored block's five bytes for every 65,535 input bytes begun.
std::size_t PackedBound(std::size_t len) {
  const std::size_t blocks = len == 0 ? 1 : (len + 65534) / 65535;
  return len + 6 + 5 * blocks;
}

// zlib's one-shot reader (what the database server and older readers run)
// takes the whole stream and gives back exactly in.
void ExpectInflatesTo(const std::string& packed, const std::string& in, const std::string& what) {
  ASSERT_GE(packed.size(), 6u) << what;
  const auto cmf = static_cast<unsigned char>(packed[0]);
  const auto flg = static_cast<unsigned char>(packed[1]);
  EXPECT_EQ(cmf, 0x78) << what << ": deflate with a 32 KiB window";
  EXPECT_EQ((cmf * 256u + flg) % 31u, 0u) << what;
  EXPECT_EQ(flg & 0x20, 0) << what << ": no preset dictionary";
  std::string back(in.size() + 16, '\x5A');  // room past the end: a longer stream shows
  uLongf n = static_cast<uLongf>(back.size());
  uLong used = static_cast<uLong>(packed.size());
  ASSERT_EQ(uncompress2(reinterpret_cast<Bytef*>(back.data()), &n, reinterpret_cast<const Bytef*>(packed.data()),
                        &used),
            Z_OK)
      << what;
  EXPECT_EQ(used, packed.size()) << what << ": the stream ends where the record does";
  ASSERT_EQ(n, in.size()) << what;
  back.resize(n);
  EXPECT_TRUE(back == in) << what;
  EXPECT_LE(packed.size(), PackedBound(in.size())) << what;
}

std::string RandomBytes(std::mt19937& rng, std::size_t len, unsigned alphabet = 256) {
  std::string s(len, '\0');
  for (auto& c : s) c = static_cast<char>(rng() % alphabet);
  return s;
}

std::string Repeated(const std::string& unit, std::size_t len) {
  std::string s;
  s.reserve(len + unit.size());
  while (s.size() < len) s += unit;
  s.resize(len);
  return s;
}

// Empty and tiny inputs, zero runs around the match and block sizes, all
// 0xFF, incompressible bytes (stored blocks), sparse bytes in zeros,
// repeats at short distances, at the window's edge (32,768 back is the
// farthest a match may reach; 32,769 is not), beyond it, GBK texts, and
// several blocks.
TEST(DeflateWriter, EveryShapeOfInputInflatesBackExactly) {
  std::mt19937 rng(129);
  struct TCase {
    std::string Name;
    std::string In;
  };
  std::vector<TCase> cases;
  for (std::size_t len : {0, 1, 2, 3, 4, 5, 8, 9, 257, 258, 259, 262, 65535, 65536, 200000}) {
    cases.push_back({"zeros " + std::to_string(len), std::string(len, '\0')});
    cases.push_back({"0xFF " + std::to_string(len), std::string(len, '\xFF')});
  }
  for (std::size_t len : {1, 4, 100, 65535, 65536, 140000})
    cases.push_back({"random " + std::to_string(len), RandomBytes(rng, len)});
  {
    std::string sparse(150000, '\0');
    for (auto& c : sparse)
      if (rng() % 13 == 0) c = static_cast<char>(1 + rng() % 255);
    cases.push_back({"sparse", sparse});
  }
  for (std::size_t period : {1, 2, 3, 4, 7, 16, 258, 436, 32767, 32768, 32769, 40000})
    cases.push_back({"period " + std::to_string(period), Repeated(RandomBytes(rng, period, 6), 3 * period + 1000)});
  // Random bytes repeated: the only matches are a period back.
  for (std::size_t period : {32767, 32768, 32769, 32770})
    cases.push_back({"random period " + std::to_string(period), Repeated(RandomBytes(rng, period), 3 * period + 1000)});
  {
    // A zero byte before a zero run that a repeat would also cover.
    std::string unit = RandomBytes(rng, 40) + std::string(300, '\0') + "\x01" + std::string(5, '\0');
    cases.push_back({"zero runs inside repeats", Repeated(unit, 30000)});
  }
  {
    const std::string gbk = Utf8ToGbk("勇士的背包里有一把屠龙刀和三瓶金创药");
    ASSERT_FALSE(gbk.empty());
    std::string texts;
    for (int i = 0; i < 500; ++i) texts += gbk + std::to_string(i) + std::string(i % 9, '\0');
    cases.push_back({"GBK texts", texts});
  }
  for (const TCase& c : cases) ExpectInflatesTo(PackRecord(c.In), c.In, c.Name);

  // A repeat exactly as far back as a match may reach is taken.
  const std::string edge = Repeated(RandomBytes(rng, 32768), 3 * 32768);
  EXPECT_LT(PackRecord(edge).size(), 32768u + 32768u / 8);
}

// Random inputs of random shape, one after another on the same thread (the
// packer keeps its tables between records): each reads back exactly.
TEST(DeflateWriter, RandomInputsInflateBackExactly) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 1500; ++round) {
    const std::size_t len = round % 100 == 0 ? 70000 + rng() % 70000 : rng() % 3000;
    std::string in = RandomBytes(rng, len, 1 + rng() % 256);
    const unsigned zeroShare = rng() % 4;  // none, a third, half, two thirds
    for (auto& c : in)
      if (zeroShare != 0 && rng() % 6 < 2 * zeroShare) c = '\0';
    if (rng() % 3 == 0 && len > 10) {  // copies of earlier pieces
      for (int k = 0; k < 20; ++k) {
        const std::size_t from = rng() % len, to = rng() % len, n = rng() % 300;
        for (std::size_t i = 0; i < n && from + i < len && to + i < len; ++i) in[to + i] = in[from + i];
      }
    }
    ExpectInflatesTo(PackRecord(in), in, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

// The packing depends on the input alone: the same record packs to the
// same bytes whatever the thread packed before (large and small records in
// turn) and on any thread.
TEST(DeflateWriter, SameRecordPacksAlikeAfterAnyHistoryOnAnyThread) {
  std::mt19937 rng(7);
  std::vector<std::string> inputs;
  for (int i = 0; i < 6; ++i) {
    std::string in = Repeated(RandomBytes(rng, 50 + rng() % 400, 8) + std::string(rng() % 300, '\0'),
                              i % 2 == 0 ? 100000 : 2000);
    inputs.push_back(in);
  }
  std::vector<std::string> first;
  for (const auto& in : inputs) first.push_back(PackRecord(in));
  auto again = [&](std::vector<std::string>& out) {
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = inputs.size(); i-- > 0;) out.push_back(PackRecord(inputs[i]));
  };
  std::vector<std::string> here, there;
  again(here);
  std::thread other([&] { again(there); });
  other.join();
  ASSERT_EQ(here.size(), 2 * inputs.size());
  ASSERT_EQ(there.size(), here.size());
  for (std::size_t k = 0; k < here.size(); ++k) {
    const std::size_t i = inputs.size() - 1 - k % inputs.size();
    EXPECT_EQ(here[k], first[i]) << "record " << i;
    EXPECT_EQ(there[k], first[i]) << "record " << i << " on another thread";
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) ExpectInflatesTo(first[i], inputs[i], "record " + std::to_string(i));
}

// The largest form a record may have (the serialiser's buffer limit),
// mostly empty as saved characters are, with records here and there.
TEST(DeflateWriter, LargestRecordInflatesBackExactly) {
  std::string in(TMsgBuffer::kMaxSize, '\0');
  std::mt19937 rng(11);
  for (std::size_t at = 0; at + 600 < in.size(); at += 4096 + rng() % 60000)
    for (std::size_t i = 0; i < 500; ++i) in[at + i] = static_cast<char>(rng() % 7);
  ExpectInflatesTo(PackRecord(in), in, "largest");
}

}  // namespace
}  // namespace quarn
