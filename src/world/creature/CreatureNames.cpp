// What a creature shows of itself: the name line, the 11 status icons, the
// people effects (animations on the body) and the body colour; beside them
// the speech line of NPCs and monsters, the creature in front, the pet's
// damage scaling against players and the administrator's status line.
#include <algorithm>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/JsonDump.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Formula.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureConsts.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Builds the texts and records that tell viewers how a creature looks, and sends them through
// uMsg. The name line is put together anew on each request, while icons and people effects are
// kept in members and copied or turned into JSON when asked for. Adding, finding and deleting an
// effect all use the id in its stored form, and expiry goes by the end time set when it was added.
// Body colour pairs member fields with a buff of the same duration. The remaining methods only
// read state, apart from the speech line, which may first refresh an NPC's view.
constexpr std::uint8_t kSecretHidesMaster = 8;
constexpr std::int32_t kBodyColorBuff = 2021;  // BUFF_BODYCOLOR
constexpr std::int64_t kEndlessEffect = 2147483647;
constexpr std::int32_t kOtherNameDelayMs = 200;

// The value a script NPC named after a server-wide variable shows, or the name.
std::string ScriptNpcShownName(const std::string& sName, const std::string& sRaw) {
  const int n = GetValNameNo(sName);
  // A negative number means the name is no variable, and the raw name stays. Some ranges hold
  // numbers, others text: 150 prints a number, 750 a text. A number outside the listed ranges
  // shows sName, not the override in sRaw.
  if (n < 0) return sRaw;
  if ((n >= 100 && n <= 199) || (n >= 400 && n <= 499) || (n >= 1600 && n <= 1999))
    return std::to_string(GetGlobalValByNo(n));
  if ((n >= 700 && n <= 799) || (n >= 2000 && n <= 2399)) return GetGlobalAValByNo(n);
  return sName;
}

// The stored form of an effect id: its GBK bytes cut to the record's room.
std::string EffIdBytes(const std::string& sEffId) {
  // Passing through the same TShortText as the record makes the cut identical, so keys can be
  // compared byte for byte.
  TShortText<10> t{};
  t.Set(sEffId);
  return std::string(t.Bytes());
}

nlohmann::ordered_json EffectJson(const std::string& sUserID, const TPeopleEffect& e) {
  nlohmann::ordered_json j;
  j["iUserId"] = sUserID;
  j["sEffSrc"] = e.sEffId.Get();
  // Packed fields are read by value (no reference to a misaligned field).
  j["iFrame"] = std::int32_t{e.iFrameCount};
  j["iCount"] = std::int32_t{e.iCount};
  j["iStartTime"] = std::int32_t{e.iStartTime};
  j["iBehind"] = std::int32_t{e.iBehind};
  j["offsetX"] = std::int32_t{e.ioffsetX};
  j["offsetY"] = std::int32_t{e.ioffsetY};
  return j;
}

}  // namespace

// The order matters: override name, script variable, filter, then the master suffix. The suffix
// comes after the filter, so FilterShowName never sees it.
std::string TBaseObject::GetShowName(bool AShowMasterName) {
  std::string s = m_sShowName.empty() ? m_sCharName : m_sShowName;
  if (m_wRaceImg == RACE_IMG_SCRIPT_NPC) s = ScriptNpcShownName(m_sCharName, s);
  const TGameConfig& cfg = combat::Cfg();
  if ((CheckMon() && !m_bNoFilterShowName) || CheckGuild() || (CheckNpc() && !cfg.bShowNPCNameNumber))
    s = FilterShowName(s);
  const bool secret = m_PEnvir && (m_PEnvir->Flag.nSecretConfig & kSecretHidesMaster) != 0;
  // A master on another world thread is not read: no master in the name.
  if (MasterHere() && !m_Master->m_boObMode) {
    // A secret map replaces the master's name with its own label, and does so even when
    // m_BoHideMaster is set.
    if (secret)
      s += "(" + m_PEnvir->Flag.sSecretName + ")";
    else if (!m_BoHideMaster)
      s += "(" + m_Master->m_sCharName + ")";
  } else if (m_boDeath && !CheckPlayer() && AShowMasterName && !m_sDieMonMasterName.empty()) {
    // A dead non-player with no master shown above falls back on the master name saved in
    // m_sDieMonMasterName, under the same secrecy rules.
    if (secret)
      s += "(" + m_PEnvir->Flag.sSecretName + ")";
    else if (!m_BoHideMaster)
      s += "(" + m_sDieMonMasterName + ")";
  }
  return s;
}

