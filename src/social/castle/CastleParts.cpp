/*
 * Holds the one current castle behind an atomic pointer and connects it to the rest of the server.
 * TCastleServices owns the object: it creates, replaces and frees it, while other code reaches it
 * through Castle() and must cope with null. Two small views answer the questions of creatures and
 * NPCs, and the free functions at the end do the same for the world threads and players. The order
 * at start is create, then CastleInitializeLoad once the maps exist. A reload prepares a second
 * castle completely, publishes it, and keeps the old one readable for a while.
 */
#include "social/castle/CastleParts.h"

#include <atomic>
#include <mutex>

#include "engine/startup/OtherServicesRelay.h"
#include "engine/user/EngineDoors.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "monsters/CastleMons.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/npc/NpcCastle.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayerParts.h"
#include "player/use/PlayUseTexts.h"
#include "social/castle/UserCastle.h"
#include "social/guild/Guild.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/maps/MapSettings.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// Does not own the castle; TCastleServices::m_castle does. Stores use release and loads use
// acquire order, so a thread that sees the pointer also sees the castle as it was prepared before
// publishing.
std::atomic<TUserCastle*> g_Castle{nullptr};
// Guards only g_castleGuildWalk, not the castle.
std::mutex g_castleWalkMu;
std::function<std::vector<ICreatureGuild*>()> g_castleGuildWalk;
// How long a replaced castle stays readable by the threads that held it (s).
constexpr int kCastleDelayFreeSeconds = 30;

// Copies the function under the lock and calls it after letting go, so a slow walk does not block
// SetCastleGuildWalker, and a walk that calls it cannot deadlock. Without a walker the list is
// empty.
std::vector<ICreatureGuild*> CastleWalkGuilds() {
  std::function<std::vector<ICreatureGuild*>()> walk;
  {
    std::lock_guard<std::mutex> g(g_castleWalkMu);
    walk = g_castleGuildWalk;
  }
  return walk ? walk() : std::vector<ICreatureGuild*>{};
}

// Translates the castle's war side into the guild module's own enum. A side not named here becomes
// None.
TGuildWarSide CastleGuildSide(TCastleWarSide s) {
  switch (s) {
    case TCastleWarSide::Attack: return TGuildWarSide::Attack;
    case TCastleWarSide::Defense: return TGuildWarSide::Defense;
    case TCastleWarSide::AttackAlly: return TGuildWarSide::AttackAlly;
    case TCastleWarSide::DefenseAlly: return TGuildWarSide::DefenseAlly;
    default: return TGuildWarSide::None;
  }
}

// ---- the creatures' view ----
class TCastleCreatureView final : public ICreatureCastle {
 public:
  // Like the other methods here, it fetches the castle once and works with that pointer. Calling
  // Castle() twice could give two different objects if a reload falls in between, or null the
  // second time.
  bool InWarArea(TEnvirnoment* envir, std::int32_t x, std::int32_t y) override {
    TUserCastle* c = Castle();
    return c && c->InCastleWarArea(envir, x, y);
  }
  TGuildWarSide WarSide(const ICreatureGuild* guild) override {
    TUserCastle* c = Castle();
    return c ? CastleGuildSide(c->WarSide(guild)) : TGuildWarSide::None;
  }
  // sCastleName is written only when the answer is true; on false the caller's text stays as it
  // was.
  bool IsMember(const TBaseObject* player, std::string& sCastleName) override {
    TUserCastle* c = Castle();
    if (!c || !c->IsMember(player)) return false;
    sCastleName = c->m_sName;
    return true;
  }
  // Copies the facts out, so the caller keeps no pointer into a castle that may be replaced. The
  // lord's name is empty while no guild holds the castle.
  bool TextFacts(TCastleTextFacts& f) override {
    TUserCastle* c = Castle();
    if (!c) return false;
    f.sName = c->m_sName;
    f.sOwnGuild = c->m_sOwnGuild;
    f.boHasMasterGuild = c->m_MasterGuild != nullptr;
    f.sLordName = c->m_MasterGuild ? c->m_MasterGuild->GetChiefName() : std::string();
    f.boUnderWar = c->m_boUnderWar;
    f.sWarDate = c->GetWarDate();
    f.sAttackWarList = c->GetAttackWarList();
    f.nChangeDate = c->m_ChangeDate;
    f.nWarDate = c->m_WarDate;
    return true;
  }
  // There is one castle: a unit of a castle that a reload replaced asks
  // the current one (the old object is never read).
  ICreatureGuild* MasterGuild(const TUserCastle* castle) override {
    TUserCastle* c = Castle();
    // The argument serves only as a yes or no: a creature with no castle gets no master guild, and
    // any other gets that of the current castle.
    return castle && c ? c->m_MasterGuild : nullptr;
  }
};

