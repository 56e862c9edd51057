// The item views' host: an item's extended-attribute text for its client
// JSON. On the cross server the text comes from the cross-server ability
// store, which keeps the visitors' item extras under "<user id>_<make index>".
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/records/ItemViews.h"
#include "items/exabil/ItemExAbil.h"
#include "items/host/ItemParts.h"

namespace quarn {

namespace {
class TItemViewHost final : public IItemViewHost {
 public:
  bool IsCrossServer() const override { return g_boKuafuServer.load(); }
  std::string CrossServerExAbil(const std::string& key) const override {
    TKuaFuAbil* store = g_KuaFuAbil;
    return store ? store->GetExAbilToStr(key) : std::string();
  }
  std::string ExAbilToStr(const TUserItem& item) const override { return g_ItemExAbil().ExAbilToStr(item); }
};
}  // namespace

IItemViewHost& ItemViewHost() {
  static TItemViewHost host;
  return host;
}

}  // namespace quarn
