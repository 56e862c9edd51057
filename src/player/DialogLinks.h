#pragma once
// The labels a dialog page offers: a label a client asks for runs only when
// the page (or button) the player was shown holds it as a whole link.
#include <string_view>

namespace quarn {

// True when `page` holds `label` as a whole link, letters compared without
// regard to case. A link starts with an "@" that does not continue a word
// ("<返回/@main>", "<Go|@go>", "link=@go", a button text on its own line)
// and runs up to the next character that frames links (tag brackets,
// "/", "|", "\", "=", quotes, blanks, control characters): "@give1" is not
// a link of a page that offers "@give10".
bool PageOffersLabel(std::string_view page, std::string_view label);

}  // namespace quarn
