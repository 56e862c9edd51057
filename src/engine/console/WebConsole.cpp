#include "engine/console/WebConsole.h"

#include <httplib.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <deque>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/console/ConsoleAuth.h"
#include "engine/console/ConsolePage.h"
#include "engine/console/ConsoleRoutes.h"
#include "engine/startup/FrmMain.h"
#include "foundation/Log.h"
#include "foundation/ThreadName.h"
#include "foundation/globals/ProcessFacts.h"
#include "foundation/globals/ProcessGlobals.h"

namespace quarn {

using json = nlohmann::json;

TWebConsoleSettings ReadWebConsoleSettings(const std::string& setupJsonPath) {
  TWebConsoleSettings s;
  std::ifstream in(setupJsonPath, std::ios::binary);
  if (!in) return s;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return s;  // the settings store logs a malformed file
  auto it = j.find("Web-Console");
  if (it == j.end() || !it->is_object()) return s;
  auto port = it->find("WebConsolePort");
  if (port != it->end() && port->is_number_integer()) {
    int p = port->get<int>();
    if (p >= 0 && p <= 65535)
      s.nPort = p;
    else
      OutErrorLog("Setup.json: Web-Console.WebConsolePort out of range, console off");
  }
  auto tf = it->find("TokenFile");
  if (tf != it->end() && tf->is_string() && !tf->get<std::string>().empty()) s.sTokenFile = tf->get<std::string>();
  return s;
}

namespace {

// A form request not taken up by the main thread within this time is
// withdrawn (503, nothing done); one it has begun is always answered.
constexpr std::chrono::seconds kRouteStartWait{30};
constexpr int kRoutePending = 0, kRouteRunning = 1, kRouteWithdrawn = 2;

// The console's request workers: httplib's pool, with named threads.
class TConsoleWorkers final : public httplib::TaskQueue {
 public:
  explicit TConsoleWorkers(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      NoteThreadStart();
      m_threads.emplace_back([this, i] {
        SetCurrentThreadName("console-" + std::to_string(i));
        Work();
      });
    }
  }
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_jobs.push_back(std::move(fn));
    }
    m_cv.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_down = true;
    }
    m_cv.notify_all();
    for (auto& t : m_threads) t.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lk(m_mu);
        m_cv.wait(lk, [this] { return m_down || !m_jobs.empty(); });
        if (m_jobs.empty()) return;  // shut down and drained
        fn = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      fn();
    }
  }
  std::mutex m_mu;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_jobs;
  bool m_down = false;
  std::vector<std::thread> m_threads;
};

// Request workers of the console: a local operator's browser needs few.
constexpr std::size_t kConsoleWorkers = 4;

}  // namespace

struct TWebConsole::TImpl {
  TFrmMain& frm;
  TMainWindowLoop& loop;
  httplib::Server server;
  std::thread thread;
  std::string token;
  std::string tokenPath;  // absolute, for the refusal page and the stop
  int port = 0;
  std::chrono::milliseconds routeStartWait = kRouteStartWait;

  TImpl(TFrmMain& f, TMainWindowLoop& l) : frm(f), loop(l) {}

  static void Refuse(httplib::Response& res, int status, const char* why) {
    res.status = status;
    res.set_content(json{{"ok", false}, {"error", why}}.dump(), "application/json");
  }

  // The refusal a browser gets for a page: where the token is and how to
  // give it.
  void RefusePage(httplib::Response& res) {
    std::string p = HtmlEscape(tokenPath);
    res.status = 401;
    res.set_content(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>token required</title></head><body>"
        "<h3>The console needs its token</h3><p>The server writes a new token at every start to<br><code>" +
            p + "</code><br>(readable by the server's user only). Open<br><code>http://127.0.0.1:" +
            std::to_string(port) +
            "/?token=&lt;the file's text&gt;</code><br>once; this browser then keeps the session until it is "
            "closed or the server restarts.</p></body></html>",
        "text/html; charset=utf-8");
  }

