// Chat control, kick and deny-list commands: the whisper block list, the
// mute list with its end moments, sending players to the game master's
// home map, kicks and the character names that may not log in.
#include <algorithm>

#include "chat/ChatServices.h"
#include "chat/CommandDispatch.h"
#include "engine/startup/DenySayList.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/SideLists.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayObject.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

constexpr const char* kPrvMsgLimitMsg = "『%s』已被加入禁止私聊列表...";
constexpr const char* kPrvMsgUnLimitMsg = "『%s』已从禁止私聊列表中删除...";
constexpr const char* kShutupHelpMsg = "人物名称  时间长度(分钟)";
// Holds a number as well as a name, so it goes through StrFormat; the patterns with a name alone
// go through WithName.
constexpr const char* kShutupHumanMsg = "『%s』已被禁言%d分钟";
constexpr const char* kShutupReleaseHelpMsg = "人物名称";
constexpr const char* kShutupReleaseCanSendMsg = "您已经恢复聊天功能！！！";
constexpr const char* kShutupReleaseHumanCanSendMsg = "『%s』已经恢复聊天。";
constexpr const char* kShutupListIsNullMsg = "禁言列表为空！！！";
constexpr const char* kHumNameHelp = "人物名称";
constexpr const char* kSuperTingHelpMsg = "人物名称 范围(0-10)";

// Minutes when the given text is not a number.
constexpr std::int32_t kShutupDefaultMinutes = 5;
// The least range of SUPERTING, and its value for a text that is no number.
constexpr std::int32_t kSuperTingMinRange = 10;
constexpr std::int32_t kSuperTingDefaultRange = 2;
// Level from which SHUTUPLIST answers.
constexpr std::int32_t kShutupListLevel = 6;
// The move kind of a game master's send-off.
constexpr std::int64_t kGmMapMoveKind = 1000;

// Plain text replacement of the first "%s", so a percent sign inside the name is left as typed.
std::string WithName(const char* pattern, const std::string& name) {
  std::string s = pattern;
  const std::size_t at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, name);
  return s;
}

// A name that would split a line of a list file or a log line.
bool NameHasControl(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; });
}

// True means the refusal has already been logged and the usage shown, so the caller just returns.
// It has to run before the name is stored in a list.
bool RefuseControlName(const TCmdCall& c, const std::string& name) {
  if (!NameHasControl(name)) return false;
  OutErrorLog("command " + (c.Cmd ? c.Cmd->sCmd : std::string()) + " of " + c.Player->CharName() +
              ": a name with a control character refused");
  CmdUsage(c, kHumNameHelp);
  return true;
}

// The move itself happens when the target handles the queued message; here it is only logged and
// queued.
void SendHome(IWorldPlayer* target, const std::string& sHomeMap, const char* logTag) {
  OutDebugLog(std::string(logTag) + target->CharName() + " " + sHomeMap + " 0 0");
  target->QueueMsg(RM_CDM_MAPMOVE, 0, 0, 0, kGmMapMoveKind, sHomeMap, 0);
}

// Empty when the call carries no play object; the queued move then has an empty map name.
std::string HomeMapOf(const TCmdCall& c) { return c.Play ? c.Play->m_sHomeMap : std::string(); }

// One command both adds and removes: a name already in the speaker's list is taken out, any other
// is appended. The name isn't looked up among the online players, so somebody offline can be
// blocked too.
void CmdPrvMsg(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name) || !c.Play) return;
  auto& list = c.Play->m_BlockWhisperList;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (SameTextAscii(*it, name)) {
      // erase invalidates the iterator, so the loop must be left right after it.
      list.erase(it);
      c.Say(WithName(kPrvMsgUnLimitMsg, name), c_Green);
      return;
    }
  }
  list.push_back(name);
  c.Say(WithName(kPrvMsgLimitMsg, name), c_Green);
}

