// Character attribute and skill commands: experience and level, rebirth
// level, attribute points, gender, job, hair, energy, PK points, skills,
// revival and money; and the target's side of RM_CMD_SKILLOPT.
#include <algorithm>
#include <climits>

#include "chat/CmdTarget.h"
#include "chat/ChatServices.h"
#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "foundation/records/MsgQueueRecords.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

constexpr const char* kAbHumName = "人物名称";
constexpr const char* kAbPKPointMsg = "『%s』的PK点数为:%d";
constexpr const char* kAbIncPkPointHelpMsg = "人物名称 PK点数";
constexpr const char* kAbIncPkPointAddPointMsg = "『%s』的PK值已增加%d点...";
constexpr const char* kAbIncPkPointDecPointMsg = "『%s』的PK值已减少%d点...";
constexpr const char* kAbFreePKHumanMsg = "您的PK值已经被清除...";
constexpr const char* kAbFreePKMsg = "『%s』的PK值已经被清除...";
constexpr const char* kAbChangeJobHelpMsg = " 人物名称 职业类型(Warr Wizard Taos)";
constexpr const char* kAbChangeJobHumanMsg = "职业更改成功。";
constexpr const char* kAbChangeJobMsg = "『%s』的职业更改成功。";
constexpr const char* kAbReAliveMsg = "『%s』已获重生.";
constexpr const char* kAbTrainingHelp = "人物名称 技能名称 修炼等级(0-3)";

// The level a command must reach for the rebirth level (no answer below).
constexpr std::uint8_t kAbReNewLevelPermission = 6;
// The highest training level TRAININGSKILL teaches.
constexpr std::int32_t kAbMaxTrainLevel = 3;
// RM_CMD_SKILLOPT's operations.
constexpr std::int64_t kSkillOptSetLevel = 1;
constexpr std::int64_t kSkillOptDelete = 2;
constexpr std::int64_t kSkillOptAdd = 3;
// The change kind and log text of CHANGEMONEY.
constexpr std::int32_t kAbChangeMoneyKind = 7;
// The activity record of a rebirth level change.
constexpr std::int32_t kAbReLevelAct = 9999;

std::string Fmt1(const char* pattern, const std::string& s, std::int64_t n) {
  std::string out = CmdWithName(pattern, s);
  const std::size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(n));
  return out;
}

const TMagic* AbMagicByName(const std::string& name) {
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(std::string_view(name)) : nullptr;
}
const TMagic* AbMagicById(std::int32_t id) {
  TEngineRegistries* r = MonsterRegistries();
  return r ? r->FindMagic(id) : nullptr;
}

// A hint to the target player itself.
void AbTell(TPlayObject& p, const std::string& s, int color) { p.SysMsg(std::string_view(s), color, static_cast<int>(t_Hint)); }

// The named online target, or the offline text (nullptr).
IWorldPlayer* AbTarget(const TCmdCall& c, const std::string& name) {
  IWorldPlayer* t = c.World->PlayerByName(name);
  if (!t || !t->AsPlayObject()) {
    CmdOffline(c, name);
    return nullptr;
  }
  return t;
}

// The target of a command's "name ..." form: nullptr after the usage line
// (when refused) or the offline text.
IWorldPlayer* AbTargetOrUsage(const TCmdCall& c, bool refused, const std::string& usage) {
  if (refused) {
    CmdUsage(c, usage);
    return nullptr;
  }
  return AbTarget(c, c.P(1));
}

void CmdAdjuestExp(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (name.empty() || c.P(2).empty()) {
    CmdUsage(c, "人物名称 经验值");
    return;
  }
  const std::int64_t exp = CmdInt64(c.P(2), -1);
  if (exp == -1) return;  // not a number: nothing
  IWorldPlayer* t = AbTarget(c, name);
  if (!t || exp < 0) return;
  CmdOnTarget(c, t, [exp](TPlayObject& p, TCmdReply&) {
    MyAbil& a = p.Abil();
    a.m_Abil.Exp = exp;
    a.m_WAbil.Exp = exp;
    // The levels the new experience reaches, told to the client.
    p.CheckLevelUp();
    p.SendAbility(false);
  });
}

