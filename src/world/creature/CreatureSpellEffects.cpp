// What spells do to creatures beside damage: the bolt that passes along a
// line, the boosts of one creature or of the friends in a square, the dizzy
// state, custom magic attribute buffs, the level tests of push and seize
// spells and the target list of the magic-fire animation.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "foundation/JsonDump.h"
#include "foundation/TextTemplate.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// The count includes the start cell, so a walk takes at most 12 steps beyond it.
constexpr int kLineWalkCells = 13;
constexpr std::uint32_t kPassThroughDelayMs = 600;
constexpr std::int32_t kSkillFire = 9, kSkillShootLighten = 10, kSkillMagShock = 89;
// Both index m_wStatusTempTimeArr, where the boosts keep their strength; the running time sits in
// m_wStatusTimeArr under the STATE_ numbers instead.
constexpr std::size_t kTempMagDefenceUp = 7, kTempHitPowerUp = 8;
constexpr std::size_t kSoulBoostSlot = 2;
// The same number goes to m_Buff->AddBuff and into the cross server message, so a change here
// reaches both.
constexpr std::int32_t kBuffDefenceUp = 9, kBuffMagDefenceUp = 10, kBuffHitPowerUp = 12, kBuffMagPowerUp = 13;

// The texts players are shown.
constexpr const char* kDefenceUpTime = "防御力上升%d秒";
constexpr const char* kAllDefenceDownTime = "防御力降低，持续%d秒";
// FormatTemplate gets its arguments in the order of the placeholders: label and seconds here,
// points and seconds for the hit and soul texts, label, points and seconds for the magic power
// text. The label may be empty, and the sentence still reads without a gap.
constexpr const char* kMagDefenceUpTime = "魔法防御力%s上升%d秒";
constexpr const char* kHitPowerUpTime = "破坏上升%d点,持续%d秒";
constexpr const char* kMagPowerUpTime = "魔法攻击力%s上升%d点,持续%d秒";
constexpr const char* kAttPowerUpTime = "灵魂上升%d点,持续%d秒";

// The bound 7 is the last index of the table and has to grow with it. Zero, negative and larger
// numbers give an empty label, so a boost without an element can use the same text.
const char* ElementLabel(std::int32_t n) {
  static const char* const kLabels[] = {"", "(火)", "(冰)", "(雷)", "(风)", "(神圣)", "(暗黑)", "(幻影)"};
  return n >= 1 && n <= 7 ? kLabels[n] : "";
}

// Cells of a line walk: the start, then steps towards the target cell until
// it is reached, the map ends or 13 cells were handled.
template <class F>
void WalkLine(TEnvirnoment* envir, std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty, F&& onCell) {
  // The callbacks use m_PEnvir without a test of their own; this return keeps them from running
  // when there is no map.
  if (!envir) return;
  for (int i = 0; i < kLineWalkCells; ++i) {
    // The cell is handled before the test for the target, so both the start and the target cell
    // are included. From (10,10) to (13,10) that makes four calls; with start and target equal it
    // makes one. A return inside a callback only ends that cell, not the walk.
    onCell(x, y);
    if (x == tx && y == ty) return;
    std::int32_t nx = 0, ny = 0;
    // The direction is worked out anew from each cell, so the path bends towards the target when
    // it is not on a straight or diagonal line.
    if (!envir->GetNextPosition(x, y, GetNextDirection(x, y, tx, ty), 1, nx, ny)) return;
    x = nx;
    y = ny;
  }
}

// The creature entries of the square, column by column from the west, each
// column from the north; invalid entries and ghosts are skipped.
template <class F>
void WalkSquare(TEnvirnoment* envir, std::int32_t nX, std::int32_t nY, std::int32_t nRange, F&& onCret) {
  // A range of 0 covers just the centre cell, 1 covers 9 cells and 2 covers 25.
  if (!envir || nRange < 0) return;
  for (std::int32_t x = nX - nRange; x <= nX + nRange; ++x)
    for (std::int32_t y = nY - nRange; y <= nY + nRange; ++y) {
      TMapCellinfo* c = envir->GetMapCellInfo(x, y);
      if (!c || !c->ObjList) continue;
      // The creatures are gathered before the first callback runs, so a callback that changes the
      // object list of the cell does not disturb the loop over that list.
      std::vector<TBaseObject*> cell;
      for (TOSObject* e : *c->ObjList)
        if (e && e->btType == OS_MOVINGOBJECT) cell.push_back(dynamic_cast<TBaseObject*>(e->Creature()));
      for (TBaseObject* o : cell)
        if (combat::Live(o) && !o->m_boGhost) onCret(o);
    }
}

