// The player's guild requests through the player's dispatch: founding,
// applications, accepting, invitations, leaving, the authority over every
// guarded request, relations, ranks, gold, practice and revolt, on guilds
// the real guild manager founds.
#include <gtest/gtest.h>

#include "database/worker/DbMoves.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayMoves.h"
#include "monsters/npc/NpcGuilds.h"
#include "player/use/PlayDiyMsg.h"
#include "social/GuildKit.h"
#include "social/guild/GuildEvents.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildHeldRows.h"
#include "social/guild/GuildManager.h"
#include "social/guild/GuildMoves.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::test {
namespace {

// Plays client requests through players of a test world, then checks the answer codes, the guild's
// own state and the rows that reach the store. The fixture puts a real guild manager, with one
// level row and small fixed prices, in place of the base fixture's guild list and puts that list
// back afterwards. Its helpers create players with gold, found guilds through the request path and
// add members directly, so a test can reach its starting point in a few lines. Time moves when a
// test advances the clock. Custom events land in one static vector that outlives a test and is
// cleared in SetUp. The founding tests catch the posted steps and answer them by hand, which lets
// them check the state before and after a commit apart.
constexpr int kHornIdx = 3300, kBonusIdx = 11, kHornStackIdx = 3305;

// The sink is installed as a plain function pointer and can carry no state of its own, so what it
// receives is kept in this function-local static. It survives from test to test, hence the clear
// in SetUp.
std::vector<std::pair<std::string, std::string>>& ReqEvents() {
  static std::vector<std::pair<std::string, std::string>> v;
  return v;
}
// Keeps event name and record text in order of arrival, because the tests pick records by index.
// The player is ignored, as the record itself carries the role.
void ReqEventSink(TPlayObject&, const std::string& ev, const std::string& rec) { ReqEvents().emplace_back(ev, rec); }

// The base fixture supplies the players, the store, the clock and the sending helpers. This one
// owns the manager and must leave no pointer to it behind when a test ends.
class GuildReqTest : public GuildTest {
 protected:
  // Defines the items the requests refer to by name or index. The horn and the horn stack are
  // separate items, so that a founding can be tested with a single piece and with a pile.
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kHornIdx, "沃玛号角", 0, 0);
    def(kHornStackIdx, "号角堆", 0, 5);
    def(kBonusIdx, "贡献币", 41, 0);
    GuildReqDefs(def);
  }
  // A derived fixture overrides this to add its own items, which are defined after the three
  // above. By default it adds nothing.
  virtual void GuildReqDefs(const std::function<TItem&(int, const std::string&, int, int)>&) {}
  // The base runs first because the manager then takes the place of the guild list. The delay-free
  // list is created before the manager and, in TearDown, destroyed after it, so it exists for as
  // long as guilds can be removed.
  void SetUp() override {
    GuildTest::SetUp();
    CreateDelayFreeList();
    mgr = std::make_unique<TGuildManager>();
    // One level row, so these are the limits for a guild at level 1. A test that needs more
    // members, wars or allies, or a higher practice level, has to raise them itself.
    std::vector<TGuildLevelInfo> levels(1);
    levels[0].nLevel = 1;
    levels[0].nExp = 100;
    levels[0].nMemberMaxCount = 10;
    levels[0].nStorageMaxCount = 5;
    levels[0].nWarMaxCount = 2;
    levels[0].nFocusMaxCount = 3;
    levels[0].nAllyMaxCount = 3;
    levels[0].nPracticeLevel = 1;
    mgr->SetLevelTable(levels);
    // Both setters get the raw pointer while mgr stays the owner. TearDown therefore has to
    // replace both before it resets mgr.
    SetGuildManager(mgr.get());
    SetGuildList(mgr.get());
    InstallGuildHandlers();
    SetGuildHooks(GuildHandlerHooks());
    // Invitations are kept outside the manager and the tests reuse the same player names, so one
    // left from an earlier test could otherwise be accepted in the next.
    ClearGuildInvitations();
    ReqEvents().clear();
    SetPlayerDiyMsg(&ReqEventSink);
    // Event reports start switched off, so that founding and joining add nothing to ReqEvents
    // unless a test turns the switch on.
    g_DataConfig->Runtime().nLogCustBury.store(0);
    // Round numbers keep the expected sums easy to follow: founding costs 1000, a war 500, and 100
    // donated gold earn 1 bonus. An empty horn name means that no horn is asked for, and a
    // cool-down of 0 lets a player who has left join again at once.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nBuildGuildPrice = 1000;
      c.nGuildMoneyType = kGoldIdx;
      c.sWomaHorn = "";
      c.nQuitGuildCD = 0;
      c.nGuildWarPrice = 500;
      c.dwGuildWarTime = 7200000;
      c.nDayMaxGuildGold = 10000;
      c.nRyGold = 100;
      c.nRy = 1;
    });
  }
  // Undoes SetUp in an order that leaves no one holding a freed guild: players first, then the
  // global pointers, then the manager, and the base fixture last.
  void TearDown() override {
    // The players outlive the manager, and their guild pointers would dangle once it is reset.
    // Just the players entered in touched are covered, so a test that creates one through Member
    // must add it there itself.
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    SetPlayerDiyMsg(nullptr);
    g_DataConfig->Runtime().nLogCustBury.store(0);
    SetGuildList(&list);
    SetGuildManager(nullptr);
    mgr.reset();
    DestroyDelayFreeList();
    GuildTest::TearDown();
  }
  // The default purse covers a founding and several wars. Tests that check what was taken pass a
  // smaller amount, such as 1500, to get a plain remainder.
  TPlayObject* Rich(const std::string& name, std::uint64_t gold = 100000) {
    TPlayObject* p = Member(name);
    touched.push_back(p);
    p->ChangeMoney(kGoldIdx, '+', gold, 0, "test", false);
    return p;
  }
  // A guild founded by `leader` through the client request.
  TGUild* Founded(TPlayObject* leader, const std::string& name) {
    // The request is handled before Send returns, so the guild can be read straight away. The
    // result is null after a refusal, unless the player already had a guild, in which case that
    // older guild comes back.
    Send(leader, CM_CREATEGUILD, name);
    return GuildOf(*leader);
  }
  // Goes round the application and its checks. AddMember enters the player in the guild and
  // GuildSetPlayerGuild gives the player its side of the link; both are needed before the player
  // can send guild requests. Rank 4 is also what an auto join gives.
  TPlayObject* MemberOf(TGUild* g, const std::string& name, std::uint8_t rank = 4) {
    TPlayObject* p = Rich(name);
    EXPECT_TRUE(g->AddMember(*p, rank)) << name;
    GuildSetPlayerGuild(*p, g);
    return p;
  }
  // Lookup handed to GuildMovesOn, which knows players by user id. Returns null when no player of
  // this test has that id.
  TPlayObject* Online(const std::string& id) {
    for (auto& p : players)
      if (p->m_sUserID == id) return p.get();
    return nullptr;
  }
  // Reads the newest answer of one kind, its Recog or, with param set, its Param. Without any
  // answer it returns 999, a value no test here expects, so a missing answer shows as a failed
  // comparison instead of a read from an empty vector.
  std::int64_t Last(const TPlayObject* p, std::int32_t ident, bool param = false) {
    auto v = To(p, ident);
    if (v.empty()) return 999;
    return param ? v.back().head.Param : v.back().head.Recog;
  }
  // Owns the guilds that the raw TGuild pointers in the tests refer to. Such a pointer must not be
  // used once its guild has been dissolved or its founding refused.
  std::unique_ptr<TGuildManager> mgr;
};

// ---- founding ----

