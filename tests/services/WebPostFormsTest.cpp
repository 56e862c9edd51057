// The bodies the web workers build and the replies they read, without a
// network: the collection event (its HMAC sign and fields), the script
// post's form, the log-safe forms, the beat verdicts, the title list and
// the recovery file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/TextCoding.h"
#include "services/anticheat/AccountCheckThread.h"
#include "services/oneshot/WebJobs.h"
#include "services/posts/HttpPostThread.h"
#include "services/posts/NewHttpPostThread.h"
#include "services/posts/WebKeys.h"
#include "services/posts/WebPostWorker.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// Calls the static body builders, reply parsers and log filters directly with fixed input and
// compares the results with literal text, so a changed field order or escape shows up as a plain
// string difference. The form tests fill a TPostMsg and read the body built from it; the reply
// tests pass JSON text to a verdict or title parser. The recovery tests go through a real file in
// a temporary folder, where saving, taking and removing belong together.
constexpr const char* kFormsCollectKey = "0123456789abcdef0123456789abcdef";

// The arguments come as event, device, user, but the device lands in sParam4 and the user in
// sParam3, so mind the order when adding a call.
TPostMsg FormsEvent(const std::string& sEvent, const std::string& sDevice, const std::string& sUser) {
  TPostMsg m;
  m.sParam1 = sEvent;
  m.sParam3 = sUser;
  m.sParam4 = sDevice;
  m.nParam1 = 1;
  m.nParam2 = 0;
  return m;
}

TEST(WebPostForms, CollectionEventIsSignedWithHmacSha1OverTheBodyWithTheKeyAsText) {
  // Three inputs pick fixed words here: device 1 gives android, kind 3 gives first_event=jyh and
  // event 107 gives series=jyhrukou. The sign is a constant because time, key and values are all
  // passed in.
  const std::string body = TNewHttpPostThread::CollectBody(FormsEvent("107", "1", "u&1"), 3, 77,
                                                           "2026-12-16 10:00:00", kFormsCollectKey);
  // The "&" of the user id is escaped: it adds no field.
  EXPECT_EQ(body,
            "created_at=2026-12-16 10:00:00&device=android&device_id=&first_event=jyh&game_id=77&is_wendrix=1"
            "&is_new_user=0&series=jyhrukou&user_id=u%261&sign=25d57ac0c22bb988ed64d31cb0118af5a7750d65");
}

TEST(WebPostForms, CollectionEventDeviceFirstEventAndSeries) {
  struct Case {
    const char* device;
    const char* event;
    std::int32_t kind;
    const char* want;
  };
  // A row names just the fragment it is about, and the "&" at its end pins where the value stops:
  // "&series=&user_id=" matches only an empty series. Events 100, 119 and x get none, while 118
  // still has one. The kind decides first_event: event 101 gives a different word under kind 2
  // than under kind 3.
  const Case cases[] = {
      {"0", "101", 2, "device=ios&device_id=&first_event=durezazovuzurorod&"},
      {"1", "118", 2, "device=android&"},
      {"", "101", 3, "device=pc&device_id=&first_event=jyh&"},
      {"2", "101", 2, "device=pc&"},
      {"0", "100", 2, "&series=&user_id="},
      {"0", "119", 2, "&series=&user_id="},
      {"0", "x", 2, "&series=&user_id="},
      {"0", "118", 2, "&series=hide_other_chenghao&"},
  };
  for (const Case& c : cases) {
    const std::string body =
        TNewHttpPostThread::CollectBody(FormsEvent(c.event, c.device, "u"), c.kind, 1, "t", kFormsCollectKey);
    EXPECT_NE(body.find(c.want), std::string::npos) << c.device << " " << c.event << ": " << body;
  }
}

TEST(WebPostForms, ScriptPostFormHasOnlyTheSetValuesAndEscapesTheirSeparators) {
  TPostMsg m;
  m.sParam3 = "v";
  EXPECT_EQ(THttpPostThread::PostBody(m), "Param3=v");
  // Set after sParam3, yet Param1 comes first in the body: the order follows the parameter
  // numbers, and the unset sParam2 leaves no field behind.
  m.sParam1 = "a&Param9=b";
  // A bare "+" would be read back as a space by a form decoder, so it has to travel as %2B.
  m.sParam4 = "1+1=2%";
  EXPECT_EQ(THttpPostThread::PostBody(m), "Param1=a%26Param9%3Db&Param3=v&Param4=1%2B1%3D2%25");
  EXPECT_EQ(THttpPostThread::PostBody(TPostMsg{}), "");
}

