// The guild official and the castle official with real players, the castle
// and the guilds as doubles.
#include <chrono>
#include <mutex>
#include <thread>

#include "MerchantKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/words/WordDict.h"
#include "foundation/records/UserItem.h"
#include "monsters/npc/NpcGuilds.h"
#include "monsters/npc/Officials.h"
#include "player/PlayMoves.h"
#include "script/merchant/Officials.h"
#include "script/textvars/TextVars.h"
#include "world/MapTestKit.h"
#include "world/thread/EnvirThread.h"
#include "foundation/records/DBRequests.h"
#include "world/thread/WorldSubsystems.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

enum : std::int32_t { kHorn = 1300, kZuma = 1301 };

// An open guild in which the user named by leader has rank 1 and everyone else rank 2; rank 1 is
// what the officials take for a guild's leader.
class GuildDouble final : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  std::int32_t GetUserRank(const std::string& id) const override { return id == leader ? 1 : 2; }
  std::string leader;
};

// Stands in for the guild service while it lives. It records what it was asked, and its switches
// let a test refuse a founding or a war.
class GuildsDouble final : public INpcGuilds {
 public:
  GuildsDouble() { SetNpcGuilds(this); }
  ~GuildsDouble() override { SetNpcGuilds(nullptr); }
  // The guild's rows would be written after `pay`: what the founder had
  // by then, and the side it paid (the founding's move), are kept; the
  // founding answers the founder itself when `answerLater` says so.
  bool AddGuild(const std::string& name, TBaseObject* who, const std::function<bool(TMoveSide& paid)>& pay,
                bool* bAnswerLater) override {
    // Refuses before pay runs, so a refused founding costs the founder nothing.
    if (!addOk) return false;
    // Cleared for each founding, so the move of an earlier one cannot mix in.
    paid = {};
    // When the payment fails, no guild is recorded. An empty pay function is skipped.
    if (pay && !pay(paid)) return false;
    founded.push_back(name);
    if (auto* p = dynamic_cast<TPlayObject*>(who)) goldAtRows = p->m_nGold;
    if (bAnswerLater) *bAnswerLater = answerLater;
    return true;
  }
  std::uint64_t goldAtRows = 0;
  TMoveSide paid;
  bool answerLater = false;
  // Knows a single id, so a guild's name used in its place is not found.
  bool FindGuild(const std::string& id) override { return id == "{GUID-1}"; }
  // Sets the founder's guild name but not m_MyGuild; a test that needs the player to count as a
  // member sets that pointer itself.
  bool TakeMemberGuild(TBaseObject* who) override {
    auto* p = dynamic_cast<TPlayObject*>(who);
    if (!p || founded.empty()) return false;
    p->m_sGuildName = founded.back();
    return true;
  }
  bool ReQuestGuildWar(TBaseObject*, const std::string& id) override {
    // Recorded before the answer, so wars counts the refused requests as well.
    wars.push_back(id);
    return warOk;
  }
  std::vector<std::string> founded, wars;
  bool addOk = true, warOk = true;
};

