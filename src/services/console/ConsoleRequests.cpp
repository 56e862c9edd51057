// The console's requests, served on the main window's thread: the access
// checks, ProcessCommand and the console's own handlers; the others are
// handed to their services through IConsoleWorld.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/ThreadMonitor.h"
#include "services/console/ConsoleCmdKit.h"
#include "services/console/ServerConsole.h"

namespace quarn {

namespace {

using TJson = nlohmann::json;
// Answers keep their keys in the order written ("state" first, "msg" last);
// log copies keep the request's order.
using TOrderedJson = nlohmann::ordered_json;

// The highest msgid let through, itself included: 2134 reaches Handle, 2135 gets an empty answer.
// The bound also keeps the cast to 32 bits in ProcessCommand lossless, so a new request with a
// higher id needs this raised first.
constexpr std::int32_t kConsoleMaxMsgId = 2134;
constexpr std::size_t kConsoleStackRule = 58;
constexpr const char* kConsoleStackFile = "Stack.txt";
// The game database worker's idents of the console's reloads.
constexpr std::int32_t kTmDbReloadClientChannel = 4418;
constexpr std::int32_t kTmReloadConfig = 4417;

// A request's JSON, parsed only when it is nested no deeper than
// kConsoleMaxDepth (discarded otherwise), so that no walk of it recurses
// further.
template <class J>
J ConsoleParse(const std::string& text) {
  // The depth scan is a flat loop, so it can look at any text without using up the stack. Too deep
  // and malformed texts both come back discarded, since the parser is told not to throw; callers
  // have one failure to test for.
  if (ConsoleJsonDepth(text, kConsoleMaxDepth) > kConsoleMaxDepth) return J(J::value_t::discarded);
  return J::parse(text, nullptr, false);
}

// Keys whose values never reach a log (compared without case).
bool ConsoleSecretKey(std::string key) {
  // The cast matters: std::tolower is undefined for a negative char, which a byte of a non-ASCII
  // key can be.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  // Matches anywhere in the lowered key, so "sToken" is caught through "token"; a harmless key
  // that merely contains one of these words is masked as well.
  for (const char* k : {"token", "secret", "password", "passwd", "psw", "pwd", "key", "sign"})
    if (key.find(k) != std::string::npos) return true;
  return false;
}

// Recurses once per nesting level. It relies on the caller having parsed with ConsoleParse, which
// limits that to kConsoleMaxDepth.
void ConsoleMaskJson(TOrderedJson& j) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (ConsoleSecretKey(it.key()) && !it.value().is_structured())
        it.value() = "***";
      else
        ConsoleMaskJson(it.value());
    }
  } else if (j.is_array()) {
    for (TOrderedJson& e : j) ConsoleMaskJson(e);
  }
}

// Constant time in the length of the expected secret.
bool ConsoleSameSecret(const std::string& got, const std::string& want) {
  // A length difference is put into diff at the start, so a longer text that begins with the right
  // secret still fails. Two empty strings compare equal, which is why Serve tests for an empty
  // Secret before it calls this.
  unsigned diff = got.size() == want.size() ? 0u : 1u;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const unsigned char g = i < got.size() ? static_cast<unsigned char>(got[i]) : 0;
    // Differing bits are gathered and never end the loop early, so the time does not show how many
    // leading bytes were right.
    diff |= static_cast<unsigned>(g ^ static_cast<unsigned char>(want[i]));
  }
  return diff == 0;
}