TEST(WebPostForms, LogSafeFormsHideSignsPasswordsAndKeys) {
  // Values of three, two and one characters all become the same three stars, so the log does not
  // give away their length either.
  EXPECT_EQ(WebLogSafeForm("a=1&sign=abc&password=pw&key=k&b=2"), "a=1&sign=***&password=***&key=***&b=2");
  EXPECT_EQ(WebLogSafeForm(""), "");
  // The query is dropped whole instead of being masked field by field; host, port and path remain
  // to tell which call it was.
  EXPECT_EQ(WebLogSafeUrl("https://h:1/p/q?roleId=7&sign=x#f"), "https://h:1/p/q");
}

TEST(WebPostForms, GbkFormEncodesEveryByteButTheUnreserved) {
  // The text is converted to GBK before it is escaped: 中 becomes the two bytes D6 D0, where UTF-8
  // would give three. A space turns into "+".
  EXPECT_EQ(WebFormUrlEncodedGbk({{"a", "x y&z=中"}, {"b", ""}}), "a=x+y%26z%3D%D6%D0&b=");
}

TEST(WebReplies, BeatVerdicts) {
  struct Case {
    const char* reply;
    std::int32_t verdict;
  };
  // With code 200, a missing "data" or a missing "isDetected" counts as 0, but a "data" that is
  // null gives 100. A reply without a code gives 100 even when isDetected is 1.
  const Case cases[] = {
      {R"({"code":200,"data":{"isDetected":1}})", 1},
      {R"({"code":200,"data":{"isDetected":0}})", 0},
      {R"({"code":200})", 0},
      {R"({"code":200,"data":{}})", 0},
      {R"({"code":200,"data":null})", 100},
      {R"({"code":500,"data":{"isDetected":1}})", 100},
      {R"({"data":{"isDetected":1}})", 100},
      {"not json", 100},
      {"", 100},
      {R"([1,2])", 100},
  };
  for (const Case& c : cases) EXPECT_EQ(TAccountCheckThread::Verdict(c.reply), c.verdict) << c.reply;
}

// Entry i gets id 10+i and content 100+i, except that entry 2 has content 0. So n=3 gives ids 10,
// 11, 12 with contents 100, 101, 0.
std::string WebRepliesTitleList(int n, const char* extra = "") {
  std::string list;
  for (int i = 0; i < n; ++i) {
    if (i) list += ",";
    list += R"({"id":)" + std::to_string(10 + i) + R"(,"content":)" + std::to_string(i == 2 ? 0 : 100 + i) +
            R"(,"is_percent":1,"desc":"d)" + std::to_string(i) + R"("})";
  }
  return std::string(R"({"code":200,"data":{"chenghao_id":9,"list":[)") + list + "]" + extra + "}}";
}

TEST(WebReplies, TitleListFillsAtMostFiveEntriesAndSkipsEmptyOnes) {
  TWendrixTitles t;
  // Seven entries are offered for five slots, so ids 15 and 16 must not show up anywhere.
  ASSERT_TRUE(TWebJobs::ParseTitles(WebRepliesTitleList(7), t));
  EXPECT_EQ(t.nTitleId, 9);
  // Entry 2 has content 0: it stays empty but counts as one of the five.
  const std::int32_t ids[5] = {10, 11, 0, 13, 14};
  const std::int64_t values[5] = {100, 101, 0, 103, 104};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(t.adv.nAbil[i], ids[i]) << i;
    EXPECT_EQ(t.adv.nValue[i], values[i]) << i;
    EXPECT_EQ(t.adv.nType[i], i == 2 ? 0 : 1) << i;
  }
  // Description d4 in slot 4 shows that entries keep their list position; the empty slot 2 is not
  // closed up.
  EXPECT_EQ(t.adv.sDesc[4], "d4");
  EXPECT_EQ(t.sSummary, "ID:10 - 100 ID:11 - 101 ID:13 - 103 ID:14 - 104 ");

  // The same table is filled again with a shorter list: slots 2 to 4 must be cleared, or ids 13
  // and 14 of the first list would live on.
  ASSERT_TRUE(TWebJobs::ParseTitles(WebRepliesTitleList(2), t));
  EXPECT_EQ(t.adv.nAbil[1], 11);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(t.adv.nAbil[i], 0) << i;
}

