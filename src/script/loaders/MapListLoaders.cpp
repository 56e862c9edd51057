// The map list ("Mapinfo.txt" with its includes, and the route sheet
// "cfg_mapinfo.xls") and the map side tables: mini-map numbers, map music,
// map events and start points.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/NumberText.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/globals/ProgramDir.h"
#include "items/client/JsonText.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/sheet/KRExcel.h"
#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderPaths.h"
#include "script/loaders/SheetCells.h"
#include "world/maps/DataPath.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/Event.h"
#include "world/maps/MapFlagKeywords.h"
#include "world/maps/MapManager.h"
#include "world/maps/MapSideTables.h"
#include "world/maps/StartPointManage.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace {

// The duration of a route sheet's centre marker (it stays).
constexpr std::uint32_t kPermanentMarker = 2147483647u;

// A comma separates tokens just as a space or tab does, so "Name,Desc" and "Name Desc" read the
// same.
bool IsMapListBlank(char c) { return c == ' ' || c == ',' || c == '\t'; }

std::string MapListTrim(std::string_view s) { return std::string(TrimBlanks(s)); }

// The first token of s (leading separators skipped); a token that opens
// with a double quote runs to the closing quote, which is dropped. `rest`
// gets what follows the token.
std::string MapListToken(std::string_view s, std::string_view& rest) {
  // Blanks inside quotes belong to the token: for "Old Town" in quotes the token is the whole
  // name. Without a closing quote the token runs to the end and rest is empty. Text made only of
  // separators gives an empty token. rest is a view into s, so the text behind s must outlive it.
  std::size_t i = 0;
  while (i < s.size() && IsMapListBlank(s[i])) ++i;
  std::string out;
  if (i < s.size() && s[i] == '"') {
    const auto close = s.find('"', i + 1);
    const std::size_t end = close == std::string_view::npos ? s.size() : close;
    out = std::string(s.substr(i + 1, end - i - 1));
    rest = close == std::string_view::npos ? std::string_view{} : s.substr(close + 1);
    return out;
  }
  std::size_t j = i;
  while (j < s.size() && !IsMapListBlank(s[j])) ++j;
  out = std::string(s.substr(i, j - i));
  rest = s.substr(j);
  return out;
}

// A whole decimal integer, 0 when the text is none.
std::int32_t MapListDec(std::string_view s) { return StrToIntDef(s, 0); }

// One end of a route line. The defaults mark a side that could not be read, since LoadMapInfo
// accepts neither an empty map name nor a position of 0.
struct TRouteSide {
  std::string map;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Expects the form "map x,y": "0 330,266" gives map "0" at 330, 266. Without a space the map stays
// empty, and without a comma the position stays 0,0; both results make the caller skip the line.
TRouteSide ReadRouteSide(std::string_view side) {
  TRouteSide r;
  const std::string s = MapListTrim(side);
  const auto blank = s.find(' ');
  if (blank == std::string::npos) return r;
  r.map = s.substr(0, blank);
  const std::string pos = s.substr(blank + 1);
  const auto comma = pos.find(',');
  if (comma == std::string::npos) return r;
  r.x = MapListDec(pos.substr(0, comma));
  r.y = MapListDec(pos.substr(comma + 1));
  return r;
}

// The gates of one route on the source map, placed by the map's own world
// thread (the maps run while the list is loaded). False when either map is
// not loaded.
bool MapListPostRoute(TMapManager& maps, const std::string& src, std::int32_t x, std::int32_t y,
                      const std::string& dst, std::int32_t dx, std::int32_t dy) {
  TEnvirnoment* from = maps.FindMap(src);
  // Both maps are looked up before anything is posted, so a route to a map that is not loaded
  // leaves no gate behind.
  if (!from || !maps.FindMap(dst)) return false;
  // The names and positions are captured by value because the work may run after this call has
  // returned. Only the map manager is held by pointer and has to outlive the posted work.
  from->RunOnOwnerThread([m = &maps, src, x, y, dst, dx, dy](TEnvirnoment*) {
    m->AddMapRoute(src, x, y, dst, dx, dy, {}, 0, 0);
  });
  // True says that the work was handed to the map's thread, not that the gate is already there.
  return true;
}

}  // namespace

