// Health, mana and revival from Lua: HP and MP at once, after a delay or
// in timed steps, the HP display, revival with shares of HP and MP, and
// the protection against a killing blow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "lua/actors/FightFunctions.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptPlayer.h"
#include "world/abil/MyAbil.h"

namespace quarn::luahost {

namespace {

constexpr std::int64_t kHealthI64Max = std::numeric_limits<std::int64_t>::max();
// Display types: 1 a loss, 4 a gain.
constexpr std::int32_t kHealthShowLoss = 1, kHealthShowGain = 4;
// humanhp's flags: this bit makes the change visible to onlookers.
constexpr std::int64_t kHealthVisibleBit = 1;
// The percentages revival takes at most.
constexpr std::int64_t kHealthRevivePercentTop = 100;

// A creature without a buff object counts as unlocked. While the lock bit is set, HumanHP and the
// HP form of HealthSteps return without changing anything; the MP functions never ask.
bool HealthShut(const TBaseObject& c) {
  const ICreatureBuff* b = c.Buff();
  return b && (b->m_nDisAction & DA_LOCKHP) != 0;
}

// Adds without wrapping. The sum can only overflow when both operands have the same sign, so the
// sign of b alone tells which limit to return: the largest value plus 1 stays the largest value.
std::int64_t HealthSatAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  return __builtin_add_overflow(a, b, &r) ? (b > 0 ? kHealthI64Max : std::numeric_limits<std::int64_t>::min()) : r;
}

// A Lua number cut toward zero (numeric texts read too).
std::int64_t HealthWhole(lua_State* L, int i) {
  const double d = LuaArgNumber(L, i);
  // Only NaN differs from itself. It has to be caught before the cast, because converting NaN to
  // an integer is undefined.
  if (!(d == d)) return 0;
  // 9.2e18 lies just under the 64-bit limit of about 9.223e18, so whatever passes these two tests
  // fits the cast below.
  if (d >= 9.2e18) return kHealthI64Max;
  if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// round(max / 100 * percent), halves to the even neighbour.
std::int64_t HealthShare(std::int64_t max, std::int64_t percent) {
  // With max 250 and percent 33 the product is 82.5, which the default rounding mode turns into
  // 82.
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(max) / 100.0 * static_cast<double>(percent)));
}

// humanhpex / humanmpex.
int HealthSteps(TMyLua& lua, lua_State* L, const char* fn, bool hp) {
  TBaseObject* c = GetBaseObj(lua, L, fn);
  if (!c || c->m_boDeath) return 0;
  const std::string op = LuaArgText(L, 2);
  // The lock stops only the HP series; an MP series still starts on a creature whose HP is locked.
  if (op.empty() || (hp && HealthShut(*c))) return 0;
  const std::int64_t amount = HealthWhole(L, 3);
  const std::int64_t secs = LuaArgInt(L, 5);
  // Seconds become milliseconds, 3 giving 3000, and a value too large to multiply is held at the
  // 64-bit maximum. Zero or negative seconds are refused by the test two lines down.
  const std::int64_t interval = secs > kHealthI64Max / 1000 ? kHealthI64Max : secs * 1000;
  const std::int64_t steps = LuaArgInt(L, 6);
  if (amount <= 0 || interval <= 0 || steps <= 0) return 0;
  // The creature has one record for HP and one for MP, so a new call overwrites the settings of a
  // series already running there. Nothing is written before all the arguments above have passed.
  TCreatureHpMpEx& r = hp ? c->m_CreatureHpEx : c->m_CreatureMpEx;
  // Only a leading minus makes a loss; any other non-empty operator is taken as a gain.
  r.boDec = op[0] == '-';
  r.nInterval = interval;
  r.nTimes = static_cast<std::int32_t>(std::min<std::int64_t>(steps, std::numeric_limits<std::int32_t>::max()));
  std::int64_t value = amount;
  // A positive fourth argument turns the amount into a percentage of the maximum: 15 with a
  // maximum of 4000 gives 600. The division drops fractions, so 5 percent of 50 gives 2. The
  // product is formed in 128 bits because amount times maximum may not fit in 64.
  if (LuaArgInt(L, 4) > 0) {
    const std::int64_t max = hp ? c->Abil().GetMaxHP() : c->Abil().GetMaxMP();
    const __int128 pv = static_cast<__int128>(amount) * max / 100;
    value = static_cast<std::int64_t>(std::clamp<__int128>(pv, 0, kHealthI64Max));
  }
  // The ceiling applies per step and after the percentage is worked out, so 600 with a ceiling of
  // 500 becomes 500. Zero or less means no ceiling.
  const std::int64_t ceiling = HealthWhole(L, 8);
  if (ceiling > 0) value = std::min(value, ceiling);
  r.nValue = value;
  const std::int64_t eff = LuaArgInt(L, 7);
  r.nDamNumber = eff >= 1 ? static_cast<std::int32_t>(std::min<std::int64_t>(eff, std::numeric_limits<std::int32_t>::max()))
                          : (r.boDec ? kHealthShowLoss : kHealthShowGain);
  r.HpMpTick.init();
  return 0;
}

}  // namespace

