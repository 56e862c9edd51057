// The flower transfers (jade: attack lent to the pets; wood: the caster's
// reflecting state), the extra heal's percentage and training, the skills'
// cool-down left, the configurable monsters' line attack, the forced
// summon of a servant and the empty script hook of custom magics.
#include <string>

#include "foundation/Clock.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/spell/SpellArea.h"
#include "magic/spell/SpellCoolDowns.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace spell;

namespace spellservices {

constexpr std::int32_t kJadeRenewMarginMs = 3000;
constexpr std::int32_t kJadeCrossBuff = 2;  // the buff number the cross server knows the transfer by
constexpr std::int32_t kAtomFireLine = 1, kAtomIceLine = 2;

void ServiceHint(TBaseObject* C, const std::string& s) {
  if (IPlayerCore* p = C->PlayerCore()) p->SysMsg(s, c_Red, t_Hint);
}

std::string Fmt(const char* fmt, const std::string& name, std::int64_t a, std::int64_t b) {
  char buf[256];
  // The format must take a string and two long long values in this order. Text beyond 255 bytes is
  // cut, which can fall inside a multi-byte character.
  std::snprintf(buf, sizeof buf, fmt, name.c_str(), static_cast<long long>(a), static_cast<long long>(b));
  return buf;
}

// The amounts of a running transfer come off (or back onto) DC1 and DC2.
void TakeOff(TBaseObject* o, const TStatusTempInfo& t, bool add) {
  MyAbil& a = o->Abil();
  if (add) {
    a.SetDc1(a.GetDc1() + t.nValue);
    a.SetDc2(a.GetDc2() + t.nParam);
  } else {
    // Taking off stops at zero: 10 off a DC1 of 6 leaves 0, not -4. A later add of the same 10
    // would then give 10, so the two directions are not exact inverses at the floor.
    a.SetDc1(std::max<std::int64_t>(0, a.GetDc1() - t.nValue));
    a.SetDc2(std::max<std::int64_t>(0, a.GetDc2() - t.nParam));
  }
}

}  // namespace spellservices

using namespace spellservices;

// Milliseconds until the skill can be used again. 0 means ready, but it is also the answer for a
// null player, an account without an entry or a skill the registry doesn't know.
std::int64_t TMagicManager::GetCoolTime(TBaseObject* PlayObject, std::int32_t avMagicID) {
  if (PlayObject == nullptr) return 0;
  ISpellCoolDowns& store = SpellCoolDowns();
  if (!store.HasEntry(PlayObject->m_sUserID)) return 0;
  const TMagicRegistry* reg = ProcessMagicRegistry();
  const TMagic* def = reg ? reg->FindMagic(avMagicID) : nullptr;
  if (def == nullptr) return 0;
  const std::uint64_t now = GetTickCount64();
  for (const TCDStru& r : store.GetCD(PlayObject->m_sUserID)) {
    if (r.MagicID != avMagicID) continue;
    // A LastTick later than now counts as no time elapsed, which keeps the unsigned subtraction
    // from wrapping to a huge value. With iSkillCD 5000 and a record 2000 ms old, 3000 is
    // returned; an expired record lets the search go on.
    const std::uint64_t elapsed = now >= r.LastTick ? now - r.LastTick : 0;
    if (elapsed < def->iSkillCD) return static_cast<std::int64_t>(def->iSkillCD - elapsed);
  }
  return 0;
}

// Works out a duration D in seconds, then starts the state by setting its timer, start tick and
// flag together. It fails without touching a state that already runs, so casting again does not
// extend it.
bool TMagicManager::FlowerTranWood(TBaseObject* PlayObject, TUserMagic* UserMagic) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  const std::int32_t id = SKILL_FLOWERTRANWOOD, L = UserMagic->btLevel;
  std::int64_t D = 0;
  if (S(id, 5, 0) == 1) {
    D = S(id, 1, L);
    if (const std::int32_t d = S(id, 5, 2); d > 0)
      D += combat::Round(static_cast<double>(Level(PlayObject)) / d * S(id, 5, 3));
    // The roll shifts D by a percentage of itself: with q = 10 and a roll of 3 the shift is -7
    // percent, so 100 s becomes 93 s. It comes after the level bonus and so scales that too.
    if (const std::int32_t q = S(id, 5, 4); q > 0)
      D += combat::Round(static_cast<double>(-q + GameRandom(2 * q)) / 100.0 * static_cast<double>(D));
  } else {
    D = L + 15;
  }
  auto& timer = PlayObject->m_wStatusTimeArr[STATE_FLOWERTRANWOOD];
  if (D <= 0 || timer != 0) return false;
  // The timer is a 32-bit count of milliseconds; the product is formed in 64 bits and capped, so a
  // D above 2147483 s cannot wrap negative.
  timer = static_cast<std::int32_t>(std::min<std::int64_t>(D * 1000, INT32_MAX));
  PlayObject->m_dwStatusArrTick[STATE_FLOWERTRANWOOD] = static_cast<std::int64_t>(GetTickCount64());
  PlayObject->m_MagicState.boFlowTranWoodState = true;
  ServiceHint(PlayObject, "使用《移花接木》持续(" + std::to_string(D) + "秒)");
  if (ICreatureBuff* b = PlayObject->Buff()) b->AddBuff(STATE_FLOWERTRANWOOD, D);
  return true;
}

