// Movement, recall and search commands: game masters jump to maps, cells
// and players or move a whole map's players; married pairs, masters and
// group leaders call their partners; searches tell where players stand.
// Nothing moves here: every move is RM_CDM_MAPMOVE queued to the mover.
// Work that reads another world thread's map or players (the collection of
// MAPMOVE, the partner's side of DEAR and MASTER) runs on that thread, and
// the speaker's answers come back to the speaker's thread.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "chat/ChatServices.h"
#include "chat/CmdFamilyKit.h"
#include "chat/CommandDispatch.h"
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/BodyOwner.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "social/SocialWorld.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

using cmdkit::kGmMoveKind;
using cmdkit::kUserMoveKind;
using cmdkit::QueueMapMove;

constexpr const char* kMapMoveHelpMsg = "源地图  目标地图";
constexpr const char* kMapMoveMapNotFound = "地图〖%s〗不存在！！！";
constexpr const char* kHumNameHelpMsg = "人物名称";
constexpr const char* kCannotMoveMsg = "无法移动到地图: %s X:%s Y:%s";
constexpr const char* kNoFunctionYetMsg = "您现在还无法使用此功能！！！";
constexpr const char* kMapForbidsMsg = "此地图禁止使用此命令！！！";
constexpr const char* kYouAreNotMasterMsg = "您都没师徒关系查什么？";
constexpr const char* kYourMasterNotOnlineMsg = "您的师父还没有上线！！！";
constexpr const char* kYourMasterListNotOnlineMsg = "您的徒弟还没有上线！！！";
constexpr const char* kYourMasterNowLocateMsg = "您的师父现在位于:";
constexpr const char* kYourMasterListNowLocateMsg = "您的徒弟现在位于:";
constexpr const char* kYourMasterSearchLocateMsg = "您的师父正在找您，他现在位于:";
constexpr const char* kYourMasterListSearchLocateMsg = "您的徒弟正在找您，他现在位于:";

// MAPMOVE collects within this many cells of the source map's centre.
constexpr std::int32_t kMapMoveRange = 1000;
// One spouse or master recall per this many ms (a use passes when more
// than this has gone by).
constexpr std::int64_t kPartnerRecallWaitMs = 9999;
// One SEARCHING per this many ms below the level that skips the wait.
constexpr std::int64_t kProbeWaitMs = 10000;
constexpr std::int32_t kProbeWaitSeconds = 10;
// Levels that skip a wait or the item.
constexpr std::uint8_t kUserMoveFreeLevel = 7;
constexpr std::uint8_t kProbeFreeLevel = 3;
constexpr std::uint8_t kRecallItemFreeLevel = 6;  // "5 or less" needs the item
// USERMOVE's default coordinates for texts that are not numbers.
constexpr std::int32_t kUserMoveDefaultXY = -1;
// The client setting that shows the group recall switch.
constexpr std::int64_t kGroupRecallConfigTag = 106;
// The member's run gives up a move to its leader's thread that has not
// brought it there within this many ms.
constexpr std::int64_t kGroupRecallMoveWaitMs = 5000;

std::int64_t NowMs() { return static_cast<std::int64_t>(GetTickCount64()); }

std::string FillS(const char* pattern, const std::string& a) { return StrFormat(pattern, a.c_str()); }

TEnvirnoment* FindMapNamed(const std::string& sName) {
  TMapManager* m = EnvirMapManager();
  return m ? m->FindMap(sName) : nullptr;
}

bool StartsWithQuestion(const std::string& p) { return !p.empty() && p[0] == '?'; }

TPlayObject* OnlineByName(const TCmdCall& c, const std::string& sName) {
  IWorldPlayer* w = c.World ? c.World->PlayerByName(sName) : nullptr;
  if (!w || !ValidPlayer(w)) return nullptr;
  return w->AsPlayObject();
}

// ---- MOVE, MAPMOVE, POSITIONMOVE, USERMOVE ----

void CmdMapMove(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, false) || !c.Play) return;
  const std::string& map = c.P(1);
  if (map.empty() || StartsWithQuestion(map)) return;
  if (!FindMapNamed(map)) return;
  OutDebugLogF(">>13>>%s %s %d %d", c.Play->m_sCharName.c_str(), map.c_str(), 0, 0);
  QueueMapMove(c.Player, map, 0, 0, kGmMoveKind);
}

