#pragma once
// The announced drops that chat links can show (`G_ChatDropItem`): the last
// 100 announced map items, by map item number, each kept as the item was
// when it dropped (its binary form in the client's 6-bit coding). A client
// that clicks a link asks with the number as text and gets the stored item
// back as SM_GETCHATITEM; an unknown number gets no answer.
//
// Threads: any world thread adds, any world thread asks; the list and its
// index share one lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarn {

class TUserItem;

struct TChatItem {
  std::uint64_t ID = 0;
  std::uint64_t CreateSec = 0;  // tick at which it was remembered
  std::string Item;             // coded binary form
};

class TChatDropItemMgr {
 public:
  static constexpr std::int32_t kMaxChatItems = 100;  // FMaxCnt

  // Remembers an announced item under its map item number. A full list
  // first loses its oldest entry, even when the number is already there.
  void AddChatItem(const TUserItem& item, std::int64_t nMapItemId, std::uint64_t tick);
  // The same with the item's coded form already made.
  void AddCodedItem(std::string coded, std::int64_t nMapItemId, std::uint64_t tick);
  // The stored item of the number text, or nothing.
  std::optional<std::string> ClientGetChatItem(std::string_view sNumber) const;
  std::size_t Count() const;
  void Execute() {}

 private:
  mutable std::mutex m_mu;
  std::deque<TChatItem> m_ItemList;  // newest first
  std::unordered_map<std::string, const TChatItem*> m_ItemHash;
  std::int32_t FMaxCnt = kMaxChatItems;
};

// The process's manager (nullptr outside the service's life).
TChatDropItemMgr* ChatDropItemMgr();
void SetChatDropItemMgr(TChatDropItemMgr* m);

}  // namespace quarn
