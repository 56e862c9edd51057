#pragma once
// Service endpoints and identity of this server, read from .\Setup.json.
#include <cstdint>
#include <string>

namespace quarn {

struct TCfgEndpointFields {
  // "Iocp-Service": the gate listener.
  std::string sGateAddr = "127.0.0.1";  // short text(15); the address the listener binds
  std::int32_t nGatePort = 5000;
  // Addresses gates may connect from, separated by commas.
  std::string sGateAllowAddrs = "127.0.0.1,::1";
  // "Server"
  std::string sServerName = "Quarn纪元";
  std::int32_t nServerId = 0;
  std::int32_t nPlateFormid = 0;
  std::int32_t nKuafuServer = 0;
  // "DGate-Service": the character database server.
  std::string sDBAddr = "127.0.0.1";  // short text(15)
  std::int32_t nDBPort = 6000;
  // "Ssid-Service": the session server.
  std::string sIDSAddr = "127.0.0.1";  // short text(15)
  std::int32_t nIDSPort = 5600;
  // "QuarnDB-Config": the SQL database login.
  std::string sQuarnDBIpAddr = "127.0.0.1";
  std::int32_t nQuarnDBPort = 0;
  std::string sQuarnDBName = "test";
  std::string sQuarnDBUser = "sa";
  std::string sQuarnDBPsw = "qzj";  // secret: never logged or shown
  // Whether Setup.json has the "QuarnDB-Config" section: SQL Server over
  // ODBC when it does, the embedded SQLite file when it does not.
  bool boQuarnDBSection = false;
  // "Console-Service"
  std::int32_t nConsolePort = 0;
  // "ConsoleSecret": every console request must carry it as "secret".
  // Empty: the server keeps a secret of its own in ConsoleSecret.txt of
  // the program directory (mode 0600) and the console takes that one; the
  // console never listens without one. Secret: never logged or shown.
  std::string sConsoleSecret;
  // "Logger-Service"
  std::string sLogDBIpAddr;
  std::int32_t nLogDBPort = 0;
  // "Web-Service": the outside web services the web workers talk to. None
  // is built in: while an address or key is empty, the requests that need
  // it are not sent (one error line each).
  // The addresses below are base addresses (scheme and host); each
  // request adds its fixed path.
  std::string sWebDeviceCloseUrl;    // the platform's cloud device service
  std::string sWebCollectUrl;        // the operator's event collection
  std::string sWebCollectKey;        // secret: the collection events' HMAC key
  std::string sWebCallbackKey;       // secret: the trade state callback's key
  std::string sWebBindCodeUrl;       // the operator's binding-code service
  std::string sWebBindCodeKey;       // secret: the binding request's key
  std::string sWebDeviceCheckUrl;    // the platform's device-check gateway (base address)
  std::string sWebAntiCheatUrl;      // the anti-cheat data upload (full address)
  std::string sWebAntiCheatAppId;    // secret: its application id
  std::string sWebAntiCheatTaskType; // its "taskType" header value
};

}  // namespace quarn
