// The player's side of mail with real players: the window's requests, the
// full-bag refusal, the two queued answers and the attachment forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/records/DBRequests.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "database/worker/DbMoves.h"
#include "engine/mail/MailList.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "player/PlayMoves.h"
#include "player/PlayOperate.h"
#include "player/PlayScriptPay.h"
#include "social/SocialKit.h"
#include "social/mail/MailHandlers.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

constexpr int kCoinIdx = 30;

// The attribute JSON of every save the world queues while it lives.
class AttrSaves final : public IWorldSubsystems {
 public:
  AttrSaves() { SetWorldSubsystems(this); }
  ~AttrSaves() override { SetWorldSubsystems(nullptr); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    for (TSaveRcd* r = rcd.get(); r; r = r->Partner.get()) {
      THumanDBExtObj ext;
      const std::string& text = r->HumanRcd.Data.AppendString;
      attr.push_back(!text.empty() && ext.Fromstring(text, true) > 0 ? ext.AttrJson : std::string());
      gold.push_back(r->HumanRcd.Data.MoneyArr[0]);
    }
  }
  std::vector<std::string> attr;
  std::vector<std::uint64_t> gold;
};

// The kinds of the mail's moves, their steps taken by the test (each move
// as begun), and the game database's rows for a load; gone at the end.
struct MailKinds {
  MailKinds() {
    RegisterMoveKind(kMoveMailTake, TMoveKind{[this](const std::string&, const TRecordMove& m) {
                                                takes.push_back(m);
                                                return true;
                                              },
                                              {}});
    RegisterMoveKind(kMoveMail, TMoveKind{[this](const std::string&, const TRecordMove& m) {
                                            mails.push_back(m);
                                            return true;
                                          },
                                          {}});
  }
  ~MailKinds() {
    RegisterMoveKind(kMoveMailTake, TMoveKind{});
    RegisterMoveKind(kMoveMail, TMoveKind{});
    SetMoveStoreLink({});
  }
  void Rows(std::vector<TLedgerRow> r) {
    TMoveStoreLink link;
    link.rows = [r](const std::string&, std::int64_t, std::vector<TLedgerRow>& out) {
      out = r;
      return true;
    };
    SetMoveStoreLink(link);
  }
  std::vector<TRecordMove> takes, mails;
};

std::string SideOf(std::vector<std::string> in, std::vector<std::string> out = {}) {
  TMoveSide side;
  side.in = std::move(in);
  side.out = std::move(out);
  return MoveSideText(side);
}

class MailHandlers : public SocialTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kCoinIdx, "银两", 41, 0);
  }
  void SetUp() override {
    SocialTest::SetUp();
    TMailDbLink link;
    link.PostMail = [this](std::int32_t ident, std::unique_ptr<TMailRequest> r) {
      posts.push_back({ident, *r});
      return true;
    };
    link.WriteExAbil = [this](std::int32_t mk, const std::string& text) { exAbils.emplace_back(mk, text); };
    SetMailDbLink(std::move(link));
    onLabel = [this](TPlayObject* p, const std::string& label) {
      args.push_back({label, p->m_sCustParam[0], p->m_sCustParam[1], p->m_sCustParam[2]});
    };
  }
  void TearDown() override {
    SetMailDbLink({});
    SocialTest::TearDown();
  }
  // The worker's hand-over as the player's queue delivers it.
  void Deliver(TPlayObject* p, std::int32_t ident, std::int64_t kind, std::int64_t id, const std::string& title,
               const std::string& item) {
    TProcessMessage m{};
    m.wIdent = ident;
    m.wParam = 1;
    m.nParam1 = HandMailToPlayer(*p, kind, id, title, item);
    p->Operate(m);
  }
  // Fills the bag to its size with potions.
  void FillBag(TPlayObject* p) {
    std::int64_t mi = 7700000;
    while (p->IsEnoughBag(1)) Give(p, Item(kPotionIdx, ++mi, 1));
  }
  std::vector<const TUserItem*> BagOf(TPlayObject* p, int idx) {
    std::vector<const TUserItem*> out;
    for (const auto& it : p->Bagt().BagItemList())
      if (it && it->GetwIndex() == idx) out.push_back(it.get());
    return out;
  }
  struct Post {
    std::int32_t ident;
    TMailRequest r;
  };
  struct Args {
    std::string label, a0, a1, a2;
  };
  std::vector<Post> posts;
  std::vector<std::pair<std::int32_t, std::string>> exAbils;
  std::vector<Args> args;
  // The arguments of the runs of one label.
  std::vector<Args> Runs(const std::string& label) const {
    std::vector<Args> out;
    for (const Args& a : args)
      if (a.label == label) out.push_back(a);
    return out;
  }
};