class Officials : public MerchantFixture {
 protected:
  void SetUp() override {
    MerchantFixture::SetUp();
    // The two items carry the same names as sWomaHorn and sZumaPiece below; keep them equal, or
    // the officials will not find the horn and the piece in the bag.
    Def(kHorn, "沃玛号角", 44);
    Def(kZuma, "祖玛头像", 44);
    g_DataConfig.Modify([](TGameConfig& c) {
      // The prices all differ, so the remaining gold tells which one was charged: 4,000 of 5,000
      // after a founding, 4,700 after a war request.
      c.nBuildGuildPrice = 1000;
      c.nGuildWarPrice = 300;
      c.sWomaHorn = "沃玛号角";
      c.sZumaPiece = "祖玛头像";
      c.nRepairDoorPrice = 2000;
      c.nRepairWallPrice = 3000;
    });
    p = Buyer(5000);
    // The page the player is looking at. An official acts on a label when this text offers it, so
    // a test with a new label must add it here.
    p->m_NPCSayMsg =
        "<a/@@buildguildnow> <b/@@guildwar> <c/@requestcastlewarnow5> <d/@requestcastlewarnow0> <e/@@donate>"
        "<f/@castlename> <g/@withdrawal> <h/@receipts> <i/@repairdoornow> <j/@repairwallnow2> <k/@hireguardnow>"
        "<l/@hirearchernow3> <m/@@sendmsg> <n/@openlmaindoor>";
    guild.m_sUserID = "91";
    castleNpc.m_sUserID = "92";
  }
  // Makes the player lead a guild (rank 1).
  void Lead(const std::string& name = "王者") {
    // The id gives the rank, the pointer the membership and the name the text of the replies, so
    // all three are set together.
    myGuild.leader = p->m_sUserID;
    p->m_MyGuild = &myGuild;
    p->m_sGuildName = name;
  }
  // Gives the code of the latest failure, or 0 when none was sent. Earlier failures stay in the
  // list, so read it right after the call in question.
  std::int32_t BuildFail() {
    auto f = Of(SM_BUILDGUILD_FAIL);
    return f.empty() ? 0 : static_cast<std::int32_t>(f.back().head.Recog);
  }
  // A reply without "Msg" reads as an empty string, the same as a reply that is really empty.
  std::vector<std::string> Menus() {
    std::vector<std::string> out;
    for (const TSentMsg& m : Of(SM_MENU_OK)) out.push_back(Body(m).value("Msg", ""));
    return out;
  }

  GuildsDouble guilds;
  GuildDouble myGuild;
  TGuildOfficial guild;
  TCastleOfficial castleNpc;
  TPlayObject* p = nullptr;
};

TEST_F(Officials, FoundingAGuildChecksNameGuildGoldAndHornInThatOrder) {
  Give(p, kHorn);
  // The typed text follows the label after a carriage return. Here it is blanks alone, and with
  // gold and horn at hand the name is what fails.
  GuildOfficialUserSelect(guild, *p, "@@buildguildnow\r   ");
  EXPECT_EQ(BuildFail(), -4);
  EXPECT_EQ(p->m_nGold, 5000u);
  EXPECT_EQ(p->Bagt().GetCount(), 1u);
  EXPECT_TRUE(guilds.founded.empty());
  Lead();
  GuildOfficialUserSelect(guild, *p, "@@buildguildnow\r");
  EXPECT_EQ(BuildFail(), -1);  // in a guild, even with no name
  p->m_MyGuild = nullptr;
  // One short of the price of 1,000, with the horn still in the bag, so the gold is what is
  // missing.
  p->m_MoneyArr[kGold - 1] = p->m_nGold = 999;
  GuildOfficialUserSelect(guild, *p, "@@buildguildnow\r新会");
  EXPECT_EQ(BuildFail(), -2);
  p->m_MoneyArr[kGold - 1] = p->m_nGold = 5000;
  while (TUserItem* it = p->Bagt().GetItemByIndex(0)) p->Bagt().DelItem1(it->GetsMakeIndex(), "test");
  GuildOfficialUserSelect(guild, *p, "@@buildguildnow\r新会");
  EXPECT_EQ(BuildFail(), -3);
  Give(p, kHorn);
  guilds.addOk = false;
  // The guild service refuses here, which gives the same code as a bad name; gold and horn must
  // stay.
  GuildOfficialUserSelect(guild, *p, "@@buildguildnow\r新会");
  EXPECT_EQ(BuildFail(), -4);
  EXPECT_EQ(p->m_nGold, 5000u);
  guilds.addOk = true;
  // The blanks around the name are cut off before the guild is founded.
  GuildOfficialUserSelect(guild, *p, "@@buildguildnow\r  新会 ");
  EXPECT_EQ(Of(SM_BUILDGUILD_OK).size(), 1u);
  EXPECT_EQ(guilds.founded.back(), "新会");
  EXPECT_EQ(p->m_nGold, 4000u);
  EXPECT_EQ(p->Bagt().GetCount(), 0u);
  EXPECT_EQ(p->m_sGuildName, "新会");
  // The price is taken before the guild's rows (written with the
  // founder's side of the founding), and that side names it: the gold and
  // the horn as it was.
  EXPECT_EQ(guilds.goldAtRows, 4000u);
  // The change is signed: what the founder gives up is negative.
  EXPECT_EQ(guilds.paid.money, (std::vector<std::pair<std::int32_t, std::int64_t>>{{1, -1000}}));
  ASSERT_EQ(guilds.paid.out.size(), 1u);
  TUserItem hornPaid;
  // The horn travels as text; reading it back proves that the record names the item itself.
  // Fromstring returns 0 when it cannot read the text.
  ASSERT_NE(hornPaid.Fromstring(guilds.paid.out[0], true), 0);
  EXPECT_EQ(hornPaid.GetwIndex(), kHorn);
  EXPECT_TRUE(guilds.paid.in.empty());
  // Again: in a guild now, refused, nothing more taken.
  Give(p, kHorn);
  // The double gave the player just the guild's name, so the membership is set by hand.
  p->m_MyGuild = &myGuild;
  GuildOfficialUserSelect(guild, *p, "@@buildguildnow\r另一会");
  EXPECT_EQ(BuildFail(), -1);
  EXPECT_EQ(p->m_nGold, 4000u);
  EXPECT_EQ(guilds.founded.size(), 1u);
  p->m_MyGuild = nullptr;
  // A founding its commit answers: the official tells nothing itself.
  guilds.answerLater = true;
  // The gate still holds the messages of the earlier steps, so the counts are compared instead of
  // expecting none.
  const std::size_t oks = Of(SM_BUILDGUILD_OK).size(), fails = Of(SM_BUILDGUILD_FAIL).size();
  GuildOfficialUserSelect(guild, *p, "@@buildguildnow\r另一会");
  // The founding did take place, paid with the horn that the refusal above left in the bag.
  EXPECT_EQ(guilds.founded.size(), 2u);
  EXPECT_EQ(Of(SM_BUILDGUILD_OK).size(), oks);
  EXPECT_EQ(Of(SM_BUILDGUILD_FAIL).size(), fails);
}

