// The map list: loading maps from files, case-insensitive look-ups, world
// threads per server number, routes and mirror maps.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "MapTestKit.h"
#include "foundation/globals/DelayFree.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "world/maps/DataPath.h"
#include "world/maps/MapManager.h"

using namespace quarn;
using namespace quarn::test;

namespace {

// Gives each test its own map manager on a fake clock, a temporary folder and a fake thread list.
// AddMapInfo reads a map file, registers the map under its name and gives it to a world thread;
// FindMap, AddMapRoute and the mirror calls then work on that registry. AddCopyEnvir makes
// mirrors, CheckMirrorLife steps them from Running through Ended to Free, and FreeMirrorMap takes
// them out of the registry while the object lives on. The manager is declared last so that it is
// destroyed first, while the clock, folder, threads and services it was given still exist.
struct MapList {
  FakeClock clock;
  TempDir dir;
  FakeThreadList threads;
  ScopedServices sv;
  TMapManager mgr;
  MapList() {
    // Folder and thread list must be set before the first AddMapInfo, which needs the one to find
    // the file and the other to get a thread.
    mgr.SetProgramDir(dir.path());
    mgr.SetThreadList(&threads);
    WriteTestMap(dir, "Map/0.map", OpenMapRows(20, 20));
    // The upper-case extension is deliberate: a look-up by "Town" has to find this file on a
    // case-sensitive file system too.
    WriteTestMap(dir, "Map/Town.MAP", OpenMapRows(12, 8), kMapTagExtended);
  }
};

}  // namespace

TEST(MapManager, FindMapIgnoresCase) {
  MapList l;
  ASSERT_NE(l.mgr.AddMapInfo("Town", "", "A town", 1, MakeDefaultMapFlag()), nullptr);
  for (const char* name : {"Town", "TOWN", "town", "tOwN"}) EXPECT_NE(l.mgr.FindMap(name), nullptr) << name;
  // Names match as a whole, so one extra letter is a different map.
  EXPECT_EQ(l.mgr.FindMap("Towns"), nullptr);
  EXPECT_EQ(l.mgr.FindMap("Town")->Width(), 12);  // the file's letter case did not matter
  EXPECT_EQ(l.mgr.GetCount(), 1);
}

TEST(MapManager, DuplicateNameKeepsTheFirst) {
  MapList l;
  TEnvirnoment* first = l.mgr.AddMapInfo("0", "", "first", 1, MakeDefaultMapFlag());
  CaptureLog log;
  // A duplicate returns null rather than the map already there, so a caller that wants the
  // existing one has to ask FindMap.
  EXPECT_EQ(l.mgr.AddMapInfo("0", "", "second", 1, MakeDefaultMapFlag()), nullptr);
  EXPECT_TRUE(log.Contains("已经存在该地图 0"));
  EXPECT_EQ(l.mgr.FindMap("0"), first);
  EXPECT_EQ(l.mgr.FindMap("0")->sMapDesc, "first");
}

TEST(MapManager, MissingOrEscapingFilesAreNotRegistered) {
  MapList l;
  CaptureLog log;
  EXPECT_EQ(l.mgr.AddMapInfo("Nowhere", "", "", 1, MakeDefaultMapFlag()), nullptr);
  EXPECT_TRUE(log.Contains("Failure: Map/Nowhere.map could not be loaded."));
  // Covers climbing out with either slash, absolute paths, a drive letter, and a path that first
  // goes down and then up past the root.
  for (const char* bad : {"../0", "..\\0", "/etc/0", "C:\\0", "sub/../../0"}) {
    // Clearing the log makes each bad name produce its own message; otherwise the first refusal
    // would satisfy the later checks.
    log.Clear();
    EXPECT_EQ(l.mgr.AddMapInfo("X", bad, "", 1, MakeDefaultMapFlag()), nullptr) << bad;
    EXPECT_TRUE(log.Contains("Map file name refused")) << bad;
  }
  EXPECT_EQ(l.mgr.GetCount(), 0);
}

