// The base handler of the messages queued to a creature: a table from ident
// to handler, each call guarded. Subclass handlers pass what they do not
// handle down to here; idents not in the table change nothing.
#include <exception>
#include <memory>
#include <unordered_map>

#include "config/ConfigStore.h"
#include "config/DmgNumConfig.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/Formula.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// A spell hit that runs no script hooks.
constexpr std::int64_t kNoHookSpell = 999996;
constexpr std::int32_t kLianWolSkill = 34;  // SKILL_LIANWOL
// Ceiling of the pending healing that RM_MAGHEALING adds up in m_nIncHealing.
constexpr std::int32_t kMaxIncHealing = 300;
constexpr std::int32_t kHealingStep = 5;

// Messages carry creature pointers as plain integers. The cast checks nothing, and the creature
// may be gone by the time a delayed message is handled, so test the result with ValidCret before
// reading through it.
TBaseObject* CretParam(std::int64_t v) { return reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(v)); }

bool PlayerOrHero(const TBaseObject* o) { return o->CheckPlayer() || o->CheckHero(); }

// The nether swap lands: the caster, still alive on the map the spell
// carried, moves to the aimed cell when it can stand there; else nothing.
constexpr std::int32_t kNetherSwapShow = 104;
void NetherSwapLand(TBaseObject& s, const TProcessMessage& m) {
  auto* envir = reinterpret_cast<TEnvirnoment*>(static_cast<std::intptr_t>(m.nParam3));
  // The carried map is only compared by address here. Once it equals the caster's own map it is
  // known to be current, and the lines below may call through it.
  if (s.m_boDeath || s.m_boGhost || envir == nullptr || s.m_PEnvir != envir) return;
  const auto x = static_cast<std::int32_t>(m.nParam1), y = static_cast<std::int32_t>(m.nParam2);
  if (!envir->CanWalkEx(x, y, false, s.m_btThroughHumStatus)) return;
  // The map cell is changed first, because the call needs the old coordinates from m_nCurrX and
  // m_nCurrY. A result of zero or less leaves the creature's own fields as they were.
  if (envir->MoveToMovingObject(s.m_nCurrX, s.m_nCurrY, &s, x, y, false, true) <= 0) return;
  s.m_nCurrX = x;
  s.m_nCurrY = y;
  // Both calls come after the new coordinates are stored, so the position hook and the view search
  // work from the cell landed on.
  s.OnPosChange(1, -1);
  s.SearchViewRange();
  s.Msg().SendRefMsg(RM_SPACEMOVE_SHOW, s.m_btDirection, x, y, kNetherSwapShow, "");
}

// Looks one master up and no further: a player's or hero's own creature counts, but a creature
// whose master is itself such a creature does not.
bool OwnedByPlayer(TBaseObject* o) {
  return ValidCret(o) && (PlayerOrHero(o) || (ValidCret(o->m_Master) && PlayerOrHero(o->m_Master)));
}

// Turns the struck ident into the display type sent with the damage number. Only type 1, the
// default, is refined further by CalCulateDmgNum in OpStruckShow.
std::int32_t StruckType(std::int32_t ident) {
  switch (ident) {
    case RM_GEDANG: return 5;
    case RM_10100: return 2;
    case RM_Huixin: return 17;
    case RM_HolyHit: return 25;
    default: return 1;  // RM_10101
  }
}

}  // namespace

