// The configurable monster's walk types: statues, hiding and coming out,
// the drill-out events, blinks, followers and the summoning attack.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/CustomMon.h"
#include "monsters/FamilyKit.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"

namespace quarn {

namespace custommonwalk {

// Put on by walk types 2 and 10 and taken off again in MeltStone; both places must use the same
// id.
constexpr std::int32_t kStoneBuff = 14;
// Search intervals of the movement step (ms).
constexpr std::int64_t kSearchEveryMs = 8000;
// Used while the monster has no living target, so that it looks for one sooner than every 8
// seconds.
constexpr std::int64_t kSearchWithoutTargetMs = 1001;
// How long a monster fresh out of stone is kept from walking, hitting and casting.
constexpr std::int64_t kMeltPauseMs = 700;
// Highest type that SetWalkType accepts; a new case in its switch needs this raised too.
constexpr std::int32_t kMaxWalkType = 10;
// A summoned creature's royalty (seconds) and levels.
constexpr std::int64_t kSummonRoyaltySec = 86400;
constexpr std::uint8_t kSummonMakeLevel = 3;
constexpr std::uint8_t kSummonExpLevel = 1;
constexpr std::uint16_t kFlashMoveKind = 1100;

// Takes a follower off a followed creature's list, on the followed one's
// own world thread (at once when it is this one).
void CustomMonLeaveFollowList(TBaseObject* followed, const std::string& me) {
  // The name is captured by copy, since the work may run on the other thread after the caller has
  // returned.
  followed->RunOnOwnerThread([me](TBaseObject* o) {
    // Asks for the list without creating one; a creature that was never followed has none and
    // nothing is done.
    if (auto* l = o->FlowList(false)) l->erase(std::remove(l->begin(), l->end(), me), l->end());
  });
}

// The cells tried around a blinker's target when the front cell is blocked.
constexpr std::int32_t kAround[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

}  // namespace custommonwalk

using namespace custommonwalk;

// Sets the starting state of a walk type: rooted, stone, hidden or a mix, with the matching buff.
// Types 0, 3 and 4 need no starting state. What is set here is undone by MeltStone and ComeOut.
void TCustomMon::SetWalkType(std::int32_t nWalkType) {
  auto addBuff = [this](std::int32_t id) {
    // A buff id of 0 or less means that none is configured; the buffs are refreshed either way.
    if (m_Buff && id > 0) m_Buff->AddBuff(id, 0);
    RefBuff();
  };
  if (nWalkType < 0 || nWalkType > kMaxWalkType) {
    static std::atomic<bool> said{false};
    // The flag is shared by all monsters, so a faulty configuration is logged once per run and
    // does not flood the log. The atomic exchange keeps that true across threads.
    if (!said.exchange(true)) OutErrorLogF("TCustomMon: unknown walk type %d of %s; walks as 0", nWalkType, m_sCharName.c_str());
    return;
  }
  switch (nWalkType) {
    case 1: m_boStickMode = true; break;
    case 2:
      m_boStickMode = true;
      m_boStoneMode = true;
      addBuff(kStoneBuff);
      break;
    case 5: case 6: setm_boFixedHideMode(true); break;
    case 7:
      m_boStickMode = true;
      m_boStoneMode = true;
      addBuff(m_nBronBuffID);
      break;
    case 8:
      m_boStickMode = true;
      m_boStoneMode = true;
      setm_boFixedHideMode(true);
      addBuff(m_nBronBuffID);
      break;
    case 9:
      m_boStickMode = true;
      setm_boFixedHideMode(true);
      break;
    case 10:
      m_boStickMode = true;
      m_boStoneMode = true;
      addBuff(kStoneBuff);
      break;
    default: break;
  }
}

void TCustomMon::StoneCheck(std::int64_t now) {
  if (!m_boStoneMode || m_boDeath || m_boGhost || now < m_dwWalkTick + m_nWalkSpeed) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  // Drill-out type 1 brings its own range; otherwise the configured distance counts, or 2 without
  // a configuration.
  const std::int32_t dis = m_nDrillOutType == 1 ? m_nDrillOutRange : (cfg ? cfg->nCMStoneBreakDis : 2);
  bool melt = false;
  monfam::ForEachInView(*this, [&](TBaseObject& c) {
    if (c.m_boDeath || !IsProperTarget(&c) || !monfam::Seen(*this, c)) return false;
    // Both axes are compared inclusively, so the reach is a square: with a distance of 2, a
    // creature 2 cells off on both axes melts the stone and one 3 cells off does not.
    if (std::abs(c.m_nCurrX - m_nCurrX) <= dis && std::abs(c.m_nCurrY - m_nCurrY) <= dis) melt = true;
    return melt;
  });
  // Melting waits until the walk over the view is done, because it changes the monster's state,
  // buffs and ticks.
  if (melt) MeltStone();
}

void TCustomMon::MeltStone() {
  m_boStickMode = false;
  m_boStoneMode = false;
  m_nCharStatusEx = 0;
  switch (m_nWalkType) {
    case 1: case 2: case 9:
      AddPeopleEffect("58", 0, 0, 1, 0, false);
      if (m_Buff) m_Buff->DelBuff(kStoneBuff);
      break;
    case 7: case 8:
      if (m_Buff && m_nBronBuffID > 0) m_Buff->DelBuff(m_nBronBuffID);
      // Cleared after the buff is removed, so a later melt has nothing left to delete.
      m_nBronBuffID = 0;
      // Type 8 is hidden as well as stone, so it also has to surface. Type 10 is not hidden and
      // only leaves its drill-out event.
      if (m_nWalkType == 8) ComeOut();
      break;
    case 10:
      if (m_Buff) m_Buff->DelBuff(kStoneBuff);
      MakeDrillOut();
      break;
    default: break;
  }
  RefBuff();
  // The ticks are set ahead of the present, so the usual "time since" comparisons come out
  // negative until the pause is over, and the normal interval follows after that.
  const std::int64_t later = monfam::NowMs() + kMeltPauseMs;
  m_dwWalkTick = later;
  m_dwHitTick = later;
  m_nSpellTick = later;
}

// One step in two parts: on the walk interval it hides, surfaces, jumps or searches; after half of
// that interval it turns toward its target.
void TCustomMon::MovementStep(std::int64_t now) {
  if (now - m_dwWalkTick > m_nWalkSpeed) {
    // Types 6 and 9 go back under once no living target is within view range. The search comes
    // first, so that a new target nearby keeps them up.
    if (!m_RealboFixedHideMode && (m_nWalkType == 6 || m_nWalkType == 9)) {
      if (CMTickPassed(now, m_dwHitTick, m_nNextHitTime)) SearchTarget();
      TBaseObject* t = Getm_TargetCret();
      if (!monfam::Alive(t) || std::abs(t->m_nCurrX - m_nCurrX) > m_nViewRange ||
          std::abs(t->m_nCurrY - m_nCurrY) > m_nViewRange)
        ComeDown();
    } else if (m_RealboFixedHideMode) {
      if (CheckComeOut()) ComeOut();
    }
    // A jumping type with a living target does not reach the search below, even when the jump
    // itself is refused.
    if ((m_nWalkType == 3 || m_nWalkType == 4) && monfam::Alive(Getm_TargetCret())) {
      FlashMove();
    } else if (now - m_dwSearchEnemyTick > kSearchEveryMs ||
               (now - m_dwSearchEnemyTick >= kSearchWithoutTargetMs && !monfam::Alive(Getm_TargetCret()))) {
      // Stamped before the search, so a search that finds nothing also waits for its interval.
      m_dwSearchEnemyTick = now;
      SearchTarget();
    }
  }
  // Read again, since the search or the jump above may have changed the target.
  TBaseObject* t = Getm_TargetCret();
  if (now >= m_dwWalkTick + m_nWalkSpeed / 2 && monfam::Alive(t)) {
    const auto dir = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
    if (dir != m_btDirection) TurnTo(dir);
  }
}

bool TCustomMon::CheckComeOut() {
  // Types 6 and 9 surface by their view range, the others by the drill-out range; a view range of
  // 0 falls back to the latter.
  const std::int32_t range = (m_nWalkType == 6 || m_nWalkType == 9) && m_nViewRange != 0 ? m_nViewRange : m_nDrillOutRange;
  bool out = false;
  monfam::ForEachInView(*this, [&](TBaseObject& c) {
    if (c.m_boDeath || !IsAttackTarget(&c) || !monfam::Seen(*this, c)) return false;
    // Strict, unlike the stone check: with a range of 3 a creature 2 cells away brings the monster
    // out and one 3 cells away does not.
    if (std::abs(c.m_nCurrX - m_nCurrX) < range && std::abs(c.m_nCurrY - m_nCurrY) < range) {
      const auto dir = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, c.m_nCurrX, c.m_nCurrY));
      // Turned here, before ComeOut, which sends the direction with its message.
      if (dir != m_btDirection) TurnTo(dir);
      out = true;
    }
    return out;
  });
  return out;
}