// A player on the cross server is told its buff change.
void KuafuBuffChange(TBaseObject& b, std::int32_t buff, std::int32_t sec, std::int64_t strength) {
  // A strength of 25 becomes "[25]", a JSON array with one entry, which SendCrossBuffChange puts
  // into its body without quotes.
  combat::SendCrossBuffChange(b, buff, sec, "[" + std::to_string(strength) + "]");
}

// A player gets its text and abilities, a hero its abilities (through its owner).
void TellBoost(TBaseObject& b, bool isPlayer, bool isHero, const std::string& text, TMsgColor color) {
  // Call this after RecalcAbilitys, so that the abilities sent are the new ones. The text is used
  // for players only; a creature that is neither player nor hero, or has no player core, is told
  // nothing.
  IPlayerCore* p = b.PlayerCore();
  if (!p) return;
  if (isPlayer) {
    p->SysMsg(text, color, t_Hint);
    p->SendAbility();
  } else if (isHero) {
    p->SendAbility();
  }
}

// The pointer must not be null. A creature without a player core counts as 0, so two of them tie
// and the caller's rule for ties decides.
std::uint8_t ReLevelOf(const TBaseObject* b) { return b->PlayerCore() ? b->PlayerCore()->ReLevel() : 0; }

// Both sides must be a player, hero or FenShen. Against a monster the ReLevel is left out, and the
// tests that fall back on levels compare those alone.
bool RebirthCompared(const TBaseObject* c, const TBaseObject* t) {
  auto kind = [](const TBaseObject* b) { return b->CheckPlayer() || b->CheckHero() || b->CheckFenShen(); };
  return kind(c) && kind(t);
}

// The refusals every level test shares.
bool LevelTestRefused(TBaseObject* t) {
  // The Live test stands first because the later calls use the pointer. A player is refused only
  // when it has a player core and that core's CanPushHorse says no.
  if (!combat::Live(t) || t->CheckBoss()) return true;
  return t->CheckPlayer() && t->PlayerCore() && !t->PlayerCore()->CanPushHorse();
}

}  // namespace

// ---- line walks ------------------------------------------------------------------

std::int32_t TBaseObject::MagPassThroughMagic(std::int32_t sX, std::int32_t sY, std::int32_t tx, std::int32_t ty,
                                              std::int32_t /*nDir*/, std::int64_t magpwr, bool /*undeadattack*/,
                                              std::int32_t nMagicID, std::int32_t nMacParam) {
  // Counts the messages queued, not the damage done: the strikes arrive 600 ms later. The cell's
  // single creature from GetMovingObject is the only candidate, so a parry leaves that cell
  // without a hit while the bolt moves on.
  std::int32_t hits = 0;
  WalkLine(m_PEnvir, sX, sY, tx, ty, [&](std::int32_t x, std::int32_t y) {
    auto* c = dynamic_cast<TBaseObject*>(m_PEnvir->GetMovingObject(x, y, true));
    if (!combat::Live(c) || !IsProperTarget(c)) return;
    // The raise of the fire and lightning bolts is computed for each
    // creature: a player behind a monster takes its own damage.
    std::int64_t damage = magpwr;
    if ((nMagicID == kSkillFire || nMagicID == kSkillShootLighten) && !c->CheckPlayer()) {
      // The setting is a percentage added to the power, with the fraction cut off: power 200 with
      // 50 gives 300, and power 15 with 10 gives 16. Creatures whose m_btLifeAttrib is 1 read it
      // with 2 as the last argument, others with 1.
      const std::int32_t s = CreatureWorld().SkillCfgValue(nMagicID, 9, c->m_btLifeAttrib == 1 ? 2 : 1);
      damage = magpwr + (magpwr * s) / 100;
    }
    // The parry value is a chance on a scale of 100: with 20, a roll of 19 drops the hit and a
    // roll of 20 lets it through.
    if (GameRandom(100) < c->Abil().MagicParry(100)) return;
    c->Msg().SendDelayMsg(this, RM_MAGSTRUCK, nMacParam, damage, 0, 0, "", kPassThroughDelayMs, nMagicID);
    ++hits;
  });
  return hits;
}

