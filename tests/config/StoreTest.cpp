// The store over real files: first start, start without .\Setup.json,
// reload, save groups, one-key writes, failures and secrets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "config/ConfigRegistry.h"
#include "config/ConfigStore.h"
#include "foundation/IniDoc.h"
#include "foundation/TextCoding.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Each address here is the loopback one, with its own port. ServerName and ServerId are the values
// that FirstStartWritesEveryRegisteredKey looks for in the store after a load.
constexpr const char* kLoopbackJson = R"({
  "Iocp-Service": {"IOCPIpaddr": "127.0.0.1", "IOCPPort": 5000},
  "Server": {"ServerName": "测试一区", "ServerId": 7, "plateformid": 1, "KuafuServer": 0},
  "DGate-Service": {"DataIpaddr": "127.0.0.1", "DataPort": 6000},
  "Ssid-Service": {"SSIDIpaddr": "127.0.0.1", "SSIDPort": 5600}
})";

class StoreTest : public ::testing::Test {
 protected:
  // Prepares the folder and creates the store, but does not load it: each test calls Load itself,
  // so it can write or change files first. A null json leaves the folder without Setup.json.
  void Start(const char* json = kLoopbackJson) {
    if (json) dir.Write("Setup.json", std::string("\xEF\xBB\xBF") + json);  // UTF-8 with its mark
    store.Create(dir.path().string());
  }
  // Parses the file on disk as it is at this moment, so checks see what was really written and not
  // the store's memory. The result is a copy: after another save a test has to call this again.
  TIniDoc Ini(const char* name) {
    TIniDoc d;
    d.LoadFile((dir / name).string());
    return d;
  }
  // Members are destroyed in reverse order, so the store goes first, while the log capture and the
  // folder it works in still exist. For the same reason the capture is running before the store is
  // constructed.
  test::TempDir dir;
  test::CaptureLog log;
  TConfigStore store;
};

// Predicts whether a load pass adds this key to its file when it is missing. By default that
// depends on the probe lying below writeBelow: with probe -1 and writeBelow 0 the key is added,
// with probe 0 and writeBelow 0 it is not. Cp936Once keys go by their own flag, and the other
// three named rules are never expected in the file.
bool WritesBack(const TCfgKey& k) {
  switch (k.rule) {
    case TCfgRule::ReadOnly: case TCfgRule::WriteOnly: case TCfgRule::Custom: return false;
    case TCfgRule::Cp936Once: return k.writeMissing;
    default: return k.probe < k.writeBelow;  // a probe that cannot be "missing" adds nothing
  }
}

TEST_F(StoreTest, FirstStartWritesEveryRegisteredKey) {
  Start();
  ASSERT_TRUE(store.Load());
  TIniDoc setup = Ini("!Setup.txt"), strings = Ini("String.ini");
  int checked = 0;
  // Walks the registry instead of a fixed list, so a key registered later is checked without a
  // change here. Keys of Setup.json are skipped, as the pass is checked only against the two INI
  // files.
  for (const TCfgKeyRef& ref : TConfigRegistry::Instance().All()) {
    const TCfgKey& k = *ref.desc;
    if (!WritesBack(k) || k.file == TCfgFile::Json) continue;
    TIniDoc& d = k.file == TCfgFile::Setup ? setup : strings;
    EXPECT_TRUE(d.HasKey(k.section, ref.name)) << k.section << "/" << ref.name;
    ++checked;
  }
  // Guards the loop itself: if WritesBack or the registry turned nearly every key away, the loop
  // would pass without having checked much.
  EXPECT_GT(checked, 60);
  EXPECT_EQ(setup.Get("Setup", "GenMonRate"), "10");
  EXPECT_EQ(setup.Get("Server", "ViewHackMessage"), "False");
  EXPECT_FALSE(setup.HasKey("Kuafu", "KuafuIP"));  // not added when missing
  EXPECT_FALSE(setup.HasKey("Server", "ver"));
  // The name of Setup.json is written into !Setup.txt when it lacks one.
  EXPECT_EQ(setup.Get("Server", "ServerName"), "测试一区");
  EXPECT_EQ(store->sServerName, "测试一区");
  EXPECT_EQ(store->nServerId, 7);
  // A second pass over the complete files changes nothing.
  auto before = dir.Read("!Setup.txt");
  // The first pass has filled in the missing keys, so this one should find nothing to add. The
  // comparison is of the whole file text, so a changed order or line ending would show as well.
  ASSERT_TRUE(store.LoadConfig(false));
  EXPECT_EQ(dir.Read("!Setup.txt"), before);
}

