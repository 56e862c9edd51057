// The configurable monster: configuration text, attack list, counters, the
// run step, target search, the choice of an attack, heals and death.
#include "monsters/CustomMon.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/FamilyKit.h"
#include "monsters/MonManage.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/CustomMonMagic.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace custommon {

// After an attack starts, the next walk may come this much sooner (ms).
constexpr std::int64_t kWalkAfterAttackMs = 200;
// Starting distance of the nearest-target scan in SearchTarget; a creature has to be nearer than
// this to become the candidate.
constexpr std::int32_t kNoCandidate = 999;
// Action bits of the monster definition.
constexpr std::uint32_t kActAssistMasterTarget = 4;
// When this bit and kActAssistMasterTarget are both set, SearchTarget tests this one first and
// then overwrites the result, so the master's own target wins over its last hitter.
constexpr std::uint32_t kActAssistLastHitter = 8;
constexpr std::uint32_t kActPreferPlayers = 16;

// Ids of the configuration text missing from the attack table, once each.
std::mutex g_missingMu;
// Keyed by monster name and id, so two monsters of the same name share one log line, while the
// same id under another name is logged again. Access it only under g_missingMu.
std::set<std::pair<std::string, std::int32_t>> g_missing;

// Def runs for each attack on every step, so without this filter one bad id would flood the log.
// The inner block releases the lock before the log line is written.
void LogMissingOnce(const std::string& sMon, std::int32_t nID) {
  {
    std::lock_guard<std::mutex> g(g_missingMu);
    if (!g_missing.emplace(sMon, nID).second) return;
  }
  OutErrorLogF("TCustomMon: attack %d of %s is not in the attack table; skipped", nID, sMon.c_str());
}

// Text field splitter: leading separators are skipped, so runs count as one.
std::string NextField(std::string& rest, char sep) {
  // With '#' as separator, "##12#7" gives "12" and leaves "7". Because runs collapse, an empty
  // field cannot hold a place: "1||5" reads as 1 then 5, so a zero has to be written out to keep
  // later fields in position.
  std::size_t i = 0;
  while (i < rest.size() && rest[i] == sep) ++i;
  const std::size_t j = rest.find(sep, i);
  std::string f = rest.substr(i, j == std::string::npos ? std::string::npos : j - i);
  rest = j == std::string::npos ? std::string() : rest.substr(j + 1);
  return f;
}

// The whole text must be a number: "12" gives 12, but "12a" gives 0. A value too long for strtoll
// comes back as its limit, which the range test then turns into 0.
std::int32_t IntOr0(const std::string& s) {
  if (s.empty()) return 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (!end || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<std::int32_t>(v);
}

// True on the same row, column or diagonal: offsets 3,3 and 3,0 pass, 3,1 does not. Attacks of
// target type 2 need it.
bool OnLine(const TBaseObject& a, const TBaseObject& b) {
  const std::int32_t dx = std::abs(a.m_nCurrX - b.m_nCurrX), dy = std::abs(a.m_nCurrY - b.m_nCurrY);
  return dx == dy || dx == 0 || dy == 0;
}

bool Damaging(std::uint8_t f) { return f == 1 || f == 2 || f == 5 || f == 6 || f == 7 || f == 8; }

bool PlayerOrHero(const TBaseObject* m) { return m && ValidCret(m) && (m->CheckPlayer() || m->CheckHero()); }

// HP percentage, truncated; a creature without maximum HP reads as 0 %.
std::int32_t PercentOf(const TBaseObject& c) {
  if (!c.uAbil) return 0;
  const MyAbil& a = *c.uAbil;
  const std::int64_t max = a.GetMaxHP();
  if (max <= 0) return 0;
  // Multiplying before dividing keeps the fraction until the cut: 199 of 200 HP reads as 99. A
  // positive HP below the maximum therefore never reads as 100, which the heal tests rely on to
  // tell wounded from full.
  return static_cast<std::int32_t>(a.GetHP() * 100 / max);
}

}  // namespace custommon

