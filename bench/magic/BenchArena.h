#pragma once
// A map with a caster and its targets for the spell benchmarks: the
// identity registry and the liveness hooks live as long as the arena; the
// area messages a cast leaves on the caster's own queue are freed by Drain.
#include <memory>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/MapTestKit.h"
#include "world/creature/BaseObject.h"

namespace quarn::bench {

struct TBenchArena {
  std::unique_ptr<TEnvirnoment> map;
  std::unique_ptr<TBaseObject> caster = std::make_unique<TBaseObject>();
  std::vector<std::unique_ptr<TBaseObject>> mons;

  explicit TBenchArena(const char* mapName) : map(test::MakeOpenMap(64, 64, mapName)) {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
  }
  ~TBenchArena() {
    for (auto& m : mons) map->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get());
    map->DeleteFromMap(caster->m_nCurrX, caster->m_nCurrY, OS_MOVINGOBJECT, caster.get());
    mons.clear();
    caster.reset();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  TBenchArena(const TBenchArena&) = delete;
  TBenchArena& operator=(const TBenchArena&) = delete;

  void Put(TBaseObject& o, int type, int x, int y) {
    o.m_nType = type;
    o.m_wRaceServer = type == CRET_PLAYER ? 0 : 50;
    o.m_sUserID = std::to_string(reinterpret_cast<std::uintptr_t>(&o));
    o.m_PEnvir = map.get();
    o.m_nCurrX = x;
    o.m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, &o);
  }
  TBaseObject& AddMon(int x, int y) {
    mons.push_back(std::make_unique<TBaseObject>());
    Put(*mons.back(), CRET_MON, x, y);
    return *mons.back();
  }
  // The area messages the cast left on the caster's own queue.
  void Drain() {
    TProcessMessage m;
    bool other = false;
    while (caster->Msg().GetMessage(m, 1, other))
      if (m.wIdent == RM_THR_REFMSG) delete reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(m.nParam1));
  }
};

}  // namespace quarn::bench
