// Summoned creatures and sprites: a slave's level, name colour, power rate
// against players, name, abilities and custom attacks; handing over,
// killing and reading slaves; summoning and releasing sprites.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/CustomMon.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace slaveactions {

constexpr std::int32_t kCustomMonRace = 999;
constexpr std::int64_t kDefaultServiceSeconds = 864000;  // ten days
// Floor, in the same unit as the monster's walk and hit intervals, that SpedInterval never goes
// below. Without it a speed-up of 100 percent or more would give a zero or negative interval.
constexpr std::int32_t kMinMonInterval = 100;

// Falls back to 7 while no configuration is loaded, so callers need no null check of their own.
std::int32_t SlaveMaxLevel() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg ? cfg->nBaoBaoMaxLevel : 7;
}

// Slave lists can hold null entries and ghosts, so loops here test an entry with this before they
// touch it. The null test has to come first, since the other two use the pointer.
bool LiveSlave(TBaseObject* s) { return s && ValidCret(s) && !s->m_boGhost; }

// The display name: cut at its first digit or "-", letters compared
// without case.
bool DisplayMatch(TBaseObject* s, const std::string& name) { return SameTextAscii(FilterShowName(s->m_sCharName), name); }

// Shortens an interval by pct percent of old. With old 1000 and pct 30 the cut is 300 and the
// result 700; with pct 95 the remaining 50 is lifted to the floor of 100. The sum is done in 64
// bits so that a large pct cannot wrap before the floor applies.
std::int32_t SpedInterval(std::int32_t old, std::int64_t pct) {
  const std::int64_t v = old - static_cast<std::int64_t>(std::nearbyint(static_cast<double>(old) * pct / 100.0));
  return static_cast<std::int32_t>(std::max<std::int64_t>(kMinMonInterval, v));
}

}  // namespace slaveactions

using namespace slaveactions;

// sParam1 selects slaves by exact full name or by user id, sParam2 is the operator and nParam3 the
// amount. An unknown operator leaves the level alone, but the slave is still recalculated.
void ActionOfChangeSlaveLevel(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int32_t max = SlaveMaxLevel();
  const std::int64_t n = info.nParam3;
  const char op = OpChar(info.sParam2);
  for (std::size_t i = 0; i < p->m_SlaveList.size(); ++i) {
    // nParam4 is a position counted from 1 over the whole list, dead and null entries included;
    // zero or less means no restriction by position. The name must still match at that position.
    if (info.nParam4 > 0 && static_cast<std::int64_t>(i + 1) != info.nParam4) continue;
    TBaseObject* s = p->m_SlaveList[i];
    if (!LiveSlave(s) || (s->m_sCharName != info.sParam1 && s->m_sUserID != info.sParam1)) continue;
    const std::int64_t lv = s->m_btSlaveExpLevel;
    std::int64_t next = lv;
    // With a maximum of 7, level 5 plus 1 gives 6 and level 5 plus 4 gives 7. A slave already
    // above the maximum is brought down to it by "+".
    if (op == '+') next = lv + n < max ? lv + n : max;
    else if (op == '-') next = lv - n <= 0 ? 0 : lv - n;
    else if (op == '=') next = std::clamp<std::int64_t>(n, 0, max);
    // The level is stored in one byte, so the value is limited to 0..255 before narrowing; a
    // negative amount with "+" therefore ends at 0 instead of wrapping to a high level.
    s->m_btSlaveExpLevel = static_cast<std::uint8_t>(std::clamp<std::int64_t>(next, 0, 255));
    s->RecalcAbilitys(true);
    s->RefNameColor();
  }
}