// ---- the NPCs' view ----
// NPCs keep the castle they were placed in; a reload replaces the object
// (the old one is freed a while later), so a held castle always stands for
// the current one and is never read itself.
TUserCastle* CastleNow(const TUserCastle* held) { return held ? Castle() : nullptr; }

// Each call that takes a held castle passes it through CastleNow first. New methods must do the
// same and never use the held pointer directly.
class TCastleNpcView final : public INpcCastle {
 public:
  TUserCastle* CastleOfArea(TEnvirnoment* envir, std::int32_t x, std::int32_t y) override {
    TUserCastle* c = Castle();
    return c && c->InWarZone(envir, x, y) ? c : nullptr;
  }
  TUserCastle* MainCastle() override { return Castle(); }
  bool IsMasterGuild(TUserCastle* held, TBaseObject* p) override {
    TUserCastle* c = CastleNow(held);
    return c && p && c->IsMasterGuild(p->m_MyGuild);
  }
  void IncRateGold(TUserCastle* held, std::int64_t nGold) override {
    TUserCastle* c = CastleNow(held);
    if (c) c->IncRateGold(nGold);
  }
  bool State(TUserCastle* held, TCastleState& out) override {
    TUserCastle* c = CastleNow(held);
    if (!c) return false;
    out.sName = c->m_sName;
    out.sOwnGuild = c->m_sOwnGuild;
    out.nTotalGold = c->m_nTotalGold;
    out.nTodayIncome = c->m_nTodayIncome;
    return true;
  }
  // Index 0 is the main door, 1 the left and 2 the right. Another index, an unplaced unit or a
  // creature that is no castle door all give Missing, since the cast of a null pointer is null
  // too.
  TCastleGate Gate(TUserCastle* held, std::int32_t index) override {
    TUserCastle* c = CastleNow(held);
    if (!c || index < 0 || index > 2) return TCastleGate::Missing;
    const TObjUnit& u = index == 0 ? c->m_MainDoor : index == 1 ? c->m_LMainDoor : c->m_RMainDoor;
    auto* door = dynamic_cast<TCastleDoor*>(u.BaseObject);
    if (!door) return TCastleGate::Missing;
    // Death is tested before the open flag, so a destroyed door is never reported as open or
    // closed.
    if (door->m_boDeath) return TCastleGate::Destroyed;
    return door->m_boOpened ? TCastleGate::Open : TCastleGate::Closed;
  }
  // An empty name is refused: the save would leave the key out, and the next load would fall back
  // to the configured name. After the save the members of the holding guild get their shown names
  // refreshed.
  bool Rename(TUserCastle* held, const std::string& sName) override {
    TUserCastle* c = CastleNow(held);
    if (!c || sName.empty()) return false;
    c->m_sName = sName;
    c->Save();
    if (c->m_MasterGuild) c->m_MasterGuild->RefMemberName();
    return true;
  }
  std::int32_t WithDrawalGolds(TUserCastle* held, TBaseObject* p, std::int64_t nGold) override {
    TUserCastle* c = CastleNow(held);
    // -4 stands for "no castle" here; the other results come from the castle itself. A creature
    // that is not a player reaches it as null.
    return c ? c->WithDrawalGolds(dynamic_cast<TPlayObject*>(p), nGold) : -4;
  }
  std::int32_t ReceiptGolds(TUserCastle* held, TBaseObject* p, std::int64_t nGold) override {
    TUserCastle* c = CastleNow(held);
    return c ? c->ReceiptGolds(dynamic_cast<TPlayObject*>(p), nGold) : -4;
  }
  void MainDoorControl(TUserCastle* held, bool boClose, std::int32_t index) override {
    TUserCastle* c = CastleNow(held);
    if (c) c->MainDoorControl(boClose, index);
  }
  bool RepairDoor(TUserCastle* held, std::int32_t index) override {
    TUserCastle* c = CastleNow(held);
    // The castle answers with a number, and only one above zero counts as repaired.
    return c && c->RepairDoor(index) > 0;
  }
  bool RepairWall(TUserCastle* held, std::int32_t index) override {
    TUserCastle* c = CastleNow(held);
    return c && c->RepairWall(index) > 0;
  }
  bool SetOwnerGuild(TUserCastle* held, const std::string& sGuild, std::int64_t nNumber) override {
    TUserCastle* c = CastleNow(held);
    return c && c->SetOwnerGuild(sGuild, static_cast<std::int32_t>(nNumber));
  }
  void TakeGold(TUserCastle* held, std::int64_t nGold) override {
    TUserCastle* c = CastleNow(held);
    // A negative amount would add gold through the subtraction below, so it is turned away
    // together with zero.
    if (!c || nGold <= 0) return;
    // Taking more than there is empties the treasury: 500 less 800 is -300, which becomes 0. The
    // subtraction runs in 64 bits because nGold does, and the result fits 32 bits again since the
    // amount only shrinks.
    c->m_nTotalGold = static_cast<std::int32_t>(std::max<std::int64_t>(0, c->m_nTotalGold - nGold));
    c->SaveTreasury();
  }
  TEnvirnoment* CastleMap(TUserCastle* held) override {
    TUserCastle* c = CastleNow(held);
    return c ? c->m_MapCastle : nullptr;
  }
  bool IsMember(TUserCastle* held, TBaseObject* p) override {
    TUserCastle* c = CastleNow(held);
    return c && c->IsMember(p);
  }
  bool NpcAddAttacker(TUserCastle* held, const std::string& sGuildName) override {
    TUserCastle* c = CastleNow(held);
    return c && c->NpcAddAttacker(sGuildName, 0, false);
  }
};