void TCustomMon::ComeOut() {
  // The event is made first because the message carries it. It is null when drill-out is off or
  // delayed, and the message is sent all the same.
  TEvent* ev = MakeDrillOut();
  setm_boFixedHideMode(false);
  Msg().SendRefMsg(RM_DIGUP, m_btDirection, m_nCurrX, m_nCurrY, combat::CretArg(reinterpret_cast<TBaseObject*>(ev)),
                   "");
}

void TCustomMon::ComeDown() {
  Msg().SendRefMsg(RM_DIGDOWN, m_btDirection, m_nCurrX, m_nCurrY, 0, "");
  setm_boFixedHideMode(true);
}

TEvent* TCustomMon::DrillOutEventAt(std::int32_t avX, std::int32_t avY, std::int32_t avDir) {
  if (!m_PEnvir || !m_PEnvir->EventManage) return nullptr;
  auto ev = std::make_unique<TEvent>(m_PEnvir, avX, avY, m_nDrillOutType != 0 ? ET_Effect : ET_Stone,
                                     static_cast<std::uint32_t>(std::max(0, m_nDrillOut)), true, 0, 0, 0, avDir);
  ev->m_nEffectId = m_nDrillOutEffID;
  // The raw pointer is taken before the move. The event manager owns the event from then on, so
  // callers may use the pointer but must not delete it.
  TEvent* raw = ev.get();
  m_PEnvir->EventManage->AddEvent(std::move(ev));
  return raw;
}

