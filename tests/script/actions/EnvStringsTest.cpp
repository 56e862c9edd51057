// Text actions of the scripts: lines of files into variables, splitting,
// key=value lists, weighted picks, number splitting, JSON members,
// rankings by a saved variable and the cross-server variable record.
#include <sqlite3.h>

#include <cstring>

#include "EnvActionTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/KuaFuSynVal.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "script/actions/EnvSocial.h"
#include "script/dispatch/DispatchParts.h"
#include "script/textvars/TextVars.h"

namespace quarn::test {
namespace {

// The file index counts from 0, so "1" names abc, the second line written. Later checks rely on
// what earlier calls left in the S variables, so the order of the calls matters.
TEST_F(EnvActionTest, LinesOfTextFilesIntoVariables) {
  TPlayObject* p = Player();
  Write("QuestDiary/l.txt", "a:b\r\nabc\r\n12\r\n10 20 30\r\n");
  const std::string f = "..\\QuestDiary\\l.txt";
  // Split form, plain form (the second variable cleared), out of range.
  Line(p, 330, {f, "0", "S1", "S2", "0"});
  EXPECT_EQ(Text(p, "S1"), "a");
  EXPECT_EQ(Text(p, "S2"), "b");
  Line(p, 330, {f, "1", "S1", "S2", "0"});
  EXPECT_EQ(Text(p, "S1"), "abc");
  EXPECT_EQ(Text(p, "S2"), "");
  // S2 is filled first so that the clearing can be seen. Index 9 lies past the four lines of the
  // file, and both variables must come back empty instead of keeping abc and x.
  SetText(p, "S2", "x");
  Line(p, 330, {f, "9", "S1", "S2", "0"});
  EXPECT_EQ(Text(p, "S1"), "");
  EXPECT_EQ(Text(p, "S2"), "");
  Line(p, 330, {f, "2", "N1", "0"});
  EXPECT_EQ(Int(p, "N1"), 12);
  // GETLISTSTRINGEX: blanks divide when no divider is given.
  Line(p, 407, {f, "3", "S", ""});
  EXPECT_EQ(Text(p, "S0"), "10");
  EXPECT_EQ(Text(p, "S1"), "20");
  EXPECT_EQ(Text(p, "S2"), "30");
  // Index 7 is past the end as well, but here just the first variable of the row is emptied. S1
  // still holds the 20 of the call before, so a script cannot take the later variables as cleared.
  Line(p, 407, {f, "7", "S", ""});
  EXPECT_EQ(Text(p, "S0"), "");
  EXPECT_EQ(Text(p, "S1"), "20");
  // GETSTRINGPOS into N0; GETRANDOMLINETEXT with a line number.
  Line(p, 331, {f, "abc"});
  EXPECT_EQ(Int(p, "N0"), 1);
  // The search minds letter case: abc is found at index 1, while ABC matches nothing and gives
  // 9999999, the value for "not found".
  Line(p, 331, {f, "ABC"});
  EXPECT_EQ(Int(p, "N0"), 9999999);
  Line(p, 328, {f, "S3", "2"});
  EXPECT_EQ(Text(p, "S3"), "12");
  // With a line number that is no number the result is not fixed, so the check asks just for some
  // text. No line of the file is empty, so any of the four passes.
  Line(p, 339, {f, "S3", "x"});
  EXPECT_NE(Text(p, "S3"), "");
}

TEST_F(EnvActionTest, SplittingTexts) {
  TPlayObject* p = Player();
  // The text is cut at the first divider alone, and the rest keeps its own dividers: a|b|c gives a
  // and b|c. With an empty divider the whole text goes to the first variable and the second is
  // cleared.
  Line(p, 43, {"a|b|c", "|", "S1", "S2"});
  EXPECT_EQ(Text(p, "S1"), "a");
  EXPECT_EQ(Text(p, "S2"), "b|c");
  Line(p, 43, {"a|b", "", "S1", "S2"});
  EXPECT_EQ(Text(p, "S1"), "a|b");
  EXPECT_EQ(Text(p, "S2"), "");
  // The pieces go to S1, S2 and S3. The number stored is one more than the pieces stored: three
  // pieces give 4, and the two pieces of x;y below give 3.
  Line(p, 710, {"a;b;c", ";", "S", "N1"});
  EXPECT_EQ(Text(p, "S1"), "a");
  EXPECT_EQ(Text(p, "S3"), "c");
  EXPECT_EQ(Int(p, "N1"), 4);
  // The source may be a variable.
  SetText(p, "S10", "x;y");
  Line(p, 710, {"S10", ";", "S", "N1"});
  EXPECT_EQ(Text(p, "S2"), "y");
  EXPECT_EQ(Int(p, "N1"), 3);
  // 150 pieces: 99 stored, logged once, 100 counted.
  std::string many;
  // Each piece ends with its own divider. Storing ends at S99, so the count follows the same rule
  // as above: 99 stored plus one is 100, whatever is left of the 150.
  for (int i = 1; i <= 150; ++i) many += "p" + std::to_string(i) + ";";
  CaptureLog log;
  Line(p, 710, {many, ";", "S", "N1"});
  EXPECT_EQ(Text(p, "S99"), "p99");
  EXPECT_EQ(Int(p, "N1"), 100);
  EXPECT_TRUE(log.Contains("TNormNpc.ActionOfGETVALIDSTRSUPER", TLogChannel::Script));
  // ENCODELONGNUM.
  for (auto [in, hi, lo] : {std::tuple{"65537", "1", "1"}, std::tuple{"-1", "65535", "65535"}, std::tuple{"5", "0", "5"}}) {
    Line(p, 730, {in, "S1", "S2"});
    EXPECT_EQ(Text(p, "S1"), hi) << in;
    EXPECT_EQ(Text(p, "S2"), lo) << in;
  }
  // GETJSONVALUE.
  Line(p, 320, {R"({"k":"v","n":5})", "k", "S1"});
  EXPECT_EQ(Text(p, "S1"), "v");
  Line(p, 320, {R"({"k":"v","n":5})", "n", "S1"});
  EXPECT_EQ(Text(p, "S1"), "5");
  // S1 keeps the 5 of the call before, which is why this line must follow the one that reads
  // member n.
  Line(p, 320, {R"([1,2])", "k", "S1"});
  EXPECT_EQ(Text(p, "S1"), "5") << "JSON that is no object stores nothing";
  // Text that is not JSON raises the reader's error out of the run: nothing
  // is stored and the run's later lines do not run.
  for (const char* bad : {"not json", R"({"k":)", ""}) {
    SCOPED_TRACE(bad);
    std::string error;
    worker.Sync([&] {
      TScriptPlayerRef ref(p);
      const std::string label = "@main";
      TNpcRun run{npc, ref.get(), label, {}};
      // Both lines belong to one run. The second is valid and would store "after", so S1 still
      // being 5 afterwards shows that the error ended the whole run and not just its first line.
      std::vector<TQuestActionInfo> lines{DispatchLine(320, {bad, "k", "S1"}),
                                          DispatchLine(320, {R"({"k":"after"})", "k", "S1"})};
      // The error is caught inside the job that runs on the worker, and just its text is carried
      // out to be checked once Sync has returned.
      try {
        ScriptNpcCommands().RunActions(run, lines);
      } catch (const std::exception& e) {
        error = e.what();
      }
    });
    EXPECT_NE(error.find("parse error"), std::string::npos) << error;
    EXPECT_EQ(Text(p, "S1"), "5");
  }
}

TEST_F(EnvActionTest, KeyValueListsInAVariable) {
  TPlayObject* p = Player();
  Line(p, 749, {"S1", "k", "v"});
  EXPECT_EQ(Text(p, "S1"), "k=v");
  // A pair whose value holds a blank is quoted as a whole, key included, so that the blank does
  // not end the entry. The quotes belong to the list's text and are not part of the value read
  // back below.
  Line(p, 749, {"S1", "a", "x y"});
  EXPECT_EQ(Text(p, "S1"), "k=v,\"a=x y\"");
  // Setting an existing key replaces its entry in place and takes over the new spelling: k=v
  // becomes K=w and stays in front of a.
  Line(p, 749, {"S1", "K", "w"});  // keys ignore letter case
  EXPECT_EQ(Text(p, "S1"), "K=w,\"a=x y\"");
  Line(p, 752, {"S1", "a", "S2"});
  EXPECT_EQ(Text(p, "S2"), "x y");
  Line(p, 821, {"S1", "S3"});
  EXPECT_EQ(Text(p, "S3"), "K,a");
  Line(p, 749, {"S1", "k", ""});  // an empty value removes
  EXPECT_EQ(Text(p, "S1"), "\"a=x y\"");
  // The entry is written anew on a change, so the quotes go away once the value has no blank: "a=x
  // y" becomes a=z.
  Line(p, 751, {"S1", "a", "z"});
  EXPECT_EQ(Text(p, "S1"), "a=z");
  {
    CaptureLog log;
    Line(p, 750, {"S1", "missing"});
    EXPECT_TRUE(log.Contains("删除字符串失败，不存在改Key值：missing", TLogChannel::Script));
    Line(p, 751, {"S1", "missing", "1"});
    EXPECT_TRUE(log.Contains("修改字符串失败，不存在改Key值：missing", TLogChannel::Script));
    Line(p, 752, {"S1", "a"});
    EXPECT_TRUE(log.Contains("GETSTRVALUE", TLogChannel::Script));
  }
  EXPECT_EQ(Text(p, "S1"), "a=z");
  Line(p, 750, {"S1", "A"});
  EXPECT_EQ(Text(p, "S1"), "");
}

TEST_F(EnvActionTest, WeightedPicks) {
  TPlayObject* p = Player();
  struct Case {
    std::string form, picked, rest;
  };
  // b has weight 0 and a has weight 5, so the weighted pick must be a, and the results can be
  // compared exactly although a pick is random. The form says where weights are kept: 0 in both
  // results, 1 in neither, 2 in the picked entry alone, 3 in the rest alone.
  for (const Case& c : {Case{"0", "a#5", "b#0"}, Case{"1", "a", "b"}, Case{"2", "a#5", "b"}, Case{"3", "a", "b#0"}}) {
    for (int round = 0; round < 5; ++round) {
      Line(p, 734, {"a#5|b#0", "1", c.form, "S1", "S2"});
      EXPECT_EQ(Text(p, "S1"), c.picked) << c.form;
      EXPECT_EQ(Text(p, "S2"), c.rest) << c.form;
    }
  }
  // Without a picked variable nothing is removed; unweighted keeps weights.
  Line(p, 734, {"a#5|b#0", "1", "1", "", "S2"});
  EXPECT_EQ(Text(p, "S2"), "a|b");
  // The second argument 0 turns the weights off, so b#0 can come out too and either entry is
  // accepted. Form 0 keeps the weight text on it.
  Line(p, 734, {"a#5|b#0", "0", "0", "S1", "S2"});
  EXPECT_TRUE(Text(p, "S1") == "a#5" || Text(p, "S1") == "b#0") << Text(p, "S1");
  SetText(p, "S1", "kept");
  // An empty list has nothing to pick, and the variable is left alone instead of being cleared.
  Line(p, 734, {"", "1", "0", "S1", "S2"});
  EXPECT_EQ(Text(p, "S1"), "kept");
}

// The database's ranking query, bound parameters only.
class SqliteRanks {
 public:
  SqliteRanks() {
    sqlite3_open(":memory:", &m_db);
    sqlite3_exec(m_db, "CREATE TABLE VARS(ACCOUNT TEXT, NAME TEXT, VAL INTEGER)", nullptr, nullptr, nullptr);
  }
  // SQLite refuses to close a connection that still has open statements, so each method finalizes
  // its statement before it returns.
  ~SqliteRanks() { sqlite3_close(m_db); }
  void Add(const std::string& account, const std::string& name, int v) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(m_db, "INSERT INTO VARS VALUES(?1, ?2, ?3)", -1, &st, nullptr);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does not depend
    // on how long the string's buffer lives.
    sqlite3_bind_text(st, 1, account.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, v);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
  std::int32_t Rank(const std::string& account, const std::string& name, bool desc) {
    // A sort direction cannot be a bound parameter. It is chosen from two fixed words, while the
    // variable's name, which comes from outside, is bound.
    const std::string sql = std::string("SELECT ACCOUNT FROM VARS WHERE NAME = ?1 ORDER BY VAL ") + (desc ? "DESC" : "ASC");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    std::int32_t i = 0, rank = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++i;
      // Ranks count from 1, and the first row of the account wins. An account without a row keeps
      // 0. With the values 90, 5 and 1 in descending order, the account holding 5 is in row 2.
      if (!rank && account == reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) rank = i;
    }
    sqlite3_finalize(st);
    return rank;
  }

