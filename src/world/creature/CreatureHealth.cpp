// HP and MP changes within their maxima and how the world hears of them:
// the area message RM_HEALTHSPELLCHANGED, its client form
// SM_HEALTHSPELLCHANGED, the heal-over-time of the healing buff, the buff
// list refresh and the timed crazy and holy-seize modes.
#include <algorithm>
#include <iterator>
#include <string>

#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/FrameHeaders.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CombatSteps.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {


namespace {

constexpr std::int32_t kHealBuffId = 45;           // the heal-over-time buff
constexpr Tick kHealStepMs = 200;                  // heal steps run at most this often
constexpr std::uint8_t kMpGainEffect = 20;
constexpr std::uint8_t kHealTickEffect = 23;
constexpr std::size_t kMagicShieldMode = 18;       // m_wStatusArrValue3 entry of the mana shield

}  // namespace

bool TBaseObject::MagicShieldShown() const {
  return m_boMagicShield || m_wStatusArrValue3[kMagicShieldMode].nTime > 0;
}

namespace {

// The body "id&hp&maxhp&mp&maxmp&amount" names only the object the change
// is about: one change is told to each of its viewers in turn with the
// same body, so the last one a thread wrote is kept and given again while
// the same values come, with its coded form once a client needed it.
struct THealthBodyMemo {
  std::string userId;
  std::int64_t values[5] = {};
  std::string body;
  std::string coded;
  bool set = false;
  bool codedSet = false;
};
thread_local THealthBodyMemo t_HealthBody;

const std::string& HealthSpellBody(const std::string& aboutUserID, const TMsgLook& about, std::int64_t amount) {
  const std::int64_t values[5] = {about.HP, about.MaxHP, about.MP, about.MaxMP, amount};
  THealthBodyMemo& memo = t_HealthBody;
  if (memo.set && memo.userId == aboutUserID && std::equal(std::begin(values), std::end(values), memo.values))
    return memo.body;
  memo.set = false;
  memo.codedSet = false;
  memo.userId = aboutUserID;
  std::copy(std::begin(values), std::end(values), memo.values);
  memo.body = aboutUserID;
  for (std::int64_t v : values) {
    memo.body += '&';
    memo.body += std::to_string(v);
  }
  memo.set = true;
  return memo.body;
}

// The coded form of the body HealthSpellBody gave last on this thread.
const std::string& HealthSpellCodedBody() {
  THealthBodyMemo& memo = t_HealthBody;
  if (!memo.codedSet) {
    memo.coded = EncodeString(memo.body);
    memo.codedSet = true;
  }
  return memo.coded;
}

// The head of the message: the refresh flag with the shield bit (the
// object's shield or the viewer's own), the level, the kind and amount.
void HealthSpellHead(combat::THealthSpellMsg& m, const TBaseObject& viewer, const TMsgLook& about,
                     std::int64_t refresh, std::int64_t effType, std::int64_t amount) {
  const bool shield = about.boMagicShield || viewer.m_nBlueBloodTick.load(std::memory_order_relaxed) > 0;
  m.recog = (refresh & 0xFFFF) | (static_cast<std::int64_t>(shield ? 1 : 0) << 16);
  m.param = about.Level;
  m.tag = effType & 0xFF;
  m.series = static_cast<std::int32_t>(amount & 0xFFFFFFFF);
}

}  // namespace

combat::THealthSpellMsg combat::MakeHealthSpellMsg(const TBaseObject& viewer, const std::string& aboutUserID,
                                                   const TMsgLook& about, std::int64_t refresh, std::int64_t effType,
                                                   std::int64_t amount) {
  THealthSpellMsg m;
  HealthSpellHead(m, viewer, about, refresh, effType, amount);
  m.body = HealthSpellBody(aboutUserID, about, amount);
  return m;
}

combat::THealthSpellMsg combat::MakeHealthSpellMsg(TBaseObject& viewer, TBaseObject& about, std::int64_t refresh,
                                                   std::int64_t effType, std::int64_t amount) {
  TMsgLook look;
  about.MsgGetLook(look);
  return MakeHealthSpellMsg(viewer, about.m_sUserID, look, refresh, effType, amount);
}

namespace {

// SM_HEALTHSPELLCHANGED about `about` for the client of `viewer`, from the
// look `about` posted with the change (nullptr: its live look).
void SendHealthSpellMsg(TBaseObject& viewer, TBaseObject& about, const TMsgLook* look, std::int64_t refresh,
                        std::int64_t effType, std::int64_t amount) {
  TMsgLook live;
  if (look == nullptr) {
    about.MsgGetLook(live);
    look = &live;
  }
  combat::THealthSpellMsg m;
  HealthSpellHead(m, viewer, *look, refresh, effType, amount);
  HealthSpellBody(about.m_sUserID, *look, amount);
  const TDefaultMessage head =
      MakeDefaultMsg(static_cast<std::uint16_t>(SM_HEALTHSPELLCHANGED), m.recog, m.param, m.tag, m.series);
  viewer.Msg().SendSocket(&head, HealthSpellCodedBody(), 0);
}

}  // namespace

