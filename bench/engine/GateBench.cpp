// Frames through the gate link: 8 gates on loopback, each with one entered
// user, send client data frames; the count is what the user engine receives.
// And the other way: frames queued to the 8 gates and read by them.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/gate/GateListener.h"
#include "engine/gate/GateUserSink.h"
#include "engine/gate/RunSocket.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/idents/GateIdents.h"

namespace quarn {
namespace {

// Real TCP connections on loopback join a gate listener to a slot table, and three benchmarks push
// frames through them. Inbound, one thread per gate writes a prepared batch and the run waits
// until the sink's counter has caught up. Outbound, frames go into the table and reader threads
// wait for the matching number of bytes. The keep-alive case has one request under way at a time.
// Rig does the setup for all three and raises the global boStartReady while it lives.
constexpr int kGates = 8;
constexpr int kFramesPerGate = 2000;

class CountingSink : public IGateUserSink {
 public:
  void DoClientCertification(int, TGateUserInfo&, std::int32_t, std::string_view) override {}
  void ProcessUserMessage(TPlayObject*, const TDefaultMessage&, std::string_view, bool) override {
    // Relaxed order is enough, since only the total is read and no other data depends on it.
    n.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<long> n{0};
};

// Gives a connected socket, or -1 after closing the failed one. TCP_NODELAY lets small frames
// leave without waiting to be merged.
int Dial(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// send may take only part of the data, so the offset moves on by what was accepted. MSG_NOSIGNAL
// turns a closed peer into an error return, which ends the loop, instead of a SIGPIPE.
void SendAll(int fd, const std::string& s) {
  std::size_t off = 0;
  while (off < s.size()) {
    ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

// Counts bytes and throws them away. It returns early when the peer closes or recv fails.
void ReadBytes(int fd, std::size_t want) {
  std::vector<char> buf(1 << 16);
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) return;
    got += static_cast<std::size_t>(n);
  }
}

void WaitFor(const std::function<bool()>& f) {
  while (!f()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

struct Rig {
  CountingSink sink;
  TRunSocket table;
  // Declared after the table it refers to, so it is destroyed first.
  TGateListener listener{table};
  std::vector<int> fds;
  Rig() {
    boStartReady = true;
    table.SetUserSink(&sink);
    TGateListenOptions o;
    // Port 0 lets the system pick a free port, which listener.Port() then reports.
    o.nPort = 0;
    o.AllowAddrs = {"127.0.0.1"};
    listener.Open(o);
    for (int i = 0; i < kGates; ++i) {
      fds.push_back(Dial(listener.Port()));
      // Waiting for each slot before the next dial keeps fds[i] matched with slot i, which
      // SetGateUserList below relies on.
      WaitFor([&] { return table.UsedSlots() == i + 1; });
      // The explicit length 9 keeps the closing zero byte after the 8 address characters.
      SendAll(fds.back(), MakeGateFrame(GM_OPEN, 1, 0, 0, std::string("10.0.0.1\0", 9)));
      ReadBytes(fds.back(), sizeof(TMsgHeader));  // the user index
      // A made-up address such as 0x107 for gate 7, not an object. It must never be dereferenced;
      // CountingSink ignores it.
      table.SetGateUserList(i, 1, reinterpret_cast<TPlayObject*>(static_cast<std::uintptr_t>(0x100 + i)));
    }
  }
  ~Rig() {
    for (int fd : fds) ::close(fd);
    listener.Close();
    boStartReady = false;
  }
};

void BM_GateInboundFrames(benchmark::State& state) {
  Rig rig;
  TDefaultMessage dm{};
  dm.Ident = 3010;
  std::string body(sizeof dm, '\0');
  StoreHead(body.data(), dm);
  body += std::string(24, 'c');  // a typical short client message
  std::string batch;
  for (int i = 0; i < kFramesPerGate; ++i) batch += MakeGateFrame(GM_DATA, 1, 0, 1, body);
  long expected = 0;
  for (auto _ : state) {
    // The sink's counter is never reset, so the target grows too: 16,000 after the first
    // iteration, 32,000 after the second.
    expected += static_cast<long>(kGates) * kFramesPerGate;
    std::vector<std::thread> senders;
    for (int fd : rig.fds) senders.emplace_back([fd, &batch] { SendAll(fd, batch); });
    for (auto& t : senders) t.join();
    WaitFor([&] { return rig.sink.n.load() >= expected; });
  }
  state.SetItemsProcessed(expected);
  state.counters["frame_bytes"] = static_cast<double>(batch.size() / kFramesPerGate);
}
BENCHMARK(BM_GateInboundFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GateOutboundFrames(benchmark::State& state) {
  Rig rig;
  TDefaultMessage dm{};
  dm.Ident = 11;
  const std::string frame = MakeClientDataFrame(1, 0, dm, std::string(40, 'x'));
  long total = 0;
  for (auto _ : state) {
    std::vector<std::thread> readers;
    // Readers start before anything is queued, so the sockets are drained while the table fills.
    for (int fd : rig.fds) readers.emplace_back([fd, &frame] { ReadBytes(fd, frame.size() * kFramesPerGate); });
    for (int i = 0; i < kFramesPerGate; ++i)
      for (int g = 0; g < kGates; ++g) rig.table.AddGateBuffer(g, std::string(frame));
    for (auto& t : readers) t.join();
    total += static_cast<long>(kGates) * kFramesPerGate;
  }
  state.SetItemsProcessed(total);
}
BENCHMARK(BM_GateOutboundFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// One keep-alive from a quiet gate to its answer: the slot answers at its
// first idle tick after the frame came.
void BM_GateKeepAliveRoundTrip(benchmark::State& state) {
  Rig rig;
  const std::string ping = MakeGateFrame(GM_CHECKCLIENT, 0, 0, 0);
  const int fd = rig.fds.front();
  for (auto _ : state) {
    SendAll(fd, ping);
    ReadBytes(fd, sizeof(TMsgHeader));  // GM_CHECKSERVER, a bare head
  }
}
BENCHMARK(BM_GateKeepAliveRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace quarn
