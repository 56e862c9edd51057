// Guild and castle commands: founding and closing guilds, leaving one's
// guild, reloading a guild, handing the castle to a guild, forcing or
// ending the siege and the treasury. The guild list is searched under its
// own lock; the castle is changed only through its own orders, on the
// castle's thread, and its answers come back to the speaker's thread.
#include <functional>
#include <mutex>

#include "chat/ChatServices.h"
#include "chat/CmdFamilyKit.h"
#include "chat/CommandDispatch.h"
#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/wire/idents/GameEnums.h"
#include "player/PlayObject.h"
#include "social/castle/CastleParts.h"
#include "social/castle/UserCastle.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

constexpr const char* kQdrGoldHelpMsg = "城堡名称 控制符(=、-、+) 金币数(1-100000000)";
constexpr const char* kQdrGoldCastleNotFoundMsg = "城堡〖%s〗未找到！！！";
constexpr const char* kQdrGoldShowMsg = "〖%s〗的金币数为: %d 今天收入: %d";
constexpr const char* kReloadGuildHelpMsg = "行会名称";
constexpr const char* kReloadGuildNotFoundGuildMsg = "未找到行会〖%s〗！！！";
constexpr const char* kReloadGuildSuccessMsg = "行会〖%s〗重加载成功...";
constexpr const char* kReloadGuildFailedMsg = "行会〖%s〗重加载失败！！！";

// The amounts KORVATHWALLGOLD accepts.
constexpr std::int64_t kQdrGoldMinAmount = 0;
constexpr std::int64_t kQdrGoldMaxAmount = 100000000;
// The guild leader's rank; ranks below it may leave with ENDGUILD.
constexpr std::int32_t kGuildLeaderRankLimit = 2;
// Removal kind of a member that leaves.
constexpr std::int32_t kGuildLeaveKind = 1;

struct TGuildCmdSources {
  std::mutex mu;
  std::function<TUserCastle*()> castle;
  std::function<TGuildManager*()> guilds;
};
TGuildCmdSources& GuildCmdSources() {
  static TGuildCmdSources s;
  return s;
}

TUserCastle* CmdCastle() {
  TGuildCmdSources& s = GuildCmdSources();
  std::lock_guard<std::mutex> g(s.mu);
  return s.castle ? s.castle() : Castle();
}

TGuildManager* CmdGuilds() {
  TGuildCmdSources& s = GuildCmdSources();
  std::lock_guard<std::mutex> g(s.mu);
  return s.guilds ? s.guilds() : GuildManager();
}

std::string GuildFill(const char* pattern, const std::string& a) { return StrFormat(pattern, a.c_str()); }

// Runs fn with the castle on its own thread.
void OnCastleThread(TUserCastle* castle, std::function<void(TUserCastle&)> fn) {
  cmdkit::RunOnMapThread(castle->m_MapCastle, [castle, fn = std::move(fn)] {
    if (CmdCastle() == castle) fn(*castle);
  });
}

// The leader's guild fields after founding (the leader's thread).
void AdoptFoundedGuild(TPlayObject& leader) {
  auto* g = dynamic_cast<TGUild*>(leader.m_MyGuild);
  if (!g) return;
  std::int32_t rank = 0;
  leader.m_sGuildRankName = g->GetRankName(leader, rank);
  leader.m_nGuildRankNo = rank;
  leader.m_sGuildName = g->sGuildName;
  leader.m_sGuildID = g->sGuildID;
  leader.RefShowName();
  leader.SendMyGuild(0);
}

// On the leader's thread: the founding.
void FoundGuild(TGuildManager* gm, TPlayObject* leader, const std::string& sGuild, const std::string& sLeader,
                const cmdkit::TSpeakerRef& speaker) {
  if (!ValidCret(leader)) return;
  if (auto* old = dynamic_cast<TGUild*>(leader->m_MyGuild); old && old->DelMember(leader->m_sUserID, kGuildLeaveKind)) {
    // Out of the old guild (which may close now): a founding that fails
    // below leaves him in none, never pointing at the old one.
    GuildSetPlayerGuild(*leader, nullptr);
    CalcGuildBuff(*leader);
    leader->SendMyGuild(1);
    leader->RefShowName();
  }
  if (gm->MemberOfGuild(leader->m_sUserID)) return;
  if (!gm->AddGuild(sGuild, leader)) return;
  cmdkit::Answer(speaker, {{"行会名称: " + sGuild + " 掌门人: " + sLeader, c_Green}});
  AdoptFoundedGuild(*leader);
}

void CmdAddGuild(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& sGuild = c.P(1);
  const std::string& sLeader = c.P(2);
  if (sGuild.empty() || sLeader.empty()) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " 行会名称 掌门人名称", c_Red);
    return;
  }
  IWorldPlayer* w = c.World ? c.World->PlayerByName(sLeader) : nullptr;
  TPlayObject* leader = w && ValidPlayer(w) ? w->AsPlayObject() : nullptr;
  if (!leader) {
    CmdOffline(c, sLeader);
    return;
  }
  TGuildManager* gm = CmdGuilds();
  if (!gm) return;
  // A founding that cannot succeed leaves the leader in his guild.
  if (!CheckGuildName(sGuild) || gm->FindGuildFromName(sGuild)) return;
  const cmdkit::TSpeakerRef speaker = cmdkit::SpeakerOf(c);
  cmdkit::RunOnMapThread(leader->m_PEnvir,
                         [gm, leader, sGuild, sLeader, speaker] { FoundGuild(gm, leader, sGuild, sLeader, speaker); });
}

