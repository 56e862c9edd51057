/*
 * Defines constructor and destructor where TUserItem is complete, as ItemObj needs.
 */
#include "foundation/records/MapItem.h"

#include "foundation/records/UserItem.h"

namespace quarn {

TMapItem::TMapItem() = default;
TMapItem::~TMapItem() = default;

}  // namespace quarn
