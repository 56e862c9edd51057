// The map list with its includes, map and route lines, the cross-server
// filter and the route sheet; the mini-map, music, map event and start
// point tables.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "LoaderWorldKit.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/globals/ProcessGlobals.h"
#include "items/client/ClientConfig.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapConsts.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapFlagKeywords.h"

namespace quarn::test {
namespace {

using Rows = std::vector<TRowValues>;

// Walks the whole grid and counts every gate object it finds; a cell with no info or no object
// list counts as empty. Gates are placed by the map's own thread, so call this after Settle() or
// on that thread.
int GatesOn(TEnvirnoment* e) {
  int n = 0;
  for (int x = 0; x < e->Width(); ++x)
    for (int y = 0; y < e->Height(); ++y)
      if (TMapCellinfo* c = e->GetMapCellInfo(x, y); c && c->ObjList)
        for (TOSObject* o : *c->ObjList) n += o->btType == OS_GATEOBJECT;
  return n;
}

using MapList = LoaderWorld;

TEST_F(MapList, IncludesMainMapsAndDescriptions) {
  for (const char* m : {"3", "4", "My Map", "5"}) WriteMap(m);
  // The bare loadmapinfo names no file. The [5 Five] line after it must still be read, which the
  // check for map 5 below shows.
  WriteText("Mapinfo.txt", "loadmapinfo maps1.txt\r\nloadmapinfo maps2.txt\r\nloadmapinfo\r\n[5 Five]\r\n");
  // maps1 includes itself: the repeat is logged once and skipped.
  WriteText("MapInfo/maps1.txt", "[3 Town] SAFE\r\n[3b|3 Copy]\r\nloadmapinfo maps1.txt\r\n");
  // The two nameless brackets and the commented one must make no map. The quotes keep the blank
  // inside the name My Map.
  WriteText("MapInfo/maps2.txt", "[4]\r\n[] SAFE\r\n[ ]\r\n; [9 comment]\r\n[\"My Map\" \"A desc\" x]\r\n"
                                 "loadmapinfo missing.txt\r\nloadmapinfo ../Mapinfo.txt\r\n");
  CaptureLog log;
  // The result stays 1 even though the lists hold a repeated include, a missing one and a path
  // that leads out of the folder.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMapInfo), 1);
  // Four map files give five maps: 3, 3b, 4, My Map and 5, because 3b is made from the file of 3.
  EXPECT_EQ(maps->GetCount(), 5);
  TEnvirnoment* town = maps->FindMap("3");
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->sMapDesc, "Town");
  EXPECT_TRUE(town->Flag.boSAFE);
  ASSERT_NE(maps->FindMap("3b"), nullptr);
  // The part after the bar in [3b|3 Copy] is the file name, so no file 3b is needed.
  EXPECT_EQ(maps->FindMap("3b")->sMapFileName, "3");
  EXPECT_EQ(maps->FindMap("4")->sMapDesc, "");
  ASSERT_NE(maps->FindMap("My Map"), nullptr);
  EXPECT_EQ(maps->FindMap("My Map")->sMapDesc, "A");  // cut at its first blank
  EXPECT_NE(maps->FindMap("5"), nullptr);
  EXPECT_EQ(Mentions(log, "is included again"), 1);
  EXPECT_TRUE(log.Contains("included map list refused"));
  // Every map of the list joins world thread 0.
  ASSERT_EQ(threads.List().size(), 1u);
  EXPECT_EQ(threads.List()[0]->Tid(), 0);
  EXPECT_EQ(threads.List()[0]->MapCount(), 5);
}

TEST_F(MapList, RouteLinesAndTheirBadNumbers) {
  WriteMap("0");
  WriteMap("3");
  WriteText("Mapinfo.txt",
            "[0 A]\r\n[3 B]\r\n0 10,10 -> 3 12,12\r\n0 10,0 -> 3 12,12\r\n010,10 -> 3 12,12\r\n"
            "0 11,11 -> 9 12,12\r\n0 12,x -> 3 1,1\r\n 0 13,13  ->  3 5,6 \r\n");
  CaptureLog log;
  EXPECT_EQ(db.LoadMapInfo(), 1);
  Settle();  // the gates are placed by the map's thread
  EXPECT_EQ(Mentions(log, "route line skipped"), 3);  // one line each
  TEnvirnoment* src = maps->FindMap("0");
  // Two of the six route lines place a gate. Only three of the other four are logged as skipped,
  // so one yields neither a gate nor that text.
  EXPECT_EQ(GatesOn(src), 2);
  // This cell belongs to the last line, whose extra blanks at the start, the end and around the
  // arrow must not matter. Its target 3 5,6 becomes DEnvir, nDMapX and nDMapY below.
  TMapCellinfo* c = src->GetMapCellInfo(13, 13);
  ASSERT_TRUE(c && c->ObjList && !c->ObjList->empty());
  TGateObj* g = c->ObjList->front()->Gate();
  EXPECT_EQ(g->DEnvir, maps->FindMap("3"));
  EXPECT_EQ(g->nDMapX, 5);
  EXPECT_EQ(g->nDMapY, 6);
}

TEST_F(MapList, CrossServerKeepsItsOwnMaps) {
  for (const char* m : {"0", "3", "4", "5"}) WriteMap(m);
  WriteText("Mapinfo.txt", "[3 Town]\r\n[0 Town]\r\n[4 Town]\r\n[5 Town] KUAFUHD\r\n");
  // Has to be set before the load, because it decides which lines of the list become maps.
  SetKuafu(1);
  EXPECT_EQ(db.LoadMapInfo(), 1);
  EXPECT_NE(maps->FindMap("3"), nullptr);
  EXPECT_NE(maps->FindMap("0"), nullptr);
  // Map 4 has a file and a plain line just like 3 and 0, so only the filter can have dropped it.
  // Map 5 stays because its line carries KUAFUHD.
  EXPECT_EQ(maps->FindMap("4"), nullptr);
  EXPECT_NE(maps->FindMap("5"), nullptr);
}

TEST_F(MapList, CodesAndFaultsOfTheList) {
  // Missing list: -1, and the start stops with its text.
  EXPECT_EQ(db.LoadMapInfo(), -1);
  WriteMap("0");
  // Three kinds of trouble in one list: NORECONNECT without an argument, a map whose file was not
  // written, and a second line for 0. Both later ones are logged, so the first does not end the
  // reading.
  WriteText("Mapinfo.txt", "[0 A] NORECONNECT\r\n[7 Missing]\r\n[0 Again]\r\n");
  CaptureLog log;
  EXPECT_EQ(db.LoadMapInfo(), -11);  // the map is made all the same
  EXPECT_NE(maps->FindMap("0"), nullptr);
  EXPECT_TRUE(log.Contains("Map/7.map could not be loaded"));
  EXPECT_TRUE(log.Contains("已经存在该地图 0"));
}

TEST_F(MapList, MusicMiniMapAndFlames) {
  WriteMap("0");
  WriteMap("3");
  WriteSheet("cfg_mapmusic.xls", {Cells({{0, S("//map")}, {1, S("music")}}), Cells({{0, S("m3")}, {1, N(4)}}),
                                  Cells({{0, S("M3")}, {1, N(7)}})});
  WriteText("MiniMap.txt", "; mini maps\r\n0 101\r\n0 102\r\n3 0\r\n3\tx\r\n");
  WriteText("Mapinfo.txt", "[m3|3 A] MUSIC(9) FLAME(10:20:5:30|11:20:5:30)\r\n[0 B]\r\n");
  // The mini-map and music tables are loaded before the map list, and the maps made afterwards
  // carry their values.
  EXPECT_EQ(db.LoadMinMap(), 0);
  EXPECT_EQ(db.LoadMapMuisc(), 3);
  EXPECT_EQ(db.LoadMapInfo(), 1);
  TEnvirnoment* m3 = maps->FindMap("m3");
  ASSERT_NE(m3, nullptr);
  EXPECT_TRUE(m3->Flag.boMUSIC);
  // The rows m3 and M3 count as the same map, so names are matched without regard to case and the
  // 7 replaces the 4.
  EXPECT_EQ(m3->Flag.nMusicID, 7);  // the sheet's later row, over MUSIC(9)
  EXPECT_EQ(m3->nMinMap, 0);
  // For a repeated map the first mini-map line wins, 101 over 102, the reverse of the music sheet.
  EXPECT_EQ(maps->FindMap("0")->nMinMap, 101);
  EXPECT_EQ(MapSideTables().FlameCount(), 2u);
  // The bar separates the flames of one FLAME flag. The key is made of the cell and the map name
  // m3, not its file name 3, and the last number, 30, is the rate.
  ASSERT_TRUE(MapSideTables().FindFlame(FlameKey(11, 20, "m3")).has_value());
  EXPECT_EQ(MapSideTables().FindFlame(FlameKey(11, 20, "m3"))->rate, 30);
}

TEST_F(MapList, RepeatedFlameCellEndsTheLoad) {
  WriteMap("0");
  WriteMap("3");
  WriteText("Mapinfo.txt", "[0 A] FLAME(1:1:5:5)\r\n[0 B] FLAME(1:1:5:5)\r\n[3 C]\r\n");
  CaptureLog log;
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMapInfo), -1);
  EXPECT_TRUE(log.Contains("Key重复"));
  // Both lines for 0 put a flame on cell 1,1 and so give the same key. The load stops there, and
  // map 3 is not made although its file exists and its line has no fault.
  EXPECT_EQ(maps->FindMap("3"), nullptr);
}