// Lends attack to one chosen pet or to all of them, keeping one record on the caster (what it
// gives up) and one on each pet (what it gains). True when at least one pet took the transfer;
// pets that are skipped do not fail the cast.
bool TMagicManager::FlowerTranJade(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("FlowerTranJade", false, [&] {
    TBaseObject* C = PlayObject;
    const std::int32_t id = SKILL_FLOWERTRANJADE, L = UserMagic->btLevel;
    const TMagic& def = *UserMagic->MagicInfo;
    const bool custom = S(id, 4, 6) == 1;
    if (C->m_SlaveList.empty()) {
      ServiceHint(C, "当前没有召唤物，释放失败！");
      return false;
    }
    const bool all = S(id, 4, 2) == 1;
    // In the all-pets mode the target is not needed and may be null.
    if (!Live(avTarg) && !all) {
      ServiceHint(C, "未选中宠物，释放失败！");
      return false;
    }
    const bool percent = S(id, 4, 1) == 1;
    // Seconds. The configured duration applies only when both switches are on; otherwise level 2
    // gives 30 * 3 = 90.
    std::int64_t D = custom && percent ? S(id, 3, L) : 30 * (L + 1);
    if (const std::int32_t d = S(id, 4, 3); d > 0) D += (C->Abil().GetSc2() / d) * S(id, 4, 4);
    if (const std::int32_t q = S(id, 4, 5); q > 0) {
      const bool up = GameRandom(2) == 1;
      // With D = 90 and a roll of 9 the change is 90 * 10 / 100 = 9 s, so D ends at 99 or 81.
      const std::int64_t change = combat::SatMul(D, GameRandom(q) + 1) / 100;
      D = up ? D + change : D - change;
    }
    const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
    std::int32_t removals = 0;
    bool result = false;
    TStatusTempInfo& mine = C->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE];
    // A copy, so the iteration stays valid whatever the calls in the loop do to m_SlaveList.
    const std::vector<TBaseObject*> pets = C->m_SlaveList;
    for (TBaseObject* pet : pets) {
      if (!Live(pet) || !(all || pet == avTarg)) continue;
      // a pet on another world thread is not this thread's to change
      if (pet->m_PEnvir == nullptr || C->m_PEnvir == nullptr || pet->m_PEnvir->m_ehr != C->m_PEnvir->m_ehr) continue;
      TStatusTempInfo& t = pet->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE];
      // nTime is the tick in ms at which the transfer ends, not a remaining time.
      const bool runs = t.nTime > now;
      // A running transfer is replaced only by one that outlasts it by the margin. With 10 s left,
      // D = 12 is skipped (12000 < 13000) and D = 13 renews it.
      if (runs && D * 1000 < (t.nTime - now) + kJadeRenewMarginMs) continue;
      if (runs) {
        // The old loan must come off before the new one is worked out from the pet's DC. With a
        // base of 100 and 20 percent, the renewed loan is 20 again; taken from the lent 120 it
        // would be 24.
        TakeOff(pet, t, false);
        ++removals;
      }
      if (removals == 1 && mine.nTime > now) TakeOff(C, mine, true);
      mine.nTime = now + D * 1000;
      // The pet's loan ends one millisecond before the caster's record does.
      t.nTime = now + D * 1000 - 1;
      if (ICreatureBuff* b = pet->Buff()) b->AddBuff(BUFF_FLOWERTRANJADE, D);
      std::int64_t a = 0;
      if (custom) {
        // Here a is a percentage of the caster's own DC1 and DC2: 10 percent of a DC1 of 50 gives
        // up 5. In the other branch a is flat points from the magic's definition, 5 + 2 * 3 = 11
        // at level 2 for a wPower of 5 and a btDefPower of 3.
        a = S(id, 1, L);
        mine.nValue = combat::Round(static_cast<double>(C->Abil().GetDc1()) * a / 100.0);
        mine.nParam = combat::Round(static_cast<double>(C->Abil().GetDc2()) * a / 100.0);
      } else {
        a = def.wPower + static_cast<std::int64_t>(L) * def.btDefPower;
        mine.nValue = mine.nParam = a;
      }
      std::int64_t b = 0;
      if (!custom) {
        b = def.wMaxPower + static_cast<std::int64_t>(L) * def.btDefMaxPower;
        t.nValue = t.nParam = b;
      } else {
        // The pet's gain has its own setting, read as a percentage of the pet's DC or as flat
        // points. It is not tied to the amount the caster gives up.
        b = S(id, 2, L);
        if (percent) {
          t.nValue = combat::Round(static_cast<double>(pet->Abil().GetDc1()) * b / 100.0);
          t.nParam = combat::Round(static_cast<double>(pet->Abil().GetDc2()) * b / 100.0);
        } else {
          t.nValue = t.nParam = b;
        }
      }
      C->RecalcAbilitys();
      if (IPlayerCore* p = C->PlayerCore()) p->SendAbility();
      pet->RecalcAbilitys();
      ServiceHint(C, Fmt(percent ? "对%s使用移花接玉。增加攻击力%lld%%，持续%lld秒。" : "对%s使用移花接玉。增加攻击力%lld点，持续%lld秒。",
                  FilterShowName(pet->m_sCharName), b, D));
      combat::SendCrossBuffChange(*C, kJadeCrossBuff, D, "[" + std::to_string(a) + "]");
      result = true;
    }
    return result;
  });
}

