// The command table and Command.ini through the settings store.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "chat/GameCommand.h"
#include "config/ConfigStore.h"
#include "foundation/IniDoc.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::TempDir;

// Each test starts from the built-in table and a fresh program directory.
class GameCommandIniTest : public ::testing::Test {
 protected:
  // InstallCommandLoader comes last, so a load started through g_DataConfig finds both the
  // published table and the temporary directory in place.
  void SetUp() override {
    PublishGameCommand(std::make_shared<TGameCommand>());
    g_DataConfig.Create(dir.path().string());
    InstallCommandLoader();
  }
  void TearDown() override {
    // The store and the published table outlive the fixture. An empty loader and a fresh table
    // keep this test's words and levels out of the next one.
    g_DataConfig.SetCommandLoader({});
    PublishGameCommand(std::make_shared<TGameCommand>());
  }
  // Parses the file anew at each call, so a document read earlier does not follow later loads or
  // saves. The result of LoadFile is not checked; a failed load shows in the callers'
  // expectations.
  TIniDoc ReadIni() {
    TIniDoc d;
    d.LoadFile((dir / "Command.ini").string());
    return d;
  }
  TempDir dir;
};

TEST_F(GameCommandIniTest, FirstStartWritesEveryKeyInLoadOrder) {
  ASSERT_TRUE(g_DataConfig.LoadCommand());
  TIniDoc d = ReadIni();
  const auto cmdKeys = d.Keys("Command");
  const auto permKeys = d.Keys("Permission");
  EXPECT_EQ(cmdKeys.size(), 190u);
  EXPECT_EQ(permKeys.size(), 160u);

  // The order of the table with its named exceptions.
  std::vector<std::string> wantCmd, wantPerm;
  // GameCmdLoadOrder holds indexes into GameCmdKeys, so the walk follows load order, not table
  // order. An entry may lack a word key or a level key, and a Max key comes right after its Min
  // key.
  for (int i = 0; i < kGameCommandCount; ++i) {
    const TGameCmdKeys& k = GameCmdKeys()[GameCmdLoadOrder()[i]];
    if (k.sCmdKey && !k.boCmdSaveOnly) wantCmd.push_back(k.sCmdKey);
    if (k.sPermKey && !k.boPermSaveOnly) {
      wantPerm.push_back(k.sPermKey);
      if (k.sPermMaxKey) wantPerm.push_back(k.sPermMaxKey);
    }
  }
  EXPECT_EQ(cmdKeys, wantCmd);
  EXPECT_EQ(permKeys, wantPerm);
  // Spot checks of the exceptions to the table order.
  auto pos = [&](const char* k) { return std::find(cmdKeys.begin(), cmdKeys.end(), k) - cmdKeys.begin(); };
  // For an absent key pos gives the list size, here 190, so the equalities also fail when the
  // left-hand key is missing.
  EXPECT_EQ(pos("SoundTransmission"), pos("AllowGroupCall") + 1);
  EXPECT_LT(pos("StorageSetPassword"), pos("PasswordLock"));
  EXPECT_EQ(pos("Master"), pos("Dear") + 1);
  EXPECT_EQ(pos("ReloadMonItemExDB"), pos("ReloadMonsterDB") + 1);
  EXPECT_EQ(pos("Charge"), pos("SpiritStop") + 1);
  EXPECT_LT(pos("SetSysvar"), pos("Time"));

  EXPECT_EQ(*d.Get("Command", "Auth"), "联盟");
  EXPECT_EQ(*d.Get("Permission", "MoveMin"), "3");
  EXPECT_EQ(*d.Get("Permission", "MoveMax"), "6");
  EXPECT_EQ(*d.Get("Permission", "LockLogin"), "0");
  EXPECT_FALSE(d.Get("Command", "TestFire"));      // save only
  EXPECT_FALSE(d.Get("Permission", "LetShout"));   // save only
  EXPECT_FALSE(d.Get("Command", "MONCLEAR"));      // no key

  // "Who " is written with its blank; memory holds it as read back, so the
  // running server and the next start agree.
  EXPECT_NE(dir.Read("Command.ini").find("Who=Who "), std::string::npos);
  EXPECT_EQ(GameCommand()->WHO.sCmd, "Who");
  EXPECT_EQ(GameCommand()->TOTAL.sCmd, "Total");
  // A second load finds everything and writes nothing.
  const auto before = std::filesystem::last_write_time(dir / "Command.ini");
  const std::string text = dir.Read("Command.ini");
  ASSERT_TRUE(g_DataConfig.LoadCommand());
  EXPECT_EQ(dir.Read("Command.ini"), text);
  // A rewrite with the same text would pass the text comparison; the write time is what reveals
  // it.
  EXPECT_EQ(std::filesystem::last_write_time(dir / "Command.ini"), before);
}

