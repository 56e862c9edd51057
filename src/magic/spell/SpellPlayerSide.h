#pragma once
// What the spell engine reads and changes of a player-class caster that the
// creature core does not carry: the worn items of slots 6 and 9 and the
// worn page, the bag, the powder choice of the client and the powder kind
// last used, and the learned skills. The player implements it; the start-up
// installs the process's object before the world threads run. Every call
// takes the creature it is about and answers neutrally (empty, false, 0)
// for a creature without that side.
//
// Threads: called on the world thread of the creature's map.
#include <cstdint>
#include <string>

namespace quarn {

class TBaseObject;
struct TUserMagic;

// A worn or bag item as the reagent checks read it.
struct TReagentItem {
  std::int32_t wIndex = 0;
  std::int32_t nDura = 0;
  bool boHasStd = false;  // the definition exists
  std::int32_t StdMode = 0;
  std::int32_t Shape = 0;
  std::string sMakeIndex;  // MakeIndexEx
};

// A player's action intervals in ms (CalcSpeed's) and the ones to restore
// when a slowing curse ends.
struct TSpellIntervals {
  std::uint32_t Walk = 0, Run = 0, Hit = 0, MagicHit = 0;
  std::uint32_t WalkOld = 0, RunOld = 0, HitOld = 0;
};

// What a clone is made of (MagMakeClone).
struct TFenShenSpec {
  std::int32_t nMagIdx = 0;        // m_nfromMagicID
  std::uint8_t btStoneType = 0;    // the magic stone's kind (0: the mirror clone)
  std::int32_t nX = 0, nY = 0;     // its cell on the caster's map
  std::uint64_t nDisappearTime = 0;  // Unix second at which it vanishes
  bool boMirror = false;           // the mirror clone (no damage rate)
  std::int32_t nDamageRate = 0;    // CalcAbils' rate, percent
  bool boCanMove = true;
  std::int32_t nSpellCD = 0;       // ms between two casts
};

class ISpellPlayerSide {
 public:
  virtual ~ISpellPlayerSide() = default;

  // ---- worn items (m_Bodyt) ----------------------------------------------------
  // The item of a worn slot; false when the slot is empty (wIndex 0 or less).
  virtual bool WornItem(TBaseObject* who, std::int32_t nSlot, TReagentItem& out) = 0;
  // TBody.UseAmulet / TBody.UseRing: the slot's durability drops by the
  // points, an item that would reach 0 is used up.
  virtual void BodyUseAmulet(TBaseObject* who, std::int32_t nPoints, std::int32_t nSlot) = 0;
  virtual void BodyUseRing(TBaseObject* who, std::int32_t nPoints, std::int32_t nSlot) = 0;
  // The first slot of the shown worn page whose item's definition has the
  // value for the attribute (TItem.GetItemAddValue); -1 when none.
  virtual std::int32_t WornSlotWithAttr(TBaseObject* who, std::int32_t nAttr, std::int64_t nValue) = 0;

  // ---- the bag (m_bagt) ----------------------------------------------------------
  // TBagt.GetItems(StdMode, Shape, Dura): the first bag item of that kind
  // with at least that durability.
  virtual bool BagFind(TBaseObject* who, std::int32_t StdMode, std::int32_t Shape, std::int32_t nDura,
                       TReagentItem& out) = 0;
  // TBagt.UseAmulet(points, make index); false when the bag refuses (the
  // cross server) or the item is gone.
  virtual bool BagUseAmulet(TBaseObject* who, std::int32_t nPoints, const std::string& sMakeIndex) = 0;

  // ---- the powder choice -------------------------------------------------------
  virtual std::int32_t ClientUseYaofen(TBaseObject* who) = 0;    // m_ClientUseYaofen
  virtual std::int32_t ClientUseYaofenEx(TBaseObject* who) = 0;  // m_ClientUseYaofenEx
  virtual std::int32_t DuShape(TBaseObject* who) = 0;            // m_DuShape
  virtual void SetDuShape(TBaseObject* who, std::int32_t nShape) = 0;

  // ---- learned skills ----------------------------------------------------------
  // The learned skill of a magic id with its definition; false: not learned.
  virtual bool FindUserMagic(TBaseObject* who, std::int32_t nMagicId, TUserMagic& out) = 0;

  // ---- action intervals ----------------------------------------------------------
  // False (nothing read or written) for a creature that is no player object.
  virtual bool GetIntervals(TBaseObject* /*who*/, TSpellIntervals& /*out*/) { return false; }
  virtual void SetIntervals(TBaseObject* /*who*/, const TSpellIntervals& /*in*/) {}

  // A message hint (TPlayObject.SysMsgHint) with its filled text.
  virtual void SysMsgHint(TBaseObject* /*who*/, std::int32_t /*nId*/, const std::string& /*sMsg*/) {}

  // ---- servants and clones ---------------------------------------------------------
  // m_MakeSlaveCount after a successful summon.
  virtual void SetMakeSlaveCount(TBaseObject* /*who*/, std::int32_t /*nCount*/) {}
  // The clones of the caster that still live (m_MyFenshen; vanished ones
  // leave the list here and count no more).
  virtual std::int32_t FenShenCount(TBaseObject* /*who*/) { return 0; }
  // Makes, places and starts a clone of the caster as `spec` says (adds it
  // to the caster's list); nullptr when none could be made.
  virtual TBaseObject* MakeFenShen(TBaseObject* /*caster*/, const TFenShenSpec& /*spec*/) { return nullptr; }
};

// The installed object; nullptr until the start-up installs one.
ISpellPlayerSide* SpellPlayerSide();
void SetSpellPlayerSide(ISpellPlayerSide* side);  // nullptr: none

}  // namespace quarn
