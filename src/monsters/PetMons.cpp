// The summoned skeleton and the two elf forms.
#include "monsters/PetMons.h"

#include <cmath>

#include "engine/MsgManage.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/FamilyKit.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "world/creature/CombatCommon.h"

namespace quarn {

using namespace monfam;

namespace {

// Frames of the dormant elf while it rises, and after.
constexpr std::int32_t kElfRisingFrame = 753;
constexpr std::int32_t kElfRisenFrame = 752;
// Delays in ms, each of which must be exceeded: a dead body's time until it becomes a ghost, the
// elf's time without a fight until it takes the buried look, and the warrior's until it turns
// back.
constexpr std::int64_t kElfGhostMs = 2000;
constexpr std::int64_t kElfBuryMs = 30000;
constexpr std::int64_t kWarriorIdleMs = 60000;

void ElfDigUp(TBaseObject& m) { m.Msg().SendRefMsg(RM_DIGUP, m.m_btDirection, m.m_nCurrX, m.m_nCurrY, 0, ""); }

// Watchers drop the old figure first and are then given it anew at its cell, so callers change the
// look before calling this.
void ElfTurnShown(TBaseObject& m) {
  m.Msg().SendRefMsg(RM_DISAPPEAR, 0, 0, 0, 0, "");
  m.Msg().SendRefMsg(RM_TURN, m.m_btDirection, m.m_nCurrX, m.m_nCurrY, 0, "");
}

// The master is busy with a fight: a valid target or a valid last hitter.
bool MasterFights(TBaseObject* m) {
  // The last hitter is checked for validity as well, since the pointer may outlast the creature.
  // No master counts as no fight.
  return m && ValidCret(m) && (m->Getm_TargetCret() || (m->m_LastHiter && ValidCret(m->m_LastHiter)));
}

}  // namespace

// ---- TWhiteSkeleton -----------------------------------------------------------

TWhiteSkeleton::TWhiteSkeleton(std::int32_t nRace) : TATMonster(nRace) {
  // Invisible and out of reach until it rises.
  m_boHideModeEX = true;
  m_boHideMode = true;
  m_boObMode = true;
  // Consumed by the first Run, which lifts the three flags above.
  m_boIsFirst = true;
  m_nViewRange = 6;
}

void TWhiteSkeleton::RecalcAbilitys(bool boFlag) {
  // Comes first, because the bonus below is added to the DC that this leaves.
  TATMonster::RecalcAbilitys(boFlag);
  const TGameConfig& cfg = combat::Cfg();
  std::int32_t rate = 0;
  if (m_wRaceServer == 100) rate = cfg.nBoneFammDcEx;
  if (m_wRaceServer == 210) rate = cfg.nSuperBoneFammDcEx;
  TBaseObject* master = MasterHere();
  if (rate <= 0 || !master) return;
  const TAbility& ma = master->Abil().m_WAbil;
  // The rate is a percentage of the master's SC, rounded down: SC 35 to 75 at rate 50 gives 17 and
  // 37.
  const auto e = static_cast<std::int64_t>(std::floor(static_cast<double>(ma.SC1) / 100.0 * rate));
  const auto f = static_cast<std::int64_t>(std::floor(static_cast<double>(ma.SC2) / 100.0 * rate));
  TAbility& w = Abil().m_WAbil;
  // Smaller share to the lower bound, larger to the upper, so the bonus cannot turn the range
  // round even if SC1 exceeds SC2.
  w.DC1 += std::min(e, f);
  w.DC2 += std::max(e, f);
}

void TWhiteSkeleton::Run() {
  if (m_boIsFirst) {
    m_boIsFirst = false;
    // Set before the dig-up message, which carries the direction. The hiding flags fall only after
    // that message, and the normal step follows in the same call.
    m_btDirection = 5;
    SearchViewRangeNew(0);
    ElfDigUp(*this);
    m_boHideModeEX = false;
    m_boHideMode = false;
    m_boObMode = false;
  }
  TATMonster::Run();
}

// ---- TElfMonster ------------------------------------------------------------------

TElfMonster::TElfMonster(std::int32_t nRace) : TSpitSpider(nRace) {
  m_nViewRange = 6;
  m_boNoAttackMode = true;
  boIsFirst = true;
}

void TElfMonster::RecalcAbilitys(bool boFlag) { TSpitSpider::RecalcAbilitys(boFlag); }

void TElfMonster::AppearNow() {
  // For the elf that replaces a warrior (see TurnBack): with the flag cleared, its first Run skips
  // the dig-up and the reset of the walk clock.
  boIsFirst = false;
  setm_boFixedHideMode(false);
  RecalcAbilitys(true);
  m_dwWalkTick += 800;
}

void TElfMonster::ResetElfMon(bool boIdle) {
  if (!boIdle) return;
  SetNextWalkTime(m_nMoveTime);
  const std::int64_t now = NowMs();
  // A tick already set is moved to one second ahead. With tick 0, half the walk delay counts as
  // served: a walk speed of 600 gives now - 300.
  if (m_dwWalkTick > 0)
    m_dwWalkTick = now + 1000;
  else
    m_dwWalkTick = now - m_nWalkSpeed / 2;
}

void TElfMonster::Run() {
  const std::int64_t now = NowMs();
  if (boIsFirst) {
    boIsFirst = false;
    setm_boFixedHideMode(false);
    SearchViewRangeNew(0);
    ElfDigUp(*this);
    ResetElfMon(true);
  }
  if (m_boDeath) {
    if (!m_boGhost && now - m_dwDeathTick > kElfGhostMs) MakeGhost();
  } else {
    // Searching comes before the test below, so a target found in this step raises the elf at
    // once.
    SearchRule(*this, now);
    if (MasterFights(MasterHere()) || Getm_TargetCret()) {
      // Renewed on every step with a fight, so the time to burying runs from the last one.
      m_dwDigDownTick = now;
      if (m_wAppr == kBuriedLook) {
        m_wAppr = kRisenLook;
        // The rising frame holds only while the messages go out; the risen frame replaces it right
        // after.
        m_nIdx = kElfRisingFrame;
        ElfTurnShown(*this);
        m_nIdx = kElfRisenFrame;
        boIsFirst = false;
        setm_boFixedHideMode(false);
        m_dwWalkTick += 800;
      }
    } else if (m_wAppr == kRisenLook && now - m_dwDigDownTick > kElfBuryMs) {
      // Only the look changes. The elf keeps taking its steps, and the next fight raises it
      // through the branch above.
      m_wAppr = kBuriedLook;
      ElfTurnShown(*this);
    }
  }
  // Calls TATMonster's step directly, passing over any Run of TSpitSpider; a dead elf gets here
  // too.
  TSpitSpider::TATMonster::Run();
}

// ---- TElfWarriorMonster -------------------------------------------------------------

TElfWarriorMonster::TElfWarriorMonster(std::int32_t nRace) : TSpitSpider(nRace) {
  m_nViewRange = 6;
  boIsFirst = true;
  m_boUsePoison = false;
}

void TElfWarriorMonster::RecalcAbilitys(bool boFlag) { TSpitSpider::RecalcAbilitys(boFlag); }

void TElfWarriorMonster::ResetElfMon(bool boIdle) {
  if (!boIdle) return;
  SetNextHitTime(m_nHitTime);
  SetNextWalkTime(m_nMoveTime);
  // Always one second ahead, whatever the old tick was, unlike the elf's version.
  m_dwWalkTick = NowMs() + 1000;
}

void TElfWarriorMonster::TurnBack() {
  TBaseObject* clone = nullptr;
  const std::string& name = m_sCharName;
  // The elf's name is the warrior's without its final 1: "Abc1" becomes "Abc". With another
  // ending, or when the clone cannot be made, the warrior still leaves, without a successor.
  if (!name.empty() && name.back() == '1') clone = MakeClone(name.substr(0, name.size() - 1), this);
  if (clone && ValidCret(clone)) {
    if (TMonManage* mm = MonManageOf(clone->m_PEnvir)) mm->AddRunMon(clone);
    Msg().SendRefMsg(RM_DIGDOWN, m_btDirection, m_nCurrX, m_nCurrY, m_MonSkillID, "");
    // Names both creatures, so it is sent while the warrior is still there.
    Msg().SendRefMsg(RM_CHANGEFACE, 0, combat::CretArg(this), combat::CretArg(clone), 0, "");
    clone->m_boAutoChangeColor = m_boAutoChangeColor;
    clone->m_MonSkillID = m_MonSkillID;
    clone->m_nHitTime = m_nHitTime;
    clone->SetNextHitTime(m_nHitTime);
    clone->m_nMoveTime = m_nMoveTime;
    clone->SetNextWalkTime(m_nMoveTime);
    if (auto* elf = dynamic_cast<TElfMonster*>(clone)) elf->AppearNow();
  }
  // Cleared only now, as MakeClone takes the owner from this monster.
  m_Master = nullptr;
  KickException();
}

void TElfWarriorMonster::Run() {
  const std::int64_t now = NowMs();
  if (boIsFirst) {
    boIsFirst = false;
    setm_boFixedHideMode(false);
    ElfDigUp(*this);
    ResetElfMon(true);
    // The minute without a fight counts from its rising, not from tick 0.
    if (dwDigDownTick == 0) dwDigDownTick = now;
  }
  if (m_boDeath) {
    if (!m_boGhost && now - m_dwDeathTick > kElfGhostMs) MakeGhost();
  } else {
    const bool idle = !Getm_TargetCret() && !MasterFights(MasterHere());
    if (!idle) dwDigDownTick = now;
    // At exactly 60000 ms it still stays. The step below runs even after this call, so TurnBack
    // must not free the object.
    if (idle && now - dwDigDownTick > kWarriorIdleMs) TurnBack();
  }
  TSpitSpider::TATMonster::Run();
}

}  // namespace quarn
