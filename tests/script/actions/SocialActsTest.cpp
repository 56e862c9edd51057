// The script's mail, guild and castle line checks, master bond talk,
// escort cart, cross-server calls and outside-service actions, run on a
// real player beside an NPC: mails through a real mail sender, guild and
// castle owners, the cross-server senders and the outside workers as
// recording doubles.
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "ItemActionTestKit.h"
#include "../npc/NpcTestKit.h"
#include "config/ConfigStore.h"
#include "engine/user/KuafuRecords.h"
#include "foundation/FileUtil.h"
#include "foundation/Profiler.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/sheet/KRExcel.h"
#include "monsters/CarMonster.h"
#include "script/actions/EnvKit.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/SocialActs.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ScriptFileService.h"
#include "script/npc/ScriptVars.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// Script-log lines holding the fragment.
int SocialActHits(const CaptureLog& log, const std::string& fragment) {
  int n = 0;
  for (const auto& l : log.Lines()) n += l.channel == TLogChannel::Script && l.text.find(fragment) != std::string::npos;
  return n;
}

class SocialActTong final : public IScriptTongClient {
 public:
  void SendReadKey(const std::string& k, std::int32_t i) override { Add("read0 " + k + " " + std::to_string(i)); }
  void SendReadKeyToUser(const std::string& k, std::int32_t i, const std::string& id) override {
    Add("read1 " + k + " " + std::to_string(i) + " " + id);
  }
  void SendReadKeyToAccount(const std::string& k, std::int32_t i, const std::string& id) override {
    Add("read2 " + k + " " + std::to_string(i) + " " + id);
  }
  void SendWriteKey(const std::string& k, const std::string& v, std::int32_t i, std::int32_t s) override {
    Add("write0 " + k + "=" + v + " " + std::to_string(i) + " " + std::to_string(s));
  }
  void SendWriteKeyToUser(const std::string& k, const std::string& v, std::int32_t i, const std::string& id,
                          std::int32_t s) override {
    Add("write1 " + k + "=" + v + " " + std::to_string(i) + " " + id + " " + std::to_string(s));
  }
  void SendWriteKeyToAccount(const std::string& k, const std::string& v, std::int32_t i, const std::string& id,
                             std::int32_t s) override {
    Add("write2 " + k + "=" + v + " " + std::to_string(i) + " " + id + " " + std::to_string(s));
  }
  void SendClearKey(const std::string& k, std::int32_t n) override { Add("clear " + k + " " + std::to_string(n)); }
  void SendGetKeyList() override { Add("list"); }
  void SendQueryKeyCount() override { Add("count"); }
  void UpLoadFile(std::int32_t i, const std::string& local, const std::string& server,
                  const std::string& shown) override {
    Add("up " + std::to_string(i) + " " + local + " " + server + " " + shown);
  }
  void DownLoadFile(std::int32_t i, const std::string& local, const std::string& server,
                    const std::string& shown) override {
    Add("down " + std::to_string(i) + " " + local + " " + server + " " + shown);
  }
  void Add(std::string s) { calls.push_back(std::move(s)); }
  std::vector<std::string> calls;
};

// A guild the player belongs to (the actions only test that there is one).
class SocialActGuild final : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  std::string GuildName() const override { return "Lions"; }
  std::int32_t GetUserRank(const std::string&) const override { return 1; }
};

