// The command handlers: characters, currencies, bans and bag; guilds; data
// reloads and server switches. Each reads its own keys of the request and
// answers through the answer callback (at once, or once its work reports).
#include <algorithm>
#include <charconv>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/console/ConsoleCmd.h"
#include "services/console/ConsoleCmdKit.h"
#include "services/console/ConsoleMask.h"

namespace quarn {

namespace {

constexpr const char* kCmdDone = "操作成功";
constexpr const char* kCmdNotOnline = "玩家不在线";
// Reload kinds of TM_RELOADNPC.
constexpr std::int32_t kReloadNpcFunc = 0, kReloadNpcManage = 1, kReloadNpcAll = 2, kReloadNpcOne = 3,
                       kReloadNpcRobots = 15, kReloadNpcRobotNpc = 18, kReloadNpcLuaFunc = 19,
                       kReloadNpcLuaCond = 20;
constexpr const char* kUpgFolder = "Envir/Market_Upg";
// The largest NPC id (the reload message carries it in 32 signed bits).
constexpr std::uint64_t kCmdMaxNpcId = 0x7FFFFFFF;

// A user id within the game's byte limit (empty passes: the handlers
// decide on it).
bool CmdUserIdFits(const std::string& s) { return GbkLength(s) <= static_cast<std::size_t>(UserIDLen); }
bool CmdGuildFits(const std::string& s) { return GbkLength(s) <= static_cast<std::size_t>(GuildNameLen); }

// Constant time in the length of the expected key.
bool CmdSameKey(const std::string& got, const std::string& want) {
  unsigned diff = got.size() == want.size() ? 0u : 1u;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const unsigned char g = i < got.size() ? static_cast<unsigned char>(got[i]) : 0;
    diff |= static_cast<unsigned>(g ^ static_cast<unsigned char>(want[i]));
  }
  return diff == 0 && !want.empty();
}

bool CmdDigitsOnly(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// "98"'s list: "，" is a comma; commas and blanks separate.
std::vector<std::string> CmdSplitNpcIds(std::string s) {
  const std::string wide = "，";
  for (std::size_t at = s.find(wide); at != std::string::npos; at = s.find(wide, at)) s.replace(at, wide.size(), ",");
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',' || c == ' ' || c == '\t') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

// The platform's request id of the commands that move money.
constexpr const char* kCmdRequestId = "questId";

// What a request id stands for: the same id with other values is refused.
std::string MoneySig(const std::string& command, const std::string& uid, std::int32_t id,
                     std::int32_t amount) {
  return command + "|" + uid + "|" + std::to_string(id) + "|" + std::to_string(amount);
}

// The key of a request in the game database's move ledger: its id alone
// (empty without one). The same id with another signature is refused, as
// the ids kept in memory are, after a restart too.
std::string RequestKey(const std::string& requestId) {
  return requestId.empty() ? std::string() : "con." + requestId;
}

// The answer of a money change of the player: done once the game
// database holds its move (or held its key for the same request before: a
// retry, also after a restart, moves nothing again); refused when the
// currencies refuse it; another request's id is refused; a move that is
// not committed is answered as timed out, and a later try finds its key.
std::string MovedAnswer(TCmdMoved m, const std::string& key, const std::string& refused) {
  switch (m) {
    case TCmdMoved::Done: return CmdState(1);
    case TCmdMoved::Refused: return refused;
    case TCmdMoved::Other:
      OutErrorLog("backend command: request " + key + " moved another request before; refused");
      return CmdOtherRequest();
    case TCmdMoved::NotNow: break;
  }
  return CmdUnconfirmed();
}

void MoveMoneyOnce(IConsoleCmdPlayer& p, TCmdMoney m, const std::string& refused, const TConsoleCmd::TAnswer& reply) {
  const std::string key = m.sKey;
  p.MoveMoney(m, [reply, key, refused](TCmdMoved moved) { reply(MovedAnswer(moved, key, refused)); });
}

}  // namespace

struct TConsoleCmd::THandlers {
  using A = TAnswer;
  static TCmdJson Parse(const std::string& text) { return TCmdJson::parse(text, nullptr, false); }
  static bool Online(TConsoleCmd& c, const std::string& uid) {
    return !uid.empty() && c.m_host.FindPlayer(uid) == TCmdPresence::Online;
  }

