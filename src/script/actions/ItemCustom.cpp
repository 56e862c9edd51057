// The player's script attribute lists (ADDATTLIST, DELATTLIST): named
// lists of ability id = value lines that the ability recalculation adds in
// on the pass of the list's type.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "items/exabil/ExAbil.h"
#include "items/exabil/ItemExAbil.h"
#include "script/npc/ActionErrors.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptAtts.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/ItemActions.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

// Edits a player's named attribute lists and reads or changes the custom values, title and colour
// carried by an item, on behalf of NPC scripts. The list actions store entries in the player's
// m_ScriptAttList and then just raise m_boRecal, so abilities follow at the next recalculation.
// The item actions resolve a position through CustomItem, hand the item to g_ItemExAbil(), and
// then either store the answer in script variables through CustomStore or push the changed item
// back to the client. The final function binds each handler to its action number.
constexpr const char kAttAnyJob[] = "3";

// These ids hold an on/off entry, stored as the text "1" or "0", instead of an amount that adds
// up. The comparison is on exact text, so an id written with a leading zero is treated as an
// ordinary amount.
bool AttIsFlagId(const std::string& id) {
  return id == "118" || id == "122" || id == "125" || id == "129" || id == "132";
}

}  // namespace

// sParam1 names the list, sParam2 holds the operator and sParam3 the entries, joined by "|", each
// "id#value" or "job#id#value". With '+', the text "5#10|1#6#20" adds 10 to entry 5 for every
// player and 20 to entry 6 just for a player whose m_btJob is 1.
void ActtionOfADDATTLIST(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty() || info.sParam3.empty()) return;
  // nParam4 counts when the list is first created; a later call with the same name keeps the type
  // it already has. The list is created before any entry is parsed, so it exists even if all
  // entries turn out to be skipped.
  TAddAttsList* list = p->m_ScriptAttList.Find(info.sParam1);
  if (!list) list = &p->m_ScriptAttList.Add(info.sParam1, static_cast<std::int32_t>(info.nParam4));
  const char op = OpChar(info.sParam2);
  const std::string job = std::to_string(p->m_btJob);
  for (const std::string& item : SplitKeepingEmpty(info.sParam3, '|')) {
    const std::vector<std::string> f = SplitKeepingEmpty(item, '#');
    std::string itemJob, id, value;
    if (f.size() == 2) {
      itemJob = kAttAnyJob;
      id = f[0];
      value = f[1];
    } else if (f.size() == 3) {
      itemJob = f[0];
      id = f[1];
      value = f[2];
    } else {
      continue;
    }
    // Jobs are compared as text. A two-field entry was given the any-job mark above, so it passes
    // for everyone.
    if (itemJob != kAttAnyJob && itemJob != job) continue;
    // Id 0 with a dash is shorthand for a range spread over four entries: "0#10-20" applies 10 to
    // entries 5 and 7, and 20 to entries 6 and 8. Without a dash, id 0 is handled below like any
    // other id.
    if (id == "0" && value.find('-') != std::string::npos) {
      const std::size_t dash = value.find('-');
      const std::int64_t lo = Str_ToInt64(value.substr(0, dash), 0);
      const std::int64_t hi = Str_ToInt64(value.substr(dash + 1), 0);
      // One end may be 0, so "0-20" still goes through; the entry is dropped when both ends are
      // below 1.
      if (lo < 1 && hi < 1) continue;
      if (op != '+' && op != '-' && op != '=') continue;
      ApplyAttEntry(*list, "5", op, lo);
      ApplyAttEntry(*list, "7", op, lo);
      ApplyAttEntry(*list, "6", op, hi);
      ApplyAttEntry(*list, "8", op, hi);
      continue;
    }
    const std::int64_t v = Str_ToInt64(value, 0);
    // Text that is no number falls back to 0 and is dropped here. Amounts are therefore positive
    // from this point on, and a decrease has to come from the '-' operator, not from a negative
    // value.
    if (v < 1) continue;
    // For an on/off id the amount is not added: '+' turns it on and '-' turns it off whatever the
    // value, while '=' stores "1" for exactly 1 and "0" for anything larger.
    if (AttIsFlagId(id)) {
      if (op == '+') list->Set(id, "1");
      else if (op == '-') list->Set(id, "0");
      else if (op == '=') list->Set(id, v == 1 ? "1" : "0");
      else ApplyAttEntry(*list, id, '\0', Str_ToInt64(list->Find(id) ? *list->Find(id) : std::string("0"), 0));
      continue;
    }
    // With any other operator v is ignored: the entry's present number, or 0 if it has none, is
    // assigned back to it.
    if (op == '+' || op == '-' || op == '=')
      ApplyAttEntry(*list, id, op, v);
    else
      ApplyAttEntry(*list, id, '=', Str_ToInt64(list->Find(id) ? *list->Find(id) : std::string("0"), 0));
  }
  // Raised even when every entry was skipped.
  p->m_boRecal = true;
}

