// The client's movement and combat requests in the player's dispatch, and
// the log-on step that sets the player's intervals.
//
// What the requests carry (after the user engine's routing):
//   CM_WALK, CM_RUN, CM_HORSERUN: nParam1 x, nParam2 y of the cell asked for
//     (the low and high halves of the head's Recog); wParam the Tag.
//   CM_TURN: nParam3 (the head's Tag) the direction.
//   CM_HIT and the other blows: nParam1 the Recog, x in its low and y in its
//     high 16 bits (where the player stands); nParam3 (Tag) the direction;
//     the body, 6-bit coded, the identity text of the target or empty.
//   CM_SPELL: nParam1 the Recog (x and y of the target cell as above),
//     nParam2 (the head's Param) the magic id; the body, coded, the target's
//     identity text or empty.
//   CM_CHANGEATTACKMODE: nParam1 (the head's Recog) the mode asked for.
//   CM_ADJUST_BONUS: bonus points are given out by scripts and game
//     masters only; the client's request changes nothing.
#include <mutex>
#include <string>

#include "foundation/Log.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/move/PlayModes.h"
#include "player/move/PlayScriptSkills.h"
#include "player/move/PlayOffline.h"

namespace quarn {

namespace {

std::int32_t LowHalf(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(v) & 0xFFFFu); }
std::int32_t HighHalf(std::int64_t v) {
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(v) >> 16) & 0xFFFFu);
}

void LogBadMove(TPlayObject& p, const char* what, const TProcessMessage& m) {
  const TMoveRefusal why = p.m_LastMoveRefusal;
  if (why == TMoveRefusal::BadCell || why == TMoveRefusal::NotNext)
    OutDebugLogF("[Player] %s: %s to (%lld,%lld) from (%d,%d) refused", p.m_sCharName.c_str(), what,
                 static_cast<long long>(m.nParam1), static_cast<long long>(m.nParam2), p.m_nCurrX.Get(),
                 p.m_nCurrY.Get());
}

bool OpWalk(TPlayObject& p, TProcessMessage& m) {
  std::int32_t delay = 0;
  if (!p.ClientWalkXY(m.wIdent, static_cast<std::int32_t>(m.nParam1), static_cast<std::int32_t>(m.nParam2), false,
                      delay)) {
    LogBadMove(p, "walk", m);
    p.SendMoveFail();
  }
  return false;
}

bool OpRun(TPlayObject& p, TProcessMessage& m) {
  std::int32_t delay = 0;
  if (!p.ClientRunXY(m.wIdent, static_cast<std::int32_t>(m.nParam1), static_cast<std::int32_t>(m.nParam2), 0,
                     delay)) {
    LogBadMove(p, "run", m);
    p.SendMoveFail();
  }
  return false;
}

bool OpHorseRun(TPlayObject& p, TProcessMessage& m) {
  std::int32_t delay = 0;
  if (!p.ClientHorseRunXY(m.wIdent, static_cast<std::int32_t>(m.nParam1), static_cast<std::int32_t>(m.nParam2),
                          delay)) {
    LogBadMove(p, "horse run", m);
    p.SendMoveFail();
  }
  return false;
}

bool OpTurn(TPlayObject& p, TProcessMessage& m) {
  p.ClientTurn(static_cast<std::int32_t>(m.nParam3));
  return false;
}

bool OpHit(TPlayObject& p, TProcessMessage& m) {
  std::int32_t delay = 0;
  const std::string target = m.sMsg.empty() ? std::string() : DeCodeString(m.sMsg);
  p.ClientHitXY(m.wIdent, LowHalf(m.nParam1), HighHalf(m.nParam1), static_cast<std::int32_t>(m.nParam3), target,
                delay);
  return false;
}

bool OpSpell(TPlayObject& p, TProcessMessage& m) {
  std::int32_t delay = 0;
  const std::string target = m.sMsg.empty() ? std::string() : DeCodeString(m.sMsg);
  p.ClientSpellXY(m.wIdent, static_cast<std::int32_t>(m.nParam2), LowHalf(m.nParam1), HighHalf(m.nParam1), target,
                  delay);
  return false;
}

