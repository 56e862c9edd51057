/*
 * Rebuilds the extended-attribute lists of one body from the items it wears. CalAbil empties both
 * lists first, then goes through slot, group and line, and appends each line that fits the owner's
 * job as an (id, value) pair. Equal ids stay separate pairs.
 */
#include "items/exabil/ExAbil.h"

#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/body/Body.h"
#include "world/creature/BaseObject.h"

namespace quarn {

void TExAbil::CalAbil() {
  ClearAbil();
  if (!m_BaseBody || !m_BaseBody->OwnerValid()) return;
  const int job = m_BaseBody->Owner()->OwnerObject()->m_btJob;
  TBody::TPageView page = m_BaseBody->Getpm_UseItems();
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    const TUserItem* it = page[s].get();
    if (!it || it->GetwIndex() <= 0 || it->GetDura() <= 0 || it->GetAddValue(kAddHasExAbil) == 0) continue;
    for (int g = 0; g < it->FExtAbil.Count(); ++g) {
      auto* grp = it->FExtAbil.At<TItemExtAbilObj>(g);
      if (!grp) continue;
      for (int k = 0; k < grp->Attrs.Count(); ++k) {
        auto* a = grp->Attrs.At<TExAbilRecObj>(k);
        if (!a || a->nID == 0) continue;
        // The tens digit of nType is the class: 0 and 4 fit any job, others must equal job + 1.
        // Type 21 is thus a percentage line for job 1.
        const int cls = a->nType / 10;
        if (cls != 0 && cls != 4 && cls != job + 1) continue;
        (a->nType % 10 != 0 ? m_perAbilList : m_AbilList).emplace_back(a->nID, a->nValue);
      }
    }
  }
}

}  // namespace quarn
