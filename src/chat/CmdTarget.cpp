// The shared helpers of the game master's commands and their installation.
#include "chat/CmdTarget.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "chat/ChatServices.h"
#include "chat/CmdGmCommands.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GameEnums.h"
#include "player/PlayObject.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// The installed activity log and the flag of its one-time absence notice. The mutex guards log
// alone; absentSaid is atomic because it is touched after the lock is released.
struct TCmdActLogSlot {
  std::mutex mu;
  TCmdActLog log;
  std::atomic<bool> absentSaid{false};
};

TCmdActLogSlot& ActLogSlot() {
  static TCmdActLogSlot s;
  return s;
}

// Must run on the speaker's thread. The pointer was captured before one or two thread hops, so it
// counts only if the name still leads to the same object; otherwise the lines are dropped.
void DeliverReply(IChatWorld* world, IWorldPlayer* speaker, const std::string& sName,
                  const std::vector<std::pair<std::string, int>>& lines) {
  if (!ValidPlayer(speaker) || world->PlayerByName(sName) != speaker) return;
  for (const auto& l : lines) speaker->SysMsg(l.first, l.second, t_Hint);
}

}  // namespace

void CmdOnTarget(const TCmdCall& call, IWorldPlayer* target, TCmdTargetFn fn) {
  if (!ValidPlayer(target)) return;
  TPlayObject* t = target->AsPlayObject();
  if (!t) return;
  IChatWorld* world = call.World;
  if (world->OnPlayerThread(target)) {
    TCmdReply reply;
    fn(*t, reply);
    for (const auto& l : reply.lines) call.Say(l.first, l.second);
    return;
  }
  IWorldPlayer* speaker = call.Player;
  // Both names are copied now, because the posted work outlives this call and needs them to check
  // that each pointer still belongs to the same player.
  const std::string sSpeaker = speaker->CharName();
  const std::string sTarget = target->CharName();
  const bool posted = world->PostToPlayerThread(target, [world, speaker, sSpeaker, target, t, sTarget, fn] {
    // The target may have left while the call travelled.
    if (!ValidPlayer(target) || world->PlayerByName(sTarget) != target) return;
    TCmdReply reply;
    fn(*t, reply);
    if (reply.lines.empty() || !ValidPlayer(speaker)) return;
    auto lines = std::move(reply.lines);
    if (world->OnPlayerThread(speaker)) {
      DeliverReply(world, speaker, sSpeaker, lines);
      return;
    }
    world->PostToPlayerThread(speaker, [world, speaker, sSpeaker, lines] { DeliverReply(world, speaker, sSpeaker, lines); });
  });
  if (!posted) OutErrorLog("command of " + sSpeaker + ": the map of " + sTarget + " has no world thread; not done");
}

// Gives d for empty text, a lone sign, any non-digit (spaces included) and a value outside the
// signed 64-bit range.
std::int64_t CmdInt64(std::string_view p, std::int64_t d) {
  std::size_t i = 0;
  bool neg = false;
  if (i < p.size() && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
  if (i >= p.size()) return d;
  std::uint64_t v = 0;
  // The magnitude may reach 2^63, one more than INT64_MAX, so that the lowest negative value can
  // be read.
  constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(INT64_MAX) + 1;
  for (; i < p.size(); ++i) {
    if (p[i] < '0' || p[i] > '9') return d;
    const std::uint64_t digit = static_cast<std::uint64_t>(p[i] - '0');
    // Tested before multiplying, so v cannot wrap. With v at 922337203685477580 a next digit 8
    // gives exactly 2^63 and passes, while a 9 lowers the bound to 922337203685477579 and returns
    // d.
    if (v > (kLimit - digit) / 10) return d;
    v = v * 10 + digit;
  }
  if (!neg && v > static_cast<std::uint64_t>(INT64_MAX)) return d;
  // Negating while still unsigned avoids signed overflow for a magnitude of 2^63.
  return neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
}

std::string CmdWithName(std::string_view pattern, const std::string& s) {
  std::string out(pattern);
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, s);
  return out;
}

bool CmdShowMakeItemMsg() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg && cfg->boShowMakeItemMsg;
}

void SetCmdActLog(TCmdActLog log) {
  TCmdActLogSlot& s = ActLogSlot();
  std::lock_guard<std::mutex> g(s.mu);
  s.log = std::move(log);
}

void CmdWriteActLog(TPlayObject& player, std::int32_t nAct, const std::vector<std::int64_t>& numbers,
                    const std::string& sText) {
  TCmdActLogSlot& s = ActLogSlot();
  TCmdActLog log;
  {
    // The log is copied under the lock and called after it, so a slow log doesn't hold up other
    // threads and one that calls SetCmdActLog doesn't deadlock.
    std::lock_guard<std::mutex> g(s.mu);
    log = s.log;
  }
  if (log) {
    log(player, nAct, numbers, sText);
    return;
  }
  // exchange returns the former value, so just one thread writes the notice even when several
  // arrive together.
  if (!s.absentSaid.exchange(true))
    OutDebugLog("game-log client is not present: the commands' activity records are not shipped");
}

bool FilterWordOn() { return boFilterWord.load(std::memory_order_relaxed); }
void SetFilterWord(bool on) { boFilterWord.store(on, std::memory_order_relaxed); }

void RegisterGmTargetRows() {
  RegisterAbilityTargetRows();
  RegisterItemTargetRows();
  RegisterReloadTargetRows();
}

void InstallGmCommands(const TCommandLinks& links) {
  InstallAbilityCommands();
  InstallItemCommands();
  InstallModeCommands();
  InstallReloadCommands(links);
  RegisterGmTargetRows();
}

}  // namespace quarn