// With a delay the change is only queued as RM_DELAYHP; otherwise it is applied here and the
// display sent. The variable step lives outside the try block so that both handlers can still
// print it.
int HumanHP(TMyLua& lua, lua_State* L) {
  // This function writes its own error line with the step it reached.
  int step = 0;
  try {
    TBaseObject* c = GetBaseObj(lua, L, "HumanHP");
    if (!c || HealthShut(*c)) return 0;
    step = 1;
    const std::string op = LuaArgText(L, 2);
    const std::int64_t amount = HealthWhole(L, 3);
    step = 2;
    std::int32_t type = static_cast<std::int32_t>(LuaArgInt(L, 4));
    const double delaySec = LuaArgNumber(L, 5);
    // Fractions of a second count, 1.5 giving 1500 ms. The cap of 4.0e9 keeps the value inside the
    // 32-bit unsigned delay used below; NaN fails the comparison and means no delay.
    const std::int64_t delayMs = delaySec > 0 ? static_cast<std::int64_t>(std::min(delaySec * 1000.0, 4.0e9)) : 0;
    const std::string sCaster = LuaValueText(L, 6);
    TBaseObject* caster = LuaCretHere(sCaster, "HumanHP");
    const bool visible = (LuaArgInt(L, 7) & kHealthVisibleBit) != 0;
    step = 3;
    MyAbil& a = c->Abil();
    const std::int64_t old = a.GetHP();
    // HP is not touched on this path: the message carries the operator and the raw amount, so the
    // cap at maximum HP and the floor at 0 are not applied here.
    if (delayMs > 0) {
      step = 8;
      if (caster) c->m_LastCaster = caster;
      c->Msg().SendDelayMsg(c, RM_DELAYHP, visible ? 1 : 0, amount, type, 0, op,
                            static_cast<std::uint32_t>(delayMs));
    } else {
      // An empty operator becomes a character that matches no branch, so HP stays as it was.
      const char ch = op.empty() ? '\0' : op[0];
      if (ch == '+') {
        a.SetHp(std::min(HealthSatAdd(old, amount), a.GetMaxHP()));
        if (caster) c->m_LastCaster = caster;
      } else if (ch == '-') {
        a.SetHp(old < amount ? 0 : old - amount);
        if (type == 0) type = kHealthShowLoss;
        // The effect on a non-player shows the amount asked for, not the HP really lost: 500
        // against a creature with 120 HP sends 500, while the difference below is worked out from
        // the HP itself.
        if (!c->IsPlayerCharacter() && amount > 0)
          c->SendAttackEff(static_cast<std::uint8_t>(type), c->m_sUserID, amount);
      } else if (ch == '=') {
        a.SetHp(amount);
      }
      step = 4;
      // HP is read back so that the display shows what really changed: 900 plus 200 with a maximum
      // of 1000 reports 100. When nothing changed, no display goes out.
      const std::int64_t now = a.GetHP();
      if (now != old) {
        c->m_UpdateHPMP = true;
        if (type == 0) type = now > old ? kHealthShowGain : kHealthShowLoss;
        const std::int64_t diff = now > old ? now - old : old - now;
        if (visible) {
          step = 5;
          c->HealthSpellChanged(static_cast<std::uint8_t>(type), diff, 1);
        } else {
          step = 6;
          c->SendHealthChange(c, type, diff, 1);
          // The hidden form goes to the creature itself and to its caster. The comparison keeps a
          // creature that cast on itself from getting it twice.
          if (caster && caster != c) {
            step = 7;
            caster->SendHealthChange(c, type, diff, 1);
          }
        }
      }
    }
    step = 9;
    // This runs for players on both paths, also when HP did not move or the change is still
    // waiting in the queue, so a script behind @hpchange cannot assume new HP.
    if (c->CheckPlayer())
      if (auto* p = dynamic_cast<TPlayObject*>(c)) p->FuncNpcCall("@hpchange", {});
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("lua.HumanHP;%s %d", lua.GetCurLabel().c_str(), step), e);
  } catch (...) {
    OutErrorLog(StrFormat("lua.HumanHP;%s %d", lua.GetCurLabel().c_str(), step));
  }
  return 0;
}

