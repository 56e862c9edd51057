// Player looks, names and rights from Lua: dress and weapon effects, the
// name colour, item colour masks, hair and body colours, the GM level, the
// character's rename, the chat prefix, the rank title and the level lock.
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/words/WordDict.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "lua/actors/ActorAbilFunctions.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/PlayerActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

namespace {

// Highest slot LooksWorn accepts; a larger one is answered like an empty slot and is not passed to
// UseItem.
constexpr std::int64_t kLooksWornLast = 150;
// Kinds that ChangeDressEffect passes to FeatureChanged. They differ from the kinds 0, 1 and 4
// that SetColorMask sends along with an item's look.
constexpr std::int32_t kLooksDressEffKind = 50, kLooksWeaponEffKind = 51;
constexpr std::int32_t kLooksDressSlot = 0, kLooksWeaponSlot = 1, kLooksHelmetSlot = 4;
// Scripts may give 17 for the weapon as well as 1; ChangeDressEffect treats both alike.
constexpr std::int32_t kLooksWeaponPlaceAlias = 17;
// The same numbers as the slots above, but used as FeatureChanged kinds, so they are kept apart
// from the slot constants.
constexpr std::int32_t kLooksFeatureDress = 0, kLooksFeatureWeapon = 1, kLooksFeatureHelmet = 4;
// The highest GM level; above it a level would outrank every right.
constexpr std::int64_t kLooksGmLevelMost = 10;
// Rename result codes.
constexpr std::int32_t kRenameOk = 0, kRenameTaken = 3, kRenameLength = 5, kRenameRefused = 7;
// The default rank title when a variable gives an empty one.
const std::string kLooksDefaultRankTitle;

// A worn item with a definition index above 0 (slots 0 to 150), or nullptr.
TUserItem* LooksWorn(TPlayObject& p, std::int64_t slot) {
  // The range is tested on the 64-bit value before it is narrowed to int. Without that, 4294967296
  // would wrap to slot 0 and reach the dress.
  if (slot < 0 || slot > kLooksWornLast) return nullptr;
  TUserItem* it = p.Bodyt().UseItem(static_cast<int>(slot));
  return it && it->GetwIndex() > 0 ? it : nullptr;
}

// Variable numbers that SetRankLevelName resolves to their text. A title whose number falls
// outside these ranges, such as 1000, is kept as literal text.
bool LooksIsTextVar(int n) {
  return (n >= 600 && n <= 699) || (n >= 1300 && n <= 1554) || n == 100000 || (n >= 700 && n <= 799) ||
         (n >= 2000 && n <= 2399);
}

}  // namespace

// Argument 2 picks the dress (0) or the weapon (1 or 17), argument 3 is the effect or -1 to end
// it, and argument 4 equal to 1 sets the "all" flag. The effect is stored under the worn item's
// make index, so it belongs to that one item and not to the slot.
int ChangeDressEffect(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "ChangeDressEffect");
  if (!p) return 0;
  const std::int64_t place = LuaArgInt(L, 2);
  const std::int64_t effect = LuaArgInt(L, 3);
  const bool all = LuaArgInt(L, 4) == 1;
  if (place != 0 && place != 1 && place != kLooksWeaponPlaceAlias) return 0;
  const bool dress = place == 0;
  TBodyPowers& w = p->BodyPowers();
  // These references select the dress or the weapon fields once, so the code below serves both and
  // writes straight into the player's state.
  bool& open = dress ? w.m_boOpenDressTempEff : w.m_boOpenWeaponTempEff;
  bool& every = dress ? w.m_boClothEffectAll : w.m_boWeaponEffectAll;
  auto& list = dress ? w.m_ChangeDressEffect : w.m_ChangeWeaponEffect;
  // -1 drops the entries of every item on this side, not just the worn one, and needs nothing to
  // be worn.
  if (effect == -1) {
    open = false;
    every = false;
    list.clear();
  } else if (TUserItem* it = LooksWorn(*p, dress ? kLooksDressSlot : kLooksWeaponSlot)) {
    open = true;
    list[it->GetsMakeIndex()] = static_cast<std::int32_t>(effect);
    every = all;
  }
  // Reached in every case past the place check: after setting, after clearing, and also when the
  // slot is empty and nothing was stored.
  p->FeatureChanged(dress ? kLooksDressEffKind : kLooksWeaponEffKind, 0, 0, false);
  return 0;
}

// Works on any base object, not just players. A colour outside 0 to 255 returns before the field
// is written, so the old colour stays.
int ChangeNameColor(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "ChangeNameColor");
  if (!c) return 0;
  const std::int64_t colour = LuaArgInt(L, 2);
  if (colour < 0 || colour > 255) return 0;
  c->m_nNameColor = static_cast<std::int32_t>(colour);
  c->RefNameColor();
  return 0;
}

