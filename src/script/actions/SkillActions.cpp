// Skill actions: teaching, levels and stages, extra power and script
// effects, the shared cool-down of a definition and the player's
// cool-downs. A changed cool-down is published as a new copy of the
// definition (readers on every world thread keep a whole one) and told to
// learners through their own queues.
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "magic/spell/MagicManager.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/move/PlayScriptSkills.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/SkillActions.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace skill_script {

// The largest value the one-byte skill level can hold.
constexpr std::int32_t kMaxSkillLevel = 255;
// Key given to a newly taught skill when the player is a dummy object; other players' keys are
// left as AddSkill set them.
constexpr std::uint8_t kDummyMagicKey = 112;
constexpr std::int32_t kSeeHealGaugeSkill = 28;
constexpr std::int32_t kSeeHealGaugeLevel = 2;
// The skill's state reaches the client this much after a level change.
constexpr std::uint32_t kLevelStateDelayMs = 100;

// Guards the bundle in StateWorldSlot, which may be replaced while other threads read it.
std::mutex g_StateWorldMu;
// Callers must hold g_StateWorldMu while they use the returned reference. As a function-local
// static, the bundle exists from its first use, whatever the start-up order.
TStateActionWorld& StateWorldSlot() {
  static TStateActionWorld w;
  return w;
}

// Null means an empty name, no registry yet or an unknown skill; callers treat these alike.
const TMagic* SkillNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(std::string_view(name)) : nullptr;
}
const TMagic* SkillNumbered(std::int64_t id) {
  // Skill ids are 16 bits wide, so numbers outside 1..65535 are refused before the narrowing cast
  // below.
  if (id <= 0 || id > std::numeric_limits<std::uint16_t>::max()) return nullptr;
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(static_cast<std::int32_t>(id)) : nullptr;
}

// Script numbers are 64-bit; one too large for the field becomes the nearest 32-bit limit instead
// of wrapping to an unrelated value.
std::int32_t Sat32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
// Seconds as milliseconds, saturating.
std::int64_t SecondsMs(std::int64_t s) {
  // The limit is applied before the multiplication, because a signed overflow in the product would
  // be undefined behaviour.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 1000;
  return std::clamp<std::int64_t>(s, -kMax, kMax) * 1000;
}

// One SETSKILLDECCD at a time: the read of the current cool-down and the
// publication of the new copy stay together.
std::mutex g_SkillCdMu;

}  // namespace skill_script

using namespace skill_script;

void SetStateActionWorld(TStateActionWorld world) {
  std::lock_guard<std::mutex> g(g_StateWorldMu);
  // The whole bundle is replaced, not merged: a door left empty in the new one is empty from then
  // on.
  StateWorldSlot() = std::move(world);
}
TStateActionWorld StateActionWorld() {
  std::lock_guard<std::mutex> g(g_StateWorldMu);
  // Returns a copy, so callers invoke the doors after the lock is released and a slow door does
  // not hold up other threads.
  return StateWorldSlot();
}

void ActionOfAddSkill(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TMagic* m = SkillNamed(info.sParam1);
  if (!m) {
    ScriptActionError(npc, player, "", info, "ADDSKILL");
    return;
  }
  const std::int64_t asked = Str_ToInt64(info.sParam2, 0);
  // A level beyond what the skill can be trained to is cut to btMaxTrainLv; missing or negative
  // text gives 0.
  const auto level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(asked, 0, m->btMaxTrainLv));
  // A skill already learnt is left exactly as it is. This action does not raise its level; that is
  // the job of ActionOfSkillLevel.
  if (p->FindLearnedMagic(m->wMagicID)) return;
  if (!p->AddSkill(m->wMagicID, level)) return;
  // The learnt record is looked up again because it did not exist before AddSkill.
  if (TSaveUserMagic* s = p->FindLearnedMagic(m->wMagicID); s && p->m_boDummyObject) s->btKey = kDummyMagicKey;
  // Abilities are recalculated before they are sent, so that the client gets values which include
  // the new skill.
  p->RecalcAbilitys(true);
  p->SendAbility();
  if (g_DataConfig->boShowScriptActionMsg) p->SysMsg(m->sMagicName + "练习成功。", c_Green, t_Hint);
}

