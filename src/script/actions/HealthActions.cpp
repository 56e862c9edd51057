// Health, points and currency actions: HP and MP at once (by percent) or
// over time, the damage-absorbing pool and its ceiling, unspent attribute
// points, currencies, automatic experience, the extended attributes of an
// item, upgrade points and poisons. Sums saturate at their field's width.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ExAbil.h"
#include "items/exabil/ItemExAbil.h"
#include "foundation/records/UserItem.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "script/actions/EquipKit.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/MapActions.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/SkillActions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace health_script {

// Limits the amount of one BONUSPOINT line, not the total: repeated '+' lines can go past it, up
// to the 32-bit maximum.
constexpr std::int64_t kMaxBonusAmount = 10000;
constexpr std::uint64_t kHpExBlockedBit = 128;  // m_nDisAction: no HP over time
// Damage numbers used when the script line gives none: 1 for a loss, 4 for a gain.
constexpr std::int32_t kHpExDecNumber = 1, kHpExIncNumber = 4;
constexpr std::int32_t kExAbilAddValue = 18;    // AddValue 18: the extended attributes count
constexpr std::int32_t kExAbilDefaultClass = 3;
constexpr std::int32_t kMoneyChangeType = 1;
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

std::int64_t SatAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  // An addition can overflow only when both operands have the same sign, so the sign of b alone
  // tells which limit was passed.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kI64Max : kI64Min;
  return r;
}
// Narrows without wrapping: 3000000000 becomes 2147483647. Callers whose field must not go
// negative pass 0 as lo, which turns -5 into 0.
std::int32_t Clamp32(std::int64_t v, std::int64_t lo = std::numeric_limits<std::int32_t>::min()) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, std::numeric_limits<std::int32_t>::max()));
}
std::int64_t SecToMs(std::int64_t s) {
  // The seconds are bounded before the multiplication, so the product cannot overflow in either
  // direction.
  constexpr std::int64_t kMax = kI64Max / 1000;
  return std::clamp<std::int64_t>(s, -kMax, kMax) * 1000;
}
// round(max / 100 * percent), halves to the even neighbour.
std::int64_t PercentOf(std::int64_t max, std::int64_t percent) {
  // Worked in floating point, so small shares are not lost to integer division: 10 percent of 1250
  // is 125. With the default rounding mode, 1 percent of 250 is 2.5 and gives 2, while 1 percent
  // of 350 is 3.5 and gives 4.
  const double v = static_cast<double>(max) / 100.0 * static_cast<double>(percent);
  // 9.2e18 lies just below 2^63; casting a double beyond the 64-bit range would be undefined, so
  // such results become the limit itself.
  if (!(v < 9.2e18)) return kI64Max;
  if (!(v > -9.2e18)) return kI64Min;
  return static_cast<std::int64_t>(std::nearbyint(v));
}

void AddPer(TNpcActionCtx& ctx, const TQuestActionInfo& info, bool hp) {
  TBaseObject* c = PlayerActCreature(ctx);
  if (!c) return;
  MyAbil& a = c->Abil();
  const std::int64_t max = hp ? a.GetMaxHP() : a.GetMaxMP();
  const std::int64_t old = hp ? a.GetHP() : a.GetMP();
  // The percentage is taken from the maximum, not from the current value.
  const std::int64_t amount = PercentOf(max, info.nParam2);
  std::int64_t v = old;
  switch (OpChar(info.sParam1)) {
    case '+': v = SatAdd(old, amount); break;  // no ceiling here
    // Stops at 0: with a maximum of 1000, 20 percent is 200, and a creature at 150 goes to 0
    // rather than -50.
    case '-': v = old < amount ? 0 : old - amount; break;
    case '=': v = std::max<std::int64_t>(amount, 0); break;
    // For an unknown operator v stays equal to old, so the calls below still run but report a
    // change of 0.
    default: break;
  }
  if (hp)
    a.SetHp(v);
  else
    a.SetMp(v);
  c->HealthSpellChanged(0, v - old, 0);
}