  // ---- characters, currencies, bans, bag ----

  // Without a sender (the console) nothing is done and nothing answered.
  static void Purchase(TConsoleCmd&, const std::string&, A& a) { a({}); }

  static void AssistCmd(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string uid = CmdText(j, "rolename");
    const std::int32_t id = CmdInt(j, "itemid"), count = CmdInt(j, "count");
    if (uid.empty() || !CmdUserIdFits(uid) || count <= 0) return a(CmdState(0));
    const std::string sig = MoneySig("assist", uid, id, count);
    if (c.Repeat(CmdText(j, kCmdRequestId), sig, a)) return;
    const TCmdPresence where = c.m_host.FindPlayer(uid);
    // Found but leaving (a ghost): its log-out save would overwrite an
    // offline grant, so nothing is granted.
    if (where == TCmdPresence::Found) return a(CmdState(0));
    const std::string key = RequestKey(CmdText(j, kCmdRequestId));
    if (where != TCmdPresence::Online) {
      c.Assist(uid, id, count, key, key.empty() ? std::string() : sig, std::move(a));
      return;
    }
    TCmdMoney m{key, sig, id, '+', static_cast<std::uint64_t>(count), "扶持"};
    c.OnPlayerLater(
        uid, [m](IConsoleCmdPlayer& p, TConsoleCmd::TAnswer reply) { MoveMoneyOnce(p, m, CmdState(0), reply); },
        std::move(a), CmdState(0), CmdUnconfirmed());
  }

  static void Mute(TConsoleCmd& c, const std::string& text, A& a) {
    OutDebugLog("禁止聊天 (" + MaskConsoleText(text) + ")");
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string uid = CmdText(j, "rolename");
    const std::int32_t channel = CmdInt(j, "channel");
    std::int32_t duration = CmdInt(j, "duration");
    if (uid.empty() || !CmdUserIdFits(uid)) return a(CmdState(0));
    if (duration == 0) duration = -1;
    if (!c.m_host.AddChatBlack(channel, duration, uid, CmdText(j, "note"))) return a(CmdState(0));
    OutDebugLogF("找到用戶ID (%s) 禁言成功。 channel(%d) duration(%d)", uid.c_str(), channel, duration);
    a(CmdState(1));
  }

  static void MuteDisable(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string uid = CmdText(j, "rolename");
    if (!uid.empty()) c.m_host.DelChatBlack(CmdInt(j, "channel"), uid);
    a(CmdState(1));
  }

  static void LoginDisable(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string account = CmdText(j, "account"), uid = CmdText(j, "rolename"), ip = CmdText(j, "ip");
    OutDebugLog("禁止登录 userid(" + uid + ") IP(" + ip + ") 账号(" + account + ")");
    if (!CmdUserIdFits(uid) || GbkLength(account) > static_cast<std::size_t>(AccountLen)) return a(CmdState(0));
    a(CmdState(c.m_host.AddBlack(account, uid, ip, CmdText(j, "note"), CmdInt(j, "time")) ? 1 : 0));
  }

  static void LoginEnable(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    c.m_host.DelBlack(CmdText(j, "account"), CmdText(j, "rolename"), CmdText(j, "ip"));
    a(CmdState(1));
  }

  static void MailNotify(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string list = CmdText(j, "rolename");
    if (list.empty()) {
      c.m_host.SendWorldBroadcast(SM_NEWMAIL);
    } else {
      std::size_t from = 0;
      for (;;) {
        const std::size_t at = list.find('$', from);
        const std::string uid = list.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!uid.empty()) c.m_host.SendDefMessage(uid, SM_NEWMAIL);
        if (at == std::string::npos) break;
        from = at + 1;
      }
    }
    a(CmdState(1));
  }