// sParam4 chooses what changes: 0 or nothing is the level, 1 is the stage held in btLevelUp.
// sParam2 is the operator and sParam3 the amount, which must not be negative.
void ActionOfSkillLevel(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t amount = Str_ToInt64(info.sParam3, 0);
  if (amount < 0) {
    ScriptActionError(npc, player, "", info, "SKILLLEVEL");
    return;
  }
  const TMagic* m = SkillNamed(info.sParam1);
  TSaveUserMagic* s = m ? p->FindLearnedMagic(m->wMagicID) : nullptr;
  if (!s) return;
  // Kept because btLevel is overwritten below and the level message needs both the old and the new
  // value.
  const std::int32_t before = s->btLevel;
  const char op = OpChar(info.sParam2);
  const std::int64_t what = Str_ToInt64(info.sParam4, 0);
  if (what == 0) {
    if (op == '+') {
      const std::int64_t sum = before + amount;
      // From level 250, adding 3 gives 253 and clears the training points, while adding 10 stops
      // at 255 and keeps them.
      if (sum > kMaxSkillLevel) {
        s->btLevel = kMaxSkillLevel;  // the training points stay as they were
      } else {
        s->btLevel = static_cast<std::uint8_t>(sum);
        s->nTranPoint = 0;
        // Raising the skill to this level with "+" also switches on the heal gauge flag.
        if (m->wMagicID == kSeeHealGaugeSkill && sum >= kSeeHealGaugeLevel) p->m_boAbilSeeHealGauge = true;
      }
    } else if (op == '-') {
      // Stops at 0: level 3 minus 5 gives 0 and not a wrapped byte.
      s->btLevel = static_cast<std::uint8_t>(amount >= before ? 0 : before - amount);
    } else if (op == '=') {
      s->btLevel = static_cast<std::uint8_t>(std::min<std::int64_t>(amount, kMaxSkillLevel));
    }
  } else if (what == 1) {
    // The number of stages is the number of entries in the definition's iLevelUp, capped at 255
    // because btLevelUp is a single byte. Adding stops there: with 4 entries, stage 3 plus 2 gives
    // 4.
    const std::int64_t stages =
        std::min<std::int64_t>(static_cast<std::int64_t>(m->iLevelUp.size()), std::numeric_limits<std::uint8_t>::max());
    if (op == '+')
      s->btLevelUp = static_cast<std::uint8_t>(std::min<std::int64_t>(s->btLevelUp + amount, stages));
    else if (op == '-')
      s->btLevelUp = static_cast<std::uint8_t>(amount >= s->btLevelUp ? 0 : s->btLevelUp - amount);
    else if (op == '=')
      s->btLevelUp = static_cast<std::uint8_t>(amount & 0xFF);
  }
  // A player on the cross server has the changed skill sent there too. An installed door takes the
  // place of the player's own m_kuafuManager; the two are not both used.
  if (p->m_boKuafu) {
    TStateActionWorld w = StateActionWorld();
    if (w.SendMagicTrain)
      w.SendMagicTrain(*p, *s);
    else
      p->m_kuafuManager.SendMagicTrain(*s);
  }
  // Sent after a stage change as well, in which case the old and new level are equal.
  skillactions::DiyMsgSkillLevel(player, *p, m->wMagicID, before, s->btLevel);
  p->Msg().SendDelayMsg(p, RM_MAGIC_LVEXP, m->wMagicID, s->btLevel, s->btLevelUp, s->nTranPoint, "",
                        kLevelStateDelayMs);
  // Just marks the player for recalculation, where ActionOfAddSkill recalculates at once.
  p->m_boRecal = true;
}

void ActionOfSetMagicPower(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  const TMagic* m = SkillNamed(info.sParam1);
  if (!p || !m) return;
  // Codes 543 and 544 share this handler and differ in the last argument alone, which is 1 for 544
  // and 0 for 543.
  p->SetUserMagicPower(m->wMagicID, info.nParam2, info.nParam3 > 0, info.nCMDCode == 544 ? 1 : 0);
}

