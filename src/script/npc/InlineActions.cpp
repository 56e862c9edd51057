// The actions the dispatcher carries out itself: the run's registers, GOTO,
// BREAK and CLOSE, quest flags and units, variable sums and draws, the
// name lists, the return value, PK points, delayed jumps and the temporary
// abilities.
#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/NormNpc.h"
#include "script/ScriptWords.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPaths.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace {

// Quest flags and units a RESET / RESETUNIT walks (the rest hold nothing).
constexpr std::int64_t kFirstQuestFlag = 1;
constexpr std::int64_t kLastQuestFlag = 1024;
constexpr std::int32_t kPkPointMax = 10000;
constexpr std::int32_t kRandomNoRange = 1000000;
constexpr int kTempAbilEntries = 256;
constexpr std::uint8_t kKickScript = 11;

// Gives null when there is no live player, so the value helpers are called without an actor
// instead of through a stale one.
IVarActor* ActorOf(IScriptPlayer* p) { return LiveScriptPlayer(p) ? p->VarActor() : nullptr; }

void ParamRegister(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // Codes 110 to 113 map to registers 0 to 3. The function may be registered for these codes only,
  // as any other would index outside that range.
  const auto k = static_cast<std::size_t>(a.nCMDCode - 110);
  ctx.run.nRegister[k] = static_cast<std::int32_t>(a.nParam1);
  ctx.run.sRegister[k] = a.sParam1;
}

void DoExeAction(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // Register 3 is filled just as code 113 would do it, before ExeAction runs, so the register
  // already holds the new parameter during that call.
  ctx.run.nRegister[3] = static_cast<std::int32_t>(a.nParam1);
  ctx.run.sRegister[3] = a.sParam1;
  ExeAction(ctx.npc, ctx.target, a.sParam1, a.sParam2, a.sParam3, a.nParam1, a.nParam2, a.nParam3);
}

void DoGoto(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // A failed jump is treated as a script caught in a loop: the jump count and its limit are
  // logged, and the run is stopped so that the actions after the GOTO are not carried out.
  if (JmpToLable(ctx.npc, ctx.target, a.sParam1)) return;
  TNormNpc& n = ctx.npc;
  const std::int32_t count = LiveScriptPlayer(ctx.target) ? ctx.target->ScriptGotoCount() : 0;
  OutDebugLog("[脚本死循环] NPC:" + n.m_sCharName + " 位置:" + n.m_sMapName + "(" + std::to_string(n.m_nCurrX) + ":" +
              std::to_string(n.m_nCurrY) + ")" + " 命令:" + "GOTO" + " " + a.sParam1 + " 计数:" +
              std::to_string(count) + "/" + std::to_string(NpcRunEnv().nScriptGotoCountLimit));
  ctx.run.boResult = false;
  ctx.run.boStop = true;
}

void DoBreak(TNpcActionCtx& ctx, TQuestActionInfo&) {
  // Both fields are set, as in DoGoto: boStop ends the run and boResult reports it as not
  // completed.
  ctx.run.boResult = false;
  ctx.run.boStop = true;
}

void DoClose(TNpcActionCtx& ctx, TQuestActionInfo&) {
  if (LiveScriptPlayer(ctx.target)) ctx.target->SendNpcClose(ctx.npc.m_sUserID);
}

void DoSet(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  if (LiveScriptPlayer(ctx.target))
    ctx.target->SetQuestFlag(static_cast<std::int32_t>(a.nParam1), static_cast<std::int32_t>(a.nParam2));
}

// Flags first .. first+count-1, those of 1..1024 only.
template <typename Fn>
void ForFlagRange(std::int64_t first, std::int64_t count, Fn&& fn) {
  if (count <= 0) return;
  // The end is capped at the largest 64-bit value, because first + count - 1 could overflow with
  // numbers from a script. Clamping both ends also bounds the loop at 1024 turns: first 1020 with
  // count 10 would end at 1029 and visits 1020 to 1024, while first -3 with count 5 visits only 1.
  const std::int64_t last = first > INT64_MAX - (count - 1) ? INT64_MAX : first + (count - 1);
  const std::int64_t lo = std::max(first, kFirstQuestFlag);
  const std::int64_t hi = std::min(last, kLastQuestFlag);
  for (std::int64_t n = lo; n <= hi; ++n) fn(static_cast<std::int32_t>(n));
}

