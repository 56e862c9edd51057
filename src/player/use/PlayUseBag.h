#pragma once
// The player's bag, money and trade state as the wear and use handlers
// reach them. All of it goes through this one unit so that the bag's home
// (the player's plain list now, the item subsystem's bag container once
// the bag handling moves there) changes in one place.
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

class TPlayObject;
class TUserItem;

// The item at a plain bag position (btWhere -1) with that text make index.
TUserItem* UseBagFind(TPlayObject& p, const std::string& sMakeIndex);
// The first bag item of a definition index (plain position), or nullptr.
TUserItem* UseBagFindIdx(TPlayObject& p, std::int32_t nIdx);
// Removes this very entry; the instance goes to the caller (nullptr when it
// left the bag). Tells the client with delete type nType when asked.
std::unique_ptr<TUserItem> UseBagRemove(TPlayObject& p, const TUserItem* entry, std::int32_t nType, bool boSend,
                                        const std::string& sLog);
// Room for n more entries (IsEnoughBag).
bool UseBagHasRoom(TPlayObject& p, std::int32_t n);
// Entries in the bag and its capacity.
std::int32_t UseBagCount(TPlayObject& p);
std::int32_t UseBagCapacity(TPlayObject& p);
// AddItemToBag(item, false, 0, false): stacks onto partners, then takes a
// cell; true when taken (item is then null).
bool UseBagAdd(TPlayObject& p, std::unique_ptr<TUserItem>& item);
// The last resort for an item that must not be lost: appended even to a
// full bag (logged).
void UseBagForceAdd(TPlayObject& p, std::unique_ptr<TUserItem> item);
// Makes and adds nCount pieces of a definition with a bind state (the bag's
// AddIndexItem); false for an unknown definition.
bool UseBagGrant(TPlayObject& p, std::int32_t nIdx, std::int64_t nCount, std::int32_t nBind);
// Pieces of a definition index in the bag (stacks by piece).
std::int64_t UseBagItemCount(TPlayObject& p, std::int32_t nIdx);

// Client messages of bag changes.
void UseSendAddItem(TPlayObject& p, const TUserItem& item, std::int32_t nPlace, std::int32_t nType);
void UseSendDelItems(TPlayObject& p, const TUserItem& item, std::int32_t nType);
void UseSendUpdateItem(TPlayObject& p, const TUserItem& item);

// Money (CheckMoney / ChangeMoney).
bool UseCheckMoney(TPlayObject& p, std::int32_t nIdx, std::int64_t nCount);
bool UseChangeMoney(TPlayObject& p, std::int32_t nIdx, char op, std::int64_t nCount, std::int32_t nCode,
                    const std::string& sReason);

// The trade state (m_boDealing).
bool UseDealing(const TPlayObject& p);
// The pick item and the hook item the scripts read while a hook runs.
void UseSetCurPickItem(TPlayObject& p, TUserItem* item);
void UseSetHookItem(TPlayObject& p, const std::string& sName, const std::string& sMakeIndex, std::int32_t nColor);

// PK points (kept by the movement and combat part of the player).
std::int32_t UsePKLevel(TPlayObject& p);
void UseDecPKPoint(TPlayObject& p, std::int32_t nPoint);

}  // namespace quarn
