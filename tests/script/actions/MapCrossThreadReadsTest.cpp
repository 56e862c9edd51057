// Map actions that read what another world thread owns, run for a player of
// thread A about maps and merchants of thread B: the gate's destination
// point is found by B (its creatures block), a mirror's clock is read from
// what B publishes and set by B, and a merchant's effect comes from the
// merchant list while B moves, renames and removes the merchant. Run under
// ThreadSanitizer too: A and B work at the same time in the last steps.
#include <atomic>
#include <chrono>
#include <future>

#include "../../player/PlayerTestKit.h"
#include "MapThreadKit.h"
#include "foundation/Clock.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "script/actions/MapSummary.h"

namespace quarn::test {
namespace map_cross_reads {

using map_thread_kit::GatesAt;

class MapCrossReads : public map_thread_kit::MapThreads {
 protected:
  // A script variable of the player as the scripts read it (on A).
  std::string Var(const std::string& name) {
    std::string v;
    OnWorld([&] {
      TScriptPlayerRef ref(player.get());
      v = GetValueOfName(name, ref.get()->VarActor());
    });
    return v;
  }
  void SetVar(const std::string& name, const std::string& value) {
    OnWorld([&] {
      TScriptPlayerRef ref(player.get());
      SetValueOfName(name, value, ref.get()->VarActor(), false);
    });
  }
};

// ADDMAPGATE from A to B: B's own thread finds the destination point (a
// hen standing on it moves it one step of 3 to the east), then A places
// the gate. Held, B finds nothing and A places nothing.
TEST_F(MapCrossReads, AGatesDestinationPointIsFoundByItsOwnMapsThread) {
  TBaseObject* hen = nullptr;
  OnB([&] { hen = MonManageOf(b)->RegenMonsterByName(10, 10, "Hen", false, 0, nullptr); });
  ASSERT_NE(hen, nullptr);
  ASSERT_EQ(hen->m_nCurrX, 10);
  Hold();
  ActOnA(420, {"gB", "A", "6", "6", "1", "B", "10", "10", "0"});
  OnWorld([&] { EXPECT_EQ(GatesAt(a, 6, 6), 0) << "placed before B found its point"; });
  Release();
  OnWorld([&] { EXPECT_EQ(GatesAt(a, 6, 6), 1); });
  TMapTemRoteRec rec;
  ASSERT_TRUE(g_TemMapRoteLst().GetTemRoteItem("gB", "A", rec));
  EXPECT_EQ(rec.DestMap, "B");
  EXPECT_EQ(rec.DestMapPosX, 13);
  EXPECT_EQ(rec.DestMapPosY, 10);
  // An unknown destination keeps no point; a map of A's own is searched at once.
  ActOnA(420, {"gX", "A", "8", "8", "1", "Nowhere", "10", "10", "0"});
  ActOnA(420, {"gA", "A", "9", "9", "1", "A", "5", "5", "0"});
  ASSERT_TRUE(g_TemMapRoteLst().GetTemRoteItem("gX", "A", rec));
  EXPECT_EQ(rec.DestMapPosX, 0);
  ASSERT_TRUE(g_TemMapRoteLst().GetTemRoteItem("gA", "A", rec));
  EXPECT_EQ(rec.DestMapPosX, 5) << "the player stands on A (5, 5) but is no blocking creature of the map";
  for (const char* id : {"gB", "gX", "gA"}) g_TemMapRoteLst().DelTemRoteItem(id, "A");
}

// A mirror made from A runs on B (the default world thread): its clock is
// read at once from what was published with it, later from what B
// publishes; a new lifetime is set by B; an ended mirror reads "-1".
TEST_F(MapCrossReads, AMirrorsClockIsReadFromWhatItsThreadPublishes) {
  struct Made {
    std::vector<std::string> params;
    const char* d99;
  };
  const Made made[] = {
      {{"B", "M1", "Mirror", "60", ""}, "1"},
      {{"B", "m1", "Again", "60", ""}, "0"},  // the id is taken
      {{"Nowhere", "M2", "Mirror", "60", ""}, "0"},
      {{"B", "M3", "Mirror", "0", ""}, "0"},  // no lifetime
  };
  for (const Made& m : made) {
    SetVar("D99", "7");
    ActOnA(316, m.params);
    EXPECT_EQ(Var("D99"), m.d99) << m.params[1];
  }
  TEnvirnoment* mirror = mgr.FindMap("M1");
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->m_ehr, &t2);
  EXPECT_EQ(mirror->sMapDesc, "Mirror");
  EXPECT_EQ(mirror->m_BackHomeMap, g_DataConfig->sHomeMap) << "no return map given: the home map";
  EXPECT_EQ(mgr.FindMap("M3"), nullptr);
  ActOnA(316, {"B", "M5", "Mirror", "60", "a"});
  TEnvirnoment* back = mgr.FindMap("M5");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_BackHomeMap, "a");
  OnB([&] {
    mgr.DelMap("M5");
    delete back;
  });

  ActOnA(397, {"M1", ""});
  EXPECT_EQ(Var("D99"), "60");
  clock.Advance(10400);
  ActOnA(397, {"M1", ""});
  EXPECT_EQ(Var("D99"), "50");
  // 48.5 s left: a half goes to the even neighbour.
  clock.Advance(1100);
  ActOnA(397, {"M1", ""});
  EXPECT_EQ(Var("D99"), "48");