  static void Money(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::int32_t id = CmdInt(j, "id"), data = CmdInt(j, "data");
    const std::string uid = CmdText(j, "rolename"), command = CmdText(j, "command");
    if (uid.empty() || !CmdUserIdFits(uid)) return a(CmdState(0));
    if ((command == "money_add" || command == "money_dec") &&
        c.Repeat(CmdText(j, kCmdRequestId), MoneySig(command, uid, id, data), a))
      return;
    if (c.m_host.FindPlayer(uid) == TCmdPresence::Online) {
      if (command == "money_query") {
        c.OnPlayer(
            uid,
            [id](IConsoleCmdPlayer& p) {
              TCmdAnswerJson o = CmdAnswer(1);
              o["data"] = p.QueryMoney(id);
              return o.dump();
            },
            std::move(a), CmdState(0));
      } else if (command == "money_add" || command == "money_dec") {
        if (data <= 0) return a(CmdState(0));
        const bool add = command == "money_add";
        TCmdMoney m{RequestKey(CmdText(j, kCmdRequestId)), MoneySig(command, uid, id, data), id, add ? '+' : '-',
                    static_cast<std::uint64_t>(data), add ? "后台增加" : "后台减少"};
        TCmdAnswerJson shortOf = CmdAnswer(0);
        shortOf["msg"] = "数量不足";
        const std::string refused = add ? CmdState(0) : shortOf.dump();
        c.OnPlayerLater(
            uid, [m, refused](IConsoleCmdPlayer& p, TConsoleCmd::TAnswer reply) { MoveMoneyOnce(p, m, refused, reply); },
            std::move(a), CmdState(0), CmdUnconfirmed());
      } else {
        a(CmdState(0));
      }
      return;
    }
    auto offline = [](const char* msg) {
      TCmdAnswerJson o = CmdAnswer(2);
      o["data"] = 0;
      o["msg"] = msg;
      return o.dump();
    };
    if (command != "money_query") return a(offline("玩家不在线!"));
    c.SlotQuery(
        TM_QuerUserMoney, id, uid,
        [offline](bool got, std::int64_t v) {
          if (!got) return offline("请求超时!");
          TCmdAnswerJson o = CmdAnswer(1);
          o["data"] = v;
          return o.dump();
        },
        std::move(a));
  }

  // The item leaves the online player's record as one move of the
  // ledger (keyed by the request id when the platform gives one), answered
  // once the game database holds it; a player without that item is
  // answered as done too, as the deletion of the message queue was.
  static void DelItem(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::int32_t id = CmdInt(j, "id");
    const std::string uid = CmdText(j, "rolename");
    const std::string requestId = CmdText(j, kCmdRequestId);
    if (!Online(c, uid)) return a(CmdStateData(2, kCmdNotOnline));
    const std::string sig = "delitem|" + uid + "|" + std::to_string(id);
    if (c.Repeat(requestId, sig, a)) return;
    const std::string key = RequestKey(requestId);
    c.OnPlayerLater(
        uid,
        [key, sig, id](IConsoleCmdPlayer& p, TConsoleCmd::TAnswer reply) {
          p.DeleteItem(key, sig, std::to_string(id), [reply, key](TCmdMoved m) {
            reply(m == TCmdMoved::Done || m == TCmdMoved::Refused ? CmdStateData(1, kCmdDone)
                                                                  : MovedAnswer(m, key, CmdState(0)));
          });
        },
        std::move(a), CmdStateData(2, kCmdNotOnline), CmdUnconfirmed());
  }

