// The fire message's text written straight from its values: the same bytes
// as TMsgMagicFireObj's property walk (head, then the properties in layout
// order), hex-coded as asstring(true) codes them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/AsciiText.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/HexCoding.h"

namespace quarn {
namespace {

// A cast's form is about a hundred bytes; a longer one (long ids or target
// lists) takes the object's path.
constexpr std::size_t kFireFormRoom = 512;
constexpr std::int16_t kFireFormMark = -1;
constexpr std::int16_t kFireClassNo = 12;  // TMsgMagicFireObj's entry in the class table
constexpr std::size_t kFireHeadSize = 8;

class TFireFormWriter {
 public:
  explicit TFireFormWriter(std::uint8_t* out) : m_out(out) {}
  template <class T>
  void Put(T v) {
    std::memcpy(m_out + m_len, &v, sizeof v);
    m_len += sizeof v;
  }
  void PutBytes(std::string_view s) {
    if (s.empty()) return;
    std::memcpy(m_out + m_len, s.data(), s.size());
    m_len += s.size();
  }
  std::size_t Len() const { return m_len; }

 private:
  std::uint8_t* m_out;
  std::size_t m_len = 0;
};

std::string FireTextByObject(const TMagicFireParts& f) {
  std::string target;
  for (std::string_view piece : f.sTargetID) target.append(piece);
  TMsgMagicFireObj fire;
  fire.GetMsgMagicFire(std::string(f.sUserID), f.boOnlyMagicID, f.boHaveDir, f.btDir, f.wMagicId, std::move(target),
                       f.btEffect, f.btEffectType, f.nTargetX, f.nTargetY, f.nDefMode, f.Param1);
  return fire.asstring(true);
}

}  // namespace

std::string MagicFireText(const TMagicFireParts& f) {
  std::size_t targetLen = 0;
  bool ascii = IsAsciiText(f.sUserID);
  for (std::string_view piece : f.sTargetID) {
    targetLen += piece.size();
    ascii = ascii && IsAsciiText(piece);
  }
  // head, the two texts with their counts, three bytes, the magic id, two
  // bytes and four numbers
  const std::size_t body = 4 + f.sUserID.size() + 3 + 4 + 4 + targetLen + 2 + 4 * 4;
  // ASCII is the same in GBK: the bytes go out as they are.
  if (!ascii || kFireHeadSize + body > kFireFormRoom) return FireTextByObject(f);
  std::uint8_t form[kFireFormRoom];
  TFireFormWriter w(form);
  w.Put(kFireFormMark);
  w.Put(static_cast<std::int32_t>(body));
  w.Put(kFireClassNo);
  w.Put(static_cast<std::int32_t>(f.sUserID.size()));
  w.PutBytes(f.sUserID);
  w.Put(static_cast<std::uint8_t>(f.boOnlyMagicID ? 1 : 0));
  w.Put(static_cast<std::uint8_t>(f.boHaveDir ? 1 : 0));
  w.Put(f.btDir);
  w.Put(f.wMagicId);
  w.Put(static_cast<std::int32_t>(targetLen));
  for (std::string_view piece : f.sTargetID) w.PutBytes(piece);
  w.Put(f.btEffect);
  w.Put(f.btEffectType);
  w.Put(f.nTargetX);
  w.Put(f.nTargetY);
  w.Put(f.nDefMode);
  w.Put(f.Param1);
  std::string text(2 * w.Len(), '\0');
  BinToAnsiHex(form, w.Len(), text.data());
  return text;
}

}  // namespace quarn
