// Area-refresh records: one GM_SENDREFMSG frame per gate, the socket lists,
// and the client heads of the kinds.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/EngineDoubles.h"
#include "foundation/TextCoding.h"
#include "engine/EngineSettings.h"
#include "engine/MsgThread.h"
#include "engine/RefMsg.h"
#include "engine/RefMsgBodies.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

// One captured area frame cut into its parts. The gate header is kept as a raw struct, while head
// has already been decoded from its coded text form.
struct RefFrame {
  int gate;
  TMsgHeader hdr;
  TDefaultMessage head;
  // Body and sockets stay joined by slashes, as in "ID7/12/301": the body first, then one entry
  // per receiver.
  std::string rest;  // body + socket list (zero byte removed)
};

// Splits frames by fixed offsets: 20 bytes of header, 48 characters of coded head, then the rest
// and one closing zero byte. A rest of "ID7/57" (6 characters) makes a frame of 20 + 48 + 6 + 1 =
// 75 bytes with nLength 55, since nLength leaves out the header itself.
std::vector<RefFrame> Parse(CaptureGate& g) {
  std::vector<RefFrame> out;
  for (auto& [gate, f] : g.Frames()) {
    RefFrame r;
    r.gate = gate;
    r.hdr = LoadHead<TMsgHeader>(f.data());
    EXPECT_EQ(static_cast<std::size_t>(r.hdr.nLength) + 20, f.size());
    EXPECT_EQ(f.back(), '\0');
    EXPECT_TRUE(DecodeMessage(std::string_view(f).substr(20, 48), r.head));
    // 69 is the 68 bytes before the body plus the closing zero, so the zero is not part of rest.
    r.rest = f.substr(68, f.size() - 69);
    out.push_back(r);
  }
  return out;
}

class MsgThreadTest : public ::testing::Test {
 protected:
  FakeRegistry reg;
  CaptureGate gate;
  // The link settings outlive a test, so they go back to their defaults here; otherwise the flags
  // or the cross-server mode set by one test would change the frames of the next.
  void TearDown() override { SetEngineLinkSettings({}); }

  // Builds a record by hand and sends it on the calling thread, so frames and viewer calls can be
  // checked as soon as this returns. HasLook is left unset, and bodies then show the sender's own
  // look. The text is passed on unconverted: a caller with non-ASCII text must give it in GBK.
  void Send(FakeObj& sender, std::int32_t ident, std::vector<FakeObj*> to, std::int64_t w = 0, std::int64_t p1 = 0,
            std::int64_t p2 = 0, std::int64_t p3 = 0, std::int64_t p4 = 0, std::string s = {}) {
    TRefMsg rec;
    rec.DefMsg.wIdent = ident;
    rec.DefMsg.wParam = w;
    rec.DefMsg.nParam1 = p1;
    rec.DefMsg.nParam2 = p2;
    rec.DefMsg.nParam3 = p3;
    rec.DefMsg.nParam4 = p4;
    rec.DefMsg.sMsg = s;
    rec.DefMsg.BaseObject = sender.Ref();
    auto l = std::make_shared<TViewList>();
    for (auto* o : to) l->push_back(o->Ref());
    rec.RefList = l;
    TMsgThread::SendRefRecord(rec);
  }
};

TEST_F(MsgThreadTest, WalkGoesOncePerGateWithoutTheWalker) {
  FakeObj walker("walker"), a("a"), b("b"), c("c");
  walker.Attach(0, 5);
  a.Attach(0, 12);
  b.Attach(3, 57);
  c.Attach(0, 301);
  walker.enformat = "ID7";
  // The walker is put in its own view list on purpose: its socket 5 must be missing from gate 0's
  // list. Of the 0x1234 in wParam only the low byte, 0x34, reaches Series.
  Send(walker, RM_WALK, {&walker, &a, &b, &c}, 0x1234, 100, 200);
  auto frames = Parse(gate);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].gate, 0);
  EXPECT_EQ(frames[1].gate, 3);
  for (auto& f : frames) {
    EXPECT_EQ(f.hdr.wIdent, GM_SENDREFMSG);
    EXPECT_EQ(f.hdr.nSocket, 0);
    EXPECT_EQ(f.head.Ident, SM_WALK);
    EXPECT_EQ(f.head.Param, 100);
    EXPECT_EQ(f.head.Tag, 200);
    EXPECT_EQ(f.head.Series, 0x34);
    // Counts the body "ID7" alone, not the socket list behind it.
    EXPECT_EQ(f.head.nLength, 3);
  }
  EXPECT_EQ(frames[0].rest, "ID7/12/301");
  EXPECT_EQ(frames[1].rest, "ID7/57");
}

