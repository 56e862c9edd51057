// Players in the running server: made from loaded logins and placed on
// their maps, looked up for the gate link, freed when the engine is done;
// the bare player of each world thread; the start-up's installation.
#include "player/PlayerParts.h"
#include "player/use/PlayUseRows.h"

#include <atomic>
#include <map>
#include <mutex>
#include "foundation/LiveSet.h"

#include "config/ConfigStore.h"
#include "engine/startup/OtherServicesRelay.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/DBRequests.h"
#include "player/PlayObject.h"
#include "player/kuafu/KuafuManager.h"
#include "player/PlaySocial.h"
#include "player/items/PlayItemUtil.h"
#include "player/reclaim/ReclaimMgr.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "player/PlayEnvRows.h"
#include "player/PlayScriptRows.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

// Tries to find a walkable cell near the saved point before falling back
// to the configured home.
constexpr int kPlaceTries = 5;
// Falls on a team-fight map after which a character logs in at its home point.
constexpr std::int32_t kFight3ZoneFalls = 3;
constexpr std::int32_t kNewCharSysVal0Fashion = 65;

// Live players under both addresses callers hold: the object and its
// world-player part. A stale reference is only compared, never cast. The
// tests take no lock: every player pass asks for every player.
constinit TLiveSet g_Live;
constinit TLiveSet g_LiveWorld;

bool LiveWorldPlayer(const IWorldPlayer* p) { return p != nullptr && g_LiveWorld.Has(p); }

// Both addresses are in before the player is handed to any other thread,
// and out before it is freed.
void AddLive(const TPlayObject* p) {
  g_Live.Insert(p);
  g_LiveWorld.Insert(static_cast<const IWorldPlayer*>(p));
}

void RemoveLive(const TPlayObject* p) {
  g_LiveWorld.Erase(static_cast<const IWorldPlayer*>(p));
  g_Live.Erase(p);
}

TEnvirnoment* FindMapNamed(const std::string& sName) {
  TMapManager* mm = EnvirMapManager();
  return mm && !sName.empty() ? mm->FindMap(sName) : nullptr;
}

std::int32_t RandIn(std::int32_t lo, std::int32_t hi) { return lo + GameRandom(hi - lo + 1); }

// The start point of a job: the configured point, moved to a walkable cell
// near it when the map is there.
void StartPoint(const TGameConfig& cfg, int job, std::string& sMap, std::int32_t& x, std::int32_t& y) {
  TBornPoint bp = cfg.BornPointOf(job);
  sMap = bp.sMap;
  x = bp.nX;
  y = bp.nY;
  if (TEnvirnoment* e = FindMapNamed(sMap)) {
    std::int32_t rx = x, ry = y;
    e->GetRandXY(x, y, bp.nRange, rx, ry);
    x = rx;
    y = ry;
  }
}

std::atomic<TNewHumanCastleHome> g_newHumanCastleHome{nullptr};
std::atomic<TNewHumanStartLog> g_newHumanStartLog{nullptr};

// Step 7: during the castle's war a guild's players enter at the point of
// their side, when they are on the side's configured map.
void PlaceBySiegeSide(TPlayObject& p, const TGameConfig& cfg) {
  if (!p.m_MyGuild) return;
  const std::string* map = nullptr;
  std::int32_t x = 0, y = 0;
  switch (WorldSubsystems().CastleWarSide(p.m_MyGuild)) {
    case TCastleWarSide::Attack: map = &cfg.nAttMapName; x = cfg.nAttMapX; y = cfg.nAttMapY; break;
    case TCastleWarSide::Defense: map = &cfg.sACMapName; x = cfg.nACMapX; y = cfg.nACMapY; break;
    case TCastleWarSide::AttackAlly:
      map = &cfg.sAttMapGroupName;
      x = cfg.sAttMapGroupX;
      y = cfg.sAttMapGroupY;
      break;
    case TCastleWarSide::DefenseAlly:
      map = &cfg.sACGroupMapName;
      x = cfg.nACGroupMapX;
      y = cfg.nACGroupMapY;
      break;
    default: return;
  }
  if (p.m_sMapName != *map) return;
  p.m_nCurrX = x;
  p.m_nCurrY = y;
}

}  // namespace

