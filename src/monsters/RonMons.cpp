// Axe, clone, summoner and teleport monsters.
#include "monsters/RonMons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "monsters/FamilyKit.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace monfam;

// CallSlave picks an index with GameRandom(3), so the array length and that argument must change
// together.
const char* const kBoneSoldiers[3] = {"BoneCaptain", "BoneArcher", "BoneSpearman"};

namespace {

// The race-132 curse magic and the thrower's jump move code.
constexpr std::int32_t kRonCurseMagic = 14;
constexpr std::int32_t kRonMeleeMode = 4;
constexpr std::int32_t kRonJumpMoveCode = 1100;
// Reach of the clone's back-off, close fight and lightning (cells).
constexpr std::int32_t kCloneBackCells = 4;
constexpr std::int32_t kCloneCloseCells = 2;
constexpr std::int32_t kCloneBoltCells = 5;
constexpr std::int32_t kCloneBoltLength = 9;
constexpr std::int32_t kMagicMonMasterCells = 5;


// The search step: after 8 s, or after 1 s without a valid target.
void SearchStep(TAnimalObject& m, std::int64_t now) { SearchRule(m, now); }

}  // namespace

// ---- TRonObject ----------------------------------------------------------------

TRonObject::TRonObject(std::int32_t nRace) : TDualAxeMonster(nRace) { m_nAttackMax = 999; }

// Behaviour depends on m_wRaceServer: 129 strikes one target, 131 and 132 strike everyone near it,
// and other races return true without doing anything. False means there was no target, or that
// race 129 must first walk closer.
bool TRonObject::FlyAxeAttack(TBaseObject* t) {
  if (!t) return false;
  if (m_wRaceServer == 129) {
    const bool adjacent = std::abs(t->m_nCurrX - m_nCurrX) <= 1 && std::abs(t->m_nCurrY - m_nCurrY) <= 1;
    std::uint8_t dir = 0;
    // Race 129 needs the target next to it or in a line that GetLongAttackDir accepts; otherwise
    // it heads for the target's cell and does not strike on this call.
    if (!GetLongAttackDir(t, dir) && !adjacent) {
      m_nBackRange = 0;
      SetTargetXY(t->m_nCurrX, t->m_nCurrY);
      return false;
    }
    if (IsProperTarget(t)) {
      m_btDirection = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
      std::int32_t mode = kRonMeleeMode;
      _Attack(mode, t, 0);
      // Next to its target the range becomes 1 about once in three strikes; in the other cases it
      // is reset to 0.
      m_nBackRange = adjacent && GameRandom(3) == 0 ? 1 : 0;
    }
  } else if (m_wRaceServer == 131 || m_wRaceServer == 132) {
    m_btDirection = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
    std::vector<TBaseObject*> around;
    // Collected around the target, not around the thrower, so the strike below covers the target's
    // cell and those beside it.
    GetMapBaseObjects(m_PEnvir, t->m_nCurrX, t->m_nCurrY, 1, &around);
    // About one attack in three by race 132 also curses the area and drains mana before the normal
    // strike.
    if (m_wRaceServer == 132 && GameRandom(3) == 0) {
      const std::int64_t secs = DcPower(*this);
      MagMakeDefenceArea(t->m_nCurrX, t->m_nCurrY, 1, static_cast<std::int32_t>(secs), 0, 0, 0, 0);
      const std::int64_t drain = DcPower(*this) / 2;
      // The drain is half of DcPower, rounded down, and stops at 0: a power of 25 takes 12, and a
      // target with 8 mana is left with 0.
      t->Abil().SetMp(std::max<std::int64_t>(0, t->Abil().GetMP() - drain));
      t->HealthSpellChanged(0, 0, 0);
      TEngineRegistries* reg = MonsterRegistries();
      // Without registries or the magic's record only the fire message is left out; the drain has
      // already been applied.
      if (const TMagic* mg = reg ? reg->FindMagic(kRonCurseMagic) : nullptr) {
        TMsgMagicFireObj fire;
        fire.GetMsgMagicFire(m_sUserID, false, true, m_btDirection, kRonCurseMagic, "", mg->btEffect, mg->btEffectType,
                             t->m_nCurrX, t->m_nCurrY, 0, 0);
        SendMsgMagicFire(fire);
      }
    }
    for (std::size_t i = around.size(); i-- > 0;) {
      TBaseObject* c = around[i];
      // Tested just before each hit, not once for the whole list, as earlier hits in this loop may
      // have changed who can still be struck.
      if (!c || !ValidCret(c) || !IsProperTarget(c)) continue;
      std::int32_t mode = 0;
      _Attack(mode, c, 0);
    }
  } else {
    return true;
  }
  SendHitMsg(0, t->m_sUserID);
  return true;
}

