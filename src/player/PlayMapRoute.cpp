// Temporary gate areas that scripts open for a player.
#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/records/ScriptHelpers.h"
#include "player/PlayObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn {

// The record goes into the temporary list before the range and the source map are looked at, so
// false does not mean that nothing was stored. A second call with the same sIdx and sSrcMap stops
// at the first lookup and opens no gates.
bool TPlayObject::CmdAddMapRoute(const std::string& sIdx, const std::string& sSrcMap, std::int32_t nX,
                                 std::int32_t nY, std::int32_t nRange, const std::string& sDestMap, std::int32_t nDX,
                                 std::int32_t nDY, std::int32_t nDelTime) {
  TMapTemRoteRec existing;
  if (g_TemMapRoteLst().GetTemRoteItem(sIdx, sSrcMap, existing)) return false;
  TMapTemRoteRec rec;
  rec.Idx = sIdx;
  rec.SrcMap = sSrcMap;
  rec.SrcMapPosx = nX;
  rec.SrcMapPosY = nY;
  rec.SrcMapArea = nRange;
  rec.DestMap = sDestMap;
  rec.DestMapPosX = nDX;
  rec.DestMapPosY = nDY;
  rec.DelTime = nDelTime;
  g_TemMapRoteLst().Add(rec);
  if (nRange < 1) return false;
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* src = maps ? maps->FindMap(sSrcMap) : nullptr;
  if (!src) return false;
  // Only the map's own cells carry gates (the square is cut to the map).
  const std::int64_t r = static_cast<std::int64_t>(nRange) - 1;
  // Range 1 gives r = 0, the centre cell alone; range 3 at nX = 1 gives r = 2 and columns 0 to 3,
  // since -1 is cut to 0. The sums are 64-bit so that a large range cannot overflow.
  const std::int64_t x0 = std::max<std::int64_t>(0, static_cast<std::int64_t>(nX) - r);
  const std::int64_t y0 = std::max<std::int64_t>(0, static_cast<std::int64_t>(nY) - r);
  const std::int64_t x1 = std::min<std::int64_t>(src->Width() - 1, static_cast<std::int64_t>(nX) + r);
  const std::int64_t y1 = std::min<std::int64_t>(src->Height() - 1, static_cast<std::int64_t>(nY) + r);
  bool any = false;
  // AddMapRoute stands left of the ||, so it runs for every cell even once one has succeeded; with
  // `any` first the loop would open a single gate.
  for (std::int64_t x = x0; x <= x1; ++x)
    for (std::int64_t y = y0; y <= y1; ++y)
      any = maps->AddMapRoute(sSrcMap, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), sDestMap, nDX, nDY,
                              sIdx, static_cast<std::uint32_t>(nDelTime)) ||
            any;
  return any;
}

}  // namespace quarn