TEST(WebReplies, TitleDescriptionIsCutToFiftyGbkBytesOnWholeCharacters) {
  std::string desc;
  // Thirty characters of two GBK bytes make 60 bytes, so the cut leaves 25 characters. Counted in
  // UTF-8, at three bytes each, 50 bytes would hold only 16.
  for (int i = 0; i < 30; ++i) desc += "中";
  TWendrixTitles t;
  ASSERT_TRUE(TWebJobs::ParseTitles(R"({"code":200,"data":{"list":[{"id":0,"content":5,"desc":")" + desc + R"("}]}})", t));
  EXPECT_EQ(GbkLength(t.adv.sDesc[0]), 50u);
  EXPECT_EQ(t.adv.nAbil[0], 0);  // id 0 is a title
  EXPECT_EQ(t.nTitleId, 0);
}

TEST(WebReplies, TitleListFailuresKeepTheTableAndAreLogged) {
  CaptureLog log;
  TWendrixTitles t;
  EXPECT_FALSE(TWebJobs::ParseTitles(R"({"code":201,"data":{"list":[]}})", t));
  EXPECT_TRUE(log.Contains("Error1"));
  EXPECT_FALSE(TWebJobs::ParseTitles("<html>", t));
  EXPECT_TRUE(log.Contains("Error2"));
  // A null "data" or "list" is a failure, unlike a missing one, which is read as an empty list
  // further down.
  EXPECT_FALSE(TWebJobs::ParseTitles(R"({"code":200,"data":null})", t));
  EXPECT_FALSE(TWebJobs::ParseTitles(R"({"code":200,"data":{"list":null}})", t));
  // Without "data" or "list" the table is cleared and the id is 0.
  t.adv.nAbil[0] = 5;
  ASSERT_TRUE(TWebJobs::ParseTitles(R"({"code":200})", t));
  EXPECT_EQ(t.adv.nAbil[0], 0);
  EXPECT_EQ(t.nTitleId, 0);
  EXPECT_EQ(t.sListJson, "[]");
}

TEST(WebRecovery, RecordsRoundTripPrivatelyAndTheFileIsTakenOnce) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "posts.unsent";
  std::vector<TWebRecoveryRec> recs(2);
  recs[0].post.sUrl = "https://h/x";
  // The line break matters: the file holds one record per line, so it must be escaped on saving or
  // this record would fall apart in two.
  recs[0].post.sParam1 = "a=1&sign=s\n中";
  recs[0].post.sParam2 = "999";
  recs[0].post.nParam2 = -3;
  recs[1].nIdent = 2015;
  recs[1].http.sUrl = "http://h/y";
  recs[1].http.boPost = true;
  recs[1].http.sHead = R"({"A":"b"})";
  recs[1].http.nNPCIdx = 4;
  ASSERT_TRUE(SaveWebRecovery(file, recs));
  struct stat st{};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask strips the file type bits. Mode 0600 keeps the file to its owner, since a saved body
  // can contain a sign.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Taking also removes the file, so the second take at the end finds nothing and no record is
  // handed out twice.
  const std::vector<TWebRecoveryRec> back = TakeWebRecovery(file);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].post.sParam1, recs[0].post.sParam1);
  EXPECT_EQ(back[0].post.sParam2, "999");
  EXPECT_EQ(back[0].post.nParam2, -3);
  EXPECT_EQ(back[1].nIdent, 2015u);
  EXPECT_EQ(back[1].http.sHead, recs[1].http.sHead);
  EXPECT_EQ(back[1].http.nNPCIdx, 4);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(TakeWebRecovery(file).empty());
}

TEST(WebRecovery, AnUnreadableLineIsSkippedAndLogged) {
  TempDir dir;
  // The first line has only an ident and an address, so absent fields must be tolerated, and the
  // bad line after it must not cost the good one.
  dir.Write("p.unsent", "{\"ident\":0,\"url\":\"http://h\"}\nnot json\n");
  CaptureLog log;
  const auto back = TakeWebRecovery(dir.path() / "p.unsent");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].post.sUrl, "http://h");
  EXPECT_TRUE(log.Contains("1 unreadable lines"));
}

}  // namespace
}  // namespace quarn::test
