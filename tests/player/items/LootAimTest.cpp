// A dead monster's loot again (MONITEMS, MONITEMSEX), butchering, aimed
// items, repairs, stack merging, item effects, the small requests and the
// removal of group members.
#include <map>

#include <nlohmann/json.hpp>

#include "ItemHandKit.h"
#include "support/CaptureLog.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/body/Body.h"
#include "player/ObjPlayMon.h"
#include "player/items/PlayAim.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/maps/MapSideTables.h"

namespace quarn::test {
namespace {

// Exercises a player's item actions around a corpse and a bag by calling TPlayObject methods
// directly or by handing a built TProcessMessage to Operate. The fixture adds three item rows to
// those of ItemHandTest and places a dead creature at (6, 5), which the drop and butchering tests
// share. Results are read from the bag, the worn items, the creature's fields, the recorded
// messages and the script labels that ran. Time moves when a test advances the clock, so waits are
// exact. The guild and group tests put small doubles in place of the social objects and detach
// them before they go out of scope.
constexpr int kAimIdx = 3301, kKeepAimIdx = 3302, kRepairIdx = 3303;

class LootAim : public ItemHandTest {
 protected:
  // def hands back a reference to the new row, so fields beyond its four arguments, such as Shape,
  // are set on the row itself. Shape 50 is what makes the aim item lose a piece on use.
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    TItem& a = def(kAimIdx, "Aim", 47, 5);
    a.Shape = 50;
    TItem& k = def(kKeepAimIdx, "KeepAim", 47, 0);
    k.Shape = 51;
    def(kRepairIdx, "Candle", 96, 0);
  }
  // The base set-up comes first because it provides the map the corpse is placed on. The corpse is
  // dead from the start, and its id "4242" is the one the butchering requests name. Placing it at
  // (6, 5) keeps it within two cells of the default player.
  void SetUp() override {
    ItemHandTest::SetUp();
    InstallPlayerItemRows();
    CreateDelayFreeList();
    corpse = std::make_unique<TestCreature>(CRET_MON);
    corpse->m_PEnvir = map.get();
    corpse->m_nCurrX = 6;
    corpse->m_nCurrY = 5;
    corpse->m_sUserID = "4242";
    corpse->m_boDeath = true;
    map->AddToMap(6, 5, OS_MOVINGOBJECT, corpse.get(), 0);
  }
  // The map was given a raw pointer, so the corpse leaves its cell before it is destroyed. The
  // removal uses the corpse's own coordinates; a test that moves it has to keep them in step with
  // the map.
  void TearDown() override {
    map->DeleteFromMap(corpse->m_nCurrX, corpse->m_nCurrY, OS_MOVINGOBJECT, corpse.get());
    corpse->m_PEnvir = nullptr;
    corpse.reset();
    DestroyDelayFreeList();
    ItemHandTest::TearDown();
  }
  std::unique_ptr<TestCreature> corpse;  // made once the registries exist
};

// The hook counts rolls instead of dropping anything. Asking for 25 gives 20, so the count is
// capped and not refused. The later calls ask for 3 and 2, well under the cap, so an unchanged 20
// shows that the killer check and the preview check each stop the drop by themselves.
TEST_F(LootAim, MonItemsDropsAtMostTwentyTimesForTheKillerOnly) {
  TPlayObject* p = Player();
  int rolls = 0;
  death.roll = [&](TDropMonster&, IDropKiller*) { ++rolls; };
  corpse->m_ExpHitter = p;
  p->MonItems(corpse.get(), 25);
  EXPECT_EQ(rolls, 20);
  // Another player's kill: nothing.
  TPlayObject* q = Player("Other");
  q->MonItems(corpse.get(), 3);
  EXPECT_EQ(rolls, 20);
  // A preview already in the bag: no new roll.
  corpse->m_nPreviewMonDropItemCount = 1;
  p->MonItems(corpse.get(), 2);
  EXPECT_EQ(rolls, 20);
}

// Three rounds are asked for with a delay of 500: one roll happens at once and the rest arrive as
// RM_DELAYMONITEMS. The test builds that message itself instead of waiting for it, with nParam2 as
// the rounds still to go: 2 brings the total to 2, and 0 leaves it there.
TEST_F(LootAim, MonItemsExDropsOnceNowAndFollowsByTheSubstitutesIdentity) {
  TPlayObject* p = Player();
  int rolls = 0;
  death.roll = [&](TDropMonster&, IDropKiller*) { ++rolls; };
  corpse->m_ExpHitter = p;
  p->MonItemsEx(corpse.get(), 3, 500);
  EXPECT_EQ(rolls, 1);
  // The delayed message names the creature by its identity text.
  TProcessMessage m{};
  m.wIdent = RM_DELAYMONITEMS;
  m.nParam2 = 2;
  m.nParam3 = 500;
  m.sMsg = corpse->FStru.ToAnsiString();
  p->Operate(m);
  EXPECT_EQ(rolls, 2);
  m.nParam2 = 0;  // the last: nothing more drops
  p->Operate(m);
  EXPECT_EQ(rolls, 2);
  // A count of 1 would allow another round, so the unknown identity text is the one reason left
  // for nothing to drop.
  m.nParam2 = 1;
  m.sMsg = "no such creature";
  p->Operate(m);
  EXPECT_EQ(rolls, 2);
}

// MONITEMSEX made on a mirror map: the stand-in names that map, which is
// freed once the player has left it. A later round for a player who left
// the map drops nothing and never reads the freed map; while the player
// stays, the rounds go on.
TEST_F(LootAim, MonItemsExRoundsEndWhenThePlayerLeftTheStandInsMap) {
  TPlayObject* p = Player();
  int rolls = 0;
  death.roll = [&](TDropMonster&, IDropKiller*) { ++rolls; };
  auto mirror = MakeOpenMap(20, 20, "COPY7");
  // Builds a dead creature that names p as its killer and the mirror as its map, but is not added
  // to any cell of that map. Later rounds can therefore reach it by its identity text and not by
  // its position.
  auto standIn = [&] {
    auto sub = std::make_unique<TBaseObject>();
    sub->m_boDeath = true;
    sub->m_sCharName = "Deer";
    sub->m_nType = CRET_MON;  // as the script's stand-in
    sub->m_wRaceServer = 50;
    sub->m_PEnvir = mirror.get();
    sub->m_nCurrX = 6;
    sub->m_nCurrY = 5;
    sub->m_ExpHitter = p;
    return sub;
  };
  TProcessMessage m{};
  m.wIdent = RM_DELAYMONITEMS;
  m.nParam2 = 2;
  m.nParam3 = 0;
  // The player stays on the mirror: the next round drops.
  p->m_PEnvir = mirror.get();
  auto kept = standIn();
  m.sMsg = kept->FStru.ToAnsiString();
  p->MonItemsExStart(std::move(kept), 3, 0);
  EXPECT_EQ(rolls, 1);
  // nParam2 is still 2 from the set-up above, so this is a valid round: one roll from the start
  // plus one here makes 2.
  p->Operate(m);
  EXPECT_EQ(rolls, 2);
  // The player goes home and the mirror is freed before the next round.
  auto gone = standIn();
  m.sMsg = gone->FStru.ToAnsiString();
  p->MonItemsExStart(std::move(gone), 3, 0);
  EXPECT_EQ(rolls, 3);
  p->m_PEnvir = map.get();
  mirror.reset();
  p->Operate(m);
  EXPECT_EQ(rolls, 3);
}

// Each stroke wears part of a hide of 50 until the corpse becomes a skeleton, and then its item
// goes to the butcher's bag. The wear per stroke is not fixed, so the test accepts 3 to 10
// strokes.
TEST_F(LootAim, ButcheringWearsTheHideAndTakesTheBagWithinTwoCells) {
  g_DataConfig.Modify([](TGameConfig& c) { c.dwTurnIntervalTime = 300; });
  TPlayObject* p = Player();
  corpse->m_boAnimal = true;
  corpse->m_nBodyLeathery = 50;
  corpse->Owned().m_ItemList.push_back(Item(kSwordIdx, 9100001));
  const std::string body = R"({"ID":"4242","Dir":2})";
  std::uint32_t wait = 0;
  int strokes = 0;
  // The limit of 20 ends the loop if the hide does not wear down; the range check below then
  // reports it instead of the test hanging.
  while (!corpse->m_boSkeleton && strokes < 20) {
    // Advances by exactly the configured turn interval, the shortest step for which the stroke is
    // accepted and the reported wait is 0.
    clock.Advance(300);
    p->ClientGetButchItem(body, wait);
    EXPECT_EQ(wait, 0u);
    ++strokes;
  }
  EXPECT_GE(strokes, 3);
  EXPECT_LE(strokes, 10);
  EXPECT_TRUE(corpse->m_boSkeleton);
  // The hide value is back at its starting 50 once the corpse is a skeleton, so m_boSkeleton and
  // not a hide of 0 marks a finished corpse.
  EXPECT_EQ(corpse->m_nBodyLeathery, 50);
  EXPECT_NE(p->Bagt().GetItems("0_9100001"), nullptr);
  EXPECT_EQ(p->m_btDirection, 2);
  // Too early: the wait is reported and nothing changes.
  clock.Advance(100);
  p->ClientGetButchItem(body, wait);
  // 100 of the 300 ms have passed since the last stroke, which leaves 200 to wait.
  EXPECT_EQ(wait, 200u);
  // Out of range: a corpse 3 cells away is not touched.
  TPlayObject* far = Player("Far", 9, 5);
  // The corpse is made fresh again and the clock moved well past the interval, so neither a
  // finished corpse nor the wait can explain the refusal. Distance is left: the player stands at x
  // 9 and the corpse at x 6.
  corpse->m_boSkeleton = false;
  corpse->m_nBodyLeathery = 50;
  clock.Advance(1000);
  far->ClientGetButchItem(body, wait);
  EXPECT_EQ(corpse->m_nBodyLeathery, 50);
}

// A player-shaped monster's corpse gives what it wears on its current page
// (one try that always hits, here its sword).
TEST_F(LootAim, ButcheringAPlayerShapedCorpseTakesWhatItWears) {
  g_DataConfig.Modify([](TGameConfig& c) { c.dwTurnIntervalTime = 300; });
  TPlayObject* p = Player();
  auto mon = std::make_unique<TObjPlayMon>();
  mon->m_PEnvir = map.get();
  mon->m_nCurrX = 5;
  mon->m_nCurrY = 6;
  mon->m_sUserID = "4343";
  mon->m_boDeath = true;
  mon->m_bButchUseItem = true;
  mon->m_nButchItemCount = 1;
  mon->m_nButchUserItemRate = 0;
  mon->m_nBodyLeathery = 1;  // one stroke ends the hide
  // The sword goes straight into the weapon slot, past the usual equip step. Butchering has to
  // move it: afterwards the slot is null and the same make index is in the player's bag.
  mon->Bodyt().Getpm_UseItems()[U_WEAPON] = Item(kSwordIdx, 9100002);
  map->AddToMap(5, 6, OS_MOVINGOBJECT, mon.get(), 0);
  clock.Advance(300);
  std::uint32_t wait = 0;
  p->ClientGetButchItem(R"({"ID":"4343","Dir":4})", wait);
  EXPECT_NE(p->Bagt().GetItems("0_9100002"), nullptr);
  EXPECT_EQ(mon->Bodyt().Getpm_UseItems()[U_WEAPON], nullptr);
  EXPECT_TRUE(mon->m_boSkeleton);
  // The map holds a raw pointer to this local creature, so it is taken off its cell before mon is
  // destroyed at the end of the test.
  map->DeleteFromMap(5, 6, OS_MOVINGOBJECT, mon.get());
  mon->m_PEnvir = nullptr;
}

// SendCollimator opens an aim for a bag item and ClientAimItem closes it with a target. The loop
// runs once on a stack of 3, which drops to 2, and once on a single piece, which leaves the bag.
// The target sword is not the item spent.
TEST_F(LootAim, AnAimSpendsOnePieceOfAShape50ItemAndAlwaysAnswers) {
  TPlayObject* p = Player();
  Give(p, Item(kAimIdx, 9200001, 3));
  Give(p, Item(kAimIdx, 9200002, 1));
  Give(p, Item(kSwordIdx, 9200003));
  for (const char* mi : {"0_9200001", "0_9200002"}) {
    p->SendCollimator(1, 77, 0, "Aim", 0, mi, kAimIdx);
    const auto c = nlohmann::json::parse(LastSent(SM_COLLIMATOR)->body);
    EXPECT_EQ(c["UseMakeIndex"], mi);
    EXPECT_EQ(c["nEffectId"], 77);
    // The target is sent as JSON here and as a bare make index further down; the request accepts
    // both forms.
    p->ClientAimItem(R"({"SMakeIndex":"0_9200003"})");
    EXPECT_EQ(p->m_UserCollimator, nullptr);
    // The answer names the aiming item and not the target, so the client knows which stack was
    // used.
    EXPECT_EQ(nlohmann::json::parse(LastSent(SM_EAT_OK_NEW)->body)["SMakeIndex"], mi);
  }
  EXPECT_EQ(p->Bagt().GetItems("0_9200001")->GetnOverLap(), 2);
  EXPECT_EQ(p->Bagt().GetItems("0_9200002"), nullptr);
  // A vetoed use answers the failure and spends nothing.
  vetoes.insert("@StdmodeShow0");
  p->SendCollimator(1, 1, 0, "Aim", 0, "0_9200001", kAimIdx);
  p->ClientAimItem("0_9200003");
  EXPECT_EQ(Sent(SM_EAT_FAIL_NEW), 1);
  EXPECT_EQ(p->Bagt().GetItems("0_9200001")->GetnOverLap(), 2);
  // Without an open aim nothing happens.
  p->ClientAimItem("0_9200003");
  // The vetoed use had already closed the aim, so a repeat adds no second failure and the count
  // stays at 1.
  EXPECT_EQ(Sent(SM_EAT_FAIL_NEW), 1);
}

// Pieces move from the source to the destination until the destination holds 50; what does not fit
// stays in the source. With 45 and 10, five move and five stay. A destination of 60 is left as it
// is and not cut back to 50.
TEST_F(LootAim, MergingMovesEachPieceOnce) {
  // Herbs stack to 50; a count of 0 is one piece.
  struct Case {
    int dest, src;
    int destAfter, srcAfter;  // -1: the source is gone
  } const cases[] = {
      {0, 0, 2, -1},     // one piece each
      {0, 49, 50, -1},   // 1 + 49
      {49, 0, 50, -1},
      {50, 5, 50, 5},    // full already: nothing moves
      {60, 5, 60, 5},    // past the limit (a lowered limit): nothing moves
      {45, 10, 50, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dest) + "+" + std::to_string(c.src));
    // Each case uses its own player, so the two make indexes can be reused without meeting stacks
    // from an earlier case.
    TPlayObject* p = Player("M" + std::to_string(c.dest) + "_" + std::to_string(c.src));
    Give(p, Item(kHerbIdx, 9310001, c.dest));
    Give(p, Item(kHerbIdx, 9310002, c.src));
    p->ClientOverlapItem("0_9310001", "0_9310002");
    EXPECT_EQ(p->Bagt().GetItems("0_9310001")->GetnOverLap(), c.destAfter);
    const TUserItem* src = p->Bagt().GetItems("0_9310002");
    // A source that was used up is no longer in the bag, and the null lookup becomes -1 to match
    // the table.
    EXPECT_EQ(src ? src->GetnOverLap() : -1, c.srcAfter);
  }
}

