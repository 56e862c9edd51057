#pragma once
// A gate as the server sees it: one TCP connection to the gate listener
// over loopback that sends TMsgHeader frames and reads the server's frames.
// Blocking sockets; every wait has a generous limit so a broken server
// fails the test instead of hanging it.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/wire/FrameHeaders.h"

namespace quarn::test {

// How long a read waits by default: generous, because the sanitizer builds
// on a loaded two-core machine can take seconds for a large frame.
inline constexpr int kGateDoubleWaitMs = 30000;

class GateDouble {
 public:
  GateDouble() = default;
  ~GateDouble();
  GateDouble(const GateDouble&) = delete;
  GateDouble& operator=(const GateDouble&) = delete;

  // Connects to 127.0.0.1:port, from bindAddr when given (e.g. "127.0.0.2").
  bool Connect(std::uint16_t port, const char* bindAddr = nullptr);
  void Close();
  bool Connected() const { return m_fd >= 0; }

  void SendRaw(std::string_view bytes);
  // A frame: header (code, socket, index, ident, user index, length) + body.
  static std::string Frame(std::uint16_t ident, std::int32_t nSocket, std::string_view body = {},
                           std::uint16_t wUserListIndex = 0, std::int32_t wGSocketIdx = 0);
  void SendFrame(std::uint16_t ident, std::int32_t nSocket, std::string_view body = {},
                 std::uint16_t wUserListIndex = 0, std::int32_t wGSocketIdx = 0) {
    SendRaw(Frame(ident, nSocket, body, wUserListIndex, wGSocketIdx));
  }
  // A client data frame body: the 36-byte head and the rest.
  static std::string DataBody(const TDefaultMessage& head, std::string_view rest = {});

  // Reads the next frame from the server; false when the connection ended
  // or nothing came within waitMs.
  bool ReadFrame(TMsgHeader& head, std::string& body, int waitMs = kGateDoubleWaitMs);
  // The next frame when it has fully arrived, without waiting: false when
  // it has not (yet), or when the connection ended (see Ended).
  bool ReadFrameNow(TMsgHeader& head, std::string& body);
  bool Ended() const { return m_eof || m_fd < 0; }
  // The socket, for a caller that waits on several gates at once.
  int Fd() const { return m_fd; }
  // Reads frames until one of the kind comes (others are dropped).
  bool ReadFrameOf(std::uint16_t ident, TMsgHeader& head, std::string& body, int waitMs = kGateDoubleWaitMs);
  // True when the server closes the connection within waitMs (pending
  // frames are read and dropped).
  bool WaitClosed(int waitMs = kGateDoubleWaitMs);

 private:
  bool Fill(std::size_t need, int waitMs);
  // Appends what one read returns; false at the end of the connection or
  // when nothing was there (`wait` false).
  bool ReadSome(bool wait);
  // Takes a whole frame from the bytes read so far.
  bool TakeFrame(TMsgHeader& head, std::string& body);
  std::size_t Buffered() const { return m_in.size() - m_off; }
  int m_fd = -1;
  // Bytes read and not yet taken start at m_off: a burst of small frames
  // costs no move of the rest per frame.
  std::string m_in;
  std::size_t m_off = 0;
  bool m_eof = false;
};

}  // namespace quarn::test
