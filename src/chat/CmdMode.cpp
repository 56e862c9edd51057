// Mode, information, switch, script and test commands: the game master's
// own modes, counts and status texts, another player's level and debug
// log, the word filter, drop limits, skill revival, member functions, the
// monsters' gathering point, quests for everybody, the prayer mutiny,
// status and effect tests and the Test table.
#include <algorithm>
#include <memory>
#include <mutex>

#include "chat/ChatBodies.h"
#include "chat/ChatServices.h"
#include "chat/CmdGmCommands.h"
#include "chat/CmdTarget.h"
#include "config/ConfigStore.h"
#include "engine/drops/DropSets.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

constexpr const char* kModeGameMaster = "已进入管理员模式.";
constexpr const char* kModeReleaseGameMaster = "已退出管理员模式.";
constexpr const char* kModeObserver = "已进入隐身模式.";
constexpr const char* kModeReleaseObserver = "已退出隐身模式.";
constexpr const char* kModeSuperman = "已进入无敌模式.";
constexpr const char* kModeReleaseSuperman = "已退出无敌模式.";
constexpr const char* kModeMapNotFound = "指定的地图不存在！！！";
constexpr const char* kModeHumName = "人物名称";

// Levels of the commands that test a fixed level (no answer below it).
constexpr std::uint8_t kModeFixedLevel = 6;
constexpr std::uint8_t kModeShowEffectLevel = 10;
constexpr std::int32_t kModeMaxPermission = 10;
// Bounds the index into the player's status arrays in CmdTestStatus: 0 to 49 are accepted.
constexpr std::int32_t kModeStatusCount = 50;
// SM_NotifyClientConfig's tag for the skill revival switch.
constexpr std::int32_t kModeRelieveConfigTag = 101;
// Test's fixed values.
constexpr std::int32_t kTestIceWallKind = 7;
constexpr std::uint32_t kTestIceWallTime = 110000;
constexpr std::int64_t kTestIceWallDamage = 1000;
constexpr std::int32_t kTestIceWallEffect = 1108;
constexpr std::int32_t kTestBuff = 14;
constexpr std::int32_t kTestMarryX = 388, kTestMarryY = 288, kTestMarryNpc = 29;
constexpr std::int32_t kTestPoisonKind = 5;
constexpr std::int64_t kTestPoisonTime = 10;
constexpr std::int32_t kTestMoveKind = 1100;

// The hooks are set by one caller and read by commands, so the mutex guards them together with the
// flag that keeps the log line from repeating.
struct TCmdTestMarriageSlot {
  std::mutex mu;
  TCmdTestMarriage hooks;
  bool absentSaid = false;
};
TCmdTestMarriageSlot& MarriageSlot() {
  static TCmdTestMarriageSlot s;
  return s;
}
// Returns a copy so that the hooks are called after the lock is released; a hook that itself calls
// SetCmdTestMarriage then does not deadlock.
TCmdTestMarriage MarriageHooks() {
  TCmdTestMarriageSlot& s = MarriageSlot();
  std::lock_guard<std::mutex> g(s.mu);
  // SendPos alone stands for the presence of the whole set in this test, so callers still check
  // each hook before using it.
  if (!s.hooks.SendPos && !s.absentSaid) {
    s.absentSaid = true;
    OutDebugLog("command Test: the marriage managers are not present; the marriage rows do nothing");
  }
  return s.hooks;
}

void CmdGameMasterMode(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true) || !c.Play) return;
  c.Play->m_boAdminMode = !c.Play->m_boAdminMode;
  c.Say(c.Play->m_boAdminMode ? kModeGameMaster : kModeReleaseGameMaster, c_Green);
}

// Uses a flag of its own: observer mode sets m_boSuperManEx instead, so leaving one mode does not
// end the other.
void CmdChangeSuperManMode(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true) || !c.Play) return;
  c.Play->m_boSuperMan = !c.Play->m_boSuperMan;
  c.Say(c.Play->m_boSuperMan ? kModeSuperman : kModeReleaseSuperman, c_Green);
}

