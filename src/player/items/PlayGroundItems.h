#pragma once
// Ground helpers shared by the hand and the automatic pick-up and the drop.
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

class TCellItem;
class TEnvirnoment;
class TMapItem;
class TPlayObject;
class TUserItem;

// A THideItem (id, x, y) in the 6-bit buffer coding.
std::string HideItemRecord(std::int64_t nID, std::int32_t x, std::int32_t y);
// SM_ITEMHIDE with records already coded and joined with "/".
void SendHideRecords(TPlayObject& p, const std::string& records);
bool IsGoldPile(const TMapItem& item);
// This process is the cross server.
bool OnCrossServer();
// Takes the ground item off its cell; the caller owns it then (nullptr:
// it was no longer there).
std::unique_ptr<TCellItem> TakeOffCell(TEnvirnoment* envir, std::int32_t x, std::int32_t y, TCellItem* item);
// Puts a taken ground item back on its cell (or next to it).
void PutBackOnCell(TEnvirnoment* envir, std::int32_t x, std::int32_t y, std::unique_ptr<TCellItem> item);
// The cross server's reports of picked items and gold to the home server.
void SendKuafuPickedItem(TPlayObject& p, const TUserItem& item);
void SendKuafuPickedGold(TPlayObject& p, std::int64_t nGold);
// A taken ground item into the bag, with or without the front hooks:
// 1 in the bag, 0 vetoed, -2 refused; the ground item is back on its cell
// unless it went into the bag. logText: the pick-up log's text ("... x:%d y:%d");
// copy: the instance the hooks already saw (nullptr: a fresh copy).
std::int32_t PickItemIntoBag(TPlayObject& p, std::unique_ptr<TCellItem> ground, std::int32_t x, std::int32_t y,
                             bool runFrontHooks, const char* logText, std::unique_ptr<TUserItem> copy = nullptr);

}  // namespace quarn
