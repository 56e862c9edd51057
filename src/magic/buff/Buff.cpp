// The buff table: adding under the group, priority and stacking rules,
// removing, the built-in status notices and the change report.
#include "magic/buff/Buff.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

constexpr std::int32_t kFirstTableBuffId = 10000;  // ids up to 9999 are built-in notices
constexpr std::int32_t kStatusValueFirst = 2051;   // item status values 2051..2070
constexpr std::int32_t kStatusValueLast = 2070;
constexpr std::uint16_t kDisNewBuff = 128;         // m_nDisAction: no new table buff
constexpr std::int32_t kBubbleSkill = 31;          // the shield skill's scripted effect
constexpr std::int32_t kYYRingSkill = 122;         // setting (122, 9, 5): buff after the ring

std::atomic<TNonePlayerLabelCall> g_BuffNonePlayerCall{nullptr};

bool Contains(const std::vector<std::int32_t>& v, std::int32_t x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// Both ends count: 2051 and 2070 are status values, 2071 is not.
bool IsStatusValueId(std::int32_t id) { return id >= kStatusValueFirst && id <= kStatusValueLast; }

}  // namespace

void SetBuffNonePlayerCall(TNonePlayerLabelCall fn) { g_BuffNonePlayerCall.store(fn); }
TNonePlayerLabelCall BuffNonePlayerCall() { return g_BuffNonePlayerCall.load(); }

// The result counts in days, so milliseconds enter as a fraction of 86400000. The cached day value
// is renewed when the second changes: at 1500 ms the second is 1 and the remaining 500 ms are
// added on top.
double BuffNow() {
  thread_local std::int64_t lastSec = -1;
  thread_local double lastDay = 0;
  const std::int64_t ms = GetUnixTimeMs();
  // Rounds down for times before 1970 too, so the remainder stays within 0..999: -1500 ms gives
  // second -2 and a remainder of 500.
  const std::int64_t sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  if (sec != lastSec) {
    lastSec = sec;
    lastDay = UnixToLocalDateTime(sec);
  }
  return lastDay + static_cast<double>(ms - sec * 1000) / 86400000.0;
}

// ---- TBuffState ---------------------------------------------------------------------

std::int64_t TBuffState::GetRemainingTime(std::uint64_t now) const {
  if (tRunTime == 0) return 0;
  // Started at tick 1000 with 5500 ms to run, the end is 6500; at tick 3000 the 3500 ms left give
  // 3 whole seconds. The comparison comes before the subtraction because unsigned values would
  // wrap once the end is past.
  const std::uint64_t end = tStartTime + tRunTime;
  return end > now ? static_cast<std::int64_t>((end - now) / 1000) : 0;
}

TBaseObject* TBuffState::Owner() const { return objOwner.IsZero() ? nullptr : CretFromIdent(objOwner); }

// Keeps the owner's identity instead of its pointer, so a state can outlast its owner without
// holding a dangling address. An owner that is no longer valid is stored as none.
void TBuffState::SetOwner(TBaseObject* owner) {
  if (owner == nullptr || !ValidCret(owner)) {
    objOwner.Clear();
    return;
  }
  const TObjNodeInfor* id = BaseObjectStruP(owner);
  if (id)
    objOwner = *id;
  else
    objOwner.Clear();
}

// ---- TBuff ----------------------------------------------------------------------------

std::unique_ptr<ICreatureBuff> MakeBuffTable(TBaseObject* owner) { return std::make_unique<TBuff>(owner); }

TBuff::~TBuff() = default;  // states go at once with the table

bool TBuff::CarrierValid() const { return m_ObjBase != nullptr && ValidCret(m_ObjBase); }

bool TBuff::IsPlayerCarrier() const { return m_ObjBase != nullptr && m_ObjBase->PlayerCore() != nullptr; }

// Narrower than IsPlayerCarrier: a carrier can have a player core, and so receive labels, without
// passing CheckPlayer.
bool TBuff::IsSavingCarrier() const { return IsPlayerCarrier() && m_ObjBase->CheckPlayer(); }

std::size_t TBuff::Count() const {
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  return m_CustBuffs.size();
}

// Compares addresses and never reads through st, so it can be asked about a state that has already
// left the table.
bool TBuff::Holds(const TBuffState* st) const {
  for (const auto& s : m_CustBuffs)
    if (s.get() == st) return true;
  return false;
}

