// TEnvirThread's numbered messages. Each handler owns the record it is
// handed (pParam) and frees it, except where the record goes on to another
// holder (named below). A map given in lParam2 is used only while it is
// still one of this thread's maps.
#include <functional>
#include <memory>

#include "engine/DelayMsgThread.h"
#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "engine/gate/GateWakeBatch.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/Paimai.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"

namespace quarn {

namespace {

// Takes over the raw record as a T, which has to be the type the sender allocated, since it is
// deleted as one. A null p gives an empty pointer, so the callers test the result before reading
// it.
template <class T>
std::unique_ptr<T> Own(void* p) {
  return std::unique_ptr<T>(static_cast<T*>(p));
}

// Puts off the delete, because other holders may still have the NPC's address when it leaves the
// world. The callback gets a bare void*, so it casts back to IWorldNpc* before deleting; the
// pointer handed in must therefore be an IWorldNpc* too, not one to a derived class.
void FreeNpcLater(IWorldNpc* npc) {
  AddDelayFreeObject(npc, [](void* p) { delete static_cast<IWorldNpc*>(p); }, 30);
}

}  // namespace

// The batch object has to outlive run(), so that frames sent by several tasks share their gate
// wakes. Being a local, it also ends when a task throws.
void TEnvirThread::RunTaskBatch(const std::function<void()>& run) {
  TGateWakeBatch gateWakes;
  run();
}

// A delayed message that will not be delivered still owns its TSendMessage, which goes back
// through FreeQueuedMessage rather than a plain delete.
void TEnvirThread::OnDropped(std::uint32_t wParam1, std::uint64_t /*lParam2*/, void* pParam) {
  if (static_cast<std::int32_t>(wParam1) == TM_DELAYMSG2 && pParam != nullptr)
    FreeQueuedMessage(static_cast<TSendMessage*>(pParam));
}

// Dispatches by message number on this thread. What lParam2 and pParam hold differs by case: a
// number, a map, a player, an NPC or an owned record. A new case has to settle who frees its
// record on each way out, including the early breaks.
void TEnvirThread::OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
  // Frames for the gates go out with one wake per gate slot, at the end.
  TGateWakeBatch gateWakes;
  IWorldSubsystems& sub = WorldSubsystems();
  // The map of lParam2 when it is still one of ours.
  auto mapOf = [&](std::uint64_t v) -> TEnvirnoment* {
    // The value may be the address of a map that is gone, so it is looked up with PlayManageOf and
    // not read here. Zero gives null quietly; a non-zero value that is not found is logged as
    // well.
    auto* e = reinterpret_cast<TEnvirnoment*>(v);
    TPlayManager* pm = PlayManageOf(e);
    if (!pm) {
      if (e) OutErrorLogF("TEnvirThread.OnMsg %u: map not run by thread %d", wParam1, m_Tid);
      return nullptr;
    }
    return e;
  };

