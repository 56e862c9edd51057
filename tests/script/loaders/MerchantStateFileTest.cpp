// The merchant state files: byte-exact forms, the goods grouping, the
// switch, truncated, oversized and lying files, and saves that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "../../items/ItemsTestSupport.h"
#include "../../../fuzz/targets/MerchantStateTargets.h"
#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/records/UpgradeInfo.h"
#include "foundation/records/UserItem.h"
#include "monsters/npc/NormNpc.h"
#include "script/loaders/MerchantStateFiles.h"
#include "script/merchant/MerchantGoods.h"
#include "support/CaptureLog.h"
#include "support/FuzzReplay.h"

namespace quarn::test {
namespace {

// An empty idText leaves the text id unset. GoodsKeepOrderAndGroupByDefinition needs one item with
// a text and one without to tell a kept id from one made on load.
std::unique_ptr<TUserItem> Item(int wIndex, std::int64_t make, const std::string& idText = {}) {
  auto i = std::make_unique<TUserItem>();
  i->Initiailize();
  i->SetwIndex(wIndex);
  i->SetMakeIndex(make);
  i->SetDura(7);
  if (!idText.empty()) i->SetsMakeIndex(idText);
  return i;
}

// A failed read uses EXPECT and not ASSERT, which cannot be used in a function that returns a
// value, so the caller goes on with whatever was read.
std::string Bytes(const std::filesystem::path& p) {
  std::string s;
  EXPECT_TRUE(ReadFileBytes(p.string(), s)) << p;
  return s;
}

// Reads four bytes, lowest first, and needs at + 4 bytes in b. The loop starts at the top byte: FE
// FF FF FF builds 0xFFFFFFFE, which is -2. The cast to unsigned char keeps a byte above 7F from
// spreading its sign over the rest.
std::int32_t At32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

std::string Le32(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// The two numbers take 8 bytes and zeros fill the rest up to kGoodFileHeaderBytes, 1016 by the
// sizes checked below. Price and goods files share this header; upgrade files do not have it.
std::string GoodHead(std::int32_t ver, std::int32_t count) {
  std::string h = Le32(ver) + Le32(count);
  h.resize(kGoodFileHeaderBytes, '\0');
  return h;
}

class MerchantState : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a configuration, saved keeps its defaults and TearDown installs those.
    if (const TGameConfig* c = g_DataConfig.Get()) saved = *c;
    g_DataConfig.Modify([](TGameConfig& c) {
      c.boNPCSaveGoods = false;  // goods are kept only with the switch off
      c.nServerId = 12;
    });
    // These two names join to the stem "Shop-0", which SaveMerchantState and LoadMerchantState
    // use. The tests that name files directly rely on the same stem.
    m.m_sScript = "Shop";
    m.m_sMapName = "0";
  }
  void TearDown() override {
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
  }
  // The name may hold a subfolder, as "Shop/a-0.prc" does. An empty name gives the folder itself.
  std::filesystem::path File(const char* folder, const std::string& name) { return env.Envir() / folder / name; }
  void Put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of the statement and a
    // load right after it sees the whole file.
    std::ofstream(p, std::ios::binary) << bytes;
  }

  TGameConfig saved{};
  TItemsEnv env;
  TMerchant m;
};