std::vector<TIconFileLine> ReadIconFile(const std::string& sFileName, const char* sWho) {
  std::vector<TIconFileLine> out;
  std::filesystem::path path;
  std::string err;
  // The name comes from data, so it is resolved against the environment directory first. A refused
  // name is logged, while a file that does not load gives an empty list without a message.
  if (!ResolveDataPath(EnvirRootPath(), sFileName, path, err)) {
    OutErrorLog(std::string("[") + sWho + "] icon file refused: " + err);
    return out;
  }
  std::vector<std::string> lines;
  if (LoadTextLines(path.string(), lines) != TTextLoad::Ok) return out;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    std::string slot, type, src, x, y, drop;
    std::string rest = GetValidStr3(line, slot, " /\t");
    rest = GetValidStr3(rest, type, " /\t");
    rest = GetValidStr3(rest, src, " /\t");
    rest = GetValidStr3(rest, x, " \t");
    rest = GetValidStr3(rest, y, " \t");
    GetValidStr3(rest, drop, " \t");
    TIconFileLine l;
    // A slot that is no number becomes -1 and fails the range check below, so the line is skipped;
    // valid slots are 0 to 9.
    l.nSlot = Str_ToInt(slot, -1);
    if (l.nSlot < 0 || l.nSlot >= kIconFileSlots) continue;
    // The mask keeps the low byte and the cast gives it its sign back: -1 becomes 255 and then -1
    // again. The position fields do the same with 16 bits, so negative offsets survive.
    l.iEffType = static_cast<std::int8_t>(Str_ToInt(type, -1) & 0xFF);
    l.iX = static_cast<std::int16_t>(Str_ToInt(x, 0) & 0xFFFF);
    l.iY = static_cast<std::int16_t>(Str_ToInt(y, 0) & 0xFFFF);
    l.sEffSrc = std::string(CutGbk(src, kIconSourceBytes));
    // This field is unsigned and keeps only the low byte, so 300 is stored as 44.
    l.iDrop = static_cast<std::uint8_t>(Str_ToInt(drop, 0) & 0xFF);
    out.push_back(std::move(l));
  }
  return out;
}

std::filesystem::path EnvirRootPath() { return ProgramPath(g_DataConfig->sEnvirDir); }

std::int32_t ItemIndexByName(const std::string& sItemName) {
  const TItemMagange* m = ItemManager();
  // Without an item manager the answer is 0 as well, so a caller cannot tell a missing table from
  // an unknown name.
  const TItem* item = m ? m->GetItem(sItemName) : nullptr;
  return item ? item->nIdx : 0;
}

// ---- the map list ----

void TFrmDB::IncludeMapLists(std::vector<std::string>& lines) {
  // Replaces the LOADMAPINFO lines of the list by the contents of the files they name. LoadMapInfo
  // calls it before it reads any line, so included maps and routes are handled like those of the
  // main file.
  const std::filesystem::path envir = EnvirRootPath();
  const std::filesystem::path folder = envir / "MapInfo";
  std::set<std::string> seen;
  // Every line once, also those that includes append.
  for (std::size_t i = 0; i < lines.size();) {
    const std::string& line = lines[i];
    // The keyword is 11 characters long and matches in any case, but only at the very start of the
    // line.
    if (line.size() < 11 || UpperAscii(line.substr(0, 11)) != "LOADMAPINFO") {
      ++i;
      continue;
    }
    std::string name;
    const auto sep = line.find_first_of(" \t");
    // Everything after the first blank is the file name, further blanks included. It is copied
    // because the erase below ends the life of the line it comes from.
    if (sep != std::string::npos) name = line.substr(sep + 1);
    // i is not advanced after the erase: the next line has moved into this place and would
    // otherwise be passed over.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    if (name.empty()) continue;
    std::error_code ec;
    // Creates the include folder when it is not there yet. The error code form keeps a failure
    // from throwing; the file then simply does not load.
    if (!std::filesystem::is_directory(folder, ec)) std::filesystem::create_directories(folder, ec);
    std::filesystem::path path;
    std::string err;
    if (!ResolveDataPath(folder, name, path, err)) {
      OutErrorLog("[LoadMapInfo] included map list refused: " + err);
      continue;
    }
    std::vector<std::string> more;
    if (LoadTextLines(path.string(), more) != TTextLoad::Ok) continue;  // missing: skipped silently
    // The canonical path is the key, so two spellings of one file, such as "a.txt" and
    // "sub/../a.txt", count as the same list.
    const std::string key = std::filesystem::weakly_canonical(path, ec).string();
    if (!seen.insert(key).second) {
      // A list included twice (or including itself) would grow without end.
      OutErrorLog("[LoadMapInfo] map list " + name + " is included again; skipped");
      continue;
    }
    // Included lines go to the end, where the loop still reaches them, so includes may be nested.
    // They therefore come after all lines of the including file, not at the place of the include.
    lines.insert(lines.end(), more.begin(), more.end());
  }
}

