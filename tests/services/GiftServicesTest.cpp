// The main loop's side of the gift codes: the table answer refills the
// gift table (or keeps it) and always clears the table-request mark; a
// claim result without a player is dropped quietly; without a gift worker
// a table request is refused at once, the mark cleared.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/globals/ProcessGlobals.h"
#include "services/gift/GiftCodes.h"
#include "services/gift/GiftHttpThread.h"
#include "services/gift/GiftServices.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

std::unique_ptr<TMainLoopRecord> GiftSvcTestList(const std::string& reply) {
  auto rec = std::make_unique<TGiftListData>();
  rec->sReply = reply;
  return rec;
}

TEST(GiftServices, TheTableAnswerRefillsOrKeepsTheTableAndClearsTheMark) {
  test::CaptureLog log;
  ServerGiftList().Clear();
  g_boGetGiftList = true;
  ProcessGiftMessage(1, GiftSvcTestList(R"({"code":200,"data":[{"type":4,"reward":"5#丹#3"}]})"));
  EXPECT_FALSE(g_boGetGiftList.load());
  EXPECT_EQ(ServerGiftList().GetTypeAndIndexCount(4, 0), 3);
  EXPECT_TRUE(log.Contains("礼包列表加载成功", TLogChannel::Script));
  // The object ends at the first line end: what follows is not read.
  ProcessGiftMessage(1, GiftSvcTestList("{\"code\":200,\"data\":[{\"type\":4,\"reward\":\"5#丹#2\"}]}\r\n0\r\n"));
  EXPECT_EQ(ServerGiftList().GetTypeAndIndexCount(4, 0), 2);
  ProcessGiftMessage(1, GiftSvcTestList(R"({"code":200,"data":[{"type":4,"reward":"5#丹#3"}]})"));
  struct Case {
    const char* reply;
    const char* line;
  } cases[] = {
      {R"({"code":500})", "礼包列表获取失败!! Code:500"},
      {"", "礼包列表获取失败!! Code:-1"},  // the request failed
      {"<html>", "礼包列表获取失败!! Code:-1"},
  };
  for (const Case& c : cases) {
    g_boGetGiftList = true;
    ProcessGiftMessage(1, GiftSvcTestList(c.reply));
    EXPECT_FALSE(g_boGetGiftList.load()) << c.reply;
    EXPECT_TRUE(log.Contains(c.line, TLogChannel::Script)) << c.reply;
    EXPECT_EQ(ServerGiftList().GetTypeAndIndexCount(4, 0), 3) << c.reply;
  }
  // Only an answer that is no JSON object names its text in the error log.
  EXPECT_TRUE(log.Contains("TMainRunThread.ProcessMessge_Gift1>>>> 1 Json格式有误: <html>", TLogChannel::Error));
  int jsonLines = 0;
  for (const auto& l : log.Lines()) jsonLines += l.text.find("Json格式有误") != std::string::npos;
  EXPECT_EQ(jsonLines, 1);
  ServerGiftList().Clear();
}

TEST(GiftServices, AClaimResultWithoutAPlayerIsDropped) {
  test::CaptureLog log;
  for (int id : {1, 3, 4}) {
    auto rec = std::make_unique<TGiftThreadData>();
    rec->RerunMsgId = id;
    std::memcpy(rec->RetrunBuff, "<html>", 6);
    ProcessGiftMessage(0, std::move(rec));
  }
  EXPECT_TRUE(log.Lines().empty());  // the record is only freed
  ProcessGiftMessage(0, nullptr);
  ProcessGiftMessage(0, GiftSvcTestList("{}"));  // the wrong record for the number
}

TEST(GiftServices, WithoutAWorkerATableRequestIsRefusedAndTheMarkCleared) {
  test::CaptureLog log;
  g_boGetGiftList = true;
  GiftRequestList();
  EXPECT_FALSE(g_boGetGiftList.load());
  EXPECT_TRUE(log.Contains("no gift worker", TLogChannel::Error));
}

}  // namespace
}  // namespace quarn
