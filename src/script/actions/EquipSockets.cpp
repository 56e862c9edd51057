// Gem sockets and the three custom progress bars of an item's 256-byte
// extended data: drilling and filling sockets, setting up, changing and
// reading bars.
#include <cstring>
#include <string>

#include "foundation/globals/SysVars.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/idents/GameEnums.h"
#include "items/body/Body.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/EquipActions.h"
#include "script/actions/EquipKit.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace equip_sockets {

using TExt = TUserItemExtData;

// Shared by the four actions that write to an item here; the bar reader passes its own address,
// with TEquipLink::Set and TEquipSlots::To150.
constexpr TEquipAddr kEsSocketAddr{TEquipLink::Defined, TEquipSlots::To149, true};
constexpr const char kEsNoHoleMsg[] = "装备没有打孔,无法放入宝石";
constexpr const char kEsStoneInLabel[] = "@BagUseStoneItemOK";
constexpr const char kEsStoneOutLabel[] = "@RemoveStoneItem";
// Bar record offsets.
constexpr std::size_t kEsBarOpenType = 0, kEsBarColor = 1, kEsBarImgCount = 2, kEsBarWords = 3;
// One byte holds both the visibility and the type: 0x85 is a shown bar of type 5, and hiding it
// leaves 0x05, so the type survives until the bar is shown again.
constexpr std::uint8_t kEsBarShown = 0x80, kEsBarTypeBits = 0x7F;

// Tested on the signed 64-bit script number, before callers cast it to size_t; there a -1 would
// turn into a huge index.
bool SocketOk(std::int64_t n) { return n >= 0 && n < static_cast<std::int64_t>(TExt::kSocketCount); }
bool BarOk(std::int64_t n) { return n >= 0 && n < static_cast<std::int64_t>(TExt::kBarCount); }

// Does no range check of its own: the actions must pass BarOk first, or the pointer lands outside
// the bar records.
std::uint8_t* BarAt(TUserItem& item, std::int64_t bar) {
  return item.extdt.btExtendInfo + TExt::kOffBars + TExt::kBarSize * static_cast<std::size_t>(bar);
}
// wCur, wMax, wLv: which 0, 1, 2.
std::uint16_t BarWord(TUserItem& item, std::int64_t bar, std::int64_t which) {
  std::uint16_t v = 0;
  // Copied bytewise because the words start at offset 3 of the record, where a 16-bit access
  // through a pointer could be misaligned.
  std::memcpy(&v, BarAt(item, bar) + kEsBarWords + 2 * static_cast<std::size_t>(which), sizeof v);
  return v;
}
void SetBarWord(TUserItem& item, std::int64_t bar, std::int64_t which, std::uint16_t v) {
  std::memcpy(BarAt(item, bar) + kEsBarWords + 2 * static_cast<std::size_t>(which), &v, sizeof v);
}

// The item with that make index again: a worn slot of the shown page, or
// the linked item (nullptr when a label took it away).
TUserItem* SocketItemAgain(TPlayObject& p, std::int64_t makeIndex) {
  // Without this test, an item whose own make index is 0 would count as a match.
  if (makeIndex == 0) return nullptr;
  for (int slot = 0; slot <= U_MAXITEMCOUNT; ++slot)
    if (TUserItem* it = p.Bodyt().UseItem(slot); it && it->GetMakeIndex() == makeIndex) return it;
  if (p.Getm_LinkPickItem())
    if (TUserItem* it = p.GetLinkItem(); it && it->GetMakeIndex() == makeIndex) return it;
  return nullptr;
}

}  // namespace equip_sockets

using namespace equip_sockets;

void ActtionOfDRILLHOLE(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !SocketOk(info.nParam2)) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kEsSocketAddr);
  if (!t) return;
  // The number is stored as given. ActtionOfSOCKETABLEITEM reads anything below 1 as not drilled,
  // so 1 opens an empty hole and 0 closes it again.
  t.item->extdt.SetSocket(static_cast<std::size_t>(info.nParam2), static_cast<std::int32_t>(info.nParam3));
  p->SendUpdateItem(*t.item, 0);
}

void ActtionOfSOCKETABLEITEM(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !SocketOk(info.nParam2)) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kEsSocketAddr);
  if (!t) return;
  const std::size_t socket = static_cast<std::size_t>(info.nParam2);
  if (t.item->extdt.Socket(socket) < 1) {
    p->SysMsg(kEsNoHoleMsg, c_Green, t_Hint);
    return;
  }
  // Taken before the label runs, since t.item may no longer be valid afterwards.
  const std::int64_t makeIndex = t.item->GetMakeIndex();
  const bool placing = info.nParam3 != 0;
  // Removing a gem writes 1 rather than 0, so the hole stays drilled: a socket at 1 filled with
  // 500 holds 500, and a later line with nParam3 at 0 brings it back to 1. The write comes before
  // the label call, so the label's script already meets the new content.
  t.item->extdt.SetSocket(socket, placing ? static_cast<std::int32_t>(info.nParam3) : 1);
  // The label may take the item away: it is found again by its make index.
  p->FuncNpcCall(placing ? kEsStoneInLabel : kEsStoneOutLabel);
  TUserItem* again = SocketItemAgain(*p, makeIndex);
  // When the item is gone, the update and the recalculation are both skipped.
  if (!again) return;
  p->SendUpdateItem(*again, 0);
  EquipRecalcNow(*p);
}