int TFrmDB::LoadMapInfo() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TMapManager* maps = EnvirMapManager();
  // The result is -1 when the main list does not load and 1 when it does; a map with the
  // boNoReconnectWithoutMap flag turns it into -11. The load goes on in that case, and later lines
  // do not set it back.
  int code = -1;
  std::vector<std::string> lines;
  if (LoadTextLines(FileInFolder(EnvirRootPath().string(), "Mapinfo.txt"), lines) == TTextLoad::Ok) {
    IncludeMapLists(lines);
    code = 1;
    const bool crossServer = g_DataConfig->nKuafuServer == 1;
    const TItemIndexByName items = &ItemIndexByName;
    for (const std::string& line : lines) {
      if (line.empty() || line[0] == ';') continue;
      // Lines that do not open with "[" can only be routes, such as "0 330,266 -> 3 100,200";
      // without "->" they are skipped silently.
      if (line[0] != '[') {
        const auto arrow = line.find("->");
        if (arrow == std::string::npos) continue;
        const TRouteSide s = ReadRouteSide(std::string_view(line).substr(0, arrow));
        const TRouteSide d = ReadRouteSide(std::string_view(line).substr(arrow + 2));
        if (!s.map.empty() && !d.map.empty() && s.x > 0 && s.y > 0 && d.x > 0 && d.y > 0) {
          // Both maps must already be loaded, so a route has to stand below the lines of its maps.
          // As includes are appended at the end, a route in the main file cannot rely on a map
          // that an included file loads for the first time.
          if (maps && !MapListPostRoute(*maps, s.map, s.x, s.y, d.map, d.x, d.y))
            OutDebugLog("[LoadMapInfo] route to or from a map that is not loaded: " + line);
        } else {
          OutErrorLog("[LoadMapInfo] route line skipped (map names and positions above 0 needed): " + line);
        }
        continue;
      }
      const auto close = line.find(']');
      if (close == std::string::npos) continue;
      // Only the text between the brackets names the map; what follows the closing bracket is left
      // for the flags.
      const std::string_view bracket = std::string_view(line).substr(1, close - 1);
      std::string_view descPart;
      std::string sMapName = MapListToken(bracket, descPart), sMainMapName;
      // The name may carry a main map behind a "|": "[D01|D0 Cave]" gives map "D01", main map "D0"
      // and description "Cave". The main name is taken first because the resize cuts it off.
      if (const auto bar = sMapName.find('|'); bar != std::string::npos) {
        sMainMapName = MapListTrim(std::string_view(sMapName).substr(bar + 1));
        sMapName.resize(bar);
      }
      std::string_view ignored;
      std::string sMapDesc = MapListToken(descPart, ignored);
      // The description ends at its first separator, also when it was quoted.
      if (const auto cut = sMapDesc.find_first_of(" ,\t"); cut != std::string::npos) sMapDesc.resize(cut);
      if (sMapName.empty()) continue;
      TMapFlagParse flags = ParseMapFlags(std::string_view(line).substr(close + 1), items);
      for (const std::string& token : flags.unknown)
        OutDebugLog("[LoadMapInfo] map " + sMapName + ": flag " + token + " is not known; ignored");
      // Recorded before the filters below, so a map that this server then leaves out still changes
      // the result.
      if (flags.boNoReconnectWithoutMap) code = -11;
      // A repeated flame cell ends the load (it is a fault of the list).
      for (const TFlameCell& c : flags.flames)
        MapSideTables().AddFlame(FlameKey(c.x, c.y, sMapName), TFLAMERec{c.hurt, c.rate});
      // An entry in the music table overrides what the line's own flags say about music. The table
      // is asked now, so it has to be loaded before the map list to have an effect here.
      if (MapSideTables().MapMusicCount() > 0)
        if (auto music = MapSideTables().MapMusic(sMapName)) {
          flags.flag.boMUSIC = true;
          flags.flag.nMusicID = *music;
        }
      // On a cross-server instance only maps flagged boKuafu are made, plus "0" and "3". The map's
      // flames have been entered in the side table by then.
      if (crossServer && !flags.flag.boKuafu && sMapName != "0" && sMapName != "3") continue;
      // Without a map manager the lines are still parsed and fill the side tables, but no map is
      // made.
      if (!maps) continue;
      TMerchant* quest = nullptr;
      // The quest NPC is made before its map because AddMapInfo takes it as an argument. Until the
      // map's registry accepts it, this function owns it.
      if (flags.boQuestNpc) {
        quest = new TMerchant(0);
        quest->m_sMapName = "0";
        quest->m_nCurrX = 0;
        quest->m_nCurrY = 0;
        quest->m_sCharName = flags.sQuestNpc;
        quest->m_nFlag = 0;
        quest->m_wAppr = 0;
        quest->m_sFilePath = "MapQuest_def\\";
        quest->m_boIsHide = true;
        quest->m_boIsQuest = false;
        quest->m_boPlainScript = true;  // its script is "MapQuest_def\" + its name
        quest->m_nIdx = kMapQuestNpcIdx;
        quest->m_sUserID = std::to_string(kMapQuestNpcIdx);
      }
      TEnvirnoment* map = nullptr;
      try {
        map = maps->AddMapInfo(sMapName, sMainMapName, sMapDesc, 0, flags.flag, quest);
      } catch (const std::exception& e) {
        // One map that fails is logged and the list goes on. map stays null, which sends the quest
        // NPC to the delete below.
        MainOutMessage(e.what());
      }
      if (quest) {
        // The map's NPC registry owns its quest NPC; a map not made frees it.
        TNpcManage* npcs = map && map->QuestNPC == quest ? NpcManageOf(map) : nullptr;
        if (npcs) {
          npcs->AddMerchant(quest);
        } else {
          // The map must drop its pointer before the NPC is deleted, or it would keep pointing at
          // freed memory.
          if (map && map->QuestNPC == quest) map->QuestNPC = nullptr;
          delete quest;
        }
      }
    }
  }
  // Runs even when "Mapinfo.txt" did not load, and last, because its routes need the maps made
  // above.
  LoadMapRouteSheet(maps);
  return code;
}