void TBaseObject::RefShowName() {
  if (m_Player && m_Player->IsKuafu())
    m_Player->SendKuafuRefMsg(RM_USERNAME, {});
  else
    uMsg->SendRefMsg(RM_USERNAME, 0, 0, 0, 0, GetHeadShow(true));
  // Queued after either kind of broadcast, to the creature itself, 200 ms later.
  uMsg->SendDelayMsg(this, RM_OtherName, 0, 0, 0, 0, "", kOtherNameDelayMs);
}

void TBaseObject::ConvertColorMaskToInt(std::uint32_t& HelmetColorMask, std::uint32_t& WeaponColorMask,
                                        std::uint32_t& DressColorMask) {
  HelmetColorMask = WeaponColorMask = DressColorMask = 0;
}

// ---- icons -------------------------------------------------------------------

void TBaseObject::SetIcon(std::int32_t iIndex, const std::string& sEffSrc, std::int8_t iEffType, std::int16_t iX,
                          std::int16_t iY, std::uint8_t iDrop, std::uint8_t iSelfSee, std::uint8_t iFrontorBack) {
  // A slot outside the array is ignored without a report, and the update flag stays as it was.
  if (iIndex < 0 || iIndex >= kIconSlots) return;
  TIcon& icon = m_Icons[static_cast<std::size_t>(iIndex)];
  icon.sEffSrc.Set(sEffSrc);
  icon.iEffType = iEffType;
  icon.iX = iX;
  icon.iY = iY;
  icon.iDrop = iDrop;
  icon.iSelfSee = iSelfSee;
  icon.iFrontOrBack = iFrontorBack;
  m_boUpdateIcons = true;
}

void TBaseObject::GetIconsStruct(TIcon (&Icons)[kIconSlots], bool boSelf) const {
  // Filling with 0xFF makes iEffType -1 in each skipped slot, the same mark of an empty icon that
  // the loop tests for.
  std::memset(Icons, 0xFF, sizeof(Icons));
  for (int i = 0; i < kIconSlots; ++i) {
    const TIcon& src = m_Icons[static_cast<std::size_t>(i)];
    // An icon only its owner may see is left out unless the list is for the owner. Slots keep
    // their index, so gaps remain.
    if (src.iEffType < 0 || (src.iSelfSee != 0 && !boSelf)) continue;
    TIcon& dst = Icons[i];
    dst.nID = static_cast<std::uint8_t>(i);
    dst.sEffSrc = src.sEffSrc;
    dst.iDrop = src.iDrop;
    dst.iX = src.iX;
    dst.iY = src.iY;
    dst.iEffType = src.iEffType;
    dst.iFrontOrBack = src.iFrontOrBack;
  }
}

// ---- people effects ------------------------------------------------------------

void TBaseObject::AddPeopleEffect(const std::string& sEffId, std::int32_t ioffsetX, std::int32_t ioffsetY,
                                  std::int32_t iCount, std::int32_t iBehind, bool aboSelfShow) {
  // Ids compare in their stored (cut) form, so a long id finds its own entry.
  const std::string key = EffIdBytes(sEffId);
  TPeopleEffect* e = nullptr;
  for (auto& x : m_PeopleEffect)
    if (x.sEffId.Bytes() == key) {
      e = &x;
      break;
    }
  if (!e) {
    m_PeopleEffect.emplace_back();
    e = &m_PeopleEffect.back();
  }
  // An existing entry with this id is overwritten in place, so each id is held once. Clearing it
  // whole leaves nothing of the earlier effect; this needs TPeopleEffect to stay a plain record.
  std::memset(e, 0, sizeof(*e));
  e->sEffId.SetBytes(key);
  e->iFrameCount = 0;
  e->iSpeed = 1;
  e->iCount = iCount;
  const std::int64_t now = GetUnixTime();
  e->iStartTime = static_cast<std::int32_t>(now);
  // A count of 0 means endless: the end time is set to the largest 32-bit value instead of being
  // worked out.
  e->iOverTime = iCount == 0 ? kEndlessEffect
                             : now + RoundHalfEven(static_cast<double>(e->iFrameCount) * e->iSpeed * iCount / 1000.0);
  e->iBehind = iBehind;
  e->ioffsetX = ioffsetX;
  e->ioffsetY = ioffsetY;
  e->boSelfShow = aboSelfShow;
  const std::string text = GetPeopleEffect(e);
  // A self-only effect is not broadcast, and GetEffectList leaves it out too. The leading 1 marks
  // an added effect; DelPeopleEffect sends 0.
  if (aboSelfShow)
    uMsg->SendDefMessage(SM_PEOPLEEFFECT, 1, 0, 0, 0, text);
  else
    uMsg->SendRefMsg(RM_PEOPLEEFFECT, 1, 0, 0, 0, text);
}

