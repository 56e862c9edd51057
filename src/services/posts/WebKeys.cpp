/*
 * Collects the web workers' addresses and keys from the settings, tracks which of them are
 * missing, and prepares form and log text. CurrentWebKeys takes a fresh snapshot at each call, and
 * a worker passes the values it needs through TWebMissingOnce::Have before it builds a request.
 */
#include "services/posts/WebKeys.h"

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ParentConfig.h"
#include "services/web/HttpEx.h"

namespace quarn {

TWebKeys CurrentWebKeys() {
  TWebKeys k;
  k.sBaseUrl = WendrixBaseUrl();
  k.sDomain = GetSdkVerifyURL();
  k.nGameId = g_GameId.load();
  k.sServerName = GetParentServerName();
  auto cfg = g_DataConfig.Pin();
  // Without a loaded configuration the fields below stay empty, and Have then refuses the requests
  // that need them.
  if (!cfg) return k;
  k.sPlatformKey = cfg->Gift_Key;
  k.sDeviceCloseUrl = cfg->sWebDeviceCloseUrl;
  k.sCollectUrl = cfg->sWebCollectUrl;
  k.sCollectKey = cfg->sWebCollectKey;
  k.sCallbackKey = cfg->sWebCallbackKey;
  k.sBindCodeUrl = cfg->sWebBindCodeUrl;
  k.sBindCodeKey = cfg->sWebBindCodeKey;
  k.sDeviceCheckUrl = cfg->sWebDeviceCheckUrl;
  k.sRegionServerName = cfg->Runtime().sRegionServerName.Get();
  k.sSettingsServerName = cfg->sServerName;
  return k;
}

// The text in what is the memory key: two kinds of request missing the same value share one log
// line, which names the first.
bool TWebMissingOnce::Have(std::string_view value, std::string_view what, std::string_view requests) {
  std::string key(what);
  std::lock_guard<std::mutex> g(m_mu);
  if (!value.empty()) {
    m_said.erase(key);
    return true;
  }
  if (m_said.insert(key).second)
    OutErrorLog(m_owner + ": " + key + " is not set; " + std::string(requests) + " are not sent");
  return false;
}

namespace {
bool WebKeysSecretName(std::string_view name) {
  return name == "sign" || name == "password" || name == "key";
}
}  // namespace

// "a=1&sign=ab&b=2" becomes "a=1&sign=***&b=2". The loop runs while at equals the size too, so a
// trailing "&" is kept.
std::string WebLogSafeForm(std::string_view body) {
  std::string out;
  std::size_t at = 0;
  while (at <= body.size()) {
    std::size_t amp = body.find('&', at);
    if (amp == std::string_view::npos) amp = body.size();
    std::string_view pair = body.substr(at, amp - at);
    if (!out.empty() || at > 0) out += '&';
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && WebKeysSecretName(pair.substr(0, eq))) {
      out.append(pair.substr(0, eq + 1));
      out += "***";
    } else {
      out.append(pair);
    }
    at = amp + 1;
  }
  return out;
}

// Only values are escaped; names go out as given, so they must be plain. The text "中" is D6 D0 in
// GBK and gives "%D6%D0".
std::string WebFormUrlEncodedGbk(const std::vector<std::pair<std::string, std::string>>& fields) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += name;
    out += '=';
    for (unsigned char c : Utf8ToGbk(value)) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.' || c == '~') {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
  }
  return out;
}

std::string WebLogSafeUrl(std::string_view url) {
  // Without "?" or "#" the position is npos and substr keeps the whole address.
  const std::size_t q = url.find_first_of("?#");
  return std::string(url.substr(0, q));
}

}  // namespace quarn