// ---- TMagicMonObject -------------------------------------------------------------

TMagicMonObject::TMagicMonObject(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom1500());
  m_boUseMagic = false;
}

void TMagicMonObject::Run() {
  if (Idle(*this)) {
    TMonster::Run();
    return;
  }
  const std::int64_t now = NowMs();
  // Integer halving: with a maximum of 101 the limit is 50, so 49 turns this on and 50 does not.
  m_boUseMagic = Abil().GetHP() < Abil().GetMaxHP() / 2;
  SearchWithoutTarget(*this, now);
  TBaseObject* master = MasterHere();
  // Without any master the tick ends here and TMonster::Run is not called.
  if (!master) {
    if (MasterElsewhere()) TMonster::Run();  // its pet step follows the master
    return;
  }
  const std::int32_t dx = std::abs(master->m_nCurrX - m_nCurrX), dy = std::abs(master->m_nCurrY - m_nCurrY);
  if (dx <= kMagicMonMasterCells && dy <= kMagicMonMasterCells &&
      (m_boUseMagic || dx == kMagicMonMasterCells || dy == kMagicMonMasterCells) && HitDue(*this, now))
    m_dwHitTick = now;
  TMonster::Run();
}

// ---- TBoneKingMonster --------------------------------------------------------------

TBoneKingMonster::TBoneKingMonster(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom1500());
  m_nViewRange = 8;
  m_btDirection = 5;
  m_nDangerLevel = kFullDanger;
}

// DangerSearch gets CallSlave as a callback and m_nDangerLevel to keep between ticks. The slave
// list then goes through DropGone, because its size is what limits further calls.
void TBoneKingMonster::Run() {
  const std::int64_t now = NowMs();
  if (!Idle(*this) && now - m_dwWalkTick >= m_nWalkSpeed) {
    DangerSearch(*this, now, m_nDangerLevel, kFullDanger, [this] { CallSlave(); });
    DropGone(m_SlaveObjectList);
  }
  TMonster::Run();
}

void TBoneKingMonster::Attack(TBaseObject* target, std::uint8_t /*nDir*/) {
  HitMagAttackTarget(target, 0, DcPower(*this), true);
}

void TBoneKingMonster::CallSlave() {
  const std::int32_t n = 6 + GameRandom(6);
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  // x and y start as the king's own cell, which stays in use if GetFrontPosition leaves them
  // unchanged.
  GetFrontPosition(x, y, 1);
  TMonManage* mm = MonManageOf(m_PEnvir);
  if (!mm) return;
  // Makes 6 to 11 tries, and the cap is tested before each: with 27 soldiers listed and 8 tries,
  // at most 3 are added. A try that returns null is used up but adds nothing to the list.
  for (std::int32_t i = 0; i < n && static_cast<std::int32_t>(m_SlaveObjectList.size()) < kMaxSoldiers; ++i) {
    TBaseObject* g = mm->RegenMonsterByName(x, y, kBoneSoldiers[GameRandom(3)], false, 0, nullptr);
    if (g) m_SlaveObjectList.push_back(g);
  }
}

// ---- TClone ------------------------------------------------------------------------------

TClone::TClone(std::int32_t nRace) : TMonster(nRace) { m_dwSearchTime = static_cast<Tick>(SearchTimeFrom1500()); }