void CmdMapMoveHuman(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  const std::string& src = c.P(1);
  const std::string& dst = c.P(2);
  if (dst.empty() || src.empty() || StartsWithQuestion(src)) {
    CmdUsage(c, kMapMoveHelpMsg);
    return;
  }
  TEnvirnoment* srcMap = FindMapNamed(src);
  TEnvirnoment* dstMap = FindMapNamed(dst);
  if (!srcMap) {
    c.Say(FillS(kMapMoveMapNotFound, src), c_Red);
    return;
  }
  if (!dstMap) {
    c.Say(FillS(kMapMoveMapNotFound, dst), c_Red);
    return;
  }
  const IWorldPlayer* speaker = c.Player;
  cmdkit::RunOnMapThread(srcMap, [srcMap, speaker, dst] { MapMoveHumans(srcMap, speaker, dst); });
}

void CmdPositionMove(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true) || !c.Play) return;
  try {
    const std::string& map = c.P(1);
    const std::string& sx = c.P(2);
    const std::string& sy = c.P(3);
    if (map.empty() || sx.empty() || sy.empty() || StartsWithQuestion(map) || c.nLevel < c.Cmd->nPerMissionMax) return;
    TEnvirnoment* e = FindMapNamed(map);
    if (!e) return;
    const std::int32_t x = CmdInt(sx, 0), y = CmdInt(sy, 0);
    if (e->CanWalk(x, y, true)) {
      OutDebugLogF(">>15>>%s %s %d %d", c.Play->m_sCharName.c_str(), map.c_str(), x, y);
      QueueMapMove(c.Player, map, x, y, kGmMoveKind);
    } else {
      c.Say(StrFormat(kCannotMoveMsg, map.c_str(), sx.c_str(), sy.c_str()), c_Green);
    }
  } catch (const std::exception& ex) {
    OutErrorLog(std::string("[Exceptioin] TPlayObject.CmdPositionMove ") + ex.what());
  }
}

void CmdUserMoveXY(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  if (!p->BodyPowers().m_boTeleport) {
    c.Say(kNoFunctionYetMsg, c_Red);
    return;
  }
  const std::string& sx = c.P(1);
  const std::string& sy = c.P(2);
  const std::int32_t x = CmdInt(sx, kUserMoveDefaultXY), y = CmdInt(sy, kUserMoveDefaultXY);
  TEnvirnoment* e = FindMapNamed(p->m_sMapName);
  if (!e) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t now = NowMs();
  const std::int64_t revival = cfg ? cfg->nRevivalMoveTime : 0;
  if (revival > 1000 && now - static_cast<std::int64_t>(p->m_dwRevivalTick) < revival) {
    c.Say("请稍后再使用此功能", c_Red);
    return;
  }
  if (e->Flag.boNOPOSITIONMOVE || e->Flag.boNOSAFEPOSITIONMOVE) {
    c.Say(kMapForbidsMsg, c_Red);
    return;
  }
  // The cell must lie on the map and be walkable: the map's occupancy test
  // lets cells off the map and walls pass.
  if (!e->CanWalk(x, y, true) ||
      !e->CanWalkOfItem(x, y, cfg && cfg->boUserMoveCanDupObj, cfg && cfg->boUserMoveCanOnItem)) {
    c.Say(StrFormat(kCannotMoveMsg, p->m_sMapName.c_str(), sx.c_str(), sy.c_str()), c_Green);
    return;
  }
  const std::int64_t waitSeconds = cfg ? cfg->dwUserMoveTime : 0;
  const std::uint64_t elapsed = static_cast<std::uint64_t>(now - p->m_dwTeleportTick);
  if (elapsed > static_cast<std::uint64_t>(waitSeconds * 1000) || c.nLevel >= kUserMoveFreeLevel) {
    p->m_dwTeleportTick = now;
    OutDebugLogF(">>16>>%s %s %d %d", p->m_sCharName.c_str(), p->m_sMapName.c_str(), x, y);
    QueueMapMove(c.Player, p->m_sMapName, x, y, kUserMoveKind);
    return;
  }
  c.Say(std::to_string(waitSeconds - static_cast<std::int64_t>(elapsed / 1000)) + "秒之后才可以再使用此功能！！！",
        c_Red);
}

