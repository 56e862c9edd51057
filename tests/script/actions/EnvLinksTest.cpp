// The links of the environment actions: an owner installing its own links
// keeps those another owner installed before it.
#include <gtest/gtest.h>

#include "script/actions/EnvSocial.h"

namespace quarn::test {
namespace env_links {

TEST(EnvLinks, EachOwnerInstallsItsOwnLinksAndKeepsTheOthers) {
  SetEnvSocial({});
  EditEnvSocial([](TEnvSocial& e) { e.GroupOf = [](TPlayObject&) -> ICreatureGroup* { return nullptr; }; });
  EditEnvSocial([](TEnvSocial& e) { e.FindGuild = [](const std::string&) -> ICreatureGuild* { return nullptr; }; });
  const auto links = EnvSocial();
  EXPECT_TRUE(links->GroupOf);
  EXPECT_TRUE(links->FindGuild);
  EXPECT_FALSE(links->MapBroadcast);
  // A copy taken before stays as it was.
  EditEnvSocial([](TEnvSocial& e) { e.GroupOf = nullptr; });
  EXPECT_TRUE(links->GroupOf);
  EXPECT_FALSE(EnvSocial()->GroupOf);
  SetEnvSocial({});
}

}  // namespace env_links
}  // namespace quarn::test
