#pragma once
// The local web console: the main window's caption, counts, memory line,
// log view and menu commands over HTTP on 127.0.0.1. Commands are run on
// the main thread's loop; the console's own thread only reads copies.
#include <memory>
#include <string>

namespace quarn {

class TFrmMain;
class TMainWindowLoop;

// The console's settings from .\Setup.json, section "Web-Console":
// "WebConsolePort" (0: off) and "TokenFile" (below the program directory).
struct TWebConsoleSettings {
  int nPort = 0;
  std::string sTokenFile = "ConsoleToken.txt";
};
TWebConsoleSettings ReadWebConsoleSettings(const std::string& setupJsonPath);

class TWebConsole {
 public:
  TWebConsole(TFrmMain& frm, TMainWindowLoop& loop);
  ~TWebConsole();
  TWebConsole(const TWebConsole&) = delete;
  TWebConsole& operator=(const TWebConsole&) = delete;

  // Writes a new token to `tokenPath` (0600) and listens on 127.0.0.1:port.
  // False (logged) when either fails.
  bool Start(int port, const std::string& tokenPath);
  void Stop();
  int Port() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m_impl;
};

}  // namespace quarn
