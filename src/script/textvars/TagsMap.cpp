// Text variables of movement events (map connections, gate monsters), the
// escort cart, the names slave and group-kill events leave, and the spawn
// entry whose label runs after a respawn (the thread's bare player).
#include "foundation/records/ItemViews.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "script/textvars/TextVarRows.h"
#include "script/textvars/TextVars.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

namespace tags_map {

// Escort carts are slaves of these races.
constexpr std::uint16_t kCartRaceA = 128, kCartRaceB = 199;

// The first slave that is a cart; nullptr when none is.
TBaseObject* Cart(TPlayObject& p) {
  for (TBaseObject* s : p.m_SlaveList)
    if (s && (s->m_wRaceServer == kCartRaceA || s->m_wRaceServer == kCartRaceB)) return s;
  return nullptr;
}

template <class F>
void CartRow(TVarCtx& c, F f) {
  if (TBaseObject* cart = Cart(c.play)) Splice(c, f(*cart));
}

// The spawn entry's rows: only for the thread's bare player; the tag stays
// for anyone else.
template <class F>
void GenMon(TVarCtx& c, F f) {
  if (&c.play == NonePlayObject()) Splice(c, f(c.play));
}

}  // namespace tags_map

void AddMapTags(TVarRowTable& t) {
  using namespace tags_map;
  // ---- movement ----
  t.Add(476, [](TVarCtx& c) { Splice(c, Dec(c.play.m_MapConnect_Id)); });
  t.Add(477, [](TVarCtx& c) { Splice(c, c.play.m_MapConnect_DesMap); });
  t.Add(478, [](TVarCtx& c) { Splice(c, Dec(c.play.m_MapConnect_DesX)); });
  t.Add(479, [](TVarCtx& c) { Splice(c, Dec(c.play.m_MapConnect_DesY)); });
  t.Add(692, [](TVarCtx& c) { Splice(c, c.play.m_sGateMoveMap); });
  t.Add(693, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nGateMoveX)); });
  t.Add(694, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nGateMoveY)); });
  t.Add(652, [](TVarCtx& c) { CartRow(c, [](TBaseObject& o) { return o.m_sMapName; }); });
  t.Add(653, [](TVarCtx& c) { CartRow(c, [](TBaseObject& o) { return Dec(o.m_nCurrX); }); });
  t.Add(654, [](TVarCtx& c) { CartRow(c, [](TBaseObject& o) { return Dec(o.m_nCurrY); }); });

  // ---- slaves and group kills ----
  t.Add(714, [](TVarCtx& c) { Splice(c, c.play.m_sKillSlaveMaxterName); });
  t.Add(715, [](TVarCtx& c) { Splice(c, c.play.m_sMobTreacheryName); });
  t.Add(716, [](TVarCtx& c) { Splice(c, c.play.m_sSlaveupgradeName); });
  t.Add(717, [](TVarCtx& c) { Splice(c, c.play.m_sSlavebbName); });
  t.Add(490, [](TVarCtx& c) {
    // The group owner may live on another world thread: its copy is read
    // under the field's own lock.
    std::string name;
    if (ICreatureGroup* g = c.play.Group()) {
      TPlayObject* owner = TextVarPlayerByUserID(g->GetGroupOwner());
      if (owner && ValidCret(owner)) name = owner->GroupKillMonName();
    }
    Splice(c, FilterShowName(name));
  });

  // ---- spawn entry ----
  t.Add(486, [](TVarCtx& c) { GenMon(c, [](TPlayObject& p) { return FilterShowName(p.m_sCharName); }); });
  t.Add(487, [](TVarCtx& c) { GenMon(c, [](TPlayObject& p) { return p.m_sMapName; }); });
  t.Add(488, [](TVarCtx& c) { GenMon(c, [](TPlayObject& p) { return Dec(p.m_nCurrX); }); });
  t.Add(489, [](TVarCtx& c) { GenMon(c, [](TPlayObject& p) { return Dec(p.m_nCurrY); }); });
  t.Add(712, [](TVarCtx& c) {
    TPlayObject* none = NonePlayObject();
    Splice(c, none ? none->m_sCharName : std::string());
  });
  t.Add(711, [](TVarCtx& c) {
    TPlayObject* none = NonePlayObject();
    Splice(c, none ? none->m_sMapName : std::string());
  });
  t.Add(713, [](TVarCtx& c) {
    TPlayObject* none = NonePlayObject();
    TMonManage* m = none && none->m_PEnvir ? MonManageOf(none->m_PEnvir) : nullptr;
    Splice(c, Dec(m ? m->GetMapMonster(none->m_sCharName, false) : 0));
  });
}

}  // namespace quarn
