#pragma once
// Small serialisable records of the class table: item attributes, magic
// and money lists, skill and upgrade data. Numbers are the class table's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/wire/MsgObj.h"

namespace quarn {

// 5
class THumanDetailObj : public TMsgObj {
  QUARN_MSG_CLASS(THumanDetailObj, TMsgObj)
  std::string RoleName;
  std::string Userid;
  std::int32_t job = 0;
  std::int32_t level = 0;
  std::string GildName;
  std::int32_t Sex = 0;
  std::int32_t ZSlevel = 0;
};

// 6
class TItemExtAbilObj : public TMsgObj {
  QUARN_MSG_CLASS(TItemExtAbilObj, TMsgObj)
  std::int32_t ID = 0;
  std::string sTitle;  // UTF-16 on the wire
  std::uint8_t nColor = 0;
  TSDList Attrs;
};

// 7: one numbered value of an item.
class TExIntValObj : public TMsgObj {
  QUARN_MSG_CLASS(TExIntValObj, TMsgObj)
  std::int32_t ID = 0;
  std::int32_t Value = 0;
  // "/ID,Value" for every TExIntValObj of the list, in order.
  static std::string ListLog(const TSDList& list);

 protected:
  // Written directly: an item carries a list of these (a save writes
  // hundreds).
  void WriteForm(TMsgBuffer& buf, bool keepPosition) const override;
};

// 8
class TSaveUserMagicObj : public TMsgObj {
  QUARN_MSG_CLASS(TSaveUserMagicObj, TMsgObj)
  std::uint16_t wMagIdx = 0;
  std::uint8_t btLevel = 0;
  std::uint8_t btLevelUp = 0;
  std::int32_t nTranPoint = 0;
  std::uint8_t btKey = 0;
};

// 9
class TitemListObj : public TMsgObj {
  QUARN_MSG_CLASS(TitemListObj, TMsgObj)
  TSDList List;
};

// 10
class TExAbilRecObj : public TMsgObj {
  QUARN_MSG_CLASS(TExAbilRecObj, TMsgObj)
  std::int32_t ID = 0;
  std::uint8_t nColor = 0;
  std::int32_t nID = 0;
  std::int32_t nValue = 0;
  std::uint8_t nType = 0;
  std::uint8_t nPos = 0;
  std::uint8_t nLine = 0;
};

// 11
class TRedPointObj : public TMsgObj {
  QUARN_MSG_CLASS(TRedPointObj, TMsgObj)
  bool RedPoint_PaiMai = false;
};

// 12
class TMsgMagicFireObj : public TMsgObj {
  QUARN_MSG_CLASS(TMsgMagicFireObj, TMsgObj)
  std::string sUserID;
  bool boOnlyMagicID = false;
  bool boHaveDir = false;
  std::uint8_t btDir = 0;
  std::int32_t wMagicId = 0;
  std::string sTargetID;
  std::uint8_t btEffect = 0;
  std::uint8_t btEffectType = 0;
  std::int32_t nTargetX = 0;
  std::int32_t nTargetY = 0;
  std::int32_t nDefMode = 0;
  std::int32_t Param1 = 0;
  void GetMsgMagicFire(std::string userId, bool onlyMagicId, bool haveDir, std::uint8_t dir,
                       std::int32_t magicId, std::string targetId, std::uint8_t effect,
                       std::uint8_t effectType, std::int32_t targetX, std::int32_t targetY,
                       std::int32_t defMode, std::int32_t param1);
};

// The values of a fire message, for MagicFireText. The target list is
// given in up to three pieces written one after the other (a list's head,
// an id, its tail), so that a caller need not join them first.
struct TMagicFireParts {
  std::string_view sUserID;
  bool boOnlyMagicID = false;
  bool boHaveDir = false;
  std::uint8_t btDir = 0;
  std::int32_t wMagicId = 0;
  std::string_view sTargetID[3];
  std::uint8_t btEffect = 0;
  std::uint8_t btEffectType = 0;
  std::int32_t nTargetX = 0;
  std::int32_t nTargetY = 0;
  std::int32_t nDefMode = 0;
  std::int32_t Param1 = 0;
};

// The text TMsgMagicFireObj::asstring(true) gives for these values, byte
// for byte, written straight from them (no object, no property walk, no
// thread buffer): a cast sends one. Texts that are not ASCII, and forms
// longer than a cast's, take the object's own path.
std::string MagicFireText(const TMagicFireParts& f);

// 13
class TOtherParamObj : public TMsgObj {
  QUARN_MSG_CLASS(TOtherParamObj, TMsgObj)
  std::int64_t Param1 = 0;
  std::int64_t Param2 = 0;
  std::int64_t Param3 = 0;
  std::int64_t Param4 = 0;
  std::int64_t Param5 = 0;
  std::int64_t Param6 = 0;
};

// 14: list of TDelaySkill_TargObj in TargetIDList.
class TDelaySkillObj : public TMsgObj {
  QUARN_MSG_CLASS(TDelaySkillObj, TMsgObj)
  std::int32_t SkillID = 0;
  std::int32_t ParentSkillID = 0;
  std::string SenderID;
  TSDList TargetIDList;
  std::int32_t TargetX = 0;
  std::int32_t TargetY = 0;
  std::int32_t Power = 0;
  std::int32_t Range = 0;
  std::int32_t Time = 0;
  std::string MapName;  // the map the fire was cast on
};

// 15
class TDelaySkill_TargObj : public TMsgObj {
  QUARN_MSG_CLASS(TDelaySkill_TargObj, TMsgObj)
  std::string TargetID;
};

// 16
class TUpgradeObj : public TMsgObj {
  QUARN_MSG_CLASS(TUpgradeObj, TMsgObj)
  std::int32_t CanUseUpgPoint = 0;
  std::int32_t MaxUpgPointLevel = 0;
  std::int32_t UsedUpgPoint = 0;
  std::int32_t UpgradeMaxDC = 0;
  std::int32_t UpgradeMaxMC = 0;
  std::int32_t UpgradeMaxSC = 0;
  std::int32_t UpgradeMaxHP = 0;
  std::int32_t UpgradeMaxMP = 0;
  std::int32_t UpgradeMaxAC = 0;
  std::int32_t UpgradeMaxMAC = 0;
  std::int32_t UpgradeFire = 0;
  std::int32_t UpgradeICE = 0;
  std::int32_t UpgradeThun = 0;
  std::int32_t UpgradeWind = 0;
  std::int32_t UpgradeHOLY = 0;
  std::int32_t UpgradeDark = 0;
  std::int32_t UpgradePhan = 0;
  std::int32_t UpgradeMaxDcCnt = 0;
  std::int32_t UpgradeMaxMCCnt = 0;
  std::int32_t UpgradeMaxSCCnt = 0;
  std::int32_t UpgradeMaxHPCnt = 0;
  std::int32_t UpgradeMaxMPCnt = 0;
  std::int32_t UpgradeMaxACCnt = 0;
  std::int32_t UpgradeMaxMACCnt = 0;
  std::int32_t UpgradeAtomCnt = 0;
};

// 17
class TSpeedTime : public TMsgObj {
  QUARN_MSG_CLASS(TSpeedTime, TMsgObj)
  std::int32_t AttackglobalCD = 0;
  std::int32_t MagicglobalCD = 0;
};

// 18
class TMagicAmulelObj : public TMsgObj {
  QUARN_MSG_CLASS(TMagicAmulelObj, TMsgObj)
  std::int32_t MagicID = 0;
  std::int32_t Cnt = 0;
};

// 19: list of TMagicAmulelObj.
class TMagicAmulelList : public TMsgObj {
  QUARN_MSG_CLASS(TMagicAmulelList, TMsgObj)
  TSDList List;
};

// 20
class TMoneyObj : public TMsgObj {
  QUARN_MSG_CLASS(TMoneyObj, TMsgObj)
  std::int32_t MoneyID = 0;
  std::uint64_t Count = 0;
};

// 21: list of TMoneyObj.
class TMoneyList : public TMsgObj {
  QUARN_MSG_CLASS(TMoneyList, TMsgObj)
  TSDList List;
};

// 22
class TSaveMakeIndexObj : public TMsgObj {
  QUARN_MSG_CLASS(TSaveMakeIndexObj, TMsgObj)
  std::uint64_t MakeIndex = 0;
  std::int32_t ServerID = 0;
};

// 23
class TSendsUserItemMakeIndex : public TMsgObj {
  QUARN_MSG_CLASS(TSendsUserItemMakeIndex, TMsgObj)
  std::string sMakeIndex;
};

// 25: list of items.
class TGuildStoragetObj : public TMsgObj {
  QUARN_MSG_CLASS(TGuildStoragetObj, TMsgObj)
  TSDList StorageItems;
};

// 27
class TIntValObj : public TMsgObj {
  QUARN_MSG_CLASS(TIntValObj, TMsgObj)
  std::int32_t Value = 0;
};

}  // namespace quarn
