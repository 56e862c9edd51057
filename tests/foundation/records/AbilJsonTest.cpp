/*
 * Turns an ability record into six-bit text, lets ConverAbil make JSON of it and parses that again
 * to check names, order and values. The parser keeps members in the order written, so positions
 * can be tested as well as contents. A second test feeds empty and cut-off input, which must still
 * give a complete object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "foundation/records/AbilJson.h"
#include "foundation/records/AbilNetRecord.h"
#include "foundation/wire/SixBitCoding.h"

namespace quarn {
namespace {

TEST(AbilJson, MembersInOrderWithTheirValues) {
  TAbilNet net;
  std::memset(&net, 0, sizeof net);
  net.job = 2;
  net.relevel = 3;
  net.level = 80;
  net.maxexp = -1;  // written as unsigned
  net.BjPoint = -7;
  net.Abil90 = 90;
  // Arrays become numbered members: MacAckAbil[0] is Abil101, MacDefAbil[6] is Abil117 and
  // CustAbil[99] is Abil299. The 5 in the upper half must not show, leaving 11.
  net.MacAckAbil[0] = (5LL << 32) | 11;  // low half only
  net.MacDefAbil[6] = 17;
  net.CustAbil[99] = 299;
  net.MagicShield = 4;
  net.sInfoEx.Set("信息");
  std::string text = ConverAbil(EncodeBuffer(&net, sizeof net));
  auto j = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  ASSERT_GE(keys.size(), 10u);
  EXPECT_EQ(keys[0], "job");
  EXPECT_EQ(keys[3], "level");
  EXPECT_EQ(keys[20], "weight");
  EXPECT_EQ(keys.back(), "InfoEx");
  // 3 + 17 + 18 + 33 + 20 + 100 + 4
  EXPECT_EQ(keys.size(), 195u);
  EXPECT_EQ(j["job"], 2);
  EXPECT_EQ(j["relevel"], 3);
  EXPECT_EQ(j["level"], 80);
  EXPECT_EQ(j["maxexp"].get<std::uint64_t>(), 0xFFFFFFFFFFFFFFFFULL);
  EXPECT_EQ(j["BjPoint"], -7);
  EXPECT_EQ(j["Abil90"], 90);
  EXPECT_EQ(j["Abil101"], 11);
  EXPECT_EQ(j["Abil109"], 0);
  EXPECT_EQ(j["Abil117"], 17);
  EXPECT_EQ(j["Abil299"], 299);
  EXPECT_EQ(j["MagicShield"], 4);
  EXPECT_EQ(j["InfoEx"], "信息");
  EXPECT_EQ(text.find(' '), std::string::npos) << "compact";
}

TEST(AbilJson, ShortOrEmptyInputGivesZeroes) {
  auto j = nlohmann::ordered_json::parse(ConverAbil(""));
  EXPECT_EQ(j["level"], 0);
  EXPECT_EQ(j["InfoEx"], "");
  // Four bytes end before most of the record. The third one starts relevel, and members beyond the
  // input read as zero.
  std::uint8_t head[4] = {1, 1, 9, 0};
  auto k = nlohmann::ordered_json::parse(ConverAbil(EncodeBuffer(head, 4)));
  EXPECT_EQ(k["job"], 1);
  EXPECT_EQ(k["relevel"], 9);
  EXPECT_EQ(k["level"], 0);
}

}  // namespace
}  // namespace quarn
