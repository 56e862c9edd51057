/*
 * Creates dummies and carries each from the engine's placement to the live player list. The engine
 * gets a view of a map that accepts every cell and writes the choice only to the dummy, leaving
 * the map untouched. AdoptDummy then finds the real map behind that view and takes over ownership.
 * The views are cached in a table shared under a mutex.
 */
#include "companions/dummy/DummyFactory.h"

#include <map>
#include <mutex>

#include "companions/dummy/DummyObject.h"
#include "player/PlayerParts.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

class TDummyPlacement final : public IPlacementMap {
 public:
  explicit TDummyPlacement(TEnvirnoment* envir) : m_envir(envir) {}
  const std::string& MapName() const override { return m_envir->sMapName; }
  std::int32_t Width() const override { return m_envir->Width(); }
  std::int32_t Height() const override { return m_envir->Height(); }
  // The cell is tested on the map's own thread when the dummy logs on.
  bool CanWalk(std::int32_t, std::int32_t) override { return true; }
  bool AddMovingObject(std::int32_t x, std::int32_t y, void* obj) override {
    // The void pointer must have been made from an IEngineCompanion pointer. TDummyObject has
    // several bases, so its own address can differ from that of this base.
    auto* c = static_cast<IEngineCompanion*>(obj);
    TDummyObject* d = c ? AsDummy(c->AsPlayObject()) : nullptr;
    if (!d) return false;
    d->m_PEnvir = m_envir;
    d->m_sMapName = m_envir->sMapName;
    d->m_nCurrX = x;
    d->m_nCurrY = y;
    // The cell goes into the state as well, because PullState later copies the state's coordinates
    // over the object's.
    d->State().nCurrX = x;
    d->State().nCurrY = y;
    return true;
  }
  TEnvirnoment* Envir() const { return m_envir; }

 private:
  TEnvirnoment* m_envir;
};

}  // namespace

std::unique_ptr<IEngineCompanion> MakeDummyObject() { return std::make_unique<TDummyObject>(); }

IPlacementMap* DummyPlacementOf(TEnvirnoment* envir) {
  if (!envir) return nullptr;
  static std::mutex mu;
  // One view per map, kept until the process ends, so returned pointers stay valid between calls.
  static std::map<TEnvirnoment*, std::unique_ptr<TDummyPlacement>> views;
  std::lock_guard<std::mutex> g(mu);
  auto& v = views[envir];
  if (!v) v = std::make_unique<TDummyPlacement>(envir);
  return v.get();
}

TEnvirnoment* DummyPlacementEnvir(IPlacementMap* view) {
  auto* v = dynamic_cast<TDummyPlacement*>(view);
  return v ? v->Envir() : nullptr;
}

IEnginePlayer* AdoptDummy(std::unique_ptr<IEngineCompanion> obj) {
  TDummyObject* d = obj ? AsDummy(obj->AsPlayObject()) : nullptr;
  if (!d) return nullptr;
  // The map the engine chose (its placement view) becomes the dummy's map.
  if (TEnvirnoment* e = DummyPlacementEnvir(d->State().pEnvir)) d->m_PEnvir = e;
  d->m_sMapName = d->m_PEnvir ? d->m_PEnvir->sMapName : d->m_sMapName;
  // Released only after the checks: a companion that is not a dummy is destroyed with obj.
  obj.release();
  AddLivePlayer(d);
  return d;
}

}  // namespace quarn