// An empty or negative span gives 0 without a draw. For large spans the drawn fraction stays below
// 1, so the result stays below n, but it moves in coarse steps: a span of 2^32 yields only
// multiples of 4.
std::int64_t CMDraw64(std::int64_t n) {
  if (n <= 0) return 0;
  if (n < INT32_MAX) return GameRandom(static_cast<std::int32_t>(n));
  constexpr std::int32_t kSteps = 1 << 30;
  return static_cast<std::int64_t>(static_cast<double>(GameRandom(kSteps)) / kSteps * static_cast<double>(n));
}

using namespace custommon;

// A null creature gives an empty text, which CretByIdentText turns back into nullptr, so the pair
// can be used without a separate null test.
std::string CretIdentText(const TBaseObject* c) { return c ? c->FStru.ToAnsiString() : std::string(); }

TBaseObject* CretByIdentText(const std::string& s) {
  if (s.empty() || !G_CretIdent) return nullptr;
  TBaseObject* o = G_CretIdent->GetObj(s);
  return o && ValidCret(o) ? o : nullptr;
}

TCustomMon::TCustomMon(std::int32_t nRace) : TMonster(nRace) {}

TCustomMon::~TCustomMon() = default;

// The qualified call is not virtual, so it goes straight to the base rule and bypasses whatever a
// class in between may define.
bool TCustomMon::CanRun() { return TBaseObject::CanRun(); }

// Returns nullptr for an id the table lacks, so each caller has to test the result. Ids of 0 or
// less are never logged.
const TCustomMonAttack* TCustomMon::Def(std::int32_t nID) const {
  TEngineRegistries* r = MonsterRegistries();
  const TCustomMonAttack* d = r ? r->GetCMAttack(nID) : nullptr;
  if (!d && nID > 0) LogMissingOnce(m_sCharName, nID);
  return d;
}

std::int32_t TCustomMon::HpPercent() const { return PercentOf(*this); }

TBaseObject* TCustomMon::OldTarget() const {
  return m_OldTarget.IsZero() ? nullptr : CretByIdentText(m_OldTarget.ToAnsiString());
}

// ---- configuration and the list --------------------------------------------------

void TCustomMon::SetCustomData(const std::string& sAttackList) {
  // The layout is ids|walk type|back range|m_nBronBuffID|m_nDieBuffID, with the ids parted by '#'.
  // "3#7|4|2|0|15" gives attacks 3 and 7, walk type 4, back range 2, no first buff and 15 as the
  // death buff. Without a bar the whole text is the id list and the other values become 0.
  std::string rest = sAttackList;
  const std::size_t bar = rest.find('|');
  const std::string ids = rest.substr(0, bar);
  rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
  m_nWalkType = static_cast<std::uint8_t>(IntOr0(NextField(rest, '|')));
  m_nBackRange = static_cast<std::uint8_t>(IntOr0(NextField(rest, '|')));
  m_nBronBuffID = IntOr0(NextField(rest, '|'));
  m_nDieBuffID = IntOr0(NextField(rest, '|'));
  SetWalkType(m_nWalkType);
  lstAttack.clear();
  std::string idRest = ids;
  while (!idRest.empty()) {
    const std::int32_t id = IntOr0(NextField(idRest, '#'));
    if (id < 1) continue;
    const TCustomMonAttack* d = Def(id);
    if (!d) continue;
    if (d->nFlag == kCMAttackHeals) m_boHealthOther = true;
    // The summon table is created only when absent, so summons already recorded survive another
    // call. SummonAllowed refuses every summon while the table is missing.
    if (d->nFlag == kCMAttackSummons && !m_Recall) m_Recall = std::make_unique<std::map<std::int32_t, TCustomMonRecall>>();
    lstAttack.push_back(id);
  }
  // Slot i of both arrays belongs to lstAttack[i]; any change to the list has to keep the three in
  // step.
  aAttackUseTimes.assign(lstAttack.size(), 0);
  aAttackTick.assign(lstAttack.size(), 0);
}

