// Timed abilities, status modes and combat modifiers: the timed slots and
// the boosts by id, the change modes, attack mode, power rate, pending
// damage, speed rates, element values and the buff list.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/buff/Buff.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/move/PlayModes.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace modeactions {

// The fallback length for an ability command without a usable fourth parameter. It is close to
// 24.9 days, and in milliseconds (2147483000) it still fits a signed 32-bit number.
constexpr std::int64_t kDefaultBoostSeconds = 2147483;
constexpr std::int32_t kHideBuff = 8;
constexpr std::int32_t kDuranceStatus = 48;
constexpr std::int32_t kDuranceEffect = 2950;

// The operator of the ability commands: the text variable named by the
// parameter when it holds a text, else the parameter itself.
char BoostOp(IScriptPlayer* player, const std::string& s) {
  // A text held in the variable wins over the parameter, and its first character is taken as it
  // stands: "+5" gives '+'. An empty parameter skips the lookup. The callers treat '\0' as a
  // missing operator and report an error.
  std::string v;
  if (!s.empty() && ConditionOfGetValValue(player, s, v) && !v.empty()) return v[0];
  return OpChar(s);
}

// With an old value of 20 and v of 5, '+' gives 25, '-' gives 15 and '=' gives 5. An unknown
// operator keeps the old value, so a stray character from a variable does not change the boost.
std::int64_t ApplyBoostOp(char op, std::int64_t old, std::int64_t v) {
  switch (op) {
    case '+': return old + v;
    case '-': return old - v;
    case '=': return v;
    default: return old;
  }
}

// The sum is made in 64 bits and clamped before the cast, so a very long time lands on
// kChangeModeForever instead of wrapping to a negative end. At time 1000, 60 seconds gives 1060
// and -5000 gives 0.
std::int32_t UnixAfter(std::int64_t seconds) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(GetUnixTime() + seconds, 0, kChangeModeForever));
}

// Call it before the flag is assigned, because oldOn is read from the player at the call. A null
// player is allowed and logs an empty label.
void LogModeChange(TNormNpc& npc, IScriptPlayer* player, TPlayObject& p, int mode, bool oldOn, bool newOn) {
  OutDebugLogF("[Script] CHANGEMODE %d by NPC %s label %s on %s: %d -> %d", mode, npc.m_sCharName.c_str(),
               player ? player->ScriptCurrLable().c_str() : "", p.m_sCharName.c_str(), oldOn ? 1 : 0, newOn ? 1 : 0);
}

// Kind must be 1 to 3, which both callers check first: the index is kind - 1 in an unsigned type,
// so a kind of 0 would become a huge index. A new call replaces the value, the tag and the end of
// that kind together.
void SetSpeedEntry(TPlayObject& p, std::int64_t kind, std::int64_t value, std::int32_t tag, std::int64_t seconds) {
  const std::size_t k = static_cast<std::size_t>(kind - 1);
  p.m_SpeedRate[k] = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  // The tag tells which command wrote the entry: 0 from ActionOfChangeSpeed, 1 from
  // ActionOfChangeSpeedEx.
  p.m_SpeedRateTag[k] = tag;
  // Zero or negative seconds mean no end, stored as the largest tick. Otherwise the end is an
  // absolute tick in milliseconds, so 30 seconds adds 30000.
  p.m_SpeedRateTick[k] =
      seconds > 0 ? GetTickCount64() + static_cast<Tick>(seconds) * 1000 : std::numeric_limits<Tick>::max();
  // Runs after the three arrays are written, so that the new speed is worked out from the complete
  // entry.
  p.CalcSpeed(false);
  // Its hero's intervals follow the master's.
  TBaseObject* hero = p.PlayerCore() ? p.PlayerCore()->HeroObject() : nullptr;
  // ValidCret comes before the cast because dynamic_cast reads the object itself and must not be
  // given a stale pointer.
  if (auto* h = hero && ValidCret(hero) ? dynamic_cast<TPlayObject*>(hero) : nullptr) h->CalcSpeed(false);
}

