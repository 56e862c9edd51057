// Suits in both modes: completion, bonuses, prompts and the on/off labels.
#include "BodyTestKit.h"
#include "items/suit/Suit.h"
#include "items/suit/SuitTables.h"

namespace quarn::test {
namespace {

// Job 3 passes the filter of the tiered mode for both jobs tried below, 0 and 1, while job 1
// passes for job 1 alone.
TAddAbilInfo Attr(int id, int job, std::int64_t v) {
  TAddAbilInfo a;
  a.btID = id;
  a.btJob = job;
  a.nValue = v;
  return a;
}

// NameSuit and Tier append to tables that belong to one test; Publish then indexes the kit names
// and installs them. Suits of either mode must be added before Publish.
class BodySuit : public BodyTest {
 protected:
  suitrec::TSuit& NameSuit(int idx, int number, std::vector<std::string> kit, std::string prompt = {}) {
    suitrec::TSuit s;
    s.Idx = idx;
    s.Number = number;
    s.itemsList = std::move(kit);
    // The value is the suit's own number, so Flat() shows which suits granted something. The
    // percent entry with value 5 does not appear in that list.
    s.Attribute = {Attr(10, 1, idx)};
    s.Percent = {Attr(4, 3, 5)};
    // Keeps the special number within 1 to 14: suit 1 gives 2, suit 2 gives 3 and suit 4 gives 5.
    s.Special = {idx % 14 + 1};
    s.Prompt = std::move(prompt);
    tables->g_SuitList.push_back(std::move(s));
    return tables->g_SuitList.back();
  }
  TSuitinfo& Tier(int id, int num, bool distinct = false) {
    TSuitinfo t;
    t.nSuitID = id;
    // Tiers of one type compete with each other: 1001 and 1002 both divide down to type 1, 2001 to
    // type 2.
    t.btSuitType = static_cast<std::uint8_t>(id / 1000);
    t.nSuitNum = num;
    t.bDistinct = distinct;
    t.AttList = {Attr(10, 3, id), Attr(11, 1, 1)};  // the second only for job 1
    tables->g_SuitEXList.push_back(std::move(t));
    return tables->g_SuitEXList.back();
  }
  // Installs the same object that the fixture keeps, so later edits through tables reach the suit
  // code without another Publish.
  void Publish() {
    tables->IndexKitNames();
    SetSuitTables(tables);
  }
  std::vector<std::int64_t> Flat() {
    std::vector<std::int64_t> v;
    for (const TAddAbilInfo* a : owner->body.Suit().AbilList()) v.push_back(a->nValue);
    return v;
  }
  std::shared_ptr<TSuitTables> tables = std::make_shared<TSuitTables>();
};

TEST_F(BodySuit, NamedSuitsCompleteByPiecesAndAnnounceOnceEachWay) {
  NameSuit(1, 2, {"布衣", "木剑"}, "250/251|成套了");
  NameSuit(2, 0, {}, "零件套");
  NameSuit(3, -1, {});
  // The repeated name asks for two rings: with one worn the suit stays off, and the second
  // completes it.
  NameSuit(4, 2, {"传送戒指", "传送戒指"});
  Publish();
  TSuit& s = owner->body.Suit();
  owner->Wear(U_DRESS, kDress);
  owner->Wear(U_RINGL, kTeleRing);
  s.CalAbil();
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@GroupItemOn2"});  // no pieces needed
  EXPECT_EQ(owner->msgs, std::vector<std::string>{"0:零件套"});       // a plain prompt: red hint
  owner->Clear();
  owner->Wear(U_WEAPON, kSword);
  owner->Wear(U_RINGR, kTeleRing);  // the kit lists the ring twice
  s.CalAbil();
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"@GroupItemOn1", "@GroupItemOn4"}));
  // One message for two completed suits, because suit 4 has no prompt. The part before the bar
  // supplies the two colors.
  EXPECT_EQ(owner->msgs, std::vector<std::string>{"250/251:成套了"});
  EXPECT_EQ(Flat(), (std::vector<std::int64_t>{1, 2, 4}));  // no job filter in this mode
  EXPECT_EQ(s.SpeAbilList(), (std::vector<std::int32_t>{2, 3, 5}));
  // Still complete: nothing is announced again.
  owner->Clear();
  s.CalAbil();
  EXPECT_TRUE(owner->calls.empty());
  // A piece off: the off label once; back on: on again with the prompt.
  owner->body.Getpm_UseItems()[U_WEAPON].reset();
  // The slot was emptied directly, past the removal methods, so this call is what notices the
  // missing piece.
  s.CalAbil();
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@GroupItemOff1"});
  s.CalAbil();
  EXPECT_EQ(owner->calls.size(), 1u);
  owner->Clear();
  owner->Wear(U_WEAPON, kSword);
  s.CalAbil();
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@GroupItemOn1"});
  EXPECT_EQ(owner->msgs.size(), 1u);
  // The suit tables name the kit items for the suit check.
  EXPECT_TRUE(IsSuitItemName("木剑"));
  EXPECT_FALSE(IsSuitItemName("头盔"));
}