TEST_F(GuildReqTest, FoundingCodesTheLastFailingCheckDecides) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Last(a, SM_BUILDGUILD_OK), 0);
  struct Case {
    const char* name;
    bool inGuild;
    std::uint64_t gold;
    const char* horn;
    std::int64_t code;
  } cases[] = {
      {"", false, 5000, "", -6},                // empty: -4, then too short: -6
      {"A", false, 5000, "", -6},               // one character
      {"ABCDEFGH", true, 5000, "", -4},         // 8 characters, even in a guild
      {"Wolves", false, 0, "沃玛号角", -5},      // an existing name wins over the rest
      {"Bears", true, 5000, "", -1},
      {"Bears", false, 10, "", -2},
      {"Bears", false, 5000, "沃玛号角", -3},
  };
  // Numbers the cases, which gives every player a name of its own and identifies the row in a
  // failure message.
  int n = 0;
  for (const Case& c : cases) {
    g_DataConfig.Modify([&](TGameConfig& cfg) { cfg.sWomaHorn = c.horn; });
    // A player who is to be in a guild comes from MemberOf with the full 100000, so the gold
    // column counts for the other rows only.
    TPlayObject* p = c.inGuild ? MemberOf(g, "In" + std::to_string(n)) : Member("P" + std::to_string(n));
    if (!c.inGuild) {
      touched.push_back(p);
      p->ChangeMoney(kGoldIdx, '+', c.gold, 0, "test", false);
    }
    Send(p, CM_CREATEGUILD, c.name);
    EXPECT_EQ(Last(p, SM_BUILDGUILD_OK), c.code) << "case " << n << " " << c.name;
    ++n;
  }
  // The one guild is Wolves from the start of the test, so none of the seven refused requests left
  // a guild behind.
  EXPECT_EQ(mgr->Count(), 1);
}

// A founding is one move of the founder's record: the price and the horn
// (one piece of a stack: the stack out, its rest in under its key) leave at
// once, noted; the guild's rows are held, and the founding's one step, posted
// at once, writes those held with the founder's row. Once it commits the
// rows made since follow in order, the rest of the stack comes back and the
// founder is answered. A founder with no record to note it in has the rows
// go at once behind its record (the old order).
TEST_F(GuildReqTest, AFoundingsRowsGoInItsOwnTransactionWithTheFoundersSide) {
  // The pile item is asked for here instead of the single horn, which forces the founding to split
  // a stack of 3 into one piece paid and two returned.
  g_DataConfig.Modify([](TGameConfig& c) { c.sWomaHorn = "号角堆"; });
  // Must exist before the founding: it collects the posted steps in moves.steps and the saved
  // record ids in moves.saved, and nothing is decided until the test calls Answer.
  GuildMovesOn moves([this](const std::string& id) { return Online(id); });
  TPlayObject* a = Rich("Ann", 1500);
  Give(a, Item(kHornStackIdx, 7101, 3));
  // The store may already hold rows, so the checks below compare with these counts and not with
  // zero.
  const std::size_t rows = store.saves.size(), ops = store.ops.size();
  TGUild* g = Founded(a, "Wolves");
  ASSERT_NE(g, nullptr);
  // 1500 less the price of 1000. The money is gone before the step is answered, so the founder
  // cannot spend it a second time while waiting.
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 500);
  EXPECT_EQ(a->Bagt().GetItemsByStdName("号角堆"), nullptr);
  EXPECT_EQ(Count(a, SM_BUILDGUILD_OK), 0);  // answered once it is written
  EXPECT_EQ(store.saves.size(), rows);        // no row of the guild outside its step
  EXPECT_EQ(store.ops.size(), ops);
  EXPECT_FALSE(g->HeldMove().empty());
  const std::vector<TRecordMove> notes = RecordMoves(a->m_sAttrJson);
  // One note in the founder's record describes the whole founding. Its id is also the guild's held
  // move and the step's id, and that shared id ties the three together.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].sKind, kMoveGuild);
  EXPECT_EQ(notes[0].sId, g->HeldMove());
  TMoveSide side;
  ASSERT_TRUE(MoveSideFrom(notes[0].sSide, side));
  // Money in a side is a signed change and not a balance, so the price appears as -1000.
  EXPECT_EQ(side.money, (std::vector<std::pair<std::int32_t, std::int64_t>>{{kGoldIdx, -1000}}));
  ASSERT_EQ(side.out.size(), 1u);
  ASSERT_EQ(side.in.size(), 1u);
  TUserItem out, rest;
  ASSERT_NE(out.Fromstring(side.out[0], true), 0);
  ASSERT_NE(rest.Fromstring(side.in[0], true), 0);
  // The whole stack of 3 is listed as going out and a stack of 2 as coming in. Both carry the same
  // item key, so the rest returns as the same item with a smaller count.
  EXPECT_EQ(out.GetnOverLap(), 3);
  EXPECT_EQ(rest.GetnOverLap(), 2);
  EXPECT_EQ(rest.MakeIndexEx(), out.MakeIndexEx());
  // The founder's record, with the note in it, is saved exactly once at this point.
  EXPECT_EQ(moves.saved, std::vector<std::string>{a->m_sUserID});
  ASSERT_EQ(moves.steps.size(), 1u);
  TMoveStep& step = *moves.steps[0];
  EXPECT_EQ(step.sId, notes[0].sId);
  ASSERT_EQ(step.sides.size(), 1u);
  EXPECT_EQ(step.sides[0].sUserID, a->m_sUserID);
  EXPECT_EQ(step.sides[0].sSide, notes[0].sSide);
  ASSERT_TRUE(step.run);
  // The rows its transaction writes: the guild's first row and the
  // founder's member row, in the order made.
  RecordingGuildStore inStep;
  // Two rows were held when the step was posted: the guild's first row and the founder's member
  // row at rank 1.
  EXPECT_EQ(g->HeldRows()->WriteHeld(inStep), 2u);
  ASSERT_EQ(inStep.saves.size(), 1u);
  EXPECT_EQ(inStep.saves[0].sGuildID, g->sGuildID);
  ASSERT_EQ(inStep.ops.size(), 1u);
  EXPECT_EQ(inStep.ops[0].rec.sUserID, a->m_sUserID);
  EXPECT_EQ(inStep.ops[0].rec.btRank, 1);
  // A row made before the commit waits, and follows it.
  g->SetNotice("hello", false);
  EXPECT_EQ(store.saves.size(), rows);
  // (The step wrote the two held when it ran.)
  g->HeldRows()->Release(&store, 2);
  ASSERT_EQ(store.saves.size(), rows + 1);
  EXPECT_EQ(store.saves.back().sNotice, "hello");
  EXPECT_EQ(store.ops.size(), ops);
  // The rows have just been released by hand, so the step's own callback is taken out before the
  // answer; otherwise it would run on top of that.
  step.done = nullptr;
  // The 21 passed with the commit is expected back as the ledger mark of the founder's record,
  // while the note itself must be gone.
  moves.Answer(step, TMoveOutcome::Committed, 21);
  EXPECT_TRUE(g->HeldMove().empty());
  EXPECT_EQ(Last(a, SM_BUILDGUILD_OK), 0);
  EXPECT_EQ(Count(a, SM_BUILDGUILD_OK), 1);
  ASSERT_NE(a->Bagt().GetItemsByStdName("号角堆"), nullptr);
  EXPECT_EQ(a->Bagt().GetItemsByStdName("号角堆")->GetnOverLap(), 2);
  // Still 500: the commit clears the note but does not take the price again.
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 500);
  EXPECT_TRUE(RecordMoves(a->m_sAttrJson).empty());
  EXPECT_EQ(RecordLedgerMark(a->m_sAttrJson), 21);
  g->SetNotice("later", false);  // straight on now
  EXPECT_EQ(store.saves.back().sNotice, "later");

  // No record to note it in: the rows go at once, behind the record.
  RegisterMoveKind(kMoveGuild, TMoveKind{});
  TPlayObject* b = Rich("Bob", 1500);
  // A single piece this time, so there is no rest to come back.
  Give(b, Item(kHornStackIdx, 7102, 1));
  const std::size_t before = store.saves.size();
  TGUild* other = Founded(b, "Bears");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->HeldMove().empty());
  EXPECT_EQ(moves.saved.back(), b->m_sUserID);
  EXPECT_GT(store.saves.size(), before);
  EXPECT_EQ(Last(b, SM_BUILDGUILD_OK), 0);
}