// Runs the handler registered for msg.wIdent and hands back its result. RM_KILLINTENSTEP is the
// one entry that returns a value of its own; the other handlers, an ident without an entry and a
// caught exception all give false.
bool TBaseObject::Operate(TProcessMessage& msg) {
  using THandler = bool (*)(TBaseObject&, TProcessMessage&);
  // Built on the first call, under the language's guard for static locals, and only read
  // afterwards, so several world threads can share it. The handlers capture nothing, which lets
  // them be stored as plain function pointers; the creature arrives as s.
  static const std::unordered_map<std::int32_t, THandler> kTable = [] {
    std::unordered_map<std::int32_t, THandler> t;
    // emplace keeps the first handler if an ident is registered twice, so a later duplicate would
    // be dropped silently.
    auto on = [&](std::int32_t ident, THandler h) { t.emplace(ident, h); };
    on(RM_THR_REFMSG, [](TBaseObject& s, TProcessMessage& m) {
      // An area message queued from another thread: announce it here and
      // free the record it carried.
      std::unique_ptr<TProcessMessage> pm(reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(m.nParam1)));
      // The unique_ptr now owns the record and frees it even if the broadcast throws. Clearing the
      // parameter keeps the message from still naming an address that is about to be freed.
      m.nParam1 = 0;
      if (pm)
        s.uMsg->SendRefMsg(pm->wIdent, pm->wParam, pm->nParam1, pm->nParam2, pm->nParam3, GbkToUtf8(pm->sMsg),
                           static_cast<std::int32_t>(pm->nParam4));
      return false;
    });
    on(RM_HEALTHSPELLCHANGED, [](TBaseObject& s, TProcessMessage& m) {
      s.RefHealthSpellChange(static_cast<const TProcessMessage&>(m), nullptr);
      return false;
    });
    THandler magStruck = [](TBaseObject& s, TProcessMessage& m) {
      s.MagStruckHit(m);
      return false;
    };
    on(RM_MAGSTRUCK, magStruck);
    on(RM_MAGSTRUCK_MINE, magStruck);
    on(RM_DELAYMAGIC, [](TBaseObject& s, TProcessMessage& m) {
      s.DelayMagicLand(m);
      return false;
    });
    on(RM_MAGHEALING, [](TBaseObject& s, TProcessMessage& m) {
      // With 280 pending, a heal of 30 reaches 310 and is cut to 300, and the step is left alone.
      // A heal of 10 gives 290 and sets the step to 5.
      if (s.m_nIncHealing + m.nParam1 >= kMaxIncHealing) {
        s.m_nIncHealing = kMaxIncHealing;
      } else {
        s.m_nIncHealing += static_cast<std::int32_t>(m.nParam1);
        s.m_nPerHealing = kHealingStep;
      }
      return false;
    });
    on(RM_POISON, [](TBaseObject& s, TProcessMessage& m) {
      s.OpPoison(m);
      return false;
    });
    on(RM_TRANSPARENT, [](TBaseObject& s, TProcessMessage& m) {
      CreatureWorld().MagMakePrivateTransparent(&s, m.nParam1);
      return false;
    });
    on(RM_DELAYPUSHED, [](TBaseObject&, TProcessMessage& m) {
      TBaseObject* o = CretParam(m.nParam3);
      // The creature pushed is the one in nParam3, not the one whose queue held the message, so it
      // needs its own validity test.
      if (ValidCret(o)) o->CharPushed(static_cast<std::uint8_t>(m.wParam), static_cast<std::int32_t>(m.nParam2), 0);
      return false;
    });
    on(RM_KILLINTENSTEP, [](TBaseObject& s, TProcessMessage& m) { return s.KillInTenStepStrike(m); });
    on(RM_SPLITAMULETREBOUND, [](TBaseObject& s, TProcessMessage& m) {
      TBaseObject* cur = CretParam(m.nParam2);
      // Both creatures travelled as pointers in a delayed message; if either is no longer valid
      // the rebound is dropped.
      if (ValidCret(m.BaseObject) && ValidCret(cur))
        s.SplitAmuletRebound(m.BaseObject, cur, m.wParam, m.nParam1, m.nParam3, m.nParam4);
      return false;
    });
    on(RM_SeizeDragonMove, [](TBaseObject& s, TProcessMessage& m) {
      // Clients know creatures by their number, never by an address.
      TBaseObject* moved = m.BaseObject;
      if (ValidCret(moved))
        s.uMsg->SendDefMessage(static_cast<std::uint16_t>(SM_SeizeDragonMove), moved->m_nIdx, m.nParam2, m.nParam3,
                               m.nParam4, moved->m_sUserID);
      return false;
    });
    THandler struck = [](TBaseObject& s, TProcessMessage& m) {
      s.OpStruckShow(m);
      return false;
    };
    // The five idents share one handler, which tells them apart again through m.wIdent when it
    // picks the display type.
    for (std::int32_t id : {RM_GEDANG, RM_10100, RM_10101, RM_Huixin, RM_HolyHit}) on(id, struck);
    on(RM_Struck2, [](TBaseObject& s, TProcessMessage& m) {
      s.OpStruck2(m);
      return false;
    });
    on(RM_DELAYSEIZEDRAGON, [](TBaseObject& s, TProcessMessage& m) {
      s.DelaySeizeDragon(m);
      return false;
    });
    on(RM_MAGNETHERSWAP, [](TBaseObject& s, TProcessMessage& m) {
      NetherSwapLand(s, m);
      return false;
    });
    on(RM_DELAYMAKESKYMOVE, [](TBaseObject& s, TProcessMessage& m) {
      s.DelayMakeSkyMove(m);
      return false;
    });
    on(RM_HSQJ, [](TBaseObject& s, TProcessMessage& m) {
      s.RelayedSpellHit(m);
      return false;
    });
    on(RM_OtherMAGSTRUCK, [](TBaseObject& s, TProcessMessage& m) {
      s.OtherMagStruck(m);
      return false;
    });
    on(RM_BEGIN_PUSH, [](TBaseObject& s, TProcessMessage& m) {
      s.BeginPushed(m);
      return false;
    });
    on(RM_DUEANCE, [](TBaseObject& s, TProcessMessage& m) {
      s.OpDuranceZone(m);
      return false;
    });
    on(RM_MAGICSHIELD, [](TBaseObject& s, TProcessMessage& m) {
      s.OpMagicShield(m);
      return false;
    });
    on(RM_DELAYHP, [](TBaseObject& s, TProcessMessage& m) {
      s.OpDelayHP(m);
      return false;
    });
    on(RM_CDM_MAPMOVE, [](TBaseObject& s, TProcessMessage& m) {
      const std::int32_t kind = static_cast<std::int32_t>(m.nParam3);
      // Queued texts are held in GBK; the maps are named in UTF-8.
      const std::string map = GbkToUtf8(m.sMsg);
      // Sent before the move, while the creature still stands at its old place. A nonzero wParam
      // leaves the effect out.
      if (m.wParam == 0) s.uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, kind, 0, 0, "");
      // Only 0,0 stands for "no cell given" and picks a random one. A target such as 0,5 still
      // counts as a fixed cell.
      if (m.nParam1 != 0 || m.nParam2 != 0)
        s.SpaceMove(map, static_cast<std::int32_t>(m.nParam1), static_cast<std::int32_t>(m.nParam2), kind);
      else
        s.MapRandomMove(map, kind);
      return false;
    });
    on(RM_THR_ADDMAP, [](TBaseObject& s, TProcessMessage& m) {
      // Arrival on this world thread after a jump handed over by another.
      if (!s.AddMoveMap(static_cast<std::int32_t>(m.wParam))) s.AddMoveMap(0);
      s.SearchViewRangeNew();
      return false;
    });
    on(RM_THR_ENTERMAP, [](TBaseObject& s, TProcessMessage&) {
      s.EnterMapArrived();
      return false;
    });
    on(RM_DELAYUNMODEL1, [](TBaseObject& s, TProcessMessage&) {
      // Ends the immunity that MakePoisonAt checks for the settle-down state; from here on that
      // state can be put on again with boFlag set.
      s.m_boUnSettle = false;
      return false;
    });
    on(RM_MON_PICKITEM, [](TBaseObject& s, TProcessMessage& m) {
      if (s.m_nType == CRET_PICKUPMON) s.PickUpMonItems(m.sMsg, false);
      return false;
    });
    on(RM_MON_ClearPICKITEM, [](TBaseObject& s, TProcessMessage&) {
      // Same routine as RM_MON_PICKITEM, but with an empty text and the flag set to true.
      if (s.m_nType == CRET_PICKUPMON) s.PickUpMonItems({}, true);
      return false;
    });
    on(RM_DelayAddEvent, [](TBaseObject& s, TProcessMessage& m) {
      if (m.wParam == 1) s.MakeDelayDrillOut(m.nParam1, m.nParam2, m.nParam3);
      return false;
    });
    on(RM_IntChg, [](TBaseObject& s, TProcessMessage& m) {
      // The header's numbers are all zero; the whole content travels in the text.
      const TDefaultMessage dm = MakeDefaultMsg(static_cast<std::uint16_t>(SM_IntChg), 0, 0, 0, 0);
      s.uMsg->SendSocket(&dm, m.sMsg);
      return false;
    });
    on(RM_StrChg, [](TBaseObject& s, TProcessMessage& m) {
      const TDefaultMessage dm = MakeDefaultMsg(static_cast<std::uint16_t>(SM_StrChg), 0, 0, 0, 0);
      s.uMsg->SendSocket(&dm, m.sMsg);
      return false;
    });
    on(RM_DELAYSKILL, [](TBaseObject& s, TProcessMessage& m) {
      if (ValidCret(&s)) CreatureWorld().DelaySkill(&s, m.sMsg);
      return false;
    });
    // A spell start or fire message a cast held back (a hidden caster's
    // start, the stealth's fire) goes to the onlookers when it falls due.
    on(RM_SPELLDELAY, [](TBaseObject& s, TProcessMessage& m) {
      s.uMsg->SendRefMsg(RM_SPELL, m.wParam, m.nParam1, m.nParam2, m.nParam3, m.sMsg);
      return false;
    });
    on(RM_MAGICFIREDELAY, [](TBaseObject& s, TProcessMessage& m) {
      s.uMsg->SendRefMsg(RM_MAGICFIRE, m.wParam, m.nParam1, m.nParam2, m.nParam3, m.sMsg);
      return false;
    });
    // The stealth spell's delayed start: unless a walk or a purification
    // cancelled it (2), the caster enters the stealth for the carried seconds.
    on(RM_DISAPPEARDELAY, [](TBaseObject& s, TProcessMessage& m) {
      // Read before the reset below. Clearing the field on every path means a cancel stops this
      // one start and is not carried over to the next cast.
      const bool cancelled = s.m_wDelayTransparent == 2;
      s.m_wDelayTransparent = 0;
      if (cancelled || s.m_boDeath || m.nParam4 <= 0) return false;
      constexpr std::int64_t kMsPerSecond = 1000;
      // This array holds the moment of expiry, not a length: 10 carried seconds store the current
      // tick plus 10000. AddBuff below gets the plain seconds.
      s.m_wStatusTempTimeArr[TEMP_TRANSPARENT].nTime =
          static_cast<std::int64_t>(GetTickCount64()) + m.nParam4 * kMsPerSecond;
      s.m_boHideModeEX = true;
      if (s.m_Buff) s.m_Buff->AddBuff(BUFF_TRANSPARENT, m.nParam4);
      s.uMsg->SendRefMsg(RM_TURN, s.m_btDirection, s.m_nCurrX, s.m_nCurrY, 0, "");
      return false;
    });
    return t;
  }();
  auto it = kTable.find(msg.wIdent);
  if (it == kTable.end()) return false;
  // An exception ends only this message: it is logged, and the caller goes on as if the message
  // had been handled without a result.
  try {
    return it->second(*this, msg);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TBaseObject::Operate ", e);
  } catch (...) {
    OutErrorLog("[Exception] TBaseObject::Operate ");
  }
  return false;
}

