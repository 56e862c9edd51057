#pragma once
// The lease of a console form: one holder edits a form at a time. `open`
// while the lease is held is refused (409) with the holder and since when,
// unless the opener takes it over, which voids the old lease. A lease
// lapses kLapseMs after its last request (the page polls well within it);
// closing ends it; a voided lease is refused and changes nothing.
#include <cstdint>
#include <string>

#include "foundation/Clock.h"

namespace quarn {

class TFormLease {
 public:
  static constexpr Tick kLapseMs = 60'000;

  struct TOpen {
    int status = 200;        // 200, or 409 when held by another
    std::string lease;       // the new lease
    std::string holder;      // 409: who holds it, as an operator knows it (no port)
    Tick heldMs = 0;         // 409: for how long
    std::string voided;      // 200 after a take-over: the lease it voided
  };
  // `browser`: the opening page's browser ("" when unknown). The browser
  // that holds the lease takes it over without asking (a page opened again
  // or reloaded there).
  TOpen Open(const std::string& who, bool takeOver, Tick now, const std::string& browser = {});
  // True (and the lease's time renewed) when `lease` is the live lease.
  // Otherwise `why` says why not.
  bool Touch(const std::string& lease, Tick now, std::string* why = nullptr);
  // Ends the live lease when it is `lease`.
  bool End(const std::string& lease);
  // Voids the live lease (if any); its next request is told `why`.
  void Void(const std::string& why);
  bool Held(Tick now) const;
  const std::string& Holder() const { return m_holder; }

 private:
  std::string m_lease, m_holder, m_browser;
  Tick m_since = 0, m_last = 0;
  std::string m_voidedLease, m_voidedWhy;
  std::uint64_t m_serial = 0;
};

}  // namespace quarn