// A founding whose transaction is refused founds nothing: none of the
// guild's rows is written, the guild goes, and the founder gets the price
// and the horn back and is told. A founding through a script (no price)
// is a move of the founder's record too, its side empty.
TEST_F(GuildReqTest, ARefusedFoundingGivesThePriceBackAndWritesNothing) {
  g_DataConfig.Modify([](TGameConfig& c) { c.sWomaHorn = "号角堆"; });
  GuildMovesOn moves([this](const std::string& id) { return Online(id); });
  TPlayObject* a = Rich("Ann", 1500);
  Give(a, Item(kHornStackIdx, 7201, 3));
  const std::size_t rows = store.saves.size(), ops = store.ops.size();
  TGUild* g = Founded(a, "Wolves");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(moves.steps.size(), 1u);
  // Adds one more held row while the founding is undecided. It has to disappear with the guild, as
  // the unchanged save count below shows.
  g->SetNotice("meanwhile", false);
  // The step's callback is left in place here, unlike in the committed cases, because a refusal
  // has to undo the founding through it.
  moves.Answer(*moves.steps[0], TMoveOutcome::Refused);
  EXPECT_EQ(mgr->FindGuildFromName("Wolves"), nullptr);
  EXPECT_EQ(GuildOf(*a), nullptr);
  EXPECT_EQ(store.saves.size(), rows);
  EXPECT_EQ(store.ops.size(), ops);
  // Nothing was ever written for this guild, so removing it must not send a delete to the store
  // either.
  EXPECT_TRUE(store.deletes.empty());
  // The 500 left after paying plus the 1000 returned. The horn pile is likewise whole again at 3,
  // not 2 with a loose piece beside it.
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 1500);
  ASSERT_NE(a->Bagt().GetItemsByStdName("号角堆"), nullptr);
  EXPECT_EQ(a->Bagt().GetItemsByStdName("号角堆")->GetnOverLap(), 3);
  EXPECT_TRUE(RecordMoves(a->m_sAttrJson).empty());
  // A refused client founding is reported in the same message as a successful one, with -4 as the
  // code.
  EXPECT_EQ(Last(a, SM_BUILDGUILD_OK), -4);

  TPlayObject* b = Rich("Bob", 1500);
  // Founding through the manager, as a script does. No price is passed, yet a note is still made,
  // so that the guild's rows and the founder's record are bound to the same step.
  ASSERT_TRUE(mgr->AddGuild("Bears", b));
  ASSERT_EQ(moves.steps.size(), 2u);
  const std::vector<TRecordMove> notes = RecordMoves(b->m_sAttrJson);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].sKind, kMoveGuild);
  TMoveSide side;
  ASSERT_TRUE(MoveSideFrom(notes[0].sSide, side));
  EXPECT_TRUE(side.Empty());
  EXPECT_EQ(store.saves.size(), rows);  // its rows go with its step
  moves.steps[1]->done = nullptr;
  // Released without a count, so every held row goes to the store, in place of the callback
  // dropped above.
  mgr->FindGuildFromName("Bears")->HeldRows()->Release(&store);
  moves.Answer(*moves.steps[1], TMoveOutcome::Committed, 5);
  EXPECT_GT(store.saves.size(), rows);
  EXPECT_TRUE(RecordMoves(b->m_sAttrJson).empty());
  EXPECT_EQ(Count(b, SM_BUILDGUILD_OK), 0);  // a script's founding is not answered

  // The guild official's founding is answered by its commit, its own way.
  ASSERT_NE(NpcGuilds(), nullptr);
  // The refused pass comes first on purpose. It must free the name Lions again, or the second pass
  // could not found a guild under it.
  for (const TMoveOutcome o : {TMoveOutcome::Refused, TMoveOutcome::Committed}) {
    TPlayObject* c = Rich(o == TMoveOutcome::Refused ? "Cid" : "Dan", 1500);
    bool later = false;
    // The callback may fill the side with a price and returns true to let the founding go on; here
    // it leaves the side empty. The flag comes back true when the answer is still to follow with
    // the commit.
    ASSERT_TRUE(NpcGuilds()->AddGuild("Lions", c, [](TMoveSide&) { return true; }, &later));
    EXPECT_TRUE(later);
    ASSERT_FALSE(moves.steps.empty());
    TMoveStep& step = *moves.steps.back();
    // Rows are released by hand just for the commit. For a refusal they must stay held, so that
    // the step's own callback can drop them.
    if (o == TMoveOutcome::Committed) {
      step.done = nullptr;
      mgr->FindGuildFromName("Lions")->HeldRows()->Release(&store);
    }
    moves.Answer(step, o, 9);
    if (o == TMoveOutcome::Refused) {
      // The official's refusal goes out as SM_BUILDGUILD_FAIL, whereas the client's own request
      // above got the same -4 under SM_BUILDGUILD_OK.
      EXPECT_EQ(Last(c, SM_BUILDGUILD_FAIL), -4);
      EXPECT_EQ(Count(c, SM_BUILDGUILD_OK), 0);
    } else {
      EXPECT_EQ(Last(c, SM_BUILDGUILD_OK), 0);
      EXPECT_EQ(Count(c, SM_BUILDGUILD_FAIL), 0);
    }
  }
}

// No GuildMovesOn is set up here, so the founder has its answer as soon as the request returns.
TEST_F(GuildReqTest, FoundingTakesPriceAndHornAndSetsTheFounderUp) {
  g_DataConfig.Modify([](TGameConfig& c) { c.sWomaHorn = "沃玛号角"; });
  TPlayObject* a = Rich("Ann", 1500);
  Give(a, Item(kHornIdx, 7001));
  TGUild* g = Founded(a, "Wolves");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Last(a, SM_BUILDGUILD_OK), 0);
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 500);
  EXPECT_EQ(a->Bagt().GetItemsByStdName("沃玛号角"), nullptr);
  EXPECT_EQ(g->GetUserRank(a->m_sUserID), 1);
  EXPECT_EQ(a->m_sGuildName, "Wolves");
  EXPECT_EQ(a->m_sGuildID, g->sGuildID);
  EXPECT_EQ(Count(a, SM_GUILDLIST), 1);
  EXPECT_EQ(RanBy(a, "@BuildGuild"), 1);
  // Again: already in a guild, nothing taken.
  Give(a, Item(kHornIdx, 7002));
  // Brings the purse back to 1500 and, with the second horn, makes the player able to pay. The -1
  // can then come from the existing guild alone, and both purse and horn must stay untouched.
  a->ChangeMoney(kGoldIdx, '+', 1000, 0, "test", false);
  Send(a, CM_CREATEGUILD, "Bears");
  EXPECT_EQ(Last(a, SM_BUILDGUILD_OK), -1);
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 1500);
  EXPECT_NE(a->Bagt().GetItemsByStdName("沃玛号角"), nullptr);
  EXPECT_EQ(mgr->Count(), 1);
  // Price 0: no money asked, none taken.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nBuildGuildPrice = 0;
    c.sWomaHorn = "";
  });
  // Member gives no gold, so this founding succeeds only if a price of 0 skips the money check.
  // The player has to be added to touched by hand.
  TPlayObject* poor = Member("Poor");
  touched.push_back(poor);
  Send(poor, CM_CREATEGUILD, "Bears");
  EXPECT_EQ(Last(poor, SM_BUILDGUILD_OK), 0);
}

// ---- applications ----

TEST_F(GuildReqTest, ApplicationsSpacingCooldownAndAutoJoin) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  ASSERT_NE(g, nullptr);
  TPlayObject* b = Rich("Bob");
  Send(b, CM_JOINGUILD, g->sGuildID);
  EXPECT_EQ(Last(b, SM_QQJOINMEM), 0);  // join rules say no auto join: filed
  EXPECT_TRUE(g->IsJoinMem(b->m_sUserID));
  EXPECT_FALSE(g->IsMember(b->m_sUserID));
  // Half a second after the first application, inside the spacing, so the request is refused with
  // -1 before the guild is looked at.
  clock.Advance(500);
  Send(b, CM_JOINGUILD, g->sGuildID);
  EXPECT_EQ(Last(b, SM_QQJOINMEM), -1);
  clock.Advance(600);  // 1.1 s after the first: the refused one did not renew the time
  Send(b, CM_JOINGUILD, g->sGuildID);
  EXPECT_EQ(Last(b, SM_QQJOINMEM), -4);
  // Moves past the spacing again, since otherwise -1 would hide the -3 for an unknown guild id.
  clock.Advance(1100);
  Send(b, CM_JOINGUILD, "nope");
  EXPECT_EQ(Last(b, SM_QQJOINMEM), -3);

  // Left 100 s ago with a 600 s cool-down.
  g_DataConfig.Modify([](TGameConfig& c) { c.nQuitGuildCD = 600; });
  TPlayObject* c = Rich("Cid");
  // The slot holds the Unix time at which the player left. With 600 s required and 100 s gone by,
  // 500 s remain, the number the player is shown.
  c->m_SysVal[kGuildSysValLeftAt] = static_cast<std::uint32_t>(GetUnixTime() - 100);
  Send(c, CM_JOINGUILD, g->sGuildID);
  EXPECT_EQ(Last(c, SM_QQJOINMEM), -5);
  EXPECT_TRUE(GotLine(c, "需要500秒"));

  // Auto join admits at rank 4.
  g_DataConfig.Modify([](TGameConfig& cfg) { cfg.nQuitGuildCD = 0; });
  g->m_GuildJoinConfig->bAutoJoin = 1;
  TPlayObject* d = Rich("Dan");
  Send(d, CM_JOINGUILD, g->sGuildID);
  EXPECT_EQ(Last(d, SM_QQJOINMEM), 0);
  EXPECT_EQ(GuildOf(*d), g);
  EXPECT_EQ(g->GetUserRank(d->m_sUserID), 4);
  // Members already in the guild are told of the newcomer; here it is the leader who receives the
  // line.
  EXPECT_TRUE(GotLine(a, "『Dan』加入了行会"));
}

