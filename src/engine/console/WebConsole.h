#pragma once
// The local web console: the main window's caption, counts, memory line,
// log view and menu commands over HTTP on 127.0.0.1. Commands are run on
// the main thread's loop; the console's own thread only reads copies.
#include <chrono>
#include <cstddef>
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

  // Listens on 127.0.0.1:port, then writes a new token to `tokenPath`
  // (0600). False (logged; `why` says what failed) when either fails: no
  // token file is written for a console that does not listen.
  bool Start(int port, const std::string& tokenPath, std::string* why = nullptr);
  // Stops listening and removes the token file (when it still holds this
  // console's token).
  void Stop();
  // The token file's absolute path (after Start).
  std::string TokenPath() const;
  // How long a form request waits for the main thread to take it up before
  // it is withdrawn (tests shorten it; the server keeps its 30 s). Before Start.
  void SetRouteStartWait(std::chrono::milliseconds wait);
  // How long a connection may take to hand over a whole request (tests
  // shorten it; the server keeps its 10 s); a slower one is closed. Before
  // Start.
  void SetRequestDeadline(std::chrono::milliseconds limit);
  // How long a kept-open connection may rest between two requests before
  // it is closed (the server keeps 5 s; tests lengthen it). Before Start.
  void SetKeepAliveRest(std::chrono::seconds rest);

  // Request workers: each serves one connection at a time, a kept-open
  // one for as long as it is open. Browsers open up to six connections to
  // one host, so that a browser's pages (the main page and its forms poll
  // on connections they keep open) never wait for a worker held by another
  // of its own resting connections; two browsers and a script fit too.
  static constexpr std::size_t kRequestWorkers = 16;
  // Connections that wait for their whole request outside the workers, at
  // most (each holds two descriptors meanwhile): at the bound a newcomer
  // takes the place of the idle one, or the stalled one, that has waited
  // longest.
  static constexpr std::size_t kMaxWaitingConnections = 128;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m_impl;
};

}  // namespace quarn
