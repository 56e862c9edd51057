// getbaseinfo and setbaseinfo: one reader and one writer of the common
// properties of any creature, chosen by a numeric code.
#include <cmath>
#include <stdexcept>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "lua/actors/ActorFunctions.h"
#include "player/PlayObject.h"
#include "social/guild/GuildParts.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn::luahost {

namespace {

// Bit 6 of the first system word: the client shows the fashion look.
constexpr std::uint32_t kCreatureInfoFashionBit = 1u << 6;
// The system word with the usable bag slots.
constexpr std::size_t kCreatureInfoBagSlotsVal = 48;
// Feature kinds re-announced by the writer.
constexpr std::int32_t kFeatureDress = 0, kFeatureWeapon = 1, kFeatureCap = 13, kFeatureDressEff = 50,
                       kFeatureWeaponEff = 51, kFeatureHair = 101;

// A player (type code 0) as its player object; nullptr for any other creature.
TPlayObject* CreatureInfoPlayer(TBaseObject* c) {
  // The type code is asked as well as the class, so a TPlayObject that is not of type code 0 gives
  // nullptr here. Code that wants those objects too uses the plain dynamic_cast. The creature must
  // not be null.
  return c->CheckPlayer() ? dynamic_cast<TPlayObject*>(c) : nullptr;
}

// Spaces and control characters count as blank, and so does an empty text. The loop reads unsigned
// bytes so that those of 0x80 and above, as in multi-byte names, count as visible instead of
// negative.
bool CreatureInfoBlank(const std::string& s) {
  for (unsigned char ch : s)
    if (ch > ' ') return false;
  return true;
}

// Code 1: the name; for creatures other than players argument 3 selects it.
TLuaValue CreatureInfoName(TBaseObject* c, std::int64_t sel) {
  // Players return here, so the selector has no effect on them.
  if (c->CheckPlayer()) return TLuaValue::Text(c->m_sCharName);
  switch (sel) {
    case 0: {
      const std::string& shown = c->m_sShowName.empty() ? c->m_sCharName : c->m_sShowName;
      // A blank name gives the number 0, not a text. This is tested before the digits are dropped,
      // so a name made only of digits passes and comes out as an empty text.
      if (CreatureInfoBlank(shown)) return TLuaValue::Int(0);
      // Digits are left out wherever they stand: "Wolf12" becomes "Wolf".
      std::string out;
      out.reserve(shown.size());
      for (char ch : shown)
        if (ch < '0' || ch > '9') out += ch;
      return TLuaValue::Text(std::move(out));
    }
    // An empty selected field gives nil.
    case 1: return c->m_sCharName.empty() ? TLuaValue::Nil() : TLuaValue::Text(c->m_sCharName);
    case 2: return c->m_sShowName.empty() ? TLuaValue::Nil() : TLuaValue::Text(c->m_sShowName);
    // An unknown selector gives the character name as text even when it is empty, unlike selector
    // 1, which then gives nil.
    default: return TLuaValue::Text(c->m_sCharName);
  }
}

// Code 51: one ability by sub-code.
std::int64_t CreatureInfoAbility(const MyAbil& a, std::int64_t sub) {
  // The three range tests also guard the array indexes: 101 reads element 0 and 107 element 6, and
  // 200 to 299 read elements 0 to 99 of m_CustAbil.
  if (sub >= 101 && sub <= 107) return a.m_MacAckAbil[sub - 101];
  if (sub >= 111 && sub <= 117) return a.m_MacDefAbil[sub - 111];
  if (sub >= 200 && sub <= 299) return a.m_CustAbil[sub - 200];
  const TAbility& w = a.m_WAbil;
  switch (sub) {
    case 1: return w.MaxHP;
    case 2: return w.MaxMP;
    case 3: return w.DC1;
    case 4: return w.DC2;
    case 5: return w.MC1;
    case 6: return w.MC2;
    case 7: return w.SC1;
    case 8: return w.SC2;
    case 9: return w.AC1;
    case 10: return w.AC2;
    case 11: return w.MAC1;
    case 12: return w.MAC2;
    case 13: return a.m_btHitPoint;
    case 14: return a.m_btSpeedPoint;
    case 15: return a.m_nAntiMagic;
    case 16: return a.m_btAntiPoison;
    case 17: return a.m_nPoisonRecover;
    case 18: return a.m_nHealthRecover;
    case 19: return a.m_nSpellRecover;
    case 20: return a.m_nHitSpeed;
    case 21: return a.m_nBjPowerRate;
    case 22: return a.m_nBjPowerPoint;
    case 23: return a.m_nBjDecRate;
    case 24: return a.m_nBjDecPoint;
    case 25: return a.m_nAttAddRate;
    case 26: return a.m_nDecHitRate;
    case 27: return a.m_nDecMagRate;
    case 28: return a.m_nIgnoreDef;
    case 29: return a.m_nReboundHurt;
    case 30: return a.m_nHPPercent;
    case 31: return a.m_nMPPercent;
    case 32: return a.m_nBZRate;
    case 33: return a.m_nUnBZRate;
    case 34: return a.m_SuckHpRate;
    case 35: return a.m_nJobAttAddRate;
    case 36: return a.m_nDefAddRate;
    case 37: return a.m_nMCDefAddRate;
    case 39: return a.m_nLuck;
    case 45: return a.m_nDecStone;
    case 46: return a.m_nDecHS;
    case 47: return a.m_nDecRelife;
    case 48: return a.m_nDecSDS;
    case 49: return a.m_nDecYH;
    case 50: return a.m_nDecHQ;
    case 51: return a.m_nDecBD;
    case 52: return a.m_nDecZW;
    case 54: return a.m_nZIncDmgRate;
    case 55: return a.m_nZDecDmgRate;
    case 56: return a.m_nMIncDmgRate;
    case 57: return a.m_nMDecDmgRate;
    case 58: return a.m_nDIncDmgRate;
    case 59: return a.m_nDDecDmgRate;
    case 60: return a.m_nHpPer;
    case 61: return a.m_nIncHp;
    case 62: return a.m_nIncMp;
    case 63: return a.m_nGeDangRate;
    case 64: return a.m_nGeDangPower;
    case 65: return a.m_nMonDropRate;
    case 66: return a.m_nGetEXPRate;
    case 67: return a.m_nBasePowerRate;
    case 68: return a.m_nPlayerDmg;
    case 69: return a.m_nBDRate;
    case 70: return a.m_nZWRate;
    case 71: return a.m_PerSecRecoveryHP;
    case 72: return a.m_nMonBjPowerRate;
    case 73: return a.m_nDCAddRate;
    case 74: return a.m_nMonDamage;
    case 75: return a.m_nMonDamagePercent;
    case 76: return a.m_nPKDamageAddPercent;
    case 77: return a.m_nPKDamageDecPercent;
    case 78: return a.m_nPenetrate;
    case 79: return a.m_nDeathHitPercent;
    case 80: return a.m_nDeathHitValue;
    case 81: return a.m_nMobSuckHpRate;
    case 82: return a.m_nDecMonDamage;
    case 83: return a.m_nAddRecoveryHP;
    case 84: return a.m_SuckHpDecRate;
    case 85: return a.m_nIgnoreDefDec;
    case 86: return a.m_nFireHitDecRate;
    case 87: return a.m_nErgumHitDecRate;
    case 88: return a.m_nHitPlusDecRate;
    case 89: return a.m_nHPPercentEx;
    case 90: return a.m_nDeathHitDecPercent;
    case 91: return a.m_PerSecRecoveryMP;
    default: return 0;
  }
}

// Code 42: seconds until the time recall, halves to the even neighbour; 0
// when none is pending or it is already due.
std::int32_t CreatureInfoRecallSeconds(const TPlayObject& p) {
  if (p.m_dwTimeRecallTick == 0) return 0;
  const Tick now = GetTickCount64();
  // Tested before the subtraction below, so that the difference is always above zero.
  if (p.m_dwTimeRecallTick <= now) return 0;
  // With the default rounding mode 2500 ms gives 2 and 3500 ms gives 4. A recall still pending but
  // due in 500 ms or less also reads as 0, so 0 does not prove that none is pending.
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(p.m_dwTimeRecallTick - now) / 1000.0));
}

