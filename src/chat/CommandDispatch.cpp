// The command path after the split: user commands, the 116-row compare
// order and the handler registry.
#include "chat/CommandDispatch.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>

#include "chat/ChatServices.h"
#include "chat/CommandInline.h"
#include "foundation/Log.h"
#include "foundation/globals/StringLists.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayObject.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// ---- the handler registry ----

struct TCmdRegistry {
  // Guards handlers only; the missingSaid flags are atomics, so Run tests them without taking it.
  std::mutex mu;
  // Indexed by table position from CmdFieldIndex, not by dispatch row. An empty pointer means no
  // handler is registered.
  std::array<std::shared_ptr<const TCmdHandler>, kGameCommandCount> handlers;
  std::array<std::atomic<bool>, kGameCommandCount> missingSaid{};
};

// A function-local static is built on first use, so a registration made during static
// initialisation elsewhere still finds a constructed registry.
TCmdRegistry& CmdRegistry() {
  static TCmdRegistry r;
  return r;
}

// The table position of a field (-1: not an entry of the table).
int CmdFieldIndex(TGameCmd TGameCommand::*field) {
  const TGameCmdKeys* keys = GameCmdKeys();
  for (int i = 0; i < kGameCommandCount; ++i)
    if (keys[i].field == field) return i;
  return -1;
}

// Hands out a copy of the shared pointer, so the lock is gone before the handler runs. The handler
// may itself register commands, and one replaced in mid-call lives until that call ends.
std::shared_ptr<const TCmdHandler> HandlerAt(int index) {
  TCmdRegistry& r = CmdRegistry();
  std::lock_guard<std::mutex> g(r.mu);
  return r.handlers[static_cast<std::size_t>(index)];
}

// ---- the compare order ----

enum class TRowKind : std::uint8_t {
  kHandler,  // the registered handler
  kGated,    // the registered handler, only at or above the entry's level
  kInline,   // carried out here
};

struct TDispatchRow {
  TGameCmd TGameCommand::*field;
  TRowKind kind;
  // nullptr for the other kinds, so kind must be checked before calling it.
  TInlineCmd fn;  // kInline
  bool boExactCase;
};

constexpr TDispatchRow H(TGameCmd TGameCommand::*f) { return {f, TRowKind::kHandler, nullptr, false}; }
constexpr TDispatchRow G(TGameCmd TGameCommand::*f) { return {f, TRowKind::kGated, nullptr, false}; }
constexpr TDispatchRow I(TGameCmd TGameCommand::*f, TInlineCmd fn) { return {f, TRowKind::kInline, fn, false}; }
constexpr TDispatchRow X(TGameCmd TGameCommand::*f) { return {f, TRowKind::kHandler, nullptr, true}; }

