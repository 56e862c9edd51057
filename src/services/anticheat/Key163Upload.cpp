/*
 * Scrambles the application id and posts one complete data set with that id and the task type as
 * headers. PostKey163 asks the key source anew on each call and gives up before the request when a
 * setting is missing or the task type can't stand in a header. Its result depends on the reply's
 * text, not only on the request having been sent.
 */
#include "services/anticheat/Key163Upload.h"

#include <openssl/evp.h>

#include <vector>

#include "foundation/Log.h"
#include "services/web/HttpEx.h"

namespace quarn {

std::string EncodeAppId(std::string_view sAppId) {
  std::vector<unsigned char> bytes;
  bytes.reserve(sAppId.size());
  unsigned char key = kAppIdKeySeed;
  for (char ch : sAppId) {
    const auto c = static_cast<unsigned char>(ch);
    bytes.push_back(static_cast<unsigned char>(c ^ key));
    // The plain byte, not the scrambled one, is the next key: for "AB", 0x41 ^ 0x5A gives 0x1B,
    // then 0x42 ^ 0x41 gives 0x03.
    key = c;
  }
  // Base64 writes four characters for each started group of three bytes, so 4 bytes need 8.
  // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

TKey163Upload::TKey163Upload(TWebKeysSource keys) : m_keys(std::move(keys)) {
  if (!m_keys) m_keys = &CurrentWebKeys;
}

bool TKey163Upload::PostKey163(const std::string& sBody) {
  const TWebKeys k = m_keys();
  if (!m_missing.Have(k.sAntiCheatUrl, "the anti-cheat upload address (Web-Service AntiCheatUrl)",
                      "anti-cheat uploads") ||
      !m_missing.Have(k.sAntiCheatAppId, "the anti-cheat application id (Web-Service AntiCheatAppId)",
                      "anti-cheat uploads") ||
      !m_missing.Have(k.sAntiCheatTaskType, "the anti-cheat task header (Web-Service AntiCheatTaskType)",
                      "anti-cheat uploads"))
    return false;
  const std::string appId = EncodeAppId(k.sAntiCheatAppId);
  // A line break would end this header and start another. The encoded id needs no such test, as
  // EVP_EncodeBlock puts no line breaks in its output.
  if (k.sAntiCheatTaskType.find_first_of("\r\n") != std::string::npos) {
    OutErrorLog("g_163Thread: the anti-cheat task header holds a line break; not sent");
    return false;
  }
  THttpRequest req;
  req.sMethod = "POST";
  req.sUrl = k.sAntiCheatUrl;
  req.sBody = sBody;
  req.headers = {"Content-Type: application/json", "Content-ID: " + appId, "taskType: " + k.sAntiCheatTaskType};
  const THttpResult r = HttpRequest(req);
  if (!r.boSent) {
    OutErrorLog("[Exception]PostKey163 Error " + r.sError);
    return false;
  }
  return r.sBody.find("ok") != std::string::npos;
}

}  // namespace quarn
