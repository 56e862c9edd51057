/*
 * Checks the JSON and text views built from an item record, and the way back from a JSON block to
 * the binary one. The tests fill a fresh record from NewItem, call a view and compare whole
 * strings, so member order, escaping and omitted members all count. Expected texts are either
 * literals or the same object written by nlohmann. Tests that need a host install a local
 * HostDouble through SetItemViewHost, which outlives the call, so they set it back to nullptr
 * before the double goes out of scope.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/TextCoding.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemSupport.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {
using test::CaptureLog;

using test::NewItem;

// Its answers are built from the arguments, so the ExAbil member shows which of the two calls the
// view made: {"SG":"x"} for a local item, "kf:" plus the key on a cross server.
struct HostDouble : IItemViewHost {
  bool cross = false;
  // Mutable because the interface asks through a const method, yet the test must see the key
  // afterwards.
  mutable std::string askedKey;
  bool IsCrossServer() const override { return cross; }
  std::string CrossServerExAbil(const std::string& key) const override {
    askedKey = key;
    return "kf:" + key;
  }
  // The name goes in without escaping. The view must treat the result as plain text and escape it
  // as a string member, whatever quotes or control bytes it holds.
  std::string ExAbilToStr(const TUserItem& item) const override {
    return item.GetSGName().empty() ? "" : "{\"SG\":\"" + item.GetSGName() + "\"}";
  }
};

TEST(ItemViews, ClientJsonGoldenTexts) {
  auto it = NewItem();
  it->SetMakeIndex(-5);
  it->SetwIndex(301);
  it->SetDura(1000);
  it->DuraMax = 2000;
  it->btWhere = 3;
  it->SetnOverLap(4);
  it->SetsMakeIndex("7_123");
  it->FsBindName = "绑定";
  it->FColorMask = "c";
  // This test has installed no host yet, so ExAbil comes out empty. Count stays 1 although the
  // overlap is 4.
  EXPECT_EQ(UserItemToClient(*it, "U1"),
            R"({"makeindex":-5,"Index":301,"dura":1000,"duramax":2000,"Count":1,)"
            R"("State":"|0|1|2|3|4|5|6|7|8|","SMakeIndex":"7_123","values":[],"where":3,)"
            R"("overlap":4,"AddValues":[],"ExtendInfo":"{}","ExAbil":"","BindInfo":"绑定",)"
            R"("ColorMask":"c"})");

  // Set as 3 before 1 on purpose: the expected "values" array follows the order of insertion, not
  // the order of the IDs.
  it->SetValue(3, 9);
  it->SetValue(1, 2);
  it->SetAddValue(6, -1);
  // SetValue drops zeros, so the zero element has to be put into the list directly.
  auto zero = std::make_unique<TExIntValObj>();
  zero->ID = 8;  // a zero element (only a malformed form holds one) is left out
  it->FExIntValueList.Add(std::move(zero));
  it->extdt.SetUpgradeCount(2);
  it->SetSGName("x");
  HostDouble host;
  SetItemViewHost(&host);
  // The Ex form wraps the same object in a one-element array. ExtendInfo and ExAbil are JSON texts
  // inside string members, hence their escaped quotes.
  EXPECT_EQ(UserItemToClientEx(*it, "U1"),
            R"([{"makeindex":-5,"Index":301,"dura":1000,"duramax":2000,"Count":1,)"
            R"("State":"|0|1|2|3|4|5|6|7|8|","SMakeIndex":"7_123",)"
            R"("values":[{"Id":3,"Value":9},{"Id":1,"Value":2}],"where":3,"overlap":4,)"
            R"("AddValues":[{"Id":6,"Value":-1}],"ExtendInfo":"{\"U\":2}",)"
            R"("ExAbil":"{\"SG\":\"x\"}","BindInfo":"绑定","ColorMask":"c"}])");
  host.cross = true;
  std::string kf = UserItemToClient(*it, "U1");
  // The key joins the user id and the make index with an underscore: "U1" and -5 give "U1_-5".
  EXPECT_EQ(host.askedKey, "U1_-5");
  EXPECT_NE(kf.find(R"("ExAbil":"kf:U1_-5")"), std::string::npos);
  SetItemViewHost(nullptr);
}

// The client object as the JSON library writes it: the reference for the
// hand-written text, in the client's member order.
std::string ClientJsonByLibrary(const TUserItem& it, const std::string& exAbil) {
  using ojson = nlohmann::ordered_json;
  // Skips zero values and elements of another class, as the view is expected to do, and keeps the
  // list order.
  auto values = [](const TSDList& list) {
    ojson arr = ojson::array();
    for (const auto& e : list) {
      const auto* v = dynamic_cast<const TExIntValObj*>(e.get());
      if (v && v->Value != 0) arr.push_back(ojson{{"Id", v->ID}, {"Value", v->Value}});
    }
    return arr;
  };
  // An ordered_json writes members in the order they were added, so the sequence of the lines
  // below is part of the expected text.
  ojson j;
  j["makeindex"] = it.GetMakeIndex();
  j["Index"] = it.GetwIndex();
  j["dura"] = it.GetDura();
  j["duramax"] = it.DuraMax;
  j["Count"] = 1;
  j["State"] = "|0|1|2|3|4|5|6|7|8|";
  j["SMakeIndex"] = it.GetsMakeIndex();
  j["values"] = values(it.FExIntValueList);
  j["where"] = it.btWhere;
  j["overlap"] = it.GetnOverLap();
  j["AddValues"] = values(it.FExAddValueList);
  j["ExtendInfo"] = BinItemExt2JsonEx(it);
  j["ExAbil"] = exAbil;
  j["BindInfo"] = it.FsBindName;
  j["ColorMask"] = it.FColorMask;
  // Indent -1 gives compact text, false leaves valid UTF-8 unescaped, and the replace handler
  // turns broken UTF-8 into U+FFFD where the default would throw.
  return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

// Every kind of text the library escapes or replaces, in each text member;
// the name-ordered form is what a sorted JSON object writes back.
TEST(ItemViews, ClientJsonTextsAsTheJsonLibraryWritesThem) {
  // The text with a zero byte needs its explicit length of 5, or it would end at "nul". The last
  // entries hold bytes that are not valid UTF-8, alone, cut short or at the very end.
  const std::string texts[] = {
      "",          "7_123",          "q\"uote",         "back\\slash", "/slash/",
      "\t\n\r\b\f", std::string("nul\0x", 5), "\x01\x1f\x7f", "绑定",          "混合 \"x\"\t",
      "\xff\xfe broken", "cut \xe4\xb8",   "é at the end \xc3"};
  HostDouble host;
  SetItemViewHost(&host);
  int n = 0;
  for (const std::string& t : texts) {
    auto it = NewItem();
    // The remainders of n vary the sign, the place and the optional members independently of the
    // text. Text 0 has values, added values and an upgrade count together, text 1 has none of them
    // but has a name.
    it->SetMakeIndex(n % 2 ? -1000 - n : 3'000'000 + n);
    it->SetwIndex(300 + n);
    it->SetDura(-n);
    it->DuraMax = 65535;
    it->btWhere = static_cast<std::int8_t>(n % 3 - 1);
    it->SetnOverLap(n);
    it->SetsMakeIndex(t);
    it->FsBindName = t;
    // Doubling the text puts its end in front of more text, so a character cut short is also met
    // in the middle.
    it->FColorMask = t + t;
    it->SetSGName(n % 2 ? t : "");
    if (n % 3 == 0) it->SetValue(2, -7);
    if (n % 4 == 0) it->SetAddValue(40, 1 << 30);
    if (n % 5 == 0) it->extdt.SetUpgradeCount(3);
    const std::string client = UserItemToClient(*it, "U");
    EXPECT_EQ(client, ClientJsonByLibrary(*it, host.ExAbilToStr(*it))) << "text " << n;
    // Parsing into a plain nlohmann::json sorts the members by name, so dumping it again gives the
    // expected name-ordered text.
    EXPECT_EQ(UserItemToClientByName(*it, "U"), nlohmann::json::parse(client).dump()) << "text " << n;
    ++n;
  }
  SetItemViewHost(nullptr);
}

TEST(ItemViews, ExtendedDataJsonMembersOnlyWhenSet) {
  auto it = NewItem();
  EXPECT_EQ(BinItemExt2JsonEx(*it), "{}");
  it->extdt.SetBar(0, TItemBar{0x00, 1, 1, 5, 0, 1, "hidden"});  // closed, wMax 0: left out
  it->extdt.SetBar(1, TItemBar{0x83, 4, 2, 0, 0, 9, "开"});      // open with wMax 0: written
  it->extdt.SetBar(2, TItemBar{0x05, 1, 0, 3, 50, 2, "B"});      // closed with wMax: written
  // The first byte of a bar is split in two: 0x83 gives 1 for its top bit at the front and 3 for
  // the low bits in fifth place, so bar 1 reads 1, name, 4, 2, 3, 0, 0, 9.
  EXPECT_EQ(BinItemExt2JsonEx(*it),
            R"({"LH1":[1,"开",4,2,3,0,0,9],"LH2":[0,"B",1,0,5,3,50,2]})");
  it->extdt.SetSocket(4, 6);
  it->extdt.SetSocket(5, -1);
  it->extdt.SetUpgradeCount(1);
  AddSrcToItem(*it, "比奇城", "鹿", "Hero", 1600000000, 5);
  // One non-zero socket is enough to write all ten, and -1 is written as it stands. Member order
  // is fixed: Sockets come first although they were set after the bars.
  EXPECT_EQ(BinItemExt2JsonEx(*it),
            R"({"Sockets":[0,0,0,0,6,-1,0,0,0,0],"LH1":[1,"开",4,2,3,0,0,9],)"
            R"("LH2":[0,"B",1,0,5,3,50,2],"U":1,"ItmSrc":["比奇城","鹿","Hero",1600000000,5]})");
}

TEST(ItemViews, JsonBlockRoundTrip) {
  auto it = NewItem();
  it->SetwIndex(10);
  it->extdt.SetSocket(0, 3);
  it->extdt.SetBar(2, TItemBar{0x81, 7, 1, 2, 9, 4, "魂"});
  it->extdt.SetUpgradeCount(5);
  AddSrcToItem(*it, "m", "d", "c", 12345, 9);
  std::string json = BinItemExt2JsonEx(*it);
  // The GBK text must fit the item's 256-byte block, or the load below would not see the whole of
  // it.
  ASSERT_LT(Utf8ToGbk(json).size(), 256u);
  auto sql = NewItem();
  // The item index must not be zero here: JsonItemExt2Bin refuses such an item, as the first
  // refusal case shows.
  sql->SetwIndex(10);
  sql->extdt.SetExtendInfo(Utf8ToGbk(json));
  ASSERT_TRUE(JsonItemExt2Bin(*sql));
  EXPECT_EQ(BinItemExt2JsonEx(*sql), json);
  EXPECT_EQ(sql->extdt.Bar(2).Name, "魂");
}

// Texts that are too short, not JSON or without a known member are refused quietly, while a known
// member of the wrong shape is logged. The bar case carries a valid "U" too, so it shows that a
// good member is not applied when another one fails.
TEST(ItemViews, JsonBlockRefusals) {
  struct Case {
    const char* what;
    int wIndex;
    std::string text;
    bool logged;
  } cases[] = {
      {"no definition", 0, R"({"U":1})", false},
      {"too short", 1, "{}", false},
      {"not json", 1, "abc def", false},
      {"no known member", 1, R"({"X":1})", false},
      {"bar too short", 1, R"({"U":1,"LH0":[1,"a"]})", true},
      {"socket of the wrong kind", 1, R"({"Sockets":["a",1,2,3,4,5,6,7,8,9]})", true},
      {"source too short", 1, R"({"ItmSrc":["a","b"]})", true},
  };
  for (const auto& c : cases) {
    CaptureLog log;
    auto it = NewItem();
    it->SetwIndex(c.wIndex);
    it->extdt.SetExtendInfo(c.text);
    // Taken after the text went in, so a refusal must leave that text in the block as well.
    TUserItemExtData before = it->extdt;
    EXPECT_FALSE(JsonItemExt2Bin(*it)) << c.what;
    EXPECT_TRUE(it->extdt == before) << c.what << ": block unchanged";
    EXPECT_EQ(log.Contains("JsonItemExt2Bin Sql"), c.logged) << c.what;
  }
}

TEST(ItemViews, JpItemAndNames) {
  auto it = NewItem();
  EXPECT_FALSE(IsJpItem(nullptr));
  EXPECT_FALSE(IsJpItem(it.get()));
  // These seven values and the two added values below make nine entries, which still gives false.
  // Added value 5 as the tenth turns the answer to true.
  for (int k : {15, 19, 33, 36, 37, 39, 112}) it->SetValue(k, 1);
  it->SetAddValue(2, 1);
  it->SetAddValue(7, 1);
  EXPECT_FALSE(IsJpItem(it.get()));
  it->SetAddValue(5, 1);
  EXPECT_TRUE(IsJpItem(it.get()));
  // Takes the tenth entry away again, so the next true comes from value 111 and not from the added
  // value.
  it->SetAddValue(5, 0);
  it->SetValue(111, 2);
  EXPECT_TRUE(IsJpItem(it.get()));

  // The two cuts differ: the filter drops the text from the first digit or dash on, so "12abc"
  // becomes empty, while CutNumber takes off trailing digits only and leaves "Sword-".
  struct Case {
    const char* in;
    const char* filtered;
    const char* cut;
  } cases[] = {{"Sword-3", "Sword", "Sword-"}, {"12abc", "", "12abc"}, {"Sword", "Sword", "Sword"},
               {"Potion123", "Potion", "Potion"}, {"123", "", ""},      {"", "", ""},
               {"屠龙刀2", "屠龙刀", "屠龙刀"}};
  for (auto c : cases) {
    EXPECT_EQ(FilterShowName(c.in), c.filtered) << c.in;
    EXPECT_EQ(CutNumber(c.in), c.cut) << c.in;
  }
}

TEST(ItemViews, SourceTexts) {
  EXPECT_EQ(GetItemSourceDesc(0), "未知");
  EXPECT_EQ(GetItemSourceDesc(5), "怪物爆出");
  EXPECT_EQ(GetItemSourceDesc(9), "宝箱");
  EXPECT_EQ(GetItemSourceDesc(10), "");
  auto it = NewItem();
  std::string longName(40, 'n');
  // The time is one day plus 3661 seconds, which must read 1970-01-02 01:01:01 with no time zone
  // shift. The 40-byte name is kept to 30 bytes, and source 8 reads back as its description.
  AddSrcToItem(*it, "盟重土城", longName, "c", 86400 + 3661, 8);
  EXPECT_EQ(GetExtendToItem(it.get(), 0), "盟重土城");
  EXPECT_EQ(GetExtendToItem(it.get(), 1), "挖肉");
  EXPECT_EQ(GetExtendToItem(it.get(), 2), std::string(30, 'n'));
  EXPECT_EQ(GetExtendToItem(it.get(), 3), "1970-01-02 01:01:01");
  EXPECT_EQ(GetExtendToItem(it.get(), 4), "");
  EXPECT_EQ(GetExtendToItem(nullptr, 0), "");
}

}  // namespace
}  // namespace quarn
