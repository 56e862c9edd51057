// The sample's grocer shows a price list: "@prices" loads the CSV table
// beside its script (NEWREADCSV), its page shows one cell of it through
// "<$CFG_PRICES(2_1)>" and the character's look count, a saved variable,
// through "<$HUMAN(PRICELOOKS)>". Looked at twice, the page says 25 gold and
// two looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldPriceList = SampleWorldE2E;

TEST_F(SampleWorldPriceList, PageShowsACellOfTheTableAndTheLookCount) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@prices"), std::string::npos) << Last(SM_MERCHANTSAY)->text;
  auto pages = [](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("价目表。") != std::string::npos;
    });
  };
  for (long n = 1; n <= 2; ++n) {
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@prices\"}");
    ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return pages(v) >= n; }))
        << Last(SM_MERCHANTSAY)->text << "\n" << Dump() << world.Logs();
  }
  const std::string page = Last(SM_MERCHANTSAY)->text;
  EXPECT_NE(page.find("木剑每把25金币。你已看过2次价目表。"), std::string::npos) << page;
  EXPECT_EQ(page.find("<$"), std::string::npos) << page;
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("变量PRICELOOKS不存在"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
