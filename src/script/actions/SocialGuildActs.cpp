// Guild and castle actions: ADDGUILD, ADDGUILDMEMBER, SETGUILDINFO,
// SETGUILDLEVEL, SETGUILDEXP, SETGUILDMAXEXP, CHANGEGUILDNAME,
// SERVERGUILDWAR, ENABLEGUILDWAR, GUILDPOINT, ADDTOCASTLEWARLIST(EX),
// CHANGECASTLEMASTER, FORCEDWALLCOMEND, OPENQDR, CLOSEQDR.
#include <memory>
#include <mutex>

#include "engine/startup/Placeholders.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/SocialActs.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace socialguildacts {

using Info = TQuestActionInfo;

// Guards the swap and copy of g_ops; the guild and castle calls themselves run outside it.
std::mutex g_opsMu;
std::shared_ptr<const TScriptGuildOps> g_ops = std::make_shared<TScriptGuildOps>();

// Each handler takes one snapshot and both tests and calls its link on that, so a table installed
// in between cannot empty the function after the test.
std::shared_ptr<const TScriptGuildOps> Ops() {
  std::lock_guard<std::mutex> g(g_opsMu);
  return g_ops;
}

// Returns void so that a handler can log and leave in one statement, as in "return Missing(...)".
void Missing(const char* what) { NotPresent("guilds and castle", std::string(what) + " (no guild link)"); }

void RedHint(TPlayObject& p, const std::string& s) { p.SysMsgEx(s, c_Red, t_Hint, 0); }

constexpr const char* kGuildValueErr = "行会信息修改参数错误";
constexpr const char* kNoCastleMsg = "城堡未找到！！！";
constexpr const char* kQdrOpenMsg = "攻科已开启, 不能重复开启！！！";
constexpr const char* kQdrClosedMsg = "攻科已关闭, 不能重复关闭！！！";
constexpr const char* kServerWarRunningMsg = "全服行会战进行中!";
constexpr const char* kRenameFailLabel = "@ChangeGuildNameFail";
// The siege results that are told to the player. The remaining one, 2 for done, gets no message
// from these handlers.
constexpr int kQdrNoCastle = 0;
constexpr int kQdrAlready = 1;

// SELF in any letter case means the script's player; other text is looked up as a player name. An
// empty second parameter finds no founder, and the action ends without a message.
void AddGuild(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* founder = nullptr;
  if (UpperAscii(info.sParam2) == "SELF") {
    founder = DispatchPlayOf(p);
  } else if (!info.sParam2.empty()) {
    const TDispatchWorld world = DispatchWorld();
    founder = world.PlayerByName ? world.PlayerByName(info.sParam2) : nullptr;
  }
  if (!founder || !ValidCret(founder)) return;
  const auto ops = Ops();
  if (!ops->FoundGuild) return Missing("ADDGUILD");
  ops->FoundGuild(info.sParam1, *founder);
}

// Here an empty second parameter means the script's player. A name that is given replaces that
// player even when nobody answers to it, so a failed look-up adds no one instead of falling back.
// SELF has no special meaning and is looked up like a name.
void AddGuildMember(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* member = DispatchPlayOf(p);
  if (!info.sParam2.empty()) {
    const TDispatchWorld world = DispatchWorld();
    member = world.PlayerByName ? world.PlayerByName(info.sParam2) : nullptr;
  }
  if (!member || !ValidCret(member)) return;
  const auto ops = Ops();
  if (!ops->AddGuildMember) return Missing("ADDGUILDMEMBER");
  ops->AddGuildMember(info.sParam1, *member);
}

