#pragma once
// The function settings form "功能设置" (form "function"): the settings of
// the game's optional systems, one guarded page control of pages (one of
// them holds a nested page control without a guard), one Save button per
// page. The shell builds the pages, the Save buttons and the handler
// families several pages share; each page adds its controls from its own
// source file (Build<Page>() below).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "admin/paramform/ParamForm.h"

namespace quarn {

// One element of an array field of the game settings.
template <auto Member, std::size_t I>
constexpr TSettingAccess SettingElement(const char* name) {
  using A = std::remove_cvref_t<decltype(std::declval<TGameConfig&>().*Member)>;
  using T = std::remove_cvref_t<decltype(std::declval<A&>()[0])>;
  static_assert(I < std::extent_v<A>, "no such element");
  TSettingAccess a{};
  a.name = name;
  a.addr = [](const TGameConfig& c) -> const void* { return &(c.*Member)[I]; };
  a.get = [](const TGameConfig& c) -> std::int64_t { return static_cast<std::int64_t>((c.*Member)[I]); };
  a.set = [](TGameConfig& c, std::int64_t v) { (c.*Member)[I] = static_cast<T>(v); };
  return a;
}

class TFunctionConfigForm final : public TParamForm {
 public:
  TFunctionConfigForm();

  // The refining ore's name: at most this many legacy bytes.
  static constexpr std::size_t kBlackStoneBytes = 14;
  // The auction's Save with no job in its filter.
  static const char* const kNoJobText;
  // A pushed variable of the "[n]" form (n 0..800) as stored ("[007]" is
  // "[7]"); empty when the text is no such form.
  static std::string RedVarIdent(std::string_view text);

 private:
  void FormCreate();
  void BuildBasicPage();
  void BuildPasswordPages();  // "密码保护", "结婚系统", "师徒系统"
  void BuildRebirthPage();
  void BuildPetPage();
  void BuildWeaponPage();
  void BuildMiningPage();
  void BuildOilPages();  // "祝福油控制", "强化油控制", "祈祷生效"
  void BuildClientPage();  // "客户端设置" and the durability boxes of "其他设置"
  void BuildShopPage();    // "个人商店"
  void BuildVarListPages();  // "前端变量推送", "个人键值对申明"
  void BuildLightPage();     // "光照系统"
  void BuildGuildPage();     // "行会设置"
  void BuildLotteryPage();   // "彩票控制"
  void BuildOtherPages();    // "其他设置2" (damage chain) and the Save of "其它设置"

  // ---- families shared by the pages ----
  // A colour box: its swatch shows the palette colour of the box's low
  // byte at every change, also while the form fills.
  void ColourSwatch(const char* spin, const char* swatch);
  // A master switch: checked enables the dependants; unchecked unticks the
  // dependent check boxes (their own handlers store false in an open form)
  // and disables every dependant.
  void MasterSwitch(const char* master, std::initializer_list<const char*> dependants);
  // A scroll bar's box shows its position.
  void PositionBox(const char* bar, const char* box);
  // A name edit: a text with a control character is refused (400) and the
  // edit shows its last accepted text. True when accepted.
  bool AcceptName(const char* control);
  void KeepNames(std::initializer_list<const char*> controls);
  // What the controls show (values, ranges, texts), to tell a refill's
  // changes.
  std::string Shown(std::initializer_list<std::span<const TParamControl>> tables) const;

  // ---- page routines ----
  void InitStoneInfo();
  // A stone's choice: selected in an open form, it stores itself true and
  // the other choice false and sets the unit label.
  void StoneRadio(const char* self, const TSettingAccess& selfField, const TSettingAccess& otherField,
                  const char* unitLabel, const char* unit);
  void RefMonAttackMode();
  void RefUpgradeWeapon();
  void UpgradeWeaponDefault();
  void RefMakeMine();
  void MineChainChanged(int bar);
  void MineRangeBox(int bar);
  void StoreMine2(const char* control);
  void MakeMineDefault();
  void RefWeaponMakeLuck();
  void WeaponMakeLuckDefault();

  void PublishRedVars(const char* control);
  void HumCacheVarSave();
  void LightSave();
  void RefWinLottery();
  void LotteryRangeBox(int prize);
  void LotteryChainChanged(int prize);  // -1: the factor
  void WinLotteryDefault();
  void PowerFloor(const char* box, std::int64_t previous);
  void StorePowers(const char* control, std::initializer_list<const char*> boxes);

  std::map<std::string, std::string, std::less<>> m_lastNames;
};

std::unique_ptr<IAdminForm> MakeFunctionConfigForm();

}  // namespace quarn