void SetNewHumanCastleHome(TNewHumanCastleHome fn) { g_newHumanCastleHome.store(fn); }
void SetNewHumanStartLog(TNewHumanStartLog fn) { g_newHumanStartLog.store(fn); }
TNewHumanStartLog NewHumanStartLog() { return g_newHumanStartLog.load(); }

bool PlaceNewHuman(TPlayObject& p, const TGameConfig& cfg) {
  bool startPointUsed = false;
  auto toStartPoint = [&]() {
    startPointUsed = true;
    std::int32_t x = 0, y = 0;
    StartPoint(cfg, p.m_btJob, p.m_sHomeMap, x, y);
    p.m_nHomeX = x;
    p.m_nHomeY = y;
    p.m_sMapName = p.m_sHomeMap;
    p.m_nCurrX = p.m_nHomeX + RandIn(-2, 0);
    p.m_nCurrY = p.m_nHomeY + RandIn(-2, 0);
    if (p.Abil().GetLevel() == 0) {
      p.Abil().NewAbil();
      p.m_boNewHuman = true;
      p.m_SysVal[0] = cfg.boFashionexplicit ? kNewCharSysVal0Fashion : 1;
    }
    if (TNewHumanStartLog log = g_newHumanStartLog.load())
      log(p, p.m_nCurrX, p.m_nCurrY, p.Abil().GetLevel());
  };
  if (p.m_sHomeMap.empty()) toStartPoint();
  for (;;) {
    TEnvirnoment* map = FindMapNamed(p.m_sMapName);
    // A team-fight map: a character that fell there comes back on the spot,
    // whole, until its third fall; a living one (or the third fall) starts
    // its count again.
    if (map && map->Flag.boFight3Zone) {
      TAbility& a = p.Abil().m_Abil;
      if (a.HP > 0 || p.m_nFightZoneDieCount >= kFight3ZoneFalls) {
        p.m_nFightZoneDieCount = 0;
      } else {
        a.HP = a.MaxHP;
        a.MP = a.MaxMP;
      }
    }
    if (map && map->m_boMirror && map->m_boEnd) {
      p.m_sMapName = p.m_sHomeMap;
      p.m_nCurrX = p.m_nHomeX;
      p.m_nCurrY = p.m_nHomeY;
    }
    if (p.Abil().m_Abil.HP <= 0) {
      p.Abil().m_Abil.HP = 14;
      p.m_sMapName = p.m_sHomeMap;
      p.m_nCurrX = p.m_nHomeX;
      p.m_nCurrY = p.m_nHomeY;
      std::string castleMap;
      std::int32_t cx = 0, cy = 0;
      if (TNewHumanCastleHome home = g_newHumanCastleHome.load(); map && home && home(p, castleMap, cx, cy)) {
        p.m_sMapName = castleMap;
        p.m_nCurrX = cx;
        p.m_nCurrY = cy;
      }
    }
    if (!FindMapNamed(p.m_sMapName)) {
      if (p.Abil().PKLevel() < 2) {
        p.m_sMapName = p.m_sHomeMap;
        p.m_nCurrX = p.m_nHomeX + RandIn(-2, 2);
        p.m_nCurrY = p.m_nHomeY + RandIn(-2, 2);
      } else {
        p.m_sMapName = cfg.sRedDieHomeMap;
        p.m_nCurrX = cfg.nRedDieHomeX + RandIn(0, 12);
        p.m_nCurrY = cfg.nRedDieHomeY + RandIn(0, 12);
      }
    }
    PlaceBySiegeSide(p, cfg);
    map = FindMapNamed(p.m_sMapName);
    if (map) {
      for (int i = 0; i < kPlaceTries && !map->CanWalk(p.m_nCurrX, p.m_nCurrY, true); ++i) {
        p.m_nCurrX += RandIn(-3, 2);
        p.m_nCurrY += RandIn(-3, 2);
      }
      if (!map->CanWalk(p.m_nCurrX, p.m_nCurrY, true)) {
        p.m_sMapName = cfg.sHomeMap;
        map = FindMapNamed(cfg.sHomeMap);
        p.m_nCurrX = cfg.nHomeX;
        p.m_nCurrY = cfg.nHomeY;
      }
      p.m_PEnvir = map;
      if (!map) {
        if (startPointUsed) return false;
        toStartPoint();
        continue;
      }
      p.IWorldPlayer::m_boReadyRun = false;
      return true;
    }
    OutDebugLogF("MakeNewHuman no Envir1[%s]..", p.m_sMapName.c_str());
    map = FindMapNamed(cfg.sHomeMap);
    if (!map) {
      OutDebugLogF("MakeNewHuman no Envir2[%s]..", cfg.sHomeMap.c_str());
      return false;
    }
    p.m_sMapName = cfg.sHomeMap;
    p.m_nCurrX = cfg.nHomeX;
    p.m_nCurrY = cfg.nHomeY;
    p.m_PEnvir = map;
    return true;
  }
}