TEST_F(MailHandlers, RequestsCarryTheRequesterAndTheFullBagIsRefused) {
  TPlayObject* p = Member("Ann");
  struct Case {
    std::int32_t ident;
    std::int64_t recog, param;
    std::int32_t posted;
    std::int64_t id;
  };
  for (const Case c : {Case{CM_QUERYMAIL, 0, 0, TM_QUERYMAIL, 0}, Case{CM_READMAIL, 41, 0, TM_READMAIL, 41},
                       Case{CM_DELMAIL, 42, 0, TM_DELMAIL, 42}, Case{CM_GETMAILITEM, 1, 43, TM_GETMAILITEM, 43},
                       Case{CM_GETMAILITEM, 2, 44, TM_GETMAILALLITEM, 0},
                       Case{CM_DELALLMAIL, 0, 0, TM_DELALLMAIL, 0}}) {
    posts.clear();
    TProcessMessage m{};
    m.wIdent = c.ident;
    m.nParam1 = c.recog;
    m.nParam2 = c.param;
    p->Operate(m);
    ASSERT_EQ(posts.size(), 1u) << c.ident;
    EXPECT_EQ(posts[0].ident, c.posted);
    EXPECT_EQ(posts[0].r.sUserID, p->m_sUserID);
    EXPECT_EQ(posts[0].r.sCharName, "Ann");
    EXPECT_EQ(posts[0].r.nId, c.id);
  }
  posts.clear();
  for (int i = 0; i < 46; ++i) Give(p, Item(kSwordIdx, 3100000 + i));
  Send(p, CM_GETMAILITEM, {}, 1);
  EXPECT_TRUE(posts.empty());
  EXPECT_TRUE(GotLine(p, "背包满不能取出邮件物品！！！"));
  // A cross server posts nothing.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  Send(p, CM_QUERYMAIL);
  EXPECT_TRUE(posts.empty());
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });
}

TEST_F(MailHandlers, AttachmentEntriesBecomeCurrencyAndItems) {
  std::unique_ptr<TUserItem> stored = Item(kSwordIdx, 3400001);
  stored->SetValue(5, 77);
  const std::string detail = UserItemAsString(stored.get(), true);
  struct Case {
    const char* name;
    std::string list;
    int idx;
    std::vector<int> stacks;  // the stack sizes made (0: single)
    std::int64_t coins;
  };
  const std::vector<Case> cases = {
      {"currency", R"([{"Index":30,"Count":500}])", 0, {}, 500},
      {"currency without count", R"([{"Index":30}])", 0, {}, 1},
      {"stacks of ten", R"([{"Index":3002,"Count":25}])", kPotionIdx, {10, 10, 5}, 0},
      {"singles", R"([{"Index":3001,"Count":3}])", kSwordIdx, {0, 0, 0}, 0},
      {"a stored item once", R"([{"Index":3001,"Count":5,"ItemDetail":")" + detail + R"("}])", kSwordIdx, {0}, 0},
      // A whole item is the item even under an index a currency has.
      {"a stored item under a low index", R"([{"Index":30,"ItemDetail":")" + detail + R"("}])", kSwordIdx, {0}, 0},
      {"unknown definition", R"([{"Index":4999,"Count":2}])", 4999, {}, 0},
      {"no array", R"({"Index":30,"Count":9})", 0, {}, 0},
      {"stops at a bad entry", R"([{"Index":30,"Count":2},7,{"Index":30,"Count":5}])", 0, {}, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPlayObject* p = Member("P" + std::to_string(n++));
    GetmailItem(*p, c.list);
    EXPECT_EQ(p->QueryMoney(kCoinIdx), c.coins);
    if (!c.idx) continue;
    const auto got = BagOf(p, c.idx);
    ASSERT_EQ(got.size(), c.stacks.size());
    std::set<std::string> keys;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i]->GetnOverLap(), c.stacks[i]);
      keys.insert(got[i]->MakeIndexEx());
    }
    EXPECT_EQ(keys.size(), got.size());  // each with its own number
  }
  TPlayObject* p = Member("Stored");
  GetmailItem(*p, R"([{"Index":3001,"Count":5,"ItemDetail":")" + detail + R"("}])");
  const auto got = BagOf(p, kSwordIdx);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->GetValue(5), 77);
}

