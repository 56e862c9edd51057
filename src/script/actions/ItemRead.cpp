// Reading items into script variables: values and added values, the
// definition's base values, equipment adds, levels, names, upgrade counts,
// an ore's purity and bag counts.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ItemExAbil.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/EquipKit.h"
#include "script/actions/ItemActions.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "foundation/records/ItemViews.h"

namespace quarn {

namespace {

// Answers script questions about items: a handler resolves the player, picks an item or a
// definition, reads a number or name from it and stores that in a variable named by the command.
// Items come from SelectItem, the worn-item array, the picked link item or a bag or body lookup,
// and results leave through ReadNamedStore, EquipStorePersonal, Vart() or MovData. A failed lookup
// is not handled alike everywhere: some handlers keep the variable's old content, others write 0
// or -1. ReadNamedStore skips an empty variable name, so its callers need no check of their own.
void ReadNamedStore(TPlayObject& p, const std::string& name, const std::string& text) {
  if (!name.empty()) SetValueOfName(name, text, p.VarActor());
}

// The definition's base value of a script number (GETITEMADDVALUE).
std::int64_t ReadBaseValue(const TItem& std, std::int32_t nNo) {
  // Script numbers 0 to 13 do not follow the definition's own numbering, so they go through this
  // table: number 5 reads entry 39, for example.
  static constexpr std::int32_t kEntry[14] = {10, 12, 4, 6, 8, 39, 13, 14, 20, 15, 16, 18, 19, 17};
  if (nNo >= 0 && nNo <= 13) return std.GetItemAddValue(kEntry[nNo]);
  // These seven are consecutive on both sides, so an offset is enough: 14 reads entry 101 and 20
  // reads 107.
  if (nNo >= 14 && nNo <= 20) return std.GetItemAddValue(nNo + 87);
  return 0;
}

}  // namespace

// Number ranges are read in different ways: 14 to 20 are searched for in packed values, 21 to 27
// come from ScriptValueOf, and the rest are read directly with IntVal. With no item or a position
// outside -1 to 149, the variable is left as it was.
void ActionOfGetItemAddValue(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.nParam1 < -1 || info.nParam1 > 149) return;
  TUserItem* it = SelectItem(*p, static_cast<std::int32_t>(info.nParam1));
  if (!it) return;
  const std::int32_t nNo = static_cast<std::int32_t>(info.nParam2);
  std::int64_t v = 0;
  if (nNo >= 14 && nNo <= 20) {
    // Each of these keys packs a kind in the low 16 bits and an amount in the high 16. Kind plus
    // 13 is the script number, so 0x00050002 is kind 2, answers number 15 and adds 5. Keys holding
    // the same kind are summed.
    for (std::int32_t key : {17, 34, 35}) {
      const std::uint32_t x = static_cast<std::uint32_t>(it->GetValue(key));
      if (static_cast<std::int32_t>(x & 0xFFFF) + 13 == nNo) v += x >> 16;
    }
  } else if (nNo >= 21 && nNo <= 27) {
    v = ScriptValueOf(*it, nNo);
  } else {
    v = it->IntVal(nNo);
  }
  // The base value is added only on request, and not for 21 to 27, which ReadBaseValue does not
  // map either.
  if (info.nParam4 == 1 && !(nNo >= 21 && nNo <= 27))
    if (const TItem* std = StdItemOf(it->GetwIndex())) v += ReadBaseValue(*std, nNo);
  EquipStorePersonal(*p, info.sParam3, v);
}

// Translates the script's number to an item key and stores that value. Unlike
// ActionOfGetItemAddValue, it writes 0 when the position is out of range or holds no item.
void ActionOfGetNewItemAddValue(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Numbers without a case below, such as 9 and 10, read this key.
  std::int32_t key = 51;
  switch (info.nParam2) {
    case 0: key = 30; break;
    case 1: key = 32; break;
    case 2: key = 20; break;
    case 3: key = 21; break;
    case 4: key = 22; break;
    case 5: key = 23; break;
    case 6: key = 26; break;
    case 7: key = 24; break;
    case 8: key = 25; break;
    case 11: key = 31; break;
    default: break;
  }
  std::int64_t v = 0;
  if (info.nParam1 >= -1 && info.nParam1 <= 149)
    if (TUserItem* it = SelectItem(*p, static_cast<std::int32_t>(info.nParam1))) v = it->GetValue(key);
  EquipStorePersonal(*p, info.sParam3, v);
}

