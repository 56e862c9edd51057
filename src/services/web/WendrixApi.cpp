#include "services/web/WendrixApi.h"

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "items/sheet/KRExcel.h"
#include "services/gift/GiftCodes.h"

namespace quarn {

namespace {

void WendrixApiEscape(std::string& out, std::string_view v) {
  for (char c : v) {
    switch (c) {
      case '%': out += "%25"; break;
      case '&': out += "%26"; break;
      case '=': out += "%3D"; break;
      case '+': out += "%2B"; break;
      default: out += c;
    }
  }
}

TFormFields WendrixApiStamped(TFormFields f, std::string_view key, const TWendrixStamp& st) {
  f.emplace_back("sign", std::string());
  f.emplace_back("rqtime", std::to_string(st.nRqTime));
  f.emplace_back("rqrandom", st.sRqRandom);
  WendrixSignForm(f, key);
  return f;
}

}  // namespace

std::string Md5Hex(std::string_view bytes) { return TextMd5Hex(bytes); }

std::string WendrixFormSign(const TFormFields& fields, std::string_view key) {
  std::string joined;
  for (const auto& [k, v] : fields) joined += k == "sign" ? std::string(key) : v;
  return Md5Hex(joined);
}

void WendrixSignForm(TFormFields& fields, std::string_view key) {
  const std::string sign = WendrixFormSign(fields, key);
  for (auto& [k, v] : fields)
    if (k == "sign") v = sign;
}

std::string EncodeForm(const TFormFields& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out += '&';
    WendrixApiEscape(out, k);
    out += '=';
    WendrixApiEscape(out, v);
  }
  return out;
}

std::string SignedFormBody(const char* who, TFormFields fields, std::string_view key) {
  if (key.empty()) {
    OutErrorLogF("%s: no platform key set (Gift_Key), not sent", who);
    return {};
  }
  WendrixSignForm(fields, key);
  return EncodeForm(fields);
}

TWendrixStamp NewWendrixStamp() {
  TWendrixStamp st;
  st.nRqTime = GetTimeStampNow();
  st.sRqRandom = GetRandomCode(kWendrixRandomMin, kWendrixRandomSpread);
  return st;
}

TFormFields TitleListForm(const std::string& sDomain, std::int32_t nGameId, std::string_view key,
                          const TWendrixStamp& st) {
  return WendrixApiStamped({{"domain", sDomain}, {"game_id", std::to_string(nGameId)}}, key, st);
}

TFormFields ReportForm(const std::string& sDomain, bool boGameId, std::int32_t nGameId, const std::string& sModule,
                       const std::string& sUid, std::string_view key, const TWendrixStamp& st) {
  TFormFields f{{"domain", sDomain}};
  if (boGameId) f.emplace_back("game_id", std::to_string(nGameId));
  f.emplace_back("module_index", sModule);
  f.emplace_back("uid", sUid);
  return WendrixApiStamped(std::move(f), key, st);
}

TFormFields ReportH5Form(std::int32_t nGameId, const std::string& sType, const std::string& sUid,
                         std::string_view key, const TWendrixStamp& st) {
  return WendrixApiStamped({{"game_id", std::to_string(nGameId)}, {"type", sType}, {"uid", sUid}}, key, st);
}

TFormFields GiftListForm(const std::string& sDomain, const std::string& sServerId, std::string_view key,
                         const TWendrixStamp& st) {
  return WendrixApiStamped({{"domain", sDomain}, {"serverid", sServerId}}, key, st);
}

std::string DeviceCloseJson(const TDeviceClose& d, std::string_view key, const TWendrixStamp& st) {
  const std::string rqtime = std::to_string(st.nRqTime);
  const std::string sign = Md5Hex(d.sExtUserDeviceNo + d.sGamePackageName + d.sGameRegionId + d.sGameRoleId +
                                  d.sUid + std::string(key) + rqtime + st.sRqRandom);
  nlohmann::ordered_json j;
  j["extUserDeviceNo"] = d.sExtUserDeviceNo;
  j["gamePackageName"] = d.sGamePackageName;
  j["gameRoleId"] = d.sGameRoleId;
  j["gameRegionId"] = d.sGameRegionId;
  j["uid"] = d.sUid;
  j["rqtime"] = rqtime;
  j["rqrandom"] = st.sRqRandom;
  j["sign"] = sign;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TFormFields TradeStateForm(const TTradeState& t, std::string_view callbackKey, std::int64_t nUnixTime) {
  const std::string rqtime = std::to_string(nUnixTime);
  const std::string sign = Md5Hex(t.sCommodityId + t.sQuestId + t.sQuestState + t.sOrderId + t.sPassword + t.sState +
                                  t.sType + std::string(callbackKey) + rqtime);
  TFormFields f{{"commodity_id", t.sCommodityId}, {"questId", t.sQuestId}};
  if (!t.sQuestState.empty()) f.emplace_back("questState", t.sQuestState);
  f.emplace_back("type", t.sType);
  f.emplace_back("state", t.sState);
  f.emplace_back("sign", sign);
  f.emplace_back("order_id", t.sOrderId);
  f.emplace_back("password", t.sPassword);
  f.emplace_back("rqtime", rqtime);
  return f;
}

}  // namespace quarn