void CmdAdjuestLevel(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  const std::int32_t level = CmdInt(c.P(2), 1);
  // A negative level is refused like a missing name.
  IWorldPlayer* t = AbTargetOrUsage(c, name.empty() || level < 0, "人物名称 等级");
  if (!t) return;
  const std::string speaker = c.Player->CharName();
  CmdOnTarget(c, t, [level, name, speaker](TPlayObject& p, TCmdReply& r) {
    const std::int32_t before = p.Abil().GetLevel();
    p.QueueMsg(RM_CMD_CHANGELEVEL, level, level, level, level, "", 0);
    r.Say(name + " 等级调整完成。", c_Green);
    if (CmdShowMakeItemMsg()) {
      const TGameConfig* cfg = g_DataConfig.Get();
      const std::int32_t after = cfg ? std::min(level, cfg->nMaxLevel) : level;
      MainOutMessage("[等级调整] " + speaker + "(" + p.m_sCharName + " " + std::to_string(before) + " -> " +
                     std::to_string(after) + ")");
    }
  });
}

void CmdChangeLevel(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& p1 = c.P(1);
  const std::int32_t level = CmdInt(p1, 1);
  if ((!p1.empty() && p1[0] == '?') || level < 0) {
    CmdUsage(c, "");
    return;
  }
  c.Player->QueueMsg(RM_CMD_CHANGELEVEL, level, level, level, level, "", 0);
}

void CmdReNewLevel(const TCmdCall& c) {
  if (c.nLevel < kAbReNewLevelPermission) return;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name)) {
    CmdUsage(c, "人物名称 点数(为空则查看)");
    return;
  }
  const std::int32_t level = CmdInt(c.P(2), -1);
  IWorldPlayer* t = c.World->PlayerByName(name);
  if (!t || !t->AsPlayObject()) {
    c.Say(name + " 没在线上！！！", c_Red);
    return;
  }
  CmdOnTarget(c, t, [level, name](TPlayObject& p, TCmdReply& r) {
    if (level >= 0 && level <= 255) {
      p.m_btReLevel = static_cast<std::uint8_t>(level);
      p.RefShowName();
      p.SendAbility(false);
      std::string where;
      if (p.m_PEnvir) where = p.m_PEnvir->sMapDesc + "(" + p.m_PEnvir->sMapName + ")";
      CmdWriteActLog(p, kAbReLevelAct, {p.m_nCurrX, p.m_nCurrY, level, 0, 0}, "GM调整 " + where);
    }
    r.Say(name + " 的转生等级为 " + std::to_string(p.m_btReLevel), c_Green);
  });
}

void CmdBonuPoint(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  IWorldPlayer* t = AbTargetOrUsage(c, name.empty(), "人物名称 属性点数(不输入为查看点数)");
  if (!t) return;
  const std::int32_t count = CmdInt(c.P(2), 0);
  CmdOnTarget(c, t, [count, name](TPlayObject& p, TCmdReply& r) {
    if (count > 0) {
      p.m_nBonusPoint = count;
      p.QueueMsg(RM_ADJUST_BONUS, 0, 0, 0, 0, "", 0);
      return;
    }
    const TNakedAbility& b = p.m_BonusAbil;
    const std::string points = StrFormat(
        "未分配点数:%d 已分配点数:(DC:%d MC:%d SC:%d AC:%d MAC:%d HP:%d MP:%d HIT:%d SPEED:%d)", p.m_nBonusPoint,
        b.DC, b.MC, b.SC, b.AC, b.MAC, b.HP, b.MP, b.Hit, b.Speed);
    r.Say(name + "的属性点数为:" + points, c_Red);
  });
}

// DELBONUSPOINT (returned false) and RESTBONUSPOINT (returned true).
void ClearBonus(const TCmdCall& c, bool boReturn) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  IWorldPlayer* t = AbTargetOrUsage(c, name.empty(), "人物名称");
  if (!t) return;
  CmdOnTarget(c, t, [boReturn, name](TPlayObject& p, TCmdReply& r) {
    const TNakedAbility& b = p.m_BonusAbil;
    if (boReturn) {
      const std::int64_t sum = static_cast<std::int64_t>(b.DC) + b.MC + b.SC + b.AC + b.MAC + b.HP + b.MP + b.Hit +
                               b.Speed + b.X2 + p.m_nBonusPoint;
      p.m_nBonusPoint = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
    } else {
      p.m_nBonusPoint = 0;
    }
    p.m_BonusAbil = TNakedAbility{};
    p.QueueMsg(RM_ADJUST_BONUS, 0, 0, 0, 0, "", 0);
    p.HasLevelUp(0);
    AbTell(p, boReturn ? "分配点数已复位！！！" : "分配点数已清除！！！", c_Red);
    r.Say(name + (boReturn ? " 的分配点数已复位." : " 的分配点数已清除."), c_Green);
  });
}