  switch (wParam1) {
    case TM_RELOADNPC:
      MsgReloadNpc(lParam2, pParam);
      break;
    case TM_DELAYMSG2:
      // A due delayed message: into the target's queue while it lives.
      DeliverDelayedMsg(reinterpret_cast<TBaseObject*>(lParam2), static_cast<TSendMessage*>(pParam));
      break;
    case TM_MONGEN: {
      // The record is taken over before the map is tested, so it is freed even when the map is no
      // longer run here. The other cases that own a record and need a map keep the same order.
      auto info = Own<TAddAbilInfo>(pParam);
      if (TEnvirnoment* e = mapOf(lParam2); e && info) sub.MonGen(e, *info);
      break;
    }
    case TM_CLEARMON: {
      auto info = Own<TAddAbilInfo>(pParam);
      if (TEnvirnoment* e = mapOf(lParam2)) {
        // A record narrows the clearing to its name and numbers, with btJob == 1 setting the last
        // flag. Without a record the call goes out with an empty name, 0 and the flag set.
        if (info)
          sub.ClearMon(e, info->sParam, info->btID, info->btJob == 1);
        else
          sub.ClearMon(e, {}, 0, true);
      }
      break;
    }
    case TM_CLEARITEM: {
      auto info = Own<TAddAbilInfo>(pParam);
      if (TEnvirnoment* e = mapOf(lParam2); e && info)
        e->ClearItem(info->btID, info->btJob, static_cast<std::int32_t>(info->nValue), info->sParam);
      break;
    }
    case TM_CREATENPC: {
      auto action = Own<TQuestActionInfo>(pParam);
      TEnvirnoment* e = mapOf(lParam2);
      if (!e || !action) break;
      IWorldNpc* npc = CreateNpc(e, *action, false);
      // A script's Lua call that had to make its NPC first: the label it
      // keeps (parameter 10) runs for its player (user id in parameter 11).
      if (npc && !action->sParam10.empty() && !action->sParam11.empty())
        if (IWorldPlayer* p = sub.OnlinePlayer(action->sParam11))
          p->QueueMsg(RM_THR_GOTOLABLE, 0, 0, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(npc)), 0,
                      action->sParam10, 0);
      break;
    }
    case TM_NPCSCRIPT: {
      // Here lParam2 is an owned record as well, not a map. Both are taken over at once, so
      // dropping the call frees the two of them.
      auto call = std::unique_ptr<TNpcScriptCall>(reinterpret_cast<TNpcScriptCall*>(lParam2));
      auto action = Own<TQuestActionInfo>(pParam);
      // Without a player the action runs for nobody; a player who has left
      // the world in the meantime drops it.
      if (call && action && call->proc && (!call->player || ValidPlayer(call->player)))
        call->proc(call->player, *action);
      break;
    }
    case TM_MAPMOVE: {
      auto info = Own<TAddAbilInfo>(pParam);
      if (TEnvirnoment* e = mapOf(lParam2); e && info) MsgMapMove(e, std::move(info));
      break;
    }
    case TM_SCENEVIBRATION: {
      // As with TM_NPCSCRIPT, lParam2 carries a second owned record, and the action needs both.
      auto info = std::unique_ptr<TAddAbilInfo>(reinterpret_cast<TAddAbilInfo*>(lParam2));
      auto action = Own<TQuestActionInfo>(pParam);
      if (info && action)
        SceneVibration(info->sParam, info->btID, info->btJob, static_cast<std::int32_t>(info->nValue), *action);
      break;
    }
    case TM_CREATEMAPITEM: {
      auto drop = Own<TMapItemDrop>(pParam);
      TEnvirnoment* e = mapOf(lParam2);
      if (!e || !drop) break;
      const TAddAbilInfo& i = drop->info;
      // With nParam1 set, the item goes to the given point and AddItemToMap gets nValue itself.
      // Otherwise GetDropPosition first turns point and nValue into x and y, and the item is added
      // there with 0 in that place. Only the item is moved out of the record; i refers into drop,
      // which must stay alive until the call is done.
      if (i.nParam1 != 0) {
        AddItemToMap(e, i.btID, i.btJob, static_cast<std::int32_t>(i.nValue), std::move(drop->item), i.sParam, 1);
      } else {
        std::int32_t x = 0, y = 0;
        GetDropPosition(e, i.btID, i.btJob, static_cast<std::int32_t>(i.nValue), x, y);
        AddItemToMap(e, x, y, 0, std::move(drop->item), i.sParam, 0);
      }
      break;
    }
    case TM_DELEFFEVENT:
      DelEffEvent(static_cast<std::int32_t>(lParam2));
      break;
    case TM_GROBALTIME:
      // The number becomes part of the label: 7 runs "@OnTimerEx7", the same label family that
      // StageScriptTimers uses. No player is passed here.
      if (ValidNpc(ManageNPC)) ManageNPC->GotoLable(nullptr, "@OnTimerEx" + std::to_string(lParam2));
      break;
    case TM_CREATEEVENT: {
      auto a = Own<TQuestActionInfo>(pParam);
      // EventManage is tested before the event is allocated, so a map without one creates nothing.
      // nParam4 is multiplied by 1000 on the way in: 30 becomes 30000.
      if (TEnvirnoment* e = mapOf(lParam2); e && a && e->EventManage)
        e->EventManage->AddEvent(new TEvent(e, static_cast<std::int32_t>(a->nParam1),
                                            static_cast<std::int32_t>(a->nParam2),
                                            static_cast<std::int32_t>(a->nParam3),
                                            static_cast<std::uint32_t>(a->nParam4 * 1000), true, 0, 0, 0, -1));
      break;
    }
    case TM_ADDPLAYER: {
      auto* player = static_cast<IWorldPlayer*>(pParam);
      TEnvirnoment* e = mapOf(lParam2);
      TPlayManager* pm = e ? PlayManageOf(e) : nullptr;
      // The player is not owned by the message and may have gone while it waited, so it is checked
      // before it joins the map's players.
      if (pm && ValidPlayer(player)) pm->AddPlayer(player);
      break;
    }
    case TM_DELNPC: {
      auto* npc = static_cast<IWorldNpc*>(pParam);
      if (!ValidNpc(npc)) break;
      // The order matters: the NPC is made a ghost and taken out of the subsystems first, and its
      // memory is given up last and with a delay.
      npc->MakeGhost();
      sub.DelNpc(npc);
      FreeNpcLater(npc);
      break;
    }
    case TM_ADDMON:
      if (TEnvirnoment* e = mapOf(lParam2)) sub.AddMon(e, static_cast<TCellCreature*>(pParam));
      break;
    case TM_WORLDCALL: {
      auto call = Own<TWorldCall>(pParam);
      if (call && call->proc) call->proc();
      break;
    }
    case TM_NPCINIT: {
      auto* npc = static_cast<IWorldNpc*>(pParam);
      // An NPC whose initialisation reports false is given up here, again with a delay; one that
      // succeeds stays in the world.
      if (ValidNpc(npc) && !sub.NpcInit(npc)) FreeNpcLater(npc);
      break;
    }
    case TM_CLEARMONBYOBJ: {
      auto* mon = static_cast<TCellCreature*>(pParam);
      // Only the lowest bit of lParam2 counts, and it is inverted: 0 or 2 passes true, 1 passes
      // false.
      if (Valid(mon)) sub.ClearMonByObj(mon, (lParam2 & 1) == 0);
      break;
    }
    case TM_CASTLE_ARCHERGEN:
    case TM_CASTLE_GUARDGEN: {
      auto* player = static_cast<IWorldPlayer*>(pParam);
      if (ValidPlayer(player))
        sub.CastleHire(wParam1 == TM_CASTLE_ARCHERGEN, static_cast<std::int32_t>(lParam2), player);
      break;
    }
    case TM_PAIMAI_SENDCLIENT: {
      // The auction list keeps its entry; each world thread only reads it.
      auto* entry = static_cast<TPaimai*>(pParam);
      if (entry) PaiMaiSendToClient(*entry, static_cast<std::uint8_t>(lParam2));
      break;
    }
    case TM_SETMAPMODE:
      if (TEnvirnoment* e = mapOf(lParam2))
        if (TPlayManager* pm = PlayManageOf(e)) pm->SetMapMode();
      break;
    case TM_NOSenderSENDSOCK: {
      auto m = Own<TMapRefMsg>(pParam);
      if (m) {
        // The list takes over the record, and StageRefMsgs sends it in the tick. The lock is
        // shared with that stage and with RunDueIn, which asks for a tick at once while the list
        // is not empty.
        std::lock_guard<std::mutex> g(m_RefLock);
        m_NoSenderRefmsglist.push_back(std::move(m));
      }
      break;
    }
    case TM_MAKEGHOST:
      if (TEnvirnoment* e = mapOf(lParam2)) {
        auto* obj = static_cast<TCellCreature*>(pParam);
        if (Valid(obj)) sub.MakeGhostObject(e, obj);
      }
      break;
    case TM_ENETCHECK: {
      auto* player = static_cast<IWorldPlayer*>(pParam);
      if (ValidPlayer(player)) player->FuncNpcCall("@NETCHECK", {std::to_string(lParam2)});
      break;
    }
    case TM_WENDRIX_CHECKWENDRIXITEMS:
      // The record passes on to the subsystem. The null test comes first so that the subsystem is
      // not handed an empty pointer.
      if (pParam) sub.WendrixCheckItems(Own<TThreadWendrixMsg>(pParam));
      break;
    case TM_WENDRIX_CHECKWENDRIXMONEY:
      if (pParam) sub.WendrixCheckMoney(static_cast<std::int32_t>(lParam2), Own<TThreadWendrixMsg>(pParam));
      break;
    case TM_UPDATEPLYERVIEW:
      // The new range goes only to players who are valid, not ghosts and ready to run; the others
      // are passed over.
      for (IWorldPlayer* p : sub.OnlinePlayers())
        if (ValidPlayer(p) && !p->Ghost() && p->m_boReadyRun) sub.SetViewRange(p, static_cast<std::int32_t>(lParam2));
      break;
    case TM_INISORTQF:
      // The broadcast below goes out whether or not there is a valid function NPC to run the
      // label.
      if (ValidNpc(FunctionNPC)) FunctionNPC->GotoLable(sub.NonePlayObject(), "@IniSort");
      sub.SendWorldBaroadCast(SM_SORTRANK);
      break;
    case TM_RELOADSCRIPT: {
      auto mail = Own<TMailInfo>(pParam);
      IWorldPlayer* none = sub.NonePlayObject();
      if (!mail || !ValidPlayer(none)) break;
      // The script gets the three texts twice, as custom parameters 0 to 2 and as arguments of the
      // call, so both ways of reading them must be kept in step.
      none->SetCustParam(0, mail->sUserID);
      none->SetCustParam(1, mail->sSendName);
      none->SetCustParam(2, mail->sMemo);
      // Unlike RunOnMapZero, this does not put the former map back afterwards. Without a map
      // manager or a map "0", the player keeps the map it has.
      TMapManager* mm = EnvirMapManager();
      if (TEnvirnoment* zero = mm ? mm->FindMap("0") : nullptr) none->SetEnvir(zero);  // stays there
      none->FuncNpcCall(mail->sLable, {mail->sUserID, mail->sSendName, mail->sMemo});
      break;
    }
    case TM_KFBACKLABEL:
    case TM_KFBACKCALL:
    case TM_BFBACKCALL:
    case TM_TONGQUREADKEY:
    case TM_TONGQUREADKEYTOUSER:
    case TM_TONGQUWRITEKEY:
    case TM_TONGQUWRITEKEYTOUSER:
    case TM_TONGQUSYNFILE:
    case TM_TONGQUQUERYKEYCOUNT:
    case TM_TONGQUCLEARKEY:
    case TM_TONGQUGETKEYLIST:
    case TM_TONGQUWRITEKEYERR:
      MsgLabelCall(wParam1, lParam2, pParam);
      break;
    default:
      // Not a world-thread message: nothing is known of pParam, so it is left alone.
      OutDebugLogF("TEnvirThread.OnMsg: message %u ignored", wParam1);
      break;
  }
}

