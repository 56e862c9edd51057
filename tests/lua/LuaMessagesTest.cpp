// Messages to players and the task panel on real players of two maps: each
// kind and mode over its audiences as one table, the bodies' key orders and
// escaping, the timed message, notices, mail attachments and task entries.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <nlohmann/json.hpp>

#include "engine/EngineSettings.h"
#include "engine/RefMsgBodies.h"
#include "foundation/TextCoding.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaWorldKit.h"
#include "lua/world/ClientFunctions.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {
namespace {

// Fixture that runs one Lua call and works out where its message landed. Three stores are read:
// the gate's packets for ann, bob and cid, the lines in world, and those in social.sent. They keep
// growing from call to call, so a test with several calls runs Clear between them; otherwise an
// earlier message would count towards the next call's audience.
class LuaMessagesTest : public LuaWorldTest {
 protected:
  // Who got the last call's SM_SYSMESSAGE: "ann", "map" (Ann and Bob, not
  // Cid), "world", "guild", "group" or "none".
  std::string Audience() {
    const bool a = !To(ann, SM_SYSMESSAGE).empty(), b = !To(bob, SM_SYSMESSAGE).empty(),
               c = !To(cid, SM_SYSMESSAGE).empty();
    std::vector<std::string> got;
    // Ann and Bob without Cid is the only pair read as the map. Any other mix, such as all three
    // or Bob alone, becomes "players?", which no row expects, so the failure shows up by name.
    if (a && b && !c) got.push_back("map");
    else if (a && !b && !c) got.push_back("ann");
    else if (a || b || c) got.push_back("players?");
    // The text before the first ':' names the channel, so "top:hi Ann:3:Ann:U_Ann:0" counts as
    // "top". An entry with no ':' is taken whole.
    for (const std::string& w : world) got.push_back(w.substr(0, w.find(':')));
    for (const std::string& s : social.sent) got.push_back(s.substr(0, s.find(':')));
    if (got.empty()) return "none";
    std::string out;
    // Every audience reached is joined with "+", so a message that leaks to a second place reads
    // "ann+world", and two world lines read "world+world". A row expecting one plain name
    // therefore also rules out extra deliveries there.
    for (const std::string& g : got) out += (out.empty() ? "" : "+") + g;
    return out;
  }
  void Clear() {
    gate.Clear();
    world.clear();
    social.sent.clear();
  }
};

TEST_F(LuaMessagesTest, EachKindAndModeReachesItsAudience) {
  struct Row {
    std::string call;
    const char* who;
  };
  // The same mode number means different audiences in different functions: 4 is the map for
  // sendmsg but the group for sendmsgnew, whose map mode is 3. The centre message takes its mode
  // as text and has gaps at 3 and 6. Modes past the last one reach nobody.
  const Row rows[] = {
      {"sendmsg(ann, 1, 'x')", "ann"},
      {"sendmsg(ann, 2, 'x')", "world"},
      {"sendmsg('77-77', 2, 'x')", "world"},  // the world without a live creature
      {"sendmsg(ann, 3, 'x')", "guild"},
      {"sendmsg(ann, 4, 'x')", "map"},
      {"sendmsg(ann, 5, 'x')", "group"},
      {"sendmsg(ann, 6, 'x')", "none"},
      {"sendmsg('77-77', 1, 'x')", "none"},
      {"sendmsgnew(ann, 1, 2, 'x', 0, 5)", "ann"},
      {"sendmsgnew('77-77', 1, 2, 'x', 1, 5)", "world"},
      {"sendmsgnew(ann, 1, 2, 'x', 2, 5)", "guild"},
      {"sendmsgnew(ann, 1, 2, 'x', 3, 5)", "map"},
      {"sendmsgnew(ann, 1, 2, 'x', 4, 5)", "group"},
      {"sendmsgnew(ann, 1, 2, 'x', 5, 5)", "none"},
      {"sendmovemsg(ann, 0, 1, 2, 3, 4, 'x')", "ann"},
      {"sendmovemsg(ann, 1, 1, 2, 3, 4, 'x')", "world"},
      {"sendmovemsg(ann, 2, 1, 2, 3, 4, 'x')", "guild"},
      {"sendmovemsg(ann, 3, 1, 2, 3, 4, 'x')", "map"},
      {"sendmovemsg(ann, 4, 1, 2, 3, 4, 'x')", "group"},
      {"sendmovemsg(ann, 5, 1, 2, 3, 4, 'x')", "none"},
      {"sendcentermsg(ann, 1, 2, 'x', '0', 3, '')", "ann"},
      {"sendcentermsg(ann, 1, 2, 'x', 'zz', 3, '')", "ann"},  // not a number: 0
      {"sendcentermsg(ann, 1, 2, 'x', '1', 3, '')", "world"},
      {"sendcentermsg(ann, 1, 2, 'x', '2', 3, '')", "guild"},
      {"sendcentermsg(ann, 1, 2, 'x', '3', 3, '')", "none"},
      {"sendcentermsg(ann, 1, 2, 'x', '4', 3, '')", "map"},
      {"sendcentermsg(ann, 1, 2, 'x', '6', 3, '')", "none"},
      {"sendcentermsg(ann, 1, 2, 'x', '7', 3, '')", "group"},
      {"sendtopchatboardmsg(ann, 0, 1, 2, 3, 'x', 0)", "top"},
      {"sendtopchatboardmsg(ann, 1, 1, 2, 3, 'x', 0)", "ann"},
      {"sendtopchatboardmsg(ann, 2, 1, 2, 3, 'x', 0)", "guild"},
      {"sendtopchatboardmsg(ann, 3, 1, 2, 1, 'x', 0)", "map"},
      {"sendtopchatboardmsg(ann, 4, 1, 2, 3, 'x', 0)", "group"},
      {"sendtopchatboardmsg(ann, 5, 1, 2, 3, 'x', 0)", "none"},
      {"sendcustommsg('77-77', 0, 'x', 1, 2, 3, 4)", "custom"},
      {"sendcustommsg(ann, 1, 'x', 1, 2, 3, 4)", "ann"},
      {"sendcustommsg(ann, 2, 'x', 1, 2, 3, 4)", "groupcustom"},
      {"sendcustommsg(ann, 3, 'x', 1, 2, 3, 4)", "guildcustom"},
      {"sendcustommsg(ann, 4, 'x', 1, 2, 3, 4)", "custom"},
      {"sendcustommsg(ann, 5, 'x', 1, 2, 3, 4)", "none"},
      {"guildnoticemsg(ann, 1, 2, 'x', 'self')", "ann"},
      {"guildnoticemsg(ann, 1, 2, 'x', 'Group')", "group"},
      {"guildnoticemsg(ann, 1, 2, 'x', 'map')", "mapline"},
      {"guildnoticemsg(ann, 1, 2, 'x', 'guild')", "line"},
      {"sendmapmsg('NoMap', 'x')", "none"},
      {"sendmapmsg('MapA', '')", "none"},
  };
  TMapManager maps;  // no map of those names
  SetEnvirMapManager(&maps);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.call);
    Clear();
    Run(r.call);
    EXPECT_EQ(Audience(), r.who);
  }
  // The manager is a local of this test, so the global pointer must be dropped before it goes out
  // of scope. The loop uses EXPECT rather than ASSERT, so a failing row does not return early past
  // this line.
  SetEnvirMapManager(nullptr);
}