 private:
  sqlite3* m_db = nullptr;
};

TEST_F(EnvActionTest, HumVarRankByDatabaseOnlinePlayersAndGuilds) {
  // The destructor puts the global links and the server flag back however the test ends, since
  // later tests share both.
  struct Reset {
    ~Reset() {
      SetEnvSocial({});
      g_boKuafuServer = false;
    }
  } reset;
  std::vector<TPlayObject*> players;
  const int scores[] = {30, 10, 50, 20, 40};
  for (int i = 0; i < 5; ++i) {
    TPlayObject* q = Player("R" + std::to_string(i));
    q->Vart().SetSaveVar("SCORE", std::to_string(scores[i]), false, VInteger, true);
    players.push_back(q);
  }
  TDispatchWorld world;
  world.OnlinePlayers = [&](std::vector<TPlayObject*>& out) { out = players; };
  SetDispatchWorld(world);
  TPlayObject* p = players[0];  // 30: third either way
  Line(p, 382, {"SCORE", "N1", "1", "1"});
  EXPECT_EQ(Int(p, "N1"), 3);
  Line(p, 382, {"SCORE", "N1", "1", "0"});
  EXPECT_EQ(Int(p, "N1"), 3);
  // 50 is the highest score, so its player is first in descending order (last argument 1) and
  // fifth in ascending order (0).
  Line(players[2], 382, {"SCORE", "N1", "1", "1"});
  EXPECT_EQ(Int(players[2], "N1"), 1);
  Line(players[2], 382, {"SCORE", "N1", "1", "0"});
  EXPECT_EQ(Int(players[2], "N1"), 5);
  // Equal values: the order the rankings' shell sort leaves them in
  // (5, 5, 9, 5, 1 descending: 9, then the second 5 before the first).
  const int ties[] = {5, 5, 9, 5, 1};
  for (int i = 0; i < 5; ++i) players[i]->Vart().SetSaveVar("TIE", std::to_string(ties[i]), false, VInteger, true);
  Line(players[0], 382, {"TIE", "N1", "1", "1"});
  EXPECT_EQ(Int(players[0], "N1"), 3);
  Line(players[1], 382, {"TIE", "N1", "1", "1"});
  EXPECT_EQ(Int(players[1], "N1"), 2);
  // Ascending, the 1 comes first and the 9 last, so the three fives share places 2 to 4. Player 0
  // gets the middle one, the same number as in the descending order.
  Line(players[0], 382, {"TIE", "N1", "1", "0"});
  EXPECT_EQ(Int(players[0], "N1"), 3);

  SqliteRanks db;
  p->m_sUserID = "acc0";
  db.Add("other", "SCORE", 90);
  db.Add("acc0", "SCORE", 5);
  db.Add("third", "SCORE", 1);
  TEnvSocial links;
  links.HumVarRank = [&](const std::string& a, const std::string& n, bool desc) { return db.Rank(a, n, desc); };
  links.GuildVarValues = [](const std::string& n, std::vector<std::pair<std::string, std::string>>& out) {
    if (n == "SCORE") out = {{"Lions", "7"}, {"Bears", "9"}, {"Owls", "x"}};
  };
  SetEnvSocial(links);
  // The third argument chooses what is ranked: 0 asks the database link, 1 used the online players
  // above, and 2 asks for guilds. In the database acc0 has 5 between 90 and 1, so it is second
  // both ways, though its online score is 30.
  Line(p, 382, {"SCORE", "N1", "0", "1"});
  EXPECT_EQ(Int(p, "N1"), 2);
  Line(p, 382, {"SCORE", "N1", "0", "0"});
  EXPECT_EQ(Int(p, "N1"), 2);
  Line(p, 382, {"SCORE", "N2", "2", "1"});  // no guild: 0
  EXPECT_EQ(Int(p, "N2"), 0);
  // A source number that is not known gives 0, as for a player without a guild.
  Line(p, 382, {"SCORE", "N2", "9", "1"});
  EXPECT_EQ(Int(p, "N2"), 0);
  // The cross server ranks nothing.
  p->Vart().SetVar(ScriptVarNo("N3"), 77, "N3");
  g_boKuafuServer = true;
  Line(p, 382, {"SCORE", "N3", "1", "1"});
  EXPECT_EQ(Int(p, "N3"), 77);
}

TEST_F(EnvActionTest, SynzvarFillsTheRecordAndSendsItWhenALinkIsThere) {
  struct Reset {
    ~Reset() { SetEnvSocial({}); }
  } reset;
  TPlayObject* p = Player();
  std::vector<std::pair<std::int32_t, std::string>> sent;
  TEnvSocial links;
  links.SendKuafu = [&](std::int32_t ident, const std::string& body) { sent.emplace_back(ident, body); };
  SetEnvSocial(links);
  std::string longName;
  for (int i = 0; i < 130; ++i) longName += "中";  // 260 GBK bytes
  Line(p, 755, {"2", longName, "S1", "7"});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, GM_KUAFU_GETKFVAL);
  // The decoded record has 524 bytes: the server id at 0, the first argument at 4, a length byte
  // at 5 with up to 255 bytes of text, a second length byte at 261 with its text from 262, and the
  // index at 520. The checks below read these fixed offsets.
  std::string bytes(524, '\0');
  ASSERT_EQ(DecodeBuffer(sent[0].second, bytes.data(), bytes.size()), 524u);
  std::int32_t server = 0, idx = 0;
  std::memcpy(&server, bytes.data(), 4);
  std::memcpy(&idx, bytes.data() + 520, 4);
  EXPECT_EQ(server, g_DataConfig->nServerId);
  EXPECT_EQ(bytes[4], 2);
  // A length byte can hold 255 at most, but each character takes two bytes, so 255 would cut the
  // 128th in half. 127 characters make 254.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[5]), 254);  // cut at a whole character
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[261]), 2);
  EXPECT_EQ(bytes.substr(262, 2), "S1");
  EXPECT_EQ(idx, 7);
  // A first argument of 5, an index of 0 and an empty name are each refused. The count stays at
  // the one record sent before.
  for (const auto& bad : {std::vector<std::string>{"5", "K", "S1", "7"}, std::vector<std::string>{"1", "K", "S1", "0"},
                          std::vector<std::string>{"1", "", "S1", "3"}})
    Line(p, 755, bad);
  EXPECT_EQ(sent.size(), 1u);
}