// The modes CHANGEMODEEX starts its own way (the others are shared with
// the Lua host): 11 the durance point, 15 to 17 the immunities, 22 hiding.
void StartScriptChangeMode(TBaseObject& c, std::int64_t id, std::int64_t seconds, std::int32_t value) {
  // Reached when StartSharedChangeMode returned false for the id. The end of the mode is already
  // stored by ActionOfChangeModeEx; here the flags and side effects are started, and an id without
  // a case does nothing more.
  switch (id) {
    case 11: {
      TEnvirnoment* envir = c.m_PEnvir;
      if (!envir) break;
      const std::int32_t r = value;
      const std::int32_t answer = envir->CheckCanAddDurancePoint(c.m_nCurrX, c.m_nCurrY, r);
      // Only an answer of 1 places the point. The refusals -1 and -2 are explained to a player,
      // while other creatures are refused silently.
      if (answer == 1) {
        // The two calls take different times: the map point gets an absolute end in Unix seconds,
        // the zone a length in milliseconds. For 10 seconds that is now + 10 and 10000. Negative
        // seconds count as 0 in both.
        envir->AddDurancePoint(c.m_nCurrX, c.m_nCurrY, r, GetUnixTime() + std::max<std::int64_t>(seconds, 0));
        CreatureWorld().NewSafeZoneEX(envir, c.m_nCurrX, c.m_nCurrY, r, std::max<std::int64_t>(seconds, 0) * 1000);
        c.MakePoison(kDuranceStatus, seconds, 0, true, nullptr, 0);
      } else if (c.IsPlayerCharacter() && c.PlayerCore()) {
        if (answer == -1) c.PlayerCore()->SysMsg("禁止在安全区使用禁锢", c_Red, t_Hint);
        if (answer == -2) c.PlayerCore()->SysMsg("禁锢的空间无法重叠", c_Red, t_Hint);
      }
      break;
    }
    case 15: c.m_boUnSettle = true; break;
    case 16: c.m_boUnMode12 = true; break;
    case 17: c.m_boUnMode13 = true; break;
    case 22:
      c.m_boHideMode = true;
      c.m_boTransparent = true;
      c.m_boMoveClearHide = false;
      // The flags above are set even when the creature has no buff holder; the buff is added on
      // top of them where there is one.
      if (ICreatureBuff* buff = c.Buff()) buff->AddBuff(kHideBuff, seconds);
      break;
    default: break;
  }
}

}  // namespace modeactions

using namespace modeactions;

// Changes one numbered slot, or zeroes the values of all slots on CLEAR. The value builds on what
// the slot holds, but the time is replaced, not extended: a second call with 60 seconds ends 60
// seconds from that call, whatever was left before.
void ActionOfChangeHumAbility(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  if (SameTextAscii(info.sParam1, "CLEAR")) {
    p->m_wStatusArrValue2.fill(0);
    p->RecalcAbilitys(true);
    p->SendAbility(true);
    return;
  }
  const std::int64_t slot = PlayerVarOrNum(player, info.sParam1, -1);
  const char op = BoostOp(player, info.sParam2);
  const std::int64_t value = PlayerVarOrNum(player, info.sParam3, -1);
  const std::int64_t seconds = PlayerVarOrNum(player, info.sParam4, kDefaultBoostSeconds);
  // The -1 fallbacks make an unreadable slot or value fail here. A decrease is written with the
  // '-' operator and a positive value, since negative values are refused.
  if (slot < 1 || slot > kStatusArr2Count || value < 0 || op == '\0') {
    ScriptActionError(npc, player, "", info, "CHANGEHUMABILITY");
    return;
  }
  // Scripts count slots from 1, the arrays from 0. The check above keeps the index in range.
  const std::size_t i = static_cast<std::size_t>(slot - 1);
  p->m_wStatusArrValue2[i] = ApplyBoostOp(op, p->m_wStatusArrValue2[i], value);
  p->m_dwStatusArrTimeOutTick2[i] = UnixAfter(seconds);
  // Value and end must both be stored before the recalculation, and the recalculation must precede
  // SendAbility, or the client would be sent the old numbers.
  p->RecalcAbilitys(true);
  p->SendAbility(true);
}