// Two second-tier rings and one first-tier piece make three for tier 1001, since a higher piece
// also counts for the lower tier, but only two of the three that 1002 needs.
TEST_F(BodySuit, TieredSuitsGrantTheHighestCompleteTierPerTypeWithTheJobFilter) {
  Config([](TGameConfig& c) { c.nSuitCalType = 1; });
  Tier(1001, 3);
  Tier(1002, 3);
  Publish();
  TSuit& s = owner->body.Suit();
  owner->m_btJob = 0;
  owner->Wear(U_RINGL, kTier2);
  owner->Wear(U_RINGR, kTier2);
  owner->Wear(U_ARMRINGL, kTier1);
  s.CalAbil();
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@GroupItemOn1001"});
  EXPECT_EQ(Flat(), std::vector<std::int64_t>{1001});  // job 0 does not get the job-1 line
  owner->Clear();
  // Replaces the first-tier piece in the same slot, which brings 1002 to three. The lower tier
  // goes off although its count is still met, and the on label comes before the off label.
  owner->Wear(U_ARMRINGL, kTier2);
  owner->m_btJob = 1;
  s.CalAbil();
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"@GroupItemOn1002", "@GroupItemOff1001"}));
  EXPECT_EQ(Flat(), (std::vector<std::int64_t>{1002, 1}));
}

TEST_F(BodySuit, ADistinctSuitCountsADefinitionOnce) {
  Config([](TGameConfig& c) { c.nSuitCalType = 1; });
  Tier(2001, 2, true);
  Publish();
  owner->Wear(U_RINGL, kTier1);
  owner->Wear(U_RINGR, kTier1);
  // The sheet gives these rings suit 1001, so the entry is renumbered in place, together with its
  // type, to match them.
  tables->g_SuitEXList[0].nSuitID = 1001;  // the pieces name suit 1001
  tables->g_SuitEXList[0].btSuitType = 1;
  owner->body.Suit().CalAbil();
  // Two rings of one definition count as one piece of the two needed. With bDistinct cleared they
  // count as two and the suit completes.
  EXPECT_TRUE(owner->calls.empty());
  tables->g_SuitEXList[0].bDistinct = false;
  owner->body.Suit().CalAbil();
  EXPECT_EQ(owner->calls, std::vector<std::string>{"@GroupItemOn1001"});
}

TEST_F(BodySuit, SpecialNumbersSetTheOwnersFlags) {
  TBodyPowers p;
  ApplySuitSpecial(1, *owner, p);
  ApplySuitSpecial(3, *owner, p);
  ApplySuitSpecial(8, *owner, p);
  ApplySuitSpecial(14, *owner, p);
  // Lies outside the 1 to 14 that NameSuit hands out and must pass without setting the last flag
  // checked below.
  ApplySuitSpecial(99, *owner, p);
  EXPECT_TRUE(owner->m_boParalysis);
  EXPECT_TRUE(p.m_boTeleport);
  EXPECT_TRUE(owner->m_boHideMode);
  EXPECT_TRUE(p.m_boNoDropUseItem);
  EXPECT_FALSE(p.m_boNoDropItem);
}

}  // namespace
}  // namespace quarn::test