// ---- RECALL, REGOTO ----

void CmdRecallHuman(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true) || !c.Play) return;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name)) {
    CmdUsage(c, kHumNameHelpMsg);
    return;
  }
  c.Play->RecallHuman(name);
}

void CmdReGotoHuman(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true) || !c.Play) return;
  const std::string& name = c.P(1);
  if (CmdAsksUsage(name)) {
    CmdUsage(c, kHumNameHelpMsg);
    return;
  }
  TPlayObject* t = OnlineByName(c, name);
  if (!t) {
    CmdOffline(c, name);
    return;
  }
  // The target's place is read on its own thread; the move is queued to
  // the speaker from there.
  IWorldPlayer* speaker = c.Player;
  const std::string speakerName = c.Play->m_sCharName;
  auto go = [t, speaker, speakerName] {
    if (!ValidCret(t) || !ValidPlayer(speaker)) return;
    const std::string map = t->m_sMapName;
    const std::int32_t x = t->m_nCurrX, y = t->m_nCurrY;
    OutDebugLogF(">>19>>%s %s %d %d", speakerName.c_str(), map.c_str(), x, y);
    QueueMapMove(speaker, map, x, y, kGmMoveKind);
  };
  if (!c.World || c.World->OnPlayerThread(t) || !c.World->PostToPlayerThread(t, go)) go();
}

// ---- DEARRECALL, MASTERECALL ----

void CmdDearRecall(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  if (StartsWithQuestion(c.P(1))) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " (夫妻传送，将对方传送到自己身边，对方必须允许传送。)", c_Green);
    return;
  }
  if (p->m_sDearName.empty()) {
    c.Say("你没有结婚！！！", c_Red);
    return;
  }
  if (p->m_PEnvir && p->m_PEnvir->Flag.boNODEARRECALL) {
    c.Say("本地图禁止夫妻传送！！！", c_Red);
    return;
  }
  auto* spouse = dynamic_cast<TPlayObject*>(p->GetSpouse());
  if (!spouse || !ValidCret(spouse)) {
    c.Say(p->m_btGender != 0 ? "你的老公不在线！！！" : "你的老婆不在线！！！", c_Red);
    return;
  }
  const std::int64_t now = NowMs();
  if (now - p->m_dwDearRecallTick > kPartnerRecallWaitMs) {
    p->m_dwDearRecallTick = now;
    // The spouse's consent is read on its own thread.
    p->RecallPlayer(spouse, TPlayObject::TRecallConsent::Dear);
    return;
  }
  c.Say("稍等会才能再次使用此功能！！！", c_Red);
}

void CmdMasterRecall(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  if (StartsWithQuestion(c.P(1))) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " (师徒传送，师父可以将徒弟传送到自己身边，徒弟必须允许传送。)", c_Green);
    return;
  }
  if (!p->m_boMaster) {
    c.Say("只能师父才能使用此功能！！！", c_Red);
    return;
  }
  if (p->m_MasterList.empty()) {
    c.Say("你的徒弟一个都不在线！！！", c_Red);
    return;
  }
  if (p->m_PEnvir && p->m_PEnvir->Flag.boNOMASTERRECALL) {
    c.Say("本地图禁止师徒传送！！！", c_Red);
    return;
  }
  const std::int64_t now = NowMs();
  if (now - p->m_dwMasterRecallTick > kPartnerRecallWaitMs) {
    p->m_dwMasterRecallTick = now;
    for (const std::string& id : std::vector<std::string>(p->m_MasterList)) {
      // Each apprentice's consent is read on its own thread.
      if (TPlayObject* a = SocialOnline(id)) p->RecallPlayer(a, TPlayObject::TRecallConsent::Master);
    }
    return;
  }
  c.Say("稍等伙才能再次使用此功能！！！", c_Red);
}

// ---- ALLOWGROUPCALL, GROUPRECALLL ----

void CmdAllowGroupReCall(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  p->m_boAllowGroupReCall = !p->m_boAllowGroupReCall;
  p->SendDefMessage(SM_NotifyClientConfig, 0, 0, kGroupRecallConfigTag, p->m_boAllowGroupReCall ? 1 : 0, "");
}