// The number picks what is reloaded; unknown ones do nothing. Only 3 uses pParam, a TThreadMsg
// with the NPC's id, and frees it.
void TEnvirThread::MsgReloadNpc(std::uint64_t sub, void* pParam) {
  auto reloadOne = [this](IWorldNpc* npc, bool withMode) {
    if (!ValidNpc(npc)) return;
    // The old script is cleared before the new one is loaded, so that nothing of it is left beside
    // the new text.
    npc->ClearScript();
    npc->LoadNpcScript(0);
    (void)withMode;
    MainOutMessage("线程：" + std::to_string(m_Tid) + " " + npc->CharName() + "重新加载成功...");
  };
  switch (sub) {
    case 0: reloadOne(FunctionNPC, true); break;
    case 1: reloadOne(ManageNPC, false); break;
    case 2:
      ReloadNpc();
      MainOutMessage("线程：" + std::to_string(m_Tid) + "重新加载Npc成功...");
      break;
    case 3: {
      auto msg = Own<TThreadMsg>(pParam);
      if (msg) ReloadNpcByID(msg->nParam);
      break;
    }
    case 15:
      WorldSubsystems().ReloadRobot();
      MainOutMessage("重载Robot成功！");
      break;
    case 18:
      if (IWorldNpc* robot = WorldSubsystems().RobotNPC(); ValidNpc(robot)) {
        robot->ClearScript();
        robot->LoadNpcScript(0);
        MainOutMessage("重载机器人脚本成功！");
      }
      break;
    case 19: reloadOne(LuaFuncNPC, true); break;
    case 20: reloadOne(LuaCondNPC, true); break;
    default: break;
  }
}