using C = TGameCommand;
// The first row whose word matches wins. Words come from the table at run time, so if an edit
// gives two entries the same word, the earlier row takes it; moving a row can change which command
// runs. The trailing numbers are the positions that RowOf returns.
const TDispatchRow kDispatchRows[] = {
    H(&C::USERMOVE), H(&C::MOVE), H(&C::ADJUESTLEVEL), H(&C::LEVEL), H(&C::MOB),  // 1-5
    H(&C::SUEPRMAN), H(&C::TESTSTATUS), H(&C::SHOWEFFECT), H(&C::MAKE), H(&C::SMAKE),  // 6-10
    H(&C::POSITIONMOVE), H(&C::HUMANCOUNT), H(&C::CLEARBAG), H(&C::CHANGEMONEY),  // 11-14
    H(&C::FORCEDWALLCONQUESTWAR), H(&C::SPIRIT), H(&C::SPIRITSTOP), H(&C::STARTQUEST),  // 15-18
    H(&C::RELOADNPC), H(&C::RELOADMANAGE), H(&C::GAMEMASTER),  // 19-21
    I(&C::AUTHALLY, &InlineAuthAlly), I(&C::DATA, &InlineDate), H(&C::PRVMSG),  // 22-24
    I(&C::ALLOWMSG, &InlineSwitch), I(&C::LETSHOUT, &InlineSwitch), I(&C::LETTRADE, &InlineSwitch),  // 25-27
    I(&C::BANGUILDCHAT, &InlineSwitch), I(&C::LETGUILD, &InlineSwitch),  // 28-29
    H(&C::ENDGUILD), H(&C::ALLOWGROUPCALL), I(&C::AUTH, &InlineAuth), I(&C::AUTHCANCEL, &InlineAuthCancel),  // 30-33
    I(&C::DIARY, &InlineNothing), H(&C::SEARCHING), H(&C::GROUPRECALLL),  // 34-36
    I(&C::ALLOWGUILDRECALL, &InlineSwitch), I(&C::GUILDRECALLL, &InlineNothing),  // 37-38
    H(&C::MEMBERFUNCTION), H(&C::MEMBERFUNCTIONEX), H(&C::DEAR), I(&C::ALLOWDEARRCALL, &InlineSwitch),  // 39-42
    H(&C::DEARRECALL), H(&C::MASTER), H(&C::MASTERECALL), H(&C::TOTAL), H(&C::LOTTERYTICKET),  // 43-47
    H(&C::SHUTUP), H(&C::RELEASESHUTUP), H(&C::SHUTUPLIST), H(&C::DISABLEFILTER), H(&C::RECALL),  // 48-52
    H(&C::DELNPC), H(&C::REGOTO), H(&C::TING), H(&C::SUPERTING), H(&C::MAPMOVE), H(&C::MAP),  // 53-58
    H(&C::SetLog), H(&C::RECALLMOB), H(&C::MISSION), H(&C::MOBPLACE), H(&C::MOBCOUNT),  // 59-63
    H(&C::CLEARMON), G(&C::MONCLEAR), H(&C::DELETEITEM), H(&C::GAMEMASTER), H(&C::OBSERVER),  // 64-68
    H(&C::KICK), H(&C::KILL), H(&C::REALIVE), H(&C::SETPERMISSION), H(&C::INFO), H(&C::MOBLEVEL),  // 69-74
    H(&C::FREEPENALTY), H(&C::PKPOINT), H(&C::INCPKPOINT), H(&C::CHANGEJOB), H(&C::CHANGEGENDER),  // 75-79
    H(&C::HAIR), H(&C::TRAINING), H(&C::DELETESKILL), H(&C::TRAININGSKILL), H(&C::RENEWLEVEL),  // 80-84
    H(&C::BONUSPOINT), H(&C::DELBONUSPOINT), H(&C::RESTBONUSPOINT), H(&C::KORVATHWALLGOLD),  // 85-88
    H(&C::ADJUESTEXP), H(&C::ADDGUILD), H(&C::DELGUILD), H(&C::CHANGEKORVATHLORD),  // 89-92
    H(&C::RELOADADMIN), H(&C::RELOADMONITEMS), H(&C::RELOADLINENOTICE),  // 93-95
    I(&C::RELOADITEMDB, &InlineReload), I(&C::RELOADMAGICDB, &InlineNothing),  // 96-97
    I(&C::RELOADMONSTERDB, &InlineReload), I(&C::RELOADMONITEMEX, &InlineReload),  // 98-99
    I(&C::RELOADMINMAP, &InlineReload), H(&C::RELOADGUILD), H(&C::MOBFIREBURN),  // 100-102
    X(&C::DENYCHARNAMELOGON), X(&C::DELDENYCHARNAMELOGON), X(&C::SHOWDENYCHARNAMELOGON),  // 103-105
    H(&C::HUNGER), H(&C::DropSet), H(&C::CreateMon), H(&C::ReloadDropSet), H(&C::ReloadUpgPoint),  // 106-110
    G(&C::printcalc), G(&C::clearcalc), G(&C::Test), H(&C::ReloadSpecialRing),  // 111-114
    H(&C::AllowSkillRelieve), H(&C::DenySkillRelieve),  // 115-116
};
static_assert(sizeof(kDispatchRows) / sizeof(kDispatchRows[0]) == 116);

