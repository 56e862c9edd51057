/*
 * Defines the constructor and destructor where TUserItem is included, because deleting SellItemObj
 * needs the complete type.
 */
#include "foundation/records/Paimai.h"

#include "foundation/records/UserItem.h"

namespace quarn {

TPaimai::TPaimai() = default;
TPaimai::~TPaimai() = default;

}  // namespace quarn
