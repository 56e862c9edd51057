// The log server link over loopback against the log server double: the
// packets' bytes, batching, compression, keep-alive, reconnecting, the
// backlog limit and resending what a lost connection did not take.
#include "links/gamelog/LogManage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/globals/ProcessGlobals.h"
#include "links/gamelog/LogLinkStats.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/LogServerDouble.h"

namespace quarn {
namespace {

using test::LogServerDouble;
using namespace std::chrono_literals;

std::string LogManageTestHead(std::uint8_t zlib, std::int32_t size) {
  std::string h;
  h.push_back('\x06');
  h.push_back(static_cast<char>(zlib));
  for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>((static_cast<std::uint32_t>(size) >> (8 * i)) & 0xFF));
  return h;
}

// An entry of `len` bytes: the ident, then a payload that tells entries apart.
std::string LogManageTestEntry(int ident, int n, std::size_t len) {
  char head[6];
  std::snprintf(head, sizeof head, "%.5d", ident);
  std::string e = head + std::to_string(n) + ":";
  while (e.size() < len) e.push_back(static_cast<char>('a' + e.size() % 26));
  e.resize(len);
  return e;
}

// Bytes zlib cannot shrink (no line feed: it would read as a separator).
std::string LogManageTestNoise(std::size_t len, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(len, '\0');
  for (auto& c : s) {
    c = static_cast<char>(gen());
    if (c == '\x0A') c = '\x0B';
  }
  return "02000" + s.substr(5);
}

class LogManageTest : public ::testing::Test {
 protected:
  test::FakeClock clock;
  LogServerDouble dbl;
  TLogManage link{"127.0.0.1", dbl.Port()};
  TLogLinkStats start = GetLogLinkStats();

  // Runs the link's idle passes, as its worker does, until `done` holds.
  template <class F>
  void PumpUntil(F done) {
    for (;;) {
      const std::uint64_t seen = dbl.Version();
      link.run();
      if (done()) return;
      dbl.WaitChange(seen, 1ms);
    }
  }
  std::uint64_t Tries() const { return GetLogLinkStats().ConnectTries - start.ConnectTries; }
  std::uint64_t Errors() const { return GetLogLinkStats().SocketErrors - start.SocketErrors; }
  // Packets handed to the socket since the test began (a pass that sent
  // something has raised this before it returns).
  std::uint64_t Handed() const {
    auto s = GetLogLinkStats();
    return s.PacketsConfirmed - start.PacketsConfirmed + s.PacketsInFlight - start.PacketsInFlight;
  }
  // Connects and waits for the keep-alive the link sends at once, until
  // the peer has it and the link knows it written.
  void Connected() {
    PumpUntil([&] { return dbl.PacketCount() >= 1 && link.Queued() == 0; });
  }
};

TEST_F(LogManageTest, KeepAliveAtOnceAfterConnectingThenEveryFiveSecondsOfIdle) {
  Connected();
  const std::string keep = LogManageTestHead(0, 8) + "\x0A\x0D" "00010" + std::string(1, '\0');
  ASSERT_EQ(dbl.Packets().at(0).Wire, keep);
  ASSERT_EQ(Handed(), 1u);

  clock.Advance(4999);
  link.run();
  EXPECT_EQ(Handed(), 1u) << "no keep-alive before five seconds";
  clock.Advance(1);
  link.run();
  EXPECT_EQ(Handed(), 2u);
  PumpUntil([&] { return dbl.PacketCount() == 2; });
  EXPECT_EQ(dbl.Packets().at(1).Wire, keep);
  EXPECT_TRUE(dbl.Faults().empty());
}

TEST_F(LogManageTest, OneEntryOfFortyBytesIsOnePlainPacketOfSizeFortyThree) {
  Connected();
  const std::string entry = LogManageTestEntry(2000, 1, 40);
  link.AddLog(entry);
  PumpUntil([&] { return dbl.PacketCount() == 2; });
  EXPECT_EQ(dbl.Packets().at(1).Wire, LogManageTestHead(0, 43) + "\x0A\x0D" + entry + std::string(1, '\0'));
}

TEST_F(LogManageTest, SevenEntriesGoAsFiveAndTwoInOrder) {
  Connected();
  std::vector<std::string> sent;
  for (int i = 0; i < 7; ++i) {
    sent.push_back(LogManageTestEntry(2001, i, 20));
    link.AddLog(sent.back());
  }
  PumpUntil([&] { return dbl.PacketCount() == 3; });
  auto packets = dbl.Packets();
  EXPECT_EQ(packets[1].Entries, std::vector<std::string>(sent.begin(), sent.begin() + 5));
  EXPECT_EQ(packets[2].Entries, std::vector<std::string>(sent.begin() + 5, sent.end()));
  EXPECT_EQ(packets[2].Wire, LogManageTestHead(0, 2 * 22 + 1) + "\x0A\x0D" + sent[5] + "\x0A\x0D" + sent[6] +
                                 std::string(1, '\0'));
}

// The batch text (two separator bytes per entry) of 512 bytes goes plain;
// from 513 bytes it goes as a zlib stream at the default level.
TEST_F(LogManageTest, BatchesOverFiveHundredTwelveBytesAreCompressed) {
  Connected();
  struct Case {
    std::vector<std::size_t> lens;
    bool zlib;
  };
  const std::vector<Case> cases = {
      {{510}, false}, {{511}, true}, {{100, 100, 100, 100, 102}, false}, {{100, 100, 100, 100, 103}, true}};
  int n = 0;
  for (const auto& c : cases) {
    std::string text;
    for (std::size_t len : c.lens) {
      std::string e = LogManageTestEntry(2002, n++, len);
      text += "\x0A\x0D" + e;
      link.AddLog(e);
    }
    const std::size_t before = dbl.PacketCount();
    PumpUntil([&] { return dbl.PacketCount() == before + 1; });
    const auto p = dbl.Packets().back();
    SCOPED_TRACE(text.size());
    EXPECT_EQ(p.Text, text);
    if (!c.zlib) {
      EXPECT_EQ(p.Wire, LogManageTestHead(0, static_cast<std::int32_t>(text.size() + 1)) + text + std::string(1, '\0'));
      continue;
    }
    std::string z(compressBound(text.size()), '\0');
    uLongf zlen = z.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(text.data()),
                        text.size(), Z_DEFAULT_COMPRESSION),
              Z_OK);
    z.resize(zlen);
    EXPECT_EQ(p.Wire, LogManageTestHead(1, static_cast<std::int32_t>(z.size() + 1)) + z + std::string(1, '\0'));
  }
  EXPECT_TRUE(dbl.Faults().empty());
}