TEvent* TCustomMon::MakeDrillOut() {
  if (m_nDrillOut <= 0) return nullptr;
  // -1 stands for no direction; only setting 1 passes on the monster's own.
  const std::int32_t dir = m_nDrillOutDir == 1 ? m_btDirection : -1;
  if (m_nDrillOutDelay >= 1) {
    // The cell and direction travel in the message, so the event appears where the monster
    // surfaced even if it has moved on by then.
    Msg().SendDelayMsg(this, RM_DelayAddEvent, 1, m_nCurrX, m_nCurrY, dir, "",
                       static_cast<std::uint32_t>(m_nDrillOutDelay));
    return nullptr;
  }
  return DrillOutEventAt(m_nCurrX, m_nCurrY, dir);
}

void TCustomMon::MakeDelayDrillOut(std::int64_t avX, std::int64_t avY, std::int64_t avDir) {
  // Settings other than 0 and 1 create no delayed event.
  if (m_nDrillOutDir != 0 && m_nDrillOutDir != 1) return;
  if (!m_PEnvir || !m_PEnvir->EventManage) return;
  // The delayed event is always of type 9.
  auto ev = std::make_unique<TEvent>(m_PEnvir, static_cast<std::int32_t>(avX), static_cast<std::int32_t>(avY),
                                     ET_Stone, static_cast<std::uint32_t>(std::max(0, m_nDrillOut)), true, 0, 0, 0,
                                     static_cast<std::int32_t>(avDir));
  ev->m_nEffectId = m_nDrillOutEffID;
  m_PEnvir->EventManage->AddEvent(std::move(ev));
}

