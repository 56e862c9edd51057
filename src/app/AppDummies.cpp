// Dummy players in the running server: what a dummy asks of the engine
// (its hero record and recall, the folder its profiles lie in) and the
// script words that steer dummies (DUMMYSTART, DUMMYSTOP, DUMMYGOTO,
// DUMMYLOCKTARGET, LOADDUMMYCONFIG, KICKDUMMY).
#include <string>

#include "companions/dummy/DummyObject.h"
#include "companions/hero/HeroFactory.h"
#include "companions/hero/HeroMaster.h"
#include "engine/startup/EngineLinks.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/Log.h"
#include "script/actions/EnvKit.h"
#include "script/actions/PlayerOwners.h"
#include "script/dispatch/DispatchParts.h"

namespace quarn {

namespace {

IEngineLinks* g_AppDummyLinks = nullptr;

TUserEngineServices* AppDummyServices() { return g_AppDummyLinks ? g_AppDummyLinks->Services() : nullptr; }

}  // namespace

void WireAppDummies(IEngineLinks* links) {
  g_AppDummyLinks = links;
  TDummyWorld& w = DummyWorld();
  w.NewHeroRcd = [](TPlayObject& dummy, const std::string& sHeroName, std::int32_t nJob, std::int32_t nSex) {
    TUserEngineServices* s = AppDummyServices();
    if (!s) return;
    THeroMasterView view(dummy);
    s->Heroes.NewHeroRcd(sHeroName, nJob, nSex, &view);
  };
  // A dummy recalls its hero the way a player does.
  w.ReCallHero = [](TPlayObject& dummy) { ClientRecallHero(dummy); };
  w.EnvirDir = [] { return EnvRoot(); };

  SetScriptDummySteps(
      [](TPlayObject& p, std::int32_t x, std::int32_t y) {
        if (TDummyObject* d = AsDummy(&p)) d->AutoGoToXY(x, y);  // a point off its map ends the walk
      },
      [](TPlayObject& p, const std::string& sPath) {
        if (TDummyObject* d = AsDummy(&p)) d->LoadConfig(sPath);
      });

  TDummyControl control;
  control.Start = [](TPlayObject& p) {
    if (TDummyObject* d = AsDummy(&p)) d->DummyStart();
  };
  control.Stop = [](TPlayObject& p) {
    if (TDummyObject* d = AsDummy(&p)) d->DummyStop();
  };
  control.LockTarget = [](TPlayObject& p, bool on) {
    if (TDummyObject* d = AsDummy(&p)) d->m_boLockTarget = on;
  };
  control.KickAll = [] {
    if (TUserEngineServices* s = AppDummyServices()) s->Dummies.KickDummyObject();
  };
  SetScriptDummyControl(std::move(control));
}

}  // namespace quarn