TEST_F(MailHandlers, StateTokensAddBindBits) {
  struct Case {
    const char* entry;
    int bind;
  };
  int n = 0;
  for (const Case c : {Case{R"({"Index":3001,"State":"|0||3|","Bind":0})", 9},
                       Case{R"({"Index":3001,"State":"|12|"})", 0}, Case{R"({"Index":3001,"State":"|11|","Bind":1})", 2049},
                       Case{R"({"Index":3001,"Bind":256})", 256}}) {
    SCOPED_TRACE(c.entry);
    TPlayObject* p = Member("S" + std::to_string(n++));
    GetmailItem(*p, std::string("[") + c.entry + "]");
    const auto got = BagOf(p, kSwordIdx);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetAddValue(1), c.bind);
  }
}

TEST_F(MailHandlers, AWholeItemMailGivesTheItemAsItWasSold) {
  TPlayObject* p = Member("Buyer");
  const std::string list =
      R"([{"Index":3002,"makeindex":3500001,"SMakeIndex":"0_3500001","dura":4,"duramax":9,"where":0,"overlap":3,)"
      R"("ColorMask":"ff","values":[{"Id":5,"Value":9}],"AddValues":[{"Id":2,"Value":6}],)"
      R"("ExtendInfo":"{\"LH1\":[1,\"A\",2,3,4,5,6,7],\"U\":3,\"Sockets\":[1,2,3,4,5,6,7,8,9,10]}","ExAbil":""}])";
  Deliver(p, RM_THR_GETMAIL, kMailKindWholeItem, 12, "bought", list);
  const auto got = BagOf(p, kPotionIdx);
  ASSERT_EQ(got.size(), 1u);
  const TUserItem& it = *got[0];
  EXPECT_EQ(it.GetnOverLap(), 3);
  EXPECT_EQ(it.DuraMax, 9);
  EXPECT_EQ(it.GetValue(5), 9);
  EXPECT_EQ(it.GetAddValue(2), 6);
  EXPECT_EQ(it.FColorMask, "ff");
  EXPECT_EQ(it.extdt.Bar(1).btOpenAndType, 132);
  EXPECT_EQ(it.extdt.Bar(1).Name, "A");
  EXPECT_EQ(it.extdt.Bar(1).wLv, 7);
  EXPECT_EQ(it.extdt.Socket(9), 10);
  EXPECT_EQ(it.extdt.UpgradeCount(), 3);
  EXPECT_EQ(p->m_nLastMailOpTypeId, kMailKindWholeItem);
  const auto runs = Runs("@GetMailItem");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].a0, "9999");
  EXPECT_EQ(runs[0].a1, "bought");
  EXPECT_EQ(runs[0].a2, list);

  // A malformed whole item is logged; the label still runs.
  CaptureLog log;
  Deliver(p, RM_THR_GETMAIL, kMailKindWholeItem, 13, "bad", "[1]");
  EXPECT_TRUE(log.Contains("PlayObject.GetmailItemEX Erro " + p->m_sUserID + "-[1]"));
  EXPECT_EQ(RanBy(p, "@GetMailItem"), 2);
}

