#include "foundation/globals/DelayFree.h"

#include <exception>

#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace quarn {
namespace {

void RunRelease(TFreeObject& e) {
  try {
    if (e.proc) e.proc(e.mObject);
  } catch (const std::exception& ex) {
    OutErrorLog("FreeDelayObject: release failed, entry dropped.", ex);
  } catch (...) {
    OutErrorLog("FreeDelayObject: release failed (unknown exception), entry dropped.");
  }
}

std::mutex g_listMu;
std::shared_ptr<TDelayFreeList> g_list;

}  // namespace

TDelayFreeList::~TDelayFreeList() { FreeDue(true); }

void TDelayFreeList::Add(void* mObject, TFreeProc proc, int nTimes) {
  if (nTimes < 0) nTimes = 0;
  TFreeObject e;
  e.mObject = mObject;
  e.nTick = GetTickCount64() + static_cast<std::uint64_t>(nTimes) * 1000u;
  e.proc = std::move(proc);
  std::lock_guard<std::mutex> g(m_mu);
  m_list.push_back(std::move(e));
}

std::size_t TDelayFreeList::FreeDue(bool bAll) {
  std::vector<TFreeObject> due;
  {
    std::lock_guard<std::mutex> g(m_mu);
    const std::uint64_t now = GetTickCount64();
    // Walk from the last entry to the first; keep the order of those that stay.
    std::vector<TFreeObject> keep;
    keep.reserve(m_list.size());
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it) {
      if (bAll || it->nTick < now)
        due.push_back(std::move(*it));
      else
        keep.push_back(std::move(*it));
    }
    m_list.assign(std::make_move_iterator(keep.rbegin()), std::make_move_iterator(keep.rend()));
  }
  for (TFreeObject& e : due) RunRelease(e);
  return due.size();
}

std::size_t TDelayFreeList::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_list.size();
}

void CreateDelayFreeList() {
  std::lock_guard<std::mutex> g(g_listMu);
  if (!g_list) g_list = std::make_shared<TDelayFreeList>();
}

void DestroyDelayFreeList() {
  std::shared_ptr<TDelayFreeList> old;
  {
    std::lock_guard<std::mutex> g(g_listMu);
    old = std::move(g_list);
  }
  if (old) {
    // A release procedure may still queue; those go straight through now.
    while (old->FreeDue(true) > 0) {
    }
  }
}

TDelayFreeList* DelayFreeList() {
  std::lock_guard<std::mutex> g(g_listMu);
  return g_list.get();
}

void AddDelayFreeObject(void* mObject, TFreeProc proc, int nTimes) {
  {
    std::lock_guard<std::mutex> g(g_listMu);
    if (g_list) {
      g_list->Add(mObject, std::move(proc), nTimes);
      return;
    }
  }
  TFreeObject e{mObject, 0, std::move(proc)};
  RunRelease(e);
}

std::size_t FreeDelayObject(bool bAll) {
  std::shared_ptr<TDelayFreeList> list;
  {
    std::lock_guard<std::mutex> g(g_listMu);
    list = g_list;
  }
  return list ? list->FreeDue(bAll) : 0;
}

}  // namespace quarn