// Two stacks of 30 become 50 and 10. After the first is set back to 30, a stack of 20 fits exactly
// and disappears. Naming one item as both source and destination has to be refused, or the stack
// could be counted twice or removed as its own source.
TEST_F(LootAim, MergingRepairAndTheSameItemTwice) {
  TPlayObject* p = Player();
  Give(p, Item(kHerbIdx, 9300001, 30));
  Give(p, Item(kHerbIdx, 9300002, 30));
  p->ClientOverlapItem("0_9300001", "0_9300002");
  EXPECT_EQ(p->Bagt().GetItems("0_9300001")->GetnOverLap(), 50);
  EXPECT_EQ(p->Bagt().GetItems("0_9300002")->GetnOverLap(), 10);
  Give(p, Item(kHerbIdx, 9300003, 20));
  p->Bagt().GetItems("0_9300001")->SetnOverLap(30);
  p->ClientOverlapItem("0_9300001", "0_9300003");
  EXPECT_EQ(p->Bagt().GetItems("0_9300001")->GetnOverLap(), 50);
  EXPECT_EQ(p->Bagt().GetItems("0_9300003"), nullptr);
  p->ClientOverlapItem("0_9300002", "0_9300002");  // refused: the item stays
  EXPECT_EQ(p->Bagt().GetItems("0_9300002")->GetnOverLap(), 10);
  // Repair: only with 1000 points of room.
  auto worn = Item(kRepairIdx, 9300010);
  // With 4500 of 5000 there are 500 points of room, less than the 1000 a repair adds, so the sword
  // is kept. At 3000 there is room for it: durability becomes 4000 and the sword is spent.
  worn->DuraMax = 5000;
  worn->SetDura(4500);
  p->Bodyt().InitBody(12, *worn);
  Give(p, Item(kSwordIdx, 9300011));
  p->ClientItemAddChiJiu("0_9300011", "0_9300010");
  EXPECT_EQ(p->Bodyt().GetItem("0_9300010")->GetDura(), 4500);
  EXPECT_NE(p->Bagt().GetItems("0_9300011"), nullptr);
  p->Bodyt().GetItem("0_9300010")->SetDura(3000);
  p->ClientItemAddChiJiu("0_9300011", "0_9300010");
  EXPECT_EQ(p->Bodyt().GetItem("0_9300010")->GetDura(), 4000);
  EXPECT_EQ(p->Bagt().GetItems("0_9300011"), nullptr);
}

