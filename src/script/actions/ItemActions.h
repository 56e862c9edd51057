#pragma once
// The item actions of the NPC scripts, one file per family: giving
// (ItemGive), taking and wearing (ItemTake), changing (ItemChange),
// reading (ItemRead), boxes, upgrade and repair (ItemUpgrade), custom item
// values and attribute lists (ItemCustom). RegisterItemActions enters them
// all in the dispatch table (start-up, WireScriptParts).
#include <cstdint>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TNormNpc;
struct TItemSrcRec;

void RegisterItemActions();
void RegisterItemGiveActions();
void RegisterItemTakeActions();
void RegisterItemChangeActions();
void RegisterItemReadActions();
void RegisterItemUpgradeActions();
void RegisterItemCustomActions();

#define QUARN_ITEM_ACTION(name) void name(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info)
// Giving. GIVE stamps the run's origin record (SETTHROWITEMLY) on the
// items it makes while the record's Time is not 0.
void ActionOfGiveItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info,
                      const TItemSrcRec& origin);
QUARN_ITEM_ACTION(ActionOfGiveOnItem);
QUARN_ITEM_ACTION(ActionOfGiveStateItem);
QUARN_ITEM_ACTION(ActionOfGIVES);
QUARN_ITEM_ACTION(ActionOfGiveItems);
QUARN_ITEM_ACTION(ActionOfNotHintItem);
// Taking, wearing and switches.
QUARN_ITEM_ACTION(ActionOfTAKES);
QUARN_ITEM_ACTION(ActionOfTakebagGood);
QUARN_ITEM_ACTION(ActionOfTakebagGoods);
QUARN_ITEM_ACTION(ActionOfTakeBagItem);
QUARN_ITEM_ACTION(ActionOfTakeMine);
QUARN_ITEM_ACTION(ActionOfTAKEDLGITEM);
QUARN_ITEM_ACTION(ActionOfClearMakeItems);
QUARN_ITEM_ACTION(ActionOfTakeBagSellItem);
QUARN_ITEM_ACTION(ActionOfSelectBagSell);
QUARN_ITEM_ACTION(ActionOfAutoRecycling);
QUARN_ITEM_ACTION(ActionOfTakeOn);
QUARN_ITEM_ACTION(ActionOfTakeOff);
QUARN_ITEM_ACTION(ActionOfPickUpItems);
QUARN_ITEM_ACTION(ActionOfClearItemMap);
QUARN_ITEM_ACTION(ActionOfTakeOnRing);
QUARN_ITEM_ACTION(ActionOfTakeOffRing);
// Changing.
QUARN_ITEM_ACTION(ActionOfChangeItemAddValue);
QUARN_ITEM_ACTION(ActionOfChangeItemAddValueEx);
QUARN_ITEM_ACTION(ActionOfCopyItemAddValue);
QUARN_ITEM_ACTION(ActionOfChangeItemDura);
QUARN_ITEM_ACTION(ActionOfCHANGEITEMINDEX);
QUARN_ITEM_ACTION(ActionOfChangeItemName);
QUARN_ITEM_ACTION(ActionOfChangeItemNameColor);
QUARN_ITEM_ACTION(ActionOfChangeItemUpgradeCount);
QUARN_ITEM_ACTION(ActionOfChangeEquipLv);
QUARN_ITEM_ACTION(ActionOfClearItemLooks);
QUARN_ITEM_ACTION(ActionOfChangeItemFearture);
QUARN_ITEM_ACTION(ActionOfChangeDressEffect);
// Reading.
QUARN_ITEM_ACTION(ActionOfGetItemAddValue);
QUARN_ITEM_ACTION(ActionOfGetNewItemAddValue);
QUARN_ITEM_ACTION(ActionOfGetEquipAdd);
QUARN_ITEM_ACTION(ActionOfGetEquipLv);
QUARN_ITEM_ACTION(ActionOfGetItemname);
QUARN_ITEM_ACTION(ActionOfGetUserItemName);
QUARN_ITEM_ACTION(ActionOfGetItemStars);
QUARN_ITEM_ACTION(ActionOfGetItemWhereStars);
QUARN_ITEM_ACTION(ActionOfGetMine);
QUARN_ITEM_ACTION(ActionOfGetBagitemCount);
QUARN_ITEM_ACTION(ActionOfGetitemCreateInfo);
// Boxes, upgrade and repair.
QUARN_ITEM_ACTION(ActionOfOpenItemBoxEx);
QUARN_ITEM_ACTION(ActionOfOPENUPGRADEDLG);
QUARN_ITEM_ACTION(ActionOfOpenDragonBox);
QUARN_ITEM_ACTION(ActionOfReturnBoxItem);
QUARN_ITEM_ACTION(ActionOfUnAllowItemIntoBox);
QUARN_ITEM_ACTION(ActionOfUpdateBoxItem);
QUARN_ITEM_ACTION(ActionOfUpgradeItems);
QUARN_ITEM_ACTION(ActionOfUpgradeItemsEx);
QUARN_ITEM_ACTION(ActionOfOpenMagicBox);
QUARN_ITEM_ACTION(ActionOfRepairAll);
QUARN_ITEM_ACTION(ActionOfRepairAllNoNpc);
QUARN_ITEM_ACTION(ActionOfGETREPATRALLCOST);
QUARN_ITEM_ACTION(ActionOfGETREPATRALLCOSTNoNpc);
// Custom item values and attribute lists.
QUARN_ITEM_ACTION(ActionOfGETCUSTOMPROPERTYPOS);
QUARN_ITEM_ACTION(ActionOfGETCUSTOMITEMVALUE);
QUARN_ITEM_ACTION(ActionOfGETHUMCUSTOMITEMVALUE);
QUARN_ITEM_ACTION(ActionOfGETHUMCUSTOMITEMVALUEID);
QUARN_ITEM_ACTION(ActionOfCHANGECUSTOMITEMABIL);
QUARN_ITEM_ACTION(ActionOfCHANGECUSTOMITEMVALUE);
QUARN_ITEM_ACTION(ActionOfCHANGECUSTOMITEMTEXT);
QUARN_ITEM_ACTION(ActionOfCHANGECUSTOMITEMTEXTCOLOR);
QUARN_ITEM_ACTION(ActionOfGETCUSTOMITEMTEXT);
QUARN_ITEM_ACTION(ActionOfGETCUSTOMITEMTEXTCOLOR);
QUARN_ITEM_ACTION(ActtionOfADDATTLIST);
QUARN_ITEM_ACTION(ActtionOfDELATTLIST);
#undef QUARN_ITEM_ACTION

// The random source of TAKEBAGGOOD(S) in random order and of the upgrades
// (tests seed it; the thread's own otherwise).
void SetItemActionRandomSeed(std::uint32_t seed);

}  // namespace quarn