// A null pointer asks for the whole list. A single effect is wrapped in an array as well, so the
// reader always gets the same shape.
std::string TBaseObject::GetPeopleEffect(const TPeopleEffect* p) const {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  if (p) {
    arr.push_back(EffectJson(m_sUserID, *p));
  } else {
    for (const auto& e : m_PeopleEffect) arr.push_back(EffectJson(m_sUserID, e));
  }
  return JsonDump(arr);
}

void TBaseObject::DelPeopleEffect(const std::string& sEffId) {
  const std::string key = EffIdBytes(sEffId);
  // Walks backwards so that erasing does not shift entries still to be visited. An empty id
  // matches every entry and clears the list.
  for (std::size_t i = m_PeopleEffect.size(); i-- > 0;) {
    const TPeopleEffect& e = m_PeopleEffect[i];
    if (!sEffId.empty() && e.sEffId.Bytes() != key) continue;
    // Must come before the erase, since e refers to the element about to be removed.
    uMsg->SendRefMsg(RM_PEOPLEEFFECT, 0, 0, 0, 0, GetPeopleEffect(&e));
    m_PeopleEffect.erase(m_PeopleEffect.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void TBaseObject::GetEffectList(TPeopleEffect (&EffectList)[10]) const {
  std::memset(EffectList, 0, sizeof(EffectList));
  // Only the first ten entries are looked at. A self-only one among them leaves its slot zeroed,
  // so a reader must not stop at the first empty slot.
  const std::size_t n = std::min<std::size_t>(10, m_PeopleEffect.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (m_PeopleEffect[i].boSelfShow) continue;
    EffectList[i] = m_PeopleEffect[i];
    EffectList[i].boSelfShow = false;
  }
}

void TBaseObject::ClearTimeOverEffect() {
  const std::int64_t now = GetUnixTime();
  // Expired entries are dropped without a message to viewers. The test is strict, so an effect
  // lasts through its final second.
  for (std::size_t i = m_PeopleEffect.size(); i-- > 0;)
    if (m_PeopleEffect[i].iOverTime < now) m_PeopleEffect.erase(m_PeopleEffect.begin() + static_cast<std::ptrdiff_t>(i));
}

// ---- body colour -----------------------------------------------------------------

void TBaseObject::SetFullBodyColor(std::int32_t nValueColor, std::int32_t nValueTime) {
  // After the clamp -1 means the name colour, 0 to 254 a fixed colour and 255 removal. The time is
  // in seconds and at least 1, so 0 or a negative time still gives one second.
  nValueColor = std::clamp(nValueColor, -1, 255);
  nValueTime = std::max(nValueTime, 1);
  m_FullBodyColorEnable = true;
  m_FullBodyColorTick = GetTickCount64() + static_cast<Tick>(nValueTime) * 1000;
  if (nValueColor == -1) {
    if (CheckPlayer()) {
      m_FullBodyColorAutoEnable = true;
      // Keeps the low 16 bits of the name colour. A non-player has no such automatic colour and
      // gets a deadline of 0 instead.
      m_FullBodyColor = static_cast<std::int16_t>(m_nNameColor & 0xFFFF);
    } else {
      m_FullBodyColorTick = 0;
    }
  } else if (nValueColor < 255) {
    m_FullBodyColorAutoEnable = false;
    m_FullBodyColor = static_cast<std::int16_t>(nValueColor);
    if (m_Buff) m_Buff->AddBuff(kBodyColorBuff, nValueTime);
  } else {
    // The enable flag set above stays on here too; the deadline of 0 has already passed, and the
    // buff is taken away.
    m_FullBodyColorTick = 0;
    m_FullBodyColorAutoEnable = false;
    if (m_Buff) m_Buff->DelBuff(kBodyColorBuff);
  }
}

// ---- small services ------------------------------------------------------------------

void TBaseObject::SendSayMsg(std::int32_t nChannel, const std::string& sMsg, const std::string& sSrcName,
                             const std::string& sSrcID) {
  if (CheckNpc()) {
    const Tick now = GetTickCount64();
    if (TickSince(now, m_dwSearchTick) > m_dwSearchTime) {
      // Stored before the search, so a search that throws is not repeated until m_dwSearchTime has
      // passed again. The error is logged and the speech still goes out.
      m_dwSearchTick = now;
      try {
        SearchViewRange();
      } catch (const std::exception& e) {
        OutErrorLog("TBaseObject.SendSayMsg Error -> ", e);
      }
    }
  }
  const TGameConfig& cfg = combat::Cfg();
  nlohmann::ordered_json j;
  j["FColor"] = cfg.btHearMsgFColor;
  j["BColor"] = cfg.btHearMsgBColor;
  j["Msg"] = sMsg;
  j["ChannelId"] = nChannel;
  // Name and id of the speaker go together: without a name the id is left out as well.
  if (!sSrcName.empty()) {
    j["SendName"] = sSrcName;
    j["SendId"] = sSrcID;
  }
  uMsg->SendRefMsg(RM_HEAR, 0, 0, 0, 0, JsonDump(j));
}

TBaseObject* TBaseObject::GetPoseCreate(bool bContainNPC) {
  std::int32_t x = 0, y = 0;
  if (!m_PEnvir || !GetFrontPosition(x, y)) return nullptr;
  TCellCreature* c = bContainNPC ? m_PEnvir->GetMovingObject(x, y, true) : m_PEnvir->GetMovingObjectA(x, y, true);
  // Gives null for an empty cell as well as for an occupant that is not a TBaseObject.
  return dynamic_cast<TBaseObject*>(c);
}

std::int64_t TBaseObject::AddPoserFrmMon(std::int64_t APower, TBaseObject* ATarget) {
  if (!combat::Live(m_Master) || !m_Master->CheckPlayer()) return APower;
  if (m_SlaveAttackHumPowerRate <= 0 || ATarget == nullptr) return APower;
  // Applies only under a live player master with a positive rate: 200 at 150 percent gives 300,
  // while 5 at 50 percent gives 2, as halves round to even. The target is tested for null only, so
  // the caller decides whom this is for.
  const std::int64_t p = RoundHalfEven(static_cast<double>(APower) * m_SlaveAttackHumPowerRate / 100.0);
  return std::max<std::int64_t>(0, p);
}

std::string TBaseObject::GeTBaseObjectInfo() {
  // Level and experience come from m_Abil, the other ability figures from m_WAbil. uAbil is used
  // without a test and must be set; a missing map only leaves its description empty.
  const TAbility& a = uAbil->m_Abil;
  const TAbility& w = uAbil->m_WAbil;
  auto n = [](std::int64_t v) { return std::to_string(v); };
  std::string s = m_sCharName + " 地图:" + m_sMapName + "(" + (m_PEnvir ? m_PEnvir->sMapDesc : std::string()) +
                  ") 座标:" + n(m_nCurrX) + "/" + n(m_nCurrY) + " 等级:" + n(a.Level) + " 经验:" + n(a.Exp) +
                  " 生命值: " + n(w.HP) + "-" + n(w.MaxHP) + " 魔法值: " + n(w.MP) + "-" + n(w.MaxMP) +
                  " 破坏: " + n(w.DC1) + "-" + n(w.DC2) + " 自然: " + n(w.MC1) + "-" + n(w.MC2) + " 灵魂: " +
                  n(w.SC1) + "-" + n(w.SC2) + " 防御力: " + n(w.AC1) + "-" + n(w.AC2) + " 魔防力: " + n(w.MAC1) +
                  "-" + n(w.MAC2) + " 准确:" + n(uAbil->m_btHitPoint) + " 敏捷:" + n(uAbil->m_btSpeedPoint);
  return s;
}

}  // namespace quarn
