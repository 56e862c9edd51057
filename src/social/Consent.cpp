/*
 * Keeps a list of who asked whom, guarded by one mutex. Record, Take and Has first drop expired
 * entries, so no lookup meets one and no timer is needed. The direction counts: a request from A
 * to B does not match one from B to A.
 */
#include "social/Consent.h"

#include <algorithm>

namespace quarn {

// The caller must hold m_mu, as it is not locked here. An entry exactly 60000 ms old still counts;
// at 60001 ms it goes.
void TSocialConsent::DropOld(Tick now) const {
  m_list.erase(std::remove_if(m_list.begin(), m_list.end(),
                              [now](const TEntry& e) { return TickSince(now, e.tick) > kSocialConsentMs; }),
               m_list.end());
}

void TSocialConsent::Record(TConsentKind kind, const std::string& from, const std::string& to, Tick now) {
  std::lock_guard<std::mutex> g(m_mu);
  DropOld(now);
  for (TEntry& e : m_list)
    if (e.kind == kind && e.from == from && e.to == to) {
      e.tick = now;
      return;
    }
  m_list.push_back({kind, from, to, now});
}

bool TSocialConsent::Take(TConsentKind kind, const std::string& from, const std::string& to, Tick now) {
  std::lock_guard<std::mutex> g(m_mu);
  DropOld(now);
  for (auto it = m_list.begin(); it != m_list.end(); ++it)
    if (it->kind == kind && it->from == from && it->to == to) {
      m_list.erase(it);
      return true;
    }
  return false;
}

bool TSocialConsent::Has(TConsentKind kind, const std::string& from, const std::string& to, Tick now) const {
  std::lock_guard<std::mutex> g(m_mu);
  DropOld(now);
  return std::any_of(m_list.begin(), m_list.end(),
                     [&](const TEntry& e) { return e.kind == kind && e.from == from && e.to == to; });
}

void TSocialConsent::Clear() {
  std::lock_guard<std::mutex> g(m_mu);
  m_list.clear();
}

TSocialConsent& SocialConsent() {
  static TSocialConsent consent;
  return consent;
}

}  // namespace quarn