// A missing Setup.json is not a failure: Load returns true, but GenMonRate stays at its default 10
// although the file says 33, String.ini is not created and !Setup.txt keeps its exact text.
TEST_F(StoreTest, WithoutSetupJsonNothingIsReadOrWritten) {
  dir.Write("!Setup.txt", "[Setup]\r\nGenMonRate=33\r\n[Kuafu]\r\nOpenKuafu=5\r\n");
  Start(nullptr);
  EXPECT_TRUE(store.Load());
  EXPECT_TRUE(log.Contains("Setup.json not found"));
  EXPECT_EQ(store->nMonGenRate, 10);
  EXPECT_FALSE(std::filesystem::exists(dir / "String.ini"));
  EXPECT_EQ(dir.Read("!Setup.txt"), "[Setup]\r\nGenMonRate=33\r\n[Kuafu]\r\nOpenKuafu=5\r\n");
  // This getter gives the file's 5 even though the load above took nothing from the same file into
  // the settings.
  EXPECT_EQ(store.GetOpenKuafu(), 5);
}

TEST_F(StoreTest, BadEndpointsFileStopsTheStart) {
  // Each case pairs a file with a fragment of the message it must cause. The UTF-32 case passes
  // its length, 6, because the two zero bytes in it would otherwise end the string early.
  struct Case {
    std::string json;
    const char* logged;
  } cases[] = {
      {R"({"DGate-Service": {"DataIpaddr": ""}})", "database server (DGate-Service) address is empty"},
      {R"({"Iocp-Service": {"IOCPIpaddr": "gate"}})", "not an IP address"},
      {std::string("\xFF\xFE\x00\x00{}", 6), "UTF-32"},
      {"{oops", "not a JSON object"},
  };
  for (auto& tc : cases) {
    test::TempDir d;
    d.Write("Setup.json", tc.json);
    TConfigStore s;
    s.Create(d.path().string());
    // Cleared after Create and before Load, so a message from an earlier case or from Create
    // cannot satisfy the check below.
    log.Clear();
    EXPECT_FALSE(s.Load()) << tc.json;
    EXPECT_TRUE(log.Contains(tc.logged)) << tc.json;
    EXPECT_EQ(s->sDBAddr, "127.0.0.1");  // nothing published
  }
  // A malformed file reads no INI file.
  test::TempDir d;
  d.Write("Setup.json", "{oops");
  TConfigStore s;
  s.Create(d.path().string());
  EXPECT_FALSE(s.Load());
  EXPECT_FALSE(std::filesystem::exists(d / "!Setup.txt"));
}

