// Reload commands: the administrator list, drop limits, upgrade points and
// the monsters' drop lists (rebuilt on the main-loop thread, as the
// console's reloads are), the scrolling notices, nearby merchants' scripts,
// the special NPCs of every world thread and the NPC in front of the game
// master; and the target's side of RM_CMD_RELOADNPC and RM_CMD_RELOADMANAGE.
#include <exception>
#include <functional>

#include "chat/ChatServices.h"
#include "chat/CmdTarget.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "foundation/files/SideLists.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// The level the table reloads ask for (no answer below it).
constexpr std::uint8_t kReloadFixedLevel = 6;
// RELOADMANAGE's type that would need an NPC id the command never carries.
constexpr std::int64_t kReloadManageById = 3;
// The table groups of the drop limits, upgrade points and drop lists.
constexpr int kReloadGroupDropLists = 3;
constexpr int kReloadGroupDropSet = 17;
constexpr int kReloadGroupUpgPoint = 18;

std::function<IDataLoader*()>& ReloadLoaderSource() {
  static std::function<IDataLoader*()> f;
  return f;
}

// Runs `load` on the main-loop thread; `done` (or `failed` when it throws
// or reports a failure by a negative count, as the loader's guard does)
// then goes to the speaker, if the same player is still online.
void ReloadOnMainLoop(const TCmdCall& c, const char* what, std::function<int(IDataLoader&)> load, std::string done,
                      std::string failed) {
  const auto& source = ReloadLoaderSource();
  IDataLoader* loader = source ? source() : nullptr;
  if (!loader) {
    OutErrorLog(std::string("command reload: no data loader; ") + what + " not done");
    return;
  }
  IChatWorld* world = c.World;
  IWorldPlayer* speaker = c.Player;
  const std::string name = speaker->CharName();
  world->RunOnMainLoop([world, speaker, name, loader, what, load, done, failed] {
    std::string answer = done;
    try {
      if (load(*loader) < 0 && !failed.empty()) {
        OutErrorLog(std::string("command reload ") + what + " of " + name + " failed");
        answer = failed;
      }
    } catch (const std::exception& e) {
      OutErrorLog(std::string("command reload ") + what + " of " + name + " failed: ", e);
      if (failed.empty()) return;
      answer = failed;
    }
    IWorldPlayer* now = world->PlayerByName(name);
    if (now != speaker || !ValidPlayer(now)) return;
    // The answer travels on the speaker's own thread.
    auto say = [world, speaker, name, answer] {
      if (ValidPlayer(speaker) && world->PlayerByName(name) == speaker) speaker->SysMsg(answer, c_Green, t_Hint);
    };
    if (world->OnPlayerThread(speaker) || !world->PostToPlayerThread(speaker, say)) say();
  });
}

void CmdReLoadAdmin(const TCmdCall& c) {
  if (c.nLevel < kReloadFixedLevel) return;
  ReloadOnMainLoop(c, "LoadAdminList", [](IDataLoader& l) { return l.RunLoad(TLoadId::LoadAdminList); },
                   "管理员列表重新加载成功...", "");
}

void CmdReloadDropSet(const TCmdCall& c) {
  if (c.nLevel < kReloadFixedLevel) return;
  ReloadOnMainLoop(c, "LoadDropSet", [](IDataLoader& l) { return l.ReloadExcle(kReloadGroupDropSet); },
                   "产出限制列表重新加载成功...", "");
}

void CmdReloadUpgPoint(const TCmdCall& c) {
  if (c.nLevel < kReloadFixedLevel) return;
  ReloadOnMainLoop(c, "LoadUpgPoint", [](IDataLoader& l) { return l.ReloadExcle(kReloadGroupUpgPoint); },
                   "加点列表重新加载成功...", "");
}

void CmdReloadMonItems(const TCmdCall& c) {
  if (c.nLevel < kReloadFixedLevel) return;
  // Every monster's drop list into a new table, swapped in whole.
  ReloadOnMainLoop(c, "MonItems", [](IDataLoader& l) { return l.ReloadExcle(kReloadGroupDropLists); },
                   "怪物爆物品列表重加载完成...", "怪物爆物品列表重加载失败！！！");
}