TEST_F(GameCommandIniTest, ValuesFollowTheReadRules) {
  // The section is spelt in lower case on purpose. The values cover empty, padded, negative, zero,
  // non-numeric, hexadecimal and half-numeric input.
  dir.Write("Command.ini",
            "[command]\r\nKick=\r\nQDRDOOR=  Door  \r\nMove=Go\r\n"
            "[Permission]\r\nMoveMin=-1\r\nMoveMax=0\r\nPositionMoveMin=abc\r\nMap=99\r\n"
            "Info=0x0A\r\nMobLevel=$0B\r\nMobCount= 4 \r\nHumanCount=\r\nKick=12x\r\n");
  ASSERT_TRUE(g_DataConfig.LoadCommand());
  auto c = GameCommand();
  // An empty word falls back to the one in memory, while blanks around a word are cut: "  Door  "
  // becomes "Door".
  EXPECT_EQ(c->KICK.sCmd, "Kick");
  EXPECT_EQ(c->QDRDOOR.sCmd, "Door");
  EXPECT_EQ(c->MOVE.sCmd, "Go");
  // A negative level is refused and the 3 in memory stays, but 0 is a valid level. The maximum may
  // therefore end below the minimum, here 0 against 3.
  EXPECT_EQ(c->MOVE.nPerMissionMin, 3);
  EXPECT_EQ(c->MOVE.nPerMissionMax, 0);
  EXPECT_EQ(c->POSITIONMOVE.nPerMissionMin, 3);
  EXPECT_EQ(c->MAP.nPerMissionMin, 99);  // no upper bound
  // Both 0x0A and $0B are read as hexadecimal, giving 10 and 11.
  EXPECT_EQ(c->INFO.nPerMissionMin, 10);
  EXPECT_EQ(c->MOBLEVEL.nPerMissionMin, 11);
  EXPECT_EQ(c->MOBCOUNT.nPerMissionMin, 4);
  EXPECT_EQ(c->HUMANCOUNT.nPerMissionMin, 3);
  // "12x" is not cut to 12: text that is not a number as a whole leaves the built-in 10.
  EXPECT_EQ(c->KICK.nPerMissionMin, 10);

  TIniDoc d = ReadIni();
  // Refused or empty values are replaced in the file too, so MoveMin=-1 comes back as 3. Accepted
  // ones such as MoveMax=0 stay.
  EXPECT_EQ(*d.Get("Command", "Kick"), "Kick");
  EXPECT_EQ(*d.Get("Permission", "MoveMin"), "3");
  EXPECT_EQ(*d.Get("Permission", "MoveMax"), "0");
  EXPECT_EQ(*d.Get("Permission", "PositionMoveMin"), "3");
  EXPECT_EQ(*d.Get("Permission", "HumanCount"), "3");
  EXPECT_EQ(*d.Get("Permission", "Kick"), "10");
  EXPECT_EQ(*d.Get("Permission", "Map"), "99");
  // One line per key: the case-different spelling was the same key.
  EXPECT_EQ(d.Keys("Command").size(), 190u);
}

TEST_F(GameCommandIniTest, ReloadWritesBackTheValueInMemory) {
  ASSERT_TRUE(g_DataConfig.LoadCommand());
  // Changes the published table in memory and not the file, so file and memory now differ for this
  // entry.
  EditGameCommand([](TGameCommand& c) {
    c.KICK.sCmd = "Boot";
    c.KICK.nPerMissionMin = 8;
  });
  TIniDoc d = ReadIni();
  // Both keys must go, since a key found in the file would win over memory.
  d.DeleteKey("Command", "Kick");
  d.DeleteKey("Permission", "Kick");
  ASSERT_TRUE(d.SaveFile((dir / "Command.ini").string()));
  ASSERT_TRUE(g_DataConfig.LoadCommand());
  d = ReadIni();
  // The missing keys are filled from the running table, Boot and 8, and not from the built-in Kick
  // and 10.
  EXPECT_EQ(*d.Get("Command", "Kick"), "Boot");
  EXPECT_EQ(*d.Get("Permission", "Kick"), "8");
  EXPECT_EQ(GameCommand()->KICK.sCmd, "Boot");
}

