#pragma once
// Settings fields that sit inside a record or an array of the game settings
// (`ClientConf.nAttackMode`, `arrHumDrop[2].nBagQualityDropRate`,
// `arrCustomMacValue[k]`), made into the same accessors that
// SettingField gives for plain members.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "admin/form/FormBinding.h"
#include "config/ConfigRuntime.h"
#include "config/GameConfig.h"

namespace quarn {

template <auto Outer, auto Inner>
struct TMemberRef {
  static decltype(auto) Of(auto& c) { return ((c.*Outer).*Inner); }
};
template <auto Arr, std::size_t I>
struct TElementRef {
  static decltype(auto) Of(auto& c) { return ((c.*Arr)[I]); }
};
template <auto Arr, std::size_t I, auto Inner>
struct TElementMemberRef {
  static decltype(auto) Of(auto& c) { return ((c.*Arr)[I].*Inner); }
};

// The accessors of the field that R::Of reaches.
template <class R>
constexpr TSettingAccess RefSetting(const char* name) {
  using T = std::remove_cvref_t<decltype(R::Of(std::declval<TGameConfig&>()))>;
  TSettingAccess a{};
  a.name = name;
  a.addr = [](const TGameConfig& c) -> const void* { return &R::Of(c); };
  if constexpr (std::is_same_v<T, std::string>) {
    a.getText = [](const TGameConfig& c) { return std::string(R::Of(c)); };
    a.setText = [](TGameConfig& c, const std::string& v) { R::Of(c) = v; };
  } else {
    a.get = [](const TGameConfig& c) -> std::int64_t { return static_cast<std::int64_t>(R::Of(c)); };
    a.set = [](TGameConfig& c, std::int64_t v) {
      if constexpr (std::is_same_v<T, bool>)
        R::Of(c) = v != 0;
      else
        R::Of(c) = static_cast<T>(v);
    };
  }
  return a;
}

template <auto Outer, auto Inner>
constexpr TSettingAccess MemberSetting(const char* name) {
  return RefSetting<TMemberRef<Outer, Inner>>(name);
}
template <auto Arr, std::size_t I>
constexpr TSettingAccess ElementSetting(const char* name) {
  return RefSetting<TElementRef<Arr, I>>(name);
}
template <auto Arr, std::size_t I, auto Inner>
constexpr TSettingAccess ElementMemberSetting(const char* name) {
  return RefSetting<TElementMemberRef<Arr, I, Inner>>(name);
}

// A rate that scripts and commands change while the server runs (kept in
// the settings' runtime): the page shows the value in force, and an edit
// puts its value in force as well as in the stored field.
template <auto Member, auto Live>
constexpr TSettingAccess LiveRateSetting(const char* name) {
  TSettingAccess a = SettingField<Member>(name);
  a.get = [](const TGameConfig& c) -> std::int64_t {
    return static_cast<std::int64_t>((c.Runtime().*Live).load(std::memory_order_relaxed));
  };
  a.set = [](TGameConfig& c, std::int64_t v) {
    c.*Member = static_cast<std::int32_t>(v);
    (c.Runtime().*Live).store(static_cast<std::int32_t>(v), std::memory_order_relaxed);
  };
  return a;
}

}  // namespace quarn