class SocialActs : public ItemActionTest {
 protected:
  void SetUp() override {
    ItemActionTest::SetUp();
    RegisterSocialActs();
    SetScriptMailDeliver([this](std::unique_ptr<TMailInfo> m) { mail.Deliver(std::move(m)); });
    TDispatchWorld w;
    w.PlayerByName = [this](const std::string& n) -> TPlayObject* {
      for (TPlayObject* o : online)
        if (o->m_sCharName == n) return o;
      return nullptr;
    };
    SetDispatchWorld(w);
    TEnvSocial env;
    env.PlayerByAccount = [this](const std::string& id) -> TPlayObject* {
      for (TPlayObject* o : online)
        if (o->m_sUserID == id) return o;
      return nullptr;
    };
    SetEnvSocial(env);
    TScriptGuildOps ops;
    ops.ChangeGuildValue = [this](TPlayObject& p, int which, char op, std::int64_t v) {
      guildCalls.push_back(p.m_sCharName + " " + std::to_string(which) + op + std::to_string(v));
    };
    ops.RenameGuild = [this](const std::string& o, const std::string& n) {
      guildCalls.push_back("rename " + o + ">" + n);
      return renameCode;
    };
    ops.OpenQdr = [this](const std::string& g) {
      guildCalls.push_back("open " + g);
      return qdr;
    };
    ops.CloseQdr = [this] { return qdr; };
    SetScriptGuildOps(std::move(ops));
    TScriptCrossLinks cross;
    cross.SendToGates = [this](std::uint16_t id, std::int64_t recog, const std::string& body) {
      sent.push_back({id, recog, body});
    };
    cross.SendKuafuEx2 = [this](std::uint16_t id, std::int64_t recog, const std::string& body) {
      sent.push_back({id, recog, body});
    };
    SetScriptCrossLinks(std::move(cross));
    envir = (dir.path() / "Envir").string();
    std::filesystem::create_directories(envir);
    SetScriptFileStore(std::make_shared<TScriptFileStore>(envir));
  }
  void TearDown() override {
    for (TPlayObject* o : online) o->m_MyGuild = nullptr;
    SetScriptFileStore(nullptr);
    SetScriptMailDeliver({});
    SetScriptGuildOps({});
    SetScriptCrossLinks({});
    SetScriptOutside({});
    SetEnvSocial({});
    SetDispatchWorld({});
    g_boGetGiftList = false;
    g_boKuafuServer = false;
    TProfilingMgr::ResetForTest();
    ItemActionTest::TearDown();
  }
  TPlayObject* Online(const std::string& name, int x = 5, int y = 5) {
    TPlayObject* p = Player(name, x, y);
    online.push_back(p);
    return p;
  }
  void Act(std::int32_t code, TPlayObject* p, std::vector<std::string> params) {
    TSocialActProc proc = SocialActProc(code);
    ASSERT_NE(proc, nullptr) << code;
    Run(proc, p, Line(std::move(params)));
  }
  struct TCrossSent {
    std::uint16_t ident;
    std::int64_t recog;
    std::string body;
  };
  std::vector<TPlayObject*> online;
  std::vector<std::string> guildCalls;
  std::int32_t renameCode = -1;
  int qdr = 2;
  std::vector<TCrossSent> sent;
  TempDir dir;
  std::string envir;
};

// ---- mail ----

TEST_F(SocialActs, CollectedRewardsGoWithTheNextMailOfTheSamePlayerOnly) {
  TPlayObject* a = Online("Ann");
  TPlayObject* b = Online("Bob");
  Act(486, a, {"Single", "1", "a#b"});
  Act(486, a, {"ActSword", "2", ""});
  Act(486, b, {"Stack10", "3", "s"});
  // Bob's mail carries only Bob's collection.
  Act(309, b, {"7", "t", "m", ""});
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]->sUserID, b->m_sUserID);
  EXPECT_EQ(mails[0]->sItem, R"([{"Count":3,"Index":5001,"State":"|s|"}])");
  // Ann's: both of hers, the "#" of a state kept as "|".
  Act(309, a, {"7", "title", "memo", ""});
  ASSERT_EQ(mails.size(), 2u);
  const TMailInfo& m = *mails[1];
  EXPECT_EQ(m.btType, 7);
  EXPECT_EQ(m.sSendName, "系统");
  EXPECT_EQ(m.sLable, "title");
  EXPECT_EQ(m.sMemo, "memo");
  EXPECT_EQ(m.sItem, R"([{"Count":1,"Index":5002,"State":"|a|b|"},{"Count":2,"Index":5008,"State":"||"}])");
  // Spent: the next mail is empty; an explicit reward text wins and still
  // empties a collection.
  Act(309, a, {"7", "t", "m", ""});
  EXPECT_EQ(mails.back()->sItem, "[]");
  Act(486, a, {"Single", "1", ""});
  Act(309, a, {"7", "t", "m", "5008#4#q"});
  EXPECT_EQ(mails.back()->sItem, R"([{"Count":4,"Index":5008,"State":"|q|"}])");
  Act(309, a, {"7", "t", "m", ""});
  EXPECT_EQ(mails.back()->sItem, "[]");
}