TEST_F(GameCommandIniTest, SavePagesWriteTheirEntries) {
  struct Case {
    std::uint8_t page;
    std::size_t words, levels;
  };
  // Page 0: 42 words and levels; page 1: 101 words, 105 levels (four
  // pairs, Charge's Min only); page 2: 44 words, 42 levels (two words only).
  for (const Case& k : {Case{0, 42, 42}, Case{1, 101, 105}, Case{2, 44, 42}, Case{3, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(k.page));
    // Without the removal the keys of the page before would be counted again. Page 3 has no
    // entries, yet its save still reports success.
    std::filesystem::remove(dir / "Command.ini");
    ASSERT_TRUE(SaveCommand(k.page));
    TIniDoc d = ReadIni();
    EXPECT_EQ(d.Keys("Command").size(), k.words);
    EXPECT_EQ(d.Keys("Permission").size(), k.levels);
  }
  std::filesystem::remove(dir / "Command.ini");
  ASSERT_TRUE(SaveCommand(0));
  // Saved into the same file as page 0, so the checks below see the entries of both pages
  // together.
  ASSERT_TRUE(SaveCommand(2));
  TIniDoc d = ReadIni();
  EXPECT_TRUE(d.Get("Permission", "LetShout"));
  EXPECT_TRUE(d.Get("Command", "TestFire"));
  EXPECT_TRUE(d.Get("Permission", "ReloadMinMap"));
  EXPECT_FALSE(d.Get("Permission", "DropSet"));
  EXPECT_FALSE(d.Get("Permission", "ChargeMax"));
  // Save-only keys are never read: LetShout starts from its built-in level.
  d.Set("Permission", "LetShout", "7");
  // The file now says 7 for LetShout, yet the load leaves the 0 in memory.
  ASSERT_TRUE(d.SaveFile((dir / "Command.ini").string()));
  ASSERT_TRUE(g_DataConfig.LoadCommand());
  EXPECT_EQ(GameCommand()->LETSHOUT.nPerMissionMin, 0);
}

TEST_F(GameCommandIniTest, FailedWritePublishesNothing) {
  std::filesystem::create_directory(dir / "Command.ini");  // cannot be written as a file
  test::CaptureLog log;
  auto before = GameCommand();
  EXPECT_FALSE(g_DataConfig.LoadCommand());
  // Compares the pointers, so publishing a new table with equal contents would fail here as well.
  EXPECT_EQ(GameCommand(), before);
  EXPECT_GT(log.Count(), 0u);
}

TEST(GameCommandTable, BuiltInLevels) {
  const TGameCommand c;
  int zero = 0, three = 0, five = 0, ten = 0;
  for (int i = 0; i < kGameCommandCount; ++i) {
    // Each field is a pointer to member, which lets the loop reach the entries of the struct by
    // index.
    const std::int32_t n = (c.*(GameCmdKeys()[i].field)).nPerMissionMin;
    zero += n == 0;
    three += n == 3;
    five += n == 5;
    ten += n == 10;
  }
  // MONCLEAR carries 10: at 0 any player could clear his map's monsters.
  EXPECT_EQ(zero, 41);
  // The four counts add up to 41 + 9 + 1 + 159 = 210, and an entry can fall into just one of them.
  EXPECT_EQ(three, 9);
  EXPECT_EQ(five, 1);
  EXPECT_EQ(ten, 159);
  EXPECT_EQ(c.MONCLEAR.nPerMissionMin, 10);
  EXPECT_EQ(c.LOCKLOGON.nPerMissionMax, 0);
  EXPECT_EQ(c.WHO.sCmd, "Who ");
  // Holds when the struct consists of its TGameCmd members and nothing else, so a command added
  // without raising kGameCommandCount is noticed.
  EXPECT_EQ(sizeof(TGameCommand), kGameCommandCount * sizeof(TGameCmd));
}

// Readers pin whole tables while loads publish new ones.
TEST_F(GameCommandIniTest, ReadersDuringReloadsSeeWholeWords) {
  // At 25 characters the word exceeds the inline buffer of the common std::string implementations,
  // so its text lives on the heap, where use after release is easier to notice.
  dir.Write("Command.ini", "[Command]\r\nKick=KickLongWordForTheReaders\r\n");
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 16; ++i)
    readers.emplace_back([&] {
      while (!stop.load()) {
        // One pointer is held for the whole pass, so the word and the level are read from the same
        // table even if a load publishes another meanwhile.
        auto c = GameCommand();
        const std::string& w = c->KICK.sCmd;
        // Kick is allowed because a reader may start before the first load. The other two are the
        // words the loop below writes.
        if (w != "Kick" && w != "KickLongWordForTheReaders" && w != "Boot") ++bad;
        if (c->MAP.nPerMissionMin != 3) ++bad;
        std::this_thread::yield();
      }
    });
  for (int n = 0; n < 12; ++n) {
    dir.Write("Command.ini", n % 2 ? "[Command]\r\nKick=Boot\r\n" : "[Command]\r\nKick=KickLongWordForTheReaders\r\n");
    // EXPECT and not ASSERT: leaving the test here would destroy joinable threads, which ends the
    // process.
    EXPECT_TRUE(g_DataConfig.LoadCommand());
  }
  // Must be set before the joins, as the readers loop until they see it.
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace quarn