void TBaseObject::IncHealthSpell(std::int64_t nHP, std::int64_t nMP, std::uint8_t nType) {
  if (nHP < 0 || nMP < 0) return;
  MyAbil& a = Abil();
  std::int64_t hpChange = 0, mpChange = 0;
  const bool locked = m_Buff && (m_Buff->m_nDisAction & DA_LOCKHP) != 0;
  if (!locked) {
    if (combat::SatAdd(a.GetHP(), nHP) >= a.GetMaxHP()) {
      hpChange = a.GetMaxHP() - a.GetHP();
      a.SetHp(a.GetMaxHP());
    } else {
      a.SetHp(a.GetHP() + nHP);
      hpChange = nHP;
    }
  }
  if (combat::SatAdd(a.GetMP(), nMP) >= a.GetMaxMP()) {
    mpChange = a.GetMaxMP() - a.GetMP();
    a.SetMp(a.GetMaxMP());
  } else {
    a.SetMp(a.GetMP() + nMP);
    mpChange = nMP;
  }
  if (nType != 0 && (hpChange != 0 || mpChange != 0)) {
    if (hpChange > 0) HealthSpellChanged(nType, hpChange, 1);
    if (mpChange > 0) HealthSpellChanged(kMpGainEffect, mpChange, 1);
  } else {
    HealthSpellChanged(0, 0, 0);
  }
}

void TBaseObject::HealthSpellChanged(std::uint8_t nType, std::int64_t nValue, std::int32_t nFlag) {
  if (nType != 0 && nValue == 0) return;
  if (IsPlayerCharacter()) {
    if (m_Player->IsKuafu())
      m_Player->SendKuafuHpMp();
    else if (combat::Cfg().nKuafuServer == 1)
      m_Player->SendKuaFuHPMP();
  }
  uMsg->SendRefMsg(RM_HEALTHSPELLCHANGED, nFlag, nType, nValue, 0, "");
  m_UpdateHPMP = false;
}

void TBaseObject::RefHealthSpellChange(const TProcessMessage& msg, const TMsgLook* look) {
  TBaseObject* about = msg.BaseObject;
  if (!ValidCret(about)) return;
  SendHealthSpellMsg(*this, *about, look, msg.wParam, msg.nParam1, msg.nParam2);
}

void TBaseObject::SendHealthChange(TBaseObject* target, std::int32_t nType, std::int64_t nValue, std::int32_t nFlag) {
  if (!ValidCret(target) || !IsPlayerCharacter()) return;
  SendHealthSpellMsg(*this, *target, nullptr, nFlag, nType, nValue);
}

void TBaseObject::ProcSkillAddHP(Tick now) {
  if (FCheckSkillAddHPTick == 0 || TickSince(now, FCheckSkillAddHPTick) < kHealStepMs) return;
  FCheckSkillAddHPTick = now;
  TOtherParam* p = m_Buff ? m_Buff->FindOtherParam(kHealBuffId) : nullptr;
  if (p == nullptr) {
    FCheckSkillAddHPTick = 0;
    return;
  }
  if (m_Buff->BuffRunTimeOver(kHealBuffId)) {
    FCheckSkillAddHPTick = 0;
    m_Buff->DelBuffEx(kHealBuffId, false);
    return;
  }
  MyAbil& a = Abil();
  if (a.GetHP() <= 0) return;
  // The schedule values are read as 32-bit numbers.
  const auto interval = static_cast<std::int32_t>(p->nParam2);
  if (interval >= 0 && now - FLastSkillAddHPTick < static_cast<std::uint64_t>(interval)) return;
  FLastSkillAddHPTick = now;
  std::int64_t heal = static_cast<std::int32_t>(p->nParam4);
  const auto pool = static_cast<std::int32_t>(p->nParam1), draw = static_cast<std::int32_t>(p->nParam7);
  if (static_cast<std::int32_t>(p->nParam3) > 0) {
    if (draw < pool) {
      heal += draw;
      p->nParam1 = pool - draw;
    } else {
      heal += pool;
      p->nParam1 = 0;
    }
  }
  if (static_cast<std::int32_t>(p->nParam6) == 1) heal += heal * CreatureWorld().ExtraHeal(this) / 100;
  const std::int64_t before = a.GetHP();
  a.SetHp(std::min(combat::SatAdd(before, heal), a.GetMaxHP()));
  if (a.GetHP() > before) HealthSpellChanged(kHealTickEffect, a.GetHP() - before, 1);
}

void TBaseObject::RefBuff() {
  m_sBuff = m_Buff ? m_Buff->BuffListText() : std::string();
  if (m_sBuff.empty()) {
    uMsg->SendRefMsg(RM_BUFF, 0, 0, 0, 0, "");
    return;
  }
  // The list travels as coded bytes of the game's code page.
  uMsg->SendRefMsg(RM_BUFF, 0, 0, 0, 0, EncodeString(m_sBuff));
}

void TBaseObject::OpenCrazyMode(std::int32_t nTime) {
  m_boCrazyMode = true;
  m_dwCrazyModeTick = static_cast<std::int64_t>(GetTickCount64());
  m_dwCrazyModeInterval = static_cast<std::int64_t>(nTime) * 1000;
  RefNameColor();
}

void TBaseObject::BreakCrazyMode() {
  if (!m_boCrazyMode) return;
  m_boCrazyMode = false;
  RefNameColor();
}

bool TBaseObject::OpenHolySeizeMode(std::int64_t dwInterval) {
  if (m_boHolySeize) return false;
  m_boHolySeize = true;
  m_dwHolySeizeTick = GetTickCount64();
  m_dwHolySeizeInterval = dwInterval;
  RefNameColor();
  return true;
}

void TBaseObject::BreakHolySeizeMode() {
  if (!m_boHolySeize) return;
  m_boHolySeize = false;
  RefNameColor();
}

}  // namespace quarn