TEST_F(MapList, QuestNpcOfACheckQuestMap) {
  WriteMap("0");
  WriteText("Mapinfo.txt", "[0 A] CHECKQUEST(Quester)\r\n");
  EXPECT_EQ(db.LoadMapInfo(), 1);
  TEnvirnoment* m = maps->FindMap("0");
  // The cast gives null both when no quest NPC was made and when it is not a TMerchant, so the
  // ASSERT must come before the fields are read.
  auto* npc = dynamic_cast<TMerchant*>(static_cast<TBaseObject*>(m->QuestNPC));
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(npc->m_sCharName, "Quester");
  EXPECT_TRUE(npc->m_boIsHide);
  EXPECT_EQ(npc->m_nIdx, 999999997);
  EXPECT_EQ(npc->m_sFilePath, "MapQuest_def\\");
}

TEST_F(MapList, RouteSheetSquaresMarkersAndCopy) {
  WriteMap("0");
  WriteMap("3");
  WriteText("Mapinfo.txt", "[0 A]\r\n[3 B]\r\n");
  WriteSheet("cfg_mapinfo.xls",
             {Cells({{0, S("//")}, {1, S("MapName")}}),
              Cells({{0, S("a")}, {1, S("0")}, {2, N(5)}, {3, N(5)}, {4, N(0)}, {5, S("3")}, {6, N(1)}, {7, N(2)},
                     {8, N(77)}, {9, S("Gate")}, {10, N(4)}, {11, N(1)}, {12, N(2)}, {13, N(1)}}),
              Cells({{0, S("b")}, {1, S("0")}, {2, N(20)}, {3, N(20)}, {4, N(2)}, {5, S("3")}, {6, N(1)}, {7, N(2)}}),
              Cells({{0, S("c")}, {1, S("0")}, {2, N(30)}, {3, N(30)}, {4, N(-1)}, {5, S("3")}}),
              Cells({{0, S("d")}, {1, S("9")}, {2, N(1)}, {3, N(1)}, {4, N(1)}, {5, S("3")}})});
  EXPECT_EQ(db.LoadMapInfo(), 1);
  Settle();  // the gates and markers are placed by the map's thread
  TEnvirnoment* src = maps->FindMap("0");
  // A range of n gives a square with sides of 2n + 1 cells: row a with 0 places 1 gate and row b
  // with 2 places 25. Row c with -1 places none, nor does row d, whose map 9 is not loaded.
  EXPECT_EQ(GatesOn(src), 1 + 25);
  EXPECT_EQ(src->GetMapCellInfo(5, 5)->ObjList->front()->Gate()->MapConnectId, 4);
  // One marker per row whose map exists.
  EXPECT_EQ(src->EventManage->EventCount(), 3);
  const std::string copy = g_ClientConfigValue.GetValue("cfg_mapinfo");
  EXPECT_NE(copy.find(R"("Value":[{"MapName":"0","X":5,"Y":5,"nRange":0,"DestMapName":"3","X1":1,"Y1":2,)"
                      R"("sShowName":"Gate","MiniMapEffID":1,"MiniMapColor":2,"MiniMapLine":true},)"),
            std::string::npos)
      << copy;
  EXPECT_NE(copy.find(R"("MapName":"9")"), std::string::npos);  // listed although its map is missing
  EXPECT_EQ(g_ClientConfig.GetValue("cfg_mapinfo").size(), 32u);
}