TEST_F(MerchantState, PriceFilesAreByteExact) {
  m.m_ItemPriceList = {{5, 100}, {6, -2}, {65535, 7}};
  EXPECT_EQ(SaveGoodPriceRecord(m, "Shop-0"), 1);
  const std::string b = Bytes(File("Market_Prices", "Shop-0.prc"));
  // 1016 bytes of header and three records of 8 bytes make 1040. This is an ASSERT because the
  // reads below index into b.
  ASSERT_EQ(b.size(), 1040u);
  EXPECT_EQ(At32(b, 0), -1);
  EXPECT_EQ(At32(b, 4), 3);
  EXPECT_EQ(b.substr(8, 1008), std::string(1008, '\0'));
  // The explicit length of 8 is needed: the literal holds zero bytes and would otherwise end after
  // the first one. The record is index 5, then price 0x64, which is 100.
  EXPECT_EQ(b.substr(1016, 8), std::string("\x05\x00\x00\x00\x64\x00\x00\x00", 8));
  // 1028 is 1016 + 8 + 4, the price of the second record.
  EXPECT_EQ(At32(b, 1028), -2);
  TMerchant back;
  EXPECT_EQ(LoadGoodPriceRecord(back, "Shop-0"), 1);
  ASSERT_EQ(back.m_ItemPriceList.size(), 3u);
  EXPECT_EQ(back.m_ItemPriceList[2].wIndex, 65535);
  EXPECT_EQ(back.m_ItemPriceList[1].nPrice, -2);
  // An empty list writes the header alone.
  m.m_ItemPriceList.clear();
  EXPECT_EQ(SaveGoodPriceRecord(m, "Shop-0"), 1);
  EXPECT_EQ(Bytes(File("Market_Prices", "Shop-0.prc")).size(), 1016u);
  EXPECT_EQ(LoadGoodPriceRecord(back, "missing"), -1);
}

TEST_F(MerchantState, ShortAndLyingPriceFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    std::size_t loaded;
  };
  // Four whole records of 8 bytes, each with index 1 and the prices 0 to 3.
  std::string four;
  for (int i = 0; i < 4; ++i) four += std::string("\x01\x00\x00\x00", 4) + Le32(i);
  // The count is an upper limit, and the bytes present decide the rest: a claim of 10 over 32
  // bytes loads 4, and a tail of 3 bytes is dropped. A count of 1 loads 1 although four records
  // follow. A short header still gives 1 here, while a goods file with one gives -1.
  const Case cases[] = {
      {"claims 10, holds 4", GoodHead(-1, 10) + four, 1, 4},
      {"claims 10, holds 4 and a half", GoodHead(-1, 10) + four + "abc", 1, 4},
      {"short header", std::string(500, '\0'), 1, 0},
      {"version not checked", GoodHead(0, 1) + four, 1, 1},
      {"negative count", GoodHead(-1, -5) + four, 1, 0},
      {"huge count", GoodHead(-1, 0x7FFFFFFF) + four, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(File("Market_Prices", "p.prc"), c.bytes);
    TMerchant t;
    CaptureLog log;
    EXPECT_EQ(LoadGoodPriceRecord(t, "p"), c.result);
    EXPECT_EQ(t.m_ItemPriceList.size(), c.loaded);
  }
}

TEST_F(MerchantState, GoodsKeepOrderAndGroupByDefinition) {
  m.m_GoodsList.resize(3);
  m.m_GoodsList[0].push_back(Item(1, 3000001, "x_1"));  // sword
  m.m_GoodsList[0].push_back(Item(1, 3000002));         // sword
  m.m_GoodsList[0].push_back(Item(1, 1000));            // virtual: never saved
  m.m_GoodsList[1].push_back(Item(2, 3000003));         // axe
  m.m_GoodsList[2].push_back(Item(1, 3000004));         // sword
  EXPECT_EQ(SaveGoodRecord(m, "Shop-0"), 1);
  const std::string b = Bytes(File("Market_Saved", "Shop-0.sav"));
  EXPECT_EQ(At32(b, 0), -1);
  EXPECT_EQ(At32(b, 4), 4);
  TMerchant back;
  EXPECT_EQ(LoadGoodRecord(back, "Shop-0"), 1);
  // The definition indexes are saved in the order 1, 1, 2, 1 and come back as three groups. The
  // last sword does not join the first group, because the axe stands between them.
  ASSERT_EQ(back.m_GoodsList.size(), 3u);
  ASSERT_EQ(back.m_GoodsList[0].size(), 2u);
  EXPECT_EQ(back.m_GoodsList[0][0]->GetsMakeIndex(), "x_1");  // kept
  // The 12 is the nServerId set in SetUp, followed by the make index.
  EXPECT_EQ(back.m_GoodsList[0][1]->GetsMakeIndex(), "12_3000002");  // made from the server number
  EXPECT_EQ(back.m_GoodsList[0][1]->GetDura(), 7);
  EXPECT_EQ(back.m_GoodsList[1][0]->GetwIndex(), 2);
  EXPECT_EQ(back.m_GoodsList[2][0]->GetMakeIndex(), 3000004);
  // Only virtual goods: the header with a count of 0.
  TMerchant virt;
  virt.m_GoodsList.resize(1);
  virt.m_GoodsList[0].push_back(Item(1, 5));
  EXPECT_EQ(SaveGoodRecord(virt, "virt"), 1);
  EXPECT_EQ(Bytes(File("Market_Saved", "virt.sav")), GoodHead(-1, 0));
}