// Accepts two applicants in one request, one of whom has joined elsewhere in the meantime.
TEST_F(GuildReqTest, AcceptingApplicants) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  TPlayObject* other = Rich("Oli");
  TGUild* g2 = Founded(other, "Bears");
  ASSERT_TRUE(g && g2);
  TPlayObject* b = Rich("Bob");
  TPlayObject* c = Rich("Cid");
  Send(b, CM_JOINGUILD, g->sGuildID);
  Send(c, CM_JOINGUILD, g->sGuildID);
  // Cid joins the other guild meanwhile.
  g2->m_GuildJoinConfig->bAutoJoin = 1;
  // Cid has just applied to Wolves, so the second application has to wait out the spacing between
  // requests.
  clock.Advance(2000);
  Send(c, CM_JOINGUILD, g2->sGuildID);
  ASSERT_EQ(GuildOf(*c), g2);

  // An empty array is a valid list with nobody in it, and it gets no answer, just like the object
  // sent at the end of this test.
  Send(a, CM_GUILDACCEPTJOIN, "[]", 1);
  EXPECT_EQ(Count(a, SM_GUILDACCEPTJOIN), 0);
  Send(a, CM_GUILDACCEPTJOIN, R"([{"sUserId":"U_Bob"},{"sUserId":"U_Cid"}])", 1);
  auto adds = To(a, SM_GUILDADDMEMBER_OK);
  // One answer per applicant, in the order of the request: Bob is admitted with 0, while Cid gets
  // -2 for already having a guild.
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_EQ(adds[0].head.Param, 0);
  EXPECT_EQ(adds[1].head.Param, -2);
  EXPECT_FALSE(g->IsJoinMem(c->m_sUserID));  // removed whatever the result
  EXPECT_EQ(Last(a, SM_GUILDACCEPTJOIN), 0);  // the officer's own result
  EXPECT_EQ(Last(a, SM_GUILDACCEPTJOIN, true), 1);
  EXPECT_EQ(GuildOf(*b), g);
  EXPECT_EQ(b->m_sGuildName, "Wolves");
  // Not an array: no answer at all.
  Send(a, CM_GUILDACCEPTJOIN, "{}", 1);
  EXPECT_EQ(Count(a, SM_GUILDACCEPTJOIN), 1);
}

// ---- invitations ----

TEST_F(GuildReqTest, InvitationsAcceptedOnceInTimeAndFromTheInvitingGuildOnly) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  TPlayObject* o = Rich("Oli");
  TGUild* g2 = Founded(o, "Bears");
  ASSERT_TRUE(g && g2);
  TPlayObject* b = Rich("Bob");
  Send(a, CM_INVITJOIN, b->m_sUserID);
  EXPECT_EQ(Last(a, SM_INIVITGUILD), 0);
  auto inv = To(b, SM_INIVITEDGUILD);
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(inv[0].body)["GuildName"], "Wolves");
  // Forged: the other guild never invited.
  Send(b, CM_GREEINVITJOIN, g2->sGuildID);
  EXPECT_EQ(Last(b, SM_GREEINIVGUILD), -3);
  EXPECT_EQ(GuildOf(*b), nullptr);
  Send(b, CM_GREEINVITJOIN, g->sGuildID);
  EXPECT_EQ(Last(b, SM_GREEINIVGUILD), 0);
  EXPECT_EQ(GuildOf(*b), g);
  // Twice: now in a guild.
  Send(b, CM_GREEINVITJOIN, g->sGuildID);
  EXPECT_EQ(Last(b, SM_GREEINIVGUILD), -2);
  // Left, then the old invitation is spent.
  Send(b, CM_GUILD_QUIT);
  // Bob must be without a guild here, or -2 would hide the check on the spent invitation.
  ASSERT_EQ(GuildOf(*b), nullptr);
  Send(b, CM_GREEINVITJOIN, g->sGuildID);
  EXPECT_EQ(Last(b, SM_GREEINIVGUILD), -3);
  // Late: more than 60 s after the invitation.
  TPlayObject* c = Rich("Cid");
  Send(a, CM_INVITJOIN, c->m_sUserID);
  // The constant is in seconds and the clock counts milliseconds, so this lands one second past
  // the limit.
  clock.Advance((kGuildInviteSeconds + 1) * 1000);
  Send(c, CM_GREEINVITJOIN, g->sGuildID);
  EXPECT_EQ(Last(c, SM_GREEINIVGUILD), -3);
  EXPECT_EQ(GuildOf(*c), nullptr);
  // An admission the guild refuses (an application there already): -6, no guild.
  TPlayObject* d = Rich("Dan");
  // Dan's application is filed first, so the invitation itself is valid and the refusal comes from
  // the guild's own admission.
  Send(d, CM_JOINGUILD, g->sGuildID);
  Send(a, CM_INVITJOIN, d->m_sUserID);
  Send(d, CM_GREEINVITJOIN, g->sGuildID);
  EXPECT_EQ(Last(d, SM_GREEINIVGUILD), -6);
  EXPECT_EQ(GuildOf(*d), nullptr);
  // Refusals tell the inviter.
  Send(d, CM_REFUSEGUILD, a->m_sUserID, 1);
  EXPECT_TRUE(GotLine(a, "对方自动拒绝加入行会"));
}

// ---- leaving ----

TEST_F(GuildReqTest, LeavingExpellingAndDissolving) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  ASSERT_NE(g, nullptr);
  TPlayObject* b = MemberOf(g, "Bob", 2);
  // Bob gets all four authority bits, so the refusals that follow come from the person named and
  // not from a missing right: -4 for the leader, -3 for himself, -5 for someone unknown.
  g->SetMemAuth(b->m_sUserID, 15);
  TPlayObject* c = MemberOf(g, "Cid");
  // A leader cannot simply quit and is refused with -3, even though other members are there.
  Send(a, CM_GUILD_QUIT);
  EXPECT_EQ(Last(a, SM_GUILD_QUIT), -3);
  Send(b, CM_GUILDDELMEMBER, a->m_sUserID);
  EXPECT_EQ(Last(b, SM_GUILDDELMEMBER_OK), -4);
  Send(b, CM_GUILDDELMEMBER, b->m_sUserID);
  EXPECT_EQ(Last(b, SM_GUILDDELMEMBER_OK), -3);
  Send(b, CM_GUILDDELMEMBER, "U_nobody");
  EXPECT_EQ(Last(b, SM_GUILDDELMEMBER_OK), -5);
  Send(b, CM_GUILDDELMEMBER, c->m_sUserID);
  EXPECT_EQ(Last(b, SM_GUILDDELMEMBER_OK), 0);
  EXPECT_FALSE(g->IsMember(c->m_sUserID));
  EXPECT_EQ(c->m_MyGuild, nullptr);
  Send(b, CM_GUILD_QUIT);
  EXPECT_EQ(Last(b, SM_GUILD_QUIT), 0);
  // This is the time the cool-down for new applications counts from, so leaving has to store it.
  EXPECT_EQ(b->m_SysVal[kGuildSysValLeftAt], static_cast<std::uint32_t>(GetUnixTime()));
  EXPECT_TRUE(b->m_sGuildName.empty());
  // Only the leader dissolves.
  TPlayObject* d = MemberOf(g, "Dan");
  Send(d, CM_GUILDCLOSE);
  EXPECT_EQ(Last(d, SM_GUILDCLOSERET), -1);
  Send(a, CM_GUILDCLOSE);
  EXPECT_EQ(Last(a, SM_GUILDCLOSERET), 0);
  EXPECT_EQ(mgr->Count(), 0);
}