// Returns false on every path, so the result does not tell whether mana was spent.
bool TClone::Operate(TProcessMessage& msg) {
  if (msg.wIdent != RM_STRUCK && msg.wIdent != RM_MAGSTRUCK && msg.wIdent != RM_SPELL) return false;
  TBaseObject* master = m_Master;
  if (!master || !ValidCret(master)) return false;
  // Signed: the master's mana may go below 0, as the next hit then ends the clone.
  const std::int64_t cost = msg.wIdent == RM_SPELL ? msg.nParam3 : msg.wParam;
  // Another thread's master must not be changed from here. The lambda takes cost by value, because
  // it may run after msg is gone.
  if (!SameThreadAs(master)) {
    // A master on another world thread pays on its own thread.
    master->RunOnOwnerThread([cost](TBaseObject* m) { m->Abil().SetMp(m->Abil().GetMP() - cost); });
    return false;
  }
  // Tested before the cost is taken, so the hit that uses up the mana does not yet end the clone:
  // with 5 mana and a cost of 8 the master drops to -3, and the next such message sets the clone's
  // HP to 0.
  if (master->Abil().GetMP() <= 0) Abil().SetHp(0);
  master->Abil().SetMp(master->Abil().GetMP() - cost);
  return false;
}

void TClone::Run() {
  if (Idle(*this)) {
    TMonster::Run();
    return;
  }
  const std::int64_t now = NowMs();
  SearchStep(*this, now);
  TBaseObject* t = Getm_TargetCret();
  // The clone backs away from a near target when a walk step is due. Within kCloneCloseCells it
  // does so only about one time in three; otherwise the tick ends early, without the lightning
  // below.
  if (t && now - m_dwWalkTick > m_nWalkSpeed && Within(*this, *t, kCloneBackCells)) {
    if (Within(*this, *t, kCloneCloseCells) && GameRandom(3) != 0) {
      TMonster::Run();
      return;
    }
    std::int32_t x = 0, y = 0;
    GetBackPosition(x, y);
    SetTargetXY(x, y);
  }
  if (t && Within(*this, *t, kCloneBoltCells) && HitDue(*this, now)) {
    // Set before the bolt is worked out, so the wait for the next hit starts even if no bolt can
    // be cast.
    m_dwHitTick = now;
    m_btDirection = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
    Msg().SendRefMsg(RM_LIGHTING, 1, m_nCurrX, m_nCurrY, combat::CretArg(t), "");
    std::int32_t sx = 0, sy = 0;
    // The bolt starts one cell ahead of the clone and runs towards the cell at kCloneBoltLength.
    // If there is no next cell in that direction, nothing is cast, though the lightning message
    // has already gone out.
    if (m_PEnvir && m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, m_btDirection, 1, sx, sy)) {
      std::int32_t tx = 0, ty = 0;
      m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, m_btDirection, kCloneBoltLength, tx, ty);
      MagPassThroughMagic(sx, sy, tx, ty, m_btDirection, PowerRoll(*this), true, 0, 100);
    }
    BreakHolySeizeMode();
  }
  TMonster::Run();
}

// ---- TTeleMonster ---------------------------------------------------------------------------

TTeleMonster::TTeleMonster(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom1500());
}

void TTeleMonster::Run() {
  if (Idle(*this)) {
    TMonster::Run();
    return;
  }
  TBaseObject* t = Getm_TargetCret();
  // The test is strict and one axis is enough: an offset of 6 cells jumps, 5 does not.
  if (t && t->m_PEnvir == m_PEnvir &&
      (std::abs(m_nTargetX - m_nCurrX) > kJumpCells || std::abs(m_nTargetY - m_nCurrY) > kJumpCells)) {
    // Sent before SpaceMove, while the monster is still on the cell it is leaving.
    Msg().SendRefMsg(RM_SPACEMOVE_FIRE, 0, kRonJumpMoveCode, 0, 0, "");
    SpaceMove(t->m_sMapName, t->m_nCurrX, t->m_nCurrY, kRonJumpMoveCode, false, 0);
  }
  // Comes after the jump, so the search already works from the new cell.
  SearchStep(*this, NowMs());
  TMonster::Run();
}

}  // namespace quarn
