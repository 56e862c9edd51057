// The key store's records and frames as bytes: the write record's fields
// and cuts, the read request's text per scope, the frame header, and the
// read answers that must be dropped.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/wire/ZipMsgObj.h"
#include "foundation/wire/idents/GameConstants.h"
#include "links/tong/TongFileJobs.h"
#include "links/tong/TongRecords.h"
#include "support/TongStoreDouble.h"

namespace quarn {
namespace {

std::string TongRecBytes(const TTongSynVar& rec) { return std::string(reinterpret_cast<const char*>(&rec), sizeof rec); }

// The write record, packed and read back, holds the fields at their offsets
// with the cuts applied; everything else is zero.
TEST(TongRecords, WriteRecordHoldsTheCutFieldsAtTheirOffsets) {
  struct Case {
    const char* name;
    TTongWrite w;
    std::string key, user, account;
    std::int32_t nLen;
  };
  const std::string k60(60, 'k'), u60(60, 'u'), a210(210, 'a'), v9000(9000, 'v');
  const std::vector<Case> cases = {
      {"a 9,000-byte value is cut to 8,000", {"key", v9000, "", "", 3, 0}, "key", "", "", 8000},
      {"an empty value", {"key", "", "", "", 4, 0}, "key", "", "", 0},
      {"a 60-byte key is cut to 50", {k60, "v", "", "", 5, 0}, k60.substr(0, 50), "", "", 1},
      {"character scope: the user id, cut to 50", {"key", "v", u60, "acc", 6, 1}, "key", u60.substr(0, 50), "", 1},
      {"account scope: the account, cut to 200", {"key", "v", "usr", a210, 7, 2}, "key", "", a210.substr(0, 200), 1},
      {"server scope leaves both ids empty", {"key", "v", "usr", "acc", 8, 0}, "key", "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTongSynVar rec;
    std::memset(&rec, 0x5A, sizeof rec);
    FillTongSynVar(c.w, rec);
    std::string plain;
    const std::string packed = PackTongSynVar(rec);
    ASSERT_TRUE(ZlibInflate(packed.data(), packed.size(), 1 << 20, plain));
    ASSERT_EQ(plain.size(), 8316u);
    const std::string expected = test::TongDoubleVarRecord(c.key, c.user, c.account, c.w.sValue.substr(0, 8000),
                                                           c.w.nIndex, static_cast<std::uint8_t>(c.w.nType));
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(rec.nLen, c.nLen);
    EXPECT_EQ(TongRecBytes(rec), expected);
  }
}

// The packing stream a thread keeps gives, record after record, the bytes
// of a fresh zlib stream at the default level.
TEST(TongRecords, EachPackedRecordIsTheStreamOfAFreshPacker) {
  for (const char* value : {"first value", "", "a second, longer value of the next write"}) {
    TTongSynVar rec;
    FillTongSynVar({"key", value, "", "", 1, 0}, rec);
    uLongf n = compressBound(sizeof rec);
    std::string fresh(n, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(fresh.data()), &n, reinterpret_cast<const Bytef*>(&rec), sizeof rec,
                        Z_DEFAULT_COMPRESSION),
              Z_OK);
    fresh.resize(n);
    EXPECT_EQ(PackTongSynVar(rec), fresh) << value;
  }
}

TEST(TongRecords, ReadTextPerScopeWithTheKeyCutTo50) {
  struct Case {
    std::string key;
    std::int32_t scope;
    std::string id, text;
  };
  const std::string k60(60, 'k');
  const std::vector<Case> cases = {
      {"key", 0, "ignored", "key"},
      {"key", 1, "u1", "key&u1"},
      {"key", 2, "acc", "key&acc"},
      {k60, 0, "", k60.substr(0, 50)},
      {k60, 1, "u1", k60.substr(0, 50) + "&u1"},
  };
  for (const Case& c : cases) EXPECT_EQ(TongReadText(c.key, c.scope, c.id), c.text) << c.key << " " << c.scope;
}

TEST(TongRecords, FrameHeaderBytesAndTextBodies) {
  const std::string f = MakeTongTextFrame(3002, 11, 22, 0x1122334455LL, 2, "abc");
  ASSERT_EQ(f.size(), 56u + 4u);
  auto at = [&](std::size_t off, std::size_t n) {
    std::uint64_t v = 0;
    std::memcpy(&v, f.data() + off, n);
    return v;
  };
  EXPECT_EQ(at(0, 4), GATECODE);
  EXPECT_EQ(at(8, 8), 0u);  // nHandle
  EXPECT_EQ(at(16, 2), 3002u);
  EXPECT_EQ(at(20, 4), 11u);
  EXPECT_EQ(at(24, 4), 22u);
  EXPECT_EQ(at(32, 8), 0x1122334455ULL);
  EXPECT_EQ(at(40, 8), 2u);
  EXPECT_EQ(at(48, 4), 4u);  // the zero is counted
  EXPECT_EQ(f.substr(56), std::string("abc\0", 4));
  // An empty text sends no body.
  const std::string e = MakeTongTextFrame(3008, 1, 2, 0, 0, "");
  ASSERT_EQ(e.size(), 56u);
  EXPECT_EQ(LoadHead<TQMsgHeader>(e.data()).nLength, 0);
}

// Read answers a peer may send wrong: each is dropped with its reason.
TEST(TongRecords, UnsoundReadAnswersAreDropped) {
  using test::TongDoublePack;
  using test::TongDoubleVarRecord;
  struct Case {
    const char* name;
    std::string body;
    TTongReadFault fault;
  };
  const std::string good = TongDoubleVarRecord("k", "", "", "v", 1, 0);
  const std::vector<Case> cases = {
      {"empty", "", TTongReadFault::Empty},
      {"not zlib", "garbage!", TTongReadFault::Inflate},
      {"a record one byte over", TongDoublePack(good + "x"), TTongReadFault::Inflate},
      {"a shorter record", TongDoublePack(good.substr(0, 8000)), TTongReadFault::Short},
      {"value length 8,001", TongDoublePack(TongDoubleVarRecord("k", "", "", "v", 1, 0, 8001)),
       TTongReadFault::BadLength},
      {"value length -1", TongDoublePack(TongDoubleVarRecord("k", "", "", "v", 1, 0, -1)), TTongReadFault::BadLength},
  };
  for (const Case& c : cases) {
    TTongVarMsg msg;
    EXPECT_EQ(ReadTongAnswer(reinterpret_cast<const std::uint8_t*>(c.body.data()), c.body.size(), msg), c.fault)
        << c.name;
  }
  const std::string packed = TongDoublePack(TongDoubleVarRecord("key", "u1", "", "value", 9, 1));
  TTongVarMsg msg;
  ASSERT_EQ(ReadTongAnswer(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size(), msg),
            TTongReadFault::None);
  EXPECT_EQ(msg.sVarName, "key");
  EXPECT_EQ(msg.sUserID, "u1");
  EXPECT_EQ(msg.sValue, "value");
  EXPECT_EQ(msg.nIndex, 9);
  EXPECT_EQ(msg.nType, 1);
}

// The gate service's answer: a JSON object with "Code" and "IP"; anything
// else ends the query without a result. The host is cut at the first ":".
TEST(TongGate, AnswersAreReadOrEndTheQuery) {
  struct Case {
    const char* reply;
    bool read;
    std::string host;
    std::int32_t port, code;
  };
  const std::vector<Case> cases = {
      {R"({"Code":200,"IP":"10.1.2.3:7001"})", true, "10.1.2.3", 7001, 200},
      {R"({"Code":"200","IP":"h:7001"})", true, "h", 7001, 200},
      {R"({"Code":404,"IP":"h:1"})", true, "h", 1, 404},
      {R"({"Code":200,"IP":"h"})", true, "h", 0, 200},
      {R"({"Code":200,"IP":"h:12x"})", true, "h", 0, 200},
      {R"({"Code":200,"IP":"h:1:2"})", true, "h", 0, 200},
      {R"({"Code":200,"IP":""})", false, "", 0, 0},
      {R"({"Code":200})", false, "", 0, 0},
      {R"([{"Code":200,"IP":"h:1"}])", false, "", 0, 0},
      {"not json", false, "", 0, 0},
      {R"({"Code":200,"IP":"h:1")", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    TFileState st;
    ASSERT_EQ(ParseTongGateReply(c.reply, st), c.read) << c.reply;
    if (!c.read) continue;
    EXPECT_EQ(st.sName, c.host) << c.reply;
    EXPECT_EQ(st.nIndex, c.port) << c.reply;
    EXPECT_EQ(st.nCode, c.code) << c.reply;
  }
}

// Only a plain host and a port 1..65535 are connected to.
TEST(TongGate, OnlySoundAddressesAreOpened) {
  struct Case {
    std::string host;
    std::int32_t port;
    bool sound;
  };
  const std::vector<Case> cases = {
      {"10.0.0.1", 7001, true}, {"store.example", 1, true}, {"h", 65535, true}, {"h", 0, false},
      {"h", 65536, false},      {"h", -1, false},          {"", 7001, false},  {"a/b", 7001, false},
      {"u@h", 7001, false},     {"h h", 7001, false},      {"h\t", 7001, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TongGateAddressSound(c.host, c.port), c.sound) << c.host << ":" << c.port;
}

// The file service's addresses: the server file name is one path segment.
TEST(TongGate, FileAddressesEncodeTheNameAsOneSegment) {
  TTongJobSpec s;
  s.sHost = "10.0.0.9";
  s.nPort = 8510;
  s.FnGameID = 3;
  s.FnServerID = 4;
  s.FType = TTongJobKind::Upload;
  s.FsFileName = "../a b/c?d.txt";
  EXPECT_EQ(TongJobUrl(s), "http://10.0.0.9:8510/TelorLoad/3/4/..%2Fa%20b%2Fc%3Fd.txt");
  s.FType = TTongJobKind::Gate;
  s.nPort = 8511;
  EXPECT_EQ(TongJobUrl(s), "http://10.0.0.9:8511/TelorGate/3/4");
}

}  // namespace
}  // namespace quarn
