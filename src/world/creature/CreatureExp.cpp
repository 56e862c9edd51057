// Who gets the credit for a kill: the last hitter and the experience claim,
// the experience a kill is worth, slaves levelling by kills and the end of
// the player-killing mark.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/PassTick.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"

namespace quarn {


namespace {

constexpr Tick kLastHiterKeepMs = 30000;
constexpr Tick kExpHitterKeepMs = 6000;
constexpr std::size_t kSlaveKillSteps = 14;

// The top owner of a creature: its root owner when that is another live
// creature, else itself.
TBaseObject* TopOwner(TBaseObject* b) {
  return (b->m_rootOwner != nullptr && b->m_rootOwner != b && combat::Live(b->m_rootOwner)) ? b->m_rootOwner : b;
}

bool WildMonster(TBaseObject* b) { return b->CheckMon() && (b->m_rootOwner == nullptr || b->m_rootOwner == b); }

}  // namespace

void TBaseObject::SetLastHiter(TBaseObject* hiter) {
  if (hiter == nullptr) return;
  const auto now = static_cast<std::int64_t>(PassNow());
  m_LastHiter = hiter;
  m_btByKillRate = hiter->CheckMon() ? 1 : 0;
  m_LastHiterTick = now;
  // A hitter on another world thread (a buff, poison or event it left
  // behind) is its own top owner here: its owners are its thread's to read.
  TBaseObject* owner = HereOrNull(hiter) ? TopOwner(hiter) : hiter;
  if (!combat::Live(m_ExpHitter)) {
    m_ExpHitter = owner;
    m_ExpHitterTick = now;
    RefExpHitter();
    return;
  }
  if (m_ExpHitter == owner) m_ExpHitterTick = now;
  // A holder on another world thread is not read: it keeps its claim
  // until its time runs out.
  if (HereOrNull(m_ExpHitter) && WildMonster(m_ExpHitter) && owner->CheckPlayer()) {
    m_ExpHitter = owner;
    m_ExpHitterTick = now;
    RefExpHitter();
  }
}

void TBaseObject::ClearLastHiter() {
  try {
    const auto now = static_cast<std::int64_t>(GetTickCount64());
    // A hitter on another world thread is read for nothing but its kind:
    // only its time ends it here (its death there is its thread's).
    auto gone = [this](TBaseObject* h) { return HereOrNull(h) && (h->m_boDeath || h->m_boGhost); };
    if (combat::Live(m_LastHiter) &&
        (now - m_LastHiterTick > static_cast<std::int64_t>(kLastHiterKeepMs) || gone(m_LastHiter)))
      m_LastHiter = nullptr;
    if (m_ExpHitter != nullptr) {
      const bool live = combat::Live(m_ExpHitter);
      if (!live || now - m_ExpHitterTick > static_cast<std::int64_t>(kExpHitterKeepMs) || gone(m_ExpHitter)) {
        const bool wasPlayer = live && m_ExpHitter->CheckPlayer();
        m_ExpHitter = nullptr;
        if (wasPlayer) RefExpHitter();
      }
    }
  } catch (...) {
    // A stale record is dropped quietly.
  }
}

void TBaseObject::RefExpHitter() {
  if (TopOwner(this)->CheckPlayer()) return;
  std::string account, name;
  if (combat::Live(m_ExpHitter)) {
    if (!m_ExpHitter->CheckPlayer()) return;
    // A holder on another world thread is shown as none (its names are its
    // thread's to change).
    if (HereOrNull(m_ExpHitter)) {
      account = m_ExpHitter->m_sUserID;
      name = m_ExpHitter->m_sShowName.empty() ? m_ExpHitter->m_sCharName : m_ExpHitter->m_sShowName;
    }
  }
  if (combat::Cfg().nShowOwnerName != 1) return;
  uMsg->SendRefMsg(RM_EXPHITTER, 0, 0, 0, 0, m_sUserID + "," + account + "," + name);
}

std::int64_t TBaseObject::CalcGetExp(std::int32_t nLevel, std::int64_t nExp, bool bBoss) {
  const TGameConfig& cfg = combat::Cfg();
  MyAbil& a = Abil();
  if (m_Player != nullptr && !m_Player->InOwnedGroup() && a.m_nGetEXPRate > 0)
    nExp = combat::SatAdd(nExp, combat::Round(static_cast<double>(nExp) / 10000 * a.m_nGetEXPRate));
  const std::int32_t L = a.GetLevel();
  std::int64_t percent;
  if (L < nLevel && nLevel - L > cfg.nLevelDiff1 && !bBoss)
    percent = static_cast<std::int64_t>(cfg.nLvDiffPer2) -
              static_cast<std::int64_t>(nLevel - L - cfg.nLevelDiff1) * cfg.nLvDiffDownPer1;
  else if (L > nLevel && L - nLevel > cfg.nLevelDiff2 && !bBoss)
    percent = static_cast<std::int64_t>(cfg.nLvDiffPer2) -
              static_cast<std::int64_t>(L - nLevel - cfg.nLevelDiff2) * cfg.nLvDiffDownPer2;
  else
    percent = cfg.nLvDiffPer2;
  if (percent < 0) percent = 0;
  std::int64_t exp = combat::SatMul(nExp, percent) / 100;
  if (m_Player != nullptr && CheckPlayer() && m_Player->ReLevel() >= cfg.boSpeReLevel && cfg.boSpeReLevelRate > 0) {
    const std::int64_t steps = static_cast<std::int64_t>(m_Player->ReLevel()) - cfg.boSpeReLevel + 1;
    const std::int64_t m = combat::SatMul(exp, steps);
    if (cfg.boSpeReLevelRate > 100)
      exp = combat::SatAdd(exp, static_cast<std::int64_t>(static_cast<double>(m) * (cfg.boSpeReLevelRate - 100) / 100));
    else if (cfg.boSpeReLevelRate < 100)
      exp -= static_cast<std::int64_t>(static_cast<double>(m) * (100 - cfg.boSpeReLevelRate) / 100);
  }
  return exp > 0 ? exp : 1;
}

void TBaseObject::GainSlaveExp(std::int32_t) {
  if (CheckPlayMon()) return;
  const TGameConfig& cfg = combat::Cfg();
  if (m_btSlaveExpLevel >= cfg.nBaoBaoMaxLevel) return;
  ++m_nSlaveCurLvKills;
  const std::size_t idx = std::min<std::size_t>(m_btSlaveExpLevel, kSlaveKillSteps - 1);
  if (m_nSlaveCurLvKills < cfg.MonUpLvNeedKillCount[idx]) return;
  m_nSlaveCurLvKills = 0;
  ++m_btSlaveExpLevel;
  RecalcAbilitys(true);
  RefNameColor();
  if (combat::Live(m_Master) && m_Master->IsPlayerCharacter()) {
    // The master's label runs on his world thread (at once when it is this one).
    std::string label = CheckPet() ? "@PETLEVELUP" : "@Slaveupgrade";
    std::vector<std::string> args{m_sUserID, std::to_string(m_btSlaveExpLevel)};
    m_Master->RunOnOwnerThread([name = m_sCharName, label = std::move(label), args = std::move(args)](TBaseObject* m) {
      IPlayerCore* p = m->PlayerCore();
      p->SetSlaveupgradeName(name);
      p->FuncNpcCallArgs(label, args);
    });
  }
}

void TBaseObject::CheckPKStatus() {
  if (m_boPKFlag && TickSince(GetTickCount64(), m_dwPKTick) > combat::Cfg().dwPKFlagTime) {
    m_boPKFlag = false;
    RefNameColor();
  }
}

}  // namespace quarn
