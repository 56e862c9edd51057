// The player parts of the scripts' skill, health and state actions: extra
// skill power, script effects of skills, skill cool-downs and their
// changes, the forced attack mode with its end, the no-running switch and
// automatic experience.
#include "player/move/PlayScriptSkills.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <limits>
#include <mutex>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureRelations.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace playscriptskills {

// GetSkillCD answers 0 for an id outside this range without looking it up.
constexpr std::int32_t kSkillIdLimit = 3000;  // learnt skill ids 0..2999
// NpcSetHumAttackMode ignores higher modes, which also keeps its shift 1 << nMode inside an int.
constexpr std::int32_t kForcedModeLast = 11;
constexpr const char* kAutoGetExpReason = "TPlayObject.Run泡点";

// The seconds are clamped before the multiplication, so a huge script value saturates instead of
// overflowing: anything above 9223372036854775 seconds gives 9223372036854775000 ms. The sign is
// kept; the caller deals with negative times.
std::int64_t SatMulMs(std::int64_t seconds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 1000;
  return std::clamp<std::int64_t>(seconds, -kMax, kMax) * 1000;
}

// However often the flag was raised since the last run, the client gets one message with the whole
// list.
void StepMagicEffects(TPlayObject& p) {
  if (!p.m_bNeedSendMagicEffect) return;
  p.m_bNeedSendMagicEffect = false;
  p.SendMagicScriptEffect();
}

void StepForcedAttackMode(TPlayObject& p) { RunForcedAttackModeEnd(p, GetTickCount64()); }

void StepAutoGetExp(TPlayObject& p) { RunAutoGetExp(p, GetTickCount64()); }

// The cool-down change log: a ring of (generation, skill id) under its
// mutex; the generation is published after its entry is written.
struct TSkillCdLogEntry {
  // Lets a reader see whether the slot still holds the change it looks for or a later one that
  // reused it.
  std::uint64_t nGen = 0;
  std::uint16_t nId = 0;
};
std::mutex g_SkillCdLogMu;
std::array<TSkillCdLogEntry, kSkillCdChangeLogLength> g_SkillCdLog;
// Starts at 1 because 0 in a player's m_nSkillCdGenSeen means not synced yet; the first noted
// change gets generation 2.
std::atomic<std::uint64_t> g_SkillCdGen{1};

void StepSkillCdChanges(TPlayObject& p) { RunSkillCdChanges(p); }

}  // namespace playscriptskills

using namespace playscriptskills;

// Sets one half of the skill's entry and leaves the other as it was: type 0 the power, type 1 the
// defence value. Another type changes neither, though the entry is still created.
void TPlayObject::SetUserMagicPower(std::int32_t nSkillID, std::int64_t nValue, bool boPercent, std::int32_t nType) {
  TUserMagicPower& e = m_MagicPowerList[nSkillID];
  if (nType == 0) {
    e.nPower = nValue;
    e.boPercent = boPercent;
  } else if (nType == 1) {
    e.nDefPower = nValue;
    e.boDefPercent = boPercent;
  }
}

// A plain value is returned as it is, whatever nDamage says. A percent value is taken of nDamage
// and cut toward zero: 15 percent of 199 is 29. A skill without an entry adds 0.
std::int64_t TPlayObject::GetUserMagicPower(std::int32_t nSkillID, std::int32_t nKind, std::int64_t nDamage) {
  const auto it = m_MagicPowerList.find(nSkillID);
  if (it == m_MagicPowerList.end()) return 0;
  const bool def = nKind != 0;
  const std::int64_t v = def ? it->second.nDefPower : it->second.nPower;
  if (!(def ? it->second.boDefPercent : it->second.boPercent)) return v;
  // That many percent of the given power, in 128-bit to stay whole.
  const __int128 r = static_cast<__int128>(nDamage) * v / 100;
  return static_cast<std::int64_t>(std::clamp<__int128>(r, std::numeric_limits<std::int64_t>::min(),
                                                        std::numeric_limits<std::int64_t>::max()));
}

const TParamInfo* TPlayObject::MagicArrEffect(std::int32_t nMagicId) const {
  for (const auto& e : m_MagicArrEffect)
    if (e.first == nMagicId) return &e.second;
  return nullptr;
}

// Without a script entry the magic id itself serves as the effect number.
std::int32_t TPlayObject::GetMagicEffect(std::int32_t nMagicId) {
  const TParamInfo* e = MagicArrEffect(nMagicId);
  return e ? e->nParam1 : nMagicId;
}

// Finds the entry or appends an empty one for the caller to fill. The client hears of the change
// through StepMagicEffects only if m_bNeedSendMagicEffect is raised as well.
TParamInfo& TPlayObject::MagicArrEffectEntry(std::int32_t nMagicId) {
  for (auto& e : m_MagicArrEffect)
    if (e.first == nMagicId) return e.second;
  m_MagicArrEffect.emplace_back(nMagicId, TParamInfo{});
  return m_MagicArrEffect.back().second;
}