// Each value used here packs two 16-bit numbers. From "7#2" the 7 goes to the high half of value
// 48 and the 2 appears as 3, one higher, in the high half of value 113. The "9" goes to the low
// half of value 47, and "4#6" fills both halves of value 114.
TEST_F(LootAim, ItemEffectsSetTheirHalvesAndTellTheClient) {
  TPlayObject* p = Player();
  auto worn = Item(kSwordIdx, 9400001);
  worn->SetValue(48, 5);  // low half kept (L)
  p->Bodyt().InitBody(1, *worn);
  p->SetUserItemEffect(1, "7#2", "9", "4#6");
  const TUserItem* it = p->Bodyt().UseItem(1);
  // The cast to unsigned keeps the shift from spreading a sign bit when the high half is large.
  EXPECT_EQ(static_cast<std::uint32_t>(it->GetValue(48)) >> 16, 7u);
  EXPECT_EQ(static_cast<std::uint32_t>(it->GetValue(48)) & 0xFFFF, 5u);
  EXPECT_EQ(static_cast<std::uint32_t>(it->GetValue(113)) >> 16, 3u);
  EXPECT_EQ(static_cast<std::uint32_t>(it->GetValue(47)) & 0xFFFF, 9u);
  EXPECT_EQ(static_cast<std::uint32_t>(it->GetValue(114)), (4u << 16) | 6u);
  const TSentMsg* m = LastSent(SM_SETITEMLOOKS_NEW);
  ASSERT_NE(m, nullptr);
  // The head repeats the main number of each effect: 9, 4 and 7 from the call, and 5 from the low
  // half that was already stored on the item.
  EXPECT_EQ(m->head.Recog, 9);
  EXPECT_EQ(m->head.Param, 4);
  EXPECT_EQ(m->head.Tag, 5);
  EXPECT_EQ(m->head.Series, 7);
  // The body is compared as text, so the order of the keys matters, as does sending each effect in
  // the form it was given.
  EXPECT_EQ(m->body, R"({"SMakeIndex":"0_9400001","bEffect":"7#2","nEffect":"9","dEffect":"4#6","sEffect":"5"})");
}

// Runs a series of short requests on one player, so the later checks see the state the earlier
// ones left. The auto-fight value 2 is ignored, while 1 is stored and starts the script label.
TEST_F(LootAim, SmallRequests) {
  TPlayObject* p = Player();
  p->ClientAutoFight(2);
  EXPECT_EQ(p->m_AIOperation, 0);
  p->ClientAutoFight(1);
  EXPECT_EQ(p->m_AIOperation, 1);
  EXPECT_EQ(Ran("@startautoplayGame"), 1);
  p->AllowSkillRelieve(101, 0);
  EXPECT_FALSE(p->AllowsSkillRelieve());
  p->AllowSkillRelieve(106, 1);
  EXPECT_TRUE(p->m_boAllowGroupReCall);
  p->m_MagicList.push_back(TSaveUserMagic{7, 1, 0, 0, 0});
  TProcessMessage m{};
  m.wIdent = CM_MAGICKEYCHANGE;
  m.nParam1 = 7;
  // The value is wider than a byte on purpose: of 0x133 the key keeps the low byte, 0x33.
  m.nParam2 = 0x133;
  p->Operate(m);
  EXPECT_EQ(p->m_MagicList[0].btKey, 0x33);
  p->ClientDiyButtonQF(0);
  p->ClientDiyButtonQF(4);
  EXPECT_EQ(Ran("@ButtonClick4"), 1);
  g_DataConfig.Modify([](TGameConfig& c) { c.nMagicAddRate = 50; });
  // The rate is a percentage on top of the base: 1 + 50 / 100 = 1.5.
  EXPECT_DOUBLE_EQ(p->GetMagicLevelUpValue(nullptr), 1.5);
  p->m_btThroughHumStatus = 3;
  p->SendThroughHum();
  EXPECT_EQ(LastSent(SM_THROUGHHUM)->head.Param, 3);
  EXPECT_EQ(p->ShowMapSecretOrHatName(), "Hero1");
  p->BodyPowers().m_boHatShowName = true;
  EXPECT_EQ(p->ShowMapSecretOrHatName(), g_DataConfig.Get()->sHatShowName);
}

// A guild as the rank-name request sees it: the asker's rank and what the
// request changed.
class RankGuild final : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  // Gives the same rank for whatever name is asked, so the rank in the table row alone decides
  // whether the asker may edit.
  std::int32_t GetUserRank(const std::string&) const override { return rank; }
  // Records names by rank. An empty map means the request changed nothing, while a name set to
  // empty text still counts as an entry.
  void SetRankName(std::int32_t n, const std::string& s) override { names[n] = s; }
  void RefRankName() override { ++refreshed; }
  void SaveGuildInfoFile() override { ++saved; }
  void RefMemberName() override { ++memberNames; }
  std::int32_t rank = 1;
  std::map<std::int32_t, std::string> names;
  int refreshed = 0, saved = 0, memberNames = 0;
};

