#include "engine/session/SessionList.h"

#include "foundation/records/ShortText.h"

namespace quarn {

const char* AdmitFailText(TAdmitFail f) {
  switch (f) {
    case TAdmitFail::None: return "ok";
    case TAdmitFail::NoSession: return "no session";
    case TAdmitFail::Reused: return "session already used";
    case TAdmitFail::WrongAddress: return "address differs";
    case TAdmitFail::BadPayment: return "payment state";
  }
  return "?";
}

void TSessionList::NewSession(std::string_view sAccount, std::string_view sIPaddr, std::int32_t nSessionID,
                              std::int32_t nPayMent, std::int32_t nPayMode) {
  TSessInfo s;
  s.nSessionID = nSessionID;
  s.sAccount = std::string(CutGbkBytes(sAccount, 128));
  s.sIPaddr = std::string(sIPaddr);
  s.nPayMent = nPayMent;
  s.nPayMode = nPayMode;
  s.dwStartTick = s.dwActiveTick = GetTickCount64();
  std::lock_guard<std::mutex> g(m_Lock);
  m_SessionList.push_back(std::move(s));
}

bool TSessionList::DelSession(std::int32_t nSessionID) {
  std::lock_guard<std::mutex> g(m_Lock);
  for (auto it = m_SessionList.begin(); it != m_SessionList.end(); ++it) {
    if (it->nSessionID == nSessionID) {
      m_SessionList.erase(it);
      return true;
    }
  }
  return false;
}

void TSessionList::ClearSession() {
  std::lock_guard<std::mutex> g(m_Lock);
  m_SessionList.clear();
}

TAdmission TSessionList::GetAdmission(std::string_view sAccount, std::string_view sIPaddr,
                                      std::int32_t nSessionID) {
  TAdmission a;
  std::lock_guard<std::mutex> g(m_Lock);
  for (auto& s : m_SessionList) {
    if (s.nSessionID != nSessionID || s.sAccount != sAccount) continue;
    a.nPayMode = s.nPayMode;
    // A session admits one player at a time; once that player has left
    // (closed) the same admission lets it in again, as after a return to
    // the character selection, until the session server withdraws it.
    if (s.boUsed && !s.boClosed) {
      a.Fail = TAdmitFail::Reused;
      return a;
    }
    if (m_CheckAddress && s.sIPaddr != sIPaddr) {
      a.Fail = TAdmitFail::WrongAddress;
      return a;
    }
    a.nPayMent = (s.nPayMent >= 0 && s.nPayMent <= 2) ? s.nPayMent + 1 : 0;
    if (a.nPayMent <= 0) {
      a.Fail = TAdmitFail::BadPayment;
      return a;
    }
    s.boUsed = true;
    s.boClosed = false;
    s.dwActiveTick = GetTickCount64();
    a.boOK = true;
    a.Fail = TAdmitFail::None;
    return a;
  }
  return a;
}

void TSessionList::SendHumanLogOutMsg(std::string_view sAccount, std::int32_t nID) {
  std::lock_guard<std::mutex> g(m_Lock);
  for (auto& s : m_SessionList) {
    if (s.nSessionID == nID && s.sAccount == sAccount) {
      s.dwCloseTick = GetTickCount64();
      s.boClosed = true;
      return;
    }
  }
}

std::vector<TSessClosed> TSessionList::DueClosed(Tick now, Tick graceMs) const {
  std::vector<TSessClosed> out;
  std::lock_guard<std::mutex> g(m_Lock);
  for (auto it = m_SessionList.rbegin(); it != m_SessionList.rend(); ++it) {
    if (it->boClosed && now > it->dwCloseTick && now - it->dwCloseTick > graceMs)
      out.push_back({it->sAccount, it->nSessionID});
  }
  return out;
}

int TSessionList::Count() const {
  std::lock_guard<std::mutex> g(m_Lock);
  return static_cast<int>(m_SessionList.size());
}

bool TSessionList::Has(std::int32_t nSessionID) const {
  std::lock_guard<std::mutex> g(m_Lock);
  for (auto& s : m_SessionList)
    if (s.nSessionID == nSessionID) return true;
  return false;
}

std::vector<TSessInfo> TSessionList::Copy() const {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_SessionList;
}

}  // namespace quarn