namespace {
// Marks a combination of type and position that has no key. No branch of EquipAddNumber yields 49
// as a real key, so the two cannot be confused.
constexpr std::int32_t kEquipAddEnd = 49;
// Maps type and position to an item key, with a separate block of keys per type. Position 13 gives
// 63 for type 1, 75 for type 2 and 98 for type 3, while a type outside 1 to 3 uses the position
// itself as the key.
std::int32_t EquipAddNumber(std::int64_t type, std::int64_t pos) {
  if (pos < 0 || pos > 18) return kEquipAddEnd;
  const auto p = static_cast<std::int32_t>(pos);
  if (type == 1) {
    if (p <= 13) return p + 50;
    if (p == 17 || p == 18) return p + 47;
    return kEquipAddEnd;
  }
  if (type == 2) {
    if (p <= 4) return p + 70;
    if (p == 13) return 75;
    if (p == 17 || p == 18) return p + 59;
    return kEquipAddEnd;
  }
  if (type == 3) return p + 85;
  return p;
}
}  // namespace

// Reads several values in one command: the '#' lists of positions and variables are matched by
// index, so entry 2 of one belongs to entry 2 of the other. Empty parts are kept to preserve that
// pairing.
void ActionOfGetEquipAdd(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::vector<std::string> positions = SplitKeepingEmpty(info.sParam3, '#');
  const std::vector<std::string> vars = SplitKeepingEmpty(info.sParam4, '#');
  if (positions.size() != vars.size()) {
    OutErrorLog("NormNpc.ActionOfGetEquipAdd Params Error!");
    return;
  }
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // An entry is "position" or "position|element". Without a bar, substr takes the whole text and
    // the element is 0; an unreadable position becomes -1, which has no key.
    const std::size_t bar = positions[i].find('|');
    const std::int64_t pos = Str_ToInt64(positions[i].substr(0, bar), -1);
    const std::int64_t element = bar == std::string::npos ? 0 : Str_ToInt64(positions[i].substr(bar + 1), 0);
    std::int32_t key = EquipAddNumber(info.nParam1, pos);
    // Ends the whole command, not just this entry; variables already stored by earlier entries
    // keep their new values.
    if (key == kEquipAddEnd) return;
    const bool pairKey = key == 17 || key == 63 || key == 75 || key == 98;
    std::int64_t value = 0;
    TUserItem* it = nullptr;
    bool weaponPair = false;
    // -1 means the picked link item. With nothing picked the value stays 0 and is stored, but a
    // pick that GetLinkItem cannot resolve ends the command.
    if (info.nParam2 == -1) {
      TUserItem* picked = p->Getm_LinkPickItem();
      if (picked && picked->GetwIndex() > 0) {
        it = p->GetLinkItem();
        if (!it) return;
        const TItem* std = StdItemOf(it->GetwIndex());
        weaponPair = std && std->ItemType == 0;
      }
    } else if (info.nParam2 >= 0 && info.nParam2 <= 149) {
      weaponPair = info.nParam2 == 1;
      it = p->Bodyt().Getpm_UseItems()[static_cast<std::size_t>(info.nParam2)].get();
    }
    if (it) {
      // An item at position 1, or a linked one of ItemType 0, keeps its pair under key 17. Asking
      // for type 3, position 13 gives key 98, which is redirected to 17 here.
      const std::int32_t readKey = weaponPair && (key == 63 || key == 75 || key == 98) ? 17 : key;
      value = it->GetValue(readKey);
    }
    if (pairKey) {
      // A pair answers only for the element asked about: 0x00140003 gives 20 for element 3 and 0
      // for any other.
      const std::uint32_t x = static_cast<std::uint32_t>(value);
      value = static_cast<std::int64_t>(x & 0xFFFF) == element ? static_cast<std::int64_t>(x >> 16) : 0;
    }
    EquipStorePersonal(*p, vars[i], value);
  }
}

void ActionOfGetEquipLv(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Stored before the checks, so every exit below leaves -1 and a script can tell "no item" from
  // level 0.
  ReadNamedStore(*p, info.sParam2, "-1");
  if (info.nParam1 < -1 || info.nParam1 > U_MAXITEMCOUNT) return;
  TUserItem* it = SelectItem(*p, static_cast<std::int32_t>(info.nParam1), U_MAXITEMCOUNT);
  if (it && it->GetwIndex() != 0) ReadNamedStore(*p, info.sParam2, std::to_string(it->GetValue(36)));
}

void ActionOfGetItemname(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  TItemMagange* mgr = ItemManager();
  if (!p || !mgr) return;
  const int n = GetValNameNo(info.sParam2);
  // A positive number names a definition and -1 the linked item. The bound keeps a large script
  // number from being narrowed to some other index. If neither gives a name, the variable is not
  // touched.
  const TItem* std = info.nParam1 > 0 && info.nParam1 <= INT32_MAX ? mgr->GetItem(static_cast<std::int32_t>(info.nParam1))
                                                                     : nullptr;
  if (std) {
    p->Vart().SetStringVal(n, std->Name, info.sParam2);
  } else if (info.nParam1 == -1 && p->Getm_LinkPickItem()) {
    if (TUserItem* it = p->GetLinkItem()) p->Vart().SetStringVal(n, it->GetSGName(), info.sParam2);
  }
}