// Holds the record by value, so it lives until the last player has been moved; the lambda reads it
// by reference for each of them.
void TEnvirThread::MsgMapMove(TEnvirnoment* envir, std::unique_ptr<TAddAbilInfo> info) {
  TPlayManager* pm = PlayManageOf(envir);
  if (!pm) return;
  pm->ForEachPlayer([&](IWorldPlayer* p) {
    if (!ValidPlayer(p)) return;
    // Sent before the move, while the player still stands at the old place.
    p->SendRefMsg(RM_SPACEMOVE_FIRE, 0, 1000, 0, 0, {});
    // Only 0,0 together means a random spot on the target map; 0,5 is taken as a real position and
    // goes to SpaceMove.
    if (info->btID == 0 && info->btJob == 0)
      p->MapRandomMove(info->sParam);
    else
      p->SpaceMove(info->sParam, info->btID, info->btJob);
  });
}

// Lends the player map "0" for one label call and then puts the former map back. If there is no
// such map, the label runs where the player already is.
void TEnvirThread::RunOnMapZero(IWorldPlayer* p, const std::string& label, const std::vector<std::string>& args) {
  TEnvirnoment* old = p->Envir();
  TMapManager* mm = EnvirMapManager();
  if (TEnvirnoment* zero = mm ? mm->FindMap("0") : nullptr) p->SetEnvir(zero);
  // The map has to be restored on failure too, or the shared player would stay on map "0" for
  // later calls. The exception then goes on to the caller.
  try {
    p->FuncNpcCall(label, args);
  } catch (...) {
    p->SetEnvir(old);
    throw;
  }
  p->SetEnvir(old);
}