// Takes the place of the link to the cross server. It keeps each message it is asked to send, and
// a test flips connected to play a link that is down.
class GuildCloseLinkDouble final : public IGuildCloseLink {
 public:
  bool Connected() override { return connected; }
  void SendGuildClose(const std::string& s) override { sent.push_back(s); }
  bool connected = true;
  std::vector<std::string> sent;
};

TEST_F(GuildReqTest, DissolvingTellsTheCrossServerWhenConnected) {
  GuildCloseLinkDouble link;
  // The link is a local object registered by raw pointer, so the registration has to be cleared
  // again before the test returns.
  SetGuildCloseLink(&link);
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  // Copied out beforehand, because the guild can no longer be asked for its id once it is
  // dissolved.
  const std::string id = g->sGuildID;
  // With the link down, the dissolution of Bears must not attempt to send anything. The message
  // expected later therefore belongs to Wolves alone.
  link.connected = false;
  TPlayObject* b = Rich("Bob");
  Founded(b, "Bears");
  Send(b, CM_GUILDCLOSE);
  EXPECT_TRUE(link.sent.empty());
  link.connected = true;
  Send(a, CM_GUILDCLOSE);
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(link.sent[0])["guildid"], id);
  SetGuildCloseLink(nullptr);
}

// ---- authority ----

TEST_F(GuildReqTest, EveryGuardedRequestNeedsItsBit) {
  struct Case {
    const char* what;
    int bit;
    std::int32_t ident;
    std::int64_t recog;
    std::int32_t answer;
    bool inParam;
    std::int64_t refused;
  } cases[] = {
      {"accept one", kGuildAuthInternal, CM_GUILDADDMEMBER, 1, SM_GUILDADDMEMBER_OK, true, -5},
      {"accept all", kGuildAuthInternal, CM_GUILDADDMEMBER, 2, SM_GUILDADDMEMBER_OK, true, -3},
      {"reject", kGuildAuthInternal, CM_GUILDREJECTJOIN, 0, SM_GUILDREJECTJOIN, false, -4},
      {"join rules", kGuildAuthInternal, CM_GUILDJOINCONFIG, 1, SM_GUILDJOINCONFIG, false, 0},
      {"expel", kGuildAuthRank, CM_GUILDDELMEMBER, 0, SM_GUILDDELMEMBER_OK, false, -4},
      {"new rank", kGuildAuthRank, CM_GUILDRANKNEW, 0, SM_GUILDRANKNEW, false, -1},
      {"delete rank", kGuildAuthRank, CM_GUILDRANKDEL, 0, SM_GUILDRANKDEL, false, -1},
      {"invite", kGuildAuthDiplomacy, CM_INVITJOIN, 0, SM_INIVITGUILD, false, -5},
      {"war", kGuildAuthDiplomacy, CM_GUILDBATTLE, 0, SM_GUILDWAR_MSG, false, -5},
      {"ally", kGuildAuthDiplomacy, CM_GUILDALLIANCEAPPLY, 0, SM_GUILDALLY_MSG, false, -5},
      {"cancel ally", kGuildAuthDiplomacy, CM_CANCELGUILDALLY, 0, SM_CANCELGUILDALLY, false, -4},
      {"cancel-war list", kGuildAuthDiplomacy, CM_GUILDCANCELWARLIST, 0, SM_GUILDCANCELWAR_LIST, false, -2},
  };
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  TPlayObject* o = Rich("Oli");
  TGUild* g2 = Founded(o, "Bears");
  ASSERT_TRUE(g && g2);
  // Rank 3, because a member of rank 4 cannot hold an authority mask.
  TPlayObject* m = MemberOf(g, "Mo", 3);
  TPlayObject* victim = MemberOf(g, "Vic");
  TPlayObject* outsider = Rich("Out");
  int apps = 0;
  // No bit at all, then each of the four bits alone. Every request is thus tried with its own bit
  // and with each of the wrong ones.
  for (int mask : {0, 1, 2, 4, 8}) {
    g->SetMemAuth(m->m_sUserID, mask);
    for (const Case& c : cases) {
      std::string body;
      // Each body names a target that exists and fits the request, so that a refusal points to the
      // missing bit and not to bad input.
      if (c.ident == CM_GUILDBATTLE || c.ident == CM_GUILDALLIANCEAPPLY || c.ident == CM_CANCELGUILDALLY)
        body = g2->sGuildID;
      else if (c.ident == CM_GUILDDELMEMBER)
        body = victim->m_sUserID;
      else if (c.ident == CM_INVITJOIN)
        body = outsider->m_sUserID;
      else if (c.ident == CM_GUILDRANKNEW || c.ident == CM_GUILDRANKDEL)
        body = R"({"nRank":9,"sRank":"Nine"})";
      else if (c.ident == CM_GUILDADDMEMBER || c.ident == CM_GUILDREJECTJOIN) {
        // A fresh applicant for each request, since one who was accepted or rejected under an
        // earlier mask is no longer on the list. Three such cases under five masks make 15 names.
        TPlayObject* app = Rich("App" + std::to_string(++apps));
        g->AddJoinMem(*app);
        body = app->m_sUserID;
      } else if (c.ident == CM_GUILDJOINCONFIG)
        body = R"({"sJoinNotice":"hi","bAutoJoin":0,"Dtl":[]})";
      else
        body = "U_nobody";
      // Counted before sending, so that an old answer cannot pass for the new one when a request
      // stays silent.
      const int before = Count(m, c.answer);
      Send(m, c.ident, body, c.recog);
      auto sent = To(m, c.answer);
      ASSERT_EQ(static_cast<int>(sent.size()), before + 1) << c.what << " mask " << mask;
      const std::int64_t code = c.inParam ? sent.back().head.Param : sent.back().head.Recog;
      // The shift binds tighter than the and: mask 4 with bit 2 gives 4 >> 2 = 1 and so true,
      // while mask 4 with bit 1 gives 2 & 1 = 0.
      const bool has = (mask >> c.bit & 1) != 0;
      // The answer code is the same with and without the right, so it proves nothing here. The
      // comparison of the rules after the loop covers the refusal.
      if (c.ident == CM_GUILDJOINCONFIG) {
        EXPECT_EQ(sent.back().head.Param, 1) << c.what;
        continue;  // the configuration exists either way: Recog 0
      }
      // With the bit the request may still end in some other code, so this checks only that the
      // refusal for missing authority is gone.
      if (has)
        EXPECT_NE(code, c.refused) << c.what << " mask " << mask;
      else
        EXPECT_EQ(code, c.refused) << c.what << " mask " << mask;
    }
    // Undo what the allowed requests changed.
    if (!g->IsMember(victim->m_sUserID)) {
      // The expelled member is replaced under a new name, so the next mask again has someone in
      // the guild to expel.
      victim = MemberOf(g, "Vic" + std::to_string(mask));
    }
    // A war left standing would make the next declaration and alliance requests fail for their own
    // reasons. Each guild keeps its own entry, so both are removed.
    if (g->IsWarGuild(g2)) {
      g->DelWarGuild(g2, g->sGuildID);
      g2->DelWarGuild(g, g->sGuildID);
    }
    g->AllianceGuildCancel(g2->sGuildID);
    g2->AllianceGuildCancel(g->sGuildID);
    // Lifts the waiting time between alliance applications, which would otherwise answer the next
    // mask's request.
    g->m_lastAllianceTime = 0;
  }
  // Without any bit the join rules stay as they were.
  g->SetMemAuth(m->m_sUserID, 0);
  const std::string rules = g->JoinConfigToClient();
  Send(m, CM_GUILDJOINCONFIG, R"({"sJoinNotice":"changed","bAutoJoin":1,"Dtl":[]})", 1);
  EXPECT_EQ(g->JoinConfigToClient(), rules);
}

// ---- relations ----

