#pragma once
// The login text a client sends as its first data: "...#x*#" then eleven
// "/"-separated fields (account, character name, user id, session id,
// client version, three unused, bind, age-18, companion-platform login),
// optionally "^" client type "/" open-charge, then "!".
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

struct TLoginCert {
  std::string sAccount;
  std::string sChrName;
  std::string sUserID;
  std::int32_t nSessionID = 0;
  std::int32_t nClientVersion = 0;
  bool boFlag = false;  // logged in through the companion platform
  bool boBind = false;
  bool boAge18 = false;
  std::uint8_t btClientTypeH5 = 0;
  bool boOpenCharge = false;
};

// Parses the part between "#"+one byte and "!" (it starts with "*#").
// False when account, character name or a positive session id is missing;
// cert then holds what was parsed so far.
bool GetCertification(std::string_view sMsg, TLoginCert& cert);

// Cuts the login part out of a data frame's text: from after the first "#"
// and one more byte to the first "!" after it. False when there is no "!"
// (the frame is ignored); part is empty when the "#" is missing.
bool CutLoginPart(std::string_view text, std::string& part);

}  // namespace quarn