void CmdDelBonuPoint(const TCmdCall& c) { ClearBonus(c, false); }
void CmdRestBonuPoint(const TCmdCall& c) { ClearBonus(c, true); }

void CmdChangeGender(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  const std::string& word = c.P(2);
  int gender = -1;
  if (word == "Man" || word == "Male" || word == "0") gender = 0;
  if (word == "Woman" || word == "Female" || word == "1") gender = 1;
  if (name.empty() || gender < 0) {
    CmdUsage(c, "人物名称 性别(男、女)");
    return;
  }
  IWorldPlayer* t = c.World->PlayerByName(name);
  if (!t || !t->AsPlayObject()) {
    c.Say(name + "没有在线！！！", c_Red);
    return;
  }
  CmdOnTarget(c, t, [gender](TPlayObject& p, TCmdReply& r) {
    if (p.m_btGender == gender) {
      r.Say(p.m_sCharName + " 的性别未改变！！！", c_Red);
      return;
    }
    p.m_btGender = static_cast<std::uint8_t>(gender);
    p.FeatureChanged(FC_GENDER, gender, 0, true);
    r.Say(p.m_sCharName + " 的性别已改变。", c_Green);
  });
}

// The job a word names (-1: none). The help offers "Warr" and "Taos" as
// well as the full words.
int AbJobOf(const std::string& word) {
  if (SameTextAscii(word, "Warrior") || SameTextAscii(word, "Warr")) return 0;
  if (SameTextAscii(word, "Wizard")) return 1;
  if (SameTextAscii(word, "Taoist") || SameTextAscii(word, "Taos")) return 2;
  return -1;
}

void CmdChangeJob(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  const int job = AbJobOf(c.P(2));
  // A word that names no job is refused and changes nothing.
  IWorldPlayer* t = AbTargetOrUsage(c, name.empty() || job < 0, kAbChangeJobHelpMsg);
  if (!t) return;
  CmdOnTarget(c, t, [job, name](TPlayObject& p, TCmdReply& r) {
    p.m_btJob = static_cast<std::uint8_t>(job);
    p.HasLevelUp(0);
    AbTell(p, kAbChangeJobHumanMsg, c_Green);
    r.Say(CmdWithName(kAbChangeJobMsg, name), c_Green);
  });
}

void CmdHair(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  const std::int32_t hair = CmdInt(c.P(2), 0);
  IWorldPlayer* t = AbTargetOrUsage(c, name.empty() || hair < 0, "人物名称 类型值");
  if (!t) return;
  CmdOnTarget(c, t, [hair, name](TPlayObject& p, TCmdReply& r) {
    p.m_btHair = static_cast<std::uint8_t>(hair & 0xFF);
    p.FeatureChanged(FC_HAIR, p.m_btHair, 0, true);
    r.Say(name + " 的头发已改变。", c_Green);
  });
}

void CmdHunger(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, false)) return;
  const std::string& name = c.P(1);
  const std::int32_t value = CmdInt(c.P(2), 0);
  if (name.empty() || value < 0) {
    CmdUsage(c, "人物名称 能量值");
    return;
  }
  IWorldPlayer* t = c.World->PlayerByName(name);
  if (!t || !t->AsPlayObject()) {
    c.Say(name + "没有在线！！！", c_Red);
    return;
  }
  CmdOnTarget(c, t, [value, name](TPlayObject& p, TCmdReply& r) {
    p.m_nHungerStatus = value;
    p.QueueMsg(RM_MYSTATUS, 0, 0, 0, 0, "", 0);
    p.RefMyStatus();
    r.Say(name + " 的能量值已改变。", c_Green);
  });
}

void CmdPKpoint(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  IWorldPlayer* t = AbTargetOrUsage(c, !name.empty() && name[0] == '?', kAbHumName);
  if (!t) return;
  CmdOnTarget(c, t, [name](TPlayObject& p, TCmdReply& r) {
    r.Say(Fmt1(kAbPKPointMsg, name, p.Abil().m_nPkPoint), c_Green);
  });
}

