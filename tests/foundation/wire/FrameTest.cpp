/*
 * Checks the heads and frames that servers exchange, first byte by byte, then as streams cut at
 * awkward places. Heads are written with StoreHead and read back with LoadHead. The splitter tests
 * join the output of GateFrame or PeerFrame into a stream, feed it to a TFrameSplitter and take
 * frames out with Next; one read may complete several frames or none. The splitter keeps
 * unfinished bytes between calls, so pieces must be fed in stream order.
 */
#include <cstdint>
#include <gtest/gtest.h>

#include <random>

#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/HexCoding.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/DBIdents.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

std::string Hex(std::string_view b) { return StrEncodeData(b.data(), b.size()); }

// Numbers are little-endian: 0x01020304 reads 04030201 and -2 reads FEFFFFFF. Reordering or
// resizing a field shows up here.
TEST(FrameHeaders, GoldenBytes) {
  TMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.nSocket = 0x01020304;
  h.wGSocketIdx = -2;
  h.wIdent = GM_SERVERUSERINDEX;
  h.wUserListIndex = 0x0A0B;
  h.nLength = 7;
  std::string b(sizeof h, '\0');
  StoreHead(b.data(), h);
  EXPECT_EQ(Hex(b), "55AA55AA" "04030201" "FEFFFFFF" "0600" "0B0A" "07000000");

  TDBMsgHeader d;
  d.dwCode = RUNGATECODE;
  d.nRecog = 1;
  d.nIdent = DB_LOADHUMANRCD;
  d.nParam = 3;
  d.nTag = static_cast<std::uint64_t>(-1);
  d.nSeries = -2;
  d.nLength = 4;
  std::string db(sizeof d, '\0');
  StoreHead(db.data(), d);
  EXPECT_EQ(Hex(db), "55AA55AA" "01000000" "64000000" "03000000" "FFFFFFFFFFFFFFFF" "FEFFFFFFFFFFFFFF"
                     "04000000" "00000000");

  TQMsgHeader q;
  q.dwCode = GATECODE;
  q.nHandle = 5;
  q.wIdent = 3002;
  q.nParam1 = 1;
  q.nParam2 = 2;
  q.nParam3 = 3;
  q.nParam4 = 4;
  q.nLength = 9;
  std::string qb(sizeof q, '\0');
  StoreHead(qb.data(), q);
  // The zero groups that no assignment above accounts for travel too: four bytes before the 8-byte
  // nHandle, two after wIdent, four before nParam3 and four at the end, 56 bytes in all.
  EXPECT_EQ(Hex(qb), "55BB55BB" "00000000" "0500000000000000" "BA0B" "0000" "01000000" "02000000" "00000000"
                     "0300000000000000" "0400000000000000" "09000000" "00000000");

  // The ident is the first argument but the second number on the wire: 1 goes out first, then
  // SM_HEAR as 0x28.
  TDefaultMessage m = MakeDefaultMsg(SM_HEAR, 1, 2, 3, 4);
  m.nIndex = 9;
  std::string mb(sizeof m, '\0');
  StoreHead(mb.data(), m);
  EXPECT_EQ(Hex(mb), "01000000" "28000000" "02000000" "03000000" "04000000" "00000000" "00000000" "00000000"
                     "09000000");
}

