// .\Setup.json: service endpoints and identity. In a present section a
// missing key empties its field (Standard), except the endpoints: their
// addresses keep the built-in value when missing (ReadOnly) and their
// ports keep it when missing or 0 (Port). The web services' addresses and
// keys ("Web-Service") stay empty when missing.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TCfgRule kKeep = TCfgRule::ReadOnly;

constexpr TCfgKey kEndpointKeys[] = {
    Key<&G::sGateAddr>(kJsonIocp, "IOCPIpaddr").Short(15).Rule(kKeep),
    Key<&G::nGatePort>(kJsonIocp, "IOCPPort").Port(),
    Key<&G::sGateAllowAddrs>(kJsonIocp, "IOCPAllowAddrs").Rule(kKeep),
    Key<&G::sServerName>(kJsonServer, "ServerName"),
    Key<&G::nServerId>(kJsonServer, "ServerId"),
    Key<&G::nPlateFormid>(kJsonServer, "plateformid"),
    Key<&G::nKuafuServer>(kJsonServer, "KuafuServer"),
    Key<&G::sDBAddr>(kJsonDGate, "DataIpaddr").Short(15).Rule(kKeep),
    Key<&G::nDBPort>(kJsonDGate, "DataPort").Port(),
    Key<&G::sIDSAddr>(kJsonSsid, "SSIDIpaddr").Short(15).Rule(kKeep),
    Key<&G::nIDSPort>(kJsonSsid, "SSIDPort").Port(),
    Key<&G::sQuarnDBIpAddr>(kJsonQuarnDB, "QuarnDBIpaddr").Rule(kKeep),
    Key<&G::nQuarnDBPort>(kJsonQuarnDB, "QuarnDBPort").Port(),
    Key<&G::sQuarnDBName>(kJsonQuarnDB, "QuarnDBName"),
    Key<&G::sQuarnDBUser>(kJsonQuarnDB, "QuarnDBUser"),
    Key<&G::sQuarnDBPsw>(kJsonQuarnDB, "QuarnDBPsw").Secret(),
    Key<&G::nConsolePort>(kJsonConsole, "ConsolePort").Port(),
    Key<&G::sConsoleSecret>(kJsonConsole, "ConsoleSecret").Secret(),
    Key<&G::sLogDBIpAddr>(kJsonLogger, "LoggerIp"),
    Key<&G::nLogDBPort>(kJsonLogger, "LoggerPort").Port(),
    Key<&G::sWebDeviceCloseUrl>(kJsonWeb, "DeviceCloseUrl").Rule(kKeep),
    Key<&G::sWebCollectUrl>(kJsonWeb, "CollectUrl").Rule(kKeep),
    Key<&G::sWebCollectKey>(kJsonWeb, "CollectKey").Rule(kKeep).Secret(),
    Key<&G::sWebCallbackKey>(kJsonWeb, "CallbackKey").Rule(kKeep).Secret(),
    Key<&G::sWebBindCodeUrl>(kJsonWeb, "BindCodeUrl").Rule(kKeep),
    Key<&G::sWebBindCodeKey>(kJsonWeb, "BindCodeKey").Rule(kKeep).Secret(),
    Key<&G::sWebDeviceCheckUrl>(kJsonWeb, "DeviceCheckUrl").Rule(kKeep),
    Key<&G::sWebAntiCheatUrl>(kJsonWeb, "AntiCheatUrl").Rule(kKeep),
    Key<&G::sWebAntiCheatAppId>(kJsonWeb, "AntiCheatAppId").Rule(kKeep).Secret(),
    Key<&G::sWebAntiCheatTaskType>(kJsonWeb, "AntiCheatTaskType").Rule(kKeep).Secret(),
};
}  // namespace

TCfgKeyTable EndpointKeys() { return MakeKeyTable("endpoints", kEndpointKeys); }

}  // namespace quarn::cfgkeys