// Works like the slot command but keeps its boosts under an id, in m_TempAbils. It does not
// recalculate here: it sets m_boRecal and leaves the work to whoever reads that flag.
void ActionOfChangeHumAbilityByID(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  if (SameTextAscii(info.sParam1, "CLEAR")) {
    p->Owned().m_TempAbils.clear();
    p->m_boRecal = true;
    return;
  }
  const std::int64_t id = PlayerVarOrNum(player, info.sParam1, -1);
  const char op = BoostOp(player, info.sParam2);
  const std::int64_t value = PlayerVarOrNum(player, info.sParam3, -1);
  const std::int64_t seconds = PlayerVarOrNum(player, info.sParam4, kDefaultBoostSeconds);
  if (value < 0 || op == '\0') {
    ScriptActionError(npc, player, "", info, "CHANGEHUMABILITYEX");
    return;
  }
  TAbilTemp& boost = p->Owned().m_TempAbils[static_cast<std::int32_t>(id)];
  boost.nID = static_cast<std::int32_t>(id);
  // The entry's own value is the old value, so '+' on an id already held adds to that boost, while
  // '=' replaces it.
  boost.nValue = ApplyBoostOp(op, boost.nValue, value);
  // The end is kept in 64 bits: long boosts end when they should.
  boost.nLast = GetTickCount64() + static_cast<Tick>(std::max<std::int64_t>(seconds, 0)) * 1000;
  // m_dwRecalTick keeps the earliest known end, with 0 meaning none is set. If it holds 5000, a
  // boost ending at 8000 leaves it alone and one ending at 3000 moves it to 3000.
  if (p->m_dwRecalTick == 0 || p->m_dwRecalTick > boost.nLast) p->m_dwRecalTick = boost.nLast;
  p->m_boRecal = true;
}

// The first parameter picks the ability number, the second names the variable that receives the
// value as text. Without a variable name nothing is done.
void ActionOfGetAbilValue(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam2.empty()) return;
  const std::int64_t v = p->Abil().GetAbilValue(static_cast<std::int32_t>(info.nParam1));
  SetValueOfName(info.sParam2, std::to_string(v), p->VarActor());
}

void ActionOfObjectAbilityEx(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The creature in front must be valid and a player; in the other cases the command ends quietly
  // and the variable keeps its value.
  TBaseObject* front = p->GetPoseCreate(true);
  auto* f = front && ValidCret(front) && front->IsPlayerCharacter() ? dynamic_cast<TPlayObject*>(front) : nullptr;
  if (!f) return;
  const TAbility& w = p->Abil().m_WAbil;
  std::int64_t value = 0;
  switch (info.nParam1) {
    case 0: value = w.HP; break;
    case 1: case 14: case 15: value = w.MaxHP; break;
    case 2: value = w.MP; break;
    case 3: value = w.MaxMP; break;
    case 4: value = w.AC1; break;
    case 5: value = w.AC2; break;
    case 6: value = w.MAC1; break;
    case 7: value = w.MAC2; break;
    case 8: value = w.DC1; break;
    case 9: value = w.DC2; break;
    case 10: value = w.MC1; break;
    case 11: value = w.MC2; break;
    case 12: value = w.SC1; break;
    case 13: value = w.SC2; break;
    // An unknown ability number leaves value at 0, and that 0 is still written to the variable.
    default: break;
  }
  // Keeps the low 32 bits as an unsigned number, so a negative value would come out as a large
  // positive one: -1 becomes 4294967295.
  value = static_cast<std::int64_t>(static_cast<std::uint32_t>(value));
  // The reference wraps the player in front, so the write and any error below go through that
  // player and not through the one running the script.
  TScriptPlayerRef ref(f);
  // Written as "ability variable [name]": the variable is the second
  // parameter, the name key of a named variable the third.
  const int n = ScriptVarNo(info.sParam2);
  const TVarKind kind = VarKindOf(n);
  const std::string key = info.sParam3.empty() ? info.sParam2 : info.sParam3;
  // A variable that is not of an integer kind is reported without trying the write; a failed write
  // gives the same error.
  if (!IsIntVarKind(kind) || !ScriptVarWriteInt(ref.get(), n, key, value))
    ScriptActionError(npc, ref.get(), "", info, "GetObjectAbilityEx");
}

