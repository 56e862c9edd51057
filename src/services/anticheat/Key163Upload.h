#pragma once
// The upload of one whole anti-cheat data set to the anti-cheat service:
// posted as JSON with the scrambled application id ("Content-ID") and the
// task header; true when the reply contains "ok". The address, the
// application id and the task header come from the settings; while one
// is empty nothing is sent (one error line).
#include <string>
#include <string_view>

#include "services/posts/WebKeys.h"

namespace quarn {

// The scrambled application id: each byte XOR a running key that starts at
// kAppIdKeySeed and then takes the previous plain byte; the bytes in
// Base64 (standard, padded). Ten bytes give sixteen characters.
inline constexpr unsigned char kAppIdKeySeed = 0x5A;
std::string EncodeAppId(std::string_view sAppId);

class TKey163Upload {
 public:
  explicit TKey163Upload(TWebKeysSource keys = {});
  bool PostKey163(const std::string& sBody);

 private:
  TWebKeysSource m_keys;
  TWebMissingOnce m_missing{"g_163Thread"};
};

}  // namespace quarn
