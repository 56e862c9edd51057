#include "engine/session/FrmIDSoc.h"

#include "engine/net/TcpClient.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/SessionIdents.h"

namespace quarn {

TFrmIDSoc::TFrmIDSoc(TSessionLinkSettings settings)
    : m_Set(std::move(settings)), m_SessionList(m_Set.boCheckClientAddr), IDSocket(new TTcpClient("FrmIDSoc", "sess-link")) {
  TTcpClient::TCallbacks cb;
  cb.OnConnect = [this](bool ok) {
    if (!ok) return;
    {
      std::lock_guard<std::mutex> g(m_Lock);
      sIDSocketRecvText.clear();
    }
    m_boConnected = true;
    MainOutMessage("会话服务器 连接成功(" + AddrText() + ")");
  };
  cb.OnDisconnect = [this] {
    if (!m_boConnected.exchange(false)) return;
    m_SessionList.ClearSession();
    MainOutMessage("会话服务器 断开连接(" + AddrText() + ")");
    m_MainLoop.Wake();  // the reconnect timer runs again
  };
  cb.OnRead = [this](std::string&& bytes) {
    bool frameEnd = bytes.find(')') != std::string::npos;
    {
      std::lock_guard<std::mutex> g(m_Lock);
      sIDSocketRecvText += bytes;
      frameEnd = frameEnd || sIDSocketRecvText.size() > m_Set.nMaxPendingText;
    }
    if (frameEnd) m_MainLoop.Wake();
  };
  IDSocket->SetCallbacks(std::move(cb));
}

TFrmIDSoc::~TFrmIDSoc() { Close(); }

void TFrmIDSoc::Close() { IDSocket->Shutdown(); }

std::string TFrmIDSoc::AddrText() const { return m_Set.sIDSAddr + ":" + std::to_string(m_Set.nIDSPort); }

void TFrmIDSoc::Initialize() {
  IDSocket->Close();
  m_boInitialized = true;
  dwConnectTick = GetTickCount64();
  IDSocket->Connect(m_Set.sIDSAddr, m_Set.nIDSPort);
}

void TFrmIDSoc::SendSocket(std::string_view sSENDMSG) {
  if (!IDSocket->Connected()) return;
  IDSocket->Send(Utf8ToGbk(sSENDMSG));
}

void TFrmIDSoc::Run() {
  Tick now = GetTickCount64();
  Tick last = dwConnectTick.load();  // an Initialize after `now` was read is not yet due
  if (m_boInitialized && !IDSocket->Active() && now >= last && now - last >= m_Set.dwReconnectTime) {
    dwConnectTick = now;
    MainOutMessage(StrFormat("开始连接会话服务器 %s:%d", m_Set.sIDSAddr.c_str(), m_Set.nIDSPort));
    IDSocket->Connect(m_Set.sIDSAddr, m_Set.nIDSPort);
  }
  DecodeSocStr();
  if (now - dwClearEmptySessionTick > m_Set.dwClearEmptyTime) {
    dwClearEmptySessionTick = now;
    ClearEmptySession();
  }
}

void TFrmIDSoc::MainLoopDue(TRunDue& due) {
  if (m_boInitialized && !IDSocket->Active()) due.At(dwConnectTick + m_Set.dwReconnectTime);
  due.Every(dwClearEmptySessionTick, m_Set.dwClearEmptyTime);
  std::lock_guard<std::mutex> g(m_Lock);
  // Run parses once a frame end has come (or drops an overlong remainder).
  if (sIDSocketRecvText.find(')') != std::string::npos || sIDSocketRecvText.size() > m_Set.nMaxPendingText)
    due.Now();
}

void TFrmIDSoc::DecodeSocStr() {
  // The error lines the session server's frames cause are its own.
  TLogSourceScope source("session server", kLogErrorsOnly);
  std::string work;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    if (sIDSocketRecvText.find(')') == std::string::npos) {
      if (sIDSocketRecvText.size() > m_Set.nMaxPendingText) {
        OutErrorLogF("[FrmIDSoc] %zu bytes from the session server without a frame end dropped",
                     sIDSocketRecvText.size());
        sIDSocketRecvText.clear();
      }
      return;
    }
    work.swap(sIDSocketRecvText);
  }
  std::size_t pos = 0;
  try {
    while (true) {
      std::size_t open = work.find('(', pos);
      if (open == std::string::npos) {
        pos = work.size();  // text outside a frame is dropped
        break;
      }
      std::size_t close = work.find(')', open + 1);
      if (close == std::string::npos) {
        pos = open;  // an incomplete frame waits with its "("
        break;
      }
      std::string_view part(work.data() + open + 1, close - open - 1);
      pos = close + 1;
      if (!part.empty()) DecodeFrame(GbkToUtf8(part));
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TFrmIdSoc::DecodeSocStr", e);
  }
  if (pos < work.size()) {
    std::lock_guard<std::mutex> g(m_Lock);
    sIDSocketRecvText.insert(0, work, pos, std::string::npos);
  }
}

void TFrmIDSoc::DecodeFrame(std::string_view part) {
  std::string code;
  std::string body = GetValidStr3(part, code, "/");
  switch (Str_ToInt(code, 0)) {
    case SS_OPENSESSION: GetPasswdSuccess(body); break;
    case SS_CLOSESESSION: GetCancelAdmission(body); break;
    case SS_KICKUSER: GetCancelAdmissionA(body); break;
    default: break;
  }
}

void TFrmIDSoc::GetPasswdSuccess(std::string_view body) {
  try {
    std::string coded, sid, addr;
    std::string rest = GetValidStr3(body, coded, "/");
    rest = GetValidStr3(rest, sid, "/");
    GetValidStr3(rest, addr, "/");
    std::string account = DeCodeString(coded);
    std::int32_t id = Str_ToInt(sid, 0);
    if (account.empty() || id <= 0) {
      OutErrorLog("[FrmIDSoc] admission without account or session id dropped");
      return;
    }
    m_SessionList.NewSession(account, addr, id, 0, 0);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TFrmIdSoc::GetPasswdSuccess", e);
  }
}

void TFrmIDSoc::GetCancelAdmission(std::string_view body) {
  try {
    std::string first;
    std::string rest = GetValidStr3(body, first, "/");
    m_SessionList.DelSession(Str_ToInt(rest, 0));
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TFrmIdSoc::GetCancelAdmission", e);
  }
}

void TFrmIDSoc::GetCancelAdmissionA(std::string_view body) {
  try {
    std::string account;
    std::string rest = GetValidStr3(body, account, "/");
    m_SessionList.DelSession(Str_ToInt(rest, 0));
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] FrmIdSoc::GetCancelAdmissionA", e);
  }
}

void TFrmIDSoc::ClearEmptySession() {
  for (auto& s : m_SessionList.DueClosed(GetTickCount64(), m_Set.dwCloseGraceTime))
    SendSocket(StrFormat("(%d/%s/%d)", SS_SOFTOUTSESSION, EncodeString(s.sAccount).c_str(), s.nSessionID));
}

}  // namespace quarn