// SETGUILDINFO, SETGUILDLEVEL, SETGUILDEXP, SETGUILDMAXEXP.
void GuildValue(TNormNpc& npc, IScriptPlayer* p, const Info& info, int nWhich) {
  TPlayObject* po = DispatchPlayOf(p);
  if (!po || !po->m_MyGuild) return;
  std::int64_t v = info.nParam2;
  // A positive number in the script is used directly. Otherwise the text is resolved as a
  // variable: 500 gives 500 at once, while a text whose number is 0 goes through
  // ConditionOfGetValValue. What that yields is passed on unchecked, so zero and negative values
  // can reach the link this way.
  if (v <= 0) {
    std::int32_t n = 0;
    if (!ConditionOfGetValValue(p, info.sParam2, n)) {
      ScriptActionError(npc, p, "", info, kGuildValueErr);
      return;
    }
    v = n;
  }
  // The first character alone is the operator; an empty parameter gives '\0', and its meaning is
  // left to the link.
  const char op = info.sParam1.empty() ? '\0' : info.sParam1[0];
  const auto ops = Ops();
  if (!ops->ChangeGuildValue) return Missing("guild values");
  ops->ChangeGuildValue(*po, nWhich, op, v);
}
void SetGuildInfo(TNormNpc& n, IScriptPlayer* p, const Info& i) { GuildValue(n, p, i, 0); }
void SetGuildLevel(TNormNpc& n, IScriptPlayer* p, const Info& i) { GuildValue(n, p, i, 1); }
void SetGuildExp(TNormNpc& n, IScriptPlayer* p, const Info& i) { GuildValue(n, p, i, 2); }
void SetGuildMaxExp(TNormNpc& n, IScriptPlayer* p, const Info& i) { GuildValue(n, p, i, 3); }

// The script hears of failures only. Equal names and the negative results leave silently, and the
// codes from 0 up are handed to the fail label as text.
void ChangeGuildName(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = DispatchPlayOf(p);
  if (IsKuaFu() || !po) return;
  if (info.sParam1.empty()) {
    ScriptActionError(npc, p, "", info, "CHANGEGUILDNAME");
    return;
  }
  // Code 0 is also what an empty new name reports, without the link being asked: old name "A" with
  // no new name runs the fail label with "0", and a link result of 3 runs it with "3".
  std::int32_t code = 0;  // an empty new name
  if (!info.sParam2.empty()) {
    if (info.sParam1 == info.sParam2) return;
    const auto ops = Ops();
    if (!ops->RenameGuild) return Missing("CHANGEGUILDNAME");
    code = ops->RenameGuild(info.sParam1, info.sParam2);
    if (code < 0) return;
  }
  po->FuncNpcCall(kRenameFailLabel, std::vector<std::string>{std::to_string(code)});
}

void ServerGuildWar(TNormNpc&, IScriptPlayer* p, const Info&) {
  const auto ops = Ops();
  if (!ops->ServerGuildWar) return Missing("SERVERGUILDWAR");
  // The war is asked for before any player is looked up, so the action also works in a run without
  // one. The player is needed just for the hint when the link answers false.
  if (ops->ServerGuildWar()) return;
  if (TPlayObject* po = DispatchPlayOf(p)) RedHint(*po, kServerWarRunningMsg);
}

void EnableGuildWar(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = DispatchPlayOf(p);
  if (!po) return;
  if (info.sParam1.empty()) {
    ScriptActionError(npc, p, "", info, "ENABLEGUILDWAR");
    return;
  }
  const auto ops = Ops();
  if (!ops->EnableGuildWar) return Missing("ENABLEGUILDWAR");
  const bool on = info.nParam2 == 1;
  std::string name;
  // The link fills in the name shown in the hint, so the player sees that and not the text from
  // the script. On false there is no hint. A second parameter other than 1 means switching off.
  if (!ops->EnableGuildWar(info.sParam1, on, name)) return;
  RedHint(*po, "[" + name + (on ? "]开启行会战!" : "]关闭行会战!"));
}

void GuildPoint(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = DispatchPlayOf(p);
  if (!po || !po->m_MyGuild) return;
  const auto ops = Ops();
  if (!ops->GuildPoint) return Missing("GUILDPOINT");
  // Unlike the guild values above, the number is taken as it is, with no variable look-up: zero
  // and negative values go to the link too.
  ops->GuildPoint(*po, info.sParam1.empty() ? '\0' : info.sParam1[0], static_cast<std::int32_t>(info.nParam2));
}

// ---- castle ----

void AddToCastleWarList(const Info& info, bool boNow) {
  const auto ops = Ops();
  if (!ops->AddToCastleWarList) return Missing("ADDTOCASTLEWARLIST");
  ops->AddToCastleWarList(info.sParam2, static_cast<std::int32_t>(info.nParam3), boNow);
}
void AddToCastleWarListLater(TNormNpc&, IScriptPlayer*, const Info& i) { AddToCastleWarList(i, false); }
void AddToCastleWarListNow(TNormNpc&, IScriptPlayer*, const Info& i) { AddToCastleWarList(i, true); }