void ActionOfChangeMode(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t mode = info.nParam1;
  if (mode < 1 || mode > 3) {
    ScriptActionError(npc, player, "", info, "CHANGEMODE");
    return;
  }
  // Only a value of 1 switches the mode on. Any other number, or a missing parameter, switches it
  // off.
  const bool on = Str_ToInt64(info.sParam2, -1) == 1;
  switch (mode) {
    case 1:
      LogModeChange(npc, player, *p, 1, p->m_boAdminMode, on);
      p->m_boAdminMode = on;
      p->SysMsg(on ? "已进入管理员模式." : "已退出管理员模式.", c_Green, t_Hint);
      break;
    case 2:
      LogModeChange(npc, player, *p, 2, p->m_boSuperMan, on);
      p->m_boSuperMan = on;
      p->SysMsg(on ? "已进入无敌模式." : "已退出无敌模式.", c_Green, t_Hint);
      break;
    default:
      if (on) {
        // The disappear message goes out before the hide flags are set below. On leaving, the
        // order is turned round: fixed hide mode is dropped first, then RM_TURN carries the
        // current direction and position.
        p->Msg().SendRefMsg(RM_DISAPPEAR, 1, 1, 1, 1, "");
        p->SysMsg("已进入隐身模式.", c_Green, t_Hint);
      } else {
        p->setm_boFixedHideMode(false);
        p->Msg().SendRefMsg(RM_TURN, p->m_btDirection, p->m_nCurrX, p->m_nCurrY, 0, "");
        p->SysMsg("已退出隐身模式.", c_Green, t_Hint);
      }
      // These three flags belong to mode 3 and change together, so leaving the mode also ends
      // m_boSuperManEx.
      p->m_boObMode = on;
      p->setm_boFixedHideMode(on);
      p->m_boSuperManEx = on;
      break;
  }
}

// Works on any creature, not just a player. The end is stored first, then the mode is started, and
// then abilities and status are refreshed. The player is used for error reports.
void ActionOfChangeModeEx(TNormNpc& npc, IScriptPlayer* player, TBaseObject* c, const TQuestActionInfo& info) {
  if (!c) return;
  const std::int64_t id = info.nParam1;
  if (id < 1 || id > kChangeModeLast) {
    ScriptActionError(npc, player, "", info, "CHANGEMODEEX");
    return;
  }
  const std::int64_t seconds = info.nParam2;
  TChangeMode& m = c->m_wStatusArrValue3[static_cast<std::size_t>(id - 1)];
  // A length of -1 means without end. Other lengths become an absolute Unix time, so 0 ends at
  // once.
  m.nTime = seconds == -1 ? kChangeModeForever : UnixAfter(seconds);
  const std::int32_t value = static_cast<std::int32_t>(info.nParam3);
  const std::int32_t param = static_cast<std::int32_t>(info.nParam4);
  // The shared starter is asked first; the starter of this file runs only for an id it does not
  // take.
  if (!StartSharedChangeMode(*c, static_cast<int>(id), seconds, UnixAfter(seconds), value, param))
    StartScriptChangeMode(*c, id, seconds, value);
  // The timed ability slots are left alone (the mode's end is its own).
  c->RecalcAbilitys(true);
  if (c->IsPlayerCharacter()) {
    if (TPlayObject* p = dynamic_cast<TPlayObject*>(c)) p->SendAbility(true);
  }
  c->StatusChanged();
}

void ActionOfChangeAttackMode(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // Out-of-range modes are ignored without an error, and the range makes the cast to 32 bits
  // lossless.
  if (!p || info.nParam1 < 0 || info.nParam1 > 11) return;
  p->ClientChangeAttackMode(static_cast<std::int32_t>(info.nParam1));
}

void ActionOfPowerRate(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t percent = Str_ToInt64(info.sParam1, -1);
  const std::int64_t seconds = Str_ToInt64(info.sParam2, -1);
  if (percent < 0 || seconds < 0) {
    ScriptActionError(npc, player, "", info, "POWERRATE");
    return;
  }
  // Oversized numbers are cut to what the fields can hold, so a huge percentage cannot wrap to a
  // negative one.
  p->m_nPowerRate = static_cast<std::int32_t>(std::min<std::int64_t>(percent, INT32_MAX));
  // The length stays in seconds while the start below is a millisecond tick, so code comparing the
  // two has to multiply by 1000.
  p->m_dwPowerRateTime = static_cast<std::uint32_t>(std::min<std::int64_t>(seconds, UINT32_MAX));
  p->m_dwPowerRateTick = GetTickCount64();
}

