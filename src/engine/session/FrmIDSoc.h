#pragma once
// TFrmIDSoc: the link to the session (login) server. The session server
// announces admissions ("(100/account/session id/address)") and withdraws
// them (codes 101 and 111); the link keeps them in its session list, which
// the login handshake asks. Sessions whose player left are announced back
// with code 102 until the session server withdraws them.
//
// Frames are texts "(" code "/" body ")" in GBK. Run is called on every
// main-loop tick: it parses what arrived, reconnects when the link is down
// and announces closed sessions.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/session/SessionList.h"
#include "foundation/Clock.h"
#include "foundation/ThreadPool.h"

namespace quarn {

class TTcpClient;

struct TSessionLinkSettings {
  std::string sIDSAddr = "127.0.0.1";
  int nIDSPort = 5600;
  bool boCheckClientAddr = true;   // compare the client's address with the admission
  Tick dwReconnectTime = 15000;    // Timer1
  Tick dwClearEmptyTime = 10000;   // pass over closed sessions
  Tick dwCloseGraceTime = 60000;   // a closed session is announced after this
  std::size_t nMaxPendingText = 64 * 1024;  // unparsed text kept at most
};

class TFrmIDSoc {
 public:
  explicit TFrmIDSoc(TSessionLinkSettings settings = {});
  ~TFrmIDSoc();
  TFrmIDSoc(const TFrmIDSoc&) = delete;
  TFrmIDSoc& operator=(const TFrmIDSoc&) = delete;

  // Connects (again) and starts the reconnect timer; any thread.
  void Initialize();
  // One main-loop tick; always on the same thread.
  void Run();
  // The main loop, woken when text arrives or the link drops (nullptr: none).
  void SetMainLoop(TThreadPool* mainLoop) { m_MainLoop.Set(mainLoop); }
  // When Run next has work: text to parse, a reconnect, the closed-session pass.
  void MainLoopDue(TRunDue& due);
  // Stops the link (no callbacks after it returns).
  void Close();

  TSessionList& Sessions() { return m_SessionList; }
  TAdmission GetAdmission(std::string_view sAccount, std::string_view sIPaddr, std::int32_t nSessionID) {
    return m_SessionList.GetAdmission(sAccount, sIPaddr, nSessionID);
  }
  void SendHumanLogOutMsg(std::string_view sAccount, std::int32_t nID) {
    m_SessionList.SendHumanLogOutMsg(sAccount, nID);
  }
  // Sends one text (UTF-8; GBK on the wire) when connected.
  void SendSocket(std::string_view sSENDMSG);
  bool Connected() const { return m_boConnected; }

  // Parses one frame body ("code/rest"); public for the tests.
  void DecodeFrame(std::string_view part);

 private:
  void GetPasswdSuccess(std::string_view body);
  void GetCancelAdmission(std::string_view body);
  void GetCancelAdmissionA(std::string_view body);
  void ClearEmptySession();
  void DecodeSocStr();
  std::string AddrText() const;

  TSessionLinkSettings m_Set;
  TSessionList m_SessionList;
  std::unique_ptr<TTcpClient> IDSocket;
  std::mutex m_Lock;  // sIDSocketRecvText
  std::string sIDSocketRecvText;
  std::atomic<bool> m_boConnected{false};
  TWakeTarget m_MainLoop;
  // Initialize runs on the start-up thread while Run already ticks on the
  // main loop: what both touch is atomic.
  std::atomic<bool> m_boInitialized{false};
  std::atomic<Tick> dwConnectTick{0};
  Tick dwClearEmptySessionTick = 0;  // Run's thread only
};

}  // namespace quarn