TEST_F(StoreTest, SetupTxtOverridesJsonNameAndReloadKeepsRunningValues) {
  // The file is written in GBK before the first load. Its ServerName must win over the one in
  // Setup.json, and its other values become the running ones that the reload later has to keep.
  dir.Write("!Setup.txt", Utf8ToGbk(
            "[Server]\r\nServerName=文件名\r\nGateAddr=127.0.0.1\r\nMsgSrvPort=10\r\n"
            "[Share]\r\nMapDir=.\\Map\\\r\n[Setup]\r\nGenMonRate=20\r\n"));
  Start();
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store->sServerName, "文件名");
  EXPECT_EQ(store->nMsgSrvPort, 10);

  // The administrator edits kept keys and an ordinary key, then reloads.
  TIniDoc d = Ini("!Setup.txt");
  d.Set("Server", "ServerName", "改名");
  d.Set("Server", "GateAddr", "10.0.0.9");
  d.Set("Server", "MsgSrvPort", "99");
  d.Set("Share", "MapDir", "./OtherMap/");
  d.Set("Setup", "GenMonRate", "40");
  ASSERT_TRUE(d.SaveFile((dir / "!Setup.txt").string()));
  // With true, the pass keeps the running name, gate address, port and map folder and takes only
  // GenMonRate, 20 to 40, from the edited file.
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(store->sServerName, "文件名");
  EXPECT_EQ(store->sGateAddr, "127.0.0.1");
  EXPECT_EQ(store->nMsgSrvPort, 10);
  EXPECT_EQ(store->sMapDir, ".\\Map\\");
  EXPECT_EQ(store->nMonGenRate, 40);
  // Read again for two reasons: to see that the pass put the running values back over the edits,
  // and because the old d still holds those edits and would bring them all back when it is saved
  // below.
  d = Ini("!Setup.txt");
  EXPECT_EQ(d.Get("Server", "GateAddr"), "127.0.0.1");
  EXPECT_EQ(d.Get("Share", "MapDir"), ".\\Map\\");

  // Without the reload flag the edit is taken.
  d.Set("Server", "MsgSrvPort", "99");
  ASSERT_TRUE(d.SaveFile((dir / "!Setup.txt").string()));
  ASSERT_TRUE(store.LoadConfig(false));
  EXPECT_EQ(store->nMsgSrvPort, 99);
}

TEST_F(StoreTest, ReloadKeepsRuntimeValuesAndEdits) {
  Start();
  ASSERT_TRUE(store.Load());
  store->Runtime().GlobalVal[3] = 77;
  // Neither this value nor GlobalVal is saved by the test, so after the reload both can only come
  // from the running settings, not from a file.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.nRankCount3 = 5; }));
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(store->Runtime().GlobalVal[3].load(), 77);
  EXPECT_EQ(store->nRankCount3, 5);
}

TEST_F(StoreTest, FailedReloadKeepsTheCurrentCopy) {
  Start();
  ASSERT_TRUE(store.Load());
  const TGameConfig* before = store.Get();
  // !Setup.txt replaced by a folder: it can be neither read nor written.
  std::filesystem::remove(dir / "!Setup.txt");
  // A folder under the file's name makes opening it fail for any user, while permission bits would
  // not stop a test run as root. The file has to be removed first, or the name would be taken.
  std::filesystem::create_directory(dir / "!Setup.txt");
  EXPECT_FALSE(store.LoadConfig(true));
  // Compares addresses, not contents: the failed pass must not have published another copy in
  // place of the running one.
  EXPECT_EQ(store.Get(), before);
  EXPECT_TRUE(log.Contains("running settings stay"));
}

TEST_F(StoreTest, SaveGroupsWriteTheirKeysInTheirForms) {
  Start();
  ASSERT_TRUE(store.Load());
  // Modify changes only the settings in memory; the file gets a value when a group that contains
  // its key is saved.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.boViewAdmissionFailure = false;
    c.boViewHackMessage = true;
    c.nSendBlock = 2048;
    c.sDBAddr = "127.0.0.2";
  }));
  ASSERT_TRUE(store.SaveConfig(nSrvValueSet));
  TIniDoc d = Ini("!Setup.txt");
  // Two groups share these two keys and write them in different forms, so the group saved last
  // decides the text. The spelling is compared letter for letter, FLASE included.
  EXPECT_EQ(d.Get("Server", "ViewAdmissionFailure"), "FLASE");
  EXPECT_EQ(d.Get("Server", "ViewHackMessage"), "TRUE");
  EXPECT_EQ(d.Get("Server", "SendBlock"), "2048");
  ASSERT_TRUE(store.SaveConfig(nEnvironmentSet));
  d = Ini("!Setup.txt");
  EXPECT_EQ(d.Get("Server", "ViewAdmissionFailure"), "False");
  EXPECT_EQ(d.Get("Server", "ViewHackMessage"), "True");

  // The network page's addresses are written but never read back.
  ASSERT_TRUE(store.SaveConfig(nInternetSet));
  EXPECT_EQ(Ini("!Setup.txt").Get("Server", "DBAddr"), "127.0.0.2");
  TConfigStore second;
  second.Create(dir.path().string());
  ASSERT_TRUE(second.Load());
  EXPECT_EQ(second->sDBAddr, "127.0.0.1");

  // The empty group and unknown groups write nothing.
  auto before = dir.Read("!Setup.txt");
  EXPECT_TRUE(store.SaveConfig(nMonSay));
  EXPECT_TRUE(store.SaveConfig(static_cast<TConfigType>(60)));
  EXPECT_EQ(dir.Read("!Setup.txt"), before);
}