TEST_F(LogManageTest, PeerDownTwentySecondsTriesEachTenSecondsAndThenSendsTheQueue) {
  dbl.Refuse();
  link.run();
  EXPECT_EQ(Tries(), 1u) << "the first try comes at the first pass";
  PumpUntil([&] { return Errors() == 1; });
  std::vector<std::string> sent;
  for (int i = 0; i < 3; ++i) {
    sent.push_back(LogManageTestEntry(2003, i, 30));
    link.AddLog(sent.back());
  }
  for (int round = 2; round <= 3; ++round) {
    clock.Advance(9999);
    link.run();
    EXPECT_EQ(Tries(), static_cast<std::uint64_t>(round - 1)) << "no try within ten seconds of the last";
    clock.Advance(1);
    if (round == 3) dbl.Listen();
    link.run();
    EXPECT_EQ(Tries(), static_cast<std::uint64_t>(round));
    if (round == 2) PumpUntil([&] { return Errors() == 2; });
  }
  EXPECT_EQ(link.Queued(), 3u);
  PumpUntil([&] { return dbl.EntryCount(true) == 4; });
  sent.push_back("00010");  // the keep-alive of the new connection follows what waited
  EXPECT_EQ(dbl.Entries(true), sent);
  EXPECT_EQ(Tries(), 3u);
  EXPECT_EQ(Errors(), 2u);
  EXPECT_EQ(dbl.Accepted(), 1);
}

TEST_F(LogManageTest, DroppedConnectionIsMadeAgainTenSecondsLaterWithAKeepAliveAtOnce) {
  Connected();
  dbl.DropClient();
  PumpUntil([&] { return Errors() == 1; });
  const std::string entry = LogManageTestEntry(2008, 0, 24);
  link.AddLog(entry);
  clock.Advance(9999);
  link.run();
  EXPECT_EQ(Tries(), 1u) << "ten seconds between tries, counted from the last one";
  EXPECT_EQ(link.Queued(), 1u);
  clock.Advance(1);
  PumpUntil([&] { return dbl.EntryCount(true) == 3; });
  EXPECT_EQ(Tries(), 2u);
  EXPECT_EQ(dbl.Accepted(), 2);
  EXPECT_EQ(dbl.Entries(true), (std::vector<std::string>{"00010", entry, "00010"}));
}

TEST_F(LogManageTest, NoConnectAttemptOnceTheServerIsStopping) {
  dbl.Refuse();
  g_boExitServer = true;
  link.run();
  EXPECT_EQ(Tries(), 0u);
  link.AddLog(LogManageTestEntry(2004, 0, 10));
  EXPECT_EQ(link.DrainFor(5000), 1u) << "no link, no try: the drain gives up at once";
  g_boExitServer = false;
}