TEST_F(MailHandlers, QueuedAnswersRunTheScriptsOnceAndOnlyForTheirPlayer) {
  TPlayObject* p = Member("Reader");
  TPlayObject* other = Member("Other");
  Deliver(p, RM_MAILOP, 7, 99, "hello", {});
  EXPECT_EQ(p->m_nLastMailOpTypeId, 7);
  const auto runs = Runs("@ReadMail");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].a0, "7");
  EXPECT_EQ(runs[0].a1, "hello");

  Deliver(p, RM_THR_GETMAIL, 4, 100, "", "not json");
  EXPECT_EQ(RanBy(p, "@GetMailItem"), 1);  // a malformed list still runs the label
  EXPECT_EQ(p->m_nLastMailOpTypeId, 4);

  // A number handed to one player means nothing to another, nor twice.
  const std::int64_t key = HandMailToPlayer(*p, 2, 101, "", R"([{"Index":30,"Count":5}])");
  TProcessMessage m{};
  m.wIdent = RM_THR_GETMAIL;
  m.nParam1 = key;
  other->Operate(m);
  EXPECT_EQ(other->QueryMoney(kCoinIdx), 0);
  p->Operate(m);
  p->Operate(m);
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 5);
}

// Deliveries still queued when the player leaves are dropped: their rows
// still wait (a row is marked taken only by its take's move), so nothing
// is posted and nothing is lost.
TEST_F(MailHandlers, DeliveriesLeftAtLogOutAreDroppedAndTheirRowsStillWait) {
  TPlayObject* p = Member("Leaver");
  TPlayObject* other = Member("Stayer");
  const std::int64_t mine = HandMailToPlayer(*p, 2, 201, "", R"([{"Index":30,"Count":5}])");
  const std::int64_t theirs = HandMailToPlayer(*other, 2, 203, "", R"([{"Index":30,"Count":9}])");
  posts.clear();
  RunPlaySteps(TPlayStepKind::LogonOut, *p);
  EXPECT_TRUE(posts.empty());
  TProcessMessage m{};
  m.wIdent = RM_THR_GETMAIL;
  m.nParam1 = mine;
  p->Operate(m);
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 0);  // its hand is gone
  m.nParam1 = theirs;
  other->Operate(m);
  EXPECT_EQ(other->QueryMoney(kCoinIdx), 9);
}

// A taken attachment is a move of the taker's record: noted with what it
// brings, which comes only once the move's transaction (the row marked
// taken) commits. The same mail handed over again while the take is in
// flight gives nothing. A player whose record notes no moves (no step for
// them here) takes it at once and marks the row, as before.
TEST_F(MailHandlers, ATakenAttachmentComesOnceItsMoveCommits) {
  std::vector<std::string> settled;
  RegisterMoveKind(kMoveMailTake, TMoveKind{[&settled](const std::string&, const TRecordMove& m) {
                                              settled.push_back(m.sId);
                                              return true;
                                            },
                                            {}});
  TPlayObject* p = Member("Taker");
  posts.clear();
  Deliver(p, RM_THR_GETMAIL, 2, 301, "", R"([{"Index":30,"Count":5}])");
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 0);
  EXPECT_TRUE(MoveNoted(*p, MailTakeMoveId(301)));
  EXPECT_EQ(settled, std::vector<std::string>{MailTakeMoveId(301)});  // posted at once
  EXPECT_TRUE(posts.empty());  // no mark of its own: the move's step marks it
  Deliver(p, RM_THR_GETMAIL, 2, 301, "", R"([{"Index":30,"Count":5}])");
  EXPECT_EQ(settled.size(), 1u);
  // The commit's row reaches the player: the coins come, once.
  const TRecordMove note = RecordMoves(p->m_sAttrJson).at(0);
  ApplyLedgerRow(*p, note.sId, 7, note.sSide);
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 5);
  EXPECT_FALSE(MoveNoted(*p, MailTakeMoveId(301)));
  ApplyLedgerRow(*p, note.sId, 7, note.sSide);
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 5);

  RegisterMoveKind(kMoveMailTake, TMoveKind{});
  Deliver(p, RM_THR_GETMAIL, 2, 302, "", R"([{"Index":30,"Count":7}])");
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 12);
  EXPECT_FALSE(MoveNoted(*p, MailTakeMoveId(302)));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].ident, kMailMarkTakenRequest);
  EXPECT_EQ(posts[0].r.nId, 302);
}

