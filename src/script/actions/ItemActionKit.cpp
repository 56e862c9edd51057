/*
 * Carries an item action from the script's player to the changed, reported and logged item. An
 * action gets its player from ActPlayer and its item from SelectItem, writes through
 * SetScriptValue and must then call NotifyItem, since the setters send nothing. A newly made item
 * is tagged with its origin and passed to AddOrDrop, which hands a refused one to DropRefusedItem
 * for a new make index, a log record and the ground. Tagging and re-indexing read the shared
 * configuration and cope with its absence. Random draws come from one generator per thread.
 */
#include "script/actions/ItemActionKit.h"

#include <algorithm>
#include <limits>

#include "config/ConfigStore.h"
#include "config/fields/ClientSetFields.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "items/defs/Item.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/ItemActions.h"
#include "script/merchant/MerchantTrade.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

// A definition with nOverLap 0 counts as one piece per cell, so its limit is kMaxBagSize; with 100
// it is a hundred times that. The product is formed in 64 bits so that a large stack size cannot
// overflow it.
std::int64_t ScriptGiveLimit(const TItem& std) {
  return static_cast<std::int64_t>(kMaxBagSize) * std::max<std::int64_t>(1, std.nOverLap);
}

// The result is borrowed, not owned. One null test by the caller covers a missing script player,
// one no longer valid and one that is not a player object.
TPlayObject* ActPlayer(IScriptPlayer* p) {
  if (!p || !p->IsValid()) return nullptr;
  IWorldPlayer* w = p->WorldPlayer();
  return w ? w->AsPlayObject() : nullptr;
}

std::string NpcMemoReason(TNormNpc& npc) { return MerchantReason(npc); }

std::string NpcCmdReason(TNormNpc& npc, const char* sCmd) {
  const std::string r = MerchantReason(npc);  // "name|memo"
  // Only the first bar splits, so a memo with bars of its own stays whole. "Smith|shop" with GIVE
  // becomes "Smith|GIVE|shop"; without a bar the memo part is empty and the text ends in "|".
  const std::size_t bar = r.find('|');
  return r.substr(0, bar) + "|" + sCmd + "|" + (bar == std::string::npos ? std::string() : r.substr(bar + 1));
}

void TagNpcOrigin(TPlayObject& p, TUserItem& item) { TagNpcOrigin(p, item, TItemSrcRec{}); }

// Without a configuration, or with the switch off, the item keeps whatever origin it had. A player
// on no map gives an empty map description.
void TagNpcOrigin(TPlayObject& p, TUserItem& item, const TItemSrcRec& runOrigin) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !cfg->boItemDropSource) return;
  if (runOrigin.Time != 0) {
    item.extdt.SetSrc(runOrigin);
    return;
  }
  AddSrcToItem(item, p.m_PEnvir ? p.m_PEnvir->sMapDesc : std::string(), "NPC制造", p.m_sCharName,
               static_cast<std::int32_t>(GetUnixTime()), ditNpc);
}

void LogScriptItem(std::int32_t nIdent, TPlayObject& p, const TUserItem& item, const TItem* std, std::int64_t nTotal,
                   const std::string& sText, TNormNpc* npc) {
  LogScriptItem(nIdent, p, item, std, StackPieces(item.GetnOverLap()), nTotal, sText, item.GetsMakeIndex(), npc);
}