TEST_F(LuaMessagesTest, BodiesInTheirKeyOrderWithTextsEscaped) {
  // Quotes, a line break and bytes that are no GBK arrive escaped or replaced.
  SetGlobal("t", Utf8ToGbk("他说\"好\"\n") + "\xFF\xFF");
  Run("sendmsgnew(ann, 1, 2, t, 0, 5)");
  const auto line = BodiesTo(ann, SM_SYSMESSAGE);
  ASSERT_EQ(line.size(), 1u);
  // With exceptions switched off, malformed JSON gives a discarded value, which the next line
  // reports together with the raw body instead of throwing.
  const auto j = nlohmann::json::parse(line[0], nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << line[0];
  // rfind with start 0 is a "starts with" check. It fixes the key order, which the parsed object
  // can't show, and stops before whatever replaced the two 0xFF bytes.
  EXPECT_EQ(line[0].rfind(R"({"Type":13,"FColor":1,"BColor":2,"Msg":"他说\"好\"\n)", 0), 0u) << line[0];
  EXPECT_EQ(j["time"], 5);

  // Bodies are compared as whole strings, since key order matters here. Small differences between
  // rows carry the rules: 'lab' adds no Label key while '@lab' does, a lower-case %s stays as it
  // is while %S becomes the player's name, and a last argument of 1 on the top board leaves
  // SendName and SendId empty.
  const struct {
    const char* call;
    const char* body;
  } rows[] = {
      {"sendmovemsg(ann, 0, 1, 2, 3, 4, 'x')", R"({"FColor":1,"BColor":2,"Y":3,"Count":4,"Msg":"x","Type":5})"},
      {"sendcentermsg(ann, 1, 2, 'x', '0', 3, 'lab')", R"({"Type":6,"FColor":1,"BColor":2,"Msg":"x","Time":3})"},
      {"sendcentermsg(ann, 1, 2, 'x', '0', 3, '@lab')",
       R"({"Type":6,"FColor":1,"BColor":2,"Msg":"x","Time":3,"Label":"@lab"})"},
      {"sendtopchatboardmsg(ann, 1, 1, 2, 3, '%s!', 0)",
       R"({"Msg":"%s!","FColor":1,"BColor":2,"SendName":"Ann","SendId":"U_Ann","Type":8,"Time":3})"},
      {"sendtopchatboardmsg(ann, 1, 1, 2, 3, 'x', 1)",
       R"({"Msg":"x","FColor":1,"BColor":2,"SendName":"","SendId":"","Type":8,"Time":3})"},
      {"sendcustommsg(ann, 1, 'x', 1, 2, 3, 4)",
       R"({"Msg":"x","FColor":1,"BColor":2,"Type":10,"X":3,"Y":4,"SendName":"Ann","SendId":"U_Ann"})"},
      {"guildnoticemsg(ann, 1, 2, '%S at %m', 'SELF')",
       R"({"Msg":"Ann at MapA","FColor":1,"BColor":2,"Type":0,"SendName":"Ann","SendId":"U_Ann"})"},
  };
  mapA->sMapDesc = "MapA";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.call);
    Clear();
    Run(r.call);
    // Comparing the whole list also proves that exactly one message was sent.
    EXPECT_EQ(BodiesTo(ann, SM_SYSMESSAGE), std::vector<std::string>{r.body});
  }
  // Mode 5 of the centre message clears the delayed jumps first.
  Clear();
  // All of Ann's packets are read without filtering by ident, because the order of the two is what
  // is being checked.
  Run("sendcentermsg(ann, 1, 2, 'x', '5', 3, '')");
  const auto sent = To(ann);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].head.Ident, SM_CLEARDELAYGOTO);
  EXPECT_EQ(sent[1].head.Ident, SM_SYSMESSAGE);
  // The top board of the whole server names the player only for sender kind 0.
  Clear();
  Run("sendtopchatboardmsg(ann, 0, 1, 2, 3, 'hi %S', 0) sendtopchatboardmsg(ann, 0, 1, 2, 3, 'x', 2)");
  const std::vector<std::string> tops{"top:hi Ann:3:Ann:U_Ann:0", "top:x:3:::2"};
  EXPECT_EQ(world, tops);
  // The players' own top-board line: the receiver when no sender was given, nobody for kind 1.
  Clear();
  // With no sender given, kind 2 falls back to the receiver's own name and id. Kind 1 omits both
  // keys, unlike the Lua call above, which sends them as empty strings.
  ann->SysTopChatMsg("t", 1, 2, 3, {}, {}, 2);
  ann->SysTopChatMsg("t", 1, 2, 3, {}, {}, 1);
  EXPECT_EQ(BodiesTo(ann, SM_SYSMESSAGE),
            (std::vector<std::string>{
                R"({"Msg":"t","FColor":1,"BColor":2,"SendName":"Ann","SendId":"U_Ann","Type":8,"Time":3})",
                R"({"Msg":"t","FColor":1,"BColor":2,"Type":8,"Time":3})"}));
}

