// Experience, level, HP and MP, revival, rebirth and ability points.
#include <algorithm>
#include <cmath>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace expactions {

// Carries out the script lines that change a character's experience, level, HP, MP, rebirth count
// and ability points. A typical action resolves its player, reads a number or variable, changes
// the values held by MyAbil or the player object, and only then reports, so clients and logs see
// the new state. Level changes set the level first and recompute what depends on it afterwards.
// The HP and MP actions also work on monsters, and therefore take the creature as an extra
// argument from small adapters at the end.
constexpr std::uint8_t kExpKindScript = 2;
constexpr std::uint64_t kHealBlockedBit = 0x80;  // buffs forbid HP gain
constexpr std::int32_t kRebirthLogAct = 9999;
constexpr std::int32_t kMaxLevel = 65535;
constexpr int kRebirthMax = 255;

bool CrossNode() {
  const TGameConfig* cfg = g_DataConfig.Get();
  // Without a loaded configuration the server counts as an ordinary one.
  return cfg && cfg->nKuafuServer == 1;
}

void MirrorHpMp(TBaseObject& c) {
  IPlayerCore* pc = c.PlayerCore();
  if (!pc || !c.IsPlayerCharacter()) return;
  // The two calls differ in spelling and are separate methods: the first is for a cross-server
  // node, the second for any other server.
  if (CrossNode())
    pc->SendKuaFuHPMP();
  else
    pc->SendKuafuHpMp();
}

void RebirthLog(TNormNpc& npc, TPlayObject& p) {
  TScriptActLog log = DispatchActLog();
  // A missing log is reported but undoes nothing; the rebirth has already been applied when this
  // runs.
  if (!log.LogAct) {
    DispatchMissing("game log", "rebirth record");
    return;
  }
  const std::string memo = NpcMemoReason(npc);
  // Only what follows the first bar is kept: "A|B|C" gives "B|C", and a memo without a bar gives
  // an empty text.
  const std::size_t bar = memo.find('|');
  const std::string text = "NPC调整 " + (p.m_PEnvir ? p.m_PEnvir->sMapDesc : std::string()) + "(" + p.m_sMapName + ")|" +
                           (bar == std::string::npos ? std::string() : memo.substr(bar + 1));
  log.LogAct(p, kRebirthLogAct, {p.m_nCurrX, p.m_nCurrY, p.m_btReLevel, 0, 0}, text);
}

void AfterRebirth(TPlayObject& p, std::int64_t level) {
  MyAbil& a = p.Abil();
  // A level of 0 or less keeps the current level; the experience may still be cleared below.
  if (level > 0) {
    // Capped before the 16-bit cast, since 65536 would otherwise become level 0.
    a.SetLevel(static_cast<std::uint16_t>(std::min<std::int64_t>(level, kMaxLevel)));
    a.RecalcLevelAbilitys();
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boReNewLevelClearExp) {
    a.m_Abil.Exp = 0;
    a.m_WAbil.Exp = 0;
  }
}

// Fits a value into one 16-bit half: -3 becomes 0 and 70000 becomes 65535, so a half never spills
// into its neighbour.
std::uint32_t HalfClamp(std::int64_t v) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 65535)); }

}  // namespace expactions

using namespace expactions;

void TakeExpByLevels(TPlayObject& p, std::int64_t amount, std::int64_t wParam) {
  // The whole 64-bit amount is removed, level by level.
  MyAbil& a = p.Abil();
  std::int64_t rest = amount;
  bool changed = false;
  while (rest > 0) {
    // Strictly greater, so taking exactly the experience held costs a level. Example: level 3 with
    // 50, taking 120, where level 2 has a maximum of 100. The 50 go, 70 remain, level 2 starts at
    // 100 and ends at 30.
    if (a.m_Abil.Exp > rest) {
      a.m_Abil.Exp -= rest;
      changed = true;
      break;
    }
    rest -= a.m_Abil.Exp;
    // Also ends the loop: every other pass that continues lowers the level by one, so it reaches 1
    // at the latest. Emptying the experience here does not by itself set changed.
    if (a.GetLevel() <= 1) {
      a.m_Abil.Exp = 0;
      break;
    }
    // The level values are recomputed first: the experience becomes the
    // maximum of the new level.
    a.SetLevel(static_cast<std::uint16_t>(a.GetLevel() - 1));
    a.RecalcLevelAbilitys();
    a.m_Abil.Exp = a.m_Abil.MaxExp;
    p.QueueMsg(RM_WINEXP, wParam, 0, 0, 0, "", 0);
    changed = true;
  }
  // The working copy is brought into line once, after the loop, even when nothing was taken.
  a.m_WAbil.Exp = a.m_Abil.Exp;
  if (changed) p.HasLevelUp(0);
}