TEST(Frames, ClientDataFrameWithAndWithoutBody) {
  TDefaultMessage m = MakeDefaultMsg(SM_HEAR, 7, 0, 0, 0);
  std::string with = MakeClientDataFrame(11, 12, m, "abc");
  ASSERT_EQ(with.size(), 57u + 3);
  auto h = LoadHead<TMsgHeader>(with.data());
  EXPECT_EQ(h.dwCode, RUNGATECODE);
  EXPECT_EQ(h.wIdent, GM_DATA);
  EXPECT_EQ(h.wUserListIndex, 0);
  // The two lengths differ: the gate head counts what follows it, 36 + 3 + 1 = 40 with the closing
  // zero, while the message head counts the text alone, 3.
  EXPECT_EQ(h.nLength, 36 + 3 + 1);
  auto head = LoadHead<TDefaultMessage>(with.data() + 20);
  EXPECT_EQ(head.nLength, 3);
  EXPECT_EQ(head.nIsZlib, 0);
  EXPECT_EQ(head.Recog, 7);
  EXPECT_EQ(with.substr(56), std::string("abc\0", 4));

  m.nLength = 99;  // stale values of the caller are not sent
  m.nIsZlib = 1;
  // A missing body and an empty one give the same 20 + 36 bytes, without the closing zero that
  // follows a real body.
  for (std::string frame : {MakeClientDataFrame(1, 2, m), MakeClientDataFrame(1, 2, m, "")}) {
    ASSERT_EQ(frame.size(), 56u);
    EXPECT_EQ(LoadHead<TMsgHeader>(frame.data()).nLength, 36);
    EXPECT_EQ(LoadHead<TDefaultMessage>(frame.data() + 20).nLength, 0);
    EXPECT_EQ(LoadHead<TDefaultMessage>(frame.data() + 20).nIsZlib, 0);
  }
  EXPECT_EQ(LoadHead<TDefaultMessage>(MakeClientDataFrame(1, 2, m, "z", true).data() + 20).nIsZlib, 1);
}

TEST(Frames, ReadingClientMessages) {
  TDefaultMessage m = MakeDefaultMsg(CM_SAY, 1, 0, 0, 0);
  std::string frame = MakeClientDataFrame(1, 2, m, "hi!");
  // The reader starts at the message head, so the gate's 20 bytes are cut off. An nLength of 3
  // keeps the closing zero out of the payload.
  std::string body = frame.substr(20);
  TDefaultMessage got;
  std::string_view payload;
  ASSERT_TRUE(ReadClientMessage(body.data(), body.size(), got, payload));
  EXPECT_EQ(got.Ident, CM_SAY);
  EXPECT_EQ(payload, "hi!");

  struct Case {
    const char* name;
    std::int32_t nLength;
    std::size_t extra;
    bool ok;
    std::size_t bodyLen;
  } cases[] = {
      {"length 0 with bytes after the head", 0, 5, true, 0},
      {"exact", 5, 5, true, 5},
      {"shorter than the bytes", 2, 5, true, 2},
      {"past the bytes", 6, 5, false, 0},
      {"negative", -1, 5, false, 0},
  };
  // A surplus is ignored: an nLength of 2 with 5 bytes present gives a payload of 2. Asking for 6
  // of 5 fails, and the payload, still 2 long from the case before, must come back empty.
  for (const Case& c : cases) {
    TDefaultMessage h;
    h.nLength = c.nLength;
    std::string bytes(sizeof h + c.extra, 'b');
    StoreHead(bytes.data(), h);
    EXPECT_EQ(ReadClientMessage(bytes.data(), bytes.size(), got, payload), c.ok) << c.name;
    EXPECT_EQ(payload.size(), c.bodyLen) << c.name;
  }
  EXPECT_FALSE(ReadClientMessage("short", 5, got, payload));
}

// Splitter ------------------------------------------------------------------

std::string GateFrame(int socket, std::string_view body) { return MakeGateFrame(GM_DATA, socket, 0, 0, body); }

// Next is called until it returns false because one chunk may complete several frames. The body is
// copied before the next Feed, so the result does not depend on how long f.Body stays valid. A
// chunk of 0 would never advance the loop. Fits only formats headed by a TMsgHeader.
std::vector<std::pair<int, std::string>> SplitAll(TFrameSplitter& s, std::string_view stream,
                                                  std::size_t chunk) {
  std::vector<std::pair<int, std::string>> out;
  for (std::size_t i = 0; i < stream.size(); i += chunk) {
    std::string_view part = stream.substr(i, chunk);
    s.Feed(part.data(), part.size());
    TFrame f;
    while (s.Next(f))
      out.emplace_back(f.Head<TMsgHeader>().nSocket,
                       std::string(reinterpret_cast<const char*>(f.Body), f.BodyLen));
  }
  return out;
}