void TPlayObject::SendMagicScriptEffect() {
  if (m_MagicArrEffect.empty()) return;
  std::string s;
  // Last added first: entries 5 with effect 12, then 7 with effect 30, become "7=30,5=12".
  for (auto it = m_MagicArrEffect.rbegin(); it != m_MagicArrEffect.rend(); ++it) {
    if (!s.empty()) s += ',';
    s += std::to_string(it->first) + "=" + std::to_string(it->second.nParam1);
  }
  SendDefMessage(SM_SENDMAGICSCRIPTEFFECT, 0, 0, 0, 0, s);
}

// Reads the registry at each call, so a changed cool-down counts at once. An unlearnt skill, or
// one the registry lacks, gives 0.
std::int64_t TPlayObject::GetSkillCD(std::int32_t nMagicId) {
  if (nMagicId < 0 || nMagicId >= kSkillIdLimit || FindLearnedMagic(nMagicId) == nullptr) return 0;
  const TMagicRegistry* reg = ProcessMagicRegistry();
  const TMagic* m = reg ? reg->FindMagic(nMagicId) : nullptr;
  return m ? static_cast<std::int64_t>(m->iSkillCD) : 0;
}

void TPlayObject::NpcSetHumAttackMode(std::int32_t nMode, std::int64_t nSeconds, std::int32_t nKills,
                                      std::int32_t nPK) {
  const Tick now = GetTickCount64();
  if (nMode == -1) {
    m_OldAttackModeTick = now;
    return;
  }
  if (nMode < 0 || nMode > kForcedModeLast) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  // The setting is a bit mask of allowed modes: mode 3 needs the bit of value 8. Without a loaded
  // configuration this test is skipped.
  if (cfg && (cfg->ClientConf.nAttackMode & (1 << nMode)) == 0) return;
  // Only the first forced mode saves the player's own. If a second one saved too while the first
  // runs, the player would later return to a forced mode.
  if (m_OldAttackModeTick == 0) m_OldAttackMode = m_btAttatckMode;
  // A negative time counts as 0, so the mode ends at the next run step; 30 seconds end it 30000 ms
  // from now.
  const std::int64_t ms = std::max<std::int64_t>(SatMulMs(nSeconds), 0);
  m_OldAttackModeTick = now + static_cast<Tick>(ms);
  m_btAttatckMode = static_cast<std::uint8_t>(nMode);
  SendDefMessage(SM_CHANGEATTACKMODE, m_btAttatckMode, 0, 0, 0, {});
  m_btKillerNum = nKills > 0 ? nKills : -1;
  m_bAddPKPoint = nPK > 0;
  SendAttackModeNotice();
}

void TPlayObject::SetNoRunOnly(bool boNoRun) {
  m_boNoRunOnly = boNoRun;
  SendDefMessage(SM_NORUNONLYMSG, boNoRun ? 1 : 0, 0, 0, 0, {});
}

// True means the forced period ended, even when the mode was already the old one and the client
// needs no message. The tick is zeroed so that the end is handled once and the next forced mode
// saves the player's mode afresh.
bool RunForcedAttackModeEnd(TPlayObject& p, Tick now) {
  if (p.m_OldAttackModeTick == 0 || now < p.m_OldAttackModeTick) return false;
  p.m_OldAttackModeTick = 0;
  p.m_btKillerNum = 0;
  p.m_bAddPKPoint = false;
  if (p.m_btAttatckMode == p.m_OldAttackMode) return true;
  p.m_btAttatckMode = p.m_OldAttackMode;
  p.SendDefMessage(SM_CHANGEATTACKMODE, p.m_btAttatckMode, 0, 0, 0, {});
  p.SendAttackModeNotice();
  return true;
}

std::int64_t RunAutoGetExp(TPlayObject& p, Tick now) {
  if (p.m_nAutoGetExpPoint <= 0 || p.m_nAutoGetExpTime < kAutoGetExpMinIntervalMs) return 0;
  // The award window is half open, from the start tick up to but not including start plus delay.
  // The first test must stay in front: the ticks are unsigned, and an earlier now would wrap in
  // the subtraction.
  if (now < p.m_nAutoGetExpTick || static_cast<std::int64_t>(now - p.m_nAutoGetExpTick) >= p.m_nAutoGetExpTimeDelay)
    return 0;
  if (static_cast<std::int64_t>(p.Abil().GetLevel()) >= p.m_nAutoGetExpLevel) return 0;
  if (!p.m_sAutoGetExpMap.empty() && (p.m_PEnvir == nullptr || p.m_PEnvir->sMapName != p.m_sAutoGetExpMap)) return 0;
  if (now < p.m_dwAutoGetExpAwardTick + static_cast<Tick>(p.m_nAutoGetExpTime)) return 0;
  // Set before the safe zone test, so a player outside the zone loses this turn and waits a full
  // interval, rather than being paid on stepping in.
  p.m_dwAutoGetExpAwardTick = now;
  if (p.m_boAutoGetExpInSafeZone && !p.InSafeZone()) return 0;
  const std::int64_t gained = p.GetExp(p.m_nAutoGetExpPoint, 0, 0, false, false, kAutoGetExpReason, 0);
  // The same amount goes into the experience beads of the bag when asked.
  if (p.m_JuLinZhuAddExpFlag == 1)
    p.AddExpToBagItem(static_cast<std::uint32_t>(std::min<std::int64_t>(p.m_nAutoGetExpPoint, UINT32_MAX)));
  // Only what GetExp returned; the amount given to the beads is not added.
  return gained;
}