void ActionOfChangeExp(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::int64_t amount = Str_ToInt64(info.sParam2, -1);
  // A negative literal is treated as a possible variable name. The variable itself may hold a
  // negative value, which '=' refuses and '-' ignores.
  if (amount < 0 && !ConditionOfGetValValue(player, info.sParam2, amount)) {
    ScriptActionError(npc, player, "", info, "CHANGEEXP");
    return;
  }
  MyAbil& a = p->Abil();
  // Only the low byte counts, so 256 means no effect.
  const bool effect = (info.nParam4 & 0xFF) != 0;
  switch (OpChar(info.sParam1)) {
    case '+':
      p->GetExp(amount, kExpKindScript, 0, true, effect, npc.m_sCharName + "npc给与+", 0);
      if (Str_ToInt64(info.sParam3, -1) > 0) p->AddExpToBagItem(static_cast<std::uint32_t>(amount));
      return;
    case '=':
      if (amount < 0) return;
      a.m_Abil.Exp = amount;
      a.m_WAbil.Exp = amount;
      p->SendDefMessage(SM_WINEXP, 0, 0, 0, 0, "{\"Exp\":" + std::to_string(amount) + ",\"Gain\":0}");
      p->CheckLevelUp();
      return;
    case '-': TakeExpByLevels(*p, amount, info.nParam4); return;
    default: return;
  }
}

void ActionOfChangeLevel(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  MyAbil& a = p->Abil();
  const std::int32_t old = a.GetLevel();
  std::int64_t n = 0;
  if (!PlayerNumOrVar(player, info.sParam2, n)) {
    ScriptActionError(npc, player, "", info, "CHANGELEVEL");
    return;
  }
  std::int64_t level = -1;
  switch (OpChar(info.sParam1)) {
    // Sums stop at the ends of the range: 65530 plus 10 gives 65535, and 10 minus 20 gives 0. With
    // '=' a value outside 1 to 65535 is ignored instead of clamped.
    case '+': level = std::clamp<std::int64_t>(old + n, 0, kMaxLevel); break;
    case '-': level = std::clamp<std::int64_t>(old - n, 0, kMaxLevel); break;
    case '=':
      if (n >= 1 && n <= kMaxLevel) level = n;
      break;
    default: break;
  }
  // Still -1 when the operator is unknown or '=' was given a value out of range.
  if (level < 0) return;
  a.SetLevel(static_cast<std::uint16_t>(level));
  a.RecalcLevelAbilitys();
  p->HasLevelUp(old);
}

