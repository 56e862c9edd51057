// Item-box and upgrade dialogs, the dragon box, the in-game item box
// slots, random upgrades of worn items, and repairs with their costs.
#include <algorithm>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureDeathServices.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "items/defs/Item.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/ItemActions.h"
#include "script/merchant/MerchantGoods.h"
#include "script/merchant/MerchantTrade.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace {

// Runs script commands that open box dialogs on the client, hand box items back to the bag,
// upgrade or repair worn items and add up repair prices. The handlers get their TPlayObject from
// ActPlayer and change nothing when it is null. A box slot keeps a copy in m_BoxItemArr while the
// real item is looked up in the bag by make index and slot number, so both have to be dealt with
// together. Upgrades check the script's numbers, draw luck, write through SetItemValue and only
// then send the item to the client. The registration functions at the end tie the handlers to
// numeric action codes.
constexpr std::int32_t kUpgBoxSlots = 100;  // in-game box slots 0..99
constexpr std::int32_t kUpgDuraMaxTop = 65535;
// Both upgrade actions accept 255 points and report 256 as a script error.
constexpr std::int64_t kUpgPointsMax = 255;
constexpr std::int8_t kUpgBagWhere = -1;  // an ordinary bag item

std::string UpgDump(const nlohmann::ordered_json& j) {
  // Names and script texts may hold bytes that are not valid UTF-8. The default handler would
  // throw on them, while replace puts a substitute character in and the dialog still opens. The
  // other arguments keep the text on one line and leave non-ASCII characters unescaped.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void ActionOfOpenItemBoxEx(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty() || info.sParam3.empty()) return;
  nlohmann::ordered_json j;
  j["UserID"] = p->m_sUserID;
  j["Flag"] = info.sParam1;
  j["Recovery"] = info.nParam2;
  j["Title"] = info.sParam3;
  p->SendDefMessage(SM_OPENITEMBOX, 0, 0, 0, 0, UpgDump(j));
}

// Uses the same client message as the item box, but with flag and recovery fixed, so the script
// supplies only the title.
void ActionOfOPENUPGRADEDLG(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty()) return;
  nlohmann::ordered_json j;
  j["Title"] = info.sParam1;
  j["Flag"] = "4";
  j["UserID"] = p->m_sUserID;
  j["Recovery"] = 0;
  p->SendDefMessage(SM_OPENITEMBOX, 0, 0, 0, 0, UpgDump(j));
}

void ActionOfOpenDragonBox(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::string ret;
  // Counts below 1 become a single draw, so -3 gives 1. The cap is applied in 64 bits before the
  // cast, since a larger count would not fit the narrower type.
  const std::int32_t draws = info.nParam2 < 1 ? 1 : static_cast<std::int32_t>(std::min<std::int64_t>(info.nParam2, INT32_MAX));
  // Only a result of 0 is answered from here. nCanCount is read after the call, so it is the value
  // as the draw left it.
  if (p->DoOpenBoxEx(static_cast<std::int32_t>(info.nParam1), ret, draws) == 0)
    p->SendDefMessage(SM_OPENITEMBOXRET, 0, 1, p->m_LastBoxData.nCanCount, 0, ret);
}

namespace {
// Puts the bag item of box slot n back into the bag (the copy is freed).
void UpgReturnBoxSlot(TPlayObject& p, std::int32_t n, bool checkWhere) {
  // Held by reference, so that DisItem below works on the array's own entry and not on a local
  // pointer.
  std::unique_ptr<TUserItem>& copy = p.m_BoxItemArr[static_cast<std::size_t>(n)];
  if (!copy) return;
  // The narrowing is harmless for slots 0 to 99, as an int8 reaches 127.
  TUserItem* it = p.Bagt().GetOkBoxItems(copy->GetsMakeIndex(), static_cast<std::int8_t>(n));
  // Nothing has been changed up to here, so when no bag item matches, the copy stays and the slot
  // remains filled.
  if (!it || (checkWhere && it->btWhere != n)) return;
  // The place is reset before SendAddItem gets the item, so it is already an ordinary bag item
  // when the client hears of it.
  it->btWhere = kUpgBagWhere;
  TUserItem::DisItem(copy);
  p.SendAddItem(*it, kUpgBagWhere, 0);
  p.SendDefMessage(SM_BOXITEMTOBAG, n, 0, 0, 0, "");
}
}  // namespace

