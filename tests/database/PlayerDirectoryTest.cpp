// The player directory and the character summaries, the summaries kept in
// a real text-keyed store on a SQLite file.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/kv/StrO2OStore.h"
#include "engine/directory/PlayerDirectory.h"
#include "engine/directory/UserDetail.h"
#include "engine/user/EnginePlayer.h"
#include "foundation/TextCoding.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Only its address matters to the directory.
IEnginePlayer* DirFakePlayer(std::uintptr_t n) { return reinterpret_cast<IEnginePlayer*>(n * 16); }

// Index 0 stands for no user, so a list of 1000 holds users 1 to 999. The thousandth user gets
// index 1000, which no longer fits and makes the list grow to 2000.
TEST(PlayerDirectory, IndexesStartAtOneAndTheListGrowsByAThousand) {
  TSPDMgr d;
  // A leftover value that Link must overwrite, not take as an index.
  std::int32_t idx = -5;
  d.Link(DirFakePlayer(1), "U1", idx);
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(d.ListLength(), 1000u);
  for (int i = 2; i < 1000; ++i) {
    std::int32_t k = 0;
    d.Link(DirFakePlayer(i), "U" + std::to_string(i), k);
    ASSERT_EQ(k, i);
  }
  EXPECT_EQ(d.ListLength(), 1000u);
  std::int32_t k = 0;
  d.Link(DirFakePlayer(1000), "U1000", k);
  EXPECT_EQ(k, 1000);
  EXPECT_EQ(d.ListLength(), 2000u);
  EXPECT_EQ(d.GetObjByIdx(1000), DirFakePlayer(1000));
  EXPECT_EQ(d.GetObjByIdx(0), nullptr);
  // Inside the grown list but not yet given to a user, unlike 5000 below, which lies beyond its
  // end. Both are answered with an empty result.
  EXPECT_EQ(d.GetObjByIdx(1001), nullptr);
  EXPECT_EQ(d.GetObjByIdx(-1), nullptr);
  EXPECT_EQ(d.GetSpdByIdx(5000).Idx, 0);
}

// Follows one user through logout and login. The record belongs to the user id, not to the object,
// so unlinking clears only the object and the caller's index.
TEST(PlayerDirectory, RelogKeepsIndexRecordAndCoolDowns) {
  test::CaptureLog log;
  TSPDMgr d;
  std::int32_t idx = 0;
  d.Link(DirFakePlayer(1), "UserA", idx);
  ASSERT_EQ(idx, 1);
  // The arguments are the index, the group, the length and the current tick. A false answer also
  // starts the cool-down, here at tick 100 for 5000.
  EXPECT_FALSE(d.IsYPInCD(idx, 3, 5000, 100));  // starts the group
  EXPECT_TRUE(d.IsYPInCD(idx, 3, 5000, 200));
  d.Access("usera", [](TSPDRec& r) { r.RingCDStru.push_back({7, 1234}); });
  // An unlink by another object changes nothing.
  std::int32_t other = idx;
  d.UnLink(DirFakePlayer(9), other);
  EXPECT_EQ(other, idx);
  EXPECT_TRUE(log.Contains("error SPD unlink"));
  d.UnLink(DirFakePlayer(1), idx);
  EXPECT_EQ(idx, 0);
  EXPECT_EQ(d.GetObjByUserId("UserA"), nullptr);
  std::int32_t again = 0;
  d.Link(DirFakePlayer(2), "USERA", again);  // letter case ignored
  EXPECT_EQ(again, 1);
  EXPECT_EQ(d.GetObjByUserId("usera"), DirFakePlayer(2));
  const TSPDRec r = d.GetSpdByUserid("UserA");
  ASSERT_EQ(r.RingCDStru.size(), 1u);
  EXPECT_EQ(r.RingCDStru[0].LastTick, 1234u);
  EXPECT_TRUE(d.IsYPInCD(again, 3, 5000, 300)) << "the potion group still cools down";
  // 100 + 5000 = 5100, so the group is free at exactly that tick. It also shows that the refused
  // calls at 200 and 300 didn't restart the time.
  EXPECT_FALSE(d.IsYPInCD(again, 3, 5000, 5100)) << "free again; restarted";
  // A second object on the same user replaces the first, logged.
  std::int32_t second = 0;
  d.Link(DirFakePlayer(3), "UserA", second);
  EXPECT_TRUE(log.Contains("error SPD link"));
  EXPECT_EQ(d.GetObjByIdx(1), DirFakePlayer(3));
  EXPECT_EQ(d.UserIdToSPDIdx("nobody", false), 0);
  // With true, an unknown user gets a record and the next index, but no object is linked to it
  // yet.
  EXPECT_EQ(d.UserIdToSPDIdx("nobody", true), 2);
  EXPECT_EQ(d.GetObjByIdx(2), nullptr);
}

// The look-up results aren't checked, as they depend on timing; the test is that both threads can
// work on the directory at once.
TEST(PlayerDirectory, MainLoopLookupsDuringLinks) {
  TSPDMgr d;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load())
      for (int i = 0; i < 50; ++i) d.GetObjByUserId("u" + std::to_string(i));
  });
  for (int round = 0; round < 20; ++round)
    for (int i = 0; i < 50; ++i) {
      std::int32_t idx = 0;
      d.Link(DirFakePlayer(i + 1), "u" + std::to_string(i), idx);
      d.UnLink(DirFakePlayer(i + 1), idx);
    }
  done = true;
  reader.join();
  // 1000 links were made and undone, but the 50 users keep their records.
  EXPECT_EQ(d.Count(), 50);
}

class SummaryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string f = (dir.path() / kGameDbFileName).string();
    test::MakeTestDbConnection(test::DbBackend::Sqlite, f);
    opts.connect = [f] { return std::make_unique<test::OperatorCheckedConnection>(MakeSqliteConnection(f)); };
    opts.programDir = dir.path();
    opts.retryMs = 5;
    store = std::make_unique<TStrO2OMgr>(opts);
    store->Start();
  }
  // The old store must be gone first: its destructor drains the queued writes, and the new one
  // loads during construction. A plain assignment would build the new store before destroying the
  // old. The new store isn't started, which is enough for reading.
  void Restart() {
    store.reset();
    store = std::make_unique<TStrO2OMgr>(opts);
  }
  // Fills the fields with values other than zero or empty, so that one lost on the way through the
  // text shows in the comparison.
  static TUserDetail Detail(std::string name, std::string uid, std::int32_t level = 10) {
    TUserDetail d;
    d.RoleName = std::move(name);
    d.Userid = std::move(uid);
    d.job = 1;
    d.level = level;
    d.GildName = "公会";
    d.Sex = 1;
    d.ZSlevel = 2;
    return d;
  }
  test::TempDir dir;
  TStrO2OMgr::TOptions opts;
  // Declared last, so it is destroyed first and can still drain into the file before dir goes
  // away.
  std::unique_ptr<TStrO2OMgr> store;
};

TEST_F(SummaryFixture, SummaryRoundTripsThroughTheStoreAndARestart) {
  const TUserDetail d = Detail("勇者", "UID-1");
  TUserDetail back;
  back.FromStr(d.ToStr());
  EXPECT_EQ(back, d);
  SetHumanDetail(d, store.get());
  Restart();
  EXPECT_EQ(GetHumanDetailByID("uid-1", store.get()), d);
  EXPECT_EQ(GetHumanDetailByName("勇者", store.get()), d);
  EXPECT_EQ(UserIDToName("UID-1", store.get()), "勇者");
  EXPECT_EQ(UserIDToName("nobody", store.get()), "");
  // The name key is the GBK bytes in hexadecimal.
  std::int64_t v = 0;
  std::string uid;
  // Two characters of two GBK bytes each give eight hex digits. This entry holds only the user id;
  // the summary itself is found by that id in a second step.
  EXPECT_TRUE(store->GetKValuePs(kDetailApp, kDetailNameObj, "D3C2D5DF", v, uid));
  EXPECT_EQ(uid, "UID-1");
}

TEST_F(SummaryFixture, UnchangedSummaryIsNotWrittenAgainAndShortTextsGiveEmpty) {
  const TUserDetail d = Detail(std::string(30, 'N'), "U30");
  SetHumanDetail(d, store.get());
  const std::int32_t ids = store->MaxId();
  SetHumanDetail(d, store.get());
  EXPECT_EQ(store->MaxId(), ids);
  EXPECT_EQ(GetHumanDetailByName(std::string(30, 'N'), store.get()).Userid, "U30");
  // Filled beforehand, so the empty results prove that FromStr resets the record instead of
  // leaving it as it was.
  TUserDetail e = Detail("x", "y");
  e.FromStr("0102");
  EXPECT_EQ(e, TUserDetail{});
  e.FromStr("not hex at all, long enough");
  EXPECT_EQ(e, TUserDetail{});
}

TEST_F(SummaryFixture, NamesByCaseRenamesAndLongNames) {
  SetHumanDetail(Detail("Alice", "U1"), store.get());
  // The store ignores the case of keys, but hexadecimal keeps the names apart: A is 41 and a is
  // 61.
  EXPECT_EQ(GetHumanDetailByName("alice", store.get()).Userid, "") << "names differing in case are other keys";
  EXPECT_EQ(GetHumanDetailByName("Alice", store.get()).Userid, "U1");
  // Renamed: the new name finds the user; the old one no longer answers
  // with a summary of another name.
  SetHumanDetail(Detail("Alicia", "U1"), store.get());
  EXPECT_EQ(GetHumanDetailByName("Alicia", store.get()).Userid, "U1");
  // The entry for Alice still leads to U1, but the summary found there is named Alicia, so it is
  // rejected.
  EXPECT_EQ(GetHumanDetailByName("Alice", store.get()).Userid, "");
  // Names over 25 GBK bytes share a cut key; each is found, the other not mistaken for it.
  const std::string longA = "名字很长的角色名称一二三四五A", longB = "名字很长的角色名称一二三四五B";
  // Fourteen two-byte characters and a letter make 29 bytes, or 58 hex digits. The names differ
  // only in the last byte, which the cut removes.
  ASSERT_GT(Utf8ToGbk(longA).size(), 25u);
  SetHumanDetail(Detail(longA, "UA"), store.get());
  EXPECT_EQ(GetHumanDetailByName(longA, store.get()).Userid, "UA");
  SetHumanDetail(Detail(longB, "UB"), store.get());
  EXPECT_EQ(GetHumanDetailByName(longB, store.get()).Userid, "UB");
  EXPECT_EQ(GetHumanDetailByName(longA, store.get()).Userid, "") << "the cut key now names UB";
}

}  // namespace
}  // namespace quarn