void ActionOfSETMAGICSKILLEFFT(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty()) return;
  // A nonzero nParam1 means the skill is given by number, and an unknown number is not tried again
  // as a name.
  const TMagic* m = info.nParam1 != 0 ? SkillNumbered(info.nParam1) : SkillNamed(info.sParam1);
  if (!m) return;
  TParamInfo& e = p->MagicArrEffectEntry(m->wMagicID);
  e.nParam1 = Sat32(info.nParam2);
  e.nParam2 = Sat32(info.nParam3);
  e.nParam3 = Sat32(info.nParam4);
  // The entry is changed in place and the flag marks it as still to be sent; no message leaves
  // from here.
  p->m_bNeedSendMagicEffect = true;
}

bool ChangeSkillCD(const std::string& sSkill, char op, std::int64_t nSeconds) {
  TEngineRegistries* r = MonsterRegistries();
  const TMagic* m = r ? SkillNamed(sSkill) : nullptr;
  // Zero seconds is refused for each operator, so "=" with 0 does not clear a cool-down.
  if (!m || nSeconds == 0 || (op != '+' && op != '-' && op != '=')) return false;
  const std::int64_t delta = SecondsMs(nSeconds);
  std::uint32_t next = 0;
  const std::uint16_t id = m->wMagicID;
  {
    std::lock_guard<std::mutex> g(g_SkillCdMu);
    // Read again by id under the lock: another change may have published a newer copy since the
    // lookup above, and working from the older one would lose that change.
    const TMagic* cur = r->Magics().FindMagic(id);
    if (!cur) return false;
    const std::int64_t cd = cur->iSkillCD;
    std::int64_t v = cd;
    // With 5000 ms current, "+" 2 gives 7000 and "-" 2 gives 3000. "-" 5 leaves 5000, because a
    // cut that would use up the whole cool-down is not applied.
    if (op == '+')
      v = cd + delta;
    else if (op == '-')
      v = delta < cd ? cd - delta : cd;
    else
      v = delta;
    // The field is an unsigned 32-bit count of milliseconds, so negative results become 0 and the
    // ceiling is about 49.7 days.
    next = static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::uint32_t>::max()));
    if (next != cur->iSkillCD) {
      // The published definition is not edited in place, as other threads may be reading it. A
      // full copy gets the new cool-down and is then published, so the other fields carry over.
      std::vector<std::unique_ptr<TMagic>> copy;
      copy.push_back(std::make_unique<TMagic>(*cur));
      copy.back()->iSkillCD = next;
      r->Magics().Publish(std::move(copy));
    }
  }
  // Each player's run notices the new generation on its own thread, where
  // learners tell their clients (the learnt list is read there only).
  NoteSkillCdChange(id);
  return true;
}

// The player is not used: the change applies to the shared definition and so to everyone who has
// the skill. Exceptions are logged here and do not reach the script runner.
void ActionOfSETSKILLDECCD(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& info) {
  try {
    if (info.sParam2.empty()) return;
    ChangeSkillCD(info.sParam1, OpChar(info.sParam2), Str_ToInt64(info.sParam3, 0));
  } catch (const std::exception& e) {
    OutErrorLog("TNormNpc.SetSkillDecCD", e);
  }
}

void ActionOfGETSKILLCSCD(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  try {
    const TMagic* m = SkillNamed(info.sParam1);
    if (!m || !player) return;
    // Writes the definition's full cool-down in milliseconds to the variable named by sParam2, not
    // the time this player still has to wait.
    SetValueOfName(info.sParam2, std::to_string(m->iSkillCD), player->VarActor());
  } catch (const std::exception& e) {
    OutErrorLog("TNormNpc.GetSkillCSCD", e);
  }
}

void ActionOfGETSKILLDQCD(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  try {
    TPlayObject* p = ActPlayer(player);
    const TMagic* m = SkillNamed(info.sParam1);
    if (!p || !m) return;
    TMagicManager* mm = MagicManager.load();
    // The wait left for this player, or 0 when there is no magic manager.
    const std::int64_t left = mm ? mm->GetCoolTime(p, m->wMagicID) : 0;
    SetValueOfName(info.sParam2, std::to_string(left), p->VarActor());
  } catch (const std::exception& e) {
    OutErrorLog("TNormNpc.GetSkillDQCD", e);
  }
}