void TFrmDB::LoadMapRouteSheet(TMapManager* maps) {
  TSheetTable t;
  // When the sheet does not open nothing else happens: no gates are placed and no client copy is
  // stored.
  if (!OpenDataTable("cfg_mapinfo.xls", t, true)) return;
  const TXlsSheet& s = t.Sheet();
  constexpr int c = kColindex;
  // The scan does two jobs: it places gates and markers on the maps, and it collects the rows as a
  // JSON array for the client. A row whose maps are not loaded still goes into the array.
  std::string value = "[";
  bool first = true;
  ScanTableRows(s, [&](int r) {
    const std::string src = s.GetAsString(c + 0, r);
    const std::int32_t cx = s.GetAsInteger(c + 1, r), cy = s.GetAsInteger(c + 2, r);
    const std::int32_t range = s.GetAsInteger(c + 3, r);
    const std::string dst = s.GetAsString(c + 4, r);
    const std::int32_t dx = s.GetAsInteger(c + 5, r), dy = s.GetAsInteger(c + 6, r);
    const std::int32_t effect = s.GetAsInteger(c + 7, r);
    const std::string showName = s.GetAsString(c + 8, r);
    const std::int32_t connectId = s.GetAsInteger(c + 9, r);
    TEnvirnoment* map = maps ? maps->FindMap(src) : nullptr;
    if (!map || !maps->FindMap(dst))
      OutDebugLog(t.Where(r, "route between " + src + " and " + dst + ": a map is not loaded"));
    // The gates and the centre marker go onto the map on its own world
    // thread: the maps run while the sheet is loaded.
    const bool gates = map && maps->FindMap(dst) && range >= 0;
    if (map) {
      // The marker's number is drawn here, in sheet order (its event pointer
      // is set when the map is made).
      const auto number = map->EventManage ? static_cast<std::int32_t>(GetMapItemNumber()) : 0;
      // Everything the work needs is captured by value, as the row's variables are gone when the
      // map's thread gets to it.
      map->RunOnOwnerThread([maps, src, cx, cy, range, dst, dx, dy, connectId, gates, number,
                             effect = std::to_string(effect)](TEnvirnoment* e) {
        if (gates) {
          // Cells off the map take no gate: the square is walked within the map.
          const std::int64_t x0 = std::max<std::int64_t>(std::int64_t(cx) - range, 0);
          // The sums are made in 64 bits, so a huge range cannot overflow before it is cut to the
          // map. On a map 100 wide, centre 95 with range 10 ends at 99.
          const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(cx) + range, e->Width() - 1);
          const std::int64_t y0 = std::max<std::int64_t>(std::int64_t(cy) - range, 0);
          const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(cy) + range, e->Height() - 1);
          for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
              maps->AddMapRoute(src, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), dst, dx, dy, {},
                                0, connectId);
        }
        // The marker is added once per row, also when the row places no gates.
        if (e->EventManage) e->EventManage->AddEvent(new TEffectEvent(e, number, cx, cy, effect, kPermanentMarker));
      });
    }
    TJsonObjText o(true);
    o.Str("MapName", src);
    o.Int("X", cx);
    o.Int("Y", cy);
    o.Int("nRange", range);
    o.Str("DestMapName", dst);
    o.Int("X1", dx);
    o.Int("Y1", dy);
    o.Str("sShowName", showName);
    o.Int("MiniMapEffID", s.GetAsInteger(c + 10, r));
    o.Int("MiniMapColor", s.GetAsInteger(c + 11, r));
    std::string obj = o.Take();
    obj.pop_back();  // the closing brace: a boolean follows
    obj += s.GetAsInteger(c + 12, r) == 1 ? ",\"MiniMapLine\":true}" : ",\"MiniMapLine\":false}";
    // The comma goes in front of each row but the first, so the array has no trailing comma.
    if (!first) value += ",";
    value += obj;
    first = false;
  });
  value += "]";
  const std::string copy = ClientCopyText(t.sLabel, t.sVersion, value);
  StoreTableVersion(t.sLabel, t.sVersion, &copy);
}