void ActionOfReturnBoxItem(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.nParam1 < 0 || info.nParam1 >= kUpgBoxSlots) return;
  UpgReturnBoxSlot(*p, static_cast<std::int32_t>(info.nParam1), true);
}

// The slot comes from the player's m_btAddBoxItemIndex, not from the script line, and the item's
// btWhere is not compared with it.
void ActionOfUnAllowItemIntoBox(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p || p->m_btAddBoxItemIndex >= kUpgBoxSlots) return;
  UpgReturnBoxSlot(*p, p->m_btAddBoxItemIndex, false);
}

void ActionOfUpdateBoxItem(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // -1 is no box slot: it asks for the linked item to be sent again. The branch returns even when
  // there is none, so -1 never reaches the array.
  if (info.nParam1 == -1) {
    if (p->Getm_LinkPickItem())
      if (TUserItem* it = p->GetLinkItem()) p->SendUpdateItem(*it, 0);
    return;
  }
  if (info.nParam1 < 0 || info.nParam1 >= kUpgBoxSlots) return;
  const std::int32_t n = static_cast<std::int32_t>(info.nParam1);
  const std::unique_ptr<TUserItem>& copy = p->m_BoxItemArr[static_cast<std::size_t>(n)];
  if (!copy || copy->GetwIndex() <= 0) return;
  // The message is built from the real bag item, and the copy serves only to find it. Changes a
  // script made to the bag item therefore reach the client.
  if (TUserItem* it = p->Bagt().GetOkBoxItems(copy->GetsMakeIndex(), static_cast<std::int8_t>(n)))
    p->SendDefMessage(SM_ADDBOXITEM, n, 0, 0, 0, UserItemToClient(*it, p->m_sUserID));
}

namespace {

// A number, or (when it reads as a negative number or not at all) the
// value of the integer variable it names.
std::int64_t UpgNumberOrVar(IScriptPlayer* player, const std::string& s) {
  std::int64_t v = Str_ToInt64(s, -1);
  if (v < 0) {
    std::int64_t var = 0;
    // "7" gives 7 at once, while "-5" is tried as a variable name. If the lookup fails, the
    // negative number stays, and the upgrade actions turn it into a script error.
    if (ConditionOfGetValValue(player, s, var)) v = var;
  }
  return v;
}

std::string UpgReport(const TItem& std, const TUserItem& it, const char* afterMax) {
  std::string s = std.Name + ": " + std::to_string(it.GetDura()) + "/" + std::to_string(it.DuraMax);
  // afterMax stands only between the durability and value 0; the other values are joined by
  // slashes. With "-" the text runs like "Name: 10/20-0/1/0".
  for (std::int32_t n = 0; n <= 13; ++n) s += (n == 0 ? afterMax : "/") + std::to_string(it.IntVal(n));
  return s;
}

// Raises value t (or the maximum durability) of the worn item by p.
void UpgRaise(TPlayObject& pl, int slot, TUserItem& it, bool duraMax, std::int32_t t, std::int64_t p) {
  if (duraMax) {
    // Each point is worth 1000. A maximum of 60000 raised by 10 points would be 70000 and is cut
    // to 65535.
    const std::int64_t v = std::min<std::int64_t>(static_cast<std::int64_t>(it.DuraMax) + p * 1000, kUpgDuraMaxTop);
    // Should the maximum already lie above the cap, the outer max keeps it, so an upgrade never
    // lowers it.
    pl.Bodyt().SetItemValue(slot, 17, static_cast<std::int32_t>(std::max<std::int64_t>(v, it.DuraMax)));
    return;
  }
  // The sum is made in 64 bits and then saturated, so a value near the int32 limit cannot wrap
  // round to a negative one.
  pl.Bodyt().SetItemValue(slot, t, SatInt32(static_cast<std::int64_t>(it.GetValue(t)) + p));
}

}  // namespace

