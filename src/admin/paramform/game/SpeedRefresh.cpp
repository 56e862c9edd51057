#include "admin/paramform/game/SpeedRefresh.h"

#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "companions/hero/HeroObject.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayObject.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

TSpeedRefreshSeams WorldSpeedRefresh(IWorldParts* world) {
  TSpeedRefreshSeams s;
  s.threads = [world] { return world ? world->WorldThreads() : std::vector<IWorldThreadView*>{}; };
  s.forEachOwnPlayer = [](const std::function<void(IWorldPlayer*)>& f) {
    if (auto* t = dynamic_cast<TEnvirThread*>(TThreadPool::CurrentPool())) t->ForEachOwnPlayer(f);
  };
  s.forEachOwnHero = [](const std::function<void(IWorldPlayer*)>& f) {
    if (auto* t = dynamic_cast<TEnvirThread*>(TThreadPool::CurrentPool())) t->ForEachOwnHero(f);
  };
  s.calcPlayer = [](IWorldPlayer* p, bool forced) {
    if (TPlayObject* play = p->AsPlayObject()) play->CalcSpeed(forced);
  };
  s.calcHero = [](IWorldPlayer* p) {
    TPlayObject* play = p->AsPlayObject();
    if (play == nullptr) return;
    // A hero list holds heroes: the exact type is asked first, the cast
    // through the class tree only for anything else.
    auto* hero = typeid(*play) == typeid(THeroObject) ? static_cast<THeroObject*>(play)
                                                       : dynamic_cast<THeroObject*>(play);
    if (hero != nullptr) hero->CalcSpeed();
  };
  return s;
}

std::size_t RunSpeedRefresh(const TSpeedRefreshSeams& seams, bool forced) {
  std::size_t done = 0;
  auto each = [&done](const auto& forEach, const auto& calc) {
    forEach([&done, &calc](IWorldPlayer* p) {
      if (!ValidPlayer(p) || !p->ReadyRun() || p->Ghost()) return;
      try {
        calc(p);
        ++done;
      } catch (const std::exception& e) {
        OutErrorLog("[speed refresh] " + p->CharName(), e);
      }
    });
  };
  if (seams.forEachOwnPlayer && seams.calcPlayer)
    each(seams.forEachOwnPlayer, [&seams, forced](IWorldPlayer* p) { seams.calcPlayer(p, forced); });
  if (seams.forEachOwnHero && seams.calcHero) each(seams.forEachOwnHero, seams.calcHero);
  return done;
}

std::size_t PostSpeedRefresh(const TSpeedRefreshSeams& seams, bool forced) {
  if (!seams.threads) return 0;
  std::size_t posted = 0;
  for (IWorldThreadView* t : seams.threads()) {
    auto call = std::make_unique<TWorldCall>();
    call->proc = [seams, forced] { RunSpeedRefresh(seams, forced); };
    t->PostMsg(static_cast<std::uint32_t>(TM_WORLDCALL), 0, call.release());
    ++posted;
  }
  return posted;
}

}  // namespace quarn