TEST_F(LuaMessagesTest, TimedMessageSwitchesAndRawLuaMessages) {
  const Tick now = GetTickCount64();
  // The delay is given in seconds and stored as a tick in milliseconds. A delay of 0 still waits
  // one second (now + 1000), although the client is told Time 0; a delay of 5 gives now + 5000.
  Run("senddelaymsg(ann, 'bye', 0, 3, 1, '@end', 7)");
  EXPECT_EQ(ann->m_nTimeTick, now + 1000);
  EXPECT_TRUE(ann->m_boTimeMsg);
  EXPECT_EQ(ann->m_sTimeMsgLabel, "@end");
  EXPECT_EQ(ann->m_TimeMsgNpc, npc.get());
  EXPECT_EQ(BodiesTo(ann, SM_SYSMESSAGE),
            std::vector<std::string>{R"({"Type":14,"Msg":"bye","FColor":3,"Time":0,"X":7,"isDelete":true})"});
  Run("senddelaymsg(ann, 'bye', 5, 3, 0, '', 7)");
  EXPECT_EQ(ann->m_nTimeTick, now + 5000);
  EXPECT_FALSE(ann->m_boChangeMapClaer);

  // The filter is switched on twice to show that a repeated call keeps it on rather than toggling
  // it.
  Run("filterglobalmsg(ann, 1) filterglobalmsg(ann, 1) sendredvartoclient(ann)");
  EXPECT_TRUE(ann->m_boFilterGlobalMsg);
  EXPECT_EQ(ann->m_boRefConfigToGate, 2);
  EXPECT_TRUE(ann->m_boRedPointSendNow);

  gate.Clear();
  Run("sendluamsg(ann, 9, 1, 2, 3, 'raw')");
  const auto lua = To(ann, SM_LUAMSG);
  ASSERT_EQ(lua.size(), 1u);
  EXPECT_EQ(lua[0].head.Recog, 9);
  EXPECT_EQ(lua[0].head.Series, 3);
  EXPECT_EQ(lua[0].body, "raw");
}

