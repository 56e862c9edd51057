// The colour masks of worn items (read, test, change) and the hair colour.
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/globals/SysVars.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/BagActions.h"
#include "script/actions/EquipKit.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace {

// Lets scripts test, read and change the colour mask of a worn item, and read the hair colour as
// text. The three mask handlers first check the slot with ColourSlotOk and then fetch the item
// through ColourItem, which gives null unless the item may be recoloured. A change is written to
// the item, sent to its owner, and announced as a new look for the few slots that have one.
constexpr std::int32_t kColourCodeCheck = 865, kColourCodeGet = 866, kColourCodeSet = 867, kColourCodeHair = 873;
constexpr std::int64_t kColourTopSlot = 150;

// The worn item of a slot (0 .. 150) with a definition index above 0 whose
// definition may be recoloured; nullptr otherwise.
TUserItem* ColourItem(TPlayObject& p, std::int64_t slot) {
  // The cast to int relies on callers having passed the slot through ColourSlotOk.
  TUserItem* it = p.Bodyt().UseItem(static_cast<int>(slot));
  if (!it || it->GetwIndex() <= 0) return nullptr;
  const TItem* std = StdItemOf(it->GetwIndex());
  return std && std->bColorMask ? it : nullptr;
}

bool ColourSlotOk(std::int64_t slot) { return slot >= 0 && slot <= kColourTopSlot; }

// Folds ASCII letters only, which is enough for hex digits: "#ff00aa" equals "#FF00AA".
bool ColourSameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The look a recoloured slot announces (slots 0, 1, 4 and 16 only).
bool ColourSlotLook(TPlayObject& p, std::int64_t slot, std::int64_t& look) {
  // look is written only when the result is true, so callers must test the result before using it.
  TBody& b = p.Bodyt();
  switch (slot) {
    case 0: look = b.GetClodthID(); return true;
    case 1: look = b.GetWeaponID(); return true;
    case 4: look = b.GetCapIndex(); return true;
    case 16: look = b.GetShieldID(); return true;
    default: return false;
  }
}

}  // namespace

void ActionOfCHECKCOLORMASK(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !ColourSlotOk(info.nParam1)) return;
  // An item that cannot be recoloured stores 0, but a slot outside the range stores nothing and
  // leaves the variable as it was.
  EquipStorePersonal(*p, info.sParam2, ColourItem(*p, info.nParam1) ? 1 : 0);
}

void ActionOfGETCOLORMASK(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !ColourSlotOk(info.nParam1)) return;
  const TUserItem* it = ColourItem(*p, info.nParam1);
  if (!it) return;
  const int n = GetValNameNo(info.sParam2);
  // Variables of other kinds are passed over without an error.
  if (VarKindOf(n) == TVarKind::PlayerText) p->Vart().SetStringVal(n, it->FColorMask, info.sParam2);
}

void ActionOfSETCOLORMASK(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !ColourSlotOk(info.nParam1)) return;
  std::int64_t value = 0;
  TUserItem* it = ColourItem(*p, info.nParam1);
  // The same colour in other letter case counts as no change: nothing is sent and the script gets
  // 0. Testing for empty text comes before reading its first character.
  if (it && !info.sParam2.empty() && info.sParam2[0] == '#' && !ColourSameNoCase(it->FColorMask, info.sParam2)) {
    // The mask is set before the sends, so that the item update carries the new colour.
    it->FColorMask = info.sParam2;
    value = 1;
    p->SendUpdateItem(*it, 0);
    std::int64_t look = 0;
    // Other slots, such as 2, get the item update but no look announcement.
    if (ColourSlotLook(*p, info.nParam1, look)) p->FeatureChanged(static_cast<std::int32_t>(info.nParam1), look, 0, true);
  }
  EquipStorePersonal(*p, info.sParam3, value);
}

void ActionOfGetHairColor(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  char text[16];
  // Masking to 24 bits keeps the text at six digits, so 255 becomes "#0000FF" and fits the buffer
  // with its ending zero.
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(p->m_btHairColor & 0xFFFFFFu));
  SetValueOfName(info.sParam1, text, p->VarActor());
}

void RegisterLookColourActions() {
  RegisterNpcAction(kColourCodeCheck, &ActionOfCHECKCOLORMASK);
  RegisterNpcAction(kColourCodeGet, &ActionOfGETCOLORMASK);
  RegisterNpcAction(kColourCodeSet, &ActionOfSETCOLORMASK);
  RegisterNpcAction(kColourCodeHair, &ActionOfGetHairColor);
}

}  // namespace quarn
