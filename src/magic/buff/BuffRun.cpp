// The buff step (expiry, periodic HP and MP, script labels), the buffs'
// attributes in the carrier's ability recalculation and follow-up buffs.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "config/DmgNumConfig.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Formula.h"
#include "magic/buff/Buff.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/BaseObjectOwned.h"

namespace quarn {

namespace {

// Advances a carrier's buffs and feeds them into its stats. Run walks the buff table under m_Lock,
// lets StepHpMp apply the periodic HP and MP, removes what has ended and calls script labels;
// NextDue then says when a carrier without a player core needs its next walk. Labels can change
// the table in mid-walk, so m_nVersion and lookups by id guard the indexes and pointers in use.
// RecalBuffAbil refills the trigger lists that ActiveNextBuff reads to start follow-up buffs.
constexpr std::size_t kNoBuffIndex = static_cast<std::size_t>(-1);

// Percentage attributes: only in pass 1; pass 2 takes every other id.
bool CheckSPbuffAbil(std::int32_t nPass, std::int32_t id) {
  static constexpr std::int32_t kPercent[] = {30, 31, 35, 36, 37, 60, 73, 89};
  const bool percent = std::find(std::begin(kPercent), std::end(kPercent), id) != std::end(kPercent);
  if (nPass == 1) return percent;
  if (nPass == 2) return !percent;
  // Id 30 is taken in pass 1 and refused in pass 2, id 5 the other way round; any other pass
  // number takes both.
  return true;
}

std::size_t IndexOfBuff(const std::vector<std::unique_ptr<TBuffState>>& list, std::int32_t id) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]->Id() == id) return i;
  return kNoBuffIndex;
}

}  // namespace

// Returns whether a label was called, which warns Run that the table may have changed. It only
// ever raises del; the removal itself is left to Run.
bool TBuff::StepHpMp(TBuffState& s, const TBuffInfo& d, Tick tick, bool& del) {
  MyAbil& ab = m_ObjBase->Abil();
  const auto now = static_cast<std::int64_t>(tick);
  bool called = false;
  const std::int64_t hpValue = static_cast<std::int32_t>(d.baHPAuto.iValue);
  // The stack multiplies the HP value: -50 at stack 3 gives -150, and a stack of 0 counts as 1.
  // The MP part below ignores the stack.
  const std::int64_t v = hpValue * std::max<std::int64_t>(1, s.iOverLap);
  if (v != 0) {
    if (now - s.iHPRunTick >= static_cast<std::int64_t>(d.baHPAuto.iInterval)) {
      // The interval restarts at this step's tick, so a late step gives one dose and does not
      // catch up on the missed ones.
      s.iHPRunTick = now;
      const std::int64_t hp = ab.GetHP();
      // Type 1 takes ten-thousandths of the current HP, type 2 of the maximum, any other type the
      // plain value. With type 2, a maximum of 20000 and v = -150, the change is -300.
      std::int64_t c = v;
      if (d.baHPAuto.iType == 1)
        c = static_cast<std::int64_t>(std::trunc(static_cast<double>(hp) / 10000.0 * static_cast<double>(v)));
      else if (d.baHPAuto.iType == 2)
        c = static_cast<std::int64_t>(std::trunc(static_cast<double>(ab.GetMaxHP()) / 10000.0 * static_cast<double>(v)));
      TBaseObject* owner = s.Owner();
      const std::string ownerId = owner ? owner->m_sUserID : std::string();
      // Taken before the label runs, so that the check after the HP change can tell whether the
      // table was altered meanwhile.
      const std::uint64_t version = m_nVersion;
      if (IPlayerCore* p = m_ObjBase->PlayerCore()) {
        called = true;
        c = p->FuncNpcCallResult("@bufftriggerhpchange",
                                 {std::to_string(d.iBuffId), std::to_string(d.iGroup), std::to_string(c), ownerId}, c);
      } else if (TNonePlayerLabelCall call = BuffNonePlayerCall()) {
        called = true;
        c = call("@bufftriggerhpchange",
                 {std::to_string(d.iBuffId), std::to_string(d.iGroup), std::to_string(c), ownerId, m_ObjBase->m_sUserID},
                 c);
      } else {
        static std::once_flag said;
        std::call_once(said, [] { NotPresent("player core", "g_NonePlayObject @bufftriggerhpchange"); });
      }
      // HP is read again instead of using hp, because the label may have changed it.
      ab.SetHp(ab.GetHP() + c);
      const std::uint8_t kind = c < 1 ? static_cast<std::uint8_t>(CalCulateDmgNum(-c, CurrentDmgNumConfig())) : 4;
      m_ObjBase->HealthSpellChanged(kind, c, 1);
      // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined
      // when its bounds are reversed.
      ab.SetHp(std::clamp<std::int64_t>(ab.GetHP(), 0, std::max<std::int64_t>(0, ab.GetMaxHP())));
      // the label may have ended this buff: leave the rest to the next step
      if (version != m_nVersion && !Holds(&s)) return true;
      // Asked for again after the label. An owner that is gone or a ghost is forgotten; otherwise
      // a buff whose configured value is negative credits its owner as the last hitter, whatever
      // amount the label returned.
      owner = s.Owner();
      if (owner == nullptr || owner->m_boGhost)
        s.objOwner.Clear();
      else if (v < 0)
        m_ObjBase->SetLastHiter(owner);
    }
    // Tested at each step, not just when a dose falls due, so full HP reached by other means also
    // closes the buff.
    if (d.baHPAuto.bAutoClose && (ab.GetHP() < 1 || ab.GetHP() == ab.GetMaxHP())) del = true;
  }
  // No label is asked about MP. Percentages are rounded to nearest here while HP truncates: 5000
  // MP at 27 gives 13.5 and so 14, where HP would give 13.
  const std::int64_t mv = static_cast<std::int32_t>(d.baMPAuto.iValue);
  if (mv != 0) {
    if (now - s.iMPRunTick >= static_cast<std::int64_t>(d.baMPAuto.iInterval)) {
      s.iMPRunTick = now;
      const std::int64_t mp = ab.GetMP();
      std::int64_t n = mp + mv;
      if (d.baMPAuto.iType == 1)
        n = mp + static_cast<std::int64_t>(std::nearbyint(static_cast<double>(mp) / 10000.0 * static_cast<double>(mv)));
      else if (d.baMPAuto.iType == 2)
        n = mp + static_cast<std::int64_t>(
                     std::nearbyint(static_cast<double>(ab.GetMaxMP()) / 10000.0 * static_cast<double>(mv)));
      ab.SetMp(std::clamp<std::int64_t>(n, 0, std::max<std::int64_t>(0, ab.GetMaxMP())));
    }
    if (d.baMPAuto.bAutoClose && (ab.GetMP() == 0 || ab.GetMP() == ab.GetMaxMP())) del = true;
  }
  return called;
}

