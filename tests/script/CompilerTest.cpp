// The text script compiler: sections, blocks, merchant header lines, goods,
// script errors and missing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/compile/ScriptCompiler.h"
#include "script/npc/NpcScripts.h"
#include "script/CompilerTestKit.h"

namespace quarn {
namespace {

using test::ScriptEnvKit;

// Looks only at the NPC's first script and gives null when there is no state or no script.
// FindRecord also gives null for an unknown label, so tests that dereference the result at once
// rely on the page having compiled.
const TSayingRecord* PageOf(const TNormNpc& n, const std::string& label) {
  const TNpcScriptState* st = FindNpcScripts(n);
  if (!st || st->m_ScriptList.empty()) return nullptr;
  return st->m_ScriptList[0]->FindRecord(label);
}

// Each kind of header line is tried with an accepted and an ignored value; an ignored one leaves
// the merchant's default in place.
TEST(ScriptCompiler, MerchantHeaderLines) {
  ScriptEnvKit kit;
  // The command list splits at commas and at blanks, and only the flags it names are set, so
  // storage and hero creation stay false.
  auto m = kit.MerchantText("%80\n+5\n(@BUY,@SELL @repair)\n[@main]\nhello\n");
  EXPECT_EQ(m->m_nPriceRate, 80);
  EXPECT_EQ(m->m_ItemTypeList, std::vector<std::int32_t>{5});
  EXPECT_TRUE(m->m_boBuy);
  EXPECT_TRUE(m->m_boSell);
  EXPECT_TRUE(m->m_boRepair);
  EXPECT_FALSE(m->m_boStorage);
  EXPECT_FALSE(m->m_boCreateHero);

  // 54 is not taken as a price rate, which stays at 100, and -1 is not added as an item type. A
  // tab separates commands too, and their letter case does not matter.
  auto low = kit.MerchantText("%54\n+-1\n(@@BuHero\t@@sendmsg)\n[@main]\n", "Low");
  EXPECT_EQ(low->m_nPriceRate, 100);
  EXPECT_TRUE(low->m_ItemTypeList.empty());
  EXPECT_TRUE(low->m_boCreateHero);
  EXPECT_TRUE(low->m_boSendmsg);
  // Header lines after the first label are content lines.
  auto late = kit.MerchantText("[@main]\n%90\n", "Late");
  EXPECT_EQ(late->m_nPriceRate, 100);
  // "%90" after the label ends up as the page's spoken text.
  EXPECT_EQ(PageOf(*late, "@MAIN")->ProcedureList[0]->sSayMsg, "%90");
}

// A plain NPC has no merchant fields to fill, so each of its three header lines is reported as
// content that has no script yet.
TEST(ScriptCompiler, HeaderLinesOfAPlainNpcAreContentBeforeAnyLabel) {
  ScriptEnvKit kit;
  auto n = kit.PlainText("%80\n+5\n(@buy)\n[@main]\nhi\n");
  // Both fragments must occur in the same log line, and the exact number matters, so the lines are
  // counted by hand instead of asking the log whether it contains a text.
  std::size_t nil = 0;
  for (auto& l : kit.log.Lines())
    if (l.channel == TLogChannel::Script && l.text.find("NPC加载错误 ") != std::string::npos &&
        l.text.find("   Script = nil") != std::string::npos)
      ++nil;
  EXPECT_EQ(nil, 3u);
  ASSERT_NE(PageOf(*n, "@MAIN"), nullptr);
}

// Expected content of one block. Codes are listed in script order, and an empty list means the
// block must hold no such entry.
struct TBlockWant {
  std::vector<int> conds;    // condition codes
  std::vector<int> acts;     // action codes
  std::vector<int> elses;    // else-action codes
  std::string say, elseSay;
  bool boLabel = false;
};
struct TPageCase {
  const char* name;
  std::string text;
  std::vector<TBlockWant> blocks;  // of page "@MAIN"
};

TEST(ScriptCompiler, SectionsMakeBlocks) {
  // Block borders are the subtle part. An #IF directly after the label reuses the still empty
  // block, while one after text or conditions starts another. #OR right after #IF only marks the
  // current block, but after a condition it opens a second, marked one. An action without any #IF
  // gets a single condition of code 0. Text lines are trimmed and joined with nothing between
  // them.
  const TPageCase cases[] = {
      {"two text lines join", "[@main]\nline one\nline two\n", {{{}, {}, {}, "line oneline two", "", false}}},
      {"#IF after text opens a block",
       "[@main]\n#IF\n#SAY\ntext\n#IF\nCHECKLEVEL 40\n#ACT\ngive Sword 1\n",
       {{{}, {}, {}, "text", "", false}, {{7}, {50}, {}, "", "", false}}},
      {"#IF #OR: one block", "[@main]\n#IF\n#OR\nCHECKLEVEL 1\nCHECKLEVEL 2\n", {{{7, 7}, {}, {}, "", "", true}}},
      {"cond #OR cond: two blocks", "[@main]\n#IF\nCHECKLEVEL 1\n#OR\nCHECKLEVEL 2\n",
       {{{7}, {}, {}, "", "", false}, {{7}, {}, {}, "", "", true}}},
      {"#ACT first gets an empty condition", "[@main]\n#ACT\ngive Sword 1\n", {{{0}, {50}, {}, "", "", false}}},
      {"#GOTO in a say section", "[@main]\n#SAY\ntext\n#GOTO\ngoto @next\n", {{{0}, {71}, {}, "text", "", false}}},
      {"else sections", "[@main]\n#IF\nCHECKLEVEL 1\n#ELSEACT\ngive A 1\n#ELSESAY\nno\n#SAY\nyes\n",
       {{{7}, {}, {50}, "yes", "no", false}}},
      {"comments, blanks and unknown # lines", "[@main]\n; note\n/ note\n\n#WHATEVER\n  a  \n",
       {{{}, {}, {}, "a", "", false}}},
      {"second page of a label is dropped", "[@main]\nfirst\n[@MAIN]\nsecond\n#ACT\ngive A 1\n",
       {{{}, {}, {}, "first", "", false}}},
  };
  for (const TPageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh kit per case keeps files and log lines of one case out of the next.
    ScriptEnvKit kit;
    auto n = kit.PlainText(c.text);
    ASSERT_EQ(NpcScripts(*n).m_ScriptList.size(), 1u);
    const TSayingRecord* p = PageOf(*n, "@MAIN");
    ASSERT_NE(p, nullptr);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(p->ProcedureList.size(), c.blocks.size());
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      const TSayingProcedure& b = *p->ProcedureList[i];
      const TBlockWant& w = c.blocks[i];
      // Reduced to bare codes, one comparison per list checks number and order together.
      std::vector<int> conds, acts, elses;
      for (auto& x : b.ConditionList) conds.push_back(x.nCMDCode);
      for (auto& x : b.ActionList) acts.push_back(x.nCMDCode);
      for (auto& x : b.ElseActionList) elses.push_back(x.nCMDCode);
      EXPECT_EQ(conds, w.conds) << i;
      EXPECT_EQ(acts, w.acts) << i;
      EXPECT_EQ(elses, w.elses) << i;
      EXPECT_EQ(b.sSayMsg, w.say) << i;
      EXPECT_EQ(b.sElseSayMsg, w.elseSay) << i;
      EXPECT_EQ(b.boLabel, w.boLabel) << i;
    }
  }
}

TEST(ScriptCompiler, LabelLines) {
  ScriptEnvKit kit;
  // The first word after the label decides boExtJmp: "true" sets it, "FALSE" or nothing leaves it
  // off, and "rest" has no effect. A label without its closing bracket still counts, which makes
  // four records.
  auto n = kit.PlainText("[@main] true rest\nx\n[@Other]\n[@third] FALSE\n[@open\n");
  ASSERT_EQ(NpcScripts(*n).m_ScriptList.size(), 1u);
  const TScript& s = *NpcScripts(*n).m_ScriptList[0];
  EXPECT_EQ(s.RecordList.Count(), 4);
  EXPECT_TRUE(s.FindRecord("@MAIN")->boExtJmp);
  EXPECT_FALSE(s.FindRecord("@OTHER")->boExtJmp);
  EXPECT_FALSE(s.FindRecord("@THIRD")->boExtJmp);
  EXPECT_NE(s.FindRecord("@OPEN"), nullptr);
  // A file without label lines makes no script.
  auto none = kit.PlainText("just text\n", "NoLabel");
  EXPECT_TRUE(NpcScripts(*none).m_ScriptList.empty());
}

TEST(ScriptCompiler, GoodsSection) {
  ScriptEnvKit kit;
  auto m = kit.MerchantText(
      "[@main]\nhi\n[goods]\n\"Big Sword\" 20000 60\nPotion 5\nHerb 3 10\n#IF\nAVeryLongItemNameOfMoreThanTwenty 1 1\n");
  // Five lines give three goods: "Potion 5" and "#IF" have too few fields and are dropped, so Herb
  // moves up to index 1.
  ASSERT_EQ(m->m_RefillGoodsList.size(), 3u);
  const TGoods& g = m->m_RefillGoodsList[0];
  EXPECT_EQ(g.sItemName, "Big Sword");
  // The count of 20000 is cut to 10000, and both the warning and the item's own line are logged.
  EXPECT_EQ(g.nCount, 10000);
  EXPECT_EQ(g.dwRefillTime, 60);
  EXPECT_EQ(m->m_RefillGoodsList[1].sItemName, "Herb");
  // "#" lines are goods lines here ("#IF" alone lacks a refill time).
  EXPECT_EQ(m->m_RefillGoodsList[2].sItemName, "AVeryLongItemNameOfM");
  EXPECT_TRUE(m->FSaveGoodsRun);
  EXPECT_TRUE(kit.log.Contains("NPC加载商品数量过大 ", TLogChannel::Script));
  EXPECT_TRUE(kit.log.Contains("商品名称[Big Sword]数量为20000  已重置为10000", TLogChannel::Script));
  // The page before [goods] is intact; a plain NPC ignores goods.
  EXPECT_EQ(PageOf(*m, "@MAIN")->ProcedureList[0]->sSayMsg, "hi");
  auto plain = kit.PlainText("[@main]\n[goods]\nPotion 5 5\n");
  // The goods line must not leak into the page as spoken text either.
  EXPECT_EQ(PageOf(*plain, "@MAIN")->ProcedureList[0]->sSayMsg, "");
}

TEST(ScriptCompiler, ReloadReplacesScriptsAndGoods) {
  ScriptEnvKit kit;
  auto m = kit.MerchantText("+3\n[@main]\nhi\n[goods]\nPotion 5 5\n");
  // The file on disk is unchanged, so every list must come back with one entry; a list that was
  // not emptied before the second load would hold two.
  m->ClearScript();
  m->LoadNpcScript(0);
  EXPECT_EQ(NpcScripts(*m).m_ScriptList.size(), 1u);
  EXPECT_EQ(m->m_RefillGoodsList.size(), 1u);
  EXPECT_EQ(m->m_ItemTypeList.size(), 1u);
}

TEST(ScriptCompiler, RejectedLinesNameTheirLineAndTheRestCompiles) {
  ScriptEnvKit kit;
  std::string text = "[@main]\n#IF\n";
  for (int i = 2; i < 17; ++i) text += "CHECKLEVEL " + std::to_string(i) + "\n";
  text += "NOSUCHCONDITION 1\n#ACT\nNOSUCHACTION\n#ELSEACT\nNOSUCHELSE\n#ACT\ngive A 1\n";
  auto n = kit.PlainText(text);
  const std::string path = kit.Envir() + "Npc_def/Plain.txt";
  EXPECT_TRUE(kit.log.Contains("脚本错误1: NOSUCHCONDITION 1 第:17 行: " + path, TLogChannel::Script));
  EXPECT_TRUE(kit.log.Contains("脚本错误2: NOSUCHACTION 第:19 行: " + path, TLogChannel::Script));
  EXPECT_TRUE(kit.log.Contains("脚本错误3: NOSUCHELSE 第:21 行: " + path, TLogChannel::Script));
  const TSayingProcedure& b = *PageOf(*n, "@MAIN")->ProcedureList[0];
  // Rejected lines add nothing: fifteen valid conditions and the one give remain.
  EXPECT_EQ(b.ConditionList.size(), 15u);
  EXPECT_EQ(b.ActionList.size(), 1u);
}

TEST(ScriptCompiler, MissingScripts) {
  ScriptEnvKit kit;
  // Built by hand because the kit's PlainText would write the script file first.
  TNormNpc n;
  n.m_sCharName = "Nobody";
  n.m_boIsQuest = false;
  n.LoadPlainNpcScript();
  EXPECT_TRUE(NpcScripts(n).m_ScriptList.empty());
  EXPECT_TRUE(kit.log.Contains("脚本文件未找到: " + kit.Envir() + "Npc_def/Nobody.txt", TLogChannel::Data));

  // The manager and robot scripts may be absent silently.
  kit.env.boCombineQFQM = true;
  // Drops the message about Nobody, so the count below covers just the three names of the loop.
  kit.log.Clear();
  for (const char* name : {"QManage", "RobotManage", "Other"}) {
    TNormNpc s;
    s.m_sCharName = name;
    s.m_boIsQuest = false;
    s.m_sFilePath = "MapQuest_def\\";
    s.LoadPlainNpcScript();
  }
  EXPECT_EQ(kit.log.Count(TLogChannel::Data), 1u);
  EXPECT_TRUE(kit.log.Contains("MapQuest_def/Other.txt", TLogChannel::Data));
}

TEST(ScriptCompiler, NamesThatLeaveTheFolderAreRefused) {
  ScriptEnvKit kit;
  // Written through dir, not Put, to land beside the Envir folder. Seen from Envir/Npc_def,
  // "../../Secret" names exactly this file, so an empty script list cannot be explained by a
  // missing file.
  kit.dir.Write("Secret.txt", "[@main]\nsecret\n");
  TNormNpc n;
  n.m_sCharName = "../../Secret";
  n.m_boIsQuest = false;
  n.LoadPlainNpcScript();
  EXPECT_TRUE(NpcScripts(n).m_ScriptList.empty());
  EXPECT_TRUE(kit.log.Contains("NPC script"));
}

TEST(ScriptCompiler, BadInput) {
  ScriptEnvKit kit;
  // A 1 MB line is dropped with a log line; the rest compiles.
  std::string big(1 << 20, 'x');
  auto n = kit.PlainText("[@main]\n" + big + "\nafter\n");
  EXPECT_EQ(PageOf(*n, "@MAIN")->ProcedureList[0]->sSayMsg, "after");
  EXPECT_TRUE(kit.log.Contains("脚本行过长", TLogChannel::Script));
  // Binary junk compiles to whatever it holds, without harm.
  std::string junk;
  // 7919 is odd, so each run of 256 steps yields every byte value once, zero and line breaks
  // included. The sequence is the same on every run.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) & 0xFF));
  auto j = kit.PlainText(junk + "\n[@main]\n#ACT\ngive A 1\n", "Junk");
  // The label after the junk stands on its own line and must still open a script.
  ASSERT_FALSE(NpcScripts(*j).m_ScriptList.empty());
  // A ".lua" or ".txt" that is a folder is not a script.
  kit.Put("Npc_def/Dir.txt/x", "");
  TNormNpc d;
  d.m_sCharName = "Dir";
  d.m_boIsQuest = false;
  d.LoadPlainNpcScript();
  EXPECT_TRUE(NpcScripts(d).m_ScriptList.empty());
}

}  // namespace
}  // namespace quarn