void HpMpEx(TNpcActionCtx& ctx, const TQuestActionInfo& info, bool hp) {
  const char* word = hp ? "HUMANHPEX" : "HUMANMPEX";
  // Only a missing operator or a value that is not positive is reported as a script error; the
  // later checks end the action quietly.
  if (info.nParam2 <= 0 || info.sParam1.empty()) {
    ScriptActionError(ctx.npc, ctx.target, "", info, word);
    return;
  }
  TBaseObject* c = PlayerActCreature(ctx);
  if (!c || c->m_boDeath) return;
  // The block applies to HP alone, so MP over time still starts, and a creature without a buff
  // object is not blocked.
  if (hp)
    if (ICreatureBuff* b = c->Buff(); b && (b->m_nDisAction & kHpExBlockedBit)) return;
  const std::int64_t interval = SecToMs(info.nParam4);
  // Tested before the record is touched, so a line without a usable interval or repeat count
  // leaves a running effect as it is.
  if (interval <= 0 || info.nParam5 <= 0) return;
  // The creature has one record for HP and one for MP: a new line replaces the effect in progress
  // and does not stack with it.
  TCreatureHpMpEx& r = hp ? c->m_CreatureHpEx : c->m_CreatureMpEx;
  // Only '-' makes a loss; any other first character counts as a gain.
  r.boDec = info.sParam1[0] == '-';
  r.nInterval = interval;
  r.nTimes = Clamp32(info.nParam5);
  std::int64_t value = info.nParam2;
  if (info.nParam3 > 0) {
    const std::int64_t max = hp ? c->Abil().GetMaxHP() : c->Abil().GetMaxMP();
    // nParam3 above 0 turns nParam2 into a percentage of the maximum: 5 with a maximum of 2000
    // gives 100 each time. The product is formed in 128 bits because it can exceed 64 before the
    // division.
    const __int128 pv = static_cast<__int128>(info.nParam2) * max / 100;
    value = static_cast<std::int64_t>(std::clamp<__int128>(pv, 0, kI64Max));
  }
  // The optional ceiling applies to flat and percentage values alike: 100 with an nParam7 of 60
  // becomes 60.
  if (info.nParam7 > 0) value = std::min(value, info.nParam7);
  r.nValue = value;
  r.nDamNumber = info.nParam6 > 0 ? Clamp32(info.nParam6) : (r.boDec ? kHpExDecNumber : kHpExIncNumber);
  r.HpMpTick.init();
}

}  // namespace health_script

using namespace health_script;

void RunAddHpPerLine(TNpcActionCtx& ctx, TQuestActionInfo& info) { AddPer(ctx, info, true); }
void RunAddMpPerLine(TNpcActionCtx& ctx, TQuestActionInfo& info) { AddPer(ctx, info, false); }
void RunHumanHPExLine(TNpcActionCtx& ctx, TQuestActionInfo& info) { HpMpEx(ctx, info, true); }
void RunHumanMPExLine(TNpcActionCtx& ctx, TQuestActionInfo& info) { HpMpEx(ctx, info, false); }

void ActionOfSetSuckDamage(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty()) return;
  TSuckDamageRec& r = p->m_SuckDamageRec;
  const std::int64_t n = info.nParam2;
  const std::int64_t limit = p->m_nSuckDamageLimit;
  switch (OpChar(info.sParam1)) {
    case '+':
      // Adding works only below a positive ceiling and stops there: 450 plus 100 with a ceiling of
      // 500 gives 500. A pool already at or above the ceiling is left alone and not cut down to
      // it.
      if (limit > 0 && r.nCount < limit) r.nCount = Clamp32(std::min<std::int64_t>(SatAdd(r.nCount, n), limit), 0);
      break;
    case '-': r.nCount = n < r.nCount ? Clamp32(static_cast<std::int64_t>(r.nCount) - n, 0) : 0; break;
    case '=': r.nCount = Clamp32(std::max<std::int64_t>(n, limit), 0); break;  // the larger of the two
    default: break;
  }
  // Both rates are stored after every operator, even one that is not recognised, so a line can
  // change them without moving the pool.
  r.wBiLi1000 = static_cast<std::uint16_t>(info.nParam3);
  r.btRate100 = static_cast<std::uint8_t>(info.nParam4);
}