// Sets a mute for a name, online or not. A missing second parameter shows the usage, while one
// that is no number falls back to five minutes.
void CmdShutup(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (c.P(2).empty() || CmdAsksUsage(name)) {
    CmdUsage(c, kShutupHelpMsg);
    return;
  }
  if (RefuseControlName(c, name)) return;
  const std::int32_t minutes = CmdInt(c.P(2), kShutupDefaultMinutes);
  if (!g_DenySayMsgList) return;
  // The list keeps the absolute end moment in Unix seconds: 10 minutes given at 1000 end at 1600.
  // The cast comes before the multiplication because a large minute count times 60 would overflow
  // 32 bits.
  g_DenySayMsgList->Add(name, GetUnixTime() + static_cast<std::int64_t>(minutes) * 60);
  // The name is an argument, never part of the pattern: a "%" in it stays.
  c.Say(StrFormat(kShutupHumanMsg, name.c_str(), minutes), c_Red);
}

void CmdShutupRelease(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name)) {
    CmdUsage(c, kShutupReleaseHelpMsg);
    return;
  }
  // A name that isn't in the list ends the command without an answer to the speaker.
  if (!g_DenySayMsgList || !g_DenySayMsgList->Remove(name)) return;
  // The mute is already lifted at this point; being online matters only for the notice to the
  // player.
  if (IWorldPlayer* target = c.World->PlayerByName(name)) target->SysMsg(kShutupReleaseCanSendMsg, c_Red, t_Hint);
  c.Say(WithName(kShutupReleaseHumanCanSendMsg, name), c_Green);
}

void CmdShutupList(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    CmdUsage(c, "");
    return;
  }
  // A second gate after the permission check: below this level the command ends without any
  // answer.
  if (c.nLevel < kShutupListLevel || !g_DenySayMsgList) return;
  const auto entries = g_DenySayMsgList->Entries();
  if (entries.empty()) {
    c.Say(kShutupListIsNullMsg, c_Green);
    return;
  }
  // Read once, so that all lines are measured from the same moment.
  const std::int64_t now = GetUnixTime();
  // Goes from the last entry to the first and shows the minutes left, cut toward zero: 359 seconds
  // show as 5 and 59 as 0. An end moment already past by a minute or more shows as a negative
  // number.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    c.Say(it->first + " " + std::to_string((it->second - now) / 60), c_Green);
}

// Sends one online player to the home map of the speaker, not to the player's own.
void CmdTing(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name)) {
    CmdUsage(c, kHumNameHelp);
    return;
  }
  IWorldPlayer* target = c.World->PlayerByName(name);
  if (!target) {
    CmdOffline(c, name);
    return;
  }
  SendHome(target, HomeMapOf(c), ">>18>>");
}

// The send-off of everybody in range of a player, on the thread of the
// player's map (the cells are read there).
void SuperTingAround(TPlayObject* target, IWorldPlayer* speaker, const std::string& sHomeMap, std::int32_t range) {
  // Checked here because the player may have left, or be on no map, by the time posted work runs.
  if (!ValidPlayer(target) || !target->m_PEnvir) return;
  std::vector<TCellCreature*> near;
  target->m_PEnvir->GetRangeBaseObject(target->m_nCurrX, target->m_nCurrY, range, false, near);
  for (TCellCreature* obj : near) {
    auto* p = dynamic_cast<TPlayObject*>(obj);
    // Keeps valid players and skips monsters, NPCs and the speaker. The target isn't excluded, so
    // it is sent off as well when the cell search returns it. The cast makes both sides of the
    // comparison the same base pointer.
    if (!p || static_cast<IWorldPlayer*>(p) == speaker || !ValidPlayer(p) || !p->CheckPlayer()) continue;
    SendHome(p, sHomeMap, ">>17>>");
  }
}

// Finds the centre player and hands the area work to that player's thread, directly when already
// on it and by posting otherwise. The speaker gets no confirmation in either case.
void CmdSuperTing(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (c.P(2).empty() || CmdAsksUsage(name)) {
    CmdUsage(c, kSuperTingHelpMsg);
    return;
  }
  const std::int32_t range = std::max(CmdInt(c.P(2), kSuperTingDefaultRange), kSuperTingMinRange);
  IWorldPlayer* found = c.World->PlayerByName(name);
  if (!found) {
    CmdOffline(c, name);
    return;
  }
  TPlayObject* target = found->AsPlayObject();
  if (!target) return;
  // Read before posting, since the speaker may be gone when the work runs. The speaker pointer
  // travels along merely to be compared and is not dereferenced there.
  const std::string home = HomeMapOf(c);
  IWorldPlayer* speaker = c.Player;
  if (c.World->OnPlayerThread(found)) {
    SuperTingAround(target, speaker, home, range);
    return;
  }
  if (!c.World->PostToPlayerThread(found, [target, speaker, home, range] {
        SuperTingAround(target, speaker, home, range);
      }))
    OutErrorLog("SUPERTING: the map of " + name + " has no world thread");
}

