#pragma once
// The gift codes' form helpers and the server's gift table.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>


namespace quarn {

// minimum + 0..extra characters, each a digit (half) or an ASCII letter.
std::string GetRandomCode(int nMin, int nExtra);
// Seconds from 1970-01-01 of the local wall clock read as UTC (no zone
// shift).
std::uint32_t GetTimeStampNow();

// The gift service's answer to a claim (UTF-8 JSON): "code", and
// "data"."type" (-1 when absent). boJson false: it is no JSON object.
struct TGiftAnswer {
  bool boJson = false;
  std::int64_t nCode = -1;
  std::int64_t nType = -1;
};
TGiftAnswer ParseGiftAnswer(std::string_view answer);

// One item of a gift type.
struct TGiftItem {
  std::int32_t nItemIdx = 0;
  std::string sItemName;  // at most 32 bytes
  std::int32_t nItemCount = 0;
};
struct TServerGiftData {
  std::int32_t nType = 0;
  std::vector<TGiftItem> ItemArr;
};

// The gift table the platform publishes: one entry per gift type, in the
// order first seen. Readers on any thread; a refill builds aside and swaps.
class TServerGiftList {
 public:
  void Clear();
  std::int32_t GetType(std::int32_t nType) const;
  void AddItem(std::int32_t nType, std::int32_t nItemIdx, std::string_view sName, std::int32_t nCount);
  std::int32_t GetTypeAndIndexIdx(std::int32_t nType, std::int32_t n) const;
  std::string GetTypeAndIndexName(std::int32_t nType, std::int32_t n) const;
  std::int32_t GetTypeAndIndexCount(std::int32_t nType, std::int32_t n) const;
  // Refills from the platform's answer (UTF-8 JSON). False (table kept)
  // when it is no JSON object or its "code" is not 200; code receives it,
  // and boJson (when given) whether the answer was a JSON object.
  bool LoadFromAnswer(std::string_view answer, std::int64_t& code, bool* boJson = nullptr);
  std::size_t Count() const;

 private:
  using TData = std::vector<TServerGiftData>;
  std::shared_ptr<const TData> Snapshot() const;
  const TServerGiftData* Find(const TData& d, std::int32_t nType, std::int32_t n) const;
  mutable std::mutex m_mu;
  std::shared_ptr<const TData> m_data = std::make_shared<const TData>();
};

}  // namespace quarn
