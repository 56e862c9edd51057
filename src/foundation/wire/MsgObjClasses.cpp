// Property tables of the foundation's serialisable classes.
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/TestMsgObjs.h"

namespace quarn {

QUARN_MSG_CLASS_IMPL(TTestMsg, 0, QMSG_PROP(TTestMsg, a), QMSG_PROP(TTestMsg, b), QMSG_PROP(TTestMsg, job),
                     QMSG_PROP(TTestMsg, i4), QMSG_PROPW(TTestMsg, w), QMSG_PROP(TTestMsg, arr))
QUARN_MSG_CLASS_IMPL(TTestUserItem, 2, QMSG_PROP(TTestUserItem, wIndex), QMSG_PROP(TTestUserItem, MakeIndex),
                     QMSG_PROP(TTestUserItem, ppage))
QUARN_MSG_CLASS_IMPL(THumanDBExtObj, 4, QMSG_PROP(THumanDBExtObj, BagItems), QMSG_PROP(THumanDBExtObj, StoreItems),
                     QMSG_PROP(THumanDBExtObj, AllUseItems), QMSG_PROP(THumanDBExtObj, MagicList),
                     QMSG_PROP(THumanDBExtObj, UpgradeObj), QMSG_PROP(THumanDBExtObj, HighGold),
                     QMSG_PROP(THumanDBExtObj, sMakeIndexList), QMSG_PROP(THumanDBExtObj, SuckDamageLimit),
                     QMSG_PROP(THumanDBExtObj, Version), QMSG_PROP(THumanDBExtObj, BVal),
                     QMSG_PROP(THumanDBExtObj, JVal), QMSG_PROPW(THumanDBExtObj, AttrJson))
QUARN_MSG_CLASS_IMPL(THumanDetailObj, 5, QMSG_PROP(THumanDetailObj, RoleName), QMSG_PROP(THumanDetailObj, Userid),
                     QMSG_PROP(THumanDetailObj, job), QMSG_PROP(THumanDetailObj, level),
                     QMSG_PROP(THumanDetailObj, GildName), QMSG_PROP(THumanDetailObj, Sex),
                     QMSG_PROP(THumanDetailObj, ZSlevel))
QUARN_MSG_CLASS_IMPL(TItemExtAbilObj, 6, QMSG_PROP(TItemExtAbilObj, ID), QMSG_PROPW(TItemExtAbilObj, sTitle),
                     QMSG_PROP(TItemExtAbilObj, nColor), QMSG_PROP(TItemExtAbilObj, Attrs))
QUARN_MSG_CLASS_IMPL(TExIntValObj, 7, QMSG_PROP(TExIntValObj, ID), QMSG_PROP(TExIntValObj, Value))
QUARN_MSG_CLASS_IMPL(TSaveUserMagicObj, 8, QMSG_PROP(TSaveUserMagicObj, wMagIdx),
                     QMSG_PROP(TSaveUserMagicObj, btLevel), QMSG_PROP(TSaveUserMagicObj, btLevelUp),
                     QMSG_PROP(TSaveUserMagicObj, nTranPoint), QMSG_PROP(TSaveUserMagicObj, btKey))
QUARN_MSG_CLASS_IMPL(TitemListObj, 9, QMSG_PROP(TitemListObj, List))
QUARN_MSG_CLASS_IMPL(TExAbilRecObj, 10, QMSG_PROP(TExAbilRecObj, ID), QMSG_PROP(TExAbilRecObj, nColor),
                     QMSG_PROP(TExAbilRecObj, nID), QMSG_PROP(TExAbilRecObj, nValue),
                     QMSG_PROP(TExAbilRecObj, nType), QMSG_PROP(TExAbilRecObj, nPos),
                     QMSG_PROP(TExAbilRecObj, nLine))
QUARN_MSG_CLASS_IMPL(TRedPointObj, 11, QMSG_PROP(TRedPointObj, RedPoint_PaiMai))
QUARN_MSG_CLASS_IMPL(TMsgMagicFireObj, 12, QMSG_PROP(TMsgMagicFireObj, sUserID),
                     QMSG_PROP(TMsgMagicFireObj, boOnlyMagicID), QMSG_PROP(TMsgMagicFireObj, boHaveDir),
                     QMSG_PROP(TMsgMagicFireObj, btDir), QMSG_PROP(TMsgMagicFireObj, wMagicId),
                     QMSG_PROP(TMsgMagicFireObj, sTargetID), QMSG_PROP(TMsgMagicFireObj, btEffect),
                     QMSG_PROP(TMsgMagicFireObj, btEffectType), QMSG_PROP(TMsgMagicFireObj, nTargetX),
                     QMSG_PROP(TMsgMagicFireObj, nTargetY), QMSG_PROP(TMsgMagicFireObj, nDefMode),
                     QMSG_PROP(TMsgMagicFireObj, Param1))
QUARN_MSG_CLASS_IMPL(TOtherParamObj, 13, QMSG_PROP(TOtherParamObj, Param1), QMSG_PROP(TOtherParamObj, Param2),
                     QMSG_PROP(TOtherParamObj, Param3), QMSG_PROP(TOtherParamObj, Param4),
                     QMSG_PROP(TOtherParamObj, Param5), QMSG_PROP(TOtherParamObj, Param6))
QUARN_MSG_CLASS_IMPL(TDelaySkillObj, 14, QMSG_PROP(TDelaySkillObj, SkillID), QMSG_PROP(TDelaySkillObj, ParentSkillID),
                     QMSG_PROP(TDelaySkillObj, SenderID), QMSG_PROP(TDelaySkillObj, TargetIDList),
                     QMSG_PROP(TDelaySkillObj, TargetX), QMSG_PROP(TDelaySkillObj, TargetY),
                     QMSG_PROP(TDelaySkillObj, Power), QMSG_PROP(TDelaySkillObj, Range),
                     QMSG_PROP(TDelaySkillObj, Time), QMSG_PROP(TDelaySkillObj, MapName))
QUARN_MSG_CLASS_IMPL(TDelaySkill_TargObj, 15, QMSG_PROP(TDelaySkill_TargObj, TargetID))
QUARN_MSG_CLASS_IMPL(TUpgradeObj, 16, QMSG_PROP(TUpgradeObj, CanUseUpgPoint), QMSG_PROP(TUpgradeObj, MaxUpgPointLevel),
                     QMSG_PROP(TUpgradeObj, UsedUpgPoint), QMSG_PROP(TUpgradeObj, UpgradeMaxDC),
                     QMSG_PROP(TUpgradeObj, UpgradeMaxMC), QMSG_PROP(TUpgradeObj, UpgradeMaxSC),
                     QMSG_PROP(TUpgradeObj, UpgradeMaxHP), QMSG_PROP(TUpgradeObj, UpgradeMaxMP),
                     QMSG_PROP(TUpgradeObj, UpgradeMaxAC), QMSG_PROP(TUpgradeObj, UpgradeMaxMAC),
                     QMSG_PROP(TUpgradeObj, UpgradeFire), QMSG_PROP(TUpgradeObj, UpgradeICE),
                     QMSG_PROP(TUpgradeObj, UpgradeThun), QMSG_PROP(TUpgradeObj, UpgradeWind),
                     QMSG_PROP(TUpgradeObj, UpgradeHOLY), QMSG_PROP(TUpgradeObj, UpgradeDark),
                     QMSG_PROP(TUpgradeObj, UpgradePhan), QMSG_PROP(TUpgradeObj, UpgradeMaxDcCnt),
                     QMSG_PROP(TUpgradeObj, UpgradeMaxMCCnt), QMSG_PROP(TUpgradeObj, UpgradeMaxSCCnt),
                     QMSG_PROP(TUpgradeObj, UpgradeMaxHPCnt), QMSG_PROP(TUpgradeObj, UpgradeMaxMPCnt),
                     QMSG_PROP(TUpgradeObj, UpgradeMaxACCnt), QMSG_PROP(TUpgradeObj, UpgradeMaxMACCnt),
                     QMSG_PROP(TUpgradeObj, UpgradeAtomCnt))
QUARN_MSG_CLASS_IMPL(TSpeedTime, 17, QMSG_PROP(TSpeedTime, AttackglobalCD), QMSG_PROP(TSpeedTime, MagicglobalCD))
QUARN_MSG_CLASS_IMPL(TMagicAmulelObj, 18, QMSG_PROP(TMagicAmulelObj, MagicID), QMSG_PROP(TMagicAmulelObj, Cnt))
QUARN_MSG_CLASS_IMPL(TMagicAmulelList, 19, QMSG_PROP(TMagicAmulelList, List))
QUARN_MSG_CLASS_IMPL(TMoneyObj, 20, QMSG_PROP(TMoneyObj, MoneyID), QMSG_PROP(TMoneyObj, Count))
QUARN_MSG_CLASS_IMPL(TMoneyList, 21, QMSG_PROP(TMoneyList, List))
QUARN_MSG_CLASS_IMPL(TSaveMakeIndexObj, 22, QMSG_PROP(TSaveMakeIndexObj, MakeIndex),
                     QMSG_PROP(TSaveMakeIndexObj, ServerID))
QUARN_MSG_CLASS_IMPL(TSendsUserItemMakeIndex, 23, QMSG_PROP(TSendsUserItemMakeIndex, sMakeIndex))
QUARN_MSG_CLASS_IMPL(TGuildStoragetObj, 25, QMSG_PROP(TGuildStoragetObj, StorageItems))
QUARN_MSG_CLASS_IMPL(TPetDBExtObj, 26, QMSG_PROP(TPetDBExtObj, EquipList), QMSG_PROPW(TPetDBExtObj, VarStr))
QUARN_MSG_CLASS_IMPL(TIntValObj, 27, QMSG_PROP(TIntValObj, Value))

void TExIntValObj::WriteForm(TMsgBuffer& buf, bool) const {
  static const int classNo = GetClassInter(StaticClass());
  const std::size_t head = BeginForm(buf);
  PutValue(buf, ID);
  PutValue(buf, Value);
  EndForm(buf, head, classNo);
}

std::string TExIntValObj::ListLog(const TSDList& list) {
  std::string s;
  for (const auto& item : list) {
    const auto* v = dynamic_cast<const TExIntValObj*>(item.get());
    if (!v) continue;
    s += '/';
    s += std::to_string(v->ID);
    s += ',';
    s += std::to_string(v->Value);
  }
  return s;
}

void TMsgMagicFireObj::GetMsgMagicFire(std::string userId, bool onlyMagicId, bool haveDir, std::uint8_t dir,
                                       std::int32_t magicId, std::string targetId, std::uint8_t effect,
                                       std::uint8_t effectType, std::int32_t targetX, std::int32_t targetY,
                                       std::int32_t defMode, std::int32_t param1) {
  sUserID = std::move(userId);
  boOnlyMagicID = onlyMagicId;
  boHaveDir = haveDir;
  btDir = dir;
  wMagicId = magicId;
  sTargetID = std::move(targetId);
  btEffect = effect;
  btEffectType = effectType;
  nTargetX = targetX;
  nTargetY = targetY;
  nDefMode = defMode;
  Param1 = param1;
}

// Called by the class table before its first look-up, so these classes are
// registered in every program that reads forms.
void RegisterFoundationMsgClasses() {
  const TMsgClass& (*all[])() = {
      &TTestMsg::StaticClass,         &TTestUserItem::StaticClass,     &THumanDBExtObj::StaticClass,
      &THumanDetailObj::StaticClass,  &TItemExtAbilObj::StaticClass,   &TExIntValObj::StaticClass,
      &TSaveUserMagicObj::StaticClass, &TitemListObj::StaticClass,     &TExAbilRecObj::StaticClass,
      &TRedPointObj::StaticClass,     &TMsgMagicFireObj::StaticClass,  &TOtherParamObj::StaticClass,
      &TDelaySkillObj::StaticClass,   &TDelaySkill_TargObj::StaticClass, &TUpgradeObj::StaticClass,
      &TSpeedTime::StaticClass,       &TMagicAmulelObj::StaticClass,   &TMagicAmulelList::StaticClass,
      &TMoneyObj::StaticClass,        &TMoneyList::StaticClass,        &TSaveMakeIndexObj::StaticClass,
      &TSendsUserItemMakeIndex::StaticClass, &TGuildStoragetObj::StaticClass, &TPetDBExtObj::StaticClass,
      &TIntValObj::StaticClass};
  for (auto get : all) get();
}

}  // namespace quarn
