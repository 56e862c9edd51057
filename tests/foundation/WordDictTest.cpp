#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/TextCoding.h"
#include "foundation/words/WordDict.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

std::unique_ptr<TWordList> Make(std::initializer_list<const char*> words) {
  auto l = std::make_unique<TWordList>();
  for (const char* w : words) l->AddWord(w);
  return l;
}

struct FindCase {
  std::vector<const char*> words;
  const char* text;
  const char* found;
};

TEST(WordDict, FindsLeftmostThenShortestWord) {
  const FindCase cases[] = {
      {{"ab", "abc"}, "xabcd", "ab"},
      {{"abc", "ab"}, "xabcd", "ab"},         // insertion order does not matter
      {{"bc", "abd"}, "abc", "bc"},           // walk from "a" fails, restarts at "b"
      {{"abc"}, "ab", ""},                    // text ends inside the word
      {{"ABC"}, "xabcx", ""},                 // case matters
      {{"abc"}, "xxABCabcx", "abc"},
      {{"坏"}, "好人坏人", "坏"},              // inside a longer word, non-ASCII
      {{"cd", "b"}, "abcd", "b"},             // leftmost start wins over order of storing
      {{"ab"}, "", ""},
      {{"\xF0\x9F\x98\x80"}, "x\xF0\x9F\x98\x80y", "\xF0\x9F\x98\x80"},  // two code units
      {{" x"}, "a x", " x"},
  };
  for (const auto& c : cases) {
    TWordList l;
    for (const char* w : c.words) l.AddWord(w);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(l.FindWord(c.text), c.found);
    EXPECT_EQ(l.WordExists(c.text), *c.found != 0);
  }
}

TEST(WordDict, ZeroCharacterEndsTheSearch) {
  auto l = Make({"bc", "zz"});
  EXPECT_EQ(l->FindWord(std::string_view("a\0bc", 4)), "");
  EXPECT_EQ(l->FindWord(std::string_view("bc\0zz", 5)), "bc");
  // A word reached only across the zero is not found.
  auto m = Make({"ab"});
  EXPECT_FALSE(m->WordExists(std::string_view("a\0b", 3)));
}

TEST(WordDict, SurrogateHalvesAreSeparateSteps) {
  // U+1F600 and U+1F601 share their high surrogate: a text holding the other
  // character of the pair does not match.
  auto l = Make({"\xF0\x9F\x98\x80"});
  EXPECT_FALSE(l->WordExists("\xF0\x9F\x98\x81"));
  EXPECT_TRUE(l->WordExists("a\xF0\x9F\x98\x80"));
}

TEST(WordDict, RepeatedWordsAreStoredOnce) {
  TWordList l;
  EXPECT_FALSE(l.AddWord(""));
  EXPECT_TRUE(l.AddWord("foo"));
  EXPECT_TRUE(l.AddWord("foo"));
  EXPECT_EQ(l.WordCount(), 1u);
  EXPECT_EQ(l.FindWord("a foo"), "foo");
  EXPECT_EQ(l.FindWord("bar"), "");
}

TEST(WordDict, SheetRowsFollowTheLineMarker) {
  TWordList l;
  // A blank marker ends the sheet; "//" skips; an empty word still counts; a
  // cell's leading blank is part of the word.
  std::vector<TBadWordRow> rows = {
      {"1", " lead"}, {"//", "skipped"}, {"2", ""}, {"3", "word"}, {"", "after"}, {"4", "late"}};
  EXPECT_EQ(AddBadWordRows(l, rows), 4);
  EXPECT_EQ(l.FindWord("a lead"), " lead");
  EXPECT_FALSE(l.WordExists("lead"));
  EXPECT_FALSE(l.WordExists("skipped"));
  EXPECT_FALSE(l.WordExists("after late"));
  EXPECT_TRUE(l.WordExists("words"));

  TWordList empty;
  EXPECT_EQ(AddBadWordRows(empty, {{"", "x"}, {"1", "y"}}), 0);
  EXPECT_EQ(empty.WordCount(), 0u);
}

TEST(WordDict, PublishedListIsSwappedWhole) {
  auto before = GetWordList();
  ASSERT_TRUE(before);
  auto next = std::make_shared<TWordList>();
  next->AddWord("bad");
  SetWordList(next);
  auto held = GetWordList();
  EXPECT_TRUE(held->WordExists("so bad"));
  // A reader's handle stays usable while a new list is published.
  SetWordList(std::make_shared<TWordList>());
  EXPECT_TRUE(held->WordExists("so bad"));
  EXPECT_FALSE(GetWordList()->WordExists("so bad"));
  SetWordList(nullptr);  // never null for readers
  EXPECT_FALSE(GetWordList()->WordExists("so bad"));
}

TEST(WordDict, SearchesFromManyThreads) {
  TWordList l;
  for (int i = 0; i < 2000; ++i) l.AddWord("w" + std::to_string(i * 7));
  std::vector<std::string> texts, expected;
  for (int i = 0; i < 500; ++i) {
    texts.push_back("text w" + std::to_string(i * 13) + " tail");
    expected.push_back(l.FindWord(texts.back()));
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&] {
      for (std::size_t i = 0; i < texts.size(); ++i)
        if (l.FindWord(texts[i]) != expected[i]) ++mismatches;
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(l.FindWord("w70"), "w7");  // shortest at the leftmost start
}

}  // namespace
}  // namespace quarn
