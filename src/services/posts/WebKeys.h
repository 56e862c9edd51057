#pragma once
// The addresses, keys and identities the web workers put into their
// requests, read from the settings at each use (a reload takes effect with
// the next request). None is built in: a request whose address or key is
// empty is not sent, and the worker says so once per missing value.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn {

struct TWebKeys {
  std::string sPlatformKey;      // Gift_Key: the platform's signing key
  std::string sBaseUrl;          // the platform API's base address
  std::string sDomain;           // g_sSdkVerifyURL
  std::int32_t nGameId = 0;      // g_GameId
  std::string sServerName;       // g_sServerName
  std::string sDeviceCloseUrl;   // the platform's cloud device close
  std::string sCollectUrl;       // the operator's event collection
  std::string sCollectKey;       // its HMAC key
  std::string sCallbackKey;      // the trade state callback's key
  std::string sBindCodeUrl;      // the operator's binding-code service
  std::string sBindCodeKey;      // its signing key
  std::string sDeviceCheckUrl;   // the platform's device-check gateway
  std::string sRegionServerName; // the settings' sRegionServerName
  std::string sSettingsServerName;  // the settings' sServerName
};
using TWebKeysSource = std::function<TWebKeys()>;
// The running server's values (settings, ../Config.json, the platform base).
TWebKeys CurrentWebKeys();

// "<owner>: <what> is not set; <requests> are not sent" once per value and
// owner while it stays empty; a value set again is said again when it
// empties later.
class TWebMissingOnce {
 public:
  explicit TWebMissingOnce(std::string sOwner) : m_owner(std::move(sOwner)) {}
  // True when value is set; otherwise logs once and answers false.
  bool Have(std::string_view value, std::string_view what, std::string_view requests);

 private:
  std::string m_owner;
  std::mutex m_mu;
  std::set<std::string> m_said;
};

// A form as an HTTP client posts a list of fields: each value
// percent-encoded as GBK bytes (the form posts' code page); letters,
// digits and "-_.~" stay, a space is "+".
std::string WebFormUrlEncodedGbk(const std::vector<std::pair<std::string, std::string>>& fields);

// The bytes of a reply a log line shows at most.
inline constexpr std::size_t kWebLogReplyMax = 512;

// A form body for a log line: the values of "sign", "password" and "key"
// fields replaced by "***".
std::string WebLogSafeForm(std::string_view body);
// An address for a log line: scheme, host and path, never the query.
std::string WebLogSafeUrl(std::string_view url);

}  // namespace quarn