TEST(MapManager, OneWorldThreadPerServerNumber) {
  MapList l;
  TEnvirnoment* a = l.mgr.AddMapInfo("0", "", "", 3, MakeDefaultMapFlag());
  // The second argument names the file and an empty one means the map's own name, so several maps
  // can share one file.
  TEnvirnoment* b = l.mgr.AddMapInfo("1", "0", "", 3, MakeDefaultMapFlag());  // uses 0.map
  TEnvirnoment* c = l.mgr.AddMapInfo("Town", "", "", 9999, MakeDefaultMapFlag());
  ASSERT_TRUE(a && b && c);
  // Three maps but two distinct server numbers, 3 and 9999, hence two threads.
  EXPECT_EQ(l.threads.created, 2);
  EXPECT_EQ(a->m_ehr, b->m_ehr);
  EXPECT_EQ(a->m_ehr->Tid(), 3);
  EXPECT_EQ(c->m_ehr->Tid(), 9999);
  EXPECT_EQ(l.threads.threads[0]->maps, (std::vector<TEnvirnoment*>{a, b}));
  EXPECT_EQ(b->sMapFileName, "0");
}

TEST(MapManager, MiniMapNumberAndQuestNpc) {
  MapList l;
  // The number is looked up by map name, and 0 means there is none.
  l.sv->MiniMapNumber = [](const std::string& n) { return n == "0" ? 101 : 0; };
  auto npc = FakeCreature::Npc("quest");
  TEnvirnoment* m = l.mgr.AddMapInfo("0", "", "", 1, MakeDefaultMapFlag(), npc.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nMinMap, 101);
  EXPECT_EQ(m->QuestNPC, npc.get());
  // The link runs both ways: the map knows its quest NPC and the NPC knows its map.
  EXPECT_EQ(npc->m_PEnvir, m);

  // A refused map (duplicate name) leaves its quest NPC untouched.
  auto other = FakeCreature::Npc("other");
  // The NPC may be linked only after the map has been accepted, or it would point to a map that
  // was never registered.
  EXPECT_EQ(l.mgr.AddMapInfo("0", "", "", 1, MakeDefaultMapFlag(), other.get()), nullptr);
  EXPECT_EQ(other->m_PEnvir, nullptr);
}

TEST(MapManager, AnyEffectPowerSwitchesTheMapsEffectsOn) {
  MapList l;
  struct Row {
    // A pointer to member lets each row name the one field it sets.
    std::int32_t TMapFlag::*power;  // nullptr: no effect power at all
    bool on;
  };
  const Row rows[] = {{nullptr, false},
                      {&TMapFlag::nTHUNDER, true},
                      {&TMapFlag::nGreatThunder, true},
                      {&TMapFlag::nLAVA, true},
                      {&TMapFlag::nSPURT, true}};
  int n = 0;
  for (const Row& r : rows) {
    TMapFlag f = MakeDefaultMapFlag();
    if (r.power) f.*r.power = 30;
    // The maps E0 to E4 all load 0.map, as only their flags matter here.
    TEnvirnoment* m = l.mgr.AddMapInfo("E" + std::to_string(n++), "0", "", 1, f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_boMapEffect, r.on) << n;
  }
}

TEST(MapManager, RoutesPlaceGates) {
  MapList l;
  l.mgr.AddMapInfo("0", "", "", 1, MakeDefaultMapFlag());
  TEnvirnoment* town = l.mgr.AddMapInfo("Town", "", "", 1, MakeDefaultMapFlag());
  // The target is written in lower case, so routes follow the same case rule as FindMap.
  EXPECT_TRUE(l.mgr.AddMapRoute("0", 5, 5, "town", 3, 4));
  TMapCellinfo* c = l.mgr.FindMap("0")->GetMapCellInfo(5, 5);
  // A cell without objects has no list at all, so the pointer is checked before front() is used.
  ASSERT_NE(c->ObjList, nullptr);
  ASSERT_EQ(c->ObjList->front()->btType, OS_GATEOBJECT);
  TGateObj* g = c->ObjList->front()->Gate();
  EXPECT_EQ(g->DEnvir, town);
  EXPECT_EQ(g->nDMapX, 3);
  EXPECT_EQ(g->nDMapY, 4);
  // An unknown target map makes the call fail, whereas a refused cell does not, so true is no
  // proof that a gate exists.
  EXPECT_FALSE(l.mgr.AddMapRoute("0", 5, 5, "Nowhere", 1, 1));
  EXPECT_TRUE(l.mgr.AddMapRoute("0", 500, 5, "Town", 1, 1));  // the cell refuses: dropped, still true
}

