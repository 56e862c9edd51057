#pragma once
// Entry point of the merchant state-file fuzz target: the first byte picks
// the reader (0 goods ".sav", 1 prices ".prc", 2 upgrades ".upg"), the rest
// is the file. A reader must never crash, read past the bytes or take more
// records than the bytes can hold; what it takes must write back and read
// again to the same count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/records/UpgradeInfo.h"
#include "foundation/records/UserItem.h"
#include "script/loaders/MerchantStateFiles.h"

namespace quarn::fuzz {

inline void MerchantStateCheck(bool ok) {
  if (!ok) std::abort();
}

inline void MerchantStateTarget(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      std::vector<TGoodsGroup> goods;
      ReadGoodsBytes(bytes, 1, goods);
      std::size_t n = 0;
      for (const TGoodsGroup& g : goods) {
        MerchantStateCheck(!g.empty());
        n += g.size();
      }
      MerchantStateCheck(n <= bytes.size() / 5);
      std::vector<TGoodsGroup> again;
      ReadGoodsBytes(GoodsBytes(goods), 1, again);
      std::size_t m = 0;
      for (const TGoodsGroup& g : again) m += g.size();
      std::size_t real = 0;
      for (const TGoodsGroup& g : goods)
        for (const auto& item : g) real += !item->IsVirMakeIndex();
      MerchantStateCheck(m == real);
      break;
    }
    case 1: {
      std::vector<TItemPrice> prices;
      ReadPriceBytes(bytes, prices);
      MerchantStateCheck(prices.size() * kItemPriceBytes <= bytes.size());
      std::vector<TItemPrice> again;
      ReadPriceBytes(PriceBytes(prices), again);
      MerchantStateCheck(again.size() == prices.size());
      break;
    }
    default: {
      std::vector<std::unique_ptr<TUpgradeInfo>> list;
      ReadUpgradeBytes(bytes, list);
      MerchantStateCheck(list.size() <= bytes.size() / 5);
      std::vector<std::unique_ptr<TUpgradeInfo>> again;
      ReadUpgradeBytes(UpgradeBytes(list), again);
      MerchantStateCheck(again.size() == list.size());
      break;
    }
  }
}

}  // namespace quarn::fuzz
