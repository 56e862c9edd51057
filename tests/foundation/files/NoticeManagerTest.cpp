/*
 * Checks a table of notices that are read from "<name>.txt" on first request and then served from
 * memory. A successful first request takes the next free slot, and ReloadNotice later walks the
 * taken slots in order. GetNoticeMsg appends to the caller's list instead of replacing it, so the
 * expected lines grow from call to call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/TextCoding.h"
#include "foundation/files/NoticeManager.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(NoticeManager, SlotsAreTakenOnFirstRequest) {
  test::TempDir dir;
  TNoticeManager m(dir.path().string());
  m.LoadingNotice();
  Lines out;
  EXPECT_FALSE(m.GetNoticeMsg("Notice", out));  // missing file: no slot
  EXPECT_TRUE(m.Slot(0).sMsg.empty());

  dir.Write("Notice.txt", Utf8ToGbk("欢迎光临\r\n第二行\r\n"));
  // The failed request above took no slot, so the same name can be tried again and still lands in
  // slot 0.
  ASSERT_TRUE(m.GetNoticeMsg("Notice", out));
  EXPECT_EQ(out, (Lines{"欢迎光临", "第二行"}));
  EXPECT_EQ(m.Slot(0).sMsg, "Notice");
  // The second login is served from memory; names ignore letter case.
  fs::remove(dir / "Notice.txt");
  ASSERT_TRUE(m.GetNoticeMsg("notice", out));
  EXPECT_EQ(out, (Lines{"欢迎光临", "第二行", "欢迎光临", "第二行"}));
  EXPECT_TRUE(m.Slot(1).sMsg.empty());
  EXPECT_FALSE(m.GetNoticeMsg("Other", out));
  EXPECT_TRUE(m.Slot(1).sMsg.empty());
}

TEST(NoticeManager, ReloadStopsAtTheFirstMissingFile) {
  test::TempDir dir;
  TNoticeManager m(dir.path().string());
  EXPECT_TRUE(m.ReloadNotice());  // nothing named: true, nothing read
  dir.Write("A.txt", "a1\n");
  dir.Write("B.txt", "b1\n");
  dir.Write("C.txt", "c1\n");
  Lines out;
  for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(m.GetNoticeMsg(n, out));
  dir.Write("A.txt", "a2\n");
  dir.Write("C.txt", "c2\n");
  ASSERT_TRUE(m.ReloadNotice());
  EXPECT_EQ(*m.Slot(0).sList, (Lines{"a2"}));
  dir.Write("A.txt", "a3\n");
  dir.Write("C.txt", "c3\n");
  fs::remove(dir / "B.txt");
  EXPECT_FALSE(m.ReloadNotice());
  EXPECT_EQ(*m.Slot(0).sList, (Lines{"a3"}));  // before the failure: reloaded
  EXPECT_EQ(*m.Slot(1).sList, (Lines{"b1"}));  // the failed one keeps its lines
  EXPECT_EQ(*m.Slot(2).sList, (Lines{"c2"}));  // after it: untouched
}

TEST(NoticeManager, FullTableAndRefusedNames) {
  test::TempDir dir;
  test::CaptureLog log;
  TNoticeManager m(dir.path().string());
  Lines out;
  EXPECT_FALSE(m.GetNoticeMsg("../secret", out));
  EXPECT_TRUE(log.Contains("../secret"));
  // The loop writes one file more than there are slots, so "n100" exists and its refusal can only
  // come from the full table.
  for (int i = 0; i <= TNoticeManager::kSlotCount; ++i) dir.Write("n" + std::to_string(i) + ".txt", "x\n");
  for (int i = 0; i < TNoticeManager::kSlotCount; ++i) ASSERT_TRUE(m.GetNoticeMsg("n" + std::to_string(i), out));
  EXPECT_FALSE(m.GetNoticeMsg("n100", out));
  // Each accepted request appended one line, so 100 lines show that the refused one added nothing.
  EXPECT_EQ(out.size(), 100u);
}

}  // namespace
}  // namespace quarn