void ActionOfChangeSlaveNameColor(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Absent or non-numeric text becomes -1. For the colour that is an error, while for the time it
  // simply means that no duration is set.
  const std::int64_t colour = Str_ToInt64(info.sParam2, -1), seconds = Str_ToInt64(info.sParam3, -1);
  if (colour < 0 || colour > 255 || info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "CHANGESLAVENAMECOLOR");
    return;
  }
  for (TBaseObject* s : p->m_SlaveList) {
    if (!LiveSlave(s) || !DisplayMatch(s, info.sParam1)) continue;
    // Without a time above one second the flag, start tick and duration keep what they held, and
    // just the colour value changes.
    if (seconds > 1) {
      s->m_boChangeMobNameColor = true;
      s->m_dwChangeMobNameTick = GetTickCount64();
      // Milliseconds have to fit a 32-bit field: 60 seconds is stored as 60000, and from 2147484
      // seconds upward INT32_MAX is stored.
      s->m_dwChangeMobNameTime = static_cast<std::int32_t>(std::min<std::int64_t>(seconds * 1000, INT32_MAX));
    }
    s->m_nChangeColorvalue = static_cast<std::int32_t>(colour);
    s->RefNameColor();
  }
}

void ActionOfChangeSlaveAttackHumPowerRate(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The script's name is filtered the same way as the slave's own, so both sides of DisplayMatch
  // have the same form.
  const std::string name = FilterShowName(info.sParam1);
  // Runs from the end of the list and stops at the first match, so of several slaves with the same
  // display name just the one listed last gets the rate.
  for (std::size_t i = p->m_SlaveList.size(); i-- > 0;) {
    TBaseObject* s = p->m_SlaveList[i];
    if (!LiveSlave(s) || !DisplayMatch(s, name)) continue;
    s->m_SlaveAttackHumPowerRate = static_cast<std::int32_t>(info.nParam2);
    return;
  }
}

void ActionOfChangeBmz(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty()) return;
  for (TBaseObject* s : p->m_SlaveList) {
    if (!LiveSlave(s)) continue;
    // An empty sParam2 selects every live slave.
    if (!info.sParam2.empty() && !DisplayMatch(s, info.sParam2)) continue;
    // This replaces the full name, which the level, hand-over and kill actions compare exactly.
    // Later script lines must use the new name to find this slave.
    s->m_sCharName = info.sParam1;
    s->RefShowName();
  }
}

// Changes one timed ability slot on each matching live slave: sParam2 is the slot, sParam3 the
// operator, sParam4 the value and sParam5 the seconds it lasts. A slave matches by display name or
// by user id.
void ActionOfChangeMobAbiliy(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam3.empty()) return;
  std::int64_t slot = Str_ToInt64(info.sParam2, -1);
  const std::int64_t value = Str_ToInt64(info.sParam4, -1), seconds = Str_ToInt64(info.sParam5, -1);
  // A missing value reads as -1 and is refused here, so the operators below work with amounts of
  // zero or more.
  if (slot < 1 || slot > 14 || value < 0 || info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "CHANGEMOBABILITY");
    return;
  }
  // Script slots 13 and 14 stand for the walk and hit speed, which live further up the array. Slot
  // 13 becomes 21 and so index 20, slot 14 becomes 22 and index 21; slots 1 to 12 map straight to
  // indexes 0 to 11.
  if (slot == 13) slot = 21;
  if (slot == 14) slot = 22;
  const std::size_t k = static_cast<std::size_t>(slot - 1);
  const char op = OpChar(info.sParam3);
  for (TBaseObject* s : p->m_SlaveList) {
    if (!LiveSlave(s) || (!DisplayMatch(s, info.sParam1) && s->m_sUserID != info.sParam1)) continue;
    std::int64_t& v = s->m_wStatusArrValue2[k];
    // Additions pile up on what the slot already holds, while "-" stops at 0: 5 minus 8 gives 0.
    if (op == '+') v += value;
    else if (op == '-') v = v < value ? 0 : v - value;
    else if (op == '=') v = value;
    // The expiry is an absolute Unix time in seconds, limited to what the 32-bit field holds. It
    // is rewritten on each call, so a later change also replaces the time left from an earlier
    // one.
    s->m_dwStatusArrTimeOutTick2[k] =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(GetUnixTime() + seconds, 0, INT32_MAX));
    s->RecalcAbilitys(true);
    if (s->CheckMon()) {
      // Computed from the unmodified old interval and the slot's total, so repeated changes do not
      // compound: from 1000, a total of 20 gives 800, and 10 more gives 700, not 720.
      if (slot == 21) s->m_nWalkSpeed = SpedInterval(s->m_nWalkSpeedOld, s->m_wStatusArrValue2[20]);
      if (slot == 22) s->m_nNextHitTime = SpedInterval(s->m_nNextHitTimeOld, s->m_wStatusArrValue2[21]);
    }
  }
}