  static std::string HtmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
      switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
      }
    }
    return out;
  }

  // Host, Origin and token; false (answered) when refused. `page`: a page a
  // browser opens, which may carry the token in its query; a valid query
  // token starts the browser's session cookie.
  bool Admit(const httplib::Request& req, httplib::Response& res, bool page) {
    if (!ConsoleHostAllowed(req.get_header_value("Host"), port) ||
        !ConsoleOriginAllowed(req.get_header_value("Origin"), port)) {
      OutErrorLog("web console: refused a request from " + req.remote_addr + " for host '" +
                  req.get_header_value("Host").substr(0, 64) + "'");
      Refuse(res, 403, "forbidden host or origin");
      return false;
    }
    std::string given;
    std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) == 0) given = auth.substr(7);
    if (given.empty()) given = req.get_header_value("X-Console-Token");
    bool fromQuery = false;
    if (given.empty() && page && req.has_param("token")) {
      given = req.get_param_value("token");
      fromQuery = true;
    }
    bool fromCookie = false;
    if (given.empty()) {
      given = ConsoleCookieValue(req.get_header_value("Cookie"), ConsoleCookieName(port));
      fromCookie = !given.empty();
    }
    // A command carried by the cookie alone must come from the console's own
    // page: browsers send Origin with every POST, a page elsewhere on this
    // host sends its own (refused above).
    const bool originMissing = fromCookie && req.method != "GET" && req.get_header_value("Origin").empty();
    if (!ConsoleTokenMatches(given, token) || originMissing) {
      if (req.method == "POST")
        OutErrorLog("web console: refused a command without a valid token from " + req.remote_addr);
      if (page && req.method == "GET")
        RefusePage(res);
      else
        Refuse(res, 401, "token required");
      return false;
    }
    if (fromQuery) res.set_header("Set-Cookie", ConsoleSessionCookie(port, token));
    return true;
  }

  void Routes() {
    server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, true)) return;
      res.set_header("Content-Security-Policy", "default-src 'self' 'unsafe-inline'");
      res.set_content(ConsolePageHtml(), "text/html; charset=utf-8");
    });
    server.Get("/api/status", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      json j{{"caption", frm.Caption()},
             {"stage", StageName(frm.Stage())},
             {"startReady", boStartReady.load()},
             {"exitServer", g_boExitServer.load()},
             {"memoryMB", (GetUsedMemory() + 524'288) / 1'048'576},
             {"pid", static_cast<long>(::getpid())}};
      json worlds = json::array();
      for (const auto& w : frm.WorldStatus())
        worlds.push_back({{"tid", w.nTid}, {"lagMs", w.nLagMs}, {"maps", w.maps}});
      j["worldThreads"] = std::move(worlds);
      // The links and players, as the status timer last saw them.
      const TFrmMain::TLinkStatus ls = frm.LinkStatus();
      if (ls.bKnown)
        j["links"] = {{"gateListening", ls.bGateListening}, {"gateAddr", ls.sGateAddr},
                      {"gates", ls.nGates},  {"databaseServer", ls.bDbUp},
                      {"sessionServer", ls.bSessionUp}, {"peerAddrs", ls.sPeerAddrs},
                      {"online", ls.nOnline}, {"highOnline", ls.nHighOnline}};
      res.set_content(j.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
    });
    server.Get("/api/log", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      std::uint64_t since = 0;
      if (req.has_param("since")) since = std::strtoull(req.get_param_value("since").c_str(), nullptr, 10);
      std::uint64_t next = 0;
      auto lines = frm.LogView(since, next);
      res.set_content(json{{"next", next}, {"lines", lines}}.dump(-1, ' ', false, json::error_handler_t::replace),
                      "application/json");
    });
    server.Get("/api/pages", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      json arr = json::array();
      for (const TConsoleRoute& route : ConsoleRoutes())
        if (route.page && route.method == "GET") arr.push_back(route.path);
      res.set_content(arr.dump(), "application/json");
    });
    server.Get("/api/menu", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      json arr = json::array();
      for (auto& c : MenuCommands()) arr.push_back({{"id", c.id}, {"caption", c.caption}, {"confirm", c.confirm}});
      for (const TConsoleMenuEntry& e : ConsoleMenuEntries())
        arr.push_back({{"id", e.id}, {"caption", e.caption}, {"menu", e.menu}, {"page", e.page}});
      res.set_content(arr.dump(), "application/json");
    });
    // Forms of the layers above: run on the main thread, like commands.
    for (const TConsoleRoute& route : ConsoleRoutes()) {
      auto handler = [this, route](const httplib::Request& req, httplib::Response& res) {
        if (!Admit(req, res, route.page)) return;
        std::string who = ConsoleWho(req.remote_addr, req.remote_port, req.get_header_value("X-Console-User"));
        auto done = std::make_shared<std::promise<TConsoleReply>>();
        auto fut = done->get_future();
        // A form's answer (its lease, its state) is the reply itself: a
        // request either runs and its answer is sent, or is withdrawn
        // before it starts and the asker is told that nothing was done.
        auto turn = std::make_shared<std::atomic<int>>(kRoutePending);
        std::string body = req.body;
        loop.Post([route, body, who, done, turn] {
          int expected = kRoutePending;
          if (!turn->compare_exchange_strong(expected, kRouteRunning)) return;  // withdrawn
          TConsoleReply r;
          try {
            r = route.handler(body, who);
          } catch (const std::exception& e) {
            r = {500, json{{"ok", false}, {"error", e.what()}}.dump()};
          }
          if (route.method == "POST")
            OutDebugLog("[Console] " + who + " " + route.path + ": " + std::to_string(r.status) + " " +
                        r.body.substr(0, 200));
          done->set_value(std::move(r));
        });
        TConsoleReply r;
        int expected = kRoutePending;
        if (fut.wait_for(routeStartWait) != std::future_status::ready &&
            turn->compare_exchange_strong(expected, kRouteWithdrawn)) {
          OutErrorLog("[Console] " + who + " " + route.method + " " + route.path +
                      ": withdrawn, the main thread did not take it up in time");
          r = {503, json{{"ok", false}, {"error", "the main thread is busy: nothing was done, ask again"}}.dump()};
        } else {
          r = fut.get();  // answered, or running on the main thread: its answer comes
        }
        res.status = r.status;
        res.set_content(r.body, r.contentType);
      };
      if (route.method == "POST")
        server.Post(route.path, handler);
      else
        server.Get(route.path, handler);
    }
    server.Post("/api/command", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Admit(req, res, false)) return;
      json body = json::parse(req.body, nullptr, false);
      if (body.is_discarded() || !body.is_object() || !body.contains("command") || !body["command"].is_string()) {
        Refuse(res, 400, "body must be {\"command\": ..., \"confirm\": bool, \"force\": bool}");
        return;
      }
      std::string cmd = body["command"].get<std::string>().substr(0, 64);
      bool confirm = body.value("confirm", false);
      // "force" on stop: the operator ends the close's wait for the saves.
      bool force = body.contains("force") && body["force"].is_boolean() && body["force"].get<bool>();
      std::string who = ConsoleWho(req.remote_addr, req.remote_port, req.get_header_value("X-Console-User"));
      auto done = std::make_shared<std::promise<TCommandResult>>();
      auto fut = done->get_future();
      // The command runs on the main thread; this thread only waits.
      loop.Post([this, cmd, confirm, force, who, done] {
        TCommandResult r;
        try {
          r = frm.RunCommand(cmd, confirm, who, force);
        } catch (const std::exception& e) {
          r = {false, 500, e.what()};
        }
        OutDebugLog("[Console] " + who + " asked '" + cmd + "'" + (confirm ? " (confirmed)" : "") +
                    (force ? " (forced)" : "") + ": " + std::to_string(r.status) + " " + r.message);
        done->set_value(r);
      });
      TCommandResult r;
      if (fut.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        r = fut.get();
      } else {
        r = {true, 202, "queued: the main thread is busy"};
      }
      res.status = r.status;
      res.set_content(json{{"ok", r.ok}, {"message", r.message}}.dump(-1, ' ', false, json::error_handler_t::replace),
                      "application/json");
    });
  }
};