// A change needs rank 1 or 2, the config switch, readable JSON and five acceptable names. Wrong
// rank, switch off or unreadable JSON is refused silently; a control character or a name over 32
// GBK bytes is also logged. Nothing is applied in part: a good rank1 next to a bad rank4 leaves
// the guild untouched.
TEST_F(LootAim, RankNamesComeOnlyFromTheTopTwoRanksAndOnlyAsShortPrintableText) {
  // Exactly at the limit when counted in GBK. The same text takes 48 bytes in UTF-8, so a check
  // that counted the bytes of the string as held would wrongly refuse it.
  const std::string han16 = [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += "会";  // 2 GBK bytes each: 32 in all
    return s;
  }();
  struct Row {
    const char* what;
    std::int32_t rank;
    bool allowed;
    std::string body;
    bool changed, logged;
    std::string first = {}, fifth = {};  // the names set for ranks 1 and 5
  } rows[] = {
      {"rank 1, five names", 1, true, R"({"rank1":"a","rank2":"b","rank3":"c","rank4":"d","rank5":"e"})", true, false,
       "a", "e"},
      {"rank 2, a missing name becomes empty", 2, true, R"({"rank1":"a"})", true, false, "a", ""},
      {"32 GBK bytes", 1, true, R"({"rank1":")" + han16 + R"("})", true, false, han16, ""},
      {"rank 3", 3, true, R"({"rank1":"a"})", false, false},
      {"not a member", 0, true, R"({"rank1":"a"})", false, false},
      {"editing switched off", 1, false, R"({"rank1":"a"})", false, false},
      {"not JSON", 1, true, "rank1=a", false, false},
      {"a control character", 1, true, R"({"rank1":"a","rank4":"b\u0007"})", false, true},
      {"a line break", 1, true, R"({"rank2":"x\ny"})", false, true},
      {"33 GBK bytes", 1, true, R"({"rank1":")" + han16 + R"(z"})", false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A new log and guild for each row keep an earlier row's messages and counters out of this
    // one's checks.
    CaptureLog log;
    RankGuild guild;
    guild.rank = r.rank;
    g_DataConfig.Modify([&](TGameConfig& c) { c.boAllowEditRankName = r.allowed; });
    TPlayObject* p = Player("R" + std::to_string(&r - rows));
    p->m_MyGuild = &guild;
    p->ClientSetRankName(r.body);
    // The guild lives for one pass of the loop and the player lives longer, so the pointer is
    // cleared before the guild is destroyed.
    p->m_MyGuild = nullptr;
    EXPECT_EQ(!guild.names.empty(), r.changed);
    EXPECT_EQ(guild.refreshed + guild.saved + guild.memberNames, r.changed ? 3 : 0);
    EXPECT_EQ(log.Contains("rank name"), r.logged);
    if (!r.changed) continue;
    // Five names are written even when the body holds one; the ranks left out are cleared to empty
    // text.
    ASSERT_EQ(guild.names.size(), 5u);
    EXPECT_EQ(guild.names[1], r.first);
    EXPECT_EQ(guild.names[5], r.fifth);
  }
}

// The flame is stored under a key that packs the cell (5, 5) into one number, 5 * 65536 + 5 =
// 327685, followed by "#T". Seeding before each run makes the draws repeatable. At 1 in 100, 300
// runs give about 3 strikes, so the bounds of 1 to 19 leave plenty of room.
TEST_F(LootAim, AFlameFloorStrikesByItsRateWithACopyOfTheDamage) {
  TPlayObject* p = Player();
  p->Abil().m_WAbil.HP = 100;
  p->Abil().m_WAbil.MaxHP = 100;
  map->Flag.boFLAME = true;
  const std::string key = std::to_string((5u << 16) | 5u) + "#T";
  MapSideTables().AddFlame(key, TFLAMERec{10, 0});
  int struck = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    GameRandomize(seed);
    const auto hp = p->Abil().GetHP();
    p->RunFlame();
    if (p->Abil().GetHP() < hp) ++struck;
    // HP is restored after each run so that strikes do not add up and each comparison starts from
    // the same 100.
    p->Abil().m_WAbil.HP = 100;
  }
  EXPECT_GT(struck, 0);   // a rate of 0 still strikes on a 0 (1 in 100)
  EXPECT_LT(struck, 20);
  // The record is shared by whoever steps on the cell, so a strike must not write its worked-out
  // damage back into it.
  EXPECT_EQ(MapSideTables().FindFlame(key)->hurt, 10);
  // The side tables outlive the fixture's map, so a flame left behind could reach a later test.
  MapSideTables().Clear();
}

