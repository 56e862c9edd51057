#pragma once
// A zone-interconnect key-store double: listens on an ephemeral loopback
// port, serves one connection at a time, splits the link's frames (a
// 56-byte TQMsgHeader and its body), keeps every frame in arrival order and
// sends back whatever bytes the test gives it. It can cut the connection
// from its side, and, when asked, answers as a key store: writes are kept
// and acknowledged, reads are answered from what was kept, the count is
// answered with the number of keys.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/wire/FrameHeaders.h"

namespace quarn::test {

struct TongDoubleFrame {
  TQMsgHeader head;
  std::string body;
  int connection = 0;  // 1 for the first accepted connection, ...
};

// A frame as it stands on the wire: the header as given (nLength too, which
// may disagree with the body on purpose) and the body bytes.
std::string MakeTongDoubleFrame(const TQMsgHeader& head, std::string_view body);

// The store's records, packed or plain, as the double builds them (GBK
// texts as given): an 8,316-byte variable record and a 312-byte write
// acknowledgement.
std::string TongDoubleVarRecord(std::string_view key, std::string_view userId, std::string_view account,
                                std::string_view value, std::int32_t nIndex, std::uint8_t nType,
                                std::optional<std::int32_t> nLenOverride = std::nullopt);
std::string TongDoubleAck(std::string_view key, std::string_view userId, std::string_view account,
                          std::int32_t nIndex, std::uint8_t nType);
// The zlib stream of bytes / the bytes of a zlib stream (empty on failure).
std::string TongDoublePack(std::string_view plain);
std::string TongDoubleUnpack(std::string_view packed);

class TongStoreDouble {
 public:
  TongStoreDouble();
  ~TongStoreDouble();
  TongStoreDouble(const TongStoreDouble&) = delete;
  TongStoreDouble& operator=(const TongStoreDouble&) = delete;

  int Port() const;
  // The next frame from the client, or nothing after limitMs (only a guard
  // against a hang).
  std::optional<TongDoubleFrame> NextFrame(int limitMs = 30000);
  // The next frame of that ident; frames of other idents before it are
  // dropped (the keep-alive comes at its own pace).
  std::optional<TongDoubleFrame> NextFrameOf(std::uint16_t wIdent, int limitMs = 30000);
  // Sends bytes as they are on the connection in service.
  void Send(std::string_view bytes);
  // Closes the connection in service from this side.
  void Cut();
  bool AwaitAccepts(int n, int limitMs = 30000);
  // Waits until the connection in service has ended.
  bool AwaitClosed(int limitMs = 30000);
  int Accepts() const;
  // Answers as a key store (see above).
  void AnswerAsStore(bool on);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m;
};

}  // namespace quarn::test