TEST_F(Officials, AGuildWarFeeIsTakenOnlyForAnAcceptedRequest) {
  GuildOfficialUserSelect(guild, *p, "@@guildwar\r王者");  // a name is no id
  EXPECT_EQ(Lines().back(), "行会 王者 不存在！！！");
  guilds.warOk = false;
  GuildOfficialUserSelect(guild, *p, "@@guildwar\r{GUID-1}");
  EXPECT_EQ(p->m_nGold, 5000u);
  guilds.warOk = true;
  GuildOfficialUserSelect(guild, *p, "@@guildwar\r{GUID-1}");
  EXPECT_EQ(p->m_nGold, 4700u);
  // The refused and the accepted request both got this far; the unknown name was stopped earlier.
  EXPECT_EQ(guilds.wars.size(), 2u);
  p->m_MoneyArr[kGold - 1] = p->m_nGold = 10;
  GuildOfficialUserSelect(guild, *p, "@@guildwar\r{GUID-1}");
  EXPECT_EQ(Lines().back(), "你没有足够的金币！！！");
  // Still two: the gold is checked before the request is made, so a poor player starts no war.
  EXPECT_EQ(guilds.wars.size(), 2u);
}

TEST_F(Officials, SiegeRegistrationTakesThePieceAndAnyIndexNamesTheGameCastle) {
  castles.main = castles.castle;
  GuildOfficialUserSelect(guild, *p, "@requestcastlewarnow5");
  EXPECT_EQ(Lines().back(), "你的请求被取消！！！");  // leads no guild
  Lead("攻方");
  GuildOfficialUserSelect(guild, *p, "@requestcastlewarnow5");
  EXPECT_EQ(Lines().back(), "你没有祖玛头像！！！");
  // Castle numbers 5 and 0 both end at the one castle set as main, and each registration uses up a
  // piece.
  for (const char* label : {"@requestcastlewarnow5", "@requestcastlewarnow0"}) {
    Give(p, kZuma);
    GuildOfficialUserSelect(guild, *p, label);
    EXPECT_EQ(p->Bagt().GetCount(), 0u) << label;
  }
  EXPECT_EQ(guilds.founded.size(), 0u);
  // The attackers are registered under the guild's name, once for each label.
  EXPECT_EQ(castles.attackers, (std::vector<std::string>{"攻方", "攻方"}));
  castles.attackOk = false;
  Give(p, kZuma);
  GuildOfficialUserSelect(guild, *p, "@requestcastlewarnow0");
  EXPECT_EQ(Lines().back(), "你现在无法请求攻城！！！");
  // A registration the castle turns down leaves the piece in the bag.
  EXPECT_EQ(p->Bagt().GetCount(), 1u);
  // The owners cannot besiege themselves.
  castles.members[p] = true;
  GuildOfficialUserSelect(guild, *p, "@requestcastlewarnow0");
  EXPECT_EQ(Lines().back(), "你的请求被取消！！！");
}

