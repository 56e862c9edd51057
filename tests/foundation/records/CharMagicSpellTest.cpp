/*
 * Packs a spell record and compares its id field byte for byte with what the short-text field
 * would hold for the same id. The ids run from empty through exactly full to overlong, including
 * characters that fall on the end of the field. A few bytes behind the id then pin the position of
 * the direction and the target.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/records/CharMagicSpell.h"
#include "foundation/records/ShortText.h"

namespace quarn {
namespace {

// The id field as the short-text field writes it: length byte and 50 bytes.
std::string IdFieldByShortText(const std::string& id) {
  TShortText<50> t{};
  t.Set(id);
  std::string out(1, static_cast<char>(t.len));
  out.append(t.data, 50);
  return out;
}

TEST(CharMagicSpell, IdFieldIsTheShortTextFieldForEveryLength) {
  // The room is 50 bytes and a character is not split. After 49 letters a two-byte character has
  // no place and is dropped; after 48 it fills the field, and "gh" is cut.
  const std::string cases[] = {"",
                               "7",
                               "1234567890123456",
                               std::string(49, 'a'),
                               std::string(50, 'b'),
                               std::string(51, 'c'),
                               std::string(80, 'd'),
                               "\xE5\xBC\xA0\xE4\xB8\x89",                        // non-ASCII
                               std::string(49, 'e') + "\xE5\xBC\xA0",            // a character across the room
                               std::string(48, 'f') + "\xE5\xBC\xA0" + "gh"};   // one that just fits
  for (const std::string& id : cases) {
    TCharMagicSpell s;
    s.sUserID = id;
    s.btDir = 6;
    s.nTargetX = -3;
    unsigned char rec[kCharMagicSpellSize];
    // With every byte preset to 0xEE, a byte the packer fails to write stands out against the
    // expected field.
    std::memset(rec, 0xEE, sizeof rec);
    PackCharMagicSpell(s, rec);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec), 51), IdFieldByShortText(id)) << id.size();
    EXPECT_EQ(rec[51], 6);
    // nTargetX is little-endian at 57 to 60, so -3 appears as FD FF FF FF.
    EXPECT_EQ(rec[57], 0xFD);
    EXPECT_EQ(rec[60], 0xFF);
  }
}

}  // namespace
}  // namespace quarn