void ActionOfGetUserItemName(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.nParam1 < 0 || info.nParam1 > U_MAXITEMCOUNT) return;
  TUserItem* it = p->Bodyt().Getpm_UseItems()[static_cast<std::size_t>(info.nParam1)].get();
  const TItem* std = it ? StdItemOf(it->GetwIndex()) : nullptr;
  if (!std) return;
  // Bit 0 of value 19 selects the item's custom name over the definition's.
  const std::string name =
      (it->GetValue(19) & 1) ? g_ItemExAbil().GetCustomItemName(*it, 0) : std->Name;
  const std::string var = "S" + std::to_string(info.nParam2);
  const int n = GetValNameNo(var);
  // The variable name is built from a script number, so the write is limited to variables numbered
  // 600 to 699.
  if (n >= 600 && n <= 699) p->Vart().SetStringVal(n, name, var);
}

void ActionOfGetItemStars(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The bag is searched first and the body only if that finds nothing; -1 reports that neither has
  // the item.
  TUserItem* it = p->Bagt().GetItems(info.sParam1);
  if (!it) it = p->Bodyt().GetItem(info.sParam1);
  ReadNamedStore(*p, info.sParam2, it ? std::to_string(it->GetAddValue(3)) : std::string("-1"));
}

void ActionOfGetItemWhereStars(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TUserItem* it = info.nParam1 >= -1 && info.nParam1 <= U_MAXITEMCOUNT
                      ? SelectItem(*p, static_cast<std::int32_t>(info.nParam1), U_MAXITEMCOUNT)
                      : nullptr;
  ReadNamedStore(*p, info.sParam2, it ? std::to_string(it->GetAddValue(3)) : std::string("-1"));
}

void ActionOfGetMine(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TUserItem* it = p->Bagt().GetItems(info.sParam1);
  if (!it) return;
  const TItem* std = StdItemOf(it->GetwIndex());
  // An item of another StdMode stores 0, whereas an item missing from the bag leaves the variable
  // alone.
  const std::int64_t v = std && std->StdMode == 43 ? DuraInThousands(it->GetDura()) : 0;
  EquipStorePersonal(*p, info.sParam2, v);
}

void ActionOfGetBagitemCount(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t n = p->Bagt().GetItemCount(info.sParam1, 0, 0);
  const int no = GetValNameNo(info.sParam2);
  if (no > 0) p->Vart().SetVar(no, n, info.sParam2);
}

void ActionOfGetitemCreateInfo(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t slot = info.nParam1;
  // Positions are listed one by one because the accepted set has gaps: 42 to 54, for instance, are
  // refused.
  const bool worn = (slot >= 0 && slot <= 41) || slot == 55 || slot == 60 || slot == 61;
  if (slot != -1 && !worn) return;
  TUserItem* it = SelectItem(*p, static_cast<std::int32_t>(slot), 61);
  if (!it) return;
  for (int part = 0; part < 4; ++part) {
    // Parts 0 to 3 go to parameters 2 to 5. An empty parameter skips its part without shifting the
    // later ones.
    const std::string& var = info.Param(2 + part);
    if (var.empty()) continue;
    // Assigned as MOV assigns.
    TQuestActionInfo mov;
    mov.sParam1 = var;
    mov.sParam2 = GetExtendToItem(it, part);
    // MovData receives a record built by hand, so the numeric form is filled in beside the text;
    // text that is no number gives 0.
    mov.nParam2 = Str_ToInt64(mov.sParam2, 0);
    MovData(npc, player, mov);
  }
}

void RegisterItemReadActions() {
  RegisterNpcAction(600, &ActionOfGetitemCreateInfo);
  RegisterNpcAction(356, &ActionOfGetItemAddValue);
  RegisterNpcAction(15, &ActionOfGetNewItemAddValue);
  RegisterNpcAction(814, &ActionOfGetEquipAdd);
  RegisterNpcAction(823, &ActionOfGetEquipLv);
  RegisterNpcAction(323, &ActionOfGetItemname);
  RegisterNpcAction(91, &ActionOfGetUserItemName);
  RegisterNpcAction(572, &ActionOfGetItemStars);
  RegisterNpcAction(573, &ActionOfGetItemWhereStars);
  RegisterNpcAction(828, &ActionOfGetMine);
  RegisterNpcAction(314, &ActionOfGetBagitemCount);
}

}  // namespace quarn