void CmdDelGuild(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (name.empty()) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " 行会名称", c_Red);
    return;
  }
  TGuildManager* gm = CmdGuilds();
  if (!gm || !gm->DELGUILD(name, false)) c.Say("没找到" + name + "这个行会！！！", c_Red);
}

void CmdEndGuild(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  auto* g = dynamic_cast<TGUild*>(p->m_MyGuild);
  if (!g) {
    c.Say("你都没加入行会！！！", c_Red);
    return;
  }
  if (p->m_nGuildRankNo < kGuildLeaderRankLimit) {
    c.Say("行会掌门人不能这样退出行会！！！", c_Red);
    return;
  }
  if (!g->IsMember(p->m_sUserID)) return;
  // The client's leaving: the guild's scripts may keep the member; one who
  // left loses the guild's buffs, starts the wait before joining again and
  // his client is told.
  ClientQuitGuild(*p);
  if (p->m_MyGuild == nullptr) c.Say("你已经退出行会。", c_Green);
}

void CmdChangeKorvathLord(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& sCastle = c.P(1);
  const std::string& sGuild = c.P(2);
  if (sCastle.empty() || sGuild.empty()) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " 城堡名称 行会名称", c_Red);
    return;
  }
  TUserCastle* castle = CmdCastle();
  if (!castle) {
    c.Say(GuildFill(kQdrGoldCastleNotFoundMsg, sCastle), c_Red);
    return;
  }
  TGuildManager* gm = CmdGuilds();
  TGUild* g = gm ? gm->FindGuildFromName(sGuild) : nullptr;
  if (!g) {
    c.Say("行会 " + sGuild + "还没建立！！！", c_Red);
    return;
  }
  OnCastleThread(castle, [g](TUserCastle& cs) { cs.GetCastle(g, 1); });
  c.Say(castle->m_sName + " 所属行会已经更改为 " + sGuild, c_Green);
}

void CmdForcedWallconquestWar(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  TUserCastle* castle = CmdCastle();
  if (!castle) {
    c.Say("城堡未找到！！！", c_Red);
    return;
  }
  OnCastleThread(castle, [](TUserCastle& cs) { cs.GmToggleWar(); });
}

void CmdShowQdrGold(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& sCastle = c.P(1);
  if (!sCastle.empty() && sCastle[0] == '?') {
    CmdUsage(c, "");
    return;
  }
  TUserCastle* castle = CmdCastle();
  if (!castle) {
    c.Say(GuildFill(kQdrGoldCastleNotFoundMsg, sCastle), c_Red);
    return;
  }
  const char op = c.P(2).empty() ? '\0' : c.P(2)[0];
  const std::int64_t amount = CmdInt(c.P(3), -1);
  const bool change = (op == '+' || op == '-' || op == '=') && amount >= kQdrGoldMinAmount && amount <= kQdrGoldMaxAmount;
  const std::string usage = "命令格式: @" + c.Cmd->sCmd + " " + kQdrGoldHelpMsg;
  const cmdkit::TSpeakerRef speaker = cmdkit::SpeakerOf(c);
  OnCastleThread(castle, [op, amount, change, usage, speaker](TUserCastle& cs) {
    std::vector<std::pair<std::string, int>> lines;
    lines.emplace_back(StrFormat(kQdrGoldShowMsg, cs.m_sName.c_str(), cs.m_nTotalGold, cs.m_nTodayIncome), c_Green);
    if (change)
      cs.GmChangeGold(op, amount);
    else
      lines.emplace_back(usage, c_Red);
    cmdkit::Answer(speaker, std::move(lines));
  });
}

void CmdReloadGuild(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& id = c.P(1);
  if (CmdAsksUsage(id)) {
    CmdUsage(c, kReloadGuildHelpMsg);
    return;
  }
  TGuildManager* gm = CmdGuilds();
  TGUild* g = gm ? gm->FindGuildById(id) : nullptr;
  if (!g) {
    c.Say(GuildFill(kReloadGuildNotFoundGuildMsg, id), c_Red);
    return;
  }
  c.Say(GuildFill(g->LoadGuild() ? kReloadGuildSuccessMsg : kReloadGuildFailedMsg, id), c_Red);
}

}  // namespace

void SetGuildCommandSources(std::function<TUserCastle*()> castle, std::function<TGuildManager*()> guilds) {
  TGuildCmdSources& s = GuildCmdSources();
  std::lock_guard<std::mutex> g(s.mu);
  s.castle = std::move(castle);
  s.guilds = std::move(guilds);
}

void InstallGuildCastleCommands() {
  using C = TGameCommand;
  RegisterCommandHandler(&C::ADDGUILD, &CmdAddGuild);
  RegisterCommandHandler(&C::DELGUILD, &CmdDelGuild);
  RegisterCommandHandler(&C::ENDGUILD, &CmdEndGuild);
  RegisterCommandHandler(&C::CHANGEKORVATHLORD, &CmdChangeKorvathLord);
  RegisterCommandHandler(&C::FORCEDWALLCONQUESTWAR, &CmdForcedWallconquestWar);
  RegisterCommandHandler(&C::KORVATHWALLGOLD, &CmdShowQdrGold);
  RegisterCommandHandler(&C::RELOADGUILD, &CmdReloadGuild);
}

}  // namespace quarn
