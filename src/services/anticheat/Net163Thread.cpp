/*
 * Joins the pieces of each client's data in a ring of slots and uploads every set that is
 * completed. GetNet163Index hands out a slot, PostPiece queues a piece, and the worker's OnMsg
 * unpacks it for SendNet163Key, which checks it, appends it and takes the set out at the last
 * piece. m_mu guards the slots, the ring index and the remembered player. It is held while
 * UserIdOf runs, so that hook must not call back into a method that locks it; Upload and DropSlot
 * run without it.
 */
#include "services/anticheat/Net163Thread.h"

#include <algorithm>
#include <exception>

#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

T163Thread::T163Thread(THooks hooks) : TThreadPool(1, 1), m_hooks(std::move(hooks)) { SetThreadName("g_163Thread"); }

T163Thread::~T163Thread() { Stop(); }

void T163Thread::OnBegin() {
  std::lock_guard<std::mutex> g(m_mu);
  m_Net163List.clear();
  m_Net163Index = 0;
  m_nErrPlayArr = nullptr;
}

void T163Thread::OnEnd() { Clear163Key(); }

std::uint16_t T163Thread::GetNet163Index(const std::string& sHolderUserID) {
  std::lock_guard<std::mutex> g(m_mu);
  const std::uint16_t result = m_Net163Index;
  try {
    // The list grows by one slot a call until it is full, then slots are reused: the first 1000
    // calls give 0 to 999 and the next gives 0 again. If the index lies past the list, at() throws
    // and the caller gets kNoSlot.
    if (m_Net163List.size() < kSlots) m_Net163List.emplace_back();
    TSlot& s = m_Net163List.at(result);
    s.buf.clear();
    s.buf.shrink_to_fit();
    s.nHeld = 0;
    s.sHolder = sHolderUserID;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]T163Thread.GetNet163Index Error ", e);
    m_Net163Index = static_cast<std::uint16_t>((m_Net163Index + 1) % kSlots);
    return kNoSlot;
  }
  m_Net163Index = static_cast<std::uint16_t>((m_Net163Index + 1) % kSlots);
  return result;
}

void T163Thread::PostPiece(std::unique_ptr<TThreadMsg163> piece) {
  if (piece) PostMsg(TM_SENDNET163KET, 0, piece.release());
}

void T163Thread::OnMsg(std::uint32_t wParam, std::uint64_t, void* pParam) {
  if (wParam != TM_SENDNET163KET || !pParam) return;
  std::unique_ptr<TThreadMsg163> m(static_cast<TThreadMsg163*>(pParam));
  SendNet163Key(m->nPlayer, m->nIdx, m->nTotalLength, m->nEnd, m->nLstIndex, m->sParam);
}