// Gives the earliest tick at which a buff may need work. With nothing scheduled the result stays
// at the largest Tick, which Run's time test does not reach.
Tick TBuff::NextDue(Tick tick, double now, bool alive) const {
  Tick due = ~Tick{0};
  for (const auto& sp : m_CustBuffs) {
    const TBuffState& s = *sp;
    const TBuffInfo& d = *s.biBuffInfo;
    if (s.tOverTime != 0) {
      // tOverTime counts in days, so half a day left becomes 43200000 ms. Rounding up avoids
      // waking before the end, and the cap of 1e12 keeps the cast to Tick in range.
      const double ms = std::ceil((s.tOverTime - now) * 86400000.0);
      due = std::min<Tick>(due, ms <= 0 ? tick : tick + static_cast<Tick>(std::min(ms, 1e12)));
    }
    if (s.tRunTime != 0) due = std::min<Tick>(due, s.tStartTime + s.tRunTime + 1);
    for (const TBuffAuto* a : {&d.baHPAuto, &d.baMPAuto}) {
      if (static_cast<std::int32_t>(a->iValue) == 0) continue;
      // an automatic close and a carrier that may come back to life are
      // looked at every step
      if (a->bAutoClose || !alive) return tick;
      // A negative sum would turn into a huge unsigned tick and postpone the step indefinitely,
      // hence the floor of 0.
      const std::int64_t last = a == &d.baHPAuto ? s.iHPRunTick : s.iMPRunTick;
      due = std::min<Tick>(due, static_cast<Tick>(std::max<std::int64_t>(0, last + a->iInterval)));
    }
  }
  return due;
}

// In this state Run has nothing left to do for a player but the time stamp, which StampPlayerStep
// can write by itself.
bool TBuff::PlayerStepIdle() const {
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  return m_CustBuffs.empty() && !m_bRecalGetBuff && !m_bSaveBuff;
}