// A creature field as an identity: "0" when it holds no live creature.
TLuaValue CreatureInfoRef(TBaseObject* other) {
  // The pointer may outlive its creature, so it is checked with ValidCret before it is handed on
  // as an identity.
  return TLuaValue::Creature(other && ValidCret(other) ? other : nullptr);
}

// The caller must have checked uAbil, which is dereferenced at once. Codes that need a player test
// the player pointer and fall back to 0 or false for other creatures. The selector matters to
// codes 1 and 51 only; codes 62 and 66 are answered in GetBaseInfo and do not arrive here.
TLuaValue CreatureInfoRead(TBaseObject* c, std::int64_t code, std::int64_t sel) {
  TPlayObject* player = CreatureInfoPlayer(c);
  const MyAbil& a = *c->uAbil;
  const TAbility& w = a.m_WAbil;
  using V = TLuaValue;
  switch (code) {
    case -1: return V::Bool(player != nullptr);
    case 0: return V::Bool(c->m_boDeath);
    case 1: return CreatureInfoName(c, sel);
    case 2: return V::Text(c->m_sUserID);
    case 3: return V::Text(c->m_sMapName);
    case 4: return V::Int(c->m_nCurrX);
    case 5: return V::Int(c->m_nCurrY);
    case 6: return V::Int(a.GetLevel());
    case 7: return V::Int(c->m_btJob);
    case 8: return V::Int(c->m_btGender);
    case 9: return V::Int64(w.HP);
    case 10: return V::Int64(w.MaxHP);
    case 11: return V::Int64(w.MP);
    case 12: return V::Int64(w.MaxMP);
    case 13: return V::Int64(static_cast<std::int64_t>(a.m_Abil.Exp));
    case 14: return V::Int64(static_cast<std::int64_t>(a.m_Abil.MaxExp));
    case 15: return V::Int64(w.AC1);
    case 16: return V::Int64(w.AC2);
    case 17: return V::Int64(w.MAC1);
    case 18: return V::Int64(w.MAC2);
    case 19: return V::Int64(w.DC1);
    case 20: return V::Int64(w.DC2);
    case 21: return V::Int64(w.MC1);
    case 22: return V::Int64(w.MC2);
    case 23: return V::Int64(w.SC1);
    case 24: return V::Int64(w.SC2);
    case 25: return V::Int(a.m_nLuck);
    case 26: return V::Int(a.m_nHealthRecover);
    case 27: return V::Int(a.m_nSpellRecover);
    case 28: return V::Int(a.m_nPoisonRecover);
    case 29: return V::Int(a.m_btAntiPoison);
    case 30: return V::Int(a.m_nAntiMagic);
    case 31: return V::Int(a.m_btHitPoint);
    case 32: return V::Int(a.m_btSpeedPoint);
    case 33: return V::Int(c->m_btHair);
    case 34: return V::Int(player ? static_cast<std::int32_t>(player->Bagt().GetCount()) : 0);
    // Two things may be absent, the player and its group; either way the count is 0.
    case 35: {
      ICreatureGroup* g = player ? player->Group() : nullptr;
      return V::Int(g ? g->GetGroupCount() : 0);
    }
    case 36: return V::Text(c->m_MyGuild ? c->m_MyGuild->GuildName() : std::string());
    case 37: return V::Bool(player && GuildHookIsMaster(*player));
    case 38: return V::Int(static_cast<std::int32_t>(c->m_SlaveList.size()));
    case 39: return V::Int(player ? player->m_btReLevel : 0);
    case 40: return V::Int(player ? player->m_nKillMonExpRate : 0);
    case 41:
      return V::Int(player ? static_cast<std::int32_t>(player->m_dwKillMonExpRateTime & 0xFFFFFFFFu) : 0);
    case 42: return V::Int(player ? CreatureInfoRecallSeconds(*player) : 0);
    case 43: return V::Int(player ? player->m_nKillMonDropRate : 0);
    // Comes from the configuration and not from the creature, so it reads the same whoever is
    // asked. The division drops the remainder: 1999 gives 1.
    case 44: return V::Int(static_cast<std::int32_t>(g_DataConfig.Get()->dwRevivalTime / 1000));
    case 45: return V::Text(c->m_PEnvir ? c->m_PEnvir->sMapDesc : std::string());
    case 46: return V::Int(a.m_nPkPoint);
    case 47: return V::Bool(player && player->m_boNewHuman);
    case 48: return V::Bool(c->InSafeZone());
    case 49: return V::Bool(player && player->TCellCreature::m_boStallFlag);
    case 50: return V::Bool(player && player->m_boDealing);
    case 51: return V::Int64(CreatureInfoAbility(a, sel));
    case 52: return V::Int(c->m_btThroughHumStatus);
    case 53: return V::Int(player ? player->m_LoginState : 0);
    case 54: return V::Text(c->m_MasterUserID);
    case 55: return V::Int(c->m_nIdx);
    // Monsters keep their colour in a field of their own. The writer's code 56 makes the same
    // choice, so a colour written there reads back here.
    case 56: return V::Int(c->CheckMon() ? c->m_nChangeColorvalue : c->m_nNameColor);
    // Three outcomes: an object of another class gives 0, a player object without a parameter
    // creature raises the error, and otherwise the index of that creature is returned. In the
    // writer, code 57 is the fashion bit instead.
    case 57: {
      auto* pc = dynamic_cast<TPlayObject*>(c);
      if (!pc) return V::Int(0);
      TBaseObject* param = pc->ParamBaseObj();
      // No delayed-message label runs: the error line, no result.
      if (!param) throw std::runtime_error("m_ParamBaseObj is nil");
      return V::Int(param->m_nIdx);
    }
    // Reads the bit that the writer sets under code 57. The class alone is tested here, not the
    // type code, which matches the writer.
    case 58: {
      auto* pc = dynamic_cast<TPlayObject*>(c);
      return V::Int(pc && (pc->m_SysVal[0] & kCreatureInfoFashionBit) ? 1 : 0);
    }
    case 59: return CreatureInfoRef(c->MasterHere());
    case 60: return V::Int(static_cast<std::int32_t>(c->m_btHairColor));
    case 61: return V::Bool(player && player->OffLine());
    case 63: return V::Int(player ? static_cast<std::int32_t>(player->m_SysVal[kCreatureInfoBagSlotsVal]) : 0);
    case 64: return V::Int(c->m_FullBodyColor);
    case 65: return V::Text(c->m_sHomeMap);
    case 67: return CreatureInfoRef(c->HereOrNull(c->m_LastHiter));
    // The stored attacker first goes through HereOrNull and the result through CreatureInfoRef, so
    // a creature that fails either step reads as "0". Code 68 works the same way.
    case 68: return CreatureInfoRef(c->HereOrNull(c->m_ExpHitter));
    case 69: return V::Int(c->m_btDirection);
    // An unknown code reads as 0, which a script cannot tell from a real zero.
    default: return V::Int(0);
  }
}