// An empty sParam1 removes all lists, a name removes that one. A recalculation is requested just
// when something was removed, so deleting an unknown name costs nothing.
void ActtionOfDELATTLIST(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const bool removed = info.sParam1.empty() ? p->m_ScriptAttList.Clear() : p->m_ScriptAttList.Remove(info.sParam1);
  if (removed) p->m_boRecal = true;
}

namespace {

// Groups run from 0 to 9 inclusive.
constexpr std::int32_t kCustomGroupMax = 9;
constexpr std::size_t kCustomTitleMax = 300;  // characters, not bytes
constexpr std::int32_t kCustomMarkValue = 18;  // added value 18: the item carries custom values

// The item of a position: -1 the linked item, 0..maxSlot a worn item; only
// an item with a make index and a definition (the changing actions also
// need its make index text).
TUserItem* CustomItem(TPlayObject& p, std::int64_t pos, std::int32_t maxSlot, bool changing) {
  // The range is tested on the 64-bit value, before the cast, so a huge script number cannot wrap
  // round into a valid slot.
  if (pos < -1 || pos > maxSlot) return nullptr;
  TUserItem* it = SelectItem(p, static_cast<std::int32_t>(pos), maxSlot);
  if (!it || it->GetMakeIndex() <= 0 || it->GetwIndex() <= 0) return nullptr;
  if (changing && it->GetsMakeIndex().empty()) return nullptr;
  return it;
}

// Returns false after reporting the error to the script, so callers just return. Most callers test
// the player first, so without a player nothing is reported.
bool CustomGroupOk(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, std::int64_t group,
                   const char* sCmd) {
  if (group >= 0 && group <= kCustomGroupMax) return true;
  ScriptActionError(npc, player,
                    "属性分组位置错误:" + std::to_string(group) + " 当前仅支持(0-" + std::to_string(kCustomGroupMax) +
                        ")的属性操作",
                    info, sCmd);
  return false;
}

// The number of characters of a UTF-8 text.
std::size_t CustomChars(const std::string& s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are left out, so a three-byte Chinese
  // character counts as one: "金币" is 6 bytes but 2 characters.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// An empty name means the script does not want that result, which lets an action with two results
// be called for one of them.
void CustomStore(TPlayObject& p, const std::string& name, const std::string& text) {
  if (!name.empty()) SetValueOfName(name, text, p.VarActor());
}

// After a change: the worn extended abilities again, the item to the
// client, the abilities recalculated.
void CustomChanged(TPlayObject& p, TUserItem& it) {
  // The extended abilities are rebuilt at once, whereas the ability recalculation is just flagged
  // for later. This runs for the linked item as well as for worn ones.
  p.Bodyt().ExAbil().CalAbil();
  p.SendUpdateItem(it, 0);
  p.m_boRecal = true;
}

}  // namespace

// nParam1 selects the item, nParam4 the group, and sParam3 names the variable for the position.
// When no item is found, that variable keeps its old content, so a script should preset it.
void ActionOfGETCUSTOMPROPERTYPOS(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !CustomGroupOk(npc, player, info, info.nParam4, "GETCUSTOMPROPERTYPOS")) return;
  TUserItem* it = CustomItem(*p, info.nParam1, U_MAXITEMCOUNT, false);
  if (!it) return;
  const std::int32_t pos = g_ItemExAbil().GetValuePos(it, static_cast<std::int32_t>(info.nParam2),
                                                      static_cast<std::int32_t>(info.nParam4));
  CustomStore(*p, info.sParam3, std::to_string(pos));
}