TEST(FrameSplitter, FramesSplitAcrossReadsAndGarbageBetween) {
  // A partial code in the garbage must not hide the frame that follows.
  std::string stream = GateFrame(1, "hello") + "garbage\x55\xAA\x55" + GateFrame(2, "") + "\xAA\x55" +
                       GateFrame(3, std::string(300, 'x'));
  for (std::size_t chunk : {1u, 3u, 7u, 20u, 4096u}) {
    test::CaptureLog log;
    TFrameSplitter s(TFrameFormat::Gate(), 1024, "gate 0");
    auto frames = SplitAll(s, stream, chunk);
    ASSERT_EQ(frames.size(), 3u) << chunk;
    EXPECT_EQ(frames[0], std::make_pair(1, std::string("hello")));
    EXPECT_EQ(frames[1], std::make_pair(2, std::string()));
    EXPECT_EQ(frames[2].second, std::string(300, 'x'));
    // The stream ends with a whole frame, so nothing may be left waiting.
    EXPECT_EQ(s.Pending(), 0u);
    EXPECT_GT(s.SkippedBytes(), 0u);
    EXPECT_TRUE(log.Contains("gate 0: dropped"));
  }
}

// A head whose length is negative or above the maximum of 1024 is dropped alone: the good frame
// right behind it must come out. Believing 0x7FFFFFFF instead would leave the splitter waiting for
// a body that never arrives.
TEST(FrameSplitter, BadLengthsAreDroppedAndCounted) {
  struct Case {
    const char* name;
    std::int32_t length;
  } cases[] = {{"negative", -1}, {"above the maximum", 1025}, {"huge", 0x7FFFFFFF}};
  for (const Case& c : cases) {
    TMsgHeader bad;
    bad.dwCode = RUNGATECODE;
    bad.nLength = c.length;
    std::string stream(sizeof bad, '\0');
    StoreHead(stream.data(), bad);
    stream += GateFrame(5, "ok");
    test::CaptureLog log;
    TFrameSplitter s(TFrameFormat::Gate(), 1024);
    auto frames = SplitAll(s, stream, stream.size());
    ASSERT_EQ(frames.size(), 1u) << c.name;
    EXPECT_EQ(frames[0].first, 5) << c.name;
    EXPECT_EQ(s.BadFrames(), 1u) << c.name;
    EXPECT_TRUE(log.Contains("1 bad headers")) << c.name;
    EXPECT_TRUE(log.Contains("bad body length " + std::to_string(c.length))) << c.name;
  }
}

// The cross-server link's format: a negative length is a text body of its
// magnitude; a magnitude beyond the maximum breaks the stream until Reset.
TEST(FrameSplitter, CrossLinkTextLengthsAndBreak) {
  struct Case {
    const char* name;
    std::int32_t length;
    bool broken;
  } cases[] = {{"text of 10", -10, false},
               {"text at the maximum", -1024, false},
               {"text beyond the maximum", -1025, true},
               {"body beyond the maximum", 1025, true},
               {"the smallest length", INT32_MIN, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMsgHeader h;
    h.dwCode = RUNGATECODE;
    h.wIdent = GM_DATA;
    h.nSocket = 9;
    h.nLength = c.length;
    std::string stream(sizeof h, '\0');
    StoreHead(stream.data(), h);
    // A broken case gets no body, so the good frame stands right behind the bad head and would be
    // found if the splitter went on searching. Otherwise -10 is followed by 10 letters.
    const std::size_t magnitude = c.broken ? 0 : static_cast<std::size_t>(-static_cast<std::int64_t>(c.length));
    stream += std::string(magnitude, 't') + GateFrame(5, "ok");
    test::CaptureLog log;
    TFrameSplitter s(TFrameFormat::Kuafu(), 1024);
    auto frames = SplitAll(s, stream, 7);
    EXPECT_EQ(s.Broken(), c.broken);
    if (c.broken) {
      EXPECT_TRUE(frames.empty());  // nothing behind it is split
      // The length is kept as received, sign included: -1025, not 1025.
      EXPECT_EQ(s.BrokenLength(), c.length);
      EXPECT_TRUE(log.Contains("the stream is broken"));
      // Reset also forgets what was fed before: the next frame out is 6, not the 5 that stood
      // behind the bad head.
      s.Reset();
      EXPECT_FALSE(s.Broken());
      const std::string ok = GateFrame(6, "again");
      s.Feed(ok.data(), ok.size());
      TFrame f;
      ASSERT_TRUE(s.Next(f));
      EXPECT_EQ(f.Head<TMsgHeader>().nSocket, 6);
    } else {
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0], std::make_pair(9, std::string(magnitude, 't')));
      EXPECT_EQ(frames[1], std::make_pair(5, std::string("ok")));
    }
  }
  // The gate's own format keeps refusing a negative length.
  TFrameSplitter gate(TFrameFormat::Gate(), 1024);
  TMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.nLength = -10;
  std::string stream(sizeof h, '\0');
  StoreHead(stream.data(), h);
  stream += GateFrame(5, "ok");
  // A length that means text on the cross link costs this stream just the one head; the frame
  // behind it still comes out.
  auto frames = SplitAll(gate, stream, stream.size());
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(gate.BadFrames(), 1u);
  EXPECT_FALSE(gate.Broken());
}

