// The bag walk with a label per item (LOOPBAGITEMS), taking bag items by
// state or durability, eating a bag item as the client's use does, and
// clearing warehouse entries and shop purchase limits.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/BagActions.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

constexpr std::int32_t kBagWalkCodeLoop = 441, kBagWalkCodeState = 510, kBagWalkCodeDura = 563;
constexpr std::int32_t kBagWalkCodeEat = 570, kBagWalkCodeStorage = 571, kBagWalkCodeShop = 968;
// Items of this kind are eaten by the count asked (others one at a time).
constexpr std::int32_t kBagWalkStackEatMode = 200;
// The state bits parameters 3 to 10 stand for (bit 128 cannot be asked).
constexpr std::int32_t kBagWalkStateBits[] = {1, 2, 4, 8, 16, 32, 64, 256};

// A count as the bag's takers read it (the sign kept for their checks).
std::int32_t BagWalkCount(std::int64_t n) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void ActionOfLoopBagItems(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  void* self = static_cast<IWorldNpc*>(&npc);
  p->Bagt().LoopBagItems(info.sParam1, info.sParam2, info.sParam3, info.sParam4, info.sParam5, info.sParam6,
                         info.sParam7, info.sParam8, self);
}

void ActionOfTakeStateItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::int32_t mask = 0;
  for (int i = 0; i < 8; ++i)
    if (info.NParam(3 + i) == 1) mask += kBagWalkStateBits[i];
  p->Bagt().TakeStateItem(info.sParam1, mask, BagWalkCount(info.nParam2), &npc);
}

void ActionOfTakeDuraItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // Taking does nothing at all on the cross server (no count is stored).
  if (!p || IsKuaFu()) return;
  const std::int32_t taken = p->Bagt().TakeDuraItem(info.sParam1, static_cast<std::int32_t>(info.nParam2 & 0xFF),
                                                    BagWalkCount(info.nParam3), &npc);
  if (!info.sParam4.empty()) SetValueOfName(info.sParam4, std::to_string(taken), p->VarActor());
}

void ActionOfEatItem(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty()) return;
  TUserItem* item = p->Bagt().GetItemsByStdName(info.sParam1);
  const TItem* std = item ? StdItemOf(item->GetwIndex()) : nullptr;
  if (!std) return;
  const std::string makeIndex = item->MakeIndexEx();
  if (std->StdMode != kBagWalkStackEatMode) {
    p->ClientUseItems(makeIndex, 1);
    return;
  }
  const std::int64_t stack = StackPieces(item->GetnOverLap());
  if (info.nParam2 < 0) return;  // no count below nothing
  const std::int64_t amount = info.nParam2 == 0 ? stack : std::min(info.nParam2, stack);
  p->ClientUseItems(makeIndex, static_cast<std::int32_t>(amount));
}

void ActionOfDelStorageItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "DELSTORAGEITEM");
    return;
  }
  if (TPlayObject* p = ActPlayer(player)) p->DelStorageItem(info.sParam1, info.nParam2);
}

void ActionOfStorelimitcls(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "STORELIMITCLS");
    return;
  }
  if (TPlayObject* p = ActPlayer(player)) p->ClearShopVar(info.sParam1);
}

void RegisterBagWalkActions() {
  RegisterNpcAction(kBagWalkCodeLoop, &ActionOfLoopBagItems);
  RegisterNpcAction(kBagWalkCodeState, &ActionOfTakeStateItem);
  RegisterNpcAction(kBagWalkCodeDura, &ActionOfTakeDuraItem);
  RegisterNpcAction(kBagWalkCodeEat, &ActionOfEatItem);
  RegisterNpcAction(kBagWalkCodeStorage, &ActionOfDelStorageItem);
  RegisterNpcAction(kBagWalkCodeShop, &ActionOfStorelimitcls);
}

}  // namespace quarn