void CmdReloadLineNotice(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    CmdUsage(c, "");
    return;
  }
  TSideLists* lists = ServiceSideLists();
  if (lists && lists->LoadLineNotice(lists->NoticeFile("LineNotice.txt")))
    c.Say("重新加载公告设置信息完成。", c_Green);
  else
    c.Say("重新加载公告设置信息失败！！！", c_Red);
}

void CmdReloadNpc(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  c.Player->QueueMsg(RM_CMD_RELOADNPC, 0, 0, 0, 0, "", 0);
}

void CmdReloadManage(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  c.Player->QueueMsg(RM_CMD_RELOADMANAGE, CmdInt(c.P(1), 0), 0, 0, 0, "", 0);
}

void CmdReloadSpecialRing(const TCmdCall&) {}

void CmdDelNpc(const TCmdCall& c) {
  if (!CheckPermission(c, *c.Cmd, true)) return;
  if (!c.P(1).empty() && c.P(1)[0] == '?') {
    CmdUsage(c, "");
    return;
  }
  TPlayObject* p = c.Play;
  TBaseObject* obj = p ? p->GetPoseCreate(true) : nullptr;
  auto* npc = dynamic_cast<IWorldNpc*>(obj);
  TEnvirThread* thread = p ? EnvirThreadOf(p->m_PEnvir) : nullptr;
  if (!npc || !ValidNpc(npc) || !thread) {
    c.Say("命令使用方法不正确，必须与NPC面对面，才能使用此命令！！！", c_Red);
    return;
  }
  thread->PostMsg(TM_DELNPC, 0, npc);
  c.Say("删除NPC成功...", c_Red);
}

// The merchants near the player reload their scripts.
bool OpReloadNpc(TPlayObject& p, TProcessMessage&) {
  if (TNpcManage* n = p.m_PEnvir ? NpcManageOf(p.m_PEnvir) : nullptr) n->ReloadNpc(&p);
  return false;
}

// TNpcManage.ReloadManage: thread message 997 with the type to every world
// thread, each reloading its own NPCs.
bool OpReloadManage(TPlayObject& p, TProcessMessage& m) {
  if (m.wParam == kReloadManageById) {
    OutDebugLog("ReloadManage 3 of " + p.m_sCharName + ": names no NPC; nothing reloaded");
    return false;
  }
  for (TEnvirThread* t : EnvirThreadList().List()) t->PostMsg(TM_RELOADNPC, static_cast<std::uint64_t>(m.wParam), nullptr);
  return false;
}

}  // namespace

void InstallReloadCommands(const TCommandLinks& links) {
  ReloadLoaderSource() = links.Loader;
  using C = TGameCommand;
  RegisterCommandHandler(&C::RELOADADMIN, &CmdReLoadAdmin);
  RegisterCommandHandler(&C::ReloadDropSet, &CmdReloadDropSet);
  RegisterCommandHandler(&C::ReloadUpgPoint, &CmdReloadUpgPoint);
  RegisterCommandHandler(&C::RELOADMONITEMS, &CmdReloadMonItems);
  RegisterCommandHandler(&C::RELOADLINENOTICE, &CmdReloadLineNotice);
  RegisterCommandHandler(&C::RELOADNPC, &CmdReloadNpc);
  RegisterCommandHandler(&C::RELOADMANAGE, &CmdReloadManage);
  RegisterCommandHandler(&C::ReloadSpecialRing, &CmdReloadSpecialRing);
  RegisterCommandHandler(&C::DELNPC, &CmdDelNpc);
}

void RegisterReloadTargetRows() {
  RegisterPlayOperate(RM_CMD_RELOADNPC, "RM_CMD_RELOADNPC", &OpReloadNpc);
  RegisterPlayOperate(RM_CMD_RELOADMANAGE, "RM_CMD_RELOADMANAGE", &OpReloadManage);
}

}  // namespace quarn