// The log-on takes the ledger's rows beyond the record's mark: a begun take
// the ledger holds brings its attachment; a begun take it does not hold
// never committed and is dropped (it held nothing); a row the record does
// not note (a record stored before its take) is applied whole.
TEST_F(MailHandlers, TheLogOnMatchesTheLedgerWithTheBegunMoves) {
  RegisterMoveKind(kMoveMailTake, TMoveKind{[](const std::string&, const TRecordMove&) { return true; }, {}});
  struct TUninstall {
    ~TUninstall() {
      RegisterMoveKind(kMoveMailTake, TMoveKind{});
      SetMoveStoreLink({});
    }
  } uninstall;
  TPlayObject* p = Member("Back");
  Deliver(p, RM_THR_GETMAIL, 2, 300, "", R"([{"Index":30,"Count":5}])");
  Deliver(p, RM_THR_GETMAIL, 2, 301, "", R"([{"Index":30,"Count":7}])");
  ASSERT_EQ(RecordMoves(p->m_sAttrJson).size(), 2u);
  const std::string side300 = RecordMoves(p->m_sAttrJson).at(0).sSide;
  std::int64_t askedMark = -1;
  TMoveStoreLink link;
  link.rows = [&](const std::string& user, std::int64_t mark, std::vector<TLedgerRow>& rows) {
    askedMark = mark;
    rows.push_back({11, MailTakeMoveId(300), user, kMoveMailTake, side300});
    rows.push_back({12, "m9.1", user, kMoveMail, R"({"money":[[30,4]],"out":[],"in":[]})"});
    return true;
  };
  SetMoveStoreLink(link);
  CaptureLog log;
  ASSERT_TRUE(SettleMovesAtLogon(*p));
  EXPECT_EQ(askedMark, 0);
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 9);  // 5 of the held take, 4 of the row it did not note
  EXPECT_TRUE(RecordMoves(p->m_sAttrJson).empty());
  EXPECT_EQ(RecordLedgerMark(p->m_sAttrJson), 12);
  EXPECT_TRUE(log.Contains("did not commit"));
  // The ledger cannot be read: the log-on is refused.
  link.rows = [](const std::string&, std::int64_t, std::vector<TLedgerRow>&) { return false; };
  SetMoveStoreLink(link);
  EXPECT_FALSE(SettleMovesAtLogon(*p));
}

// A record with many begun moves the ledger does not hold (a record stored
// with a crowd of notes, then the process died) gives each back at its
// log-on, and writes a few lines and one sum, not a line each.
TEST_F(MailHandlers, ALogOnWithManyBegunMovesWritesAFewLinesAndASum) {
  RegisterMoveKind(kMoveMailTake, TMoveKind{[](const std::string&, const TRecordMove&) { return true; }, {}});
  struct TUninstall {
    ~TUninstall() {
      RegisterMoveKind(kMoveMailTake, TMoveKind{});
      SetMoveStoreLink({});
    }
  } uninstall;
  TPlayObject* p = Member("Crowd");
  constexpr int kNotes = 300;
  for (int i = 0; i < kNotes; ++i) Deliver(p, RM_THR_GETMAIL, 2, 1000 + i, "", R"([{"Index":30,"Count":1}])");
  ASSERT_EQ(RecordMoves(p->m_sAttrJson).size(), static_cast<std::size_t>(kNotes));
  TMoveStoreLink link;
  link.rows = [](const std::string&, std::int64_t, std::vector<TLedgerRow>&) { return true; };
  SetMoveStoreLink(link);
  CaptureLog log;
  ASSERT_TRUE(SettleMovesAtLogon(*p));
  EXPECT_TRUE(RecordMoves(p->m_sAttrJson).empty());
  const auto lines = log.Lines();
  const auto each = std::count_if(lines.begin(), lines.end(), [](const auto& l) {
    return l.text.find("did not commit") != std::string::npos;
  });
  EXPECT_LE(each, 16);
  EXPECT_TRUE(log.Contains("300 begun move(s) given back"));
}