void NoteSkillCdChange(std::uint16_t nSkillId) {
  std::lock_guard<std::mutex> g(g_SkillCdLogMu);
  // A relaxed load is enough because writers hold the mutex, so no two changes get the same
  // generation.
  const std::uint64_t gen = g_SkillCdGen.load(std::memory_order_relaxed) + 1;
  g_SkillCdLog[gen % kSkillCdChangeLogLength] = {gen, nSkillId};
  g_SkillCdGen.store(gen, std::memory_order_release);
}

std::uint64_t SkillCdGeneration() { return g_SkillCdGen.load(std::memory_order_acquire); }

// Tells the player the cool-downs changed since its last run and returns the number of messages
// sent. A player with seen 0 only syncs here.
int RunSkillCdChanges(TPlayObject& p) {
  const std::uint64_t cur = SkillCdGeneration();
  const std::uint64_t seen = p.m_nSkillCdGenSeen;
  // Taken from the value read above, not from the counter again: a change noted meanwhile has a
  // higher generation and is left for the next run.
  p.m_nSkillCdGenSeen = cur;
  if (seen == cur || seen == 0 || seen > cur) return 0;
  std::vector<std::uint16_t> ids;
  // With seen 10 and cur 13, generations 11 to 13 are read from the log. Once more changes were
  // made than the ring holds, the oldest are gone and every learnt skill is told instead.
  bool all = cur - seen > kSkillCdChangeLogLength;
  if (!all) {
    std::lock_guard<std::mutex> g(g_SkillCdLogMu);
    // A skill changed several times is collected once, since the message carries its current
    // cool-down.
    for (std::uint64_t gen = seen + 1; gen <= cur && !all; ++gen) {
      const TSkillCdLogEntry& e = g_SkillCdLog[gen % kSkillCdChangeLogLength];
      if (e.nGen != gen)
        all = true;  // overwritten meanwhile: the log no longer reaches back
      else if (std::find(ids.begin(), ids.end(), e.nId) == ids.end())
        ids.push_back(e.nId);
    }
  }
  const TMagicRegistry* reg = ProcessMagicRegistry();
  if (!reg) return 0;
  int sent = 0;
  auto tell = [&](const TSaveUserMagic& s) {
    const TMagic* m = reg->FindMagic(s.wMagIdx);
    if (!m) return;
    p.SendDefMessage(SM_SkillLevelUpCdtime, s.wMagIdx, s.btLevel, static_cast<std::int64_t>(m->iSkillCD), 0, {});
    ++sent;
  };
  if (all) {
    for (const TSaveUserMagic& s : p.m_MagicList) tell(s);
  } else {
    // Changed skills the player has not learnt are passed over.
    for (std::uint16_t id : ids)
      if (const TSaveUserMagic* s = p.FindLearnedMagic(id)) tell(*s);
  }
  return sent;
}

// The earliest tick at which one of the run steps here has work, or the maximum when none is
// waiting.
Tick ScriptSkillsDue(const TPlayObject& p, Tick now) {
  Tick due = std::numeric_limits<Tick>::max();
  // A cool-down change not told yet (a player not synced has nothing to
  // tell and syncs on its next run).
  if (p.m_bNeedSendMagicEffect || (p.m_nSkillCdGenSeen != 0 && p.m_nSkillCdGenSeen != SkillCdGeneration()))
    return now;
  if (p.m_OldAttackModeTick != 0) due = std::min(due, p.m_OldAttackModeTick);
  // The level, map and safe zone are not tested here, so this tick can come without an award. An
  // overdue award gives now, not a past tick.
  if (p.m_nAutoGetExpPoint > 0 && p.m_nAutoGetExpTime >= kAutoGetExpMinIntervalMs &&
      now >= p.m_nAutoGetExpTick && static_cast<std::int64_t>(now - p.m_nAutoGetExpTick) < p.m_nAutoGetExpTimeDelay)
    due = std::min(due, std::max(now, p.m_dwAutoGetExpAwardTick + static_cast<Tick>(p.m_nAutoGetExpTime)));
  return due;
}

void RegisterPlayScriptSkillSteps() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayStep(TPlayStepKind::Run, "script skill effects", &StepMagicEffects);
    RegisterPlayStep(TPlayStepKind::Run, "forced attack mode end", &StepForcedAttackMode);
    RegisterPlayStep(TPlayStepKind::Run, "automatic experience", &StepAutoGetExp);
    RegisterPlayStep(TPlayStepKind::Run, "skill cool-down changes", &StepSkillCdChanges);
  });
}

}  // namespace quarn