void CmdIncPkPoint(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  IWorldPlayer* t = AbTargetOrUsage(c, !name.empty() && name[0] == '?', kAbIncPkPointHelpMsg);
  if (!t) return;
  const std::int32_t amount = CmdInt(c.P(2), 0);
  CmdOnTarget(c, t, [amount, name](TPlayObject& p, TCmdReply& r) {
    auto& pk = p.Abil().m_nPkPoint;  // its writes reach the scan record
    // Held at the 32-bit range instead of wrapping round.
    pk = static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(pk) + amount, INT32_MIN, INT32_MAX));
    p.RefNameColor();
    if (amount > 0)
      r.Say(Fmt1(kAbIncPkPointAddPointMsg, name, amount), c_Green);
    else
      r.Say(Fmt1(kAbIncPkPointDecPointMsg, name, -static_cast<std::int64_t>(amount)), c_Green);
  });
}

void CmdFreePenalty(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  IWorldPlayer* t = AbTargetOrUsage(c, !name.empty() && name[0] == '?', kAbHumName);
  if (!t) return;
  CmdOnTarget(c, t, [name](TPlayObject& p, TCmdReply& r) {
    p.Abil().m_nPkPoint = 0;
    p.RefNameColor();
    AbTell(p, kAbFreePKHumanMsg, c_Green);
    r.Say(CmdWithName(kAbFreePKMsg, name), c_Green);
  });
}

void CmdTrainingSkill(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const TTrainingForm f = TrainingForm(c.P(1), c.P(2), c.P(3));
  if (f.sSkill.empty() || f.nLevel < 0) {
    CmdUsage(c, kAbTrainingHelp);
    return;
  }
  IWorldPlayer* t = c.Player;
  if (!f.sName.empty()) {
    t = c.World->PlayerByName(f.sName);
    if (!t) {
      c.Say(CmdWithName("%s不在线，或在其它服务器上！！", f.sName), c_Red);
      return;
    }
  }
  t->QueueMsg(RM_CMD_SKILLOPT, kSkillOptSetLevel, f.nLevel, 0, 0, f.sSkill, 0);
}

void CmdTrainingMagic(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const TTrainingForm f = TrainingForm(c.P(1), c.P(2), c.P(3));
  if ((!c.P(1).empty() && c.P(1)[0] == '?') || f.sSkill.empty() || f.nLevel < 0 || f.nLevel > kAbMaxTrainLevel) {
    CmdUsage(c, kAbTrainingHelp);
    return;
  }
  IWorldPlayer* t = c.Player;
  if (!f.sName.empty() && !(t = AbTarget(c, f.sName))) return;
  const TMagic* m = AbMagicByName(f.sSkill);
  if (!m) {
    c.Say(CmdWithName("%s 技能名称不正确！！！", f.sSkill), c_Red);
    return;
  }
  const std::int32_t id = m->wMagicID;
  CmdOnTarget(c, t, [id, f](TPlayObject& p, TCmdReply& r) {
    if (p.FindLearnedMagic(id)) {
      r.Say(CmdWithName("%s 技能已修炼过了！！！", f.sSkill), c_Red);
      return;
    }
    p.QueueMsg(RM_CMD_SKILLOPT, kSkillOptAdd, f.nLevel, 0, 0, f.sSkill, 0);
  });
}

void CmdDelSkill(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  const std::string& skill = c.P(2);
  IWorldPlayer* t = AbTargetOrUsage(c, name.empty() || skill.empty(), "人物名称 技能名称)");
  if (!t) return;
  t->QueueMsg(RM_CMD_SKILLOPT, kSkillOptDelete, 0, 0, 0, skill, 0);
}

void CmdReAlive(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  IWorldPlayer* t = AbTargetOrUsage(c, CmdAsksUsage(name), kAbHumName);
  if (!t) return;
  t->QueueMsg(RM_CMD_REALIVE, 0, 0, 0, 0, "", 0);
  c.Say(CmdWithName(kAbReAliveMsg, name), c_Green);
  c.Say(name + " 已获重生。", c_Green);
}

void CmdChangeMoney(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& op = c.P(2);
  // Without an operation (or with a negative amount) nothing is changed.
  const std::int32_t amount = CmdInt(c.P(3), 0);
  if (op.empty() || amount < 0 || !c.Play) return;
  c.Play->ChangeMoney(CmdInt(c.P(1), 0), op[0], static_cast<std::uint64_t>(amount), kAbChangeMoneyKind,
                      "CmdChangeMoney", true);
}

// ---- the target's side of RM_CMD_SKILLOPT ----