// An item another store hands over comes as a mail taken for the player
// (the auction's items): into a bag with room it is taken as any mail; into
// a full bag it is not taken, the mail waits and the player is told.
TEST_F(MailHandlers, AnItemMailTakenForThePlayerWaitsWhenTheBagIsFull) {
  TPlayObject* p = Member("Full");
  for (int i = 0; i < static_cast<int>(p->Bagt().BagSize()); ++i) Give(p, Item(kSwordIdx, 5000000 + i));
  posts.clear();
  TProcessMessage m{};
  m.wIdent = RM_THR_GETMAIL;
  m.nParam1 = HandMailToPlayer(*p, 0, 401, "", R"([{"Index":30,"Count":5}])", kMailTakeAuto);
  const std::int64_t before = p->QueryMoney(kCoinIdx);
  p->Operate(m);
  EXPECT_EQ(p->QueryMoney(kCoinIdx), before);
  EXPECT_FALSE(MoveNoted(*p, MailTakeMoveId(401)));
  EXPECT_TRUE(posts.empty());  // nothing marked: the mail waits
  EXPECT_EQ(Count(p, SM_NEWMAIL), 1);
}

// An attachment the full bag refuses and no mail can carry (no mail
// sender) stays with the player, in the bag beyond its size: taken at
// once, or brought by its take's ledger row.
TEST_F(MailHandlers, AnAttachmentThatFindsNoRoomNorMailStaysInTheBag) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "the take's ledger row" : "taken at once");
    std::optional<MailKinds> kinds;
    if (moved) kinds.emplace();
    TPlayObject* p = Member(moved ? "Moved" : "AtOnce");
    Deliver(p, RM_THR_GETMAIL, 2, moved ? 502 : 501, "", R"([{"Index":3001,"Count":1}])");
    FillBag(p);
    SetBagMailSender(nullptr);
    if (moved) {
      ASSERT_EQ(kinds->takes.size(), 1u);
      ApplyLedgerRow(*p, kinds->takes[0].sId, 7, kinds->takes[0].sSide);
    } else {
      // (The hand came before the bag filled: it is taken now.)
      GetmailItem(*p, R"([{"Index":3001,"Count":1}])");
    }
    SetBagMailSender(&mail);
    EXPECT_EQ(BagOf(p, kSwordIdx).size(), moved ? 1u : 2u);
    EXPECT_GT(p->Bagt().Count(), p->Bagt().BagSize());
    EXPECT_TRUE(mails.empty());
  }
}

// A take asked again whose hand was read before its move committed finds
// the move's key (outcome Before, the row its record holds already): it
// brings nothing again and leaves no note behind.
TEST_F(MailHandlers, ATakeAskedAgainAfterItsMoveCommittedMovesNothing) {
  MailKinds kinds;
  TPlayObject* p = Member("Again");
  const std::string list = R"([{"Index":30,"Count":5}])";
  Deliver(p, RM_THR_GETMAIL, 2, 301, "", list);
  ASSERT_EQ(kinds.takes.size(), 1u);
  ApplyLedgerRow(*p, kinds.takes[0].sId, 7, kinds.takes[0].sSide);
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 5);
  Deliver(p, RM_THR_GETMAIL, 2, 301, "", list);
  ASSERT_EQ(kinds.takes.size(), 2u);
  EXPECT_TRUE(MoveNoted(*p, MailTakeMoveId(301)));
  // Its step finds the key: the sides as committed.
  ApplyLedgerRow(*p, kinds.takes[1].sId, 7, kinds.takes[1].sSide);
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 5);
  EXPECT_FALSE(MoveNoted(*p, MailTakeMoveId(301)));
  EXPECT_EQ(RecordLedgerMark(p->m_sAttrJson), 7);
}