// The lock ends with the call while the pointer lives on. A state removed meanwhile stays readable
// for kBuffDisposeSeconds, so callers should look it up again and not store it.
TBuffState* TBuff::FindBuffState(std::int32_t id) const {
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  for (const auto& s : m_CustBuffs)
    if (s->Id() == id) return s.get();
  return nullptr;
}

void TBuff::DisposeBuff(std::unique_ptr<TBuffState> state) {
  AddDelayFreeObject(std::move(state), kBuffDisposeSeconds);
}

// The state leaves the table before the change is reported, so a script run by the report no
// longer finds it, while the local pointer keeps it alive for the call. Later indexes move down by
// one and the script may change more, so callers must not go on using their index.
void TBuff::RemoveAt(std::size_t i) {
  std::unique_ptr<TBuffState> s = std::move(m_CustBuffs[i]);
  m_CustBuffs.erase(m_CustBuffs.begin() + static_cast<std::ptrdiff_t>(i));
  ++m_nVersion;
  BuffChange(s.get(), botDelete);
  DisposeBuff(std::move(s));
}

// Reads the carrier without a null check, so callers test it first. Removing buff 10005 of group 3
// passes "10005", "3" and "4".
void TBuff::CallBuffChangeLabel(std::int32_t id, std::int32_t group, std::int32_t op) {
  if (IPlayerCore* p = m_ObjBase->PlayerCore())
    p->FuncNpcCallArgs("@BuffChange", {std::to_string(id), std::to_string(group), std::to_string(op)});
}

std::int64_t TBuff::MagicEffectParam2(std::int32_t skill) const {
  if (!(m_ObjBase->CheckPlayer() || m_ObjBase->CheckHero())) return 0;
  IPlayerCore* p = m_ObjBase->PlayerCore();
  if (!p) return 0;
  const TParamInfo* e = p->MagicArrEffect(skill);
  return e ? e->nParam2 : 0;
}

void TBuff::SendAdd(const TBuffState& s) {
  const std::int32_t id = s.Id();
  // Status value ids send their value in the place where other buffs send the stack count. Run
  // time goes out in whole seconds, so 5500 ms is sent as 5.
  const std::int64_t second = IsStatusValueId(id) ? s.OtherParam.nParam1 : s.iOverLap;
  m_ObjBase->Msg().SendRefMsg(RM_ADDBUFF, id, static_cast<std::int64_t>(s.tRunTime / 1000), second, 0,
                              EncodeString(m_ObjBase->m_sUserID));
}

// Marks the step, the client list and the save text as out of date before any script runs. A state
// without a definition is skipped entirely, marks included.
void TBuff::BuffChange(TBuffState* state, TBuffOperationType op) {
  if (!state || !state->biBuffInfo) return;
  m_nNextDue = 0;
  m_bRecalGetBuff = true;
  m_bSaveBuff = true;
  const TBuffInfo& d = *state->biBuffInfo;
  // bListenTrigger is a bit mask of operations: 5 listens to adding (1) and removing (4), and an
  // update (2) gives 5 & 2 = 0 and no label.
  if (IsPlayerCarrier() && (d.bListenTrigger & op) == op) CallBuffChangeLabel(d.iBuffId, d.iGroup, op);
  if (!d.bSendToClient) return;
  if (op == botDelete)
    m_ObjBase->Msg().SendRefMsg(RM_DELBUFF, d.iBuffId, 0, 0, 0, EncodeString(m_ObjBase->m_sUserID));
  else
    SendAdd(*state);
}

void TBuff::InnerRecalcAbilitys(TBuffState* state) {
  if (!CarrierValid()) return;
  if (state) {
    const std::int32_t id = state->Id();
    // Id 2053 writes slot 2. The slot gets the end tick, start plus run time, and not a duration.
    if (IsStatusValueId(id) && state->OtherParam.nParam1 > 0) {
      m_ObjBase->m_wStatusArrValue[id - kStatusValueFirst] = state->OtherParam.nParam1;
      m_ObjBase->m_dwStatusArrTimeOutTick[id - kStatusValueFirst] =
          static_cast<std::int64_t>(state->tStartTime + state->tRunTime);
    }
  }
  // A carrier with a player core goes through SetRecal; the others recalculate here, before the
  // call returns.
  if (IPlayerCore* p = m_ObjBase->PlayerCore())
    p->SetRecal();
  else
    m_ObjBase->RecalcAbilitys(true);
}