TEST_F(Officials, ALabelThePageDidNotOfferActsOnNothing) {
  Give(p, kHorn);
  // The player has the gold, the horn and no guild, so the founding would pass if the page offered
  // it.
  p->m_NPCSayMsg = "<x/@other>";
  GuildOfficialUserSelect(guild, *p, "@@buildguildnow\r新会");
  GuildOfficialUserSelect(guild, *p, "@@donate");
  EXPECT_TRUE(Of(SM_BUILDGUILD_OK).empty());
  // Not even a failure is sent; the label is ignored before any check of the founding.
  EXPECT_TRUE(Of(SM_BUILDGUILD_FAIL).empty());
  EXPECT_TRUE(Of(SM_DONATE_OK).empty());
  p->m_NPCSayMsg = "<e/@@donate>";
  GuildOfficialUserSelect(guild, *p, "@@donate");
  EXPECT_EQ(Of(SM_DONATE_OK).size(), 1u);
}

TEST_F(Officials, TheCastleOfficialAnswersItsOwnersAndGameMastersClicks) {
  // A marker: an answered click clears it, so "x" left in place means no answer.
  p->m_sScriptGoBackLable = "x";
  CastleOfficialClick(castleNpc, *p);
  EXPECT_EQ(Lines().back(), "NPC不属于城堡！！！");
  castleNpc.m_Castle = castles.castle;
  CastleOfficialClick(castleNpc, *p);  // a stranger: no answer
  EXPECT_EQ(p->m_sScriptGoBackLable, "x");
  // Permission 3 is enough to have the click answered without belonging to the castle.
  p->m_btPermission = 3;
  CastleOfficialClick(castleNpc, *p);
  EXPECT_EQ(p->m_sScriptGoBackLable, "");
  // but may use none of its pages.
  CastleOfficialUserSelect(castleNpc, *p, "@withdrawal\r100");
  EXPECT_EQ(Menus(), (std::vector<std::string>{"你没有权利使用"}));
  EXPECT_TRUE(castles.moves.empty());
  // Leaving the dialogue needs no rights over the castle.
  CastleOfficialUserSelect(castleNpc, *p, "@exit");
  EXPECT_EQ(Of(SM_MERCHANTDLGCLOSE).size(), 1u);
}

TEST_F(Officials, TheTreasuryRepliesByItsCode) {
  castleNpc.m_Castle = castles.castle;
  Lead();
  castles.members[p] = true;
  // The castle double returns the given code. The same code reads differently for each direction:
  // -2 means too little in the treasury for a withdrawal, but too little on the player for a
  // deposit.
  struct {
    const char* data;
    std::int32_t code;
    const char* reply;
  } cases[] = {
      {"@withdrawal\r100", 1, ""},
      {"@withdrawal\r100", -1, "只有行会 王者 的掌门人才能使用！！！"},
      {"@withdrawal\r100", -2, "该城内没有这么多金币."},
      {"@receipts\r100", -2, "你没有那么多金币."},
      {"@withdrawal\r100", -3, "您无法携带更多的东西了。"},
      {"@receipts\r100", -3, "你已经达到在城内存放货物的限制了。"},
      {"@withdrawal\rabc", -4, "输入的金币数不正确！！！"},
      {"@receipts\r100", 7, ""},
  };
  for (const auto& c : cases) {
    // Leaves the reply of this case alone in the list, so the comparison also catches a second
    // reply.
    gate.Clear();
    castles.treasuryCode = c.code;
    CastleOfficialUserSelect(castleNpc, *p, c.data);
    EXPECT_EQ(Menus(), (std::vector<std::string>{c.reply})) << c.data << " " << c.code;
  }
  // A withdrawal reaches the castle as a negative amount. Refused moves are recorded too, so the
  // index here is the row in the table above.
  EXPECT_EQ(castles.moves[0], -100);
  EXPECT_EQ(castles.moves[6], 0);  // "abc" reads as 0
}