void ActtionOfCHANGECUSTOMITEMPROGRESSBAR(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // nParam3 chooses the field to change; limiting it to 0..4 makes the default branch below mean
  // exactly 4, the bar type.
  if (!p || !BarOk(info.nParam2) || info.nParam3 < 0 || info.nParam3 > 4) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kEsSocketAddr);
  if (!t) return;
  std::uint8_t* bar = BarAt(*t.item, info.nParam2);
  // Only the low byte fits the one-byte fields: 300 is stored as 44.
  const std::uint8_t low = static_cast<std::uint8_t>(info.nParam4 & 0xFF);
  switch (info.nParam3) {
    case 0:
      bar[kEsBarOpenType] = info.nParam4 != 0 ? (bar[kEsBarOpenType] | kEsBarShown) : (bar[kEsBarOpenType] & kEsBarTypeBits);
      break;
    case 1: {
      // The name is changed by reading the whole bar, replacing Name and writing it back, so the
      // other fields return as they were read.
      TItemBar b = t.item->extdt.Bar(static_cast<std::size_t>(info.nParam2));
      b.Name = info.sParam4;  // cut to 28 GBK bytes at a whole character
      t.item->extdt.SetBar(static_cast<std::size_t>(info.nParam2), b);
      break;
    }
    case 2: bar[kEsBarColor] = low; break;
    case 3: bar[kEsBarImgCount] = low; break;
    default:
      // Counterpart of case 0: the shown bit is kept and the seven type bits are replaced, so 0x80
      // with an nParam4 of 5 becomes 0x85.
      bar[kEsBarOpenType] = static_cast<std::uint8_t>((bar[kEsBarOpenType] & kEsBarShown) | (low & kEsBarTypeBits));
      break;
  }
  p->SendUpdateItem(*t.item, 0);
}

void ActtionOfCHANGECUSTOMITEMPROGRESSBARVALUE(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // nParam3 picks the current value, the maximum or the level. An empty sParam4 is refused because
  // its first character is the operator.
  if (!p || !BarOk(info.nParam2) || info.nParam3 < 0 || info.nParam3 > 2 || info.sParam4.empty()) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kEsSocketAddr);
  if (!t) return;
  // 16-bit arithmetic: results wrap modulo 65536.
  const std::uint16_t old = BarWord(*t.item, info.nParam2, info.nParam3);
  // A negative amount wraps as well: -1 becomes 65535, and 10 + 65535 wraps to 9, the same as
  // taking 1 away.
  const std::uint16_t amount = static_cast<std::uint16_t>(info.nParam5);
  std::uint16_t now = old;
  switch (info.sParam4[0]) {
    case '+': now = static_cast<std::uint16_t>(old + amount); break;
    case '-': now = static_cast<std::uint16_t>(old - amount); break;
    case '=': now = amount; break;
    // An unknown operator leaves now equal to old, so the same word is written back and the update
    // still goes out.
    default: break;
  }
  SetBarWord(*t.item, info.nParam2, info.nParam3, now);
  p->SendUpdateItem(*t.item, 0);
}

void ActtionOfGETCUSTOMITEMPROGRESSBARVALUE(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // Selector 3, which the writing action does not accept, asks for the bar's fill as a percentage.
  if (!p || !BarOk(info.nParam2) || info.nParam3 < 0 || info.nParam3 > 3 || info.sParam4.empty()) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, {TEquipLink::Set, TEquipSlots::To150, true});
  if (!t) return;
  std::uint32_t value = 0;
  if (info.nParam3 < 3) {
    value = BarWord(*t.item, info.nParam2, info.nParam3);
  } else {
    // A bar without a maximum reads 0.
    const std::uint32_t max = BarWord(*t.item, info.nParam2, 1);
    // Integer division cuts the fraction: 30 of 40 gives 75, and 1 of 3 gives 33. The product is
    // at most 65535 * 100, which fits in 32 bits.
    value = max == 0 ? 0 : (BarWord(*t.item, info.nParam2, 0) * 100u / max) & 0xFFFFu;
  }
  // Reached only when every check has passed; on the earlier returns the script variable keeps its
  // old content.
  SetValueOfName(info.sParam4, std::to_string(value), p->VarActor());
}

}  // namespace quarn