void LogScriptItem(std::int32_t nIdent, TPlayObject& p, const TUserItem& item, const TItem* std, std::int64_t nCount,
                   std::int64_t nTotal, const std::string& sText, const std::string& sMakeIndex, TNormNpc* npc) {
  // The definition decides whether anything is written, so a null definition also means no record.
  if (!std || std->btRecordLog == 0) return;
  TItemLogRec rec;
  rec.nIdent = nIdent;
  // A changed make index is logged as the NPC's act when there is one, anything else as the
  // player's. The casts give both branches the common base type that the conditional needs.
  rec.Actor = nIdent == LOG_ChgMakeIndex && npc ? static_cast<TBaseObject*>(npc) : static_cast<TBaseObject*>(&p);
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

// Takes the item over and releases it on return, whether or not the drop worked; the caller must
// not use it afterwards.
void DropRefusedItem(TNormNpc& npc, TPlayObject& p, std::unique_ptr<TUserItem> item, const char* sTag) {
  if (!item) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  // The owner is cleared and the index renewed before the log and the drop, so both show the item
  // under its new identity.
  item->_Ownerid.clear();
  item->ResetMakeIndex(GetVirtualItemNumber(), cfg ? cfg->nServerId : 0);
  const TItem* std = StdItemOf(item->GetwIndex());
  LogScriptItem(LOG_ChgMakeIndex, p, *item, std, 0,
                std::string(sTag) + "物品ID更新为 " + std::to_string(item->GetMakeIndex()), &npc);
  // With no room on the ground either, the item is gone at the end of this function, and the error
  // line records the loss.
  if (!p.DropItemDown(*item, 3, false, &p, nullptr, 0, -1))
    OutErrorLog("[Script] " + p.m_sCharName + ": item " + std::to_string(item->GetwIndex()) +
                " found no room in the bag nor on the ground; lost");
}

void AddOrDrop(TNormNpc& npc, TPlayObject& p, std::unique_ptr<TUserItem> item, const char* sTag) {
  if (!item) return;
  if (p.AddItemToBag(item, false, 0, false)) return;
  // The bag takes the pointer by reference, so it is tested again: a refusal that has already
  // emptied it leaves nothing to drop.
  if (item) DropRefusedItem(npc, p, std::move(item), sTag);
}

TUserItem* SelectItem(TPlayObject& p, std::int32_t slot, std::int32_t maxSlot) {
  if (slot == -1) return p.Getm_LinkPickItem() ? p.GetLinkItem() : nullptr;
  // maxSlot is the caller's limit, U_MAXITEMCOUNT that of the worn slots; the second test keeps
  // the index in bounds under the default of 149 as well.
  if (slot < 0 || slot > maxSlot || slot > U_MAXITEMCOUNT) return nullptr;
  TUserItem* it = p.Bodyt().Getpm_UseItems()[static_cast<std::size_t>(slot)].get();
  // The test for a definition index above 0 applies to worn items alone; callers that need it for
  // the linked item make it themselves.
  return it && it->GetwIndex() > 0 ? it : nullptr;
}

void NotifyItem(TPlayObject& p, TUserItem& item, bool linked, bool recal) {
  // The linked item lies in an open box, so the client gets the box message and recal has no
  // effect on this path.
  if (linked) {
    p.SendDefMessage(SM_ADDBOXITEM, p.m_btCurrBoxItemIndex, 0, 0, 0, UserItemToClient(item, p.m_sUserID));
    return;
  }
  p.SendUpdateItem(item, 0);
  if (recal) p.m_boRecal = true;
}

// The result has at least one element: an empty text gives one empty string, and "a|" split at the
// bar gives "a" and an empty one.
std::vector<std::string> SplitKeepingEmpty(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

std::mt19937& ItemActRandom() {
  // Each thread seeds its own generator on first use, so draws need no lock, and
  // SetItemActionRandomSeed affects the calling thread alone.
  thread_local std::mt19937 g{std::random_device{}()};
  return g;
}

void SetItemActionRandomSeed(std::uint32_t seed) { ItemActRandom().seed(seed); }

std::int64_t ItemActRandomBelow(std::int64_t n) {
  // Besides giving 0, this keeps the upper bound of the distribution from falling below its lower
  // one. With n = 6 the draw is 0..5.
  if (n <= 1) return 0;
  std::uniform_int_distribution<std::int64_t> d(0, n - 1);
  return d(ItemActRandom());
}

// The result is not limited, so callers clamp or saturate it to the field they write. An empty
// operator, '\0' from OpChar, sets the value.
std::int64_t ApplyOp(char op, std::int64_t old, std::int64_t n) {
  if (op == '+') return old + n;
  if (op == '-') return old - n;
  return n;
}

std::int32_t NewItemValueKey(std::int64_t field, std::int32_t otherKey) {
  switch (field) {
    case 0: return 30;
    case 1: return 32;
    case 2: return 20;
    case 3: return 21;
    case 4: return 22;
    case 5: return 23;
    case 6: return 26;
    case 7: return 24;
    case 8: return 25;
    case 11: return 31;
    default: return otherKey;
  }
}

// Unlike ApplyOp, an unknown operator changes nothing. The sum is formed in 64 bits first, so
// 2147483647 "+" 1 stays at 2147483647 instead of wrapping.
std::int32_t NewItemValueOp(char op, std::int32_t old, std::int64_t amount) {
  switch (op) {
    case '+': return SatInt32(static_cast<std::int64_t>(old) + amount);
    case '-': return SatInt32(static_cast<std::int64_t>(old) - amount);
    case '=': return SatInt32(amount);
    default: return old;
  }
}

namespace {
constexpr std::int32_t kByteValueLow = 38;   // script numbers 21..24
constexpr std::int32_t kByteValueHigh = 39;  // script numbers 25..27

// The byte is read as signed: byte 1 of 0x0000FB00 is 0xFB, which gives -5.
std::int32_t ItemActByteOf(std::int32_t v, int b) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * b)) & 0xFF));
}
// Replaces one byte and keeps the other three. Masking stops the sign bits of a negative amount
// from spilling over: -5 goes in as 0xFB.
std::int32_t ItemActWithByte(std::int32_t v, int b, std::int32_t byte) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  u &= ~(0xFFu << (8 * b));
  u |= (static_cast<std::uint32_t>(byte) & 0xFFu) << (8 * b);
  return static_cast<std::int32_t>(u);
}
}  // namespace