void CmdChangeObMode(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    CmdUsage(c, "");
    return;
  }
  TPlayObject* p = c.Play;
  if (!p) return;
  // The order differs by direction. On entering, the disappear message goes out before the hide
  // mode is set; on leaving, the hide mode is lifted before the turn message shows the player
  // again with direction and position. The lines after the branch then bring all three flags to
  // the new state.
  const bool on = !p->m_boObMode;
  if (on) {
    p->SendRefMsg(RM_DISAPPEAR, 1, 0, 0, 0, "");
  } else {
    p->setm_boFixedHideMode(false);
    p->SendRefMsg(RM_TURN, p->m_btDirection, p->m_nCurrX, p->m_nCurrY, 0, "");
  }
  p->m_boObMode = on;
  p->setm_boFixedHideMode(on);
  p->m_boSuperManEx = on;
  c.Say(on ? kModeObserver : kModeReleaseObserver, c_Green);
}

void CmdHumanCount(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (CmdAsksUsage(c.P(1))) {
    CmdUsage(c, "地图号");
    return;
  }
  TMapManager* mm = EnvirMapManager();
  TEnvirnoment* e = mm ? mm->FindMap(c.P(1)) : nullptr;
  if (!e) {
    c.Say(kModeMapNotFound, c_Red);
    return;
  }
  // Two counts from different sources are reported: the first from the play manager belonging to
  // the map (0 when there is none), the second from the map itself. They need not agree.
  TPlayManager* pm = PlayManageOf(e);
  c.Say(StrFormat("人物数量：%d", pm ? pm->GetMapHum() : 0), c_Green);
  c.Say(std::to_string(e->GetHumCount()), c_Green);
}

void CmdHumanInfo(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name)) {
    CmdUsage(c, kModeHumName);
    return;
  }
  IWorldPlayer* t = c.World->PlayerByName(name);
  // A player entry with no play object behind it is answered as if offline.
  if (!t || !t->AsPlayObject()) {
    CmdOffline(c, name);
    return;
  }
  // The text is built in the callback from the target's object, and the answer goes through the
  // reply object instead of c, which belongs to the speaker's call.
  CmdOnTarget(c, t, [](TPlayObject& p, TCmdReply& r) { r.Say(p.GeTBaseObjectInfo(), c_Green); });
}

void CmdShowMapInfo(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    CmdUsage(c, "");
    return;
  }
  TEnvirnoment* e = c.Play ? c.Play->m_PEnvir : nullptr;
  if (!e) return;
  c.Say(StrFormat("地图名称: %s(%s)", e->sMapName.c_str(), e->sMapDesc.c_str()), c_Green);
  c.Say(StrFormat("地图大小: X(%d) Y(%d)", static_cast<int>(e->Header.wWidth), static_cast<int>(e->Header.wHeight)),
        c_Green);
}

void CmdTotal(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  // Sent as a hear message in the configured hear colours, not as a hint line through c.Say.
  c.Player->SendDefMessage(SM_HEAR, 0, 0, 0, 0,
                           HearBody(StrFormat("总在线人数: %d", c.World->UserCount()), cfg->btHearMsgFColor,
                                    cfg->btHearMsgBColor));
}

// Two limits apply, both measured against the level the line runs at: the level to be given, and
// the level the target already has. At level 6 a speaker can give 6 but not 7, and cannot lower a
// player who stands at 8.
void CmdSetPermission(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  // A missing or unreadable level reads as 0, so a line with only a name sets that player to 0.
  const std::int32_t level = CmdInt(c.P(2), 0);
  if (name.empty() || level < 0 || level > kModeMaxPermission) {
    CmdUsage(c, "人物名称 权限等级(0 - 10)");
    return;
  }
  // Nobody gives a level above the one the line runs at.
  if (level > c.nLevel) {
    c.Say(kCmdNoPermission, c_Red);
    return;
  }
  IWorldPlayer* t = c.World->PlayerByName(name);
  if (!t || !t->AsPlayObject()) {
    CmdOffline(c, name);
    return;
  }
  // Copied into locals so that the callback captures values and does not depend on c still being
  // there when it runs.
  const std::uint8_t runLevel = c.nLevel;
  const std::string speaker = c.Player->CharName();
  CmdOnTarget(c, t, [level, runLevel, name, speaker](TPlayObject& p, TCmdReply& r) {
    // ... nor changes a player above it.
    const std::int32_t before = p.Permission();
    if (before > runLevel) {
      r.Say(kCmdNoPermission, c_Red);
      return;
    }
    if (CmdShowMakeItemMsg())
      MainOutMessage(StrFormat("[权限调整] %s (%s %d -> %d)", speaker.c_str(), p.m_sCharName.c_str(), before, level));
    // The range check above keeps the level within 0 to 10, so the narrowing cast loses nothing.
    p.SetPermission(static_cast<std::uint8_t>(level));
    r.Say(name + " 当前权限为: " + std::to_string(level), c_Red);
  });
}