TEST_F(Officials, RenamingTakesACleanNameAndRepairsAreChargedToTheTreasury) {
  castleNpc.m_Castle = castles.castle;
  Lead();
  castles.members[p] = true;
  CastleOfficialUserSelect(castleNpc, *p, "@castlename\r    ");
  EXPECT_EQ(Menus().back(), "城堡名称更改失败！！！");
  EXPECT_EQ(castles.state.sName, "沙城");
  // The two Chinese characters take 4 GBK bytes, which leaves room for 26 of the 40 letters. The
  // leading blanks and the control character do not count towards the 30.
  CastleOfficialUserSelect(castleNpc, *p, "@castlename\r  新\x01城" + std::string(40, 'z'));
  EXPECT_EQ(Menus().back(), "城堡名称更改成功...");
  EXPECT_EQ(castles.state.sName, "新城" + std::string(26, 'z'));  // 30 GBK bytes, the control character out
  std::string clean;
  EXPECT_TRUE(CleanCastleInput(" a\tb ", clean));
  EXPECT_EQ(clean, "ab");

  CastleOfficialUserSelect(castleNpc, *p, "@repairdoornow");
  EXPECT_EQ(Lines().back(), "修理成功。");
  // The castle pays, leaving 4,998,000; the player's own gold is not involved.
  EXPECT_EQ(castles.state.nTotalGold, 5000000 - 2000);
  castles.repairOk = false;
  CastleOfficialUserSelect(castleNpc, *p, "@repairwallnow2");
  EXPECT_EQ(Lines().back(), "城门不需要修理！！！");
  // The door is recorded as 0 and wall 2 as 12. The failed wall repair is in the list as well,
  // because it was tried.
  EXPECT_EQ(castles.repairs, (std::vector<std::int32_t>{0, 12}));
  castles.state.nTotalGold = 100;
  CastleOfficialUserSelect(castleNpc, *p, "@repairdoornow");
  EXPECT_EQ(Lines().back(), "城内资金不足！！！");
  // With 100 in the treasury the repair is refused before the castle is asked, so the list does
  // not grow.
  EXPECT_EQ(castles.repairs.size(), 2u);
  CastleOfficialUserSelect(castleNpc, *p, "@openlmaindoor");
  EXPECT_EQ(castles.doors, (std::vector<std::pair<bool, std::int32_t>>{{false, 1}}));
}

TEST_F(Officials, AShoutIsSentOnceAndAnEmptyOneRunsNothing) {
  castleNpc.m_Castle = castles.castle;
  Lead();
  castles.members[p] = true;
  // Permission for one shout. An empty text must leave it set, and a real one uses it up.
  p->m_boSendMsgFlag = true;
  CastleOfficialUserSelect(castleNpc, *p, "@@sendmsg");
  EXPECT_TRUE(p->m_boSendMsgFlag);
  EXPECT_TRUE(Menus().empty());
  CastleOfficialUserSelect(castleNpc, *p, "@@sendmsg\r大家好");
  EXPECT_FALSE(p->m_boSendMsgFlag);
  EXPECT_EQ(Menus().size(), 1u);
}