void ActtionOfSkillRestCD(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TMagic* m = SkillNamed(info.sParam1);
  // The name is tried first and the number only if that fails, the reverse of the effect action
  // above.
  if (!m) m = SkillNumbered(info.nParam1);
  if (!m) return;
  // The final false means that a skill without its own timer moves all of the player's warrior
  // timers, not just the entry with its id.
  ResetSkillCoolDown(*p, m->wMagicID, info.nParam2, info.nParam3 != 0, false);
}

void ResetSkillCoolDown(TPlayObject& p, std::int32_t id, std::int64_t nTime, bool bMilliseconds,
                        bool bOwnWarriorTimer) {
  std::int64_t time = bMilliseconds ? nTime : SecondsMs(nTime);
  // The substituted value is also what the client is told below, so it receives the real length
  // and not 0.
  if (time == 0) time = p.GetSkillCD(id);
  const Tick now = GetTickCount64();
  // The last use moved back by the time (never before tick 0).
  Tick back = now;
  // At tick 100000, a time of 3000 gives 97000, and 200000 gives 0 because the unsigned tick must
  // not wrap. A negative time moves the use forward: -2000 gives 102000. Adding 1 before negating
  // and 1 after avoids negating the smallest 64-bit value, which has no positive counterpart.
  if (time >= 0)
    back = static_cast<std::uint64_t>(time) >= now ? 0 : now - static_cast<Tick>(time);
  else
    back = now + static_cast<Tick>(-(time + 1)) + 1;
  // These skills keep their last use in fields of their own. Where a skill has two, both must move
  // together, or the one left behind would still hold the old time.
  switch (id) {
    case 26: p.m_dwLatestFireHitTick = p.m_dwLatestFireHitTick2 = back; break;
    case 27: p.m_dwDoMotaeboTick = back; break;
    case 34: p.m_dwLatestLYWOLHitTick = p.m_dwLatestLYWOLHitTick2 = back; break;
    case 35: p.m_dwLatestWindTeboHitTick = p.m_dwLatestWindTeboHitTick2 = back; break;
    case 1056: p.m_dwLatestPursueHitTick = back; break;
    case 1066: p.m_dwSKillKaiTianHitTick = back; break;
    default:
      for (TWarriorMagicInfo& w : p.m_WarriorMagic)
        if (!bOwnWarriorTimer || w.nMagicID == id) w.nNextTick = back;
      break;
  }
  p.SendDefMessage(SM_RESTSKILLCD, id, time, 0, 0, {});
}

void ActionOfSETATTACKEFFTYPE(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int32_t type = Sat32(info.nParam1);
  // Counts how often the same type is set in a row, so a repeat is still visible as a change.
  // Coming from another type, 5, 5, 7 gives counts 1, 2, 1. At the 32-bit maximum the count stays
  // put instead of overflowing.
  if (p->m_nAttackEff == type)
    p->m_nAttackEffNum = p->m_nAttackEffNum < std::numeric_limits<std::int32_t>::max() ? p->m_nAttackEffNum + 1
                                                                                      : p->m_nAttackEffNum;
  else
    p->m_nAttackEffNum = 1;
  // Stored last, since the comparison above needs the previous type.
  p->m_nAttackEff = type;
}

namespace skill_script {

void RegisterSkillActions() {
  RegisterNpcAction(53, &ActionOfAddSkill);
  RegisterNpcAction(90, &ActionOfSkillLevel);
  RegisterNpcAction(543, &ActionOfSetMagicPower);
  RegisterNpcAction(544, &ActionOfSetMagicPower);
  RegisterNpcAction(862, &ActionOfSETMAGICSKILLEFFT);
  RegisterNpcAction(887, &ActionOfSETSKILLDECCD);
  RegisterNpcAction(888, &ActionOfGETSKILLCSCD);
  RegisterNpcAction(889, &ActionOfGETSKILLDQCD);
  RegisterNpcAction(979, &ActtionOfSkillRestCD);
  RegisterNpcAction(962, &ActionOfSETATTACKEFFTYPE);
}

}  // namespace skill_script

}  // namespace quarn