TEST(MapManager, NamedMirrorCopiesTerrainGatesAndNpcs) {
  MapList l;
  // Owns the copied NPCs, because the callback hands out plain pointers.
  std::vector<std::unique_ptr<FakeCreature>> copies;
  l.sv->CopyNpc = [&](TEnvirnoment*, TCellCreature* src) {
    copies.push_back(FakeCreature::Npc(src->m_sCharName + "-copy"));
    return copies.back().get();
  };
  TEnvirnoment* src = l.mgr.AddMapInfo("0", "", "Field", 1, MakeDefaultMapFlag());
  l.mgr.AddMapInfo("Town", "", "", 1, MakeDefaultMapFlag());
  // Blocks a cell after loading. The file still has it open, so the mirror must copy the live
  // cells and not read the file again.
  src->SetMapXYFlag(7, 7, false);
  l.mgr.AddMapRoute("0", 2, 2, "Town", 1, 1);
  auto npc = FakeCreature::Npc("shop"), mon = FakeCreature::Monster("mon");
  Place(*src, *npc, 4, 4);
  Place(*src, *mon, 5, 5);

  ASSERT_TRUE(l.mgr.AddCopyEnvir("0", "Dungeon1", "Copy of field", 60, "Town"));
  TEnvirnoment* m = l.mgr.FindMap("DUNGEON1");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->m_boMirror);
  EXPECT_EQ(m->sSourMapName, "0");
  EXPECT_EQ(m->sMapDesc, "Copy of field");
  EXPECT_EQ(m->m_BackHomeMap, "Town");
  // The life time is passed in seconds and kept in milliseconds.
  EXPECT_EQ(m->m_nEndTime, 60000);
  // A mirror made by name keeps only the source's name; the overload that takes a map pointer sets
  // this field.
  EXPECT_EQ(m->m_SourceEnvir, nullptr);
  EXPECT_FALSE(m->GetMapCellInfo(7, 7)->FlagCanMove());
  ASSERT_NE(m->GetMapCellInfo(2, 2)->ObjList, nullptr);
  // The mirror has a gate object of its own, so the two maps do not share one.
  EXPECT_NE(m->GetMapCellInfo(2, 2)->ObjList->front()->Gate(), src->GetMapCellInfo(2, 2)->ObjList->front()->Gate());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(m->GetMovingObject(4, 4, false), copies[0].get());
  EXPECT_EQ(copies[0]->m_PEnvir, m);
  EXPECT_EQ(m->GetMapCellInfo(5, 5)->ObjList, nullptr);  // monsters are not copied
  EXPECT_EQ(m->m_ehr->Tid(), 1);                          // the only thread
  EXPECT_EQ(m->m_arrCanMovePoint, src->m_arrCanMovePoint);  // random jumps work on the copy

  // "dungeon1" differs from the existing mirror only in case, which counts as the same name.
  EXPECT_FALSE(l.mgr.AddCopyEnvir("0", "dungeon1", "", 60, ""));  // name taken
  EXPECT_FALSE(l.mgr.AddCopyEnvir("Nowhere", "D2", "", 60, ""));
  // Generated names never repeat.
  ASSERT_TRUE(l.mgr.AddCopyEnvir("0", "", "", 60, ""));
  ASSERT_TRUE(l.mgr.AddCopyEnvir("0", "", "", 60, ""));
  // A set drops duplicates, so two entries prove that the generated names differ.
  std::set<std::string> names;
  for (auto* x : l.mgr.Maps())
    if (x->sMapName.rfind("COPY", 0) == 0) names.insert(x->sMapName);
  EXPECT_EQ(names.size(), 2u);
}