  static void Gongzhonghao(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string uid = CmdText(j, "rolename");
    if (Online(c, uid) && c.m_host.QueueMsg(uid, RM_GETVERIFYCODE, CmdInt(j, "bind"), {}))
      return a(CmdStateData(1, kCmdDone));
    a(CmdStateData(0, kCmdNotOnline));
  }

  static void Kick(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string uid = CmdText(j, "userid");
    // The note goes out in the client's code page: what it cannot hold is lost.
    const std::string note = GbkToUtf8(Utf8ToGbk(CmdText(j, "note")));
    if (!Online(c, uid)) return a(CmdStateData(0, kCmdNotOnline));
    c.OnPlayer(
        uid,
        [note](IConsoleCmdPlayer& p) {
          p.Kick(note);
          return CmdStateData(1, kCmdDone);
        },
        std::move(a), CmdStateData(0, kCmdNotOnline));
  }

  static void KickAllOffLine(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string uid = CmdText(j, "rolename");
    if (!uid.empty()) c.m_host.KickUserAllOffLine(uid);
    a(CmdStateData(1, kCmdDone));
  }

  // playerlv (level) and onlinetime.
  static void LevelOrTime(TConsoleCmd& c, const std::string& text, A& a, bool level) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string uid = CmdText(j, "rolename");
    const char* key = level ? "level" : "onlinetime";
    if (uid.empty() || !CmdUserIdFits(uid)) return a(CmdState(0));
    auto build = [key](std::int64_t v) {
      TCmdAnswerJson o = CmdAnswer(1);
      o["data"] = kCmdDone;
      o[key] = v;
      return o.dump();
    };
    if (Online(c, uid)) {
      c.OnPlayer(
          uid, [build, level](IConsoleCmdPlayer& p) { return build(level ? p.Level() : p.OnlineTime()); }, std::move(a),
          CmdStateData(0, kCmdNotOnline));
      return;
    }
    c.SlotQuery(
        TM_QuerUserLevel, level ? 1 : 2, uid,
        [build](bool got, std::int64_t v) { return got ? build(v) : CmdStateData(0, "请求超时"); }, std::move(a));
  }
  static void PlayerLv(TConsoleCmd& c, const std::string& text, A& a) { LevelOrTime(c, text, a, true); }
  static void OnlineTime(TConsoleCmd& c, const std::string& text, A& a) { LevelOrTime(c, text, a, false); }

  static void BagItems(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string uid = CmdText(j, "rolename");
    const std::int32_t idx = CmdInt(j, "itemIndex");
    if (!Online(c, uid)) return a(CmdStateData(0, kCmdNotOnline));
    c.OnPlayer(
        uid,
        [idx](IConsoleCmdPlayer& p) {
          return p.BagItemCount(idx) > 0 ? CmdStateData(1, kCmdDone) : CmdStateData(-1, "道具不存在");
        },
        std::move(a), CmdStateData(0, kCmdNotOnline));
  }

  static void PlayerTitle(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string uid = CmdText(j, "rolename");
    const std::int32_t idx = CmdInt(j, "itemIndex");
    if (!Online(c, uid)) return a(CmdStateData(0, kCmdNotOnline));
    c.OnPlayer(
        uid,
        [idx](IConsoleCmdPlayer& p) {
          const std::int32_t t = p.CurrTitle();
          return t >= 0 && t == idx ? CmdStateData(1, kCmdDone) : CmdStateData(-1, "称号不存在");
        },
        std::move(a), CmdStateData(0, kCmdNotOnline));
  }

  static void CheckPlayer(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdStateData(0, "离线"));
    const std::string uid = CmdText(j, "userid");
    const bool found = !uid.empty() && c.m_host.FindPlayer(uid) != TCmdPresence::None;
    a(found ? CmdStateData(1, "在线") : CmdStateData(0, "离线"));
  }

  // ---- guilds ----

  static void GuildDissolve(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string name = CmdText(j, "data");
    if (name.empty() || !CmdGuildFits(name)) {
      OutDebugLog("解散行会失败,行会名为空 (" + MaskConsoleText(text) + ")");
      return a(CmdState(0));
    }
    if (!c.m_host.HasGuilds()) {
      OutDebugLog("解散行会失败,行会管理器无效");
      return a(CmdState(0));
    }
    a(CmdState(c.m_host.DelGuild(name) ? 1 : 0));
  }

  static void GuildAnnouncement(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const auto it = j.find("data");
    if (it != j.end() && it->is_null()) return a(CmdState(0));
    const TCmdJson d = CmdObject(j, "data");
    const std::string name = CmdText(d, "gname");
    if (name.empty() || !CmdGuildFits(name)) {
      OutDebugLog("修改行会公告失败,行会名为空 (" + MaskConsoleText(text) + ")");
      return a(CmdState(0));
    }
    if (!c.m_host.HasGuilds()) {
      OutDebugLog("修改行会公告失败,行会管理器无效");
      return a(CmdState(0));
    }
    SetNotice(c, a, false, name, CmdText(d, "content"), false, [name](bool ok) {
      if (ok) OutDebugLog("修改行会[" + name + "]公告成功");
      return CmdState(ok ? 1 : 0);
    });
  }

  // The notice is set on the guild's thread; the answer comes back here.
  static void SetNotice(TConsoleCmd& c, A& a, bool byId, const std::string& guild, const std::string& notice,
                        bool tell, std::function<std::string(bool)> answer) {
    auto shared = std::make_shared<A>(std::move(a));
    c.m_host.SetGuildNotice(byId, guild, notice, tell, [post = c.m_post, shared, answer](bool ok) {
      post([shared, answer, ok] { (*shared)(answer(ok)); });
    });
  }

  static void LeaderAnswer(A a, TCmdLeader r, const std::string& guild, const std::string& leader, bool log) {
    if (r == TCmdLeader::Done && log)
      OutDebugLog("修改行会[" + guild + "]掌门成功, 已任命" + leader + "为新任会长.");
    a(CmdState(r == TCmdLeader::Done ? 1 : 0));
  }

  static void ChangeLeader(TConsoleCmd& c, A& a, bool byId, const std::string& guild, const std::string& leader,
                           bool log) {
    auto shared = std::make_shared<A>(std::move(a));
    c.m_host.ChangeGuildLeader(byId, guild, leader, [post = c.m_post, shared, guild, leader, log](TCmdLeader r) {
      post([shared, r, guild, leader, log] { LeaderAnswer(std::move(*shared), r, guild, leader, log); });
    });
  }

  static void GuildLeaderShift(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const TCmdJson d = CmdObject(j, "data");
    const std::string name = CmdText(d, "gname"), leader = CmdText(d, "leader");
    if (name.empty() || !CmdGuildFits(name)) {
      OutDebugLog("修改行会掌门失败,行会名为空 (" + MaskConsoleText(text) + ")");
      return a(CmdState(0));
    }
    if (leader.empty() || !CmdUserIdFits(leader)) {
      OutDebugLog("修改行会掌门失败,新任会长USERID无效 (" + MaskConsoleText(text) + ")");
      return a(CmdState(0));
    }
    if (!c.m_host.HasGuilds()) {
      OutDebugLog("修改行会掌门失败,行会管理器无效");
      return a(CmdState(0));
    }
    ChangeLeader(c, a, false, name, leader, true);
  }

  static void Dismissguild(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string id = CmdText(j, "data");
    const std::optional<std::string> name = id.empty() ? std::nullopt : c.m_host.GuildNameOfId(id);
    a(CmdState(name && c.m_host.DelGuild(*name) ? 1 : 0));
  }

  static void EditGuildNotice(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string id = CmdText(j, "guildname");
    if (id.empty()) return a(CmdStateData(0, "失败：无此行会[" + id + "]"));
    SetNotice(c, a, true, id, CmdText(j, "sNotice"), true, [id](bool ok) {
      return ok ? CmdStateData(1, "成功：编辑公告行会[" + id + "]") : CmdStateData(0, "失败：无此行会[" + id + "]");
    });
  }

  static void QueryGuild(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::string id = CmdText(j, "guildname");
    const std::optional<std::string> list = id.empty() ? std::nullopt : c.m_host.GuildMembers(id);
    if (!list) return a(CmdStateData(0, "失败：无此行会[" + id + "]"));
    TCmdAnswerJson o = CmdAnswer(1);
    o["guild"] = *list;
    o["data"] = "成功：查询行会[" + id + "]";
    a(o.dump());
  }

  static void ChangeGuildLeader(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const TCmdJson d = CmdObject(j, "data");
    const std::string id = CmdText(d, "gname"), leader = CmdText(d, "leader");
    if (id.empty() || leader.empty() || !CmdUserIdFits(leader)) return a(CmdState(0));
    ChangeLeader(c, a, true, id, leader, false);
  }

  // ---- server control and data reloads ----

  static void AnswerOnly(TConsoleCmd&, const std::string& text, A& a) {
    a(Parse(text).is_object() ? CmdState(1) : CmdState(0));
  }
  static void NoAnswer(TConsoleCmd&, const std::string&, A& a) { a({}); }

  static void ServiceOff(TConsoleCmd& c, const std::string&, A& a) {
    c.m_host.KickOffAll();
    a({});
  }

  static void RefreshKfTime(TConsoleCmd& c, const std::string&, A& a) {
    if (!c.m_host.PostDb(TM_REFRESHKFTIME)) OutErrorLog("refreshkftime: no game database worker");
    a({});
  }

  // One reload by number: an empty text when done, else the reason.
  static std::string Reload(TConsoleCmd& c, int n, std::int64_t npcId) {
    IConsoleCmdHost& h = c.m_host;
    // The data log's text, its outcome word in place of "%s".
    auto table = [&](const char* text) -> std::string {
      const int code = h.ReloadExcle(n);
      std::string line = text;
      if (const std::size_t at = line.find("%s"); at != std::string::npos)
        line.replace(at, 2, code > 0 ? "成功" : "失败");
      OutDataLog(line);
      if (code < 0) return "reload " + std::to_string(n) + " failed (" + std::to_string(code) + ")";
      return {};
    };
    switch (n) {
      case 1: return table("物品表重加载%s!");
      case 2: return table("怪物表重加载%s!");
      case 3: return table("怪物爆率表重加载%s!");
      case 4: return table("Game_Data表重加载%s!");
      case 5: return table("商城配置重加载%s!");
      case 16: return table("重新加载技能数据库%s!");
      case 20: return table("重新加载套装数据库%s!");
      case 25: return table("cfg_weaponlv表重加载%s!");
      case 28: return table("cfg_CustMacRate表重加载%s!");
      case 29: return table("cfg_slavelvupatts表重加载%s!");
      case 30: return table("cfg_magiccustom表重加载%s!");
      case 35: return table("cfg_AntiRobotQuestion表重加载%s!");
      case 99: {
        const int code = h.ReloadExcle(n);
        if (code < 0) return "reload 99 failed (" + std::to_string(code) + ")";
        OutDataLog("重载所有NPC成功！");
        return {};
      }
      case 7:
        h.PostReloadNpc(kReloadNpcFunc, 0, false);
        OutDataLog("QF重新加载成功...");
        return {};
      case 8:
        h.PostReloadNpc(kReloadNpcManage, 0, false);
        OutDataLog("QM重新加载成功...");
        return {};
      case 15:
        h.PostReloadNpc(kReloadNpcRobots, 0, true);
        OutDataLog("重载Robot成功！");
        return {};
      case 17: {
        const int code = h.ReloadExcle(n);
        if (code < 0) return "reload 17: the drop sets failed (" + std::to_string(code) + ")";
        if (!h.ReloadSettings()) return "reload 17: the settings files could not be read";
        OutDataLog("重载!Setup.txt和SkillConfig.conf文件成功!");
        return {};
      }
      case 18: {
        const int code = h.ReloadExcle(n);
        if (h.RobotNpcExists()) {
          h.PostReloadNpc(kReloadNpcRobotNpc, 0, true);
          OutDataLog("重新加载机器人专用脚本完成");
        } else {
          OutDataLog("重新加载机器人专用脚本失败");
        }
        if (code < 0) return "reload 18: the upgrade points failed (" + std::to_string(code) + ")";
        return {};
      }
      case 19:
        h.PostMainLoop(TM_RELOADCASTLE);
        OutDataLog("重新加载科瓦斯配置完成");
        return {};
      case 21:
      case 22: {
        const int code = h.ReloadExcle(n);
        h.PostReloadNpc(n == 21 ? kReloadNpcLuaFunc : kReloadNpcLuaCond, 0, false);
        OutDataLog(n == 21 ? "LuaFuncNPC重新加载成功..." : "LuaCondNPC重新加载成功...");
        if (code < 0) return "reload " + std::to_string(n) + " failed (" + std::to_string(code) + ")";
        return {};
      }
      case 32:
      case 33: h.SetProfiling(n == 32); return {};
      case 34:
        if (!DeletePath(h.ProgramDir(), kUpgFolder)) OutErrorLog("reload 34: some upgrade files were not deleted");
        return {};
      case 37:
        if (!DeletePath(h.ProgramDir(), "lognpcgive", ".txt")) OutErrorLog("reload 37: some NPC-give logs were not deleted");
        return {};
      case 98:
        h.PostReloadNpc(kReloadNpcOne, npcId, false);
        OutDataLog("重载单个NPC成功！");
        return {};
      default: return "no reload of number " + std::to_string(n);
    }
  }

  static void ReloadXls(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const std::int32_t id = CmdInt(j, "id");
    std::string why;
    if (id == 97) {
      const std::string label = CmdText(j, "label"), p1 = CmdText(j, "p1"), p2 = CmdText(j, "p2"),
                        p3 = CmdText(j, "p3");
      OutDataLog("加载脚本调用接口[" + label + "]" + p1 + "-" + p2 + "-" + p3 + "!");
      if (label.empty())
        why = "no label";
      else
        c.m_host.PostReloadScript(label, p1, p2, p3);
    } else if (id == 98) {
      for (const std::string& item : CmdSplitNpcIds(CmdText(j, "npcid"))) {
        if (!CmdDigitsOnly(item)) continue;  // empty and other items are skipped
        std::uint64_t npc = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), npc);
        if (ec != std::errc() || end != item.data() + item.size() || npc > kCmdMaxNpcId) {
          OutErrorLog("reloadxls 98: \"" + item + "\" is no NPC id; skipped");
          continue;
        }
        why = Reload(c, 98, static_cast<std::int64_t>(npc));
      }
    } else if (id == 36) {
      c.m_host.SetLogNpcGive(CmdUnsigned32(j, "p1", 0), CmdUnsigned32(j, "p2", 0xFFFFFFFFu));
    } else {
      why = Reload(c, id, 0);
    }
    if (why.empty()) return a(CmdState(1));
    OutErrorLog("reloadxls: " + why);
    TCmdAnswerJson o = CmdAnswer(0);
    o["msg"] = why;
    a(o.dump());
  }

  static void ReloadCommond(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    if (!CmdSameKey(CmdText(j, "key"), c.m_host.ReloadCommandKey())) return a(CmdState(0));
    c.m_host.PostMainLoop(TM_RELOADCOMMAND);
    a(CmdState(1));
  }

  static void GameFcm(TConsoleCmd& c, const std::string& text, A& a) {
    OutDataLog("GMCmd_gamefcm Cmd" + MaskConsoleText(text));
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const bool on = CmdInt(j, "open") == 1;
    const std::int32_t time = CmdInt(j, "time");
    c.m_host.SetBindPlayHum(on, time);
    if (on)
      OutDataLogF("防沉迷系统开启(%d)", time);
    else
      OutDataLog("防沉迷系统关闭");
    WriteBindHumIni(c.m_host.ProgramDir(), {{"BindPlayHum", on ? "1" : "0"}, {"BindPlayHumTime", std::to_string(time)}});
    a(CmdStateData(1, kCmdDone));
  }

  static void WendrixTile(TConsoleCmd& c, const std::string& text, A& a) {
    const TCmdJson j = Parse(text);
    if (!j.is_object()) return a(CmdState(0));
    const bool on = CmdInt(j, "open") == 1;
    c.m_host.SetOpenWendrixTile(on);
    OutDataLogF("cmd_OpenWendrixTile %d", on ? 1 : 0);
    WriteBindHumIni(c.m_host.ProgramDir(), {{"OpenWendrixTile", on ? "1" : "0"}});
    if (on)
      c.m_host.StartWendrixTitle();
    else
      c.m_host.PostMainLoop(TM_GAMEWENDRIXTILECLOSE);
    a(CmdStateData(1, kCmdDone));
  }

  static void WendrixUpdate(TConsoleCmd& c, const std::string&, A& a) {
    c.m_host.StartWendrixTitle();
    a(CmdStateData(1, kCmdDone));
  }
};