// Goods that are gone stay gone after a restart: a merchant whose goods
// were cleared, or that sold its last item, saves its empty list.
TEST_F(MerchantState, EmptiedGoodsStayEmptyAfterARestart) {
  m.m_GoodsList.resize(1);
  m.m_GoodsList[0].push_back(Item(1, 3000001));
  m.m_ItemPriceList = {{1, 40}};
  SaveMerchantState(m);
  struct Case {
    const char* name;
    // One way to empty a merchant. It must leave the empty state on disk itself, since the
    // merchant loaded afterwards knows nothing but the files.
    std::function<void(TMerchant&)> empty;
  } cases[] = {
      {"ClearData", [](TMerchant& t) { ClearData(t); }},
      {"the last item sold", [](TMerchant& t) {
         t.m_GoodsList.clear();
         SaveMerchantState(t);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMerchant before;
    before.m_sScript = m.m_sScript;
    before.m_sMapName = m.m_sMapName;
    LoadMerchantState(before);
    // Without goods at this point the empty list below would prove nothing.
    ASSERT_EQ(before.m_GoodsList.size(), 1u);
    c.empty(before);
    TMerchant after;  // the next start
    after.m_sScript = m.m_sScript;
    after.m_sMapName = m.m_sMapName;
    LoadMerchantState(after);
    EXPECT_TRUE(after.m_GoodsList.empty());
    // The emptied list is written out as a header with count 0, replacing the old goods.
    EXPECT_EQ(Bytes(File("Market_Saved", "Shop-0.sav")), GoodHead(-1, 0));
    SaveMerchantState(m);  // the goods again for the next case
  }
}

TEST_F(MerchantState, GoodsSwitchEmptyListsAndFailedSaves) {
  Put(File("Market_Saved", "Shop-0.sav"), "old");
  // A save that fails keeps the old file.
  m.m_GoodsList.resize(1);
  m.m_GoodsList[0].push_back(Item(1, 3000001));
  // 65u << 20 is 68,157,440 bytes, so the item cannot be serialised and the save fails before the
  // file in place is touched.
  m.m_GoodsList[0][0]->FsBindName.assign(65u << 20, 'a');  // past the serialiser's limit
  CaptureLog log;
  EXPECT_EQ(SaveGoodRecord(m, "Shop-0"), -1);
  EXPECT_TRUE(log.Contains("SaveGoodRecord"));
  EXPECT_EQ(Bytes(File("Market_Saved", "Shop-0.sav")), "old");
  // The switch on (the default): goods are neither loaded nor saved.
  g_DataConfig.Modify([](TGameConfig& c) { c.boNPCSaveGoods = true; });
  // With the long name gone the item could be saved again, so only the switch keeps "old" in the
  // file.
  m.m_GoodsList[0][0]->FsBindName.clear();
  // A result of 1 therefore does not mean that a file was written.
  EXPECT_EQ(SaveGoodRecord(m, "Shop-0"), 1);
  EXPECT_EQ(Bytes(File("Market_Saved", "Shop-0.sav")), "old");
  TMerchant t;
  // "old" is far shorter than a header, which gives -1 when goods are loaded, so the 1 shows that
  // the file was not read.
  EXPECT_EQ(LoadGoodRecord(t, "Shop-0"), 1);
  EXPECT_TRUE(t.m_GoodsList.empty());
}

TEST_F(MerchantState, BadGoodsFiles) {
  const std::string rec = Item(3, 3000009)->ToBytes();
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    std::size_t items;
  };
  // After the header each record is a 4-byte length and its bytes. A version other than -1 loads
  // nothing here, unlike in price files. A length of 0 or one past the end stops the load and
  // keeps what came before, while a garbage record is stepped over by its length. The oversized
  // record brings its full bytes, so it is the limit that refuses it and not the end of the file.
  const Case cases[] = {
      {"1000 bytes", std::string(1000, '\0'), -1, 0},
      {"version 0", GoodHead(0, 1) + Le32(static_cast<std::int32_t>(rec.size())) + rec, 1, 0},
      {"one good", GoodHead(-1, 1) + Le32(static_cast<std::int32_t>(rec.size())) + rec, 1, 1},
      {"count lies", GoodHead(-1, 1000) + Le32(static_cast<std::int32_t>(rec.size())) + rec, 1, 1},
      {"cut record", GoodHead(-1, 2) + Le32(static_cast<std::int32_t>(rec.size())) + rec + Le32(50) + "abc", 1, 1},
      {"length 0 ends", GoodHead(-1, 2) + Le32(0) + Le32(static_cast<std::int32_t>(rec.size())) + rec, 1, 0},
      {"length past the file", GoodHead(-1, 1) + Le32(0x7FFFFFF0), 1, 0},
      {"garbage record", GoodHead(-1, 2) + Le32(5) + "zzzzz" + Le32(static_cast<std::int32_t>(rec.size())) + rec, 1, 1},
      {"huge count", GoodHead(-1, 0x7FFFFFFF), -1, 0},
      {"oversized record", GoodHead(-1, 1) + Le32(kMaxStateRecordBytes + 1) + std::string(kMaxStateRecordBytes + 1, 'a'),
       -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(File("Market_Saved", "g.sav"), c.bytes);
    TMerchant t;
    CaptureLog log;
    EXPECT_EQ(LoadGoodRecord(t, "g"), c.result);
    // Items are summed over the groups, as the grouping is not the point here.
    std::size_t n = 0;
    for (auto& grp : t.m_GoodsList) n += grp.size();
    EXPECT_EQ(n, c.items);
  }
}

TEST_F(MerchantState, UpgradeRecords) {
  std::vector<std::unique_ptr<TUpgradeInfo>> list;
  for (int i = 0; i < 2; ++i) {
    auto u = std::make_unique<TUpgradeInfo>();
    u->Initiailize();
    u->sUserName = i ? "玩家" : "Bob";
    u->btDc = static_cast<std::uint8_t>(3 + i);
    u->nQuality = 500;
    u->nNewDura = -4;
    // A value other than 0, so that the 0 after loading shows the clearing.
    u->dwGetBackTick = 99;
    u->UpdItemObj->SetwIndex(9);
    u->UpdItemObj->SetMakeIndex(3000100 + i);
    list.push_back(std::move(u));
  }
  // The result is not a plain success flag: it is 21 for these two records, 1 for an empty list
  // and 0 for a refused stem.
  EXPECT_EQ(SaveUpgradeWeaponRecord("Smith-0", list), 21);
  const std::string b = Bytes(File("Market_Upg", "Smith-0.upg"));
  EXPECT_EQ(At32(b, 0), -1);
  EXPECT_EQ(At32(b, 4), 2);
  std::vector<std::unique_ptr<TUpgradeInfo>> back;
  EXPECT_EQ(LoadUpgradeWeaponRecord("Smith-0", back), 1);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1]->sUserName, "玩家");
  EXPECT_EQ(back[1]->btDc, 4);
  EXPECT_EQ(back[0]->nQuality, 500);
  EXPECT_EQ(back[0]->nNewDura, -4);
  EXPECT_EQ(back[0]->dwGetBackTick, 0u);  // cleared on load
  EXPECT_EQ(back[1]->UpdItemObj->GetMakeIndex(), 3000101);
  // None: the two numbers -1 and 0.
  EXPECT_EQ(SaveUpgradeWeaponRecord("Smith-0", {}), 1);
  EXPECT_EQ(Bytes(File("Market_Upg", "Smith-0.upg")), Le32(-1) + Le32(0));
  // A marker other than -1 loads nothing; a lying count loads what is whole.
  Put(File("Market_Upg", "x.upg"), Le32(5) + Le32(1));
  back.clear();
  EXPECT_EQ(LoadUpgradeWeaponRecord("x", back), 1);
  EXPECT_TRUE(back.empty());
  const std::string one = list[0]->asstring(false);
  // The count claims nine, one whole record follows, and then comes a length of 3 with no bytes
  // behind it.
  Put(File("Market_Upg", "x.upg"), Le32(-1) + Le32(9) + Le32(static_cast<std::int32_t>(one.size())) + one + Le32(3));
  EXPECT_EQ(LoadUpgradeWeaponRecord("x", back), 1);
  EXPECT_EQ(back.size(), 1u);
}

