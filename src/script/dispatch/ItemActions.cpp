// Item commands of the dispatcher: taking from the bag and the body, bind
// values, items by make index, the linked item of the upgrade dialogs, the
// worn weapon's growth, the merchant's refining and the storage window.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptPay.h"
#include "player/items/PlayItemFields.h"
#include "script/dispatch/DispatchKit.h"
#include "script/merchant/MerchantUpgrade.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace item_actions {

constexpr const char* kGoldWord = "金币";
constexpr std::int32_t kWeaponSlot = 1;
// Positions in the item's value table, read and written through GetValue and SetValue.
constexpr std::int32_t kWeaponLevelValue = 36, kWeaponExpValue = 37, kWeaponGrowthValue = 15;
// Two value slots that DoInitWeaponAtt leaves as they are when it resets a weapon.
constexpr std::int32_t kKeptValueLo = 107, kKeptValueHi = 108;
// Inclusive end of that reset, so the loop must compare with <=.
constexpr std::int32_t kLastValueSlot = 111;

// The reason text for payments and item logs, as "name|memo". An NPC without script state still
// gets the separator, as in "Smith|", so the text splits the same way.
std::string NpcReason(TNormNpc& npc) {
  const TNpcScriptState* s = FindNpcScripts(npc);
  return npc.m_sCharName + "|" + (s ? s->m_sMemo : std::string());
}

std::string AsciiUpper(std::string s) {
  // The cast to unsigned char is required: toupper is undefined for negative values, which the
  // bytes of UTF-8 text become where char is signed. Changing byte by byte also keeps the length,
  // and DoItemNameByMakeIndex relies on that.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IEqualsAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// TAKE: gold by the word "金币", else pieces of the named item.
void DoTake(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  // A missing, zero or negative count means one piece, or one coin when gold is taken.
  const std::int64_t count = a.nParam2 <= 0 ? 1 : a.nParam2;
  if (IEqualsAscii(a.sParam1, kGoldWord)) {
    // The gold may pay for a mail the run sends next (player/PlayScriptPay.h).
    if (p->DecGold(static_cast<std::uint64_t>(count), NpcReason(ctx.npc))) NoteScriptPayment(*p, g_GoldIndex, count);
    return;
  }
  // The count is capped before it is narrowed, since a larger 64-bit number would not survive the
  // cast to 32 bits.
  p->Bagt().TakeItem(static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX)), a.sParam1,
                     ctx.npc.m_sCharName, static_cast<std::uint8_t>(a.nParam3 & 0xFF), &ctx.npc, a.sParam4, 0);
  p->WeightChanged();
}

// Writes a record only for items whose definition has btRecordLog set; an unknown item is skipped
// too. It reads the item itself, so it has to run before the item is deleted.
void WriteLog(TNormNpc& npc, TPlayObject& p, const TUserItem& item, const std::string& reason) {
  TItemMagange* items = ItemManager();
  const TItem* d = items ? items->GetItem(item.GetwIndex()) : nullptr;
  if (!d || d->btRecordLog == 0) return;
  TItemLogRec r;
  r.nIdent = LOG_Npc_HuiShou;
  r.Actor = &p;
  r.nMakeIndex = item.GetMakeIndex();
  r.nItemIdx = item.GetwIndex();
  // An unstacked item can carry a stack count of 0 and is logged as one piece.
  r.nCount = std::max<std::int64_t>(item.GetnOverLap(), 1);
  r.nTotal = 0;
  r.sReason = reason;
  r.sMakeIndex = item.GetsMakeIndex();
  r.sItemText = UserItemAsString(&item, true);
  r.Related = &npc;
  WriteItemLog(r);
}

