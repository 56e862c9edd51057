// Mail moves end to end with a database-server double that, as the
// database server does, sends nothing for a save (one case turns
// acknowledgements on): a mail a script's player paid for, a mail's
// attachment taken into the bag, a shop purchase by mail. Each move is one
// transaction of the game database with its ledger row, answered on
// commit: the recipient gets the mail while both play on. Killed (SIGKILL)
// right after the answer, with the payer's record lost on its way or
// stored, the next log-on finds each amount once over the record and the
// mails, and once more after another kill (a repeat).
#include "engine/SampleWorldKillKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

class SampleWorldMoveMail : public SampleWorldKill {
 protected:
  // The grocer's page that takes 300 gold and mails them to `recipient`
  // (SENDMAILEX: an online player's user id, a long text taken as one, or
  // a character's name).
  void PaidMailPage(const std::string& recipient) {
    const std::string grocer = "Envir/Market_Def/Grocer-0.txt";
    std::string script = world.dir.Read(grocer);
    const std::string link = "<建会寄礼/@guildmail>";
    ASSERT_NE(script.find(link), std::string::npos);
    script.insert(script.find(link) + link.size(), "  <寄金币/@paidmail>");
    world.dir.Write(grocer, script + "\r\n[@paidmail]\r\n#ACT\r\nTAKE 金币 " + std::to_string(kMovedGold) +
                                "\r\nSENDMAILEX " + recipient + " 1 金币 寄来的金币 1#" +
                                std::to_string(kMovedGold) + "\r\n#SAY\r\n已寄出。\r\n");
  }
  // Runs the page on the current connection; true once the script answered.
  bool SendPaidMail() {
    std::int32_t npc = 0;
    if (!AwaitNpcAt(18, 22, "杂货商", npc)) return false;
    const std::string index = std::to_string(npc);
    const auto says = [&] {
      return std::count_if(got.begin(), got.end(), [&](const WorldMsg& m) {
        return m.To(sock) && m.head.Ident == SM_MERCHANTSAY;
      });
    };
    const auto before = says();
    SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
    if (!Await([&](const std::vector<WorldMsg>&) { return says() > before; })) return false;
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@paidmail\"}");
    return Await([&](const std::vector<WorldMsg>&) { return says() > before + 1; });
  }
  // The record notes a move it began that the ledger has not answered.
  static bool NotesAMove(const THumData& r) {
    THumanDBExtObj ext;
    if (r.AppendString.empty() || ext.Fromstring(r.AppendString, true) <= 0) return false;
    const nlohmann::json attr = nlohmann::json::parse(ext.AttrJson, nullptr, false);
    if (!attr.is_object()) return false;
    const auto moves = attr.find("_moves");
    return moves != attr.end() && !moves->empty();
  }
  std::string MailTaken(const std::string& id) { return Db("SELECT RecvFlag FROM Tbl_Mail WHERE Id = " + id); }
  // Gold waiting in mails to one recipient, not taken yet.
  std::uint64_t GoldMailedTo(const std::string& user) {
    std::uint64_t sum = 0;
    for (const std::string& item :
         Rows("SELECT Item FROM Tbl_Mail WHERE RecvFlag = 0 AND Deleted = 0 AND UserID = '" + user + "'")) {
      const nlohmann::json list = nlohmann::json::parse(item, nullptr, false);
      if (!list.is_array()) continue;
      for (const nlohmann::json& e : list)
        if (e.is_object() && e.value("Index", 0) == 1) sum += e.value("Count", std::uint64_t{0});
    }
    return sum;
  }
  // The client on `sock` leaves; true once its quit save is stored.
  bool Left(const std::string& u) {
    const int saves = world.db.QuitSaveCount(u);
    gate.SendFrame(GM_CLOSE, sock);
    return WaitUntil([&] { return world.db.QuitSaveCount(u) > saves; });
  }
};

// Acceptance: a script's mail carrying gold reaches its recipient while
// both play on (nobody logs out, no save is answered): SM_NEWMAIL comes
// and the recipient's list holds the mail. The payer's record, when it
// leaves, holds the gold paid and no open move.
TEST_F(SampleWorldMoveMail, AScriptsMailWithGoldReachesItsRecipientWhileBothPlayOn) {
  PaidMailPage("u2");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 1, 21, 21)) << world.Logs();
  const std::int32_t mate = sock;
  ASSERT_TRUE(Login("u1", "acc", "Hero", 40, 20, 20, [](THumData& r) { r.MoneyArr[0] = kStartGold; }))
      << world.Logs();
  const std::int32_t hero = sock;
  ASSERT_TRUE(SendPaidMail()) << Dump() << world.Logs();
  ASSERT_TRUE(GotOn(mate, SM_NEWMAIL)) << Dump() << world.Logs();
  sock = mate;
  SendClient(CM_QUERYMAIL, 0, 0, 0, "");
  ASSERT_TRUE(GotOn(mate, SM_QUERYMAIL, "寄来的金币")) << Dump() << world.Logs();
  EXPECT_EQ(GoldMailedTo("u2"), kMovedGold);
  // The commit reaches the payer too: its note goes, with no save answered.
  ASSERT_TRUE(AwaitSave("u1", [](const THumData& r) { return Gold(r) == kStartGold - kMovedGold && !NotesAMove(r); }))
      << world.Logs();
  sock = hero;
  ASSERT_TRUE(Left("u1")) << world.Logs();
  EXPECT_EQ(Gold(Record("u1")), kStartGold - kMovedGold);
  EXPECT_FALSE(NotesAMove(Record("u1")));
}