// Unlike MagPassThroughMagic this looks at the whole list of creatures in a cell and lets the
// caller replace the delivery. With avEvent set no delayed message is sent, so the callback has to
// deal the damage itself; avAttackId matters only then, nMacParam only without it.
std::int32_t TBaseObject::MagPassThroughMagicEx(std::int32_t sX, std::int32_t sY, std::int32_t tx, std::int32_t ty,
                                                std::int32_t /*nDir*/, std::int64_t magpwr, bool undeadattack,
                                                std::int32_t nMagicID, std::int32_t avAttackId,
                                                const TPassThroughHit& avEvent, std::int32_t nMacParam) {
  std::int32_t hits = 0;
  WalkLine(m_PEnvir, sX, sY, tx, ty, [&](std::int32_t x, std::int32_t y) {
    std::vector<TCellCreature*> cell;
    m_PEnvir->GeTBaseObjects(x, y, true, cell);
    for (TCellCreature* cc : cell) {
      auto* c = dynamic_cast<TBaseObject*>(cc);
      // An unfit or parrying creature passes the chance to the next one in the same cell.
      if (!combat::Live(c) || !IsProperTarget(c)) continue;
      if (GameRandom(100) < c->Abil().MagicParry(100)) continue;
      if (undeadattack) magpwr = RoundHalfEven(static_cast<double>(magpwr) * 1.1);
      if (avEvent)
        avEvent(c, avAttackId, magpwr, nMagicID);
      else
        c->Msg().SendDelayMsg(this, RM_MAGSTRUCK, nMacParam, magpwr, 0, 0, "", kPassThroughDelayMs, nMagicID);
      ++hits;
      // Ends the search of this cell after its first hit, so a cell yields at most one hit; the
      // walk goes on to the next cell.
      break;
    }
  });
  return hits;
}

// Counts the targets a bolt might hit without sending anything. It makes its own rolls, on a scale
// of 15 instead of 100, so a later real walk over the same line can give another number.
std::int32_t TBaseObject::CheckMagPassThrough(std::int32_t sX, std::int32_t sY, std::int32_t tX, std::int32_t tY,
                                              std::int32_t /*nDir*/) {
  std::int32_t n = 0;
  WalkLine(m_PEnvir, sX, sY, tX, tY, [&](std::int32_t x, std::int32_t y) {
    auto* c = dynamic_cast<TBaseObject*>(m_PEnvir->GetMovingObject(x, y, true));
    if (combat::Live(c) && IsProperTarget(c) && GameRandom(15) >= c->Abil().MagicParry(15)) ++n;
  });
  return n;
}

// ---- squares ------------------------------------------------------------------------

std::int32_t TBaseObject::MagMakeAbilityArea(std::int32_t nX, std::int32_t nY, std::int32_t nRange,
                                             std::int32_t /*nSec*/, std::uint8_t /*btState*/) {
  std::int32_t n = 0;
  WalkSquare(m_PEnvir, nX, nY, nRange, [&](TBaseObject* o) {
    if (IsProperTarget(o)) ++n;
  });
  return n;
}

// Applies one boost, picked by btState, to the proper friends in the square. The result counts the
// friends reached: an unknown btState still counts them, and the return value of the boost is not
// looked at.
std::int32_t TBaseObject::MagMakeDefenceArea(std::int32_t nX, std::int32_t nY, std::int32_t nRange,
                                             std::int32_t nSec, std::uint8_t btState, std::int32_t nAddType,
                                             std::int32_t nAddValue, std::int32_t npower) {
  std::int32_t n = 0;
  WalkSquare(m_PEnvir, nX, nY, nRange, [&](TBaseObject* o) {
    if (!IsProperFriend(o)) return;
    switch (btState) {
      case 0: o->DefenceUp(nSec, npower); break;
      case 1:
        // With the same element the larger value stays: 8 stored and 5 offered leaves 8. Another
        // element replaces both type and value, even by a smaller one. This has to come before
        // MagDefenceUp, which reads the type for its text and recalculates the abilities.
        if (o->m_nMagDefenceType == nAddType) {
          o->m_nMagDefenceValue = std::max(o->m_nMagDefenceValue, nAddValue);
        } else {
          o->m_nMagDefenceType = nAddType;
          o->m_nMagDefenceValue = nAddValue;
        }
        o->MagDefenceUp(nSec, npower);
        break;
      case 2:
        // Set before PowerUp, which reads the element for the text it sends.
        o->m_nMagHitType = nAddType;
        o->PowerUp(nSec, 2, npower);
        break;
      case 3: o->PowerUp(nSec, 1, npower); break;
      default: break;
    }
    ++n;
  });
  return n;
}