std::size_t AbFindByName(const TPlayObject& p, const std::string& name, bool fromLast) {
  const std::size_t n = p.m_MagicList.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = fromLast ? n - 1 - k : k;
    const TMagic* m = AbMagicById(p.m_MagicList[i].wMagIdx);
    if (m && SameTextAscii(m->sMagicName, name)) return i;
  }
  return n;
}

bool OpSkillOpt(TPlayObject& p, TProcessMessage& m) {
  const std::string skill = GbkToUtf8(m.sMsg);
  switch (m.wParam) {
    case kSkillOptSetLevel: {
      const std::size_t i = AbFindByName(p, skill, false);
      if (i >= p.m_MagicList.size()) break;
      TSaveUserMagic& s = p.m_MagicList[i];
      s.btLevel = static_cast<std::uint8_t>(std::clamp<std::int64_t>(m.nParam1, 0, 255));
      p.uMsg->SendMsg(&p, RM_MAGIC_LVEXP, s.wMagIdx, s.btLevel, s.btLevelUp, s.nTranPoint, "");
      AbTell(p, StrFormat("%s的修改炼等级为%d", skill.c_str(), s.btLevel), c_Green);
      break;
    }
    case kSkillOptDelete: {
      if (skill == "All") {
        for (std::size_t i = p.m_MagicList.size(); i-- > 0;)
          p.SendDelMagic(p.m_MagicList[i].wMagIdx);
        p.m_MagicList.clear();
      } else {
        const std::size_t i = AbFindByName(p, skill, true);
        if (i < p.m_MagicList.size()) {
          p.SendDelMagic(p.m_MagicList[i].wMagIdx);
          p.m_MagicList.erase(p.m_MagicList.begin() + static_cast<std::ptrdiff_t>(i));
          AbTell(p, StrFormat("技能%s已删除。", skill.c_str()), c_Green);
          p.RecalcHitSpeed();
        }
      }
      p.SendMyMagic();
      break;
    }
    case kSkillOptAdd: {
      const TMagic* def = AbMagicByName(skill);
      if (def && p.AddSkill(def->wMagicID, static_cast<std::uint8_t>(std::clamp<std::int64_t>(m.nParam1, 0, 255))))
        AbTell(p, StrFormat(" %s 技能修炼成功！！！", skill.c_str()), c_Green);
      break;
    }
    default: return false;
  }
  p.RecalcAbilitys(true);
  p.SendAbility(false);
  return false;
}

}  // namespace

void InstallAbilityCommands() {
  using C = TGameCommand;
  RegisterCommandHandler(&C::ADJUESTEXP, &CmdAdjuestExp);
  RegisterCommandHandler(&C::ADJUESTLEVEL, &CmdAdjuestLevel);
  RegisterCommandHandler(&C::LEVEL, &CmdChangeLevel);
  RegisterCommandHandler(&C::RENEWLEVEL, &CmdReNewLevel);
  RegisterCommandHandler(&C::BONUSPOINT, &CmdBonuPoint);
  RegisterCommandHandler(&C::DELBONUSPOINT, &CmdDelBonuPoint);
  RegisterCommandHandler(&C::RESTBONUSPOINT, &CmdRestBonuPoint);
  RegisterCommandHandler(&C::CHANGEGENDER, &CmdChangeGender);
  RegisterCommandHandler(&C::CHANGEJOB, &CmdChangeJob);
  RegisterCommandHandler(&C::HAIR, &CmdHair);
  RegisterCommandHandler(&C::HUNGER, &CmdHunger);
  RegisterCommandHandler(&C::PKPOINT, &CmdPKpoint);
  RegisterCommandHandler(&C::INCPKPOINT, &CmdIncPkPoint);
  RegisterCommandHandler(&C::FREEPENALTY, &CmdFreePenalty);
  RegisterCommandHandler(&C::TRAINING, &CmdTrainingSkill);
  RegisterCommandHandler(&C::TRAININGSKILL, &CmdTrainingMagic);
  RegisterCommandHandler(&C::DELETESKILL, &CmdDelSkill);
  RegisterCommandHandler(&C::REALIVE, &CmdReAlive);
  RegisterCommandHandler(&C::CHANGEMONEY, &CmdChangeMoney);
}

void RegisterAbilityTargetRows() { RegisterPlayOperate(RM_CMD_SKILLOPT, "RM_CMD_SKILLOPT", &OpSkillOpt); }

}  // namespace quarn