void CmdSetLog(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& name = c.P(1);
  if (!name.empty() && name[0] == '?') {
    CmdUsage(c, "");
    return;
  }
  // An empty name skips the lookup and gets the same "not found" answer as an unknown one.
  IWorldPlayer* t = name.empty() ? nullptr : c.World->PlayerByName(name);
  if (!t) {
    c.Say(name + " 玩家未找到 ", c_Red);
    return;
  }
  const bool on = !t->m_boLog.load();
  // Written directly from the speaker's side without CmdOnTarget, which the flag's atomic load and
  // store allow.
  t->m_boLog.store(on);
  c.Say(name + (on ? " 开启日志 " : " 关闭日志 "), c_Red);
}

// Flips one switch for the whole service, not for the speaker alone. Speakers below level 6 get no
// answer.
void CmdDisableFilter(const TCmdCall& c) {
  if (c.nLevel < kModeFixedLevel) return;
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    c.Say("启用/禁止文字过滤功能。", c_Red);
    return;
  }
  const bool on = !FilterWordOn();
  SetFilterWord(on);
  c.Say(on ? "已启用文字过滤。" : "已禁止文字过滤。", c_Green);
}

void CmdDropSet(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, false)) return;
  // A missing or unreadable number selects set 0; a negative one ends the command without an
  // answer.
  const std::int32_t idx = CmdInt(c.P(1), 0);
  const std::int32_t second = CmdInt(c.P(2), 0);
  if (idx < 0 || second < 0 || !ValidPlayer(c.Player)) return;
  if (TDropSetMgr* d = DropSetMgr()) d->SetDropSet(idx);
}

// The server's flag and the client's copy must change together, so both commands go through here.
// The client receives tag 101 with 1 for allowed or 0 for denied.
void SkillRelieve(const TCmdCall& c, bool allow) {
  if (!c.Play) return;
  c.Play->m_AllowSkillRelieve = allow;
  c.Play->SendDefMessage(SM_NotifyClientConfig, 0, 0, kModeRelieveConfigTag, allow ? 1 : 0, "");
}
void CmdAllowSkillRelieve(const TCmdCall& c) { SkillRelieve(c, true); }
void CmdDenySkillRelieve(const TCmdCall& c) { SkillRelieve(c, false); }

void CmdMemberFunction(const TCmdCall& c) {
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    c.Say("打开会员功能窗口.", c_Red);
    return;
  }
  // The NPC comes from the thread that runs the speaker's map, so the menu opened depends on where
  // the speaker stands. Without a map or thread npc is null, and ValidNpc is relied on to turn
  // that away.
  TEnvirThread* t = c.Play ? EnvirThreadOf(c.Play->m_PEnvir) : nullptr;
  IWorldNpc* npc = t ? t->ManageNPC : nullptr;
  if (ValidNpc(npc)) npc->GotoLable(c.Player, "@Member");
}

void CmdMemberFunctionEx(const TCmdCall& c) {
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    c.Say("打开会员功能窗口.", c_Red);
    return;
  }
  // Reaches the same label through the player's function NPC, without looking at the map or its
  // thread.
  c.Player->FuncNpcCall("@Member", {});
}

void CmdMission(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (c.P(1).empty() || c.P(2).empty() || !c.Play || !c.Play->m_PEnvir) {
    CmdUsage(c, "X  Y");
    return;
  }
  TMissionTarget m;
  m.boMission = true;
  // The target map is the one the speaker stands on when the command is given; moving away later
  // does not change it.
  m.sMissionMap = c.Play->m_PEnvir->sMapName;
  // The coordinates are not compared with the map's size, and an unreadable one becomes 0.
  m.nMissionX = CmdInt(c.P(1), 0);
  m.nMissionY = CmdInt(c.P(2), 0);
  SetMission(m);
  c.Say("怪物集中目标已设定为: " + m.sMissionMap + "(" + std::to_string(m.nMissionX) + ":" +
            std::to_string(m.nMissionY) + ")",
        c_Green);
}

void CmdStartQuest(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (c.P(1).empty()) {
    CmdUsage(c, "问答名称");
    return;
  }
  c.World->SendQuestMsg(c.P(1));
}

