/*
 * Loads small config files in accepted and malformed forms and compares the game id, the texts and
 * whether anything was logged. The values are process-wide, so each case first sets the id to 1,
 * which tells a kept value from a loaded one. The second test finds Config.json one folder above
 * the program directory.
 */
#include <gtest/gtest.h>

#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProgramDir.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

TEST(ParentConfig, FileForms) {
  // The line form needs a comma after the number: without it the id becomes 0, while broken JSON
  // keeps the 1.
  struct Case {
    const char* name;
    const char* json;
    std::int32_t gameId;
    const char* url;
    const char* server;
    bool logged;
  } cases[] = {
      {"array", R"([{"bVerifySdk":true,"sVerifyUrl":"x","nPlateformId":42,"sServerName":"s1"}])", 42,
       "x", "s1", false},
      {"line form", "{\"nPlateformId\":7,\"other\":1}\n", 7, "", "", false},
      {"line form without comma", "{\"nPlateformId\":7}\n", 0, "", "", true},
      {"invalid json keeps defaults", "[{\"nPlateformId\":9,", 1, "", "", true},
      {"wrong types keep defaults", R"([{"nPlateformId":"9","sVerifyUrl":5}])", 1, "", "", true},
      {"empty array", "[]", 1, "", "", false},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    g_GameId.store(1);
    LoadParentConfig(dir / "none.json");  // missing file: nothing changes
    EXPECT_EQ(g_GameId.load(), 1);
    dir.Write(std::string(c.name) + ".json", c.json);
    // Starts after the load of the missing file, so only this case's lines are counted.
    test::CaptureLog log;
    LoadParentConfig(dir / (std::string(c.name) + ".json"));
    EXPECT_EQ(g_GameId.load(), c.gameId) << c.name;
    // An empty expectation skips the check, since a text from an earlier case may still be set.
    if (*c.url) {
      EXPECT_EQ(GetSdkVerifyURL(), c.url) << c.name;
    }
    if (*c.server) {
      EXPECT_EQ(GetParentServerName(), c.server) << c.name;
    }
    EXPECT_EQ(log.Count() > 0, c.logged) << c.name;
  }
}

TEST(ParentConfig, ResolvedAboveTheProgramDirectory) {
  test::TempDir dir;
  dir.Write("Config.json", R"([{"nPlateformId":88}])");
  std::filesystem::create_directory(dir / "server");
  SetProgramDir(dir / "server");
  LoadParentConfig();
  EXPECT_EQ(g_GameId.load(), 88);
  EXPECT_EQ(ProgramPath(".\\GlobalVal.ini"), (dir / "server" / "GlobalVal.ini").lexically_normal());
  SetProgramDir({});
}

}  // namespace
}  // namespace quarn
