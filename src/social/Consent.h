#pragma once
// Consent records: an invitation to a group, a join request and a trade
// request are kept for 60 s as (who asked, who was asked). Accepting an
// invitation, the owner's adding of a requester and accepting a trade in
// request mode act only on a matching record, which they use up. Without
// them anyone could be pulled into a group or a trade by naming them.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

inline constexpr Tick kSocialConsentMs = 60000;

enum class TConsentKind : std::uint8_t { GroupInvite, GroupJoin, Deal };

class TSocialConsent {
 public:
  // Records (or refreshes) that `from` asked `to`.
  void Record(TConsentKind kind, const std::string& from, const std::string& to, Tick now);
  // True (and the record is used up) when `from` asked `to` within 60 s.
  bool Take(TConsentKind kind, const std::string& from, const std::string& to, Tick now);
  bool Has(TConsentKind kind, const std::string& from, const std::string& to, Tick now) const;
  void Clear();

 private:
  struct TEntry {
    TConsentKind kind;
    std::string from, to;
    Tick tick;
  };
  void DropOld(Tick now) const;
  mutable std::mutex m_mu;
  mutable std::vector<TEntry> m_list;
};

// The process's records (world threads share them).
TSocialConsent& SocialConsent();

}  // namespace quarn