void DoReset(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  IScriptPlayer* p = ctx.target;
  if (!LiveScriptPlayer(p)) return;
  ForFlagRange(a.nParam1, a.nParam2, [p](std::int32_t n) { p->SetQuestFlag(n, 0); });
}

void DoSetOpen(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  if (LiveScriptPlayer(ctx.target))
    ctx.target->SetQuestUnitOpen(static_cast<std::int32_t>(a.nParam1), static_cast<std::int32_t>(a.nParam2));
}

void DoSetUnit(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  if (LiveScriptPlayer(ctx.target))
    ctx.target->SetQuestUnit(static_cast<std::int32_t>(a.nParam1), static_cast<std::int32_t>(a.nParam2));
}

void DoResetUnit(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  IScriptPlayer* p = ctx.target;
  if (!LiveScriptPlayer(p)) return;
  ForFlagRange(a.nParam1, a.nParam2, [p](std::int32_t n) { p->SetQuestUnit(n, 0); });
}

// An integer variable's value for SUM; the error (and 0) for anything else.
std::int64_t SumOperand(TNpcActionCtx& ctx, const TQuestActionInfo& a, const std::string& name) {
  // A failed read is reported but does not stop the sum; the operand simply counts as 0.
  std::int64_t v = 0;
  if (ScriptVarReadInt(ctx.target, ScriptVarNo(name), name, v)) return v;
  ScriptActionError(ctx.npc, ctx.target, "", a, "SUM");
  return 0;
}

constexpr int kPlayerSumVar = 99;
constexpr int kGlobalSumVar = 199;

void DoSum(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // SUM adds to a running total instead of replacing it: with P99 at 10 and operands 5 and 7, P99
  // becomes 22. The first operand's kind selects the total, P99 for a player integer and G99 for a
  // server integer; any other kind writes nothing.
  const std::int64_t x = SumOperand(ctx, a, a.sParam1);
  const std::int64_t y = SumOperand(ctx, a, a.sParam2);
  const int n = ScriptVarNo(a.sParam1);
  const TVarKind kind = VarKindOf(n);
  const int acc = kind == TVarKind::PlayerInt ? kPlayerSumVar : kGlobalSumVar;
  if (kind != TVarKind::PlayerInt && kind != TVarKind::ServerInt) return;
  const std::string accName = kind == TVarKind::PlayerInt ? "P99" : "G99";
  std::int64_t cur = 0;
  ScriptVarReadInt(ctx.target, acc, accName, cur);
  // The addition is done unsigned because signed overflow is undefined in C++; a total past the
  // limit wraps around instead.
  const auto sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(cur) + static_cast<std::uint64_t>(x) +
                                             static_cast<std::uint64_t>(y));
  ScriptVarWriteInt(ctx.target, acc, accName, sum);
}

void DoMovr(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  const int n = ScriptVarNo(a.sParam1);
  if (!IsIntVarKind(VarKindOf(n))) {
    ScriptActionError(ctx.npc, ctx.target, "", a, "MOVR");
    return;
  }
  // A range of 0 or less gives 0 without a draw, and a larger one is capped to what the 32-bit
  // generator accepts.
  auto draw = [](std::int64_t range) {
    return range <= 0 ? 0 : GameRandom(static_cast<std::int32_t>(std::min<std::int64_t>(range, INT32_MAX)));
  };
  // With no third parameter the second is the range itself: 10 draws with range 10. With both,
  // they are the bounds: 5 and 20 give 5 plus a draw with range 15. Bounds that are equal or
  // reversed give the second parameter unchanged.
  const std::int64_t v = a.nParam3 < 1 ? draw(a.nParam2) : a.nParam2 + draw(a.nParam3 - a.nParam2);
  ScriptVarWriteInt(ctx.target, n, a.sParam1, v);
}

