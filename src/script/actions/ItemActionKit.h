#pragma once
// What the item actions of the NPC scripts share: the player object behind
// a script player, the reason text of the NPC, origin tagging, the item
// log records these actions write, the re-indexed drop of an item the bag
// refused, and the item selector (slot -1 the linked item, 0 and above a
// worn slot of the page shown).
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quarn {

class IScriptPlayer;
class TItem;
class TNormNpc;
class TPlayObject;
class TUserItem;
struct TItemSrcRec;

// Item log idents of the script actions.
inline constexpr std::int32_t LOG_NPC_Make = 3127;
inline constexpr std::int32_t LOG_NpcGive = 3132;

// A count above this many bag cells' worth of stacks is refused (a
// mistyped count would make instances without end).
std::int64_t ScriptGiveLimit(const TItem& std);

// The live player object of the run (nullptr: none, or not a player).
TPlayObject* ActPlayer(IScriptPlayer* p);
// NPC name + "|" + the NPC's memo.
std::string NpcMemoReason(TNormNpc& npc);
// "%s|%s|%s" of NPC name, command word and memo.
std::string NpcCmdReason(TNormNpc& npc, const char* sCmd);
// Origin tagging of a script-made item (only with boItemDropSource on):
// the player's map description, "NPC制造", the player's name, now, ditNpc.
void TagNpcOrigin(TPlayObject& p, TUserItem& item);
// The same, but the run's origin record (SETTHROWITEMLY) whole when its
// Time is not 0.
void TagNpcOrigin(TPlayObject& p, TUserItem& item, const TItemSrcRec& runOrigin);
// One log record of a script action, only for a definition that logs.
void LogScriptItem(std::int32_t nIdent, TPlayObject& p, const TUserItem& item, const TItem* std,
                   std::int64_t nTotal, const std::string& sText, TNormNpc* npc);
// The same with the count and the text make index given.
void LogScriptItem(std::int32_t nIdent, TPlayObject& p, const TUserItem& item, const TItem* std, std::int64_t nCount,
                   std::int64_t nTotal, const std::string& sText, const std::string& sMakeIndex, TNormNpc* npc);
// An item the bag did not take: a new virtual make index, the record
// "<sTag>物品ID更新为 <make index>" and a drop at the player's feet
// (scatter range 3). The instance is released.
void DropRefusedItem(TNormNpc& npc, TPlayObject& p, std::unique_ptr<TUserItem> item, const char* sTag);
// AddItemToBag, and for an item it refused the drop above.
void AddOrDrop(TNormNpc& npc, TPlayObject& p, std::unique_ptr<TUserItem> item, const char* sTag);

// The item a slot names: -1 the linked item, 0..maxSlot a worn item with
// a definition index above 0; nullptr for anything else.
TUserItem* SelectItem(TPlayObject& p, std::int32_t slot, std::int32_t maxSlot = 149);
// The change notification: SM_ADDBOXITEM for the linked item (Recog =
// the open box slot), else the item update and, with recal, m_boRecal.
void NotifyItem(TPlayObject& p, TUserItem& item, bool linked, bool recal);

// The random source of the item actions (per thread; tests seed it).
std::mt19937& ItemActRandom();
// A draw below n (0 for n of 1 or less).
std::int64_t ItemActRandomBelow(std::int64_t n);

// The texts between the separators, empty ones kept ("a||b" is three).
std::vector<std::string> SplitKeepingEmpty(const std::string& s, char sep);

// The operator rule: "+" old + n, "-" old - n, anything else n.
std::int64_t ApplyOp(char op, std::int64_t old, std::int64_t n);
inline char OpChar(const std::string& s) { return s.empty() ? '\0' : s[0]; }

// SETNEWITEMVALUE's field number to value key (the Lua host's
// setnewitemvalue and checknewitemvalue too): 0 -> 30, 1 -> 32, 2..5 ->
// 20..23, 6 -> 26, 7 -> 24, 8 -> 25, 11 -> 31; any other number gives
// otherKey (the text scripts write 49 there, Lua 51).
inline constexpr std::int32_t kNewItemValueOtherScript = 49;
inline constexpr std::int32_t kNewItemValueOtherLua = 51;
std::int32_t NewItemValueKey(std::int64_t field, std::int32_t otherKey);
// The new value: "+" adds, "-" subtracts (no floor), "=" sets, each
// saturated to 32 bits; any other character keeps the old value.
std::int32_t NewItemValueOp(char op, std::int32_t old, std::int64_t amount);

// Script value numbers (14..20 kind-and-amount pairs, 21..27 byte amounts,
// 3 and 4 a pair for ability groups): read and write.
std::int64_t ScriptValueOf(const TUserItem& item, std::int32_t nNo, std::int32_t pairValue = 17);
void SetScriptValue(TUserItem& item, const TItem* std, std::int32_t nNo, char op, std::int64_t amount,
                    std::int32_t pairValue = 17);

}  // namespace quarn