void ActionOfUpgradeItems(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const std::int64_t slot = UpgNumberOrVar(player, info.sParam1);
  const std::int64_t rate = UpgNumberOrVar(player, info.sParam2);
  const std::int64_t points = UpgNumberOrVar(player, info.sParam3);
  // This must come before slot is used as an index: a negative one cast to size_t would become
  // huge. Script mistakes are also reported when there is no player object.
  if (slot < 0 || slot > U_MAXITEMCOUNT || rate < 0 || points < 0 || points > kUpgPointsMax) {
    ScriptActionError(npc, player, "", info, "UPGRADEITEM");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TUserItem* it = p->Bodyt().Getpm_UseItems()[static_cast<std::size_t>(slot)].get();
  const TItem* std = it ? StdItemOf(it->GetwIndex()) : nullptr;
  if (!it || it->GetwIndex() <= 0 || !std) {
    p->SysMsg("你身上没有戴指定物品！！！", c_Red, t_Hint);
    return;
  }
  const std::int64_t r = ItemActRandomBelow(rate);
  const std::int64_t pts = ItemActRandomBelow(points);
  // Fifteen outcomes: 0 to 13 pick one of the values that UpgReport lists, and 14 picks the
  // maximum durability.
  const std::int32_t t = static_cast<std::int32_t>(ItemActRandomBelow(15));
  // Only a draw of 0 succeeds, so a rate of 10 wins on one of its ten results.
  if (r != 0) {
    p->SysMsg("装备升级失败！！！", c_Red, t_Hint);
    return;
  }
  UpgRaise(*p, static_cast<int>(slot), *it, t == 14, t, pts);
  p->SendUpdateItem(*it, 0);
  p->SysMsg("装备升级成功", c_Green, t_Hint);
  p->SysMsg(UpgReport(*std, *it, "/"), c_Blue, t_Hint);
}

// Here the script picks what is raised, and type 15, not 14, means the maximum durability. The
// fifth parameter decides what a failure costs. It must be a plain number, as variables are not
// looked up for it.
void ActionOfUpgradeItemsEx(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const std::int64_t slot = UpgNumberOrVar(player, info.sParam1);
  const std::int64_t type = UpgNumberOrVar(player, info.sParam2);
  const std::int64_t rate = UpgNumberOrVar(player, info.sParam3);
  const std::int64_t points = UpgNumberOrVar(player, info.sParam4);
  const std::int64_t mode = Str_ToInt64(info.sParam5, -1);
  if (type < 0 || type > 15 || slot < 0 || slot > U_MAXITEMCOUNT || rate < 0 || points < 0 ||
      points > kUpgPointsMax) {
    ScriptActionError(npc, player, "", info, "UPGRADEITEMEX");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  auto& ref = p->Bodyt().Getpm_UseItems()[static_cast<std::size_t>(slot)];
  TUserItem* it = ref.get();
  const TItem* std = it ? StdItemOf(it->GetwIndex()) : nullptr;
  if (!it || it->GetwIndex() <= 0 || !std) {
    p->SysMsg("你身上没有戴指定物品！！！", c_Red, t_Hint);
    return;
  }
  const std::int64_t r = ItemActRandomBelow(rate * 10);
  // At least one point is passed on, even when the draw gives 0.
  const std::int64_t pts = std::max<std::int64_t>(1, ItemActRandomBelow(points));
  const std::int32_t t = static_cast<std::int32_t>(type);
  // Eleven results win, 0 to 10. A rate of 5 draws from 50 numbers and wins on 11 of them; a rate
  // of 1 draws from ten and always wins.
  if (r <= 10) {
    UpgRaise(*p, static_cast<int>(slot), *it, t == 15, t, pts);
    p->SendUpdateItem(*it, 0);
    p->SysMsg("装备升级成功", c_Green, t_Hint);
    p->SysMsg(UpgReport(*std, *it, "-"), c_Blue, t_Hint);
    return;
  }
  switch (mode) {
    case 0:
      p->SysMsg("装备升级未成功！！！", c_Red, t_Hint);
      break;
    case 1: {
      // The item breaks as worn items break: the client hears of the
      // deletion, the slot is emptied and its look refreshed.
      std::unique_ptr<TUserItem> gone = std::move(ref);
      // The slot is already empty, but the item must still exist here because the message is made
      // from it.
      p->SendDelItems(*gone, 0);
      // This frees the object that it points to as well, so neither pointer may be used after this
      // line.
      gone.reset();
      p->SysMsg("装备破碎！！！", c_Red, t_Hint);
      p->FeatureChanged(static_cast<std::int32_t>(slot), 0, 0, false);
      p->m_boRecal = true;
      break;
    }
    case 2:
      p->SysMsg("装备升级失败，装备属性恢复默认！！！", c_Red, t_Hint);
      // Only the chosen value goes to 0 and the others stay. For type 15 the maximum durability is
      // left as it is.
      if (t != 15) p->Bodyt().SetItemValue(static_cast<int>(slot), t, 0);
      break;
    // A missing or unknown mode fails without a message.
    default:
      break;
  }
}

void ActionOfRepairAll(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo&) {
  // static_cast checks nothing at run time, so IsMerchant has to be asked first.
  TMerchant* m = npc.IsMerchant() ? static_cast<TMerchant*>(&npc) : nullptr;
  TPlayObject* p = ActPlayer(player);
  if (!m || !p) return;
  for (int slot = 0; slot <= U_MAXITEMCOUNT; ++slot) {
    TUserItem* it = p->Bodyt().Getpm_UseItems()[static_cast<std::size_t>(slot)].get();
    const TItem* std = it ? StdItemOf(it->GetwIndex()) : nullptr;
    // GETREPATRALLCOST uses the same filter. Keep the two alike, or the quoted total will cover
    // other items than those repaired.
    if (std && CheckItemType(*m, std->StdMode)) p->Bodyt().Repair(it);
  }
}

void ActionOfRepairAllNoNpc(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  if (TPlayObject* p = ActPlayer(player)) p->Bodyt().RepairAll();
}

void ActionOfGETREPATRALLCOST(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TMerchant* m = npc.IsMerchant() ? static_cast<TMerchant*>(&npc) : nullptr;
  TPlayObject* p = ActPlayer(player);
  if (!m || !p) return;
  std::int64_t sum = 0;
  for (int slot = 0; slot <= U_MAXITEMCOUNT; ++slot) {
    TUserItem* it = p->Bodyt().Getpm_UseItems()[static_cast<std::size_t>(slot)].get();
    const TItem* std = it ? StdItemOf(it->GetwIndex()) : nullptr;
    if (!std || !CheckItemType(*m, std->StdMode)) continue;
    const std::int64_t c = ClientQueryRepairCost(*m, *p, *it, false, true);
    // Answers of 0 or less are left out, so they cannot reduce the total.
    if (c > 0) sum += c;
  }
  if (!info.sParam1.empty()) SetValueOfName(info.sParam1, std::to_string(sum), p->VarActor());
}

// GETREPATRALLCOSTNONPC: every worn item, priced by its definition in the
// special-repair form; no merchant is asked.
void ActionOfGETREPATRALLCOSTNoNpc(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::int64_t sum = 0;
  for (int slot = 0; slot <= U_MAXITEMCOUNT; ++slot)
    if (const TUserItem* it = p->Bodyt().Getpm_UseItems()[static_cast<std::size_t>(slot)].get())
      sum += StdSuperRepairCost(*it);
  // A total of 0 is stored too, so the variable does not keep an older price.
  if (!info.sParam1.empty()) SetValueOfName(info.sParam1, std::to_string(sum), p->VarActor());
}

void ActionOfOpenMagicBox(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "OPENITEMBOX");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p || !p->m_PEnvir) return;
  std::int32_t x = p->m_nCurrX, y = p->m_nCurrY;
  // x and y start at the player's own cell and are passed on as GetFrontPosition leaves them.
  p->GetFrontPosition(x, y);
  // Made and killed at once: it drops what its kind drops.
  TBaseObject* mon = CreatureDeathWorld().RegenMonsterByName(p->m_PEnvir, x, y, info.sParam1, nullptr);
  if (mon) mon->Die();
}