// The maps already run on two world threads, each looked at by its thread
// all the while, when the list's routes and the route sheet are loaded:
// each map's gates and marker are placed by its own thread.
TEST_F(MapList, RoutesOntoMapsOfTwoRunningThreadsArePlacedByEachMapsThread) {
  WriteMap("0");
  WriteMap("3");
  // The maps are added by hand on threads 1 and 2, since a map list would put them both on thread
  // 0. That is why the list below holds only route lines.
  TEnvirnoment* one = maps->AddMapInfo("0", "", "A", 1, MakeDefaultMapFlag());
  TEnvirnoment* two = maps->AddMapInfo("3", "", "B", 2, MakeDefaultMapFlag());
  ASSERT_TRUE(one && two);
  ASSERT_NE(one->m_ehr, two->m_ehr);
  WriteText("Mapinfo.txt", "0 10,10 -> 3 12,12\r\n3 11,11 -> 0 5,6\r\n");
  WriteSheet("cfg_mapinfo.xls",
             {Cells({{0, S("//")}, {1, S("MapName")}}),
              Cells({{0, S("a")}, {1, S("0")}, {2, N(5)}, {3, N(5)}, {4, N(1)}, {5, S("3")}, {6, N(1)}, {7, N(2)}}),
              Cells({{0, S("b")}, {1, S("3")}, {2, N(20)}, {3, N(20)}, {4, N(1)}, {5, S("0")}, {6, N(3)}, {7, N(4)}})});
  // Runs f on the map's own thread and blocks until it is done, so the captures by reference stay
  // valid while f uses them.
  auto on = [](TEnvirnoment* e, const std::function<void()>& f) {
    std::promise<void> ran;
    static_cast<TEnvirThread*>(e->m_ehr)->Async([&] {
      f();
      ran.set_value();
    });
    ran.get_future().wait();
  };
  std::atomic<bool> done{false};
  std::atomic<int> looking{0};
  auto look = [&](TEnvirnoment* e) {
    for (bool first = true; !done.load(); first = false) {
      on(e, [e] {
        (void)GatesOn(e);
        (void)e->EventManage->EventCount();
      });
      // Counted once per looker, after its first look has run. The load below waits for a count of
      // 2, so it starts only when both maps are already in use by their threads.
      if (first) looking.fetch_add(1);
    }
  };
  std::thread lookOne([&] { look(one); });
  std::thread lookTwo([&] { look(two); });
  while (looking.load() < 2) std::this_thread::yield();
  EXPECT_EQ(db.LoadMapInfo(), 1);
  // Must come before the joins, as the lookers loop until it is set.
  done = true;
  lookOne.join();
  lookTwo.join();
  Settle();
  for (TEnvirnoment* e : {one, two}) {
    int gates = 0, markers = 0;
    on(e, [&] {
      gates = GatesOn(e);
      markers = e->EventManage->EventCount();
    });
    EXPECT_EQ(gates, 1 + 9) << e->sMapName;  // the list's line and the sheet's 3 x 3 square
    // The marker comes from the map's own sheet row; the route line in the list adds a gate but no
    // marker.
    EXPECT_EQ(markers, 1) << e->sMapName;
  }
}

