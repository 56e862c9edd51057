// The resurrection ring and the protection ring (g_SpRingMagic).
#include "magic/spell/SpRingMagic.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Formula.h"
#include "foundation/records/AddAbility.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "engine/MsgManage.h"
#include "magic/spell/SpellCoolDowns.h"
#include "magic/spell/SpellPlayerSide.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

// Revives a player from the resurrection ring and lets MP pay for part of a hit under the
// protection ring. The object holds no state: last uses live in the SpellCoolDowns store under the
// player's m_sUserID, and the ring numbers come from the player's abilities. A revival checks the
// wait, restores the player, then goes through AfterUseRing to record the use, wear the ring and
// call the script, and last tells the client when the wait ends. Protection works out one hit at a
// time and touches only MP.
const TSpRingMagic g_SpRingMagic;

namespace {

// Full-rate and percent scales of the ring numbers.
constexpr std::int64_t kRingRateScale = 10000;
// Durability a revival wears off the resurrection ring.
constexpr std::int32_t kRingReliveWear = 1000;
constexpr const char* kRingReliveText = "由于复活特戒的效果，复活了";

bool RingPlayer(const TBaseObject* o) { return o != nullptr && ValidCret(o) && o->CheckPlayer(); }

// SM_SPRINGCD with one ring: its id and the Unix second its wait ends.
void SendRingCD(TBaseObject* player, std::int32_t nRingId, std::int64_t nEndUnix) {
  nlohmann::ordered_json ring;
  ring["SRId"] = nRingId;
  ring["SRCD"] = nEndUnix;
  nlohmann::ordered_json j;
  j["Rings"] = nlohmann::ordered_json::array({std::move(ring)});
  player->Msg().SendDefMessage(SM_SPRINGCD, 0, 0, 0, 0, j.dump());
}

// A share of a maximum in percent, rounded; the whole maximum from 100.
std::int64_t PercentOf(std::int64_t nMax, std::int32_t nPer) {
  // Percentages above 100 are cut to the maximum. Halves go to the even number: 30 percent of 255
  // is 76.5 and gives 76.
  if (nPer >= 100) return nMax;
  return RoundHalfEven(static_cast<double>(nMax) * nPer / 100.0);
}

}  // namespace

std::int64_t TSpRingMagic::GetCoolTime(TBaseObject* avPlayer, std::int32_t avRingID) const {
  if (avPlayer == nullptr || !SpellCoolDowns().HasEntry(avPlayer->m_sUserID)) return 0;
  const Tick now = GetTickCount64();
  // The wait is read from the abilities at each call, not stored with the use, so a changed
  // m_nResuCD also alters a wait already running. With 60 seconds and 20000 ms elapsed, 40000 ms
  // are left.
  const std::int64_t cd = static_cast<std::int64_t>(avPlayer->Abil().m_nResuCD) * 1000;
  std::int64_t left = 0;
  for (const TRingCDStru& r : SpellCoolDowns().GetRingCD(avPlayer->m_sUserID)) {
    // A record made before the first use (tick 0) is ready, however young the clock.
    if (r.RingID != avRingID || r.LastTick == 0) continue;
    const auto elapsed = static_cast<std::int64_t>(TickSince(now, r.LastTick));
    if (cd >= 0 && elapsed < cd) left = cd - elapsed;
  }
  return left;
}

std::int64_t TSpRingMagic::GetRingCD(TBaseObject* avPlayer, std::int32_t avRingID) const {
  // Rounding can show 0 while the ring is not ready: 400 ms left gives 0 seconds. RingMagicRelive
  // therefore tests GetCoolTime itself.
  return RoundHalfEven(static_cast<double>(GetCoolTime(avPlayer, avRingID)) / 1000.0);
}

void TSpRingMagic::UpdateUseCoolTime(TBaseObject* avPlayer, std::int32_t avRingID, bool avInit) const {
  // The record keeps the id in 16 bits; a larger one would be cut and could match another ring.
  if (avPlayer == nullptr || avRingID < 0 || avRingID > 0xFFFF) return;
  const Tick now = GetTickCount64();
  ISpellCoolDowns& store = SpellCoolDowns();
  if (!store.HasEntry(avPlayer->m_sUserID)) return;
  // This is a local list, so a change takes effect only through SetRingCD below.
  std::vector<TRingCDStru> list = store.GetRingCD(avPlayer->m_sUserID);
  const auto it = std::find_if(list.begin(), list.end(), [&](const TRingCDStru& r) { return r.RingID == avRingID; });
  if (it != list.end()) {
    // An existing record is left alone on init, so calling UpgradeSpecialRing again cannot clear a
    // running wait.
    if (avInit) return;
    it->LastTick = now;
  } else {
    list.push_back({static_cast<std::uint16_t>(avRingID), avInit ? Tick{0} : now});
  }
  store.SetRingCD(avPlayer->m_sUserID, std::move(list));
}

void TSpRingMagic::UpgradeSpecialRing(TBaseObject* avPlayer, std::int32_t avID) const {
  if (avID != 0) UpdateUseCoolTime(avPlayer, avID, true);
}