void ActionOfChangeDamageValue(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t d = p->m_nNpcdamage, v = info.nParam3;
  const char op = OpChar(info.sParam2);
  if (info.nParam1 != 0) {
    // The third parameter is a percentage of the pending damage here. With 250 pending and 30
    // percent, part is 75: '+' gives 325, '-' 175 and '=' 75. In the default rounding mode halves
    // go to the even number, so 2.5 becomes 2.
    const std::int64_t part =
        static_cast<std::int64_t>(std::nearbyint(static_cast<double>(d) / 100.0 * static_cast<double>(v)));
    if (op == '+') p->m_nNpcdamage = d + part;
    else if (op == '-') p->m_nNpcdamage = d - part;
    else if (op == '=') p->m_nNpcdamage = part;
  } else {
    // Here the third parameter is a plain amount, and a subtraction stops at 0: 50 less 80 gives
    // 0.
    if (op == '+') p->m_nNpcdamage = d + v;
    else if (op == '-') p->m_nNpcdamage = std::max<std::int64_t>(0, d - v);
    else if (op == '=') p->m_nNpcdamage = v;
  }
}

void ActionOfChangeSpeed(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // The value is held to -10 to 10 here. ActionOfChangeSpeedEx writes the same entries without
  // that limit, so the later of the two commands wins.
  if (!p || info.nParam1 < 1 || info.nParam1 > 3 || info.nParam2 < -10 || info.nParam2 > 10) return;
  SetSpeedEntry(*p, info.nParam1, info.nParam2, 0, info.nParam3);
}

void ActionOfChangeSpeedEx(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.nParam1 < 1 || info.nParam1 > 3) return;
  SetSpeedEntry(*p, info.nParam1, info.nParam2, 1, info.nParam3);
}

void ActionOfChangeWuxin(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Maps parameter 1 to system variable 18 and 4 to 19. Index 0 stands for no match and skips the
  // change, though the abilities are still recalculated and sent. The second parameter is added to
  // the old value, not set.
  const int idx = info.nParam1 == 1 ? 18 : info.nParam1 == 4 ? 19 : 0;
  if (idx != 0)
    p->ChangeSysVar(idx, static_cast<std::int32_t>(static_cast<std::int64_t>(p->m_SysVal[static_cast<std::size_t>(idx)]) +
                                                   info.nParam2));
  p->RecalcAbilitys(true);
  p->SendAbility(true);
}

void ActionOfGetAllBuffID(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty() || info.sParam2.empty()) return;
  std::vector<std::int32_t> ids;
  // A player without a TBuff gives a null cast and an empty id list, so the variables then receive
  // an empty text and "0".
  if (auto* b = dynamic_cast<TBuff*>(p->Buff())) b->GetAllBuff(ids);
  std::string list;
  // The separator goes before each id but the first: 3, 8 and 12 become "3#8#12", with a count of
  // "3" in the second variable.
  for (std::size_t i = 0; i < ids.size(); ++i) list += (i ? "#" : "") + std::to_string(ids[i]);
  SetValueOfName(info.sParam1, list, p->VarActor());
  SetValueOfName(info.sParam2, std::to_string(ids.size()), p->VarActor());
}

namespace {

// Adapts the context form of a handler, since the creature to change is picked by
// PlayerActCreature and need not be the player passed along with it.
void RunChangeModeExLine(TNpcActionCtx& ctx, TQuestActionInfo& info) {
  ActionOfChangeModeEx(ctx.npc, ctx.target, PlayerActCreature(ctx), info);
}

}  // namespace

// Ties script command numbers to their handlers. 87 and 255 share one handler, and 342 uses the
// context form because it can act on other creatures.
void RegisterPlayerModeActions() {
  RegisterNpcAction(85, &ActionOfChangeHumAbility);
  RegisterNpcAction(454, &ActionOfChangeHumAbilityByID);
  RegisterNpcAction(824, &ActionOfGetAbilValue);
  RegisterNpcAction(748, &ActionOfObjectAbilityEx);
  RegisterNpcAction(271, &ActionOfChangeMode);
  RegisterNpcActionEx(342, &RunChangeModeExLine);
  RegisterNpcAction(87, &ActionOfChangeAttackMode);
  RegisterNpcAction(255, &ActionOfChangeAttackMode);
  RegisterNpcAction(93, &ActionOfPowerRate);
  RegisterNpcAction(417, &ActionOfChangeDamageValue);
  RegisterNpcAction(435, &ActionOfChangeSpeed);
  RegisterNpcAction(894, &ActionOfChangeSpeedEx);
  RegisterNpcAction(315, &ActionOfChangeWuxin);
  RegisterNpcAction(969, &ActionOfGetAllBuffID);
}

}  // namespace quarn
