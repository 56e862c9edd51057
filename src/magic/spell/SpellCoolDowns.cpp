/*
 * Routes callers to one cool-down store: the installed object if there is one, otherwise a table
 * in memory. The table holds two independent lists per user id in one map behind one mutex. The
 * lock covers a single call, so a caller that reads a list, edits it and writes it back must
 * itself keep others from writing that id in between.
 */
#include "magic/spell/SpellCoolDowns.h"

#include <atomic>
#include <map>
#include <mutex>

namespace quarn {

namespace {

// Every account has an entry; entries are never removed.
class TSpellCDTable final : public ISpellCoolDowns {
 public:
  // True even for an id that was never written; its lists then read as empty.
  bool HasEntry(const std::string& sUserID) override { return !sUserID.empty(); }
  std::vector<TRingCDStru> GetRingCD(const std::string& sUserID) override {
    std::lock_guard g(m_Lock);
    auto it = m_Entries.find(sUserID);
    return it == m_Entries.end() ? std::vector<TRingCDStru>{} : it->second.RingCDStru;
  }
  void SetRingCD(const std::string& sUserID, std::vector<TRingCDStru> list) override {
    if (sUserID.empty()) return;
    std::lock_guard g(m_Lock);
    m_Entries[sUserID].RingCDStru = std::move(list);
  }
  std::vector<TCDStru> GetCD(const std::string& sUserID) override {
    std::lock_guard g(m_Lock);
    auto it = m_Entries.find(sUserID);
    return it == m_Entries.end() ? std::vector<TCDStru>{} : it->second.CDStru;
  }
  void SetCD(const std::string& sUserID, std::vector<TCDStru> list) override {
    if (sUserID.empty()) return;
    std::lock_guard g(m_Lock);
    // Creates the entry on first use and leaves the ring list as it was.
    m_Entries[sUserID].CDStru = std::move(list);
  }

 private:
  struct TEntry {
    std::vector<TRingCDStru> RingCDStru;
    std::vector<TCDStru> CDStru;
  };
  std::mutex m_Lock;
  std::map<std::string, TEntry, std::less<>> m_Entries;
};

TSpellCDTable& BuiltInTable() {
  static TSpellCDTable table;
  return table;
}

std::atomic<ISpellCoolDowns*> g_Store{nullptr};

}  // namespace

ISpellCoolDowns& SpellCoolDowns() {
  // Acquire pairs with the setter's release, so a thread that sees the pointer also sees the
  // object built.
  ISpellCoolDowns* s = g_Store.load(std::memory_order_acquire);
  return s ? *s : BuiltInTable();
}

void SetSpellCoolDowns(ISpellCoolDowns* store) { g_Store.store(store, std::memory_order_release); }

}  // namespace quarn