// The group is in nParam2 and the id in nParam3 here, unlike GETHUMCUSTOMITEMVALUE, which has the
// id in nParam2 and the group in nParam6. Both sums start at 0, so a variable gets "0" when
// nothing matches.
void ActionOfGETCUSTOMITEMVALUE(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !CustomGroupOk(npc, player, info, info.nParam2, "GETCUSTOMITEMVALUE")) return;
  TUserItem* it = CustomItem(*p, info.nParam1, U_MAXITEMCOUNT, false);
  if (!it) return;
  std::int64_t sum1 = 0, sum2 = 0;
  g_ItemExAbil().GetValue(it, static_cast<std::int32_t>(info.nParam3), static_cast<std::int32_t>(info.nParam2), 0,
                          sum1, sum2);
  CustomStore(*p, info.sParam4, std::to_string(sum1));
  CustomStore(*p, info.sParam5, std::to_string(sum2));
}

void ActionOfGETHUMCUSTOMITEMVALUE(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !CustomGroupOk(npc, player, info, info.nParam6, "GETHUMCUSTOMITEMVALUE")) return;
  // nParam1 must name a valid item even when nParam5 asks for all worn slots; otherwise the action
  // ends before the loop.
  TUserItem* it = CustomItem(*p, info.nParam1, 149, false);
  if (!it) return;
  const auto id = static_cast<std::int32_t>(info.nParam2);
  const auto group = static_cast<std::int32_t>(info.nParam6);
  std::int64_t sum1 = 0, sum2 = 0;
  // A nonzero nParam5 walks slots 0 to 149 with the same two sums, which are zeroed once before
  // the loop. Clearing them inside it would lose the earlier slots.
  if (info.nParam5 != 0) {
    for (int slot = 0; slot <= 149; ++slot) {
      TUserItem* w = p->Bodyt().Getpm_UseItems()[static_cast<std::size_t>(slot)].get();
      if (w && w->GetwIndex() > 0) g_ItemExAbil().GetValueEx(w, id, group, 0, sum1, sum2);
    }
  } else {
    g_ItemExAbil().GetValueEx(it, id, group, 0, sum1, sum2);
  }
  CustomStore(*p, info.sParam3, std::to_string(sum1));
  CustomStore(*p, info.sParam4, std::to_string(sum2));
}

// A group error is reported under the name GETCUSTOMPROPERTYVALUE, which is the text to search
// for. The id starts at 0, and that is what gets stored if the lookup sets nothing.
void ActionOfGETHUMCUSTOMITEMVALUEID(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !CustomGroupOk(npc, player, info, info.nParam4, "GETCUSTOMPROPERTYVALUE")) return;
  TUserItem* it = CustomItem(*p, info.nParam1, 149, false);
  if (!it) return;
  std::int32_t id = 0;
  g_ItemExAbil().GetValueID(it, static_cast<std::int32_t>(info.nParam2), static_cast<std::int32_t>(info.nParam4), id);
  CustomStore(*p, info.sParam3, std::to_string(id));
}

void ActionOfCHANGECUSTOMITEMABIL(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || IsKuaFu()) return;
  TUserItem* it = CustomItem(*p, info.nParam1, 149, true);
  if (!it) return;
  // The mark goes on before the change, and CustomChanged comes last so that the client receives
  // the item with both.
  it->SetAddValue(kCustomMarkValue, 1);
  g_ItemExAbil().ChangeAttr(*it, static_cast<std::int32_t>(info.nParam2), static_cast<std::int32_t>(info.nParam3),
                            SatInt32(info.nParam4), static_cast<std::int32_t>(info.nParam5));
  CustomChanged(*p, *it);
}