void ActionOfHumanHP(TNormNpc& npc, IScriptPlayer* player, TBaseObject* c, const TQuestActionInfo& info) {
  if (!c) return;
  // Tested before the operator is read, so the bit stops the whole line.
  if (ICreatureBuff* b = c->Buff(); b && (b->m_nDisAction & kHealBlockedBit)) return;
  const bool isPlayer = c->IsPlayerCharacter();
  std::int64_t amount = Str_ToInt64(info.sParam2, -1);
  if (amount < 0 && isPlayer && !ConditionOfGetValValue(player, info.sParam2, amount)) {
    ScriptActionError(npc, player, "", info, "HUMANHP");
    return;
  }
  MyAbil& a = c->Abil();
  std::int32_t kind = static_cast<std::int32_t>(info.nParam3);
  const std::int64_t old = a.GetHP();
  const char op = OpChar(info.sParam1);
  if (op == '+' || op == '-') {
    if (op == '+') {
      // A script that names no kind gets 4 for a gain and 1 for a loss; '=' keeps 0.
      if (kind == 0) kind = 4;
      a.SetHp(std::min(a.GetMaxHP(), old + amount));
    } else {
      if (kind == 0) kind = 1;
      // More than the creature has leaves 0: 30 HP minus 50 gives 0.
      a.SetHp(amount > old ? 0 : old - amount);
    }
    // The hitter is told on his own world thread.
    TBaseObject* hiter = c->m_LastHiter;
    if (hiter && ValidCret(hiter) && hiter->IsPlayerCharacter())
      hiter->RunOnOwnerThread([eff = static_cast<std::uint8_t>(kind), id = c->m_sUserID, amount](TBaseObject* h) {
        h->SendAttackEff(eff, id, amount);
      });
  } else if (op == '=') {
    a.SetHp(amount);
  }
  // For a monster the work ends here; mirroring, health messages and the "@hpchange" label are for
  // players.
  if (!isPlayer) return;
  MirrorHpMp(*c);
  if (a.GetHP() == old) return;
  // This way reports the real difference, the other the amount asked for: at 90 of 100 HP, plus 50
  // reports 10 here and 50 below.
  if (info.nParam4 > 0) {
    c->HealthSpellChanged(static_cast<std::uint8_t>(kind), a.GetHP() - old, 1);
  } else {
    TProcessMessage m{};
    m.nParam1 = kind;
    m.nParam2 = amount;
    m.BaseObject = c;
    c->RefHealthSpellChange(m, nullptr);
  }
  if (c->PlayerCore()) c->PlayerCore()->FuncNpcCall("@hpchange");
}

void ActionOfHumanMP(TNormNpc& npc, IScriptPlayer* player, TBaseObject* c, const TQuestActionInfo& info) {
  if (!c) return;
  const bool isPlayer = c->IsPlayerCharacter();
  char* end = nullptr;
  const double d = info.sParam2.empty() ? 0.0 : std::strtod(info.sParam2.c_str(), &end);
  // The whole text must be a finite number, so "12abc" is tried as a variable name instead.
  // Fractions are accepted and rounded: "7.6" becomes 7.
  const bool number = !info.sParam2.empty() && end && *end == '\0' && std::isfinite(d);
  std::int64_t amount = number ? static_cast<std::int64_t>(std::nearbyint(d)) : 0;
  if (isPlayer && (!number || amount < 0) && !ConditionOfGetValValue(player, info.sParam2, amount)) {
    ScriptActionError(npc, player, "", info, "HUMANMP");
    return;
  }
  MyAbil& a = c->Abil();
  const std::int64_t mp = a.GetMP();
  switch (OpChar(info.sParam1)) {
    case '+': a.SetMp(std::min(a.GetMaxMP(), mp + amount)); break;
    case '-': a.SetMp(amount > mp ? 0 : mp - amount); break;
    case '=': a.SetMp(amount); break;
    default: break;
  }
  if (!isPlayer) return;
  MirrorHpMp(*c);
  TProcessMessage m{};
  m.nParam1 = 0;
  m.nParam2 = amount;
  m.BaseObject = c;
  c->RefHealthSpellChange(m, nullptr);
}

void ActionOfRealive(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  p->ReAlive();
  const std::int64_t hpPct = std::min<std::int64_t>(info.nParam1, 100);
  const std::int64_t mpPct = std::min<std::int64_t>(info.nParam2, 100);
  MyAbil& a = p->Abil();
  // The HP that stays when no positive percentage is given; MP has no such default and is left as
  // ReAlive leaves it.
  a.SetHp(a.m_nLvMaxHP);
  // At least 1 HP, so a small percentage cannot round down to death: 1 percent of 40 is 0.4 and
  // gives 1, while 30 percent of 500 gives 150.
  if (hpPct > 0)
    a.SetHp(std::max<std::int64_t>(1, static_cast<std::int64_t>(std::nearbyint(static_cast<double>(a.GetMaxHP()) / 100.0 * hpPct))));
  if (mpPct > 0)
    a.SetMp(std::max<std::int64_t>(0, static_cast<std::int64_t>(std::nearbyint(static_cast<double>(a.GetMaxMP()) / 100.0 * mpPct))));
  if (CrossNode()) {
    p->SendDefMessage(MS_KUAFU_REALIVETIME, 0, 0, 0, 0, std::to_string(a.GetHP()));
    p->SendKuaFuHPMP();
  }
  p->SendAbility(true);
  if (player) player->SendNpcClose(npc.m_sUserID);
}

