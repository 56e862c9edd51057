// Heroes in the running server: the companion factory the user engine's
// hero service uses, the hero world the hero and its master's commands
// call, and the saves and removals the world threads and the creature core
// ask for.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "companions/hero/HeroFactory.h"
#include "companions/hero/HeroItems.h"
#include "companions/hero/HeroMaster.h"
#include "companions/hero/HeroObject.h"
#include "companions/hero/HeroWorld.h"
#include "engine/startup/EngineLinks.h"
#include "engine/startup/Placeholders.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "script/actions/CompanionActions.h"

namespace quarn {

namespace {

// A hero taken off its map is released this long after (other threads may
// still hold its pointer for a moment).
inline constexpr int kAppHeroFreeSeconds = 30;

IEngineLinks* g_AppHeroLinks = nullptr;

THeroService* AppHeroService() {
  TUserEngineServices* s = g_AppHeroLinks ? g_AppHeroLinks->Services() : nullptr;
  return s ? &s->Heroes : nullptr;
}

// The companion view of a hero object, found in the engine's table.
IEngineCompanion* AppHeroCompanion(const TBaseObject* hero) {
  THeroService* s = AppHeroService();
  if (!s || !hero) return nullptr;
  std::vector<IEngineCompanion*> list;
  s->GetHeroList(list);
  for (IEngineCompanion* c : list)
    if (c->AsPlayObject() == hero) return c;
  return nullptr;
}

// The hero system as the script actions see it (master's thread).
class TAppScriptHeroes final : public IScriptHeroes {
 public:
  TPlayObject* LiveHero(TPlayObject& master) override { return LiveHeroOf(master); }
  void NewHeroRcd(TPlayObject& master, const std::string& sName, std::int32_t nJob, std::int32_t nSex) override {
    THeroMasterView view(master);
    if (THeroService* s = AppHeroService()) s->NewHeroRcd(sName, nJob, nSex, &view);
  }
  void CheckHeroName(TPlayObject& master, const std::string& sName) override {
    THeroMasterView view(master);
    if (THeroService* s = AppHeroService()) s->CheckHeroName(sName, &view);
  }
  void DelHeroRcd(TPlayObject& master) override {
    THeroMasterView view(master);
    if (THeroService* s = AppHeroService()) s->DelHeroRcd(&view);
  }
  void uReCallHero(TPlayObject& master) override { quarn::uReCallHero(master); }
  void ChangeHeroRelax(TPlayObject& master, std::int32_t nMode) override { quarn::ChangeHeroRelax(master, nMode); }
  std::uint32_t& LuckPoint(TPlayObject& hero) override { return static_cast<THeroObject&>(hero).m_nHeroLuckPoint; }
  std::int32_t& LuckShown(TPlayObject& hero) override { return static_cast<THeroObject&>(hero).m_nHeroLuck; }
  void SendHeroAbility(TPlayObject& hero) override { static_cast<THeroObject&>(hero).SendHeroAbility(); }
};

}  // namespace

// A hero by its own id (what clients see), for the social look-ups; the
// engine's table is keyed by the master's user id, so its list is walked.
TPlayObject* AppHeroById(const std::string& sId) {
  THeroService* s = AppHeroService();
  if (!s || sId.empty()) return nullptr;
  std::vector<IEngineCompanion*> list;
  s->GetHeroList(list);
  for (IEngineCompanion* c : list) {
    TPlayObject* p = c->AsPlayObject();
    if (p && p->m_sUserID == sId && ValidCret(p) && !p->m_boGhost) return p;
  }
  return nullptr;
}

ICompanionFactory* AppCompanionFactory() {
  static THeroFactory factory;
  return &factory;
}

void WireAppHeroes(IEngineLinks* links) {
  g_AppHeroLinks = links;
  static TAppScriptHeroes scriptHeroes;
  SetScriptHeroes(&scriptHeroes);
  InstallHeroMasterRows();
  InstallHeroItemRows();
  THeroWorld& w = HeroWorld();
  w.RegenHero = [](TPlayObject& master) -> THeroObject* {
    THeroService* s = AppHeroService();
    if (!s) return nullptr;
    THeroMasterView view(master);
    IEngineCompanion* c = s->RegenHero(&view);
    return c ? AsHero(c->AsPlayObject()) : nullptr;
  };
  w.SaveHero = [](THeroObject& hero) {
    if (THeroService* s = AppHeroService()) s->SaveHeroRcd(&hero);
  };
  w.LoadHero = [](TPlayObject& master) {
    THeroMasterView view(master);
    if (THeroService* s = AppHeroService()) s->LoadHeroRcd(&view);
  };
  // The live hero of a master's user id.
  w.HeroOfMaster = [](const std::string& sUserID) -> TBaseObject* {
    TUserEngine* u = g_AppHeroLinks ? g_AppHeroLinks->Users() : nullptr;
    IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr;
    TPlayObject* master = e ? e->AsPlayObject() : nullptr;
    IScriptHeroes* heroes = ScriptHeroes();
    return master && heroes ? heroes->LiveHero(*master) : nullptr;
  };
  // A monster the hero is told to attack, on its master's map.
  w.FindMonster = [](TPlayObject& player, const std::string& sId) -> TBaseObject* {
    TMonManage* mm = MonManageOf(player.m_PEnvir);
    return mm ? mm->FindMonster(sId) : nullptr;
  };
  w.OnlinePlayer = [](const std::string& sUserID) -> TBaseObject* {
    TUserEngine* u = g_AppHeroLinks ? g_AppHeroLinks->Users() : nullptr;
    IEnginePlayer* e = u ? u->GetPlayObject(sUserID) : nullptr;
    return e ? e->AsPlayObject() : nullptr;
  };
}

// The hero loop took a ghost hero off its map: one save (AppSaveHeroRcd),
// then its entry in the engine's table goes (keyed by the master's user id)
// and the object is released later.
void AppSaveHeroRcd(IWorldPlayer* hero) {
  TPlayObject* p = hero ? hero->AsPlayObject() : nullptr;
  THeroObject* h = AsHero(p);
  if (!h) return;
  if (THeroService* s = AppHeroService()) s->SaveHeroRcd(h);
}

void AppDelHeroObject(const std::string& sUserID) {
  THeroService* s = AppHeroService();
  if (!s) return;
  std::vector<IEngineCompanion*> list;
  s->GetHeroList(list);
  for (IEngineCompanion* c : list) {
    TPlayObject* p = c->AsPlayObject();
    if (!p || p->m_sUserID != sUserID) continue;
    // A living hero taken off (the maps are cleared at the stop) keeps what
    // it did since its last save.
    if (!p->m_boGhost) s->SaveHeroRcd(c);
    s->DelHeroObject(c->State().sUserID);
    if (TDelayFreeList* free = DelayFreeList())
      free->Add(p, [](void* o) { delete static_cast<THeroObject*>(static_cast<TPlayObject*>(o)); },
                kAppHeroFreeSeconds);
    return;
  }
}

// A hero's death saves its record; its ghost is saved once by the hero loop
// (a creature becoming a ghost has its ghost tick stamped already).
void AppSaveHeroAtDeath(TBaseObject* hero) {
  if (!hero || hero->m_boGhost || hero->m_dwGhostTick != 0) return;
  if (IEngineCompanion* c = AppHeroCompanion(hero))
    if (THeroService* s = AppHeroService()) s->SaveHeroRcd(c);
}

}  // namespace quarn