// Both views hold no state of their own. Their addresses are handed to other modules, so they must
// live as long as the program.
TCastleCreatureView g_castleCreatureView;
TCastleNpcView g_castleNpcView;

// ---- item use ----
bool CastleUseHoldsCastle(TPlayObject& p) {
  TUserCastle* c = Castle();
  return c && c->IsMember(&p);
}

// Fills the outputs only when there is a castle; on false the caller's values are untouched.
bool CastleUseHome(TPlayObject&, std::string& sMap, std::int32_t& nX, std::int32_t& nY) {
  TUserCastle* c = Castle();
  if (!c) return false;
  // The console's castle form writes the home point on the castle's thread
  // under the castle's lock; this runs on the player's thread.
  std::lock_guard<std::recursive_mutex> g(c->m_Lock);
  sMap = c->m_sHomeMap;
  nX = c->GetHomeX();
  nY = c->GetHomeY();
  return true;
}

// A dead member of the holding guild comes back at the castle during its war.
bool CastleNewHumanHome(TPlayObject& p, std::string& sMap, std::int32_t& nX, std::int32_t& nY) {
  TUserCastle* c = Castle();
  // All three conditions are checked before the lock is taken, so a player to whom this does not
  // apply never waits for the castle.
  if (!c || !c->m_boUnderWar || !c->IsMember(&p)) return false;
  std::lock_guard<std::recursive_mutex> g(c->m_Lock);
  sMap = c->m_sHomeMap;
  nX = c->m_nHomeX;
  nY = c->m_nHomeY;
  return true;
}

// The message carries the cell of the door in its second and third parameters. It counts as
// handled even when the door is missing or may not be opened.
bool OpCastleOpenDoor(TPlayObject& p, TProcessMessage& m) {
  ClientOpenDoor(p, static_cast<std::int32_t>(m.nParam2), static_cast<std::int32_t>(m.nParam3));
  return true;
}

// ---- the start, the stop and the reload ----
class TCastleServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  // Covers a stop in which Free was never called for the castle. After an earlier Free this does
  // nothing, so the treasury is not saved twice.
  ~TCastleServices() override { FreeCastle(); }
  // Handles the name "g_Castle" itself and passes other names on to the wrapped services. A second
  // request keeps the existing castle. The new one is published without its settings, which
  // CastleInitializeLoad reads later.
  void Create(std::string_view object) override {
    if (object == "g_Castle") {
      if (!m_castle) {
        m_castle = std::make_unique<TUserCastle>(DefaultHost());
        g_Castle.store(m_castle.get(), std::memory_order_release);
      }
      return;
    }
    TOtherServicesRelay::Create(object);
  }
  void Free(std::string_view object) override {
    if (object == "g_Castle") {
      FreeCastle();
      return;
    }
    TOtherServicesRelay::Free(object);
  }
  // The order matters. The new castle is loaded and takes over the list of living units before it
  // is published, because afterwards a world thread may run it and build units, and without the
  // list it would place them a second time.
  void ReloadCastle() override {
    auto next = std::make_unique<TUserCastle>(DefaultHost());
    next->Initialize();
    if (m_castle) next->AdoptUnits(*m_castle);
    g_Castle.store(next.get(), std::memory_order_release);
    // Other threads may still be using the old pointer they fetched before the exchange, so the
    // old castle is handed over for delayed freeing instead of being destroyed here.
    if (m_castle) AddDelayFreeObject(std::move(m_castle), kCastleDelayFreeSeconds);
    m_castle = std::move(next);
    // The main loop's handler of the reload says it is done, once.
  }

 private:
  static TCastleHost DefaultHost() {
    TCastleHost h;
    FillCastleHostDefaults(h);
    return h;
  }
  void FreeCastle() {
    if (!m_castle) return;
    // The pointer is withdrawn before the object goes, so new callers get null. The comparison
    // leaves the pointer alone if it names a different castle.
    if (g_Castle.load(std::memory_order_acquire) == m_castle.get()) g_Castle.store(nullptr, std::memory_order_release);
    // The treasury is written at the stop; the units are gone by now, so
    // only the treasury keys are touched.
    m_castle->SaveTreasury();
    m_castle.reset();
  }
  // The only owner of the current castle. Its address must match g_Castle for as long as the
  // castle is published.
  std::unique_ptr<TUserCastle> m_castle;
};

}  // namespace

