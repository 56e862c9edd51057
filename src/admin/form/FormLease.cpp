/*
 * Grants one live lease at a time and remembers the last one voided. Open either refuses or
 * replaces the lease, Touch renews it, and End and Void clear it. Lapsing needs no timer: Held
 * compares the last request's time with the caller's clock, so a lapsed id stays in m_lease until
 * the next Open, End or Void.
 */
#include "admin/form/FormLease.h"

#include <random>

#include "foundation/Log.h"

namespace quarn {

namespace {
std::string FormLeaseNewId(std::uint64_t serial) {
  static std::mt19937_64 rng{std::random_device{}()};
  return StrFormat("%llx-%016llx", static_cast<unsigned long long>(serial), static_cast<unsigned long long>(rng()));
}
// The asker as an operator knows it: the user and the address, without the
// connection's port, which changes with every request.
std::string FormLeaseHolderName(const std::string& who) {
  // "anna host:5012" gives "anna host". A text with no colon, nothing after it, or a non-digit
  // there is returned whole.
  const std::size_t colon = who.rfind(':');
  if (colon == std::string::npos || colon + 1 == who.size()) return who;
  for (std::size_t i = colon + 1; i < who.size(); ++i)
    if (who[i] < '0' || who[i] > '9') return who;
  return who.substr(0, colon);
}
}  // namespace

bool TFormLease::Held(Tick now) const { return !m_lease.empty() && TickSince(now, m_last) < kLapseMs; }

TFormLease::TOpen TFormLease::Open(const std::string& who, bool takeOver, Tick now, const std::string& browser) {
  TOpen r;
  const bool sameBrowser = !browser.empty() && browser == m_browser;
  if (Held(now) && !takeOver && !sameBrowser) {
    r.status = 409;
    r.holder = FormLeaseHolderName(m_holder);
    r.heldMs = TickSince(now, m_since);
    return r;
  }
  if (!m_lease.empty()) {
    // The old id and the reason must be saved before m_lease is overwritten, since Touch looks
    // here to tell the old page why it was refused.
    m_voidedLease = m_lease;
    m_voidedWhy = Held(now) ? "已被 " + FormLeaseHolderName(who) + (sameBrowser ? " (同一浏览器)" : "") + " 接管"
                            : "超过 60 秒没有请求, 已过期 (lapsed)";
    if (Held(now)) r.voided = m_lease;
  }
  m_lease = FormLeaseNewId(++m_serial);
  m_holder = who;
  m_browser = browser;
  m_since = m_last = now;
  r.lease = m_lease;
  return r;
}

bool TFormLease::Touch(const std::string& lease, Tick now, std::string* why) {
  if (!lease.empty() && lease == m_lease) {
    if (Held(now)) {
      m_last = now;
      return true;
    }
    if (why) *why = "超过 60 秒没有请求, 已过期 (lapsed)";
    return false;
  }
  if (why) *why = !lease.empty() && lease == m_voidedLease ? m_voidedWhy + ", 请重新打开" : "此窗口未打开或已关闭, 请重新打开";
  return false;
}

bool TFormLease::End(const std::string& lease) {
  if (lease.empty() || lease != m_lease) return false;
  // A lease closed by its own holder leaves no reason behind, so a later Touch with it gets the
  // general answer.
  m_voidedLease.clear();
  m_lease.clear();
  m_holder.clear();
  m_browser.clear();
  return true;
}

void TFormLease::Void(const std::string& why) {
  if (m_lease.empty()) return;
  m_voidedLease = m_lease;
  m_voidedWhy = why;
  m_lease.clear();
  m_holder.clear();
  m_browser.clear();
}

}  // namespace quarn