TEST_F(MsgThreadTest, EmptyBodyIsSentAsTheWordEmpty) {
  FakeObj s("s"), a("a");
  a.Attach(1, 9);
  Send(s, RM_HEAR, {&a});
  auto frames = Parse(gate);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].head.Ident, SM_HEAR);
  // The length stays 0 although five letters stand in the body's place, so the word is not counted
  // as body.
  EXPECT_EQ(frames[0].head.nLength, 0);
  EXPECT_EQ(frames[0].rest, "empty/9");
}

TEST_F(MsgThreadTest, ReceiverOnAnUnknownGateIsLoggedAndLeftOut) {
  CaptureLog log;
  FakeObj s("s"), bad("bad"), good("good");
  bad.charName = "Bad";
  bad.Attach(40, 1);
  good.Attach(2, 2);
  // The bad receiver comes first, which shows that the loop goes on to the good one after logging.
  Send(s, RM_HIT, {&bad, &good}, 1, 2, 3, 4);
  auto frames = Parse(gate);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].gate, 2);
  EXPECT_TRUE(log.Contains(">>>>SendRefMsg GateIdx not Exists![Bad,40,10018,14]"));
}

// The worker's message step, called directly (no thread is started).
struct OpenMsgThread : TMsgThread {
  using TMsgThread::OnMsg;
};

// A post hands the record over: one of no known kind is logged and freed
// (the leak check of the sanitizer build sees one kept).
TEST_F(MsgThreadTest, ARecordOfNoKnownKindIsFreedNotKept) {
  CaptureLog log;
  OpenMsgThread t;
  // OnMsg takes ownership, so a delete in the test would free the record twice.
  auto* rec = new TRefMsg;
  rec->DefMsg.wIdent = RM_HIT;
  t.OnMsg(TM_SENDSOCK, 7, rec);
  EXPECT_TRUE(log.Contains("area record of unknown kind 7 dropped"));
  EXPECT_EQ(t.Pending(), 0);
}

TEST_F(MsgThreadTest, StruckFlagsAndRecord) {
  FakeObj s("hitme"), a("a");
  a.Attach(0, 1);
  s.look.HP = 70;
  s.look.MaxHP = 100;
  s.look.sLastHiterUserID = "attacker";
  s.look.ClothID = 42;
  SetEngineLinkSettings({0, true, false, true});

  // w is the damage, p1 the struck type and p4 the magic. Tag packs the flags above the low 16
  // bits: flags 1 and 4 with magic 2 give 5 * 65536 + 2 = 327682. With no damage, type 3 replaces
  // the p1 given.
  struct Case {
    std::int64_t w, p1, p4;
    std::int32_t recog, tag;
  } cases[] = {
      {0, 1, 2, 3, 7 * 65536 + 2},      // no damage: type 3, every flag
      {25, 1, 2, 1, 5 * 65536 + 2},     // flags 1 and 4 from the settings
      {25, 1, 9, 1, 5 * 65536 + 8},     // magic outside 0..7 becomes 8
  };
  for (auto& c : cases) {
    gate.frames.clear();
    Send(s, RM_STRUCK, {&a}, c.w, c.p1, 0, 0, c.p4, "123");
    auto frames = Parse(gate);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].head.Ident, SM_STRUCK);
    EXPECT_EQ(frames[0].head.Recog, c.recog);
    EXPECT_EQ(frames[0].head.Tag, c.tag);
    // Series is the number read from the message text "123".
    EXPECT_EQ(frames[0].head.Series, 123);
    std::string coded = frames[0].rest.substr(0, frames[0].rest.find('/'));
    std::string rcd = DecodeBytes(coded);
    ASSERT_EQ(rcd.size(), kHPRcdSize);
    std::int64_t v;
    // The record is read by byte offset, and memcpy avoids relying on the alignment of the
    // string's data.
    std::memcpy(&v, rcd.data(), 8);
    EXPECT_EQ(v, 70);
    std::memcpy(&v, rcd.data() + 32, 8);
    EXPECT_EQ(v, c.recog);
    // Names are a length byte followed by the characters, in fields of 51 bytes: 48 + 51 = 99 is
    // where the hitter's name starts, and 99 + 51 = 150 is where the cloth id starts.
    EXPECT_EQ(rcd.substr(48, 6), std::string("\x05hitme", 6));
    // The literal is split because the hex escape would otherwise swallow the "a" of "attacker" as
    // another digit.
    EXPECT_EQ(rcd.substr(99, 9), std::string("\x08" "attacker", 9));
    std::memcpy(&v, rcd.data() + 150, 8);
    EXPECT_EQ(v, 42);
  }
}