// A take whose attachment the bag (full since) refuses mails the item on:
// a move of its own. The one save of it all holds the take's raised mark
// and the mail's note: none holds the mail's note beside the take's.
TEST_F(MailHandlers, AnAttachmentThatOverflowsIntoAMailIsSavedOnceWithBothMoves) {
  MailKinds kinds;
  TPlayObject* p = Member("Overflow");
  Deliver(p, RM_THR_GETMAIL, 2, 601, "", R"([{"Index":3001,"Count":1},{"Index":30,"Count":4}])");
  ASSERT_EQ(kinds.takes.size(), 1u);
  FillBag(p);
  AttrSaves saves;
  ApplyLedgerRow(*p, kinds.takes[0].sId, 7, kinds.takes[0].sSide);
  ASSERT_EQ(kinds.mails.size(), 1u);  // the sword went on by mail
  EXPECT_EQ(p->QueryMoney(kCoinIdx), 4);
  ASSERT_EQ(saves.attr.size(), 1u);
  EXPECT_EQ(RecordLedgerMark(saves.attr[0]), 7);
  EXPECT_FALSE(RecordMoveHas(saves.attr[0], kinds.takes[0].sId));
  EXPECT_TRUE(RecordMoveHas(saves.attr[0], kinds.mails[0].sId));
}

// A load that takes both rows (the take and the mail its item went on in,
// a record stored before either) leaves the item out: it came and went; a
// full bag does not mail it a second time. A row alone still brings it.
TEST_F(MailHandlers, ALoadLeavesOutAnAttachmentThatCameAndWentByMail) {
  MailKinds kinds;
  TPlayObject* p = Member("Load");
  FillBag(p);
  const std::string sword = MoveItemText(*Item(kSwordIdx, 7900001));
  kinds.Rows({{11, MailTakeMoveId(700), p->m_sUserID, kMoveMailTake, SideOf({sword})},
              {12, "m9.2", p->m_sUserID, kMoveMail, SideOf({}, {sword})}});
  AttrSaves saves;
  ASSERT_TRUE(SettleMovesAtLogon(*p));
  EXPECT_TRUE(kinds.mails.empty());
  EXPECT_TRUE(mails.empty());
  EXPECT_TRUE(BagOf(p, kSwordIdx).empty());
  EXPECT_EQ(RecordLedgerMark(p->m_sAttrJson), 12);
  EXPECT_EQ(saves.attr.size(), 1u);

  TPlayObject* q = Member("Single");
  kinds.Rows({{21, MailTakeMoveId(701), q->m_sUserID, kMoveMailTake, SideOf({sword})}});
  ASSERT_TRUE(SettleMovesAtLogon(*q));
  EXPECT_EQ(BagOf(q, kSwordIdx).size(), 1u);
}

// An item the record wore that left by mail (the equipment page's items
// given back): a load whose record does not note the mail takes it off
// the body, where it still is.
TEST_F(MailHandlers, ALoadTakesOffAWornItemThatLeftByMail) {
  MailKinds kinds;
  TPlayObject* p = Member("Worn");
  std::unique_ptr<TUserItem> worn = Item(kSwordIdx, 7900002);
  const std::string text = MoveItemText(*worn);
  TBody::TSlotRef& slot = p->Bodyt().Getpm_AllUseItems()[1 * kBodySlots + 17];
  slot = std::move(worn);
  kinds.Rows({{31, "m9.3", p->m_sUserID, kMoveMail, SideOf({}, {text})}});
  ASSERT_TRUE(SettleMovesAtLogon(*p));
  EXPECT_EQ(slot, nullptr);
}