// Latin letters compared without case, every other byte exactly; no
// trimming.
bool SameWord(const std::string& entry, std::string_view word, bool exact) {
  // Equal lengths rule out prefix matches and keep both compares below inside their buffers.
  if (entry.size() != word.size()) return false;
  if (exact) return std::memcmp(entry.data(), word.data(), word.size()) == 0;
  return strncasecmp(entry.data(), word.data(), word.size()) == 0;
}

int RowOf(const TGameCommand& cmds, std::string_view word) {
  int n = 0;
  for (const TDispatchRow& row : kDispatchRows) {
    // Counted before the compare, so positions start at 1 and 0 is left to mean no match.
    ++n;
    if (SameWord((cmds.*(row.field)).sCmd, word, row.boExactCase)) return n;
  }
  return 0;
}

}  // namespace

// ---- the call ----

const std::string& TCmdCall::P(int n) const {
  // P returns a reference, so the empty result needs storage that outlives the call.
  static const std::string kNone;
  if (!Params || n < 1 || static_cast<std::size_t>(n) > Params->size() || n > 10) return kNone;
  return (*Params)[static_cast<std::size_t>(n - 1)];
}

void TCmdCall::Say(const std::string& sMsg, int color) const {
  if (Player) Player->SysMsg(sMsg, color, t_Hint);
}

void RegisterCommandHandler(TGameCmd TGameCommand::*field, TCmdHandler handler) {
  const int i = CmdFieldIndex(field);
  // A field outside the table is ignored without a message.
  if (i < 0) return;
  TCmdRegistry& r = CmdRegistry();
  std::lock_guard<std::mutex> g(r.mu);
  r.handlers[static_cast<std::size_t>(i)] =
      handler ? std::make_shared<const TCmdHandler>(std::move(handler)) : std::shared_ptr<const TCmdHandler>();
  // Rearms the one-time log, so an entry whose handler is removed later is reported again.
  r.missingSaid[static_cast<std::size_t>(i)].store(false);
}

bool HasCommandHandler(TGameCmd TGameCommand::*field) {
  const int i = CmdFieldIndex(field);
  return i >= 0 && HandlerAt(i) != nullptr;
}

bool CheckPermission(const TCmdCall& call, const TGameCmd& entry, bool boTips) {
  // Compares the level of the call, not one read from the player: a script line handed level 10
  // passes an entry with minimum 10 whoever the speaker is.
  if (call.nLevel >= entry.nPerMissionMin) return true;
  if (boTips) call.Say(kCmdNoPermission, c_Red);
  return false;
}

void CmdUsage(const TCmdCall& call, const std::string& sHelp) {
  // Takes the word from the entry, so a renamed command shows its current name.
  call.Say("命令格式: @" + (call.Cmd ? call.Cmd->sCmd : std::string()) + " " + sHelp, c_Red);
}

void CmdOffline(const TCmdCall& call, const std::string& sName) {
  std::string s = kCmdOffline;
  // Replaces the placeholder as plain text, so a percent sign in the name has no effect. The
  // message must contain %s, as replace throws when find returns npos.
  s.replace(s.find("%s"), 2, sName);
  call.Say(s, c_Red);
}

