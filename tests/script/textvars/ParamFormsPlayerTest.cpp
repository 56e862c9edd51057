// The parametric forms: the order of their prefixes, and the forms of the
// player's own state, items and gifts, each as a table of tags with the
// state they read and what a page shows ("«" + value + "»"), or the whole
// page they become, or the tag kept.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "foundation/records/BuffRecords.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/host/ItemParts.h"
#include "foundation/records/ItemHelpers.h"
#include "magic/buff/Buff.h"
#include "player/NpcDialogParams.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/ParamSources.h"
#include "script/textvars/TextVarKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

enum class Shows { Value, Whole, Stays };

struct FormCase {
  std::string tag;
  std::function<void(TPlayObject&)> setup;
  std::string want;
  Shows shows = Shows::Value;
};

class ParamForms : public TextVarTest {
 protected:
  void SetUp() override {
    TextVarTest::SetUp();
    InstallParamForms();
  }
  void TearDown() override {
    SetParamVarText(nullptr);
    TextVarTest::TearDown();
  }
  // Each case on a fresh player standing on the test map.
  void Check(const std::vector<FormCase>& cases) {
    int n = 0;
    for (const FormCase& c : cases) {
      TPlayObject* who = MakePlayer("Form" + std::to_string(n++));
      who->m_PEnvir = map.get();
      if (c.setup) c.setup(*who);
      const std::string page = "«<$" + c.tag + ">»";
      const std::string got = Resolve(page, who);
      switch (c.shows) {
        case Shows::Value: EXPECT_EQ(got, "«" + c.want + "»") << c.tag; break;
        case Shows::Whole: EXPECT_EQ(got, c.want) << c.tag << " (whole text)"; break;
        case Shows::Stays: EXPECT_EQ(got, page) << c.tag << " (tag stays)"; break;
      }
    }
  }
};

// ---- the prefix table ----

TEST_F(ParamForms, EveryPrefixIsReachedInItsOrder) {
  const auto table = ParamFormTable();
  ASSERT_EQ(table.size(), 43u);
  for (const TParamForm& f : table) {
    EXPECT_EQ(static_cast<std::size_t>(f.chars), f.prefix.size()) << f.prefix;
    const TParamForm* got = FindParamForm(std::string(f.prefix) + "1)");
    ASSERT_NE(got, nullptr) << f.prefix;
    EXPECT_EQ(got->prefix, f.prefix);
  }
  struct Near {
    const char* name;
    const char* prefix;  // nullptr: no form
  } nears[] = {
      {"$USEITEMID[3]", "$USEITEMID["},          {"$USEITEMNAME[3]", "$USEITEMNAME["},
      {"$useitem[3]", "$USEITEM["},              {"$GETSTRVALUEINT(V,K)", "$GETSTRVALUEINT("},
      {"$GETSTRVALUE(V,K)", "$GETSTRVALUE("},    {"$GETDSSTATE(T)", "$GETDSSTATE("},
      {"$GETDS(T)", "$GETDS("},                  {"$GETSORTSTRVALUE(V,1)", "$GETSORTSTRVALUE("},
      {"$ARRGIFTITECOUNT[1,1]", "$ARRGIFTITECOUNT["}, {"$ARRGIFTITEMCOUNT[1,1]", nullptr},
      {"$TEAMS", "$TEAM"},                       {"$GETCSVX", "$GETCSV"},
      {"$USEITEM", nullptr},                     {"$HUMAN", nullptr},
      {"$NOSUCHFORM(1)", nullptr},               {"", nullptr},
  };
  for (const Near& n : nears) {
    const TParamForm* got = FindParamForm(n.name);
    EXPECT_EQ(got ? std::string(got->prefix) : std::string("none"), n.prefix ? n.prefix : "none") << n.name;
  }
}

TEST_F(ParamForms, NameWithACodeNeverReachesTheForms) {
  const TVariablesList* vars = g_VariablesList.load();
  ASSERT_NE(vars, nullptr);
  std::vector<std::string> reached;
  SetParamVarText([&](TVarCtx& c) { reached.push_back(c.name); });
  int prefixed = 0;
  for (const std::string& name : vars->Names()) {
    if (!FindParamForm(name)) continue;
    ++prefixed;
    Resolve("<" + name + ">");
  }
  EXPECT_GT(prefixed, 0);  // "$TEAM0" at least
  EXPECT_TRUE(reached.empty()) << reached.front();
  Resolve("<$TEAM1>");
  EXPECT_EQ(reached, (std::vector<std::string>{"$TEAM1"}));
}