void RegisterItemUpgradeActions() {
  // The numbers are the keys by which the dispatcher finds a handler, so changing one redirects
  // script lines that use it.
  RegisterNpcAction(294, &ActionOfOpenMagicBox);
  RegisterNpcAction(402, &ActionOfOpenItemBoxEx);
  RegisterNpcAction(526, &ActionOfOPENUPGRADEDLG);
  RegisterNpcAction(489, &ActionOfOpenDragonBox);
  RegisterNpcAction(37, &ActionOfReturnBoxItem);
  RegisterNpcAction(34, &ActionOfUnAllowItemIntoBox);
  RegisterNpcAction(389, &ActionOfUpdateBoxItem);
  RegisterNpcAction(283, &ActionOfUpgradeItems);
  RegisterNpcAction(33, &ActionOfUpgradeItemsEx);
  RegisterNpcAction(24, &ActionOfRepairAll);
  RegisterNpcAction(820, &ActionOfRepairAllNoNpc);
  RegisterNpcAction(818, &ActionOfGETREPATRALLCOST);
  RegisterNpcAction(819, &ActionOfGETREPATRALLCOSTNoNpc);
}

void RegisterItemActions() {
  RegisterItemGiveActions();
  RegisterItemTakeActions();
  RegisterItemChangeActions();
  RegisterItemReadActions();
  RegisterItemUpgradeActions();
  RegisterItemCustomActions();
}

}  // namespace quarn