// Unlike the configuration text, which may list an id twice, this refuses an id already in the
// list, as well as one that is not positive or not in the table.
bool TCustomMon::AddCMAttack(std::int32_t nAttackID) {
  if (nAttackID <= 0 || std::find(lstAttack.begin(), lstAttack.end(), nAttackID) != lstAttack.end()) return false;
  const TCustomMonAttack* d = Def(nAttackID);
  if (!d) return false;
  if (d->nFlag == kCMAttackHeals) m_boHealthOther = true;
  if (d->nFlag == kCMAttackSummons && !m_Recall) m_Recall = std::make_unique<std::map<std::int32_t, TCustomMonRecall>>();
  lstAttack.push_back(nAttackID);
  aAttackUseTimes.resize(lstAttack.size(), 0);
  aAttackTick.resize(lstAttack.size(), 0);
  // After ClrCMAttack the arrays may still hold old counters. With three left over and one attack
  // added, resize cuts them to one slot but keeps its old value, so the new slot has to be zeroed
  // by hand.
  aAttackUseTimes.back() = 0;
  aAttackTick.back() = 0;
  return true;
}

bool TCustomMon::DelCMAttack(std::int32_t nAttackID) {
  auto it = std::find(lstAttack.begin(), lstAttack.end(), nAttackID);
  if (it == lstAttack.end()) return false;
  // The index is taken before the erase, which invalidates the iterator; it is then used to remove
  // the same slot from the counters.
  const auto k = static_cast<std::size_t>(it - lstAttack.begin());
  lstAttack.erase(it);
  // The counters are kept parallel (a ClrCMAttack leaves them longer).
  if (k < aAttackUseTimes.size()) aAttackUseTimes.erase(aAttackUseTimes.begin() + static_cast<long>(k));
  if (k < aAttackTick.size()) aAttackTick.erase(aAttackTick.begin() + static_cast<long>(k));
  aAttackUseTimes.resize(lstAttack.size(), 0);
  aAttackTick.resize(lstAttack.size(), 0);
  // Another heal may remain in the list, so the flag is rebuilt from what is left and not simply
  // cleared.
  m_boHealthOther = false;
  for (std::int32_t id : lstAttack)
    if (const TCustomMonAttack* d = Def(id); d && d->nFlag == kCMAttackHeals) m_boHealthOther = true;
  return true;
}

bool TCustomMon::ClrCMAttack() {
  lstAttack.clear();
  m_boHealthOther = false;
  return true;
}

// ---- the run step ---------------------------------------------------------------------

void TCustomMon::Run() {
  const std::int64_t now = monfam::NowMs();
  // The counter arrays may be longer than the list (ClrCMAttack keeps them) but never shorter.
  if (aAttackUseTimes.size() < lstAttack.size()) aAttackUseTimes.resize(lstAttack.size(), 0);
  if (aAttackTick.size() < lstAttack.size()) aAttackTick.resize(lstAttack.size(), 0);
  try {
    for (std::size_t i = 0; i < lstAttack.size(); ++i) {
      const TCustomMonAttack* d = Def(lstAttack[i]);
      if (!d) continue;
      // Refills a used-up attack. With nMaxTimes 3 and nResumeTime 10000, the count returns to 0
      // on the first step at least 10000 ms after the last use. With a resume time of 0 it is not
      // refilled here.
      if (d->nMaxTimes >= 1 && d->nResumeTime >= 1 && aAttackUseTimes[i] >= d->nMaxTimes &&
          now - aAttackTick[i] >= d->nResumeTime)
        aAttackUseTimes[i] = 0;
    }
    StoneCheck(now);
    if (!m_boDeath && !m_boGhost && !HaveDebuff(monfam::kHeldMask)) MovementStep(now);
    if (m_Recall) RefreshRecallSum();
    if (m_nWalkType == 4) FollowerBookkeeping();
  } catch (const std::exception& e) {
    // Catching here lets TMonster::Run still take its turn when one of the steps above throws.
    OutErrorLog(std::string("TCustomMon.Run: ") + e.what());
  }
  TMonster::Run();
  // While the no-usable-attack clock is running, each change of cell restarts it, so the timeout
  // measures time spent stuck in one place, not time spent walking towards the target.
  if (m_nCanNotAttackWalkTick != 0 && (m_nCurrX != m_nOldX || m_nCurrY != m_nOldY)) {
    m_nCanNotAttackWalkTick = monfam::NowMs();
    m_nOldX = m_nCurrX;
    m_nOldY = m_nCurrY;
  }
}