TEST_F(MapList, MapEventsSkipBadLines) {
  // The byte order mark stands before the semicolon. If it were not removed, the comment would be
  // read as an event line and upset the count of two logged lines at the end.
  WriteText("MapEvent.txt",
            "\xEF\xBB\xBF; events\r\n3 -1 0 0 -1:0 2:*:0 0 1:@pick up\r\n3 1 2 x -1:0 2:*:0 0 1:@bad\r\n"
            "3 1 2 3 5:1 12:剑:1 50 0:\r\n4 1 2\r\n");
  CaptureLog log;
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMapEvent), 1);
  const auto events = MapSideTables().MapEvents();
  ASSERT_EQ(events.size(), 2u);
  // The line splits at blanks, then at colons: 2:*:0 holds the event, the item and the group, and
  // 1:@pick holds the NPC flag and the label.
  const TMapEventInfo& e = events[0];
  EXPECT_EQ(e.sMapName, "3");
  EXPECT_EQ(e.nX, -1);
  EXPECT_EQ(e.nFlagID, -1);
  EXPECT_EQ(e.btEventID, 2);
  EXPECT_EQ(e.sEventItem, "*");
  EXPECT_EQ(e.nRate, 0);
  EXPECT_EQ(e.btNpcFlag, 1);
  EXPECT_EQ(e.sNpcLable, "@pick");  // fields end at blanks
  EXPECT_EQ(events[1].btEventID, 12);
  EXPECT_EQ(events[1].sEventItem, "剑");
  EXPECT_EQ(events[1].btGroup, 1);
  EXPECT_TRUE(MapSideTables().MapEventOn(2));
  // Event 12 is in the table and still reported as off, so MapEventOn tells more than whether an
  // event is listed.
  EXPECT_FALSE(MapSideTables().MapEventOn(12));
  // One text for the x in a number field and one for the line that ends after three fields.
  EXPECT_EQ(Mentions(log, "[LoadMapEvent]"), 2);
}

