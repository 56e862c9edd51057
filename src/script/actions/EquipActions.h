#pragma once
// The equipment actions of the NPC scripts, one file per family: the item
// values, flags, binding, looks and insurance (EquipValues), sockets and
// progress bars (EquipSockets), equipment level, experience and attributes
// (EquipLevelExp), blessing and ownership (EquipBlessOwner).
// RegisterEquipActions enters them in the dispatch table (start-up,
// WireScriptParts); CHECKITEMOWNER lives with the item conditions.
#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TNormNpc;

void RegisterEquipActions();

#define QUARN_EQUIP_ACTION(name) void name(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info)
// Item values.
QUARN_EQUIP_ACTION(ActionOfSetItemState);
QUARN_EQUIP_ACTION(ActionOfSetItemFlag);
QUARN_EQUIP_ACTION(ActionOfSetItemBind);
QUARN_EQUIP_ACTION(ActionOfSetItemLooks);
QUARN_EQUIP_ACTION(ActionOfSetItemEffect);
QUARN_EQUIP_ACTION(ActionOfSetNewItemValue);
QUARN_EQUIP_ACTION(ActtionOfGetItemSpecialPro);
QUARN_EQUIP_ACTION(ActtionOfSetItemSpecialPro);
QUARN_EQUIP_ACTION(ActtionOfCHANGEINSURANCECOUNT);
QUARN_EQUIP_ACTION(ActionofCLEARCUSTOMITEMABIL);
QUARN_EQUIP_ACTION(ActionofGetItemAttValue);
QUARN_EQUIP_ACTION(ActionOfGETITEMMAINPROTYPE);
// Sockets and bars.
QUARN_EQUIP_ACTION(ActtionOfDRILLHOLE);
QUARN_EQUIP_ACTION(ActtionOfSOCKETABLEITEM);
QUARN_EQUIP_ACTION(ActtionOfCHANGECUSTOMITEMPROGRESSBAR);
QUARN_EQUIP_ACTION(ActtionOfCHANGECUSTOMITEMPROGRESSBARVALUE);
QUARN_EQUIP_ACTION(ActtionOfGETCUSTOMITEMPROGRESSBARVALUE);
// Level, experience and attributes.
QUARN_EQUIP_ACTION(ActionOfEquipAdd);
QUARN_EQUIP_ACTION(ActionOfGETEQUIPEXP);
QUARN_EQUIP_ACTION(ActionOfSETEQUIPEXP);
QUARN_EQUIP_ACTION(ActionOfGETEQUIPFAILCOUNT);
QUARN_EQUIP_ACTION(ActionOfSETEQUIPLV);
QUARN_EQUIP_ACTION(ActionOfSetWeaponLv);
QUARN_EQUIP_ACTION(ActionOfSetEquipAddLv);
QUARN_EQUIP_ACTION(ActionOfGetEquipAddLv);
QUARN_EQUIP_ACTION(ActionOfSetItemGoodAtt);
QUARN_EQUIP_ACTION(ActionOfDelItemGoodAtt);
QUARN_EQUIP_ACTION(ActionOfAddEquipJpAtt);
QUARN_EQUIP_ACTION(ActtionOfGETATTLIST);
// Blessing and ownership.
QUARN_EQUIP_ACTION(ActionofGetItemBlessed);
QUARN_EQUIP_ACTION(ActionofGetItemBlessNum);
QUARN_EQUIP_ACTION(ActionofSetItemBlessed);
QUARN_EQUIP_ACTION(ActionofFixItemBlessed);
QUARN_EQUIP_ACTION(ActionofDelItemBlessed);
QUARN_EQUIP_ACTION(ActionOfSetItemOwner);
QUARN_EQUIP_ACTION(ActionOfGetItemOwner);
QUARN_EQUIP_ACTION(ActionOfDelItemOwner);
#undef QUARN_EQUIP_ACTION

}  // namespace quarn