// ---- the player's own state ----

TEST_F(ParamForms, PlayerStateForms) {
  constexpr std::int64_t kNow = kNowUnix;
  auto params = [](TPlayObject& p) {
    auto j = std::make_shared<TNpcParamsJson>();
    j->commonInput = "typed <$USERNAME>";
    j->CheckBox = {{"c1", "on"}, {"C1", "second"}};
    j->Slider = {{"s", "40"}};
    p.m_NPCParamsJson = j;
  };
  Check({
      {"ABILITYADDPOINT0", [](TPlayObject& p) { p.m_wStatusArrValue2[0] = 5'000'000'000; }, "5000000000"},
      {"ABILITYADDPOINT12", [](TPlayObject& p) { p.m_wStatusArrValue2[1] = 71; }, "71"},
      {"ABILITYADDPOINT6", [](TPlayObject& p) { p.m_wStatusArrValue2[6] = -4; }, "-4"},
      {"ABILITYADDPOINT7", nullptr, "", Shows::Stays},
      {"ABILITYADDPOINT", nullptr, "", Shows::Stays},
      {"ABILITYADDTIME2",
       [](TPlayObject& p) { p.m_dwStatusArrTimeOutTick2[2] = static_cast<std::int32_t>(kNow - 30); }, "-30"},
      {"ABILITYADDTIME3",
       [](TPlayObject& p) { p.m_dwStatusArrTimeOutTick2[3] = static_cast<std::int32_t>(kNow + 100); }, "100"},
      {"ABILITYADDTIMEX", nullptr, "", Shows::Stays},
      {"STARCOUNT200", nullptr, "0"},
      {"STARCOUNT", nullptr, "0"},
      {"DARTCARLOSREWARD(1)", nullptr, "", Shows::Stays},
      {"DARTCARSUCCREWARD(1)", nullptr, "", Shows::Stays},
      {"DARTCARKILLREWARD()", nullptr, "", Shows::Stays},
      {"NPCPARAMS(1)", nullptr, "", Shows::Stays},  // no submission yet
      {"NPCPARAMS(1)", params, "typed ＜$USERNAME＞"},
      {"NPCPARAMS(2,c1)", params, "on"},  // the argument is upper case, the ids are compared so
      {"NPCPARAMS(3,S)", params, "40"},
      {"NPCPARAMS(3,NONE)", params, ""},
      {"NPCPARAMS(4,X)", params, ""},  // no menu items
      {"NPCPARAMS(2)", params, "", Shows::Stays},
      {"NPCPARAMS(9)", params, ""},
      {"NPCPARAMS()", params, ""},
      {"NPCINPUT(3)", [](TPlayObject& p) { p.m_NpcInput[3] = "in<$LEVEL>"; }, "in＜$LEVEL＞"},
      {"NPCINPUT(10)", nullptr, "??", Shows::Whole},
      {"NPCINPUT(-1)", nullptr, "??", Shows::Whole},
      {"INPUTINT(9)", [](TPlayObject& p) { p.m_InputInt[9] = -17; }, "-17"},
      {"INPUTINT(10)", nullptr, "??", Shows::Whole},
      {"BUFFOL(77)", nullptr, "0"},
      {"BUFFTR(77)", nullptr, "0"},
      {"CUSTABIL[205]", [](TPlayObject& p) { p.Abil().m_CustAbil[5] = 12; }, "12"},
      {"CUSTABIL[299]", [](TPlayObject& p) { p.Abil().m_CustAbil[99] = 99; }, "99"},
      {"CUSTABIL[199]", nullptr, "", Shows::Stays},
      {"CUSTABIL[300]", nullptr, "", Shows::Stays},
      {"ELEMENTABIL[101]", [](TPlayObject& p) { p.Abil().m_MacAckAbil[0] = 3; }, "3"},
      {"ELEMENTABIL[117]", [](TPlayObject& p) { p.Abil().m_MacDefAbil[6] = 8; }, "8"},
      {"ELEMENTABIL[108]", nullptr, "", Shows::Stays},
      {"ELEMENTABIL[110]", nullptr, "", Shows::Stays},
      {"TEAM1", nullptr, ""},
      {"TEAMX", nullptr, "", Shows::Stays},
      {"BABYHP1", nullptr, "0", Shows::Whole},
      {"PARAM(0)", [](TPlayObject& p) { p.m_sCmdParams[0] = "@word"; }, "＠word"},
      {"PARAM(7)", [](TPlayObject& p) { p.m_sCmdParams[7] = "<$GOLDCOUNT>"; }, "＜$GOLDCOUNT＞"},
      {"PARAM(8)", nullptr, "", Shows::Stays},
  });
}

// Text a client typed (a submitted form, an input box, the chat line, a
// stall name, a command's words) spliced into a page is shown, never
// offered: none of the labels it holds can be selected afterwards, while the
// page's own links still can.
TEST_F(ParamForms, ClientTextInAPageOffersNoLabel) {
  auto j = std::make_shared<TNpcParamsJson>();
  j->commonInput = "hi <ok/@secret>";
  p->m_NPCParamsJson = j;
  p->m_NpcInput[1] = "<go/@input>";
  p->m_sChatMsg = "say @chat";
  p->m_sStallName = "@stall";
  p->m_sCmdParams[0] = "<x/@param>";
  const std::string page =
      Resolve("<$NPCPARAMS(1)> <$NPCINPUT(1)> <$CHATMSG> <$STALLNAME> <$PARAM(0)> <Leave/@exit>");
  p->SendMerchantSayMsg(npc.get(), 55, page);
  EXPECT_TRUE(p->LableIsCanJmp("@exit"));
  for (const char* typed : {"@secret", "@input", "@chat", "@stall", "@param"})
    EXPECT_FALSE(p->LableIsCanJmp(typed)) << typed << " in " << page;
}

TEST_F(ParamForms, NpcParamsReplaceEveryEqualTagAtOnce) {
  auto j = std::make_shared<TNpcParamsJson>();
  j->commonInput = "v";
  p->m_NPCParamsJson = j;
  std::string text = "<$NPCPARAMS(1)>+<$npcparams(1)>+<$NPCPARAMS(9)>";
  EXPECT_TRUE(GetVariableText(npc.get(), *p, text, "$NPCPARAMS(1)"));
  EXPECT_EQ(text, "v+v+<$NPCPARAMS(9)>");
  // Only a player's submission is read (a hero's tag stays).
  p->m_nType = CRET_HERO;
  text = "<$NPCPARAMS(1)>";
  EXPECT_FALSE(GetVariableText(npc.get(), *p, text, "$NPCPARAMS(1)"));
  p->m_nType = CRET_PLAYER;
}

TEST_F(ParamForms, MoneyByIdAndByExactName) {
  TItemMagange mgr;
  auto t = std::make_unique<TItemTables>();
  t->SysMoneyList.push_back({3, 0, 0, 0, "GOLDX"});
  t->SysMoneyList.push_back({4, 0, 0, 0, "Jade"});  // lower-case letters: never matched
  t->SysMoneyList.push_back({5, 0, 0, 0, "GOLDX"});  // the first of a name wins
  mgr.Publish(std::move(t));
  SetItemManager(&mgr);
  auto rich = [](TPlayObject& p) {
    p.m_MoneyArr[2] = 300;
    p.m_MoneyArr[3] = 400;
    p.m_MoneyArr[4] = 500;
  };
  Check({
      {"MONEY(4)", rich, "400"},
      {"MONEY(GOLDX)", rich, "300"},
      {"money(goldx)", rich, "300"},
      {"MONEY(JADE)", rich, "??", Shows::Whole},
      {"MONEY(-3)", rich, "??", Shows::Whole},
      {"MONEY()", rich, "??", Shows::Whole},
      {"MONEY(99999999999999999999)", rich, "??", Shows::Whole},
  });
  SetItemManager(nullptr);
}

TEST_F(ParamForms, BuffCountAndTimeOfARunningBuff) {
  auto table = std::make_shared<TBuffConfigTable>();
  auto info = std::make_shared<TBuffInfo>();
  info->iBuffId = 77;
  info->sName = "buff77";
  info->iMaxOverLap = 5;
  (*table)[77] = info;
  SetBuffConfigList(table);
  p->SetBuff(std::make_unique<TBuff>(p));
  auto* buff = static_cast<TBuff*>(p->Buff());
  ASSERT_NE(buff->AddBuff1(77, 60, 3, nullptr, nullptr, nullptr), nullptr);
  TBuffState* s = buff->FindBuffState(77);
  ASSERT_NE(s, nullptr);
  s->tStartTime = GetTickCount64();
  s->tRunTime = 45'000;
  EXPECT_EQ(Resolve("<$BUFFOL(77)>|<$BUFFTR(77)>|<$BUFFOL(78)>"), std::to_string(s->iOverLap) + "|45|0");
  EXPECT_EQ(s->iOverLap, 3);
  p->SetBuff(nullptr);
  SetBuffConfigList(nullptr);
}

// A player whose group the test gives.
class ParamGroupedPlayer final : public TPlayObject {
 public:
  ICreatureGroup* Group() override { return group; }
  ICreatureGroup* group = nullptr;
};

class ParamGroupDouble final : public ICreatureGroup {
 public:
  bool IsGroupMember(const std::string&) const override { return true; }
  std::string GetGroupOwner() const override { return owner; }
  std::vector<std::string> GetMemberList() const override { return members; }
  std::string owner;
  std::vector<std::string> members;
};

TEST_F(ParamForms, TeamWalksTheOwnersMembersWithoutTheOwner) {
  ParamGroupDouble group;
  group.owner = "U_Lead";
  group.members = {"U_Lead", "U_Ann", "U_Gone", "U_Bob"};
  std::map<std::string, std::unique_ptr<ParamGroupedPlayer>> online;
  for (const char* name : {"Lead", "Ann", "Bob"}) {
    auto pl = std::make_unique<ParamGroupedPlayer>();
    pl->m_sCharName = name;
    pl->m_sUserID = std::string("U_") + name;
    pl->group = &group;
    online[pl->m_sUserID] = std::move(pl);
  }
  TTextVarWorld world;
  world.PlayerByUserID = [&](const std::string& id) -> TPlayObject* {
    auto it = online.find(id);
    return it == online.end() ? nullptr : it->second.get();
  };
  SetTextVarWorld(world);
  TPlayObject* bob = online["U_Bob"].get();
  EXPECT_EQ(Resolve("<$TEAM1>|<$TEAM2>|<$TEAM3>|<$TEAM-1>|<$team01>", bob), "Ann|Bob|||Ann");
  group.owner.clear();  // no owner: nobody
  EXPECT_EQ(Resolve("[<$TEAM1>]", bob), "[]");
  group.owner = "U_Lead";
  online.erase("U_Lead");  // the owner went offline
  EXPECT_EQ(Resolve("[<$TEAM1>]", bob), "[]");
}

TEST_F(ParamForms, BabyHpShowsTheSlavesMaximumHp) {
  auto wolf = std::make_unique<TPlayObject>();
  wolf->Abil().m_WAbil.HP = 1;
  wolf->Abil().m_WAbil.MaxHP = 5'000'000'000;  // the lower 32 bits, signed
  auto cat = std::make_unique<TPlayObject>();
  cat->Abil().m_WAbil.MaxHP = 90;
  p->m_SlaveList = {wolf.get(), cat.get()};
  EXPECT_EQ(Resolve("<$BABYHP1>|<$BABYHP2>"), "705032704|90");
  EXPECT_EQ(Resolve("x <$BABYHP3>"), "0");
  EXPECT_EQ(Resolve("x <$BABYHP0>"), "0");
  EXPECT_EQ(Resolve("x <$BABYHP>"), "0");
  p->m_SlaveList.clear();
}

// ---- items and gifts ----

TEST_F(ParamForms, StorageCountsAndWornSlots) {
  TItemMagange mgr;
  auto t = std::make_unique<TItemTables>();
  auto d = std::make_unique<TItem>();
  d->nIdx = 100;
  d->Name = "Sword";
  t->m_ItemList.add(std::move(d));
  mgr.Publish(std::move(t));
  SetItemManager(&mgr);
  SetItemHelperHost(&ItemHelperHost());
  auto store = [](TPlayObject& p, std::int32_t idx, std::int32_t overlap) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->SetnOverLap(overlap);
    p.m_StorageItemList.push_back(std::move(it));
  };
  auto stocked = [&](TPlayObject& p) {
    store(p, 11, 5);
    store(p, 11, 5);
    store(p, 11, 0);  // unstacked: counts 1
    store(p, 12, 9);
  };
  auto wear = [](TPlayObject& p, int slot, std::int32_t idx, const char* id) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->SetsMakeIndex(id);
    p.Bodyt().Getpm_AllUseItems()[slot] = std::move(it);
  };
  auto worn = [&](TPlayObject& p) {
    wear(p, 4, 100, "0_4");
    wear(p, 5, 0, "0_5");  // index below 1: as empty
  };
  Check({
      {"STORAGEITEMSCNT(11)", stocked, "11"},
      {"STORAGEITEMSCNT(13)", stocked, "0"},
      {"STORAGEITEMSCNT(X)", stocked, "0"},
      {"USEITEM[4]", worn, "0_4"},
      {"USEITEMID[4]", worn, "100"},
      {"USEITEMNAME[4]", worn, "Sword"},
      {"USEITEM[5]", worn, "0"},
      {"USEITEMID[5]", worn, "0"},
      {"USEITEMNAME[5]", worn, ""},
      {"USEITEM[6]", worn, "0"},
      {"USEITEMNAME[6]", worn, ""},
      {"USEITEM[151]", worn, "0"},
      {"USEITEMID[-1]", worn, "0"},
      {"USEITEMNAME[X]", worn, ""},
      {"USEITEM[4", worn, "0"},
      {"BOXITEM[0].NAME", nullptr, ""},
      {"BOXITEM[1].NAME",
       [](TPlayObject& p) {
         p.m_BoxItemArr[1] = std::make_unique<TUserItem>();
         p.m_BoxItemArr[1]->SetwIndex(100);
       },
       "Sword"},
  });
  SetItemHelperHost(nullptr);
  SetItemManager(nullptr);
}