std::int32_t CmdInt(std::string_view p, std::int32_t d) {
  std::size_t i = 0;
  bool neg = false;
  if (i < p.size() && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
  // Catches both empty text and a sign with no digits.
  if (i >= p.size()) return d;
  std::int64_t v = 0;
  for (; i < p.size(); ++i) {
    if (p[i] < '0' || p[i] > '9') return d;
    v = v * 10 + (p[i] - '0');
    // Checking after each digit keeps v far from 64-bit overflow. 2147483648 is let through here
    // because "-2147483648" is valid; without the minus sign the test after the loop turns it into
    // d.
    if (v > 2147483648LL) return d;
  }
  if (neg) v = -v;
  if (v > 2147483647LL) return d;
  return static_cast<std::int32_t>(v);
}

TTrainingForm TrainingForm(const std::string& p1, const std::string& p2, const std::string& p3) {
  TTrainingForm f;
  // The default of -1 makes text that is not a number count as a skill name. "A", "B", "2" gives
  // name A, skill B, level 2; "A", "3" gives skill A at level 3 for the speaker. A negative p2
  // such as "-3" is also taken as a skill name.
  if (!p2.empty() && CmdInt(p2, -1) < 0) {
    f.sName = p1;
    f.sSkill = p2;
    f.nLevel = CmdInt(p3, 0);
  } else {
    f.sSkill = p1;
    f.nLevel = p2.empty() ? 0 : CmdInt(p2, 0);
  }
  return f;
}

int DispatchRowOf(const TGameCommand& cmds, std::string_view sWord) { return RowOf(cmds, sWord); }

// ---- the dispatcher ----

TCommandDispatcher::TCommandDispatcher(IChatWorld& world, TCommandLinks links)
    : m_world(world), m_links(std::move(links)) {}

bool TCommandDispatcher::ProcessUserCmd(IWorldPlayer* player, const std::string& sWord) {
  TLockedStringList* list = m_links.UserCmds ? m_links.UserCmds() : nullptr;
  if (!list) return false;
  std::string label;
  const bool found = list->FindLocked([&](const std::string& entry) {
    const std::size_t eq = entry.find('=');
    // An entry is word=rest, and the word must fill everything before the sign. With "home=12",
    // the word "home" has length 4 and eq is 4, so the label becomes "@UserCmd12"; "hom" fails on
    // length.
    if (eq == std::string::npos || eq != sWord.size() || strncasecmp(entry.data(), sWord.data(), eq) != 0)
      return false;
    label = "@UserCmd" + entry.substr(eq + 1);
    // Queued under the list's lock, as the list is walked.
    player->QueueMsg(RM_THR_CALLFUN, 0, 0, 0, 0, label, 0);
    return true;
  });
  return found;
}

void TCommandDispatcher::Run(IWorldPlayer* player, const std::string& sWord, const std::vector<std::string>& params,
                             std::uint8_t nLevel) {
  if (!ValidPlayer(player)) return;
  // User commands come first, so one of them hides a table command with the same word, and it
  // returns before the debug line below is written.
  if (ProcessUserCmd(player, sWord)) return;
  OutDebugLog("GM命令2：" + player->CharName() + ", " + sWord);
  // One table for the whole line: an edit published meanwhile takes effect
  // from the next line.
  const std::shared_ptr<const TGameCommand> cmds = GameCommand();
  const int n = RowOf(*cmds, sWord);
  if (n == 0) return;
  const TDispatchRow& row = kDispatchRows[n - 1];
  TCmdCall call;
  call.Player = player;
  call.Play = player->AsPlayObject();
  // Points into the table held by cmds, and Params points at the caller's vector; a handler must
  // not keep either after it returns.
  call.Cmd = &((*cmds).*(row.field));
  call.Params = &params;
  call.nLevel = nLevel;
  call.World = &m_world;
  if (row.kind == TRowKind::kInline) {
    // The field goes along because one inline function serves several rows, as InlineSwitch and
    // InlineReload do.
    TInlineContext ctx{call, m_links, row.field};
    row.fn(ctx);
    return;
  }
  // The level is tested here for gated rows alone; a plain handler row reaches its handler
  // untested, so a handler that needs a minimum level calls CheckPermission itself.
  if (row.kind == TRowKind::kGated && !CheckPermission(call, *call.Cmd, true)) return;
  // The registry follows the table's order, so the row number n cannot be used as its index.
  const int index = CmdFieldIndex(row.field);
  std::shared_ptr<const TCmdHandler> h = HandlerAt(index);
  if (!h) {
    TCmdRegistry& r = CmdRegistry();
    // exchange tests and sets in one step, so when several world threads meet the same missing
    // handler, one of them logs it.
    if (!r.missingSaid[static_cast<std::size_t>(index)].exchange(true))
      OutDebugLog(std::string("command dispatch: no handler for ") + GameCmdKeys()[index].sName + " yet; \"@" +
                  sWord + "\" ends");
    return;
  }
  (*h)(call);
}

}  // namespace quarn