// ---- side tables ----

int TFrmDB::LoadMinMap() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  // The map creation asks this table for each map's number.
  EnvirServices().MiniMapNumber = [](const std::string& name) { return MapSideTables().MiniMapNumber(name); };
  std::vector<std::string> lines;
  // The lookup is installed before this return, so map creation can ask for numbers even when the
  // file does not load; the table then keeps what it held.
  if (LoadTextLines(FileInFolder(EnvirRootPath().string(), "MiniMap.txt"), lines) != TTextLoad::Ok) return 0;
  std::vector<std::pair<std::string, std::int32_t>> list;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    std::string name, num;
    std::string rest = GetValidStr3(line, name, " \t");
    GetValidStr3(rest, num, " \t");
    const std::int32_t n = MapListDec(num);
    // Only numbers above 0 are kept, so a line whose second field is missing or no number is
    // dropped silently.
    if (n > 0) list.emplace_back(name, n);
  }
  MapSideTables().SetMiniMaps(std::move(list));
  return 0;
}

int TFrmDB::LoadMapMuisc() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_mapmusic.xls", t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  std::unordered_map<std::string, std::int32_t> list;
  // Names are stored in upper case, so two spellings that differ only in case are one entry, and
  // the later row wins.
  const int rows = ScanTableRows(s, [&](int r) { list[UpperAscii(s.GetAsString(0, r))] = s.GetAsInteger(1, r); });
  MapSideTables().SetMapMusic(std::move(list));
  return rows;
}

