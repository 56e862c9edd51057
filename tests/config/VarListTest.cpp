// The red-point and cached variable lists and their files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "config/VarLists.h"
#include "foundation/TextCoding.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using Strings = std::vector<std::string>;

TEST(VarListTest, CommaText) {
  struct Case {
    const char* text;
    Strings items;
  } cases[] = {
      {R"(A1,$HUMAN(x),"[Quest 12]")", {"A1", "$HUMAN(x)", "[Quest 12]"}},
      {"a b,c", {"a", "b", "c"}},
      {R"("say ""hi"", then",x)", {"say \"hi\", then", "x"}},
      {"", {}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
  };
  for (auto& tc : cases) EXPECT_EQ(SplitCommaText(tc.text), tc.items) << tc.text;
}

class VarListStoreTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::CaptureLog log;
  TConfigStore store;
};

TEST_F(VarListStoreTest, RedVarSeedsFromSetupUntilTheFileExists) {
  dir.Write("!Setup.txt", "[Setup]\r\nRedVarList=A1,$HUMAN(x),\"[Quest 12]\"\r\n");
  std::filesystem::create_directory(dir / "Envir");
  store.Create(dir.path().string());
  EXPECT_EQ(store->RedVarList, (Strings{"A1", "$HUMAN(x)", "[Quest 12]"}));
  ASSERT_TRUE(store.SaveConfig(nOther));
  EXPECT_EQ(dir.Read("Envir/RedVar.txt"), "A1\r\n$HUMAN(x)\r\n[Quest 12]\r\n");
  // Once the file exists the key is no longer consulted.
  dir.Write("!Setup.txt", "[Setup]\r\nRedVarList=Other\r\n");
  TConfigStore again;
  again.Create(dir.path().string());
  EXPECT_EQ(again->RedVarList.size(), 3u);
}

TEST_F(VarListStoreTest, NeitherFileNorKeyGivesAnEmptyList) {
  store.Create(dir.path().string());
  EXPECT_TRUE(store->RedVarList.empty());
  EXPECT_TRUE(store->HumCacheVarList.empty());
}

TEST_F(VarListStoreTest, HumCacheVarIsUpperCasedAndKeepsChineseNames) {
  dir.Write("Envir/HumCacheVar.txt", Utf8ToGbk("zvar1\r\nZ2\r\n变量a\r\n"));
  store.Create(dir.path().string());
  EXPECT_EQ(store->HumCacheVarList, (Strings{"ZVAR1", "Z2", "变量A"}));
  // A replaced list reaches the file only at the stop, in the file's encoding.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.HumCacheVarList = {"znew", "名字"}; }));
  ASSERT_TRUE(store.SaveConfig(nOther));
  EXPECT_EQ(dir.Read("Envir/HumCacheVar.txt"), Utf8ToGbk("zvar1\r\nZ2\r\n变量a\r\n"));
  EXPECT_TRUE(store.Stop());
  EXPECT_EQ(dir.Read("Envir/HumCacheVar.txt"), Utf8ToGbk("znew\r\n名字\r\n"));
  EXPECT_FALSE(store);
}

TEST_F(VarListStoreTest, Utf8FileStaysUtf8) {
  dir.Write("Envir/RedVar.txt", "\xEF\xBB\xBF$GLOBAL(红点)\n[7]");  // LF ends and no final line end
  store.Create(dir.path().string());
  EXPECT_EQ(store->RedVarList, (Strings{"$GLOBAL(红点)", "[7]"}));
  ASSERT_TRUE(store.SaveRedVar());
  EXPECT_EQ(dir.Read("Envir/RedVar.txt"), "\xEF\xBB\xBF$GLOBAL(红点)\r\n[7]\r\n");
}

TEST_F(VarListStoreTest, MissingEnvirIsLoggedNotThrown) {
  store.Create(dir.path().string());
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.RedVarList = {"A"}; }));
  EXPECT_FALSE(store.SaveRedVar());
  EXPECT_TRUE(log.Contains("does not exist"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Envir"));  // the save does not create it
  // The stop step logs and still frees the store.
  EXPECT_FALSE(store.Stop());
  EXPECT_FALSE(store);
  // Destroying a store writes nothing.
  TConfigStore other;
  other.Create(dir.path().string());
}

}  // namespace
}  // namespace quarn