// TAKEW: worn items of that name, the pair slots first then second.
void DoTakeW(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  TItemMagange* items = ItemManager();
  if (!p || !items) return;
  std::string name = a.sParam1;
  // The name starts as the written text and the lookup may overwrite it with a variable's value;
  // the count below is handled the same way.
  ConditionOfGetValValue(ctx.target, a.sParam1, name);
  std::int64_t count = a.nParam2;
  ConditionOfGetValValue(ctx.target, a.sParam2, count);
  const TItem* d = items->GetItem(std::string_view(name));
  if (!d) return;
  // The item's StdMode decides which body slot is searched; a negative slot means it cannot be
  // worn, which is logged and ends the command.
  const std::int32_t slot = TItemMagange::GetItemWhere(d->StdMode);
  if (slot < 0) {
    OutScriptLog("脚本takeWItem 异常");
    return;
  }
  TBody& body = p->Bodyt();
  const std::string reason = NpcReason(ctx.npc);
  // Takes the item at one position if its name matches, and returns whether it did. The order
  // matters: the bind value is saved, the client told and the log written while the item still
  // exists, and DelPosItem comes last because the pointer must not be used after it.
  auto takeAt = [&](int pos) {
    TUserItem* it = body.UseItem(pos);
    if (!it || it->GetwIndex() == 0 || items->GetStdItemName(it->GetwIndex()) != name) return false;
    if (!a.sParam3.empty()) SetValueOfName(a.sParam3, std::to_string(it->GetAddValue(1)), p->VarActor());
    p->SendDelItems(*it, 0);
    WriteLog(ctx.npc, *p, *it, reason);
    body.DelPosItem(pos, false, {});
    return true;
  };
  // These four slots are the first of a pair, the partner being the next number: 5 with 6, 7 with
  // 8, 22 with 23, 24 with 25. With a count of 1 the second is tried only if the first did not
  // match; with 2 both may go.
  if (slot == 5 || slot == 7 || slot == 22 || slot == 24) {
    if (takeAt(slot)) --count;
    if (count > 0 && takeAt(slot + 1)) --count;
  } else if (takeAt(slot)) {
    --count;
  }
  // Refreshes the look for the slots that show on the character. The ids are read from the body
  // after the removal above, not before it.
  switch (slot) {
    case 0:
    case 17:
      p->FeatureChanged(0, body.GetClodthID(), 0, true);
      p->FeatureChanged(50, 0, 0, true);
      break;
    case 1:
    case 18:
      p->FeatureChanged(1, body.GetWeaponID(), 0, true);
      p->FeatureChanged(51, 0, 0, true);
      break;
    case 16:
    case 45:
      p->FeatureChanged(16, body.GetShieldID(), 0, true);
      p->FeatureChanged(52, 0, 0, true);
      break;
    case 13:
      p->FeatureChanged(13, 0, 0, true);
      p->RefShowName();
      break;
    default: break;
  }
}

// Looks in the bag only, by make index, and stores the same added value that TAKEW can save. If
// the item is not there the script's variable keeps its old content, so a script should set it
// beforehand.
void DoGetItemBindInfo(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p || a.sParam1.empty()) return;
  TUserItem* it = p->Bagt().GetItems(a.sParam1);
  if (it && !a.sParam2.empty()) SetValueOfName(a.sParam2, std::to_string(it->GetAddValue(1)), p->VarActor());
}

// Splits a comma-separated list and drops empty pieces, so "12,,34" gives two entries and an empty
// text gives none.
std::vector<std::string> MakeIndexList(const std::string& text) {
  std::vector<std::string> out;
  std::string rest = text;
  while (!rest.empty()) {
    std::string one;
    rest = GetValidStr3(rest, one, ",");
    if (!one.empty()) out.push_back(one);
  }
  return out;
}

// The bag is searched first, so it wins if both hold the index. The pointer is borrowed from its
// container, and null means neither has the item.
TUserItem* BagOrBody(TPlayObject& p, const std::string& mi) {
  if (TUserItem* it = p.Bagt().GetItems(mi)) return it;
  return p.Bodyt().GetItem(mi);
}

// Rewrites the list with item names in place of make indexes. If only 12 is found and it is a
// "Sword", "12,34" becomes "Sword,34"; what is not found stays as written. The stack count and the
// jp flag describe the last item found, not a total, and are 0 when none was found. They go out
// only if the third and fourth parameters are given.
void DoItemNameByMakeIndex(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  TItemMagange* items = ItemManager();
  if (!p) return;
  std::string result = a.sParam1;
  std::int64_t stack = 0;
  bool jp = false;
  for (const std::string& mi : MakeIndexList(a.sParam1)) {
    TUserItem* it = BagOrBody(*p, mi);
    if (!it) continue;
    jp = IsJpItem(it);
    stack = std::max<std::int64_t>(it->GetnOverLap(), 1);
    const std::string name = items ? items->GetStdItemName(it->GetwIndex()) : std::string();
    if (name.empty()) continue;
    // Both sides are upper-cased just for the search. Upper-casing keeps the byte positions, so
    // the offset found is valid in the original text as well.
    if (const std::size_t at = AsciiUpper(result).find(AsciiUpper(mi)); at != std::string::npos)
      result.replace(at, mi.size(), name);
  }
  IVarActor* actor = p->VarActor();
  SetValueOfName(WrittenParam(ctx, a, 2), result, actor);
  if (!WrittenParam(ctx, a, 3).empty()) SetValueOfName(WrittenParam(ctx, a, 3), std::to_string(stack), actor);
  if (!WrittenParam(ctx, a, 4).empty()) SetValueOfName(WrittenParam(ctx, a, 4), jp ? "1" : "0", actor);
}