// An id may come as text or as a whole number: 123 and "123" both read as "123". A missing key, a
// fraction, a boolean, null or a nested value reads as empty, which the handlers treat as not
// given.
std::string ConsoleText(const TJson& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

// A whole number in the 64-bit range (the command set's one parser):
// missing reads as 0; a fraction, text that is no number or a value out of
// range refuses the request (TCmdBadValue).
std::int64_t ConsoleInt(const TJson& j, const char* key) {
  return CmdWhole(j, key, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

std::string ConsoleState(int state, const std::string& msg) {
  TOrderedJson o = TOrderedJson::object();
  o["state"] = state;
  o["msg"] = msg;
  return o.dump();
}

// A hand-off whose service is missing: said once, answered empty.
std::string ConsoleAbsent(const char* what) {
  static std::mutex mu;
  static std::set<std::string> said;
  {
    std::lock_guard<std::mutex> g(mu);
    // insert reports false for a name already in the set, so a repeat returns without logging. The
    // set is static: a name is said once per process, not once per console.
    if (!said.insert(what).second) return {};
  }
  OutDebugLog(std::string("[Console] not present, answered empty: ") + what);
  return {};
}

// The "msgid" of a request object; nullopt when it is no whole number.
template <class J>
std::optional<std::int64_t> ConsoleMsgId(const J& j) {
  // A missing msgid counts as 0 and passes the range check in ProcessCommand, while a msgid sent
  // as text, such as "12", gives nullopt and is answered empty.
  const auto it = j.find("msgid");
  if (it == j.end()) return std::int64_t{0};
  if (it->is_number_integer()) return it->template get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

bool ConsoleCommandForOffline(const std::string& sCommand) {
  // These commands skip the online check in CAM_Command. The comparison is exact, case included.
  for (const char* c : {"money_query", "playerlv", "onlinetime", "gm_kickalloffline", "checkplayer", "dismissguild"})
    if (sCommand == c) return true;
  return false;
}

// For {"a":[1,{"b":"}"}]} the depth goes 1, 2, 3 and the brace inside the string is skipped, so
// the result is 3. Going byte by byte is fine in UTF-8, where no byte of a multi-byte character
// equals a quote, backslash or bracket. A stray closing bracket at depth 0 is ignored, lest the
// unsigned depth wrap round.
std::size_t ConsoleJsonDepth(const std::string& text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escape = false;
  for (const char ch : text) {
    if (inString) {
      if (escape)
        escape = false;
      else if (ch == '\\')
        escape = true;
      else if (ch == '"')
        inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '{' || ch == '[') {
      deepest = std::max(deepest, ++depth);
      // Stopping here makes the result at most limit + 1, enough for callers that only ask whether
      // the limit was passed.
      if (deepest > limit) break;
    } else if ((ch == '}' || ch == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::string MaskConsoleText(const std::string& text) {
  TOrderedJson j = ConsoleParse<TOrderedJson>(text);
  // Short answers without a quote, such as "ok", are logged as they are. A text discarded for its
  // depth cannot take that way: it holds at least 33 opening brackets, which is over the 32-byte
  // test.
  if (j.is_discarded()) {
    // Not JSON: only its length goes to the log, lest a value leak.
    return text.find('"') == std::string::npos && text.size() < 32 ? text
                                                                    : "(" + std::to_string(text.size()) + " bytes)";
  }
  // The token look-up carries the token itself in "rolename".
  if (j.is_object() && j.contains("rolename") && ConsoleMsgId(j) == std::optional<std::int64_t>(CAM_GETPLAYTOKEN))
    j["rolename"] = "***";
  ConsoleMaskJson(j);
  return j.dump();
}

// Nested in TServerConsole to reach its private members. Handle picks the case by msgid and
// returns the answer's text; an empty one makes the transport close the connection without sending
// anything. A bad number leaves Handle as TCmdBadValue, which ProcessCommand turns into a state 0
// answer.
struct TServerConsole::TRequests {
  static std::string Handle(TServerConsole& c, std::int32_t msgid, const TJson& req, const std::string& text) {
    IConsoleWorld& w = c.m_world;
    switch (msgid) {
      case CAM_PayNotice:
      case CAM_DiyPayNotice: {
        const bool diy = msgid == CAM_DiyPayNotice;
        OutDataLog(std::string(diy ? "后台DIY充值通知 CAM_DIYPayNotice ，text：" : "后台充值通知 CAM_PayNotice ，text：") +
                   MaskConsoleText(text));
        const std::string role = ConsoleText(req, "roleid");
        if (role.empty()) return {};
        TConsolePlayer p;
        if (diy) OutDataLog("后台DIY充值通知 CAM_DIYPayNotice ，userid：" + role);
        // The notice is passed on only for a player who is found, but the answer is "1" either
        // way; only an empty roleid is answered empty.
        if (w.FindPlayer(role, p)) {
          if (!diy) OutDataLog("后台充值通知，roleid：" + role + "  " + p.sCharName);
          w.PayNotice(diy ? 1090 : 1050, role);
        }
        return "1";
      }
      case CAM_Command: {
        // With "on" missing or 0 the command goes on unchecked. Otherwise rolename must be given,
        // even for the offline commands, and the player must be found unless the command is one of
        // those.
        if (ConsoleInt(req, "on") != 0) {
          const std::string role = ConsoleText(req, "rolename");
          if (role.empty()) return ConsoleState(0, "rolename 无值!");
          TConsolePlayer p;
          if (!ConsoleCommandForOffline(ConsoleText(req, "command")) && !w.FindPlayer(role, p))
            return ConsoleState(0, "不在线");
        }
        // m_later is set only while Serve is running a request. Once the command set accepts the
        // hand-off, m_deferred tells Serve that the reply comes through m_later and that the empty
        // string returned here is no answer. If it declines, the request is answered at once.
        if (c.m_later) {
          if (!w.HandleCommandLater(text, c.m_later)) return ConsoleAbsent("backend command set");
          c.m_deferred = true;
          return {};
        }
        {
          // A direct call, with no connection waiting: only an answer given
          // at once is taken (a later one finds nobody and is dropped).
          auto now = std::make_shared<std::optional<std::string>>();
          // The result is held by a shared pointer because the callback may be kept and called
          // after this function has returned; a reference to a local would dangle by then.
          if (w.HandleCommandLater(text, [now](std::string a) { *now = std::move(a); }) && *now) return **now;
        }
        return ConsoleAbsent("backend command set");
      }
      case CAM_Notice:
        // nullopt means that the service is absent. An answer that is present but empty is still
        // returned as the answer, without the log line.
        if (auto a = w.SystemNotice(text)) return *a;
        return ConsoleAbsent("timed notices");
      case CAM_ReChargeConfig:
        w.ReChargeConfig();
        return "1";
      case CAM_LineCount:
        return std::to_string(w.LineCount());
      case CAM_BindWeChat: {
        OutDataLog("WeChat : text：" + MaskConsoleText(text));
        const std::string uid = ConsoleText(req, "userid"), code = ConsoleText(req, "code"),
                          openid = ConsoleText(req, "openid"), nick = ConsoleText(req, "nickname");
        // The && chain stops at the first empty field, so BindWeChat runs only with all four
        // given; "type" may be empty.
        const bool ok = !uid.empty() && !code.empty() && !openid.empty() && !nick.empty() &&
                        w.BindWeChat(uid, code, openid, nick, ConsoleText(req, "type"));
        return ConsoleState(ok ? 1 : 0, "ok");
      }
      case CAM_KickUser: {
        const std::string uid = ConsoleText(req, "sUserID");
        if (uid.empty()) return ConsoleState(0, "参数异常或为空！");
        w.KickPlayer(uid);
        return ConsoleState(1, "执行成功！");
      }
      case CAM_ReLoadGiftList: {
        // Three outcomes: nullopt for no service, true answered "ok", false answered empty.
        const std::optional<bool> started = w.ReloadGiftList();
        if (!started) return ConsoleAbsent("gift service");
        return *started ? "ok" : "";
      }
      case CAM_SPKickPlayer:
        if (ConsoleText(req, "sUserID").empty()) return ConsoleState(0, "参数异常或为空！");
        return {};
      case CAM_ReloadCLientChannelID:
        w.PostDbThread(kTmDbReloadClientChannel);
        return "ok";
      case CAM_AddAtt: {
        const std::string uid = ConsoleText(req, "userid");
        std::vector<std::pair<std::int64_t, std::int64_t>> att;
        const auto it = req.find("att");
        if (it != req.end() && it->is_array())
          for (const TJson& e : *it)
            if (e.is_object()) att.emplace_back(ConsoleInt(e, "id"), ConsoleInt(e, "value"));
        // Called only after the whole list has been read: a bad number in any entry throws before
        // this, so no part of the list is added. Entries that are not objects are passed over, and
        // a missing id or value counts as 0.
        if (!uid.empty()) w.AddAtt(uid, std::move(att));
        return {};
      }
      case CAM_GETPLAYTOKEN: {
        const std::string token = ConsoleText(req, "rolename");
        if (token.empty()) return ConsoleState(0, "rolename 无值!");
        TConsolePlayer p;
        if (!w.FindPlayerByToken(token, p)) return ConsoleState(0, "不在线");
        TOrderedJson o = TOrderedJson::object();
        o["state"] = 1;
        // The token goes out in clear in the answer itself; the log copy made in Serve masks it
        // because of its key.
        o["sToken"] = p.sToken;
        o["userid"] = p.sUserID;
        o["gameId"] = w.ServerName();
        o["gameUid"] = p.sAccount;
        o["msg"] = "成功";
        return o.dump();
      }
      case CAM_RELOADCONFIG:
        // The answer "ok" does not depend on how the reload turns out.
        w.PostDbThread(kTmReloadConfig);
        OutDataLog("ReloadConfig");
        return "ok";
      case CAM_QUERYVAR:
        OutDebugLog("[Console] CAM_QUERYVAR: no variable query service; answered ok");
        return "ok";
      case CAM_GETSTACK: {
        const std::int64_t idx = ConsoleInt(req, "idx");
        // A missing idx reads as 0 and so is answered "NO" too, with no file written.
        if (idx == 0) return "NO";
        WriteStack(c, idx);
        return "ok";
      }
      case CAM_ChrUnLock:
      case CAM_ChangeChr:
      case CAM_GoldLock:
      case CAM_GoldUnLock:
      case CAM_GiveGoldUser:
      case CAM_ChrLock:
      case CAM_CheckSellState:
      case CAM_ChangeAccount:
      case CAM_WENDRIXSELLITEM:
      case CAM_WENDRIXSELLBACKITEM:
      case CAM_WENDRIXBUYITEM:
      case CAM_RETURNITEM:
        // The cases above share one hand-off; Trading gets the msgid to tell them apart, and the
        // raw text.
        if (auto a = w.Trading(msgid, text)) return *a;
        return ConsoleAbsent("platform trading");
      default:
        return {};
    }
  }

  // The thread monitor's entries, the one of the asked thread id marked.
  static void WriteStack(TServerConsole& c, std::int64_t idx) {
    // Thread ids are widened to 64 bits for the comparison, so an idx beyond the 32-bit range
    // marks no entry instead of matching a cut-off one.
    std::string trace;
    for (const TThreadWatchInfo& t : ThreadWatchList())
      trace += StrFormat("%sthread %s tid %u tick %lld stage %d\n", static_cast<std::int64_t>(t.nTid) == idx ? "* " : "  ",
                         t.sName.c_str(), t.nTid, static_cast<long long>(t.nTick), t.nStage);
    if (trace.empty()) trace = "(no watched threads)\n";
    trace += StrFormat("asked thread id %lld: only a thread's own stack can be read here\n", static_cast<long long>(idx));
    const std::string rule(kConsoleStackRule, '=');
    // One file, replaced by each request: repeated requests never fill the disk.
    const std::filesystem::path file = std::filesystem::path(c.m_world.ProgramDir()) / kConsoleStackFile;
    std::string err;
    if (!WriteFileAtomic(file.string(), rule + "\r\n" + trace + rule + "\r\n", 0600, &err))
      OutErrorLog("CAM_GETSTACK: cannot write " + file.string() + ": " + err);
  }
};

// Does not check the secret: Serve does that before calling, and a direct caller must have its own
// grounds to trust the text. Called directly, with m_later unset, a command gets only an answer
// that is given at once.
std::string TServerConsole::ProcessCommand(const std::string& text) {
  OutDebugLog("WebSrv Recv (" + MaskConsoleText(text) + ")");
  const TJson req = ConsoleParse<TJson>(text);
  if (!req.is_object()) return {};
  const std::optional<std::int64_t> id = ConsoleMsgId(req);
  // The range is checked on the 64-bit value before the cast below; cast first, a huge id could
  // wrap round to a valid one.
  if (!id || *id < 0 || *id > kConsoleMaxMsgId) return {};
  try {
    return TRequests::Handle(*this, static_cast<std::int32_t>(*id), req, text);
  } catch (const TCmdBadValue& e) {
    OutDataLog("console request " + std::to_string(*id) + " refused: " + e.what());
    return ConsoleState(0, e.what());
  } catch (const std::exception& e) {
    OutErrorLog("ProcessCommand 函数处理出错 text" + MaskConsoleText(text), e);
    return {};
  }
}

// A returned text is the answer, possibly empty. nullopt with deferred false means close without
// an answer; with deferred true, `later` brings it. m_later and m_deferred belong to the one
// request being served, so calls must not overlap; the transport holds serveMu around this.
std::optional<std::string> TServerConsole::Serve(const std::string& text, const std::string& peer,
                                                 TConsoleReply later, bool& deferred) {
  deferred = false;
  if (m_stoping.load()) return std::nullopt;
  // Nothing of the request but its length and peer is looked at or logged
  // before its secret has been checked.
  const char* refused = nullptr;
  const TJson req = ConsoleParse<TJson>(text);
  if (!req.is_object()) {
    // The parse gives the same discarded value for both causes, so the depth is scanned again just
    // to name the right one.
    refused = ConsoleJsonDepth(text, kConsoleMaxDepth) > kConsoleMaxDepth ? "nested too deep" : "not a JSON object";
  } else {
    const auto it = req.find("secret");
    const std::string got = it != req.end() && it->is_string() ? it->get<std::string>() : std::string();
    if (Secret.empty() || !ConsoleSameSecret(got, Secret)) refused = "secret missing or wrong";
  }
  if (refused) {
    NoteRefused(text.size(), peer, refused);
    return std::nullopt;
  }
  OutDataLog(StrFormat("后台请求，消息：%s %s", peer.c_str(), MaskConsoleText(text).c_str()));
  const std::optional<std::int64_t> id = ConsoleMsgId(req);
  // Once the stop has begun, only the line count goes unanswered; other requests are still served
  // until m_stoping is set.
  if (m_stopBegin.load() && id && *id == CAM_LineCount) return std::nullopt;
  // The wrapper owns `later` and logs a masked copy of the late answer, as is done below for an
  // immediate one. `later` is moved out when called, so the wrapper is good for one answer.
  m_later = [later = std::move(later)](std::string answer) {
    OutDataLog("后台请求，消息：" + MaskConsoleText(answer));
    later(std::move(answer));
  };
  m_deferred = false;
  std::string answer;
  try {
    answer = ProcessCommand(text);
  } catch (...) {
    // Cleared on a throw too; left set, a later direct ProcessCommand call would send its answer
    // to this request's connection.
    m_later = nullptr;
    throw;
  }
  m_later = nullptr;
  // Read only after ProcessCommand, as Handle sets it on a hand-off.
  deferred = m_deferred;
  if (deferred) return std::nullopt;
  OutDataLog("后台请求，消息：" + MaskConsoleText(answer));
  return answer;
}

}  // namespace quarn
