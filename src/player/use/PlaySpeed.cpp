// Action intervals (CalcSpeed), the amulet counts, the foot effect, the
// phantom, and the looks that worn slots decide.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/body/Body.h"
#include "player/PlayObject.h"
#include "player/use/PlayUseSpeed.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

namespace {

constexpr std::int64_t kIntervalFloor = 100;

// Rounds half to even.
std::int64_t SpeedRound(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// The client's cool-down record, coded, for one pair of values. A save of
// the game speed page recalculates thousands of players on one thread with
// the same pair: the text of the last pair is kept per thread and coded
// again only when the pair differs.
const std::string& CoolDownRecordText(std::int32_t attackCD, std::int32_t magicCD) {
  struct TKeptText {
    bool set = false;
    std::int32_t attackCD = 0, magicCD = 0;
    std::string text;
  };
  thread_local TKeptText kept;
  if (!kept.set || kept.attackCD != attackCD || kept.magicCD != magicCD) {
    TSpeedTime st;
    st.AttackglobalCD = attackCD;
    st.MagicglobalCD = magicCD;
    kept.set = false;  // a coding that throws leaves no stale pair behind
    kept.text = st.asstring(true);
    kept.attackCD = attackCD;
    kept.magicCD = magicCD;
    kept.set = true;
  }
  return kept.text;
}

}  // namespace

std::int64_t SpeedInterval(std::int64_t base, std::int32_t rate, std::int32_t tag, std::int64_t previous) {
  if (tag == 0) {
    if (rate == 0) return std::max(kIntervalFloor, base);  // no script rate: the setting itself
    return std::max(kIntervalFloor, base - SpeedRound(static_cast<double>(base) * rate / 10.0));
  }
  if (rate <= 0) return previous;
  return std::max(kIntervalFloor, SpeedRound(static_cast<double>(base) / rate * 100.0));
}

TSpeedSet ComputeSpeeds(const TSpeedSettings& s, const std::array<std::int32_t, 3>& rate,
                        const std::array<std::int32_t, 3>& tag, std::int64_t hitSpeed, const TSpeedSet& prev) {
  TSpeedSet r;
  r.walk = SpeedInterval(s.walk, rate[0], tag[0], prev.walk);
  r.run = SpeedInterval(s.run, rate[0], tag[0], prev.run);
  r.hit = std::max(kIntervalFloor, SpeedInterval(s.hit, rate[1], tag[1], prev.hit) - s.hitDec * hitSpeed);
  r.spell = std::max(kIntervalFloor, SpeedInterval(s.spell, rate[2], tag[2], prev.spell) - s.spellDec * hitSpeed);
  r.attackCD = std::max<std::int64_t>(kIntervalFloor, s.attackCD - s.globalHitDec * hitSpeed);
  r.magicCD = std::max<std::int64_t>(s.magicCDLimit, s.magicCD - s.globalHitDec1 * hitSpeed);
  return r;
}

// A slowing curse keeps the intervals it replaced (the ...old fields) and
// puts them back when it ends; the run interval's saved value marks a
// slowed move, the hit interval's a slowed hit.
TSpeedSet UnslowedIntervals(const TPlayObject& p) {
  const bool move = p.m_dwRunIntervalTimeold > 0;
  TSpeedSet r;
  r.walk = move && p.m_dwWalkIntervalTimeold > 0 ? p.m_dwWalkIntervalTimeold : p.m_dwWalkIntervalTime;
  r.run = move ? p.m_dwRunIntervalTimeold : p.m_dwRunIntervalTime;
  r.hit = p.m_dwHitIntervalTimeold > 0 ? p.m_dwHitIntervalTimeold : p.m_dwHitIntervalTime;
  r.spell = p.m_dwMagicHitIntervalTime;
  return r;
}

bool PutIntervals(TPlayObject& p, const TSpeedSet& now) {
  const bool move = p.m_dwRunIntervalTimeold > 0;
  const auto put = [](std::uint32_t& current, std::uint32_t& restored, bool slowed, std::int64_t v) {
    (slowed ? restored : current) = static_cast<std::uint32_t>(v);
  };
  const std::array<std::uint32_t, 4> before{p.m_dwWalkIntervalTime, p.m_dwRunIntervalTime, p.m_dwHitIntervalTime,
                                            p.m_dwMagicHitIntervalTime};
  put(p.m_dwWalkIntervalTime, p.m_dwWalkIntervalTimeold, move && p.m_dwWalkIntervalTimeold > 0, now.walk);
  put(p.m_dwRunIntervalTime, p.m_dwRunIntervalTimeold, move, now.run);
  put(p.m_dwHitIntervalTime, p.m_dwHitIntervalTimeold, p.m_dwHitIntervalTimeold > 0, now.hit);
  p.m_dwMagicHitIntervalTime = static_cast<std::uint32_t>(now.spell);
  return before != std::array<std::uint32_t, 4>{p.m_dwWalkIntervalTime, p.m_dwRunIntervalTime,
                                                p.m_dwHitIntervalTime, p.m_dwMagicHitIntervalTime};
}

void TPlayObject::CalcSpeed(bool avForced) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  TSpeedSettings s;
  s.walk = cfg->dwWalkIntervalTime;
  s.run = cfg->dwRunIntervalTime;
  s.hit = cfg->dwHitIntervalTime;
  s.spell = cfg->dwMagicHitIntervalTime;
  s.hitDec = cfg->iSpeedDecTime;
  s.spellDec = cfg->iSpeedDecTime1;
  s.attackCD = cfg->nAttackglobalCD;
  s.magicCD = cfg->nMagicglobalCD;
  s.globalHitDec = cfg->nGlobalHitDecTime;
  s.globalHitDec1 = cfg->nGlobalHitDecTime1;
  s.magicCDLimit = cfg->nMagicCDLimit;
  std::array<std::int32_t, 3> rate{}, tag{};
  PlaySpeedRates(*this, rate, tag);
  const TSpeedSet now = ComputeSpeeds(s, rate, tag, Abil().m_nHitSpeed, UnslowedIntervals(*this));
  const bool changed = PutIntervals(*this, now);
  SetNextWalkTime(static_cast<std::int32_t>(now.walk));
  // The slowed hit time stays; its end puts back the new one.
  const std::int32_t slowedHitTime = m_nNextHitTime;
  SetNextHitTime(static_cast<std::int32_t>(now.hit));
  if (m_wStatusTimeArr[POISON_LOWATTACK] > 0) m_nNextHitTime = slowedHitTime;
  if (!changed && !avForced) return;
  if (changed)
    SendRefMsg(RM_SPEED, m_dwWalkIntervalTime, m_dwRunIntervalTime, m_dwHitIntervalTime, m_dwMagicHitIntervalTime,
               m_sUserID);
  uMsg->SendMsg(this, RM_NewSPEED, 0, 0, 0, 0,
                CoolDownRecordText(static_cast<std::int32_t>(now.attackCD), static_cast<std::int32_t>(now.magicCD)));
  ++m_boRefConfigToGate;
}