// The worker shows the look the sender had when it posted, never the live
// sender's (its own thread keeps changing it).
TEST_F(MsgThreadTest, BodiesShowTheLookTakenWhenPosted) {
  FakeObj s("hitme"), a("a");
  a.Attach(0, 1);
  s.look.HP = 70;
  s.look.btDirection = 2;
  for (std::int32_t ident : {RM_STRUCK, RM_STRUCK_MAG, RM_ALIVE, RM_BUTCH}) {
    SCOPED_TRACE(ident);
    EXPECT_TRUE(RefMsgNeedsLook(ident));
    gate.frames.clear();
    TRefMsg rec;
    rec.DefMsg.wIdent = ident;
    rec.DefMsg.wParam = 5;
    rec.DefMsg.BaseObject = s.Ref();
    rec.RefList = std::make_shared<TViewList>(TViewList{a.Ref()});
    // The record's look differs from the live one in both fields (55 against 70, 6 against 2), so
    // a body built from the wrong source fails. Without HasLook the live values would be shown.
    rec.HasLook = true;
    rec.Look.HP = 55;
    rec.Look.btDirection = 6;
    TMsgThread::SendRefRecord(rec);
    auto frames = Parse(gate);
    ASSERT_EQ(frames.size(), 1u);
    const std::string coded = frames[0].rest.substr(0, frames[0].rest.find('/'));
    // The struck kinds carry the coded binary record, the other two a coded JSON text, so each
    // needs its own decoding.
    if (ident == RM_STRUCK || ident == RM_STRUCK_MAG) {
      const std::string rcd = DecodeBytes(coded);
      ASSERT_EQ(rcd.size(), kHPRcdSize);
      std::int64_t hp;
      std::memcpy(&hp, rcd.data(), 8);
      EXPECT_EQ(hp, 55);
    } else {
      const std::string json = DeCodeString(coded);
      EXPECT_NE(json.find("\"Dir\":6"), std::string::npos) << json;
      if (ident == RM_ALIVE) EXPECT_NE(json.find("\"Hp\":55"), std::string::npos) << json;
    }
  }
  EXPECT_FALSE(RefMsgNeedsLook(RM_WALK));
  EXPECT_FALSE(RefMsgNeedsLook(RM_HEAR));
}

TEST_F(MsgThreadTest, AreaTextsReachTheClientAsUtf8) {
  FakeObj s("s"), a("a");
  a.Attach(0, 1);
  const std::string said = "勇士: 你好";
  Send(s, RM_HEAR, {&a}, 0, 0, 0, 0, 0, Utf8ToGbk(said));  // queued texts are held in GBK
  auto frames = Parse(gate);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].head.Ident, SM_HEAR);
  // Cutting at the first slash relies on the coded body containing none.
  std::string coded = frames[0].rest.substr(0, frames[0].rest.find('/'));
  EXPECT_EQ(DecodeBytes(coded), said);  // the UTF-8 bytes themselves
  EXPECT_EQ(DeCodeString(coded), said);
}

TEST_F(MsgThreadTest, CrossServerListsSocketAndGate) {
  SetEngineLinkSettings({1, false, false, false});
  FakeObj s("s"), a("a");
  a.Attach(0, 1);
  a.kfSocket = 88;
  a.kfGate = 4;
  Send(s, RM_HEAR, {&a}, 0, 0, 0, 0, 0, "x");
  auto frames = Parse(gate);
  ASSERT_EQ(frames.size(), 1u);
  // In cross-server mode the entry is the receiver's kfSocket and kfGate joined by a colon, in
  // place of its plain socket 1.
  EXPECT_NE(frames[0].rest.find("/88:4"), std::string::npos);
}

TEST_F(MsgThreadTest, ClientsSeeCreatureIdsNotAddresses) {
  FakeObj s("s"), a("a");
  a.Attach(0, 1);
  s.id = 10077;
  Send(s, RM_KILLINTENSTEPMOVE, {&a}, 0, 0, 5, 6, 7);
  auto frames = Parse(gate);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].head.Recog, 10077);
  EXPECT_EQ(frames[0].head.Param, 5);
}

