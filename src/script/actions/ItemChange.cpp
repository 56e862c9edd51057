// Changing items in place: values and added values, durability, definition,
// custom name, name colour, upgrade count, equipment level and the item
// looks overrides. The item selector and the value numbers are the kit's
// (ItemActionKit.h).
#include <algorithm>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "items/body/BodyOwner.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/ItemActions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/ItemNames.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr std::int32_t kChangeValueCount = 112;  // value numbers 0..111
constexpr std::int32_t kChangeNameColor = 2;     // added value 2
constexpr std::int32_t kChangeStars = 3;         // added value 3
constexpr std::int32_t kChangeEquipLv = 36;      // value 36
constexpr std::int32_t kChangeStarsMax = 255;

// The selected item and whether it is the linked one.
struct TChangeSel {
  TUserItem* item = nullptr;
  bool linked = false;
};
// The range is tested in 64 bits before narrowing; otherwise a slot of 4294967295 would turn into
// -1 and select the linked item. The linked flag says nothing about success, so callers test item.
TChangeSel ChangeSelect(TPlayObject& p, std::int64_t slot, std::int32_t maxSlot = 149) {
  if (slot < -1 || slot > maxSlot) return {};
  TChangeSel s;
  s.item = SelectItem(p, static_cast<std::int32_t>(slot), maxSlot);
  s.linked = slot == -1;
  return s;
}

// Shared by the plain and the extended action, which differ in the choice of the pair value. That
// choice matters for numbers 14..20 alone, as SetScriptValue ignores it for the rest.
void ChangeAddValueRun(IScriptPlayer* player, const TQuestActionInfo& info, bool ex) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TChangeSel s = ChangeSelect(*p, info.nParam1);
  if (!s.item) return;
  const TItem* std = StdItemOf(s.item->GetwIndex());
  const std::int32_t nNo = static_cast<std::int32_t>(info.nParam2);
  if (nNo < 0 || nNo >= kChangeValueCount) return;
  std::int32_t pair = 17;
  if (ex) {
    // The extended form reads StdMode from the definition, so it gives up without one; the plain
    // form goes on.
    if (!std) return;
    const std::int64_t kind = info.nParam5;
    if (kind < 0 || kind > 2) return;
    // StdMode 5 and 6 keep their pair in value 17 whatever the kind. For another StdMode, kind 0
    // gives 17, kind 1 gives 34 and kind 2 gives 35.
    pair = (std->StdMode == 5 || std->StdMode == 6 || kind == 0) ? 17 : (kind == 1 ? 34 : 35);
  }
  SetScriptValue(*s.item, std, nNo, OpChar(info.sParam3), info.nParam4, pair);
  NotifyItem(*p, *s.item, s.linked, true);
}

}  // namespace

void ActionOfChangeItemAddValue(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  ChangeAddValueRun(player, info, false);
}

void ActionOfChangeItemAddValueEx(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  ChangeAddValueRun(player, info, true);
}

namespace {

// The bag is searched before the worn items. The pointer belongs to the container that holds the
// item.
TUserItem* ChangeFindByMakeIndex(TPlayObject& p, const std::string& mi) {
  if (TUserItem* it = p.Bagt().GetItems(mi)) return it;
  return p.Bodyt().GetItem(mi);
}

// A variable with empty text gives an empty result, so the caller tests what comes back and not
// the parameter.
std::string ChangeVarOrText(IScriptPlayer* player, const std::string& s) {
  std::string v;
  if (ConditionOfGetValValue(player, s, v)) return v;
  return s;
}

}  // namespace