TEST_F(SocialActs, RewardTextsBecomeJsonAndBadEntriesAreDropped) {
  struct Case {
    const char* text;
    const char* json;
  } cases[] = {
      {"", "[]"},
      {"5002#2", R"([{"Count":2,"Index":5002,"State":"||"}])"},
      {"Single#1#x&Nothing#1#y&5002#0#z&0#1#w&5008##", R"([{"Count":1,"Index":5002,"State":"|x|"}])"},
      {"&&", "[]"},
      {"5002#1#q\"u", R"([{"Count":1,"Index":5002,"State":"|q\"u|"}])"},
      {"ActSword#5#a&5002#1", R"([{"Count":5,"Index":5008,"State":"|a|"},{"Count":1,"Index":5002,"State":"||"}])"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptMailRewardJson(c.text), c.json) << c.text;
}

TEST_F(SocialActs, SendMailExFindsItsRecipient) {
  TPlayObject* a = Online("Ann");
  TPlayObject* bob = Online("Bob", 7, 7);
  struct Case {
    std::string to;
    std::string key;
  } cases[] = {
      {"Bob", "#Bob"},                          // online by name
      {"#Bob", "#Bob"},                         // one leading "#" dropped
      {bob->m_sUserID, bob->m_sUserID},         // online by user id
      {"abcdefghijklmnop", "abcdefghijklmnop"}, // 16 characters: an account id
      {"abcdefghijklmno", "#abcdefghijklmno"},  // 15: a character name
  };
  for (const Case& c : cases) {
    gate.Clear();
    Act(895, a, {c.to, "3", "t", "m", "5002#1"});
    ASSERT_FALSE(mails.empty());
    EXPECT_EQ(mails.back()->sUserID, c.key) << c.to;
    EXPECT_EQ(mails.back()->btType, 3);
    // A recipient keyed by name is told by the action itself.
    EXPECT_EQ(Sent(SM_NEWMAIL), c.key == "#Bob" ? 1 : 0) << c.to;
  }
}

TEST_F(SocialActs, NoMailOnTheCrossServerAndTheCollectionStays) {
  TPlayObject* a = Online("Ann");
  Act(486, a, {"Single", "1", ""});
  g_boKuafuServer = true;
  Act(309, a, {"1", "t", "m", ""});
  Act(895, a, {"Ann", "1", "t", "m", ""});
  EXPECT_TRUE(mails.empty());
  g_boKuafuServer = false;
  Act(309, a, {"1", "t", "m", ""});
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]->sItem, R"([{"Count":1,"Index":5002,"State":"||"}])");
}

// ---- guild and castle line checks ----

TEST_F(SocialActs, GuildValueLinesNeedANumberOrAnIntegerVariable) {
  TPlayObject* a = Online("Ann");
  Act(790, a, {"+", "3"});
  EXPECT_TRUE(guildCalls.empty()) << "no guild: nothing";
  SocialActGuild g;
  a->m_MyGuild = &g;
  CaptureLog log;
  Act(790, a, {"+", "0"});  // 0 is no valid literal
  Act(615, a, {"=", "abc"});
  EXPECT_TRUE(guildCalls.empty());
  EXPECT_EQ(SocialActHits(log, "行会信息修改参数错误"), 2);
  a->Vart().SetVar(ScriptVarNo("N1"), 0, "N1");
  Act(790, a, {"+", "N1"});
  a->Vart().SetVar(ScriptVarNo("N1"), 42, "N1");
  Act(791, a, {"-", "N1"});
  Act(792, a, {"=", "7"});
  Act(615, a, {"-", "100"});
  EXPECT_EQ(guildCalls, (std::vector<std::string>{"Ann 1+0", "Ann 2-42", "Ann 3=7", "Ann 0-100"}));
}