void ChangeCastleMaster(TNormNpc&, IScriptPlayer*, const Info& info) {
  const auto ops = Ops();
  if (!ops->ChangeCastleMaster) return Missing("CHANGECASTLEMASTER");
  ops->ChangeCastleMaster(info.sParam1);
}

void ForcedWallEnd(TNormNpc&, IScriptPlayer*, const Info&) {
  const auto ops = Ops();
  if (!ops->ForcedWallEnd) return Missing("FORCEDWALLCOMEND");
  ops->ForcedWallEnd();
}

void OpenQdr(TNormNpc&, IScriptPlayer* p, const Info& info) {
  if (!LiveScriptPlayer(p)) return;
  const auto ops = Ops();
  if (!ops->OpenQdr) return Missing("OPENQDR");
  // ALL in any letter case becomes "*" for the link; other text goes on unchanged as the guild
  // name.
  const std::string guild = SameTextAscii(info.sParam1, "ALL") ? std::string("*") : info.sParam1;
  const int r = ops->OpenQdr(guild);
  // The order has already been given at this point; without a player object just the message is
  // dropped.
  TPlayObject* po = DispatchPlayOf(p);
  if (!po) return;
  if (r == kQdrNoCastle) RedHint(*po, kNoCastleMsg);
  else if (r == kQdrAlready) RedHint(*po, kQdrOpenMsg);
}

// Takes no guild, since it closes whatever siege is running. Result 1 here means that none was,
// where for OpenQdr it means one was already open.
void CloseQdr(TNormNpc&, IScriptPlayer* p, const Info&) {
  if (!LiveScriptPlayer(p)) return;
  const auto ops = Ops();
  if (!ops->CloseQdr) return Missing("CLOSEQDR");
  const int r = ops->CloseQdr();
  TPlayObject* po = DispatchPlayOf(p);
  if (!po) return;
  if (r == kQdrNoCastle) RedHint(*po, kNoCastleMsg);
  else if (r == kQdrAlready) RedHint(*po, kQdrClosedMsg);
}

}  // namespace socialguildacts

void ScriptGuildRenameMember(TPlayObject& p, const std::string& sNewName) {
  const auto ops = socialguildacts::Ops();
  // Logged under the rename's own keyword, because this is called as a step of the character
  // rename and not as an action of its own.
  if (!ops->RenameMember) return socialguildacts::Missing("CHANGEHUMNAME");
  ops->RenameMember(p, sNewName);
}

// Installs a complete new table; links missing from it are not carried over from the old one, so
// all have to be passed together.
void SetScriptGuildOps(TScriptGuildOps ops) {
  auto next = std::make_shared<const TScriptGuildOps>(std::move(ops));
  std::lock_guard<std::mutex> g(socialguildacts::g_opsMu);
  socialguildacts::g_ops = std::move(next);
}

// The codes are the keys by which the dispatcher and SocialActProc find these handlers, so a
// changed number sends a script keyword elsewhere. The two castle war codes, 359 and 727, lead to
// the later and the immediate form.
void RegisterSocialGuildActs() {
  using namespace socialguildacts;
  RegisterSocialAct(341, &AddGuild);
  RegisterSocialAct(361, &AddGuildMember);
  RegisterSocialAct(615, &SetGuildInfo);
  RegisterSocialAct(790, &SetGuildLevel);
  RegisterSocialAct(791, &SetGuildExp);
  RegisterSocialAct(792, &SetGuildMaxExp);
  RegisterSocialAct(905, &ChangeGuildName);
  RegisterSocialAct(906, &ServerGuildWar);
  RegisterSocialAct(907, &EnableGuildWar);
  RegisterSocialAct(987, &GuildPoint);
  RegisterSocialAct(359, &AddToCastleWarListLater);
  RegisterSocialAct(727, &AddToCastleWarListNow);
  RegisterSocialAct(777, &ChangeCastleMaster);
  RegisterSocialAct(766, &ForcedWallEnd);
  RegisterSocialAct(2001, &OpenQdr);
  RegisterSocialAct(2002, &CloseQdr);
}

}  // namespace quarn