void TCustomMon::WaitOrBackOff() {
  TBaseObject* t = Getm_TargetCret();
  if (!t) return;
  const std::int32_t dist = monfam::Reach(*this, *t);
  // With a back range of 3, a target at distance 2 makes the monster retreat and one at 5 makes it
  // approach. With a back range of 0 it closes in until the distance is 1 and then holds its
  // place. If no back position is found, the walk goal stays as it was.
  if (m_nBackRange != 0 && dist <= m_nBackRange) {
    std::int32_t x = m_nTargetX, y = m_nTargetY;
    if (GetBackPosition(x, y)) SetTargetXY(x, y);
  } else if (dist > 1) {
    SetTargetXY(t->m_nCurrX, t->m_nCurrY);
  }
}

// Two limits apply: the total over all summoning attacks (20 without a configuration) and the
// attack's own nRecallSumLimit. A monster owned by a player or hero also needs boCMBBRecall, so
// without a configuration it cannot summon.
bool TCustomMon::SummonAllowed(const TCustomMonAttack& d, bool createEntry) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t sumLimit = cfg ? cfg->nCMRecallMonSumLimit : 20;
  if (PlayerOrHero(m_Master) && !(cfg && cfg->boCMBBRecall)) return false;
  if (m_nRecallSum >= sumLimit || !m_Recall) return false;
  auto it = m_Recall->find(d.nID);
  if (it == m_Recall->end()) {
    // A caller that only asks, such as IsInAttackRange, leaves the table untouched and gets false
    // for an attack with no entry yet. AttackTarget passes true, so a first summon can go ahead.
    if (!createEntry) return false;
    it = m_Recall->emplace(d.nID, TCustomMonRecall{}).first;
  }
  return static_cast<std::int32_t>(it->second.lstChild.size()) < d.nRecallSumLimit;
}

// Stamps both the interval shared by all attacks and the cooldown of this one. Uses are counted
// only for attacks with a limit.
void TCustomMon::RecordUse(std::size_t i, const TCustomMonAttack& d, std::int64_t now) {
  m_dwHitTick = now;
  if (i < aAttackTick.size()) aAttackTick[i] = now;
  if (d.nMaxTimes > 0 && i < aAttackUseTimes.size()) ++aAttackUseTimes[i];
}

// Returns true only when an attack or summon was started. A heal comes first and uses up the step,
// yet still returns false.
bool TCustomMon::AttackTarget() {
  if (m_boHealthOther && HealthMonster()) return false;
  TBaseObject* t = Getm_TargetCret();
  if (!t || !ValidCret(t) || t->m_boGhost || t->m_boDeath) {
    SearchTarget();
    return false;
  }
  if (t->m_PEnvir != m_PEnvir || !IsProperTarget(t) || t->m_boHideModeEX) {
    DelTargetCreat(nullptr);
    return false;
  }
  const std::int64_t now = monfam::NowMs();
  m_btDirection = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
  // m_ForceAttack lets one attempt skip the hit interval. It is cleared just below, before an
  // attack is chosen, so it is spent even if none turns out usable.
  if (!CMTickPassed(now, m_dwHitTick, m_nNextHitTime) && !m_ForceAttack) {
    WaitOrBackOff();
    return false;
  }
  m_ForceAttack = false;
  const std::int32_t dist = monfam::Reach(*this, *t);
  const std::int32_t hp = HpPercent();
  std::int64_t sum = 0;
  std::vector<std::size_t> marked;
  const std::size_t n = std::min(lstAttack.size(), kMaxAttackSlots);
  for (std::size_t i = 0; i < n; ++i) {
    const TCustomMonAttack* d = Def(lstAttack[i]);
    if (!d) continue;
    // nHPLimit is the highest HP percentage at which the attack may be used: 100 always allows it,
    // 30 bars it at 31 %. The counters are indexed without a bounds test, which relies on them
    // being at least as long as the list.
    if (!(now - aAttackTick[i] >= d->nCDTime) || d->nHPLimit < hp) continue;
    if (d->nMaxTimes > 0 && aAttackUseTimes[i] >= d->nMaxTimes) continue;
    bool ok = false;
    if (Damaging(d->nFlag) && d->nDistance >= dist) {
      switch (d->nTargetType) {
        case 2: ok = OnLine(*this, *t); break;
        case 5:
          // The cross test is centred on the target's cell when nCenterPoint is 1 and on the
          // monster's own cell otherwise. nAtom 2 skips it.
          ok = d->nAtom == 2 || CustomMonMagic().MagCanMakeAtomCross(
                                    t, d->nCenterPoint == 1 ? t->m_nCurrX : m_nCurrX,
                                    d->nCenterPoint == 1 ? t->m_nCurrY : m_nCurrY, d->nCnt);
          break;
        case 0: case 1: case 3: case 4: case 6: ok = true; break;
        default: ok = false;
      }
    } else if (d->nFlag == kCMAttackSummons) {
      // Summons ignore the target's distance and nTargetType; only the summon limits decide.
      ok = SummonAllowed(*d, true);
    }
    if (!ok) continue;
    sum += d->nAttackRate;
    marked.push_back(i);
  }
  // Also reached when every usable attack has a rate of 0. The first failure starts the clock, and
  // the monster goes on repositioning until C_CanNotAttack_TimeOut has passed.
  if (sum <= 0) {
    if (m_nCanNotAttackWalkTick == 0) m_nCanNotAttackWalkTick = now;
    if (now - m_nCanNotAttackWalkTick < C_CanNotAttack_TimeOut) {
      if (m_nBackRange != 0 && dist <= m_nBackRange) {
        std::int32_t x = m_nTargetX, y = m_nTargetY;
        if (GetBackPosition(x, y)) SetTargetXY(x, y);
      } else {
        SetTargetXY(t->m_nCurrX, t->m_nCurrY);
      }
    }
    SearchTarget();
    return false;
  }
  // Weighted choice: with rates 50, 30 and 20 the sum is 100. A draw of 60 becomes 10 after the
  // first attack and -20 after the second, so the second is used. The first result below zero
  // wins, which gives each attack its rate's share of the draws.
  std::int64_t r = CMDraw64(sum);
  m_nCanNotAttackWalkTick = 0;
  for (std::size_t i : marked) {
    const TCustomMonAttack* d = Def(lstAttack[i]);
    if (!d) continue;
    r -= d->nAttackRate;
    if (r >= 0) continue;
    m_dwHitTick = now;
    m_dwTargetFocusTick = now;
    RecordUse(i, *d, now);
    if (d->nFlag == kCMAttackSummons)
      RecallMonster(*d);
    else
      Attack(t, *d);
    m_dwWalkTick -= kWalkAfterAttackMs;
    return true;
  }
  return false;
}