void DoSetRandomNo(TNpcActionCtx& ctx, TQuestActionInfo&) {
  if (LiveScriptPlayer(ctx.target)) ctx.target->SetRandomNo(GameRandom(kRandomNoRange));
}

void DoCalcPer(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  const double v = static_cast<double>(a.nParam1) / 100.0 * static_cast<double>(a.nParam2);
  // The clamp keeps the value inside the 64-bit range, since converting a larger double is
  // undefined. Rounding follows the current mode, by default to the nearest with ties to even: 250
  // and 30 give 75, while 50 and 5 give 2.5, stored as 2.
  const std::int64_t r = std::isfinite(v) ? static_cast<std::int64_t>(std::nearbyint(std::clamp(v, -9.0e18, 9.0e18))) : 0;
  SetValueOfName(WrittenParam(ctx, a, 3), std::to_string(r), ActorOf(ctx.target));
}

void DoLeftStr(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // With empty text, a length of 0 or less, or no target name, the target variable keeps its old
  // value; it is not cleared.
  if (a.sParam1.empty() || a.nParam2 <= 0 || a.sParam3.empty()) return;
  SetValueOfName(a.sParam3, LeftGbkBytes(a.sParam1, a.nParam2), ActorOf(ctx.target));
}

void DoReturn(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  IScriptPlayer* p = ctx.target;
  if (!LiveScriptPlayer(p)) return;
  std::int64_t v = a.nParam1;
  // A number of 0 may mean that the parameter is a variable's name, so its value is looked up.
  // Text that is no number ends as 0.
  if (v == 0) v = StrToInt32Def(GetValueOfName(a.sParam1, p->VarActor()), 0);
  p->SetOutValue(static_cast<std::int32_t>(v));
}

void DoPkPoint(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  IScriptPlayer* p = ctx.target;
  if (!LiveScriptPlayer(p)) return;
  std::int64_t n = a.nParam1;
  std::int64_t var = 0;
  // A parameter that can be read as a variable takes precedence over the parsed number.
  if (ConditionOfGetValValue(p, a.sParam1, var)) n = var;
  const std::int64_t cur = p->PkPoint();
  std::int64_t v = 0;
  // The amount is a change, held between 0 and 10000: 30 points with -50 become 0, 9950 with 100
  // become 10000. An amount of 0 is the exception: v keeps its initial 0 and the points are wiped.
  if (n < 0)
    v = std::max<std::int64_t>(0, cur + n);
  else if (n > 0)
    v = std::min<std::int64_t>(kPkPointMax, cur + n);
  p->SetPkPoint(static_cast<std::int32_t>(v));
}

// The list lines: which name goes into (or out of) the file.
void ListAction(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  IScriptPlayer* p = ctx.target;
  if (!LiveScriptPlayer(p)) return;
  std::string name;
  const std::int32_t code = a.nCMDCode;
  switch (code) {
    case 128: case 129: name = p->Name(); break;
    case 130: case 131:
      name = p->GuildName();
      // A player without a guild is skipped without an error, so no empty name gets into a guild
      // list.
      if (name.empty()) return;
      break;
    case 132: case 133: name = p->Account(); break;
    case 134: case 135: name = p->IPaddr(); break;
    default:  // ADDTEXTLIST / DELTEXTLIST
      name = a.sParam2;
      ConditionOfGetValValue(p, a.sParam2, name);
      break;
  }
  // These codes add and the others registered for this function remove: in 128 to 135 the even
  // code adds and the odd one after it removes, while 340 adds and 41 removes.
  const bool add = code == 128 || code == 130 || code == 132 || code == 134 || code == 340;
  // A list named by substituted tags (a player's text may be among them)
  // is never a script file.
  if (std::string rel; ParamWasSubstituted(a, a.sParam1) &&
                       NormaliseRelativeName(NpcListFileName(ctx.npc, a.sParam1), rel) && IsScriptFileName(rel)) {
    ScriptActionError(ctx.npc, p, "a script file named by substituted text: " + rel, a,
                      std::string(CommandWordOf(false, code)));
    return;
  }
  const bool ok = add ? AddList(ctx.npc, name, a.sParam1) : DelList(ctx.npc, name, a.sParam1);
  if (!ok) ScriptActionError(ctx.npc, p, "", a, std::string(CommandWordOf(false, code)));
}