TEST_F(SocialActs, RenameFailuresRunTheFailureLabelWithTheirCode) {
  TPlayObject* a = Online("Ann");
  struct Case {
    std::string oldName, newName;
    std::int32_t answer;
    std::string code;  // empty: no label
  } cases[] = {
      {"Old", "", -1, "0"}, {"Old", "Old", -1, ""}, {"Old", "New", 1, "1"},
      {"Old", "New@", 2, "2"}, {"Old", "Taken", 3, "3"}, {"Old", "New", -1, ""},
  };
  for (const Case& c : cases) {
    host.gotos.clear();
    renameCode = c.answer;
    Act(905, a, {c.oldName, c.newName});
    if (c.code.empty()) {
      EXPECT_TRUE(host.gotos.empty()) << c.newName;
    } else {
      ASSERT_EQ(host.gotos, std::vector<std::string>{"@ChangeGuildNameFail"}) << c.newName;
      EXPECT_EQ(a->m_sCustParam[0], c.code) << c.newName;
    }
  }
  // No old name: a script error; the cross server: nothing at all.
  guildCalls.clear();
  CaptureLog log;
  Act(905, a, {"", "New"});
  EXPECT_EQ(SocialActHits(log, "CHANGEGUILDNAME"), 1);
  g_boKuafuServer = true;
  Act(905, a, {"Old", "New"});
  EXPECT_TRUE(guildCalls.empty());
}

TEST_F(SocialActs, SiegeOrdersTellThePlayerWhenThereIsNothingToDo) {
  TPlayObject* a = Online("Ann");
  struct Case {
    std::int32_t code;
    int answer;
    const char* line;  // nullptr: no line
  } cases[] = {
      {2001, 0, "城堡未找到！！！"}, {2001, 1, "攻科已开启, 不能重复开启！！！"}, {2001, 2, nullptr},
      {2002, 0, "城堡未找到！！！"}, {2002, 1, "攻科已关闭, 不能重复关闭！！！"}, {2002, 2, nullptr},
  };
  for (const Case& c : cases) {
    gate.Clear();
    qdr = c.answer;
    Act(c.code, a, {"all"});
    const std::string body = Sent(SM_SYSMESSAGE) ? LastSent(SM_SYSMESSAGE)->body : std::string();
    if (c.line)
      EXPECT_NE(body.find(c.line), std::string::npos) << c.code << " " << c.answer;
    else
      EXPECT_EQ(Sent(SM_SYSMESSAGE), 0) << c.code;
  }
  EXPECT_EQ(guildCalls.front(), "open *") << "ALL in any case means every guild";
}

// ---- master bond ----

class SocialMaster : public SocialActs {
 protected:
  void SetUp() override {
    SocialActs::SetUp();
    TScript& block = AddBlock(npc);
    for (const char* l : {"@MasterCheckDir", "@HumanTypeErr", "@StartGetMaster", "@StartMaster", "@MasterDirErr",
                          "@WateMaster", "@RevMaster", "@EndMaster", "@EndMasterFail"})
      AddPage(block, UpperAscii(l), {{{}, "", {quarn::test::Act(l)}}});
    a = Online("Ann", 5, 5);
    b = Online("Bob", 6, 5);
    a->m_btDirection = 2;  // faces (6, 5)
    b->m_btDirection = 6;  // faces (5, 5)
  }
  std::vector<std::string> Labels() {
    std::vector<std::string> out = cmds.done;
    cmds.done.clear();
    return out;
  }
  NpcTestCommands cmds;
  TPlayObject* a = nullptr;
  TPlayObject* b = nullptr;
};

