#pragma once
// Bindings as data: each page of a form lists, in a static table, which
// value each of its controls shows and stores. A binding's target is a
// skill setting (skill, setting, level), its text parameter, or a field of
// the game settings. The generic routines below load a page's controls
// (from the stores, or from the built-in defaults) and collect what a
// page save writes as one batch.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "admin/form/FormModel.h"
#include "config/GameConfig.h"
#include "magic/skillcfg/SkillCfgManager.h"

namespace quarn {

enum class TBindTarget : std::uint8_t { Skill, SkillPs, Setting };
// How a check box reads its stored value: exactly 1, or the low byte not 0.
enum class TCheckRule : std::uint8_t { IsOne, LowByte };

// Reads and writes one field of the game settings as a 64-bit integer
// (flags as 0/1; a one-byte field keeps its low byte), or a text field as
// its text (get and set are then null). `addr` gives the field within a
// settings object: the settings groups that write it are found from it.
struct TSettingAccess {
  const char* name = nullptr;
  std::int64_t (*get)(const TGameConfig&) = nullptr;
  void (*set)(TGameConfig&, std::int64_t) = nullptr;
  std::string (*getText)(const TGameConfig&) = nullptr;
  void (*setText)(TGameConfig&, const std::string&) = nullptr;
  const void* (*addr)(const TGameConfig&) = nullptr;
};

template <auto Member>
constexpr TSettingAccess SettingField(const char* name) {
  using T = std::remove_cvref_t<decltype(std::declval<TGameConfig&>().*Member)>;
  TSettingAccess a{};
  a.name = name;
  a.addr = [](const TGameConfig& c) -> const void* { return &(c.*Member); };
  if constexpr (std::is_same_v<T, std::string>) {
    a.getText = [](const TGameConfig& c) { return c.*Member; };
    a.setText = [](TGameConfig& c, const std::string& v) { c.*Member = v; };
  } else {
    a.get = [](const TGameConfig& c) -> std::int64_t { return static_cast<std::int64_t>(c.*Member); };
    a.set = [](TGameConfig& c, std::int64_t v) {
      if constexpr (std::is_same_v<T, bool>)
        c.*Member = v != 0;
      else
        c.*Member = static_cast<T>(v);
    };
  }
  return a;
}

struct TBinding {
  const char* control = nullptr;
  TCtlKind kind = TCtlKind::Spin;
  TBindTarget target = TBindTarget::Skill;
  std::uint16_t skill = 0;
  std::uint16_t sc = 0;
  std::int8_t level = 0;
  TSettingAccess field{};
  std::int32_t min = 0, max = 0, step = 1;  // a spin edit's range (min = max: none)
  TCheckRule rule = TCheckRule::IsOne;
  // Radio buttons storing one value share a group; the value is the
  // checked button's number within it (table order).
  const char* group = nullptr;
  bool liveWrite = false;  // written on change: the field is published at once
};

// Fills the page's controls: skill settings from the store (aDefault: the
// built-in defaults), game settings from the current copy. Change events
// run for what really changed.
void LoadBindings(TForm& form, std::span<const TBinding> page, bool aDefault);
// The skill settings of the page's controls as one batch (check boxes 1/0,
// a radio group its checked number, edits their text).
std::vector<TSkillCfgWrite> CollectSkillWrites(const TForm& form, std::span<const TBinding> page);
// The value a control shows for its binding (check 1/0, radio group its
// number, -1 for none).
std::int64_t BoundValue(const TForm& form, std::span<const TBinding> page, const TBinding& b);
const TBinding* FindBinding(std::span<const TBinding> page, std::string_view control);

}  // namespace quarn