TEST_F(GuildReqTest, WarDeclarationsCodesPriceAndBothSides) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  TPlayObject* o = Rich("Oli");
  TGUild* g2 = Founded(o, "Bears");
  TPlayObject* x = Rich("Xia");
  TGUild* g3 = Founded(x, "Foxes");
  ASSERT_TRUE(g && g2 && g3);
  // Exactly one war is affordable: 800 less 500 leaves 300, which is too little for the second
  // declaration further down.
  a->ChangeMoney(kGoldIdx, '=', 800, 0, "test", false);
  Send(a, CM_GUILDBATTLE, g->sGuildID);
  EXPECT_EQ(Last(a, SM_GUILDWAR_MSG), -6);
  Send(a, CM_GUILDBATTLE, "nope");
  EXPECT_EQ(Last(a, SM_GUILDWAR_MSG), -2);
  // Sets up the alliance directly on the guild, so that the refusal of a war on an ally can be
  // tested without going through the two requests.
  ASSERT_TRUE(g->AllianceGuild(g3->sGuildID, false));
  ASSERT_TRUE(g->AllianceGuildConfirm(g3->sGuildID, 2));
  Send(a, CM_GUILDBATTLE, g3->sGuildID);
  EXPECT_EQ(Last(a, SM_GUILDWAR_MSG), -8);
  Send(a, CM_GUILDBATTLE, g2->sGuildID);
  EXPECT_EQ(Last(a, SM_GUILDWAR_MSG), 0);
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 300);
  EXPECT_TRUE(g->IsWarGuild(g2));
  EXPECT_TRUE(g2->IsWarGuild(g));
  // The attacked guild's leader is told of the changed relation without having asked.
  EXPECT_GE(Count(o, SM_GUILDRELATION), 1);
  Send(a, CM_GUILDBATTLE, g2->sGuildID);
  // Declaring the same war again is refused and must not cost another 500.
  EXPECT_EQ(Last(a, SM_GUILDWAR_MSG), -3);
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 300);
  // Not enough money: nothing taken.
  g->AllianceGuildCancel(g3->sGuildID);
  Send(a, CM_GUILDBATTLE, g3->sGuildID);
  EXPECT_EQ(Last(a, SM_GUILDWAR_MSG), -4);
  EXPECT_EQ(a->QueryMoney(kGoldIdx), 300);
  EXPECT_FALSE(g->IsWarGuild(g3));
  // CM_GUILDALLY does nothing.
  const auto before = To(a).size();
  Send(a, CM_GUILDALLY);
  EXPECT_EQ(To(a).size(), before);
}

// Calls the official's entry point directly. A plain member is refused with a line of text, and an
// unknown guild just gives false.
TEST_F(GuildReqTest, OfficialsWarLastsThreeHoursAndAnswersWhetherDeclared) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  TPlayObject* o = Rich("Oli");
  TGUild* g2 = Founded(o, "Bears");
  TPlayObject* m = MemberOf(g, "Mo");
  EXPECT_FALSE(ReQuestGuildWar(*m, g2->sGuildID));
  EXPECT_TRUE(GotLine(m, "只有行会掌门人才能申请"));
  EXPECT_FALSE(ReQuestGuildWar(*a, "nope"));
  EXPECT_TRUE(ReQuestGuildWar(*a, g2->sGuildID));
  // The end is stored as a Unix time in seconds. It follows the official's own constant and not
  // the war time set in the configuration.
  EXPECT_EQ(g->GetGuildBattleTime(g2->sGuildID),
            static_cast<std::uint32_t>(GetUnixTime() + kGuildOfficialWarSeconds));
}

TEST_F(GuildReqTest, CancelWarRequestsAndAlliances) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  TPlayObject* o = Rich("Oli");
  TGUild* g2 = Founded(o, "Bears");
  ASSERT_TRUE(g && g2);
  Send(o, CM_CANCELGUILWARREQUEST, g->sGuildID);
  EXPECT_EQ(Last(o, SM_CANCELGUILWARREQUEST), -8);  // not at war
  Send(a, CM_GUILDBATTLE, g2->sGuildID);
  ASSERT_TRUE(g->IsWarGuild(g2));
  // The attacked guild asks the declaring one to end it.
  Send(o, CM_CANCELGUILWARREQUEST, g->sGuildID);
  EXPECT_EQ(Last(o, SM_CANCELGUILWARREQUEST), 0);
  EXPECT_GE(Count(a, SM_GUILDCANCELWAR_LIST), 1);
  // Requests to end a war are spaced. 100 s after the accepted one the answer is -9, and 181 s
  // after it is 0. The refused attempt in between does not restart the wait, as the last one comes
  // just 81 s later.
  clock.Advance(100 * 1000);
  Send(o, CM_CANCELGUILWARREQUEST, g->sGuildID);
  EXPECT_EQ(Last(o, SM_CANCELGUILWARREQUEST), -9);
  clock.Advance(81 * 1000);
  Send(o, CM_CANCELGUILWARREQUEST, g->sGuildID);
  EXPECT_EQ(Last(o, SM_CANCELGUILWARREQUEST), 0);
  // The attacked side cannot end the war itself.
  Send(o, CM_CANCELGUILWAR, g->sGuildID, 1);
  EXPECT_EQ(Last(o, SM_CANCELGUILDWAR), -4);
  // The declaring guild agrees: the war ends on both sides.
  Send(a, CM_CANCELGUILWAR, g2->sGuildID, 1);
  EXPECT_EQ(Last(a, SM_CANCELGUILDWAR), 0);
  // Agreeing also clears the pending request, so that it cannot be answered again once the war is
  // over.
  EXPECT_TRUE(g->GuildCancelWarList.empty());
  EXPECT_FALSE(g->IsWarGuild(g2));
  EXPECT_FALSE(g2->IsWarGuild(g));

  // Alliance: a pending application answers -10 to a second one.
  Send(a, CM_GUILDALLIANCEAPPLY, g2->sGuildID);
  EXPECT_EQ(Last(a, SM_GUILDALLY_MSG), 0);
  // Without this the waiting time between applications could answer first and hide the -10 for one
  // still pending.
  g->m_lastAllianceTime = 0;
  Send(a, CM_GUILDALLIANCEAPPLY, g2->sGuildID);
  EXPECT_EQ(Last(a, SM_GUILDALLY_MSG), -10);
  // The applicant cannot confirm its own application.
  Send(a, CM_GUILDALLIANCEOPT, g2->sGuildID, 1);
  EXPECT_EQ(Last(a, SM_GUILDALLYOPT), -2);
  EXPECT_FALSE(g->IsAllyGuild(g2));
  // A member of the asked guild without the diplomacy bit: 0 and still pending.
  TPlayObject* m = MemberOf(g2, "Mo", 3);
  Send(m, CM_GUILDALLIANCEOPT, g->sGuildID, 1);
  EXPECT_EQ(Last(m, SM_GUILDALLYOPT), 0);
  // Status 1 is an application waiting for its answer. The code 0 above therefore does not mean
  // that the alliance was made.
  EXPECT_EQ(g2->GetAllianceStatus(g->sGuildID), 1);
  Send(o, CM_GUILDALLIANCEOPT, g->sGuildID, 1);
  EXPECT_EQ(Last(o, SM_GUILDALLYOPT), 0);
  EXPECT_TRUE(g->IsAllyGuild(g2));
  EXPECT_TRUE(g2->IsAllyGuild(g));
  Send(a, CM_CANCELGUILDALLY, g2->sGuildID);
  EXPECT_EQ(Last(a, SM_CANCELGUILDALLY), 0);
  // Cancelled by one guild, yet gone from the other guild's side as well.
  EXPECT_FALSE(g2->IsAllyGuild(g));
}

// An earlier application in the opposite direction must not decide who may confirm the new one.
TEST_F(GuildReqTest, ARenewedAllianceRequestIsConfirmedByTheGuildAskedNow) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  TPlayObject* o = Rich("Oli");
  TGUild* g2 = Founded(o, "Bears");
  Send(a, CM_GUILDALLIANCEAPPLY, g2->sGuildID);
  // The request's number carries the decision: 1 agrees, 2 refuses. The refusal leaves status 3,
  // which does not block a new application.
  Send(o, CM_GUILDALLIANCEOPT, g->sGuildID, 2);  // refused
  EXPECT_EQ(Last(o, SM_GUILDALLYOPT), 0);
  EXPECT_EQ(g->GetAllianceStatus(g2->sGuildID), 3);
  // Now the other way round.
  Send(o, CM_GUILDALLIANCEAPPLY, g->sGuildID);
  EXPECT_EQ(Last(o, SM_GUILDALLY_MSG), 0);
  // Oli was the one asked the first time and is the applicant now. Were the old direction kept,
  // this confirmation would be accepted instead of answered with -2.
  Send(o, CM_GUILDALLIANCEOPT, g->sGuildID, 1);
  EXPECT_EQ(Last(o, SM_GUILDALLYOPT), -2);
  EXPECT_FALSE(g->IsAllyGuild(g2));
  Send(a, CM_GUILDALLIANCEOPT, g2->sGuildID, 1);
  EXPECT_EQ(Last(a, SM_GUILDALLYOPT), 0);
  EXPECT_TRUE(g->IsAllyGuild(g2));
  EXPECT_TRUE(g2->IsAllyGuild(g));
}