bool PlayerIsLive(const TPlayObject* p) { return p != nullptr && g_Live.Has(p); }

TPlayObjectFactory& PlayerFactory() {
  static TPlayObjectFactory f;
  return f;
}

IEnginePlayer* TPlayObjectFactory::MakeNewHuman(const TUserOpenInfo& info) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return nullptr;
  auto p = std::make_unique<TPlayObject>();
  try {
    p->GetHumData(info.HumanRcd, 0);
    if (auto fn = PlaySocialHooks().MemberGuild) p->m_MyGuild = fn(p->m_sUserID);
    p->m_wRaceServer = 0;
    if (!PlaceNewHuman(*p, *cfg)) {
      AddDelayFreeObject(std::move(p), 30);
      return nullptr;
    }
    const TLoadDBInfo& lu = info.LoadUser;
    p->m_sAccount = lu.sAccount;
    p->m_sIPaddr = lu.sIPaddr;
    p->SetConnection(lu.nSocket, lu.nGateIdx, lu.nGSocketIdx);
    if (cfg->nKuafuServer == 1) {
      // A visitor: the home server's id came as the link frame's check
      // code; its own name is kept beside the name shown here.
      p->m_wKuafu_ServerID = lu.nGSocketIdx;
      p->m_sTempHumName = p->m_sCharName;
      p->m_sShowName = p->GetHeadShow(true);
    }
    p->m_nSessionID = lu.nSessionID;
    p->m_boBind = lu.boBind;
    p->m_boAge18 = lu.boAge18;
    p->m_boWendrixLogin = lu.boWendrixLogin;
    p->m_btClientTypeH5 = lu.btClientTypeH5;
    p->m_boOpenCharge = lu.boOpenCharge;
    TLogonPermission level;
    {
      std::lock_guard<std::mutex> g(m_permMu);
      level = m_logonPermission;
    }
    p->m_btPermission = level ? level(p->m_sCharName, p->m_sIPaddr)
                              : static_cast<std::uint8_t>(cfg->nStartPermission & 0xFF);
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TUserEngine::MakeNewHuman [%s, %s, %s]-> ", p->m_sAccount.c_str(),
                          p->m_sUserID.c_str(), p->m_sCharName.c_str()),
                e);
    return nullptr;
  }
  // The level part of the base record comes from the level table, not from
  // what the saved record carried; computed here, before the map's thread
  // owns the player.
  if (p->uAbil) p->uAbil->NewHumRecalcAbils();
  TPlayObject* raw = p.release();
  AddLive(raw);
  return raw;
}

void AddLivePlayer(const TPlayObject* p) { AddLive(p); }
void RemoveLivePlayer(const TPlayObject* p) { RemoveLive(p); }

void TPlayObjectFactory::StartHuman(IEnginePlayer* player) {
  TPlayObject* p = player ? player->AsPlayObject() : nullptr;
  if (!p) return;
  if (!p->m_boDummyObject) p->LoadPetList();  // its stored pets reach it on its map's thread
  // The map's thread takes it (posted when this is another thread).
  if (!EnvirAddPlayer(p->m_PEnvir, p))
    OutErrorLog("MakeNewHuman: the map " + p->m_sMapName + " of " + p->m_sUserID + " has no world thread");
}

