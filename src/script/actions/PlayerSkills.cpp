// Skills: removing them (all, one by name, those of other jobs), reading a
// skill's level, training points with at most one level per change, and
// the spells a script makes the client cast.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace skillactions {

// Bounds the index into MaxTrain: TrainOf reads entries 0 to 9 and nothing beyond.
constexpr int kMaxTrainLevels = 10;
// CHANGETRANPOINT's training state reaches the client this much later.
constexpr std::uint32_t kTranPointStateDelayMs = 100;

// Null means either that the registries are not there yet or that no skill has this name; callers
// treat both alike.
const TMagic* SkillByName(const std::string& name) {
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(std::string_view(name)) : nullptr;
}
const TMagic* SkillById(std::int32_t id) {
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(id) : nullptr;
}

// The JSON is put together by hand, which works without escaping because only numbers and two
// fixed words are inserted. A free text such as a skill name would need escaping first.
void DiyMsgSkillLevel(IScriptPlayer* player, TPlayObject& p, std::int32_t id, std::int32_t before, std::int32_t after) {
  if (!player) return;
  const std::string who = p.CheckHero() ? "英雄" : "角色";
  player->ProcessDiyMsg("_skill_upgrade_", "{\"skill_id\":" + std::to_string(id) + ",\"unlock_object\":\"" + who +
                                               "\",\"pre_upgrade_level\":" + std::to_string(before) +
                                               ",\"after_upgrade_level\":" + std::to_string(after) + "}");
}

// A level outside the table needs 0 points, so callers need no range check of their own.
std::int32_t TrainOf(const TMagic& m, std::int32_t level) {
  return level >= 0 && level < kMaxTrainLevels ? m.MaxTrain[level] : 0;
}

}  // namespace skillactions

using namespace skillactions;

void ActionOfClearSkill(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The client is told while the list still holds the skill numbers; clearing first would leave
  // nothing to send. Abilities are recalculated once, after the list is empty.
  for (std::size_t i = p->m_MagicList.size(); i-- > 0;) p->SendDelMagic(p->m_MagicList[i].wMagIdx);
  p->m_MagicList.clear();
  p->RecalcAbilitys(true);
}

void ActionOfDelSkill(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TMagic* m = SkillByName(info.sParam1);
  if (!m) {
    ScriptActionError(npc, player, "", info, "DELSKILL");
    return;
  }
  // An unknown skill name was an error above, but a known skill the player has not learned ends
  // here silently. At most one entry is removed, and the return right after the erase means the
  // shifted list is not walked any further.
  for (std::size_t i = p->m_MagicList.size(); i-- > 0;) {
    if (p->m_MagicList[i].wMagIdx != m->wMagicID) continue;
    p->m_MagicList.erase(p->m_MagicList.begin() + static_cast<std::ptrdiff_t>(i));
    p->SendDelMagic(m->wMagicID);
    p->RecalcAbilitys(true);
    return;
  }
}