void TBaseObject::OpPoison(TProcessMessage& m) {
  TBaseObject* attacker = CretParam(m.nParam2);
  // The test decides only who is blamed. An attacker that is gone or not a proper target is not
  // recorded as target or last hitter, yet the poison itself is still applied below.
  if (ValidCret(attacker) && IsProperTarget(attacker)) {
    SetTargetCreat(attacker);
    if (m_wRaceServer == 0 && attacker->m_wRaceServer == 0) SetPKFlag(attacker);
    SetLastHiter(attacker);
    m_LastPosionHiter = attacker;
  }
  // The flag true makes the creature's immunities and resistances count. The caster is passed as
  // null, so the attacker is known only through the fields set above.
  MakePoison(static_cast<std::int32_t>(m.wParam), m.nParam1, m.nParam3, true, nullptr, m.nParam4);
}

void TBaseObject::OpStruckShow(TProcessMessage& m) {
  // BaseObject holds no creature in this message but the ident to broadcast, stored in the
  // pointer's place. It must never be used as a pointer here.
  const std::int32_t refIdent = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(m.BaseObject));
  TBaseObject* attacker = CretParam(m.nParam3);
  // An attacker that went to another world thread meanwhile is shown as
  // none: its weapon, forced display type and labels are its thread's.
  if (ValidCret(attacker) && !attacker->IsOnOwnerThread()) attacker = nullptr;
  const bool attackerOk = ValidCret(attacker);
  std::int64_t damage = m.wParam;
  // Zero or negative damage is shown as type 0 whatever the ident was.
  std::int32_t type = damage <= 0 ? 0 : StruckType(m.wIdent);
  std::int64_t weaponId = 0;
  std::int32_t elemType = 0, elemValue = 0;
  if (attackerOk && attacker->m_wRaceServer == 0 && attacker->m_Player)
    attacker->m_Player->GetWeaponLook(weaponId, elemType, elemValue);
  const std::string weapon = std::to_string(weaponId);
  // Keeps the full damage for the script hooks, because the value shown may be halved below.
  const std::int64_t remembered = damage;
  const TDmgNumConfig dmgCfg = CurrentDmgNumConfig();
  // With both settings at 0, this skill's hit is shown as two halves. Damage 101 is broadcast as
  // 50 here and 50 again further down, while the hooks still receive 101.
  if (m.nParam4 == kLianWolSkill && CreatureWorld().SkillCfgValue(kLianWolSkill, 3, 0) == 0 &&
      CreatureWorld().SkillCfgValue(kLianWolSkill, 3, 1) == 0) {
    damage /= 2;
    if (type == 1) type = CalCulateDmgNum(damage, dmgCfg);
    uMsg->SendRefMsg(refIdent, damage, type, m.nParam2, m.nParam3, weapon, elemType);
  }
  if (type == 1 && damage > 0) type = CalCulateDmgNum(damage, dmgCfg);
  if (IsPlayerCharacter()) m_Player->RefreshStruck(attacker);
  // A forced display type overrides the computed one and uses up one of the attacker's charges per
  // struck message. It affects the broadcast below, not the first half sent above.
  if (attackerOk && attacker->m_nAttackEff > 0 && attacker->m_nAttackEffNum > 0) {
    --attacker->m_nAttackEffNum;
    type = attacker->m_nAttackEff;
  }
  uMsg->SendRefMsg(refIdent, damage, type, m.nParam2, m.nParam3, weapon, elemType);
  m.wParam = remembered;
  if (m.nParam4 != kNoHookSpell) {
    // The attacker's hook runs before the victim's. Each side is tested on its own, so a monster
    // striking a player fires only the second.
    if (OwnedByPlayer(attacker)) AttackFuncNpcCall(m.wParam, attacker, m.nParam4);
    if (OwnedByPlayer(this)) StruckFuncNpcCall(m.wParam, attacker, m.nParam4);
  }
  // A creature of nonzero race also gets RM_STRUCK in its own queue. The table above has no entry
  // for it, so reacting to the hit is left to the subclass handlers.
  if (refIdent == RM_STRUCK && m_wRaceServer != 0)
    uMsg->SendMsg(this, RM_STRUCK, m.wParam, m.nParam1, m.nParam2, m.nParam3, m.sMsg, 0, 0);
  if (m_boFastParalysis) {
    // The timers in this array are in milliseconds, so the paralysis is cut to its last
    // millisecond by the hit, not set to 0. The flag is spent with it.
    m_wStatusTimeArr[POISON_STONE] = 1;
    m_boFastParalysis = false;
  }
}