// LoadBuff reads this stamp as the last moment the player was present, and uses it to hold back
// the time of buffs with save type 2.
void TBuff::StampPlayerStep() {
  IPlayerCore* player = m_ObjBase->PlayerCore();
  if (player && m_ObjBase->CheckPlayer()) player->ChangeSysVar(kBuffStepSysVal, GetUnixTime());
}

void TBuff::Run() {
  IPlayerCore* player = m_ObjBase->PlayerCore();
  // Only carriers without a player core may skip the step; a player goes on so that the time stamp
  // and a pending save are dealt with.
  if (!player && !m_bRecalGetBuff && (m_CustBuffs.empty() || GetTickCount64() < m_nNextDue)) return;
  const Tick tick = GetTickCount64();
  MyAbil& ab = m_ObjBase->Abil();
  const std::int64_t hp0 = ab.GetHP(), mp0 = ab.GetMP();
  bool recalc = false;
  {
    std::lock_guard<std::recursive_mutex> lk(m_Lock);
    if (!m_CustBuffs.empty()) {
      const double now = BuffNow();
      // Labels may add and remove buffs: walk a snapshot of the ids and,
      // once the table changed under the walk, look each buff up again.
      thread_local std::vector<std::int32_t> ids;
      // The vector is shared by the whole thread. Should a label lead to another Run on this
      // thread, that call appends behind base and shrinks back, leaving this walk's ids untouched.
      const std::size_t base = ids.size();
      for (const auto& s : m_CustBuffs) ids.push_back(s->iBuffId);
      std::uint64_t seen = m_nVersion;
      const bool alive = !m_ObjBase->m_boDeath && hp0 > 0;
      // Going from last to first keeps the lower positions valid when the current buff is removed.
      for (std::size_t k = ids.size(); k-- > base;) {
        const std::int32_t id = ids[k];
        // While the version is unchanged, the place in the snapshot is also the place in the
        // table.
        std::size_t i = k - base;
        if (m_nVersion != seen) {
          i = IndexOfBuff(m_CustBuffs, id);
          if (i == kNoBuffIndex) continue;
        }
        TBuffState* s = m_CustBuffs[i].get();
        bool del = false;
        if (alive) {
          std::shared_ptr<const TBuffInfo> pin;  // only where a label may run
          if (player || BuffNonePlayerCall()) pin = s->biBuffInfo.Pin();
          const TBuffInfo& cur = pin ? *pin : *s->biBuffInfo;
          if (StepHpMp(*s, cur, tick, del) && m_nVersion != seen) {
            i = IndexOfBuff(m_CustBuffs, id);
            // The same id may now belong to a new state object, so the pointer is compared as
            // well; s must not be dereferenced until it matches.
            if (i == kNoBuffIndex || m_CustBuffs[i].get() != s) continue;
          }
        }
        const TBuffInfo& d = *s->biBuffInfo;
        if (s->TimeOver(now) || del || s->RunTimeOver(tick)) {
          recalc = true;
          const std::uint64_t before = m_nVersion;
          RemoveAt(i);
          // With seen and before at 7, a removal that ends at 8 is the walk's own and the
          // positions still hold. If it ends at 9, something else changed too, seen stays 7 and
          // the remaining buffs are looked up by id.
          if (m_nVersion == before + 1 && seen == before) seen = m_nVersion;  // only this removal
        } else if (player && !d.sScriptName.empty() &&
                   static_cast<std::int64_t>(tick) - s->iRunTick >= d.iScriptTick) {
          s->iRunTick = static_cast<std::int64_t>(tick);
          // A copy, because the script may remove the buff and with it the string.
          const std::string label = d.sScriptName;
          player->FuncNpcCallArgs(label, {std::to_string(d.iBuffId), std::to_string(d.iGroup)});
        }
      }
      ids.resize(base);
      if (!player) m_nNextDue = NextDue(tick, now, !m_ObjBase->m_boDeath && ab.GetHP() > 0);
    }
  }
  if (player && m_ObjBase->CheckPlayer()) {
    if (m_bSaveBuff) {
      // Cleared before the call, so a request raised while Save runs is kept for the next step;
      // the flag for GetBuff below is handled alike.
      m_bSaveBuff = false;
      Save();
    }
    StampPlayerStep();
  }
  // One recalculation covers all removals of the walk and runs after the lock taken here is
  // released.
  if (recalc) InnerRecalcAbilitys(nullptr);
  if (m_bRecalGetBuff) {
    m_bRecalGetBuff = false;
    GetBuff(0);
  }
  if (ab.GetHP() != hp0 || ab.GetMP() != mp0) m_ObjBase->m_UpdateHPMP = true;
}