TEST_F(StoreTest, SetConfigWritesOneKeyAtOnce) {
  Start();
  ASSERT_TRUE(store.Load());
  // The type of the argument picks the written form, hence the explicit int32: the number 12
  // becomes "12" and true becomes "1", not the "True" of a saved group. No SaveConfig follows, so
  // the file check proves the write is immediate.
  EXPECT_TRUE(store.SetConfig("Custom", "REFRESHEQEFFX", std::int32_t{12}));
  EXPECT_TRUE(store.SetConfig("Setup", "BreakShield", true));
  TIniDoc d = Ini("!Setup.txt");
  EXPECT_EQ(d.Get("Custom", "REFRESHEQEFFX"), "12");
  EXPECT_EQ(d.Get("Setup", "BreakShield"), "1");
}

TEST_F(StoreTest, SecretsArePrivateAndNeverLogged) {
  Start();
  ASSERT_TRUE(store.Load());
  struct stat st;
  ASSERT_EQ(::stat((dir / "!Setup.txt").c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and write
  // and gives group and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // holds Gift_Key
  for (auto& l : log.Lines()) {
    EXPECT_EQ(l.text.find("qzj"), std::string::npos);
    EXPECT_EQ(l.text.find("Uw9FfRh6DcPr8ReB1OvRu5YaSh5GjBr8"), std::string::npos);
  }
  // Built-in values stay the defaults of the secrets; the platform key has
  // none (its requests are not sent until the operator sets one).
  EXPECT_EQ(store->sQuarnDBPsw, "qzj");
  EXPECT_EQ(store->Gift_Key, "");
}

TEST_F(StoreTest, SharedSecretFileIsReported) {
  dir.Write("!Setup.txt", "[Setup]\r\n");
  ::chmod((dir / "!Setup.txt").c_str(), 0644);
  // The file already exists with mode 0644, readable by everyone, when the store meets it. The
  // load reports this and still succeeds.
  Start();
  ASSERT_TRUE(store.Load());
  EXPECT_TRUE(log.Contains("other users may read it"));
}

TEST(ConfigRegistryTest, TablesAreSound) {
  const auto& reg = TConfigRegistry::Instance();
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(reg.Problems().empty()) << reg.Problems().front();
  // Save order within a group is the order given in the tables.
  const auto& g = reg.Group(nSrvValueSet);
  // An ASSERT, because front() and back() below need a group that is not empty.
  ASSERT_GE(g.size(), 8u);
  EXPECT_EQ(g.front().ref.name, "SendBlock");
  EXPECT_EQ(g.back().ref.name, "RegenMonstersTime");
  EXPECT_TRUE(reg.Group(nMonSay).empty());
}

TEST(ConfigRegistryTest, ReportsOneKeyBoundToTwoFields) {
  constexpr TCfgKey a[] = {Key<&TGameConfig::nMonGenRate>(kSecSetup, "Same")};
  constexpr TCfgKey b[] = {Key<&TGameConfig::nGateLoad>(kSecSetup, "same"),
                           Arr<&TGameConfig::WideAttack>(kSecSetup, "W").Range(0, 9)};
  // The clash lies across two tables and differs only in case, "Same" and "same", so names are
  // compared without regard to case and over the whole registry. Faults are collected in Problems,
  // in the order checked here, and construction goes on after the first.
  TConfigRegistry reg({MakeKeyTable("a", a), MakeKeyTable("b", b)});
  ASSERT_EQ(reg.Problems().size(), 2u);
  EXPECT_NE(reg.Problems()[0].find("registered twice"), std::string::npos);
  EXPECT_NE(reg.Problems()[1].find("range"), std::string::npos);
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

constexpr TCfgKey kFixKeys[] = {
    Key<&TGameConfig::nSendBlock>(kSecSetup, "Capped").Save(nClientSet, 10),
};
// Caps the value when its group is saved: 5000 becomes 100, while 60 would stay 60.
constexpr TCfgGroupFixup kFixups[] = {
    {nClientSet, [](TGameConfig& c) { c.nSendBlock = std::min(c.nSendBlock, 100); }},
};

TEST(StoreFixupTest, GroupFixupIsPublishedThenWritten) {
  test::TempDir dir;
  TConfigRegistry reg({MakeKeyTable("fix", kFixKeys, kFixups)});
  ASSERT_TRUE(reg.Problems().empty());
  TConfigStore store;
  // The store is given a pointer, so reg is declared first and outlives it. It is set before
  // Create, so the store works with this one key from the beginning.
  store.UseRegistry(&reg);
  store.Create(dir.path().string());
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.nSendBlock = 5000; }));
  ASSERT_TRUE(store.SaveConfig(nClientSet));
  // The cap must show in the running settings as well as in the file, so memory and disk agree
  // after a save.
  EXPECT_EQ(store->nSendBlock, 100);
  TIniDoc d;
  d.LoadFile((dir / "!Setup.txt").string());
  EXPECT_EQ(d.Get("Setup", "Capped"), "100");
  EXPECT_EQ(d.Keys("Setup").size(), 1u);  // only the group's keys
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

// An administrator edits !Setup.txt by hand while a load pass runs (between
// two of its reads): the pass's write-backs must not undo the edit.
std::string g_handEditPath;

// Stands in for the administrator from inside the pass, as the custom read of a key. It takes its
// path from a global, since a plain function can capture nothing, and leaves the settings it is
// handed untouched.
void EditByHand(TCfgReader&, const TCfgKeyRef&, TGameConfig&) {
  TIniDoc d;
  d.LoadFile(g_handEditPath);
  d.Set("Setup", "GenMonRate", "77");
  d.Set("Setup", "Manual", "1");
  d.SaveFile(g_handEditPath);
}

// The order carries the test: GenMonRate is read as 33, then the custom read changes the file to
// 77, then a key that is absent forces a write-back. With the edit first, the pass would simply
// read 77 and prove nothing.
constexpr TCfgKey kPassKeys[] = {
    Key<&TGameConfig::nMonGenRate>(kSecSetup, "GenMonRate"),
    Key<&TGameConfig::nGateLoad>(kSecSetup, "ByHand").CustomRead(EditByHand),
    Key<&TGameConfig::nSendBlock>(kSecSetup, "Missing"),
};

TEST(StorePassTest, AKeyEditedByHandDuringAPassSurvivesItsWriteBacks) {
  test::TempDir dir;
  TConfigRegistry reg({MakeKeyTable("pass", kPassKeys)});
  ASSERT_TRUE(reg.Problems().empty());
  dir.Write("Setup.json", std::string("\xEF\xBB\xBF") + kLoopbackJson);
  dir.Write("!Setup.txt", "[Setup]\r\nGenMonRate=33\r\n");
  g_handEditPath = (dir / "!Setup.txt").string();
  TConfigStore store;
  store.UseRegistry(&reg);
  store.Create(dir.path().string());
  // Runs the same check on both ways into a pass, Load and then a reload on the same store. The
  // last line of the loop restores the file, so the second round again starts with 33 and without
  // the Missing key.
  for (bool startLoad : {true, false}) {
    SCOPED_TRACE(startLoad ? "start" : "reload");
    ASSERT_TRUE(startLoad ? store.Load() : store.LoadConfig(true));
    TIniDoc d;
    d.LoadFile(g_handEditPath);
    EXPECT_EQ(d.Get("Setup", "GenMonRate"), "77");  // the hand edit stays
    EXPECT_EQ(d.Get("Setup", "Manual"), "1");
    EXPECT_TRUE(d.HasKey("Setup", "Missing"));      // and the write-back landed
    dir.Write("!Setup.txt", "[Setup]\r\nGenMonRate=33\r\n");  // as before, for the next pass
  }
}

}  // namespace
}  // namespace quarn