void CmdGroupRecall(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  if (!p->BodyPowers().m_boRecallSuite && c.nLevel < kRecallItemFreeLevel) {
    c.Say(kNoFunctionYetMsg, c_Red);
    return;
  }
  if (p->m_PEnvir && p->m_PEnvir->Flag.boNORECALL) {
    c.Say(kMapForbidsMsg, c_Red);
    return;
  }
  const std::int64_t now = NowMs();
  const std::int64_t d = std::max<std::int64_t>(0, (now - p->m_dwGroupRcallTick) / 1000);
  p->m_dwGroupRcallTick += d * 1000;
  if (c.nLevel >= kRecallItemFreeLevel) p->m_wGroupRcallTime = 0;
  p->m_wGroupRcallTime = static_cast<std::uint16_t>(std::max<std::int64_t>(0, p->m_wGroupRcallTime - d));
  if (p->m_wGroupRcallTime > 0) {
    c.Say(StrFormat("%d 秒后才能使用！", static_cast<int>(p->m_wGroupRcallTime)), c_Red);
    return;
  }
  ICreatureGroup* g = p->Group();
  if (!g || g->GetGroupOwner() != p->m_sUserID) return;
  const std::vector<std::string> members = g->GetMemberList();
  const cmdkit::TSpeakerRef speaker = cmdkit::SpeakerOf(c);
  for (std::size_t i = 1; i < members.size(); ++i) {
    TPlayObject* m = SocialOnline(members[i]);
    if (!m) continue;
    // The member's switch and map are read on its own thread; a refusal
    // goes back to the speaker's.
    auto ask = [m, speaker] {
      if (!ValidCret(m)) return;
      if (!m->m_boAllowGroupReCall) {
        cmdkit::Answer(speaker, {{m->m_sCharName + " 禁止天地合一传送。", c_Red}});
      } else if (m->m_PEnvir && m->m_PEnvir->Flag.boNORECALL) {
        cmdkit::Answer(speaker, {{m->m_sCharName + " 所在地图禁止传送。", c_Red}});
      } else {
        m->m_boGroupRecall.store(true);
        m->WakeRun();
      }
    };
    if (!c.World || c.World->OnPlayerThread(m) || !c.World->PostToPlayerThread(m, ask)) ask();
  }
  p->m_dwGroupRcallTick = now;
  const TGameConfig* cfg = g_DataConfig.Get();
  p->m_wGroupRcallTime = static_cast<std::uint16_t>(std::clamp(cfg ? cfg->nGroupRecallTime : 0, 0, 0xFFFF));
}

// ---- SEARCHING, DEAR, MASTER ----

void CmdSearchHuman(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  if (!p->BodyPowers().m_boProbeNecklace && c.nLevel < kRecallItemFreeLevel) {
    c.Say(kNoFunctionYetMsg, c_Red);
    return;
  }
  const std::string& name = c.P(1);
  if (name.empty()) {
    c.Say("命令格式: @" + c.Cmd->sCmd + " 人物名称", c_Red);
    return;
  }
  const std::int64_t now = NowMs();
  const std::uint64_t elapsed = static_cast<std::uint64_t>(now - p->m_dwProbeTick);
  if (elapsed > static_cast<std::uint64_t>(kProbeWaitMs) || c.nLevel >= kProbeFreeLevel) {
    p->m_dwProbeTick = now;
    if (TPlayObject* t = OnlineByName(c, name)) {
      // Where the player stands is read on its own thread, the line goes
      // back to the speaker's.
      auto tell = [t, speaker = cmdkit::SpeakerOf(c), name] {
        if (!ValidCret(t)) return;
        const std::string desc = t->m_PEnvir ? t->m_PEnvir->sMapDesc : std::string();
        cmdkit::Answer(speaker, {{name + " 现在位于 " + desc + " " + std::to_string(t->m_nCurrX) + ":" +
                                      std::to_string(t->m_nCurrY),
                                  c_Blue}});
      };
      if (!c.World || c.World->OnPlayerThread(t) || !c.World->PostToPlayerThread(t, tell)) tell();
    } else {
      c.Say(name + " 现在不在线，或位于其它服务器上！！！", c_Red);
    }
    return;
  }
  c.Say(std::to_string(kProbeWaitSeconds - static_cast<std::int64_t>(elapsed / 1000)) +
            " 秒之后才可以再使用此功能！！！",
        c_Red);
}