TEST_F(LuaMessagesTest, AreaLuaMessagesCarryChineseTextsToTheClientConvertedOnce) {
  // A hidden player's area messages wait in its own queue: read there and
  // built as its viewers' clients get them.
  ann->m_RealboFixedHideMode = true;
  for (const std::string text : {"raw", "你好，世界", "装备·强化成功"}) {
    SCOPED_TRACE(text);
    // Reading the queue empties it, so this discarded read removes leftovers and the next one sees
    // only this round's message.
    Queued(ann);
    Run("sendrefluamsg(ann, 9, 1, 2, 3, '" + Utf8ToGbk(text) + "')");  // Lua holds its texts in GBK
    const auto q = Queued(ann);
    ASSERT_EQ(q.size(), 1u);
    ASSERT_EQ(q[0].wIdent, RM_LUAMSG);
    EXPECT_EQ(q[0].sMsg, Utf8ToGbk(text));
    TDefaultMessage head;
    std::string body;
    ASSERT_TRUE(BuildRefClientMsg(q[0], *ann, TEngineLinkSettings{}, head, body));
    EXPECT_EQ(head.Ident, SM_LUAMSG);
    EXPECT_EQ(head.Recog, 9);
    // The queued text is still GBK, while the decoded client body equals the UTF-8 source. A
    // missing or second conversion would garble the two Chinese texts; "raw" is the same in both
    // encodings.
    EXPECT_EQ(DeCodeString(body), text);
  }
  ann->m_RealboFixedHideMode = false;
}

TEST_F(LuaMessagesTest, MailReceiversAndAttachments) {
  online = {ann, bob};
  // A leading '#' asks for an online player by name, so '#Bob' becomes U_Bob, while a receiver
  // without it is used as the id. Attachments are index#count#bind joined by '&'. In the first
  // mail '6#3' names no bind and takes the 1 of the entry before it. In the third, index 0, count
  // 0, plain junk, a count of 'x' and an empty entry all drop out, leaving only item 9.
  Run("sendmail('#Bob', 2, 'T', 'M', '5#2#1&6#3') sendmail('#Zed', 1, 'T', 'M', '') "
      "sendmail('U_Cid', 1, 'T', 'M', '0#1#0&7#0#0&junk&8#x#1&&9#1')");
  ASSERT_EQ(mails.size(), 3u);
  EXPECT_EQ(mails[0].sUserID, "U_Bob");
  EXPECT_EQ(mails[0].sSendName, "系统");
  EXPECT_EQ(mails[0].btType, 2);
  EXPECT_EQ(mails[0].sLable, "T");
  EXPECT_EQ(mails[0].sItem, R"([{"Count":2,"Index":5,"Bind":1},{"Count":3,"Index":6,"Bind":1}])");
  EXPECT_EQ(mails[1].sUserID, "#Zed");  // not online: the name stays
  EXPECT_EQ(mails[1].sItem, "");
  EXPECT_EQ(mails[2].sUserID, "U_Cid");
  EXPECT_EQ(mails[2].sItem, R"([{"Count":1,"Index":9,"Bind":1}])");
}