void TBuff::RecalBuffAbil(std::int32_t nPass) {
  if (!CarrierValid() || m_ObjBase->m_boGhost) return;
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  // These lists and masks are rebuilt from empty on each call, so repeated passes do not double
  // their entries.
  m_arrAttackTrigger.clear();
  m_arrUnAttackTrigger.clear();
  m_nDisAction = 0;
  m_sNoItems.clear();
  m_sNoSkills.clear();
  MyAbil& ab = m_ObjBase->Abil();
  if (const auto& cm = m_ObjBase->Owned().m_CMBuff) {
    for (const TCustomMagicBuff& b : *cm)
      if (CheckSPbuffAbil(nPass, b.nAttrIdx)) ab.AddAbilFromID(b.nAttrIdx, b.nAttrValue, false, ab.m_WAbil, false);
  }
  for (std::size_t i = m_CustBuffs.size(); i-- > 0;) {
    const TBuffState& s = *m_CustBuffs[i];
    const TBuffInfo& d = *s.biBuffInfo;
    // Only overlap type 1 scales attributes: a value of 10 at stack 3 adds 30, with other types
    // 10.
    const std::int64_t m = d.iOverLapAttType == 1 ? std::max<std::int64_t>(1, s.iOverLap) : 1;
    // The two bits are independent: an iAct of 3 enters the buff in both trigger lists.
    if (d.ebNextBuff.iAct & 1) m_arrAttackTrigger.push_back(d.iBuffId);
    if (d.ebNextBuff.iAct & 2) m_arrUnAttackTrigger.push_back(d.iBuffId);
    if (!d.sNoItem.empty()) m_sNoItems += "#" + d.sNoItem;
    if (!d.sNoSkill.empty()) m_sNoSkills += "#" + d.sNoSkill;
    m_nDisAction |= d.nDisAction;
    // A state's own attribute list replaces the one in the buff's definition, even when it is
    // empty.
    if (s.hasAbil) {
      for (const TAddExInfo& p : s.arrAbil)
        ab.AddAbilFromID(static_cast<std::int32_t>(p.nParam1), p.nParam2 * m, false, ab.m_WAbil, false);
    } else {
      for (const TAddAbilInfo& p : d.AttList) ab.AddAbilFromID(p.btID, p.nValue * m, false, ab.m_WAbil, false);
    }
  }
}

void TBuff::ActiveNextBuff(std::uint8_t kind, TBaseObject* other) {
  // Works on a copy, so that a refill of the trigger lists while buffs are being added cannot
  // upset the loop.
  std::vector<std::int32_t> list;
  if (kind == Attact)
    list = m_arrAttackTrigger;
  else if (kind == UnAttact)
    list = m_arrUnAttackTrigger;
  else
    return;
  for (std::int32_t id : list) {
    // The lists date from the last recalculation, so a listed buff may have ended since.
    TBuffState* s = FindBuffState(id);
    if (!s) continue;
    std::shared_ptr<const TBuffInfo> keep = s->biBuffInfo.Pin();
    const TEnableBuffInfo& e = keep->ebNextBuff;
    TBaseObject* target = e.iUseObject != 0 ? other : m_ObjBase;
    if (target == nullptr || !ValidCret(target)) continue;
    // This condition looks at the other party even when the new buff goes to the carrier.
    if (e.iActObject != 0) {
      if (other == nullptr || !ValidCret(other)) continue;
      if (e.iActObject == 1 && !other->CheckPlayer()) continue;
      if (e.iActObject == 2 && !other->CheckMon()) continue;
    }
    // A rate of 0 always passes. With 2500, a draw of 2500 passes and 2501 does not.
    if (e.iRate != 0 && e.iRate < GameRandom(10000)) continue;
    if (e.iEnableBuff.empty()) continue;
    auto* table = dynamic_cast<TBuff*>(target->Buff());
    if (!table) continue;
    if (e.iNextbuffAct == 1) {
      // An entry below 1 can be drawn and then adds nothing, so a list of 5 and 0 starts buff 5
      // about half the time.
      const std::int32_t pick = e.iEnableBuff[static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(e.iEnableBuff.size())))];
      if (pick >= 1) table->AddBuff1(pick, 0, 1, m_ObjBase, nullptr, nullptr);
    } else {
      for (std::int32_t b : e.iEnableBuff)
        if (b > 0) table->AddBuff1(b, 0, 1, m_ObjBase, nullptr, nullptr);
    }
  }
}

}  // namespace quarn
