// The settings groups of the parameter forms: which Save button writes each
// group, and which groups write a field (from the settings store's keys).
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "admin/paramform/ParamForm.h"
#include "config/ConfigRegistry.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

// Every group in order; a group that two buttons write has a row each.
constexpr TParamGroupRow kParamGroups[] = {
    {nEnvironmentSet, "nEnvironmentSet", "game", "ButtonGeneralSave"},
    {nGameOption_1, "nGameOption_1", "game", "ButtonOptionSave0"},
    {nCoordinateRange, "nCoordinateRange", "game", "ButtonOptionSave"},
    {nPKControl, "nPKControl", "game", "ButtonOptionSave2"},
    {nGameOption_2, "nGameOption_2", "game", "ButtonOptionSave3"},
    {nGameSpeed, "nGameSpeed", "game", "ButtonGameSpeedSave"},
    {nStateControl, "nStateControl", "game", "ButtonCharStatusSave"},
    {nLevelExp, "nLevelExp", "game", "ButtonExpSave"},
    {nCastleParam, "nCastleParam", "game", "ButtonCastleSave"},
    {nChatControl, "nChatControl", "game", "ButtonMsgSave"},
    {nFontColor, "nFontColor", "game", "ButtonMsgColorSave"},
    {nTimeControl, "nTimeControl", "game", "ButtonTimeSave"},
    {nPriceFee, "nPriceFee", "game", "ButtonPriceSave"},
    {nPriceFee, "nPriceFee", "function", "Quarn_Function_GuildSave", true},
    {nHumanDie, "nHumanDie", "game", "ButtonHumanDieSave"},
    {nCombinationSpeedSet, "nCombinationSpeedSet", "actionspeed", "ButtonSave"},
    {nBasic, "nBasic", "function", "ButtonGeneralSave"},
    {nPasswordProtection, "nPasswordProtection", "function", "ButtonPasswordLockSave"},
    {nMarrySet, "nMarrySet", "function", "btnMarray"},
    {nMentoringSystem, "nMentoringSystem", "function", "ButtonMasterSave"},
    {nReLevelSystem, "nReLevelSystem", "function", "ButtonReNewLevelSave"},
    {nSlaveLevelUp, "nSlaveLevelUp", "function", "ButtonMonUpgradeSave"},
    {nMonSay, "nMonSay", nullptr, nullptr},
    {nMagicSkill, "nMagicSkill", nullptr, nullptr},  // the skill settings form saves it
    {nWeaponUp, "nWeaponUp", "function", "ButtonUpgradeWeaponSave"},
    {nStoneControl, "nStoneControl", "function", "ButtonMakeMineSave"},
    {nMakeLuckControl, "nMakeLuckControl", "function", "ButtonWeaponMakeLuckSave"},
    {nMakeLuckControl, "nMakeLuckControl", "function", "Button2"},
    {nLotteryControl, "nLotteryControl", "function", "btnSaveOtherOpt", true},
    {nSpiritMutiny, "nSpiritMutiny", "function", "ButtonSpiritMutinySave"},
    {nClientSet, "nClientSet", "function", "btnSaveClOpt"},
    {nPaiMai, "nPaiMai", "function", "btPaiMaiSave"},
    {nOther, "nOther", "function", "btnSaveOtherOpt"},
    {nOther, "nOther", "function", "Quarn_Function_GuildSave"},
    {nInternetSet, "nInternetSet", "general", "ButtonNetWorkSave"},
    {nGameSet, "nGameSet", "general", "ButtonServerInfoSave"},
    {nDirectorySet, "nDirectorySet", "general", "ButtonShareDirSave"},
    {nSpecialAttributes, "nSpecialAttributes", "itemset", "ButtonItemSetSave"},
    {nMysterySuit, "nMysterySuit", "itemset", "ButtonUnKnowItemSave"},
    {nAddValueControl, "nAddValueControl", "itemset", "ButtonAddValueSave"},
    {nAddValueControl, "nAddValueControl", "itemset", "ButtonNewAddValueSave"},
    {nMonSet, "nMonSet", "monster", "ButtonGeneralSave"},
    {nMonSet, "nMonSet", "game", "btnMonItem"},
    {nSrvValueSet, "nSrvValueSet", "srvvalue", "BitBtn1"},
    {nDummy, "nDummy", "other", "ButtonSave"},
    {nDummy, "nDummy", "function", "btnLightSave"},
    {nSpiritEffects, "nSpiritEffects", nullptr, nullptr},  // a script action saves it
    {nCustomUseItem, "nCustomUseItem", "game", "btnUserItemSave"},
    {nCustomMacValue, "nCustomMacValue", "game", "btnMcSave"},
    {nHero, "nHero", "hero", "ButtonBase1"},
    {nPets, "nPets", "pets", "ButtonBase1"},
    {nHumLevelUpAbil, "nHumLevelUpAbil", "game", "btnHumLevelAbil"},
    {nJiaoBenTrig, "nJiaoBenTrig", "game", "btnJiaoBenTrig"},
    {nMonOption, "nMonOption", "game", "btnMonOption"},
};

// Field offset within the settings object -> the groups of its keys.
using TParamFieldGroups = std::unordered_map<std::ptrdiff_t, std::vector<TConfigType>>;

const TParamFieldGroups& ParamFieldGroups() {
  static const TParamFieldGroups table = [] {
    TParamFieldGroups t;
    auto probe = std::make_unique<TGameConfig>();
    const char* base = reinterpret_cast<const char*>(probe.get());
    for (const TCfgKeyRef& ref : TConfigRegistry::Instance().All()) {
      const char* at = static_cast<const char*>(ref.Field(*probe));
      std::vector<TConfigType>& groups = t[at - base];
      for (std::uint8_t i = 0; i < ref.desc->saveCount; ++i)
        if (std::find(groups.begin(), groups.end(), ref.desc->saves[i].group) == groups.end())
          groups.push_back(ref.desc->saves[i].group);
    }
    return t;
  }();
  return table;
}

}  // namespace

std::span<const TParamGroupRow> ParamGroupTable() { return kParamGroups; }

const char* ParamGroupName(TConfigType g) {
  for (const TParamGroupRow& r : kParamGroups)
    if (r.group == g) return r.groupName;
  return "?";
}

std::vector<TConfigType> SettingGroupsOf(const TSettingAccess& field) {
  if (!field.addr) return {};
  const TParamFieldGroups& t = ParamFieldGroups();
  static const auto probe = std::make_unique<TGameConfig>();
  const std::ptrdiff_t off =
      static_cast<const char*>(field.addr(*probe)) - reinterpret_cast<const char*>(probe.get());
  auto it = t.find(off);
  return it == t.end() ? std::vector<TConfigType>{} : it->second;
}

}  // namespace quarn