void ActionOfCopyItemAddValue(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  const std::string from = ChangeVarOrText(player, info.sParam1);
  const std::string to = ChangeVarOrText(player, info.sParam2);
  if (from.empty() || to.empty()) {
    ScriptActionError(npc, player, "MakeIndex错误", info, "COPYITEMADDVALUE");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TUserItem* src = ChangeFindByMakeIndex(*p, from);
  TUserItem* dst = ChangeFindByMakeIndex(*p, to);
  if (!src || !dst) {
    ScriptActionError(npc, player, "获取物品错误", info, "COPYITEMADDVALUE");
    return;
  }
  // With 1 the source's values are added to the target's; any other number overwrites all of them,
  // zeros included. The source item itself is not written.
  const bool add = info.nParam3 == 1;
  for (std::int32_t n = 0; n < kChangeValueCount; ++n) {
    // The values are handled as unsigned so that sums wrap in a defined way and the shifts below
    // bring in no sign bits.
    const std::uint32_t sv = static_cast<std::uint32_t>(src->GetValue(n));
    const std::uint32_t dv = static_cast<std::uint32_t>(dst->GetValue(n));
    if (!add) {
      dst->SetValue(n, static_cast<std::int32_t>(sv));
      continue;
    }
    switch (n) {
      // These numbers are left out of adding, and the target keeps its own value for them.
      case 14: case 15: case 16: case 18: case 19: case 33: case 36: case 37:
        break;
      case 17: case 34: case 35: case 63: case 75: case 98: {
        // Here the amount sits in the upper half, so the upper halves alone are added and the
        // target's lower half stays. Target 10 and source 5 with lower halves 3 and 4 give 15 with
        // lower half 3. A plain sum would also add up the lower halves.
        const std::uint32_t hi = ((dv >> 16) + (sv >> 16)) & 0xFFFFu;
        dst->SetValue(n, static_cast<std::int32_t>((hi << 16) | (dv & 0xFFFFu)));
        break;
      }
      case 38: case 39: {
        std::uint32_t out = 0;
        for (int b = 0; b < 4; ++b) {
          // Each byte is added by itself and cut to 8 bits, so no carry reaches its neighbour:
          // 0xFF plus 0x02 gives 0x01, which for signed bytes is -1 + 2 = 1.
          const std::uint32_t x = (((dv >> (8 * b)) & 0xFFu) + ((sv >> (8 * b)) & 0xFFu)) & 0xFFu;
          out |= x << (8 * b);
        }
        dst->SetValue(n, static_cast<std::int32_t>(out));
        break;
      }
      default:
        dst->SetValue(n, static_cast<std::int32_t>(dv + sv));
    }
  }
  p->SendUpdateItem(*dst, 0);
  p->m_boRecal = true;
}

void ActionOfChangeItemDura(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TChangeSel s = ChangeSelect(*p, info.nParam1);
  if (s.item) {
    TUserItem& it = *s.item;
    const std::int64_t now = ApplyOp(OpChar(info.sParam2), it.GetDura(), info.nParam3);
    it.SetDura(SatInt32(now));
    // With 1 the maximum follows the new durability, otherwise the durability is held to the
    // maximum. From 5000 of 8000, "+" 4000 gives 9000 of 9000 in the first case and 8000 of 8000
    // in the second.
    if (info.nParam4 == 1)
      it.DuraMax = it.GetDura();
    else if (it.GetDura() > it.DuraMax)
      it.SetDura(it.DuraMax);
    NotifyItem(*p, it, s.linked, false);
  }
  // The recalculation is requested even when the slot held no item.
  p->m_boRecal = true;
}

// The item keeps its place in the bag or on the body and takes on another definition. It is found
// by its text make index, worn items first, and the new definition must exist before anything is
// touched.
void ActionOfCHANGEITEMINDEX(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  TItemMagange* mgr = ItemManager();
  if (!p || !mgr || info.sParam1.empty() || info.nParam2 <= 0 || info.nParam2 > INT32_MAX) return;
  const std::int32_t newIdx = static_cast<std::int32_t>(info.nParam2);
  const TItem* nstd = mgr->GetItem(newIdx);
  if (!nstd) return;
  TUserItem* it = p->Bodyt().GetItem(info.sParam1);
  const bool worn = it != nullptr;
  if (!it) it = p->Bagt().GetItems(info.sParam1);
  if (!it) return;
  // The old state is saved before the definition changes, because the record of the consumed item
  // at the end can no longer read it from the item.
  const std::int32_t oldIdx = it->GetwIndex();
  const std::int64_t oldMake = it->GetMakeIndex();
  const std::string oldText = UserItemAsString(it, true);
  const std::string oldSMake = it->GetsMakeIndex();
  it->SetwIndex(newIdx);
  // The item starts afresh with the full durability of the new definition, whatever wear it had.
  it->SetDura(static_cast<std::int32_t>(nstd->DuraMax));
  it->DuraMax = static_cast<std::int32_t>(nstd->DuraMax);
  if (const TGameConfig* cfg = g_DataConfig.Get(); cfg && cfg->boItemDropSource)
    AddSrcToItem(*it, p->m_PEnvir ? p->m_PEnvir->sMapDesc : std::string(), "NPC制造", p->m_sCharName,
                 static_cast<std::int32_t>(GetUnixTime()), ditNpc);
  p->SendUpdateItem(*it, 0);
  // An item in the bag needs no more than the update above. A worn one also changes the player's
  // abilities and looks, so those are worked out and sent again.
  if (worn) {
    p->RecalcAbilitys();
    p->SendAddItem(*it, it->btWhere, 0);
    TBody& body = p->Bodyt();
    // The slot decides which looks are refreshed. Features 50 and 51 are the ones
    // ActionOfChangeDressEffect sends for dress and weapon effects.
    switch (it->btWhere) {
      case 0: case 17:
        p->BodyPowers().m_boClothEffectAll = true;
        p->FeatureChanged(0, body.GetClodthID(), 0, false);
        p->FeatureChanged(50, 0, 0, false);
        break;
      case 1: case 18:
        p->BodyPowers().m_boWeaponEffectAll = true;
        p->FeatureChanged(1, body.GetWeaponID(), 0, false);
        p->FeatureChanged(51, 0, 0, false);
        break;
      case 13:
        p->FeatureChanged(13, 0, 0, false);
        break;
      case 16: case 45:
        p->FeatureChanged(16, body.GetShieldID(), 0, false);
        p->FeatureChanged(52, 0, 0, false);
        break;
      default:
        break;
    }
  }
  // The exchange is logged as two events, the new item given and the old one consumed. Each
  // definition decides for its own record, so there may be two, one or none.
  if (nstd->btRecordLog == 1) ItemLog(*p, LOG_SysGive, *it, it->GetMakeIndex(), 1, 0, "NPC更换装备给与");
  const TItem* ostd = mgr->GetItem(oldIdx);
  if (ostd && ostd->btRecordLog == 1) {
    // This record is filled by hand from the saved values, since the item now describes the new
    // definition.
    TItemLogRec rec;
    rec.nIdent = LOG_Npc_HuiShou;
    rec.Actor = p;
    rec.nMakeIndex = oldMake;
    rec.nItemIdx = oldIdx;
    rec.nCount = 1;
    rec.sReason = "NPC更换装备消耗";
    rec.sMakeIndex = oldSMake;
    rec.sItemText = oldText;
    WriteItemLog(rec);
  }
}

void ActionOfChangeItemName(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The linked item is renamed through its pointer, a worn one through its slot number. Only the
  // worn path raises the name flag, and it does so before the rename runs.
  if (info.nParam1 == -1) {
    if (p->Getm_LinkPickItem())
      if (TUserItem* it = p->GetLinkItem()) ChangeUseItemNameEx(npc, player, it, info.sParam2);
    return;
  }
  if (info.nParam1 < 0 || info.nParam1 > 149) return;
  player->ChangeItemNameFlag() = true;
  ChangeUseItemName(npc, player, static_cast<int>(info.nParam1), info.sParam2);
}

void ActionOfChangeItemNameColor(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TChangeSel s = ChangeSelect(*p, info.nParam1);
  if (!s.item) return;
  s.item->SetAddValue(kChangeNameColor, static_cast<std::int32_t>(info.nParam2));
  // The last argument is false because a colour leaves the abilities as they are, so no
  // recalculation is requested.
  NotifyItem(*p, *s.item, s.linked, false);
}

void ActionOfChangeItemUpgradeCount(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TChangeSel s = ChangeSelect(*p, info.nParam1);
  if (!s.item || s.item->GetwIndex() <= 0) return;
  // Capping the count first keeps the sum below small. From 250, "+" 10 gives 255; from 3, "-" 5
  // gives 0. An unknown operator keeps the old count, which is still written and sent.
  const std::int64_t count = std::min<std::int64_t>(info.nParam3, kChangeStarsMax);
  const std::int64_t old = s.item->GetAddValue(kChangeStars);
  const char op = OpChar(info.sParam2);
  std::int64_t now = old;
  if (op == '+') now = std::min<std::int64_t>(old + count, kChangeStarsMax);
  else if (op == '-') now = old < count ? 0 : old - count;
  else if (op == '=') now = std::clamp<std::int64_t>(count, 0, kChangeStarsMax);
  s.item->SetAddValue(kChangeStars, static_cast<std::int32_t>(now));
  // NotifyItem is not used here: the box message carries -1 instead of the current box index.
  if (s.linked)
    p->SendDefMessage(SM_ADDBOXITEM, -1, 0, 0, 0, UserItemToClient(*s.item, p->m_sUserID));
  else
    p->SendUpdateItem(*s.item, 0);
}

void ActionOfChangeEquipLv(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TChangeSel s = ChangeSelect(*p, info.nParam1, U_MAXITEMCOUNT);
  if (!s.item || s.item->GetwIndex() == 0) return;
  const TItem* std = StdItemOf(s.item->GetwIndex());
  if (!std) return;
  // A level above the definition's limit is refused with a hint, not cut down to it: with a limit
  // of 12, level 12 is stored and 13 is turned away.
  if (static_cast<std::int64_t>(std->nUpgradeLv) < info.nParam2) {
    p->SysMsg("装备等级大于装备表里的等级限制！", c_Red, t_Hint);
    return;
  }
  s.item->SetValue(kChangeEquipLv, SatInt32(info.nParam2));
  p->SendUpdateItem(*s.item, 0);
  p->m_boRecal = true;
}

void ActionOfClearItemLooks(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  if (TPlayObject* p = ActPlayer(player)) p->ClearUserItemLooks();
}

void ActionOfChangeItemFearture(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TChangeSel s = ChangeSelect(*p, info.nParam1);
  if (!s.item || s.item->GetwIndex() <= 0) return;
  const TItem* std = StdItemOf(s.item->GetwIndex());
  if (!std) return;
  // The override is kept per item and not per slot, so the entry is found by the text make index.
  const std::string mi = s.item->GetsMakeIndex();
  TPlayObject::TItemChgFeatureInfo* f = nullptr;
  for (auto& e : p->m_ChgFeartureList)
    if (e.ItemIndex == mi) f = &e;
  if (!f) {
    // A first change starts an entry from the definition's own shape and looks.
    p->m_ChgFeartureList.push_back({mi, static_cast<std::int32_t>(std->Shape), static_cast<std::int32_t>(std->Looks)});
    // The pointer is taken after the insertion, because growing the list may move its elements.
    f = &p->m_ChgFeartureList.back();
  }
  // The operator works on the definition's shape, not on the last override, so repeating the
  // action does not pile up: shape 10 with "+" 5 gives 15 each time. An amount of 0 restores the
  // definition's shape.
  f->nShape = info.nParam3 == 0 ? static_cast<std::int32_t>(std->Shape)
                                : SatInt32(ApplyOp(OpChar(info.sParam2), std->Shape, info.nParam3));
  // The slot is sent as one byte, so the linked item's -1 goes out as 255.
  p->FeatureChanged(static_cast<std::int32_t>(info.nParam1 & 0xFF), f->nShape, 0, false);
}

void ActionOfChangeDressEffect(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "CHANGEDRESSEFFECT");
    return;
  }
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Each parameter may name a variable; text that gives no number falls back to the default. A
  // missing kind becomes -2 and ends the action, while a missing effect becomes -1 and so clears.
  auto read = [&](const std::string& s, std::int64_t def) {
    return Str_ToInt64(GetValueOfName(s, p->VarActor()), def);
  };
  const std::int64_t kind = read(info.sParam1, -2);
  const std::int64_t effect = read(info.sParam2, -1);
  const std::int64_t all = read(info.sParam3, 0);
  if (kind != 0 && kind != 1) return;
  TBodyPowers& w = p->BodyPowers();
  // The references picked here point at either the dress or the weapon state, so the code below is
  // the same for both.
  const bool dress = kind == 0;
  bool& open = dress ? w.m_boOpenDressTempEff : w.m_boOpenWeaponTempEff;
  bool& every = dress ? w.m_boClothEffectAll : w.m_boWeaponEffectAll;
  auto& list = dress ? w.m_ChangeDressEffect : w.m_ChangeWeaponEffect;
  // -1 ends the effects of this kind for all items at once, by closing the switch, lowering the
  // all flag and emptying the list.
  if (effect == -1) {
    open = false;
    every = false;
    list.clear();
  } else if (TUserItem* it = p->Bodyt().UseItem(dress ? 0 : 1)) {
    open = true;
    // The effect belongs to the item worn now, by its text make index, so another item put on
    // later is not covered by this entry.
    list[it->GetsMakeIndex()] = SatInt32(effect);
    // Other values leave the flag alone; within this action it takes an effect of -1 to lower it.
    if (all == 1) every = true;
  }
  // The refresh goes out for both kinds in every case, even when the slot was empty and nothing
  // was stored.
  p->FeatureChanged(dress ? 50 : 51, 0, 0, false);
}

// The numbers are the keys under which the dispatch finds a handler, so a changed number would
// bind the handler to another script command.
void RegisterItemChangeActions() {
  RegisterNpcAction(501, &ActionOfChangeItemFearture);
  RegisterNpcAction(500, &ActionOfChangeDressEffect);
  RegisterNpcAction(26, &ActionOfChangeItemAddValue);
  RegisterNpcAction(893, &ActionOfChangeItemAddValueEx);
  RegisterNpcAction(860, &ActionOfCopyItemAddValue);
  RegisterNpcAction(474, &ActionOfChangeItemDura);
  RegisterNpcAction(709, &ActionOfCHANGEITEMINDEX);
  RegisterNpcAction(508, &ActionOfChangeItemName);
  RegisterNpcAction(386, &ActionOfChangeItemNameColor);
  RegisterNpcAction(32, &ActionOfChangeItemUpgradeCount);
  RegisterNpcAction(822, &ActionOfChangeEquipLv);
  RegisterNpcAction(551, &ActionOfClearItemLooks);
}

}  // namespace quarn