// Code 57 of the writer: the fashion bit; the looks are re-announced when
// it changed, the play settings are sent either way.
void CreatureInfoSetFashion(TPlayObject& p, std::int64_t v) {
  // The old bit is kept before the write, because the announcement below depends on whether it
  // flipped.
  const bool before = (p.m_SysVal[0] & kCreatureInfoFashionBit) != 0;
  if (v != 0)
    p.m_SysVal[0] |= kCreatureInfoFashionBit;
  else
    p.m_SysVal[0] &= ~kCreatureInfoFashionBit;
  // Bits are compared, not the script's number: writing 5 while the bit is already set changes
  // nothing and announces no looks.
  if (before != ((p.m_SysVal[0] & kCreatureInfoFashionBit) != 0)) {
    TBody& body = p.Bodyt();
    p.FeatureChanged(kFeatureDressEff, 0, 0, false);
    // Weapon, cap and dress are announced with what the body gives for them at this moment; the
    // two effect kinds go out with 0.
    p.FeatureChanged(kFeatureWeapon, body.GetWeaponID(), 0, false);
    p.FeatureChanged(kFeatureWeaponEff, 0, 0, false);
    p.FeatureChanged(kFeatureCap, body.GetCapIndex(), 0, false);
    p.FeatureChanged(kFeatureDress, body.GetClodthID(), 0, false);
  }
  p.ClientSendPlaySetup();
}