// Adds one published task, number 5, and a script host that records the labels called. The task
// list is global, so TearDown withdraws it before the base fixture is taken down.
class LuaTaskTest : public LuaMessagesTest {
 protected:
  void SetUp() override {
    LuaMessagesTest::SetUp();
    host.function = &function;
    TNewTaskInfo t;
    t.ID = 5;
    t.TaskTitle = "Wolves";
    t.pickinfo = "kill %s of %s (100%%)";
    t.haveinfo = "%d wolves";
    t.Completeinfo = "%s%s%s%s%s%s%s%s%s%s%s";
    t.ShowOrder = 2;
    // Two effects start with 0 and the picked task shows the later one: animID 12 with offsets 3
    // and 4.
    t.TaskEffect = {{0, 11, 1, 2}, {0, 12, 3, 4}, {2, 13, 5, 6}};
    auto list = std::make_shared<TNewTaskInfoList>();
    list->push_back(t);
    PublishNewTaskInfoList(list);
  }
  void TearDown() override {
    PublishNewTaskInfoList(nullptr);
    LuaMessagesTest::TearDown();
  }
  FakeScriptHost host;
  FakeNpc function{"function"};
};

TEST_F(LuaTaskTest, TaskEntriesTheirLabelsAndFormatFailures) {
  Run("newpicktask(ann, 5, '3', '10')");
  EXPECT_EQ(BodiesTo(ann, SM_MISSINFO),
            std::vector<std::string>{
                R"j({"type":5,"head":{"content":"Wolves","color":1},"body":{"content":"kill 3 of 10 (100%)"},)j"
                R"("flag":0,"taskid":5,"animID":12,"offsetX":3,"offsetY":4,"order":2})"});
  EXPECT_EQ(host.gotos, std::vector<std::string>{"@PickTask"});
  EXPECT_EQ(ann->m_sCustParam[0], "5");

  gate.Clear();
  Run("newdeletetask(ann, 5)");
  // A deleted task is sent without head or animation keys and with empty content, but keeps its id
  // and order.
  EXPECT_EQ(BodiesTo(ann, SM_MISSINFO),
            std::vector<std::string>{R"({"type":5,"body":{"content":""},"flag":3,"taskid":5,"order":2})"});
  EXPECT_EQ(host.gotos.back(), "@DeleteTask");

  // A conversion other than %s, or an eleventh %s: the exception line, empty content.
  for (const char* call : {"newchangetask(ann, 5, '1')", "newcompletetask(ann, 5)"}) {
    SCOPED_TRACE(call);
    gate.Clear();
    // The log is emptied as well, so the exception line found below must come from this call and
    // not from the previous round.
    kit.log.Clear();
    Run(call);
    const auto m = BodiesTo(ann, SM_MISSINFO);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(m[0])["body"]["content"], "");
    EXPECT_TRUE(LogHas("[Exception] TPlayObject::SendNewTaskInfo:ID 5"));
  }
  // An unknown task sends nothing and calls no label.
  gate.Clear();
  // The recorded labels are never cleared in this test, so the count is remembered and compared
  // afterwards.
  const std::size_t calls = host.gotos.size();
  // Both calls share one chunk: the second one's packet arriving shows that the unknown task did
  // not stop the script.
  Run("newpicktask(ann, 6, 'x') tasktopshow(ann, 3)");
  EXPECT_TRUE(To(ann, SM_MISSINFO).empty());
  EXPECT_EQ(host.gotos.size(), calls);
  const auto top = To(ann, SM_TASKTOPSHOW);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].head.Param, 3);
}

TEST(LuaMailAttachments, BindingCarriesAndJunkIsDropped) {
  // An entry without a bind takes it from the one before, so '2#1' after '1#1#1' is bound, and a
  // bind of 'x' reads as 0. Zero or negative indexes and zero counts are dropped. Empty input
  // gives "[]" here, whereas a mail sent with no attachment text keeps sItem empty.
  const struct {
    const char* in;
    const char* json;
  } rows[] = {
      {"", "[]"},
      {"1#1#1&2#1", R"([{"Count":1,"Index":1,"Bind":1},{"Count":1,"Index":2,"Bind":1}])"},
      {"1#1#x&2#1#0", R"([{"Count":1,"Index":1,"Bind":0},{"Count":1,"Index":2,"Bind":0}])"},
      {"0#1#1&3#0#1&-4#2", "[]"},
      {"&&#&##", "[]"},
  };
  for (const auto& r : rows) EXPECT_EQ(luahost::MailAttachmentJson(r.in), r.json) << r.in;
}

}  // namespace
}  // namespace quarn::test