// Null before creation and after the stop. Fetch it once per task and do not store it: after a
// reload the old object lives only for kCastleDelayFreeSeconds.
TUserCastle* Castle() { return g_Castle.load(std::memory_order_acquire); }

// May be called again to replace the walker; a walk already under way finishes with its own copy.
void SetCastleGuildWalker(std::function<std::vector<ICreatureGuild*>()> walk) {
  std::lock_guard<std::mutex> g(g_castleWalkMu);
  g_castleGuildWalk = std::move(walk);
}

// Connects the castle to the live server. Only hooks that are still empty are filled, so a caller
// can set its own before the call and keep them.
void FillCastleHostDefaults(TCastleHost& h) {
  if (!h.FindGuild)
    h.FindGuild = [](const std::string& sName) -> ICreatureGuild* {
      // The guild list is fetched at each call instead of being captured, so the hook also works
      // when the list appears after the castle was created.
      IGuildList* list = GuildList();
      return list ? list->FindGuild(sName) : nullptr;
    };
  if (!h.AllGuilds) h.AllGuilds = &CastleWalkGuilds;
  if (!h.FindMap)
    h.FindMap = [](const std::string& sMap) -> TEnvirnoment* {
      TMapManager* mm = EnvirMapManager();
      // An empty map name is answered with null without asking the map manager.
      return mm && !sMap.empty() ? mm->FindMap(sMap) : nullptr;
    };
  if (!h.Regen)
    h.Regen = [](TEnvirnoment* envir, std::int32_t x, std::int32_t y, const std::string& sName) -> TBaseObject* {
      TMonManage* mm = MonManageOf(envir);
      // Null when the map has no monster manager or the creation fails; BuildUnits then logs the
      // missing unit.
      TBaseObject* o = mm ? mm->RegenMonsterByName(x, y, sName, false, 0, nullptr) : nullptr;
      // A post on a blocked cell sends the unit elsewhere on the map: tell the
      // operator, whose castle file names the cell.
      if (o && (o->m_nCurrX != x || o->m_nCurrY != y))
        OutErrorLogF("castle unit %s: its post (%d, %d) on %s is blocked, placed at (%d, %d)", sName.c_str(), x, y,
                     envir->sMapName.c_str(), o->m_nCurrX.Get(), o->m_nCurrY.Get());
      return o;
    };
  if (!h.Broadcast) h.Broadcast = [](const std::string& text) { WorldSubsystems().SendBroadCastMsg(text); };
  if (!h.CallLabel)
    h.CallLabel = [](TEnvirnoment* envir, const std::string& sLabel, const std::vector<std::string>& args,
                     bool boByStop) {
      IWorldPlayer* none = WorldSubsystems().NonePlayObject();
      if (!none) return false;
      none->SetEnvir(envir);
      if (boByStop) return none->FuncNpcCallByStop(sLabel, args);
      none->FuncNpcCall(sLabel, args);
      return false;
    };
  if (!h.PalaceWarStarted)
    h.PalaceWarStarted = [](TEnvirnoment* palace, std::int32_t x, std::int32_t y) {
      // A palace map that has no play manager is passed over in silence.
      if (TPlayManager* pm = PlayManageOf(palace)) pm->StartWallconquestWar(x, y);
    };
}