TEST(MapManager, NamedMirrorThatNoWorldThreadTakesIsNotMade) {
  MapList l;
  TEnvirnoment* src = l.mgr.AddMapInfo("0", "", "", 1, MakeDefaultMapFlag());
  ASSERT_NE(l.mgr.AddMapInfo("Town", "", "", 2, MakeDefaultMapFlag()), nullptr);
  ASSERT_NE(src, nullptr);
  // When there is a single thread, a named mirror simply runs on it, as the test above shows. With
  // two threads it needs the default one. The rows build on each other: the default thread added
  // by the last row stays in the list, so that row has to come last.
  struct Case {
    const char* what;
    bool threadList;
    bool addDefaultThread;
    bool made;
  } cases[] = {
      {"two threads, none the default", true, false, false},
      {"no thread list", false, false, false},
      {"the default thread joins", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureLog log;
    l.mgr.SetThreadList(c.threadList ? &l.threads : nullptr);
    if (c.addDefaultThread) l.threads.CreateThread(DEFAULT_ENVIR_THREAD);
    const std::int32_t before = l.mgr.GetCount();
    EXPECT_EQ(l.mgr.AddCopyEnvir("0", "Solo", "", 60, ""), c.made);
    TEnvirnoment* m = l.mgr.FindMap("Solo");
    EXPECT_EQ(m != nullptr, c.made);
    // A refused mirror must leave neither a name nor an entry behind.
    EXPECT_EQ(l.mgr.GetCount(), before + (c.made ? 1 : 0));
    if (c.made) {
      ASSERT_NE(m->m_ehr, nullptr);
      EXPECT_EQ(m->m_ehr->Tid(), DEFAULT_ENVIR_THREAD);
    } else {
      EXPECT_TRUE(log.Contains("Mirror map Solo of 0: no world thread runs it"));
    }
  }
}

TEST(MapManager, FindMapReadsWhileMirrorsComeAndGo) {
  MapList l;
  CreateDelayFreeList();  // replaced name indexes wait there, as in the running server
  TEnvirnoment* src = l.mgr.AddMapInfo("0", "", "", 1, MakeDefaultMapFlag());
  ASSERT_NE(src, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r)
    readers.emplace_back([&] {
      while (!stop.load()) {
        // The map "0" is registered the whole time, so a reader that misses it even once has seen
        // a half-changed index.
        if (l.mgr.FindMap("0") != src) ++wrong;
        if (l.mgr.FindMap("Nowhere") != nullptr) ++wrong;
      }
    });
  for (int i = 0; i < 200; ++i) {
    const std::string name = "Flash" + std::to_string(i);
    TEnvirnoment* m = l.mgr.AddCopyEnvir(src, 60, 0, 0, false, name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(l.mgr.FindMap(name), m);
    // DelMap only takes the map out of the registry; the object still belongs to the caller, who
    // deletes it below.
    l.mgr.DelMap(name);
    EXPECT_EQ(l.mgr.FindMap(name), nullptr);
    delete m;
  }
  stop = true;
  // The readers must be finished before the delay-free list goes, since a look-up in progress may
  // still use an index waiting there.
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(l.mgr.GetCount(), 1);
  DestroyDelayFreeList();
}

TEST(MapManager, MirrorWithoutNpcCopies) {
  MapList l;
  int copied = 0;
  l.sv->CopyNpc = [&](TEnvirnoment*, TCellCreature*) -> TCellCreature* {
    ++copied;
    return nullptr;
  };
  TEnvirnoment* src = l.mgr.AddMapInfo("0", "", "", 1, MakeDefaultMapFlag());
  auto npc = FakeCreature::Npc("shop");
  Place(*src, *npc, 4, 4);
  // The third argument becomes m_btCopyType. With false as the fifth, CopyNpc is not called
  // although an NPC stands on the source.
  TEnvirnoment* m = l.mgr.AddCopyEnvir(src, 60, 2, 1, false, "");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(m->m_btCopyType, 2);
  EXPECT_EQ(m->m_SourceEnvir, src);
  // A mirror made from a map pointer runs on its source's thread, so no default thread is needed.
  EXPECT_EQ(m->m_ehr, src->m_ehr);
}

TEST(MapManager, MirrorExpiresAndIsRetired) {
  MapList l;
  TEnvirnoment* src = l.mgr.AddMapInfo("0", "", "", 1, MakeDefaultMapFlag());
  TEnvirnoment* m = l.mgr.AddCopyEnvir(src, 10, 0, 0, false, "Trial");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(src->CheckMirrorLife(GetTickCount64() + 999999), TEnvirnoment::TMirrorStep::Running);  // not a mirror
  // Ten seconds of life end only when they are exceeded: at exactly 10000 ms the mirror still
  // runs, one millisecond later it has ended.
  l.clock.Advance(10000);
  EXPECT_EQ(m->CheckMirrorLife(GetTickCount64()), TEnvirnoment::TMirrorStep::Running);
  l.clock.Advance(1);
  EXPECT_EQ(m->CheckMirrorLife(GetTickCount64()), TEnvirnoment::TMirrorStep::Ended);
  EXPECT_TRUE(m->m_boEnd);
  // The name becomes free for a new mirror at once, while the retired map is known under a new
  // name that starts with the old one in upper case and "@".
  const std::string kept = l.mgr.FreeMirrorMap(m);
  EXPECT_EQ(kept.rfind("TRIAL@", 0), 0u);
  EXPECT_EQ(l.mgr.FindMap("Trial"), nullptr);
  EXPECT_EQ(l.mgr.FindMap("0"), src);  // the registry stays whole after the hole is filled
  // The wait before freeing is just as strict: 15000 ms after the end the answer is still Ended,
  // and at 15001 it is Free. Until then the object must stay valid, though FindMap no longer
  // returns it.
  l.clock.Advance(15000);
  EXPECT_EQ(m->CheckMirrorLife(GetTickCount64()), TEnvirnoment::TMirrorStep::Ended);
  l.clock.Advance(1);
  EXPECT_EQ(m->CheckMirrorLife(GetTickCount64()), TEnvirnoment::TMirrorStep::Free);
  delete m;  // the world thread frees a retired mirror
}

TEST(MapManager, OverflowCopiesShareOneFamily) {
  MapList l;
  TMapFlag f = MakeDefaultMapFlag();
  // Two players fill a map, so counts of 1 and 2 are enough to switch between room and full.
  f.nMaxPlayerCount = 2;
  TEnvirnoment* src = l.mgr.AddMapInfo("0", "", "", 1, f);
  CaptureLog log;
  // No copy exists yet, so the first call creates one; it takes over the player limit from the
  // source.
  TEnvirnoment* c1 = l.mgr.FindMapToLimit(src);
  ASSERT_NE(c1, nullptr);
  EXPECT_TRUE(log.Contains("创建镜像地图 Src:0 New:" + c1->sMapName, TLogChannel::Debug));
  EXPECT_EQ(c1->sSourMapName, "0");
  EXPECT_EQ(c1->Flag.nMaxPlayerCount, 2);
  EXPECT_EQ(l.mgr.FindMapToLimit(src), c1);  // room left: reused
  // The count is set by hand to the limit, which makes the copy full without placing players.
  c1->m_nHumCount = 2;
  TEnvirnoment* c2 = l.mgr.FindMapToLimit(c1);  // a copy of a copy stays in the family
  ASSERT_NE(c2, nullptr);
  EXPECT_NE(c2, c1);
  EXPECT_EQ(c2->sSourMapName, "0");
  // Now both copies have room, so only the search order decides which one is returned.
  c1->m_nHumCount = 1;
  EXPECT_EQ(l.mgr.FindMapToLimit(src), c2);  // searched from the last registered
}

TEST(DataPath, ResolvesUnderItsRootIgnoringCase) {
  TempDir dir;
  dir.Write("Envir/Map/Town.map", "x");
  std::filesystem::path out;
  std::string err;
  // Backslashes separate parts like slashes do, each part is matched without regard to case, and
  // the result carries the spelling found on disk.
  ASSERT_TRUE(ResolveDataPath(dir.path(), "envir\\MAP\\town.MAP", out, err));
  EXPECT_EQ(out, dir / "Envir/Map/Town.map");
  // A missing last part is no error: it keeps the spelling asked for, while "." and the doubled
  // slash vanish. Success therefore does not mean that the file exists.
  ASSERT_TRUE(ResolveDataPath(dir.path(), "./Envir//Map/none.map", out, err));
  EXPECT_EQ(out, dir / "Envir/Map/none.map");
  // The empty text and "./" are refused as well, because they name nothing below the root.
  for (const char* bad : {"", "..", "a/../../b", "/abs", "\\abs", "D:/x", "./"}) {
    EXPECT_FALSE(ResolveDataPath(dir.path(), bad, out, err)) << bad;
    EXPECT_FALSE(err.empty());
  }
}
