#pragma once
// TItemExAbil: reads and changes the extended attributes of one item
// instance: titled groups (TItemExtAbilObj) of attribute lines
// (TExAbilRecObj), the blessing group 11, the raw attribute group 10 and
// the custom name. Stateless; the process has one (g_ItemExAbil()).
// Group 0..9 are ordinary groups. Operators are '+', '-' (not below 0)
// and '='; any other character changes nothing.
#include <cstdint>
#include <string>

#include "foundation/records/ItemExAbilRec.h"

namespace quarn {

class TUserItem;
class TItemExtAbilObj;
class TExAbilRecObj;

inline constexpr std::int32_t kExAbilRawGroup = 10;
inline constexpr std::int32_t kExAbilBlessGroup = 11;
inline constexpr std::uint8_t kExAbilGroupColor = 250;
inline constexpr std::uint8_t kExAbilBlessColor = 253;
inline constexpr std::uint8_t kExAbilLineColor = 255;
inline constexpr const char* kExAbilGroupTitle = "[附加属性]:";
inline constexpr const char* kExAbilBlessTitle = "祝福值";

// Applies an operator to a value.
std::int32_t ApplyExAbilOperator(std::int32_t value, char op, std::int32_t operand);

class TItemExAbil {
 public:
  TItemExtAbilObj* GetItemExtAbilByID(TUserItem* item, std::int32_t group) const;
  TExAbilRecObj* GetItemExtAttrAbilByID(TItemExtAbilObj* group, std::int32_t id) const;
  TItemExtAbilObj* ForceItemExtAbilByID(TUserItem& item, std::int32_t group) const;
  TExAbilRecObj* ForceItemExtAttrAbilByID(TItemExtAbilObj& group, std::int32_t id) const;

  std::string GetTitle(TUserItem& item, std::int32_t group) const;
  void ChangeTitle(TUserItem& item, const std::string& sTitle, std::int32_t group) const;
  std::int32_t GetColor(TUserItem& item, std::int32_t group) const;
  void ChangeColor(TUserItem& item, std::int32_t nColor, std::int32_t group) const;
  void ChangeAttr(TUserItem& item, std::int32_t attr, std::int32_t kind, std::int32_t value,
                  std::int32_t group) const;
  void ChangeValue(TUserItem& item, std::int32_t attr, char op, std::int32_t value, std::int32_t group) const;
  bool CheckValue(TUserItem* item, std::int32_t attr, std::int32_t mode, std::int32_t value,
                  std::int32_t group) const;
  bool CheckValueType(TUserItem* item, std::int32_t attr, std::int32_t mode, std::int32_t id,
                      std::int32_t group) const;
  void GetValueID(TUserItem* item, std::int32_t attr, std::int32_t group, std::int32_t& id) const;
  std::int32_t GetValuePos(TUserItem* item, std::int32_t attr, std::int32_t group) const;
  void GetValue(TUserItem* item, std::int32_t attr, std::int32_t group, std::int32_t range, std::int64_t& flat,
                std::int64_t& percent) const;
  void GetValueEx(TUserItem* item, std::int32_t id, std::int32_t group, std::int32_t range, std::int64_t& flat,
                  std::int64_t& percent) const;
  TExAbilRecObj* GetItemExtAttrAbilByAttID(TUserItem& item, std::int32_t id, bool create,
                                           std::int32_t nClass) const;
  void ChangeRawValue(TUserItem& item, char op, std::int32_t id, std::int32_t value, std::int32_t nClass) const;

  TItemExtAbilObj* AccessItemFragment(TUserItem& item) const;
  // The complete blessing group, or null; leaves an empty group 11 behind.
  TItemExtAbilObj* GetItemFragment(TUserItem& item, bool create) const;
  void ChangeFragmentValue(TUserItem& item, char op, std::int32_t index, std::int32_t value) const;

  void ClearExAbil(TUserItem& item) const;
  void ClearExAbil(TUserItem& item, std::int32_t group) const;
  void AddCustomItemName(TUserItem& item, std::int32_t index, const std::string& sName) const;
  void DelCustomItemName(TUserItem& item, std::int32_t index) const;
  std::string GetCustomItemName(const TUserItem& item, std::int32_t index) const;

  // The text form; empty when the item has no groups and no custom name.
  std::string ExAbilToStr(const TUserItem& item) const;
  // Reads a text form into the item. The whole text is checked first: an
  // empty text changes nothing (true); a text that is not a JSON object or
  // holds a malformed element is refused with one log line and changes
  // nothing (false).
  bool SetExAbilFrmStr(TUserItem& item, const std::string& sText) const;
  bool AddExAbilLst(TUserItem& item, const std::string& sText) const { return SetExAbilFrmStr(item, sText); }
  bool GetItemExAbilRec(const TUserItem& item, TItemExAbilRec& rec) const;
};

TItemExAbil& g_ItemExAbil();

}  // namespace quarn
