#pragma once
// Reading one row of the item sheets into a definition and its client
// object (internal to the item loader).
#include <cstdint>
#include <string>
#include <vector>

#include "items/client/JsonText.h"

namespace quarn {

class TItem;
class TXlsSheet;



// Fills `it` from an equipment row and writes its client object to `json`.
// Throws std::runtime_error for an impossible date or a bad insurance text.
void ReadEquipRow(const TXlsSheet& s, int row, TItem& it, TJsonObjText& json);
// The common columns of an item-sheet row (the bind-money and box columns
// are the loader's); returns the text of column 7.
void ReadItemRow(const TXlsSheet& s, int row, TItem& it);
// The client object of an item-sheet row.
void ItemRowJson(const TXlsSheet& s, int row, const TItem& it, bool hasUnpack, std::int32_t unpack,
                 TJsonObjText& json);

// Column 7: Reserved and boAutoEat.
void ReadReservedColumn(const std::string& text, std::int32_t number, TItem& it);
// A local date year#month#day#hour#minute as Unix time; throws for an
// impossible date.
std::uint32_t ReadDateRequirement(const std::string& text);

}  // namespace quarn