void ActionOfGetCallMob(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Matches are gathered first so that MonPanBian is not called while m_SlaveList is being walked;
  // the loop stays valid even if the call changes that list.
  std::vector<TBaseObject*> matches;
  for (TBaseObject* s : p->m_SlaveList)
    if (LiveSlave(s) && s->m_sCharName == info.sParam1) matches.push_back(s);
  for (TBaseObject* s : matches) s->MonPanBian();
}

void ActionOfGetSlaveInfo(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // nParam1 is a position counted from 1. Out of range, or at an entry that is not a live slave,
  // the action ends without writing, and the script's variables keep their earlier contents.
  if (!p || info.nParam1 < 1 || info.nParam1 > static_cast<std::int64_t>(p->m_SlaveList.size())) return;
  TBaseObject* s = p->m_SlaveList[static_cast<std::size_t>(info.nParam1 - 1)];
  if (!LiveSlave(s)) return;
  // A nonzero nParam4 asks for the full stored name, otherwise the display form is given.
  const std::string name = info.nParam4 != 0 ? s->m_sCharName : FilterShowName(s->m_sCharName);
  const TVarKind nameKind = VarKindOf(GetValNameNo(info.sParam2));
  if (nameKind == TVarKind::PlayerText) ScriptVarWriteText(player, GetValNameNo(info.sParam2), info.sParam2, name);
  const int levelNo = GetValNameNo(info.sParam3);
  const TVarKind levelKind = VarKindOf(levelNo);
  // The level goes to an integer variable as a number or to a text variable as digits; other kinds
  // of target are passed over. The name above is written to a text variable only.
  if (levelKind == TVarKind::PlayerInt && levelNo != 0)
    ScriptVarWriteInt(player, levelNo, info.sParam3, s->m_btSlaveExpLevel);
  else if (levelKind == TVarKind::PlayerText)
    ScriptVarWriteText(player, levelNo, info.sParam3, std::to_string(s->m_btSlaveExpLevel));
}

void ActionOfKillCallMob(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // At least one slave is taken, whatever smaller count the script gives.
  const std::int64_t count = info.nParam2 < 2 ? 1 : info.nParam2;
  std::vector<TBaseObject*> victims;
  // Takes victims from the end of the list: with five matches and a count of 3, the last three
  // die. They are collected before anything is killed, since dying may alter the list being
  // walked.
  for (std::size_t i = p->m_SlaveList.size(); i-- > 0 && static_cast<std::int64_t>(victims.size()) < count;) {
    TBaseObject* s = p->m_SlaveList[i];
    if (LiveSlave(s) && s->m_sCharName == info.sParam1) victims.push_back(s);
  }
  for (TBaseObject* s : victims) {
    s->Abil().SetHp(0);
    // nParam3 of 1 turns the slave straight into a ghost without calling Die, so whatever Die does
    // is skipped.
    if (info.nParam3 == 1) s->MakeGhost();
    else s->Die();
  }
}

// Raises m_boKill on each non-null entry, ghosts included, and leaves the killing itself to the
// code that reads the flag. Neither Die nor MakeGhost is called here.
void ActionOfKillSlave(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  for (TBaseObject* s : p->m_SlaveList)
    if (s) s->m_boKill = true;
}