// Turns an id and a duration into an end time and a run time for DoAddBuff. Returns nullptr for an
// unknown id, while the carrier's flag bars new table buffs, or when the group rules drop the
// buff.
TBuffState* TBuff::AddBuff1(std::int32_t id, std::uint32_t duration, std::uint16_t stack, TBaseObject* owner,
                            const std::vector<TAddExInfo>* pairs, const TOtherParam* params) {
  std::shared_ptr<const TBuffInfo> info = FindBuffInfo(id);
  if (!info) return nullptr;
  if ((m_nDisAction & kDisNewBuff) != 0) return nullptr;
  std::int64_t runTime = 0;
  const double end = info->ttBuffTimeType.GetOverTime(BuffNow(), runTime, duration);
  // A negative run time becomes 0 before the cast, as it would otherwise turn into a huge unsigned
  // number.
  return DoAddBuff(info, end, stack, owner, pairs, static_cast<std::uint64_t>(std::max<std::int64_t>(0, runTime)),
                   params);
}

// Works in a fixed order: judge the group rules, take out the losers, then merge into a state with
// the same id or insert a new one. Abilities are recalculated once at the end, or before an early
// return if something was removed. Returns nullptr when the new buff isn't taken.
TBuffState* TBuff::DoAddBuff(const std::shared_ptr<const TBuffInfo>& info, double endTime, std::uint16_t stack,
                             TBaseObject* owner, const std::vector<TAddExInfo>* pairs, std::uint64_t runTime,
                             const TOtherParam* params) {
  if (!CarrierValid() || !info) return nullptr;
  const TBuffInfo& n = *info;
  std::uint16_t count = stack < 2 ? 1 : stack;
  const Tick tick = GetTickCount64();

  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  // The group rules against every running buff.
  bool drop = false;
  // Losers are collected first and removed afterwards, because a removal shifts indexes and can
  // run scripts in the middle of the scan.
  std::vector<const TBuffState*> goes;
  for (std::size_t i = m_CustBuffs.size(); i-- > 0;) {
    const TBuffInfo& d = *m_CustBuffs[i]->biBuffInfo;
    const bool atLeast = n.iPriority >= d.iPriority;
    bool go = false;
    if (atLeast && Contains(n.aReplaceGroup, d.iGroup)) go = true;
    // Offsetting takes both sides: the running buff goes and the new one is dropped. The ignore
    // rule below drops the new one and leaves the running one.
    if (atLeast && Contains(n.aOffsetGroup, d.iGroup)) {
      go = true;
      drop = true;
    }
    if (atLeast && Contains(n.aIgnoreGroup, d.iGroup)) drop = true;
    // Within one group the higher priority wins: 5 removes a running 3, and 2 against 3 is
    // dropped. Equal priorities leave both, and group 0 means no group.
    if (n.iGroup != 0 && n.iGroup == d.iGroup) {
      if (n.iPriority > d.iPriority)
        go = true;
      else if (n.iPriority < d.iPriority)
        drop = true;
    }
    if (go) goes.push_back(m_CustBuffs[i].get());
  }
  bool recalc = false;
  // each removal reports to scripts, which may change the table: look the
  // state up again before taking it out
  for (const TBuffState* g : goes) {
    for (std::size_t i = m_CustBuffs.size(); i-- > 0;) {
      // g is only compared, not read. If a script already removed it, nothing matches and the loop
      // moves on; delayed release keeps its address from being reused meanwhile.
      if (m_CustBuffs[i].get() != g) continue;
      RemoveAt(i);
      recalc = true;
      break;
    }
  }
  // Removals already made stand even when the new buff is dropped, so the carrier still has to be
  // recalculated.
  if (drop) {
    if (recalc) InnerRecalcAbilitys(nullptr);
    return nullptr;
  }

  // Searched after the removals, since these and their scripts may have taken out or added a state
  // with this id.
  TBuffState* r = nullptr;
  for (auto& s : m_CustBuffs)
    if (s->Id() == n.iBuffId) r = s.get();

  if (r) {
    bool changed = false;
    if (n.iMaxOverLap > 1 && n.iOverLapAttType != 0) {
      // With a limit of 5, 3 held and 4 requested, room is 2, so the stack becomes 5 and count
      // becomes 2. A full stack leaves count at 0, which the time rule 1 below relies on.
      const int room = std::max(0, static_cast<int>(n.iMaxOverLap) - static_cast<int>(r->iOverLap));
      const int k = std::min(static_cast<int>(count), room);
      r->iOverLap = static_cast<std::uint16_t>(r->iOverLap + k);
      count = static_cast<std::uint16_t>(k);
      if (k != 0) {
        recalc = true;
        changed = true;
      }
    }
    const double now = BuffNow();
    switch (n.iOverLapTimeType) {
      case 0:
        // Rule 0 keeps the old end and takes everything else from the new request. The run time is
        // rebuilt from what is left: 90.7 seconds give 90000 ms. A buff without an end keeps the
        // run time passed in.
        endTime = r->tOverTime;
        if (endTime != 0) {
          const double sec = std::trunc((endTime - now) * 86400.0);
          runTime = sec > 0 ? static_cast<std::uint64_t>(sec) * 1000 : 0;
        }
        r->tOverTime = endTime;
        r->biBuffInfo = info;
        r->iBuffId = n.iBuffId;
        r->iOverLap = std::max(count, r->iOverLap);
        r->SetOwner(owner);
        r->hasAbil = pairs != nullptr;
        // Without pairs the old attributes are cleared, and hasAbil off brings back the
        // definition's own list.
        r->arrAbil = pairs ? *pairs : std::vector<TAddExInfo>{};
        r->tRunTime = runTime;
        r->tStartTime = tick;
        r->CopyFrom(params);
        changed = true;
        break;
      case 1:
        // Rule 1 adds the new duration to the old end: with 30 seconds left, a request for 60
        // gives 90 seconds of run time from now. A stack that was already full has count 0 and
        // gains no time.
        if (count > 0) {
          r->tStartTime = tick;
          // a buff without an end keeps having none
          if (r->tOverTime != 0) {
            r->tOverTime += std::max(0.0, endTime - now);
            const double ms = std::trunc((r->tOverTime - now) * 86400000.0);
            r->tRunTime = ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
          }
          changed = true;
        }
        break;
      case 2:
        r->tStartTime = tick;
        r->tOverTime = endTime;
        changed = true;
        break;
      case 3:
        if (endTime > r->tOverTime) {
          r->tOverTime = endTime;
          changed = true;
        }
        break;
      default:
        break;
    }
    if (changed) {
      BuffChange(r, botUpdate);
      if (params) recalc = true;
    }
  } else {
    auto s = std::make_unique<TBuffState>();
    s->tOverTime = endTime;
    s->biBuffInfo = info;
    s->iBuffId = n.iBuffId;
    // Keeps the stack between 1 and the limit: 4 requested with a limit of 3 gives 3, and a limit
    // of 0 is treated as 1.
    s->iOverLap = std::min<std::uint16_t>(count, std::max<std::uint16_t>(1, n.iMaxOverLap));
    s->SetOwner(owner);
    s->hasAbil = pairs != nullptr;
    if (pairs) s->arrAbil = *pairs;
    s->tRunTime = runTime;
    s->tStartTime = tick;
    s->CopyFrom(params);
    // The plain pointer is taken before the move empties s. It stays readable below even if a
    // label run by BuffChange removes the new state, since removed states are released with a
    // delay.
    r = s.get();
    m_CustBuffs.push_back(std::move(s));
    ++m_nVersion;
    BuffChange(r, botAdd);
    recalc = true;
  }
  if (recalc) InnerRecalcAbilitys(r);
  return r;
}