// Turns an answer into a script label and runs it, either for the player concerned or for the
// shared player without a user. Records are owned before that player is checked, so they are freed
// when the call is dropped.
void TEnvirThread::MsgLabelCall(std::uint32_t n, std::uint64_t lParam2, void* pParam) {
  IWorldSubsystems& sub = WorldSubsystems();
  IWorldPlayer* none = sub.NonePlayObject();
  const bool noneOk = ValidPlayer(none);
  // Read as signed, so that a negative number sent through lParam2 comes out as such: all bits set
  // gives "-1".
  const std::string num = std::to_string(static_cast<std::int64_t>(lParam2));
  switch (n) {
    case TM_KFBACKLABEL:
      if (noneOk && ValidNpc(FunctionNPC)) FunctionNPC->GotoLable(none, "@KFSYNVAR" + num);
      break;
    case TM_KFBACKCALL:
    case TM_BFBACKCALL: {
      auto rec = Own<TKuafuMsg>(pParam);
      if (!rec) break;
      const std::string label =
          StrFormat(n == TM_KFBACKCALL ? "@KFSYSCALL%d" : "@BFSYSCALL%d", rec->nParam1);
      const std::vector<std::string> args{rec->sParam1.Get(), rec->sParam2.Get()};
      // The record names the player by user id; a caller that wrote the
      // character name there is still served: the user id is looked up
      // first, then the name.
      const std::string sWho = rec->sUserID.Get();
      // An empty id or "0" means the answer belongs to nobody and goes to the shared player. A
      // named player who is not online drops it; it does not fall through to the shared one.
      if (!sWho.empty() && sWho != "0") {
        IWorldPlayer* p = sub.OnlinePlayer(sWho);
        if (!ValidPlayer(p)) p = sub.OnlinePlayerByName(sWho);
        if (ValidPlayer(p)) p->FuncNpcCall(label, args);
      } else if (noneOk) {
        // The shared player borrows the map of the first thread's function NPC, or none if that
        // NPC is not valid. Afterwards the map is set to null on both ways out, not back to an
        // earlier one.
        TEnvirThread* first = EnvirThreadList().First();
        IWorldNpc* fn = first ? first->FunctionNPC : nullptr;
        none->SetEnvir(ValidNpc(fn) ? fn->Envir() : nullptr);
        try {
          none->FuncNpcCall(label, args);
        } catch (...) {
          none->SetEnvir(nullptr);
          throw;
        }
        none->SetEnvir(nullptr);
      }
      break;
    }
    case TM_TONGQUREADKEY: {
      auto rec = Own<TTongVarMsg>(pParam);
      if (rec && noneOk) RunOnMapZero(none, StrFormat("@TONGREADKEY%d", rec->nIndex), {rec->sVarName, rec->sValue});
      break;
    }
    case TM_TONGQUREADKEYTOUSER: {
      auto rec = Own<TTongVarMsg>(pParam);
      // The address came through a queue, so it is not read until ValidPlayer has accepted it.
      auto* p = reinterpret_cast<IWorldPlayer*>(lParam2);
      // The index goes into the label, so 3 runs "@TONGREADKEYTOUSER3". The second argument is the
      // account when nType is 2 and the user id otherwise.
      if (rec && ValidPlayer(p))
        p->FuncNpcCall(StrFormat("@TONGREADKEYTOUSER%d", rec->nIndex),
                       {rec->sVarName, rec->nType == 2 ? rec->sAccount : rec->sUserID, rec->sValue});
      break;
    }
    case TM_TONGQUWRITEKEY:
      // Zero and negative numbers run nothing. For 5 the label is "@TONGWRITEKEY5" and its
      // argument is "5".
      if (noneOk && static_cast<std::int64_t>(lParam2) > 0) RunOnMapZero(none, "@TONGWRITEKEY" + num, {num});
      break;
    case TM_TONGQUWRITEKEYTOUSER: {
      // The player comes in pParam here, since lParam2 carries the number; it is borrowed and must
      // not be freed.
      auto* p = static_cast<IWorldPlayer*>(pParam);
      if (ValidPlayer(p) && static_cast<std::int64_t>(lParam2) > 0)
        p->FuncNpcCall("@TONGWRITEKEYTOUSER" + num, {num});
      break;
    }
    case TM_TONGQUSYNFILE: {
      auto rec = Own<TFileState>(pParam);
      if (rec && noneOk)
        RunOnMapZero(none, StrFormat("@TONGFILESTATE%d", rec->nIndex), {std::to_string(rec->nCode), rec->sName});
      break;
    }
    case TM_TONGQUQUERYKEYCOUNT:
      if (noneOk) RunOnMapZero(none, "@TONGQUERYKEYCONUT", {num});
      break;
    case TM_TONGQUCLEARKEY:
      if (noneOk) RunOnMapZero(none, "@TONGCLEARKEY", {num});
      break;
    case TM_TONGQUGETKEYLIST: {
      auto rec = Own<TTongVarMsg>(pParam);
      // The index is passed as the first argument here, whereas the read-key cases put it into the
      // label.
      if (rec && noneOk) RunOnMapZero(none, "@TONGGETKEYLIST", {std::to_string(rec->nIndex), rec->sVarName});
      break;
    }
    case TM_TONGQUWRITEKEYERR:
      if (noneOk) RunOnMapZero(none, "@TONGWRITEKEYERROR", {num});
      break;
    default:
      break;
  }
}

}  // namespace quarn
