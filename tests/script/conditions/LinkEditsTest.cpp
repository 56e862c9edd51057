// The owners of the shared links edit their own fields in place: whatever
// order they install in, each keeps what the others set.
#include <gtest/gtest.h>

#include "script/conditions/CondReads.h"
#include "script/dispatch/DispatchParts.h"

namespace quarn::test {
namespace {

TEST(LinkEdits, EachOwnerKeepsTheOthersFieldsInEitherOrder) {
  // Both orders run because an owner that replaced the whole structure would only erase fields set
  // before it. With one order, such a loss by the first owner would go unnoticed.
  for (const bool castleFirst : {true, false}) {
    SCOPED_TRACE(castleFirst);
    // Each round starts empty, so links left from the first order cannot satisfy the second.
    SetCondReads({});
    SetDispatchWorld({});
    auto castle = [] {
      // The edit gets the current structure and sets one field. Setting a newly built structure
      // would empty the fields of the others.
      EditCondReads([](TCondReads& r) { r.InCastleWarSecret = [](TPlayObject&) { return true; }; });
      EditDispatchWorld([](TDispatchWorld& w) { w.MonNameFromID = [](std::int32_t) { return std::string("m"); }; });
    };
    auto guilds = [] {
      EditCondReads([](TCondReads& r) { r.FindGuild = [](const std::string&) -> ICreatureGuild* { return nullptr; }; });
      EditDispatchWorld([](TDispatchWorld& w) {
        w.GuildGotoLabel = [](TPlayObject&, const std::string&, bool, std::uint8_t, bool) { return true; };
      });
    };
    if (castleFirst) {
      castle();
      guilds();
    } else {
      guilds();
      castle();
    }
    EXPECT_TRUE(static_cast<bool>(CondReads().InCastleWarSecret));
    EXPECT_TRUE(static_cast<bool>(CondReads().FindGuild));
    // A field that neither owner sets must stay empty.
    EXPECT_FALSE(static_cast<bool>(CondReads().Pet));
    const TDispatchWorld w = DispatchWorld();
    EXPECT_TRUE(static_cast<bool>(w.MonNameFromID));
    EXPECT_TRUE(static_cast<bool>(w.GuildGotoLabel));
    EXPECT_FALSE(static_cast<bool>(w.GroupGotoLabel));
  }
  SetCondReads({});
  SetDispatchWorld({});
}

}  // namespace
}  // namespace quarn::test