void TConsoleCmd::RegistCmd() {
  using H = THandlers;
  Add("purchase", &H::Purchase);
  Add("rich", &H::Purchase);
  Add("assist", &H::AssistCmd);
  Add("mute", &H::Mute);
  Add("mute_disable", &H::MuteDisable);
  Add("login_disable", &H::LoginDisable);
  Add("login_enable", &H::LoginEnable);
  Add("mail_notify", &H::MailNotify);
  Add("guild_dissolve", &H::GuildDissolve);
  Add("guild_announcement", &H::GuildAnnouncement);
  Add("guild_leader_shift", &H::GuildLeaderShift);
  Add("activity_close", &H::AnswerOnly);
  Add("service_off", &H::ServiceOff);
  Add("admin_on", &H::AnswerOnly);
  Add("admin_off", &H::AnswerOnly);
  Add("anad_on", &H::AnswerOnly);
  Add("anad_off", &H::AnswerOnly);
  Add("money_add", &H::Money);
  Add("money_dec", &H::Money);
  Add("money_query", &H::Money);
  Add("action_onoff", &H::NoAnswer);
  Add("reloadxls", &H::ReloadXls);
  Add("delitem", &H::DelItem);
  Add("gongzhonghao", &H::Gongzhonghao);
  Add("reloadcommond", &H::ReloadCommond);
  Add("refreshkftime", &H::RefreshKfTime);
  Add("openmsgthread", &H::NoAnswer);
  Add("closemsgthread", &H::NoAnswer);
  Add("opendelaymsgthread", &H::NoAnswer);
  Add("closedelaymsgthread", &H::NoAnswer);
  Add("gm_kick", &H::Kick);
  Add("gm_kickalloffline", &H::KickAllOffLine);
  Add("playerlv", &H::PlayerLv);
  Add("onlinetime", &H::OnlineTime);
  Add("bagItems", &H::BagItems);
  Add("playerTitle", &H::PlayerTitle);
  Add("gamefcm", &H::GameFcm);
  Add("wendrixtile", &H::WendrixTile);
  Add("wendrixupdate", &H::WendrixUpdate);
  Add("checkplayer", &H::CheckPlayer);
  Add("guildid_dissolve", &H::Dismissguild);
  Add("editguild", &H::EditGuildNotice);
  Add("queryguild", &H::QueryGuild);
  Add("guildid_leader_shift", &H::ChangeGuildLeader);
}

}  // namespace quarn