void T163Thread::SendNet163Key(void* player, std::int32_t nIdx, std::int32_t nTotalLength, std::int32_t nEnd,
                               std::int32_t nLstIndex, const std::string& sPiece) {
  // Marks the last step reached, so that the error line of the outer catch shows where it failed.
  int nErrCode = 0;
  std::string sUser = "缺省";
  std::string upload;
  bool boUpload = false;
  bool boDropSlot = false;
  try {
    std::unique_lock<std::mutex> g(m_mu);
    // Piece numbers count from 1 and slot indexes from 0. m_nErrPlayArr is the player whose piece
    // last threw an exception; its pieces are ignored until another player takes its place or the
    // worker begins anew.
    if (player == m_nErrPlayArr || sPiece.empty() || nTotalLength < 1 || nTotalLength > kMaxTotal ||
        static_cast<std::size_t>(nTotalLength) < sPiece.size() || nIdx < 1 || nLstIndex < 0 ||
        static_cast<std::size_t>(nLstIndex) >= m_Net163List.size())
      return;
    nErrCode = 1;
    std::string sLive;
    if (!m_hooks.UserIdOf || !m_hooks.UserIdOf(player, sLive)) return;  // no longer valid: nobody to check
    sUser = sLive;
    TSlot& s = m_Net163List[static_cast<std::size_t>(nLstIndex)];
    // Only the player the slot was handed to fills it.
    if (s.sHolder != sLive) return;
    nErrCode = 2;
    if (s.buf.empty()) {
      // Without a buffer only the first piece may start a set; a later one belongs to a set that
      // was already dropped or finished. The buffer keeps the size announced here, whatever total
      // the later pieces name.
      if (nIdx > 1) return;
      s.buf.assign(static_cast<std::size_t>(nTotalLength), '\0');
      s.nHeld = 0;
      OutErrorLogF("申请内存 UserID:%s, 列表下标:%d, 前端消息序号:%d", sUser.c_str(), nLstIndex, nIdx);
    }
    nErrCode = 3;
    const std::size_t held = s.nHeld;
    nErrCode = 4;
    // A piece that would run past the buffer ends the whole set: with 90 of 100 bytes held, a
    // piece of 20 would reach 110.
    if (held + sPiece.size() > s.buf.size()) {
      OutErrorLogF("释放内存_长度异常 缓存长度:%zu, 拼接长度:%zu, 总长度:%d, BuffSize:%zu, 前端消息序号:%d, 列表下标:%d, UserID:%s",
                   held, sPiece.size(), nTotalLength, s.buf.size(), nIdx, nLstIndex, sUser.c_str());
      s.buf.clear();
      s.buf.shrink_to_fit();
      s.nHeld = 0;
      boDropSlot = true;
    } else {
      nErrCode = 5;
      std::copy(sPiece.begin(), sPiece.end(), s.buf.begin() + static_cast<std::ptrdiff_t>(held));
      s.nHeld = held + sPiece.size();
      if (nEnd == 1) {
        nErrCode = 6;
        // The set goes out at its announced size, not at nHeld, so bytes that no piece filled stay
        // zero.
        upload.assign(s.buf.data(), s.buf.size());
        s.buf.clear();
        s.buf.shrink_to_fit();
        s.nHeld = 0;
        boUpload = true;
        boDropSlot = true;
      }
    }
    g.unlock();
    // The upload runs without the lock: a log-on never waits on the network.
    if (boUpload) {
      nErrCode = 7;
      try {
        if (m_hooks.Upload && !m_hooks.Upload(upload)) OutErrorLog("[Exception]PostKey163 Error : not accepted");
      } catch (const std::exception& e) {
        OutErrorLog("[Exception]PostKey163 Error ", e);
      }
      nErrCode = 8;
      OutErrorLogF("释放内存 UserID:%s, 列表下标:%d, 前端消息序号:%d", sUser.c_str(), nLstIndex, nIdx);
    }
    // The player loses the slot after an oversized piece and after an upload, whether or not the
    // upload was accepted.
    if (boDropSlot && m_hooks.DropSlot) m_hooks.DropSlot(player);
  } catch (const std::exception& e) {
    {
      // Unwinding has already released the lock taken in the try block, so taking it again here
      // can't deadlock.
      std::lock_guard<std::mutex> g(m_mu);
      m_nErrPlayArr = player;
    }
    OutErrorLog(StrFormat("[Exception]T163Thread.SendNet163Key(nErrCode: %d) Error ", nErrCode), e);
  }
}

void T163Thread::Clear163Key() {
  std::lock_guard<std::mutex> g(m_mu);
  m_Net163List.clear();
  m_Net163List.shrink_to_fit();
}

std::size_t T163Thread::HeldSlots() const {
  std::lock_guard<std::mutex> g(m_mu);
  return static_cast<std::size_t>(
      std::count_if(m_Net163List.begin(), m_Net163List.end(), [](const TSlot& s) { return !s.buf.empty(); }));
}

std::size_t T163Thread::SlotCount() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_Net163List.size();
}

}  // namespace quarn