// The partner's side of a search, on the partner's own thread: the partner
// gets its two lines, and the speaker the partner's location line through
// the speaker's thread.
void PartnerSide(IChatWorld* world, TPlayObject* partner, const cmdkit::TSpeakerRef& speaker, std::string sTheirLine,
                 std::string sSpeakerLine, std::vector<std::pair<std::string, int>> speakerLines) {
  auto run = [partner, speaker, sTheirLine, sSpeakerLine, speakerLines]() mutable {
    if (!ValidCret(partner)) return;
    IWorldPlayer* w = partner;
    w->SysMsg(sTheirLine, c_Green, t_Hint);
    w->SysMsg(sSpeakerLine, c_Green, t_Hint);
    speakerLines.emplace_back(cmdkit::LocationLine(*partner), c_Green);
    cmdkit::Answer(speaker, std::move(speakerLines));
  };
  if (!world || world->OnPlayerThread(partner) || !world->PostToPlayerThread(partner, run)) run();
}

void CmdSearchDear(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  if (StartsWithQuestion(c.P(1))) {
    c.Say("此命令用于查询配偶当前所在位置。", c_Red);
    return;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  if (p->m_sDearName.empty()) {
    c.Say(cfg->g_sYouAreNotMarryedMsg, c_Red);
    return;
  }
  auto* spouse = dynamic_cast<TPlayObject*>(p->GetSpouse());
  const bool male = p->m_btGender == 0;
  if (!spouse || !ValidCret(spouse)) {
    c.Say(male ? cfg->g_sYourWifeNotOnlineMsg : cfg->g_sYourHusbandNotOnlineMsg, c_Red);
    return;
  }
  std::vector<std::pair<std::string, int>> mine;
  if (male)
    mine.emplace_back(cfg->g_sYourWifeNowLocateMsg, c_Green);
  else
    mine.emplace_back(cfg->g_sYourHusbandNowLocateMsg, c_Red);
  PartnerSide(c.World, spouse, cmdkit::SpeakerOf(c),
              male ? cfg->g_sYourHusbandSearchLocateMsg : cfg->g_sYourWifeSearchLocateMsg, cmdkit::LocationLine(*p),
              std::move(mine));
}

void CmdSearchMaster(const TCmdCall& c) {
  TPlayObject* p = c.Play;
  if (!p) return;
  if (StartsWithQuestion(c.P(1))) {
    c.Say("此命令用于查询师徒当前所在位置。", c_Red);
    return;
  }
  if (p->m_sMasterName.empty()) {
    c.Say(kYouAreNotMasterMsg, c_Red);
    return;
  }
  const cmdkit::TSpeakerRef speaker = cmdkit::SpeakerOf(c);
  if (p->m_boMaster) {
    std::vector<TPlayObject*> online;
    for (const std::string& id : p->m_MasterList)
      if (TPlayObject* a = SocialOnline(id)) online.push_back(a);
    if (online.empty()) {
      c.Say(kYourMasterListNotOnlineMsg, c_Red);
      return;
    }
    c.Say(kYourMasterListNowLocateMsg, c_Green);
    const std::string mine = cmdkit::LocationLine(*p);
    for (TPlayObject* a : online) PartnerSide(c.World, a, speaker, kYourMasterSearchLocateMsg, mine, {});
    return;
  }
  TPlayObject* master = p->m_MasterHuman.empty() ? nullptr : SocialOnline(p->m_MasterHuman);
  if (!master) {
    c.Say(kYourMasterNotOnlineMsg, c_Red);
    return;
  }
  PartnerSide(c.World, master, speaker, kYourMasterListSearchLocateMsg, cmdkit::LocationLine(*p),
              {{kYourMasterNowLocateMsg, c_Red}});
}

// ---- the member's side of the group recall ----

void GroupRecallRunStep(TPlayObject& p) { GroupRecallStep(p); }

}  // namespace