void TPlayObjectFactory::FreePlayer(IEnginePlayer* player) {
  if (!player) return;
  TPlayObject* p = player->AsPlayObject();
  RemoveLive(p);
  delete p;
}

void TPlayObjectFactory::SetLogonPermission(TLogonPermission fn) {
  std::lock_guard<std::mutex> g(m_permMu);
  m_logonPermission = std::move(fn);
}

IEnginePlayer* TPlayObjectFactory::FromPlayObject(TPlayObject* p) {
  return PlayerIsLive(p) ? static_cast<IEnginePlayer*>(p) : nullptr;
}

// ---- the bare players ----------------------------------------------------------------

namespace {

std::mutex g_NoneMu;
std::map<const TEnvirThread*, std::unique_ptr<TPlayObject>> g_NoneObjects;

TPlayObject* NoneOf(TEnvirThread* t) {
  std::lock_guard<std::mutex> g(g_NoneMu);
  auto& slot = g_NoneObjects[t];
  if (!slot) {
    slot = std::make_unique<TPlayObject>(true);
    slot->m_sCharName = "NonePlayObject";
    slot->m_PEnvir = t ? t->GetFirstMap() : nullptr;
    if (slot->m_PEnvir) slot->m_sMapName = slot->m_PEnvir->sMapName;
    AddLive(slot.get());
  }
  return slot.get();
}

}  // namespace

TPlayObject* NonePlayObject() {
  if (auto* t = dynamic_cast<TEnvirThread*>(TThreadPool::CurrentPool())) return NoneOf(t);
  return NoneOf(EnvirThreadList().First());
}

IWorldPlayer* NoneWorldPlayer() { return NonePlayObject(); }

void CreateNonePlayObjects() {
  for (TEnvirThread* t : EnvirThreadList().List()) NoneOf(t);
}

void FreeNonePlayObjects() {
  std::lock_guard<std::mutex> g(g_NoneMu);
  for (auto& [t, p] : g_NoneObjects) RemoveLive(p.get());
  g_NoneObjects.clear();
}

IWorldPlayer* WorldPlayerOf(IEnginePlayer* p) {
  TPlayObject* po = p ? p->AsPlayObject() : nullptr;
  return po && PlayerIsLive(po) ? static_cast<IWorldPlayer*>(po) : nullptr;
}

void SetPlayerViewRange(IWorldPlayer* p, std::int32_t range) {
  auto* po = dynamic_cast<TPlayObject*>(p);
  if (!po || range <= 0) return;
  po->m_nViewRange = range;
  po->TBaseObject::SearchViewRangeNew(0);
}

void RegisterPlayerMoveRows();  // move/PlayMoveRows.cpp
void InstallPlayerLookSteps();  // use/PlayLooks.cpp

void InstallPlayerCore() {
  SetWorldPlayerLiveness(&LiveWorldPlayer);
  TPlayObject::RegisterEnvirSenders();
  InstallPlayerItemRows();
  InstallPlayerUseRows();
  RegisterPlayerMoveRows();
  InstallPlayerScriptRows();
  InstallPlayerEnvRows();
  InstallPlayerLookSteps();
  InstallKuafuPlaySteps();
}

namespace {

class TPlayerServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  void CreateNonePlayObject() override { CreateNonePlayObjects(); }
  void Create(std::string_view object) override {
    if (object == "managers") {
      CreateUpgPointMgr();  // G_UpgPointMgr
      CreateReclaimMgr();   // G_ReclaimMgr
    }
    TOtherServicesRelay::Create(object);
  }
  void Free(std::string_view object) override {
    if (object == "g_NonePlayObject") FreeNonePlayObjects();
    if (object == "managers") {
      FreeUpgPointMgr();
      FreeReclaimMgr();
    }
    TOtherServicesRelay::Free(object);
  }
};

}  // namespace

std::unique_ptr<IOtherServices> MakePlayerServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TPlayerServices>(std::move(inner));
}

}  // namespace quarn
