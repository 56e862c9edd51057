// The removal variants: client, item log, make-index registry, free,
// recalculation and looks, by variant and flags.
#include <functional>

#include "BodyTestKit.h"
#include "items/suit/Suit.h"
#include "items/suit/SuitTables.h"

namespace quarn::test {
namespace {

// One row wears item idx in slot, runs call on the body and compares what the client, the log, the
// helper host and the slot show afterwards with the remaining fields. The call receives the
// make-index text as a parameter because the item does not exist until the loop has worn it.
struct RemovalCase {
  const char* name;
  int slot;
  int idx;
  std::function<bool(TBody&, const std::string& mi)> call;
  bool result;
  std::vector<std::string> client;  // "del" when told
  std::vector<std::string> logs;
  // True when the item's make index must have reached the helper host, exactly once.
  bool returned;
  bool freed;
  // Serves for the ability sends too: the loop compares both counters with this number.
  int recalcs;
  std::vector<std::string> looks;
  int refNames;
  // The variable starts at "4", so "5" means the removal was counted and "4" that it was not. An
  // empty string skips the check.
  const char* counter;  // expected value of variable "cnt"
};

using BodyRemove = BodyTest;

TEST_F(BodyRemove, TheVariantsDifferAsTheirTableSays) {
  // The same call on different items shows what the definition decides: the hat and the helmet
  // have no value in the sheet's log column, so they expect no record where the dress does. A kept
  // item separates two forms: DelItem still logs it, the seven-argument Delitem does not.
  const std::vector<RemovalCase> cases = {
      {"DelPosItem", U_DRESS, kDress,
       [](TBody& b, const std::string&) { return b.DelPosItem(U_DRESS, true, "pos"); }, true, {}, {"3100:pos"},
       true, true, 0, {}, 0, ""},
      {"DelPosItem without log text", U_DRESS, kDress,
       [](TBody& b, const std::string&) { return b.DelPosItem(U_DRESS, false, ""); }, true, {}, {}, false, true, 0,
       {}, 0, ""},
      {"DelItem dispose+send", U_DRESS, kDress,
       [](TBody& b, const std::string& mi) { return b.DelItem(mi, "布衣", true, true, "cnt", true); }, true, {"del"},
       {"3100:23唯一ID删除"}, true, true, 1, {"0=0", "50=0"}, 0, "5"},
      {"DelItem keep, quiet", U_DRESS, kDress,
       [](TBody& b, const std::string& mi) { return b.DelItem(mi, "布衣", false, false, "cnt", true); }, true, {},
       {"3100:23唯一ID删除"}, false, false, 0, {}, 0, "5"},
      {"DelItem wrong name", U_DRESS, kDress,
       [](TBody& b, const std::string& mi) { return b.DelItem(mi, "木剑", true, true, "cnt", true); }, false, {}, {},
       false, false, 0, {}, 0, "4"},
      {"DelItem hat refreshes the name", U_DOULI, kHat,
       [](TBody& b, const std::string& mi) { return b.DelItem(mi, "斗笠", true, true, "", false); }, true, {"del"},
       {}, false, true, 1, {"13=0"}, 1, "4"},
      {"DelItem helmet kind 4", U_HELMET, kHelmet,
       [](TBody& b, const std::string& mi) { return b.DelItem(mi, "头盔", true, true, "", false); }, true, {"del"},
       {}, false, true, 1, {"4=0"}, 0, "4"},
      {"Delitem3 always tells and refreshes", U_DRESS, kDress,
       [](TBody& b, const std::string& mi) { return b.Delitem(mi, false, "three"); }, true, {"del"},
       {"3100:three"}, false, true, 1, {"0=0", "50=0"}, 0, "4"},
      {"Delitem3 helmet sends kind 13", U_HELMET, kHelmet,
       [](TBody& b, const std::string& mi) { return b.Delitem(mi, false, "three"); }, true, {"del"}, {}, false, true,
       1, {"13=0"}, 0, "4"},
      {"Delitem7 dispose, quiet", U_DRESS, kDress,
       [](TBody& b, const std::string& mi) { return b.Delitem(mi, true, false, "cnt", 5, false, "seven"); }, true, {},
       {"3100:seven"}, false, true, 1, {}, 0, "5"},
      {"Delitem7 keep, tell", U_DRESS, kDress,
       [](TBody& b, const std::string& mi) { return b.Delitem(mi, false, true, "", 5, true, "seven"); }, true,
       {"del"}, {}, false, false, 0, {}, 0, "4"},
      {"Delitem7 registry", U_WEAPON, kSword,
       [](TBody& b, const std::string& mi) { return b.Delitem(mi, true, true, "", 0, true, "seven"); }, true, {"del"},
       {"3100:seven"}, true, true, 1, {"1=0", "51=0"}, 0, "4"},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new owner per row starts its counters and lists at zero. The log and the helper belong to
    // the fixture and outlive the row, so they are emptied by hand.
    owner = std::make_unique<BodyOwnerDouble>();
    log.recs.clear();
    helper.returned.clear();
    owner->vars["cnt"] = "4";
    TUserItem* it = owner->Wear(c.slot, c.idx);
    it->SetAddValue(kAddFlags, 1);  // bound: the counter counts it
    // Both forms of the make index are copied before the call, because the removal may free the
    // item and leave the pointer dangling.
    const std::string mi = it->GetsMakeIndex();
    const std::int64_t makeIndex = it->GetMakeIndex();
    EXPECT_EQ(c.call(owner->body, mi), c.result);
    std::vector<std::string> client;
    for (const auto& m : owner->client) client.push_back(m.substr(0, 3));
    EXPECT_EQ(client, c.client);
    EXPECT_EQ(log.Reasons(), c.logs);
    // The comparison holds for a list with this one index and nothing else, so a second hand-back
    // would fail a row that expects true.
    EXPECT_EQ(helper.returned == std::vector<std::int64_t>{makeIndex}, c.returned);
    EXPECT_EQ(owner->body.UseItem(c.slot) == nullptr, c.freed);
    EXPECT_EQ(owner->recalcs, c.recalcs);
    EXPECT_EQ(owner->abilitySends, c.recalcs);
    EXPECT_EQ(owner->looks, c.looks);
    EXPECT_EQ(owner->refNames, c.refNames);
    if (*c.counter) {
      EXPECT_EQ(owner->vars["cnt"], c.counter);
    }
  }
}

TEST_F(BodyRemove, RemovingASuitPieceRecomputesTheSuitAndTheExtras) {
  auto t = std::make_shared<TSuitTables>();
  suitrec::TSuit s;
  s.Idx = 7;
  s.Number = 1;
  s.itemsList = {"布衣"};
  t->g_SuitList.push_back(s);
  t->IndexKitNames();
  SetSuitTables(t);
  TUserItem* dress = owner->Wear(U_DRESS, kDress);
  dress->SetAddValue(kAddHasExAbil, 1);
  // Puts the suit on record as complete. With Number 1 the dress alone is enough, and the off
  // label further down depends on this earlier on state.
  owner->body.Suit().CalAbil();
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@GroupItemOn7"});
  EXPECT_TRUE(owner->body.Delitem(dress->GetsMakeIndex(), true, "x"));
  // The test does not call CalAbil again, so the off label proves that the removal itself
  // recomputed the suit.
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"@GroupItemOn7", "@GroupItemOff7"}));
  // An unknown definition: removed by the three-argument form without log or suit check.
  TUserItem* odd = owner->Wear(U_RINGL, kDress);
  odd->SetwIndex(9999);
  // The seven-argument form refuses the unknown index and leaves the item in its slot, so the
  // pointer is still usable for the next call.
  EXPECT_FALSE(owner->body.Delitem(odd->GetsMakeIndex(), true, true, "", 0, false, "x"));
  EXPECT_TRUE(owner->body.Delitem(odd->GetsMakeIndex(), true, "x"));
  EXPECT_EQ(owner->body.UseItem(U_RINGL), nullptr);
  // An owner no longer valid: nothing is removed.
  TUserItem* hat = owner->Wear(U_DOULI, kHat);
  owner->valid = false;
  EXPECT_FALSE(owner->body.Delitem(hat->GetsMakeIndex(), true, "x"));
  // Lookup by slot is refused just like lookup by make index, and the hat stays on.
  EXPECT_FALSE(owner->body.DelPosItem(U_DOULI, false, ""));
  EXPECT_NE(owner->body.UseItem(U_DOULI), nullptr);
}

}  // namespace
}  // namespace quarn::test
