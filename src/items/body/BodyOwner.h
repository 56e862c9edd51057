#pragma once
// What the body of worn equipment needs of its owner (a player or a hero):
// the creature itself, its system values, the client messages, the looks,
// the ability recalculation and the script labels. The player layer
// implements it; tests pass doubles. The owner's fields that only the
// equipment sets (powers, set marks, temporary show shapes) are grouped in
// TBodyPowers, which the owner keeps and the body fills.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/AddAbility.h"

namespace quarn {

class TBaseObject;
class TUserItem;

// The owner's fields of the equipment powers and looks.
struct TBodyPowers {
  // Powers of rings, necklaces and other jewellery (reset by every pass).
  bool m_boHpMp = false, m_boFastTrain = false, m_boProbeNecklace = false, m_boTeleport = false;
  bool m_boAngryRing = false, m_boMuscleRing = false, m_boSupermanItem = false, m_boExpItem = false;
  bool m_boNoDropItem = false, m_boNoDropUseItem = false;
  // Item sets.
  bool m_boRecallSuite = false, m_bospirit = false, m_boSmashSet = false, m_boHwanDevilSet = false;
  bool m_boPuritySet = false, m_boFiveStringSet = false, m_boMundaneSet = false, m_boNokChiSet = false;
  bool m_boTaoBuSet = false;
  std::int32_t m_nMoXieSuite = 0;
  bool m_boHatShowName = false;
  std::uint8_t m_btDressEffType = 0;
  // HP/MP regeneration item.
  std::int32_t m_nHpMpTime = 0;
  Tick m_HpMpTick = 0;
  std::int32_t m_nBaseIncHp = 0, m_nBaseIncMp = 0;
  // The working block that definition attributes also write (m_TemAbil).
  TAddAbility m_TemAbil{};

  // Temporary show shapes: 0 dress, 1 weapon, 2 dress effect, 3 weapon
  // effect, 4 shield, 5 shield effect, 6 and 7 two more parts of the
  // figure (SETFEATURE). A shape below 0 waits for the run to end it.
  static constexpr std::size_t kShowShapeCount = 8;
  std::array<std::int32_t, kShowShapeCount> m_nShowShape{};
  std::array<std::int64_t, kShowShapeCount> m_nShowTick{};
  std::array<std::int32_t, kShowShapeCount> m_nShowFirst{};  // the mode
  // What a dress shape hides while it lasts (hat, hair, the "DP" part).
  bool m_boDressHideHat = false, m_boDressHideHair = false, m_boDressHideDP = false;
  bool m_boOpenDressTempEff = false, m_boOpenWeaponTempEff = false;
  // The temporary effects replace the looks of every dress / weapon shown.
  bool m_boClothEffectAll = false, m_boWeaponEffectAll = false;
  // make-index text -> effect number
  std::map<std::string, std::int32_t> m_ChangeDressEffect, m_ChangeWeaponEffect;
  std::int32_t m_LastCandleDura = 0;
  std::string m_sExpiredItemName;
};

class IBodyOwner {
 public:
  virtual ~IBodyOwner() = default;
  // The creature that wears the body (never null while the body lives).
  virtual TBaseObject* OwnerObject() = 0;
  // The owner is still a live object of the world.
  virtual bool BodyOwnerValid() = 0;
  virtual TBodyPowers& BodyPowers() = 0;
  // Numbered system values (m_SysVal).
  virtual std::int64_t BodySysVal(std::int32_t nIdx) const = 0;

  // ---- client messages ----
  virtual void SendUpdateItem(const TUserItem& item) = 0;  // SM_UPDATEITEM
  virtual void SendDelItems(const TUserItem& item, std::int32_t nType, bool avExeNpc, std::int32_t reflash) = 0;
  virtual void SendAbility() = 0;
  virtual void FeatureChanged(std::int32_t nKind, std::int64_t nValue) = 0;
  virtual void SysMsg(const std::string& sMsg, std::int32_t color, std::int32_t type) = 0;
  // A message with a text and a background colour (suit prompts).
  virtual void SysMsgColor(const std::string& sMsg, std::int32_t fColor, std::int32_t bColor) = 0;
  // Message hint n of the hint table to the owner's client.
  virtual void SysMsgHint(std::int32_t nId) = 0;

  // ---- abilities and looks ----
  virtual void RecalcAbilitys() = 0;  // the owner's whole recalculation
  virtual void SetRecal() = 0;        // m_boRecal: recalculate on the next turn
  virtual void RefShowName() = 0;
  // The owner's per-item feature change of a make-index text; false when none.
  virtual bool GetPlayerItemFearture(const std::string& /*sMakeIndex*/, std::int32_t& /*nShape*/) { return false; }
  // The owner's marriage ring sits in this slot (TMarrayMgr.CheckRingL).
  virtual bool CheckRingL(std::int32_t /*nSlot*/) { return false; }
  // Reports a luck attempt (raises "_use_chrism_").
  virtual void DiyMsgWeaptonLuck(std::int32_t /*StdMode*/, std::int32_t /*nIdx*/, std::int32_t /*oldLuck*/,
                                 std::int32_t /*newLuck*/, bool /*changed*/) {}

  // ---- scripts ----
  virtual std::string GetValueOfName(const std::string& sVar) = 0;
  virtual void SetValueOfName(const std::string& sVar, const std::string& sValue) = 0;
  virtual void FuncNpcCall(const std::string& sLabel, const std::vector<std::string>& args) = 0;
  // True when the script asked to stop the action.
  virtual bool FuncNpcCallByStop(const std::string& sLabel, const std::vector<std::string>& args) = 0;
  // Runs a label for the hero's master (a hero's expired items).
  virtual void MasterFuncNpcCall(const std::string& /*sLabel*/) {}
  // Runs a label with one item as its object argument ("@refinesucceed").
  virtual void FuncNpcCallItem(const std::string& sLabel, const TUserItem& /*item*/) { FuncNpcCall(sLabel, {}); }
};

}  // namespace quarn
