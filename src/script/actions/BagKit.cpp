/*
 * Helpers for item logging: one fills and writes a log record, the other builds the reason text
 * naming the NPC.
 */
#include "script/actions/BagKit.h"

#include "foundation/records/UserItem.h"
#include "items/bag/BagOwner.h"
#include "items/defs/Item.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/npc/NpcScripts.h"

namespace quarn {

void BagItemLog(std::int32_t nIdent, TPlayObject& p, const TUserItem& item, const TItem* std, std::int64_t nCount,
                std::int64_t nTotal, const std::string& sText, const std::string& sMakeIndex, TNormNpc* npc) {
  // Only items whose definition asks for logging leave a record; an unknown definition is skipped
  // silently.
  if (!std || std->btRecordLog != 1) return;
  TItemLogRec rec;
  rec.nIdent = nIdent;
  rec.Actor = &p;
  rec.nMakeIndex = item.GetMakeIndex();
  rec.nItemIdx = item.GetwIndex();
  rec.nCount = nCount;
  rec.nTotal = nTotal;
  rec.sReason = sText;
  rec.sMakeIndex = sMakeIndex;
  rec.sItemText = UserItemAsString(&item, true);
  rec.Related = npc;
  WriteItemLog(rec);
}

// Name "A", text "X|" and memo "M" give "A|X|M"; an NPC without script state adds no memo.
std::string BagNpcText(TNormNpc& npc, const std::string& sText) {
  const TNpcScriptState* st = FindNpcScripts(npc);
  return npc.m_sCharName + "|" + sText + (st ? st->m_sMemo : std::string());
}

}  // namespace quarn