TEST_F(MapList, StartPointsInSheetOrder) {
  EXPECT_EQ(db.LoadStartPoint(), -1);
  WriteSheet("cfg_startpoint.xls",
             {Cells({{0, S("//map")}}),
              Cells({{0, S("0")}, {1, N(1)}, {2, N(2)}, {3, N(3)}, {4, N(4)}, {5, N(5)}, {6, N(6)}, {7, N(7)},
                     {8, N(8)}, {9, N(2)}, {10, N(20)}, {11, N(21)}}),
              Cells({{0, S("//skipped")}}), Cells({{0, S("3")}, {10, N(9.7)}}), Cells({{0, S(" ")}}),
              Cells({{0, S("4")}})});
  // The result is not the number of points but matches the index, from 0, of the row that ends the
  // reading: the blank one at 4. Map 4 below it is not read, and the header and the //skipped row
  // add no point, which leaves two.
  EXPECT_EQ(db.LoadStartPoint(), 4);
  ASSERT_EQ(starts.Count(), 2);
  const TStartPoint* p = starts.GetPoint(0);
  EXPECT_EQ(p->sMapId, "0");
  EXPECT_EQ(p->X4, 7);
  EXPECT_EQ(p->Y4, 8);
  EXPECT_EQ(p->m_nType, 2);
  EXPECT_EQ(p->CenterX, 20);
  EXPECT_EQ(p->CenterY, 21);
  // The fraction of 9.7 is cut off, not rounded. This row has only a map and this one cell, so
  // missing cells do not drop a point.
  EXPECT_EQ(starts.GetPoint(1)->CenterX, 9);
}

}  // namespace
}  // namespace quarn::test