// Returns the configured value at the learned level and trains the skill as a side effect, so call
// it once per heal and not merely to look the value up. 0 means no player, no definition or not
// learned.
std::int32_t TMagicManager::ExtraHeal(TBaseObject* aPlayer) {
  if (aPlayer == nullptr || !aPlayer->CheckPlayer()) return 0;
  IPlayerCore* p = aPlayer->PlayerCore();
  const TMagicRegistry* reg = ProcessMagicRegistry();
  std::uint8_t L = 0;
  if (!p || !reg || !reg->FindMagic(SKILL_EXTRAHEAL) || !p->LearnedMagicLevel(SKILL_EXTRAHEAL, L)) return 0;
  const std::int32_t value = S(SKILL_EXTRAHEAL, 1, L);
  p->TrainSkillById(SKILL_EXTRAHEAL);
  return value;
}

// Maps the element to the skill whose line attack is used and passes the rest on unchanged. Any
// other element does nothing, and avEvent is then not passed on.
void TMagicManager::MagAtomMutiLine(TBaseObject* avBase, TBaseObject* avTarg, std::int32_t avAtom,
                                    std::int32_t avMutiCnt, std::int32_t avRange, std::int32_t avAttackID,
                                    const TLineHitEvent& avEvent) {
  std::int32_t skill = 0;
  if (avAtom == kAtomFireLine)
    skill = SKILL_FIRE;
  else if (avAtom == kAtomIceLine)
    skill = SKILL_LINEICEPALM;
  else
    return;
  MagMutiLine(avBase, avTarg, skill, avMutiCnt, avRange, avAttackID, avEvent);
}


// Picks the summon routine by the skill's id and passes nType through. Other skills are ignored,
// and the caller gets no sign of whether a servant appeared.
void TMagicManager::ForceCallSlave(TBaseObject* avPlayerObj, TUserMagic* UserMagic, std::int32_t nType) {
  if (avPlayerObj == nullptr || UserMagic == nullptr) return;
  switch (UserMagic->wMagIdx) {
    case SKILL_SKELLETON: MagMakeSlave(avPlayerObj, UserMagic, nType); break;
    case SKILL_SINSU: MagMakeSinSuSlave(avPlayerObj, UserMagic, nType); break;
    case SKILL_SUPERSKELLETON: MagMakeSlaveEX(avPlayerObj, UserMagic, nType); break;
    default: break;
  }
}

}  // namespace quarn
