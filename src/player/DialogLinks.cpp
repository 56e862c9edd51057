#include "player/DialogLinks.h"

#include "foundation/FileUtil.h"

namespace quarn {

namespace {

// Characters that frame a link in page text: the tag brackets, the
// separators before the label, the page's line mark, quotes, blanks and
// control characters (the lines a message box appends).
constexpr std::string_view kLinkFrame = "<>/|\\\"'= ";

bool FramesLink(char c) {
  return static_cast<unsigned char>(c) < 0x20 || kLinkFrame.find(c) != std::string_view::npos;
}

// An "@" after one of these is inside a word ("a@b") or the second mark of
// an input label ("@@ask"), not the start of a link.
bool JoinsWord(char c) {
  return c == '@' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool PageOffersLabel(std::string_view page, std::string_view label) {
  if (label.empty() || label[0] != '@') return false;
  for (char c : label)
    if (FramesLink(c)) return false;  // no link can hold it
  std::size_t at = 0;
  while ((at = page.find('@', at)) != std::string_view::npos) {
    const std::size_t start = at;
    std::size_t end = start;
    while (end < page.size() && !FramesLink(page[end])) ++end;
    at = end;
    if (start > 0 && JoinsWord(page[start - 1])) continue;
    if (SameTextAscii(page.substr(start, end - start), label)) return true;
  }
  return false;
}

}  // namespace quarn