// Removes at most one state, then tells the client in every case, because built-in notices can be
// showing without a state in the table.
void TBuff::DelBuff(std::int32_t id) {
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  bool found = false;
  for (std::size_t i = m_CustBuffs.size(); i-- > 0;) {
    if (m_CustBuffs[i]->Id() != id) continue;
    RemoveAt(i);
    InnerRecalcAbilitys(nullptr);
    found = true;
    break;
  }
  if (!found) {
    if (id >= 0 && id < kStatusTimeCount) {
      // A running status timer is cut to 1, not 0, and a timer already at 0 isn't started.
      if (m_ObjBase->m_wStatusTimeArr[id] > 0) m_ObjBase->m_wStatusTimeArr[id] = 1;
      if (IsPlayerCarrier()) CallBuffChangeLabel(id, 0, botDelete);
    } else if (id == BUFF_VERTIGO || id == BUFF_YYRING || id == BUFF_TRANSPARENT || id == BUFF_FLOWERTRANJADE) {
      if (IsPlayerCarrier()) CallBuffChangeLabel(id, 0, botDelete);
      if (id == BUFF_YYRING) {
        // Ending the ring can start the buff named by the skill setting; a negative setting means
        // none.
        const std::int32_t b = SkillCfg(kYYRingSkill, 9, 5);
        if (b >= 0) AddBuff1(b, 0, 1, nullptr, nullptr, nullptr);
      }
    }
  }
  const std::int64_t v = id == STATE_BUBBLEDEFENCEUP ? MagicEffectParam2(kBubbleSkill) : 0;
  m_ObjBase->Msg().SendRefMsg(RM_DELBUFF, id, 0, 0, v, EncodeString(m_ObjBase->m_sUserID));
  GetBuff(0);
}