int HuManMp(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "HuManMp");
  if (!p) return 0;
  const std::string op = LuaArgText(L, 2);
  if (op.find_first_not_of(" \t\r\n") == std::string::npos) return 0;
  const double d = LuaArgNumber(L, 3);
  // This rounds to the nearest whole number, unlike HumanHP, which cuts: 2.7 counts as 3 here and
  // as 2 there. NaN becomes 0.
  const std::int64_t amount = d >= 9.2e18 ? kHealthI64Max : static_cast<std::int64_t>(std::nearbyint(d == d ? d : 0));
  // Zero passes this test, so the operator = with 0 sets MP to 0.
  if (amount < 0) {
    OutErrorLog("TMyLua.HuManMp MP 不能为0 ！");
    return 0;
  }
  MyAbil& a = p->Abil();
  const std::int64_t old = a.GetMP();
  switch (op[0]) {
    case '+': a.SetMp(std::min(HealthSatAdd(old, amount), a.GetMaxMP())); break;
    case '-': a.SetMp(old < amount ? 0 : old - amount); break;
    case '=': a.SetMp(amount); break;
    default: break;
  }
  if (p->CheckPlayer()) {
    // The other server's copy of HP and MP first (a traveller's cross
    // server, or on the cross server the player's home server).
    if (p->m_boKuafu)
      p->SendKuafuHpMp();
    else
      p->SendKuaFuHPMP();
    p->m_UpdateHPMP = true;
    // The client's refresh: no effect type, the amount beside it.
    TProcessMessage msg{};
    // The message is a local record handed over by reference just to fill the refresh; it is not
    // queued. Its amount is the requested one, not the difference from old.
    msg.BaseObject = p;
    msg.nParam1 = 0;
    msg.nParam2 = amount;
    p->RefHealthSpellChange(static_cast<const TProcessMessage&>(msg), nullptr);
  }
  return 0;
}

int HumanHPEx(TMyLua& lua, lua_State* L) { return HealthSteps(lua, L, "HumanHPEx", true); }

int HumanMPEx(TMyLua& lua, lua_State* L) { return HealthSteps(lua, L, "HumanMPEx", false); }

int HealthSpellChanged(TMyLua& lua, lua_State* L) {
  if (TBaseObject* c = GetBaseObj(lua, L, "HealthSpellChanged")) c->HealthSpellChanged(0, 0, 0);
  return 0;
}

int ReAlive(TMyLua& lua, lua_State* L) {
  auto* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "ReAlive"));
  if (!p) return 0;
  // Revival comes first, so the HP and MP set below have the last word over whatever it leaves
  // behind.
  p->ReAlive();
  const std::int64_t hpPct = std::min(LuaArgInt(L, 2), kHealthRevivePercentTop);
  const std::int64_t mpPct = std::min(LuaArgInt(L, 3), kHealthRevivePercentTop);
  MyAbil& a = p->Abil();
  // Full HP is the default; a share above 0 then replaces it. MP has no such default and is left
  // alone when its share is 0 or less.
  a.SetHp(a.GetMaxHP());
  // The floor of 1 keeps a small share from leaving the revived player at 0 HP: 1 percent of 30
  // rounds to 0 and is raised to 1.
  if (hpPct > 0) a.SetHp(std::max<std::int64_t>(HealthShare(a.GetMaxHP(), hpPct), 1));
  if (mpPct > 0) a.SetMp(std::max<std::int64_t>(HealthShare(a.GetMaxMP(), mpPct), 0));
  p->SendAbility();
  // The script's NPC is used only after ValidNpc accepts it; otherwise the dialog is closed with
  // an empty identity.
  TNormNpc* npc = lua.NpcIdx && ValidNpc(lua.NpcIdx) ? lua.NpcIdx : nullptr;
  TScriptPlayerRef ref(p);
  if (ref.get()) ref.get()->SendNpcClose(npc ? npc->m_sUserID : std::string());
  return 0;
}

int KilledProtect(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = GetPlayObj(lua, L, "KilledProtect")) p->m_btKilledProtect = static_cast<std::uint8_t>(LuaArgInt(L, 2));
  return 0;
}

}  // namespace quarn::luahost
