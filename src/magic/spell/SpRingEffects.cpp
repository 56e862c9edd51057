// The ring effects of area spells: the caster's paralysis, silence,
// settle-down and poisoning properties strike a random subset of the
// targets an area spell struck (SPRingMagic); CanDoSpEffect tells whether a
// magic can carry them at all.
#include <algorithm>
#include <exception>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Formula.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/power/PowerRolls.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"

namespace quarn {

namespace {

// Rolls the caster's paralysis, silence, settle-down and poisoning against the creatures an area
// spell struck. SPRingMagic takes a target count for each effect from the magic's aSpEffectCount
// or, where that entry is 0, from the caster's abilities, draws picks from the pool and hands them
// to the routine of that effect. Those routines go through ForEachPick, which sets a bit in
// m_bSpSelected so that a target is tried once per effect. The caster's m_NextTime holds the
// cool-downs, tested before an effect is tried and moved on only after it struck.
enum : std::int32_t { kEffParalysis = 0, kEffSilence = 1, kEffSettle = 2, kEffPoison = 3 };
// m_bSpSelected bits of the effects tried on a target in the current spell.
constexpr std::int32_t kSelBit[] = {1, 2, 4, 8};
// Change-mode entries that silence and settle down by chance.
constexpr std::size_t kSilenceChangeMode = 27, kSettleChangeMode = 10;
constexpr std::int32_t kRingEffectRate = 10000;
constexpr std::size_t kRingMaxCounts = 5;  // m_aSpMaxCount entries

// Cool-downs are kept as local date-times counted in days, so seconds are divided by 86400: a wait
// of 43200 seconds adds 0.5.
double DayNow() { return UnixToLocalDateTime(GetUnixTime()); }
double DaysLater(std::int64_t nSeconds) { return DayNow() + static_cast<double>(nSeconds) / 86400.0; }

// The picked creatures of one effect: live, not yet tried for it; each is
// marked as tried.
template <class Fn>
void ForEachPick(const std::vector<TBaseObject*>& pool, const std::vector<std::int32_t>& picks, std::int32_t nEffect,
                 Fn&& fn) {
  // An index of -1 ends the list early, and an index outside the pool is skipped. The bit is set
  // before fn runs, so a repeated index or a failed roll gives no second try until the mark is
  // cleared, as TRingPool::Add does for a new cast.
  for (const std::int32_t i : picks) {
    if (i == -1) break;
    if (i < 0 || static_cast<std::size_t>(i) >= pool.size()) continue;
    TBaseObject* o = pool[static_cast<std::size_t>(i)];
    if (!combat::Live(o) || (o->m_bSpSelected & kSelBit[nEffect]) != 0) continue;
    o->m_bSpSelected |= kSelBit[nEffect];
    fn(o);
  }
}

// Paralysis: the longest duration given, 0 when no one was struck.
std::int64_t RingParalysis(TBaseObject* caster, const std::vector<TBaseObject*>& pool,
                           const std::vector<std::int32_t>& picks, bool boDelayMagic) {
  if (DayNow() < caster->m_NextTime[kEffParalysis]) return 0;
  std::int64_t longest = 0;
  ForEachPick(pool, picks, kEffParalysis, [&](TBaseObject* o) {
    const std::int32_t dur = caster->TryStonePoison(o);
    if (dur <= 0) return;
    // A delayed cast only counts the hit on the target here and makes no poison; an immediate one
    // applies the duration at once.
    if (boDelayMagic)
      ++o->m_SPEffectValues[kEffParalysis];
    else
      o->MakePoison(POISON_STONE, dur, 0, true, nullptr, 0);
    longest = std::max<std::int64_t>(longest, dur);
  });
  return longest;
}

// Silence and settle-down: the duration given to the last target struck;
// false when no one was struck.
bool RingSilenceLike(TBaseObject* caster, const std::vector<TBaseObject*>& pool, const std::vector<std::int32_t>& picks,
                     bool boDelayMagic, std::int32_t nEffect, std::int64_t& kept) {
  if (DayNow() < caster->m_NextTime[static_cast<std::size_t>(nEffect)]) return false;
  const MyAbil& a = caster->Abil();
  const bool silence = nEffect == kEffSilence;
  const std::int32_t rate = silence ? a.m_nSileRate : a.m_nSettleRate;
  const std::int32_t last = silence ? a.m_nSileLast : a.m_nSettleLast;
  // The change-mode entry is a second chance, rolled only when the ring's own rate missed and only
  // while its nTime is above 0; it brings its own duration, nParam.
  const TChangeMode& mode = caster->m_wStatusArrValue3[silence ? kSilenceChangeMode : kSettleChangeMode];
  const std::int32_t status = silence ? BUFF_SILENCE : BUFF_STETTLEDOWN;
  bool struck = false;
  ForEachPick(pool, picks, nEffect, [&](TBaseObject* o) {
    std::int64_t dur;
    if (GameRandom(kRingEffectRate) <= rate)
      dur = last;
    else if (mode.nTime > 0 && GameRandom(mode.nRate) == 0)
      dur = mode.nParam;
    else
      return;
    if (dur <= 0) return;
    if (boDelayMagic) {
      ++o->m_SPEffectValues[static_cast<std::size_t>(nEffect)];
    } else {
      const MyAbil& t = o->Abil();
      // Resistance shortens the effect instead of blocking it: 10 seconds with a ratio of 30
      // become 10 * 70 / 100 = 7. The floor of 0 keeps a ratio above 100 from giving a negative
      // duration.
      if (GameRandom(kRingEffectRate) <= t.nResistenceRate[nEffect])
        dur = std::max<std::int64_t>(0, RoundEx(static_cast<double>(dur) * (100 - t.nResistenceLastDecRatio[nEffect]) / 100.0));
      o->MakePoison(status, dur, 0, true, nullptr, 0);
    }
    // The caller turns this into the caster's cool-down, so an immediate cast waits by the
    // duration after resistance and a delayed one by the full duration.
    kept = dur;
    struck = true;
  });
  return struck;
}

// Poisoning in two passes (the two cool-downs); bit p set when pass p poisoned someone.
std::int32_t RingPoison(TMagicManager& mm, TBaseObject* caster, const std::vector<TBaseObject*>& pool,
                        const std::vector<std::int32_t>& picks, std::int32_t nMagicId) {
  const MyAbil& a = caster->Abil();
  std::int32_t bits = 0;
  // Each pass has its own cool-down, m_NextTime[3] and m_NextTime[4]. Both share the poison bit,
  // so targets tried in pass 0 are passed over in pass 1, which gets its turn while pass 0 is
  // still cooling down.
  for (std::int32_t p = 0; p < 2; ++p) {
    if (std::max(a.m_nPoisoningSec, a.m_nPoisoningSec2) <= 0 || DayNow() < caster->m_NextTime[3 + p]) continue;
    ForEachPick(pool, picks, kEffPoison, [&](TBaseObject* o) {
      if (mm.MakePosionVal(caster, o, 0, nMagicId) != -1) bits |= 1 << p;
    });
  }
  return bits;
}

}  // namespace

// An id of -1 asks about all effects, another id about that entry alone. An entry of 1 or more is
// enough by itself, 0 leaves it to the caster's m_aSpMaxCount, and a negative one rules the effect
// out. Cool-downs and settings are not looked at, so true does not promise that SPRingMagic will
// strike.
bool TMagicManager::CanDoSpEffect(TBaseObject* Caster, const TUserMagic* UserMagic, std::int32_t id) {
  if (!combat::Live(Caster) || UserMagic == nullptr) return false;
  const TMagic* m = UserMagic->MagicInfo.get();
  if (m == nullptr || m->aSpEffectCount.empty()) return false;
  const auto& e = m->aSpEffectCount;
  const MyAbil& a = Caster->Abil();
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (id != -1 && static_cast<std::int64_t>(i) != id) continue;
    if (e[i] >= 1 || (e[i] == 0 && i < kRingMaxCounts && a.m_aSpMaxCount[i] >= 1)) return true;
  }
  return false;
}