TEST_F(Officials, TextVariablesShowTheCastleOrQuestionMarksWithoutOne) {
  std::string text = "<$CASTLEGOLD>";
  // No player is passed: these tags depend on the official and its castle alone.
  EXPECT_TRUE(OfficialVariableText(castleNpc, nullptr, text, "$CASTLEGOLD"));
  EXPECT_EQ(text, "????");
  castleNpc.m_Castle = castles.castle;
  // The last row expects true with its tag still in the text, so a true result alone does not show
  // that a tag was replaced.
  struct {
    const char* var;
    const char* shown;
  } rows[] = {{"$CASTLEGOLD", "5000000"},   {"$TODAYINCOME", "100"},     {"$CASTLEDOORSTATE", "关闭"},
              {"$CASTLELDOORSTATE", "损坏"}, {"$REPAIRDOORGOLD", "2000"}, {"$GUARDRULE", "无效"},
              {"$CASTLERDOORSTATE", "<$CASTLERDOORSTATE>"}};
  for (const auto& r : rows) {
    std::string t = std::string("<") + r.var + ">";
    EXPECT_TRUE(OfficialVariableText(castleNpc, nullptr, t, r.var));
    EXPECT_EQ(t, r.shown) << r.var;
  }
  castles.main = castles.castle;
  std::string list = "x<$REQUESTCASTLELIST>";
  EXPECT_TRUE(OfficialVariableText(guild, nullptr, list, "$REQUESTCASTLELIST"));
  // The leading "x" stays, as just the tag is replaced. The entry's label ends in 0, a form the
  // siege registration accepts.
  EXPECT_EQ(list, "x<沙城/@requestcastlewarnow0> \\ \\");
  std::string other = "<$CASTLEGOLD>";
  // A plain merchant is no official, so the tag is left for others to handle.
  EXPECT_FALSE(OfficialVariableText(m, nullptr, other, "$CASTLEGOLD"));
}

// What the castle map's thread is asked to hire.
class HireRecorder final : public IWorldSubsystems {
 public:
  HireRecorder() { SetWorldSubsystems(this); }
  ~HireRecorder() override { SetWorldSubsystems(nullptr); }
  // Runs on the castle map's thread while the test polls Calls, hence the lock.
  void CastleHire(bool archer, std::int32_t index, IWorldPlayer*) override {
    std::lock_guard<std::mutex> g(mu);
    calls.push_back(std::string(archer ? "HireArcher:" : "HireGuard:") + std::to_string(index));
  }
  // Returns a copy made under the lock, so the caller can read it while more calls arrive.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> g(mu);
    return calls;
  }

 private:
  std::mutex mu;
  std::vector<std::string> calls;
};

TEST_F(Officials, HiringPostsTheSlotBeforeTheNumberToTheCastleMapsThread) {
  // Declared before the map and the thread, so it is destroyed after them and the thread cannot
  // post to a recorder that is gone.
  HireRecorder world;
  auto castleMap = MakeOpenMap(10, 10, "Castle");
  TEnvirThread thread(0);
  // The map is bound and added before StartRun, so the running thread finds it complete.
  castleMap->m_ehr = &thread;  // as the map manager binds a map to its thread
  thread.AddMap(castleMap.get());
  thread.StartRun();
  castleNpc.m_Castle = castles.castle;
  castles.main = castles.castle;
  castles.map = castleMap.get();
  Lead();
  castles.members[p] = true;
  CastleOfficialUserSelect(castleNpc, *p, "@hirearchernow3");
  CastleOfficialUserSelect(castleNpc, *p, "@hireguardnow");  // no number: slot -1
  // Waits up to 3,000 x 10 ms = 30 seconds but ends as soon as both calls are in, since the hiring
  // happens on the other thread.
  for (int i = 0; i < 3000 && world.Calls().size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  thread.Stop();
  // The slot is the typed number less one: 3 gives 2, and a missing number counts as 0 and gives
  // -1. The order of the requests is kept.
  EXPECT_EQ(world.Calls(), (std::vector<std::string>{"HireArcher:2", "HireGuard:-1"}));
}

TEST_F(Officials, AnOfficialsPageTagsResolveThroughTheDispatcher) {
  // Hooks the officials' tags into the general text lookup; without it GetLineVariableText would
  // not know them.
  InstallOfficialVarText();
  castleNpc.m_Castle = castles.castle;
  // Both tags in the line are replaced and the text between them is kept.
  EXPECT_EQ(GetLineVariableText(&castleNpc, *p, "金<$CASTLEGOLD>，今日<$TODAYINCOME>"), "金5000000，今日100");
  // A plain merchant has no castle tags.
  EXPECT_EQ(GetLineVariableText(&m, *p, "<$CASTLEGOLD>"), "<$CASTLEGOLD>");
}

}  // namespace
}  // namespace quarn::test