// Returns false after a removal and true when no state had the id. With notify off, the message
// and list rebuild here are skipped, but RemoveAt still reports through BuffChange.
bool TBuff::DelBuffEx(std::int32_t id, bool notify) {
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  for (std::size_t i = m_CustBuffs.size(); i-- > 0;) {
    if (m_CustBuffs[i]->Id() != id) continue;
    RemoveAt(i);
    InnerRecalcAbilitys(nullptr);
    if (notify) {
      m_ObjBase->Msg().SendRefMsg(RM_DELBUFF, id, 0, 0, 0, EncodeString(m_ObjBase->m_sUserID));
      GetBuff(0);
    }
    return false;
  }
  return true;
}

bool TBuff::AddBuffParam(std::int32_t id, std::int64_t nSeconds, std::int32_t nOverlap, const TOtherParam& param) {
  // Clamped to the 32-bit range before narrowing: -5 becomes 0, and anything above 4294967295
  // becomes that value.
  const auto secs = static_cast<std::uint32_t>(std::clamp<std::int64_t>(nSeconds, 0, 0xFFFFFFFFLL));
  return AddBuff1(id, secs, static_cast<std::uint16_t>(nOverlap & 0xFFFF), nullptr, nullptr, &param) != nullptr;
}

// Points into the live state, so writes take effect in the table. It shares the state's lifetime
// and must not be kept.
TOtherParam* TBuff::FindOtherParam(std::int32_t id) {
  TBuffState* s = FindBuffState(id);
  return s ? &s->OtherParam : nullptr;
}

// The full run time in milliseconds, not what is left of it; 0 also stands for a missing buff.
std::int64_t TBuff::BuffRunTime(std::int32_t id) const {
  const TBuffState* s = FindBuffState(id);
  return s ? static_cast<std::int64_t>(s->tRunTime) : 0;
}

// False for a missing buff and for one without a run time, so false doesn't prove that the buff is
// running.
bool TBuff::BuffRunTimeOver(std::int32_t id) const {
  const TBuffState* s = FindBuffState(id);
  return s != nullptr && s->RunTimeOver(GetTickCount64());
}

std::string TBuff::BuffListText(std::int32_t kind) {
  GetBuff(kind);
  return m_sBuff;
}

void TBuff::AddBuff(std::int32_t id, std::int32_t time, const TOtherParam* params) {
  std::int64_t v = id == STATE_BUBBLEDEFENCEUP ? MagicEffectParam2(kBubbleSkill) : 0;
  // Ids from 10000 up become states in the table. Lower ids add none: they call the label, send
  // the message and rebuild the list.
  if (id >= kFirstTableBuffId) {
    AddBuff1(id, static_cast<std::uint32_t>(std::max(0, time)), 1, nullptr, nullptr, params);
    return;
  }
  if (IsPlayerCarrier()) CallBuffChangeLabel(id, 0, botAdd);
  std::int64_t t = time;
  // This id's time arrives in milliseconds and is sent in seconds. Halves go to the even neighbour
  // under the default rounding mode, so 1500 and 2500 both give 2.
  if (id == BUFF_VERTIGO) t = static_cast<std::int64_t>(std::nearbyint(time / 1000.0));
  if (id == BUFF_BODYCOLOR) v = m_ObjBase->m_FullBodyColor;
  m_ObjBase->Msg().SendRefMsg(RM_ADDBUFF, id, t, 1, v, EncodeString(m_ObjBase->m_sUserID));
  GetBuff(0);
}