// The peer ends the connection while a packet is only partly written: that
// packet and those behind it are sent again on the next connection, and
// every entry arrives once, in order.
TEST_F(LogManageTest, ConnectionCutInsideABatchLosesNothing) {
  Connected();
  std::vector<std::string> sent = {LogManageTestEntry(2005, 0, 30)};
  link.AddLog(sent.back());
  PumpUntil([&] { return dbl.EntryCount() == 1; });

  dbl.Stall();
  // Five entries of 1 MiB that do not compress: a packet larger than the
  // socket buffers can hold while the peer reads nothing (loopback send
  // buffers stop at 4 MiB), so it cannot be written whole before the cut.
  for (unsigned i = 0; i < 5; ++i) {
    sent.push_back(LogManageTestNoise(std::size_t{1} << 20, i + 1));
    link.AddLog(sent.back());
  }
  for (int i = 1; i <= 7; ++i) {
    sent.push_back(LogManageTestEntry(2005, i, 30));
    link.AddLog(sent.back());
  }
  link.run();
  dbl.CloseClient();
  PumpUntil([&] { return Errors() == 1; });
  EXPECT_EQ(link.Queued(), 12u);
  EXPECT_EQ(GetLogLinkStats().EntriesRequeued - start.EntriesRequeued, 5u) << "the partly written packet came back";

  dbl.Resume();
  while (dbl.OpenConnections() != 0) dbl.WaitChange(dbl.Version(), 1ms);
  clock.Advance(10000);
  PumpUntil([&] { return dbl.LastEntry() == sent.back(); });
  EXPECT_EQ(dbl.Entries(), sent);
  EXPECT_EQ(dbl.Accepted(), 2);
  for (const auto& f : dbl.Faults()) EXPECT_NE(f.find("connection 1 ended inside a packet"), std::string::npos) << f;
}

TEST_F(LogManageTest, BacklogKeepsTheNewestFifteenThousandWithOneLine) {
  test::CaptureLog log;
  dbl.Refuse();
  link.run();
  PumpUntil([&] { return Errors() == 1; });
  for (int i = 0; i < 15002; ++i) link.AddLog(LogManageTestEntry(2006, i, 16));
  EXPECT_EQ(link.Queued(), 15000u);
  EXPECT_EQ(GetLogLinkStats().EntriesDropped - start.EntriesDropped, 2u);
  int lines = 0;
  for (const auto& l : log.Lines()) lines += l.text.find("TClientLogger.日志积压（") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(log.Contains("TClientLogger.日志积压（15001）", TLogChannel::Data));

  dbl.Listen();
  clock.Advance(10000);
  PumpUntil([&] { return dbl.LastEntry() == LogManageTestEntry(2006, 15001, 16); });
  std::vector<std::string> kept;
  for (int i = 2; i < 15002; ++i) kept.push_back(LogManageTestEntry(2006, i, 16));
  EXPECT_EQ(dbl.Entries(), kept);
  EXPECT_TRUE(dbl.Faults().empty());
}

TEST_F(LogManageTest, EntryOverOneMebibyteIsRefusedAndLogged) {
  test::CaptureLog log;
  Connected();
  link.AddLog(LogManageTestNoise((std::size_t{1} << 20) + 1, 7));
  EXPECT_EQ(link.Queued(), 0u);
  EXPECT_EQ(GetLogLinkStats().EntriesRefused - start.EntriesRefused, 1u);
  EXPECT_TRUE(log.Contains("over the limit of 1048576 bytes"));
  const std::string full = LogManageTestNoise(std::size_t{1} << 20, 8);
  link.AddLog(full);
  PumpUntil([&] { return dbl.EntryCount() == 1; });
  EXPECT_EQ(dbl.Entries().at(0), full);
}

TEST_F(LogManageTest, DrainSendsWhatWaitsBeforeTheStop) {
  Connected();
  for (int i = 0; i < 12; ++i) link.AddLog(LogManageTestEntry(2007, i, 64));
  EXPECT_EQ(link.DrainFor(5000), 0u);
  EXPECT_EQ(link.Queued(), 0u);
  while (dbl.EntryCount() != 12) dbl.WaitChange(dbl.Version(), 1ms);
}

// Socket errors are counted process-wide; the 1st, 1001st, ... is logged.
TEST(LogLinkErrorsTest, EveryThousandthSocketErrorIsLogged) {
  while (GetLogLinkStats().SocketErrors % 1000 != 0) NoteLogSocketError(9);
  test::CaptureLog log;
  for (int i = 0; i < 1001; ++i) NoteLogSocketError(i == 0 || i == 1000 ? 10061 : 5);
  std::vector<std::string> lines;
  for (const auto& l : log.Lines())
    if (l.text.find("Socket Err:") != std::string::npos) lines.push_back(l.text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Socket Err:10061"), std::string::npos);
  EXPECT_NE(lines[1].find("Socket Err:10061"), std::string::npos);
}

}  // namespace
}  // namespace quarn
