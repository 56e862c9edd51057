/*
 * Checks the scan that resolves <$NAME> tags in a text through a caller's replacer, and the two
 * sorts of THumVar entries. The scan hands the replacer the whole text by reference and the tag's
 * name with its dollar sign; the replacer edits the text or leaves it. Bounds on calls and on text
 * size end a scan whose replacer never resolves its tag, and each leaves a line on the Script log
 * channel.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/records/NpcTextScan.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {
using test::CaptureLog;

// Replaces "<" + name + ">" everywhere by the value of the name, when known.
struct MapReplacer {
  std::map<std::string, std::string> values;
  std::vector<std::string> calls;
  void operator()(std::string& text, const std::string& name) {
    // Recorded before the lookup, so names without a value show up in the expected calls too.
    calls.push_back(name);
    auto it = values.find(name);
    if (it == values.end()) return;
    std::string tag = "<" + name + ">";
    // The search resumes behind the inserted value; a value containing its own tag would otherwise
    // be replaced forever.
    for (size_t p = text.find(tag); p != std::string::npos; p = text.find(tag, p + it->second.size()))
      text.replace(p, tag.size(), it->second);
  }
};

TEST(NpcTextScan, Cases) {
  struct Case {
    const char* what;
    std::string text;
    std::map<std::string, std::string> values;
    std::string want;
    std::vector<std::string> calls;
  };
  // In the nested case "x<$A<$B>>y" first becomes "x<$A7>y", so the outer name asked for is "$A7"
  // and not "$A".
  const Case cases[] = {
      {"no tags", "Hello there <b>", {}, "Hello there <b>", {}},
      {"one tag", "Hi <$USERNAME>!", {{"$USERNAME", "Bob"}}, "Hi Bob!", {"$USERNAME"}},
      {"nested: inner first, outer gets the value",
       "x<$A<$B>>y",
       {{"$B", "7"}, {"$A7", "done"}},
       "xdoney",
       {"$B", "$A7"}},
      {"unterminated stops the scan", "<$A> and <$B", {{"$A", "1"}}, "1 and <$B", {"$A"}},
      {"untouched tag does not stop the scan",
       "<$X> <$Y>",
       {{"$Y", "y"}},
       "<$X> y",
       {"$X", "$Y"}},
      {"tag at the very end", "a<$Z>", {{"$Z", ""}}, "a", {"$Z"}},
      {"lone opener", "<$", {}, "<$", {}},
  };
  for (const auto& c : cases) {
    MapReplacer r{c.values, {}};
    // The lambda refers to r, so the calls are collected in this object even if the scan copies
    // its callback.
    std::string got = ParseNpcText(c.text, [&](std::string& t, const std::string& n) { r(t, n); });
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_EQ(r.calls, c.calls) << c.what;
  }
}

TEST(NpcTextScan, ActorIsHandedToTheReplacer) {
  struct Actor {
    std::string name;
  } bob{"Bob"};
  std::function<void(Actor*, std::string&, const std::string&)> rep =
      [](Actor* a, std::string& t, const std::string& n) {
        // 11 is the length of "<$USERNAME>" with its brackets and dollar sign.
        if (n == "$USERNAME") t.replace(t.find("<$USERNAME>"), 11, a->name);
      };
  EXPECT_EQ(ParseNpcText(&bob, "Hello <$USERNAME>", rep), "Hello Bob");
}

TEST(NpcTextScan, SelfRepeatingReplacementIsBounded) {
  CaptureLog log;
  int calls = 0;
  std::string got = ParseNpcText("<$LOOP>", [&](std::string& t, const std::string&) {
    ++calls;
    t += "+";  // changes the text but never resolves the tag
  });
  EXPECT_EQ(calls, kMaxTagsPerText);
  EXPECT_TRUE(log.Contains("first pending tag <$LOOP>", TLogChannel::Script));
  // Reaching the bound is logged once for the text, not once per call.
  EXPECT_EQ(log.Count(TLogChannel::Script), 1u);
  EXPECT_EQ(got.rfind("<$LOOP>", 0), 0u);
}

TEST(NpcTextScan, GrowingTextStopsPastTheSizeBound) {
  CaptureLog log;
  int calls = 0;
  std::string got = ParseNpcTextEx("<$GROW>", [&](std::string& t, const std::string&) {
    ++calls;
    t.append(256 * 1024, 'x');
    return true;
  }, "grower");
  EXPECT_EQ(calls, 4);  // 1 MiB + the tag is past the bound
  EXPECT_GT(got.size(), kMaxTaggedTextBytes);
  EXPECT_TRUE(log.Contains("(grower)", TLogChannel::Script));
}

std::vector<int> Vals(const std::vector<THumVar>& v) {
  std::vector<int> out;
  for (auto& e : v) out.push_back(e.iVal);
  return out;
}

TEST(ShellSort, DescendingAndAscending) {
  struct Case {
    std::vector<int> in, desc;
  } cases[] = {{{3, 9, 1}, {9, 3, 1}},
               {{1, 2}, {2, 1}},
               {{5}, {5}},
               {{}, {}},
               {{4, -1, 7, 7, 0, 12, 3, -8, 5}, {12, 7, 7, 5, 4, 3, 0, -1, -8}}};
  for (const auto& c : cases) {
    std::vector<THumVar> v;
    for (int x : c.in) v.push_back({"n" + std::to_string(x), x});
    ShellSortDesc(v);
    EXPECT_EQ(Vals(v), c.desc);
    // The name is derived from the value, so a sort that moved only the numbers would be caught.
    for (auto& e : v) EXPECT_EQ(e.sUserName, "n" + std::to_string(e.iVal)) << "entries move whole";
    // Starts from the descending result, so the ascending sort meets fully reversed input.
    ShellSortAsc(v);
    std::vector<int> asc(c.desc.rbegin(), c.desc.rend());
    EXPECT_EQ(Vals(v), asc);
  }
}

}  // namespace
}  // namespace quarn