void TMagicManager::SPRingMagic(TBaseObject* PlayObject, const std::vector<TBaseObject*>& PoolList,
                                const TUserMagic* UserMagic, bool boDelayMagic) {
  if (PoolList.empty() || !combat::Live(PlayObject) || UserMagic == nullptr) return;
  const TMagic* m = UserMagic->MagicInfo.get();
  if (m == nullptr) return;
  try {
    const auto& e = m->aSpEffectCount;
    const MyAbil& a = PlayObject->Abil();
    const TGameConfig* cfg = g_DataConfig.Get();
    // Capped before the cast, so the size stays a positive 32-bit number.
    const auto poolSize = static_cast<std::int32_t>(std::min<std::size_t>(PoolList.size(), 0x7FFFFFFF));
    std::vector<std::int32_t> picks;
    std::int32_t count = 0;
    // Drawn again before each effect, so one creature can be struck by several effects of the same
    // cast.
    auto pick = [&] { RandRangeShuffle(count, poolSize, picks); };
    // Paralysis alone also depends on a setting, boParalysisForMagic, and is left out when no
    // configuration is loaded.
    if (!e.empty() && cfg && cfg->boParalysisForMagic && e[0] >= 0) {
      if (e[0] != 0)
        count = e[0];
      else if (PlayObject->m_boParalysis || a.m_btParalysis)
        count = a.m_aSpMaxCount[0];
      if (count > 0) {
        pick();
        // The wait starts only when someone was struck, so a cast whose rolls all fail leaves the
        // effect ready for the next one.
        if (const std::int64_t d = RingParalysis(PlayObject, PoolList, picks, boDelayMagic); d > 0)
          PlayObject->m_NextTime[kEffParalysis] = DaysLater(d);
      }
    }
    for (const std::int32_t k : {kEffSilence, kEffSettle}) {
      const auto ku = static_cast<std::size_t>(k);
      if (e.size() <= ku || e[ku] < 0) continue;
      if (e[ku] != 0)
        count = e[ku];
      else if (k == kEffSilence ? a.m_btSilence : a.m_btSettleDown)
        count = a.m_aSpMaxCount[ku];
      if (count <= 0) continue;
      pick();
      std::int64_t kept = 0;
      if (RingSilenceLike(PlayObject, PoolList, picks, boDelayMagic, k, kept))
        PlayObject->m_NextTime[ku] = DaysLater(kept);
    }
    if (e.size() > 3 && e[3] >= 0) {
      count = e[3] != 0 ? e[3] : a.m_aSpMaxCount[3];
      if (count > 0) {
        pick();
        const std::int32_t bits = RingPoison(*this, PlayObject, PoolList, picks, UserMagic->wMagIdx);
        // Both passes wait by the longer duration: with 6 and 9 seconds, whichever pass struck is
        // held for 9.
        const std::int64_t secs = std::max(a.m_nPoisoningSec, a.m_nPoisoningSec2);
        if (bits & 1) PlayObject->m_NextTime[3] = DaysLater(secs);
        if (bits & 2) PlayObject->m_NextTime[4] = DaysLater(secs);
      }
    }
  } catch (const std::exception& ex) {
    // Effects finished before the exception keep their marks and cool-downs; the ones after it are
    // not tried in this cast.
    OutErrorLog("[Exception] SPRingMagic Error ", ex);
  }
}

}  // namespace quarn