std::int64_t ScriptValueOf(const TUserItem& item, std::int32_t nNo, std::int32_t pairValue) {
  // The amount is the upper half of the pair value. The unsigned cast makes the shift give
  // 0..65535, never a negative number.
  if (nNo >= 14 && nNo <= 20) return static_cast<std::uint32_t>(item.GetValue(pairValue)) >> 16;
  if (nNo >= 21 && nNo <= 27) {
    const std::int32_t v = item.GetValue(nNo <= 24 ? kByteValueLow : kByteValueHigh);
    return ItemActByteOf(v, nNo <= 24 ? nNo - 21 : nNo - 25);
  }
  return item.GetValue(nNo);
}

void SetScriptValue(TUserItem& item, const TItem* std, std::int32_t nNo, char op, std::int64_t amount,
                    std::int32_t pairValue) {
  if (nNo >= 14 && nNo <= 20) {
    const std::int64_t old = static_cast<std::uint32_t>(item.GetValue(pairValue)) >> 16;
    const std::int64_t now = ApplyOp(op, old, amount);
    // The lower half records the kind as nNo - 13 and replaces the kind held before. Number 16
    // with "+" 5 on an amount of 10 gives 15 * 65536 + 3 = 983043. The amount keeps 16 bits, so
    // 65535 "+" 1 becomes 0.
    const std::uint32_t packed = (static_cast<std::uint32_t>(now & 0xFFFF) << 16) | static_cast<std::uint32_t>(nNo - 13);
    item.SetValue(pairValue, static_cast<std::int32_t>(packed));
    return;
  }
  if (nNo >= 21 && nNo <= 27) {
    const std::int32_t key = nNo <= 24 ? kByteValueLow : kByteValueHigh;
    // Number 24 is byte 3 of the low value and number 25 is byte 0 of the high one. The result is
    // held to -128..127 before packing, so 120 "+" 10 is stored as 127.
    const int b = nNo <= 24 ? nNo - 21 : nNo - 25;
    const std::int32_t v = item.GetValue(key);
    const std::int64_t now = std::clamp<std::int64_t>(ApplyOp(op, ItemActByteOf(v, b), amount), -128, 127);
    item.SetValue(key, ItemActWithByte(v, b, static_cast<std::int32_t>(now)));
    return;
  }
  const std::int64_t now = ApplyOp(op, item.GetValue(nNo), amount);
  const std::int32_t v = SatInt32(now);
  // For an ability group the two values move together: changing either one writes the same result
  // to both.
  if ((nNo == 3 || nNo == 4) && std && std->bAbilGroup) {
    item.SetValue(3, v);
    item.SetValue(4, v);
  } else {
    item.SetValue(nNo, v);
  }
}

}  // namespace quarn