// Asks whether an attack could be used on t from here, leaving cooldowns out: an attack that is
// merely recharging still counts. A permitted summon counts at any distance.
bool TCustomMon::IsInAttackRange(TBaseObject* t) {
  if (!t || !ValidCret(t)) return false;
  const std::int32_t dist = monfam::Reach(*this, *t);
  const std::int32_t hp = HpPercent();
  const TGameConfig* cfg = g_DataConfig.Get();
  for (std::size_t i = 0; i < lstAttack.size(); ++i) {
    const TCustomMonAttack* d = Def(lstAttack[i]);
    if (!d || d->nHPLimit < hp) continue;
    if (d->nMaxTimes > 0 && i < aAttackUseTimes.size() && aAttackUseTimes[i] >= d->nMaxTimes) continue;
    if ((d->nFlag == 1 || d->nFlag == 2 || d->nFlag == 5) && d->nDistance >= dist) {
      const std::uint8_t tt = d->nTargetType;
      if (tt == 0 || tt == 1 || tt == 3 || tt == 4 || (tt == 2 && OnLine(*this, *t))) return true;
    } else if (d->nFlag == kCMAttackSummons) {
      if (PlayerOrHero(m_Master) && !(cfg && cfg->boCMBBRecall)) continue;
      if (SummonAllowed(*d, false)) return true;
    }
  }
  return false;
}