std::int32_t MapMoveHumans(TEnvirnoment* src, const IWorldPlayer* speaker, const std::string& sDest) {
  TPlayManager* pm = PlayManageOf(src);
  if (!pm) return 0;
  const std::int32_t cx = src->Header.wWidth / 2, cy = src->Header.wHeight / 2;
  std::vector<TPlayObject*> movers;
  pm->ForEachPlayer([&](IWorldPlayer* w) {
    if (w == speaker || !ValidPlayer(w)) return;
    TPlayObject* p = w->AsPlayObject();
    if (!p || !p->CheckPlayer() || p->m_boGhost || p->m_PEnvir != src) return;
    if (std::abs(p->m_nCurrX - cx) > kMapMoveRange || std::abs(p->m_nCurrY - cy) > kMapMoveRange) return;
    movers.push_back(p);
  });
  // The walk runs last to first: the moves go out in list order.
  for (auto it = movers.rbegin(); it != movers.rend(); ++it) {
    OutDebugLogF(">>14>>%s %s %d %d", (*it)->m_sCharName.c_str(), sDest.c_str(), 0, 0);
    QueueMapMove(*it, sDest, 0, 0, kGmMoveKind);
  }
  return static_cast<std::int32_t>(movers.size());
}

void GroupRecallStep(TPlayObject& member) {
  if (!member.m_boGroupRecall.load()) return;
  ICreatureGroup* g = member.Group();
  const std::string owner = g ? g->GetGroupOwner() : std::string();
  TPlayObject* leader = owner.empty() ? nullptr : SocialOnline(owner);
  if (leader == &member) leader = nullptr;
  // Which thread runs the leader is what it publishes; its map is read only
  // by that thread.
  if (leader && !leader->IsOnOwnerThread()) {
    const std::int64_t now = NowMs();
    if (member.m_dwGroupRecallMoveTick == 0) {
      // First to a random point of the leader's map, as the leader's thread
      // names it: the recall follows on the leader's thread.
      member.m_dwGroupRecallMoveTick = now;
      leader->RunOnOwnerThread([to = member.FStru](TBaseObject* l) {
        auto* m = dynamic_cast<TPlayObject*>(CretFromIdent(to));
        if (l->m_PEnvir && m && ValidCret(m)) QueueMapMove(m, l->m_sMapName, 0, 0, kGmMoveKind);
      });
      return;
    }
    if (now - member.m_dwGroupRecallMoveTick <= kGroupRecallMoveWaitMs) return;
    OutDebugLog("group recall of " + member.m_sCharName + ": the move to the leader's map did not arrive");
    leader = nullptr;
  }
  member.m_boGroupRecall.store(false);
  member.m_dwGroupRecallMoveTick = 0;
  if (leader) leader->RecallHuman(member.m_sCharName);
}

void InstallGroupRecallStep() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterPlayStep(TPlayStepKind::Run, "group recall", &GroupRecallRunStep); });
}

void InstallMoveCommands() {
  using C = TGameCommand;
  RegisterCommandHandler(&C::MOVE, &CmdMapMove);
  RegisterCommandHandler(&C::MAPMOVE, &CmdMapMoveHuman);
  RegisterCommandHandler(&C::POSITIONMOVE, &CmdPositionMove);
  RegisterCommandHandler(&C::USERMOVE, &CmdUserMoveXY);
  RegisterCommandHandler(&C::RECALL, &CmdRecallHuman);
  RegisterCommandHandler(&C::REGOTO, &CmdReGotoHuman);
  RegisterCommandHandler(&C::DEARRECALL, &CmdDearRecall);
  RegisterCommandHandler(&C::MASTERECALL, &CmdMasterRecall);
  RegisterCommandHandler(&C::ALLOWGROUPCALL, &CmdAllowGroupReCall);
  RegisterCommandHandler(&C::GROUPRECALLL, &CmdGroupRecall);
  RegisterCommandHandler(&C::SEARCHING, &CmdSearchHuman);
  RegisterCommandHandler(&C::DEAR, &CmdSearchDear);
  RegisterCommandHandler(&C::MASTER, &CmdSearchMaster);
  InstallGroupRecallStep();
}

}  // namespace quarn
