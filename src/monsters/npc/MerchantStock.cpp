/*
 * Gives the stock's unique_ptr lists a destructor where their records are complete types.
 */
#include "monsters/npc/MerchantStock.h"

#include "foundation/records/UpgradeInfo.h"
#include "foundation/records/UserItem.h"

namespace quarn {

TMerchantStock::TMerchantStock() = default;
TMerchantStock::~TMerchantStock() = default;

}  // namespace quarn