// Every case sends the same four values, wParam 0x110 and then 1, 2 and -12345, so the table shows
// which head field each kind puts them in. RM_SPACEMOVE_SHOW reduces two of them: -12345 % 10000
// is -2345, and 0x110 cut to a byte is 0x10. RM_HIT passes both whole.
TEST_F(MsgThreadTest, HeadsOfTheKinds) {
  FakeObj s("s"), a("a");
  a.Attach(0, 1);
  struct Case {
    std::int32_t rm;
    std::uint16_t sm;
    std::int32_t recog, param, tag, series;
  } cases[] = {
      {RM_SPACEMOVE_SHOW, SM_SPACEMOVE_SHOW, -2345, 1, 2, 0x10},  // remainder keeps the sign
      {RM_HIT, SM_HIT, -12345, 1, 2, 0x110},
      {RM_SPELL, SM_SPELL, 0x110, 1, 2, -12345},
      {RM_FEATURECHANGED, SM_FEATURECHANGED, 1, 2, -12345, 0},
      {RM_BUTCH, SM_BUTCH, 0, 0x110, 1, 2},
      {RM_PEOPLEEFFECT, SM_PEOPLEEFFECT, 0x110, 0, 0, 0},
  };
  for (auto& c : cases) {
    gate.frames.clear();
    Send(s, c.rm, {&a}, 0x110, 1, 2, -12345, 0, "");
    auto frames = Parse(gate);
    ASSERT_EQ(frames.size(), 1u) << c.rm;
    EXPECT_EQ(frames[0].head.Ident, c.sm) << c.rm;
    EXPECT_EQ(frames[0].head.Recog, c.recog) << c.rm;
    EXPECT_EQ(frames[0].head.Param, c.param) << c.rm;
    EXPECT_EQ(frames[0].head.Tag, c.tag) << c.rm;
    EXPECT_EQ(frames[0].head.Series, c.series) << c.rm;
  }
}

TEST_F(MsgThreadTest, PerViewerKindsGoToEachLiveViewer) {
  FakeObj s("s"), a("a"), b("b");
  a.Attach(0, 1);
  b.Attach(0, 2);
  auto* gone = new FakeObj("gone");
  // The reference is taken before the delete and serves afterwards only as a key that the registry
  // no longer knows. It stands between two live viewers, so b is reached only if the loop skips it
  // and goes on.
  TBaseObject* goneRef = gone->Ref();
  delete gone;
  TRefMsg rec;
  rec.DefMsg.wIdent = RM_USERNAME;
  rec.DefMsg.BaseObject = s.Ref();
  rec.DefMsg.sMsg = Utf8ToGbk("名字");
  rec.RefList = std::make_shared<TViewList>(TViewList{a.Ref(), goneRef, b.Ref()});
  TMsgThread::SendRefRecord(rec);
  ASSERT_EQ(a.refCalls.size(), 1u);
  EXPECT_EQ(a.refCalls[0].first, "username:名字");
  EXPECT_EQ(b.refCalls.size(), 1u);
  EXPECT_TRUE(gate.Frames().empty());

  // Any kind without a row: each viewer's own client gets a plain message.
  Send(s, 12345, {&a}, 1, 2, 3, 4, 0, "t");
  auto f = gate.Frames();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(LoadHead<TMsgHeader>(f[0].second.data()).wIdent, GM_DATA);
  // This head is read as a raw struct: a plain client message does not code it, so Parse would not
  // fit here.
  EXPECT_EQ(LoadHead<TDefaultMessage>(f[0].second.data() + 20).Ident, 12345);

  // A record whose sender has gone is dropped.
  FakeObj* ghostSender = new FakeObj("x");
  TBaseObject* ref = ghostSender->Ref();
  delete ghostSender;
  // The record still lists a and b, so an unchanged call count shows that the missing sender alone
  // stops it.
  rec.DefMsg.BaseObject = ref;
  TMsgThread::SendRefRecord(rec);
  EXPECT_EQ(a.refCalls.size(), 1u);
}

// The string literal of the JSON bodies (area messages and a creature's
// value-change notices): quotes, backslashes and control bytes escaped,
// UTF-8 bytes kept as they are.
TEST(MsgBodiesJson, QuoteEscapesWhatJsonNeeds) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {std::string("x\x01\x1fy", 4), "\"x\\u0001\\u001fy\""},
      {"\xe5\x90\x8d", "\"\xe5\x90\x8d\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonQuote(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quarn::test