// ---- ranks ----

TEST_F(GuildReqTest, RanksMasksAndTheHandOver) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  TPlayObject* b = MemberOf(g, "Bob");
  TPlayObject* c = MemberOf(g, "Cid");
  // Sends the rank request as p. The member it names is Bob when Ann sends it and Cid otherwise.
  auto rank = [&](TPlayObject* p, int r, int flag = 0) {
    Send(p == a ? a : p, CM_GUILDRANK,
         R"({"Rank":)" + std::to_string(r) + R"(,"UserID":")" + (p == a ? b : c)->m_sUserID + R"(","Flag":)" +
             std::to_string(flag) + "}");
  };
  rank(a, 2);
  EXPECT_EQ(g->GetUserRank(b->m_sUserID), 2);
  // Rank 2 brings all four bits by itself, and the step down to rank 3 below takes them away
  // again.
  EXPECT_EQ(g->GetMemAuth(b->m_sUserID), 15);
  EXPECT_EQ(Last(a, SM_CHANGEGUILDRANK), 0);
  Send(a, CM_GUILDRANK, R"({"Rank":3,"UserID":"U_Bob","Flag":0})");
  EXPECT_EQ(g->GetMemAuth(b->m_sUserID), 0);
  Send(a, CM_GUILDRANK, R"({"Rank":2,"UserID":"U_Bob","Flag":0})");
  // A deputy asking for a hand-over: nothing at all.
  const int answers = Count(b, SM_CHANGEGUILDRANK);
  Send(b, CM_GUILDRANK, R"({"Rank":1,"UserID":"U_Cid","Flag":1})");
  EXPECT_EQ(Count(b, SM_CHANGEGUILDRANK), answers);
  EXPECT_EQ(g->GetUserRank(a->m_sUserID), 1);
  // Masks: rank 4 cannot hold one; 16 is refused.
  Send(a, CM_GUILDSETAUTH, R"({"UserID":"U_Cid","nAuth":3})");
  EXPECT_TRUE(GotLine(a, "此封号不能赋予权限，请新建封号!"));
  Send(a, CM_GUILDSETAUTH, R"({"UserID":"U_Bob","nAuth":16})");
  EXPECT_EQ(Last(a, SM_GUILDSETAUTH), -1);
  // The hand-over.
  const int queuedA = a->Msg().Count(), queuedB = b->Msg().Count();
  Send(a, CM_GUILDRANK, R"({"Rank":1,"UserID":"U_Bob","Flag":1})");
  EXPECT_EQ(Last(a, SM_CHANGEGUILDRANK), 0);
  // The former leader falls to rank 3 with no authority, not to deputy, while the new one gets the
  // full mask.
  EXPECT_EQ(g->GetUserRank(a->m_sUserID), 3);
  EXPECT_EQ(g->GetMemAuth(a->m_sUserID), 0);
  EXPECT_EQ(g->GetUserRank(b->m_sUserID), 1);
  EXPECT_EQ(g->GetMemAuth(b->m_sUserID), 15);
  // Both are told (RM_THR_SETRANK and RM_GUILDRANK_CHANGE queued to each).
  EXPECT_EQ(a->Msg().Count(), queuedA + 2);
  EXPECT_EQ(b->Msg().Count(), queuedB + 2);
  // The queued message is built by hand and handled directly, which shows how its parts reach the
  // client: nParam1 becomes Recog, nParam2 becomes Param and sMsg the body.
  TProcessMessage m;
  m.wIdent = RM_GUILDRANK_CHANGE;
  m.nParam1 = 3;
  m.nParam2 = 1;
  m.sMsg = "Bob";
  a->Operate(m);
  auto told = To(a, SM_GUILDRANK_CHANGE);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].head.Recog, 3);
  EXPECT_EQ(told[0].head.Param, 1);
  EXPECT_EQ(told[0].body, "Bob");
}

TEST_F(GuildReqTest, NoticeSettingsAndRankList) {
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  Send(a, CM_GUILDUPDATENOTICE, "hello all");
  EXPECT_EQ(g->sNotice, "hello all");
  EXPECT_EQ(RanBy(a, "@UpdateGuildNotice"), 1);
  // A script that refuses @UpdateGuildNotice keeps the old notice in place.
  vetoes.insert("@UpdateGuildNotice");
  Send(a, CM_GUILDUPDATENOTICE, "vetoed");
  EXPECT_EQ(g->sNotice, "hello all");
  // The veto must be lifted before the switch is tested, or the notice would stay unchanged for
  // the wrong reason.
  vetoes.clear();
  g_DataConfig.Modify([](TGameConfig& c) { c.boCanModifyGuildNotice = false; });
  Send(a, CM_GUILDUPDATENOTICE, "off");
  EXPECT_TRUE(GotLine(a, "管理员设置禁止修改行会公告!"));
  EXPECT_EQ(g->sNotice, "hello all");
  Send(a, CM_SETGUILDINFO, R"({"AutoJoin":1,"JoinLevel":30})");
  EXPECT_EQ(g->btAuotJooin, 1);
  EXPECT_EQ(g->nJoinLevel, 30);
  Send(a, CM_GUILDRANKLIST);
  EXPECT_EQ(Last(a, SM_GUILDRANKLIST), 0);
  TPlayObject* out = Rich("Out");
  Send(out, CM_GUILDRANKLIST);
  EXPECT_EQ(Last(out, SM_GUILDRANKLIST), -1);
  // The same request with 2 instead of 1 asks for the rules, so the empty body changes nothing;
  // the 2 comes back in Param.
  Send(a, CM_GUILDJOINCONFIG, "", 2);
  EXPECT_EQ(Last(a, SM_GUILDJOINCONFIG), 0);
  EXPECT_EQ(Last(a, SM_GUILDJOINCONFIG, true), 2);
}

// ---- gold, practice, revolt ----

TEST_F(GuildReqTest, DonationsCapBonusAndRefusals) {
  TPlayObject* a = Rich("Ann", 100000);
  Founded(a, "Wolves");
  // 1000 short of the daily limit of 10000. A gift of 1001 would pass it by one and is refused
  // whole, while 1000 reaches it exactly and is accepted.
  a->m_SysVal[kGuildSysValDonated] = 9000;
  Send(a, CM_GUILDADDGOLD, "", 1001);
  EXPECT_EQ(Last(a, SM_GUILDGOLD), -1);
  Send(a, CM_GUILDADDGOLD, "", 1000);
  EXPECT_EQ(Last(a, SM_GUILDGOLD), 0);
  EXPECT_EQ(a->m_SysVal[kGuildSysValDonated], 10000u);
  // Clears the day's total, which has just reached the limit, so that further gifts are possible.
  a->m_SysVal[kGuildSysValDonated] = 0;
  const std::int64_t gold = a->QueryMoney(kGoldIdx);
  Send(a, CM_GUILDADDGOLD, "", 250);
  EXPECT_EQ(a->QueryMoney(kGoldIdx), gold - 250);
  EXPECT_EQ(a->QueryMoney(kBonusIdx), 12);  // 10 of the 1000 before, 2 of the 250
  Send(a, CM_GUILDADDGOLD, "", 0);
  EXPECT_EQ(Last(a, SM_GUILDGOLD), -2);
  Send(a, CM_GUILDADDGOLD, "", -5);
  EXPECT_EQ(Last(a, SM_GUILDGOLD), -2);
  // With no gold amount set per bonus there is nothing to divide by. The gift is still accepted,
  // and the bonus stays at 12.
  g_DataConfig.Modify([](TGameConfig& c) { c.nRyGold = 0; });
  Send(a, CM_GUILDADDGOLD, "", 300);
  EXPECT_EQ(Last(a, SM_GUILDGOLD), 0);
  EXPECT_EQ(a->QueryMoney(kBonusIdx), 12);
}