TEST_F(SocialMaster, TheTalkBindsMasterAndApprentice) {
  Act(277, a, {});
  EXPECT_EQ(Labels(), (std::vector<std::string>{"@StartGetMaster", "@StartMaster"}));
  Act(277, a, {"requestmaster"});
  EXPECT_EQ(Labels(), (std::vector<std::string>{"@WateMaster", "@RevMaster"}));
  Act(277, a, {"RESPONSEMASTER", "ok"});
  EXPECT_EQ(Labels(), (std::vector<std::string>{"@EndMaster", "@EndMaster"}));
  EXPECT_EQ(a->m_sMasterName, "Bob");
  EXPECT_TRUE(a->m_boMaster);
  EXPECT_EQ(a->m_MasterList, std::vector<std::string>{b->m_sUserID});
  EXPECT_EQ(b->m_sMasterName, "Ann");
  EXPECT_FALSE(b->m_boMaster);
  EXPECT_FALSE(a->m_boStartMaster || b->m_boStartMaster);
  // A player with a master name cannot start again.
  Act(277, a, {});
  EXPECT_TRUE(Labels().empty());
}

TEST_F(SocialMaster, RefusalsLooksAndBoundPartners) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::vector<std::string>> steps;
    std::vector<std::string> labels;
  } cases[] = {
      {"looks away", [this] { b->m_btDirection = 2; }, {{}}, {"@MasterDirErr", "@MasterCheckDir"}},
      {"nobody in front", [this] { a->m_btDirection = 0; }, {{}}, {"@MasterCheckDir"}},
      {"answer no", [] {}, {{}, {"REQUESTMASTER"}, {"RESPONSEMASTER", "no"}},
       {"@StartGetMaster", "@StartMaster", "@WateMaster", "@RevMaster", "@EndMasterFail", "@EndMasterFail"}},
      {"ok without a request", [] {}, {{}, {"RESPONSEMASTER", "OK"}}, {"@StartGetMaster", "@StartMaster"}},
      // Bob is bound already: his bond is never overwritten.
      {"partner bound", [this] { b->m_sMasterName = "Carl"; }, {{}, {"REQUESTMASTER"}, {"RESPONSEMASTER", "OK"}},
       {"@StartGetMaster", "@StartMaster", "@WateMaster", "@RevMaster", "@EndMasterFail", "@EndMasterFail"}},
  };
  for (const Case& c : cases) {
    a->m_btDirection = 2;
    b->m_btDirection = 6;
    a->m_sMasterName.clear();
    b->m_sMasterName.clear();
    a->m_boStartMaster = b->m_boStartMaster = false;
    a->m_sPoseMasterID.clear();
    b->m_sPoseMasterID.clear();
    c.arrange();
    for (const auto& step : c.steps) Act(277, a, step);
    EXPECT_EQ(Labels(), c.labels) << c.name;
    EXPECT_TRUE(a->m_sMasterName.empty()) << c.name;
    if (std::string(c.name) == "partner bound") EXPECT_EQ(b->m_sMasterName, "Carl");
  }
}

// ---- escort cart ----