// Stores the moment the mutiny ends, in Unix seconds, not its length. Giving the command again
// replaces that moment, counted from now, and does not add to the time left.
void CmdSpirtStart(const TCmdCall& c) {
  if (c.nLevel < kModeFixedLevel) return;
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    c.Say("此命令用于开始祈祷生效宝宝叛变。", c_Red);
    return;
  }
  // A missing, unreadable, zero or negative length falls back to the configured one; a setting of
  // 1800000 milliseconds gives 1800 seconds.
  std::int64_t seconds = CmdInt(c.P(1), -1);
  // The setting is in milliseconds.
  if (seconds <= 0) seconds = g_DataConfig->dwSpiritMutinyTime / 1000;
  // Added in 64 bits and capped, because the shared value is a 32-bit number and a very long
  // duration would otherwise wrap to a negative time.
  const std::int64_t until = std::min<std::int64_t>(GetUnixTime() + seconds, INT32_MAX);
  g_nSpiritMutinyTime.store(static_cast<std::int32_t>(until));
  c.Say("祈祷叛变已开始。持续时长 " + std::to_string(seconds) + " 秒。", c_Green);
}

void CmdSpirtStop(const TCmdCall& c) {
  if (c.nLevel < kModeFixedLevel) return;
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    c.Say("此命令用于停止祈祷生效导致宝宝叛变。", c_Red);
    return;
  }
  // Zero lies before any current time, so it stands for an end that has already passed.
  g_nSpiritMutinyTime.store(0);
  c.Say("祈祷叛变已停止。", c_Green);
}

void CmdTestStatus(const TCmdCall& c) {
  if (c.nLevel < kModeFixedLevel || !c.Play) return;
  const std::int32_t n = CmdInt(c.P(1), 0);
  const std::int32_t seconds = CmdInt(c.P(2), 0);
  // The upper limit for seconds keeps the multiplication below within 32 bits: 2147483 gives
  // 2147483000, which fits, while 2147484 would overflow.
  if (n < 0 || n >= kModeStatusCount || seconds < 0 || seconds > INT32_MAX / 1000) {
    CmdUsage(c, "类型(0..11) 时长");
    return;
  }
  TPlayObject* p = c.Play;
  // The duration is kept in milliseconds next to its starting tick; both entries are written
  // together so that the time left is not measured from an older start.
  p->m_wStatusTimeArr[static_cast<std::size_t>(n)] = seconds * 1000;
  p->m_dwStatusArrTick[static_cast<std::size_t>(n)] = static_cast<std::int64_t>(GetTickCount64());
  // The buff list takes the same number but counts in seconds. A duration of 0 removes the buff
  // instead of adding one.
  if (ICreatureBuff* b = p->Buff()) {
    if (seconds > 0)
      b->AddBuff(n, seconds);
    else
      b->DelBuff(n);
  }
  c.Say(StrFormat("状态编号:%d 时间长度: %d 秒", n, seconds), c_Green);
}

void CmdShowEffect(const TCmdCall& c) {
  if (c.nLevel < kModeShowEffectLevel || !c.Play) return;
  c.Play->SendRefMsg(RM_SHOWEFFECT, CmdInt(c.P(1), 0), 0, 0, 0, c.Play->m_formatId);
}