TEST_F(MerchantState, StemsKeepSubfoldersAndRefuseEscapes) {
  m.m_ItemPriceList = {{1, 1}};
  EXPECT_EQ(SaveGoodPriceRecord(m, "Shop/a-0"), 1);
  EXPECT_TRUE(std::filesystem::exists(File("Market_Prices", "Shop/a-0.prc")));
  // The literal holds one backslash, which is taken as a folder separator like "/".
  EXPECT_EQ(SaveGoodPriceRecord(m, "Shop\\b-0"), 1);
  EXPECT_TRUE(std::filesystem::exists(File("Market_Prices", "Shop/b-0.prc")));
  CaptureLog log;
  EXPECT_EQ(SaveGoodPriceRecord(m, "../escape"), -1);
  EXPECT_EQ(SaveGoodPriceRecord(m, "/abs"), -1);
  // This stem climbs out only at its second "..", so looking at its start alone would not catch
  // it. The upgrade save reports a refusal as 0, the price save as -1.
  EXPECT_EQ(SaveUpgradeWeaponRecord("a/../../x", {}), 0);
  EXPECT_FALSE(std::filesystem::exists(env.Envir() / "escape.prc"));
  EXPECT_TRUE(log.Contains("refused"));
}

TEST_F(MerchantState, BatchedSavesLandTogetherWhenTheBatchCloses) {
  Put(File("Market_Prices", "Shop-0.prc"), "old");
  m.m_ItemPriceList = {{1, 2}};
  {
    // Inside the batch a save returns 1 before its file is in place. The scope matters: the files
    // land when the batch is destroyed at the closing brace.
    TMerchantSaveBatch batch;
    EXPECT_EQ(SaveGoodPriceRecord(m, "Shop-0"), 1);
    EXPECT_EQ(SaveUpgradeWeaponRecord("Shop-0", {}), 1);
    // Nothing is in place before the batch ends.
    EXPECT_EQ(Bytes(File("Market_Prices", "Shop-0.prc")), "old");
    EXPECT_FALSE(std::filesystem::exists(File("Market_Upg", "Shop-0.upg")));
  }
  // The 1016-byte header and one record of 8 bytes.
  EXPECT_EQ(Bytes(File("Market_Prices", "Shop-0.prc")).size(), 1024u);
  EXPECT_EQ(Bytes(File("Market_Upg", "Shop-0.upg")).size(), 8u);
  // No temporary file is left beside them.
  int files = 0;
  // The bool adds 0 or 1, so a leftover file of any name would raise the count above one.
  for (const auto& e : std::filesystem::directory_iterator(File("Market_Prices", ""))) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(FuzzCorpus, MerchantStateSeedsReplayCleanly) {
  // A result of 0 fails, so the test cannot pass by replaying nothing.
  EXPECT_GT(ReplayFuzzCorpus("merchant_state", &fuzz::MerchantStateTarget), 0);
}

}  // namespace
}  // namespace quarn::test