// Registers the castle's hooks with the other modules. The once flag makes repeated calls
// harmless, so the door operation is registered a single time.
void InstallCastleParts() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_OPENDOOR, "CM_OPENDOOR", &OpCastleOpenDoor);
    // The current set of hooks is read, two of them are changed and the set is written back, which
    // keeps those that other modules have installed.
    TPlayUseSocial s = PlayUseSocial();
    s.GuildHoldsCastle = &CastleUseHoldsCastle;
    s.CastleHome = &CastleUseHome;
    SetPlayUseSocial(s);
    SetNpcCastle(&g_castleNpcView);
    SetNewHumanCastleHome(&CastleNewHumanHome);
  });
}

// Wraps the given services and takes ownership of them; requests that do not concern the castle go
// through to them.
std::unique_ptr<IOtherServices> MakeCastleServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TCastleServices>(std::move(inner));
}

// Runs after the castle was created and the maps were made. It returns 0 without a castle and 1
// otherwise; 1 does not mean that each map was found, since Initialize only logs those.
int CastleInitializeLoad() {
  TUserCastle* c = Castle();
  if (!c) return 0;
  c->Initialize();
  // The maps are made by now: the castle answers the creatures' questions
  // from here on (in place of the world's own stand-in answer).
  SetCreatureCastle(&g_castleCreatureView);
  return 1;
}

TEnvirnoment* CastleEnvirOfWorld() {
  TUserCastle* c = Castle();
  return c ? c->m_MapCastle : nullptr;
}

void CastleRunOfWorld() {
  if (TUserCastle* c = Castle()) c->Run();
}

// The untyped pointer must have been made from an ICreatureGuild pointer. The cast checks nothing,
// and a pointer to a derived class passed directly could have a different address.
TCastleWarSide CastleWarSideOfWorld(const void* guild) {
  TUserCastle* c = Castle();
  return c ? c->WarSide(static_cast<const ICreatureGuild*>(guild)) : TCastleWarSide::None;
}

bool CastleInWarAreaOfWorld(TEnvirnoment* envir, std::int32_t x, std::int32_t y) {
  TUserCastle* c = Castle();
  return c && c->InCastleWarArea(envir, x, y);
}

// Gives the castle only for its own palace map; for other maps and for a null map the answer is
// null.
IPalaceCastle* CastlePalaceOfWorld(TEnvirnoment* envir) {
  TUserCastle* c = Castle();
  return c && envir && c->IsCastlePalaceEnvir(envir) ? c : nullptr;
}

void CastleHireOfWorld(bool boArcher, std::int32_t index, IWorldPlayer* player) {
  TUserCastle* c = Castle();
  // If the world player is not a TPlayObject, the cast gives null and the castle receives that.
  if (c) c->Hire(boArcher, index, dynamic_cast<TPlayObject*>(player));
}

std::int32_t CastleUnitsOfWorld(TEnvirnoment* envir) {
  TUserCastle* c = Castle();
  return c && envir ? c->UnitCountOn(envir) : 0;
}

void CastleGuildDeleted(const std::string& sGuildName) {
  if (TUserCastle* c = Castle()) c->GuildDeleted(sGuildName);
}

// Opens a door at a player's request, after the castle has had its say about the palace door. When
// castle is null the current one is used; with no castle at all the restriction falls away and
// doors open normally. Requests that fail end without a reply.
void ClientOpenDoor(TPlayObject& p, std::int32_t x, std::int32_t y, TUserCastle* castle) {
  TEnvirnoment* envir = p.m_PEnvir;
  if (!envir) return;
  TDoorInfo* door = envir->GetDoor(x, y);
  if (!door) return;
  TUserCastle* c = castle ? castle : Castle();
  // The palace door opens by hand only from inside the palace.
  if (c && c->m_DoorStatus && door->Status == c->m_DoorStatus && envir == c->m_MapCastle &&
      p.m_wRaceServer == RC_PLAYOBJECT && !c->CheckInPalace(p.m_nCurrX, p.m_nCurrY, &p))
    return;
  // The status object identifies the palace door, so each cell sharing it falls under the refusal
  // above. Once past that, the callback sends the door message to each creature it is given,
  // skipping those that are not a TBaseObject.
  OpenDoor(envir, x, y, MapSettings().HUMVIEWRANGE, GetTickCount64(),
           [](TCellCreature* cr, std::uint16_t ident, std::uint16_t wX, std::int32_t dx, std::int32_t dy,
              std::int32_t nA, std::string_view sMsg) {
             if (auto* b = dynamic_cast<TBaseObject*>(cr)) b->Msg().SendMsg(b, ident, wX, dx, dy, nA, sMsg);
           });
}

}  // namespace quarn