// Starts a status, or lengthens one already held as a buff; a request that isn't longer changes
// nothing. False means there is no carrier, while an index out of range is logged and still
// returns true.
bool TBuff::AddBuffEx(std::int32_t s, std::int32_t t, const std::string& sFormat) {
  if (m_ObjBase == nullptr) return false;
  if (s < 0 || s >= kStatusTimeCount) {
    OutErrorLog("[Exception] TBuff.AddBuffEx status index out of range: " + std::to_string(s));
    return true;
  }
  const Tick tick = GetTickCount64();
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  if (TBuffState* st = FindBuffState(s)) {
    // run time and the request both in milliseconds
    const std::int64_t want = static_cast<std::int64_t>(t) * 1000;
    // With 5000 ms held and 8 seconds requested, the run time becomes 8000 and the status timer
    // grows by the difference, 3000. The sign test comes first because a negative request would
    // turn into a huge unsigned number.
    if (t >= 0 && static_cast<std::uint64_t>(want) > st->tRunTime) {
      const std::int64_t d = want - static_cast<std::int64_t>(st->tRunTime);
      st->tRunTime = static_cast<std::uint64_t>(want);
      Reschedule();
      auto& timer = m_ObjBase->m_wStatusTimeArr[s];
      // Added in 64 bits and capped before narrowing, so a long timer can't overflow into a
      // negative one.
      timer = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{timer} + d, STATUS_TIME_FOREVER));
      m_ObjBase->m_dwStatusArrTick[s] = static_cast<std::int64_t>(tick);
      if (IsPlayerCarrier())
        m_ObjBase->Msg().SendRefMsg(RM_ADDBUFF, s, timer / 1000, 1, 0, EncodeString(m_ObjBase->m_sUserID));
    }
    return true;
  }
  m_ObjBase->m_boParalysis = true;
  m_ObjBase->m_wStatusTimeArr[s] =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{t} * 1000, 0, STATUS_TIME_FOREVER));
  m_ObjBase->m_dwStatusArrTick[s] = static_cast<std::int64_t>(tick);
  AddBuff1(s, static_cast<std::uint32_t>(std::max(0, t)), 1, nullptr, nullptr, nullptr);
  if (IPlayerCore* p = m_ObjBase->PlayerCore(); p && !sFormat.empty()) {
    std::string text = sFormat;
    // Replaces the first "%d" with the seconds; further ones stay as text, and a format without it
    // is shown as it is.
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(t));
    p->SysMsg(text, c_Red, t_Hint);
  }
  m_ObjBase->Msg().SendRefMsg(RM_ADDBUFF, s, t, 1, 0, EncodeString(m_ObjBase->m_sUserID));
  return true;
}

bool TBuff::HasBuff(std::int32_t id) const {
  if (FindBuffState(id)) return true;
  // These ids are tracked in a separate timer array indexed from BUFF_YYRING, so the ids of this
  // range must stay in line with its slots.
  if (id >= BUFF_YYRING && id <= BUFF_FLOWERTRANJADE)
    return m_ObjBase->m_wStatusTempTimeArr[id - BUFF_YYRING].nTime > 0;
  return false;
}

// Ends a running transparency unless its definition has a nonzero save type; a missing definition
// ends it too.
void TBuff::CheckBuff() {
  std::lock_guard<std::recursive_mutex> lk(m_Lock);
  if (m_ObjBase->m_wStatusTimeArr[STATE_TRANSPARENT] <= 0) return;
  std::shared_ptr<const TBuffInfo> d = FindBuffInfo(STATE_TRANSPARENT);
  if (!d || d->ttBuffTimeType.iSaveType == 0) m_ObjBase->m_wStatusTimeArr[STATE_TRANSPARENT] = 0;
}

}  // namespace quarn
