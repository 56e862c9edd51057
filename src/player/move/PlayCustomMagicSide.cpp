// The custom magics' view of a player-class creature (ICustomMagicSide):
// worn and bag items a cast needs and spends, the skill power of worn
// items, the MP of a cast and the warrior magic switches.
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "items/defs/Item.h"
#include "items/skillpower/SkillPowerItem.h"
#include "magic/custom/CustomMagicSide.h"
#include "player/PlayObject.h"
#include "player/move/PlaySpellHooks.h"

namespace quarn {

namespace {

constexpr std::int32_t kStoneSlot = 12;

// Keeps no state: calls that take a creature resolve it through Player, and one that is not
// player-class gets an empty list, false, 0 or null. The lists supply the keys for spending: a
// slot from WornItems goes to WornDuraDec or DelWornItem, a make index from BagItems to
// BagDuraDec.
class TPlayCustomMagicSide final : public ICustomMagicSide {
 public:
  bool CarriesItems(TBaseObject* who) override { return Player(who) != nullptr; }
  std::vector<TCMWornItem> WornItems(TBaseObject* who) override {
    std::vector<TCMWornItem> out;
    TPlayObject* p = Player(who);
    if (!p) return out;
    for (std::int32_t slot = 0; slot < kBodySlots; ++slot) {
      const TUserItem* u = p->Bodyt().UseItem(slot);
      if (u && u->GetwIndex() > 0) out.push_back({slot, u->GetwIndex(), u->GetDura()});
    }
    return out;
  }
  std::vector<TCMBagItem> BagItems(TBaseObject* who) override {
    std::vector<TCMBagItem> out;
    TPlayObject* p = Player(who);
    if (!p) return out;
    for (const auto& u : p->Bagt().BagItemList()) {
      if (!u || u->GetwIndex() <= 0) continue;
      const TItem* std = TBody::StdOf(u.get());
      TCMBagItem b;
      b.sMakeIndex = u->MakeIndexEx();
      b.wIndex = u->GetwIndex();
      b.nDura = u->GetDura();
      // A definition that allows more than one piece makes the item a stack even if a single piece
      // is left. Items without a definition count as one piece.
      b.boStack = std && std->nOverLap > 1;
      b.nCount = b.boStack ? StackPieces(u->GetnOverLap()) : 1;
      out.push_back(std::move(b));
    }
    return out;
  }
  bool DelWornItem(TBaseObject* who, std::int32_t nSlot) override {
    TPlayObject* p = Player(who);
    return p && p->Bodyt().DelPosItem(nSlot, false, "custom magic");
  }
  bool WornDuraDec(TBaseObject* who, std::int32_t nSlot, std::int32_t nDec) override {
    TPlayObject* p = Player(who);
    TUserItem* u = p ? p->Bodyt().UseItem(nSlot) : nullptr;
    if (!u || u->GetwIndex() <= 0) return false;
    u->DecDura(nDec);
    // With 5 durability left, a wear of 3 ends here with 2, while a wear of 5 goes on to the
    // worn-out handling below. Both return true, as the wear was paid.
    if (u->GetDura() >= 1) {
      p->SendUpdateItem(*u, 0);
      return true;
    }
    // Durability is set to exactly 0 and sent before a possible removal, while the item is still
    // in its slot.
    u->SetDura(0);
    p->SendUpdateItem(*u, 0);
    const TGameConfig* cfg = g_DataConfig.Get();
    const bool dispose = cfg && cfg->bDisposeItemFrmChiJiu;
    // The stone slot has its own setting: nStoneDura0 of 1 removes the item, 0 follows the general
    // switch used for the other slots, and another value keeps it at 0 durability.
    const bool vanish = nSlot != kStoneSlot ? dispose
                                            : (cfg && (cfg->nStoneDura0 == 1 || (cfg->nStoneDura0 == 0 && dispose)));
    // Copied before the removal, because the script call below still needs the index and u should
    // not be read once the item has left the slot.
    const std::string mk = u->MakeIndexEx();
    if (vanish) p->Bodyt().DelPosItem(nSlot, false, "耐久为0消失");
    p->FuncNpcCallArgs("@ItemDamage" + std::to_string(nSlot), {mk});
    // Requested even when the item stays in its slot, since it has just reached 0 durability.
    p->SetRecal();
    return true;
  }
  bool BagTake(TBaseObject* who, std::int32_t nCount, std::int32_t wIndex) override {
    TPlayObject* p = Player(who);
    // Succeeds only if the number taken reaches nCount.
    return p && p->Bagt().TakeItem(nCount, wIndex, 0, 0, '>', who, 0) >= nCount;
  }
  bool BagDuraDec(TBaseObject* who, const std::string& sMakeIndex, std::int32_t nDec) override {
    TPlayObject* p = Player(who);
    TUserItem* u = p ? p->Bagt().GetItems(sMakeIndex) : nullptr;
    if (!u) return false;
    u->DecDura(nDec);
    // Unlike a worn item, an exhausted bag item is kept at 0 and raises no script label. False
    // means only that the item was not found.
    if (u->GetDura() < 0) u->SetDura(0);
    p->SendUpdateItem(*u, 0);
    return true;
  }
  std::int32_t ItemSkillPower(TBaseObject* who, std::int32_t nMagicId, bool boDef) override {
    TPlayObject* p = Player(who);
    const TSkillPowerItem* sp = SkillPowerItem();
    // Ids outside 16 bits are refused before the cast below, which would turn 70000 into 4464 and
    // add up another skill's power.
    if (!p || !sp || nMagicId < 0 || nMagicId > 0xFFFF) return 0;
    std::int32_t sum = 0;
    for (std::int32_t slot = 0; slot < kBodySlots; ++slot) {
      const TUserItem* u = p->Bodyt().UseItem(slot);
      if (!u || u->GetwIndex() <= 0) continue;
      const auto id = static_cast<std::uint16_t>(nMagicId);
      sum += boDef ? sp->GetItemDefSkillPower(u->GetwIndex(), id) : sp->GetItemSkillPower(u->GetwIndex(), id);
    }
    return sum;
  }
  std::int32_t SpellPoint(TBaseObject* /*who*/, const TUserMagic& um) override {
    return TPlayObject::GetSpellPoint(um);
  }
  TWarriorMagicInfo* WarriorMagic(TBaseObject* who, std::int32_t nMagicId, bool boCreate) override {
    TPlayObject* p = Player(who);
    if (!p) return nullptr;
    // An existing record is returned first, so boCreate cannot add a second one for the same id.
    if (TWarriorMagicInfo* w = p->GetWarrorMagicData(nMagicId)) return w;
    if (!boCreate || nMagicId < 0 || nMagicId > 0xFFFF) return nullptr;
    TWarriorMagicInfo w;
    w.nMagicID = static_cast<std::uint16_t>(nMagicId);
    p->m_WarriorMagic.push_back(w);
    return &p->m_WarriorMagic.back();
  }

 private:
  static TPlayObject* Player(TBaseObject* who) {
    // The null test guards the PlayerCore call, and the dynamic_cast still gives null if the
    // creature is not a TPlayObject.
    return who && who->PlayerCore() ? dynamic_cast<TPlayObject*>(who) : nullptr;
  }
};

}  // namespace

// The single instance is built on the first call and shared by all callers, who must not delete
// it.
ICustomMagicSide& PlayerCustomMagicSide() {
  static TPlayCustomMagicSide side;
  return side;
}

}  // namespace quarn