class ParamGiftDouble final : public ITextVarGiftList {
 public:
  struct Gift {
    std::int32_t idx;
    std::string name;
    std::int32_t count;
  };
  const Gift* At(std::int32_t t, std::int32_t i) const {
    auto it = types.find(t);
    return it != types.end() && i >= 0 && static_cast<std::size_t>(i) < it->second.size() ? &it->second[i] : nullptr;
  }
  std::int32_t GetTypeAndIndexIdx(std::int32_t t, std::int32_t i) const override {
    const Gift* g = At(t, i);
    return g ? g->idx : -1;
  }
  std::string GetTypeAndIndexName(std::int32_t t, std::int32_t i) const override {
    const Gift* g = At(t, i);
    return g ? g->name : std::string();
  }
  std::int32_t GetTypeAndIndexCount(std::int32_t t, std::int32_t i) const override {
    const Gift* g = At(t, i);
    return g ? g->count : -1;
  }
  std::map<std::int32_t, std::vector<Gift>> types;
};

TEST_F(ParamForms, GiftsFromTheListOrTheirFallbacks) {
  const std::string page = "<$ARRGIFTITEMIDX[1,1]>|<$ARRGIFTITEMNAME[1,1]>|<$ARRGIFTITECOUNT[1,1]>";
  EXPECT_EQ(Resolve(page), "-1||-1");  // no list installed
  ParamGiftDouble gifts;
  gifts.types[1] = {{7, "Ring", 1}, {8, "Gem<$USERNAME>", 3}};
  SetTextVarGiftList(&gifts);
  EXPECT_EQ(Resolve(page), "8|Gem＜$USERNAME＞|3");
  EXPECT_EQ(Resolve("<$ARRGIFTITEMIDX[2,0]>|<$ARRGIFTITEMNAME[2,0]>|<$ARRGIFTITECOUNT[1,2]>"), "-1||-1");
  EXPECT_EQ(Resolve("<$ARRGIFTITEMIDX[1,-1]>|<$ARRGIFTITEMIDX[1]>|<$ARRGIFTITEMIDX[,0]>"), "-1|-1|-1");
  SetTextVarGiftList(nullptr);
}

}  // namespace
}  // namespace quarn::test