// A plainer form of OpStruckShow: type 0, no weapon look and no script hooks. Here RM_STRUCK is
// queued back to players as well, not just to creatures of nonzero race. BaseObject again carries
// the ident.
void TBaseObject::OpStruck2(TProcessMessage& m) {
  const std::int32_t refIdent = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(m.BaseObject));
  if (IsPlayerCharacter()) m_Player->RefreshStruck(CretParam(m.nParam3));
  uMsg->SendRefMsg(refIdent, m.wParam, 0, m.nParam2, m.nParam3, "0", 0);
  if (refIdent == RM_STRUCK) uMsg->SendMsg(this, RM_STRUCK, m.wParam, m.nParam1, m.nParam2, m.nParam3, m.sMsg, 0, 0);
}

void TBaseObject::OpDuranceZone(TProcessMessage& m) {
  if (m_PEnvir == nullptr) return;
  const auto x = static_cast<std::int32_t>(m.nParam1), y = static_cast<std::int32_t>(m.nParam2);
  const auto r = static_cast<std::int32_t>(m.nParam3);
  // Anything but 1 refuses the zone, and then neither the map's record nor the visible zone is
  // made.
  if (m_PEnvir->CheckCanAddDurancePoint(x, y, r) != 1) return;
  // The map stores an end time in Unix seconds, while the call below takes a length in
  // milliseconds. For 30 seconds that is now plus 30 here and 30000 there.
  m_PEnvir->AddDurancePoint(x, y, r, GetUnixTime() + m.nParam4);
  CreatureWorld().NewSafeZoneEX(m_PEnvir, x, y, r, m.nParam4 * 1000);
}