// A script that takes gold and then mails it: the mail's move carries the
// gold as its side, and no save goes out in between (another move of the
// run, an item its full bag mailed, asks for one): the one save, at the
// run's end, holds the payment with the paid mail's note.
TEST_F(MailHandlers, AScriptsPaidMailIsSavedWithItsPaymentOnly) {
  MailKinds kinds;
  TPlayObject* p = Member("Payer");
  p->ChangeMoney(kGoldIdx, '+', 1000, 0, "test", false);
  AttrSaves saves;
  {
    TScriptRunScope run;
    ASSERT_TRUE(p->DecGold(300, "script"));
    NoteScriptPayment(*p, kGoldIdx, 300);
    std::unique_ptr<TUserItem> sword = Item(kSwordIdx, 7900003);
    ASSERT_TRUE(MailBagItem(*p, *sword, *StdItemOf(kSwordIdx), kBagFullMailId));
    EXPECT_TRUE(saves.attr.empty());
    auto mail = std::make_unique<TMailInfo>();
    mail->sUserID = "someone";
    mail->sItem = R"([{"Count":300,"Index":1}])";
    EXPECT_EQ(ScriptPayer(), p);
    EXPECT_EQ(MailFromRecord(*p, std::move(mail), TakeScriptPayment(*p)), TMailResult::Stored);
    EXPECT_EQ(ScriptPayer(), nullptr);
    EXPECT_TRUE(TakeScriptPayment(*p).Empty());
  }
  ASSERT_EQ(kinds.mails.size(), 2u);
  TMoveSide paid;
  ASSERT_TRUE(MoveSideFrom(kinds.mails[1].sSide, paid));
  EXPECT_EQ(paid.money, (std::vector<std::pair<std::int32_t, std::int64_t>>{{kGoldIdx, -300}}));
  ASSERT_EQ(saves.attr.size(), 1u);
  EXPECT_EQ(saves.gold[0], 700u);
  EXPECT_TRUE(RecordMoveHas(saves.attr[0], kinds.mails[0].sId));
  EXPECT_TRUE(RecordMoveHas(saves.attr[0], kinds.mails[1].sId));
  // Outside a run nothing is noted.
  NoteScriptPayment(*p, kGoldIdx, 5);
  EXPECT_TRUE(TakeScriptPayment(*p).Empty());
}

// The bag's own overflow (a granted item no bag nor configured mail 310
// takes, with mail on for a full bag) leaves by the bag's mail: a move of
// the record whose side is the item.
TEST_F(MailHandlers, TheBagsOwnOverflowMailCarriesTheItemAsItsSide) {
  MailKinds kinds;
  TPlayObject* p = Member("Granted");
  FillBag(p);
  mail.SetMailList(std::make_shared<TMailList>());  // no mail 310
  g_DataConfig.Modify([](TGameConfig& c) { c.boBagAddSendMail = true; });
  p->Bagt().AddIndexItem(kSwordIdx, 1, 0, ditSys);
  g_DataConfig.Modify([](TGameConfig& c) { c.boBagAddSendMail = false; });
  ASSERT_EQ(kinds.mails.size(), 1u);
  TMoveSide side;
  ASSERT_TRUE(MoveSideFrom(kinds.mails[0].sSide, side));
  ASSERT_EQ(side.out.size(), 1u);
  TUserItem left;
  ASSERT_GT(left.Fromstring(side.out[0], true), 0);
  EXPECT_EQ(left.GetwIndex(), kSwordIdx);
  EXPECT_TRUE(BagOf(p, kSwordIdx).empty());
  EXPECT_TRUE(mails.empty());  // the move writes it
}

}  // namespace
}  // namespace quarn::test