TWebConsole::TWebConsole(TFrmMain& frm, TMainWindowLoop& loop) : m_impl(std::make_unique<TImpl>(frm, loop)) {}

TWebConsole::~TWebConsole() { Stop(); }

bool TWebConsole::Start(int port, const std::string& tokenPath, std::string* why) {
  TImpl& s = *m_impl;
  auto fail = [why](std::string reason) {
    OutErrorLog("web console: " + reason);
    if (why) *why = std::move(reason);
    return false;
  };
  if (port <= 0 || port > 65535) return fail(StrFormat("port %d outside 1-65535", port));
  s.port = port;
  s.Routes();
  s.server.set_payload_max_length(64 * 1024);
  s.server.set_read_timeout(5, 0);
  s.server.set_write_timeout(5, 0);
  // Listen first: the token is written only for a console that listens.
  if (!s.server.bind_to_port("127.0.0.1", port)) {
    const int err = errno;
    return fail(StrFormat("cannot listen on 127.0.0.1:%d (%s)", port, err ? std::strerror(err) : "bind failed"));
  }
  s.token = NewConsoleToken();
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(tokenPath, ec);
  s.tokenPath = ec ? tokenPath : abs.lexically_normal().string();
  if (!WriteConsoleTokenFile(tokenPath, s.token)) {
    s.server.stop();
    s.token.clear();
    return fail("the token file " + s.tokenPath + " cannot be written");
  }
  s.server.new_task_queue = [] { return new TConsoleWorkers(kConsoleWorkers); };
  NoteThreadStart();
  s.thread = std::thread([&s] {
    SetCurrentThreadName("console");
    s.server.listen_after_bind();
  });
  MainOutMessage(StrFormat("web console on http://127.0.0.1:%d/ (token in %s)", port, tokenPath.c_str()));
  return true;
}

void TWebConsole::Stop() {
  if (!m_impl) return;
  TImpl& s = *m_impl;
  if (s.thread.joinable()) {
    s.server.stop();
    s.thread.join();
  }
  // The token dies with the console: its file goes (unless another start
  // has written a token of its own there since).
  if (!s.token.empty()) {
    std::ifstream in(s.tokenPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ec;
    if (text == s.token + "\n") std::filesystem::remove(s.tokenPath, ec);
    s.token.clear();
  }
}

std::string TWebConsole::TokenPath() const { return m_impl->tokenPath; }

void TWebConsole::SetRouteStartWait(std::chrono::milliseconds wait) { m_impl->routeStartWait = wait; }

int TWebConsole::Port() const { return m_impl->port; }

}  // namespace quarn