void ActionOfSetMaxSuckDamage(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty()) return;
  TSuckDamageRec& r = p->m_SuckDamageRec;
  const std::int64_t n = info.nParam2;
  // With nParam3 at 1 the pool gets the same operation as the ceiling; otherwise nCount stays as
  // it is, even when the ceiling drops below it.
  const bool pool = info.nParam3 == 1;
  switch (OpChar(info.sParam1)) {
    case '+':
      p->m_nSuckDamageLimit = Clamp32(SatAdd(p->m_nSuckDamageLimit, n), 0);
      if (pool) r.nCount = Clamp32(SatAdd(r.nCount, n), 0);
      break;
    case '-':
      // Negating the smallest 64-bit number would overflow, so n is first raised to at least
      // kI64Min + 1. The result stops at 0: a ceiling of 300 less 500 gives 0.
      p->m_nSuckDamageLimit = Clamp32(SatAdd(p->m_nSuckDamageLimit, -std::max(n, kI64Min + 1)), 0);
      if (pool) r.nCount = Clamp32(SatAdd(r.nCount, -std::max(n, kI64Min + 1)), 0);
      break;
    case '=':
      p->m_nSuckDamageLimit = Clamp32(n, 0);
      if (pool) r.nCount = Clamp32(n, 0);
      break;
    default: break;
  }
}

void ActionOfBonusPoint(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Starts below the accepted range, so an amount that was never filled in is refused by the check
  // that follows.
  std::int64_t amount = -1;
  if (!PlayerNumOrVar(player, info.sParam2, amount) || amount < 0 || amount > kMaxBonusAmount) {
    ScriptActionError(npc, player, "", info, "BONUSPOINT");
    return;
  }
  switch (OpChar(info.sParam1)) {
    case '+': p->m_nBonusPoint = Clamp32(SatAdd(p->m_nBonusPoint, amount), 0); break;
    case '-': p->m_nBonusPoint = p->m_nBonusPoint < amount ? 0 : static_cast<std::int32_t>(p->m_nBonusPoint - amount); break;
    case '=':
      // '=' starts over: the abilities in m_BonusAbil are wiped before HasLevelUp runs. The points
      // are written after that call, so the requested amount stands whatever the call does to
      // them.
      p->m_BonusAbil = TNakedAbility{};
      p->HasLevelUp(0);
      p->m_nBonusPoint = static_cast<std::int32_t>(amount);
      break;
    // Returns instead of breaking, so an unknown operator does not send the adjustment message.
    default: return;
  }
  p->Msg().SendMsg(p, RM_ADJUST_BONUS, 0, 0, 0, 0, {});
}

void ActionOfMoney(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TItemMagange* im = ItemManager();
  const TItemTables* t = im ? im->Tables() : nullptr;
  // Stays null when the item manager or its tables are absent, or when no entry matches; all of
  // these end in the script error below. An entry matches by name or by number, and the first
  // match in table order wins.
  const TSysMoney* money = nullptr;
  if (t)
    for (const TSysMoney& m : t->SysMoneyList)
      if (m.sName == info.sParam1 || m.nID == info.nParam1) {
        money = &m;
        break;
      }
  const std::int64_t amount = Str_ToInt64(info.sParam3, -1);
  // An amount below 0 (no number reads as -1) would wrap to the whole
  // unsigned range in the money change: refused as a bad line.
  if (!money || amount < 0) {
    ScriptActionError(npc, player, "", info, "MONEY");
    return;
  }
  const char op = OpChar(info.sParam2);
  // An unknown operator ends the action without a report, unlike an unknown currency or a bad
  // amount.
  if (op != '+' && op != '-' && op != '=') return;
  p->ChangeMoney(money->nID, op, static_cast<std::uint64_t>(amount), kMoneyChangeType, NpcCmdReason(npc, "MONEY"),
                 true);
}

void ActionOfAutoGetExp(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t secs = Str_ToInt64(info.sParam1, -1);
  const std::int64_t points = Str_ToInt64(info.sParam2, -1);
  std::string mapName;
  // A "*" skips the lookup and leaves mapName empty. Any other name that is not empty must lead to
  // a map; otherwise the line is reported before any of the player's fields change.
  if (info.sParam4 != "*") {
    TEnvirnoment* map = ActionMap(info.sParam4);
    if (secs <= 0 || points <= 0 || (!info.sParam4.empty() && !map)) {
      ScriptActionError(npc, player, "", info, "SETAUTOGETEXP");
      return;
    }
    if (map) mapName = map->sMapName;
  }
  // Read once and used for both ticks below, so the two timers start from the same moment.
  const Tick now = GetTickCount64();
  p->m_boAutoGetExpInSafeZone = !info.sParam3.empty() && info.sParam3[0] == '1';
  p->m_sAutoGetExpMap = mapName;
  p->m_nAutoGetExpTime = SecToMs(secs);
  p->m_nAutoGetExpPoint = points;
  p->m_JuLinZhuAddExpFlag = Clamp32(Str_ToInt64(info.sParam5, 0));
  p->m_nAutoGetExpTimeDelay = SecToMs(info.nParam6);
  p->m_nAutoGetExpLevel = info.nParam7;
  p->m_nAutoGetExpTick = now;
  p->m_dwAutoGetExpAwardTick = now;
}

