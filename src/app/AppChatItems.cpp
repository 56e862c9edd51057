// Chat-linked drops: which drops the world thread announces (item property
// 13), the announcement's template, remembering announced items, and the
// client's CM_GETCHATITEM row that shows one of them.
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/records/MapItem.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/chatitems/ChatDropItem.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/maps/CellObject.h"

namespace quarn {

namespace {

// The definition property of items whose drops the world thread announces.
constexpr std::int32_t kAnnouncedDropProp = 13;

bool OpGetChatItem(TPlayObject& p, TProcessMessage& m) {
  TChatDropItemMgr* mgr = ChatDropItemMgr();
  if (!mgr) return true;
  // The number comes coded, as every client text.
  if (std::optional<std::string> coded = mgr->ClientGetChatItem(DeCodeString(m.sMsg))) {
    // The stored text is coded already: it goes out as it is.
    const TDefaultMessage head = MakeDefaultMsg(SM_GETCHATITEM, 0, 0, 0, 0);
    p.SendSocket(&head, *coded);
  }
  return true;
}

}  // namespace

bool AppDropAnnounced(TCellItem* item) {
  if (!item || !item->ItemObj) return false;
  TItemMagange* items = ItemManager();
  const TItem* def = items ? items->GetItem(item->ItemObj->GetwIndex()) : nullptr;
  return def && def->IsContainProp(kAnnouncedDropProp);
}

std::string AppThrowItemHint() { return g_DataConfig->g_sThrowItemHint; }

void AppAddChatItem(TCellItem* item) {
  TChatDropItemMgr* mgr = ChatDropItemMgr();
  if (mgr && item && item->ItemObj) mgr->AddChatItem(*item->ItemObj, item->nID, GetTickCount64());
}

void InstallAppChatItems() { RegisterPlayOperate(CM_GETCHATITEM, "CM_GETCHATITEM", &OpGetChatItem); }

}  // namespace quarn
