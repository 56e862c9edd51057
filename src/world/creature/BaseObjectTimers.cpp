// Timed checks of the tick: the 500 ms and 1000 ms blocks with the ends of
// temporary states, the invulnerable creature, name and body colours, icons
// and the HP/MP notifications that close the tick.
#include <string>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

// Ends or announces creature states whose time is up, in stages that a tick of TBaseObject::Run
// calls one after another on the world thread. A stage returns at once unless its flag is set or
// its time is due. Changes to HP and MP are noted in the shared TRunTickState, which RunHpMpNotify
// turns into reports, so it has to run after the stages that fill that state.
bool CretTickPassed(Tick now, std::int64_t last, std::int64_t interval);

void TBaseObject::RunChecks500(TRunTickState& st) {
  if (!CretTickPassed(st.now, m_dwCheckTickEX, 500)) return;
  m_dwCheckTickEX = static_cast<std::int64_t>(st.now);
  TStatusTempInfo& hide = m_wStatusTempTimeArr[TEMP_TRANSPARENT];
  // An nTime of 0 means not running, any other value is the uptime at which the state ends. This
  // slot is handled here because RunTempStateEnd resets none of the hide flags.
  if (hide.nTime > 0 && static_cast<std::int64_t>(st.now) > hide.nTime) {
    hide.nTime = 0;
    m_boObMode = m_boHideMode = m_boHideModeEX = false;
    if (m_Buff) m_Buff->DelBuff(BUFF_TRANSPARENT);
    uMsg->SendRefMsg(RM_TURN, m_btDirection, m_nCurrX, m_nCurrY, 0, "");
  }
  if (m_boMission && m_PEnvir != nullptr && m_nCurrX == m_nMissionX && m_nCurrY == m_nMissionY &&
      m_sMapName == GetMission().sMissionMap)
    m_boMission = false;
}

void TBaseObject::RunChecks1000(TRunTickState& st) {
  if (!CretTickPassed(st.now, m_dwCheckTick, 1000)) return;
  m_dwCheckTick = static_cast<std::int64_t>(st.now);
  ClearTimeOverEffect();
  if (m_wRaceServer == 0) CheckPKStatus();
  for (int i = 0; i < kStatusTempCount; ++i) {
    if (i == TEMP_TRANSPARENT) continue;
    TStatusTempInfo& s = m_wStatusTempTimeArr[i];
    if (s.nTime > 0 && static_cast<std::int64_t>(st.now) > s.nTime) {
      // Cleared before the handler runs, so the end is processed once and a recalculation finds
      // the state over; nID stays in place for the handler to read.
      s.nTime = 0;
      RunTempStateEnd(i);
    }
  }
  if (m_MyGuild && m_MyGuild->IsClosed()) m_MyGuild = nullptr;
}

void TBaseObject::RunTempStateEnd(int i) {
  TStatusTempInfo& s = m_wStatusTempTimeArr[i];
  const bool player = IsPlayerCharacter();
  auto tell = [&](const std::string& text) { m_Player->SysMsg(text, c_Red, t_Hint); };
  switch (i) {
    case TEMP_STATE_YYRING:
      if (m_Buff) m_Buff->DelBuff(BUFF_YYRING);
      break;
    case TEMP_FLOWERTRANJADE:
      if (m_Player && (CheckPlayer() || CheckHero() || CheckPlayMon())) {
        m_Player->SetRecal();
        break;
      }
      if (m_Buff) m_Buff->DelBuff(BUFF_FLOWERTRANJADE);
      s.nValue = 0;
      s.nParam = 0;
      if (IsKuaFu() && m_PEnvir) RecalcAbilitys(true);
      // The text is built here and captured by value, so the code run for the master does not
      // touch this creature.
      if (ValidCret(m_Master) && m_Master->IsPlayerCharacter())
        m_Master->RunOnOwnerThread([text = StrFormat("%s的移花接玉被解除。", m_sCharName.c_str())](TBaseObject* m) {
          m->m_Player->SysMsg(text, c_Red, t_Hint);
        });
      break;
    case TEMP_SOULSEPARATION:
      if (!player) break;
      tell(StrFormat("《%s》效果消失", "凝血离魂"));
      if (m_Buff) m_Buff->DelBuff(s.nID);
      m_Player->SetRecal();
      break;
    case TEMP_POXUEKILL:
      if (!player) break;
      // Two skills share this slot: nID tells which one ended and also which buff to delete.
      tell(StrFormat("《%s》效果消失", s.nID == SKILL_IRONSKIN ? "铁布衫" : "破血狂杀"));
      if (m_Buff) m_Buff->DelBuff(s.nID);
      m_Player->SetRecal();
      break;
    case TEMP_VERTIGO:
      if (m_Buff) m_Buff->DelBuff(BUFF_VERTIGO);
      SetActorLock(0);
      if (player) {
        tell("防御力恢复正常");
        m_Player->SetRecal();
      }
      break;
    case 17:
      if (player) m_Player->SetRecal();
      break;
    default:
      break;
  }
}

