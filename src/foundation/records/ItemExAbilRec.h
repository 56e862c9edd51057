#pragma once
// The flat record of one item instance's extended attributes
// (TItemExAbilRec): what the item host builds from an item, and what the
// cross server keeps for a visitor's items (g_KuaFuAbil). Texts are UTF-8
// in the process; the 2,756-byte wire form holds them as GBK short texts.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quarn {

struct TExAbilRec {
  std::uint8_t nColor = 0;
  std::int32_t nID = 0;
  std::int32_t nValue = 0;
  std::uint8_t nType = 0;
  std::uint8_t nPos = 0;
  std::uint8_t nLine = 0;
};
struct TExAbilItemRec {
  std::string sTitle;  // at most 100 GBK bytes
  std::uint8_t nColor = 0;
  TExAbilRec Attrs[10];
};
struct TItemExAbilRec {
  std::int32_t nMakeIndex = 0;
  TExAbilItemRec Group[10];
  std::string sGName;      // at most 60 GBK bytes
  std::string sMakeIndex;  // at most 50 GBK bytes
};

// The wire form: little-endian, natural alignment (an attribute 16 bytes,
// a group 264, the record 2,756); texts as a length byte and their GBK
// bytes, cut whole characters.
inline constexpr std::size_t kItemExAbilRecBytes = 2756;
std::string ItemExAbilRecToBytes(const TItemExAbilRec& rec);
// Reads kItemExAbilRecBytes bytes; false (rec untouched) when fewer are
// given. Length bytes past their field are capped at the field.
bool ItemExAbilRecFromBytes(const void* data, std::size_t len, TItemExAbilRec& rec);

// The client's JSON of a record: "abil" (the groups with a title, each
// {"i","t","c","v"}, "v" the attributes with an id as seven integers:
// colour, id, value, type, position, line, slot) and "name".
std::string ItemExAbilRecToJson(const TItemExAbilRec& rec);

}  // namespace quarn
