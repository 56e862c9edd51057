/*
 * Answers each struck message with that hit's damage and the running average, then says the totals
 * and clears them once hits have paused. Operate fills the sum, the hit count and the last-hit
 * tick; Run reads all three.
 */
#include "monsters/npc/Trainer.h"

#include "foundation/Clock.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/RaceTable.h"

namespace quarn {

namespace {
constexpr std::int32_t kSayChannel = 6;

TBaseObject* MakeTrainer(std::int32_t nRace) { return new TTrainer(nRace); }
}  // namespace

TTrainer::TTrainer(std::int32_t nRace) : TNormNpc(nRace) {
  m_LastHitTick = GetTickCount64();
  m_nType = OBJ_MONSTER;
  m_boSuperMan = true;
}

bool TTrainer::Operate(TProcessMessage& msg) {
  if ((msg.wIdent == RM_STRUCK || msg.wIdent == RM_MAGSTRUCK) && msg.BaseObject == this) {
    const std::uint64_t damage = static_cast<std::uint64_t>(msg.wParam);
    m_TotalDamage += damage;
    m_LastHitTick = GetTickCount64();
    ++m_HitCount;
    // The count is raised first, so the divisor is at least 1. Division drops the fraction: hits
    // of 10 and 15 give 25 / 2 = 12.
    Say("破坏力为 " + std::to_string(damage) + ",平均值为 " + std::to_string(m_TotalDamage / m_HitCount));
  }
  return TAnimalObject::Operate(msg);
}

void TTrainer::Run() {
  TAnimalObject::Run();
  const std::uint64_t now = GetTickCount64();
  // The non-zero test keeps an idle dummy silent, since the sum is cleared after each report.
  if (now - m_LastHitTick > kTrainerReportMs && m_TotalDamage != 0) {
    Say("总伤害：" + std::to_string(m_TotalDamage) + ",攻击次数：" + std::to_string(m_HitCount));
    m_TotalDamage = 0;
    m_HitCount = 0;
  }
}

void TTrainer::Say(const std::string& sMsg) { SendSayMsg(kSayChannel, sMsg, m_sCharName, m_sUserID); }

void RegisterTrainerRace() { RegisterMonsterRace(kTrainerRace, &MakeTrainer); }

}  // namespace quarn