void TBaseObject::OpMagicShield(TProcessMessage& m) {
  const std::int64_t sec = m.nParam2;
  // Status timers are kept as a length in milliseconds plus the tick they started at, so both must
  // be written together. The buff below takes seconds.
  m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] = static_cast<std::int32_t>(sec * 1000);
  m_dwStatusArrTick[STATE_BUBBLEDEFENCEUP] = static_cast<std::int64_t>(GetTickCount64());
  m_boAbilMagBubbleDefence = true;
  m_btMagBubbleDefenceLevel = static_cast<std::uint8_t>(m.nParam1 & 0xFF);
  if (m_Buff) m_Buff->AddBuff(STATE_BUBBLEDEFENCEUP, sec);
  // Other creatures have the full shield by now; what follows is only notices, and m_Player is
  // used from here on.
  if (!IsPlayerCharacter()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->nKuafuServer == 1 && !CheckPlayMon())
    uMsg->SendDefMessage(static_cast<std::uint16_t>(MS_KUAFU_DEFENCEUP), 0, 0, 0, 0,
                         StrFormat("{\"lvl\":%lld,\"sec\":%lld}", static_cast<long long>(m.nParam3),
                                   static_cast<long long>(sec)));
  m_Player->SysMsg(StrFormat("你被附加了魔法盾，%d秒后消失", static_cast<int>(sec)), c_Red, t_Hint);
}