void ActionOfDelNoJobSkill(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Walking backwards keeps the erase harmless: only entries already visited move down, so none is
  // skipped.
  for (std::size_t i = p->m_MagicList.size(); i-- > 0;) {
    const TMagic* m = SkillById(p->m_MagicList[i].wMagIdx);
    // A learned skill that the registries do not know is kept, since its job cannot be compared.
    if (!m || m->btJob == p->m_btJob) continue;
    p->SendDelMagic(m->wMagicID);
    p->m_MagicList.erase(p->m_MagicList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void ActionOfGetMagicLevel(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty()) return;
  // This stays the answer for an unknown skill, one not learned, and a second parameter other than
  // 0 or 1. The variable is written in all these cases.
  std::string result = "-1";
  const TMagic* m = SkillByName(info.sParam1);
  if (TSaveUserMagic* s = m ? p->FindLearnedMagic(m->wMagicID) : nullptr) {
    if (info.nParam2 == 0) result = std::to_string(s->btLevel);
    else if (info.nParam2 == 1) result = std::to_string(s->btLevelUp);
  }
  SetValueOfName(info.sParam3, result, p->VarActor());
}

void ActionOfReleaseMagic(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // Only the skill's existence is checked here, not whether the player has learned it.
  if (!p || !SkillById(static_cast<std::int32_t>(info.nParam1))) return;
  // The third script parameter is passed before the second, so the order must not be "tidied".
  // Command 505 passes 1 as the fourth argument and 506 passes 0.
  p->NextReleaseMagic(static_cast<std::int32_t>(info.nParam1), static_cast<std::int32_t>(info.nParam3),
                      static_cast<std::int32_t>(info.nParam2), info.nCMDCode == 505 ? 1 : 0,
                      static_cast<std::int32_t>(info.nParam4));
}

void ActionChangeTranPoint(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty()) return;
  const TMagic* m = SkillByName(info.sParam1);
  // The player's skill of exactly that name.
  if (!m || m->sMagicName != info.sParam1) return;
  TSaveUserMagic* s = p->FindLearnedMagic(m->wMagicID);
  if (!s) return;
  const std::int64_t points = Str_ToInt64(info.sParam3, 0);
  // Kept because the level may change below, while the upgrade message needs both the old and the
  // new one.
  const std::int32_t before = s->btLevel;
  switch (OpChar(info.sParam2)) {
    case '+': {
      // Added in 64 bits, so a large script number cannot overflow the stored 32-bit points.
      const std::int64_t d = static_cast<std::int64_t>(s->nTranPoint) + points;
      const std::int32_t need = TrainOf(*m, before);
      if (d < need) {
        s->nTranPoint = static_cast<std::int32_t>(d);
      } else {
        // One level at most per command, and not above btTrainLv. At level 1 with 80 points, a
        // need of 100 and +50, the sum 130 gives level 2 with 30 points. A remainder large enough
        // for another level stays as points.
        s->btLevel = static_cast<std::uint8_t>(std::min<std::int32_t>(before + 1, m->btTrainLv));
        s->nTranPoint = static_cast<std::int32_t>(std::clamp<std::int64_t>(d - need, 0, INT32_MAX));
      }
      // Sent even when the level did not move; the two levels are then equal.
      DiyMsgSkillLevel(player, *p, m->wMagicID, before, s->btLevel);
      break;
    }
    case '-': {
      const std::int64_t d = static_cast<std::int64_t>(s->nTranPoint) - points;
      if (d < 0) {
        if (before == 0) {
          s->nTranPoint = 0;  // a level-0 skill stops at no points
        } else {
          // The level is lowered first because the next line reads the need of the new level.
          // Level 2 with 30 points losing 50 is 20 short; with a need of 100 at level 1 it ends
          // there with 80. A loss of 200 would end at level 1 with 0, without costing a second
          // level.
          s->btLevel = static_cast<std::uint8_t>(before - 1);
          s->nTranPoint = static_cast<std::int32_t>(std::max<std::int64_t>(d + TrainOf(*m, s->btLevel), 0));
        }
      } else {
        s->nTranPoint = static_cast<std::int32_t>(d);
      }
      DiyMsgSkillLevel(player, *p, m->wMagicID, before, s->btLevel);
      break;
    }
    // Sets the points alone: the level stays, even if the points exceed its need, and no upgrade
    // message is sent.
    case '=': s->nTranPoint = static_cast<std::int32_t>(std::clamp<std::int64_t>(points, 0, INT32_MAX)); break;
    default: break;
  }
  // The client's training state, a moment later (the run turns it into
  // SM_MAGIC_LVEXP, as a skill's own training sends it).
  p->Msg().SendDelayMsg(p, RM_MAGIC_LVEXP, m->wMagicID, s->btLevel, s->btLevelUp, s->nTranPoint, "",
                        kTranPointStateDelayMs);
}

// 505 and 506 share a handler that compares nCMDCode with 505, so these numbers and that test
// belong together.
void RegisterPlayerSkillActions() {
  RegisterNpcAction(96, &ActionOfClearSkill);
  RegisterNpcAction(52, &ActionOfDelSkill);
  RegisterNpcAction(97, &ActionOfDelNoJobSkill);
  RegisterNpcAction(542, &ActionOfGetMagicLevel);
  RegisterNpcAction(505, &ActionOfReleaseMagic);
  RegisterNpcAction(506, &ActionOfReleaseMagic);
  RegisterNpcAction(419, &ActionChangeTranPoint);
}

}  // namespace quarn
