// The client idents and object messages of wearing, equipment pages, the
// action speed and the show effects, and their log-on step.
#include "player/use/PlayUseRows.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/use/PlayHeroBag.h"
#include "player/use/PlayUseUtil.h"

namespace quarn {

namespace {

// The slot is the low byte of the client's Param.
std::int32_t SlotOf(const TProcessMessage& m) { return static_cast<std::int32_t>(m.nParam2 & 0xFF); }

// Serves both the old and the _NEW take-on ident. SlotOf keeps the low byte of nParam2, so 0x0105
// names slot 5 and the result lies in 0..255. The item is named in the message body, which
// ClientMakeIndex turns into text.
bool OpTakeOn(TPlayObject& p, TProcessMessage& m) {
  p.ClientTakeOnItems(SlotOf(m), ClientMakeIndex(m.sMsg));
  return false;
}

// Reads slot and item exactly as OpTakeOn does, so both directions agree on what a message means.
bool OpTakeOff(TPlayObject& p, TProcessMessage& m) {
  p.ClientTakeOffItems(SlotOf(m), ClientMakeIndex(m.sMsg));
  return false;
}

// Here nParam2 is a repeat count, not a slot. A count of 0 or below becomes 1, and the upper bound
// is applied before the cast so that a huge 64-bit value cannot turn negative when narrowed.
bool OpEat(TPlayObject& p, TProcessMessage& m) {
  p.ClientUseItems(ClientMakeIndex(m.sMsg), static_cast<std::int32_t>(std::clamp<std::int64_t>(m.nParam2, 1, INT32_MAX)));
  return false;
}

// The player's body and the hero's bag (the handlers check the hero).
std::int32_t HeroBagSlotOf(const TProcessMessage& m) {
  // Unlike SlotOf this does not mask: 300 stays 300, where SlotOf would give 44. All negative
  // values collapse to -1, and the clamp keeps the narrowing cast exact.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(m.nParam2, -1, INT32_MAX));
}
bool OpHeroBagTakeOn(TPlayObject& p, TProcessMessage& m) {
  ClientHeroBagTakeOnItems(p, HeroBagSlotOf(m), ClientMakeIndex(m.sMsg));
  return false;
}
bool OpTakeOffToHeroBag(TPlayObject& p, TProcessMessage& m) {
  ClientTakeOffItemsToHeroBag(p, HeroBagSlotOf(m), ClientMakeIndex(m.sMsg));
  return false;
}

bool OpChangeEquipPage(TPlayObject& p, TProcessMessage& m) {
  p.ClientChangeEquipPage(static_cast<std::int32_t>(m.nParam1));
  return false;
}

bool OpBetterEquip(TPlayObject& p, TProcessMessage& m) {
  p.ClientBetterEquip(ClientMakeIndex(m.sMsg));
  return false;
}

bool OpUsedUpMed(TPlayObject& p, TProcessMessage& m) {
  p.ClientUsedUpMed(static_cast<std::int32_t>(m.nParam1));
  return false;
}

// Serialised objects queued to the player's own queue go to its client.
bool OpNewSpeed(TPlayObject& p, TProcessMessage& m) {
  // The body is passed on unchanged and the numeric fields are all 0, so whoever queues the
  // message must already have put everything the client needs into sMsg.
  p.SendDefMessage(SM_NewSPEED, 0, 0, 0, 0, m.sMsg);
  return false;
}

bool OpAmuletCnt(TPlayObject& p, TProcessMessage& m) {
  p.SendDefMessage(SM_ChgAmuletCnt, 0, 0, 0, 0, m.sMsg);
  return false;
}

bool OpSpecWater(TPlayObject& p, TProcessMessage& m) {
  p.SendDefMessage(SM_UseUpgPoint, 0, 0, 0, 0, m.sMsg);
  return false;
}

// Reads nothing from the message; its arrival alone resets both phantom values to 0.
bool OpDelayPhantom(TPlayObject& p, TProcessMessage&) {
  p.SetShowPhantom(0, 0);
  return false;
}

void LogonStep(TPlayObject& p) {
  p.CalcSpeed(false);
  p.ChgAmuletCnt();
}

}  // namespace

void InstallPlayerUseRows() {
  static std::once_flag once;
  // Later calls skip the lambda, and a concurrent caller waits until the first has finished, so no
  // caller returns before the rows are in place. If a registration throws, the flag stays unset
  // and the next call runs the whole list again.
  std::call_once(once, [] {
    // Each _NEW ident shares the handler of its older twin. A change to one handler therefore
    // alters both messages.
    RegisterPlayOperate(CM_TAKEONITEM, "CM_TAKEONITEM", &OpTakeOn);
    RegisterPlayOperate(CM_TAKEONITEM_NEW, "CM_TAKEONITEM_NEW", &OpTakeOn);
    RegisterPlayOperate(CM_TAKEOFFITEM, "CM_TAKEOFFITEM", &OpTakeOff);
    RegisterPlayOperate(CM_TAKEOFFITEM_NEW, "CM_TAKEOFFITEM_NEW", &OpTakeOff);
    RegisterPlayOperate(CM_EAT, "CM_EAT", &OpEat);
    RegisterPlayOperate(CM_EAT_NEW, "CM_EAT_NEW", &OpEat);
    RegisterPlayOperate(CM_HEROBAGTOHUMBODYITEMS, "CM_HEROBAGTOHUMBODYITEMS", &OpHeroBagTakeOn);
    RegisterPlayOperate(CM_HEROBAGTOHUMBODYITEMS_NEW, "CM_HEROBAGTOHUMBODYITEMS_NEW", &OpHeroBagTakeOn);
    RegisterPlayOperate(CM_HUMBODYITEMSTOHEROBAG, "CM_HUMBODYITEMSTOHEROBAG", &OpTakeOffToHeroBag);
    RegisterPlayOperate(CM_HUMBODYITEMSTOHEROBAG_NEW, "CM_HUMBODYITEMSTOHEROBAG_NEW", &OpTakeOffToHeroBag);
    RegisterPlayOperate(CM_CHANGEEQUIPPAGE, "CM_CHANGEEQUIPPAGE", &OpChangeEquipPage);
    RegisterPlayOperate(CM_BetterEquip, "CM_BetterEquip", &OpBetterEquip);
    RegisterPlayOperate(CM_UsedUpMed, "CM_UsedUpMed", &OpUsedUpMed);
    // The RM_ rows handle object messages, not client requests. The first three relay their body
    // to the client under an SM_ ident.
    RegisterPlayOperate(RM_NewSPEED, "RM_NewSPEED", &OpNewSpeed);
    RegisterPlayOperate(RM_ChgAmuletCnt, "RM_ChgAmuletCnt", &OpAmuletCnt);
    RegisterPlayOperate(RM_UseSpecWater, "RM_UseSpecWater", &OpSpecWater);
    RegisterPlayOperate(RM_DELAYPHANTOM, "RM_DELAYPHANTOM", &OpDelayPhantom);
    RegisterLogonStep(TLogonStep::UseCounts, "CalcSpeed and amulet counts", &LogonStep);
  });
}

}  // namespace quarn
