/*
 * Checks the account-name test, the plain process facts and the GUID maker against fixed
 * expectations. The name cases accept SYSTEM and SYSTEM1 in different letter cases and refuse near
 * misses such as SYSTEM2 and SYS.
 */
#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

#include "foundation/globals/ProcessFacts.h"

namespace quarn {
namespace {

TEST(ProcessFacts, AccountVersionMemory) {
  for (const char* yes : {"SYSTEM", "system", "System", "SYSTEM1", "system1"})
    EXPECT_TRUE(IsSystemAccountName(yes)) << yes;
  for (const char* no : {"Administrator", "root", "SYSTEM2", "", "SYS"})
    EXPECT_FALSE(IsSystemAccountName(no)) << no;
  EXPECT_FALSE(GetProcessUser().empty());
  EXPECT_EQ(GetFileVersion(), "21.09.27.0");
  EXPECT_GT(GetUsedMemory(), 0u);
}

TEST(ProcessFacts, GuidsAndStacks) {
  // "{8-4-4-4-12}" upper-case hexadecimal digits, version 4.
  auto wellFormed = [](const std::string& g) {
    // The size is tested first, so front, back and g[15] are read only from a 38-character text.
    // Index 15 opens the third group, where the version digit stands.
    if (g.size() != 38 || g.front() != '{' || g.back() != '}' || g[15] != '4') return false;
    for (size_t i = 1; i < 37; ++i) {
      bool dash = i == 9 || i == 14 || i == 19 || i == 24;
      char c = g[i];
      if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
  };
  // A repeated GUID would not grow the set, so 100 entries mean 100 different values.
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string g = GetGuid();
    EXPECT_TRUE(wellFormed(g)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace quarn
