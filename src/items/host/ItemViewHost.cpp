// The item views' host: an item's extended-attribute text for its client
// JSON. On the cross server the text comes from the cross-server ability
// store, which this server does not hold yet.
#include "engine/startup/Placeholders.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemViews.h"
#include "items/exabil/ItemExAbil.h"
#include "items/host/ItemParts.h"

namespace quarn {

namespace {
class TItemViewHost final : public IItemViewHost {
 public:
  bool IsCrossServer() const override { return g_boKuafuServer.load(); }
  std::string CrossServerExAbil(const std::string&) const override {
    NotPresent("Cross-server ability store", "the extended attributes of items on the cross server");
    return std::string();
  }
  std::string ExAbilToStr(const TUserItem& item) const override { return g_ItemExAbil().ExAbilToStr(item); }
};
}  // namespace

IItemViewHost& ItemViewHost() {
  static TItemViewHost host;
  return host;
}

}  // namespace quarn
