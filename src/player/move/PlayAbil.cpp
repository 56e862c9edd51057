// The player's ability recalculation, its intervals, the mount and the
// look changes the area is told about.
//
// Recalculation order: the working record from the base (the level part is
// in the base record); the worn items, suits and item extras (the body);
// the practice attributes, the ability-point system values 51..63 and the
// spent upgrade points; the main sum of the block (platform, buffs, suits,
// item extras, script pass 0, temporaries, percentages, timed slots, rates);
// script pass 1; the intervals; HP and MP kept within their new maxima;
// sent when asked.
#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/body/Body.h"
#include "player/kuafu/KuafuObjFields.h"
#include "player/PlayObject.h"
#include "player/move/PlayModes.h"
#include "player/PlayVar.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// First and last of the ability-point system values.
constexpr int kSysValAbilFirst = 51, kSysValAbilLast = 63;
// System value of the mount's look.
constexpr int kSysValHorse = 90;
// The look change of the mount.
constexpr std::int32_t kFeatureHorse = 103;
// The hat: kind 13 is announced as kind 4.
constexpr std::int32_t kFeatureHat = 13, kFeatureHatShown = 4;

std::uint16_t Lo16(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xFFFFu); }
std::uint16_t Hi16(std::uint32_t v) { return static_cast<std::uint16_t>(v >> 16); }

}  // namespace

void TPlayObject::RecalcHitSpeed() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg == nullptr) return;
  SetNextWalkTime(static_cast<std::int32_t>(cfg->dwWalkIntervalTime));
  SetNextHitTime(static_cast<std::int32_t>(cfg->dwHitIntervalTime));
  m_nMagicHitTime = static_cast<std::int32_t>(cfg->dwMagicHitIntervalTime);
}

void TPlayObject::AddSysValAbil() {
  MyAbil& a = Abil();
  TAbility& w = a.m_WAbil;
  auto sv = [this](int i) { return m_SysVal[static_cast<std::size_t>(i)]; };
  auto pair = [&](int i, std::int64_t& lo, std::int64_t& hi) {
    lo += Lo16(sv(i));
    hi += Hi16(sv(i));
  };
  pair(51, w.DC1, w.DC2);
  pair(52, w.MC1, w.MC2);
  pair(53, w.SC1, w.SC2);
  pair(54, w.AC1, w.AC2);
  pair(55, w.MAC1, w.MAC2);
  w.MaxHP += sv(56);
  w.MaxMP += sv(57);
  a.m_btHitPoint += static_cast<std::int32_t>(std::min<std::uint32_t>(sv(58), INT32_MAX));
  a.m_btSpeedPoint += static_cast<std::int32_t>(std::min<std::uint32_t>(sv(59), INT32_MAX));
  w.AC1 += sv(60);
  w.AC2 += sv(61);
  w.MAC1 += sv(62);
  w.MAC2 += sv(kSysValAbilLast);
  static_assert(kSysValAbilFirst == 51);
}

void TPlayObject::AddPracticeAbil() {
  // The saved variable "sPractice": [{"nAttId":..,"nLevel":..,"nValue":..}, ...]
  if (!m_Vart) return;
  const std::string text = GetSaveVar("sPractice");
  if (text.empty()) return;
  try {
    const nlohmann::json arr = nlohmann::json::parse(text);
    if (!arr.is_array()) return;
    for (const auto& e : arr) {
      if (!e.is_object() || !e.contains("nAttId") || !e.contains("nValue")) continue;
      if (!e["nAttId"].is_number_integer() || !e["nValue"].is_number_integer()) continue;
      Abil().AddAbilFromID(e["nAttId"].get<std::int32_t>(), e["nValue"].get<std::int64_t>());
    }
  } catch (const std::exception& ex) {
    OutDebugLogF("[Player] %s: practice attributes unreadable: %s", m_sCharName.c_str(), ex.what());
  }
}

