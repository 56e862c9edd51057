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
    if (start > 0 && !FramesLink(page[start - 1])) continue;  // inside a word, not a link
    if (SameTextAscii(page.substr(start, end - start), label)) return true;
  }
  return false;
}

}  // namespace quarn
