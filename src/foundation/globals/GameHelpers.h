#pragma once
// Small shared game helpers: equipment slots, guild names, job names, the
// colour palette, hexadecimal colours, hero bags and pick-up names, the
// messages a player on the cross server passes on, and the image list file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quarn {

// Whether an item of mode `nStdMode` may be worn in slot `nIndex`. For the
// custom slots 71 to 150, `sCustomEntry` is that slot's entry of the
// settings: decimal modes separated by commas without blanks.
bool CheckUserItems(int nIndex, int nStdMode, std::string_view sCustomEntry = {});

// False when a character has a code below '0' or is one of \ : < | ? > @.
bool CheckGuildName(std::string_view name);

// "战士", "法师", "道士", "刺客" for 0..3; empty otherwise.
std::string GetjobName(int nJob);

// The palette: 256 entries of blue, green, red, 0.
struct TColorEntry {
  std::uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
extern const std::array<TColorEntry, 256> ColorTable;

// The palette entry as red + green*256 + blue*65536.
std::int32_t GetRGB(std::uint8_t index);
// A colour text: 0 when empty; one leading "#" dropped, the rest by HexToInt.
std::int32_t GetRGB(std::string_view colorText);
// Hexadecimal digits from the start of the text, at most eight counting
// (stops at the first other character); 0 for an empty text.
std::int32_t HexToInt(std::string_view text);

// Hero bag size by level: 10 up to level 10, 20 to 20, 30 to 30, 35 to 40,
// 40 above (and for negative levels).
std::int32_t GetHeroLevelBagSize(int nLevel);

// What IsKuafumsg needs of the player.
struct IKuafuMsgPlayer {
  virtual ~IKuafuMsgPlayer() = default;
  virtual bool IsTransparentAndHidden() const = 0;  // m_boTransparent and m_boHideMode
  virtual void ExpireTransparency() = 0;            // transparency timer := 1
};
// Whether a client message of a player on the cross server is passed on.
// Walking and running also end the player's hidden transparency.
bool IsKuafumsg(std::uint16_t wIdent, IKuafuMsgPlayer* player);

// "WilImageList.txt" in the environment folder into g_WilImageList: the line
// count, or -1 (list unchanged) when the file is missing.
std::int32_t LoadWilImage(const std::filesystem::path& envirDir);
// Writes g_WilImageList to that file, one name per line (atomically), and
// first rebuilds the coded copy the clients are given.
bool SaveWilImageList(const std::filesystem::path& envirDir);
// The coded copy of the image list (g_WilImageText): every name followed by
// "|", in the client text coding; empty before the first save.
std::string WilImageText();

// The shared-memory link exists only as empty operations.
inline bool InitMemShared() { return true; }
inline void UnInitMemShared() {}
inline bool SetMemShared(std::string_view, std::string_view) { return false; }

}  // namespace quarn