void TPlayObject::RecalcAbilitys(bool boFlag) {
  MyAbil& a = Abil();
  const std::int64_t hp = a.m_WAbil.HP, mp = a.m_WAbil.MP;
  m_AddAbil = TAddAbility{};
  m_nHealthRecover = 0;
  m_nSpellRecover = 0;
  a.initAbil();
  if (!m_boNonePlay) {
    Bodyt().RecalcAbilitys();
    AddGroupAbility(m_AddAbil);
    a.AddAbil(m_AddAbil);
  }
  AddPracticeAbil();
  AddSysValAbil();
  AddUpgradeAbil(*this);
  a.AddAbil();
  AddChangeModeAbil(*this);
  a.RecalScritpAbil(1);
  RecalcHitSpeed();
  TAbility& w = a.m_WAbil;
  // The steel body adds its AC and MAC bonuses to both bounds while it runs.
  if (m_MagicState.boSteelBody) {
    const TStatusTempInfo& sb = m_wStatusTempTimeArr[STATE_STEELBODY];
    w.AC1 += sb.nCusParam1;
    w.AC2 += sb.nCusParam1;
    w.MAC1 += sb.nCusParam2;
    w.MAC2 += sb.nCusParam2;
  }
  w.HP = std::clamp<std::int64_t>(hp, 0, std::max<std::int64_t>(w.MaxHP, 0));
  w.MP = std::clamp<std::int64_t>(mp, 0, std::max<std::int64_t>(w.MaxMP, 0));
  // The next boost by id that ends keeps its recalculation due.
  m_dwRecalTick = NextTempAbilEnd();
  if (boFlag) {
    SendAbility(false);
    HealthSpellChanged(0, 0, 0);
  }
}

// ---- weight, mount and looks ------------------------------------------------------------

bool TPlayObject::IsAddWeightAvailable(std::int32_t nWeight) {
  const TAbility& w = Abil().m_WAbil;
  return static_cast<std::int64_t>(w.Weight) + nWeight <= w.MaxWeight;
}

bool TPlayObject::CanPushHorse() const {
  const TGameConfig* cfg = g_DataConfig.Get();
  return !(cfg && cfg->bPushHorse && m_dwHorseAppr != 0);
}

void TPlayObject::SetHorseState(bool boRide) {
  if (boRide && CheckStall("骑马")) return;
  const bool mapRides = m_PEnvir == nullptr || m_PEnvir->Flag.boHORSE;
  const std::uint32_t before = m_dwHorseAppr;
  if (boRide && !mapRides) {
    SysMsgEx("此地图不能骑马。", c_Red, t_Hint, 0);
  } else {
    m_dwHorseAppr = boRide ? m_SysVal[kSysValHorse] : 0;
    SendKuafuObjBuffer(*this, kKuafuObjHorseAppr);  // a traveller's copy there too
  }
  if (m_dwHorseAppr != before) {
    HorseStateChanged();
    FuncNpcCall("@SetHorseState");
  } else if (m_SysVal[kSysValHorse] == 0 || !mapRides) {
    FuncNpcCall("@SetHorseState");
  }
}

void TPlayObject::HorseStateChanged() {
  FeatureChanged(kFeatureHorse, m_dwHorseAppr, 0, true);
  OnIntValueChg(nHorseState, false);
}

void TPlayObject::FeatureChanged(std::int32_t nKind, std::int64_t nValue, std::int64_t nValue2, bool boSendSelf) {
  const std::int32_t kind = nKind == kFeatureHat ? kFeatureHatShown : nKind;
  nlohmann::ordered_json j;
  j["UserID"] = m_sUserID;
  j["Kind"] = kind;
  j["Value"] = nValue;
  j["Value2"] = nValue2;
  const std::string body = j.dump();
  // Viewers get the area message's text as it stands, so it travels coded,
  // like the player's own copy.
  uMsg->SendRefMsg(RM_FEATURECHANGED, 0, kind, nValue, nValue2, EncodeString(body));
  if (boSendSelf) SendDefMessage(SM_FEATURECHANGED, kind, nValue, nValue2, 0, body);
}

}  // namespace quarn

namespace quarn {

// The cart and its lost range, while the cart lives.
TBaseObject* TPlayObject::EscortCart(std::int32_t& nLostRange) {
  TBaseObject* cart = ValidCret(m_ObjCar) && !m_ObjCar->m_boGhost ? m_ObjCar : nullptr;
  nLostRange = cart ? cart->CarLostRange() : 0;
  return cart;
}

}  // namespace quarn