// ---- boosts of one creature ---------------------------------------------------------

bool TBaseObject::DefenceUp(std::int32_t nSec, std::int64_t avPower) {
  const Tick now = GetTickCount64();
  // Stored in milliseconds, 30 seconds as 30000, and overwritten even when the running boost was
  // longer.
  m_wStatusTimeArr[STATE_DEFENCEUP] = nSec * 1000;
  // A strength of 0 or less renews the time and keeps the strength stored earlier, whereas
  // MagDefenceUp stores what it is given.
  if (avPower > 0) m_wStatusTempTimeArr[TEMP_DEFENCEUP].nValue = avPower;
  m_dwStatusArrTick[STATE_DEFENCEUP] = static_cast<std::int64_t>(now);
  const bool player = CheckPlayer(), hero = CheckHero();
  if ((player || hero) && m_Buff) m_Buff->AddBuff(kBuffDefenceUp, nSec);
  // Time, strength and start tick have to be in place before the abilities are recalculated and
  // then sent to the player.
  RecalcAbilitys(true);
  TellBoost(*this, player, hero, FormatTemplate(kDefenceUpTime, nSec), c_Green);
  if (player) KuafuBuffChange(*this, kBuffDefenceUp, nSec, avPower);
  return true;
}

// Follows the order of DefenceUp, but adds the buff for any creature that has m_Buff, not just
// players and heroes. Set m_nMagDefenceType before the call; the text takes its element label from
// it.
bool TBaseObject::MagDefenceUp(std::int32_t nSec, std::int64_t avPower) {
  m_wStatusTimeArr[STATE_MAGDEFENCEUP] = nSec * 1000;
  m_wStatusTempTimeArr[kTempMagDefenceUp].nValue = avPower;
  m_dwStatusArrTick[STATE_MAGDEFENCEUP] = static_cast<std::int64_t>(GetTickCount64());
  if (m_Buff) m_Buff->AddBuff(kBuffMagDefenceUp, nSec);
  RecalcAbilitys(true);
  const bool player = m_wRaceServer == 0, hero = m_wRaceServer == 1;
  TellBoost(*this, player, hero, FormatTemplate(kMagDefenceUpTime, ElementLabel(m_nMagDefenceType), nSec), c_Green);
  if (player) KuafuBuffChange(*this, kBuffMagDefenceUp, nSec, avPower);
  return true;
}