TEST_F(SocialActs, CartLinesSteerALiveCartOnly) {
  FakeClock clock;
  clock.SetUnixMs(1'700'000'000'000);
  TPlayObject* a = Online("Ann");
  Act(481, a, {"600", "0"});  // no cart: nothing
  auto cart = std::make_unique<TCarMonster>();
  cart->m_PEnvir = map.get();
  a->m_ObjCar = cart.get();
  Act(481, a, {"600", "0"});
  EXPECT_EQ(cart->m_nAliveTime, 1'700'000'000 + 600) << "ten minutes from now";
  EXPECT_FALSE(cart->m_boCarLiveAtMasterOffLine);
  cart->m_RunPath = {1, 2};
  Act(480, a, {"12", "14", "3"});
  EXPECT_EQ(cart->m_naimX, 12);
  EXPECT_EQ(cart->m_naimY, 14);
  EXPECT_EQ(cart->m_nLostRange, 3);
  EXPECT_TRUE(cart->m_boRunPathing);
  EXPECT_TRUE(cart->m_RunPath.empty()) << "a new path on the next move";
  Act(481, a, {"600", "1"});
  EXPECT_TRUE(cart->m_boCarLiveAtMasterOffLine);
  Act(257, a, {"anything"});  // MARRY: no effect
  Act(326, a, {"anything"});  // MAKEDARTCAR: no effect
  Act(327, a, {});
  EXPECT_TRUE(cart->m_boGhost) << "TAKEDARTCAR removes the cart at once";
  a->m_ObjCar = nullptr;
}

// ---- cross-server calls ----

TEST_F(SocialActs, BackCallsCarryTheRecordToTheirSide) {
  TPlayObject* a = Online("Ann");
  const std::string name51 = "a" + std::string("名名名名名名名名名名名名名名名名名名名名名名名名名");  // 1 + 25*2 GBK bytes
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  Act(833, a, {"1", "x"});  // BFBACKCALL only from a home server
  EXPECT_TRUE(sent.empty());
  Act(832, a, {"4", name51, std::string(300, 'p'), "two"});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].ident, GM_KUAFU_REFMSG);
  EXPECT_EQ(sent[0].recog, 4);
  TKuafuMsg m{};
  char raw[sizeof(TKuafuMsg) + 1] = {};
  DecodeBuffer(sent[0].body, raw, sizeof raw);
  std::memcpy(&m, raw, sizeof m);
  EXPECT_EQ(m.nParam1, 4);
  EXPECT_EQ(m.sUserID.len, 49) << "cut to 50 bytes on a whole character";
  EXPECT_EQ(m.sUserID.Get(), name51.substr(0, 1 + 24 * 3));
  EXPECT_EQ(m.sParam1.len, 255);
  EXPECT_EQ(m.sParam2.Get(), "two");
  CaptureLog log;
  Act(832, a, {"x", "Ann"});
  EXPECT_EQ(SocialActHits(log, "KFBACKCALL"), 1);
  EXPECT_EQ(SocialActHits(log, "[脚本错误]  脚本命令:KFBACKCALL "), 1) << "the keyword only as the command, no error text";
  EXPECT_EQ(sent.size(), 1u);
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });
  Act(832, a, {"1", "Ann"});
  EXPECT_EQ(sent.size(), 1u) << "KFBACKCALL only on the cross server";
  Act(833, a, {"0", "Ann", "p", "q"});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].ident, GM_KUAFU_BFBACKCALL);
  EXPECT_EQ(sent[1].recog, 0);
  // Without the cross-server manager: nothing sent, said once.
  SetScriptCrossLinks({});
  CaptureLog missing;
  Act(833, a, {"0", "Ann"});
  Act(833, a, {"0", "Ann"});
  EXPECT_EQ(sent.size(), 2u);
}

// ---- outside services ----

TEST_F(SocialActs, HttpPostsBuildTheirFormBody) {
  TPlayObject* a = Online("Ann");
  std::vector<TScriptPost> posts;
  TScriptOutside out;
  out.HttpPost = [&posts](const TScriptPost& p) { posts.push_back(p); };
  SetScriptOutside(out);
  Act(940, a, {"http://h/x", "1", "v1", "", "a&b=c", ""});
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].boJson);
  // The post worker builds the form body from the four values (its tests).
  EXPECT_EQ(posts[0].sUrl, "http://h/x");
  EXPECT_EQ(posts[0].sParam1, "v1");
  EXPECT_EQ(posts[0].sParam2, "");
  EXPECT_EQ(posts[0].sParam3, "a&b=c");
  EXPECT_EQ(posts[0].sParam4, "");
  CaptureLog log;
  Act(940, a, {"", "0", "v"});
  Act(940, a, {"file:///etc/passwd", "0", "v"});
  Act(940, a, {"ftp://h", "0", "v"});
  EXPECT_EQ(posts.size(), 1u);
  EXPECT_EQ(SocialActHits(log, "HTTPPOST"), 3);
}