void ActionOfReNewLevel(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::int64_t v[3] = {-1, -1, -1};
  const std::string* src[3] = {&info.sParam1, &info.sParam2, &info.sParam3};
  for (int i = 0; i < 3; ++i) {
    v[i] = Str_ToInt64(*src[i], -1);
    if (v[i] < 0) {
      std::int64_t var = -1;
      if (ConditionOfGetValValue(player, *src[i], var)) v[i] = var;
    }
  }
  // All three numbers must be known before anything is changed, so a faulty line has no partial
  // effect.
  if (v[0] < 0 || v[1] < 0 || v[2] < 0) {
    ScriptActionError(npc, player, "", info, "RENEWLEVEL");
    return;
  }
  // Refused, not capped: the counter is one byte, and 255 plus 1 would wrap to 0.
  if (p->m_btReLevel + v[0] > kRebirthMax) return;
  p->m_btReLevel = static_cast<std::uint8_t>(p->m_btReLevel + v[0]);
  AfterRebirth(*p, v[1]);
  // Added in 64 bits and clamped before the cast, so a large grant stops at the 32-bit limit.
  p->m_nBonusPoint = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(p->m_nBonusPoint) + v[2], INT32_MIN, INT32_MAX));
  p->QueueMsg(RM_ADJUST_BONUS, 0, 0, 0, 0, "", 0);
  p->HasLevelUp(0);
  p->RefShowName();
  p->SendAbility(true);
  RebirthLog(npc, *p);
}

void ActionOfReNewLevelEX(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::int64_t rebirth = Str_ToInt64(info.sParam2, -1);
  if (rebirth < 0) {
    std::int64_t var = -1;
    if (ConditionOfGetValValue(player, info.sParam2, var)) rebirth = var;
  }
  const std::int64_t level = Str_ToInt64(info.sParam3, 0);
  if (rebirth < 0) {
    ScriptActionError(npc, player, "", info, "SETSUPERCHANGE");
    return;
  }
  // The -1 covers an unknown operator, and the range test below then drops it together with
  // results that are too low: 3 minus 5 is refused, not set to 0.
  std::int64_t next = -1;
  if (info.sParam1 == "+") next = p->m_btReLevel + rebirth;
  else if (info.sParam1 == "-") next = p->m_btReLevel - rebirth;
  else if (info.sParam1 == "=") next = rebirth;
  if (next < 0 || next > kRebirthMax) return;
  p->m_btReLevel = static_cast<std::uint8_t>(next);
  AfterRebirth(*p, level);
  p->HasLevelUp(0);
  p->RefShowName();
  p->SendAbility(true);
  RebirthLog(npc, *p);
}

void ActionOfRestReNewLevel(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  p->m_btReLevel = 0;
  p->HasLevelUp(0);
  p->SendAbility(true);
}

void ActionOfRestBonusPoint(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TNakedAbility& b = p->m_BonusAbil;
  // The spent points must be summed before the next statement clears them, as they are paid back
  // from this sum.
  const std::int64_t sum = static_cast<std::int64_t>(b.DC) + b.MC + b.SC + b.AC + b.MAC + b.HP + b.MP + b.Hit +
                           b.Speed + b.X2;
  b = TNakedAbility{};
  p->m_nBonusPoint = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(p->m_nBonusPoint) + sum, INT32_MIN, INT32_MAX));
  p->QueueMsg(RM_ADJUST_BONUS, 0, 0, 0, 0, "", 0);
  p->HasLevelUp(0);
  p->SysMsg("分配点数已复位！！！", c_Red, t_Hint);
}

