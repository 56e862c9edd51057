#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/TextCoding.h"
#include "foundation/records/ShortText.h"

namespace quarn {
namespace {

// The bytes a text must leave in a room of N: converted to GBK, cut on a
// character boundary, the rest of the room zero (the long way, which every
// text took before plain ASCII was stored without a conversion).
template <std::size_t N>
std::string ExpectedRoom(std::string_view utf8) {
  const std::string gbk(CutGbkBytes(Utf8ToGbk(CutGbk(utf8, N)), N));
  std::string room(1 + N, '\0');
  room[0] = static_cast<char>(gbk.size());
  std::memcpy(room.data() + 1, gbk.data(), gbk.size());
  return room;
}

template <std::size_t N>
std::string RoomBytes(const TShortText<N>& t) {
  return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

// A room full of an earlier, longer text: whatever Set stores must clear it.
template <std::size_t N>
TShortText<N> UsedRoom() {
  TShortText<N> t{};
  t.Set(std::string(N, 'x'));
  return t;
}

TEST(ShortText, SetStoresTheSameBytesForEveryKindOfText) {
  const std::string exact(10, 'a'), longer(14, 'b'), gbkTail = std::string(9, 'c') + "勇";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"short ascii", "Ann"},
      {"ascii filling the room", exact},
      {"ascii past the room, cut", longer},
      {"ascii with a zero byte", std::string("a\0b", 3)},
      {"wide characters", "勇士"},
      {"mixed", "ab勇士cd"},
      {"a wide character that would split at the room's end", gbkTail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TShortText<10> t = UsedRoom<10>();
    t.Set(c.text);
    EXPECT_EQ(RoomBytes(t), ExpectedRoom<10>(c.text));
  }
}

TEST(ShortText, AsciiStoreDeclinesAnyOtherText) {
  TShortText<8> t = UsedRoom<8>();
  const std::string before = RoomBytes(t);
  EXPECT_FALSE(StoreAsciiShortText("a勇", t.len, t.data, 8));
  EXPECT_EQ(RoomBytes(t), before);  // nothing written
  EXPECT_TRUE(StoreAsciiShortText("abcdefghij", t.len, t.data, 8));
  EXPECT_EQ(t.Get(), "abcdefgh");
}

}  // namespace
}  // namespace quarn
