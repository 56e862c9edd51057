#pragma once
// The console's one static page: it renders the status, the log view and
// the menu through the JSON endpoints.
namespace quarn {
const char* ConsolePageHtml();
}  // namespace quarn
