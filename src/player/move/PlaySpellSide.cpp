// The spell engine's view of a player-class caster (ISpellPlayerSide): the
// worn items of the body, the bag, the powder choice and the learned skills.
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "items/defs/Item.h"
#include "magic/spell/SpellPlayerSide.h"
#include "player/PlayObject.h"
#include "player/move/FenShen.h"
#include "player/move/PlaySpellHooks.h"

namespace quarn {

namespace {

// The spell engine's view of a player's worn items, bag, powder choice and
// learned skills.
class TPlaySpellSide final : public ISpellPlayerSide {
 public:
  // False means a caster who is not a player, a slot outside 0 to kBodySlots - 1 or an empty slot,
  // and out is then untouched. An item whose definition is missing still counts as worn and is
  // marked through boHasStd.
  bool WornItem(TBaseObject* who, std::int32_t nSlot, TReagentItem& out) override {
    TPlayObject* p = Player(who);
    if (!p || nSlot < 0 || nSlot >= kBodySlots) return false;
    const TUserItem* u = p->Bodyt().UseItem(nSlot);
    if (!u || u->GetwIndex() <= 0) return false;
    Fill(*u, TBody::StdOf(u), out);
    return true;
  }
  void BodyUseAmulet(TBaseObject* who, std::int32_t nPoints, std::int32_t nSlot) override {
    if (TPlayObject* p = Player(who)) p->Bodyt().UseAmulet(nPoints, nSlot);
  }
  void BodyUseRing(TBaseObject* who, std::int32_t nPoints, std::int32_t nSlot) override {
    if (TPlayObject* p = Player(who)) p->Bodyt().UseRing(nPoints, nSlot);
  }
  // Searches from slot 0 upwards and gives the first match, so the lowest slot wins when several
  // items fit. The value must be equal, not merely as large, and items without a definition are
  // passed over. The result is -1 when none fits.
  std::int32_t WornSlotWithAttr(TBaseObject* who, std::int32_t nAttr, std::int64_t nValue) override {
    TPlayObject* p = Player(who);
    if (!p) return -1;
    for (std::int32_t slot = 0; slot < kBodySlots; ++slot) {
      const TUserItem* u = p->Bodyt().UseItem(slot);
      if (!u || u->GetwIndex() <= 0) continue;
      const TItem* std = TBody::StdOf(u);
      if (std && std->GetItemAddValue(nAttr) == nValue) return slot;
    }
    return -1;
  }
  bool BagFind(TBaseObject* who, std::int32_t StdMode, std::int32_t Shape, std::int32_t nDura,
               TReagentItem& out) override {
    TPlayObject* p = Player(who);
    // The bag takes the shape as one byte. Without this test 256 would wrap to 0 and find an item
    // of the wrong shape.
    if (!p || Shape < 0 || Shape > 255) return false;
    const TUserItem* u = p->Bagt().GetItems(StdMode, static_cast<std::uint8_t>(Shape), nDura);
    if (!u) return false;
    Fill(*u, TBody::StdOf(u), out);
    return true;
  }
  bool BagUseAmulet(TBaseObject* who, std::int32_t nPoints, const std::string& sMakeIndex) override {
    TPlayObject* p = Player(who);
    return p && p->Bagt().UseAmulet(nPoints, sMakeIndex);
  }
  std::int32_t ClientUseYaofen(TBaseObject* who) override {
    TPlayObject* p = Player(who);
    return p ? p->m_ClientUseYaofen : 0;
  }
  std::int32_t ClientUseYaofenEx(TBaseObject* who) override {
    TPlayObject* p = Player(who);
    return p ? p->m_ClientUseYaofenEx : 0;
  }
  std::int32_t DuShape(TBaseObject* who) override {
    TPlayObject* p = Player(who);
    return p ? p->m_DuShape : 0;
  }
  void SetDuShape(TBaseObject* who, std::int32_t nShape) override {
    if (TPlayObject* p = Player(who)) p->m_DuShape = nShape;
  }
  // Hands out a copy of the learned skill, so changes the engine makes to it do not reach the
  // player's list. It is also false for a learned skill without a definition.
  bool FindUserMagic(TBaseObject* who, std::int32_t nMagicId, TUserMagic& out) override {
    TPlayObject* p = Player(who);
    return p && p->MakeUserMagic(nMagicId, out);
  }
  bool GetIntervals(TBaseObject* who, TSpellIntervals& out) override {
    TPlayObject* p = Player(who);
    if (!p) return false;
    // The values are matched by position, so their order must follow the member order of
    // TSpellIntervals.
    out = {p->m_dwWalkIntervalTime,     p->m_dwRunIntervalTime,     p->m_dwHitIntervalTime,
           p->m_dwMagicHitIntervalTime, p->m_dwWalkIntervalTimeold, p->m_dwRunIntervalTimeold,
           p->m_dwHitIntervalTimeold};
    return true;
  }
  // Overwrites all seven intervals together. A caller that wants to change one should start from
  // what GetIntervals gave, or the other six are replaced as well.
  void SetIntervals(TBaseObject* who, const TSpellIntervals& in) override {
    TPlayObject* p = Player(who);
    if (!p) return;
    p->m_dwWalkIntervalTime = in.Walk;
    p->m_dwRunIntervalTime = in.Run;
    p->m_dwHitIntervalTime = in.Hit;
    p->m_dwMagicHitIntervalTime = in.MagicHit;
    p->m_dwWalkIntervalTimeold = in.WalkOld;
    p->m_dwRunIntervalTimeold = in.RunOld;
    p->m_dwHitIntervalTimeold = in.HitOld;
  }

  void SysMsgHint(TBaseObject* who, std::int32_t nId, const std::string& sMsg) override {
    if (TPlayObject* p = Player(who)) p->SysMsgHint(nId, sMsg);
  }
  void SetMakeSlaveCount(TBaseObject* who, std::int32_t nCount) override {
    if (TPlayObject* p = Player(who)) p->m_MakeSlaveCount = nCount;
  }
  std::int32_t FenShenCount(TBaseObject* who) override {
    TPlayObject* p = Player(who);
    return p ? LiveFenShens(*p) : 0;
  }
  TBaseObject* MakeFenShen(TBaseObject* caster, const TFenShenSpec& spec) override {
    TPlayObject* p = Player(caster);
    return p ? MakeClone(*p, spec) : nullptr;
  }

 private:
  // Gives nullptr for a null pointer as well as for a creature that is not a player. Each method
  // tests for it, then does nothing or returns its neutral value: false, 0, -1 or nullptr.
  static TPlayObject* Player(TBaseObject* who) { return dynamic_cast<TPlayObject*>(who); }
  // Copies plain values, so out does not depend on the item afterwards. Without a definition
  // StdMode and Shape read 0, and only boHasStd tells that from a real 0.
  static void Fill(const TUserItem& u, const TItem* std, TReagentItem& out) {
    out.wIndex = u.GetwIndex();
    out.nDura = u.GetDura();
    out.boHasStd = std != nullptr;
    out.StdMode = std ? std->StdMode : 0;
    out.Shape = std ? std->Shape : 0;
    out.sMakeIndex = u.MakeIndexEx();
  }
};

}  // namespace

ISpellPlayerSide& PlayerSpellSide() {
  // One object serves all casters: it has no fields of its own and finds the player anew in each
  // call. It is built on first use and lives until the program ends, so the reference may be kept.
  static TPlaySpellSide side;
  return side;
}

}  // namespace quarn