// Type 1 raises the hit power and type 2 the magic power; any other type is refused before
// anything changes. The result tells whether the duration was written, not whether the boost took
// effect.
bool TBaseObject::PowerUp(std::int32_t nSec, std::int32_t nType, std::int32_t PowerValue) {
  if (nType != 1 && nType != 2) return false;
  const std::int32_t state = nType == 1 ? STATE_HITPOWERUP : STATE_MAGPOWERUP;
  bool set = false;
  // A longer stored duration is kept: with 30000 stored, a call for 20 seconds leaves 30000 and
  // returns false. The start tick is still renewed, and the strength, buff, recalculation and
  // messages follow as usual.
  if (m_wStatusTimeArr[state] <= 0 || m_wStatusTimeArr[state] < nSec * 1000) {
    m_wStatusTimeArr[state] = nSec * 1000;
    set = true;
  }
  m_dwStatusArrTick[state] = static_cast<std::int64_t>(GetTickCount64());
  if (nType == 1) m_wStatusTempTimeArr[kTempHitPowerUp].nValue = PowerValue;
  if (PowerValue > 0) nPowerBuff = PowerValue;
  const std::int32_t buff = nType == 1 ? kBuffHitPowerUp : kBuffMagPowerUp;
  if (m_Buff) m_Buff->AddBuff(buff, nSec);
  RecalcAbilitys(true);
  std::string text;
  if (nType == 1) {
    text = FormatTemplate(kHitPowerUpTime, PowerValue, nSec);
  } else if (CreatureWorld().SkillCfgValue(kSkillMagShock, 6, 1) == 1) {
    text = FormatTemplate(kMagPowerUpTime, ElementLabel(m_nMagHitType), PowerValue, nSec);
  } else {
    nPowerBuff = 0;
    // In this mode the text shows a seventh of the creature's level, cut to a whole number, in
    // place of PowerValue: level 50 is shown as 7 points.
    text = FormatTemplate(kMagPowerUpTime, ElementLabel(m_nMagHitType), uAbil->GetLevel() / 7, nSec);
  }
  const bool player = m_wRaceServer == 0, hero = m_wRaceServer == 1;
  TellBoost(*this, player, hero, text, c_Green);
  if (player) KuafuBuffChange(*this, buff, nSec, PowerValue);
  return set;
}

// Raises the soul value for nTime seconds. False has two meanings: the request was passed on as a
// message, or a boost is already in the slot.
bool TBaseObject::AttPowerUp(std::int64_t nPower, std::int32_t nTime) {
  // With nKuafuServer at 1 a player's boost is not applied here; strength and seconds go out as
  // JSON and the local state stays as it was.
  if (CheckPlayer() && combat::Cfg().nKuafuServer == 1) {
    nlohmann::ordered_json j;
    j["power"] = nPower;
    j["time"] = nTime;
    uMsg->SendDefMessage(static_cast<std::uint16_t>(MS_KUAFU_POWERUP), 0, 0, 0, 0, JsonDump(j));
    return false;
  }
  // A value above 0 marks the slot as taken, so boosts neither add up nor extend each other, even
  // if the new one is stronger.
  if (m_wStatusArrValue[kSoulBoostSlot] > 0) return false;
  m_wStatusArrValue[kSoulBoostSlot] = nPower;
  // An end time, unlike m_dwStatusArrTick, which holds the start. The 1000LL makes the product 64
  // bits wide.
  m_dwStatusArrTimeOutTick[kSoulBoostSlot] = static_cast<std::int64_t>(GetTickCount64()) + nTime * 1000LL;
  RecalcAbilitys(true);
  const std::string text = FormatTemplate(kAttPowerUpTime, nPower, nTime);
  if (CheckPlayer() && m_Player) {
    m_Player->SysMsg(text, c_Green, t_Hint);
    m_Player->SendAbility();
  } else if (CheckHero()) {
    // A hero's text goes to its owner, and through RunOnOwnerThread because the owner may belong
    // to another thread. The line is captured by value, so it does not depend on this function's
    // local text still existing.
    if (combat::Live(m_Master) && m_Master->CheckPlayer() && m_Master->PlayerCore())
      m_Master->RunOnOwnerThread([line = "英雄" + text](TBaseObject* m) { m->PlayerCore()->SysMsg(line, c_Green, t_Hint); });
    if (m_Player) m_Player->SendAbility();
  }
  return true;
}

// The defence loss and its text apply on each call; only the lock depends on chance. nTime holds
// the end time, so a second call replaces the remaining time and does not add to it.
bool TBaseObject::SetVertigo(std::int32_t nSec) {
  TStatusTempInfo& v = m_wStatusTempTimeArr[TEMP_VERTIGO];
  v.nID = TEMP_VERTIGO;
  v.nTime = static_cast<std::int64_t>(GetTickCount64()) + nSec * 1000LL;
  // With a rate of 30, a roll of 29 locks the creature and a roll of 30 does not. The lock takes
  // milliseconds, the buff seconds.
  if (GameRandom(100) < combat::Cfg().nMotaeboStoneRate) {
    SetActorLock(nSec * 1000);
    if (m_Buff) m_Buff->AddBuff(BUFF_VERTIGO, nSec);
  }
  RecalcAbilitys(true);
  TellBoost(*this, CheckPlayer(), CheckHero(), FormatTemplate(kAllDefenceDownTime, nSec), c_Red);
  return true;
}