// Changes the health of m.BaseObject, which need not be the creature handling the message. The
// first character of the text picks the operation: '+' heals, '-' takes and '=' sets.
void TBaseObject::OpDelayHP(TProcessMessage& m) {
  TBaseObject* c = m.BaseObject;
  // A health lock refuses the whole operation, and the last caster stays recorded in that case.
  if (!ValidCret(c) || (c->m_Buff && (c->m_Buff->m_nDisAction & DA_LOCKHP) != 0)) return;
  MyAbil& a = c->Abil();
  const char op = m.sMsg.empty() ? '\0' : m.sMsg[0];
  const std::int64_t amount = m.nParam1;
  std::int32_t type = static_cast<std::int32_t>(m.nParam2);
  auto show = [&](std::int64_t change, bool& usedOwn, bool& usedCaster) {
    // A type of 0 has been replaced by a default before this runs, so only a negative type gets
    // here and keeps the number hidden.
    if (type <= 0) return;
    if (m.wParam > 0) {
      HealthSpellChanged(static_cast<std::uint8_t>(type), change, 1);
      usedOwn = true;
      return;
    }
    c->SendHealthChange(c, type, change, 1);
    if (ValidCret(c->m_LastCaster) && c->m_LastCaster != c) {
      c->m_LastCaster->SendHealthChange(c, type, change, 1);
      usedCaster = true;
    }
  };
  bool usedOwn = false, usedCaster = false;
  if (op == '+') {
    if (type == 0) type = 4;
    std::int64_t change;
    // The shown change is what was really gained: at 950 of 1000 a heal of 80 shows 50, and at
    // full health nothing is shown.
    if (a.GetHP() + amount > a.GetMaxHP()) {
      change = a.GetMaxHP() - a.GetHP();
      a.SetHp(a.GetMaxHP());
    } else {
      a.SetHp(a.GetHP() + amount);
      change = amount;
    }
    if (change > 0) {
      c->m_UpdateHPMP = true;
      show(change, usedOwn, usedCaster);
    }
  } else if (op == '-') {
    if (type == 0) type = 1;
    // Health stops at 0, but the number shown is the full amount: 30 health hit for 50 leaves 0
    // and shows 50.
    a.SetHp(a.GetHP() < amount ? 0 : a.GetHP() - amount);
    if (amount > 0) {
      c->m_UpdateHPMP = true;
      show(amount, usedOwn, usedCaster);
      // If neither this creature nor a separate last caster was used to show the loss, a
      // non-player target sends the number itself.
      if (!c->IsPlayerCharacter() && !usedOwn && !usedCaster)
        c->SendAttackEff(static_cast<std::uint8_t>(type), c->m_sUserID, amount);
    }
  } else if (op == '=') {
    a.SetHp(amount);
    c->m_UpdateHPMP = true;
  }
  // The last caster serves one health change only; left set, a later change would be shown to the
  // wrong creature.
  c->m_LastCaster = nullptr;
  if (c->IsPlayerCharacter()) {
    // The refresh needs a message, so an empty one naming the player is made. It is sent even when
    // the value did not change.
    TProcessMessage empty;
    empty.BaseObject = c;
    c->RefHealthSpellChange(static_cast<const TProcessMessage&>(empty), nullptr);
  }
}

// ---- operations of other units: each logs once until it is built --------------

// MagStruckHit, DelayMagicLand, KillInTenStepStrike, DelaySeizeDragon,
// DelayMakeSkyMove, RelayedSpellHit and BeginPushed: CreatureDelayedHits.cpp.
void TBaseObject::OtherMagStruck(TProcessMessage& m) {
  if (!ValidCret(m.BaseObject)) return;
  OpeMAGSTRUCK(RM_MAGSTRUCK, m.wParam, m.nParam1, m.nParam2, CretParam(m.nParam3), m.nParam4, m.BaseObject, m.sMsg);
}
void TBaseObject::SetPKFlag(TBaseObject*) { LogNotPresentOnce("player killing", "TBaseObject SetPKFlag"); }

}  // namespace quarn