TEST_F(SocialActs, KeyStoreLinesFollowTheirScopesAndTheSwitch) {
  TPlayObject* a = Online("Ann");
  SocialActTong tong;
  TScriptOutside out;
  out.Tong = &tong;
  SetScriptOutside(out);
  auto all = [&] {
    Act(949, a, {"0", "1", "x", "mykey"});
    Act(949, a, {"0", "1", "", "mykey"});  // an empty id: nothing, even server-wide
    Act(949, a, {"1", "2", "u9", "k"});
    Act(949, a, {"3", "2", "u9", "k"});  // no such scope
    Act(950, a, {"2", "3", "acc", "k", "v"});
    Act(953, a, {"5", "acc", "k"});
    Act(954, a, {"5", "acc", "k", "v"});
    Act(955, a, {"1", "k"});
    Act(956, a, {});
    Act(957, a, {});
  };
  all();
  EXPECT_TRUE(tong.calls.empty()) << "the zone interconnect is off";
  g_DataConfig.Modify([](TGameConfig& c) { c.boAllowTongqu = true; });
  all();
  EXPECT_EQ(tong.calls, (std::vector<std::string>{"read0 mykey 1", "read1 k 2 u9", "write2 k=v 3 acc 2",
                                                 "read2 k 5 acc", "write2 k=v 5 acc 2", "clear k 1", "list",
                                                 "count"}));
}

TEST_F(SocialActs, FileTransfersNameTheQuestScriptsAndStayInTheirFolder) {
  TPlayObject* a = Online("Ann");
  SocialActTong tong;
  TScriptOutside out;
  out.Tong = &tong;
  SetScriptOutside(out);
  g_DataConfig.Modify([](TGameConfig& c) { c.boAllowTongqu = true; });
  CaptureLog log;
  // Names that leave the quest scripts' folder: up past it, absolute, drive.
  Act(951, a, {"1", "..\\Setup.json", "s.json"});
  Act(952, a, {"1", "s.txt", "..\\Market_Def\\QFunction-0.txt"});
  Act(952, a, {"1", "s.txt", "/etc/x.txt"});
  Act(951, a, {"1", "C:\\x.txt", "s"});
  Act(951, a, {"0", "a.txt", "s"});  // index 0: nothing
  EXPECT_TRUE(tong.calls.empty());
  EXPECT_EQ(SocialActHits(log, "TONGUPLOAD"), 2);
  EXPECT_EQ(SocialActHits(log, "TONGDOWNLOAD"), 2);
  // The scripts go both ways, named relative to the folder; the result
  // label gets the name as the script gave it.
  const std::filesystem::path diary = std::filesystem::path(envir) / "QuestDiary";
  Act(951, a, {"2", "Task\\a.txt", "srv/a.txt"});
  Act(952, a, {"3", "srv/b.txt", "b.txt"});
  Act(952, a, {"4", "srv/c.txt", "sub\\..\\c.txt"});
  ASSERT_EQ(tong.calls.size(), 3u);
  EXPECT_EQ(tong.calls[0], "up 2 " + (diary / "Task/a.txt").string() + " srv/a.txt Task\\a.txt");
  EXPECT_EQ(tong.calls[1], "down 3 " + (diary / "b.txt").string() + " srv/b.txt b.txt");
  EXPECT_EQ(tong.calls[2], "down 4 " + (diary / "c.txt").string() + " srv/c.txt sub\\..\\c.txt");
}

TEST_F(SocialActs, AccountMessagesLogTheirLengthOnly) {
  TPlayObject* a = Online("Ann");
  std::vector<TScriptPost> posts;
  TScriptOutside out;
  out.AccountCheck = [&posts](const TScriptPost& p) { posts.push_back(p); };
  SetScriptOutside(out);
  g_DataConfig.Modify([](TGameConfig& c) { c.nPlateFormid = 9; });
  CaptureLog log;
  Act(958, a, {""});
  Act(958, a, {"secret-token"});
  Act(959, a, {"abc"});
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_FALSE(posts[0].boJson);
  EXPECT_TRUE(posts[1].boJson);
  EXPECT_EQ(posts[0].sParam1, "secret-token");
  EXPECT_EQ(posts[0].nParam1, 9);
  EXPECT_TRUE(log.Contains("SENDLOGINMSG=====>12 bytes", TLogChannel::Data));
  EXPECT_TRUE(log.Contains("LOGINCHECKENT=====>3 bytes", TLogChannel::Data));
  EXPECT_FALSE(log.Contains("secret-token", TLogChannel::Data));
}

