/*
 * Keeps the configured mails in loading order and finds one by number with a linear search.
 */
#include "engine/mail/MailList.h"

namespace quarn {

// Null is dropped, so GetInfo can dereference each entry.
void TMailList::Add(std::unique_ptr<TMailConfig> MailConfig) {
  if (MailConfig) m_lstData.push_back(std::move(MailConfig));
}

const TMailConfig* TMailList::GetInfo(std::int32_t nID) const {
  for (const auto& m : m_lstData)
    if (m->nID == nID) return m.get();
  return nullptr;
}

}  // namespace quarn
