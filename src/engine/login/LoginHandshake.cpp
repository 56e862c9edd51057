/*
 * Turns a connection's login text into a queued character load or a refusal. The text is cut by
 * CutLoginPart, converted from GBK to UTF-8, parsed by GetCertification and then checked with the
 * session list; the load request goes out once all of these pass. The connection is not changed
 * here: the caller gets a TCertResult and applies it.
 */
#include "engine/login/LoginHandshake.h"

#include "engine/db/FrontEngine.h"
#include "engine/session/SessionList.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/TextCoding.h"

namespace quarn {

namespace {

// Strips control characters as well as spaces. The cast to unsigned keeps bytes from 0x80 up,
// parts of multi-byte characters, from comparing as negative and being cut.
std::string Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

TCertResult TLoginHandshake::DoClientCertification(const TLoginConn& conn, std::string_view text) {
  TCertResult r;
  try {
    // A refused connection also has an account ("*disable*"), so its later frames end here as
    // Ignored.
    if (!conn.sAccount.empty()) {
      OutDebugLogF(">>Login: 1-1 %s,<%zu bytes>", std::string(conn.sAccount).c_str(), text.size());
      return r;
    }
    std::string part;
    // Without "!" the result is still Ignored. With "!" but no "#" the part is empty, fails to
    // parse and is refused.
    if (!CutLoginPart(text, part)) return r;  // each frame is judged by itself
    TLoginCert cert;
    bool parsed = false;
    // A throw while converting or parsing counts as a malformed text and takes the logged refusal
    // below, not the outer handler.
    try {
      OutDebugLogF(">>LoginInfo :<%zu bytes>", part.size());
      parsed = GetCertification(GbkToUtf8(part), cert) && !cert.sUserID.empty();
    } catch (const std::exception& e) {
      OutErrorLog("[Exception] TRunSocket::DoClientCertification -> GetCertification", e);
      parsed = false;
    }
    // Refused is set before the checks, so each early return below rejects the login.
    r.Outcome = TCertOutcome::Refused;
    r.sAccount = sDisable;
    if (!parsed) {
      OutDebugLogF(">>Login: Error SessInfoIsNil:%s", cert.sAccount.c_str());
      OutErrorLogFromF("malformed login text", conn.sIPaddr, "[Login] refused from %s: malformed login text",
                       std::string(conn.sIPaddr).c_str());
      return r;
    }
    OutDebugLogF(">>Login: 2 %s, sessionID:***", cert.sAccount.c_str());
    TAdmission adm = m_Sessions.GetAdmission(cert.sAccount, conn.sIPaddr, cert.nSessionID);
    if (!adm.boOK) {
      OutDebugLogF(">>Login: 4 %s %d SessInfoIsNil:%s", cert.sAccount.c_str(), adm.nPayMent,
                   adm.Fail == TAdmitFail::NoSession ? "-1" : "0");
      OutErrorLogFromF("GetSession Fail", conn.sIPaddr, "GetSession Fail：%s, Account: %s, from %s",
                       AdmitFailText(adm.Fail), cert.sAccount.c_str(), std::string(conn.sIPaddr).c_str());
      return r;
    }
    OutDebugLogF(">>Login: 3 %s", cert.sAccount.c_str());
    r.Outcome = TCertOutcome::Certified;
    r.sAccount = std::string(CutGbk(Trim(cert.sAccount), 128));
    r.nSessionID = cert.nSessionID;
    r.nClientVersion = cert.nClientVersion;
    m_Front.AddToLoadRcdList(cert.sAccount, cert.sUserID, conn.sIPaddr, cert.boFlag, cert.nSessionID, adm.nPayMent,
                             adm.nPayMode, cert.nClientVersion, conn.nSocket, conn.nGSocketIdx, conn.nGateIdx, false,
                             cert.boBind, cert.boAge18, cert.btClientTypeH5, cert.boOpenCharge);
    return r;
  } catch (const std::exception& e) {
    // The throw may come after Certified was set, for example from AddToLoadRcdList, so outcome
    // and account are set back to a refusal.
    OutErrorLog("[Exception] TRunSocket::DoClientCertification CheckCode: ", e);
    r.Outcome = TCertOutcome::Refused;
    r.sAccount = sDisable;
    return r;
  }
}

}  // namespace quarn