void LogonSpeeds(TPlayObject& p) { p.RecalcHitSpeed(); }

void KillExpRateSecond(TPlayObject& p) { p.RunKillExpRate(GetTickCount64()); }

// The client performs a spell a script released for it.
bool OpReleaseMagic(TPlayObject& p, TProcessMessage&) {
  p.NowReleaseMagic();
  return false;
}

// The player's own level message: its viewers learn the level with the name.
bool OpLevelUp(TPlayObject& p, TProcessMessage& m) {
  if (m.BaseObject == &p) p.RefShowName();
  return false;
}

// A skill's training state, due now: its id, level, level-up value and
// training points to the client.
// The skill's new state: level, upgrade level and training points, the
// body the level-up icon of the upgrade level carried (-1: none).
bool OpMagicLvExp(TPlayObject& p, TProcessMessage& m) {
  TUserMagic um;
  std::int32_t icon = -1;
  if (p.MakeUserMagic(static_cast<std::int32_t>(m.wParam), um)) {
    um.btLevelUp = static_cast<std::uint8_t>(m.nParam2);
    icon = TPlayObject::GetMagicLevelUpIcon(&um);
  }
  p.SendDefMessage(SM_MAGIC_LVEXP, m.wParam, m.nParam1, m.nParam2, m.nParam3, std::to_string(icon));
  return false;
}

bool OpChangeAttackMode(TPlayObject& p, TProcessMessage& m) {
  if (m.nParam1 < 0 || m.nParam1 > 255) {
    OutDebugLogF("[Player] %s: attack mode %lld refused", p.m_sCharName.c_str(), static_cast<long long>(m.nParam1));
    return false;
  }
  p.ClientChangeAttackMode(static_cast<std::int32_t>(m.nParam1));
  return false;
}

bool OpAdjustBonus(TPlayObject& p, TProcessMessage&) {
  OutDebugLogF("[Player] %s: bonus allocation request dropped", p.m_sCharName.c_str());
  return false;
}

}  // namespace

void RegisterPlayerMoveRows() {
  // Installed once per process (the start-up and each test may ask again).
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_WALK, "CM_WALK", &OpWalk);
    RegisterPlayOperate(CM_RUN, "CM_RUN", &OpRun);
    RegisterPlayOperate(CM_HORSERUN, "CM_HORSERUN", &OpHorseRun);
    RegisterPlayOperate(CM_TURN, "CM_TURN", &OpTurn);
    for (std::int32_t id : {CM_HIT, CM_HEAVYHIT, CM_BIGHIT, CM_POWERHIT, CM_LONGHIT, CM_WIDEHIT, CM_FIREHIT})
      RegisterPlayOperate(id, "blow request", &OpHit);
    RegisterPlayOperate(CM_SPELL, "CM_SPELL", &OpSpell);
    RegisterPlayOperate(CM_ReleaseMagic, "CM_ReleaseMagic", &OpReleaseMagic);
    RegisterPlayOperate(RM_LEVELUP, "RM_LEVELUP", &OpLevelUp);
    RegisterPlayOperate(RM_MAGIC_LVEXP, "RM_MAGIC_LVEXP", &OpMagicLvExp);
    RegisterPlayOperate(CM_CHANGEATTACKMODE, "CM_CHANGEATTACKMODE", &OpChangeAttackMode);
    RegisterPlayOperate(CM_ADJUST_BONUS, "CM_ADJUST_BONUS", &OpAdjustBonus);
    RegisterLogonStep(TLogonStep::Speeds, "movement and combat intervals", &LogonSpeeds);
    RegisterPlayStep(TPlayStepKind::Run, "kill experience rate", &KillExpRateSecond);
    RegisterPlayModeSteps();
    RegisterPlayOfflineSteps();
    RegisterPlayScriptSkillSteps();
  });
}

}  // namespace quarn
