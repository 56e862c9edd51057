#pragma once
// A fresh, initialised item record, as the record tests start from.
#include <memory>

#include "foundation/records/UserItem.h"

namespace quarn::test {

inline std::unique_ptr<TUserItem> NewItem() {
  auto it = std::make_unique<TUserItem>();
  it->Initiailize();
  return it;
}

}  // namespace quarn::test