void ActionofSetAddNewAbil(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  // Does nothing at all on a server configured with nKuafuServer at 1.
  if (g_DataConfig->nKuafuServer == 1) return;
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam2.empty() || info.sParam3.empty()) return;
  const char op = OpChar(info.sParam2);
  // Checked before the item is looked up, so a bad operator cannot leave the mark set on an item.
  if (op != '+' && op != '-' && op != '=') return;
  TEquipAddr addr;
  addr.link = TEquipLink::Defined;
  addr.slots = TEquipSlots::To150;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, addr);
  TUserItem* item = t.item;
  if (!item || item->GetMakeIndex() == 0 || item->GetsMakeIndex().empty() || item->GetwIndex() <= 0) return;
  // This is the mark that ActionofCLEARCUSTOMITEMABIL requires to be above 0 and sets back to 0.
  item->SetAddValue(kExAbilAddValue, 1);
  bool applied = false;
  // Entries have the form class#id#value and are separated by '|'. "0#5#10|#7#3" gives class 1, ID
  // 5, value 10, and then ID 7, value 3 with the default class 3, passed on as 4.
  for (const std::string& entry : SplitKeepingEmpty(info.sParam3, '|')) {
    // Without a '#', find returns npos and substr takes the whole entry as the class; ID and value
    // then read as 0 and the entry is skipped.
    const std::size_t a = entry.find('#');
    const std::string f0 = entry.substr(0, a);
    const std::string rest1 = a == std::string::npos ? std::string() : entry.substr(a + 1);
    const std::size_t b = rest1.find('#');
    const std::string f1 = rest1.substr(0, b);
    const std::string f2 = b == std::string::npos ? std::string() : rest1.substr(b + 1);
    const std::int64_t cls = Str_ToInt64(f0, kExAbilDefaultClass) + 1;
    const std::int64_t id = Str_ToInt64(f1, 0);
    const std::int64_t value = Str_ToInt64(f2, 0);
    // A bad entry is passed over by itself and the remaining ones still apply. Values must be
    // positive because the direction comes from op.
    if (id <= 0 || value <= 0) continue;
    g_ItemExAbil().ChangeRawValue(*item, op, Clamp32(id), Clamp32(value), Clamp32(cls));
    applied = true;
  }
  if (!applied) return;
  // Recalculated once after all entries, not per entry, and before the item is sent.
  p->Bodyt().ExAbil().CalAbil();
  EquipSendDeferred(*p, *item);
}

void ActionOfCleanUpgPoint(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  TUpgPointMgr* m = UpgPointMgr();
  // Either pointer may be null, in which case the action does nothing.
  if (p && m) m->OnPlayerBatchCleanUpgPoint(*p);
}

void ActionOfDetoxifcation(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (p) p->DetoxificationInterface({0, 1});  // POISON_DECHEALTH, POISON_DAMAGEARMOR
}

namespace health_script {

// The handler's signature decides the call: RegisterNpcActionEx is for those that receive a
// TNpcActionCtx and find their creature through it, RegisterNpcAction for those that receive the
// NPC and the player directly. A script action reaches its handler only through the number given
// here.
void RegisterHealthActions() {
  RegisterNpcActionEx(12, &RunAddHpPerLine);
  RegisterNpcActionEx(348, &RunAddMpPerLine);
  RegisterNpcActionEx(965, &RunHumanHPExLine);
  RegisterNpcActionEx(966, &RunHumanMPExLine);
  RegisterNpcAction(478, &ActionOfSetSuckDamage);
  RegisterNpcAction(831, &ActionOfSetMaxSuckDamage);
  RegisterNpcAction(273, &ActionOfBonusPoint);
  RegisterNpcAction(266, &ActionOfMoney);
  RegisterNpcAction(100, &ActionOfAutoGetExp);
  RegisterNpcAction(892, &ActionofSetAddNewAbil);
  RegisterNpcAction(799, &ActionOfCleanUpgPoint);
  RegisterNpcAction(547, &ActionOfDetoxifcation);
}

}  // namespace health_script

}  // namespace quarn
