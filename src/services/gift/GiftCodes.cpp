/*
 * Reads the gift service's JSON answers and keeps the gift table they deliver, with a generator of
 * random codes beside them. The table is an immutable snapshot behind a shared pointer: writers
 * build a new one and exchange the pointer under m_mu, while a reader takes a copy of the pointer
 * and then works without the lock. A load fills a separate list first and publishes it only when
 * complete, so an answer that is refused leaves the table as it was.
 */
#include "services/gift/GiftCodes.h"

#include <nlohmann/json.hpp>
#include <random>

#include "foundation/Locks.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"

namespace quarn {

namespace {

constexpr std::size_t kGiftCodesNameBytes = 32;
constexpr std::int64_t kGiftCodesAnswerOk = 200;

// One generator per thread, seeded at that thread's first call, so callers need no lock.
std::mt19937& GiftCodesRng() {
  thread_local std::mt19937 rng{std::random_device{}()};
  return rng;
}

// Takes the text only when stol consumes it to the end: "12" gives 12, while "12x", an empty text
// or one out of long's range gives the fallback.
std::int32_t GiftCodesInt(std::string_view s, std::int32_t fallback) {
  try {
    std::size_t used = 0;
    const std::string t(s);
    const long v = std::stol(t, &used);
    return used == t.size() ? static_cast<std::int32_t>(v) : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

// Accepts a number sent as an integer or as a string. Unlike GiftCodesInt it lets trailing text
// pass ("200 ok" gives 200); null, fractions and other kinds give the fallback.
std::int64_t GiftCodesJsonInt(const nlohmann::json& v, std::int64_t fallback) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return fallback;
}

}  // namespace

std::string GetRandomCode(int nMin, int nExtra) {
  std::mt19937& rng = GiftCodesRng();
  // Both ends are included: 6 and 4 give 6 to 10 characters. The test keeps a negative nExtra from
  // the distribution, which needs its lower bound not above its upper.
  const int len = nMin + (nExtra > 0 ? std::uniform_int_distribution<int>(0, nExtra)(rng) : 0);
  std::string s;
  std::uniform_int_distribution<int> pick(0, 299);
  for (int i = 0; i < len; ++i) {
    const int r = pick(rng);
    // Half of the draws give a digit, a quarter each an upper or lower case letter: 37 gives '7',
    // 176 gives 'A', 226 gives 'b'.
    if (r < 150)
      s += static_cast<char>('0' + r % 10);
    else if (r < 225)
      s += static_cast<char>('A' + (r - 150) % 26);
    else
      s += static_cast<char>('a' + (r - 225) % 26);
  }
  return s;
}

std::uint32_t GetTimeStampNow() { return static_cast<std::uint32_t>(TTimeSec::Now()); }

TGiftAnswer ParseGiftAnswer(std::string_view answer) {
  TGiftAnswer a;
  const nlohmann::json j = nlohmann::json::parse(answer, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return a;
  a.boJson = true;
  a.nCode = GiftCodesJsonInt(j.value("code", nlohmann::json()), -1);
  const auto data = j.find("data");
  // A missing or non-object "data" leaves nType at its default; an object without a usable "type"
  // sets -1.
  if (data != j.end() && data->is_object()) a.nType = GiftCodesJsonInt(data->value("type", nlohmann::json()), -1);
  return a;
}

// ---- TServerGiftList ----

std::shared_ptr<const TServerGiftList::TData> TServerGiftList::Snapshot() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_data;
}

void TServerGiftList::Clear() {
  auto empty = std::make_shared<const TData>();
  std::lock_guard<std::mutex> g(m_mu);
  m_data = std::move(empty);
}

std::size_t TServerGiftList::Count() const { return Snapshot()->size(); }

// Returns the position of the type's entry in the current snapshot, not the type; a later change
// of the table can make it stale.
std::int32_t TServerGiftList::GetType(std::int32_t nType) const {
  const auto d = Snapshot();
  for (std::size_t i = 0; i < d->size(); ++i)
    if ((*d)[i].nType == nType) return static_cast<std::int32_t>(i);
  return -1;
}

void TServerGiftList::AddItem(std::int32_t nType, std::int32_t nItemIdx, std::string_view sName,
                              std::int32_t nCount) {
  // Held from the copy to the exchange, so that two concurrent adds cannot each start from the
  // same list and lose one item.
  std::lock_guard<std::mutex> g(m_mu);
  auto next = std::make_shared<TData>(*m_data);
  TServerGiftData* entry = nullptr;
  for (TServerGiftData& e : *next)
    if (e.nType == nType) entry = &e;
  if (!entry) {
    next->push_back(TServerGiftData{nType, {}});
    entry = &next->back();
  }
  entry->ItemArr.push_back(TGiftItem{nItemIdx, std::string(CutGbk(sName, kGiftCodesNameBytes)), nCount});
  m_data = std::move(next);
}

// A non-null result means n is a valid index into ItemArr, which the getters below rely on. It
// points into d, so the caller must hold the snapshot while using it.
const TServerGiftData* TServerGiftList::Find(const TData& d, std::int32_t nType, std::int32_t n) const {
  if (nType < 0 || n < 0) return nullptr;
  for (const TServerGiftData& e : d)
    if (e.nType == nType) return static_cast<std::size_t>(n) < e.ItemArr.size() ? &e : nullptr;
  return nullptr;
}

std::int32_t TServerGiftList::GetTypeAndIndexIdx(std::int32_t nType, std::int32_t n) const {
  const auto d = Snapshot();
  const TServerGiftData* e = Find(*d, nType, n);
  return e ? e->ItemArr[static_cast<std::size_t>(n)].nItemIdx : -1;
}

std::string TServerGiftList::GetTypeAndIndexName(std::int32_t nType, std::int32_t n) const {
  const auto d = Snapshot();
  const TServerGiftData* e = Find(*d, nType, n);
  return e ? e->ItemArr[static_cast<std::size_t>(n)].sItemName : std::string();
}

std::int32_t TServerGiftList::GetTypeAndIndexCount(std::int32_t nType, std::int32_t n) const {
  const auto d = Snapshot();
  const TServerGiftData* e = Find(*d, nType, n);
  return e ? e->ItemArr[static_cast<std::size_t>(n)].nItemCount : -1;
}

bool TServerGiftList::LoadFromAnswer(std::string_view answer, std::int64_t& code, bool* boJson) {
  code = -1;
  if (boJson) *boJson = false;
  const nlohmann::json j = nlohmann::json::parse(answer, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  if (boJson) *boJson = true;
  code = GiftCodesJsonInt(j.value("code", nlohmann::json()), -1);
  if (code != kGiftCodesAnswerOk) return false;
  // Built aside, then swapped in whole.
  TServerGiftList fresh;
  const auto data = j.find("data");
  if (data != j.end() && data->is_array()) {
    for (const nlohmann::json& el : *data) {
      if (!el.is_object()) continue;
      const std::int32_t nType = static_cast<std::int32_t>(GiftCodesJsonInt(el.value("type", nlohmann::json()), 0));
      const auto reward = el.find("reward");
      if (reward == el.end() || !reward->is_string()) continue;
      const std::string text = reward->get<std::string>();
      std::size_t pos = 0;
      // Items are separated by '&', their fields by '#': "5#Ring#3&7#Cap" adds item 5 "Ring" three
      // times and item 7 "Cap" once. Empty pieces are skipped. The last piece sets amp to the
      // text's size, so pos passes it and the loop ends.
      while (pos <= text.size()) {
        std::size_t amp = text.find('&', pos);
        if (amp == std::string::npos) amp = text.size();
        const std::string_view item(text.data() + pos, amp - pos);
        if (!item.empty()) {
          const std::size_t h1 = item.find('#');
          const std::string_view sIdx = item.substr(0, h1);
          std::string_view sName, sCount;
          if (h1 != std::string_view::npos) {
            const std::string_view rest = item.substr(h1 + 1);
            const std::size_t h2 = rest.find('#');
            sName = rest.substr(0, h2);
            if (h2 != std::string_view::npos) sCount = rest.substr(h2 + 1);
          }
          // A missing or unreadable count becomes 1, an unreadable index 0.
          fresh.AddItem(nType, GiftCodesInt(sIdx, 0), sName, sCount.empty() ? 1 : GiftCodesInt(sCount, 1));
        }
        pos = amp + 1;
      }
    }
  }
  // A code of 200 without a "data" array also gets here and replaces the table with an empty one.
  auto next = fresh.Snapshot();
  std::lock_guard<std::mutex> g(m_mu);
  m_data = std::move(next);
  return true;
}

}  // namespace quarn
