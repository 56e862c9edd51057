// Which labels a shown page or button admits: whole links only.
#include <gtest/gtest.h>

#include "player/DialogLinks.h"

namespace quarn {
namespace {

TEST(DialogLinks, OnlyWholeLinksOfThePageAreAdmitted) {
  struct Case {
    const char* page;
    const char* label;
    bool admitted;
  } cases[] = {
      {"Take it <Give/@give10>", "@give10", true},
      {"Take it <Give/@give10>", "@GIVE10", true},  // letters in any case
      {"Take it <Give/@give10>", "@give1", false},  // a prefix of a link
      {"Take it <Give/@give10>", "@give", false},
      {"Take it <Give/@give10>", "@give100", false},
      {"Take it <Give/@give10>", "give10", false},  // not a label
      {"Take it <Give/@give10>", "@give10>", false},
      {"<One/@give1> <Ten/@give10>", "@give1", true},
      {"<One/@give1> <Ten/@give10>", "@give10", true},
      {"<Go|@go_on>", "@go_on", true},
      {"<Button|x=10|link=@open>", "@open", true},
      {"<Input/@@ask_name>", "@@ask_name", true},
      {"<Input/@@ask_name>", "@ask_name", false},  // the tail of an input label
      {"mail me at a@shop", "@shop", false},        // inside a word, not a link
      {"Pick:<Red/@red>,<Blue/@blue>", "@blue", true},
      {"Pick:<Red/@red>,<Blue/@blue>", "@re", false},
      {"\\ \\<返回/@main>", "@main", true},
      {"<兑换/@兑换10>", "@兑换10", true},
      {"<兑换/@兑换10>", "@兑换1", false},
      {"Sure?\r\n@yes\r\n@no", "@no", true},  // message box buttons
      {"Sure?\r\n@yes\r\n@no", "@n", false},
      {"", "@main", false},
      {"<Go/@go>", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " / " + c.label);
    EXPECT_EQ(PageOffersLabel(c.page, c.label), c.admitted);
  }
}

}  // namespace
}  // namespace quarn