// The first word picks the row. AddJB is matched without regard to ASCII case, the numbers must
// match exactly, and an unknown word does nothing and gives no answer.
void CmdTest(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  const std::string& w = c.P(1);
  if (SameTextAscii(w, "AddJB")) {
    // A text that is no number adds nothing.
    const std::int64_t gold = CmdInt64(c.P(2), 0);
    if (gold > 0) p->IncGold(static_cast<std::uint64_t>(gold), "IncGold");
  } else if (w == "1") {
    if (p->m_PEnvir && p->m_PEnvir->EventManage)
      p->m_PEnvir->EventManage->AddEvent(std::make_unique<TIceWallEvent>(
          p, p->m_nCurrX, p->m_nCurrY, kTestIceWallKind, kTestIceWallTime, kTestIceWallDamage, kTestIceWallEffect));
  } else if (w == "2") {
    // Only switches the mode off; unlike CmdChangeSuperManMode it does not toggle.
    p->m_boSuperMan = false;
  } else if (w == "3") {
    p->SysMsg(std::string("可复活 ") + (p->m_boRevival ? "True" : "False"), c_Green, t_None);
  } else if (w == "4") {
    if (ICreatureBuff* b = p->Buff()) b->AddBuff(kTestBuff, 0);
    p->RefBuff();
  } else if (w == "5") {
    // An empty merchant view is passed because no NPC stands behind this test dialog.
    TMerchantView none;
    p->SendMenuMsg(none, "测试中...", "同意", "拒绝");
  } else if (w == "6" || w == "8") {
    const TCmdTestMarriage h = MarriageHooks();
    // The position is sent before the request for both rows. Each hook is checked separately,
    // since the installed set may be only partly filled.
    if (h.SendPos) h.SendPos(kTestMarryX, kTestMarryY, kTestMarryNpc);
    if (w == "6" && h.ReqMarray) h.ReqMarray(*p);
    if (w == "8" && h.ReqDivorce) h.ReqDivorce(*p);
  } else if (w == "7" || w == "9") {
    const TCmdTestMarriage h = MarriageHooks();
    // Only the exact text 1 means yes; a missing or different argument is a refusal.
    const bool agree = c.P(2) == "1";
    if (w == "7" && h.MarryAgree) h.MarryAgree(*p, agree);
    if (w == "9" && h.DivorceAgree) h.DivorceAgree(*p, agree);
  } else if (w == "11") {
    // Indexes 0 to 6 are shown to the speaker as 1 to 7.
    for (int i = 0; i < 7; ++i)
      p->SysMsg(StrFormat("强元素序号=%d,值=%lld", i + 1, static_cast<long long>(p->Abil().m_MacDefAbil[i])), c_Red,
                t_None);
  } else if (w == "14") {
    p->MakePoison(kTestPoisonKind, kTestPoisonTime, 0, false, nullptr, 0);
  } else if (w == "15") {
    // The qualified name calls the base class version directly, bypassing any override in the
    // player class. The move stays on the current map, and missing coordinates read as 0.
    if (p->m_PEnvir) p->TBaseObject::SpaceMove(p->m_PEnvir->sMapName, CmdInt(c.P(2), 0), CmdInt(c.P(3), 0), kTestMoveKind);
  }
}

}  // namespace

// Replaces the whole set at once. A Test command already running keeps the copy it took from
// MarriageHooks.
void SetCmdTestMarriage(TCmdTestMarriage hooks) {
  TCmdTestMarriageSlot& s = MarriageSlot();
  std::lock_guard<std::mutex> g(s.mu);
  s.hooks = std::move(hooks);
}

// Handlers are tied to members of TGameCommand, not to the typed words, so the member names must
// be spelled here exactly as declared, SUEPRMAN included.
void InstallModeCommands() {
  using C = TGameCommand;
  RegisterCommandHandler(&C::GAMEMASTER, &CmdGameMasterMode);
  RegisterCommandHandler(&C::OBSERVER, &CmdChangeObMode);
  RegisterCommandHandler(&C::SUEPRMAN, &CmdChangeSuperManMode);
  RegisterCommandHandler(&C::HUMANCOUNT, &CmdHumanCount);
  RegisterCommandHandler(&C::INFO, &CmdHumanInfo);
  RegisterCommandHandler(&C::MAP, &CmdShowMapInfo);
  RegisterCommandHandler(&C::TOTAL, &CmdTotal);
  RegisterCommandHandler(&C::SETPERMISSION, &CmdSetPermission);
  RegisterCommandHandler(&C::SetLog, &CmdSetLog);
  RegisterCommandHandler(&C::DISABLEFILTER, &CmdDisableFilter);
  RegisterCommandHandler(&C::DropSet, &CmdDropSet);
  RegisterCommandHandler(&C::AllowSkillRelieve, &CmdAllowSkillRelieve);
  RegisterCommandHandler(&C::DenySkillRelieve, &CmdDenySkillRelieve);
  RegisterCommandHandler(&C::MEMBERFUNCTION, &CmdMemberFunction);
  RegisterCommandHandler(&C::MEMBERFUNCTIONEX, &CmdMemberFunctionEx);
  RegisterCommandHandler(&C::MISSION, &CmdMission);
  RegisterCommandHandler(&C::STARTQUEST, &CmdStartQuest);
  RegisterCommandHandler(&C::SPIRIT, &CmdSpirtStart);
  RegisterCommandHandler(&C::SPIRITSTOP, &CmdSpirtStop);
  RegisterCommandHandler(&C::TESTSTATUS, &CmdTestStatus);
  RegisterCommandHandler(&C::SHOWEFFECT, &CmdShowEffect);
  RegisterCommandHandler(&C::Test, &CmdTest);
}

}  // namespace quarn