// False for a code outside the writer's table (nothing changed).
bool CreatureInfoWrite(TBaseObject* c, std::int64_t code, std::int64_t v) {
  TPlayObject* player = CreatureInfoPlayer(c);
  // Two views of the same creature: player needs type code 0, playerClass only the class. Hair and
  // fashion use the wider one, while rates, points and the like use the narrower one.
  auto* playerClass = dynamic_cast<TPlayObject*>(c);
  MyAbil& a = *c->uAbil;
  TAbility& w = a.m_WAbil;
  // Keeps the low 32 bits without clamping. The narrower casts below work alike, so a level of
  // 65537 is stored as 1; scripts must stay within the range of the field.
  const auto i32 = static_cast<std::int32_t>(v);
  switch (code) {
    case 6: a.SetLevel(static_cast<std::uint16_t>(v)); break;
    case 7: c->m_btJob = static_cast<std::uint8_t>(v); break;
    case 8: c->m_btGender = static_cast<std::uint8_t>(v); break;
    // Stored as given: neither this case nor code 11 compares the value with the maximum.
    case 9: w.HP = v; break;
    case 11: w.MP = v; break;
    case 15: w.AC1 = v; break;
    case 16: w.AC2 = v; break;
    case 17: w.MAC1 = v; break;
    case 18: w.MAC2 = v; break;
    case 19: w.DC1 = v; break;
    case 20: w.DC2 = v; break;
    case 21: w.MC1 = v; break;
    case 22: w.MC2 = v; break;
    case 23: w.SC1 = v; break;
    case 24: w.SC2 = v; break;
    case 25: a.m_nLuck = i32; break;
    case 26: a.m_nHealthRecover = i32; break;
    case 27: a.m_nSpellRecover = i32; break;
    case 28: a.m_nPoisonRecover = i32; break;
    case 29: a.m_btAntiPoison = i32; break;
    case 30: a.m_nAntiMagic = i32; break;
    case 31: a.m_btHitPoint = i32; break;
    case 32: a.m_btSpeedPoint = i32; break;
    case 33:
      c->m_btHair = static_cast<std::uint8_t>(v);
      // The field is written first and announced from there, so clients get the stored 8-bit value
      // and not the script's number.
      if (playerClass) playerClass->FeatureChanged(kFeatureHair, c->m_btHair, 0, false);
      break;
    case 39:
      // For other creatures nothing is stored, yet the function still returns true because the
      // code is known. SetBaseInfo tests for a player itself, so this has no further effect.
      if (player) player->m_btReLevel = static_cast<std::uint8_t>(v);
      break;
    case 40:
      if (player) player->m_nKillMonExpRate = i32;
      break;
    case 41:
      if (player) player->m_dwKillMonExpRateTime = static_cast<std::uint64_t>(v);
      break;
    case 43:
      if (player) player->m_nKillMonDropRate = i32;
      break;
    case 46:
      if (player) {
        // The level follows from the points, so it has to be read before they change. The name
        // colour is sent again only when the new points give another level; a change within one
        // level stays silent.
        const std::int32_t before = a.PKLevel();
        a.m_nPkPoint = i32;
        if (a.PKLevel() != before) c->RefNameColor();
      }
      break;
    case 50: c->m_dwActionType = static_cast<std::uint32_t>(v); break;
    case 51:
      // Without a master there is no one to desert: the error line.
      if (!c->m_Master) throw std::runtime_error("the creature has no master");
      c->MonPanBian();
      break;
    case 52:
      c->m_btThroughHumStatus = static_cast<std::uint8_t>(v);
      if (player) player->SendThroughHum();
      break;
    case 56:
      if (c->CheckMon())
        c->m_nChangeColorvalue = i32;
      else
        c->m_nNameColor = i32;
      // Sent on every write, even if the colour is the same, unlike code 46, which announces only
      // a change of level.
      c->RefNameColor();
      break;
    case 57:
      if (playerClass) CreatureInfoSetFashion(*playerClass, v);
      break;
    case 60:
      c->m_btHairColor = static_cast<std::uint32_t>(v);
      // Uses the same feature kind as code 33 but adds the colour, and passes the current hair
      // along because both travel in one announcement.
      if (playerClass) playerClass->FeatureChanged(kFeatureHair, c->m_btHair, c->m_btHairColor, false);
      break;
    default: return false;
  }
  return true;
}

}  // namespace