// Jumps next to the target and returns true if it did. A refusal leaves the walk tick untouched,
// so the next step may try again.
bool TCustomMon::FlashMove() {
  TBaseObject* t = Getm_TargetCret();
  if (!monfam::Alive(t) || (m_nWalkType != 3 && m_nWalkType != 4)) return false;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (m_nWalkType == 3 && GameRandom(100) < (cfg ? cfg->nCMFlashRate : 10)) return false;
  // A master on another world thread is out of reach, as one too far.
  if (MasterElsewhere()) return false;
  if (TBaseObject* master = MasterHere();
      master && (std::abs(master->m_nCurrX - m_nCurrX) >= C_MasterDistance ||
                 std::abs(master->m_nCurrY - m_nCurrY) >= C_MasterDistance))
    return false;
  if (t->m_PEnvir != m_PEnvir || !m_PEnvir) return false;
  const std::int32_t minDis = cfg ? cfg->nCMFlashMinDis : 3;
  // Too near to be worth a jump only when both axes are below the minimum: with 3, offsets of 2
  // and 2 stay, while 3 and 0 jump.
  if (std::abs(t->m_nCurrX - m_nCurrX) < minDis && std::abs(t->m_nCurrY - m_nCurrY) < minDis) return false;
  m_dwWalkTick = monfam::NowMs();
  // The cell in front of the target is preferred, then the first walkable one around it in the
  // order of kAround. When none is free, the target's own cell remains the destination.
  std::int32_t x = t->m_nCurrX, y = t->m_nCurrY;
  std::int32_t fx = x, fy = y;
  if (t->GetFrontPosition(fx, fy) && m_PEnvir->CanWalk(fx, fy, false)) {
    x = fx;
    y = fy;
  } else {
    for (const auto& d : kAround) {
      if (m_PEnvir->CanWalk(t->m_nCurrX + d[0], t->m_nCurrY + d[1], false)) {
        x = t->m_nCurrX + d[0];
        y = t->m_nCurrY + d[1];
        break;
      }
    }
  }
  SpaceMove(m_sMapName, x, y, kFlashMoveKind, false, 0);
  // Type 4 strikes straight after landing; the flag has to be set before AttackTarget is called.
  if (m_nWalkType == 4 && IsInAttackRange(t)) {
    m_ForceAttack = true;
    AttackTarget();
  }
  return true;
}

// Keeps this monster listed with the creature it follows. The old entry is removed before the new
// one is added, and m_OldTarget remembers where the entry stands.
void TCustomMon::FollowerBookkeeping() {
  TBaseObject* t = Getm_TargetCret();
  TBaseObject* old = OldTarget();
  if (t && t == old) return;
  const std::string me = CretIdentText(this);
  // Handled before the fields of the old target are read below, as those belong to another thread.
  if (old && !SameThreadAs(old)) {
    // It went to another world thread: its list is taken off there.
    CustomMonLeaveFollowList(old, me);
    old = nullptr;
  }
  if (old && (old->m_boGhost || old->m_boDeath)) {
    m_OldTarget = {};
    old = nullptr;
    if (t == nullptr) return;
  }
  if (old) CustomMonLeaveFollowList(old, me);
  m_OldTarget = {};
  if (t && ValidCret(t)) {
    std::vector<std::string>& l = *t->FlowList(true);
    // Added once only, so that a single removal matches it.
    if (std::find(l.begin(), l.end(), me) == l.end()) l.push_back(me);
    // The identity is kept and not the pointer, so a target that has vanished is not followed into
    // freed memory.
    m_OldTarget = t->FStru;
  }
}

void TCustomMon::LeaveFollowLists() {
  const std::string me = CretIdentText(this);
  // Both are visited because the current target may differ from the one recorded; leaving a list
  // without an entry does nothing.
  for (TBaseObject* o : {OldTarget(), Getm_TargetCret()}) {
    if (o && ValidCret(o)) CustomMonLeaveFollowList(o, me);
  }
  m_OldTarget = {};
}