// The paid mail killed right after the script's answer: its record lost on
// its way once the mail is written, stored once the mail is written, or
// lost without waiting for the mail at all; with the double silent, and
// once acknowledging. The next log-on finds the gold once over the record
// and the mail; a kill after that log-on and one more log-on move nothing.
TEST_F(SampleWorldMoveMail, APaidMailKilledAfterItsAnswerLeavesTheGoldOnce) {
  struct Case {
    const char* name;
    bool lost;       // the payer's saves are lost on their way
    bool awaitMail;  // killed once the mail is written (else at once)
    bool acks;       // the double acknowledges saves
  };
  const std::vector<Case> cases = {
      {"lost, the mail written", true, true, false},
      {"stored, the mail written", false, true, false},
      {"lost, killed at once", true, false, false},
      {"stored and acknowledged, the mail written", false, true, true},
  };
  const std::string recipient = "recipient0000001";  // 16 characters: an account id
  PaidMailPage(recipient);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  int base = 1;
  std::uint64_t mailed = 0;  // what the earlier cases mailed
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string uid = "p" + std::to_string(i), name = "Payer" + std::to_string(i);
    const std::string acc = "pacc" + std::to_string(i);
    auto login = [&] {
      return Login(uid, acc, name, base += 40, 20, 20, [](THumData& r) { r.MoneyArr[0] = kStartGold; });
    };
    ASSERT_TRUE(login()) << world.Logs();
    world.db.SetAckSaves(c.acks);
    if (c.lost) world.db.LoseSavesOf(uid, true);
    ASSERT_TRUE(SendPaidMail()) << Dump() << world.Logs();
    if (c.awaitMail) {
      ASSERT_TRUE(WaitUntil([&] { return GoldMailedTo(recipient) == mailed + kMovedGold; })) << world.Logs();
      if (!c.lost)
        ASSERT_TRUE(AwaitSave(uid, [](const THumData& r) { return Gold(r) == kStartGold - kMovedGold; }))
            << world.Logs();
    }
    Kill(server);
    world.db.LoseSavesOf(uid, false);
    world.db.SetAckSaves(false);
    if (c.lost) EXPECT_EQ(Gold(Record(uid)), kStartGold);

    // What the killed server's game database holds decides: the mail is
    // written (with the payer's ledger row) or it is not.
    const std::uint64_t now = GoldMailedTo(recipient) - mailed;
    if (c.awaitMail) EXPECT_EQ(now, kMovedGold);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(Restart(server));
      ASSERT_TRUE(login()) << world.Logs();
      if (round == 0) {
        // The log-on settles the move: a save holds the record as the
        // ledger says, with no open move.
        ASSERT_TRUE(AwaitSave(uid, [&](const THumData& r) { return Gold(r) == kStartGold - now && !NotesAMove(r); }))
            << world.Logs();
        Kill(server);
      } else {
        ASSERT_TRUE(Left(uid)) << world.Logs();
      }
      EXPECT_EQ(Gold(Record(uid)) + GoldMailedTo(recipient) - mailed, kStartGold) << "round " << round;
      EXPECT_FALSE(NotesAMove(Record(uid)));
    }
    mailed = GoldMailedTo(recipient);
  }
}

// A paid mail to a character name no character has is declined in its
// transaction: nothing is written and the gold goes back to the payer.
TEST_F(SampleWorldMoveMail, APaidMailToNoSuchCharacterGivesTheGoldBack) {
  PaidMailPage("NoSuchOne");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, [](THumData& r) { r.MoneyArr[0] = kStartGold; }))
      << world.Logs();
  ASSERT_TRUE(SendPaidMail()) << Dump() << world.Logs();
  // (The payer's thread gives the gold back once the decline reaches it.)
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("did not commit; what it held goes back") != std::string::npos; }))
      << world.Logs();
  ASSERT_TRUE(Left("u1")) << world.Logs();
  EXPECT_EQ(Gold(Record("u1")), kStartGold);
  EXPECT_FALSE(NotesAMove(Record("u1")));
  EXPECT_EQ(Db("SELECT COUNT(*) FROM Tbl_Mail"), "0");
}