void ActionOfCustomMobAttack(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || p->m_wRaceServer != 0) return;
  // Codes 787 and 788 share this handler; 787 adds the attack and 788 removes it.
  const bool add = info.nCMDCode == 787;
  const std::int64_t id = Str_ToInt64(info.sParam2, 0);
  if (info.sParam1.empty() || id <= 0) {
    ScriptActionError(npc, player, "", info, add ? "ADDCUSTOMMOBATTACK" : "DELCUSTOMMOBATTACK");
    return;
  }
  for (TBaseObject* s : p->m_SlaveList) {
    if (!LiveSlave(s) || s->m_wRaceServer != kCustomMonRace || !DisplayMatch(s, info.sParam1)) continue;
    // The race number alone does not prove the type, so the cast is checked before the custom
    // attack methods are used.
    if (auto* c = dynamic_cast<TCustomMon*>(s)) {
      if (add) c->AddCMAttack(static_cast<std::int32_t>(id));
      else c->DelCMAttack(static_cast<std::int32_t>(id));
    }
  }
}

void ActionOfCreateSprite(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Limited to the slave maximum here and raised to at least 0 in the call below, so a missing or
  // negative level creates a level 0 sprite.
  const std::int64_t level = std::min<std::int64_t>(Str_ToInt64(info.sParam2, 0), SlaveMaxLevel());
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t hours = cfg ? cfg->nBBMutinyTime : 0;
  // The configured time is in hours and MakeSlave is given seconds: 2 becomes 7200. Zero, a
  // negative value or no configuration selects the ten-day default.
  const std::int64_t service = hours > 0 ? hours * 3600 : kDefaultServiceSeconds;
  TBaseObject* s = p->MakeSlave(info.sParam1, 3, static_cast<std::int32_t>(std::max<std::int64_t>(level, 0)), 100,
                                service, false, 0);
  if (s && ValidCret(s)) p->SendPickUpMod();
}

void ActionOfReleaseSprite(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::vector<TBaseObject*> sprites;
  auto& list = p->m_SlaveList;
  // Null entries are dropped for good, which shifts the positions that the level and info actions
  // count by.
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  for (std::size_t i = list.size(); i-- > 0;)
    if (LiveSlave(list[i]) && list[i]->IsPickUpMon()) sprites.push_back(list[i]);
  // Runs over the separate vector, so Die and MakeGhost may change the slave list without
  // upsetting the loop.
  for (TBaseObject* s : sprites) {
    s->Die();
    s->MakeGhost();
  }
  // The pick-up state is reset even when no sprite was found, and before SendPickUpMod, so that
  // the message cannot go out with the old settings still in place.
  p->m_AutoPickItemsFlag = 0;
  p->m_AutoPickMode = 0;
  p->m_MonAutoPickMode = 1;
  p->SendPickUpMod();
}

void RegisterPlayerSlaveActions() {
  RegisterNpcAction(4, &ActionOfChangeSlaveLevel);
  RegisterNpcAction(425, &ActionOfChangeSlaveNameColor);
  RegisterNpcAction(427, &ActionOfChangeSlaveAttackHumPowerRate);
  RegisterNpcAction(756, &ActionOfChangeBmz);
  RegisterNpcAction(470, &ActionOfChangeMobAbiliy);
  RegisterNpcAction(426, &ActionOfGetCallMob);
  RegisterNpcAction(476, &ActionOfGetSlaveInfo);
  RegisterNpcAction(338, &ActionOfKillCallMob);
  RegisterNpcAction(247, &ActionOfKillSlave);
  RegisterNpcAction(787, &ActionOfCustomMobAttack);
  RegisterNpcAction(788, &ActionOfCustomMobAttack);
  RegisterNpcAction(533, &ActionOfCreateSprite);
  RegisterNpcAction(535, &ActionOfReleaseSprite);
}

}  // namespace quarn
