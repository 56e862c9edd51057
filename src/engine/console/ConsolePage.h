#pragma once
// The console's main page (the status, the log view and the menu through
// the JSON endpoints), and the script every page of the console starts
// with: where the page's token comes from.
#include <string>

namespace quarn {
const std::string& ConsolePageHtml();
// Defines `tok`, the console's token for this tab: given once in the
// address ("?token=", then dropped from it), kept in the tab's session
// storage (a reload of the page, a page the tab opens), never in a cookie.
// `tokenText(answer)` is what a page says when the console refused its
// token (the server restarted: a new token is needed).
const char* ConsoleTokenScript();
}  // namespace quarn