void DoClearDelayGoto(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  IScriptPlayer* p = ctx.target;
  if (!LiveScriptPlayer(p)) return;
  // Parameter 1 only sends the client its message and leaves ClearDelayTime uncalled. Otherwise a
  // parameter starting with "@" is passed on as the label, and anything else as an empty one.
  if (a.nParam1 == 1) {
    p->SendDefMessage(SM_CLEARDELAYGOTO, 0, 0, 0, 0, {});
    return;
  }
  p->ClearDelayTime(!a.sParam1.empty() && a.sParam1[0] == '@' ? a.sParam1 : std::string());
}

void DoStop(TNpcActionCtx& ctx, TQuestActionInfo&) {
  if (LiveScriptPlayer(ctx.target)) ctx.target->SetStopFlag();
}

void DoChangeHumNewValue(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  IScriptPlayer* p = ctx.target;
  // The index comes from the script, so it is limited to 0 to 255 before it reaches the player's
  // table.
  if (!LiveScriptPlayer(p) || a.nParam1 < 0 || a.nParam1 >= kTempAbilEntries) return;
  // The third parameter is a duration in seconds, turned into an end time. The clamp fits that
  // time into 32 bits: one before the epoch becomes 0, one too far ahead the largest value, where
  // a plain cast would wrap.
  const std::int64_t until = GetUnixTime() + a.nParam3;
  p->SetTempAbil(static_cast<int>(a.nParam1), a.nParam2,
                 static_cast<std::uint32_t>(std::clamp<std::int64_t>(until, 0, UINT32_MAX)));
}

}  // namespace

void RegisterInlineActions() {
  for (std::int32_t code = 110; code <= 113; ++code) RegisterNpcActionEx(code, &ParamRegister);
  RegisterNpcActionEx(114, &DoExeAction);
  RegisterNpcActionEx(71, &DoGoto);
  RegisterNpcActionEx(109, &DoBreak);
  RegisterNpcActionEx(104, &DoClose);
  RegisterNpcActionEx(58, &DoSet);
  RegisterNpcActionEx(105, &DoReset);
  RegisterNpcActionEx(106, &DoSetOpen);
  RegisterNpcActionEx(107, &DoSetUnit);
  RegisterNpcActionEx(108, &DoResetUnit);
  RegisterNpcActionEx(64, &DoSum);
  RegisterNpcActionEx(70, &DoMovr);
  RegisterNpcActionEx(358, &DoSetRandomNo);
  RegisterNpcActionEx(447, &DoCalcPer);
  RegisterNpcActionEx(458, &DoLeftStr);
  RegisterNpcActionEx(250, &DoReturn);
  RegisterNpcActionEx(120, &DoPkPoint);
  // ListAction tells these ten commands apart by their code, and its default branch takes 340 and
  // 41. A code added here also needs a place in that switch and, if it adds names, in the add
  // test.
  for (std::int32_t code : {128, 129, 130, 131, 132, 133, 134, 135, 340, 41}) RegisterNpcActionEx(code, &ListAction);
  RegisterNpcActionEx(25, &DoClearDelayGoto);
  RegisterNpcActionEx(434, &DoStop);
  RegisterNpcActionEx(9, &DoChangeHumNewValue);
  RegisterNpcActionEx(453, &DoChangeHumNewValue);
}

}  // namespace quarn