int TFrmDB::LoadMapEvent() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  // Done before the file is opened, so a file that does not load still leaves the ids cleared.
  MapSideTables().ClearMapEventIds();
  std::vector<std::string> lines;
  const std::string path = FileInFolder(EnvirRootPath().string(), "MapEvent.txt");
  if (LoadTextLines(path, lines) != TTextLoad::Ok) return 1;
  // Unlike MapListDec, which turns bad text into 0, this one throws, so that a mistyped number
  // drops the line instead of placing an event at 0.
  auto strict32 = [](const std::string& s) { return static_cast<std::int32_t>(StrictInt(s)); };
  auto byte = [&](const std::string& s) { return static_cast<std::uint8_t>(strict32(s) & 0xFF); };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == ';') continue;
    std::string f[8];
    std::string rest = line;
    // Takes eight fields; a short line leaves the last ones empty, and text after the eighth is
    // ignored.
    for (std::string& field : f) rest = GetValidStr3(rest, field, " \t");
    try {
      TMapEventInfo e;
      e.sMapName = f[0];
      e.nX = strict32(f[1]);
      e.nY = strict32(f[2]);
      e.nRange = strict32(f[3]);
      // Fields 4, 5 and 7 pack several values with ":". Here "10:1" gives flag id 10 and flag
      // value 1.
      auto colon = f[4].find(':');
      e.nFlagID = strict32(f[4].substr(0, colon));
      e.btFlag = byte(colon == std::string::npos ? std::string() : f[4].substr(colon + 1));
      colon = f[5].find(':');
      e.btEventID = byte(f[5].substr(0, colon));
      // This field has up to three parts: "1:Sword:0" gives event id 1, item "Sword" and group 0,
      // so the text after the first colon is split once more.
      const std::string itemGroup = colon == std::string::npos ? std::string() : f[5].substr(colon + 1);
      const auto colon2 = itemGroup.find(':');
      e.sEventItem = itemGroup.substr(0, colon2);
      e.btGroup = byte(colon2 == std::string::npos ? std::string() : itemGroup.substr(colon2 + 1));
      e.nRate = strict32(f[6]);
      colon = f[7].find(':');
      e.btNpcFlag = byte(f[7].substr(0, colon));
      e.sNpcLable = colon == std::string::npos ? std::string() : f[7].substr(colon + 1);
      // Comes last in the block: a line that throws on one of its fields adds nothing, not even a
      // half-filled event.
      MapSideTables().AddMapEvent(std::move(e));
    } catch (const std::exception& e) {
      // One bad line is dropped; the events around it stay.
      OutErrorLog("[LoadMapEvent] MapEvent.txt line " + std::to_string(i + 1) + " skipped: " + e.what());
    }
  }
  return 1;
}

int TFrmDB::LoadStartPoint() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TSheetTable t;
  if (!OpenDataTable("cfg_startpoint.xls", t, false)) return -1;
  TStartPointManager* mgr = StartPointMgr();
  // Also answers -1, like a sheet that does not open; only the log line tells the two cases apart.
  if (!mgr) {
    OutErrorLog("[LoadStartPoint] the start point table does not exist");
    return -1;
  }
  const TXlsSheet& s = t.Sheet();
  std::vector<std::unique_ptr<TStartPoint>> rows;
  const int n = ScanTableRows(s, [&](int r) {
    auto pt = std::make_unique<TStartPoint>();
    pt->sMapId = s.GetAsString(0, r);
    // The order of the pointers is the order of the columns: column 1 is X1, column 2 is Y1, and
    // so on to Y4 in column 8. Changing one without the other would mix up the corners.
    std::int32_t* corners[] = {&pt->X1, &pt->Y1, &pt->X2, &pt->Y2, &pt->X3, &pt->Y3, &pt->X4, &pt->Y4};
    for (int i = 0; i < 8; ++i) *corners[i] = s.GetAsInteger(1 + i, r);
    pt->m_nType = s.GetAsInteger(9, r);
    pt->CenterX = s.GetAsInteger(10, r);
    pt->CenterY = s.GetAsInteger(11, r);
    // Set the same for each row; no column of the sheet is read for it.
    pt->m_boNotAllowSay = false;
    rows.push_back(std::move(pt));
  });
  mgr->AddAll(std::move(rows));  // one publication: the world threads already ask
  return n;
}

}  // namespace quarn