// An empty slot or an item without a definition returns no value at all. A returned 0 therefore
// means that an item is there but its definition does not allow a colour mask.
int CheckColorMask(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "CheckColorMask");
  if (!p) return 0;
  const TUserItem* it = LooksWorn(*p, LuaArgInt(L, 2));
  const TItem* def = it ? StdItemOf(it->GetwIndex()) : nullptr;
  if (!def) return 0;
  return LuaResult(L, {TLuaValue::Int(def->bColorMask ? 1 : 0)});
}

// Returns the mask text as stored on the item, but only when the definition allows a mask;
// otherwise the script gets no value.
int GetColorMask(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetColorMask");
  if (!p) return 0;
  const TUserItem* it = LooksWorn(*p, LuaArgInt(L, 2));
  const TItem* def = it ? StdItemOf(it->GetwIndex()) : nullptr;
  if (!def || !def->bColorMask) return 0;
  return LuaResult(L, {TLuaValue::Text(it->FColorMask)});
}

// Returns 1 only when the mask was really changed. No item, no colour, an item that takes no mask,
// or the colour it already has all end without a value and without messages to the client.
int SetColorMask(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetColorMask");
  if (!p) return 0;
  const std::int64_t slot = LuaArgInt(L, 2);
  TUserItem* it = LooksWorn(*p, slot);
  const std::string colour = LuaArgText(L, 3);
  const TItem* def = it ? StdItemOf(it->GetwIndex()) : nullptr;
  // def is set only when it is set, so testing def first lets the later operands read both
  // pointers.
  if (!def || colour.empty() || !def->bColorMask || SameTextAscii(it->FColorMask, colour)) return 0;
  it->FColorMask = colour;
  p->SendUpdateItem(*it, 0);
  // Dress, weapon and helmet also show on the character, so their look is announced again. For any
  // other slot the item update above is all that is sent.
  switch (slot) {
    case kLooksDressSlot: p->FeatureChanged(kLooksFeatureDress, p->Bodyt().GetClodthID(), 0, false); break;
    case kLooksWeaponSlot: p->FeatureChanged(kLooksFeatureWeapon, p->Bodyt().GetWeaponID(), 0, false); break;
    case kLooksHelmetSlot: p->FeatureChanged(kLooksFeatureHelmet, p->Bodyt().GetCapIndex(), 0, false); break;
    default: break;
  }
  return LuaResult(L, {TLuaValue::Int(1)});
}

int GetHairColor(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetHairColor");
  if (!p) return 0;
  char buf[16];
  // The mask keeps the low 24 bits, so at most six hex digits are printed: with "#" and the
  // terminator that is 8 of the 16 bytes. A value of 255 gives "#0000FF".
  std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(p->m_btHairColor & 0xFFFFFFu));
  return LuaResult(L, {TLuaValue::Text(buf)});
}

static int SetBodyColorBody(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "SetBodyColor");
  if (!c) return 0;
  c->SetFullBodyColor(static_cast<std::int32_t>(LuaArgInt(L, 2)), static_cast<std::int32_t>(LuaArgInt(L, 3)));
  return 0;
}

// The work sits in SetBodyColorBody so that it can run inside HostGuardedSpaced under the script's
// name for it.
int SetBodyColor(TMyLua& lua, lua_State* L) {
  return HostGuardedSpaced(lua, "SetBodyColor", [&] { return SetBodyColorBody(lua, L); });
}

int GetGmLevel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "GetGmLevel");
  if (!p) return 0;
  return LuaResult(L, {TLuaValue::Int(p->m_btPermission)});
}

// Returns nil whether the level was stored or refused, so a script that needs to know must call
// GetGmLevel afterwards. Both outcomes are logged with the NPC, its label and the player.
int SetGmLevel(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "SetGmLevel");
  if (!p) return 0;
  // The level is a byte: the low 8 bits of the argument (266 is 10). Only
  // the real levels are stored: a byte above 10 would outrank every right.
  const std::int64_t arg = LuaArgInt(L, 2);
  // The mask also turns negative arguments into 0 to 255 (-1 becomes 255 and is refused), which is
  // why only the upper bound is tested below.
  const std::int64_t level = arg & 0xFF;
  if (level <= kLooksGmLevelMost) {
    // Read before the write, so the log line can show the old and the new level.
    const int old = p->m_btPermission;
    p->m_btPermission = static_cast<std::uint8_t>(level);
    OutDebugLog("[Lua] setgmlevel by NPC " + lua.GetCharName() + " label " + lua.GetCurLabel() + " on " +
                p->m_sCharName + ": " + std::to_string(old) + " -> " + std::to_string(level));
  } else {
    OutDebugLog("[Lua] setgmlevel by NPC " + lua.GetCharName() + " label " + lua.GetCurLabel() + " on " +
                p->m_sCharName + ": level " + std::to_string(arg) + " refused (0 to 10)");
  }
  return LuaResult(L, {TLuaValue::Nil()});
}