int GetBaseInfo(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "GetBaseInfo");
  // Both the reader and the writer dereference uAbil without a test, so a creature without
  // abilities must be turned away here; the script then gets no result.
  if (!c || !c->uAbil) return 0;
  const std::int64_t code = LuaArgInt(L, 2);
  // Gives no result at all, whereas a code unknown to the reader gives 0.
  if (code == 62) return 0;
  // The home position is two numbers, and the reader returns a single value, so the table {x, y}
  // is built here. Each lua_rawseti pops the number just pushed, which is why the table is at -2
  // every time.
  if (code == 66) {
    lua_settop(L, 0);
    lua_createtable(L, 2, 0);
    lua_pushinteger(L, c->m_nHomeX);
    lua_rawseti(L, -2, 1);
    lua_pushinteger(L, c->m_nHomeY);
    lua_rawseti(L, -2, 2);
    return 1;
  }
  // Argument 3 is read for the name and ability codes only; for the others the selector is 0 and
  // whatever the script passed there is ignored.
  const TLuaValue v = CreatureInfoRead(c, code, code == 1 || code == 51 ? LuaArgInt(L, 3) : 0);
  // Numbers and flags are pushed here; the other kinds go through LuaResult.
  switch (v.kind) {
    case TLuaValue::Kind::Int:
    case TLuaValue::Kind::Int64:
      // Clears the arguments so that the result is the only value left on the stack. Both integer
      // kinds carry their number in n and can share this branch.
      lua_settop(L, 0);
      lua_pushinteger(L, static_cast<lua_Integer>(v.n));
      return 1;
    case TLuaValue::Kind::Bool:
      lua_settop(L, 0);
      lua_pushboolean(L, v.b ? 1 : 0);
      return 1;
    default: return LuaResult(L, {v});
  }
}

int SetBaseInfo(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "SetBaseInfo");
  if (!c || !c->uAbil) return 0;
  // The write runs first, and m_boRecal is set only if the code was known and the creature is a
  // player. An unknown code leaves the flag alone, and so does an error raised in the writer,
  // since it leaves this function before the flag is reached.
  if (CreatureInfoWrite(c, LuaArgInt(L, 2), LuaArgInt(L, 3)) && c->CheckPlayer()) {
    if (auto* p = dynamic_cast<TPlayObject*>(c)) p->m_boRecal = true;
  }
  return 0;
}

}  // namespace quarn::luahost