// Two numbers are limited to 0..9: nParam2, the position inside the group, and nParam5, the group
// itself. They and the operator are checked before the player is looked up, so a script mistake is
// reported even when there is no player.
void ActionOfCHANGECUSTOMITEMVALUE(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.nParam2 < 0 || info.nParam2 > kCustomGroupMax) {
    ScriptActionError(npc, player,
                      "属性位置错误:" + std::to_string(info.nParam2) + " 当前仅支持(0-9)的属性操作", info,
                      "CHANGECUSTOMITEMVALUE");
    return;
  }
  const char op = OpChar(info.sParam3);
  if (op != '+' && op != '-' && op != '=') {
    ScriptActionError(npc, player, std::string("操作符错误:") + op + " 当前支持操作(=、-、+)", info,
                      "CHANGECUSTOMITEMVALUE");
    return;
  }
  if (!CustomGroupOk(npc, player, info, info.nParam5, "CHANGECUSTOMITEMVALUE")) return;
  TPlayObject* p = ActPlayer(player);
  if (!p || IsKuaFu()) return;
  TUserItem* it = CustomItem(*p, info.nParam1, U_MAXITEMCOUNT, true);
  if (!it) return;
  it->SetAddValue(kCustomMarkValue, 1);
  g_ItemExAbil().ChangeValue(*it, static_cast<std::int32_t>(info.nParam2), op, SatInt32(info.nParam4),
                             static_cast<std::int32_t>(info.nParam5));
  CustomChanged(*p, *it);
}

void ActionOfCHANGECUSTOMITEMTEXT(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (info.nParam3 < 0 || info.nParam3 > kCustomGroupMax) return;
  TPlayObject* p = ActPlayer(player);
  if (!p || IsKuaFu()) return;
  // "-1" clears the title.
  const std::string title = info.sParam2 == "-1" || info.nParam2 == -1 ? std::string() : info.sParam2;
  // A title that is too long is refused whole, not cut, and the item stays as it was.
  if (CustomChars(title) > kCustomTitleMax) return;
  TUserItem* it = CustomItem(*p, info.nParam1, 149, true);
  if (!it) return;
  g_ItemExAbil().ChangeTitle(*it, title, static_cast<std::int32_t>(info.nParam3));
  // A title has no effect on abilities, so the item is resent without the recalculation that
  // CustomChanged would request.
  p->SendUpdateItem(*it, 0);
}

void ActionOfCHANGECUSTOMITEMTEXTCOLOR(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || IsKuaFu()) return;
  TUserItem* it = CustomItem(*p, info.nParam1, 149, true);
  if (!it) return;
  // The colour is reduced to its low byte: 300 becomes 44 and -1 becomes 255.
  g_ItemExAbil().ChangeColor(*it, static_cast<std::int32_t>(info.nParam2 & 0xFF), static_cast<std::int32_t>(info.nParam3));
  p->SendUpdateItem(*it, 0);
}

namespace {
// Shared by the title and colour readers, which differ in one call: the colour is stored as
// decimal text, the title as it stands.
void CustomReadText(IScriptPlayer* player, const TQuestActionInfo& info, bool colour) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TUserItem* it = CustomItem(*p, info.nParam1, 149, false);
  if (!it) return;
  const auto group = static_cast<std::int32_t>(info.nParam2);
  CustomStore(*p, info.sParam3,
              colour ? std::to_string(g_ItemExAbil().GetColor(*it, group)) : g_ItemExAbil().GetTitle(*it, group));
}
}  // namespace

void ActionOfGETCUSTOMITEMTEXT(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  CustomReadText(player, info, false);
}
void ActionOfGETCUSTOMITEMTEXTCOLOR(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  CustomReadText(player, info, true);
}

// The numbers share one space with those in RegisterItemGiveActions, so a new action needs a
// number used in neither.
void RegisterItemCustomActions() {
  RegisterNpcAction(881, &ActionOfGETCUSTOMPROPERTYPOS);
  RegisterNpcAction(884, &ActionOfGETCUSTOMITEMVALUE);
  RegisterNpcAction(430, &ActionOfCHANGECUSTOMITEMABIL);
  RegisterNpcAction(428, &ActionOfCHANGECUSTOMITEMTEXT);
  RegisterNpcAction(429, &ActionOfCHANGECUSTOMITEMTEXTCOLOR);
  RegisterNpcAction(874, &ActionOfGETCUSTOMITEMTEXT);
  RegisterNpcAction(875, &ActionOfGETCUSTOMITEMTEXTCOLOR);
  RegisterNpcAction(431, &ActionOfCHANGECUSTOMITEMVALUE);
  RegisterNpcAction(432, &ActionOfGETHUMCUSTOMITEMVALUE);
  RegisterNpcAction(549, &ActionOfGETHUMCUSTOMITEMVALUEID);
  RegisterNpcAction(759, &ActtionOfADDATTLIST);
  RegisterNpcAction(760, &ActtionOfDELATTLIST);
}

}  // namespace quarn