// Runs the rename in stages: resolve the name, test it against the word list and the name rules,
// query it, then rename. The script gets 0 only if the rename itself went through; other codes say
// why it did not. Without a player, or when IsKuaFu is true, no value is returned.
int ChangeHumName(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ChangeHumName");
  if (!p || IsKuaFu()) return 0;
  std::string name = LuaArgText(L, 2);
  // The variable is resolved first: the name tested is the one stored.
  if (!name.empty() && GetValNameNo(name) >= 0) name = GetValueOfName(name, p->VarActor());
  // Without a word list this test is skipped and the name goes on to CheckChrName. The pointer is
  // held in words for the whole test.
  if (const auto words = GetWordList(); words && !words->FindWord(name).empty()) {
    p->SysMsg("[失败]:新名字包含屏蔽字!", c_Green, t_Hint);
    return LuaResult(L, {TLuaValue::Int(kRenameRefused)});
  }
  // The name is tested in GBK, where a common Chinese character takes two bytes against three in
  // UTF-8, so a byte count would differ between the two.
  if (!CheckChrName(Utf8ToGbk(name))) {
    p->FuncNpcCall("@HumNameFilter");
    return LuaResult(L, {TLuaValue::Int(kRenameRefused)});
  }
  p->FuncNpcCall("@QueryingHumName");
  const TNameQuery query = DispatchNameQuery();
  const TNameRename rename = ScriptRename();
  // Both handlers are required before the query starts, so a name is never queried when it could
  // not be renamed afterwards.
  if (!query || !rename) {
    DispatchMissing("game database", "changehumname");
    return LuaResult(L, {TLuaValue::Int(kRenameRefused)});
  }
  std::int32_t code = query(name);
  switch (code) {
    case kRenameOk: {
      p->FuncNpcCall("@ChangeingHumName");
      // The name was free, but the rename can still fail. The code then changes from 0 to 7, so
      // the script does not take the failure for success, and FinishHumRename is skipped. That
      // call must follow the rename, which still needs the current name as the old one.
      if (rename(p->m_sCharName, name, p->m_sUserID) != 0) {
        p->FuncNpcCall("@ChangeHumNameFail");
        code = kRenameRefused;
        break;
      }
      FinishHumRename(*p, name);
      break;
    }
    case kRenameTaken: p->FuncNpcCall("@HumNameExists"); break;
    case kRenameLength: p->FuncNpcCall("@NameLengthFail"); break;
    // These three results share the label used above for a name that CheckChrName rejects; the
    // script still receives the exact code.
    case 1:
    case 2:
    case 6: p->FuncNpcCall("@HumNameFilter"); break;
    default: break;
  }
  return LuaResult(L, {TLuaValue::Int(code)});
}

// Replaces both the prefix and its colour on each call. The colour keeps its low 8 bits, so 256 is
// stored as 0.
int SetChatPrefix(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "SetChatPrefix");
  if (!p) return 0;
  p->m_sVipChatPrefix = LuaArgText(L, 2);
  p->m_nVipChatPrefixColor = static_cast<std::int32_t>(LuaArgInt(L, 3) & 0xFF);
  return 0;
}

// An empty argument changes nothing, while a variable that resolves to an empty text sets the
// default title. Any other title must start with "%s" or "%S", the place of the name; if it does
// not, "%s" and two backslashes are put in front, so Knight is stored as %s\\Knight.
int SetRankLevelName(TMyLua& lua, lua_State* L) {
  TPlayObject* p = ActorPlayerOrNone(lua, L, "SetRankLevelName");
  if (!p) return 0;
  std::string title = LuaArgText(L, 2);
  if (title.empty()) return 0;
  if (LooksIsTextVar(GetValNameNo(title))) title = GetValueOfName(title, p->VarActor());
  if (title.empty())
    title = kLooksDefaultRankTitle;
  else if (!(title.size() >= 2 && title[0] == '%' && (title[1] == 's' || title[1] == 'S')))
    title = "%s\\\\" + title;
  // Only "%s" is replaced when the show name is made; nothing else of the
  // title is read as a format (TPlayObject::GetShowName).
  p->m_sRankLevelName = title;
  // Must follow the store, since the show name is made from the title.
  p->RefShowName();
  return 0;
}

static int SetLockLevelBody(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "Setlocklevel");
  if (!p) return 0;
  const std::int64_t kind = LuaArgInt(L, 2);
  // Tested before either field is written, so a bad kind leaves the previous kind and level
  // together as they were.
  if (kind < 0 || kind > 2) return 0;
  p->m_nLockLevelType = static_cast<std::int32_t>(kind);
  p->m_nLockLevel = static_cast<std::int32_t>(LuaArgInt(L, 3));
  return 0;
}

int SetLockLevel(TMyLua& lua, lua_State* L) {
  return HostGuardedSpaced(lua, "Setlocklevel", [&] { return SetLockLevelBody(lua, L); });
}

}  // namespace quarn::luahost
