#pragma once
// The companion platform's web API: its paths, the forms of its requests
// in their field order, and their signs.
//
// A form is an ordered list of fields; the sign is the lower-case hex MD5
// of the UTF-8 of the raw values joined in field order, the platform key
// standing in the sign's place. Values are escaped when the form is
// encoded, so no value can add a field or put the key on the wire.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn {

inline constexpr std::string_view kWendrixPathTitleList = "/api/GameApi/getTitleList";
inline constexpr std::string_view kWendrixPathReport = "/api/GameApi/loadReport";
inline constexpr std::string_view kWendrixPathReportH5 = "/api/GameApi/loadReportH5";
inline constexpr std::string_view kWendrixPathGiftList = "/api/GameApi/getGiftList";
inline constexpr std::string_view kWendrixPathGift = "/api/GameApi/sendGift";
inline constexpr std::string_view kWendrixPathDeviceClose = "/user/v1/cloud/device/forceCloseGame";
inline constexpr std::string_view kWendrixPathBeatLogin = "/game-beat/beat/yidun/v1/login";
inline constexpr std::string_view kWendrixPathBeat = "/game-beat/beat/yidun/v1/beat";

// rqrandom's length: 10 plus 0 to 32.
inline constexpr int kWendrixRandomMin = 10;
inline constexpr int kWendrixRandomSpread = 32;
// The trade state's rqtime is the platform's time less this (seconds).
inline constexpr std::int64_t kWendrixTradeTimeShift = 28800;

using TFormFields = std::vector<std::pair<std::string, std::string>>;

// MD5 (lower-case hex) of the values joined in order, the key in place of
// the value of the field named "sign".
std::string WendrixFormSign(const TFormFields& fields, std::string_view key);
// Puts that sign in the "sign" field.
void WendrixSignForm(TFormFields& fields, std::string_view key);
// "k=v&k=v": "%", "&", "=" and "+" in keys and values as %25, %26, %3D,
// %2B; the rest as it stands (UTF-8).
std::string EncodeForm(const TFormFields& fields);
// Lower-case hex MD5 of bytes.
std::string Md5Hex(std::string_view bytes);
// The signed form as a body, with an error line and an empty result when
// the key is empty (such a request is not sent).
std::string SignedFormBody(const char* who, TFormFields fields, std::string_view key);

// The time stamp and random text every platform request carries.
struct TWendrixStamp {
  std::int64_t nRqTime = 0;  // local wall clock read as UTC (GetTimeStampNow)
  std::string sRqRandom;     // GetRandomCode(10, 32)
};
TWendrixStamp NewWendrixStamp();

// The query-signed forms, signed, in the platform's field order.
TFormFields TitleListForm(const std::string& sDomain, std::int32_t nGameId, std::string_view key,
                          const TWendrixStamp& st);
// boGameId false: the script's form, without game_id.
TFormFields ReportForm(const std::string& sDomain, bool boGameId, std::int32_t nGameId, const std::string& sModule,
                       const std::string& sUid, std::string_view key, const TWendrixStamp& st);
TFormFields ReportH5Form(std::int32_t nGameId, const std::string& sType, const std::string& sUid,
                         std::string_view key, const TWendrixStamp& st);
TFormFields GiftListForm(const std::string& sDomain, const std::string& sServerId, std::string_view key,
                         const TWendrixStamp& st);

// The gift claim's form is the script area's ScriptGiftQuery (signed there
// with Md5Hex's digest; the rolename URL-encoded after signing).

// The cloud device close request (a JSON body).
struct TDeviceClose {
  std::string sExtUserDeviceNo, sGamePackageName, sGameRoleId, sGameRegionId, sUid;
};
std::string DeviceCloseJson(const TDeviceClose& d, std::string_view key, const TWendrixStamp& st);

// The trade state callback. sQuestState empty: the field is left out.
struct TTradeState {
  std::string sCommodityId, sQuestId, sQuestState, sType, sState, sOrderId, sPassword;
};
// nUnixTime: true Unix time (the platform's rqtime less 28,800).
TFormFields TradeStateForm(const TTradeState& t, std::string_view callbackKey, std::int64_t nUnixTime);

}  // namespace quarn
