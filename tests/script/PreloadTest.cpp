// HUMVARRANK and SORTHUMVAR lines hand their variable to the database
// worker's preload on a home server only, and refuse names that are not
// variable names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/QuestLine.h"

namespace quarn {
namespace {

struct TRecordingPreloader : IVarPreloader {
  std::vector<std::string> names;
  void LoadVarFormDB(const std::string& sVarName) override { names.push_back(sVarName); }
};

bool g_kuafu = false;
bool KuafuProbe() { return g_kuafu; }

struct Preload : ::testing::Test {
  TRecordingPreloader rec;
  void SetUp() override {
    SetVarPreloader(&rec);
    SetKuafuServerProbe(&KuafuProbe);
    g_kuafu = false;
  }
  void TearDown() override {
    SetVarPreloader(nullptr);
    SetKuafuServerProbe(nullptr);
  }
};

TEST_F(Preload, HomeServerHandsTheVariableOver) {
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("HUMVARRANK RANKVAR 10", a));
  EXPECT_EQ(a.nCMDCode, 382);
  ASSERT_TRUE(QuestAction("sorthumvar OTHER 1", a));
  EXPECT_EQ(a.nCMDCode, 381);
  EXPECT_EQ(rec.names, (std::vector<std::string>{"RANKVAR", "OTHER"}));
}

TEST_F(Preload, CrossServerLoadsNothing) {
  g_kuafu = true;
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("HUMVARRANK RANKVAR 10", a));
  EXPECT_TRUE(rec.names.empty());
}

TEST_F(Preload, NameWithAQuoteIsRefusedAndTheLineStillCompiles) {
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("HUMVARRANK RANK'VAR 10", a));
  EXPECT_EQ(a.nCMDCode, 382);
  ASSERT_TRUE(QuestAction("HUMVARRANK \"A;DROP\" 10", a));
  EXPECT_TRUE(rec.names.empty());
}

}  // namespace
}  // namespace quarn
