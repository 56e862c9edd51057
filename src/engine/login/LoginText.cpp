/*
 * Cuts the login part out of a frame and splits it into a TLoginCert. CutLoginPart runs first;
 * what it leaves in part is the input GetCertification expects.
 */
#include "engine/login/LoginText.h"

#include "foundation/wire/HUtil32.h"

namespace quarn {

bool CutLoginPart(std::string_view text, std::string& part) {
  part.clear();
  if (text.find('!') == std::string_view::npos) return false;
  auto hash = text.find('#');
  if (hash == std::string_view::npos) return true;
  // Searching from the "#" ignores an earlier "!". Example: "ab#1*#acc/hero/u1/7/100!" gives
  // "*#acc/hero/u1/7/100".
  auto bang = text.find('!', hash + 1);
  if (bang == std::string_view::npos) return true;
  std::string_view inner = text.substr(hash + 1, bang - hash - 1);
  if (!inner.empty()) inner.remove_prefix(1);  // the one byte after "#"
  part.assign(inner);
  return true;
}

bool GetCertification(std::string_view sMsg, TLoginCert& cert) {
  cert = TLoginCert{};
  if (sMsg.size() <= 2 || sMsg.substr(0, 2) != "*#") return false;
  std::string text(sMsg);
  // The "^" tail is taken off before the fields are split, or it would stick to the last one and
  // "1^2/1" would not equal "1". Here "^2/1" gives client type 2 and open charge true.
  auto caret = text.find('^');
  if (caret != std::string::npos) {
    std::string after = text.substr(caret + 1);
    std::string before = text.substr(0, caret);
    if (!after.empty()) {
      std::string t, o;
      std::string rest = GetValidStr3(after, t, "/");
      GetValidStr3(rest, o, "/");
      cert.btClientTypeH5 = static_cast<std::uint8_t>(Str_ToInt(t, 0));
      cert.boOpenCharge = o == "1";
    }
    if (!before.empty()) text = before;
  }
  std::string rest = text.substr(2);
  std::string f[11];
  for (auto& field : f) rest = GetValidStr3(rest, field, "/");
  cert.sAccount = f[0];
  cert.sChrName = f[1];
  cert.sUserID = f[2];
  cert.nSessionID = Str_ToInt(f[3], 0);
  cert.boBind = f[8] == "1";
  cert.boAge18 = f[9] == "1";
  cert.boFlag = f[10] == "1";
  // A session id that is not a number became 0 above and fails here too.
  if (cert.sAccount.empty() || cert.sChrName.empty() || cert.nSessionID <= 0) return false;
  cert.nClientVersion = Str_ToInt(f[4], 0);
  return true;
}

}  // namespace quarn
