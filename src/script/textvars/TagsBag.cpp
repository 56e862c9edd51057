// Text variables of the bag and storage fill, the item events (the item
// being used, expired, picked up or dropped, the last purchase, the drop
// insurance) and the texts the client or an action left for the scripts.
#include <algorithm>

#include "config/ConfigStore.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "script/textvars/TextVarRows.h"

namespace quarn {

namespace tags_bag {

// The most cells a bag has.
constexpr std::uint32_t kBagCellsMax = 224;
// m_SysVal entry of the extra storage cells.
constexpr std::size_t kSysValStorageExtra = 25;

std::int64_t StorageMax(const TPlayObject& p) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t org = cfg ? cfg->nStorageOrgSize : 0;
  const std::int64_t limit = cfg ? cfg->nMaxStorage : 0;
  return std::min<std::int64_t>(static_cast<std::int64_t>(p.m_SysVal[kSysValStorageExtra]) + org, limit);
}

// A shop row: the tag stays until the player has bought something.
template <class F>
void Shop(TVarCtx& c, F f) {
  if (const TLastBuyItem* b = c.play.m_LastBuyItem.get()) Splice(c, f(*b));
}

}  // namespace tags_bag

void AddBagTags(TVarRowTable& t) {
  using namespace tags_bag;
  // ---- bag and storage ----
  t.Add(644, [](TVarCtx& c) { Splice(c, Dec(c.play.Bagt().GetCount())); });
  t.Add(643, [](TVarCtx& c) {
    const auto open = static_cast<std::uint32_t>(c.play.BagSize());
    Splice(c, Dec(static_cast<std::int64_t>(std::min(open, kBagCellsMax)) - c.play.Bagt().GetCount()));
  });
  t.Add(645, [](TVarCtx& c) { Splice(c, DecU(kBagCellsMax - static_cast<std::uint32_t>(c.play.BagSize()))); });
  t.Add(484, [](TVarCtx& c) { Splice(c, Dec(StorageMax(c.play))); });
  t.Add(485, [](TVarCtx& c) {
    Splice(c, Dec(StorageMax(c.play) - static_cast<std::int64_t>(c.play.m_StorageItemList.size())));
  });

  // ---- item events ----
  t.Add(374, [](TVarCtx& c) {
    const TUserItem* it = c.play.m_CurEatItem;
    Splice(c, it ? Dec(it->GetwIndex()) : std::string());
  });
  t.Add(415, [](TVarCtx& c) { Splice(c, c.play.m_sExpiredItemName); });
  t.Add(700, [](TVarCtx& c) {
    std::string name;
    if (const TUserItem* it = c.play.Getm_LinkPickItem()) {
      if (const TItemMagange* m = ItemManager())
        if (const TItem* def = m->GetItem(it->GetwIndex())) name = def->Name;
      if (!it->GetSGName().empty()) name = it->GetSGName();
    }
    Splice(c, name);
  });
  t.Add(701, [](TVarCtx& c) {
    const TUserItem* it = c.play.Getm_LinkPickItem();
    Splice(c, Dec(!it ? 0 : std::max<std::int32_t>(it->GetnOverLap(), 1)));
  });
  t.Add(702, [](TVarCtx& c) {
    const TUserItem* it = c.play.Getm_LinkPickItem();
    Splice(c, Dec(it ? it->GetwIndex() : 0));
  });
  t.Add(706, [](TVarCtx& c) { Shop(c, [](const TLastBuyItem& b) { return b.sName; }); });
  t.Add(707, [](TVarCtx& c) { Shop(c, [](const TLastBuyItem& b) { return Dec(b.nCount); }); });
  t.Add(708, [](TVarCtx& c) { Shop(c, [](const TLastBuyItem& b) { return Dec(b.nAmount); }); });
  t.Add(709, [](TVarCtx& c) { Shop(c, [](const TLastBuyItem& b) { return Dec(b.nCurrency); }); });
  t.Add(710, [](TVarCtx& c) { Shop(c, [](const TLastBuyItem& b) { return Dec(b.nPrice); }); });
  t.Add(718, [](TVarCtx& c) { Splice(c, Dec(c.play.m_InsureCount)); });
  t.Add(719, [](TVarCtx& c) { Splice(c, Dec(c.play.m_InsureType)); });
  t.Add(720, [](TVarCtx& c) { Splice(c, Dec(c.play.m_InsureGold)); });
  t.Add(721, [](TVarCtx& c) { Splice(c, c.play.m_InsureName); });

  // ---- client and action texts ----
  t.Add(686, [](TVarCtx& c) { SpliceClient(c, c.play.FBetterEquip); });
  t.Add(687, [](TVarCtx& c) { SpliceClient(c, c.play.FBagItemUqi); });
  t.Add(688, [](TVarCtx& c) { Splice(c, c.play.FSelectBagSell); });
  t.Add(689, [](TVarCtx& c) { Splice(c, c.play.FSelectBagSellMoney); });
  t.Add(690, [](TVarCtx& c) {
    const TRedPointObj* r = c.play.FRedPointObj.get();
    Splice(c, Flag10(r && r->RedPoint_PaiMai));
  });
}

}  // namespace quarn
