// The rows of the player's item handling in the message dispatch: picking
// up, the bag listing, dropping items and gold, the automatic pick-up, the
// pick-up pet's report; the trade
// guard as the dispatch's pre-hook and the shop counters' tick.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayJson.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayGroundItems.h"
#include "player/items/PlayItemUtil.h"
#include "player/items/PlayStorage.h"
#include "player/reclaim/ReclaimMgr.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

// While m_boKuafu is set, nothing is picked up here: the request is forwarded and the row returns
// false. Otherwise the result is that of ClientPickUpItem.
bool OpPickUp(TPlayObject& p, TProcessMessage& m) {
  if (p.m_boKuafu) {
    // Bag space is tested before forwarding, so a full bag is answered at once and no request goes
    // out.
    if (!p.IsEnoughBag(1)) {
      p.SendDefMessage(SM_PICKUP_FAIL, -1, 0, 0, 0, {});
      return false;
    }
    // The pick-up is made on the cross server, at the cell the client names.
    p.m_kuafuManager.SendKuafuPick(SatInt32(m.nParam2), SatInt32(m.nParam3));
    return false;
  }
  // The named cell must be the one the player stands on, so a request that arrives after a step is
  // dropped instead of picking from another cell.
  if (m.nParam2 != p.m_nCurrX || m.nParam3 != p.m_nCurrY) {
    OutDebugLog("[TPlayObject] CM_PICKUP of " + p.m_sCharName + " names a cell it does not stand on");
    return false;
  }
  return p.ClientPickUpItem(ClientBodyText(m.sMsg));
}

bool OpQueryBagItems(TPlayObject& p, TProcessMessage&) {
  p.ClientQueryBagItems();
  return false;
}

// Serves the old and the new drop message alike. The client's body is sent back with the answer on
// success and on failure, so the client can tell which item is meant.
bool OpDropItem(TPlayObject& p, TProcessMessage& m) {
  const std::string body = ClientBodyText(m.sMsg);
  // Parsing with exceptions switched off turns malformed text into a discarded value, which fails
  // the object test below just as an array or a number does.
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object()) {
    OutDebugLog("[TPlayObject] CM_DROPITEM of " + p.m_sCharName + " is not a JSON object; dropped");
    return false;
  }
  const bool ok = p.ClientDropItem(PlayJsonText(j, "ItemName"), PlayJsonText(j, "SMakeIndex"),
                                   SatInt32(m.nParam2));
  p.SendDefMessage(ok ? SM_DROPITEM_SUCCESS_New : SM_DROPITEM_FAIL_New, 0, 0, 0, 0, body);
  return false;
}

// Zero is stopped here because ClientDropGold itself refuses only negative amounts at its start.
bool OpDropGold(TPlayObject& p, TProcessMessage& m) {
  if (m.nParam1 >= 1)
    p.ClientDropGold(m.nParam1);
  else
    OutDebugLog("[TPlayObject] CM_DROPGOLD of " + p.m_sCharName + " names no gold; dropped");
  return false;
}

bool OpPickRange(TPlayObject& p, TProcessMessage& m) {
  p.DoAutoPickUpItems(ClientBodyText(m.sMsg));
  return false;
}

bool OpPetPicked(TPlayObject& p, TProcessMessage& m) {
  p.DoMonAutoPickUpItems(SatInt32(m.nParam1), SatInt32(m.nParam2), m.nParam3);
  return false;
}

// The hook returns nothing, so it can update the trade state but cannot hold a message back.
void PreResetDealing(TPlayObject& p, std::int32_t wIdent) { p.ResetDealingAction(wIdent); }

void StepShopVars(TPlayObject& p) { p.RunShopVarTick(GetTickCount64()); }

}  // namespace

// Must have run before the dispatch can serve these messages. Repeated or concurrent calls
// register the rows once; a call that throws leaves the flag unset, and the next call tries again.
void InstallPlayerItemRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_PICKUP, "CM_PICKUP", &OpPickUp);
    RegisterPlayOperate(CM_QUERYBAGITEMS, "CM_QUERYBAGITEMS", &OpQueryBagItems);
    RegisterPlayOperate(CM_DROPITEM, "CM_DROPITEM", &OpDropItem);
    // Both identifiers share one handler, so a client using the older one also gets the _New
    // answers.
    RegisterPlayOperate(CM_DROPITEM_NEW, "CM_DROPITEM_NEW", &OpDropItem);
    RegisterPlayOperate(CM_DROPGOLD, "CM_DROPGOLD", &OpDropGold);
    RegisterPlayOperate(CM_PICKRANGITEMS, "CM_PICKRANGITEMS", &OpPickRange);
    RegisterPlayOperate(RM_PLAY_PICKITEM, "RM_PLAY_PICKITEM", &OpPetPicked);
    SetPlayOperatePreHook(&PreResetDealing);
    RegisterPlayStep(TPlayStepKind::Run, "shop counters", &StepShopVars);
    // The remaining item groups are installed inside the same once block and so share its
    // guarantee; a new group belongs here too.
    InstallPlayerStorageRows();
    InstallPlayerBoxRows();
    InstallPlayerReclaimRows();
    InstallPlayerLootRows();
    InstallPlayerAimRows();
    InstallPlayerSmallRows();
  });
}

}  // namespace quarn