  // A new lifetime of 120 s: B sets it; A reads it from what B published.
  SetVar("D99", "7");
  Hold();
  ActOnA(397, {"M1", "120"});
  EXPECT_EQ(mirror->m_nEndTime, 60000) << "set by the caller's thread";
  Release();
  EXPECT_EQ(Var("D99"), "7") << "setting writes no answer";
  ActOnA(397, {"M1", ""});
  EXPECT_EQ(Var("D99"), "120");
  // 0 and a negative value change nothing.
  ActOnA(397, {"M1", "0"});
  ActOnA(397, {"M1", "-5"});
  OnB([] {});
  ActOnA(397, {"M1", ""});
  EXPECT_EQ(Var("D99"), "120");

  // Past its end, B's run ends it; its summary says so.
  clock.Advance(121000);
  OnB([&] {
    EXPECT_EQ(mirror->CheckMirrorLife(GetTickCount64()), TEnvirnoment::TMirrorStep::Ended);
    PublishMapSummary(mirror);
  });
  ActOnA(397, {"M1", ""});
  EXPECT_EQ(Var("D99"), "-1");
  ActOnA(397, {"M1", "30"});  // an ended mirror is not set again
  OnB([&] { EXPECT_EQ(mirror->m_nEndTime, 120000); });
  OnB([&] {
    mgr.DelMap("M1");
    delete mirror;
  });
}

// A mirror made by A is found by B, while A is still making it, only with
// its world thread set.
TEST_F(MapCrossReads, ANewMirrorIsFoundWithItsThreadSet) {
  std::atomic<bool> stop{false};
  std::promise<TEnvirnoment*> found;
  std::promise<IEnvirThread*> owner;
  t2.Async([&] {
    TEnvirnoment* m = nullptr;
    while (!m && !stop.load()) m = mgr.FindMap("M6");
    owner.set_value(m ? m->m_ehr : nullptr);
    found.set_value(m);
  });
  ActOnA(316, {"B", "M6", "Mirror", "60", ""});
  auto seen = found.get_future();
  if (seen.wait_for(std::chrono::seconds(30)) != std::future_status::ready) stop = true;
  TEnvirnoment* mirror = seen.get();
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(owner.get_future().get(), &t2);
  OnB([&] {
    mgr.DelMap("M6");
    delete mirror;
  });
}

// B runs the mirror's life checks while A sets and reads its clock: each
// read is a lifetime A set (or the first), never a torn one.
TEST_F(MapCrossReads, MirrorClockReadsAndSetsWhileItsThreadRuns) {
  ActOnA(316, {"B", "M4", "Mirror", "60", ""});
  TEnvirnoment* mirror = mgr.FindMap("M4");
  ASSERT_NE(mirror, nullptr);
  std::promise<void> ran;
  t2.Async([&] {
    for (int i = 0; i < 2000; ++i) (void)mirror->CheckMirrorLife(GetTickCount64());
    ran.set_value();
  });
  for (int i = 0; i < 40; ++i) {
    ActLinesOnA({{397, {"M4", i % 2 ? "60" : "90"}}, {397, {"M4", ""}}});
    const std::string v = Var("D99");
    EXPECT_TRUE(v == "60" || v == "90") << v;
  }
  ran.get_future().wait();
  OnB([&] {
    mgr.DelMap("M4");
    delete mirror;
  });
}

// GETNPCEFFECT and SETNPCEFFECT from A for a merchant of B while B moves,
// renames and ghosts it: the merchant's own effect until the player has
// one; nothing once it has left the merchant list.
TEST_F(MapCrossReads, MerchantEffectsAreReadFromTheMerchantListWhileItsThreadWorks) {
  CaptureGate gateOut;
  TMerchant* m = MerchantOnB("Grocer", 931, "12");
  ASSERT_NE(m, nullptr);
  const std::string merchantId = m->m_sUserID;  // fixed when it is made
  OnWorld([&] { player->SetConnection(7, 0, 3); });
  std::promise<void> ran;
  t2.Async([&] {
    for (int i = 0; i < 200; ++i) {
      m->SpaceMoveNpc("B", 20 + i % 5, 21, 1);
      m->m_sShowName = "Grocer" + std::to_string(i);
    }
    m->MakeGhost();  // its own thread takes it off the map
    ran.set_value();
  });
  for (int i = 0; i < 20; ++i) {
    ActOnA(935, {"931", "S1"});
    EXPECT_EQ(VarText("S1"), "12");
    ActOnA(532, {"931"});  // DELNPCEFFECT
  }
  ActOnA(531, {"931", "4", "1", "2"});
  ActOnA(935, {"931", "S1"});
  EXPECT_EQ(VarText("S1"), "4");
  ran.get_future().wait();

  ActOnA(349, {"Grocer", ""});  // DELNPC: out of the list at once
  OnB([] {});
  SetVar("S1", "x");
  ActOnA(935, {"931", "S1"});
  ActOnA(531, {"931", "5", "0", "0"});
  ActOnA(532, {"931"});
  EXPECT_EQ(VarText("S1"), "x");
  EXPECT_EQ(player->m_NpcEffects.at(931), 4);
  // DELNPCEFFECT told the client with the merchant's id while it was
  // listed, and nothing once it had left.
  std::size_t told = 0;
  for (const TSentMsg& s : gateOut.Sent())
    if (s.head.Ident == SM_DELNPCEFFECT) {
      ++told;
      EXPECT_EQ(s.head.Recog, 931);
      EXPECT_EQ(s.body, merchantId);
    }
  EXPECT_EQ(told, 20u);
}

}  // namespace map_cross_reads
}  // namespace quarn::test