void DoLinkItemByMakeIndex(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(ctx.target)) p->setm_LinkPickItem(BagOrBody(*p, a.sParam1));
}

// Deletes a list of items from one container, bag or body, chosen once for the whole list. The
// second parameter names a variable that is set to "0" and then handed to each delete call; the
// optional third becomes "0" as soon as one delete succeeds.
void DoDelItemByMakeIndex(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  IVarActor* actor = p->VarActor();
  const std::vector<std::string> list = MakeIndexList(a.sParam1);
  bool fromBody = true;
  for (const std::string& mi : list) {
    const bool inBag = p->Bagt().GetItems(mi) != nullptr;
    // The first index that is not present in both places decides. Found in the bag, the whole list
    // is deleted from the bag; otherwise from the body. If each index is in both, the body is
    // used.
    if (!inBag || !p->Bodyt().GetItem(mi)) {
      fromBody = !inBag;
      if (!a.sParam3.empty()) SetValueOfName(a.sParam3, "1", actor);
      break;
    }
  }
  SetValueOfName(a.sParam2, "0", actor);
  for (const std::string& mi : list) {
    const bool done = fromBody ? p->Bodyt().Delitem(mi, true, true, a.sParam2, 1, true, "批量删除")
                               : p->Bagt().DelItem1(mi, 1, true, a.sParam2, 1, true, 0, "批量删除");
    if (done && !a.sParam3.empty()) SetValueOfName(a.sParam3, "0", actor);
  }
  p->WeightChanged();
}

// An index outside the box table links nothing and is reported.
void DoSetUpgradeItem(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  if (a.nParam1 < 0 || a.nParam1 >= kItemBoxCount) {
    ScriptActionError(ctx.npc, ctx.target, "不在0..99范围", a, "SETUPGRADEITEM");
    return;
  }
  // The link borrows the box's item through get(), so the box still owns it, and an empty box
  // links null. The range check above has to come first, because the parameter is used directly as
  // an array index.
  p->setm_LinkPickItem(p->m_BoxItemArr[static_cast<std::size_t>(a.nParam1)].get());
  p->m_btCurrBoxItemIndex = static_cast<std::uint8_t>(a.nParam1 & 0xFF);
}

void DoLinkPickUpItem(TNpcActionCtx& ctx, TQuestActionInfo&) {
  if (TPlayObject* p = DispatchPlayOf(ctx.target)) p->setm_LinkPickItem(p->Getm_CurPickItem());
}

void DoSendUpgradeItem(TNpcActionCtx& ctx, TQuestActionInfo&) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  // The bag's item, not the item box's copy the link may point at: an
  // upgrade the script made shows on the client.
  if (!p->Getm_LinkPickItem()) return;
  if (TUserItem* it = p->GetLinkItem()) p->SendUpdateItem(*it, 0);
}

// Acts on the item now being used and does nothing without one. A zero or missing amount adds 1,
// while a negative amount passes through and lowers the durability.
void DoAddFunItemDura(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p || !p->m_CurEatItem) return;
  const std::int64_t add = a.nParam1 == 0 ? 1 : a.nParam1;
  p->m_CurEatItem->SetDura(static_cast<std::int32_t>(p->m_CurEatItem->GetDura() + add));
}

void DoReclaimItem(TNpcActionCtx& ctx, TQuestActionInfo&) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  // The state of an earlier round is dropped before the client is told to open the box, so the new
  // one starts with an empty list.
  p->m_qfTempBoolean = false;
  p->m_OkItemIndex.clear();
  p->SendDefMessage(SM_OPENITEMBOX, 0, 1, 0, 0, {});
}

// Returns null for an empty slot and also for a slot whose item has index 0, so callers need a
// single test.
TUserItem* Weapon(TPlayObject& p) {
  TUserItem* w = p.Bodyt().UseItem(kWeaponSlot);
  return w && w->GetwIndex() != 0 ? w : nullptr;
}

// Resets the worn weapon's values, then rolls new random ones if the first parameter is 0, with
// the second passed on to the roll. The roll has to follow the reset, which would wipe it.
// Afterwards the client gets the weapon again and the player is marked for recalculation.
void DoInitWeaponAtt(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  TItemMagange* items = ItemManager();
  TUserItem* w = p ? Weapon(*p) : nullptr;
  const TItem* d = w && items ? items->GetItem(w->GetwIndex()) : nullptr;
  if (!d) return;
  for (std::int32_t i = 0; i <= kLastValueSlot; ++i) {
    // Kept as they are: values 42 to 84, and the two slots 107 and 108. All others from 0 to 111
    // become 0.
    if ((i > 41 && i < 85) || i == kKeptValueLo || i == kKeptValueHi) continue;
    w->SetValue(i, 0);
  }
  if (a.nParam1 == 0) d->RandomUpgradeItem(w, static_cast<std::int32_t>(a.nParam2));
  w->extdt.SetUpgradeCount(0);
  p->SendUpdateItem(*w, 0);
  p->m_boRecal = true;
}