TEST_F(GuildReqTest, PracticeLevelsCostContributionAndRaiseTheAttribute) {
  // One attribute with two levels: level 1 gives 5 for 10 contribution, level 2 gives 9 for 20.
  // The values are totals for a level, not steps to be added up.
  TGuildPracticeInfo pr;
  pr.nAttId = 1;
  pr.arrProperty = {5, 9};
  pr.arrConsume = {10, 20};
  mgr->SetPracticeTable({pr});
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  ASSERT_NE(g, nullptr);
  // Raised above the 1 of the level row, since a player cannot practise beyond the guild's own
  // practice level.
  g->m_PracticeLevel = 2;
  // The abilities are worked out first, so that the starting value does not miss something a later
  // recalculation would add.
  a->RecalcAbilitys();
  const std::int64_t dcBefore = a->Abil().GetAbilValue(1);
  GuildSetContri(*a, 25);
  Send(a, CM_GUILDPRACTICELEVELUP, "", 99);
  EXPECT_EQ(Last(a, SM_GUILDPRACTICELEVELUP), -1);
  Send(a, CM_GUILDPRACTICELEVELUP, "", 1);
  EXPECT_EQ(Last(a, SM_GUILDPLAYERPRACTICE), 0);
  // 25 less the 10 for level 1. The remaining 15 are too few for level 2, which the next attempt
  // relies on.
  EXPECT_EQ(GuildContri(*a), 15u);
  nlohmann::json rec = nlohmann::json::parse(a->GetSaveVar("sPractice"));
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0]["nLevel"], 1);
  EXPECT_EQ(rec[0]["nValue"], 5);
  EXPECT_EQ(a->Abil().GetAbilValue(1), dcBefore + 5);
  // Level 2 costs 20: not enough.
  Send(a, CM_GUILDPRACTICELEVELUP, "", 1);
  EXPECT_TRUE(GotLine(a, "行会贡献度不够"));
  GuildSetContri(*a, 20);
  Send(a, CM_GUILDPRACTICELEVELUP, "", 1);
  rec = nlohmann::json::parse(a->GetSaveVar("sPractice"));
  // Still one entry: reaching level 2 rewrites the attribute's record instead of adding a second.
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0]["nLevel"], 2);
  EXPECT_EQ(GuildContri(*a), 0u);
  // Plus 9 over the start and not 5 + 9 = 14, so the old level's value is replaced.
  EXPECT_EQ(a->Abil().GetAbilValue(1), dcBefore + 9);
  // Above the guild's practice level (and past the table): nothing spent.
  GuildSetContri(*a, 100);
  Send(a, CM_GUILDPRACTICELEVELUP, "", 1);
  EXPECT_TRUE(GotLine(a, "等级不正确"));
  EXPECT_EQ(GuildContri(*a), 100u);
}

TEST_F(GuildReqTest, RevoltCodesAndTheScriptsContribution) {
  // The leader must have been away for more than 3 days before a revolt is possible.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nGuildMasterOffTime = 3;
    c.nGuildRevoltTime = 2;
  });
  TPlayObject* a = Rich("Ann");
  TGUild* g = Founded(a, "Wolves");
  TPlayObject* b = MemberOf(g, "Bob");
  Send(b, CM_GUILDREVOLT);
  EXPECT_EQ(Last(b, SM_GUILDREVOLT), -1);  // the leader is not away
  EXPECT_EQ(Count(b, SM_GUILDINFO), 1);
  // Four days back, beyond the limit of 3, so the same request now succeeds.
  g->m_nMasterOffTime = static_cast<std::int32_t>(GetUnixTime() - 4 * 86400);
  Send(b, CM_GUILDREVOLT);
  EXPECT_EQ(Last(b, SM_GUILDREVOLT), 0);
  Send(b, CM_GUILDREVOLT);
  EXPECT_EQ(Last(b, SM_GUILDREVOLT), -3);
  GuildSetContri(*b, 10);
  // 10 less 30 stops at 0. The amount is unsigned, so a plain subtraction would wrap to a huge
  // number.
  SetGuildContri(*b, '-', 30);
  EXPECT_EQ(GuildContri(*b), 0u);
  SetGuildContri(*b, '+', 7);
  // An unknown operator is ignored, which leaves the 7 in place.
  SetGuildContri(*b, '?', 100);
  EXPECT_EQ(GuildContri(*b), 7u);
  SetGuildContri(*b, '=', 3);
  EXPECT_EQ(GuildContri(*b), 3u);
}

// ---- custom event reports ----

TEST_F(GuildReqTest, EventReportsFollowTheSwitchAndCarryTheRole) {
  TPlayObject* a = Rich("Ann");
  a->m_btJob = 1;
  // For job 1 the report takes its role_att from this value, as the 77 in the expected text shows.
  a->Abil().m_WAbil.MC2 = 77;
  // Neither 3 nor 0 contains the bit worth 4, so no event may appear. The second pass founds
  // nothing, as Ann already leads Wolves3, the name expected further down.
  for (int bits : {3, 0}) {
    g_DataConfig->Runtime().nLogCustBury.store(bits);
    Founded(a, "Wolves" + std::to_string(bits));
    ReportPlayerDiyMsg(*a, "_click_npc_", R"({"map_id":"T","npc_name":"Bob"})");
    Send(a, CM_MAPFPS, "T", 30);
  }
  EXPECT_TRUE(ReqEvents().empty());
  // Both values contain the bit worth 4, alone and together with the lower two, so the lower bits
  // make no difference to the reports.
  for (int bits : {4, 7}) {
    ReqEvents().clear();
    g_DataConfig->Runtime().nLogCustBury.store(bits);
    ReportPlayerDiyMsg(*a, "_click_npc_", R"({"map_id":"T","npc_name":"Bob"})");
    Send(a, CM_MAPFPS, "T", 30);
    ASSERT_EQ(ReqEvents().size(), 2u) << bits;
  }
  // The record's golden form: action keys first, then the role's.
  const std::string& rec = ReqEvents()[0].second;
  // Compared as text and not as parsed JSON, because the order of the keys is part of what is
  // being fixed here.
  EXPECT_EQ(rec,
            R"({"event_name":"_click_npc_","map":{"map_id":"T","npc_name":"Bob","role_id":"U_Ann","role_name":"Ann",)"
            R"("role_level":10,"consumable_grade":0,"role_att":77,"job_id":1,"job_name":"法师","servid":0,)"
            R"("server_name":""}})");
  const nlohmann::json fps = nlohmann::json::parse(ReqEvents()[1].second);
  EXPECT_EQ(fps["event_name"], "_enter_map_");
  EXPECT_EQ(fps["map"]["fps"], 30);
  EXPECT_EQ(fps["map"]["guild_name"], "Wolves3");
  EXPECT_EQ(fps["map"]["iskorvathwar"], 0);
  // A player without guild.
  ReqEvents().clear();
  TPlayObject* b = Rich("Bob");
  Send(b, CM_MAPFPS, "T", 60);
  ASSERT_EQ(ReqEvents().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(ReqEvents()[0].second)["map"]["guild_id"], "");
  // Skills: a player and a hero.
  ReqEvents().clear();
  // The switch still stands at 7 from the loop above, so learning a skill is reported once for
  // each of the two characters.
  ASSERT_TRUE(b->AddSkill(7, 0));
  TPlayObject* h = Rich("Hero");
  // Turned into a hero just for the skill report and set back afterwards, so that the rest of the
  // test and the teardown deal with a player again.
  h->m_nType = CRET_HERO;
  ASSERT_TRUE(h->AddSkill(8, 0));
  ASSERT_EQ(ReqEvents().size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(ReqEvents()[0].second)["map"]["unlock_object"], "角色");
  EXPECT_EQ(nlohmann::json::parse(ReqEvents()[1].second)["map"]["unlock_object"], "英雄");
  h->m_nType = CRET_PLAYER;
  // Guild changes report too.
  ReqEvents().clear();
  TPlayObject* c = Rich("Cid");
  Founded(c, "Bears");
  nlohmann::json made;
  // Founding may report more than one event, so the wanted one is found by name and not by
  // position.
  for (const auto& [ev, rec] : ReqEvents())
    if (ev == "_create_guild_") made = nlohmann::json::parse(rec);
  ASSERT_TRUE(made.is_object());
  EXPECT_EQ(made["map"]["creator_name"], "Cid");
  EXPECT_EQ(made["map"]["guild_name"], "Bears");
  // A text that is no JSON object is dropped.
  ReqEvents().clear();
  // Valid JSON, but an array: the role's keys have no object to be added to, so nothing is passed
  // on.
  ReportPlayerDiyMsg(*a, "_x_", "[1]");
  EXPECT_TRUE(ReqEvents().empty());
}

}  // namespace
}  // namespace quarn::test
