#pragma once
// Fixed-room text fields of binary records: one length byte followed by room
// for N bytes of GBK text. The bytes are kept as they travel; the accessors
// hand out and take UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quarn {

// The longest prefix of GBK bytes of at most maxBytes that does not end
// inside a double-byte character.
std::string_view CutGbkBytes(std::string_view gbk, std::size_t maxBytes);

template <std::size_t N>
struct TShortText {
  static_assert(N > 0 && N <= 255, "a short text holds at most 255 bytes");
  static constexpr std::size_t kRoom = N;

  // No default member initialisers: the type stays trivial so records that
  // hold it may be cleared with memset; initialise with {}.
  std::uint8_t len;
  char data[N];

  // True when the length byte fits the room (a record read from outside
  // is checked with this before it is used).
  bool Valid() const {
    if constexpr (N >= 255)
      return true;
    else
      return len <= N;
  }
  // The GBK bytes (never more than the room).
  std::string_view Bytes() const { return {data, Valid() ? len : N}; }
  // The text as UTF-8.
  std::string Get() const;
  // Stores a UTF-8 text, cut to the room without splitting a character.
  void Set(std::string_view utf8);
  // Stores GBK bytes as they are, cut to the room on a character boundary.
  void SetBytes(std::string_view gbk) {
    std::string_view cut = CutGbkBytes(gbk, N);
    std::memcpy(data, cut.data(), cut.size());
    std::memset(data + cut.size(), 0, N - cut.size());
    len = static_cast<std::uint8_t>(cut.size());
  }
  void Clear() {
    len = 0;
    std::memset(data, 0, N);
  }
  bool Empty() const { return len == 0; }
};

std::string ShortTextToUtf8(std::string_view gbk);
std::string Utf8ToShortTextBytes(std::string_view utf8, std::size_t room);

// Stores utf8 in a room of `room` bytes when it is plain ASCII (its GBK
// bytes are then its own, one a character): the first `room` bytes, the rest
// of the room zero. False, nothing written, for any other text.
bool StoreAsciiShortText(std::string_view utf8, std::uint8_t& len, char* data, std::size_t room);

template <std::size_t N>
std::string TShortText<N>::Get() const {
  return ShortTextToUtf8(Bytes());
}
template <std::size_t N>
void TShortText<N>::Set(std::string_view utf8) {
  // Names and ids are mostly ASCII: stored without a conversion.
  if (StoreAsciiShortText(utf8, len, data, N)) return;
  SetBytes(Utf8ToShortTextBytes(utf8, N));
}

}  // namespace quarn