void CmdKickHuman(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name)) {
    CmdUsage(c, kHumNameHelp);
    return;
  }
  // Tested before the name lookup, so "all" is always the mass kick, even if a character bears
  // that name.
  if (SameTextAscii(name, "all")) {
    c.World->KickOffAll(c.Player->UserID());
    return;
  }
  IWorldPlayer* target = c.World->PlayerByName(name);
  if (!target) {
    CmdOffline(c, name);
    return;
  }
  c.World->KickPlayObjectEx(target->UserID(), 0);
}

// Adds a name to the login deny list, permanently or for the time being. The character needn't be
// online, and one who is online isn't kicked by this command.
void CmdDenyCharNameLogon(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (name.empty()) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " 人物名称 是否永久封(0,1)", c_Red);
    return;
  }
  if (RefuseControlName(c, name)) return;
  TSideLists* lists = ServiceSideLists();
  if (!lists) return;
  // Only the first character counts, so "1" and "10" both mean permanent; a missing or different
  // parameter means temporary.
  if (!c.P(2).empty() && c.P(2)[0] == '1') {
    lists->DenyChrNameList().Add(name, 1);
    lists->SaveDenyChrNameList();
    c.Say(name + "已加入禁止人物列表", c_Green);
  } else {
    // Flag 0 marks the temporary entry, and the list isn't saved on this path.
    lists->DenyChrNameList().Add(name, 0);
    c.Say(name + "已加入临时禁止人物列表", c_Green);
  }
}

void CmdDelDenyCharNameLogon(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (name.empty()) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " 人物名称", c_Red);
    return;
  }
  TSideLists* lists = ServiceSideLists();
  if (!lists) return;
  // The file is rewritten only when an entry was really removed, whether that entry was permanent
  // or temporary.
  if (lists->DenyChrNameList().DeleteFirst(name)) {
    lists->SaveDenyChrNameList();
    c.Say(name + "已从禁止登录人物列表中删除。", c_Green);
  } else {
    c.Say(name + "没有被禁止登录。", c_Green);
  }
}

void CmdShowDenyCharNameLogon(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  TSideLists* lists = ServiceSideLists();
  if (!lists) return;
  const auto entries = lists->DenyChrNameList().Entries();
  if (entries.empty()) {
    c.Say("禁止登录角色列表为空。", c_Green);
    return;
  }
  // Just the names are shown, so permanent and temporary entries look alike in the answer.
  for (const auto& e : entries) c.Say(e.first, c_Green);
}

}  // namespace

// The handlers are local to this unit, so a command without a row here can't reach its handler.
void InstallChatControlCommands() {
  RegisterCommandHandler(&TGameCommand::PRVMSG, &CmdPrvMsg);
  RegisterCommandHandler(&TGameCommand::SHUTUP, &CmdShutup);
  RegisterCommandHandler(&TGameCommand::RELEASESHUTUP, &CmdShutupRelease);
  RegisterCommandHandler(&TGameCommand::SHUTUPLIST, &CmdShutupList);
  RegisterCommandHandler(&TGameCommand::TING, &CmdTing);
  RegisterCommandHandler(&TGameCommand::SUPERTING, &CmdSuperTing);
  RegisterCommandHandler(&TGameCommand::KICK, &CmdKickHuman);
  RegisterCommandHandler(&TGameCommand::DENYCHARNAMELOGON, &CmdDenyCharNameLogon);
  RegisterCommandHandler(&TGameCommand::DELDENYCHARNAMELOGON, &CmdDelDenyCharNameLogon);
  RegisterCommandHandler(&TGameCommand::SHOWDENYCHARNAMELOGON, &CmdShowDenyCharNameLogon);
}

}  // namespace quarn