void TCustomMon::SearchTarget() {
  // A live target is kept; the search runs only when there is none.
  if (monfam::Alive(Getm_TargetCret())) return;
  // A master on another world thread gives no orders and no target.
  if (MasterElsewhere()) return;
  TBaseObject* master = MasterHere();
  // A monster with a master looks for targets of its own only while the master's m_btSlaveRelax is
  // 2 or 5.
  if (master && master->m_btSlaveRelax != 2 && master->m_btSlaveRelax != 5) return;
  const std::int64_t now = monfam::NowMs();
  const bool stuck = m_nCanNotAttackWalkTick != 0 && now - m_nCanNotAttackWalkTick > C_CanNotAttack_TimeOut;
  if (master && master->CheckPlayer() && master->PlayerCore() && master->PlayerCore()->BBAttackMasterHit()) {
    TBaseObject* mt = master->Getm_TargetCret();
    if (mt && ValidCret(mt) && mt != Getm_TargetCret()) {
      TBaseObject* cand = nullptr;
      if (m_dwActionType & kActAssistLastHitter) cand = master->m_LastHiter;
      if (m_dwActionType & kActAssistMasterTarget) cand = mt;
      if (cand && ValidCret(cand) && SameThreadAs(cand)) {
        // A hidden candidate clears the target and falls through to the scan below, while an
        // accepted one ends the search.
        if (cand->m_boIsHide) {
          SetTargetCreat(nullptr);
        } else if (!stuck || IsInAttackRange(cand)) {
          SetTargetCreat(cand);
          m_nCanNotAttackWalkTick = 0;
          return;
        }
      }
    }
  }
  TBaseObject* best = nullptr;
  TBaseObject* player = nullptr;
  std::int32_t bestDist = kNoCandidate;
  monfam::ForEachInView(*this, [&](TBaseObject& c) {
    try {
      if (c.m_boDeath || c.m_boGhost || !IsAttackTarget(&c) || !monfam::Seen(*this, c)) return false;
      if (std::abs(c.m_nCurrX - m_nCurrX) > m_nViewRange || std::abs(c.m_nCurrY - m_nCurrY) > m_nViewRange)
        return false;
      // Once the timeout has passed, only creatures that some attack can reach are considered, so
      // the monster does not pick another target it cannot hit.
      if (stuck && !IsInAttackRange(&c)) return false;
      const std::int32_t dist = monfam::Reach(*this, c);
      // The strict comparison keeps the first of several creatures at equal distance.
      if (dist < bestDist) {
        bestDist = dist;
        best = &c;
        // A player is remembered only if nearest at the moment it is met. A player at 5 followed
        // by a monster at 3 leaves the player chosen; in the opposite order the monster is.
        if ((m_dwActionType & kActPreferPlayers) && c.CheckPlayer()) player = &c;
      }
      return dist <= 1;
    } catch (const std::exception&) {
      OutErrorLogF("TAnimalObject.SearchTarget Error %s(%s, %d, %d)", m_sCharName.c_str(), m_sMapName.c_str(),
                   m_nCurrX.Get(), m_nCurrY.Get());
      m_VisibleActors.Remove(c.m_sUserID);
      return false;
    }
  });
  TBaseObject* pick = player && ValidCret(player) ? player : (best && ValidCret(best) ? best : nullptr);
  if (!pick) return;
  SetTargetCreat(pick);
  m_nCanNotAttackWalkTick = 0;
}