// Another player's tags are read only when the caller's thread runs it.
TEST_F(EnvActionTest, GetHumVarReadsPlayersOfTheCallersThreadOnly) {
  TPlayObject* p = Player("Asker");
  TPlayObject* here = Player("Here");
  TPlayObject* away = Player("Away");
  WorkerThread otherThread;
  TEnvirnoment otherMap;
  otherMap.sMapName = "far";
  // A player belongs to the thread of the map it stands on. Giving Away a map with another thread
  // is enough to put it out of the caller's reach.
  otherMap.m_ehr = &otherThread;
  away->m_PEnvir = &otherMap;
  TDispatchWorld world;
  world.PlayerByName = [&](const std::string& n) -> TPlayObject* {
    return n == "Here" ? here : n == "Away" ? away : nullptr;
  };
  SetDispatchWorld(world);
  std::string expanded;
  // The expected text is worked out on the worker for Here, the player whose tags are read. Using
  // Asker would give another name.
  worker.Sync([&] { expanded = GetLineVariableText(&npc, *here, "<$USERNAME>!"); });
  Line(p, 83, {"Here", "S1", "<$USERNAME>!"});
  EXPECT_EQ(Text(p, "S1"), expanded);
  SetText(p, "S1", "kept");
  CaptureLog log;
  Line(p, 83, {"Away", "S1", "<$USERNAME>!"});
  EXPECT_EQ(Text(p, "S1"), "kept");
  EXPECT_TRUE(log.Contains("GETHUMVAR", TLogChannel::Script));
  // otherMap is a local and dies with this test, so the player is put back on the fixture's map
  // before that.
  away->m_PEnvir = &map;
}

TEST_F(EnvActionTest, GetListStringExStoresAtMostItsTokenLimit) {
  TPlayObject* p = Player();
  std::string line;
  // 10005 pieces are six above the 9999 named in the log message. S1 being set shows that the
  // pieces within the limit are still stored and the line is not refused as a whole.
  for (int i = 0; i < 10005; ++i) line += "x ";
  Write("QuestDiary/many.txt", line + "\r\n");
  CaptureLog log;
  Line(p, 407, {"..\\QuestDiary\\many.txt", "0", "S", ""});
  EXPECT_EQ(Text(p, "S1"), "x");
  EXPECT_TRUE(log.Contains("more than 9999 pieces", TLogChannel::Script));
}

}  // namespace
}  // namespace quarn::test