// ---- custom magic buffs ------------------------------------------------------------------

bool TBaseObject::AddCustomMagicBuff(TBaseObject* ActObj, std::int32_t nMagicID, std::int32_t nAttrIdx,
                                     std::int64_t nAttrValue, std::int32_t nTime) {
  // The list is created on first use, so a creature without such buffs has a null pointer here,
  // which HasCustomMagicBuff allows for.
  auto& list = Owned().m_CMBuff;
  if (!list) list = std::make_unique<std::vector<TCustomMagicBuff>>();
  // A negative time counts as 0 and ends the buff at once. The cast comes before the
  // multiplication, so long times are computed in the width of Tick.
  const Tick end = GetTickCount64() + static_cast<Tick>(std::max(nTime, 0)) * 1000;
  // Magic id and attribute index together are the key, and this method keeps one entry for each
  // pair. The pointer leads into the vector and is used only on the path that does not push, since
  // growth could move the entries.
  TCustomMagicBuff* found = nullptr;
  for (auto& e : *list)
    if (e.nMagicID == nMagicID && e.nAttrIdx == nAttrIdx) {
      found = &e;
      break;
    }
  if (found) {
    // The same caster cannot renew its own buff. If A sets 10 seconds, A casting again after 5
    // changes nothing and returns false; B casting 10 seconds then takes the entry over, with B's
    // value and an end at 15 seconds.
    if (found->ActObj == ActObj) return false;
    found->ActObj = ActObj;
    found->nAttrValue = nAttrValue;
    found->nTick = end;
  } else {
    list->push_back(TCustomMagicBuff{ActObj, nMagicID, nAttrIdx, nAttrValue, end});
  }
  if ((CheckPlayer() || CheckHero() || CheckPlayMon()) && m_Player) m_Player->SetRecal();
  return true;
}

// A null ActObj accepts any caster. The end time is not compared, so an entry counts for as long
// as it is in the list. The caster pointer is only compared, not followed.
bool TBaseObject::HasCustomMagicBuff(std::int32_t nMagicID, std::int32_t nAttrIdx, TBaseObject* ActObj) {
  const auto& list = Owned().m_CMBuff;
  if (!list) return false;
  for (const auto& e : *list)
    if (e.nMagicID == nMagicID && e.nAttrIdx == nAttrIdx && (ActObj == nullptr || e.ActObj == ActObj)) return true;
  return false;
}

// ---- level tests -----------------------------------------------------------------------------

bool TBaseObject::HighLevelForMagic(TBaseObject* T, bool boCanDoInSameLevel, bool boCanDoInSameZs) {
  // A refused target gives false whatever the levels.
  if (LevelTestRefused(T)) return false;
  // A differing ReLevel outranks the level: ReLevel 2 at level 30 beats ReLevel 1 at level 60.
  // Equal values fall through to the levels, where a tie is decided by boCanDoInSameLevel.
  if (boCanDoInSameZs && RebirthCompared(this, T)) {
    const std::uint8_t c = ReLevelOf(this), t = ReLevelOf(T);
    if (c > t) return true;
    if (c < t) return false;
  }
  const std::int32_t lc = uAbil->GetLevel(), lt = T->Abil().GetLevel();
  return lc > lt || (lc == lt && boCanDoInSameLevel);
}

// The result is a code of 0, 1 or 2 and not a plain yes or no. Refused targets give 0, and 2 comes
// only from the branch where this creature has the higher ReLevel.
std::int32_t TBaseObject::SameLevelForMagic(TBaseObject* T, bool boCanDoInSameLevel, bool boCanDoInSameZs,
                                            bool bCalculateRelevel) {
  if (LevelTestRefused(T)) return 0;
  if (boCanDoInSameZs && RebirthCompared(this, T)) {
    const std::uint8_t c = ReLevelOf(this), t = ReLevelOf(T);
    if (c < t) return boCanDoInSameLevel && bCalculateRelevel ? 1 : 0;
    if (c > t) return boCanDoInSameLevel ? 2 : (bCalculateRelevel ? 1 : 2);
  }
  if (uAbil->GetLevel() > T->Abil().GetLevel()) return 1;
  return boCanDoInSameLevel ? 0 : 1;
}

