#pragma once
// Pages and JSON endpoints that the layers above the engine add to the
// local web console (the administrator's forms). Registered before the
// console starts; each runs on the main thread's loop, behind the
// console's host, origin and token checks, and every POST is logged with
// who asked and the outcome.
#include <functional>
#include <string>
#include <vector>

namespace quarn {

struct TConsoleReply {
  int status = 200;
  std::string body;                              // the reply text
  std::string contentType = "application/json";  // or text/html for a page
};

// `body` is the request body (empty for GET), `who` names the asker.
using TConsoleHandler = std::function<TConsoleReply(const std::string& body, const std::string& who)>;

struct TConsoleRoute {
  std::string method;  // "GET" or "POST"
  std::string path;    // "/api/globalset"
  TConsoleHandler handler;
  // A page a browser opens: the token may come in the query ("?token="),
  // as for the console's own page.
  bool page = false;
};

void RegisterConsoleRoute(TConsoleRoute route);
std::vector<TConsoleRoute> ConsoleRoutes();

// A menu entry that opens a page of the console (an administrator's form):
// listed by /api/menu after the main window's commands; the console's page
// opens `page` instead of running a command.
struct TConsoleMenuEntry {
  std::string id;       // "form:skill"
  std::string caption;  // "技能设置"
  std::string menu;     // the menu it sits in ("选项")
  std::string page;     // "/form?form=skill"
};
// An entry with an id already listed replaces it.
void RegisterConsoleMenuEntry(TConsoleMenuEntry entry);
std::vector<TConsoleMenuEntry> ConsoleMenuEntries();

// Voids every form lease held through the console (the forms register
// one voider each). The settings reload of the menu runs it first, so that
// no form saves values read before the reload. Main thread.
void RegisterConsoleLeaseVoider(std::function<void(const std::string& why)> voider);
void VoidConsoleLeases(const std::string& why);

}  // namespace quarn