void TBaseObject::RunSuperMan(TRunTickState& st) {
  if (!m_boSuperMan) return;
  MyAbil& a = *uAbil;
  if (a.GetHP() < a.GetMaxHP() || a.GetMP() < a.GetMaxMP()) {
    a.SetHp(a.GetMaxHP());
    a.SetMp(a.GetMaxMP());
    st.boHealthChg = true;
  }
}

void TBaseObject::RunNameColorEnd(TRunTickState& st) {
  if (!m_boChangeMobNameColor) return;
  // The last millisecond still counts: a colour set at 5000 for 3000 ms holds at 8000 and ends at
  // 8001.
  if (static_cast<std::int64_t>(st.now) - static_cast<std::int64_t>(m_dwChangeMobNameTick) <= m_dwChangeMobNameTime)
    return;
  m_boChangeMobNameColor = false;
  m_dwChangeMobNameTick = st.now;
  m_nChangeColorvalue = 255;
  RefNameColor();
}

void TBaseObject::RunIcons(TRunTickState& /*st*/) {
  if (!m_boUpdateIcons) return;
  uMsg->SendRefMsg(RM_ICONS, 0, 0, 0, 0, "");
  // Cleared after the send: if that throws, the fence in Run catches it and the flag makes the
  // next tick try again.
  m_boUpdateIcons = false;
}

void TBaseObject::RunBodyColorEnd(TRunTickState& st) {
  if (!m_FullBodyColorEnable || m_FullBodyColorAutoEnable || m_FullBodyColorTick >= st.now) return;
  m_FullBodyColorEnable = false;
  m_FullBodyColorTick = 0;
  m_FullBodyColor = 255;
  if (m_Buff) m_Buff->DelBuff(BUFF_BODYCOLOR);
}

void TBaseObject::RunHpMpNotify(TRunTickState& st) {
  // Copied before the reset below, which happens only when a report goes out; otherwise the sum
  // waits for a later tick.
  st.nHpAdds[4] = m_ChgHPValue;
  if (st.boHealthChg || m_UpdateHPMP) {
    m_ChgHPValue = 0;
    m_ChgMPValue = 0;
    for (int c = 0; c < 5; ++c)
      if (st.nHpAdds[c] > 0) HealthSpellChanged(nHealthCfg[c], st.nHpAdds[c], 1);
    if (st.nMpAdds[0] > 0) HealthSpellChanged(nManaCfg, st.nMpAdds[0], 1);
    const std::int32_t incHp = uAbil->m_nIncHp;
    // incHp is reported only if no damage was noted in this tick, and at full HP nothing is sent
    // for it.
    if (st.nDamageType == 0 && st.nDamageParam == 0 && m_UpdateHPMP && incHp > 0) {
      st.nDamageType = 4;
      st.nDamageParam = incHp;
      if (uAbil->GetHP() < uAbil->GetMaxHP()) HealthSpellChanged(4, incHp, 1);
    } else {
      // Runs even with type 0 and amount 0, which is how a refill by RunSuperMan can be reported
      // when nothing else was noted.
      HealthSpellChanged(st.nDamageType, st.nDamageParam, 1);
    }
  }
  if (st.lvDamHP > 0) {
    st.nDamageType = 1;
    st.nDamageParam = st.lvDamHP;
    HealthSpellChanged(1, st.lvDamHP, 1);
  }
}

}  // namespace quarn