// The weapon's growth values change; the client gets the weapon again.
void DoSetWeaponMaxExp(TNpcActionCtx& ctx, TQuestActionInfo&) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  TUserItem* w = p ? Weapon(*p) : nullptr;
  if (!w) return;
  TWeaponLv lv;
  // Looks up the row for the level after the current one, so a weapon at level 3 is filled to the
  // experience of level 4. Without such a row nothing changes.
  if (!GetWeaponLv(w->GetwIndex(), w->GetValue(kWeaponLevelValue) + 1, lv)) return;
  // Experience is only ever raised here; a weapon already at or above the mark is left alone and
  // no update is sent.
  if (w->GetValue(kWeaponExpValue) >= lv.nExp) return;
  w->SetValue(kWeaponExpValue, lv.nExp);
  p->SendUpdateItem(*w, 0);
}

void DoClearWeaponExp(TNpcActionCtx& ctx, TQuestActionInfo&) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  TUserItem* w = p ? Weapon(*p) : nullptr;
  // When both values are already zero or less there is nothing to clear, and the client is spared
  // an update.
  if (!w || (w->GetValue(kWeaponExpValue) <= 0 && w->GetValue(kWeaponGrowthValue) <= 0)) return;
  w->SetValue(kWeaponExpValue, 0);
  w->SetValue(kWeaponGrowthValue, 0);
  p->SendUpdateItem(*w, 0);
}

void DoRefineWeapon(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // Only a merchant can refine. The cast gives null for any other NPC, and the command then ends
  // silently.
  auto* m = dynamic_cast<TMerchant*>(&ctx.npc);
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!m || !p) return;
  UpgradeWapon(*m, *p, static_cast<std::uint8_t>(a.nParam1 & 0xFF), static_cast<std::int32_t>(a.nParam2), a.sParam3,
               a.sParam4, a.sParam5, a.sParam6);
}

void DoGetBackUpgWeapon(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  auto* m = dynamic_cast<TMerchant*>(&ctx.npc);
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!m || !p) return;
  // Each flag is on only for exactly 1, so a parameter of 2 counts as off.
  GetBackupgWeapon(*m, *p, a.nParam1 == 1, a.nParam2 == 1, a.nParam3 == 1, a.nParam4 == 1);
}

void DoOpenStorage(TNpcActionCtx& ctx, TQuestActionInfo&) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  // The list is sent under the NPC's index for any NPC; the two storage flags exist only on a
  // merchant and are set just there.
  p->SendSaveItemList(std::to_string(ctx.npc.m_nIdx));
  if (auto* m = dynamic_cast<TMerchant*>(&ctx.npc)) {
    m->m_boStorage = true;
    m->m_boGetback = true;
  }
}

}  // namespace item_actions

// All of these use the Ex form, since the handlers take the whole action context, and some also
// pass it on to WrittenParam.
void RegisterDispatchItemActions() {
  using namespace item_actions;
  RegisterNpcActionEx(49, &DoTake);
  RegisterNpcActionEx(51, &DoTakeW);
  RegisterNpcActionEx(450, &DoGetItemBindInfo);
  RegisterNpcActionEx(439, &DoItemNameByMakeIndex);
  RegisterNpcActionEx(440, &DoLinkItemByMakeIndex);
  RegisterNpcActionEx(442, &DoDelItemByMakeIndex);
  RegisterNpcActionEx(35, &DoSetUpgradeItem);
  RegisterNpcActionEx(385, &DoLinkPickUpItem);
  RegisterNpcActionEx(387, &DoSendUpgradeItem);
  RegisterNpcActionEx(388, &DoAddFunItemDura);
  RegisterNpcActionEx(403, &DoReclaimItem);
  RegisterNpcActionEx(757, &DoInitWeaponAtt);
  RegisterNpcActionEx(758, &DoSetWeaponMaxExp);
  RegisterNpcActionEx(964, &DoClearWeaponExp);
  RegisterNpcActionEx(145, &DoRefineWeapon);
  RegisterNpcActionEx(781, &DoGetBackUpgWeapon);
  RegisterNpcActionEx(488, &DoOpenStorage);
}

}  // namespace quarn
