// The platform's forms: field order and sign of each, the escaping that
// keeps a value from adding a field, and the JSON of the device close.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/web/WendrixApi.h"

namespace quarn {
namespace {

// Passes a fixed key, a fixed stamp and literal values to the form builders, so each sign is a
// constant that can be compared as text. A form stays a list of names and raw values until
// EncodeForm joins it, which lets the tests check order and sign apart from the escaping. The last
// two tests cover a missing key and the stamps made at run time.
constexpr const char* kWendrixTestKey = "0123456789abcdef0123456789ABCDEF";
constexpr const char* kWendrixTestDomain = "http://verify.example";

// Time and random text are part of the signed content, so a live stamp would give other signs on
// each run.
TWendrixStamp WendrixTestStamp() { return {1700000000, "r4nd0m1234"}; }

// Joins the names in form order, with a comma from the second name on, so one comparison checks
// both presence and order.
std::string WendrixTestKeys(const TFormFields& f) {
  std::string out;
  for (const auto& [k, v] : f) out += (out.empty() ? "" : ",") + k;
  return out;
}

std::string WendrixTestValue(const TFormFields& f, const std::string& key) {
  for (const auto& [k, v] : f)
    if (k == key) return v;
  return "<none>";
}

TEST(WendrixApi, EachFormCarriesItsFieldsInOrderAndItsSign) {
  const TWendrixStamp st = WendrixTestStamp();
  // The report and script report rows differ only in the flag: false leaves out game_id, and the
  // sign changes with it. The last row keeps questId although it is 0, but has no questState.
  struct Case {
    const char* name;
    TFormFields form;
    const char* keys;
    const char* sign;
  } cases[] = {
      {"title list", TitleListForm(kWendrixTestDomain, 77, kWendrixTestKey, st), "domain,game_id,sign,rqtime,rqrandom",
       "a6f628b930bb8aa34b3922f64dd60a21"},
      {"report", ReportForm(kWendrixTestDomain, true, 77, "5", "acc1", kWendrixTestKey, st),
       "domain,game_id,module_index,uid,sign,rqtime,rqrandom", "dda64fc900d734acac079ba68e025bab"},
      {"script report", ReportForm(kWendrixTestDomain, false, 77, "5", "acc1", kWendrixTestKey, st),
       "domain,module_index,uid,sign,rqtime,rqrandom", "1df7fdc7f9a2faab438834b6f11efc39"},
      {"H5 report", ReportH5Form(77, "2", "acc1", kWendrixTestKey, st), "game_id,type,uid,sign,rqtime,rqrandom",
       "b1efad6c8d414a7a20c2eb472667537c"},
      {"gift list", GiftListForm(kWendrixTestDomain, "一区", kWendrixTestKey, st),
       "domain,serverid,sign,rqtime,rqrandom", "f5e3f882f65aec5d3cc8525001900ca0"},
      {"trade state with a quest", TradeStateForm({"c1", "Q5", "5", "1", "2", "o1", "pw"}, "cbkey0123456789cbkey0123456789cb", 1699971200),
       "commodity_id,questId,questState,type,state,sign,order_id,password,rqtime", "efeff25d9bd6931b0bde99d6159c475c"},
      {"trade state without", TradeStateForm({"c1", "0", "", "1", "2", "o1", "pw"}, "cbkey0123456789cbkey0123456789cb", 1699971200),
       "commodity_id,questId,type,state,sign,order_id,password,rqtime", "aa9e2e175de75f39827ab215ffc2b4c5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WendrixTestKeys(c.form), c.keys);
    EXPECT_EQ(WendrixTestValue(c.form, "sign"), c.sign);
    EXPECT_EQ(EncodeForm(c.form).find(kWendrixTestKey), std::string::npos);
  }
  EXPECT_EQ(WendrixTestValue(cases[0].form, "rqtime"), "1700000000");
  // The rows are picked by position, so a new one belongs at the end. The trade state takes its
  // time as a plain number instead of a stamp, here 28800 s, or eight hours, before the stamp's.
  EXPECT_EQ(WendrixTestValue(cases[5].form, "rqtime"), "1699971200");
}

TEST(WendrixApi, TheDeviceCloseIsJsonWithItsOwnSignOrder) {
  const std::string body = DeviceCloseJson({"dev9", "com.pkg", "role7", "r1", "acc1"}, kWendrixTestKey, WendrixTestStamp());
  // Parsed before comparing, so the order of the JSON keys does not matter, only their values.
  const nlohmann::json j = nlohmann::json::parse(body);
  EXPECT_EQ(j["sign"], "76f394656fb733f57e3484dd5ddaf8e7");
  EXPECT_EQ(j["gameRoleId"], "role7");
  EXPECT_EQ(j["gameRegionId"], "r1");
  EXPECT_EQ(j["rqrandom"], "r4nd0m1234");
  EXPECT_EQ(body.find(kWendrixTestKey), std::string::npos);
}

TEST(WendrixApi, NoValueAddsAFieldOrPutsTheKeyOnTheWire) {
  // A value that looks like more fields, and one that names the sign.
  TFormFields f = GiftListForm(kWendrixTestDomain, "x&uid=1sign", kWendrixTestKey, WendrixTestStamp());
  const std::string body = EncodeForm(f);
  EXPECT_EQ(body.find(kWendrixTestKey), std::string::npos);
  EXPECT_EQ(body.find("&uid="), std::string::npos);
  // The whole text stays inside serverid, and the real sign field follows directly after it.
  EXPECT_NE(body.find("serverid=x%26uid%3D1sign&sign="), std::string::npos) << body;
  // A space is left as it is, while "%" and "+" are escaped; the collection body treats its time
  // the same way.
  EXPECT_EQ(EncodeForm({{"a", "1%+2 3"}}), "a=1%25%2B2 3");
  // The sign covers the raw value, not its escaped form.
  EXPECT_EQ(WendrixFormSign({{"serverid", "a&b"}, {"sign", ""}}, "K"), Md5Hex("a&bK"));
}

TEST(WendrixApi, WithoutAKeyNothingIsBuilt) {
  EXPECT_EQ(SignedFormBody("test", GiftListForm(kWendrixTestDomain, "S1", "", WendrixTestStamp()), ""), "");
  // The same form with a key gives a body, so the empty result above comes from the key and not
  // from the form.
  EXPECT_NE(SignedFormBody("test", GiftListForm(kWendrixTestDomain, "S1", "", WendrixTestStamp()), "K"), "");
}

TEST(WendrixApi, FreshStampsAreLocalTimeAndRandomText) {
  // Its values cannot be known beforehand, so only bounds are checked: 10 to 42 characters of
  // random text and a time above zero.
  const TWendrixStamp st = NewWendrixStamp();
  EXPECT_GE(st.sRqRandom.size(), 10u);
  EXPECT_LE(st.sRqRandom.size(), 42u);
  EXPECT_GT(st.nRqTime, 0);
}

}  // namespace
}  // namespace quarn