// A group double as the social handlers will give it.
class FakeGroup final : public ICreatureGroup {
 public:
  bool IsGroupMember(const std::string& id) const override {
    return std::find(members.begin(), members.end(), id) != members.end();
  }
  std::string GetGroupOwner() const override { return owner; }
  std::vector<std::string> GetMemberList() const override { return members; }
  std::int32_t GetGroupCount() const override { return static_cast<std::int32_t>(members.size()); }
  // Removes one id and leaves the others, while CancelGroup empties the list. That difference lets
  // the test tell an ordinary removal from a dissolved group.
  void DelMember(const std::string& id) override {
    members.erase(std::remove(members.begin(), members.end(), id), members.end());
  }
  void CancelGroup() override { members.clear(); }
  void SendGroupMembers() override { ++sent; }
  std::string owner;
  std::vector<std::string> members;
  int sent = 0;
};

class GroupPlayer final : public TPlayObject {
 public:
  // Returns a plain pointer to a group the test owns, so several players can share one double.
  ICreatureGroup* Group() override { return group; }
  ICreatureGroup* group = nullptr;
};

// Covers three removals: an ordinary member of three, the leader, and a member of two. The first
// leaves two people and resends the list; the others dissolve the group, once because the leader
// goes and once because a single member would remain.
TEST_F(LootAim, RemovingMembersAndTheLeader) {
  FakeGroup g;
  std::vector<std::unique_ptr<GroupPlayer>> ps;
  for (const char* n : {"A", "B", "C"}) {
    ps.push_back(std::make_unique<GroupPlayer>());
    ps.back()->m_sUserID = n;
    ps.back()->m_sCharName = n;
    ps.back()->SetConnection(7, 0, 3);
    ps.back()->group = &g;
    g.members.push_back(n);
  }
  g.owner = "A";
  // The lookup holds ps by reference, so it is reset at the end of the test, before the players
  // are destroyed.
  SetPlayOnlineLookup([&](const std::string& id) -> TPlayObject* {
    for (auto& p : ps)
      if (p->m_sUserID == id && id != "C") return p.get();  // C is offline
    return nullptr;
  });
  ps[0]->DelMember(ps[1].get());  // an ordinary member of three
  EXPECT_EQ(g.members, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(g.sent, 1);
  g.members = {"A", "B", "C"};
  ps[1]->DelMember(ps[0].get());  // the leader: dissolved, offline C too
  EXPECT_TRUE(g.members.empty());
  EXPECT_EQ(Sent(SM_GROUPCANCEL), 1);
  g.members = {"A", "B"};
  // Clears the recorded messages so that the next count of 1 belongs to this dissolution and not
  // to the one before.
  gate.Clear();
  ps[0]->DelMember(ps[1].get());  // one left: dissolved
  EXPECT_TRUE(g.members.empty());
  EXPECT_EQ(Sent(SM_GROUPCANCEL), 1);
  SetPlayOnlineLookup(nullptr);
}

}  // namespace
}  // namespace quarn::test
