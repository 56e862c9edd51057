// Monster definitions by index or name, the activity log, the dice and
// payment prompts and the web post's refusals, on players of the world
// thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/user/EngineRegistries.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaWorldKit.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "player/PlayScriptRows.h"
#include "player/PlayVar.h"
#include "script/dispatch/DispatchParts.h"

namespace quarn::test {
namespace {

class LuaPrompts : public LuaWorldTest {
 protected:
  void SetUp() override {
    LuaWorldTest::SetUp();
    auto table = std::make_shared<TMonsterTable>();
    auto add = [&](std::int32_t idx, const std::string& name, std::int64_t ac1, std::int64_t ac2, std::int32_t boss) {
      auto m = std::make_shared<TMonInfo>();
      m->Idx = idx;
      m->sName = name;
      m->wAC1 = ac1;
      m->wAC2 = ac2;
      m->boIsBoss = boss;
      m->iAttribute = 0xFFFFFFFFu;
      table->Add(m);
    };
    add(12, "Wolf", 3, 7, 0);
    add(13, "12", 1, 1, 5);  // a monster named as a number
    reg.SetMonsterList(table);
    SetMonsterRegistries(&reg);
    TScriptActLog log;
    log.LogAct = [this](TPlayObject& p, std::int32_t act, const std::vector<std::int64_t>& n, const std::string& t) {
      std::string line = p.m_sCharName + ":" + std::to_string(act) + ":" + t;
      for (std::int64_t v : n) line += ":" + std::to_string(v);
      acts.push_back(line);
    };
    SetScriptActLog(std::move(log));
  }
  void TearDown() override {
    SetScriptActLog({});
    SetMonsterRegistries(nullptr);
    LuaWorldTest::TearDown();
  }
  std::string Eval(const std::string& expr) {
    Run("r = tostring((" + expr + "))");
    return Global("r");
  }
  TEngineRegistries reg;
  std::vector<std::string> acts;
};

TEST_F(LuaPrompts, MonsterFieldsByIndexOrName) {
  const std::pair<const char*, const char*> rows[] = {
      {"getdbmonfieldvalue('Wolf', 'ac')", "7"},   {"getdbmonfieldvalue('Wolf', 'AC1')", "3"},
      {"getdbmonfieldvalue('12', 'name')", "Wolf"},  // a number names the index
      {"getdbmonfieldvalue(13, 'isboss')", "1"},   {"getdbmonfieldvalue('Wolf', 'ISBOSS')", "0"},
      {"getdbmonfieldvalue('Wolf', 'attribute')", "-1"}, {"getdbmonfieldvalue('Wolf', 'nosuch')", "0"},
      {"getdbmonfieldvalue('Bear', 'ac')", "nil"}, {"getdbmonfieldvalue('99', 'ac')", "nil"},
  };
  for (const auto& [expr, want] : rows) EXPECT_EQ(Eval(expr), want) << expr;
}

TEST_F(LuaPrompts, DiceLabelsInChineseComeBackFromTheClientsDiceIntact) {
  InstallPlayerScriptRows();
  for (const std::string label : {"@rolled", "@掷骰子", "@再来·一次"}) {
    SCOPED_TRACE(label);
    Queued(ann);
    gate.Clear();
    // Lua holds its texts in GBK.
    Run("playdice(ann, 2, '" + Utf8ToGbk(label) + "')");
    EXPECT_EQ(ann->m_sPlayDiceLabel, label);
    const std::vector<TProcessMessage> q = Queued(ann);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].sMsg, Utf8ToGbk(label));  // as the queue hands it out
    On([&] { ann->Operate(const_cast<TProcessMessage&>(q[0])); });
    const std::vector<TSentMsg> sent = To(ann, SM_PLAYDICE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].body)["callback"], label);
  }
}

TEST_F(LuaPrompts, DicePaymentActivityAndWebPosts) {
  On([this] {
    for (int i = 0; i < 10; ++i) ann->Vart().SetVar(200 + i, i + 1, "D" + std::to_string(i));
    ann->Vart().SetVar(200, 257, "D0");  // only the low byte counts
  });
  Queued(ann);
  EXPECT_EQ(Eval("playdice(ann, 3, '@rolled')"), "true");
  EXPECT_EQ(Eval("playdice('77-77', 3, '@rolled')"), "false");
  const std::vector<TProcessMessage> q = Queued(ann);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_PLAYDICE);
  EXPECT_EQ(q[0].wParam, 3);
  EXPECT_EQ(q[0].nParam1, 0x04030201);
  EXPECT_EQ(q[0].nParam2, 0x08070605);
  EXPECT_EQ(q[0].nParam3, 0x0A09);
  EXPECT_EQ(q[0].sMsg, "@rolled");
  EXPECT_EQ(ann->m_sPlayDiceLabel, "@rolled");

  Run("pullpay(ann, 1, 2, 3, 4) pullpay('77-77', 1, 2, 3, 4)");
  const std::vector<TSentMsg> pay = To(ann, SM_PULLPAY);
  ASSERT_EQ(pay.size(), 1u);
  EXPECT_EQ(pay[0].head.Recog, 1);
  EXPECT_EQ(pay[0].head.Series, 4);

  Run("logact(ann, 7, 'won', 1, 2, 3, 4, 5) logact('77-77', 7, 'x')");
  ASSERT_EQ(acts.size(), 1u);
  EXPECT_EQ(acts[0].rfind("Ann:7:won 执行标签:", 0), 0u) << acts[0];
  EXPECT_EQ(acts[0].substr(acts[0].size() - 10), ":1:2:3:4:5");

  // Only http and https addresses; no line break in a header.
  for (const char* call : {"httppost('file:///etc/passwd', '', '{}')", "httppost('ftp://x', '', '{}')",
                           "httppost('http://x', '', '{\"A\":\"b\\\\r\\\\nC: d\"}')",
                           "httppost('http://x', '', 'not json')"}) {
    kit.log.Clear();
    Run(call);
    EXPECT_TRUE(LogHas("Lua Err:")) << call;
  }
  EXPECT_TRUE(httpPost.posted.empty());
  kit.log.Clear();
  Run("httppost('', 'body', '{}') httppost('https://example.invalid/x?q=1', 'body', '{\"A\":\"b\"}')");
  EXPECT_FALSE(LogHas("Lua Err:"));
  // The one with an address goes to the HTTP post worker, as it stands.
  ASSERT_EQ(httpPost.posted.size(), 1u);
  EXPECT_EQ(httpPost.posted[0].sUrl, "https://example.invalid/x?q=1");
  EXPECT_EQ(httpPost.posted[0].sParam, "body");
  EXPECT_EQ(httpPost.posted[0].sHead, "{\"A\":\"b\"}");
}

}  // namespace
}  // namespace quarn::test
