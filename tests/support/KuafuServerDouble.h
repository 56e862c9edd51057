#pragma once
// A cross-server double: the cross server's end of one home server's link.
// It listens on an ephemeral loopback port, reads the link's frames (a
// 20-byte TMsgHeader and a body of a 36-byte TDefaultMessage and a text),
// hands every system frame to a handler on its own thread and sends system
// frames back. KuafuHomeLink is the home server's end for tests: it sends
// system frames and hands back what arrives as head + text, the form the
// home server's link passes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/wire/FrameHeaders.h"

namespace quarn::test {

// One system frame: a head and its text, in the form TMsgHeader body.
std::string MakeSysFrame(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::int32_t nTag,
                         std::int32_t nSeries, std::string_view sMsg);

class KuafuServerDouble {
 public:
  // (head, text behind it) of every system frame, on the double's thread.
  using Handler = std::function<void(const TDefaultMessage& head, std::string_view body)>;
  explicit KuafuServerDouble(Handler h);
  ~KuafuServerDouble();
  int Port() const;
  void SendSys(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::int32_t nTag,
               std::int32_t nSeries, std::string_view sMsg);
  int FramesRefused() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m;
};

// A link frame as it stands on the wire: header fields as given (nLength
// too, which may disagree with the body on purpose) and the body bytes.
std::string MakeKuafuFrame(std::uint16_t wIdent, std::int32_t nSocket, std::int32_t wGSocketIdx,
                           std::uint16_t wUserListIndex, std::int32_t nLength, std::string_view body);

// The cross server's end of a home server's link, frame by frame: listens
// on an ephemeral loopback port, serves one connection at a time, keeps
// every frame the home server sends whole (header and body) and sends back
// whatever bytes the test gives it.
class KuafuCrossDouble {
 public:
  KuafuCrossDouble();
  ~KuafuCrossDouble();
  int Port() const;
  // The next frame from the home server (header and body), or nothing
  // after limitMs (only a guard against a hang).
  std::optional<std::string> NextFrame(int limitMs = 30000);
  // The next frame of that ident; frames of other idents before it are
  // dropped (the keep-alive comes at its own pace).
  std::optional<std::string> NextFrameOf(std::uint16_t wIdent, int limitMs = 30000);
  // Waits until n connections have been accepted in all.
  bool AwaitAccepts(int n, int limitMs = 30000);
  // Waits until the home server closed the connection in service.
  bool AwaitClosed(int limitMs = 30000);
  int Accepts() const;
  // Sends bytes as they are on the connection in service.
  void Send(std::string_view bytes);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m;
};

class KuafuHomeLink {
 public:
  explicit KuafuHomeLink(int port);
  ~KuafuHomeLink();
  bool Connected() const;
  void SendSys(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::int32_t nTag,
               std::int32_t nSeries, std::string_view sMsg);
  // Sends raw bytes as they are.
  void SendRaw(std::string_view bytes);
  // The next system frame's head and text (zero-terminated), or nothing
  // after limitMs (only a guard against a hang).
  std::optional<std::string> NextSys(int limitMs = 30000);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m;
};

}  // namespace quarn::test
