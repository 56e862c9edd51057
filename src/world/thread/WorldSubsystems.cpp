// The placeholders of the subsystems a world thread calls; see the header.
#include "world/thread/WorldSubsystems.h"

#include <atomic>
#include <mutex>

#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"
#include "foundation/Log.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/MsgQueueRecords.h"
#include "world/maps/CellObject.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/EnvirThread.h"
#include "engine/MsgManage.h"
#include "foundation/wire/SixBitCoding.h"
#include "world/creature/BaseObject.h"
#include "world/creature/MissingOnce.h"

namespace quarn {

namespace {
// Resolves the subsystem object that callers go through and supplies the fallback behaviour for
// whatever an installed object leaves alone. WorldSubsystems() picks the installed pointer or this
// static object on each call, so a subclass that overrides a few methods still inherits these
// bodies for the rest. Some bodies only log and let the record they own be destroyed, some return
// an empty answer, and a few do real work, such as framing an area message for each player. The
// liveness tests for players and NPCs sit here too, the player one behind its own replaceable
// hook.
IWorldSubsystems g_Placeholders;
std::atomic<IWorldSubsystems*> g_Impl{nullptr};
std::atomic<TWorldPlayerLiveness> g_PlayerLiveness{nullptr};
}  // namespace

IWorldSubsystems& WorldSubsystems() {
  // The acquire load pairs with the release store in SetWorldSubsystems, so a thread that sees the
  // pointer also sees the object built before it was stored. The pointer is not owned: the object
  // must outlive its use here.
  IWorldSubsystems* p = g_Impl.load(std::memory_order_acquire);
  return p ? *p : g_Placeholders;
}

void SetWorldSubsystems(IWorldSubsystems* impl) { g_Impl.store(impl, std::memory_order_release); }

void IWorldSubsystems::AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) {
  // No database-server link yet: the save cannot go anywhere.
  OutErrorLog("Save of " + rcd->sUserID + " dropped: no database-server link");
}

std::shared_ptr<const std::vector<std::string>> IWorldSubsystems::LineNotices() {
  // One shared empty list serves every call, so the result is never null and can be iterated
  // without a test.
  static const auto empty = std::make_shared<const std::vector<std::string>>();
  return empty;
}

void IWorldSubsystems::AddMon(TEnvirnoment* envir, TCellCreature* mon) {
  auto& f = EnvirServices().AddRunMon;
  if (f) f(envir, mon);
}

namespace {
void LogMissingOnce(std::once_flag& once, const char* what) {
  std::call_once(once, [what] { OutErrorLog(std::string(what) + ": not present"); });
}
}  // namespace

void IWorldSubsystems::DelMonGen(TEnvirnoment*, TCellCreature*) {
  // Each method holds its own flag, so the first call here is logged once per process without
  // silencing the line of another method.
  static std::once_flag once;
  LogMissingOnce(once, "Monster manager (DelMonGen)");
}

void IWorldSubsystems::DelMon(TEnvirnoment*, TCellCreature*) {
  static std::once_flag once;
  LogMissingOnce(once, "Monster manager (DelMon)");
}

void IWorldSubsystems::AddMerchant(TEnvirnoment*, TCellCreature*) {
  static std::once_flag once;
  LogMissingOnce(once, "NPC registry (AddMerchant)");
}

void IWorldSubsystems::DelMerchant(TEnvirnoment*, TCellCreature*) {
  static std::once_flag once;
  LogMissingOnce(once, "NPC registry (DelMerchant)");
}

void IWorldSubsystems::SendRefMsgToGates(const TMapRefMsg& msg) {
  // The body is coded already: each player's connection gets the frame.
  const TDefaultMessage head = MakeDefaultMsg(static_cast<std::uint16_t>(msg.wIdent), msg.wParam,
                                              static_cast<std::int64_t>(msg.nParam1),
                                              static_cast<std::int64_t>(msg.nParam2),
                                              static_cast<std::int64_t>(msg.nParam3));
  for (TCellCreature* c : msg.RefList) {
    // Valid comes first because the ghost flag and CheckPlayer are read through the pointer.
    if (!Valid(c) || c->m_boGhost || !c->CheckPlayer()) continue;
    auto* obj = dynamic_cast<TBaseObject*>(c);
    if (obj == nullptr) continue;
    TMsgManage& q = obj->MsgQueue();
    // A negative socket number marks a queue without a connection, so that player is skipped and
    // the loop goes on to the next.
    if (q.m_nSocket.load(std::memory_order_relaxed) < 0) continue;
    q.SendSocket(&head, msg.sMsg);
  }
}

void IWorldSubsystems::WendrixCheckItems(std::unique_ptr<TThreadWendrixMsg> rec) {
  OutDataLog("Trading check of order " + rec->sParam + " dropped: no trading worker");
}

void IWorldSubsystems::WendrixCheckMoney(std::int32_t kind, std::unique_ptr<TThreadWendrixMsg> rec) {
  OutDataLog("Trading step " + std::to_string(kind) + " of order " + rec->sParam +
             " dropped: no trading worker");
}

// Without a castle (the program's subsystems install it) no cell is in a
// war area and no map is a palace.
bool IWorldSubsystems::InCastleWarArea(TEnvirnoment*, std::int32_t, std::int32_t) { return false; }

IPalaceCastle* IWorldSubsystems::PalaceCastle(TEnvirnoment*) { return nullptr; }

void IWorldSubsystems::MonAssign(TEnvirnoment*, TEnvirnoment*) {
  static TMissingOnce once;
  once.Say("monsters", "MonManage.Assinge");
}
void IWorldSubsystems::MonManageRun(TEnvirnoment*) {
  static TMissingOnce once;
  once.Say("monsters", "MonManage.Run");
}
void IWorldSubsystems::NpcRefresh(TEnvirnoment*) {
  static TMissingOnce once;
  once.Say("monsters", "NpcManage.RefreshNPC");
}
void IWorldSubsystems::NpcUpdate(TEnvirnoment*) {
  static TMissingOnce once;
  once.Say("monsters", "NpcManage.Update");
}
void IWorldSubsystems::FreeSurplusMonsters(TEnvirnoment*) {
  static TMissingOnce once;
  once.Say("monsters", "surplus monster release");
}

void IWorldSubsystems::MakeGhostObject(TEnvirnoment* envir, TCellCreature* obj) {
  auto* c = dynamic_cast<TBaseObject*>(obj);
  // The cast yields null for a null pointer or another kind of cell object, and a creature that
  // has since moved to a different map is left alone.
  if (c && c->m_PEnvir == envir) c->MakeGhost();
}

TMapItemDrop::~TMapItemDrop() = default;

void SetWorldPlayerLiveness(TWorldPlayerLiveness fn) { g_PlayerLiveness.store(fn); }

bool ValidPlayer(const IWorldPlayer* p) {
  if (!p) return false;
  // An installed test decides alone and gets the bare pointer. The marker below is read from the
  // object itself, so that path needs memory that is still readable.
  if (auto fn = g_PlayerLiveness.load()) return fn(p);
  return p->m_dwObjFlag == IWorldPlayer::kLiveMarker;
}

bool ValidNpc(const IWorldNpc* npc) { return npc && npc->m_dwObjFlag == IWorldNpc::kLiveMarker; }

}  // namespace quarn