// A head of another link's kind followed by its body, as its peer sends it.
template <class H>
std::string PeerFrame(H h, std::uint32_t code, std::string_view body) {
  // The head is a copy, so the caller's own code and length stay as they were. The length must
  // match the body, or the splitter would cut the frame wrongly.
  h.dwCode = code;
  h.nLength = static_cast<std::int32_t>(body.size());
  std::string out(sizeof h, '\0');
  StoreHead(out.data(), h);
  return out + std::string(body);
}

TEST(FrameSplitter, WaitsForTheWholeBodyAndHandlesOtherHeads) {
  TDBMsgHeader dh;
  dh.nRecog = 1;
  dh.nIdent = DBR_LOADHUMANRCD;
  std::string db = PeerFrame(dh, RUNGATECODE, std::string(100, 'r'));
  TFrameSplitter s(TFrameFormat::DB(), 4096);
  // The head takes 40 bytes and the body 100, so 139 leaves out just the last byte. Next must
  // return false without losing what has arrived.
  s.Feed(db.data(), 139);
  TFrame f;
  EXPECT_FALSE(s.Next(f));
  s.Feed(db.data() + 139, 1);
  ASSERT_TRUE(s.Next(f));
  EXPECT_EQ(f.Head<TDBMsgHeader>().nIdent, DBR_LOADHUMANRCD);
  EXPECT_EQ(f.BodyLen, 100u);

  TQMsgHeader q;
  q.wIdent = 3003;
  std::string zone = PeerFrame(q, GATECODE, "kv");
  // The maximum counts the body alone: the 56-byte head is itself longer than 16, yet the frame
  // with its 2-byte body passes.
  TFrameSplitter z(TFrameFormat::Zone(), 16);
  z.Feed(zone.data(), zone.size());
  ASSERT_TRUE(z.Next(f));
  EXPECT_EQ(f.Head<TQMsgHeader>().wIdent, 3003);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.Body), f.BodyLen), "kv");
}

// The seed is fixed, so a failure repeats with the same stream. Each frame carries its position as
// its socket number, which exposes a lost or swapped frame.
TEST(FrameSplitter, RandomStreamsYieldEveryFrameInOrder) {
  std::mt19937 rng(3);
  std::string stream;
  std::vector<std::string> bodies;
  for (int i = 0; i < 300; ++i) {
    if (rng() % 4 == 0) {
      std::string junk(rng() % 30, '\0');
      for (char& ch : junk) ch = static_cast<char>(rng() % 0x55);  // never the code's first byte
      stream += junk;
    }
    std::string body(rng() % 200, static_cast<char>('a' + i % 26));
    bodies.push_back(body);
    stream += GateFrame(i, body);
  }
  TFrameSplitter s(TFrameFormat::Gate(), 1024);
  // Reads of 1 to 97 bytes, never 0, which SplitAll could not finish.
  auto frames = SplitAll(s, stream, 1 + rng() % 97);
  ASSERT_EQ(frames.size(), bodies.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(frames[i].first, static_cast<int>(i));
    EXPECT_EQ(frames[i].second, bodies[i]);
  }
}

}  // namespace
}  // namespace quarn
