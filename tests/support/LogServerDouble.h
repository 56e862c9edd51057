#pragma once
// A log server double for the game-log link: listens on an ephemeral
// loopback port, reads the link's packets, checks their heads, inflates
// the compressed ones and keeps every packet and entry in arrival order.
// It never sends. It can stall (stop reading), close the connection from
// its side and refuse connects (stop listening; Listen takes the same
// port again).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn::test {

class LogServerDouble {
 public:
  LogServerDouble();
  ~LogServerDouble();
  LogServerDouble(const LogServerDouble&) = delete;
  LogServerDouble& operator=(const LogServerDouble&) = delete;

  int Port() const;

  struct TPacket {
    std::uint8_t Bz = 0;
    std::uint8_t Zlib = 0;
    std::int32_t Size = 0;
    std::string Wire;                  // the packet's bytes as received, head included
    std::string Text;                  // the batch text (inflated when compressed)
    std::vector<std::string> Entries;  // the batch's entries
    int Connection = 0;                // 1 for the first accepted connection, ...
  };
  std::vector<TPacket> Packets() const;
  // Every entry received, in order; keep-alives ("00010") left out unless asked.
  std::vector<std::string> Entries(bool withKeepAlive = false) const;
  std::size_t EntryCount(bool withKeepAlive = false) const;
  // The newest entry ("" before any); a test that sends a known last entry
  // waits for it and then checks everything before it.
  std::string LastEntry(bool withKeepAlive = false) const;
  std::size_t PacketCount() const;
  // Malformed packets and packets cut short by the end of a connection.
  std::vector<std::string> Faults() const;
  int Accepted() const;
  // Connections not yet ended (a connection closed from this side stays
  // open until the link has closed its end and all its bytes are read).
  int OpenConnections() const;

  void Stall();   // stops reading (the link's data piles up in the socket buffers)
  void Resume();  // reads again
  // Reads at most this many bytes a second (0: no limit); for benchmarks.
  void SetReadRate(std::size_t bytesPerSecond);
  // Ends the newest connection from this side the orderly way: no more bytes go to
  // the link, while everything the link has sent is still read until it
  // closes its end.
  void CloseClient();
  void DropClient();  // closes the newest connection at once, unread bytes and all
  void Refuse();  // stops listening: connects are refused
  void Listen();  // listens again on the same port

  // A counter that moves on every packet, fault and connection change.
  std::uint64_t Version() const;
  // Waits until the counter differs from `seen`, or at most `slice`.
  void WaitChange(std::uint64_t seen, std::chrono::milliseconds slice) const;

 private:
  struct TImpl;
  std::shared_ptr<TImpl> m;
};

}  // namespace quarn::test