// A mail's attachment: a client that asks for it again and again gets it
// once; a take killed right after its answer with the taker's record lost
// brings it at the next log-on, once, and the mail stays taken.
TEST_F(SampleWorldMoveMail, AnAttachmentIsTakenOnceWhateverTheRepeatsAndKills) {
  ASSERT_TRUE(SeedGameDb({"INSERT INTO Tbl_Mail (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, "
                          "RecvFlag, Deleted) VALUES (1, 'u2', 's', 't', 'm', '[{\"Count\":300,\"Index\":1}]', '', 0, "
                          "0, 0)",
                          "INSERT INTO Tbl_Mail (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, "
                          "RecvFlag, Deleted) VALUES (1, 'u3', 's', 't', 'm', '[{\"Count\":300,\"Index\":1}]', '', 0, "
                          "0, 0)"}));
  const std::string first = Db("SELECT Id FROM Tbl_Mail WHERE UserID = 'u2'");
  const std::string second = Db("SELECT Id FROM Tbl_Mail WHERE UserID = 'u3'");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));

  // Asked for three times at once, and once more after the answer.
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 1, 21, 21)) << world.Logs();
  for (int i = 0; i < 3; ++i) SendClient(CM_GETMAILITEM, 1, std::stoi(first), 0, "");
  ASSERT_TRUE(GotOn(sock, SM_MAILGETITEM)) << Dump() << world.Logs();
  SendClient(CM_GETMAILITEM, 1, std::stoi(first), 0, "");
  SendClient(CM_QUERYMAIL, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_QUERYMAIL)) << Dump() << world.Logs();
  ASSERT_TRUE(Left("u2")) << world.Logs();
  EXPECT_EQ(Gold(Record("u2")), kMovedGold);
  EXPECT_EQ(MailTaken(first), "1");
  EXPECT_FALSE(NotesAMove(Record("u2")));

  // Taken with the taker's record lost, killed at the answer.
  ASSERT_TRUE(Login("u3", "acc3", "Third", 40, 21, 21)) << world.Logs();
  world.db.LoseSavesOf("u3", true);
  SendClient(CM_GETMAILITEM, 1, std::stoi(second), 0, "");
  ASSERT_TRUE(GotOn(sock, SM_MAILGETITEM)) << Dump() << world.Logs();
  Kill(server);
  world.db.LoseSavesOf("u3", false);
  EXPECT_EQ(Gold(Record("u3")), 0u);
  EXPECT_EQ(MailTaken(second), "1");
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Restart(server));
    ASSERT_TRUE(Login("u3", "acc3", "Third", 80 + 40 * round, 21, 21)) << world.Logs();
    SendClient(CM_GETMAILITEM, 1, std::stoi(second), 0, "");
    SendClient(CM_QUERYMAIL, 0, 0, 0, "");
    ASSERT_TRUE(AwaitIdent(SM_QUERYMAIL)) << Dump() << world.Logs();
    if (round == 0) {
      ASSERT_TRUE(AwaitSave("u3", [](const THumData& r) { return Gold(r) == kMovedGold; })) << world.Logs();
      Kill(server);
    } else {
      ASSERT_TRUE(Left("u3")) << world.Logs();
    }
    EXPECT_EQ(Gold(Record("u3")), kMovedGold) << "round " << round;
    EXPECT_EQ(MailedGold(), 0u);
  }
}

// A shop purchase the full bag cannot hold comes whole by mail, a move of
// the buyer's record whose side is the price: the mail comes while the
// buyer plays on; killed with the buyer's record lost, the next log-on
// takes the price, once.
TEST_F(SampleWorldMoveMail, AShopPurchaseByMailIsPaidOnce) {
  constexpr int kBagSize = 42;  // the sample's bag
  constexpr std::uint64_t kGold = 1000, kPrice = 200;  // two potions of 100
  auto full = [](THumData& r) {
    r.MoneyArr[0] = kGold;
    THumanDBExtObj ext;
    for (int i = 0; i < kBagSize; ++i) {
      auto item = std::make_unique<TUserItem>();
      item->SetwIndex(kPotionIndex);
      item->ResetMakeIndex(6100001 + i, 1);
      ext.BagItems.Add(std::move(item));
    }
    r.AppendString = ext.asstring(true);
  };
  auto mails = [&] { return std::stoi(Db("SELECT COUNT(*) FROM Tbl_Mail WHERE Lable = '商城购买'")); };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, full)) << world.Logs();
  world.db.LoseSavesOf("u1", true);
  SendClient(CM_BUYSHOPITEM, 1, 2, 0, "");
  ASSERT_TRUE(GotOn(sock, SM_NEWMAIL)) << Dump() << world.Logs();
  EXPECT_EQ(mails(), 1);
  Kill(server);
  world.db.LoseSavesOf("u1", false);
  EXPECT_EQ(Gold(Record("u1")), kGold);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Restart(server));
    ASSERT_TRUE(Login("u1", "acc", "Hero", 40 + 40 * round, 20, 20, full)) << world.Logs();
    if (round == 0) {
      ASSERT_TRUE(AwaitSave("u1", [&](const THumData& r) { return Gold(r) == kGold - kPrice; })) << world.Logs();
      Kill(server);
    } else {
      ASSERT_TRUE(Left("u1")) << world.Logs();
    }
    EXPECT_EQ(Gold(Record("u1")), kGold - kPrice) << "round " << round;
    EXPECT_EQ(mails(), 1);
  }
}

}  // namespace
}  // namespace quarn::test