void ActionOfUseBonusPoint(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Parameters 1 to 14 reach slots 51 to 64; missing or unreadable text gives 49 and is refused.
  const std::int64_t index = 50 + Str_ToInt64(info.sParam1, -1);
  const std::int64_t value = Str_ToInt64(info.sParam3, -1);
  if (index < 51 || index > 64 || value < 0) {
    ScriptActionError(npc, player, "", info, "USEBONUSPOINT");
    return;
  }
  // A fourth parameter of 1 limits the change to the low half and 2 to the high half; other values
  // touch both.
  std::int64_t low = value, high = value;
  if (info.nParam4 == 1) high = 0;
  if (info.nParam4 == 2) low = 0;
  std::uint32_t& sv = p->m_SysVal[static_cast<std::size_t>(index)];
  const char op = OpChar(info.sParam2);
  // These slots hold one 32-bit number, while 51 to 55 and 64 pack two 16-bit halves.
  if (index >= 56 && index <= 63) {
    const std::uint32_t l = static_cast<std::uint32_t>(low);
    if (op == '+') sv += l;
    else if (op == '-') sv -= l;
    else if (op == '=') sv = l;
  } else {
    // The halves are worked out apart so that no carry passes between them. With high 20 and low
    // 5, minus 10 on both gives high 10 and low 0.
    const std::int64_t lo = sv & 0xFFFFu, hi = sv >> 16;
    if (op == '+') sv = (HalfClamp(hi + high) << 16) | HalfClamp(lo + low);
    else if (op == '-') sv = (HalfClamp(hi - high) << 16) | HalfClamp(lo - low);
    else if (op == '=') sv = static_cast<std::uint32_t>(high * 65536 + (low % 65536));
  }
  p->m_boRecal = true;
}

void ActionOfUseUpgPoint(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  const TUpgPointMgr* m = UpgPointMgr();
  // Without an upgrade point manager the line does nothing and reports no error.
  if (!p || !m) return;
  // A refusal by the rules (level, points left, no row for the kind) is the
  // player's state, not a fault of the line.
  if (m->OnPlayerBatchUseUpgPoint(*p, info) == TUpgUseResult::BadRequest)
    ScriptActionError(npc, player, "", info, "USEUPGPOINT");
}

void ActionOfRecalcAbilitys(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Recomputed first, so that SendAbility sends the new values.
  p->RecalcAbilitys(true);
  p->SendAbility(true);
}

namespace {

// The creature may be a monster, while ctx.target stays the player whose variables are read and
// who is named in errors.
void RunHumanHPLine(TNpcActionCtx& ctx, TQuestActionInfo& info) {
  ActionOfHumanHP(ctx.npc, ctx.target, PlayerActCreature(ctx), info);
}
void RunHumanMPLine(TNpcActionCtx& ctx, TQuestActionInfo& info) {
  ActionOfHumanMP(ctx.npc, ctx.target, PlayerActCreature(ctx), info);
}

}  // namespace

void RegisterPlayerExpLevelActions() {
  RegisterNpcAction(10, &ActionOfChangeExp);
  RegisterNpcAction(256, &ActionOfChangeLevel);
  // HP and MP need the whole context to find their creature, hence the Ex registration.
  RegisterNpcActionEx(8, &RunHumanHPLine);
  RegisterNpcActionEx(289, &RunHumanMPLine);
  RegisterNpcAction(57, &ActionOfRealive);
  RegisterNpcAction(19, &ActionOfReNewLevel);
  RegisterNpcAction(901, &ActionOfReNewLevelEX);
  RegisterNpcAction(274, &ActionOfRestReNewLevel);
  RegisterNpcAction(287, &ActionOfRestBonusPoint);
  RegisterNpcAction(99, &ActionOfUseBonusPoint);
  RegisterNpcAction(797, &ActionOfUseUpgPoint);
  RegisterNpcAction(455, &ActionOfRecalcAbilitys);
}

}  // namespace quarn