// Tries area heals first, then single ones, and returns true once a heal is cast. Heals share the
// hit interval with attacks, so casting one delays the next attack.
bool TCustomMon::HealthMonster() {
  const std::int64_t now = monfam::NowMs();
  if (!CMTickPassed(now, m_dwHitTick, m_nNextHitTime)) return false;
  auto friendOf = [this](TBaseObject* o) {
    return o && ValidCret(o) && !o->m_boDeath && !o->m_boGhost && IsProperFriend(o);
  };
  auto heal = [](TBaseObject* f, const TCustomMonAttack& d) {
    MyAbil& a = f->Abil();
    const std::int64_t max = a.GetMaxHP();
    if (a.GetHP() >= max) return false;
    // nPowerRate is a number of points with boRealHarm and a percentage of the patient's maximum
    // HP without it: a rate of 10 on 2500 HP restores 250. The sum is capped at the maximum.
    const std::int64_t pts = d.boRealHarm ? d.nPowerRate : combat::Round(static_cast<double>(max) / 100.0 * d.nPowerRate);
    a.SetHp(std::min<std::int64_t>(max, a.GetHP() + pts));
    f->m_UpdateHPMP = true;
    return true;
  };
  // 1. area heal
  std::vector<TBaseObject*> list;
  const TCustomMonAttack* chosen = nullptr;
  std::size_t chosenAt = 0;
  for (std::size_t i = 0; i < lstAttack.size(); ++i) {
    const TCustomMonAttack* d = Def(lstAttack[i]);
    if (!d || d->nFlag != kCMAttackHeals || d->nTargetType != 1 || !(now - aAttackTick[i] >= d->nCDTime)) continue;
    list.clear();
    GetMapBaseObjects(m_PEnvir, m_nCurrX, m_nCurrY, d->nRange, &list);
    bool found = false;
    for (TBaseObject* o : list) {
      if (!friendOf(o)) continue;
      const std::int32_t p = PercentOf(*o);
      if (p < 100 && p <= d->nHPLimit) found = true;
    }
    if (found) {
      chosen = d;
      chosenAt = i;
      // Stopping here keeps list filled with the creatures around the chosen attack, which the
      // cast below goes through again.
      break;
    }
  }
  // A failed roll records no use, so the cooldown does not start and the single heals still get
  // their chance in this step.
  if (chosen && GameRandom(100) < chosen->nAttackRate) {
    RecordUse(chosenAt, *chosen, now);
    Msg().SendRefMsg(RM_SPELL, 0, 0, 0, 0, SpellRecord(chosen->nEffGroupID, m_nCurrX, m_nCurrY, 0));
    for (TBaseObject* o : list) {
      // One friend at or below nHPLimit is enough to trigger the cast, but it then heals every
      // friend in range who is below maximum HP. Those already full are skipped and get no effect
      // of their own.
      if (!friendOf(o) || !heal(o, *chosen)) continue;
      if (chosen->boMutilEff)
        SendFire(TargetsText(CMTargetIds(o->m_sUserID)), chosen->nEffGroupID, o->m_nCurrX, o->m_nCurrY,
                 false);
    }
    if (!chosen->boMutilEff)
      SendFire(TargetsText(CMTargetIds(m_sUserID)), chosen->nEffGroupID, m_nCurrX, m_nCurrY, false);
    return true;
  }
  // 3. single heal
  chosen = nullptr;
  TBaseObject* patient = nullptr;
  std::int32_t patientPct = 0;
  for (std::size_t i = 0; i < lstAttack.size(); ++i) {
    const TCustomMonAttack* d = Def(lstAttack[i]);
    if (!d || d->nFlag != kCMAttackHeals || d->nTargetType != 0 || !(now - aAttackTick[i] >= d->nCDTime)) continue;
    // A reach below 1 means the monster heals only itself, so no map query is needed.
    if (d->nDistance < 1) {
      if (HpPercent() < d->nHPLimit) {
        patient = this;
        patientPct = HpPercent();
        chosen = d;
        chosenAt = i;
      }
    } else {
      list.clear();
      GetMapBaseObjects(m_PEnvir, m_nCurrX, m_nCurrY, d->nDistance, &list);
      for (TBaseObject* o : list) {
        if (!friendOf(o)) continue;
        const std::int32_t p = PercentOf(*o);
        if (p >= 100 || p > d->nHPLimit) continue;
        chosen = d;
        chosenAt = i;
        // The lowest percentage wins: of friends at 60, 35 and 35 the first one at 35 is taken.
        if (!patient || !ValidCret(patient) || p < patientPct) {
          patient = o;
          patientPct = p;
        }
      }
    }
    if (chosen && patient && ValidCret(patient) && GameRandom(100) < d->nAttackRate) {
      RecordUse(chosenAt, *chosen, now);
      Msg().SendRefMsg(RM_SPELL, 0, 0, 0, 0, SpellRecord(chosen->nEffGroupID, m_nCurrX, m_nCurrY, 0));
      heal(patient, *chosen);
      SendFire(TargetsText(CMTargetIds(patient->m_sUserID)), chosen->nEffGroupID, patient->m_nCurrX,
               patient->m_nCurrY, false);
      return true;
    }
  }
  return false;
}

void TCustomMon::Die() {
  // The buff is added before TMonster::Die and removed after it, so it is in place only while the
  // death is being handled. Reversing the order would leave the death handling without it.
  if (m_nDieBuffID > 0 && m_Buff) m_Buff->AddBuff(m_nDieBuffID, 0);
  TMonster::Die();
  if (m_nWalkType == 4) LeaveFollowLists();
  if (m_nDieBuffID > 0 && m_Buff) m_Buff->DelBuff(m_nDieBuffID);
}

}  // namespace quarn
