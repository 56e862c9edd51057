#pragma once
// The bag, item box, warehouse, sale and repair actions of the NPC scripts
// (Bag*) and the appearance actions (Look*), one file per family:
// BagBox (item box slots, the publisher box, bag refresh, equipment
// hints), BagWalk (the bag walk with a label per item, taking by state or
// durability, eating, warehouse and shop-limit clearing), BagSale (selling
// to the player's merchant, repair cost and repair), LookShape (shapes,
// body colour, fashion, foot and shadow effects, phantom, title line) and
// LookColour (colour masks of worn items, hair colour).
// RegisterBagLookActions enters them in the dispatch table at start-up
// (WireScriptParts). SETTHROWITEMLY lives with THROWITEM (script/npc).
#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TBaseObject;
class TNormNpc;

void RegisterBagLookActions();
void RegisterBagBoxActions();
void RegisterBagWalkActions();
void RegisterBagSaleActions();
void RegisterLookShapeActions();
void RegisterLookColourActions();

// The slots of the player's item box.
inline constexpr std::int64_t kBagBoxSlots = 100;

#define QUARN_BAG_ACTION(name) void name(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info)
// Item box, publisher box, refresh, hints.
QUARN_BAG_ACTION(ActionOfDelBoxItem);
QUARN_BAG_ACTION(ActionOfBagItemMakeIndex);  // BAGITEMMAKEINDEX
QUARN_BAG_ACTION(ActionOfBagItemIntoBox);    // BAGITEMINTOBOX
QUARN_BAG_ACTION(ActionOfSetQuavItemBox);
QUARN_BAG_ACTION(ActionOfREFRESHBAG);
QUARN_BAG_ACTION(ActionOfBetterEquip);
// Bag walk, taking, eating, warehouse, shop limits.
QUARN_BAG_ACTION(ActionOfLoopBagItems);
QUARN_BAG_ACTION(ActionOfTakeStateItem);
QUARN_BAG_ACTION(ActionOfTakeDuraItem);
QUARN_BAG_ACTION(ActionOfEatItem);
QUARN_BAG_ACTION(ActionOfDelStorageItem);
QUARN_BAG_ACTION(ActionOfStorelimitcls);
// Sale and repair.
QUARN_BAG_ACTION(ActionOfSellBagItem);
QUARN_BAG_ACTION(ActionOfGETREPAIRCOST);
QUARN_BAG_ACTION(ActionOfClientRepairItem);  // REPAIRITEM
// Appearance.
QUARN_BAG_ACTION(ActionOfSetFeature);
QUARN_BAG_ACTION(ActionOfShowFashion);
QUARN_BAG_ACTION(ActionOfSETPLAYFOOT);
QUARN_BAG_ACTION(ActionOfSETPLAYSHADOW);
QUARN_BAG_ACTION(ActionOfShowPhantom);
QUARN_BAG_ACTION(ActionOfSetRankLevelName);
QUARN_BAG_ACTION(ActionOfCHECKCOLORMASK);
QUARN_BAG_ACTION(ActionOfGETCOLORMASK);
QUARN_BAG_ACTION(ActionOfSETCOLORMASK);
QUARN_BAG_ACTION(ActionOfGetHairColor);
#undef QUARN_BAG_ACTION
// SETBODYCOLOR: on the line's monster target when it has one, else on the
// player.
void ActionOfSetBodyColor(TNormNpc& npc, IScriptPlayer* player, TBaseObject* target, const TQuestActionInfo& info);

}  // namespace quarn