void TPlayObject::ChgAmuletCnt() {
  struct Entry {
    std::int32_t skill, setting, level;
  };
  static constexpr Entry kEntries[] = {{135, 5, 3}, {136, 5, 2}, {160, 5, 3}, {140, 6, 0}};
  TMagicAmulelList list;
  for (const Entry& e : kEntries) {
    auto o = std::make_unique<TMagicAmulelObj>();
    o->MagicID = e.skill;
    o->Cnt = CreatureWorld().SkillCfgValue(e.skill, e.setting, e.level);
    list.List.Add(std::move(o));
  }
  uMsg->SendMsg(this, RM_ChgAmuletCnt, 0, 0, 0, 0, list.asstring(true));
}

void TPlayObject::ReFreshPlayEff() {
  nlohmann::ordered_json j;
  j["FootID"] = PlayerShowEff.nFootID;
  if (PlayerShowEff.bSelf) {
    j["TotleTime"] = PlayerShowEff.nTotleTime;
    j["PerTime"] = PlayerShowEff.nPerTime;
    j["Transparent"] = PlayerShowEff.nTransparent;
    j["ColorID"] = PlayerShowEff.nColor;
  }
  j["Userid"] = m_sUserID;  // the character's id, never the account
  SendRefMsg(RM_PLAYSHOWEFF, 0, 0, 0, 0, j.dump());
}

void TPlayObject::SetShowPhantom(std::int32_t Transparent, std::int32_t PhantomTime) {
  if (PhantomTime == 0) {
    m_PhantomValue = 0;
    return;
  }
  if (m_PhantomValue != 0) return;
  m_PhantomValue = Transparent;
  const std::int64_t ms = std::max<std::int64_t>(1, static_cast<std::int64_t>(PhantomTime) * 1000);
  uMsg->SendDelayMsg(this, RM_DELAYPHANTOM, 0, 0, 0, 0, "", static_cast<std::uint32_t>(std::min<std::int64_t>(ms, UINT32_MAX)));
}

void TPlayObject::RefreshFeature(std::int32_t btWhere) {
  TBody& b = Bodyt();
  switch (btWhere) {
    case U_DRESS:
    case U_FDRESS:
      FeatureChanged(0, b.GetClodthID(), 0, false);
      FeatureChanged(FC_DRESSEFF, 0, 0, false);
      break;
    case U_WEAPON:
    case U_FWEAPON:
      FeatureChanged(1, b.GetWeaponID(), 0, false);
      FeatureChanged(FC_WEAPONEFF, 0, 0, false);
      break;
    case U_HELMET: FeatureChanged(4, b.GetCapIndex(), 0, false); break;
    case U_DOULI: FeatureChanged(13, b.GetCapIndex(), 0, false); break;
    case U_SHIELD:
    case U_FSHIELD:
      FeatureChanged(16, b.GetShieldID(), 0, false);
      FeatureChanged(FC_SHIELDEFF, 0, 0, false);
      break;
    default: break;
  }
}


}  // namespace quarn

namespace quarn {

// The speed changes scripts set, as the movement part of the player keeps
// them; one that ran out counts as none.
void PlaySpeedRates(const TPlayObject& p, std::array<std::int32_t, 3>& rate, std::array<std::int32_t, 3>& tag) {
  const Tick now = GetTickCount64();
  for (std::size_t i = 0; i < 3; ++i) {
    const bool live = p.m_SpeedRateTick[i] == 0 || now < p.m_SpeedRateTick[i];
    rate[i] = live ? p.m_SpeedRate[i] : 0;
    tag[i] = live ? p.m_SpeedRateTag[i] : 0;
  }
}

}  // namespace quarn