// opt is a bit set. Bit 2 lets the ReLevel decide alone when both sides have one to compare: it
// must be strictly higher, and the levels are not consulted. Bit 1 turns equal levels into a
// refusal: level 40 against 40 passes with opt 0 and fails with opt 1.
bool TBaseObject::SameOptForMagic(TBaseObject* T, std::int32_t opt) {
  if (LevelTestRefused(T)) return false;
  if ((opt & 2) != 0 && RebirthCompared(this, T)) return ReLevelOf(this) > ReLevelOf(T);
  const std::int32_t lc = uAbil->GetLevel(), lt = T->Abil().GetLevel();
  if (lc < lt) return false;
  if (lc == lt) return (opt & 1) == 0;
  return true;
}

// There is no fallback to levels here. If either side is not of a kind whose ReLevel is compared
// the answer is false, and equal values give boCanDoInSameLevel.
bool TBaseObject::HighReLevelForMagic(TBaseObject* T, bool boCanDoInSameLevel) {
  if (LevelTestRefused(T) || !RebirthCompared(this, T)) return false;
  const std::uint8_t c = ReLevelOf(this), t = ReLevelOf(T);
  if (c != t) return c > t;
  return boCanDoInSameLevel;
}

std::string TBaseObject::GetMagicFireTargs(const std::string& avUser) {
  // An empty id gives an empty string and leaves the stored FJson as it was.
  if (avUser.empty()) return {};
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // The pair in inner braces becomes an object and array() wraps it, so the id u1 gives
  // {"Targets":[{"TargetId":"u1"}]}.
  j["Targets"] = nlohmann::ordered_json::array({nlohmann::ordered_json{{"TargetId", avUser}}});
  // The id may come from a player or a file and need not be UTF-8.
  Owned().FJson = JsonDump(j);
  return Owned().FJson;
}

// Without a live target the animation is placed on the caster's own cell with an empty target
// list, so the spell is still shown.
void TBaseObject::SendMagicFire(const TMagic& Magic, TBaseObject* TargetObj) {
  if (!combat::Live(TargetObj)) {
    SendMagicFire(Magic, m_nCurrX, m_nCurrY, {});
    return;
  }
  SendMagicFire(Magic, TargetObj->m_nCurrX, TargetObj->m_nCurrY, GetMagicFireTargs(TargetObj->m_sUserID));
}

// sTargets is the finished JSON text from GetMagicFireTargs or empty, not a bare user id. Caster
// id and direction are read now, so turn the creature before the call if the animation should show
// it.
void TBaseObject::SendMagicFire(const TMagic& Magic, std::int32_t nX, std::int32_t nY, const std::string& sTargets) {
  TMsgMagicFireObj fire;
  fire.GetMsgMagicFire(m_sUserID, false, true, m_btDirection, Magic.wMagicID, sTargets, Magic.btEffect,
                       Magic.btEffectType, nX, nY, 0, 0);
  SendMsgMagicFire(fire);
}

// The other SendMagicFire forms end here. The numeric fields of the message stay 0 because the
// whole content travels in the string.
void TBaseObject::SendMsgMagicFire(const TMsgMagicFireObj& MsgMagicFire) {
  uMsg->SendRefMsg(RM_MAGICFIRE, 0, 0, 0, 0, MsgMagicFire.asstring(true));
}

// sValues is inserted as it stands and must already be valid JSON. Buff 9 for 30 seconds with
// "[25]" gives {"buff":9,"dura":30,"values":[25]}. Away from the cross server, or for a creature
// that is no player, nothing is sent, so callers need not test for the server themselves.
void combat::SendCrossBuffChange(TBaseObject& b, std::int32_t nBuff, std::int64_t nDura, std::string_view sValues) {
  if (!IsKuaFu() || !b.CheckPlayer()) return;
  std::string body = "{\"buff\":" + std::to_string(nBuff) + ",\"dura\":" + std::to_string(nDura) + ",\"values\":";
  body.append(sValues);
  body += '}';
  b.Msg().SendDefMessage(static_cast<std::uint16_t>(MS_KUAFU_BUFFCHANGE), 0, 0, 0, 0, body);
}

}  // namespace quarn
