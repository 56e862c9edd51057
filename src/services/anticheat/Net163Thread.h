#pragma once
// g_163Thread: joins the anti-cheat data a client sends in pieces (2002),
// one partial set per slot, and uploads each whole set. A player gets a
// slot at log-on (GetNet163Index, on its map thread); slots go out in turn
// and the slot handed out anew drops any unfinished data in it. Memory is
// bounded: kSlots slots of at most kMaxTotal bytes each.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ThreadPool.h"
#include "foundation/records/WebPostRecords.h"

namespace quarn {

class T163Thread final : public TThreadPool {
 public:
  static constexpr std::size_t kSlots = 1000;
  static constexpr std::int32_t kMaxTotal = 100'000;
  // A player's m_Net163Index without a slot.
  static constexpr std::uint16_t kNoSlot = 10000;

  struct THooks {
    // The live player's user id; false when the object is no longer valid.
    std::function<bool(void* player, std::string& sUserID)> UserIdOf;
    // Sets a live player's slot (m_Net163Index) to kNoSlot.
    std::function<void(void* player)> DropSlot;
    // Uploads one whole set (THttpEx::PostKey163); false on failure.
    std::function<bool(const std::string& sData)> Upload;
  };
  explicit T163Thread(THooks hooks);
  ~T163Thread() override;

  // The log-on's slot for a player (any thread), or kNoSlot. The slot
  // keeps the holder's user id: pieces of any other player are ignored.
  std::uint16_t GetNet163Index(const std::string& sHolderUserID);
  // Posts one piece (the worker owns it from here on).
  void PostPiece(std::unique_ptr<TThreadMsg163> piece);
  // One piece, on the calling thread (the worker's OnMsg; tests).
  void SendNet163Key(void* player, std::int32_t nIdx, std::int32_t nTotalLength, std::int32_t nEnd,
                     std::int32_t nLstIndex, const std::string& sPiece);
  // Frees every buffer and the slot list.
  void Clear163Key();
  // Slots that hold partial data now (tests, the console).
  std::size_t HeldSlots() const;
  std::size_t SlotCount() const;

 protected:
  void OnBegin() override;
  void OnEnd() override;
  void OnMsg(std::uint32_t wParam, std::uint64_t lParam, void* pParam) override;
  // It works only on its messages: no idle tick.
  std::int64_t RunDueIn() override { return kNoRunDue; }

 private:
  struct TSlot {
    std::vector<char> buf;  // empty: no data
    std::size_t nHeld = 0;  // bytes joined so far
    std::string sHolder;    // the user id of the player it was handed to
  };
  THooks m_hooks;
  mutable std::mutex m_mu;
  std::vector<TSlot> m_Net163List;
  std::uint16_t m_Net163Index = 0;
  void* m_nErrPlayArr = nullptr;
};

}  // namespace quarn
