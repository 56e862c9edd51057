// Temporary gates that scripts open between maps: ADDMAPGATE with its
// walkable-point search, ADDMAPGATEEX with scattered points. Both run on
// the source map's world thread (the dispatcher hands them there).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/MapActions.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptHandOff.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace map_gates {

constexpr int kWalkTries = 50;

TEnvirnoment* GateMap(const std::string& sName) { return ActionMap(sName); }

// ADDMAPGATE's walkable-point search counts creatures as blocking, so each
// point is searched on its own map's thread: the destination's first (on
// the destination's thread when that is another), then the source's and
// the gates on the source map's thread.
void PlaceMapGate(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  std::int32_t x = 0, y = 0;
  if (TEnvirnoment* src = GateMap(a.sParam2)) {
    x = Str_ToInt(a.sParam3, -1);
    y = Str_ToInt(a.sParam4, -1);
    GateWalkablePoint(*src, x, y);
  }
  // Parameters 7 and 8 hold the destination point as found.
  p->CmdAddMapRoute(a.sParam1, a.sParam2, x, y, Str_ToInt(a.sParam5, 0), a.sParam6, Str_ToInt(a.sParam7, 0),
                    Str_ToInt(a.sParam8, 0), Str_ToInt(a.sParam9, 0));
}

void FindGateDestination(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TQuestActionInfo line = a;
  std::int32_t dx = 0, dy = 0;
  if (TEnvirnoment* dst = GateMap(a.sParam6)) {
    dx = Str_ToInt(a.sParam7, -1);
    dy = Str_ToInt(a.sParam8, -1);
    GateWalkablePoint(*dst, dx, dy);
  }
  line.sParam7 = std::to_string(dx);
  line.sParam8 = std::to_string(dy);
  line.nParam7 = dx;
  line.nParam8 = dy;
  SyncProcByEnvir(npc, a.sParam2, player, line, &PlaceMapGate);
}

void ActionOfAddMapGate(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  if (!DispatchPlayOf(player)) return;
  if (Str_ToInt(a.sParam5, 0) > kMaxGateRange) {
    MapActionError(npc, player, a, "ADDMAPGATE");
    return;
  }
  if (TEnvirnoment* dst = GateMap(a.sParam6); dst && !dst->OnOwnerThread()) {
    SyncProcByEnvir(npc, dst, player, a, &FindGateDestination);
    return;
  }
  FindGateDestination(npc, player, a);
}

// A draw in [0, scatter) added or taken away by a fair coin; none for a
// scatter of 0 or less.
std::int32_t Scatter(std::int32_t v, std::int32_t scatter) {
  if (scatter <= 0) return v;
  const std::int64_t d = GameRandom(scatter);
  const std::int64_t r = GameRandom(2) == 0 ? static_cast<std::int64_t>(v) + d : static_cast<std::int64_t>(v) - d;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

std::vector<std::string> Fields(const std::string& s, std::size_t n) {
  std::vector<std::string> out(n);
  std::size_t from = 0;
  for (std::size_t i = 0; i < n && from <= s.size(); ++i) {
    const std::size_t cut = s.find('#', from);
    out[i] = s.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
  return out;
}

void ActionOfAddMapGateEx(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(player);
  if (!p) return;
  const std::vector<std::string> s = Fields(a.sParam2, 5);
  const std::vector<std::string> d = Fields(a.sParam3, 4);
  const std::int32_t range = Str_ToInt(s[4], 0);
  if (range > kMaxGateRange) {
    MapActionError(npc, player, a, "ADDMAPGATEEX");
    return;
  }
  std::int32_t x = Str_ToInt(s[1], 0), y = Str_ToInt(s[2], 0);
  std::int32_t dx = Str_ToInt(d[1], 0), dy = Str_ToInt(d[2], 0);
  // Scattered points stay on their map's cells.
  auto keepOn = [](TEnvirnoment& e, std::int32_t& px, std::int32_t& py) {
    px = std::clamp(px, 0, std::max(0, e.Width() - 1));
    py = std::clamp(py, 0, std::max(0, e.Height() - 1));
  };
  if (TEnvirnoment* src = GateMap(s[0])) {
    const std::int32_t scatter = Str_ToInt(s[3], 0);
    x = Scatter(x, scatter);
    y = Scatter(y, scatter);
    keepOn(*src, x, y);
  }
  if (TEnvirnoment* dst = GateMap(d[0])) {
    const std::int32_t scatter = Str_ToInt(d[3], 0);
    dx = Scatter(dx, scatter);
    dy = Scatter(dy, scatter);
    keepOn(*dst, dx, dy);
  }
  p->CmdAddMapRoute(a.sParam1, s[0], x, y, range, d[0], dx, dy, Str_ToInt(a.sParam4, 0));
}

}  // namespace map_gates

void GateWalkablePoint(TEnvirnoment& envir, std::int32_t& x, std::int32_t& y) {
  const std::int32_t w = envir.Width(), h = envir.Height();
  const std::int32_t step = w < 80 ? 3 : 10;
  const std::int32_t edge = h < 50 ? 2 : h < 150 ? 15 : 50;
  for (int i = 0; i < map_gates::kWalkTries; ++i) {
    if (envir.CanWalk(x, y, false)) return;
    if (x < w - edge - 1) {
      x += step;
    } else {
      x = GameRandom(std::max(w, 1));
      if (y < h - edge - 1)
        y += step;
      else
        y = GameRandom(std::max(h, 1));
    }
  }
  x = envir.m_ACanMovePoint.x;
  y = envir.m_ACanMovePoint.y;
}

void RegisterMapGateActions() {
  RegisterNpcAction(420, &map_gates::ActionOfAddMapGate);
  RegisterNpcAction(793, &map_gates::ActionOfAddMapGateEx);
}

}  // namespace quarn
