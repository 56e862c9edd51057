#pragma once
// Shared pieces of the magic, custom magic, buff, skill and item side
// table loaders: the cell splitting they use, the gate cool-down texts and
// where the magic records live.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class TMagicRegistry;
class TCustomMagicManager;
struct TSheetTable;

// A key column that must hold a whole decimal integer: throws (naming the
// file, row and column) when it does not, so the load keeps the table in use.
std::int32_t SheetKeyInt(const TSheetTable& t, int col, int row);

// The pieces of a text split at any of `dividers` (empty pieces skipped,
// as GetValidStr3 skips them).
std::vector<std::string> SplitPieces(std::string_view s, std::string_view dividers);
// First field (split at `divider`, leading dividers skipped) and the rest.
std::string FirstField(std::string_view s, std::string& rest, std::string_view divider = "#");
// The magic sheets' "#" fields read by position: the text up to the first
// `divider` (empty when the text starts with it) and the rest after it
// ("#20": "" and "20"), so an empty field keeps the later ones in place.
std::string PlaceField(std::string_view s, std::string& rest, char divider = '#');
// A list split at `divider` with its empty entries kept ("a||b": "a", "",
// "b"); an empty text is no entry.
std::vector<std::string> PlacePieces(std::string_view s, char divider);

// The gate texts: g_sMagicCD (cool-downs, custom form: "id=cd" joined by
// ";", "#1" after a warrior custom magic) and g_sMagicCDGroup.
struct TMagicTexts {
  std::string sMagicCD;
  std::string sMagicCDGroup;
};
TMagicTexts MagicTexts();
// Builds g_sMagicCD from every record in list order whose iSkillCD is not 0
// and whose nSkillType is 0.
std::string BuildMagicCDText(const TMagicRegistry& magics, const TCustomMagicManager& custom);
// Stores the texts, hands them to the gate table and, with `resend`, asks
// every connected gate's worker to send them again (once the start is ready).
void SetMagicTextsAndSend(const std::string* sMagicCD, const std::string* sMagicCDGroup, bool resend);

}  // namespace quarn