TEST_F(SocialActs, GiftQueriesAreSignedWithoutTheKey) {
  TScriptGiftQuery q;
  q.sDomain = "http://v";
  q.nGiftType = 3;
  q.sGiftCode = "ABsign=CD";
  q.sRoleName = "名字 x";
  q.sServerId = "S1";
  q.sUid = "acc";
  q.sKey = "KEY0123456789KEY0123456789KEY012";
  q.nTime = 1700000000;
  q.sRandom = "r4nd";
  const std::string sign =
      TextMd5Hex("http://vABsign=CD3名字 xS1accKEY0123456789KEY0123456789KEY0121700000000r4nd");
  EXPECT_EQ(ScriptGiftQuery(q), "domain=http%3A%2F%2Fv&gift_code=ABsign%3DCD&gift_type=3&rolename=%E5%90%8D%E5%AD%97%20x"
                                "&serverid=S1&uid=acc&sign=" + sign + "&rqtime=1700000000&rqrandom=r4nd");
  EXPECT_EQ(ScriptGiftQuery(q).find(q.sKey), std::string::npos);
  q.nGiftType = 1;
  EXPECT_EQ(ScriptGiftQuery(q).find("gift_code"), std::string::npos);
}

TEST_F(SocialActs, GiftRequestsWaitForTheirAnswer) {
  TPlayObject* a = Online("Ann");
  std::vector<std::string> queries;
  int listRequests = 0;
  TScriptOutside out;
  out.GiftPost = [&queries](const std::string& q, TPlayObject&) { queries.push_back(q); };
  out.RequestGiftList = [&listRequests] { ++listRequests; };
  SetScriptOutside(out);
  Act(561, a, {"0"});
  EXPECT_TRUE(queries.empty());
  Act(561, a, {"3", "AB&CD"});
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_NE(queries[0].find("gift_code=ABCD&"), std::string::npos);
  EXPECT_TRUE(a->m_boWaitGiftRequest);
  EXPECT_EQ(a->m_btLocalSoleGift, 1);
  Act(561, a, {"3", "AB"});  // waiting for the answer
  EXPECT_EQ(queries.size(), 1u);
  a->m_boWaitGiftRequest = false;
  Act(560, a, {});
  Act(560, a, {});  // one list request at a time
  EXPECT_EQ(listRequests, 1);
  Act(561, a, {"1"});  // the list request runs
  EXPECT_EQ(queries.size(), 1u);
}

TEST_F(SocialActs, GiftQueriesCarryTheLocalWallClockReadAsUtc) {
  TPlayObject* a = Online("Ann");
  std::vector<std::string> queries;
  TScriptOutside out;
  out.GiftPost = [&queries](const std::string& q, TPlayObject&) { queries.push_back(q); };
  SetScriptOutside(out);
  // Eight hours east of UTC: the platform's time is the true time plus 8 h.
  const char* oldTz = std::getenv("TZ");
  const std::string savedTz = oldTz ? oldTz : "";
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  {
    test::FakeClock clock(1'000'000, 1'700'000'000'000LL);
    Act(561, a, {"1"});
  }
  if (oldTz)
    ::setenv("TZ", savedTz.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_NE(queries[0].find("&rqtime=1700028800&"), std::string::npos) << queries[0];
}

TEST_F(SocialActs, ProfilingSwitches) {
  TPlayObject* a = Online("Ann");
  Act(973, a, {"0"});
  EXPECT_FALSE(TProfilingMgr::Enabled());
  Act(973, a, {"1"});
  EXPECT_TRUE(TProfilingMgr::Enabled());
  Act(973, a, {"0"});
  EXPECT_FALSE(TProfilingMgr::Enabled());
}

}  // namespace
}  // namespace quarn::test