bool TCustomMon::RecallMonster(const TCustomMonAttack& d) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t total = cfg ? cfg->nCMRecallMonSumLimit : 20;
  if (m_nRecallSum >= total) return false;
  if (!m_Recall) m_Recall = std::make_unique<std::map<std::int32_t, TCustomMonRecall>>();
  const std::int32_t sum = std::min(d.nRecallSumLimit, total);
  std::int32_t count = sum;
  auto it = m_Recall->find(d.nID);
  if (it != m_Recall->end()) {
    // Room left for this attack: a limit of 5 with 3 children listed allows 2 more. The list is
    // pruned of the dead in RefreshRecallSum, not here.
    count = sum - static_cast<std::int32_t>(it->second.lstChild.size());
    if (count <= 0) return false;
  } else {
    it = m_Recall->emplace(d.nID, TCustomMonRecall{}).first;
  }
  // The monster's total over all its summoning attacks caps it as well: with 20 allowed and 18
  // present, at most 2 appear.
  count = std::min(count, total - m_nRecallSum);
  TMonManage* mm = MonManageOf(m_PEnvir);
  if (!mm) return false;
  // A master on another world thread: no summons (they would have no owner).
  if (MasterElsewhere()) return false;
  TBaseObject* master = MasterHere();
  for (const TCMRecallMon& r : d.aRecall) {
    for (std::int32_t n = 0; n < r.iCount && count > 0; ++n) {
      std::uint8_t dir = m_btDirection;
      std::int32_t x = m_nCurrX, y = m_nCurrY;
      GetNearPosition(dir, x, y, false);
      if (d.nRange > 0) {
        // Spreads the summons evenly on both sides: a range of 2 draws 0..4 and shifts it to
        // -2..2.
        x += GameRandom(2 * d.nRange + 1) - d.nRange;
        y += GameRandom(2 * d.nRange + 1) - d.nRange;
      }
      TBaseObject* owner = master;
      TBaseObject* c = mm->RegenMonsterByName(x, y, r.sMon, false, 0, &owner);
      // A failed spawn uses up one turn of this entry but not the count, so later entries can
      // still fill the room.
      if (!c || !ValidCret(c)) continue;
      // The child is remembered by its identity text, which RefreshRecallSum later uses to see
      // whether it still lives.
      it->second.lstChild.push_back(CretIdentText(c));
      --count;
      if (master && (master->CheckPlayer() || master->CheckHero())) {
        c->m_Master = master;
        c->m_rootOwner = master->RootOwnerOrSelf();
        c->m_MasterUserID = m_MasterUserID;
        c->m_nMasterRoyaltyTime = GetUnixTime() + kSummonRoyaltySec;
        c->m_btSlaveMakeLevel = kSummonMakeLevel;
        c->m_btSlaveExpLevel = kSummonExpLevel;
        master->m_SlaveList.push_back(c);
        if (master->CheckPlayer() && master->PlayerCore())
          master->PlayerCore()->FuncNpcCallArgs("@Slavebb", {c->m_sUserID});
      } else {
        c->m_Master = nullptr;
      }
      // The abilities come first, since the maximum HP that fills the creature depends on them and
      // on the master set above.
      c->RecalcAbilitys();
      c->Abil().SetHp(c->Abil().GetMaxHP());
      c->RefNameColor();
      mm->AddRunMon(c);
    }
  }
  return false;
}

// Drops children that are gone, dead or ghosts and recounts the rest. RecallMonster relies on this
// count and does not raise it itself.
void TCustomMon::RefreshRecallSum() {
  std::int32_t n = 0;
  if (m_Recall) {
    for (auto& [id, rec] : *m_Recall) {
      auto& l = rec.lstChild;
      l.erase(std::remove_if(l.begin(), l.end(),
                             [](const std::string& s) {
                               TBaseObject* c = CretByIdentText(s);
                               return !c || c->m_boDeath || c->m_boGhost;
                             }),
              l.end());
      n += static_cast<std::int32_t>(l.size());
    }
  }
  m_nRecallSum = n;
}

}  // namespace quarn