void TSpRingMagic::DecRingDura(TBaseObject* avPlayer, std::int32_t avRingId) const {
  if (avRingId != kRingResurrection) return;
  ISpellPlayerSide* side = SpellPlayerSide();
  if (side == nullptr || avPlayer == nullptr) return;
  // A negative slot means no worn item was found, and then nothing is worn off.
  const std::int32_t slot = side->WornSlotWithAttr(avPlayer, kRingResurrection, 1);
  if (slot >= 0) side->BodyUseRing(avPlayer, kRingReliveWear, slot);
}

void TSpRingMagic::AfterUseRing(TBaseObject* avPlayer, std::int32_t avRingID) const {
  UpdateUseCoolTime(avPlayer, avRingID, false);
  DecRingDura(avPlayer, avRingID);
  if (avRingID == kRingResurrection)
    if (IPlayerCore* core = avPlayer->PlayerCore()) core->FuncNpcCall("@SpRingRelive");
}

bool TSpRingMagic::RingMagicRelive(TBaseObject* avPlayer) const {
  if (!RingPlayer(avPlayer)) return false;
  MyAbil& a = avPlayer->Abil();
  // A percentage of 0 or less counts as no revival, since it would bring the player back without
  // HP. Whether the player is dead is not tested here; the caller must see to that.
  if (a.m_btResurrection == 0 || a.m_nResuHPPer <= 0 || GetCoolTime(avPlayer, kRingResurrection) != 0) return false;
  const std::int64_t hp = PercentOf(a.GetMaxHP(), a.m_nResuHPPer);
  const std::int64_t mp = std::max<std::int64_t>(PercentOf(a.GetMaxMP(), a.m_nResuMPPer), 0);
  avPlayer->ReAlive();
  a.SetHp(hp);
  a.SetMp(mp);
  IPlayerCore* core = avPlayer->PlayerCore();
  if (core) core->SendAbility();
  avPlayer->SendAttackEff(4, avPlayer->m_sUserID, hp);
  if (core) core->SysMsg(kRingReliveText, c_Red, t_Hint);
  AfterUseRing(avPlayer, kRingResurrection);
  // Must follow AfterUseRing: before the use is recorded the wait is still 0, and the client would
  // be told the ring is ready now. With a 60-second wait it gets the current time plus 60.
  SendRingCD(avPlayer, kRingResurrection, GetUnixTime() + GetRingCD(avPlayer, kRingResurrection));
  return true;
}

void TSpRingMagic::SendReliveResisTime(TBaseObject* avPlayer, std::int32_t aTime) const {
  if (!RingPlayer(avPlayer)) return;
  // Only informs the client; no use is recorded, so the resurrection ring's own wait does not
  // change.
  SendRingCD(avPlayer, kRingReliveResist, GetUnixTime() + aTime);
}

std::int64_t TSpRingMagic::RingMagicProtect(TBaseObject* avPlayer, TBaseObject* Attacker,
                                            std::int64_t avDamage) const {
  if (!RingPlayer(avPlayer) || avDamage <= 0) return avDamage;
  MyAbil& a = avPlayer->Abil();
  if (a.m_btProtection == 0) return avDamage;
  // A negative rate or MP price reads as 0: a price below 0 would give MP.
  std::int64_t rate = std::max(a.m_nProtRate, 0);
  if (Attacker != nullptr && ValidCret(Attacker) && Attacker->CheckPlayer() &&
      GameRandom(kRingRateScale) >= Attacker->Abil().nResistenceRate_Prot)
    rate += Attacker->Abil().nResistenceDecRatio_Prot;
  // Rate is the share of the hit that still reaches HP, in ten-thousandths. The clamp keeps it
  // within the hit after a player attacker has raised it.
  rate = std::clamp<std::int64_t>(rate, 0, kRingRateScale);
  // For a hit of 1000 at rate 3000, 300 is kept and 700 absorbed; at an m_nProtMpDec of 50 that
  // costs 350 MP.
  const std::int64_t kept = RoundEx(static_cast<double>(avDamage) * static_cast<double>(rate) / kRingRateScale);
  const std::int64_t absorbed = avDamage - kept;
  const std::int32_t mpDec = std::max(a.m_nProtMpDec, 0);
  std::int64_t cost = RoundEx(static_cast<double>(absorbed) * mpDec / 100.0);
  const std::int64_t mp = std::max<std::int64_t>(a.GetMP(), 0);
  std::int64_t uncovered = 0;
  // Too little MP turns the unpaid part back into damage: with 100 MP against a cost of 350, 250 /
  // 50 * 100 = 500 is uncovered and the result is 800. The division cannot meet a zero price,
  // because a price of 0 makes the cost 0 and MP is never below that here.
  if (mp < cost) {
    uncovered = RoundEx(static_cast<double>(cost - mp) / mpDec * 100.0);
    cost = mp;
  }
  a.SetMp(a.GetMP() - cost);
  avPlayer->HealthSpellChanged(10, cost, 1);
  // Roundings could add up to more than the hit, so the result is capped at the original damage.
  return std::min(kept + uncovered, avDamage);
}

}  // namespace quarn
