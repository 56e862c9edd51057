#pragma once
// TDataCache: a byte buffer that collects bytes at its end and grows on
// demand (by exactly what is needed, or with 4,096 spare bytes in FastMem
// mode). The capacity always keeps one byte beyond the data. Appending bytes
// that come from the buffer itself is safe, so an unscanned rest can be moved
// to the front with Clear() followed by SetData(rest, n).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quarn {

struct TDataCache {
  // A value of the tagged writer: tag 0 (i32), 1 (i64) or 2 (text, UTF-8
  // inside the process).
  using TValue = std::variant<std::int32_t, std::int64_t, std::string>;
  static constexpr std::int32_t kMaxSize = 256 * 1024 * 1024;  // refuses to grow beyond

  std::vector<std::uint8_t> Data;  // its size is the capacity
  std::int32_t curLen = 0;
  bool FastMem = false;

  void Init(std::int32_t nSize, bool bFastMem);
  void Clear() { curLen = 0; }
  // Appends len bytes; nothing for len <= 0. Returns false (logged) when
  // the buffer would pass kMaxSize.
  bool SetData(const void* Src, std::int32_t len);
  bool SetData(const std::vector<std::uint8_t>& Src);
  // GBK (or any) byte string; with WritreLen its length goes first as i32.
  bool SetData(std::string_view Src, bool WritreLen);
  // The tagged writer: each value as tag byte and data; texts as i32 length
  // and bytes, UTF-8 with ToUtf8, else converted to GBK.
  bool SetData(const std::vector<TValue>& values, bool ToUtf8);

  std::vector<std::uint8_t> ToBytes() const { return {Data.begin(), Data.begin() + curLen}; }
  std::string ToString() const { return {reinterpret_cast<const char*>(Data.data()), static_cast<std::size_t>(curLen)}; }
  // Address of byte nStartIdx when nStartIdx + nLen <= curLen, else nullptr.
  std::uint8_t* ToPointer(std::uint32_t nStartIdx, std::uint32_t nLen) {
    std::uint64_t end = static_cast<std::uint64_t>(nStartIdx) + nLen;
    return end <= static_cast<std::uint64_t>(curLen) ? Data.data() + nStartIdx : nullptr;
  }
  std::int32_t Capacity() const { return static_cast<std::int32_t>(Data.size()); }
};

}  // namespace quarn
